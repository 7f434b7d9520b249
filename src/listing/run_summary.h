// The closing sections of a job's final results: the run summary page with
// the quotients, the test probability and the run's files, the observation
// groups and epochs, the variable points and the tolerance statistics, each
// also as its XML elements (page1, variablePoints, av93Stats).
#pragma once

#include "listing/final_results.h"

namespace zelo {

// Writes the sections after the external reliability. classes is the
// tolerance classification of the external reliability; pageAtStart the
// page counter as it was when the final results began, which the page
// counter gets back after the variable points.
void writeRunSummary(const FinalResultsInputs& inputs, const ToleranceClassification& classes, int pageAtStart);

}  // namespace zelo
