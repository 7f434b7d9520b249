// PREPALTI: the preparation of the height observations of a job.

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "adjust/height_adjustment.h"
#include "adjust/unknown_counts.h"
#include "common/console.h"
#include "common/listing_texts.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "geodesy/line_geometry.h"
#include "input/control_cards.h"
#include "runtime/units.h"

namespace zelo {

// Inverts list B, giving the position of a point row in the list. The loop runs downwards so that
// a row listed twice ends with its smallest position: row 7 at positions 2 and 5 yields 2. Rows
// outside 1 to pointRows are ignored.
void HeightPositions::build(std::span<const int> listB, int nH, int pointRows) {
    position_.allocate(pointRows < 0 ? 0 : pointRows);
    for (int k = nH; k >= 1; --k) {
        const int row = listB[static_cast<std::size_t>(k)];
        if (row >= 1 && row <= pointRows) position_[row] = k;
    }
}

// The character at 1-based position nameFormat must be 7, 8 or 9. With any position other than 8,
// the eleventh character must also be a dot; a position outside 1 to 14 gives false.
bool isInaccessiblePoint(const Text<14>& key, int nameFormat) {
    const std::size_t p = static_cast<std::size_t>(nameFormat);
    if (p < 1 || p > 14) return false;
    const char c = key[p - 1];
    if (c != '7' && c != '8' && c != '9') return false;
    return nameFormat == 8 || key[10] == '.';
}

namespace {

// Elevation angles: units of 1e-5 gon per radian; bearings use the
// single-precision value.
constexpr double kRhoAngle = 6366197.7;
// Floats of this size are 0.5 apart, which makes 6366197.5 the nearest one to the double constant
// above.
constexpr float kRhoBearing = 6366197.5f;

bool typeIs(const Text<2>& code, const char* t) { return code == t; }
bool isHeightDifferenceType(const Text<2>& code) { return typeIs(code, "HW") || typeIs(code, "DH"); }
bool isHeightType(const Text<2>& code) { return typeIs(code, "HH") || typeIs(code, "LH"); }

// Hash of a pair of point rows (the reverse-sighting search).
std::int64_t pairHash(int a, int b) { return pointPairKey(PointPair{a, b}); }

void writeListing(std::string_view record) { units::writeRecord(unitNumbers().listing, record); }

// Modes 1, 2 and 5 print one more decimal. The blanks make up for the wider field, so columns stay
// aligned: F10.5,6X and F9.4,7X both take 16 places. Entry 0 is unused because the formats count
// from 1.
void fillFormats(AltimetricWorkArea& w, int mode) {
    static constexpr const char* fine[8] = {"",
                                            "(T85,F10.5,6X,2F7.4,T124,A8)",
                                            "(F5.1)",
                                            "(F5.1)",
                                            "(T24,F10.4,A1,6X,A12,A22,F10.4,T116,A8)",
                                            "(F10.5,6X,2F7.4)",
                                            "(F6.1)",
                                            "(2X,A5,1X,A14,A1,F10.4,7X,A12,A22,T122,A8)"};
    static constexpr const char* standard[8] = {"",
                                                "(T85,F9.4,7X,2F7.3,T124,A8)",
                                                "(F5.0)",
                                                "(F5.0)",
                                                "(T24,F9.3,A1,7X,A12,A22,F10.3,T116,A8)",
                                                "(F 9.4,7X,2F7.3)",
                                                "(F6.0)",
                                                "(2X,A5,1X,A14,A1,F9.3,8X,A12,A22,T122,A8)"};
    const bool fourDecimals = mode == 1 || mode == 2 || mode == 5;
    for (std::size_t s = 1; s <= 7; ++s) w.formats[s] = fourDecimals ? fine[s] : standard[s];
}

// Holds references to the job's tables for a single preparation. The first pass links reciprocal
// sightings, the second reduces the observations and builds the processing list from those links,
// and finish() turns the counts into dimensions and start values.
class HeightPreparation {
public:
    HeightPreparation(const ReaderTables& job, const AdjustmentTables& adjustment, int& skipFlag)
        : job_(job),
          adj_(adjustment),
          cols_(adjustment.altimetric.columns),
          work_(adjustment.altimetric.work),
          cp_(controlParameters()),
          pts_(job.points),
          st_(job.stations),
          obs_(job.observations),
          skip_(skipFlag) {}

