/*
 * Numbers the systematic parameters in two stages. First each session set gets designators, small
 * numbers per parameter kind that several sets may share, taken from its code, a named group or a
 * default pattern. Later, with all observations counted, each designator in use gets a position
 * among the unknowns of its kind, as long as free unknowns remain. Designator 0 means no parameter
 * throughout, so a failed numbering simply drops the parameter. The counters passed by reference
 * carry the numbering from one set to the next.
 */
#include "input/parameter_numbers.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "runtime/format.h"

namespace zelo {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A specification read as an integer with blanks ignored; 0 when it does
// not read.
int writtenNumber(std::string_view field, std::string_view format) {
    int n = 0;
    if (!fmt::readRecord(format, field, {n}).ok()) return 0;
    return n;
}

// A "+" or "=" counts only as the last character of the field. With last at 3, "+" gives 4 and "="
// gives 3, while a written 7 also moves last to 7, so that the next "+" gives 8.
void readSpecification(int& number, std::string_view field, std::string_view format, int& last) {
    number = writtenNumber(field, format);
    const char c = field.empty() ? ' ' : field.back();
    if (c == '+') {
        NEWPARNR(last, number);
    } else if (c == '=') {
        number = last;
    } else if (number > kParameterNumberLimit - 1) {
        ERRMSG(msg::ParameterNumbersExhausted, kind::MeasurementRecord);
        number = 0;
    } else if (number != 0) {
        last = number;
    }
}

bool isCodeCharacter(char c) { return c == '+' || c == '=' || c == ' ' || c == '0' || c == '-' || c == '/'; }

// The pattern gives new numbers to kinds 1, 2 and 5, the two plane shifts and the height shift,
// and none to rotations and scales.
void defaultNumbering(StationTable& stations, int k, ParameterNumberCounters& counters) {
    static constexpr char kDefault[] = "++00+000";
    for (int kind = 1; kind <= kSetParameterKinds; ++kind)
        SETPARNR(kDefault[kind - 1], counters.last[at(kind)], stations.parameterNumber[at(kind)][at(k)]);
    stations.affineFlag[at(k)] = 0;
}

}  // namespace

// The highest number handed out is kParameterNumberLimit - 1. When it is used up, last stays as it
// is and the parameter gets 0.
void NEWPARNR(int& last, int& number) {
    if (last + 1 < kParameterNumberLimit) {
        ++last;
        number = last;
    } else {
        number = 0;
        ERRMSG(msg::ParameterNumbersExhausted, kind::MeasurementRecord);
    }
}

void SETPARNR(char c, int& last, int& number) {
    if (c == '+') {
        NEWPARNR(last, number);
    } else if (c == '=') {
        number = last;
    } else {
        number = 0;
    }
}

void RDPARNR4(int& number, const Text<4>& specification, int& last) {
    readSpecification(number, specification.view(), "(BN,I4)", last);
}

void RDPARNR1(int& number, const Text<1>& specification, int& last) {
    readSpecification(number, specification.view(), "(BN,I1)", last);
}

// A designator that already has a position keeps it, which is how sets share an unknown: if two
// sets both carry designator 3, the first call takes one free unknown and the second changes
// nothing.
void SETNEXTNR(int d, std::vector<int>& numbers, int& unknownsLeft, int& lastUnknown) {
    if (d <= 0 || at(d) >= numbers.size() || numbers[at(d)] > 0) return;
    if (unknownsLeft > 0) {
        ++lastUnknown;
        --unknownsLeft;
        numbers[at(d)] = lastUnknown;
    } else {
        ERRMSGRD(msg::NoUnknownLeftForParameter, kind::Number);
    }
}

// The order of the tests matters: a group defined under the set's code wins, even if the code also
// reads as "AFFIN" or as a sign pattern.
void numberSessionSet(StationTable& stations, int k, const ParameterGroupTable& groups,
                      ParameterNumberCounters& counters) {
    const Text<8> code = stations.sessionCode(k);
    if (code.blank()) {
        defaultNumbering(stations, k, counters);
        return;
    }
    const int row = groups.findGroup(code);
    if (row > 0) {
        const auto& specs = groups.specifications[at(row)];
        for (int kind = 1; kind <= 7; ++kind)
            RDPARNR4(stations.parameterNumber[at(kind)][at(k)], specs[at(kind - 1)], counters.last[at(kind)]);
        RDPARNR1(stations.parameterNumber[8][at(k)], groups.specification8[at(row)], counters.last[8]);
        stations.affineFlag[at(k)] = 0;
        return;
    }
    if (code == "AFFIN") {
        stations.affineFlag[at(k)] = kFlagOn;
        for (int a = 1; a <= kSetAffineKinds; ++a)
            NEWPARNR(counters.affineLast[at(a)], stations.affineNumber[at(a)][at(k)]);
        return;
    }
    const std::string_view chars = code.view();
    // Each of the eight characters governs the kind at its place. "++==+000" takes new numbers for
    // kinds 1, 2 and 5, repeats the latest ones for 3 and 4, and gives none to 6, 7 and 8.
    if (std::all_of(chars.begin(), chars.end(), isCodeCharacter)) {
        stations.affineFlag[at(k)] = 0;
        for (int kind = 1; kind <= kSetParameterKinds; ++kind)
            SETPARNR(chars[at(kind - 1)], counters.last[at(kind)], stations.parameterNumber[at(kind)][at(k)]);
        return;
    }
    runState().context.preparedText = code.view();
    ERRMSGRD(msg::GpsGroupCodeInvalid, kind::PreparedText);
    // After the message the set still gets the default numbers, so it is not left without shifts.
    defaultNumbering(stations, k, counters);
}

