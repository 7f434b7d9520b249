// The job's point pairs of cards 50, 55, 60 and 65: the pairs whose
// relative error ellipses, rectangles and relative height precision the
// adjustments compute. Each pair keeps its two point rows apart: rows reach
// 100000, so no single row x 10000 + row number can stand for a pair.
#pragma once

#include <cstdint>
#include <vector>

#include "common/run_state.h"

namespace zelo {

struct PointPair {
    int first = 0;   // PointTable row of the card's point
    int second = 0;  // PointTable row of the second point
    bool operator==(const PointPair&) const = default;
};

// A key of the pair that decodes uniquely for every row up to 100000.
constexpr std::int64_t pointPairKey(const PointPair& p) {
    return static_cast<std::int64_t>(p.first) * 100001 + p.second;
}
constexpr PointPair pointPairFromKey(std::int64_t key) {
    return PointPair{static_cast<int>(key / 100001), static_cast<int>(key % 100001)};
}
// The number the system shows for a pair where a file or listing prints
// one: first row x 10000 + second row (it does not decode once the second
// row passes 9999).
constexpr std::int64_t pointPairShownNumber(const PointPair& p) {
    return static_cast<std::int64_t>(p.first) * 10000 + p.second;
}

// One list of pairs, entries 1..count (entry 0 unused).
struct PointPairList {
    std::vector<PointPair> pairs;
    int count = 0;

    int capacity() const { return pairs.empty() ? 0 : static_cast<int>(pairs.size()) - 1; }
    const PointPair& operator[](int i) const { return pairs[static_cast<std::size_t>(i)]; }
    // Appends the pair; false when the list is full.
    bool append(const PointPair& p) {
        if (count >= capacity()) return false;
        pairs[static_cast<std::size_t>(++count)] = p;
        return true;
    }
};

struct PointPairLists {
    PointPairList plan1;    // card 50: relative ellipses and rectangles of positions
    PointPairList height1;  // card 55: relative height precision
    PointPairList plan2;    // card 60: as card 50
    PointPairList height2;  // card 65: as card 55

    PointPairLists() = default;
    explicit PointPairLists(const CapacityLimits& limits) { allocate(limits.MaxPoints); }

    // Each list with room for capacity pairs, all empty.
    void allocate(int capacity) {
        for (PointPairList* l : all()) {
            l->pairs.assign(static_cast<std::size_t>(capacity < 0 ? 0 : capacity) + 1, PointPair{});
            l->count = 0;
        }
    }
    void clear() {
        for (PointPairList* l : all()) l->count = 0;
    }
    // The four lists in card order 50, 55, 60, 65.
    std::vector<PointPairList*> all() { return {&plan1, &height1, &plan2, &height2}; }
};

}  // namespace zelo
