// The tables of a job: owned by the main routine for the whole run,
// allocated once to the capacity limits and filled afresh by every job.
#pragma once

#include "adjust/adjustment_tables.h"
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

// Result cells of a job that the adjustments fill and the final results
// read; the job loop clears them before the adjustments.
struct JobResultCells {
    int observationTotal = 0;      // observations of the planimetric adjustment
    int adjustmentShared = 0;      // handed to both adjustments
    int altimetricValue = 0;       // of the altimetric part, read by the final results
    float reciprocalLimit = 0.0f;  // the adjustments' copy of the card-13 limit
    int directionAccuracyCount = 0;  // copy for the final results
    // Planimetric figures shown by the final results.
    float m0Plan = 0.0f;
    bool m0PlanValid = false;
    float omegaPlan = 0.0f;
    int passesPlan = 0;
    float maxCoordCorr = 0.0f;
    // Altimetric figures shown by the final results.
    float m0Alti = 0.0f;
    bool m0AltiValid = false;
    float omegaAlti = 0.0f;
    int passesAlti = 0;
    float maxHeightCorr = 0.0f;
    float elapsedSeconds = 0.0f;

    void clearPlanimetric() {
        m0Plan = 0.0f;
        m0PlanValid = false;
        omegaPlan = 0.0f;
        passesPlan = 0;
        maxCoordCorr = 0.0f;
    }
    void clearAltimetric() {
        m0Alti = 0.0f;
        m0AltiValid = false;
        omegaAlti = 0.0f;
        passesAlti = 0;
        maxHeightCorr = 0.0f;
    }
};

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
    JobResultCells results;

    // Allocates every table to the capacity limits.
    void allocate(const CapacityLimits& limits);
};

}  // namespace zelo
