// The inputs of the relative ellipses and rectangles from a network of the
// tests, after its adjustment (program-version mode 4, robust off).
#pragma once

#include "adjust/plan_network.h"
#include "adjust/relative_precision.h"

namespace zelo::testing {

inline RelativePrecisionInputs relativeInputs(PlanNetwork& n, int np) {
    return RelativePrecisionInputs{n.matrix,
                                   n.pairs,
                                   n.positions,
                                   np,
                                   n.points,
                                   n.equations.eqIndex,
                                   n.equations.eqCoefCopy,
                                   n.obsColumns.detectFactor,
                                   n.obsColumns.rowFlag,
                                   n.results.planObservations,
                                   n.results.m0Plan,
                                   n.results.m0PlanValid,
                                   4,
                                   false};
}

}  // namespace zelo::testing
