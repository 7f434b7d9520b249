/*
 * Limits the influence of gross errors on a solved adjustment by shifting suspicious observations
 * until their residuals sit on a threshold, then computes the variance factor that fits the
 * clipped solution. Each round picks the row or tied rows with the largest standardised residual,
 * and sweeps correct the shifts of all candidates held so far until they settle. The candidate
 * list, residuals and shifts live in the caller's observation columns. The final weighting reads
 * the candidates and residuals from there, so it has to run after the clipping, before those
 * columns are reused.
 */
#include "adjust/robust_clipping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "adjust/normal_kernels.h"
#include "adjust/normal_matrix.h"
#include "adjust/plan_adjustment.h"
#include "adjust/reliability.h"
#include "common/console.h"
#include "common/listing_texts.h"
#include "common/message_numbers.h"
#include "common/text_messages.h"
#include "geodesy/distributions.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

namespace {

constexpr double kInvSqrt2Pi = 0.3989422804014327;
constexpr int kSweepLimit = 100;

std::size_t at(int i) { return static_cast<std::size_t>(i); }
std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// The progress line of a robust round: observations, limit and the count
// of rows above the limit, shown only when all three fit their fields.
void showRound(int n, float k, int count) {
    const std::string a = fmt::writeRecord("(I4)", {n});
    const std::string b = fmt::writeRecord("(F7.2)", {k});
    const std::string c = fmt::writeRecord("(I4)", {count});
    if (a.find('*') != std::string::npos || b.find('*') != std::string::npos || c.find('*') != std::string::npos)
        return;
    MSGTXT(309, 1, a, b, c);
}

// Serves one call of run(): the cached effects hold only while the unknown block of the matrix
// stays unchanged, and x0_ is overwritten at the end. Equation rows j, observation rows i,
// unknowns and candidate slots all count from 1.
class RobustBlock {
public:
    RobustBlock(const RobustSystem& s, const MisclosureStatistics& m, ObservationAdjustmentColumns& oc,
                UnknownTable& unknowns, JobResultCells& results)
        : s_(s), mis_(m), oc_(oc), x_(unknowns.passSolutionCopy), x0_(unknowns.passSolution), res_(results),
          k_(s.k), n_(s.rows) {}

    RobustOutcome run() {
        res_.robustEfficiency = 1.0f;
        res_.adjStatus = 0;
        oc_.candCount = 0;
        out_.clipThreshold = k_;
        if (n_ <= 0) return out_;  // no observation: no variance factor
        out_.ran = true;
        MSGTXT(310, 0, "   ", "   ", "   ");
        vR_ = k_;
        g_ = mis_.count;
        rounds();
        varianceFactor();
        out_.clipThreshold = vR_;
        out_.clipped = clipped_;
        return out_;
    }

private:
    // ---- the rows ----

    std::int64_t first(int j) const { return equationEntry(j, 1, PlanSlotsPerRow); }
    float dot(int j) const {
        float sum = 0.0f;
        const std::int64_t b = first(j);
        for (int q = 0; q < PlanSlotsPerRow; ++q) {
            const int idx = s_.eqIndex[at(b + q)];
            if (idx != 0) sum += s_.eqCoefCopy[at(b + q)] * x_[at(idx)];
        }
        return sum;
    }
    // The addend keeps divisions finite for sigma = 0, which robustRowUsed admits outside a
    // pre-analysis.
    float sigma2(int i) const {
        const float s = s_.sigma[at(i)];
        return s * s + 1e-12f;
    }
    float qvv(int j) const { return oc_.rowCofactor[j]; }
    float spread(int j) const { return std::sqrt(std::max(qvv(j), 1e-15f)); }
    // The redundancy number q_vv / sigma^2 of the row, as the clip terms use it.
    float redundancy(int j, int i) const { return std::max(qvv(j), 0.0f) / sigma2(i); }

    // Q a' / (sigma^2 + 1e-12) of a candidate row, formed once per pass.
    const std::vector<float>& effect(int i, int j) {
        // The row number is a sufficient key, as coefficients and cofactors do not change during
        // the rounds. References into an unordered_map stay valid when later rows are added.
        auto it = effects_.find(j);
        if (it != effects_.end()) return it->second;
        std::vector<float>& q = effects_[j];
        q.assign(at(s_.u) + 1, 0.0f);
        PKMATVEC(i, j, s_.matrix, s_.eqCoefCopy, s_.eqIndex, q, s_.sigma, s_.u, 1);
        // A rejected unknown keeps its approximate value: no clip moves it.
        const std::int64_t b = first(j);
        for (int m = 0; m < PlanSlotsPerRow; ++m) {
            const int k = s_.eqIndex[at(b + m)];
            if (k != 0 && packedValue(s_.matrix, diagonalPosition(k)) >= kRejectedDiagonal) q[at(k)] = 0.0f;
        }
        return q;
    }

