/*
 * Runs the planimetric least-squares adjustment in passes: the observations are linearised at the
 * current coordinates, summed into the packed normal matrix, solved by SWEEPNORM, and the
 * corrections are added to the coordinates until they are small or the pass limit is reached. The
 * set-up numbers the unknowns and fills in missing sigmas; stationSet then hands each observation
 * to the row builder of its type, and storeRow files the finished row and adds it to the matrix.
 * The caller's tables are changed in place, observed values included: a pass adds reductions to
 * directions, which must come off before the next pass adds new ones. After the last pass the
 * matrix still holds the cofactors, from which mean errors, ellipses and relative precision are
 * read.
 */
#include "adjust/plan_adjustment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "adjust/normal_kernels.h"
#include "adjust/normal_matrix.h"
#include "adjust/orientation.h"
#include "adjust/plan_matrix_dumps.h"
#include "adjust/relative_precision.h"
#include "adjust/reliability.h"
#include "adjust/robust_clipping.h"
#include "adjust/rounding.h"
#include "adjust/unknown_counts.h"
#include "common/listing_texts.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "common/text_messages.h"
#include "geodesy/line_geometry.h"
#include "geodesy/projections.h"

namespace zelo {

namespace plan {

// Adds one weighted row to the normal equations: w*a*a' to the unknown block, w*l*a to the border
// and w*l*l to position 1. The slots in use are first packed into a short sorted list, so the cost
// depends on the slots and not on the number of unknowns. Both idx and coef must have
// PlanSlotsPerRow entries, and an index of 0 marks an empty slot.
void accumulateRow(std::span<float> matrix, const int* idx, const float* coef, float w, double l) {
    // The row's unknowns in ascending order, a slot that repeats an unknown
    // added to it, as a dense row of the coefficients holds them.
    std::array<int, PlanSlotsPerRow> k{};
    std::array<float, PlanSlotsPerRow> a{};
    int m = 0;
    // Repeated unknowns have to be merged before the products are formed. An unknown with
    // coefficients 1 and -1 in two slots has the sum 0 and must add nothing; taken as separate
    // entries, the triangular loop below would add 1 - 1 + 1 = 1 to its diagonal.
    for (int s = 0; s < PlanSlotsPerRow; ++s) {
        if (idx[s] == 0 || coef[s] == 0.0f) continue;
        int p = 0;
        while (p < m && k[static_cast<std::size_t>(p)] != idx[s]) ++p;
        if (p < m) {
            a[static_cast<std::size_t>(p)] += coef[s];
            continue;
        }
        k[static_cast<std::size_t>(m)] = idx[s];
        a[static_cast<std::size_t>(m)] = coef[s];
        ++m;
    }
    // Ascending order guarantees k[q] <= k[p] for q <= p, so the products below address the stored
    // upper triangle. Unknowns 2 and 5, for example, meet at position 5*6/2 + 2 + 1 = 18.
    for (int p = 1; p < m; ++p)
        for (int q = p; q > 0 && k[static_cast<std::size_t>(q - 1)] > k[static_cast<std::size_t>(q)]; --q) {
            std::swap(k[static_cast<std::size_t>(q - 1)], k[static_cast<std::size_t>(q)]);
            std::swap(a[static_cast<std::size_t>(q - 1)], a[static_cast<std::size_t>(q)]);
        }
    // The right-hand side and the sum of squares are formed in double precision and rounded once
    // when stored, whereas the products of the unknown block stay in single precision.
    const double wl = static_cast<double>(w) * l;
    for (int p = 0; p < m; ++p) {
        const std::int64_t kk = k[static_cast<std::size_t>(p)];
        const float ak = a[static_cast<std::size_t>(p)];
        if (ak == 0.0f) continue;  // slots that cancel
        const float g = w * ak;
        for (int q = 0; q <= p; ++q) {
            const float aj = a[static_cast<std::size_t>(q)];
            if (aj == 0.0f) continue;
            packedEntry(matrix, kk * (kk + 1) / 2 + k[static_cast<std::size_t>(q)] + 1) += g * aj;
        }
        float& border = packedEntry(matrix, borderPosition(kk));
        border = static_cast<float>(static_cast<double>(border) + wl * static_cast<double>(ak));
    }
    float& omega = packedEntry(matrix, 1);
    omega = static_cast<float>(static_cast<double>(omega) + wl * l);
}

// Turns an angular misclosure in 1e-5 gon into 1e-4 gon within half a circle of zero. A value of
// 39999990, just short of a full circle, becomes 99999990, then 19999990 after fmod, then 1999999
// - 2000000 = -1. The argument must not lie below -6e7, since fmod keeps the sign of a negative
// number.
double wrapAngle(double l0) { return std::fmod(l0 + 6e7, 4e7) * 0.1 - 2e6; }

}  // namespace plan

namespace {

constexpr double kRho = 6366197.7;            // 1e-5 gon per radian
constexpr double kPi = 3.141592653589793;
constexpr double kGonToRad = kPi / 2e7;       // 1e-5 gon to radians
// Sizes bearings_ and distances_, which stationSet indexes by the position within the set; a
// larger set is skipped there before these arrays are touched.
constexpr int kMaxSetRows = 500;
constexpr float kRejectedCofactor = 1e15f;  // cofactor diagonal of a rejected unknown

std::size_t at(int i) { return static_cast<std::size_t>(i); }
std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// Sets of these types get no equation in plan: stationSet leaves at once, and robustBlock does not
// touch their columns.
bool isHeightType(const Text<2>& t) { return t == "HW" || t == "DH" || t == "HH" || t == "LH"; }
bool isDirectionType(const Text<2>& t) { return t == "RI" || t == "AZ" || t == "AP"; }
bool isDistanceType(const Text<2>& t) { return t == "DS" || t == "DP" || t == "DB"; }
bool isCoordinateType(const Text<2>& t) { return t == "YY" || t == "EE"; }
bool isDifferenceType(const Text<2>& t) { return t == "DY" || t == "DE"; }
// The types that CALCORIENT does not serve.
bool isGivenValueType(const Text<2>& t) {
    return isCoordinateType(t) || isDifferenceType(t) || t == "LY";
}

bool preAnalysed(int preAnalysisSwitch) { return preAnalysisSwitch == 1 || preAnalysisSwitch == 3; }
bool deflectionsOn(int progversSwitch) { return progversSwitch == 1 || progversSwitch == 3; }

// Puts the context, such as the set number, into the shared currentCard before ERRMSG runs, and
// does not put the former value back.
void raise(int number, int kind, int context) {
    runState().currentCard = context;
    ERRMSG(number, kind);
}

// One equation row as a pass builds it.
struct EquationRow {
    // Entry slot-1 belongs to the 1-based slot; index 0 means that the slot is empty and is passed
    // over by accumulateRow.
    std::array<int, PlanSlotsPerRow> idx{};
    std::array<float, PlanSlotsPerRow> coef{};
    // Observed minus computed value, in mm for lengths and coordinates and in 1e-4 gon for angles.
    double l = 0.0;
    // Stays false when a row builder returns early; stationSet then records a misclosure of 0 and
    // stores no equation.
    bool built = false;

    // An index of 0 or less stands for a fixed point or a parameter that is not estimated and
    // leaves the slot empty. The row builders can therefore pass their coordinate indexes without
    // testing them first.
    void set(int slot, int index, float value) {
        if (index <= 0) return;
        idx[at(slot - 1)] = index;
        coef[at(slot - 1)] = value;
    }
};

// The coordinate pairs of a local-coordinate group: rows i, i+1 holding the
// local y and x of one target, both with a positive sigma.
template <typename F>
void forEachPair(const ObservationTable& obs, int first, int last, F&& f) {
    // Stops one short of last because row i+1 is read too. The sign of auxiliary2 tells y rows
    // (positive) from x rows (negative), so the second row of a pair can never start another one,
    // although i advances by one.
    for (int i = first; i < last; ++i) {
        if (obs.auxiliary2[at(i)] > 0.0f && obs.auxiliary2[at(i + 1)] < 0.0f &&
            obs.target[at(i)] == obs.target[at(i + 1)] && obs.accuracy[at(i)] > 0.0f &&
            obs.accuracy[at(i + 1)] > 0.0f)
            f(i);
    }
}

// The state of one adjustment, built for a single call and dropped after it. Tables and values are
// held by reference and must outlive the object. The set-up has to run before anything else,
// because the numbering, the matrix size and the sigmas that the passes use come from it.
class PlanAdjustment {
public:
    PlanAdjustment(const PlanAdjustmentTables& t, const PlanAdjustmentValues& v)
        : t_(t), v_(v), cp_(controlParameters()), pts_(t.points), obs_(t.observations), st_(t.stations),
          oc_(t.observationColumns), sc_(t.stationColumns), par_(t.parameters), res_(t.results) {}

    // Without new points there is nothing to solve, and the results get fixed values instead.
    // Otherwise the order matters: the final pass and the relative precision read the cofactors of
    // the last sweep, and the coordinates are rounded last, when all precision figures have been
    // formed from the unrounded ones.
    void run() {
        setUp();
        if (v_.listALength < 1) {
            withoutNewPoints();
            return;
        }
        passes();
        finalPass();
        relativePrecision();
        if (roundsAdjustedPositions(cp_.PreAnalysisSwitch, v_.roundingStep, cp_.Ellipsoidal))
            RNDPTVAL(pts_.y, pts_.x, 1, t_.lists.listA, v_.listALength, v_.roundingStep, pts_.keys(),
                     v_.classPosition);
    }

    // The set-up and the equations and normal equations of the first pass,
    // without their solution.
    void firstPassEquations() {
        setUp();
        if (v_.listALength < 1) return;
        std::fill(t_.matrix.begin(), t_.matrix.begin() + size_, 0.0f);
        t_.equations.clearEntries(static_cast<std::int64_t>(counted_) * PlanSlotsPerRow);
        rows_ = 0;
        orientations_ = 0;
        // The pass counter is still 0 here, so local-coordinate sets use the grid centroids formed
        // in the set-up.
        for (int s = 1; s <= v_.stationCount; ++s) stationSet(s);
        oc_.equationRows = rows_;
    }

private:
    // ---- set-up ----

