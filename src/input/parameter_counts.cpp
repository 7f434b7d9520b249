/*
 * Holds the single shared ParameterCounts block, created on first use.
 */
#include "input/parameter_counts.h"

namespace zelo {

ParameterCounts& parameterCounts() {
    static ParameterCounts block;
    return block;
}

}  // namespace zelo
