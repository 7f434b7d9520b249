// The census of the planimetric unknowns, "UNBL.txt": every unknown of the
// adjustment with its running number in the normal equations, by kind, then
// the total and the dimension of the normal equations. It lets a user match
// the unknown numbers of the listings and matrix files with points, groups,
// stations and parameters.
#pragma once

#include <string_view>

namespace zelo {

struct PointTable;
struct PointLists;
struct SystematicParameters;
struct ParameterCounts;

inline constexpr int kCensusUnit = 55;
inline constexpr std::string_view kCensusFileName = "UNBL.txt";

// Writes "UNBL.txt" in the working directory (created or replaced) and
// closes it. False when the file is an input of the run or cannot be
// created: message 1051, and the run is marked as failed.
bool WRUNBL(const PointTable& points, const PointLists& lists, const SystematicParameters& parameters,
            const ParameterCounts& counts);

}  // namespace zelo