    void setUp() {
        const ParameterCounts& c = t_.counts;
        nPts_ = c.pointCount;
        pre_ = preAnalysed(cp_.PreAnalysisSwitch);
        geographic_ = (cp_.Ellipsoidal & 1) != 0;
        // The lookup from point row to list-A position comes first; later steps use it to tell new
        // points from fixed ones, which have position 0.
        t_.listAPositions.build(t_.lists.listA, nPts_, std::max(v_.pointCount, 0));

        oc_.candCount = 0;
        for (int k = 1; k <= nPts_; ++k) {
            t_.newPoints.totalDy[at(k)] = 0.0f;
            t_.newPoints.totalDx[at(k)] = 0.0f;
        }
        std::fill(oc_.qvvCopy.begin(), oc_.qvvCopy.end(), 0.0f);
        std::fill(oc_.candObsRow.begin(), oc_.candObsRow.end(), 0);
        std::fill(oc_.candEqRow.begin(), oc_.candEqRow.end(), 0);
        std::fill(oc_.sigmaDefaulted.begin(), oc_.sigmaDefaulted.end(), 0);
        std::fill(oc_.equationRowOf.begin(), oc_.equationRowOf.end(), 0);
        // The reductions of directions and azimuths are the job's own, also
        // where no pass runs to set them (the listing takes them off).
        std::fill(oc_.obsReduction.begin(), oc_.obsReduction.end(), 0.0f);
        std::fill(sc_.azimuthCorr.begin(), sc_.azimuthCorr.end(), 0);

        numbering_ = planUnknownNumbering(c);
        u_ = numbering_.total;
        // The size follows from the numbering: 4 unknowns need 5*6/2 = 15 entries, border
        // included.
        size_ = normalMatrixLength(u_);
        // This is what the readers counted. It serves as the number of observations until a pass
        // has run and replaced n_ by the number of rows it really built.
        counted_ = c.distanceObsCount + c.directionObsCount + c.coordinateObsCount + c.coordDiffObsCount +
                   c.gpsCoordObsCount + c.azimuthObsCount;
        n_ = counted_;
        res_.planUnknowns = u_;
        res_.planObservations = n_;

        aprioriSigmas();
        if (c.localGroupCount > 0) localGroups();
        systematicParameters();
    }

    // The undulation is multiplied by 10000 to reach the 0.1 mm unit of H: 48.5 m adds 485000.
    double targetHeight(int t) const {
        return pts_.H[at(t)] + 10000.0 * static_cast<double>(pts_.undulation[at(t)]);
    }

    void line(int from, int to, double h, double& bearing, double& distance) const {
        CALCDISAZ(pts_.y[at(from)], pts_.x[at(from)], pts_.y[at(to)], pts_.x[at(to)], h, bearing, distance,
                  cp_.EllipsoidA, cp_.EllipsoidE2, cp_.Ellipsoidal);
    }

    // The a-priori sigma of an observation without one of its own, from the
    // set, the accuracy group and the centring errors; d is the length of
    // the line (0.1 mm).
    float defaultSigma(int s, int i, const Text<2>& type, double d) const {
        const AccuracyGroupTable& g = t_.accuracyGroups;
        const std::size_t group = at(std::abs(obs_.group[at(i)]));
        const float setCentring = st_.stationCentring[at(s)];
        // A centring error given for the set goes before the general default; for the target there
        // is no default, and a missing value counts as 0.
        const float cs = setCentring > 1e-5f ? setCentring : cp_.CenteringDefault;
        const float targetCentring = obs_.centringError[at(i)];
        const float ct = targetCentring > 1e-5f ? targetCentring : 0.0f;
        if (isDirectionType(type)) {
            const float setSigma = st_.stationAccuracy[at(s)];
            const float s0 = setSigma > 1e-16f ? setSigma : (type == "RI" ? g.SigmaDirection[group] : g.SigmaAzimuth[group]);
            // A centring error seen from the other end of the line becomes an angle: 2 mm over d =
            // 1e6 (100 m) gives 2 * 6366197.7 / 1e6 = 12.7, in 1e-4 gon. The division needs d > 0,
            // which the callers ensure with a lower bound of 1e-6.
            const float es = static_cast<float>(static_cast<double>(cs) * kRho / d);
            const float et = static_cast<float>(static_cast<double>(ct) * kRho / d);
            return std::sqrt(s0 * s0 + es * es + et * et);
        }
        if (isDistanceType(type)) {
            // The length in km, since 1 km is 1e7 units of 0.1 mm. The group's constants form a
            // polynomial in it: with A = 3, B = 2, C = 0 a line of 1.5 km gets 6 mm before
            // centring is added.
            const float dk = static_cast<float>(std::fabs(obs_.value[at(i)]) * 1e-7);
            const float sd = g.DistC[group] * dk * dk + g.DistB[group] * dk + g.DistA[group];
            return std::sqrt(cs * cs + sd * sd + ct * ct);
        }
        // For the remaining types there is no default. A sigma of 0 then keeps coordinate,
        // difference and local rows out of the equations, as their builders demand a positive one.
        return 0.0f;
    }

    void aprioriSigmas() {
        for (int s = 1; s <= v_.stationCount; ++s) {
            const Text<2>& type = st_.typeCode[at(s)];
            const int station = st_.stationPoint[at(s)];
            // The rows of set s follow the last row of set s-1, so rangeEnd[0] must be valid too;
            // equal ends mean an empty set.
            for (int i = st_.rangeEnd[at(s - 1)] + 1; i <= st_.rangeEnd[at(s)]; ++i) {
                double d = 1e-6;
                const int target = obs_.target[at(i)];
                if (type != "YY" && type != "HH" && station >= 1 && target >= 1) {
                    double bearing = 0.0;
                    line(station, target, targetHeight(target), bearing, d);
                    d = std::max(d, 1e-6);
                }
                if (std::fabs(obs_.accuracy[at(i)]) < 1e-16f) {
                    // The mark lets the row builders of directions and distances tell a default
                    // from a given sigma. They compute a marked one anew in each pass, because the
                    // direction default depends on the line length and so on the moving
                    // coordinates.
                    oc_.sigmaDefaulted[at(i)] = -1;
                    obs_.accuracy[at(i)] = defaultSigma(s, i, type, d);
                }
            }
        }
    }

    // Centroids and approximate transformation parameters of the
    // local-coordinate groups.
    void localGroups() {
        for (int k = 1; k <= 4; ++k) std::fill(par_.gpsValue[at(k)].begin(), par_.gpsValue[at(k)].end(), 0.0);
        for (int k = 1; k <= 2; ++k)
            std::fill(par_.gpsAverageCount[at(k)].begin(), par_.gpsAverageCount[at(k)].end(), 0);
        for (int s = 1; s <= v_.stationCount; ++s) {
            if ((st_.sessionFlag[at(s)] & 1) == 0) continue;
            sc_.localCentroidY[s] = sc_.localCentroidX[s] = sc_.gridCentroidY[s] = sc_.gridCentroidX[s] = 0.0;
            const int first = st_.rangeEnd[at(s - 1)] + 1;
            const int last = st_.rangeEnd[at(s)];
            if (last < first) continue;
            // Pre-analysis has no measurements, so the current network coordinates stand in for
            // the local ones before the centroids are formed.
            if (pre_) {
                for (int i = first; i <= last; ++i) {
                    const int t = obs_.target[at(i)];
                    if (t < 1) continue;
                    if (obs_.auxiliary2[at(i)] > 0.0f) {
                        obs_.value[at(i)] = pts_.y[at(t)];
                        if (i + 1 <= last) obs_.value[at(i + 1)] = pts_.x[at(t)];
                    } else {
                        obs_.value[at(i)] = pts_.x[at(t)];
                    }
                }
            }
            int pairs = 0;
            double ly = 0.0, lx = 0.0, gy = 0.0, gx = 0.0;
            int remembered = 0;
            forEachPair(obs_, first, last, [&](int i) {
                const int t = obs_.target[at(i)];
                ly += obs_.value[at(i)];
                lx += obs_.value[at(i + 1)];
                gy += pts_.y[at(t)];
                gx += pts_.x[at(t)];
                ++pairs;
                // Ends up as the second pair, or the first where there is just one. The similarity
                // start measures from the centroid to this pair.
                if (pairs <= 2) remembered = i;
            });
            // Without a pair the centroids keep the zeros set above, and the divisions below are
            // avoided.
            if (pairs < 1) continue;  // no centroid, no approximate values
            sc_.localCentroidY[s] = ly / pairs;
            sc_.localCentroidX[s] = lx / pairs;
            sc_.gridCentroidY[s] = gy / pairs;
            sc_.gridCentroidX[s] = gx / pairs;
            if ((st_.affineFlag[at(s)] & 1) != 0)
                affineStart(s, first, last);
            else
                similarityStart(s, remembered);
        }
        // Several sets may share one rotation or scale number. Up to here gpsValue holds the sum
        // over these sets, so the division must wait until the loop over all sets has ended; a
        // number without contributions stays 0.
        for (int p = 1; p <= t_.counts.gpsCount[GpsRotation]; ++p)
            if (par_.gpsAverageCount[1][at(p)] > 0) par_.gpsValue[GpsRotation][at(p)] /= par_.gpsAverageCount[1][at(p)];
        for (int p = 1; p <= t_.counts.gpsCount[GpsScale]; ++p)
            if (par_.gpsAverageCount[2][at(p)] > 0) par_.gpsValue[GpsScale][at(p)] /= par_.gpsAverageCount[2][at(p)];
    }

    // Goes from the set to its parameter number and from there to the position among the estimated
    // parameters of this kind; 0 means that the set has none.
    int affinePositionOf(int s, int kind) const {
        const int number = st_.affineNumber[at(kind)][at(s)];
        return number > 0 ? par_.affinePosition[at(kind)][at(number)] : 0;
    }
    int gpsPositionOf(int s, int kind) const {
        const int number = st_.parameterNumber[at(kind)][at(s)];
        return number > 0 ? par_.gpsPosition[at(kind)][at(number)] : 0;
    }

