// Systematic-parameter numbers. Every GPS-session set gets a number per
// kind of systematic parameter (shifts, rotation, scale, and the four
// height kinds) or, for an "AFFIN" set, per affine kind: sets that carry
// the same number of a kind share one parameter. Numbers are handed out
// per kind from the set's group code: "+" a new number, "=" the number of
// the kind's previous set, or a number written in a card-06 "GPS" row.
//
// After the measurement file every number in use, and every designator of
// a distance scale, addition constant or azimuth orientation, becomes one
// unknown of its kind, in the order of use, within the unknowns that the
// point unknowns leave free.
#pragma once

#include <array>
#include <vector>

#include "input/control_parameters.h"
#include "input/parameter_counts.h"
#include "input/station_table.h"
#include "input/systematic_parameters.h"
#include "runtime/text.h"

namespace zelo {

// The highest number "+" hands out is one below this.
inline constexpr int kParameterNumberLimit = 999;

// The last number handed out per kind (1..8) and per affine kind (1..6),
// shared by every set of one measurement file.
struct ParameterNumberCounters {
    std::array<int, kSetParameterKinds + 1> last{};
    std::array<int, kSetAffineKinds + 1> affineLast{};
    void reset() { *this = ParameterNumberCounters{}; }
};

// One code character: "+" a new number (last + 1, below 999; else 0 and
// message 457, kind 14), "=" the last number, anything else 0.
void SETPARNR(char c, int& last, int& number);
// A 4-character card-06 specification: "+" or "=" in its last place as
// SETPARNR; otherwise the field read as an integer (blanks ignored), which
// becomes the last number when it is not 0. A written number above 998
// gives message 457 (kind 14) and 0.
void RDPARNR4(int& number, const Text<4>& specification, int& last);
// The same for the 1-character specification of kind 8.
void RDPARNR1(int& number, const Text<1>& specification, int& last);
// The "+" of SETPARNR on its own.
void NEWPARNR(int& last, int& number);
// When d > 0 and numbers[d] has no unknown yet: the next unknown of the
// kind (lastUnknown + 1) while unknownsLeft > 0, else message 1003 (kind 1).
void SETNEXTNR(int d, std::vector<int>& numbers, int& unknownsLeft, int& lastUnknown);

// The parameter numbers of GPS-session set k from its group code (the last
// eight characters of its session text): blank the default "++00+000";
// the code of a card-06 "GPS" row that row's specifications; "AFFIN" six
// new affine numbers; a code of "+", "=", blank, "0", "-", "/" character
// by character; any other code message -1026 (kind 5) and the default.
void numberSessionSet(StationTable& stations, int k, const ParameterGroupTable& groups,
                      ParameterNumberCounters& counters);

// The unknowns of the systematic parameters after the measurement file,
// within freeUnknowns (which falls by every unknown handed out): distance
// scales, addition constants and azimuth orientations by the designators
// of the groups, then the GPS and affine numbers of the session sets in
// use of the stations. Counts the distance total and the groups with
// distances (RunState's distance-group count). Messages 1001 and 1003
// (kind 1, the group number as context number).
void numberSystematicParameters(const StationTable& stations, const AccuracyGroupTable& groups,
                                SystematicParameters& parameters, ParameterCounts& counts, int& freeUnknowns);

}  // namespace zelo