    void run() {
        const ListingTextTable& texts = listingTexts();
        work_.reset();
        fillFormats(work_, cp_.ProgVersion);
        const bool ellipsoidHeights = cp_.DeflectionMode == 2 || cp_.DeflectionMode == 3;
        const bool robust = (cp_.RobustHeightOn & 1) != 0;
        const std::array<int, 3> lines = robust ? (ellipsoidHeights ? std::array<int, 3>{156, 158, 159}
                                                                    : std::array<int, 3>{157, 158, 160})
                                                : (ellipsoidHeights ? std::array<int, 3>{60, 62, 69}
                                                                    : std::array<int, 3>{61, 63, 70});
        for (std::size_t h = 0; h < 3; ++h) work_.headingLines[h + 1] = texts.line(lines[h]);
        cols_.processingLength = 0;

        // With the lowest status bit already set, only two heading lines and a message are
        // written. The return comes before the columns are cleared, so the caller gets an empty
        // processing list and skip flag -1.
        if ((adj_.results.adjStatus & 1) != 0) {
            NEWPAGE();
            Text<133>& first = work_.headingLines[1];
            if (first == texts.line(61)) first = Text<133>(first.sub(1, 20));
            writeListing(first.view());
            Text<133>& second = work_.headingLines[2];
            if (second == texts.line(63)) second = texts.line(62);
            writeListing(second.view());
            ERRMSG(msg::HeightPartAfterPendingMessage, kind::Blank);
            skip_ = -1;
            return;
        }

        work_.lineCounter = 10;
        const double R = pts_.MeanRadius;
        // The tiny addend keeps the division finite for a zero radius.
        q_ = 1.0 / (2.0 * R + 1e-12);
        // The factor 1e-4 puts cR_ * d * d in the unit of the instrument and signal heights, and
        // difference() multiplies by 1e4 to return to the unit of d. With coefficient 0.13, radius
        // 6.378e10 and d = 1e7 the term is about 0.0682, hence 682 in dh.
        cR_ = static_cast<float>((1.0 - cp_.RefractionCoeff) * 1e-4 * q_);
        cK_ = static_cast<float>(cp_.SigmaRefraction * 0.1 * q_);
        // Converts units of 1e-5 gon to radians, as 2e7 of them make half a circle: 100 units give
        // about 1.571e-5.
        sBeta_ = static_cast<float>(cp_.SigmaHeightAngle * 3.141592653589793 / 2e7);
        x1_ = pts_.x[1];
        preAnalysis_ = cp_.PreAnalysisSwitch == 2 || cp_.PreAnalysisSwitch == 3;

        const int rows = obs_.count();
        // Rows of other observation types are never visited by the passes, so their columns are
        // cleared here; the second pass takes a station set of 0 as "not a height difference to
        // process".
        for (int i = 1; i <= rows; ++i) {
            cols_.pair[i] = PointPair{};
            cols_.stationSet[i] = 0;
            cols_.partner[i] = 0;
        }
        // Pairing must be complete before the second pass, because that pass fills in the missing
        // sigmas and a zero sigma is what marks an angle as open for pairing.
        pairPartners();
        processingList();
        finish();
    }

private:
    double H(int row) const { return pts_.H[static_cast<std::size_t>(row)]; }
    float& sigma(int i) { return obs_.accuracy[static_cast<std::size_t>(i)]; }
    double& value(int i) { return obs_.value[static_cast<std::size_t>(i)]; }
    int target(int i) const { return obs_.target[static_cast<std::size_t>(i)]; }
    // Rows of a set follow the end of the set before it: ends 4 and 7 for sets 1 and 2 give rows 5
    // to 7 for set 2. Equal ends make an empty set.
    int first(int j) const { return st_.rangeEnd[static_cast<std::size_t>(j - 1)] + 1; }
    int last(int j) const { return st_.rangeEnd[static_cast<std::size_t>(j)]; }

