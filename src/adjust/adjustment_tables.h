// Working tables of the planimetric and the altimetric adjustment. The main
// routine owns them for the whole run and passes them by argument; every
// table is sized against the capacity limits and counts its rows from 1
// (row 0 unused).
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <span>
#include <vector>

#include "adjust/height_tables.h"
#include "adjust/plan_group_sums.h"
#include "common/run_state.h"
#include "runtime/column.h"

namespace zelo {

// ---------------------------------------------------------------------------
// Observation equations: 8 slots per equation row in the planimetric
// adjustment, 5 in the altimetric one. Equation row j occupies entries
// slots*(j-1)+1 .. slots*j; an index 0 is an empty slot.

inline constexpr int PlanSlotsPerRow = 8;
inline constexpr int AltiSlotsPerRow = 5;

// Slots of directions, azimuths, distances, coordinates and coordinate
// differences.
enum PlanObservationSlot : int {
    SlotStationY = 1,
    SlotStationX = 2,
    SlotTargetY = 3,
    SlotTargetX = 4,
    SlotOrientationOrScale = 5,  // orientation of the set or group, or scale of the distance group
    SlotAddConst = 6,            // addition constant of the distance group
};

// Slots of local-coordinate groups.
enum LocalGroupSlot : int {
    SlotLocalTargetY = 1,
    SlotLocalTargetX = 2,
    SlotShiftY = 3,
    SlotShiftX = 4,
    SlotRotationOrRotX = 5,  // rotation (similarity) or RotX (affine)
    SlotScaleOrEchX = 6,     // scale (similarity) or EchX (affine)
    SlotRotY = 7,            // affine only
    SlotEchY = 8,            // affine only
};

// Entry of slot s (1-based) of equation row j (1-based).
constexpr std::int64_t equationEntry(std::int64_t j, int s, int slotsPerRow) {
    return slotsPerRow * (j - 1) + s;
}

struct ObservationEquations {
    std::vector<int> eqIndex;      // unknown index per slot; 0 = empty
    // Coefficients in the order of eqIndex. After the reliability routine of
    // a pass its first n entries hold lineEffect of rows 1..n instead.
    std::vector<float> eqCoef;
    std::vector<float> eqCoefCopy;  // copy of eqCoef taken by the reliability routine

    ObservationEquations() = default;
    explicit ObservationEquations(const CapacityLimits& limits) { allocate(limits); }

    // MaxEquationEntries entries each (8 x MaxObservations).
    void allocate(const CapacityLimits& limits);
    std::int64_t capacity() const { return eqIndex.empty() ? 0 : static_cast<std::int64_t>(eqIndex.size()) - 1; }
    // Clears entries 1..count of eqIndex and eqCoef, as every pass does for
    // its rows before it builds them again.
    void clearEntries(std::int64_t count);
};

// ---------------------------------------------------------------------------
// Per unknown (MaxUnknowns rows).

struct UnknownTable {
    // Correction of each unknown in the current pass (mm, cc or ppm); for a
    // point y and x side by side at 2k-1, 2k.
    std::vector<float> passSolution;
    std::vector<float> passSolutionCopy;  // written together with passSolution
    std::vector<int> pivotDone;           // SWEEPNORM work: 0, -1 once pivoted
    std::vector<float> pivotLimit;        // SWEEPNORM work: 1e-6 x the diagonal before the sweep
    std::vector<float> coefRow;           // dense coefficients of the equation being built
    // Approximate orientation (1e-5 gon) of each direction set that yields an
    // equation, in the order of its orientation unknown, and its mean error.
    std::vector<double> dirOrientation;
    std::vector<float> dirOrientationMeanError;
    // Height adjustment, per height unknown: total height correction over all
    // passes (mm), largest effect of an undetected error (nh) and its
    // equation row (nrH, negative for an uncontrolled row).
    std::vector<float> totalHeightCorrection;
    std::vector<float> nh;
    std::vector<int> nrH;
    // Mean error of each adjusted height for a variance factor of 1 (mm),
    // left by the altimetric observation listing for the final results.
    std::vector<float> heightMeanError;

    UnknownTable() = default;
    explicit UnknownTable(const CapacityLimits& limits) { allocate(limits); }

