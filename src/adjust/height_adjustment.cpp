// ADJALTI: the least-squares adjustment of the heights in passes, with
// robust clipping and the final results; CALCRELVAR and GETQXXH.

#include "adjust/height_adjustment.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "adjust/height_pairs.h"
#include "adjust/normal_kernels.h"
#include "adjust/normal_matrix.h"
#include "adjust/plan_matrix_dumps.h"
#include "adjust/unknown_counts.h"
#include "common/console.h"
#include "common/listing_texts.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "common/text_messages.h"
#include "geodesy/distributions.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

namespace {

// An index of 0 means an empty slot or a fixed point and gives 0, so callers can sum over slots
// without testing each one.
float cofactor(std::span<const float> matrix, int j, int k) {
    if (j == 0 || k == 0) return 0.0f;
    return packedValue(matrix, unknownPosition(j, k));
}

constexpr double kPi = 3.141592653589793;
constexpr double kHalfRotation = 7.853981663183348e-8;  // pi/4e7: 1e-5 gon to radians, halved
constexpr double kCcRadians = 1.5707963326366694e-6;    // pi/2e6: cc to radians
constexpr float kPhiDensity = 0.3989422804014327f;     // 1/sqrt(2 pi)

}  // namespace

// Gives the cofactors between unknown p and the unknowns of one row, slot by slot. With p = 0 all
// of them are 0.
void GETQXXH(std::span<const float> matrix, int p, const std::array<int, kAltiSlots>& indices,
             std::array<float, kAltiSlots>& out) {
    for (std::size_t k = 0; k < kAltiSlots; ++k) out[k] = cofactor(matrix, p, indices[k]);
}

// Turns the cofactor of each observation into that of its residual and derives the reliability
// figures from it. rowCofactor is both input and output: it comes in as sigma squared and leaves
// as sigma squared less a Q a'. A second call on the same array would subtract again, so the
// caller has to refill it first. The matrix must already be inverted.
void CALCRELVAR(std::span<const int> eqIndex, std::span<const float> eqCoef, int n, std::span<float> rowCofactor,
                std::span<const float> matrix, std::span<float> detectFactor, std::span<float> lineEffect,
                float delta0) {
    for (int row = 1; row <= n; ++row) {
        const std::size_t base = static_cast<std::size_t>(equationEntry(row, 1, kAltiSlots));
        std::array<int, kAltiSlots> idx{};
        std::array<float, kAltiSlots> a{};
        for (std::size_t s = 0; s < kAltiSlots; ++s) {
            idx[s] = eqIndex[base + s];
            a[s] = eqCoef[base + s];
        }
        // Slots 1 and 2 in the order of their unknowns.
        if (idx[1] > 0 && idx[0] > idx[1]) {
            std::swap(idx[0], idx[1]);
            std::swap(a[0], a[1]);
        }
        float squares = 0.0f;
        float products = 0.0f;
        for (std::size_t p = 0; p < kAltiSlots; ++p) {
            if (idx[p] == 0) continue;
            squares += a[p] * a[p] * cofactor(matrix, idx[p], idx[p]);
            for (std::size_t q = p + 1; q < kAltiSlots; ++q)
                if (idx[q] != 0) products += a[p] * a[q] * cofactor(matrix, idx[p], idx[q]);
        }
        // The quadratic form a Q a', which is the cofactor of the adjusted observation. The loops
        // visit each pair of different slots once, hence the factor 2.
        const float l = squares + 2.0f * products;
        auto qa = [&](int k) {
            if (k == 0) return 0.0f;
            float sum = 0.0f;
            for (std::size_t q = 0; q < kAltiSlots; ++q)
                if (idx[q] != 0) sum += a[q] * cofactor(matrix, k, idx[q]);
            return sum;
        };
        // The effect on the height difference from the first to the second
        // point (or on the single point's height).
        const float e = qa(idx[1]) - qa(idx[0]) + (a[0] + a[1]) * cofactor(matrix, idx[0], idx[1]);
        const std::size_t r = static_cast<std::size_t>(row);
        const float qll = rowCofactor[r];
        // An observation with cofactor 0 has no finite ratio and gets 1e17.
        lineEffect[r] = qll == 0.0f ? 1e17f : std::fabs(e) / qll;
        const float qvv = qll - l;
        rowCofactor[r] = qvv;
        const float s = qvv > 0.0f ? std::sqrt(qvv) : 1e-12f;
        const float rootQll = std::sqrt(qll);
        // The factor is capped where the residual has almost no share of the error, and its sign
        // then marks the row as uncontrolled. With qll = 4, delta0 = 4 and qvv = 1 the limit is
        // 0.008 and the factor 4; with qvv <= 0, s becomes 1e-12 and the factor -1000/2 = -500. At
        // the limit both branches agree in size.
        detectFactor[r] = s < rootQll * 0.001f * delta0 ? -1000.0f / rootQll : delta0 / s;
    }
}

namespace {

bool typeIs(const Text<2>& code, const char* t) { return code == t; }

void writeListing(std::string_view record) { units::writeRecord(unitNumbers().listing, record); }

// The unknown block of the packed matrix, column by column, under two
// heading lines of the listing texts (each written whole) and the column
// numbers 1 to 10, to the listing.
void printMatrix(std::span<const float> matrix, int u, int heading1, int heading2) {
    const ListingTextTable& texts = listingTexts();
    for (const std::string& rec :
         normalMatrixDumpRecords(matrix, u, texts.line(heading1).view(), texts.line(heading2).view()))
        writeListing(rec);
}

// Half the squared Frobenius norm of the unknown block, the off-diagonal
// elements counted once (the condition figure); with fewer than two height
// unknowns only the last diagonal element.
double conditionSum(std::span<const float> matrix, int u, int nH) {
    if (u < 1) return 0.0;
    const double last = packedValue(matrix, diagonalPosition(u));
    double f = 0.5 * last * last;
    if (nH >= 2 && u >= 2) {
        for (int c = 1; c <= u; ++c) {
            const std::int64_t start = borderPosition(c);  // (1, c+1)
            for (int r = 1; r < c; ++r) {
                const double v = packedValue(matrix, start + r);
                f += v * v;
            }
            // The last diagonal element is already in the starting value.
            if (c < u) {
                const double d = packedValue(matrix, diagonalPosition(c));
                f += 0.5 * d * d;
            }
        }
    }
    return f;
}

}  // namespace