    // Pass 1: pairs of every row and the reciprocal partners of elevation
    // angles without sigma. An earlier "HW" row with the reversed pair, no
    // partner and no sigma is the partner; the first such row in row order
    // is taken.
    void pairPartners() {
        const int sets = st_.count();
        std::unordered_map<std::int64_t, std::vector<int>> open;  // unpaired "HW" rows without sigma by pair
        std::unordered_map<std::int64_t, std::size_t> taken;     // first still-open entry of each list
        for (int j = 1; j <= sets; ++j) {
            const Text<2>& type = st_.typeCode[static_cast<std::size_t>(j)];
            const int s = st_.stationPoint[static_cast<std::size_t>(j)];
            const bool difference = isHeightDifferenceType(type);
            const bool height = isHeightType(type);
            if (!difference && !height) continue;
            for (int i = first(j); i <= last(j); ++i) {
                const int t = target(i);
                cols_.partner[i] = 0;
                if (height) {
                    // A height has no station point, so its pair carries 0 in first place.
                    cols_.pair[i] = PointPair{0, t};
                    cols_.stationSet[i] = j;
                    continue;
                }
                // Rows of group 3 keep station set 0, which makes the second pass leave them out.
                if (obs_.group[static_cast<std::size_t>(i)] == 3) continue;
                cols_.pair[i] = PointPair{s, t};
                cols_.stationSet[i] = j;
                if (!typeIs(type, "HW") || std::fabs(sigma(i)) >= 1e-16f) continue;
                // Mode 1 leaves every angle unpaired, so difference() treats each as a single
                // sighting.
                if (cp_.ReciprocalMode != 1) {
                    const auto found = open.find(pairHash(t, s));
                    if (found != open.end()) {
                        // The counter consumes the open rows in order without erasing them. If
                        // rows 3 and 5 sight A to B, row 8 from B to A takes 3 and row 9 takes 5;
                        // a further reverse row 10 finds none left and becomes open itself.
                        std::size_t& next = taken[found->first];
                        if (next < found->second.size()) {
                            const int k = found->second[next++];
                            cols_.partner[i] = k;
                            cols_.partner[k] = i;
                            continue;
                        }
                    }
                }
                open[pairHash(s, t)].push_back(i);
            }
        }
    }

    void append(int i) { cols_.processingList[++cols_.processingLength] = i; }
    // Rows with a negative sigma stay in the processing list but do not count as observations.
    void countDifference(int i) {
        if (sigma(i) >= 0.0f) ++work_.heightDiffCount;
    }

    // Pass 2: the processing list, in station-set order.
    void processingList() {
        const int sets = st_.count();
        for (int j = 1; j <= sets; ++j) {
            const Text<2>& type = st_.typeCode[static_cast<std::size_t>(j)];
            const int s = st_.stationPoint[static_cast<std::size_t>(j)];
            if (isHeightType(type)) {
                const bool gps = typeIs(type, "LH");
                for (int i = first(j); i <= last(j); ++i) {
                    const int t = target(i);
                    if (t <= 0) continue;
                    append(i);
                    // Unlike height differences, heights count only with a sigma above zero,
                    // though the row is listed in either case.
                    if (sigma(i) > 0.0f) ++(gps ? work_.heightGpsCount : work_.heightObsCount);
                    // Pre-analysis replaces the observed value by one computed from the point
                    // heights, which are stored relative to the origin height.
                    if (preAnalysis_) value(i) = H(t) + pts_.OriginHeight;
                }
            } else if (isHeightDifferenceType(type)) {
                for (int i = first(j); i <= last(j); ++i)
                    if (cols_.stationSet[i] > 0) difference(i, s, typeIs(type, "DH"));
            }
        }
    }

