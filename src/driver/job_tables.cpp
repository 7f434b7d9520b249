/*
 * Sizes a job's tables from one set of capacity limits, so that tables indexed by the same points,
 * groups or stations agree in their bounds.
 */
#include "driver/job_tables.h"

namespace zelo {

void JobTables::allocate(const CapacityLimits& limits) {
    points.allocate(limits.MaxPoints);
    parameterGroups.clear(limits.MaxGroups);
    accuracyGroups.setJobDefaults(limits.MaxGroups);
    lists.allocate(limits);
    pairs.allocate(limits.MaxPoints);
    epochs.allocate(limits.MaxEpochs);
    stations.allocate(limits.MaxStations);
    observations.allocate(limits.MaxObservations);
    lTypes.allocate(limits.MaxLTypeRows);
    parameters.allocate(limits);
    equations.allocate(limits);
    unknowns.allocate(limits);
    newPoints.allocate(limits);
    observationColumns.allocate(limits);
    stationColumns.allocate(limits);
    sessionMeanErrors.allocate(limits);
    // The result cells have no capacity; they are set back to their initial values instead.
    results = JobResultCells{};
    groupSums.allocate(limits.MaxGroups);
    // Needs lists.allocate to have run, since the sizes come from the lists' own capacities.
    toleranceFlags.allocate(lists.listACapacity(), lists.listBCapacity());
    altimetric.allocate(limits);
}

}  // namespace zelo