// The angle of the point (dy, dh) counted from the positive dy axis towards positive dh, from 0 up
// to but not including a full turn. The axes are handled first, which also keeps dy = 0 out of the
// division; the origin gives 0. For dy = dh = -1 the base angle is pi/4, the product is positive
// and the result is 5 pi/4.
double sessionPolarAngle(double dy, double dh) {
    if (dh == 0.0) return dy >= 0.0 ? 0.0 : kPi;
    if (dy == 0.0) return dh >= 0.0 ? kPi / 2.0 : 3.0 * kPi / 2.0;
    const double a = std::fabs(std::atan(dh / dy));
    double phi = dh * dy < 0.0 ? kPi - a : a;
    if (dh < 0.0) phi += kPi;
    return phi;
}

namespace {

// Holds the state of one height adjustment. Each pass builds and inverts the normal matrix,
// optionally clips outliers, estimates the variance factor and corrects the heights. The members
// that belong to a pass are reset in pass or robustTreatment, so the steps depend on the order in
// which run calls them.
class HeightAdjustment {
public:
    HeightAdjustment(const ReaderTables& job, const AdjustmentTables& adjustment, std::span<float> matrix)
        : job_(job),
          adj_(adjustment),
          cols_(adjustment.altimetric.columns),
          work_(adjustment.altimetric.work),
          oc_(adjustment.observationColumns),
          eq_(adjustment.equations),
          un_(adjustment.unknowns),
          res_(adjustment.results),
          cp_(controlParameters()),
          pts_(job.points),
          st_(job.stations),
          obs_(job.observations),
          matrix_(matrix) {
        numbering_ = altiUnknownNumbering(cp_);
        u_ = work_.u;
        size_ = normalMatrixLength(u_);
        nH_ = cp_.HeightUnknownCount;
        // The inverse of listB: from a point row to its height unknown. A result of 0 means that
        // the height is not an unknown, and the slot is then skipped.
        positions_.build(job.lists.listB, nH_, job.points.count());
        robust_ = (cp_.RobustHeightOn & 1) != 0;
        preAnalysis_ = cp_.PreAnalysisSwitch == 2 || cp_.PreAnalysisSwitch == 3;
        k_ = cp_.RobustConstHeight;
        maxPasses_ = cp_.IterLimitHeight;
    }

    // Repeats passes until the corrections are small or the limit is reached. A pre-analysis
    // leaves after its first pass, before update, so the heights stay as they were. Otherwise the
    // corrections of the last pass are applied too, because update comes before the stop tests.
    void run() {
        for (;;) {
            pass();
            vR_ = 0.0f;
            modified_ = false;
            if (robust_) robustTreatment();
            work_.clipThreshold = vR_;
            if (varianceFactor()) break;
            if (preAnalysis_) break;
            update();
            // The clipping threshold and the constant are compared in whole tenths: with k = 2.5 a
            // threshold of 2.56 counts as equal (25 and 25), while 2.61 counts as raised (26). A
            // raised threshold asks for another pass however small the corrections are.
            const double a = std::trunc(10.0 * static_cast<double>(vR_));
            const double b = std::trunc(10.0 * static_cast<double>(k_));
            if (robust_ && a > b) {
                if (res_.passesAlti < maxPasses_) continue;
                runState().currentCard = maxPasses_;
                ERRMSG(msg::ClipThresholdStillRaisedAlti, kind::NumberAfterLoop);
                break;
            }
            // The stop limit is given in tenths of the solution's unit: a limit of 5 ends the loop
            // when the largest correction is below 0.5.
            if (res_.maxHeightCorr < static_cast<float>(cp_.StopLimitHeight) * 0.1f || res_.passesAlti >= maxPasses_)
                break;
        }
        // Runs once, on the inverse left by the last pass. It may replace or rescale that inverse,
        // so the relative results have to be computed after it.
        finalResults();
        HeightPairResults pairs{job_, adj_, matrix_, n_};
        relativeHeightPrecision(pairs);
        relativeHeightRectangles(pairs);
    }

private:
    std::size_t at(int i) const { return static_cast<std::size_t>(i); }
    float sigma(int i) const { return obs_.accuracy[at(i)]; }
    std::size_t entry(int j, int s) const { return static_cast<std::size_t>(equationEntry(j, s, kAltiSlots)); }

    // a_j . x over the row's slots (eqCoefCopy).
    double rowTimes(int j, const std::vector<float>& x) const {
        double sum = 0.0;
        for (int s = 1; s <= kAltiSlots; ++s) {
            const int idx = eq_.eqIndex[entry(j, s)];
            if (idx != 0) sum += static_cast<double>(eq_.eqCoefCopy[entry(j, s)]) * x[at(idx)];
        }
        return sum;
    }

    // ---------------------------------------------------------------- a pass

    struct Row {
        std::array<int, kAltiSlots> idx{};
        std::array<float, kAltiSlots> coef{};
        double l = 0.0;
    };

    // Observed minus approximate difference, brought from the 0.1 mm of the height table to mm.
    // With dRed = 12345 and heights 1000000 and 1012300 the term is 0.1 (12345 - 12300) = 4.5. A
    // fixed end keeps its coefficient here, but its index 0 takes it out of the equation.
    Row heightDifference(int i) const {
        Row r;
        const PointPair& p = cols_.pair[i];
        r.idx[0] = positions_(p.first);
        r.coef[0] = -1.0f;
        r.idx[1] = positions_(p.second);
        r.coef[1] = 1.0f;
        r.l = 0.1 * (cols_.dRed[i] + pts_.H[at(p.first)] - pts_.H[at(p.second)]);
        return r;
    }

    // The observed point is the second of the pair. The origin height is added because the table
    // holds heights without it; in a height difference it would cancel.
    Row heightObservation(int i) const {
        Row r;
        const int b = cols_.pair[i].second;
        r.idx[0] = positions_(b);
        r.coef[0] = 1.0f;
        r.l = 0.1 * (obs_.value[at(i)] - (pts_.H[at(b)] + pts_.OriginHeight));
        return r;
    }

