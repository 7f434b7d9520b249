// The tables that the readers fill for a job, as one set of references: the
// adjustments and the listings are handed them by argument. The main
// routine owns the tables themselves for the whole run.
#pragma once

#include "input/control_cards.h"
#include "input/control_parameters.h"
#include "input/epoch_table.h"
#include "input/observation_table.h"
#include "input/point_lists.h"
#include "input/point_pairs.h"
#include "input/point_table.h"
#include "input/station_table.h"
#include "input/systematic_parameters.h"

namespace zelo {

struct ReaderTables {
    JobTitle& title;
    PointTable& points;
    ParameterGroupTable& parameterGroups;
    AccuracyGroupTable& accuracyGroups;
    PointLists& lists;
    PointPairLists& pairs;
    EpochTable& epochs;
    StationTable& stations;
    ObservationTable& observations;
    LTypeTable& lTypes;
    SystematicParameters& parameters;
};

}  // namespace zelo