    void allocate(const CapacityLimits& limits);
    int capacity() const { return passSolution.empty() ? 0 : static_cast<int>(passSolution.size()) - 1; }
};

// ---------------------------------------------------------------------------
// Per new point, by position k in list A (MaxNewPoints rows).

struct NewPointResults {
    // Error ellipse: semi-major and semi-minor axis, azimuth.
    std::vector<float> ellipseA;
    std::vector<float> ellipseB;
    std::vector<float> ellipseAzimuth;
    // Total corrections dy and dx over all passes (mm).
    std::vector<float> totalDy;
    std::vector<float> totalDx;
    // Largest effects of undetected errors: the largest displacement (na),
    // the largest component across its bearing (nb), that bearing (gon), and
    // the equation rows that produced them (negative: uncontrolled row).
    std::vector<float> na;
    std::vector<float> nb;
    std::vector<float> azimuthN;
    std::vector<int> nrA;
    std::vector<int> nrB;

    NewPointResults() = default;
    explicit NewPointResults(const CapacityLimits& limits) { allocate(limits); }

    void allocate(const CapacityLimits& limits);
    int capacity() const { return ellipseA.empty() ? 0 : static_cast<int>(ellipseA.size()) - 1; }
};

// ---------------------------------------------------------------------------
// Columns the adjustments add to the ObservationTable (MaxObservations rows).
// Columns by observation row i, by equation row j and by candidate.

struct ObservationAdjustmentColumns {
    // By observation row.
    Column<int> sigmaDefaulted;    // -1: aprioriSigma was filled from the defaults
    Column<float> obsReduction;    // 1e-5 gon: reduction of a direction or azimuth
    Column<float> reducedObs;      // observed minus computed (cc or mm)
    Column<float> equationTerm;    // term of the normal equations
    Column<float> residual;        // a.x - equationTerm
    Column<float> robustTerm;      // accumulated robust clip term
    Column<float> lastW;           // last standardised residual of the robust block
    Column<float> sigmaWork;       // copy of aprioriSigma; a-posteriori sigma at the end
    // The equation row the observation gave in the last pass, 0 for none.
    Column<int> equationRowOf;

    // By equation row.
    Column<int> rowFlag;           // obsFlag of the row's observation
    Column<float> rowCofactor;     // q_ll = sigma^2, q_vv after the reliability routine
    Column<float> qvvCopy;         // q_vv kept by the robust block
    Column<float> detectFactor;    // detectability factor; negative: uncontrolled
    // Length of the effect of the row's observation on the coordinate
    // difference of its two points, per unit of q_ll (1e17 for q_ll = 0).
    Column<float> lineEffect;
    Column<int> observationRowOf;  // the observation row of the equation row

    // Robust candidate list: observation row and equation row of each
    // candidate, candCount entries.
    Column<int> candObsRow;
    Column<int> candEqRow;
    int candCount = 0;
    // Equation rows built by the last pass of the planimetric adjustment.
    int equationRows = 0;

    ObservationAdjustmentColumns() = default;
    explicit ObservationAdjustmentColumns(const CapacityLimits& limits) { allocate(limits); }

    auto columns() {
        return columnList(sigmaDefaulted, obsReduction, reducedObs, equationTerm, residual, robustTerm, lastW,
                          sigmaWork, equationRowOf, rowFlag, rowCofactor, qvvCopy, detectFactor, lineEffect,
                          observationRowOf, candObsRow, candEqRow);
    }
    void allocate(const CapacityLimits& limits);
    int capacity() const { return reducedObs.capacity(); }
};

// ---------------------------------------------------------------------------
// Columns the planimetric adjustment adds to the StationTable (MaxStations rows).

struct StationAdjustmentColumns {
    // Correction of a direction set or azimuth group (1e-5 gon): Laplace term
    // plus meridian convergence.
    Column<int> azimuthCorr;
    // Mean local and network coordinates (0.1 mm) of the coordinate pairs of
    // a local-coordinate group.
    Column<double> localCentroidY;
    Column<double> localCentroidX;
    Column<double> gridCentroidY;
    Column<double> gridCentroidX;

    StationAdjustmentColumns() = default;
    explicit StationAdjustmentColumns(const CapacityLimits& limits) { allocate(limits); }