    // The session parameter of kind 1..4 (DeltaH, RotXH, RotYH, EchH) of set
    // t: its position among the unknowns of the kind, 0 for none.
    int sessionPosition(int t, int kind) const {
        // Two lookups: the set gives a parameter number, and the number gives the position among
        // the unknowns of that kind. Either can be missing, and both cases give 0.
        const int number = st_.parameterNumber[static_cast<std::size_t>(4 + kind)][at(t)];
        if (number <= 0) return 0;
        return job_.parameters.gpsHeightPosition[static_cast<std::size_t>(kind)][at(number)];
    }
    double sessionValue(int kind, int position) const {
        return job_.parameters.gpsHeightValue[static_cast<std::size_t>(kind)][at(position)];
    }

    // A GPS height of a session: the observed height, shifted, tilted in the
    // planes of easting and height and of northing and height about the
    // session's reference point, and scaled.
    Row gpsHeight(int i) {
        Row r;
        const int t = cols_.stationSet[i];
        const int b = cols_.pair[i].second;
        const double h = obs_.value[at(i)];
        const double dy = 0.1 * (pts_.y[at(b)] - cols_.y0[t]);
        const double dx = 0.1 * (pts_.x[at(b)] - cols_.x0[t]);
        const double dh = 0.1 * (h - cols_.h0[t]);
        const int pShift = sessionPosition(t, 1);
        const int pRotX = sessionPosition(t, 2);
        const int pRotY = sessionPosition(t, 3);
        const int pScale = sessionPosition(t, 4);
        // Angle and radius are formed from the observed height in every pass and stored per set,
        // so each row of a session overwrites those of the row before it. They have to be set
        // before tilt reads them.
        if (pRotX > 0) {
            cols_.phiX[t] = sessionPolarAngle(dy, dh);
            cols_.rhoX[t] = std::sqrt(dy * dy + dh * dh);
        }
        if (pRotY > 0) {
            cols_.phiY[t] = sessionPolarAngle(dx, dh);
            cols_.rhoY[t] = std::sqrt(dx * dx + dh * dh);
        }
        // A parameter that is absent has position 0, so these lines read element 0 of the value
        // arrays. The result is used just under the matching position test further down.
        const double c = sessionValue(1, pShift) * 0.1;
        const double ax = sessionValue(2, pRotX) * kHalfRotation;
        const double ay = sessionValue(3, pRotY) * kHalfRotation;
        const bool scaled = pScale > 0;
        const double s = scaled ? sessionValue(4, pScale) : 1.0;
        r.l = 0.1 * (s * h - (pts_.H[at(b)] + pts_.OriginHeight));
        r.idx[0] = positions_(b);
        r.coef[0] = 1.0f;
        double scaleCoef = -0.1 * h;
        if (pShift > 0) {
            // The coefficient carries the scale because the shift is applied before scaling.
            r.idx[1] = numbering_.index(AltiHeightShifts, pShift);
            r.coef[1] = static_cast<float>(-s);
            r.l += s * c;
            scaleCoef -= c;
        }
        // The tilt in the plane of easting (kind 2, slot 3) or northing
        // (kind 3, slot 4) and height.
        auto tilt = [&](int kind, int position, double rho, double phi, double alpha) {
            // Equal to rho (sin(phi) - sin(phi - 2 alpha)), with alpha half the rotation; its
            // derivative by the full angle gives the cosine in the coefficient. A stored rotation
            // of 10 units is 1 cc: with rho = 1000000 mm, phi = 0 and s = 1 the term is about 1.57
            // mm and the coefficient about -1.57 per cc.
            const double term = 2.0 * rho * std::sin(alpha) * std::cos(phi - alpha);
            // The kind serves directly as the index counted from 0, so kind 2 fills the third
            // slot.
            const std::size_t slot = static_cast<std::size_t>(kind);
            r.idx[slot] = numbering_.index(kind == 2 ? AltiHeightRotationsX : AltiHeightRotationsY, position);
            r.coef[slot] = static_cast<float>(-rho * std::cos(phi - 2.0 * alpha) * kCcRadians * s);
            r.l += term * s;
            scaleCoef -= term;
        };
        if (pRotX > 0) tilt(2, pRotX, cols_.rhoX[t], cols_.phiX[t], ax);
        if (pRotY > 0) tilt(3, pRotY, cols_.rhoY[t], cols_.phiY[t], ay);
        // The scale coefficient is the derivative of the negated transformed
        // height s(0.1 h + c + Tx + Ty) by s: the tilt terms enter with the
        // sign of the shift.
        if (scaled) {
            r.idx[4] = numbering_.index(AltiHeightScales, pScale);
            r.coef[4] = static_cast<float>(scaleCoef);
        }
        return r;
    }

