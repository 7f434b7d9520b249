// Counts of the altimetric unknowns of the current job, set by the
// measurement-file reader: the height points and the unknowns of the GPS
// height sessions. They are cells of the job's control parameters; the
// altimetric adjustment numbers its unknowns in this order.
#pragma once

namespace zelo {

struct HeightUnknownCounts {
    // nH: height unknowns, list B: the new height points followed by the
    // connection points whose heights enter as observations.
    int heightPointCount = 0;
    int heightShiftCount = 0;     // nS: DeltaH
    // GPS height sessions of the measurement file; not an unknown count.
    int heightSessionCount = 0;
    int heightRotationXCount = 0;  // nX: RotXH
    int heightRotationYCount = 0;  // nY: RotYH
    int heightScaleCount = 0;      // nM: EchH

    void reset() { *this = HeightUnknownCounts{}; }
};
HeightUnknownCounts& heightUnknownCounts();

}  // namespace zelo
