// The planimetric least-squares adjustment of a job.
#pragma once

#include <span>

#include "adjust/adjustment_tables.h"
#include "input/control_parameters.h"
#include "input/observation_table.h"
#include "input/parameter_counts.h"
#include "input/point_lists.h"
#include "input/point_pairs.h"
#include "input/point_table.h"
#include "input/station_table.h"
#include "input/systematic_parameters.h"

namespace zelo {

// The tables the planimetric adjustment reads and writes. The point
// coordinates, the observed values of directions and azimuths (for the
// duration of a pass), the defaulted a-priori sigmas and, in a
// pre-analysis, the observed values are written; the per-number values of
// the systematic parameters are set up and updated.
struct PlanAdjustmentTables {
    PointTable& points;
    const StationTable& stations;
    ObservationTable& observations;
    const AccuracyGroupTable& accuracyGroups;
    SystematicParameters& parameters;
    const PointLists& lists;
    const PointPairLists& pairs;
    const ParameterCounts& counts;
    ObservationEquations& equations;
    UnknownTable& unknowns;
    NewPointResults& newPoints;
    ObservationAdjustmentColumns& observationColumns;
    StationAdjustmentColumns& stationColumns;
    SessionMeanErrors& sessionMeanErrors;
    ListAPositions& listAPositions;
    JobResultCells& results;
    // The job's normal matrix: position 1 is element 0; at least
    // (u+1)(u+2)/2 elements.
    std::span<float> matrix;
    // The relative ellipses and rectangles of the point pairs.
    RelativePairResults& relativePairs;
};

// The job's values the adjustment takes besides the tables.
struct PlanAdjustmentValues {
    int stationCount = 0;     // station sets of the job
    int listALength = 0;      // current length of list A
    int pointCount = 0;       // rows in use of the point table
    double roundingStep = 0;  // 0.1 mm: 10000 / 10^d
    int classPosition = 8;    // position of the class character in a point key
};

// ADJPLAN (adjust the planimetry): adjusts the positions of the job's
// points in passes until the corrections fall below the stop limit or the
// passes run out; then the mean errors of every unknown, the final values
// of the scales, addition constants and direction-set orientations, the
// point error ellipses, the matrix dumps the job asks for and the rounding
// of the adjusted coordinates. The control parameters are the job's.
void ADJPLAN(const PlanAdjustmentTables& tables, const PlanAdjustmentValues& values);

// The parts of one pass, exposed for the tests.
namespace plan {

// Adds one equation row (slots idx/coef, 8 each; index 0 = empty) with
// weight w and reduced observation l into the bordered packed matrix
// (position 1 at element 0): for each pair of unknowns j <= k element (j, k)
// grows by (w a_k) a_j in single precision, the border of k by (w l) a_k
// formed in double, position 1 by w l^2 formed in double. Two slots naming
// one unknown count as their sum.
void accumulateRow(std::span<float> matrix, const int* idx, const float* coef, float w, double l);

// The reduced direction or azimuth (cc, in [-200, 200) gon) of the
// difference l0 (1e-5 gon) of the oriented observation and the bearing.
double wrapAngle(double l0);

// The set-up and the observation and normal equations of the first pass,
// without their solution: what a pass costs before the sweep. The equation
// rows built are in observationColumns.equationRows.
void firstPassEquations(const PlanAdjustmentTables& tables, const PlanAdjustmentValues& values);

}  // namespace plan

}  // namespace zelo
