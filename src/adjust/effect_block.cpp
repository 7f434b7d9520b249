/*
 * Works out how far an undetected error in one equation row would shift a chosen list of unknowns.
 * gather copies the cofactors between the targets and the unknowns named by a range of rows into
 * one dense table, and effects sums the scaled columns of a single row from it. The table holds
 * one range at a time, so effects has to follow the gather whose range includes its row. The input
 * arrays are held as spans and must outlive the object.
 */
#include "adjust/effect_block.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "adjust/adjustment_tables.h"
#include "adjust/normal_matrix.h"

namespace zelo {

namespace {
std::size_t at(int i) { return static_cast<std::size_t>(i); }
std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }
}  // namespace

EffectBlock::EffectBlock(std::span<const float> matrix, std::span<const int> eqIndex,
                         std::span<const float> eqCoefCopy, std::span<const float> detectFactor,
                         std::span<const int> rowFlag, std::vector<int> targets)
    : matrix_(matrix), eqIndex_(eqIndex), eqCoefCopy_(eqCoefCopy), detectFactor_(detectFactor), rowFlag_(rowFlag),
      targets_(std::move(targets)) {}

void EffectBlock::gather(int first, int last) {
    unknowns_.clear();
    for (int i = first; i <= last; ++i) {
        if ((rowFlag_[at(i)] & 1) != 0) continue;
        const std::int64_t b = equationEntry(i, 1, PlanSlotsPerRow);
        for (int s = 0; s < PlanSlotsPerRow; ++s) {
            const int j = eqIndex_[at(b + s)];
            if (j != 0) unknowns_.push_back(j);
        }
    }
    // Sorted and without duplicates, so that an unknown shared by several rows gets one column and
    // effects can find it by binary search.
    std::sort(unknowns_.begin(), unknowns_.end());
    unknowns_.erase(std::unique(unknowns_.begin(), unknowns_.end()), unknowns_.end());
    const std::size_t n = targets_.size();
    column_.assign(unknowns_.size() * n, 0.0f);
    const float* q = matrix_.data();
    // Q(v, j) for v <= j: column j of the packed store, element (v, j) at
    // entry j(j+1)/2 + v.
    for (std::size_t d = 0; d < unknowns_.size(); ++d) {
        const std::int64_t j = unknowns_[d];
        const float* colJ = q + j * (j + 1) / 2;
        float* out = &column_[d * n];
        // The symmetric matrix is split at the diagonal: v <= j is read here, v > j in the last
        // loop, and each cell is filled once. With targets 1, 2, 3 and j = 2, entries 4 and 5 come
        // from column 2 here and Q(2, 3), entry 8, from column 3 later.
        for (std::size_t t = 0; t < n && targets_[t] <= j; ++t) out[t] = colJ[targets_[t]];
        // A rejected unknown counts as fixed: its diagonal moves nothing.
        const auto self = std::lower_bound(targets_.begin(), targets_.end(), static_cast<int>(j));
        if (self != targets_.end() && *self == j && out[static_cast<std::size_t>(self - targets_.begin())] >= kRejectedDiagonal)
            out[static_cast<std::size_t>(self - targets_.begin())] = 0.0f;
    }
    // Q(v, j) for v > j: element (j, v) of column v; each column read once.
    for (std::size_t t = 0; t < n; ++t) {
        const std::int64_t v = targets_[t];
        const float* colV = q + v * (v + 1) / 2;
        for (std::size_t d = 0; d < unknowns_.size() && unknowns_[d] < v; ++d) column_[d * n + t] = colV[unknowns_[d]];
    }
}

void EffectBlock::effects(int i, std::vector<float>& delta) const {
    const std::int64_t b = equationEntry(i, 1, PlanSlotsPerRow);
    const float f = std::fabs(detectFactor_[at(i)]);
    const std::size_t n = targets_.size();
    float* out = delta.data();
    std::fill(out, out + n, 0.0f);
    // Slot by slot: each Delta_v still sums its products in slot order.
    for (int s = 0; s < PlanSlotsPerRow; ++s) {
        const int j = eqIndex_[at(b + s)];
        if (j == 0) continue;
        // The search has no test for a miss: it relies on gather having listed this row's
        // unknowns.
        const auto d =
            static_cast<std::size_t>(std::lower_bound(unknowns_.begin(), unknowns_.end(), j) - unknowns_.begin());
        const float* col = &column_[d * n];
        const float e = f * eqCoefCopy_[at(b + s)];
        for (std::size_t k = 0; k < n; ++k) out[k] += col[k] * e;
    }
}

}  // namespace zelo