    // Fits grid offsets to local offsets by least squares over the pairs, both taken from their
    // centroids so that the shifts drop out and can start at 0. Two 2x2 systems with the same
    // matrix give a1, a2 for grid Y and b1, b2 for grid X; each local axis then yields its own
    // scale and rotation.
    void affineStart(int s, int first, int last) {
        double syy = 0, sxx = 0, syx = 0, sYy = 0, sYx = 0, sXy = 0, sXx = 0;
        forEachPair(obs_, first, last, [&](int i) {
            const int t = obs_.target[at(i)];
            const double dy = obs_.value[at(i)] - sc_.localCentroidY[s];
            const double dx = obs_.value[at(i + 1)] - sc_.localCentroidX[s];
            const double dY = pts_.y[at(t)] - sc_.gridCentroidY[s];
            const double dX = pts_.x[at(t)] - sc_.gridCentroidX[s];
            syy += dy * dy;
            sxx += dx * dx;
            syx += dy * dx;
            sYy += dY * dy;
            sYx += dY * dx;
            sXy += dX * dy;
            sXx += dX * dx;
        });
        const double det = syy * sxx - syx * syx;
        double echX = 1.0, echY = 1.0, rotX = 0.0, rotY = 0.0;
        // The determinant vanishes when the local points lie on one line through their centroid:
        // with y = x all three sums are equal and syy*sxx - syx*syx is 0. The threshold is
        // relative, so it does not depend on the extent of the group. When the test fails, the
        // unit scales and zero rotations set above remain as the start.
        if (det > 1e-10 * syy * sxx && det > 0.0) {
            const double a1 = (sxx * sYy - syx * sYx) / det;
            const double a2 = (syy * sYx - syx * sYy) / det;
            const double b1 = (sxx * sXy - syx * sXx) / det;
            const double b2 = (syy * sXx - syx * sXy) / det;
            echX = std::sqrt(a2 * a2 + b2 * b2);
            // The arctangent covers half a circle only, so 2e7 (200 gon) is added where the
            // denominator is not positive: a2 = 0 with b2 = -1 gives 2e7. The tiny addend prevents
            // a division by zero.
            rotX = kRho * std::atan(a2 / (b2 + 1e-29)) + (b2 <= 0.0 ? 2e7 : 0.0);
            echY = std::sqrt(a1 * a1 + b1 * b1);
            rotY = kRho * std::atan(-b1 / (a1 + 1e-29)) + (a1 <= 0.0 ? 2e7 : 0.0);
        } else {
            // Fewer than two pairs, or all on one line: no affine start.
            raise(msg::AffineGroupDegenerate, 1, s);
        }
        // Indexed by parameter kind with entry 0 unused; the shifts start at 0.
        const std::array<double, 7> start{0.0, 0.0, 0.0, rotX, echX, rotY, echY};
        for (int kind = 1; kind <= AffineParameterKinds; ++kind) {
            const int p = affinePositionOf(s, kind);
            if (p > 0) par_.affineValue[at(kind)][at(p)] = start[at(kind)];
        }
    }

    // Takes the rotation as the grid bearing minus the local bearing from the centroid to pair i,
    // and the scale as the relative difference of the two lengths in ppm. Both are added to the
    // sums of their parameter numbers, which localGroups divides at the end. The shifts need no
    // start value, as the coordinates are reduced to the centroids.
    void similarityStart(int s, int i) {
        const int rotation = gpsPositionOf(s, GpsRotation);
        const int scale = gpsPositionOf(s, GpsScale);
        if (gpsPositionOf(s, GpsShiftY) <= 0 && gpsPositionOf(s, GpsShiftX) <= 0 && rotation <= 0 && scale <= 0)
            return;
        const int t = obs_.target[at(i)];
        double tl = 0.0, dl = 0.0, tn = 0.0, dn = 0.0;
        // The local coordinates are plane coordinates in every job.
        CALCDISAZ(sc_.localCentroidY[s], sc_.localCentroidX[s], obs_.value[at(i)], obs_.value[at(i + 1)], 0.0, tl, dl,
                  cp_.EllipsoidA, cp_.EllipsoidE2, 0);
        if (geographic_) {
            const GridOffsets g = gridOffsets(s, t);
            // gridOffsets returns mm; the factor 10 brings them to the 0.1 mm of the local
            // coordinates, so that both lengths can be compared.
            CALCDISAZ(0.0, 0.0, g.dY * 10.0, g.dX * 10.0, 0.0, tn, dn, cp_.EllipsoidA, cp_.EllipsoidE2, 0);
        } else {
            CALCDISAZ(sc_.gridCentroidY[s], sc_.gridCentroidX[s], pts_.y[at(t)], pts_.x[at(t)], 0.0, tn, dn,
                      cp_.EllipsoidA, cp_.EllipsoidE2, 0);
        }
        // With a single pair the centroid is the pair itself and both lengths are 0. Setting both
        // to the same tiny value gives a scale difference of 0 instead of a division by zero.
        if (dl == 0.0) dl = 1e-12;
        if (dn == 0.0) dn = 1e-12;
        if (rotation > 0) {
            int& count = par_.gpsAverageCount[1][at(rotation)];
            double& sum = par_.gpsValue[GpsRotation][at(rotation)];
            // Bearings jump at the full circle, so a plain average could point the opposite way.
            // With a mean of 10 so far, a difference of 39999990 is first turned into -10, and the
            // two average to 0 rather than to 2e7.
            double b = tn - tl;
            // Next to the running mean of the number.
            if (count > 0) {
                const double mean = sum / count;
                while (b - mean > 2e7) b -= 4e7;
                while (b - mean < -2e7) b += 4e7;
            }
            sum += b;
            ++count;
        }
        if (scale > 0) {
            // In ppm: lengths of 1e7 and 10000100 differ by 100, which gives 10.
            par_.gpsValue[GpsScale][at(scale)] += (dn - dl) * 1e6 / dl;
            ++par_.gpsAverageCount[2][at(scale)];
        }
    }

    void systematicParameters() {
        for (int g = 1; g <= par_.capacity(); ++g) {
            par_.azOrientValue[at(g)] = 0.0;
            par_.scaleMeanError[at(g)] = 0.0f;
            par_.addConstMeanError[at(g)] = 0.0f;
            par_.azOrientMeanError[at(g)] = 0.0f;
            // The given value doubles as a switch: below ScaleToEstimate it is a known scale and
            // is used as it stands, otherwise the scale is an unknown and starts at 0. The
            // addition constant works the other way round, with magnitudes above
            // AddConstToEstimate being the known ones.
            par_.scaleValue[at(g)] = par_.scaleGiven[at(g)] < ScaleToEstimate ? par_.scaleGiven[at(g)] : 0.0f;
            par_.addConstValue[at(g)] =
                std::fabs(par_.addConstGiven[at(g)]) > AddConstToEstimate ? par_.addConstGiven[at(g)] : 0.0f;
        }
    }

    // Fills the results of a job that solves nothing: a variance factor of 1, valid where
    // observations exceed unknowns, and the redundancy as the sum of squares. The ellipses and
    // mean errors are set to 0, since no final pass will overwrite what the tables held before.
    void withoutNewPoints() {
        res_.passesPlan = 0;
        res_.m0Plan = 1.0f;
        res_.omegaPlan = static_cast<float>(std::max(n_ - u_, 0));
        res_.m0PlanValid = n_ - u_ > 0;
        t_.sessionMeanErrors.clear();
        for (int k = 1; k <= nPts_; ++k) {
            t_.newPoints.ellipseA[at(k)] = 0.0f;
            t_.newPoints.ellipseB[at(k)] = 0.0f;
            t_.newPoints.ellipseAzimuth[at(k)] = 0.0f;
        }
        for (int k = 1; k <= t_.counts.orientationCount; ++k) t_.unknowns.dirOrientationMeanError[at(k)] = 0.0f;
        res_.maxEllipseA = 0.0f;
        res_.maxCoordCorr = 0.0f;
    }

    // ---- the passes ----