    // Builds the equations from the current heights, inverts the normal matrix in place and leaves
    // the solution, the residual cofactors and the detection factors. It also counts the
    // observations far beyond their accuracy, which candidateSearch uses to choose its way in.
    void pass() {
        ++res_.passesAlti;
        const bool firstPass = res_.passesAlti == 1;
        std::fill(matrix_.begin(), matrix_.begin() + size_, 0.0f);
        eq_.clearEntries(static_cast<std::int64_t>(kAltiSlots) * work_.n);
        const bool aMat = firstPass && cp_.MatrixDumpSwitch >= 1;
        std::string aMatRecords;
        MSGTXT(310, 0);

        int station = 0;
        int previousTarget = 0;
        int lastSession = 0;
        g_ = 0;
        double worst = -1.0;
        worstObs_ = 0;
        worstEq_ = 0;
        int j = 0;
        for (int e = 1; e <= cols_.processingLength; ++e) {
            const int i = cols_.processingList[e];
            // Set before the rows are filtered, because the final results change it for clipped
            // observations and each pass has to start from the given accuracy. An equation row of
            // 0 records that the observation takes no part.
            oc_.sigmaWork[at(i)] = sigma(i);
            oc_.equationRowOf[i] = 0;
            const int set = cols_.stationSet[i];
            const Text<2>& type = st_.typeCode[at(set)];
            const bool gps = typeIs(type, "LH");
            const bool height = typeIs(type, "HH");
            const float sg = sigma(i);
            // A negative accuracy excludes the observation.
            if (sg < 0.0f) continue;
            // Height observations without an accuracy take no part.
            if ((gps || height) && !(sg > 0.0f)) continue;
            ++j;
            const PointPair& p = cols_.pair[i];
            if ((p.first >= 1 && p.first != station && p.first != previousTarget) || gps) {
                station = p.first;
                if (!gps && p.first >= 1) MSGTXT(303, 1, pts_.key(p.first).view());
                if (gps && set != lastSession) {
                    MSGTXT(304, 1, st_.sessionText[at(set)].sub(1, 14));
                    lastSession = set;
                }
            }
            // Remembered so that a levelling line going on from the last target does not print its
            // station again; the equations do not depend on it.
            previousTarget = p.second;

            oc_.rowFlag[at(j)] = obs_.fMark[at(i)];
            // CALCRELVAR overwrites this with the residual cofactor at the end of the pass, so it
            // is refilled from the accuracy each time.
            oc_.rowCofactor[at(j)] = sg * sg;
            // The small addend keeps the weight finite. A height difference with accuracy 0 is
            // admitted and gets the weight 1e12, which makes it practically a constraint.
            const float w = 1.0f / (sg * sg + 1e-12f);
            const Row row = gps ? gpsHeight(i) : height ? heightObservation(i) : heightDifference(i);
            for (int s = 1; s <= kAltiSlots; ++s) {
                const std::size_t en = entry(j, s);
                eq_.eqIndex[en] = row.idx[at(s - 1)];
                eq_.eqCoef[en] = row.idx[at(s - 1)] != 0 ? row.coef[at(s - 1)] : 0.0f;
            }
            const float l = static_cast<float>(row.l);
            if (aMat) {
                // The shared writer takes eight slots; the last three stay empty.
                std::array<int, PlanSlotsPerRow> idx8{};
                std::array<float, PlanSlotsPerRow> coef8{};
                std::copy(row.idx.begin(), row.idx.end(), idx8.begin());
                std::copy(row.coef.begin(), row.coef.end(), coef8.begin());
                appendAMatRow(aMatRecords, u_, idx8.data(), coef8.data(), l, sg, un_.coefRow);
            }
            oc_.reducedObs[at(i)] = l;
            // Starts equal to the reduced observation. The robust treatment changes this copy,
            // while reducedObs keeps the measured value for the true residuals.
            oc_.equationTerm[at(i)] = l;
            oc_.equationRowOf[i] = j;
            oc_.observationRowOf[j] = i;
            // Counts gross misfits and keeps the one with the largest ratio. With an accuracy of 2
            // the limit is 2000 in the unit of the term.
            if (robust_ && std::fabs(l) > 1000.0f * sg) {
                ++g_;
                const double ratio = std::fabs(l) / (sg + 1e-12f);
                if (ratio > worst) {
                    worst = ratio;
                    worstObs_ = i;
                    worstEq_ = j;
                }
            }
            accumulate(row, w, l);
        }
        n_ = j;
        if (aMat) writeAMat(u_, work_.n, aMatRecords);

        // Printed before the inversion, which overwrites the matrix.
        if (firstPass && (cp_.MatrixOption == 2 || cp_.MatrixOption == 3)) printMatrix(matrix_, u_, 53, 54);
        const double f1 = conditionSum(matrix_, u_, nH_);
        // The weighted square sum of the terms before elimination. varianceFactor compares the
        // remainder with it, and the sweep replaces the value at this position.
        omega0_ = packedValue(matrix_, 1);
        SWEEPNORM(matrix_, u_, size_, un_.pivotDone, un_.pivotLimit, 0);
        const double f2 = conditionSum(matrix_, u_, nH_);
        // Twice the root of the two half sums is the product of the Frobenius norms of the matrix
        // and its inverse.
        res_.conditionEstimateAlti = static_cast<float>(2.0 * std::sqrt(f1 * f2));
        float largest = 0.0f;
        for (int c = 1; c <= u_; ++c) {
            // After the sweep the border holds the solution. One copy stays as the unclipped
            // result and the other is changed during clipping. The maximum looks at the heights
            // alone, since the session parameters have other units.
            const float x = packedValue(matrix_, borderPosition(c));
            un_.passSolution[at(c)] = x;
            un_.passSolutionCopy[at(c)] = x;
            if (c <= nH_) largest = std::max(largest, std::fabs(x));
        }
        res_.maxHeightCorr = largest;
        const std::size_t entries = static_cast<std::size_t>(kAltiSlots) * static_cast<std::size_t>(n_);
        std::copy(eq_.eqCoef.begin() + 1, eq_.eqCoef.begin() + 1 + static_cast<std::ptrdiff_t>(entries),
                  eq_.eqCoefCopy.begin() + 1);
        CALCRELVAR(eq_.eqIndex, eq_.eqCoef, n_, oc_.rowCofactor, matrix_, oc_.detectFactor, oc_.lineEffect,
                   cp_.Delta0Height);
    }

    // The row into the normal matrix, its slots merged by unknown.
    void accumulate(const Row& row, float w, float l) {
        std::array<int, kAltiSlots> idx{};
        std::array<float, kAltiSlots> a{};
        int m = 0;
        for (std::size_t s = 0; s < kAltiSlots; ++s) {
            if (row.idx[s] == 0) continue;
            int found = -1;
            for (int q = 0; q < m; ++q)
                if (idx[at(q)] == row.idx[s]) found = q;
            if (found >= 0) {
                a[at(found)] += row.coef[s];
            } else {
                idx[at(m)] = row.idx[s];
                a[at(m)] = row.coef[s];
                ++m;
            }
        }
        const float wl = w * l;
        for (int c = 0; c < m; ++c) {
            const float ac = a[at(c)];
            if (ac == 0.0f) continue;
            const int kc = idx[at(c)];
            packedEntry(matrix_, borderPosition(kc)) += ac * wl;
            for (int r = 0; r < m; ++r) {
                const float ar = a[at(r)];
                // A pair of different unknowns is met in both orders, and just the one with the
                // larger index as column is stored.
                if (ar == 0.0f || idx[at(r)] > kc) continue;
                packedEntry(matrix_, unknownPosition(idx[at(r)], kc)) += ar * (ac * w);
            }
        }
        // Added even when the row has no unknown left, so a contradiction between fixed heights
        // still enters the variance factor.
        packedEntry(matrix_, 1) += w * l * l;
    }

