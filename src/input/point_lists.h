// The job's point lists: list A (card 30, points whose position is
// determined) and list B (card 35, points whose height is determined).
// The main routine owns them and passes them by argument, with their
// current lengths.
#pragma once

#include <algorithm>
#include <vector>

#include "common/run_state.h"

namespace zelo {

struct PointLists {
    // PointTable rows, 1-based (entry 0 unused). List A has room for
    // MaxNewPoints entries; its first n_pts entries are the points with
    // coordinate unknowns (the measurement reader appends the connection
    // points behind the card-30 points).
    std::vector<int> listA;
    // List B has room for MaxUnknowns entries (the cards fill at most
    // MaxListB); its first nH entries are the height unknowns.
    std::vector<int> listB;

    // The entries in use: list A 1..listALength, list B 1..listBLength.
    int listALength = 0;
    int listBLength = 0;

    // Set to 1 by a card 30 / card 35 with a blank name field.
    int positionFlag = 0;
    int heightFlag = 0;

    // The list lengths recorded when the measurement file was read.
    int recordedListALength = 0;
    int recordedListBLength = 0;

    PointLists() = default;
    explicit PointLists(const CapacityLimits& limits) { allocate(limits); }

    void allocate(const CapacityLimits& limits) {
        listA.assign(static_cast<std::size_t>(limits.MaxNewPoints) + 1, 0);
        listB.assign(static_cast<std::size_t>(limits.MaxUnknowns) + 1, 0);
        clear();
    }
    // Empties both lists for a new job (the capacity stays).
    void clear() {
        std::fill(listA.begin(), listA.end(), 0);
        std::fill(listB.begin(), listB.end(), 0);
        listALength = 0;
        listBLength = 0;
        positionFlag = 0;
        heightFlag = 0;
        recordedListALength = 0;
        recordedListBLength = 0;
    }
    int listACapacity() const { return listA.empty() ? 0 : static_cast<int>(listA.size()) - 1; }
    int listBCapacity() const { return listB.empty() ? 0 : static_cast<int>(listB.size()) - 1; }
};

}  // namespace zelo