    // Reduces one row to a height difference in dRed and decides whether it enters the processing
    // list. Levelled rows use their value directly; elevation angles go through distance,
    // curvature, refraction and, if switched on, the deflection of the vertical.
    void difference(int i, int s, bool levelled) {
        const int t = target(i);
        const std::size_t su = static_cast<std::size_t>(s);
        const std::size_t tu = static_cast<std::size_t>(t);
        double bearing = 0.0;
        double D = 0.0;
        const int mode = (cp_.Ellipsoidal & 1) != 0 ? 1 : 0;
        CALCDISAZ(pts_.y[su], pts_.x[su], pts_.y[tu], pts_.x[tu], 0.0, bearing, D, cp_.EllipsoidA, cp_.EllipsoidE2,
                  mode);
        cols_.coordDistance[i] = D;
        // The stored distance stays as computed; only the working copy is kept away from zero,
        // since pre-analysis divides by it.
        const double d = std::fabs(D) < 0.01 ? 0.01 : D;

        if (levelled) {
            // A levelled difference without sigma is reported and kept with a very large one, so
            // it still counts but carries hardly any weight.
            if (std::fabs(sigma(i)) < 1e-16f) {
                sigma(i) = 9999.0f;
                runState().currentCard = i;
                ERRMSG(msg::HeightDifferenceWithoutSigma, kind::Number);
            }
            if (preAnalysis_) value(i) = H(t) - H(s);
            cols_.dRed[i] = static_cast<int>(std::lround(value(i)));
            append(i);
            countDifference(i);
            return;
        }

        const int p = cols_.partner[i];
        float deflection = 0.0f;
        if (cp_.DeflectionMode > 1) {
            const float alpha = static_cast<float>(bearing) / kRhoBearing;
            // Projects the station's deflection components onto the line's bearing. At bearing 0 a
            // xi of 2.34 gives -23.4, truncated to -23, which is then added to the angle.
            deflection = std::trunc(-10.0f * (std::cos(alpha) * pts_.xi[su] + std::sin(alpha) * pts_.eta[su]));
        }
        adj_.observationColumns.obsReduction[static_cast<std::size_t>(i)] = deflection;

        double U = 0.0;
        const Text<10>& code = cp_.CoordSystem;
        if (mode == 1 || code == "LOC") {
            U = 0.0;
        } else if (code == "CH") {
            // The Swiss grid reduction uses x relative to point row 1: two points both 1e9 away
            // give a sum of 2e9 and U of about 1.23e-4.
            const double sum = pts_.x[su] + pts_.x[tu] - 2.0 * x1_;
            U = sum * sum * 3.072e-23;
        } else {
            U = reduceGridLine(pts_.x[su], pts_.y[su], pts_.x[tu], pts_.y[tu], 0.0, code).scale;
        }

        const float ih = obs_.auxiliary1[static_cast<std::size_t>(i)];
        const float sh = obs_.auxiliary2[static_cast<std::size_t>(i)];
        const float k = cp_.RefractionCoeff;
        const float dd = static_cast<float>(d * d);
        const double factor = 1.0 + 1.568e-11 * H(t) - U;
        double dh = 0.0;
        double tanBeta = 0.0;
        double cosBeta = 1.0;
        // Solves the height formula of the other branch for the tangent, so that the simulated
        // angle reproduces the height difference of the point table.
        if (preAnalysis_) {
            const double dH = H(t) - H(s);
            const float bracket = sh - ih - cR_ * dd;
            const double T = (dH + k * q_ * dH * dH + 1e4 * static_cast<double>(bracket)) / (factor * d);
            value(i) = kRhoAngle * std::atan(T);
            tanBeta = T;
            cosBeta = 1.0 / std::sqrt(1.0 + T * T);
            dh = dH;
        } else {
            const double beta = (value(i) + deflection) / kRhoAngle;
            cosBeta = std::cos(beta);
            // Keeps the tangent finite when the sighting is vertical.
            if (std::fabs(cosBeta) < 1e-8) cosBeta = 1e-8;
            tanBeta = std::sin(beta) / cosBeta;
            const float bracket = cR_ * dd + ih - sh;
            // For d = 1e7, an angle of 100000 (1 gon), factor 1, equal instrument and signal
            // heights and a curvature term of 0.0682, this gives about 157093 + 682 = 157775. The
            // next line takes off the refraction share that grows with the square of the
            // difference.
            dh = factor * d * tanBeta + 1e4 * static_cast<double>(bracket);
            dh -= k * q_ * dh * dh;
            // The bound keeps a sighting near the vertical finite; the sign
            // of the height difference is kept.
            if (std::fabs(dh) > 1e8) dh = std::copysign(1e8, dh);
            // Removes the change in undulation along the line: a value 0.05 larger at the target
            // lowers dh by 500.
            if (cp_.DeflectionMode > 1)
                dh += 1e4 * (static_cast<double>(pts_.undulation[su]) - static_cast<double>(pts_.undulation[tu]));
        }
        // The column holds integers, and the bound of 1e8 keeps dh well inside their range.
        cols_.dRed[i] = static_cast<int>(std::trunc(dh));

        // An angle with its own sigma was never offered for pairing, so it enters the list
        // unchanged.
        if (std::fabs(sigma(i)) >= 1e-16f) {
            append(i);
            countDifference(i);
            return;
        }
        const bool inaccessible = isInaccessiblePoint(pts_.key(t), runFileForm().value);
        const float sigmaD = inaccessible ? cp_.SigmaHeightDist2 : cp_.SigmaHeightDist1;
        const float sigmaHS = inaccessible ? cp_.SigmaSignalHeight : cp_.SigmaInstrHeight;
        // The variance adds four independent parts: refraction, growing with the squared distance;
        // the angle error carried through the tangent, hence the division by the squared cosine;
        // the distance error times the slope; and the instrument or signal height error. For d =
        // 1e7 and sBeta_ = 1.571e-5, a level sighting has b of about 157.
        const double a = static_cast<double>(cK_) * d * d;
        const double b = d * static_cast<double>(sBeta_) / (cosBeta * cosBeta);
        const double c = tanBeta * sigmaD;
        sigma(i) = static_cast<float>(std::sqrt(a * a + static_cast<double>(sigmaHS) * sigmaHS + c * c + b * b));

        const int m = cp_.ReciprocalMode;
        if (p == 0) {
            sigma(i) = cp_.ReciprocalFactor * sigma(i);
            append(i);
            countDifference(i);
        } else if (m == 0) {
            if (p > i) {
                append(i);
                countDifference(i);
            } else {
                // The later sighting is merged into the earlier row and not listed itself. With
                // 1000 forward and -1010 back, the misclosure is 0.05 * -10 = -0.5 and the mean is
                // 2010 / 2 = 1005. The misclosure has to come first, since the next line
                // overwrites dRed[p].
                cols_.misclosure[p] = static_cast<float>(0.05 * (dh + cols_.dRed[p]));
                cols_.dRed[p] = static_cast<int>(std::trunc((cols_.dRed[p] - dh) / 2.0));
            }
        } else if (m == 1) {
            append(i);
            countDifference(i);
        } else if (m == 2) {
            // Both sightings stay as separate observations; widening each sigma by the root of 2
            // gives the two together the weight of one.
            sigma(i) = 1.41421f * sigma(i);
            if (p > i) {
                append(i);
                countDifference(i);
                // The partner is listed right after its counterpart, before its own reduction. Its
                // sigma is still practically zero here, and when its turn comes it only fills in
                // its values and the misclosure, without being listed again.
                append(p);
                if (sigma(p) >= 0.0f) ++work_.heightDiffCount;
            } else {
                cols_.misclosure[p] = static_cast<float>(0.05 * (dh + cols_.dRed[p]));
            }
        }
    }