    void passes() {
        const float k = cp_.RobustConstPlan;
        const bool robust = (cp_.RobustPlanOn & 1) != 0;
        pass_ = 0;
        res_.adjStatus = 0;
        pendingNumber_ = 0;
        pendingContext_ = 0;
        int& pendingNumber = pendingNumber_;
        int& pendingContext = pendingContext_;
        // The order within a pass is fixed: the reliability numbers and the variance factor need
        // the swept matrix, the corrections follow, and the stop test comes last. Leaving the loop
        // skips restore(), so the observed directions keep the reductions of the last pass.
        // Pre-analysis always leaves after its first pass, before corrections are applied.
        for (;;) {
            onePass();
            // The reliability numbers of the pass.
            CALCRELOBS(t_.equations.eqIndex, t_.equations.eqCoef, t_.equations.eqCoefCopy, rows_, oc_.rowCofactor,
                       t_.matrix, oc_.detectFactor, oc_.lineEffect, cp_.Delta0Plan);
            // The variance factor.
            float clipThreshold = 0.0f;
            float m0Squared = 0.0f;
            const float omega = packedValue(t_.matrix, 1);
            if (robust) {
                const RobustOutcome outcome = robustBlock();
                clipThreshold = outcome.clipThreshold;
                if (pre_) {
                    res_.m0Plan = outcome.m0Pre;
                    res_.m0PlanValid = outcome.m0PreValid;
                    break;
                }
                m0Squared = outcome.m0Squared;
            } else {
                if (pre_) {
                    res_.m0Plan = 1.0f;
                    res_.m0PlanValid = true;
                    break;
                }
                // A rejected unknown keeps its approximate value: it is no
                // unknown of the redundancy.
                m0Squared = omega / (static_cast<float>(n_ - u_ + rejected_) + 1e-8f);
            }
            // A residual sum below 1e-7 of the sum before the sweep is no more than
            // single-precision noise: with 1e6 before, anything under 0.1 counts as zero. The
            // variance factor is then marked as not valid, and a message appears only in the last
            // allowed pass, since a later pass may still determine it.
            if (omega < 1e-7f * omega0_ || m0Squared <= 0.0f) {
                res_.m0Plan = 0.0f;
                res_.m0PlanValid = false;
                res_.omegaPlan = 0.0f;
                if (pass_ == cp_.IterLimitPlan) raise(msg::VarianceFactorNotDetermined, 1, 0);
            } else {
                res_.omegaPlan = omega;
                res_.m0Plan = std::sqrt(m0Squared);
                res_.m0PlanValid = true;
            }
            applyCorrections();
            // The stop test.
            // Compared as truncated reals: a raised threshold can pass the
            // range of an integer.
            const float a = std::trunc(10.0f * clipThreshold);
            // Both thresholds are compared to one decimal: 3.04 against a constant of 3 gives 30
            // and 30 and does not count as raised, whereas 3.15 gives 31.
            const float b = std::trunc(10.0f * k);
            if (robust && a > b) {
                // A raised clipping threshold calls for another pass, however small the
                // corrections are. At the pass limit the loop ends instead, and the message is
                // held back until after the loop.
                if (pass_ < cp_.IterLimitPlan) {
                    restore();
                    continue;
                }
                pendingNumber = 1111;
                pendingContext = cp_.IterLimitPlan;
                res_.adjStatus = -1;
                break;
            }
            // The corrections are in mm and the limit in tenths of a mm: a StopLimitPlan of 5
            // stops below 0.5 mm. An odd adjStatus forbids this early stop, but the pass limit
            // ends the loop in any case.
            if ((res_.maxCoordCorr < static_cast<float>(cp_.StopLimitPlan) * 0.1f && (res_.adjStatus & 1) == 0) ||
                pass_ >= cp_.IterLimitPlan)
                break;
            restore();
        }
        // There are no real residuals in pre-analysis, so the sum of squares is given the value
        // expected for unit variance, the redundancy.
        if (pre_) res_.omegaPlan = static_cast<float>(n_ - u_);
        res_.passesPlan = pass_;
        // The status -1 set above has its lowest bit on and so passes this test; the status is
        // cleared once the message has been raised.
        if ((res_.adjStatus & 1) != 0) {
            if (pendingNumber != 0) raise(pendingNumber, 11, pendingContext);
            res_.adjStatus = 0;
        }
    }

    // The robust clipping of the pass. A message it leaves pending
    // replaces an earlier one; a pass without observations has no variance
    // factor (m0Squared 0).
    RobustOutcome robustBlock() {
        for (int s = 1; s <= v_.stationCount; ++s) {
            if (isHeightType(st_.typeCode[at(s)])) continue;
            for (int i = st_.rangeEnd[at(s - 1)] + 1; i <= st_.rangeEnd[at(s)]; ++i) {
                oc_.robustTerm[i] = 0.0f;
                oc_.lastW[i] = 0.0f;
            }
        }
        const RobustOutcome outcome = robustClipping(robustSystem(), misclosures_, oc_, t_.unknowns, res_);
        // The statistics were gathered by storeRow during this pass. Without the reset the next
        // pass would add its misclosures to the old ones.
        misclosures_.reset();
        lastPassClipped_ = outcome.clipped;
        if (outcome.pendingNumber != 0) {
            pendingNumber_ = outcome.pendingNumber;
            pendingContext_ = outcome.pendingContext;
        }
        return outcome;
    }

    // Built at each use and not kept, because the number of rows and of rejected unknowns changes
    // from pass to pass.
    RobustSystem robustSystem() {
        return RobustSystem{t_.matrix, u_, 2 * nPts_, n_, t_.equations.eqIndex, t_.equations.eqCoefCopy,
                            obs_.accuracy, cp_.RobustConstPlan, pre_,           rejected_};
    }

    // Takes back the reductions that the pass added to the observed values
    // of directions and azimuths.
    void restore() {
        // Subtracts the very figures that directionRow added, the stored single-precision
        // reduction and the whole-number correction of the set. It has to run before the next
        // pass, which overwrites both.
        for (int s = 1; s <= v_.stationCount; ++s) {
            if (!isDirectionType(st_.typeCode[at(s)])) continue;
            for (int i = st_.rangeEnd[at(s - 1)] + 1; i <= st_.rangeEnd[at(s)]; ++i)
                obs_.value[at(i)] -= static_cast<double>(oc_.obsReduction[at(i)]) + sc_.azimuthCorr[s];
        }
    }

    // Moves the coordinates and the session and azimuth parameters by the solution of the pass.
    // Direction orientations are missing here because CALCORIENT forms them anew in each pass, and
    // distance scales and addition constants because their equations hold no approximate value, so
    // that finalPass can take the solution itself.
    void applyCorrections() {
        if (pre_) return;
        const std::vector<float>& x = t_.unknowns.passSolution;
        const double r = pts_.MeanRadius;
        for (int k = 1; k <= nPts_; ++k) {
            const int row = t_.lists.listA[at(k)];
            // The coordinates come first among the unknowns: the k-th new point has 2k-1 for y and
            // 2k for x.
            const float dy = x[at(2 * k - 1)];
            const float dx = x[at(2 * k)];
            t_.newPoints.totalDy[at(k)] += dy;
            t_.newPoints.totalDx[at(k)] += dx;
            if (geographic_) {
                // The latitude is read before it is changed below, so both corrections of the
                // point use the same one. Corrections in mm are multiplied by 10 and divided by
                // the radius to become radians.
                const double phi = pts_.x[at(row)];
                pts_.y[at(row)] += 10.0 * dy / (r * std::cos(phi));
                pts_.x[at(row)] += 10.0 * dx / r;
            } else {
                pts_.y[at(row)] += 10.0 * dy;
                pts_.x[at(row)] += 10.0 * dx;
            }
        }
        const ParameterCounts& c = t_.counts;
        for (int kind = GpsShiftY; kind <= GpsScale; ++kind) {
            const int base = numbering_.base(PlanGpsShiftsY + kind - 1);
            // Shifts go from mm to 0.1 mm and rotations from 1e-4 to 1e-5 gon, both by a factor of
            // 10; the scale stays in ppm.
            const double factor = kind == GpsScale ? 1.0 : 10.0;
            for (int p = 1; p <= c.gpsCount[at(kind)]; ++p) par_.gpsValue[at(kind)][at(p)] += factor * x[at(base + p)];
        }
        for (int kind = 1; kind <= AffineParameterKinds; ++kind) {
            const int base = numbering_.base(PlanAffineShiftsY + kind - 1);
            // The scale unknowns are in ppm, the values ratios.
            const double factor = (kind == AffineScaleX || kind == AffineScaleY) ? 1e-6 : 10.0;
            for (int p = 1; p <= c.affineCount[at(kind)]; ++p)
                par_.affineValue[at(kind)][at(p)] += factor * x[at(base + p)];
        }
        const int azBase = numbering_.base(PlanAzOrientations);
        for (int g = 1; g <= par_.capacity(); ++g) {
            const int p = par_.azOrientPosition[at(g)];
            if (p > 0) par_.azOrientValue[at(g)] += 10.0 * x[at(azBase + p)];
        }
    }

    // Builds the equations at the current coordinates, sweeps the normal matrix and copies the
    // solution out of its border. What must be known about the unswept matrix, its norm and the
    // weighted sum of squares, is taken before SWEEPNORM overwrites it in place.
    void onePass() {
        std::fill(t_.matrix.begin(), t_.matrix.begin() + size_, 0.0f);
        // At this point rows_ still holds the count of the pass before, so the larger of the two
        // counts covers whatever that pass may have left in the tables.
        const std::int64_t entries = static_cast<std::int64_t>(std::max(rows_, counted_)) * PlanSlotsPerRow;
        t_.equations.clearEntries(entries);
        dumps_ = MatrixDumpSwitches{};
        // The dumps are written in the first pass alone: the equations for a MatrixDumpSwitch of 1
        // or more, the normal matrix for MatrixOption 2 or 3.
        if (pass_ == 0) {
            dumps_.aMat = cp_.MatrixDumpSwitch >= 1;
            dumps_.ataMat = cp_.MatrixOption == 2 || cp_.MatrixOption == 3;
        }
        if (dumps_.aMat) aMatRecords_.clear();
        MSGTXT(310, 0, "   ", "   ", "   ");

        rows_ = 0;
        orientations_ = 0;
        for (int s = 1; s <= v_.stationCount; ++s) stationSet(s);

        if (dumps_.aMat) writeAMat(u_, rows_, aMatRecords_);
        if (dumps_.ataMat) writeNormalMatrixDump(t_.matrix, u_, DumpKind::Normal);

        const float normN = frobeniusSquares();
        omega0_ = packedValue(t_.matrix, 1);
        SWEEPNORM(t_.matrix, u_, size_, t_.unknowns.pivotDone, t_.unknowns.pivotLimit, -1);
        const float normQ = frobeniusSquares();
        // Each norm holds half of a squared Frobenius norm, and the factor 2 makes up for both
        // halves. For a unit matrix of order 3 both are 1.5 and the product of the norms comes out
        // as 2 * 1.5 = 3.
        res_.conditionEstimate = static_cast<float>(2.0 * std::sqrt(static_cast<double>(normN) * normQ));
        float largest = 0.0f;
        rejected_ = 0;
        for (int k = 1; k <= u_; ++k) {
            // The sweep leaves this cofactor on the diagonal of an unknown it rejected; the count
            // is given back to the redundancy when the variance factor is formed.
            if (packedValue(t_.matrix, diagonalPosition(k)) >= kRejectedCofactor) ++rejected_;
            const float x = packedValue(t_.matrix, borderPosition(k));
            t_.unknowns.passSolution[at(k)] = x;
            t_.unknowns.passSolutionCopy[at(k)] = x;
            // Only coordinate unknowns decide about convergence; orientations, scales and session
            // parameters have other units and lie beyond 2 * nPts_.
            if (k <= 2 * nPts_ && std::fabs(x) > largest) largest = std::fabs(x);
        }
        res_.maxCoordCorr = largest;
        oc_.equationRows = rows_;
        n_ = rows_;
        res_.planObservations = n_;
        ++pass_;
    }

