/*
 * Holds the run-wide state blocks as function-local statics, each built on first use and shared by
 * all callers, and sets the capacity values.
 */
#include "common/run_state.h"

namespace zelo {

void CapacityLimits::set() {
    MaxNewPoints = 8000;
    MaxListB = 16000;
    MaxUnknowns = 24000;
    // With 24000 unknowns: 24001 * 24002 / 2 = 288036001.
    NormalMatrixLength = 288036001LL;
    MaxObservations = 100000;
    MaxEquationEntries = 800000;
    MaxStations = 40960;
    StationRangeLength = 40961;
    MaxPoints = 100000;
    MaxGroups = 999;
    MaxParamNumber = 999;
    MaxLTypeRows = 8000;
    MaxEpochs = 100;
}

CapacityLimits& capacityLimits() {
    static CapacityLimits block;
    return block;
}

RunState& runState() {
    static RunState block;
    return block;
}

CommandHome& commandHome() {
    static CommandHome block;
    return block;
}

RunFileNames& runFileNames() {
    static RunFileNames block;
    return block;
}

}  // namespace zelo
