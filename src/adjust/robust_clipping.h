// Robust estimation of the positions: a Huber-type estimator realised by
// modifying the observations. After the plain solution of a pass, the
// observations whose standardised residuals exceed the robust limit k are
// clipped one round at a time (ties of the same integer part of 100 w
// together), each clip term found by sweeps that bring the residual of every
// kept candidate to the clip threshold; then the variance factor of the
// clipped estimator. The final pass of a robust adjustment derives the
// a-posteriori weights of the clipped observations and rebuilds the
// cofactor matrix with them; a robust pre-analysis scales the cofactors by
// the efficiency of the estimator.
#pragma once

#include <span>

#include "adjust/adjustment_tables.h"

namespace zelo {

// The misclosure statistics a pass gathers while it builds its equations
// with robust estimation on: the observations whose |reducedObs| exceeds
// 500 sigma, and the one with the largest |reducedObs| / sigma among them.
struct MisclosureStatistics {
    int count = 0;
    float largestRatio = 0.0f;
    int obsRow = 0;
    int eqRow = 0;

    void reset() { *this = MisclosureStatistics{}; }
    // Observation row i gave equation row j with reduced observation l and
    // a-priori sigma.
    void observe(int i, int j, float l, float sigma);
};

// The solved system of one pass as the robust block reads it. Equation row
// j (1..rows) belongs to observation row observationRowOf[j]; its q_vv is
// in rowCofactor, its coefficients in eqCoefCopy.
struct RobustSystem {
    std::span<float> matrix;  // the swept normal matrix, position 1 at element 0
    int u = 0;
    int coordinateUnknowns = 0;  // 2 n_pts
    int rows = 0;                // n: the equation rows of the pass
    std::span<const int> eqIndex;
    std::span<const float> eqCoefCopy;
    std::span<const float> sigma;  // aprioriSigma by observation row
    float k = 2.5f;                // robust limit
    bool preAnalysis = false;
    int rejected = 0;  // unknowns the sweep rejected: no unknowns of the redundancy
};

// What the robust block of a pass leaves besides the tables.
struct RobustOutcome {
    float clipThreshold = 0.0f;  // vR at the end of the block
    bool clipped = false;        // the solution was modified by clipping
    bool ran = false;            // false for a pass without observations (n <= 0)
    float E = 0.0f;              // sum of the expected clipped squares
    float S1 = 0.0f;             // sum of the squared standardised residuals of the rows not clipped
    float S2 = 0.0f;             // sum of the redundancy numbers of the clipped rows
    float m0Squared = 0.0f;      // variance factor squared (not in a pre-analysis)
    float m0Pre = 0.0f;          // pre-analysis: sqrt(1 / (E/n)), 0 when E/n is not positive
    bool m0PreValid = false;
    // The message left pending (1110, 1112), 0 for none; the block sets
    // adjStatus to -1 when it leaves one.
    int pendingNumber = 0;
    int pendingContext = 0;
    int rounds = 0;    // rounds made, the last one finding no candidate
    int released = 0;  // candidates released by the drop test
};

// The robust block of a pass: from the plain solution x0 in passSolution,
// clips candidates in rounds and leaves the clipped solution in
// passSolutionCopy (and, when it clipped, in passSolution and the border of
// the matrix, with maxCoordCorr of the results). Writes residual,
// robustTerm, lastW, equationTerm of the observations it reaches, qvvCopy
// of every row and the candidate list. robustTerm and lastW of every
// observation row of the pass are cleared by the caller beforehand.
// Sets robustEfficiency to 1 and adjStatus to 0, or -1 when a message is
// left pending. Shows progress text 310 at the start and 309 each round.
RobustOutcome robustClipping(const RobustSystem& system, MisclosureStatistics misclosures,
                             ObservationAdjustmentColumns& oc, UnknownTable& unknowns, JobResultCells& results);

// The efficiency 1 / ((2 Phi(k) - 1) + 2k I(k) / sqrt(2 pi)) of the
// robust estimator with limit k; 1 for k >= 8.
float robustPreAnalysisEfficiency(float k);

// The final weights of a robust adjustment (clipped: the last pass
// clipped observations; else a pre-analysis). Pre-analysis: the unknown
// block of the matrix is scaled by the efficiency c, sigmaWork := sigma sqrt(c)
// and qvvCopy := sigmaWork^2 for every row. Clipped: sigmaWork of every
// candidate := sigma sqrt(|residual| / (k sqrt(q_vv))), the unknown block
// rebuilt with the weights 1/(sigmaWork^2 + 1e-12) of every row (border
// untouched) and swept again; qvvCopy := sigmaWork^2. In both cases the
// reliability numbers are then computed again on qvvCopy.
void robustFinalWeights(const RobustSystem& system, bool clipped, ObservationAdjustmentColumns& oc,
                        ObservationEquations& equations, UnknownTable& unknowns, JobResultCells& results,
                        float delta0);

// The record of the robust pre-analysis efficiency after the cofactor
// dump: an empty line, then the caption of listing-text line 165 and the
// efficiency, "(/2X,A42,2X,F10.7)".
void writeRobustEfficiency(float efficiency);

// The equation row enters the robust estimation: a-priori sigma >= 0,
// > 0 in a pre-analysis.
inline bool robustRowUsed(float sigma, bool preAnalysis) { return preAnalysis ? sigma > 0.0f : sigma >= 0.0f; }

}  // namespace zelo