    // ------------------------------------------------------- robust clipping

    int candidateObs(int c) const { return oc_.candObsRow[at(c)]; }
    int candidateEq(int c) const { return oc_.candEqRow[at(c)]; }
    void setCandidate(int c, int i, int j) {
        oc_.candObsRow[at(c)] = i;
        oc_.candEqRow[at(c)] = j;
    }
    // Closes the gap and keeps the order, because the newest candidates, including the ties of the
    // current search, are expected at the end of the list.
    void removeCandidate(int c) {
        for (int m = c; m < oc_.candCount; ++m) setCandidate(m, candidateObs(m + 1), candidateEq(m + 1));
        setCandidate(oc_.candCount, 0, 0);
        --oc_.candCount;
    }
    // The share of an error that shows up in the residual. The floor keeps it positive for the
    // division and root in the callers; redundancyNumber has a floor of 0 instead, so that its
    // callers can recognise a row without control.
    float redundancy(int j, int i) const {
        const float q = std::max(oc_.rowCofactor[at(j)], 1e-15f);
        const float sg = sigma(i);
        return q / (sg * sg + 1e-12f);
    }

    // The search for the next candidate (appends a slot; its observation
    // row stays 0 when none is found). Returns the best w.
    double candidateSearch() {
        const int slot = ++oc_.candCount;
        setCandidate(slot, 0, 0);
        double best = 0.0;
        int count = 0;
        // An integer quotient, so this way is taken when all rows exceeded the gross limit: 20 of
        // 20 give 1, 19 of 20 give 0. The worst row is then taken without a search. The treatment
        // clears the count, and the next search is an ordinary one.
        if (n_ > 0 && g_ / n_ >= 1) {
            setCandidate(slot, worstObs_, worstEq_);
            fresh_ = true;
            tie_ = 1;
        } else if (job_.lists.listBLength > 0) {
            tie_ = 1;
            const std::vector<float>& x = un_.passSolutionCopy;
            for (int j = 1; j <= n_; ++j) {
                const int i = oc_.observationRowOf[j];
                const double ax = rowTimes(j, x);
                // Stored for each row before the skip below, because the variance factor and the
                // final weights need the residual against the measured value.
                oc_.residual[at(i)] = static_cast<float>(ax - oc_.reducedObs[at(i)]);
                oc_.qvvCopy[at(j)] = oc_.rowCofactor[at(j)];
                const float q = std::max(oc_.rowCofactor[at(j)], 1e-15f);
                if (redundancy(j, i) < 0.001f || preAnalysis_) continue;
                const double w = std::fabs(ax - oc_.equationTerm[at(i)]) / std::sqrt(q);
                if (w > k_ + 0.05) ++count;
                // The value has to exceed the threshold by more than 2 percent: for 2.5 it must be
                // above 2.55. This keeps observations resting on the threshold from being picked
                // again.
                if (!(w - 0.02 * vR_ > vR_)) continue;
                // Equal after cutting to two decimals: 3.141 and 3.149 both give 314.
                if (std::trunc(100.0 * w) == std::trunc(100.0 * best)) {
                    setCandidate(++oc_.candCount, i, j);
                    ++tie_;
                } else if (w > best && w < 1e32 && !amongEarlierCandidates(i)) {
                    if (tie_ >= 2) {
                        // A larger value drops all ties collected so far. With 5 candidates of
                        // which 3 are ties, slots 4 and 5 are cleared, the count goes back to 3
                        // and slot 3 takes the new row.
                        for (int c = oc_.candCount - tie_ + 2; c <= oc_.candCount; ++c) setCandidate(c, 0, 0);
                        oc_.candCount = oc_.candCount - tie_ + 1;
                        tie_ = 1;
                    }
                    setCandidate(oc_.candCount, i, j);
                    best = w;
                }
            }
        }
        const std::string nText = fmt::writeRecord("(I4)", {n_});
        const std::string kText = fmt::writeRecord("(F7.2)", {k_});
        const std::string countText = fmt::writeRecord("(I4)", {count});
        MSGTXT(305, 1, nText, kText, countText);
        return best;
    }

    bool amongEarlierCandidates(int i) const {
        for (int c = 1; c <= oc_.candCount - 1; ++c)
            if (candidateObs(c) == i) return true;
        return false;
    }

    // Q a_m w_m for the candidate's row, computed once per treatment.
    const std::vector<float>& cofactorColumn(int i, int j) {
        auto found = columns_.find(i);
        if (found != columns_.end()) return found->second;
        std::vector<float>& v = columns_[i];
        v.assign(static_cast<std::size_t>(u_) + 1, 0.0f);
        PKMATVEC(i, j, matrix_, eq_.eqCoefCopy, eq_.eqIndex, v, obs_.accuracy, u_, 0);
        return v;
    }

    float redundancyNumber(int j, int i) const {
        const float sg = sigma(i);
        return std::max(oc_.rowCofactor[at(j)], 0.0f) / (sg * sg + 1e-12f);
    }

    // Starts from the unclipped solution and adds the influence of all current candidates, so
    // releasing one needs no undoing. The factor 1/r matches the change of equationTerm, so that
    // solution and terms describe the same modified observations.
    void recomputeSolution() {
        std::vector<float>& x = un_.passSolutionCopy;
        const std::vector<float>& x0 = un_.passSolution;
        std::vector<double> sum(static_cast<std::size_t>(u_) + 1, 0.0);
        for (int m = 1; m <= oc_.candCount; ++m) {
            const int i = candidateObs(m);
            const int j = candidateEq(m);
            if (i == 0) continue;
            const float r = redundancyNumber(j, i);
            const float f = r > 0.0f ? 1.0f / r : 1e12f;
            const float t = f * oc_.robustTerm[at(i)];
            const std::vector<float>& q = cofactorColumn(i, j);
            for (int k = 1; k <= u_; ++k) sum[at(k)] += static_cast<double>(t) * q[at(k)];
        }
        for (int k = 1; k <= u_; ++k) x[at(k)] = static_cast<float>(x0[at(k)] + sum[at(k)]);
    }

