/*
 * Holds one shared block of counts, created on first use.
 */
#include "input/height_unknown_counts.h"

namespace zelo {

HeightUnknownCounts& heightUnknownCounts() {
    static HeightUnknownCounts block;
    return block;
}

}  // namespace zelo