// Run this after the observation counts are complete and the session sets have their designators.
// freeUnknowns is one stock for all kinds, served in the order scales, addition constants, azimuth
// orientations, then session sets by row, so later kinds go short first.
void numberSystematicParameters(const StationTable& stations, const AccuracyGroupTable& groups,
                                SystematicParameters& parameters, ParameterCounts& counts, int& freeUnknowns) {
    RunState& rs = runState();
    const int maxGroups = std::min(capacityLimits().MaxGroups, groups.capacity());
    const int designators = parameters.capacity();

    // 1. Start.
    counts.distanceObsCount = 0;
    rs.distanceGroupCount = 0;
    counts.scaleCount = 0;
    counts.addConstCount = 0;
    counts.azOrientCount = 0;
    for (int d = 1; d <= designators; ++d) {
        parameters.scalePosition[at(d)] = 0;
        parameters.addConstPosition[at(d)] = 0;
        parameters.azOrientPosition[at(d)] = 0;
    }
    // The given values of the designators, for the adjustments.
    for (int d = 1; d <= std::min(designators, groups.capacity()); ++d) {
        parameters.scaleGiven[at(d)] = groups.ScaleValue[at(d)];
        parameters.addConstGiven[at(d)] = groups.AdditionValue[at(d)];
    }
    // A designator indexes both the parameter arrays and the group table, so it must fit the
    // smaller of them.
    auto designator = [&](int d) { return d > 0 && d <= designators && d <= groups.capacity(); };

    // 2. Distance scales.
    for (int g = 1; g <= maxGroups; ++g) {
        rs.currentCard = g;
        const int n = groups.DistanceCount[at(g)];
        if (n > 0) ++rs.distanceGroupCount;
        // The total is summed before the designator is looked at, so that distances of groups
        // without a scale count too.
        counts.distanceObsCount += n;
        const int d = groups.DistScaleId[at(g)];
        int& inUse = parameters.scaleDesignatorInUse[at(g)];
        inUse = d;
        if (d <= 0) continue;
        if (n == 0) {
            ERRMSGRD(msg::ParameterWithoutObservation, kind::Number);
            inUse = 0;
            continue;
        }
        if (!designator(d)) continue;
        // Only a scale without a given value becomes an unknown, and only once per designator.
        if (parameters.scalePosition[at(d)] <= 0 && groups.ScaleValue[at(d)] >= kScaleNotGiven) {
            // This must precede SETNEXTNR, which uses up a free unknown: with one left, a later
            // test would see 0 and clear a scale that had just been numbered.
            if (freeUnknowns < 1) inUse = 0;
            SETNEXTNR(d, parameters.scalePosition, freeUnknowns, counts.scaleCount);
        }
    }

    // 3. Addition constants.
    for (int g = 1; g <= maxGroups; ++g) {
        rs.currentCard = g;
        const int d = groups.DistAddId[at(g)];
        if (d <= 0) continue;
        if (groups.DistanceCount[at(g)] == 0) {
            ERRMSGRD(msg::ParameterWithoutObservation, kind::Number);
            continue;
        }
        if (!designator(d)) continue;
        // A given constant within 1e-5 of zero counts as not given and is estimated; a larger one
        // stays fixed.
        if (parameters.addConstPosition[at(d)] <= 0 && std::abs(groups.AdditionValue[at(d)]) <= 1.0e-5f)
            SETNEXTNR(d, parameters.addConstPosition, freeUnknowns, counts.addConstCount);
    }

    // 4. Azimuth orientations.
    for (int g = 1; g <= maxGroups; ++g) {
        rs.currentCard = g;
        const int d = groups.AziLink[at(g)];
        if (d <= 0) continue;
        if (groups.AzimuthCount[at(g)] == 0) {
            ERRMSGRD(msg::ParameterWithoutObservation, kind::Number);
            continue;
        }
        if (designator(d)) SETNEXTNR(d, parameters.azOrientPosition, freeUnknowns, counts.azOrientCount);
    }

    // 5. GPS and affine parameters.
    counts.gpsCount.fill(0);
    counts.affineCount.fill(0);
    for (int kind = 1; kind <= kSetParameterKinds; ++kind) {
        std::vector<int>& numbers = parameters.positionOfKind(kind);
        std::fill(numbers.begin(), numbers.end(), 0);
    }
    for (int a = 1; a <= kSetAffineKinds; ++a) {
        std::vector<int>& numbers = parameters.affinePosition[at(a)];
        std::fill(numbers.begin(), numbers.end(), 0);
    }
    const int sets = std::min(stations.count(), stations.capacity());
    for (int k = 1; k <= sets; ++k) {
        if (stations.sessionFlag[at(k)] == 0) continue;
        // Every kind is counted separately from 1, so its count is also the last position handed
        // out in that kind.
        for (int kind = 1; kind <= kSetParameterKinds; ++kind)
            SETNEXTNR(stations.parameterNumber[at(kind)][at(k)], parameters.positionOfKind(kind), freeUnknowns,
                      counts.gpsCount[at(kind)]);
        for (int a = 1; a <= kSetAffineKinds; ++a)
            SETNEXTNR(stations.affineNumber[at(a)][at(k)], parameters.affinePosition[at(a)], freeUnknowns,
                      counts.affineCount[at(a)]);
    }
}

}  // namespace zelo
