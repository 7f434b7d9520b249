// Group sums of the planimetric observation listing: per accuracy group and
// kind of observation the redundancy numbers and squared normalised
// improvements the listing adds up, which the run summary reads (and turns
// into the group quotients). The main routine owns the table beside the
// adjustment tables of the job.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace zelo {

// The four sums of one group of one kind.
struct GroupSums {
    float R = 0.0f;  // redundancy numbers
    float S = 0.0f;  // v^2 / (sigma^2 + 1e-12) of the observations not clipped
    float A = 0.0f;  // redundancy numbers of robust-clipped observations
    float E = 0.0f;  // expected squared clipped residuals (robust listing)
};

// Kinds summed per accuracy group.
enum class GroupSumKind : int { Distance = 0, Direction = 1, Azimuth = 2 };
// Kinds summed in one slot each.
enum class SlotSumKind : int { Coordinates = 0, CoordinateDifferences = 1, GpsCoordinates = 2 };

struct PlanGroupSums {
    // By kind, rows 1..groups (row 0 unused).
    std::array<std::vector<GroupSums>, 3> byGroup;
    std::array<GroupSums, 3> slots;

    PlanGroupSums() = default;
    explicit PlanGroupSums(int groups) { allocate(groups); }

    void allocate(int groups) {
        for (std::vector<GroupSums>& kind : byGroup)
            kind.assign(static_cast<std::size_t>(groups < 0 ? 0 : groups) + 1, GroupSums{});
        slots.fill(GroupSums{});
    }
    int groups() const { return byGroup[0].empty() ? 0 : static_cast<int>(byGroup[0].size()) - 1; }
    // Every sum 0, the rows kept.
    void clear() {
        for (std::vector<GroupSums>& kind : byGroup)
            for (GroupSums& g : kind) g = GroupSums{};
        slots.fill(GroupSums{});
    }
    // The sums of group g of the kind; nullptr outside 1..groups().
    GroupSums* group(GroupSumKind kind, int g) {
        std::vector<GroupSums>& rows = byGroup[static_cast<std::size_t>(kind)];
        return g >= 1 && static_cast<std::size_t>(g) < rows.size() ? &rows[static_cast<std::size_t>(g)] : nullptr;
    }
    const GroupSums* group(GroupSumKind kind, int g) const {
        const std::vector<GroupSums>& rows = byGroup[static_cast<std::size_t>(kind)];
        return g >= 1 && static_cast<std::size_t>(g) < rows.size() ? &rows[static_cast<std::size_t>(g)] : nullptr;
    }
    GroupSums& slot(SlotSumKind kind) { return slots[static_cast<std::size_t>(kind)]; }
    const GroupSums& slot(SlotSumKind kind) const { return slots[static_cast<std::size_t>(kind)]; }
};

}  // namespace zelo