    // Half the squares of the diagonal and the squares of the elements
    // above it, over the unknown block.
    float frobeniusSquares() const {
        float sum = 0.0f;
        for (std::int64_t k = 1; k <= u_; ++k) {
            const std::int64_t start = k * (k + 1) / 2 + 2;  // element (1, k)
            for (std::int64_t j = 0; j < k - 1; ++j) {
                // A packed position is 1-based, hence the -1 for the entry. The elements of one
                // column are contiguous, so the loop runs straight through the store.
                const float e = t_.matrix[at(start - 1 + j)];
                sum += e * e;
            }
            const float d = t_.matrix[at(diagonalPosition(k) - 1)];
            sum += 0.5f * d * d;
        }
        return sum;
    }

    // ---- the equations of a station set ----

    void stationSet(int s) {
        // Handles one set from start to end: the bearings and distances of all its lines, then the
        // corrections common to the set, and last the rows, which rely on both. Position j within
        // the set indexes bearings_ and distances_, row i = first + j the observation tables.
        const Text<2>& type = st_.typeCode[at(s)];
        if (isHeightType(type)) return;
        const int station = st_.stationPoint[at(s)];
        if (type == "LY") {
            MSGTXT(308, 1, st_.sessionText[at(s)].view().substr(0, 14));
        } else if (station >= 2) {
            MSGTXT(307, 1, pts_.key(station).view());
        }
        const int ks = station >= 1 ? t_.listAPositions(station) : 0;
        const int first = st_.rangeEnd[at(s - 1)];
        const int count = st_.rangeEnd[at(s)] - first;
        if (count > kMaxSetRows) return;  // the readers allow no larger set
        double orientation = 0.0;
        // Distance sets go through CALCORIENT as well. They need the bearings and distances it
        // fills in, while the orientation it returns for them is 0.
        if (!isGivenValueType(type) && station >= 1) {
            const OrientationInputs in{obs_.target, pts_.y, pts_.x, pts_.H, pts_.undulation, obs_.accuracy,
                                       obs_.value, t_.listAPositions, cp_.EllipsoidA, cp_.EllipsoidE2,
                                       cp_.Ellipsoidal, cp_.PreAnalysisSwitch, cp_.RobustPlanMode};
            orientation = CALCORIENT(count, first, station, type, in, bearings_, distances_);
        } else {
            std::fill(bearings_.begin(), bearings_.end(), 0.0);
            std::fill(distances_.begin(), distances_.end(), 0.0);
        }
        // The first pass uses the centroids from the set-up; from the second on the coordinates
        // have moved, and the grid side is averaged again.
        if (type == "LY" && pass_ >= 1) gridCentroids(s, first + 1, first + count);
        if (isDirectionType(type)) setCorrection(s, type, station);

        // Becomes true at the first direction that yields an equation, so a set without such a
        // direction takes up no orientation number.
        bool setOriented = false;
        for (int j = 1; j <= count; ++j) {
            const int i = first + j;
            oc_.sigmaWork[at(i)] = obs_.accuracy[at(i)];
            const int target = obs_.target[at(i)];
            const int kt = target >= 1 ? t_.listAPositions(target) : 0;
            EquationRow row;
            if (isDirectionType(type)) {
                directionRow(s, i, j, type, station, target, ks, kt, orientation, setOriented, row);
            } else if (isDistanceType(type)) {
                distanceRow(s, i, j, type, station, target, ks, kt, row);
            } else if (isCoordinateType(type)) {
                coordinateRow(i, target, kt, row);
            } else if (isDifferenceType(type)) {
                differenceRow(i, station, target, ks, kt, row);
            } else if (type == "LY") {
                localRow(s, i, target, kt, row);
            }
            const float l = static_cast<float>(row.built ? row.l : 0.0);
            oc_.reducedObs[at(i)] = l;
            oc_.equationTerm[at(i)] = l;
            // Cleared before storeRow may set it, so that an observation dropped in this pass does
            // not keep its row number from an earlier one.
            oc_.equationRowOf[at(i)] = 0;
            if (row.built) storeRow(i, row);
        }
    }

    // The latitude (degrees) and the meridian convergence of a station of
    // a projected job; a conversion that does not converge is reported and
    // its last figures are used.
    struct StationGeographic {
        double latitude = 0.0;
        double convergence = 0.0;
    };
    StationGeographic stationGeographic(int station) const {
        Text<10> system = cp_.CoordSystem;
        double lon = 0.0, a = 0.0, e2 = 0.0;
        StationGeographic g;
        // The conversion takes metres, x before y, hence the factor 1e-4 on coordinates held in
        // 0.1 mm.
        if (CNVGRDGEO(system, pts_.x[at(station)] * 1e-4, pts_.y[at(station)] * 1e-4, g.latitude, lon, g.convergence,
                      a, e2) != GridConversion::Converged)
            ERRMSG(msg::GridToGeographicNoConvergence, kind::Blank);
        return g;
    }

    // The Laplace term and the meridian convergence of a direction set or
    // azimuth group.
    void setCorrection(int s, const Text<2>& type, int station) {
        // The correction is kept as whole units of 1e-5 gon, one figure for the set. directionRow
        // adds it to the observed values and restore takes it off, so it must not change between
        // the two.
        int& corr = sc_.azimuthCorr[s];
        corr = 0;
        if (station < 1) return;
        const double dx = pts_.x[at(station)] - pts_.x[1];
        const double dy = pts_.y[at(station)] - pts_.y[1];
        const Text<10>& code = cp_.CoordSystem;
        float laplace = 0.0f;
        if (deflectionsOn(cp_.DeflectionMode) && type != "AP") {
            bool known = true;
            float phi = 0.0f;
            if (geographic_) {
                phi = static_cast<float>(pts_.x[at(station)]);
            } else if (code == "CH") {
                // The latitude in radians as a polynomial in the offsets from point row 1; at zero
                // offset it is 0.81947, about 46.95 degrees.
                phi = static_cast<float>(0.81947 + 1.593e-11 * dx - 1.316e-22 * dy * dy);
            } else if (code == "LOC") {
                raise(msg::LocalSystemWithoutLaplaceTerm, 1, s);
                known = false;
            } else {
                phi = static_cast<float>(stationGeographic(station).latitude * kPi / 180.0);
            }
            if (known) {
                const float eta = pts_.eta[at(station)];
                // Minus eta times the tangent of the latitude, with the factor 10 leading from
                // 1e-4 to 1e-5 gon: a tangent of 1 and an eta of 20 give -200.
                laplace = std::trunc(-10.0f * std::sin(phi) * eta / std::cos(phi) - 0.5f);
                corr = static_cast<int>(laplace);
            }
        }
        if (type == "AZ" && !geographic_) {
            if (code == "CH") {
                const double mu = dy * (-0.000106679792 - 1.787657e-15 * dx - 4.3065e-26 * dx * dx -
                                        7.95e-37 * dx * dx * dx - 1.5e-47 * dx * dx * dx * dx) +
                                  dy * dy * dy * (1.43551e-26 + 7.949e-37 * dx + 2.96e-47 * dx * dx) -
                                  2.96e-48 * dy * dy * dy * dy * dy;
                // Replaces the figure set above and therefore includes the Laplace term again,
                // which is 0 when no deflections are applied.
                corr = static_cast<int>(std::trunc(laplace + mu));
            } else if (code == "LOC") {
                raise(msg::LocalSystemWithoutLaplaceTerm, 1, s);
            } else {
                // The convergence is in degrees, and 111111.11 is the number of 1e-5 gon in one
                // degree (400/360 * 1e5): half a degree takes off about 55555.
                corr = static_cast<int>(std::trunc(laplace - 111111.11111111111 * stationGeographic(station).convergence));
            }
        }
    }

    // The reduction of a direction or azimuth: projection and deflection
    // terms (1e-5 gon).
    double directionReduction(int i, const Text<2>& type, int station, int target, double t, double d) const {
        // Sums two independent parts, each 0 when its switch is off: the projection term for
        // ProgVersion 3 or 5 in a projected job, and the deflection term. Units are 1e-5 gon, as
        // for the observed value it will be added to.
        double rp = 0.0;
        const Text<10>& code = cp_.CoordSystem;
        if ((cp_.ProgVersion == 3 || cp_.ProgVersion == 5) && !geographic_) {
            const double ys = pts_.y[at(station)], xs = pts_.x[at(station)];
            const double yt = pts_.y[at(target)], xt = pts_.x[at(target)];
            if (code == "CH") {
                const double dy = yt - ys, dx = xt - xs;
                const double xm = (xs + xt) / 2.0 - pts_.x[1];
                const double ym = (ys + yt) / 2.0 - pts_.y[1];
                const double ht = targetHeight(target);
                const float part1 = static_cast<float>(dy * xm * (7.823e-16 - 8.19e-29 * xm - 6.409e-38 * xm * xm));
                const float part2 = static_cast<float>(dx * dy * (5.48e-29 * xm - 1.312e-16));
                const double part3 =
                    ht / (d * d) * (dx * dy * (3.12e-7 - 1.05e-17 * xm) - 5.2e-18 * ym * (dy * dy - dx * dx));
                rp = static_cast<double>(part1) + static_cast<double>(part2) + part3;
            } else if (code != "LOC") {
                // The general projections go through reduceGridLine, whose reduction is multiplied
                // by 1e5 to match the unit of this sum. A local system has no projection and gets
                // no term.
                const LineReduction line = reduceGridLine(xs, ys, xt, yt, pts_.H[at(target)], code);
                raiseLineReductionMessages(line);
                rp = 1e5 * line.reduction;
            }
        }
        if (deflectionsOn(cp_.DeflectionMode) && type != "AP") {
            // Station minus target, each as height plus undulation plus the value given with the
            // observation. The last two are in metres and need the factor 1e4 to match H.
            const double dh = (pts_.H[at(station)] - pts_.H[at(target)]) +
                              (static_cast<double>(obs_.auxiliary1[at(i)]) + pts_.undulation[at(station)] -
                               obs_.auxiliary2[at(i)] - pts_.undulation[at(target)]) *
                                  1e4;
            const double q = dh * std::cos(d / (2.0 * pts_.MeanRadius)) / (d + 0.001) + 6.82e-12 * d;
            const double alpha = t * kGonToRad;
            // The deflection acts across the line of sight, in proportion to its slope q: xi = 30
            // on a bearing of 100 gon with q = -0.1 gives 30 * 1 * 10 * -0.1 = -30. On horizontal
            // lines the effect nearly vanishes.
            rp += (pts_.xi[at(station)] * std::sin(alpha) - pts_.eta[at(station)] * std::cos(alpha)) * 10.0 * q;
        }
        return rp;
    }