    // ---- the candidate list ----

    int& obsOf(int c) { return oc_.candObsRow[c]; }
    int& eqOf(int c) { return oc_.candEqRow[c]; }
    void removeSlot(int c) {
        for (int m = c; m < oc_.candCount; ++m) {
            obsOf(m) = obsOf(m + 1);
            eqOf(m) = eqOf(m + 1);
        }
        obsOf(oc_.candCount) = 0;
        eqOf(oc_.candCount) = 0;
        --oc_.candCount;
    }
    bool inEarlierRounds(int i, int roundStart) {
        for (int m = 1; m < roundStart; ++m)
            if (obsOf(m) == i) return true;
        return false;
    }
    // The block does not stop at once: sweeps() still takes the remaining candidates through a
    // complete sweep before rounds() ends.
    void leavePending(int number, int context) {
        out_.pendingNumber = number;
        out_.pendingContext = context;
        res_.adjStatus = -1;
        stop_ = true;
    }
    // lastW is left alone, so a row that comes back later can still be recognised as a repeat.
    void release(int i) {
        oc_.equationTerm[i] = oc_.reducedObs[i];
        oc_.robustTerm[i] = 0.0f;
    }

    // ---- rounds and sweeps ----

    void rounds() {
        for (;;) {
            if (oc_.candCount >= oc_.candObsRow.capacity()) return;  // every row a candidate
            const int roundStart = ++oc_.candCount;
            obsOf(roundStart) = 0;
            eqOf(roundStart) = 0;
            float best = 0.0f;
            tie_ = 1;
            int count = 0;
            // Integer division: 5 of 12 rows give 41 and pass, 4 of 10 give 40 and do not. The
            // worst misclosure is then taken without a scan, in the first round only, because
            // sweeps() sets g_ to 0.
            if (100 * g_ / n_ > 40) {
                obsOf(roundStart) = mis_.obsRow;
                eqOf(roundStart) = mis_.eqRow;
                F_ = true;
                count = g_;
            } else {
                scan(roundStart, best, count);
            }
            showRound(n_, k_, count);
            ++out_.rounds;
            // The usual end: this last scan has also refreshed residual for the final solution,
            // which varianceFactor() sums.
            if (obsOf(oc_.candCount) == 0) {
                --oc_.candCount;
                return;
            }
            const int i = obsOf(oc_.candCount);
            // The top candidate comes back with the integer part of its w:
            // the rounds go in a circle.
            if (!F_ && oc_.lastW[i] > 0.0f && std::trunc(oc_.lastW[i]) == std::trunc(best))
                leavePending(msg::RobustCandidateRepeats, i);
            // best is 0 for a misclosure candidate, so its first return from a scan does not count
            // as a repeat.
            oc_.lastW[i] = best;
            if (!sweeps()) continue;  // the misclosure candidate was no outlier: scan
            if (stop_) return;
        }
    }

    // Leaves the row of the largest w in slot roundStart, followed by the rows tied with it.
    // residual is measured against reducedObs, but w against the shifted equationTerm, so a
    // clipped row is judged by what remains after its shift.
    void scan(int roundStart, float& best, int& count) {
        for (int j = 1; j <= n_; ++j) {
            const int i = oc_.observationRowOf[j];
            if (!robustRowUsed(s_.sigma[at(i)], s_.preAnalysis)) continue;
            const float ax = dot(j);
            oc_.residual[i] = ax - oc_.reducedObs[i];
            oc_.qvvCopy[j] = qvv(j);
            const float r = std::max(qvv(j), 1e-15f) / sigma2(i);
            // A row with less than 0.5 % redundancy is hardly checked by the others and cannot
            // become a candidate here. A pre-analysis only fills residual and qvvCopy.
            if (r < 0.005f || s_.preAnalysis) continue;
            const float w = std::fabs(ax - oc_.equationTerm[i]) / spread(j);
            if (w > k_ + 0.05f) ++count;
            // Admission needs w above 1.02 vR_, so above 2.55 for 2.5. Written as a negation, the
            // test also skips a NaN.
            if (!(w - 0.02f * vR_ > vR_)) continue;
            // Ties share the integer part of 100 w: 3.412 and 3.417 both give 341. best keeps the
            // value of the first, even if a tied w is slightly larger.
            if (best > 0.0f && std::trunc(100.0f * w) == std::trunc(100.0f * best)) {
                if (inEarlierRounds(i, roundStart) || oc_.candCount >= oc_.candObsRow.capacity()) continue;
                ++oc_.candCount;
                obsOf(oc_.candCount) = i;
                eqOf(oc_.candCount) = j;
                ++tie_;
            } else if (w > best && w < 1e32f && !inEarlierRounds(i, roundStart)) {
                if (tie_ >= 2) {
                    oc_.candCount -= tie_ - 1;
                    tie_ = 1;
                }
                obsOf(oc_.candCount) = i;
                eqOf(oc_.candCount) = j;
                best = w;
            }
        }
    }

