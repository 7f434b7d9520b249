// Tolerance tables: for each point category and tolerance level the largest
// effect of an undetected error and the largest mean error a point may show,
// for positions and for heights (mm). Set once per run.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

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
    // The element a class code names, 0 (no tolerance) for a code that
    // names none.
    static float of(const Table& t, int classCode) {
        return namesElement(classCode) ? at(t, classCode / 10, classCode % 10) : 0.0f;
    }
    // A value above this is a tolerance; one not above it means none.
    static constexpr float kNone = 1e-5f;
};
ToleranceTables& toleranceTables();

// The outcome of the tolerance classification of one figure of a point.
enum class ToleranceFlag : signed char {
    NotClassified = 0,  // no classification in this job
    Kept = 1,           // within the tolerance
    Exceeded = 2,       // beyond it
};

// The tolerance flags of the job's points: planimetric ones by list-A
// position, altimetric ones by list-B position. The final results set them
// and clear them at their start, so no flag of an earlier job remains; the
// final coordinate list and the result file read them.
struct ToleranceFlags {
    std::vector<ToleranceFlag> planReliability, planAccuracy;  // 1..list-A capacity
    std::vector<ToleranceFlag> altiReliability, altiAccuracy;  // 1..list-B capacity

    void allocate(int listACapacity, int listBCapacity) {
        const auto a = static_cast<std::size_t>(listACapacity < 0 ? 0 : listACapacity) + 1;
        const auto b = static_cast<std::size_t>(listBCapacity < 0 ? 0 : listBCapacity) + 1;
        planReliability.assign(a, ToleranceFlag::NotClassified);
        planAccuracy.assign(a, ToleranceFlag::NotClassified);
        altiReliability.assign(b, ToleranceFlag::NotClassified);
        altiAccuracy.assign(b, ToleranceFlag::NotClassified);
    }
    void clear() {
        for (auto* v : {&planReliability, &planAccuracy, &altiReliability, &altiAccuracy})
            v->assign(v->size(), ToleranceFlag::NotClassified);
    }
    // The flag at a 1-based position; NotClassified outside the column.
    static ToleranceFlag at(const std::vector<ToleranceFlag>& v, int position) {
        return position >= 1 && static_cast<std::size_t>(position) < v.size()
                   ? v[static_cast<std::size_t>(position)]
                   : ToleranceFlag::NotClassified;
    }
};

// Sets every element of the four tables.
void SETTOLTAB();

}  // namespace zelo