    void directionRow(int s, int i, int j, const Text<2>& type, int station, int target, int ks, int kt,
                      double orientation, bool& setOriented, EquationRow& row) {
        // Set to 0 before any early return, so that restore does not take off a reduction that
        // belongs to an earlier pass.
        oc_.obsReduction[at(i)] = 0.0f;
        if (station < 1 || target < 1) return;
        double t = 0.0, d = 0.0;
        line(station, target, targetHeight(target), t, d);
        d = std::max(d, 1e-6);
        if (pre_) obs_.value[at(i)] = t;
        // A default sigma is formed again at the present line length; a sigma given with the
        // observation is left as it is.
        if (std::fabs(obs_.accuracy[at(i)]) < 1e-16f || oc_.sigmaDefaulted[at(i)] == -1) {
            oc_.sigmaDefaulted[at(i)] = -1;
            obs_.accuracy[at(i)] = defaultSigma(s, i, type, d);
        }
        const bool deflections = deflectionsOn(cp_.DeflectionMode) && type != "AP";
        if (deflections || (type == "AZ" && !geographic_) || cp_.ProgVersion == 3 || cp_.ProgVersion == 5) {
            const float rp = static_cast<float>(directionReduction(i, type, station, target, t, d));
            oc_.obsReduction[at(i)] = rp;
            // The observed value in the table itself is changed, not a copy. The reduction was
            // rounded to single precision first, so the same figure can be taken off later. In
            // pre-analysis the value is the computed bearing and needs no reduction.
            if (!pre_) obs_.value[at(i)] += static_cast<double>(rp) + sc_.azimuthCorr[s];
        }
        const float sigma = obs_.accuracy[at(i)];
        // A negative sigma keeps the observation out of the adjustment.
        if (!(sigma > -1e-16f)) return;
        double& dj = distances_[at(j)];
        // The coefficients divide by this distance, so coinciding points must not make it 0.
        dj = std::max(dj, 0.01);
        double l0 = 0.0;
        if (type == "RI") {
            // The running number ties the set to its orientation unknown, and the approximate
            // value is saved under the same number because finalPass corrects it there.
            if (!setOriented) {
                setOriented = true;
                ++orientations_;
                t_.unknowns.dirOrientation[at(orientations_)] = orientation;
            }
            row.set(SlotOrientationOrScale, numbering_.index(PlanDirOrientations, orientations_), 1.0f);
            l0 = obs_.value[at(i)] + orientation - bearings_[at(j)];
        } else {
            const int g = std::abs(obs_.group[at(i)]);
            // An azimuth has no orientation of its own: its accuracy group may link it to one
            // shared by several sets. With no valid link the observed azimuth is compared directly
            // with the computed bearing.
            const int number = t_.accuracyGroups.AziLink[at(g)];
            if (number >= 1 && number <= par_.capacity()) {
                const int p = par_.azOrientPosition[at(number)];
                if (p > 0) row.set(SlotOrientationOrScale, numbering_.index(PlanAzOrientations, p), -1.0f);
                l0 = par_.azOrientValue[at(number)] + obs_.value[at(i)] - t;
            } else {
                l0 = obs_.value[at(i)] - t;
            }
        }
        // Near north an observed 399.9999 gon and a computed 0.0001 gon differ by almost a full
        // circle; the folding leaves the small difference that is meant.
        row.l = plan::wrapAngle(l0);
        const float alpha = static_cast<float>(bearings_[at(j)] * kGonToRad);
        const float c = std::cos(alpha);
        const float sn = std::sin(alpha);
        // The effect of 1 mm across the line: at d = 1e6 (100 m) it is 6.37, in 1e-4 gon. Moving
        // the station turns the bearing the opposite way from moving the target, hence the
        // reversed signs below.
        const float f = static_cast<float>(kRho / dj);
        row.set(SlotStationY, coordinateUnknownY(ks), -c * f);
        row.set(SlotStationX, coordinateUnknownX(ks), sn * f);
        row.set(SlotTargetY, coordinateUnknownY(kt), c * f);
        row.set(SlotTargetX, coordinateUnknownX(kt), -sn * f);
        row.built = true;
    }

    void distanceRow(int s, int i, int j, const Text<2>& type, int station, int target, int ks, int kt,
                     EquationRow& row) {
        if (station < 1 || target < 1) return;
        if (pre_) {
            double t = 0.0, d = 0.0;
            line(station, target, 0.0, t, d);
            obs_.value[at(i)] = d;
        }
        if (std::fabs(obs_.accuracy[at(i)]) < 1e-16f || oc_.sigmaDefaulted[at(i)] == -1) {
            oc_.sigmaDefaulted[at(i)] = -1;
            // The length passed here has no influence, because the distance branch of defaultSigma
            // takes it from the observed value.
            obs_.accuracy[at(i)] = defaultSigma(s, i, type, 1.0);
        }
        const float sigma = obs_.accuracy[at(i)];
        if (!(sigma > -1e-16f)) return;
        const std::size_t g = at(std::abs(obs_.group[at(i)]));
        double l = (obs_.value[at(i)] - distances_[at(j)]) * 0.1;
        // A group number beyond the table counts as having no scale.
        const int scale = g < par_.scaleDesignatorInUse.size() ? par_.scaleDesignatorInUse[g] : 0;
        const float dk = static_cast<float>(obs_.value[at(i)] * 1e-7);
        if (scale >= 1 && scale <= par_.capacity()) {
            if (par_.scaleGiven[at(scale)] >= ScaleToEstimate) {
                const int p = par_.scalePosition[at(scale)];
                // An unknown in ppm changes the length by 1 mm per km, so its coefficient is the
                // length in km. The tiny addend keeps it from being 0, which accumulateRow would
                // drop.
                if (p > 0) row.set(SlotOrientationOrScale, numbering_.index(PlanScales, p), -(dk + 1e-9f));
            } else {
                // A known scale goes into the misclosure instead: 4 ppm on 2.5 km adds 10 mm.
                l += static_cast<double>(dk + 1e-9f) * par_.scaleGiven[at(scale)];
            }
        }
        const int add = t_.accuracyGroups.DistAddId[g];
        if (add >= 1 && add <= par_.capacity()) {
            if (std::fabs(par_.addConstGiven[at(add)]) < AddConstToEstimate) {
                const int p = par_.addConstPosition[at(add)];
                if (p > 0) row.set(SlotAddConst, numbering_.index(PlanAddConsts, p), -1.0f);
            } else {
                l += par_.addConstGiven[at(add)];
            }
        }
        const float alpha = static_cast<float>(bearings_[at(j)] * kGonToRad);
        const float c = std::cos(alpha);
        const float sn = std::sin(alpha);
        // The unit vector of the line: lengthening it by 1 mm takes 1 mm of the target along the
        // bearing or 1 mm of the station against it. Length and coordinates share the unit mm, so
        // no distance factor appears here.
        row.set(SlotStationY, coordinateUnknownY(ks), -sn);
        row.set(SlotStationX, coordinateUnknownX(ks), -c);
        row.set(SlotTargetY, coordinateUnknownY(kt), sn);
        row.set(SlotTargetX, coordinateUnknownX(kt), c);
        row.l = l;
        row.built = true;
    }

    // The misclosure (mm) of a geographic longitude and latitude difference
    // at latitude phi.
    double eastMm(double dLambda, double phi) const { return dLambda * pts_.MeanRadius * std::cos(phi) * 0.1; }
    double northMm(double dPhi) const { return dPhi * pts_.MeanRadius * 0.1; }

    void coordinateRow(int i, int target, int kt, EquationRow& row) {
        if (!(obs_.accuracy[at(i)] > 0.0f) || target < 1) return;
        // The sign of auxiliary2 tells which coordinate the row observes, positive for y and
        // otherwise x. The same convention holds for difference and local rows.
        const bool east = obs_.auxiliary2[at(i)] > 0.0f;
        if (pre_) obs_.value[at(i)] = east ? pts_.y[at(target)] : pts_.x[at(target)];
        const double v = obs_.value[at(i)];
        if (east) {
            row.set(SlotTargetY, coordinateUnknownY(kt), 1.0f);
            // A projected difference in 0.1 mm is scaled to mm: 45 units become 4.5. Geographic
            // differences are radians and are multiplied by the radius, in the east also by the
            // cosine of the latitude.
            row.l = geographic_ ? eastMm(v - pts_.y[at(target)], pts_.x[at(target)]) : (v - pts_.y[at(target)]) * 0.1;
        } else {
            row.set(SlotTargetX, coordinateUnknownX(kt), 1.0f);
            row.l = geographic_ ? northMm(v - pts_.x[at(target)]) : (v - pts_.x[at(target)]) * 0.1;
        }
        row.built = true;
    }