    // Puts the measured term back and drops the candidate. The solution still contains its
    // influence until recomputeSolution is called.
    void release(int c) {
        const int i = candidateObs(c);
        oc_.equationTerm[at(i)] = oc_.reducedObs[at(i)];
        oc_.robustTerm[at(i)] = 0.0f;
        removeCandidate(c);
    }

    // Moves the terms of outlying observations until their residuals rest on the threshold. The
    // outer loop adds candidates one search at a time, and the inner one balances all of them,
    // since each change moves the residuals of the others. It ends when no candidate is found,
    // when one comes back without progress, or when the balancing does not settle.
    void robustTreatment() {
        MSGTXT(310, 0);
        vR_ = k_;
        res_.robustEfficiency = 1.0f;
        res_.adjStatus = 0;
        for (int e = 1; e <= cols_.processingLength; ++e) {
            const int i = cols_.processingList[e];
            oc_.robustTerm[at(i)] = 0.0f;
            oc_.lastW[at(i)] = 0.0f;
        }
        oc_.candCount = 0;
        fresh_ = false;
        modified_ = false;
        columns_.clear();
        bool stop = false;

        for (;;) {
            const double best = candidateSearch();
            const int slot = oc_.candCount;
            // The search appended a slot that stayed empty, so it is taken off again and the
            // treatment is complete.
            if (candidateObs(slot) == 0) {
                --oc_.candCount;
                break;
            }
            const int top = candidateObs(slot);
            // The same observation returns with the same whole part of its value, for example 3.2
            // after 3.9, so going on would bring no progress. The candidates are still worked
            // through once before the loop ends. The message waits for the last pass, because a
            // later pass may settle it.
            if (!fresh_ && std::trunc(static_cast<double>(oc_.lastW[at(top)])) == std::trunc(best)) {
                res_.adjStatus = -1;
                stop = true;
                if (res_.passesAlti == maxPasses_) {
                    runState().currentCard = top;
                    ERRMSG(msg::RobustCandidateRepeatsAlti, kind::NumberAfterLoop);
                }
            }
            oc_.lastW[at(top)] = static_cast<float>(best);

            modified_ = true;
            int cycles = 0;
            bool search = false;
            while (!search) {
                bool converged = true;
                bool restart = false;
                // From the newest candidate to the oldest, with the solution renewed after each
                // step, so the next one already sees the change.
                for (int c = oc_.candCount; c >= 1 && !restart && !search; --c) {
                    const int i = candidateObs(c);
                    const int j = candidateEq(c);
                    const double d = rowTimes(j, un_.passSolutionCopy) - oc_.equationTerm[at(i)];
                    const double s = std::sqrt(std::max(oc_.rowCofactor[at(j)], 1e-15f));
                    if (fresh_) {
                        const double w = std::fabs(d) / (s + 1e-12);
                        fresh_ = false;
                        g_ = 0;
                        // The gross candidate turns out to lie within the limit after all, so it
                        // is dropped and an ordinary search follows.
                        if (w - 0.05 <= k_) {
                            removeCandidate(c);
                            search = true;
                            break;
                        }
                        // The threshold is raised for the rest of the pass to 90 percent of the
                        // excess: k = 2.5 and w = 102.5 give 92.5. A raised threshold makes run
                        // ask for another pass.
                        vR_ = static_cast<float>(std::max(static_cast<double>(k_), k_ + 0.9 * (w - k_)));
                    }
                    // What the residual exceeds the threshold by, with its sign. For vR = 2.5, s =
                    // 2 and d = 7 it is 2. With r = 0.5 the term then moves by 4 and the computed
                    // value by 2, so d becomes 5, exactly the limit. A single candidate is thus
                    // done in one step.
                    const double e = d > 0.0 ? d - vR_ * s : d + vR_ * s;
                    if (std::fabs(e) > 0.05 * vR_) converged = false;
                    oc_.robustTerm[at(i)] += static_cast<float>(e);
                    // After 100 cycles the newest candidate is given up and the treatment ends
                    // with status -1.
                    if (cycles >= 100 && c == oc_.candCount) {
                        runState().currentCard = 100;
                        ERRMSG(msg::RobustCyclesNotConvergedAlti, kind::NumberAfterLoop);
                        res_.adjStatus = -1;
                        stop = true;
                        release(c);
                        recomputeSolution();
                        restart = true;
                        break;
                    }
                    // The residual now points against the correction collected so far, so the
                    // observation no longer needs clipping and is released. This is not done while
                    // the list consists of the ties of the current search alone.
                    if (d * oc_.robustTerm[at(i)] < 0.0 && oc_.candCount != tie_) {
                        release(c);
                        recomputeSolution();
                        restart = true;
                        break;
                    }
                    recomputeSolution();
                    const float r = redundancyNumber(j, i);
                    oc_.equationTerm[at(i)] = oc_.reducedObs[at(i)] + oc_.robustTerm[at(i)] / (r > 0.0f ? r : 1e-12f);
                }
                if (search) break;
                // The list has changed, so the cycle count starts again for the remaining
                // candidates.
                if (restart) {
                    cycles = 0;
                    continue;
                }
                if (stop) break;
                ++cycles;
                if (oc_.candCount == 1 || converged) search = true;
            }
            if (stop) break;
        }

        // The clipped solution replaces the one of the pass, in the vector that update reads and
        // in the border of the matrix. The largest correction is taken anew so that the stop test
        // refers to the heights really applied.
        if (modified_) {
            float largest = 0.0f;
            for (int c = 1; c <= u_; ++c) {
                const float x = un_.passSolutionCopy[at(c)];
                un_.passSolution[at(c)] = x;
                packedEntry(matrix_, borderPosition(c)) = x;
                if (c <= nH_) largest = std::max(largest, std::fabs(x));
            }
            res_.maxHeightCorr = largest;
        }
    }

