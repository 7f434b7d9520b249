// Small planimetric networks for the tests of the planimetric adjustment:
// a builder that fills the reader tables as the readers would, runs
// ADJPLAN on them, and the values a reference solution needs.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "adjust/adjustment_tables.h"
#include "adjust/normal_matrix.h"
#include "adjust/plan_adjustment.h"
#include "adjust/unknown_counts.h"
#include "common/run_state.h"
#include "input/control_parameters.h"
#include "input/observation_table.h"
#include "input/parameter_counts.h"
#include "input/point_lists.h"
#include "input/point_pairs.h"
#include "input/point_table.h"
#include "input/station_table.h"
#include "input/systematic_parameters.h"

namespace zelo::testing {

// Units as the tables hold them: coordinates 0.1 mm, angles 1e-5 gon.
struct PlanNetwork {
    PointTable points;
    StationTable stations;
    ObservationTable observations;
    AccuracyGroupTable groups;
    SystematicParameters parameters;
    PointLists lists;
    PointPairLists pairs;
    ParameterCounts counts;
    ObservationEquations equations;
    UnknownTable unknowns;
    NewPointResults newPoints;
    ObservationAdjustmentColumns obsColumns;
    StationAdjustmentColumns stationColumns;
    SessionMeanErrors sessionMeanErrors;
    ListAPositions positions;
    JobResultCells results;
    RelativePairResults relativePairs;
    std::vector<float> matrix;

    int pointCount = 0;
    int stationCount = 0;
    int obsCount = 0;
    int listALength = 0;
    double roundingStep = 1.0;  // four decimals: no rounding

    explicit PlanNetwork(int pointRows = 2000, int setRows = 500, int observationRows = 20000) {
        capacityLimits().set();
        const CapacityLimits& l = capacityLimits();
        points.setJobDefaults(pointRows);
        stations.allocate(setRows);
        observations.allocate(observationRows);
        groups.setJobDefaults(l.MaxGroups);
        parameters.allocate(l);
        lists.allocate(l);
        pairs.allocate(10);
        equations.allocate(l);
        unknowns.allocate(l);
        newPoints.allocate(l);
        obsColumns.allocate(l);
        stationColumns.allocate(l);
        sessionMeanErrors.allocate(l);
        runState().reset();
        ControlParameters& cp = controlParameters();
        cp.reset();
        cp.setJobDefaults();
        cp.IterLimitPlan = 8;
        cp.StopLimitPlan = 0;
        cp.RobustPlanOn = kFlagOff;
        cp.CenteringDefault = 0.0f;
        for (int g = 1; g <= 9; ++g) {
            groups.SigmaDirection[static_cast<std::size_t>(g)] = 3.0f;
            groups.SigmaAzimuth[static_cast<std::size_t>(g)] = 3.0f;
            groups.DistA[static_cast<std::size_t>(g)] = 1.0f;
            groups.DistB[static_cast<std::size_t>(g)] = 1.0f;
            groups.DistC[static_cast<std::size_t>(g)] = 0.0f;
        }
        // Row 1 is the origin.
        pointCount = 1;
    }

    // A point at (y, x) metres; returns its row.
    int point(const std::string& name, double yMetres, double xMetres) {
        const int row = ++pointCount;
        points.setKey(row, Text<14>(name));
        points.y[static_cast<std::size_t>(row)] = yMetres * 1e4;
        points.x[static_cast<std::size_t>(row)] = xMetres * 1e4;
        points.H[static_cast<std::size_t>(row)] = 0.0;
        return row;
    }
    // The point becomes a new point (list A).
    void newPoint(int row) {
        lists.listA[static_cast<std::size_t>(++listALength)] = row;
        counts.pointCount = listALength;
    }

    // Opens a station set of the type at the station row.
    int set(const std::string& type, int station) {
        const int s = ++stationCount;
        stations.typeCode[static_cast<std::size_t>(s)] = Text<2>(type);
        stations.stationPoint[static_cast<std::size_t>(s)] = station;
        stations.rangeEnd[static_cast<std::size_t>(s)] = obsCount;
        if (type == "RI") ++counts.orientationCount;
        return s;
    }
    // Adds an observation to the last set: value in 1e-5 gon or 0.1 mm,
    // sigma in cc or mm (0: the defaults), group number.
    int obs(int target, double value, float sigma, int group = 1, float sign = 0.0f) {
        const int i = ++obsCount;
        const std::size_t r = static_cast<std::size_t>(i);
        observations.target[r] = target;
        observations.value[r] = value;
        observations.accuracy[r] = sigma;
        observations.group[r] = group;
        observations.auxiliary2[r] = sign;
        stations.rangeEnd[static_cast<std::size_t>(stationCount)] = obsCount;
        const Text<2>& type = stations.typeCode[static_cast<std::size_t>(stationCount)];
        if (type == "RI") ++counts.directionObsCount;
        else if (type == "AZ" || type == "AP") ++counts.azimuthObsCount;
        else if (type == "DS" || type == "DP" || type == "DB") ++counts.distanceObsCount;
        else if (type == "YY" || type == "EE") ++counts.coordinateObsCount;
        else if (type == "DY" || type == "DE") ++counts.coordDiffObsCount;
        else if (type == "LY") ++counts.gpsCoordObsCount;
        return i;
    }

    int unknownCount() const { return planUnknownNumbering(counts).total; }

    PlanAdjustmentTables tables() {
        return PlanAdjustmentTables{points, stations, observations, groups, parameters, lists, pairs, counts,
                                    equations, unknowns, newPoints, obsColumns, stationColumns, sessionMeanErrors,
                                    positions, results, matrix, relativePairs};
    }
    PlanAdjustmentValues values() const {
        return PlanAdjustmentValues{stationCount, listALength, pointCount, roundingStep, 8};
    }
    // The job's shared blocks as the job loop leaves them, and the matrix.
    void prepare() {
        parameterCounts() = counts;
        const int u = unknownCount();
        if (matrix.size() != static_cast<std::size_t>(normalMatrixLength(u)))
            matrix.assign(static_cast<std::size_t>(normalMatrixLength(u)), 0.0f);
        points.setCount(pointCount);
        stations.setCount(stationCount);
        observations.setCount(obsCount);
        lists.listALength = listALength;
    }
    void adjust() {
        prepare();
        ADJPLAN(tables(), values());
    }

    double y(int row) const { return points.y[static_cast<std::size_t>(row)]; }
    double x(int row) const { return points.x[static_cast<std::size_t>(row)]; }
    float cofactor(int j, int k) const { return packedValue(matrix, unknownPosition(j, k)); }
};

// Grid bearing (1e-5 gon, [0, 4e7)) and distance (0.1 mm) between rows.
inline double trueBearing(double ys, double xs, double yt, double xt) {
    double t = std::atan2(yt - ys, xt - xs) * 2e7 / 3.141592653589793;
    if (t < 0) t += 4e7;
    return t;
}
inline double trueDistance(double ys, double xs, double yt, double xt) { return std::hypot(yt - ys, xt - xs); }

}  // namespace zelo::testing
