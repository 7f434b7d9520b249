// The tables of a job: owned by the main routine for the whole run,
// allocated once to the capacity limits and filled afresh by every job.
#pragma once

#include "adjust/adjustment_tables.h"
#include "input/reader_tables.h"
#include "listing/tolerance_tables.h"

namespace zelo {

struct JobTables {
    JobTitle title;
    PointTable points;
    ParameterGroupTable parameterGroups;
    AccuracyGroupTable accuracyGroups;
    PointLists lists;
    PointPairLists pairs;
    EpochTable epochs;
    StationTable stations;
    ObservationTable observations;
    LTypeTable lTypes;
    SystematicParameters parameters;
    ObservationEquations equations;
    UnknownTable unknowns;
    NewPointResults newPoints;
    ObservationAdjustmentColumns observationColumns;
    StationAdjustmentColumns stationColumns;
    SessionMeanErrors sessionMeanErrors;
    ListAPositions listAPositions;
    JobResultCells results;
    RelativePairResults relativePairs;
    PlanGroupSums groupSums;
    // The tolerance classification of the job's points by list position.
    ToleranceFlags toleranceFlags;
    AltimetricTables altimetric;

    // The tables as the readers fill them and as the adjustments fill them,
    // handed to the routines of the job by argument.
    ReaderTables readerTables() {
        return {title, points, parameterGroups, accuracyGroups, lists, pairs, epochs,
                stations, observations, lTypes, parameters};
    }
    AdjustmentTables adjustmentTables() {
        return {equations,      unknowns, newPoints,     observationColumns, stationColumns, sessionMeanErrors,
                listAPositions, results,  relativePairs, altimetric,         groupSums};
    }

    // Allocates every table to the capacity limits.
    void allocate(const CapacityLimits& limits);
};

}  // namespace zelo
