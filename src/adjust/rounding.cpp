/*
 * Rounds adjusted values in place in one pass over the list, carrying the latest rounding shift
 * from entry to entry. A point is rounded, moved by the carried shift or left alone, so the order
 * of the list affects the result. A separate test decides whether positions are rounded at all.
 */
#include "adjust/rounding.h"

#include <algorithm>
#include <cmath>

namespace zelo {

void RNDPTVAL(std::span<double> column1, std::span<double> column2, int mode,
              std::span<const int> list, int n, double step, std::span<const Text<14>> keys,
              int classPos) {
    if (n <= 0) return;
    const bool both = mode > 0;
    const double inverseStep = 1.0 / step;
    double shift1 = 0.0;
    double shift2 = 0.0;
    Text<10> previousPrefix;
    int previousRow = -1;
    const std::size_t prefixLength = static_cast<std::size_t>(std::max(classPos - 2, 0));
    for (int e = 1; e <= n; ++e) {
        const int row = list[static_cast<std::size_t>(e)];
        const auto r = static_cast<std::size_t>(row);
        const Text<14>& key = keys[r];
        const Text<10> prefix(key.sub(1, prefixLength));
        // A position outside 1..14 gives a blank, which sorts below '3', so every listed point is
        // then rounded.
        const char classChar = classPos >= 1 && classPos <= 14 ? key.col(static_cast<std::size_t>(classPos)) : ' ';
        const bool rounded = classChar < '3' || classChar > '8' ||
                             (classPos == 12 && key.col(11) != '.');
        if (rounded) {
            // With step 10, 12347 becomes 12350 and the shift is 3; a copy at 12361 in the next
            // row becomes 12364, still 14 apart.
            const double v1 = std::round(column1[r] * inverseStep) * step;
            shift1 = v1 - column1[r];
            column1[r] = v1;
            if (both) {
                const double v2 = std::round(column2[r] * inverseStep) * step;
                shift2 = v2 - column2[r];
                column2[r] = v2;
            }
        } else if (row == previousRow + 1 && prefix == previousPrefix) {
            // An epoch copy of the previous point: the same shift.
            column1[r] += shift1;
            if (both) column2[r] += shift2;
        } else {
            // Without this, copies of an unrounded point would take the shift of an earlier one.
            shift1 = 0.0;
            shift2 = 0.0;
        }
        // Set for copies too, so a run of consecutive rows hands one shift along.
        previousPrefix = prefix;
        previousRow = row;
    }
}

bool roundsAdjustedPositions(int preAnalysisSwitch, double step, int ellipsoidalFlag) {
    const bool preAnalysis = preAnalysisSwitch == 1 || preAnalysisSwitch == 3;
    return !preAnalysis && step > 1.1 && (ellipsoidalFlag & 1) == 0;
}

}  // namespace zelo
