// One reset of the run's shared blocks for the test fixtures: the
// capacities set as the main routine sets them, and the run state, the
// file names, the home directory, the control parameters, the run-file
// form, the current card and the parameter counts as at the start of a
// run. The tables themselves belong to the fixtures, which allocate them.
#pragma once

#include "common/run_state.h"
#include "input/control_cards.h"
#include "input/control_parameters.h"
#include "input/parameter_counts.h"

namespace zelo::test {

inline void resetRunState() {
    capacityLimits().set();
    runState().reset();
    runFileNames().reset();
    commandHome().reset();
    controlParameters().reset();
    runFileForm().reset();
    currentCard().reset();
    parameterCounts().reset();
}

}  // namespace zelo::test