    void finish() {
        JobResultCells& r = adj_.results;
        work_.n = work_.heightDiffCount + work_.heightObsCount + work_.heightGpsCount;
        const int nH = cp_.HeightUnknownCount;
        for (int k = 1; k <= nH; ++k) adj_.unknowns.totalHeightCorrection[static_cast<std::size_t>(k)] = 0.0f;
        work_.u = CNTUNKALTI();
        // Size of a packed triangle of order u + 1: u = 4 gives 5 * 6 / 2 = 15. The cast comes
        // before the product because u = 70000 would already exceed a 32-bit integer.
        work_.packedLength = static_cast<long long>(work_.u + 1) * (work_.u + 2) / 2;
        if (work_.n <= 0) {
            runState().currentCard = 0;
            ERRMSG(msg::NoHeightObservation, kind::Number);
            skip_ = -1;
            return;
        }
        // Without new points there is nothing to solve, so the results are set directly for the
        // listing. With n = 12 and L = 5 the redundancy is 7 and m0 counts as valid; with n = 5 it
        // is 0 and m0 is marked invalid.
        if (job_.lists.listBLength == 0) {
            const ListingTextTable& texts = listingTexts();
            const bool robust = (cp_.RobustHeightOn & 1) != 0;
            const bool ellipsoidHeights = cp_.DeflectionMode == 2 || cp_.DeflectionMode == 3;
            const int L = job_.lists.recordedListBLength;
            r.m0Alti = 1.0f;
            const int redundancy = work_.n - L;
            r.omegaAlti = static_cast<float>(redundancy > 0 ? redundancy : 0);
            r.m0AltiValid = redundancy > 0;
            std::vector<float>& meanError = adj_.unknowns.heightMeanError;
            for (int k = 1; k <= L && static_cast<std::size_t>(k) < meanError.size(); ++k)
                meanError[static_cast<std::size_t>(k)] = 0.0f;
            r.conditionEstimateAlti = 0.0f;
            r.maxHeightCorr = 0.0f;
            work_.maxHeightPrecision = 0.0f;
            work_.lineCounter = 7;
            work_.headingLines[1] = texts.line(robust ? (ellipsoidHeights ? 153 : 154) : (ellipsoidHeights ? 57 : 58));
            NEWPAGE();
            writeListing(work_.headingLines[1].view());
            writeListing(texts.line(robust ? 155 : 59).view());
            writeListing(work_.headingLines[3].view());
            writeListing(texts.line(robust ? 161 : 71).view());
            skip_ = -1;
            return;
        }
        SystematicParameters& sp = job_.parameters;
        for (int k = 1; k <= 4; ++k) {
            std::vector<double>& v = sp.gpsHeightValue[static_cast<std::size_t>(k)];
            // Parameters of the first three kinds start at 0 and those of the fourth at 1. Element
            // 0 is skipped because numbering starts at 1.
            std::fill(v.begin() + 1, v.end(), k == 4 ? 1.0 : 0.0);
        }
        if (cp_.HeightSessionCount > 0) {
            const int sets = st_.count();
            for (int j = 1; j <= sets; ++j) {
                // Every set is zeroed first, so sets skipped below keep a reference point of 0.
                cols_.y0[j] = cols_.x0[j] = cols_.h0[j] = 0.0;
                if (!typeIs(st_.typeCode[static_cast<std::size_t>(j)], "LH")) continue;
                if (st_.parameterNumber[6][static_cast<std::size_t>(j)] == 0 &&
                    st_.parameterNumber[7][static_cast<std::size_t>(j)] == 0)
                    continue;
                // The reference point is the mean position and mean observed height of the
                // session, taken over rows with a positive sigma only. A session without such rows
                // keeps zeros.
                double sy = 0.0, sx = 0.0, sh = 0.0;
                int count = 0;
                for (int i = first(j); i <= last(j); ++i) {
                    if (!(sigma(i) > 0.0f)) continue;
                    const std::size_t t = static_cast<std::size_t>(target(i));
                    sy += pts_.y[t];
                    sx += pts_.x[t];
                    sh += value(i);
                    ++count;
                }
                if (count > 0) {
                    cols_.y0[j] = sy / count;
                    cols_.x0[j] = sx / count;
                    cols_.h0[j] = sh / count;
                }
            }
        }
    }

    const ReaderTables& job_;
    const AdjustmentTables& adj_;
    AltimetricColumns& cols_;
    AltimetricWorkArea& work_;
    const ControlParameters& cp_;
    PointTable& pts_;
    StationTable& st_;
    ObservationTable& obs_;
    // Refers to the caller's flag and is only ever set to -1, so the caller must start it at 0.
    int& skip_;
    double q_ = 0.0;
    float cR_ = 0.0f, cK_ = 0.0f, sBeta_ = 0.0f;
    double x1_ = 0.0;
    bool preAnalysis_ = false;
};

}  // namespace

// The const tables still let the observations be changed in place: missing sigmas are filled in
// and pre-analysis overwrites values. A second call on the same tables would therefore see those
// sigmas as given and pair nothing that was filled before.
void PREPALTI(const ReaderTables& job, const AdjustmentTables& adjustment, int& skipFlag) {
    HeightPreparation(job, adjustment, skipFlag).run();
}

}  // namespace zelo