    // ------------------------------------------------------ variance factor

    // The variance factor of the pass; true when the loop ends here
    // (pre-analysis).
    bool varianceFactor() {
        const double omega = packedValue(matrix_, 1);
        double m02 = 0.0;
        const int redundancyCount = n_ - u_;
        if (robust_) {
            double e = 0.0, s1 = 0.0, s2 = 0.0;
            std::vector<char> isCandidate(static_cast<std::size_t>(n_) + 1, 0);
            for (int c = 1; c <= oc_.candCount; ++c) {
                const int j = candidateEq(c);
                if (j >= 1 && j <= n_) isCandidate[at(j)] = 1;
            }
            for (int j = 1; j <= n_; ++j) {
                const int i = oc_.observationRowOf[j];
                const float r = redundancy(j, i);
                // The threshold expressed in units of the observation's own accuracy, since the
                // residual varies less by the root of r.
                const float t = k_ * std::sqrt(r);
                float phi = 0.0f;
                int status = 0;
                NORMCDF(t, phi, status);
                const float density = kPhiDensity * std::exp(-t * t / 2.0f);
                // The expected square of a standard normal value cut off at t on both sides. For t
                // = 1 it is 1 + 0 - 0.484 = 0.516, and for large t it approaches 1. The mean of
                // these values corrects the estimate for what clipping takes away.
                e += t * t + (1.0f - t * t) * (2.0f * phi - 1.0f) - 2.0f * t * density;
                const float sg = sigma(i);
                if (isCandidate[at(j)]) {
                    // A clipped observation counts with the square of the threshold, k squared
                    // times r, instead of its own residual.
                    s2 += r;
                } else {
                    const float v = oc_.residual[at(i)];
                    s1 += v * v / (sg * sg + 1e-12f);
                }
            }
            const double en = n_ > 0 ? e / n_ : 0.0;
            if (preAnalysis_) {
                // In a pre-analysis the factor comes from the expected values alone, and the
                // redundancy takes the place of the square sum.
                res_.m0Alti = static_cast<float>(std::sqrt(1.0 / (en + 1e-12)));
                res_.m0AltiValid = en > 0.0;
                if (!(en > 0.0)) res_.m0Alti = 0.0f;
                res_.omegaAlti = static_cast<float>(redundancyCount);
                return true;
            }
            m02 = (s1 + static_cast<double>(k_) * k_ * s2) / (en * redundancyCount + 1e-12);
        } else {
            if (preAnalysis_) {
                res_.m0Alti = 1.0f;
                res_.m0AltiValid = true;
                res_.omegaAlti = static_cast<float>(redundancyCount);
                return true;
            }
            // The small addend avoids a division by zero when there are as many equations as
            // unknowns.
            m02 = omega / (redundancyCount + 1e-8);
        }
        // A remainder below a ten-millionth of the starting sum is treated as rounding, and the
        // factor is then marked invalid. The message waits for the last pass.
        if (omega > 1e-7 * omega0_ && m02 > 0.0) {
            res_.m0Alti = static_cast<float>(std::sqrt(m02));
            res_.m0AltiValid = true;
            res_.omegaAlti = static_cast<float>(omega);
        } else {
            res_.m0Alti = 0.0f;
            res_.m0AltiValid = false;
            res_.omegaAlti = 0.0f;
            if (res_.passesAlti == maxPasses_) {
                runState().currentCard = 0;
                ERRMSG(msg::VarianceFactorNotDeterminedAlti, kind::Number);
            }
        }
        return false;
    }

    // Uses the clipped solution when there was clipping. Heights, shifts and rotations are stored
    // in tenths of the solution's unit, hence the factor 10: 0.5 mm adds 5 to a height and 0.5 cc
    // adds 5 to a rotation. The scale coefficient was formed for the scale itself, so its
    // correction is added as it is.
    void update() {
        const std::vector<float>& x = un_.passSolution;
        for (int k = 1; k <= nH_; ++k) {
            pts_.H[at(job_.lists.listB[at(k)])] += 10.0 * x[at(k)];
            un_.totalHeightCorrection[at(k)] += x[at(k)];
        }
        for (int kind = 1; kind <= 4; ++kind) {
            const int t = AltiHeights + kind;
            std::vector<double>& v = job_.parameters.gpsHeightValue[static_cast<std::size_t>(kind)];
            for (int p = 1; p <= numbering_.count(t); ++p)
                v[at(p)] += (kind == 4 ? 1.0 : 10.0) * x[at(numbering_.index(t, p))];
        }
    }

    // --------------------------------------------------------- final results