    void differenceRow(int i, int station, int target, int ks, int kt, EquationRow& row) {
        if (!(obs_.accuracy[at(i)] > 0.0f) || target < 1 || station < 1) return;
        const bool east = obs_.auxiliary2[at(i)] > 0.0f;
        const double ys = pts_.y[at(station)], xs = pts_.x[at(station)];
        const double yt = pts_.y[at(target)], xt = pts_.x[at(target)];
        if (pre_) obs_.value[at(i)] = east ? yt - ys : xt - xs;
        const double v = obs_.value[at(i)];
        if (east) {
            row.set(SlotStationY, coordinateUnknownY(ks), -1.0f);
            row.set(SlotTargetY, coordinateUnknownY(kt), 1.0f);
            // In the east the latitude midway between the two points turns the longitude
            // difference into mm, so neither end is preferred.
            row.l = geographic_ ? eastMm(v - yt + ys, (xs + xt) / 2.0) : (v - yt + ys) * 0.1;
        } else {
            row.set(SlotStationX, coordinateUnknownX(ks), -1.0f);
            row.set(SlotTargetX, coordinateUnknownX(kt), 1.0f);
            row.l = geographic_ ? northMm(v - xt + xs) : (v - xt + xs) * 0.1;
        }
        row.built = true;
    }

    // The network offsets (mm) of a target from the grid centroid of set s;
    // in a geographic job taken in the plane at the centroid.
    struct GridOffsets {
        double dY, dX;
    };
    GridOffsets gridOffsets(int s, int target) const {
        const double dy = pts_.y[at(target)] - sc_.gridCentroidY[s];
        const double dx = pts_.x[at(target)] - sc_.gridCentroidX[s];
        // One cosine, that of the centroid, serves all targets of the set, so the offsets form a
        // plane figure that the transformation can be fitted to.
        if (geographic_) return {eastMm(dy, sc_.gridCentroidX[s]), northMm(dx)};
        return {dy * 0.1, dx * 0.1};
    }

    void gridCentroids(int s, int first, int last) {
        int pairs = 0;
        double gy = 0.0, gx = 0.0;
        forEachPair(obs_, first, last, [&](int i) {
            gy += pts_.y[at(obs_.target[at(i)])];
            gx += pts_.x[at(obs_.target[at(i)])];
            ++pairs;
        });
        // The averages are formed only when there is a pair; otherwise the former centroid
        // remains. The local centroid is not renewed, because the measured values it comes from do
        // not change.
        if (pairs < 1) return;
        sc_.gridCentroidY[s] = gy / pairs;
        sc_.gridCentroidX[s] = gx / pairs;
    }

    void localRow(int s, int i, int target, int kt, EquationRow& row) {
        if (!(obs_.accuracy[at(i)] > 0.0f) || target < 1) return;
        const bool yRow = obs_.auxiliary2[at(i)] > 0.0f;
        // Measured coordinates are reduced to the local centroid and the network ones to the grid
        // centroid. The transformation thus works on small offsets, which single-precision
        // coefficients can carry.
        const double local = obs_.value[at(i)] - (yRow ? sc_.localCentroidY[s] : sc_.localCentroidX[s]);
        const GridOffsets g = gridOffsets(s, target);
        const int ty = coordinateUnknownY(kt);
        const int tx = coordinateUnknownX(kt);
        if ((st_.affineFlag[at(s)] & 1) != 0) {
            affineRow(s, yRow, local, g, ty, tx, row);
        } else {
            similarityRow(s, yRow, local, g, ty, tx, row);
        }
        row.built = true;
    }

    // Writes a measured local coordinate as a function of the grid offsets and the six parameters.
    // The coefficients are the derivatives of the computed coordinate at the present parameter
    // values, and row.l is measured minus computed. With both rotations equal, c is 1 and sd is 0,
    // and the formulas become those of one rotation with separate scales.
    void affineRow(int s, bool yRow, double local, const GridOffsets& g, int ty, int tx, EquationRow& row) {
        std::array<int, 7> index{};
        std::array<double, 7> value{};
        for (int kind = 1; kind <= AffineParameterKinds; ++kind) {
            const int p = affinePositionOf(s, kind);
            if (p > 0) {
                index[at(kind)] = numbering_.index(PlanAffineShiftsY + kind - 1, p);
                value[at(kind)] = par_.affineValue[at(kind)][at(p)];
            }
        }
        const double shiftY = value[AffineShiftY] * 0.1, shiftX = value[AffineShiftX] * 0.1;
        const double fx = value[AffineRotationX] * kGonToRad, fy = value[AffineRotationY] * kGonToRad;
        const double sx = value[AffineScaleX], sy = value[AffineScaleY];
        const double c = std::cos(fy - fx);
        const double sd = std::sin(fy - fx);
        // Both k and k2 are radians per 1e-4 gon, about 1.5708e-6, written in two ways; they give
        // the rotation coefficients the unit of the rotation unknowns.
        const double k = kPi / 2e6;
        const double k2 = 1.0 / 636619.77;
        const double dY = g.dY, dX = g.dX;
        // Slots 3 to 8 name the set's affine unknowns, also where the
        // coefficient is 0.
        auto put = [&](int slot, int kind, double v) {
            const int idx = index[at(kind)];
            if (idx > 0) {
                row.idx[at(slot - 1)] = idx;
                row.coef[at(slot - 1)] = static_cast<float>(v);
            }
        };
        if (yRow) {
            if (ty > 0) row.set(SlotLocalTargetY, ty, static_cast<float>(std::cos(fx) / (c * sy)));
            if (tx > 0) row.set(SlotLocalTargetX, tx, static_cast<float>(-std::sin(fx) / (c * sy)));
            put(SlotShiftY, AffineShiftY, -1.0);
            put(SlotShiftX, AffineShiftX, 0.0);
            put(SlotRotationOrRotX, AffineRotationX,
                k * (dX * (std::sin(fx) * sd - c * std::cos(fx)) - dY * (c * std::sin(fx) + sd * std::cos(fx))) /
                    (c * c * sy));
            put(SlotScaleOrEchX, AffineScaleX, 0.0);
            put(SlotRotY, AffineRotationY, k2 * (dX * std::sin(fx) - dY * std::cos(fx)) * std::sin(fx - fy) / (c * c * sy));
            // The derivative by the scale ratio, divided by 1e6 because the unknown is in ppm.
            // applyCorrections multiplies by 1e-6 when it adds the solution to the ratio, and the
            // two factors have to agree.
            put(SlotEchY, AffineScaleY, (dX * std::sin(fx) - dY * std::cos(fx)) / (1e6 * c * sy * sy));
            row.l = local * 0.1 + shiftY - (dY * std::cos(fx) - dX * std::sin(fx)) / (c * sy);
        } else {
            if (ty > 0) row.set(SlotLocalTargetY, ty, static_cast<float>(std::sin(fy) / (c * sx)));
            if (tx > 0) row.set(SlotLocalTargetX, tx, static_cast<float>(std::cos(fy) / (c * sx)));
            put(SlotShiftY, AffineShiftY, 0.0);
            put(SlotShiftX, AffineShiftX, -1.0);
            put(SlotRotationOrRotX, AffineRotationX, -k2 * (dY * std::sin(fy) + dX * std::cos(fy)) * sd / (c * c * sx));
            put(SlotScaleOrEchX, AffineScaleX, -(dY * std::sin(fy) + dX * std::cos(fy)) / (1e6 * c * sx * sx));
            put(SlotRotY, AffineRotationY,
                k * (dY * (c * std::cos(fy) + std::sin(fy) * sd) - dX * (c * std::sin(fy) - std::cos(fy) * sd)) /
                    (c * c * sx));
            put(SlotEchY, AffineScaleY, 0.0);
            row.l = local * 0.1 + shiftX - (dY * std::sin(fy) + dX * std::cos(fy)) / (c * sx);
        }
    }

    // The same model with one rotation and one scale. A parameter the set does not have counts as
    // 0 and takes no slot; without a rotation, cr is 1 and sr is 0, so the other coordinate of the
    // target drops out of the row altogether.
    void similarityRow(int s, bool yRow, double local, const GridOffsets& g, int ty, int tx, EquationRow& row) {
        const int pShiftY = gpsPositionOf(s, GpsShiftY);
        const int pShiftX = gpsPositionOf(s, GpsShiftX);
        const int pRot = gpsPositionOf(s, GpsRotation);
        const int pScale = gpsPositionOf(s, GpsScale);
        const double shiftY = pShiftY > 0 ? par_.gpsValue[GpsShiftY][at(pShiftY)] * 0.1 : 0.0;
        const double shiftX = pShiftX > 0 ? par_.gpsValue[GpsShiftX][at(pShiftX)] * 0.1 : 0.0;
        const double r = pRot > 0 ? par_.gpsValue[GpsRotation][at(pRot)] * kGonToRad : 0.0;
        const double m = pScale > 0 ? par_.gpsValue[GpsScale][at(pScale)] : 0.0;
        const double k = kPi / 2e6;
        const double cr = std::cos(r), sr = std::sin(r);
        const double dY = g.dY, dX = g.dX;
        // Turns a position within one kind into the number among all unknowns; 0 is passed on, and
        // set() then leaves the slot empty.
        auto index = [&](int kind, int p) { return p > 0 ? numbering_.index(PlanGpsShiftsY + kind - 1, p) : 0; };
        if (yRow) {
            row.set(SlotLocalTargetY, ty, pRot > 0 ? static_cast<float>(cr) : 1.0f);
            if (pRot > 0) row.set(SlotLocalTargetX, tx, static_cast<float>(-sr));
            row.set(SlotShiftY, index(GpsShiftY, pShiftY), -1.0f);
            row.set(SlotRotationOrRotX, index(GpsRotation, pRot), static_cast<float>(-k * (dX * cr + dY * sr)));
            row.set(SlotScaleOrEchX, index(GpsScale, pScale), static_cast<float>(-local * 1e-7));
            // The factor 1e-7 joins ppm with the step from 0.1 mm to mm: a local offset of 1e7 (1
            // km) at 10 ppm adds 10 mm.
            row.l = local * 0.1 + shiftY + local * m * 1e-7 - (dY * cr - dX * sr);
        } else {
            if (pRot > 0) row.set(SlotLocalTargetY, ty, static_cast<float>(sr));
            row.set(SlotLocalTargetX, tx, pRot > 0 ? static_cast<float>(cr) : 1.0f);
            row.set(SlotShiftX, index(GpsShiftX, pShiftX), -1.0f);
            row.set(SlotRotationOrRotX, index(GpsRotation, pRot), static_cast<float>(k * (dY * cr - dX * sr)));
            row.set(SlotScaleOrEchX, index(GpsScale, pScale), static_cast<float>(-local * 1e-7));
            row.l = local * 0.1 + shiftX + local * m * 1e-7 - (dY * sr + dX * cr);
        }
    }