    // The sweeps of a round; false when the misclosure candidate was
    // removed and the round starts again with a scan.
    bool sweeps() {
        clipped_ = true;
        int sweep = 0;
        for (;;) {
            bool converged = true;
            bool restart = false;
            // Newest first. Each correction uses the solution already changed by the one before it
            // and disturbs the other candidates, hence the repeated sweeps.
            for (int c = oc_.candCount; c >= 1; --c) {
                const int i = obsOf(c);
                const int j = eqOf(c);
                const float d = dot(j) - oc_.equationTerm[i];
                const float s = spread(j);
                if (F_) {
                    // A large misclosure alone proves no outlier: the row stays only if its
                    // standardised residual exceeds the limit by more than 0.05.
                    const float w = std::fabs(d) / s;
                    F_ = false;
                    g_ = 0;
                    if (w - 0.05f <= k_) {
                        removeSlot(c);
                        return false;
                    }
                    // The threshold moves 90 % of the way from k_ to w and stays there for the
                    // later rounds: k_ = 2.5 and w = 12.5 give 11.5.
                    vR_ = std::max(k_, k_ + 0.9f * (w - k_));
                }
                // e is the residual's part beyond the threshold. With d = 10, s = 1, vR_ = 2.5 and
                // redundancy 0.5, e is 7.5; the observation moves by 7.5 / 0.5 = 15 and a x
                // follows by 7.5, so the new residual is 10 + 7.5 - 15 = 2.5. A single candidate
                // therefore needs only one sweep.
                const float e = d > 0.0f ? d - vR_ * s : d + vR_ * s;
                if (std::fabs(e) > 0.05f * vR_) converged = false;
                oc_.robustTerm[i] += e;
                // Reached after 100 full sweeps. The newest candidate is given up, and the older
                // ones start with a fresh count.
                if (sweep == kSweepLimit && c == oc_.candCount) {
                    leavePending(msg::RobustSweepsNotConverged, kSweepLimit);
                    release(i);
                    removeSlot(c);
                    restart = true;
                    break;
                }
                // A residual opposed in sign to its term has swung to the other side: with s = 1
                // and threshold 2.5, a term of 7.5 and d = -0.3 give 9.7 and a negative product,
                // so the row is released. The test is off while the list is just as long as this
                // round's group of ties.
                if (d * oc_.robustTerm[i] < 0.0f && oc_.candCount != tie_) {
                    ++out_.released;
                    release(i);
                    removeSlot(c);
                    restart = true;
                    break;
                }
                recomputeSolution();
                const float r = redundancy(j, i);
                // The fallback 1e-12 matches f = 1e12 in recomputeSolution(), so observation and
                // solution use the same shift.
                oc_.equationTerm[i] = oc_.reducedObs[i] + oc_.robustTerm[i] / (r > 0.0f ? r : 1e-12f);
            }
            if (restart) {
                sweep = 0;
                continue;
            }
            if (stop_) return true;
            ++sweep;
            if (oc_.candCount == 1 || converged) return true;
        }
    }

    // x := x0 + sum over the slots of f robustTerm Q a' / sigma^2.
    void recomputeSolution() {
        const int u = s_.u;
        // Starting from x0 instead of adding increments makes the share of a released candidate
        // vanish and keeps rounding errors from piling up.
        for (int k = 1; k <= u; ++k) x_[at(k)] = x0_[at(k)];
        for (int m = 1; m <= oc_.candCount; ++m) {
            const int i = obsOf(m);
            const int j = eqOf(m);
            const float r = redundancy(j, i);
            const float f = r > 0.0f ? 1.0f / r : 1e12f;
            const float factor = f * oc_.robustTerm[i];
            const std::vector<float>& q = effect(i, j);
            for (int k = 1; k <= u; ++k) x_[at(k)] += factor * q[at(k)];
        }
    }