    void finalResults() {
        bool recompute = false;
        if (robust_) {
            if (preAnalysis_) {
                // From a constant of 8 upwards the efficiency stays at the 1 set by the treatment.
                if (k_ < 8.0f) {
                    float integral = 0.0f;
                    NORMINTEG(k_, integral);
                    float phi = 0.0f;
                    int status = 0;
                    NORMCDF(k_, phi, status);
                    res_.robustEfficiency = 1.0f / (2.0f * k_ * integral * kPhiDensity + 2.0f * phi - 1.0f);
                }
                const float eff = res_.robustEfficiency;
                // Scaling the inverse by the efficiency and the accuracies by its root keeps the
                // two consistent, so that CALCRELVAR subtracts like from like.
                for (int c = 1; c <= u_; ++c)
                    for (int r = 1; r <= c; ++r) packedEntry(matrix_, unknownPosition(r, c)) *= eff;
                for (int j = 1; j <= n_; ++j) {
                    const int i = oc_.observationRowOf[j];
                    oc_.sigmaWork[at(i)] = sigma(i) * std::sqrt(eff);
                    oc_.qvvCopy[at(j)] = oc_.sigmaWork[at(i)] * oc_.sigmaWork[at(i)];
                }
                recompute = true;
            } else if (modified_) {
                for (int c = 1; c <= oc_.candCount; ++c) {
                    const int i = candidateObs(c);
                    const int j = candidateEq(c);
                    const float q = std::max(oc_.rowCofactor[at(j)], 1e-15f);
                    // A clipped observation gets the accuracy at which its residual would count no
                    // more than the threshold allows. With a residual of 20, k = 2.5 and a root of
                    // q of 2 the ratio is 4: sigma doubles and the weight falls to a quarter.
                    // Other observations keep the accuracy set in pass.
                    oc_.sigmaWork[at(i)] =
                        sigma(i) * std::sqrt(std::fabs(oc_.residual[at(i)]) / (1e-12f + k_ * std::sqrt(q)));
                }
                // Just the unknown block is rebuilt. Border and first position stay zero, because
                // the solution is already in passSolution and the variance factor has been
                // determined.
                std::fill(matrix_.begin(), matrix_.begin() + size_, 0.0f);
                for (int j = 1; j <= n_; ++j) {
                    const int i = oc_.observationRowOf[j];
                    const float sw = oc_.sigmaWork[at(i)];
                    const float w = 1.0f / (sw * sw + 1e-12f);
                    Row row;
                    for (int s = 1; s <= kAltiSlots; ++s) {
                        row.idx[at(s - 1)] = eq_.eqIndex[entry(j, s)];
                        row.coef[at(s - 1)] = eq_.eqCoefCopy[entry(j, s)];
                    }
                    accumulateBlock(row, w);
                    oc_.qvvCopy[at(j)] = sw * sw;
                }
                SWEEPNORM(matrix_, u_, size_, un_.pivotDone, un_.pivotLimit, 0);
                recompute = true;
            }
        }
        if (recompute) {
            const std::size_t entries = static_cast<std::size_t>(kAltiSlots) * static_cast<std::size_t>(n_);
            std::copy(eq_.eqCoefCopy.begin() + 1, eq_.eqCoefCopy.begin() + 1 + static_cast<std::ptrdiff_t>(entries),
                      eq_.eqCoef.begin() + 1);
            // Works on qvvCopy, freshly filled with the squared working accuracies, and leaves the
            // residual cofactors of the pass in rowCofactor.
            CALCRELVAR(eq_.eqIndex, eq_.eqCoef, n_, oc_.qvvCopy, matrix_, oc_.detectFactor, oc_.lineEffect,
                       cp_.Delta0Height);
        }
        for (int kind = 1; kind <= 4; ++kind) {
            const int t = AltiHeights + kind;
            std::vector<float>& me = job_.parameters.gpsHeightMeanError[static_cast<std::size_t>(kind)];
            for (int p = 1; p <= numbering_.count(t); ++p) {
                const int idx = numbering_.index(t, p);
                // Taken after any change of the inverse. The floor keeps a diagonal made slightly
                // negative by rounding out of the root, and an undetermined variance factor gives
                // 0.
                me[at(p)] = res_.m0Alti * std::sqrt(std::max(packedValue(matrix_, diagonalPosition(idx)), 0.0f));
            }
        }
        if (cp_.MatrixOption == 1 || cp_.MatrixOption == 3) {
            printMatrix(matrix_, u_, 55, 56);
            if (robust_ && preAnalysis_)
                writeListing(fmt::writeRecord("(/,2X,A42,2X,F10.7)",
                                              {listingTexts().line(165).sub(1, 42), res_.robustEfficiency}));
        }
    }

    // The counterpart of accumulate without terms and without merging slots. A repeated unknown is
    // handled by the factor 2: coefficients -1 and 1 of the same one give 1 + 1 - 2 = 0.
    void accumulateBlock(const Row& row, float w) {
        for (std::size_t c = 0; c < kAltiSlots; ++c) {
            const int kc = row.idx[c];
            if (kc == 0 || row.coef[c] == 0.0f) continue;
            for (std::size_t r = 0; r < kAltiSlots; ++r) {
                const int kr = row.idx[r];
                if (kr == 0 || row.coef[r] == 0.0f || kr > kc || (kr == kc && r > c)) continue;
                const float add = row.coef[r] * (row.coef[c] * w);
                // Two slots of one unknown meet twice off the diagonal.
                packedEntry(matrix_, unknownPosition(kr, kc)) += (kr == kc && r != c) ? 2.0f * add : add;
            }
        }
    }

    const ReaderTables& job_;
    const AdjustmentTables& adj_;
    AltimetricColumns& cols_;
    AltimetricWorkArea& work_;
    ObservationAdjustmentColumns& oc_;
    ObservationEquations& eq_;
    UnknownTable& un_;
    JobResultCells& res_;
    const ControlParameters& cp_;
    PointTable& pts_;
    StationTable& st_;
    ObservationTable& obs_;
    // The caller's storage, changed in place: normal matrix first, inverse after the sweep.
    // Position 1 holds the square sum, and the border elements hold the right-hand sides and later
    // the solution.
    std::span<float> matrix_;

    AltiUnknownNumbering numbering_;
    HeightPositions positions_;
    int u_ = 0;
    std::int64_t size_ = 0;
    int nH_ = 0;
    // Equations of the current pass, set at the end of its loop. Excluded observations are not
    // counted.
    int n_ = 0;
    bool robust_ = false;
    bool preAnalysis_ = false;
    float k_ = 2.5f;
    int maxPasses_ = 1;
    double omega0_ = 0.0;
    // The threshold in force. It starts each treatment at k_ and is raised there by a gross
    // candidate; without robust estimation it is 0.
    float vR_ = 0.0f;
    // Set when the last candidate was taken as the worst gross misfit; the first step on it clears
    // the flag.
    bool fresh_ = false;
    bool modified_ = false;
    // How many candidates at the end of the list came from the current search with equal values,
    // at least 1.
    int tie_ = 1;
    int g_ = 0;
    int worstObs_ = 0;
    int worstEq_ = 0;
    std::unordered_map<int, std::vector<float>> columns_;
};

}  // namespace

// The corrected heights and the results go into the tables passed in, and matrix is left holding
// the final inverse.
void ADJALTI(const ReaderTables& job, const AdjustmentTables& adjustment, std::span<float> matrix) {
    HeightAdjustment(job, adjustment, matrix).run();
}

}  // namespace zelo
