/*
 * Sizes the height columns by observation and station limits, and the two card lists by pair
 * counts that can grow separately.
 */
#include "adjust/height_tables.h"

#include <algorithm>

namespace zelo {

void AltimetricColumns::allocate(const CapacityLimits& limits) {
    columnList(pair, stationSet, partner, coordDistance, dRed, misclosure, processingList)
        .allocate(limits.MaxObservations);
    processingLength = 0;
    columnList(y0, x0, h0, phiX, phiY, rhoX, rhoY).allocate(limits.MaxStations);
    // Zero, unlike a negative count, still reallocates both lists at their present capacity.
    sizePairColumns(0, 0);
}

void AltimetricColumns::sizePairColumns(int count55, int count65) {
    // Never shrinks: with capacity 40, a count of 12 allocates 40 again.
    if (count55 >= 0) columnList(card55Flag, card55Value).allocate(std::max(count55, card55Flag.capacity()));
    if (count65 >= 0)
        columnList(card65Flag, card65Effect, card65Observation).allocate(std::max(count65, card65Flag.capacity()));
}

}  // namespace zelo
