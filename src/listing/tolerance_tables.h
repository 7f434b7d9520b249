// Tolerance tables: for each point category and tolerance level the largest
// effect of an undetected error and the largest mean error a point may show,
// for positions and for heights (mm). Set once per run.
#pragma once

#include <array>

namespace zelo {

struct ToleranceTables {
    static constexpr int kCategories = 10;
    static constexpr int kLevels = 6;
    using Table = std::array<std::array<float, kCategories + 1>, kLevels + 1>;  // [level][category], 1-based

    Table planReliability{};  // compared with the effect na
    Table altiReliability{};  // compared with the effect nh
    Table planAccuracy{};     // compared with the listed semi-major axis
    Table altiAccuracy{};     // compared with the listed height mean error

    // T(category, level); both 1-based.
    static float at(const Table& t, int category, int level) {
        return t[static_cast<std::size_t>(level)][static_cast<std::size_t>(category)];
    }
    // True when a class code names an element of the tables: level 1..6
    // (units digit) and category 1..10 (the rest).
    static bool namesElement(int classCode) {
        const int level = classCode % 10;
        const int category = classCode / 10;
        return classCode > 0 && level >= 1 && level <= kLevels && category >= 1 && category <= kCategories;
    }
};
ToleranceTables& toleranceTables();

// Sets every element of the four tables.
void SETTOLTAB();

}  // namespace zelo
