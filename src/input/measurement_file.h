// The measurement file of a job: a "$$ME" record, then station records
// ("ST", and "SL" for a GPS session), epoch records ("EP") and observation
// records in fixed columns. RDMESFILE groups the observations into sets
// (one StationTable row per set: one station, one kind of observation),
// leaves each observation record to RDMESOBS, closes every set with its
// final type and rows (a GPS session split into its position and height
// sets) and its systematic-parameter numbers, and after the file counts the
// observations of each point, takes the points of unused epochs out of the
// point lists, cuts list A to the unknowns' capacity, adds the given
// coordinates of observed points as observations when the control cards
// ask for it and numbers the systematic parameters.
#pragma once

#include "input/control_parameters.h"
#include "input/epoch_table.h"
#include "input/observation_table.h"
#include "input/point_lists.h"
#include "input/point_pairs.h"
#include "input/point_table.h"
#include "input/station_table.h"
#include "input/systematic_parameters.h"

namespace zelo {

// What the reader hands back to the main routine for its page plan.
struct MeasurementFileCounts {
    // The points of the final coordinate list: every point with a
    // taking-part observation (and, in projected form, the origin), or
    // every point when KooListMode is below 1.
    int listedPointCount = 0;
    // The points determined in position or height (in list A up to the
    // position point count or in list B up to the height point count).
    int determinedPointCount = 0;
};

// Reads the measurement file named in RunFileNames on its unit (21) after
// the point cards, continuing their stations and observation rows. Sets,
// besides the tables: ParameterCounts (point count n_pts, the accuracy and
// session counts, the unknowns of the systematic parameters), the height
// counts of ControlParameters, the tables' counts and the lists' lengths,
// RunState's distance-group count, and the list lengths the lists record.
MeasurementFileCounts RDMESFILE(PointTable& points, PointLists& lists, PointPairLists& pairs, EpochTable& epochs,
                                StationTable& stations, ObservationTable& observations, LTypeTable& lTypes,
                                const ParameterGroupTable& parameterGroups, AccuracyGroupTable& accuracyGroups,
                                SystematicParameters& parameters);

}  // namespace zelo