    // ---- the variance factor ----

    void varianceFactor() {
        std::vector<char> candidate(at(n_) + 1, 0);
        for (int c = 1; c <= oc_.candCount; ++c)
            if (eqOf(c) >= 1 && eqOf(c) <= n_) candidate[at(eqOf(c))] = 1;
        float E = 0.0f, S1 = 0.0f, S2 = 0.0f;
        for (int j = 1; j <= n_; ++j) {
            const int i = oc_.observationRowOf[j];
            if (!robustRowUsed(s_.sigma[at(i)], s_.preAnalysis)) continue;
            const float r = std::max(qvv(j), 1e-15f) / sigma2(i);
            const float t = k_ * std::sqrt(r);
            const float t2 = t * t;
            float p = 0.5f;
            int status = 0;
            NORMCDF(t, p, status);
            const double phi = std::exp(-0.5 * static_cast<double>(t2)) * kInvSqrt2Pi;
            // The expected value of min(z^2, t^2) for a standard normal z: about 0.52 for t = 1
            // (k_ = 2, r = 0.25), close to 1 for large t, where clipping is rare.
            const double term = static_cast<double>(t2) + (1.0 - static_cast<double>(t2)) * (2.0 * p - 1.0) -
                                2.0 * static_cast<double>(t) * phi;
            E += static_cast<float>(term);
            if (candidate[at(j)] != 0) {
                // A clipped row enters m0Squared with k^2 r in place of v^2 / sigma^2, the value
                // for a residual of exactly k sqrt(q_vv).
                S2 += r;
            } else {
                const float v = oc_.residual[i];
                S1 += v * v / sigma2(i);
            }
        }
        out_.E = E;
        out_.S1 = S1;
        out_.S2 = S2;
        if (clipped_) {
            float largest = 0.0f;
            for (int k = 1; k <= s_.u; ++k) {
                const float x = x_[at(k)];
                // Only now may x0_ be overwritten: recomputeSolution() builds on the plain
                // solution until the rounds are over.
                x0_[at(k)] = x;
                packedEntry(s_.matrix, borderPosition(k)) = x;
                if (k <= s_.coordinateUnknowns) largest = std::max(largest, std::fabs(x));
            }
            res_.maxCoordCorr = largest;
        }
        const float mean = E / static_cast<float>(n_);
        if (s_.preAnalysis) {
            out_.m0PreValid = mean > 0.0f;
            out_.m0Pre = out_.m0PreValid ? std::sqrt(1.0f / (mean + 1e-12f)) : 0.0f;
        } else {
            // The mean expectation makes up for the squares cut off by clipping. Rejected unknowns
            // use up no redundancy: n = 20, u = 8 and one rejected leave 13.
            out_.m0Squared = (S1 + k_ * k_ * S2) / (mean * static_cast<float>(n_ - s_.u + s_.rejected) + 1e-12f);
        }
    }

    const RobustSystem& s_;
    const MisclosureStatistics& mis_;
    ObservationAdjustmentColumns& oc_;
    // The first scan reads x_ before recomputeSolution() has written it, so it has to hold the
    // plain solution on entry.
    std::vector<float>& x_;
    std::vector<float>& x0_;
    JobResultCells& res_;
    const float k_;
    const int n_;
    RobustOutcome out_;
    std::unordered_map<int, std::vector<float>> effects_;
    float vR_ = 0.0f;
    int g_ = 0;
    int tie_ = 1;
    bool F_ = false;
    bool clipped_ = false;
    bool stop_ = false;
};

}  // namespace

void MisclosureStatistics::observe(int i, int j, float l, float sigma) {
    const float al = std::fabs(l);
    // For sigma = 0 each nonzero l counts, and the addend below keeps its ratio finite. Of equal
    // ratios the first row is kept.
    if (!(al > 500.0f * sigma)) return;
    ++count;
    const float ratio = al / (sigma + 1e-12f);
    if (ratio > largestRatio) {
        largestRatio = ratio;
        obsRow = i;
        eqRow = j;
    }
}

RobustOutcome robustClipping(const RobustSystem& system, MisclosureStatistics misclosures,
                             ObservationAdjustmentColumns& oc, UnknownTable& unknowns, JobResultCells& results) {
    return RobustBlock(system, misclosures, oc, unknowns, results).run();
}

