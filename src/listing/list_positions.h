// Positions of point rows in the point lists, found once per listing: the
// first position of each row among the first entries of a list, as a
// forward search from position 1 would find it.
#pragma once

#include <algorithm>
#include <vector>

namespace zelo {

// For every point row 1..pointCount its first position among entries
// 1..count of list (entry 0 unused), 0 where it is not there; entries that
// name no row of 1..pointCount are passed over.
inline std::vector<int> firstPositions(const std::vector<int>& list, int count, int pointCount) {
    std::vector<int> at(static_cast<std::size_t>(std::max(pointCount, 0)) + 1, 0);
    const int last = std::min(count, static_cast<int>(list.size()) - 1);
    for (int i = last; i >= 1; --i) {
        const int row = list[static_cast<std::size_t>(i)];
        if (row >= 1 && row <= pointCount) at[static_cast<std::size_t>(row)] = i;
    }
    return at;
}

}  // namespace zelo