    // Gives the row the next number, so equation rows run without gaps even where observations are
    // dropped, and records the link both ways. The same indexes and coefficients go to the
    // equation tables and into the normal matrix, which the later reliability and robust steps use
    // together.
    void storeRow(int i, const EquationRow& row) {
        const int j = ++rows_;
        const float sigma = obs_.accuracy[at(i)];
        oc_.rowFlag[j] = obs_.fMark[at(i)];
        oc_.rowCofactor[j] = sigma * sigma;
        oc_.observationRowOf[j] = i;
        oc_.equationRowOf[at(i)] = j;
        // A sigma of 2 gives a weight of 0.25. The addend keeps the weight finite, at 1e12, for a
        // sigma of 0.
        const float w = 1.0f / (sigma * sigma + 1e-12f);
        const std::size_t base = at(equationEntry(j, 1, PlanSlotsPerRow));
        for (std::size_t s = 0; s < PlanSlotsPerRow; ++s) {
            t_.equations.eqIndex[base + s] = row.idx[s];
            t_.equations.eqCoef[base + s] = row.coef[s];
        }
        plan::accumulateRow(t_.matrix, row.idx.data(), row.coef.data(), w, row.l);
        // With robust estimation on, the misclosures of the pass are gathered here for the
        // clipping that follows the sweep.
        if ((cp_.RobustPlanOn & 1) != 0) misclosures_.observe(i, j, static_cast<float>(row.l), sigma);
        if (dumps_.aMat) appendAMatRow(aMatRecords_, u_, row.idx.data(), row.coef.data(), row.l, sigma, t_.unknowns.coefRow);
    }

    // ---- the final pass ----

    float meanError(int k) const {
        // The square root of the cofactor times the mean error of unit weight: a cofactor of 4 and
        // an m0 of 1.2 give 2.4. An unknown the sweep rejected has a cofactor of 1e15 and so gets
        // a very large figure, not 0.
        const float q = packedValue(t_.matrix, diagonalPosition(k));
        return q == 0.0f ? 0.0f : res_.m0Plan * std::sqrt(q);
    }

    void finalPass() {
        // Comes before the mean errors, since it is handed the matrix and the result cells from
        // which they are then read.
        if ((cp_.RobustPlanOn & 1) != 0)
            robustFinalWeights(robustSystem(), lastPassClipped_, oc_, t_.equations, t_.unknowns, res_,
                               cp_.Delta0Plan);
        const std::vector<float>& x = t_.unknowns.passSolution;
        for (int g = 1; g <= par_.capacity(); ++g) {
            const int ps = par_.scalePosition[at(g)];
            if (ps > 0) {
                const int k = numbering_.index(PlanScales, ps);
                par_.scaleMeanError[at(g)] = meanError(k);
                // The solution is the scale itself and not a correction, because the distance
                // equations were set up without an approximate value. The same holds for the
                // addition constant.
                par_.scaleValue[at(g)] = x[at(k)];
            } else if (par_.scaleGiven[at(g)] < ScaleToEstimate) {
                par_.scaleValue[at(g)] = par_.scaleGiven[at(g)];
            }
            const int pa = par_.addConstPosition[at(g)];
            if (pa > 0) {
                const int k = numbering_.index(PlanAddConsts, pa);
                par_.addConstMeanError[at(g)] = meanError(k);
                par_.addConstValue[at(g)] = x[at(k)];
            } else if (std::fabs(par_.addConstGiven[at(g)]) > AddConstToEstimate) {
                par_.addConstValue[at(g)] = par_.addConstGiven[at(g)];
            }
            const int pz = par_.azOrientPosition[at(g)];
            if (pz > 0) par_.azOrientMeanError[at(g)] = meanError(numbering_.index(PlanAzOrientations, pz));
        }
        for (int kind = GpsShiftY; kind <= GpsScale; ++kind)
            for (int p = 1; p <= t_.counts.gpsCount[at(kind)]; ++p)
                t_.sessionMeanErrors.gps[at(kind)][p] = meanError(numbering_.index(PlanGpsShiftsY + kind - 1, p));
        for (int kind = 1; kind <= AffineParameterKinds; ++kind)
            for (int p = 1; p <= t_.counts.affineCount[at(kind)]; ++p)
                t_.sessionMeanErrors.affine[at(kind)][p] = meanError(numbering_.index(PlanAffineShiftsY + kind - 1, p));
        for (int p = 1; p <= t_.counts.orientationCount; ++p) {
            const int k = numbering_.index(PlanDirOrientations, p);
            t_.unknowns.dirOrientationMeanError[at(p)] = meanError(k);
            // Subtracted, since the orientation enters the misclosure with a plus sign and its
            // unknown has the coefficient 1: a solution of 3 lowers the orientation by 30 units of
            // 1e-5 gon. Azimuth orientations have the coefficient -1 and are added to in
            // applyCorrections.
            t_.unknowns.dirOrientation[at(p)] -= 10.0 * x[at(k)];
        }
        // Masking out bit 2 leaves 1 for the options 1 and 3.
        if ((cp_.MatrixOption & ~2) == 1) {
            writeNormalMatrixDump(t_.matrix, u_, DumpKind::Cofactor);
            if ((cp_.RobustPlanOn & 1) != 0 && pre_) writeRobustEfficiency(res_.robustEfficiency);
        }
        ellipses();
    }

    // Takes the two eigenvalues of each point's 2x2 cofactor block; their roots are the semi-axes,
    // not yet multiplied by the variance factor. With qyy = 1, qxx = 4 and qyx = 0, w is 3, which
    // gives a = 2, b = 1 and an azimuth of 0, along x.
    void ellipses() {
        float largest = 0.0f;
        for (int k = 1; k <= nPts_; ++k) {
            const double qyy = packedValue(t_.matrix, diagonalPosition(2 * k - 1));
            const double qyx = packedValue(t_.matrix, unknownPosition(2 * k - 1, 2 * k));
            const double qxx = packedValue(t_.matrix, diagonalPosition(2 * k));
            const double t = qxx - qyy;
            const double w = std::sqrt(t * t + 4.0 * qyx * qyx);
            // The sum is 0 when qyx is 0 and qyy is at least qxx. The long axis then lies along y,
            // at 100 gon, whereas atan2 of two zeros would return 0. The factor 63.662 turns
            // radians into gon.
            const double theta = t + w == 0.0 ? 100.0 : 63.662 * std::atan2(2.0 * qyx, t + w);
            const double a = std::sqrt(0.5 * (qyy + qxx + w));
            // Rounding can push the smaller eigenvalue slightly below 0, and its root would not be
            // a number.
            const double radicand = 0.5 * (qyy + qxx - w);
            const double b = radicand > 0.0 ? std::sqrt(radicand) : 0.0;
            t_.newPoints.ellipseA[at(k)] = static_cast<float>(a);
            t_.newPoints.ellipseB[at(k)] = static_cast<float>(b);
            t_.newPoints.ellipseAzimuth[at(k)] = static_cast<float>(theta);
            largest = std::max(largest, static_cast<float>(a));
        }
        res_.maxEllipseA = largest;
    }

    // The relative error ellipses and rectangles of the job's point pairs.
    void relativePrecision() {
        const RelativePrecisionInputs in{t_.matrix,
                                         t_.pairs,
                                         t_.listAPositions,
                                         nPts_,
                                         pts_,
                                         t_.equations.eqIndex,
                                         t_.equations.eqCoefCopy,
                                         oc_.detectFactor,
                                         oc_.rowFlag,
                                         n_,
                                         res_.m0Plan,
                                         res_.m0PlanValid,
                                         cp_.ProgVersion,
                                         (cp_.RobustPlanOn & 1) != 0};
        writeRelativeEllipses(in, t_.relativePairs);
        writeRelativeRectangles(in, t_.relativePairs);
    }

    const PlanAdjustmentTables& t_;
    const PlanAdjustmentValues& v_;
    const ControlParameters& cp_;
    PointTable& pts_;
    ObservationTable& obs_;
    const StationTable& st_;
    ObservationAdjustmentColumns& oc_;
    StationAdjustmentColumns& sc_;
    SystematicParameters& par_;
    JobResultCells& res_;

    PlanUnknownNumbering numbering_;
    int nPts_ = 0;
    int u_ = 0;
    std::int64_t size_ = 1;
    int counted_ = 0;  // planimetric observations the readers counted
    int n_ = 0;        // observations of the adjustment: the rows built
    int rows_ = 0;
    int rejected_ = 0;  // unknowns the sweep of the pass rejected
    // Raised at the end of onePass, so it is 0 while the first pass builds its equations and
    // equals the number of finished passes afterwards.
    int pass_ = 0;
    int orientations_ = 0;
    bool pre_ = false;
    bool geographic_ = false;
    // The weighted sum of squares before the sweep, the measure for telling a real residual sum
    // from rounding.
    float omega0_ = 0.0f;
    MatrixDumpSwitches dumps_;
    MisclosureStatistics misclosures_;
    // Carries the outcome of the last clipping from the loop over the passes to finalPass.
    bool lastPassClipped_ = false;
    int pendingNumber_ = 0;
    int pendingContext_ = 0;
    std::string aMatRecords_;
    // Entry j belongs to the j-th observation of the set in work, and entry 0 is unused; the next
    // set overwrites both arrays.
    std::array<double, kMaxSetRows + 1> bearings_{};
    std::array<double, kMaxSetRows + 1> distances_{};
};

}  // namespace

void ADJPLAN(const PlanAdjustmentTables& tables, const PlanAdjustmentValues& values) {
    PlanAdjustment(tables, values).run();
}

namespace plan {

void firstPassEquations(const PlanAdjustmentTables& tables, const PlanAdjustmentValues& values) {
    PlanAdjustment(tables, values).firstPassEquations();
}

}  // namespace plan

}  // namespace zelo
