/*
 * Derives, for each equation row of a solved adjustment, how well its observation is checked by
 * the others, from the row's coefficients a and the swept cofactor matrix Q. Subtracting a Q a'
 * from q_ll leaves q_vv, from which the detectability factor follows. The row cofactors are
 * replaced in place, so a second call needs q_ll loaded afresh.
 */
#include "adjust/reliability.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "adjust/adjustment_tables.h"
#include "adjust/normal_matrix.h"

namespace zelo {

namespace {

// The cofactor diagonal the sweep leaves for a rejected unknown.
constexpr float kRejectedCofactor = 1e15f;

// A cofactor of the swept matrix; an unknown the sweep rejected keeps its
// approximate value and counts as fixed, so its diagonal marker counts 0.
float cofactor(std::span<const float> matrix, int j, int k) {
    const float q = packedValue(matrix, unknownPosition(j, k));
    return j == k && q >= kRejectedCofactor ? 0.0f : q;
}

}  // namespace

void CALCRELOBS(std::span<const int> eqIndex, std::span<const float> eqCoef, std::span<float> eqCoefCopy, int n,
                std::span<float> rowCofactor, std::span<const float> matrix, std::span<float> detectFactor,
                std::span<float> lineEffect, float delta0) {
    for (int row = 1; row <= n; ++row) {
        const std::size_t base = static_cast<std::size_t>(equationEntry(row, 1, PlanSlotsPerRow));
        std::array<int, PlanSlotsPerRow> idx{};
        std::array<float, PlanSlotsPerRow> c{};
        for (std::size_t s = 0; s < PlanSlotsPerRow; ++s) {
            idx[s] = eqIndex[base + s];
            c[s] = eqCoef[base + s];
            eqCoefCopy[base + s] = c[s];
        }
        // The point with the lower unknown numbers first.
        if ((idx[2] > 0 && idx[2] < idx[0]) || (idx[3] > 0 && idx[3] < idx[1])) {
            // Only the local copies are swapped; eqCoefCopy was filled before and keeps the slot
            // order. The swap turns the signs of w1 and w2, which are squared below.
            std::swap(idx[0], idx[2]);
            std::swap(idx[1], idx[3]);
            std::swap(c[0], c[2]);
            std::swap(c[1], c[3]);
        }
        // Q is symmetric, so the diagonal terms count once and each pair p < q is doubled at the
        // end.
        float squares = 0.0f;
        float products = 0.0f;
        for (std::size_t p = 0; p < PlanSlotsPerRow; ++p) {
            if (idx[p] == 0) continue;
            squares += c[p] * c[p] * cofactor(matrix, idx[p], idx[p]);
            for (std::size_t q = p + 1; q < PlanSlotsPerRow; ++q)
                if (idx[q] != 0) products += c[p] * c[q] * cofactor(matrix, idx[p], idx[q]);
        }
        const float l = squares + 2.0f * products;
        // (Q a') at unknown s.
        auto qa = [&](int s) {
            if (s == 0) return 0.0f;
            float sum = 0.0f;
            for (std::size_t q = 0; q < PlanSlotsPerRow; ++q)
                if (idx[q] != 0) sum += cofactor(matrix, s, idx[q]) * c[q];
            return sum;
        };
        const float w1 = qa(idx[2]) - qa(idx[0]);
        const float w2 = qa(idx[3]) - qa(idx[1]);
        const std::size_t r = static_cast<std::size_t>(row);
        const float qll = rowCofactor[r];
        lineEffect[r] = qll == 0.0f ? 1e17f : std::sqrt(w1 * w1 + w2 * w2) / qll;
        const float qvv = qll - l;
        rowCofactor[r] = qvv;
        const float s = qvv > 0.0f ? std::sqrt(qvv) : 1e-12f;
        const float rootQll = std::sqrt(qll);
        // The branches meet in magnitude: at s = 0.001 delta0 rootQll, delta0 / s equals 1000 /
        // rootQll, and the minus sign marks the row as uncontrolled. For q_ll = 0 the test is
        // false, since s is positive, so nothing is divided by zero.
        detectFactor[r] = rootQll * 0.001f * delta0 > s ? -1000.0f / rootQll : delta0 / s;
    }
}

}  // namespace zelo