float robustPreAnalysisEfficiency(float k) {
    // A normally distributed residual practically never reaches such a limit, so nothing is lost
    // by clipping.
    if (k >= 8.0f) return 1.0f;
    float p = 0.5f;
    int status = 0;
    NORMCDF(k, p, status);
    float integral = 0.0f;
    NORMINTEG(k, integral);
    const float product = 2.0f * k * integral;
    return static_cast<float>(1.0 / ((2.0 * p - 1.0) + static_cast<double>(product) * kInvSqrt2Pi));
}

void robustFinalWeights(const RobustSystem& system, bool clipped, ObservationAdjustmentColumns& oc,
                        ObservationEquations& equations, UnknownTable& unknowns, JobResultCells& results,
                        float delta0) {
    const int n = system.rows;
    const int u = system.u;
    if (system.preAnalysis) {
        const float c = robustPreAnalysisEfficiency(system.k);
        results.robustEfficiency = c;
        for (int k = 1; k <= u; ++k)
            for (int j = 1; j <= k; ++j) packedEntry(system.matrix, unknownPosition(j, k)) *= c;
        // The squared sigmas grow by the same c as the cofactors, so q_vv scales with them and the
        // redundancy numbers stay as they were.
        const float root = std::sqrt(c);
        for (int j = 1; j <= n; ++j) {
            const int i = oc.observationRowOf[j];
            const float sigma = system.sigma[at(i)];
            if (!robustRowUsed(sigma, true)) continue;
            oc.sigmaWork[i] = sigma * root;
            oc.qvvCopy[j] = oc.sigmaWork[i] * oc.sigmaWork[i];
        }
    } else if (clipped) {
        for (int c = 1; c <= oc.candCount; ++c) {
            const int i = oc.candObsRow[c];
            const int j = oc.candEqRow[c];
            const float s = std::sqrt(std::max(oc.rowCofactor[j], 1e-15f));
            // A residual of four times the limit k s doubles sigma and cuts the weight to a
            // quarter. Only candidates are written; the loop below reads sigmaWork of every used
            // row, so the others must hold their values beforehand.
            oc.sigmaWork[i] = system.sigma[at(i)] * std::sqrt(std::fabs(oc.residual[i]) / (system.k * s));
        }
        // accumulateRow adds to the block, so the cofactors of the pass have to be cleared first.
        for (int k = 1; k <= u; ++k)
            for (int j = 1; j <= k; ++j) packedEntry(system.matrix, unknownPosition(j, k)) = 0.0f;
        for (int j = 1; j <= n; ++j) {
            const int i = oc.observationRowOf[j];
            if (!robustRowUsed(system.sigma[at(i)], false)) continue;
            const float sw = oc.sigmaWork[i];
            const std::size_t b = at(equationEntry(j, 1, PlanSlotsPerRow));
            // pi a'a into the unknown block; with l = 0 the border and
            // position 1 keep their values.
            plan::accumulateRow(system.matrix, &equations.eqIndex[b], &equations.eqCoefCopy[b],
                                1.0f / (sw * sw + 1e-12f), 0.0);
            oc.qvvCopy[j] = sw * sw;
        }
        SWEEPNORM(system.matrix, u, normalMatrixLength(u), unknowns.pivotDone, unknowns.pivotLimit, -1);
    } else {
        return;
    }
    // CALCRELOBS copies eqCoef over eqCoefCopy, so the coefficients go back into eqCoef first;
    // otherwise they would be overwritten. The + 1 skips entry 0 of the 1-based arrays.
    const std::int64_t entries = static_cast<std::int64_t>(n) * PlanSlotsPerRow;
    std::copy(equations.eqCoefCopy.begin() + 1, equations.eqCoefCopy.begin() + 1 + entries,
              equations.eqCoef.begin() + 1);
    // qvvCopy goes in as sigmaWork^2, in the role of q_ll, and comes back as q_vv; rowCofactor
    // keeps the values of the pass.
    CALCRELOBS(equations.eqIndex, equations.eqCoef, equations.eqCoefCopy, n, oc.qvvCopy, system.matrix,
               oc.detectFactor, oc.lineEffect, delta0);
}

void writeRobustEfficiency(float efficiency) {
    const std::string_view caption = listingTexts().line(165).view().substr(0, 42);
    for (const std::string& r :
         fmt::writeRecords(fmt::formatCache("(/2X,A42,2X,F10.7)"), std::vector<fmt::Value>{caption, efficiency}))
        units::writeRecord(unitNumbers().listing, r);
}

}  // namespace zelo