    auto columns() { return columnList(azimuthCorr, localCentroidY, localCentroidX, gridCentroidY, gridCentroidX); }
    void allocate(const CapacityLimits& limits);
    int capacity() const { return azimuthCorr.capacity(); }
};

// ---------------------------------------------------------------------------
// Mean errors of the GPS-session and affine unknowns, by position within
// their kind (1..MaxParamNumber): shift y, shift x (mm), rotation (cc),
// scale (ppm); DY, DX (mm), RotX (cc), EchX (ppm), RotY (cc), EchY (ppm).

struct SessionMeanErrors {
    std::array<Column<float>, 5> gps;     // by GpsParameterKind 1..4
    std::array<Column<float>, 7> affine;  // by AffineParameterKind 1..6

    SessionMeanErrors() = default;
    explicit SessionMeanErrors(const CapacityLimits& limits) { allocate(limits); }
    void allocate(const CapacityLimits& limits);
    void clear();
};

// ---------------------------------------------------------------------------
// Position of each point row in list A(1..n_pts): the first entry that holds
// the row, 0 for a fixed point (as a forward search of the list finds it).

class ListAPositions {
public:
    // Indexes list entries 1..nPts for point rows 1..pointRows.
    void build(std::span<const int> listA, int nPts, int pointRows);
    int operator()(int row) const {
        return row >= 1 && row < static_cast<int>(position_.size()) ? position_[row] : 0;
    }

private:
    Column<int> position_;
};

// ---------------------------------------------------------------------------
// Sums of the residuals of one observation kind or accuracy group, which
// the observation listings accumulate and the run summary turns into the
// quotient of the kind or group: S of v^2/(sigma^2 + 1e-12), R of the
// redundancy numbers, A of the redundancy numbers of robust-clipped
// observations, E of the expected squared clipped residuals.
struct ObservationSums {
    float S = 0.0f;
    float R = 0.0f;
    float A = 0.0f;
    float E = 0.0f;
};

// The sums of a job's observation listings: per accuracy group and kind of
// the planimetric listing, per coordinate kind, and of the altimetric
// listing per height kind with its total and its largest precision figure.
struct ObservationGroupSums {
    // By accuracy group 1..MaxGroups (entry 0 unused); a group past the end
    // of a column has no sums.
    std::vector<ObservationSums> distance, direction, azimuth;
    ObservationSums coordinates, coordinateDifferences, gpsCoordinates;
    ObservationSums heightDifferences, heightObservations, gpsHeights;
    float heightTotal = 0.0f;             // S_h: weighted squared residuals of the heights
    float largestHeightPrecision = 0.0f;  // largest unscaled height mean error of the new height points
    // The observations of the three height kinds (the height preparation's counts).
    int heightDifferenceCount = 0;
    int heightObservationCount = 0;
    int gpsHeightCount = 0;

    // Every sum 0, the group columns for groups 1..maxGroups.
    void clear(int maxGroups) {
        *this = ObservationGroupSums{};
        const auto n = static_cast<std::size_t>(maxGroups < 0 ? 0 : maxGroups) + 1;
        distance.assign(n, {});
        direction.assign(n, {});
        azimuth.assign(n, {});
    }
    // Takes the planimetric listing's sums (by group of the three kinds and
    // the three coordinate kinds) into the sums the run summary reads.
    void takePlanimetric(const PlanGroupSums& plan) {
        const auto group = [](const GroupSums& g) { return ObservationSums{g.S, g.R, g.A, g.E}; };
        std::vector<ObservationSums>* columns[] = {&distance, &direction, &azimuth};
        for (int kind = 0; kind < 3; ++kind) {
            const std::vector<GroupSums>& rows = plan.byGroup[static_cast<std::size_t>(kind)];
            std::vector<ObservationSums>& column = *columns[kind];
            if (column.size() < rows.size()) column.resize(rows.size());
            for (std::size_t g = 1; g < rows.size(); ++g) column[g] = group(rows[g]);
        }
        coordinates = group(plan.slot(SlotSumKind::Coordinates));
        coordinateDifferences = group(plan.slot(SlotSumKind::CoordinateDifferences));
        gpsCoordinates = group(plan.slot(SlotSumKind::GpsCoordinates));
    }
    static ObservationSums of(const std::vector<ObservationSums>& column, int group) {
        return group >= 1 && static_cast<std::size_t>(group) < column.size() ? column[static_cast<std::size_t>(group)]
                                                                             : ObservationSums{};
    }
};

// ---------------------------------------------------------------------------
// Relative precision of the planimetric point pairs, by the pair's number
// in its list: the relative error ellipses of the card-50 list and the
// relative rectangles of the card-60 list, which the network-graphics file
// reads. Flag 'F': computed; 'T': the pair could not be computed and keeps
// its earlier values. The tables grow with the pair lists and keep their
// rows from job to job.

struct RelativeEllipseTable {
    Column<float> meanErrorA;  // mm
    Column<float> meanErrorB;  // mm
    Column<float> azimuthA;    // gon
    Column<char> flag;

