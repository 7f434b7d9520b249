// Small hand-built least-squares systems for the robust block: rows of a
// few unknowns with their reduced observations and sigmas, accumulated,
// swept and given their reliability numbers as a pass of the planimetric
// adjustment leaves them.
#pragma once

#include <utility>
#include <vector>

#include "adjust/adjustment_tables.h"
#include "adjust/normal_kernels.h"
#include "adjust/normal_matrix.h"
#include "adjust/plan_adjustment.h"
#include "adjust/reliability.h"
#include "adjust/robust_clipping.h"
#include "common/run_state.h"

namespace zelo::testing {

// Calls go in a fixed order: row() for each observation, then solve(), then robust(), which works
// on the solution, cofactors and coefficient copy that solve() leaves. Rows and unknowns count
// from 1.
struct RobustTestSystem {
    int u = 0;
    ObservationEquations equations;
    ObservationAdjustmentColumns oc;
    UnknownTable unknowns;
    JobResultCells results;
    std::vector<float> matrix;
    // Entry 0 is a filler, so that sigma[j] belongs to row j.
    std::vector<float> sigma{0.0f};
    MisclosureStatistics misclosures;
    int rows = 0;

    explicit RobustTestSystem(int unknownCount) : u(unknownCount) {
        // The limits have to be set first, because the three allocations take their sizes from
        // them.
        capacityLimits().set();
        equations.allocate(capacityLimits());
        oc.allocate(capacityLimits());
        unknowns.allocate(capacityLimits());
    }

    // A row: (unknown, coefficient) pairs, reduced observation l, sigma.
    int row(const std::vector<std::pair<int, float>>& coefs, float l, float s) {
        const int j = ++rows;
        // Start of the row's block of PlanSlotsPerRow slots. coefs must not hold more pairs than
        // that, or they would run into the next row. Slots left at index 0 count as empty.
        const std::size_t b = static_cast<std::size_t>(equationEntry(j, 1, PlanSlotsPerRow));
        for (std::size_t q = 0; q < coefs.size(); ++q) {
            equations.eqIndex[b + q] = coefs[q].first;
            equations.eqCoef[b + q] = coefs[q].second;
        }
        sigma.push_back(s);
        // Observation and equation rows get the same number, so tests can use either one.
        oc.observationRowOf[j] = j;
        oc.equationRowOf[j] = j;
        oc.reducedObs[j] = l;
        oc.equationTerm[j] = l;
        oc.sigmaWork[j] = s;
        // Starts as the cofactor of the observation, s^2; solve() turns it into the cofactor of
        // the residual.
        oc.rowCofactor[j] = s * s;
        misclosures.observe(j, j, l, s);
        return j;
    }

    // Accumulates, sweeps and computes the reliability numbers.
    void solve(float delta0 = 4.14f) {
        matrix.assign(static_cast<std::size_t>(normalMatrixLength(u)), 0.0f);
        for (int j = 1; j <= rows; ++j) {
            const std::size_t b = static_cast<std::size_t>(equationEntry(j, 1, PlanSlotsPerRow));
            // The 1e-12 keeps a sigma of 0 from dividing by zero and gives such a row the weight
            // 1e12; at sigma 1 it has no effect in single precision.
            plan::accumulateRow(matrix, &equations.eqIndex[b], &equations.eqCoef[b],
                                1.0f / (sigma[static_cast<std::size_t>(j)] * sigma[static_cast<std::size_t>(j)] + 1e-12f),
                                oc.reducedObs[j]);
        }
        SWEEPNORM(matrix, u, normalMatrixLength(u), unknowns.pivotDone, unknowns.pivotLimit, -1);
        for (int k = 1; k <= u; ++k) {
            const float x = packedValue(matrix, borderPosition(k));
            unknowns.passSolution[static_cast<std::size_t>(k)] = x;
            unknowns.passSolutionCopy[static_cast<std::size_t>(k)] = x;
        }
        // Has to follow the sweep, since it needs the cofactors in the swept matrix. row() fills
        // eqCoef only, so the eqCoefCopy that robust() and misfit() read is not ready before this
        // call.
        CALCRELOBS(equations.eqIndex, equations.eqCoef, equations.eqCoefCopy, rows, oc.rowCofactor, matrix,
                   oc.detectFactor, oc.lineEffect, delta0);
    }

    RobustSystem system(float k, bool preAnalysis = false) {
        return RobustSystem{matrix, u, u, rows, equations.eqIndex, equations.eqCoefCopy, sigma, k, preAnalysis};
    }
    RobustOutcome robust(float k, bool preAnalysis = false) {
        return robustClipping(system(k, preAnalysis), misclosures, oc, unknowns, results);
    }

    // a_j x - equationTerm of row j with the current clipped solution.
    float misfit(int j) const {
        // For a row that is not clipped, equationTerm is the reduced observation and the result is
        // its plain residual. For a clipped row it is plus or minus the limit times the root of
        // the cofactor.
        const std::size_t b = static_cast<std::size_t>(equationEntry(j, 1, PlanSlotsPerRow));
        float s = 0.0f;
        for (std::size_t q = 0; q < PlanSlotsPerRow; ++q)
            if (equations.eqIndex[b + q] != 0)
                s += equations.eqCoefCopy[b + q] *
                     unknowns.passSolutionCopy[static_cast<std::size_t>(equations.eqIndex[b + q])];
        return s - oc.equationTerm[j];
    }
    // Observation rows in the order of the candidate list, which the tests compare as well.
    std::vector<int> candidates() const {
        std::vector<int> c;
        for (int m = 1; m <= oc.candCount; ++m) c.push_back(oc.candObsRow[m]);
        return c;
    }
};

}  // namespace zelo::testing