    auto columns() { return columnList(meanErrorA, meanErrorB, azimuthA, flag); }
    // Rows 1..count at least; existing rows keep their values.
    void reserve(int count);
    int capacity() const { return flag.capacity(); }
};

struct RelativeRectangleTable {
    Column<float> na;        // mm: largest displacement
    Column<float> nb;        // mm: largest component across azimuthA
    Column<float> azimuthA;  // gon
    Column<int> nrA;         // equation row responsible; negative: uncontrolled
    Column<int> nrB;
    Column<char> flag;

    auto columns() { return columnList(na, nb, azimuthA, nrA, nrB, flag); }
    void reserve(int count);
    int capacity() const { return flag.capacity(); }
};

struct RelativePairResults {
    RelativeEllipseTable ellipses;
    RelativeRectangleTable rectangles;
};

// ---------------------------------------------------------------------------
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
    float conditionEstimate = 0.0f;  // product of the Frobenius norms of N and N^-1
    float maxEllipseA = 0.0f;        // largest semi-major axis of the point ellipses (cofactor value)
    int planUnknowns = 0;            // u of the planimetric adjustment
    int planObservations = 0;        // n: the equation rows of the last pass
    // -1 while a message of the robust block or of the stop test is
    // pending, else 0; shared by both adjustments.
    int adjStatus = 0;
    float robustEfficiency = 1.0f;   // changed only by a robust pre-analysis
    // Altimetric figures shown by the final results.
    float m0Alti = 0.0f;
    bool m0AltiValid = false;
    float omegaAlti = 0.0f;
    int passesAlti = 0;
    float maxHeightCorr = 0.0f;
    float conditionEstimateAlti = 0.0f;  // product of the Frobenius norms of N and N^-1 (heights)
    int altiUnknowns = 0;            // u of the altimetric adjustment
    int altiObservations = 0;        // its observation rows
    float elapsedSeconds = 0.0f;
    // The sums the observation listings leave for the run summary.
    ObservationGroupSums groupSums;

    void clearPlanimetric() {
        m0Plan = 0.0f;
        m0PlanValid = false;
        omegaPlan = 0.0f;
        passesPlan = 0;
        maxCoordCorr = 0.0f;
        conditionEstimate = 0.0f;
        maxEllipseA = 0.0f;
        planUnknowns = 0;
        planObservations = 0;
    }
    void clearAltimetric() {
        m0Alti = 0.0f;
        m0AltiValid = false;
        omegaAlti = 0.0f;
        passesAlti = 0;
        maxHeightCorr = 0.0f;
        conditionEstimateAlti = 0.0f;
        altiUnknowns = 0;
        altiObservations = 0;
    }
};

// The adjustments' tables of a job as one set of references, handed to the
// adjustments, the effect lists and the listings by argument.
struct AdjustmentTables {
    ObservationEquations& equations;
    UnknownTable& unknowns;
    NewPointResults& newPoints;
    ObservationAdjustmentColumns& observationColumns;
    StationAdjustmentColumns& stationColumns;
    SessionMeanErrors& sessionMeanErrors;
    ListAPositions& listAPositions;
    JobResultCells& results;
    RelativePairResults& relativePairs;
    AltimetricTables& altimetric;
    PlanGroupSums& groupSums;  // left by the planimetric observation listing
};

}  // namespace zelo
