// The effects of undetected errors of a block of equation rows on chosen
// unknowns: Delta_v = sum over a row's slots, in slot order, of
// Q(v, j_m) e_m with e_m = |f| a_m. The cofactor columns Q(v, j) of every
// unknown j the block's rows name are gathered once per block, each packed
// column of Q read once, so that rows read Q contiguously.
#pragma once

#include <span>
#include <vector>

namespace zelo {

class EffectBlock {
public:
    // targets: the unknowns v whose effects are wanted, ascending.
    EffectBlock(std::span<const float> matrix, std::span<const int> eqIndex, std::span<const float> eqCoefCopy,
                std::span<const float> detectFactor, std::span<const int> rowFlag, std::vector<int> targets);

    // Gathers the columns of rows first..last (rows with an odd rowFlag skipped).
    void gather(int first, int last);
    // The effects of row i (gathered, not skipped) on the targets, in their
    // order.
    void effects(int i, std::vector<float>& delta) const;
    const std::vector<int>& targets() const { return targets_; }

private:
    std::span<const float> matrix_;
    std::span<const int> eqIndex_;
    std::span<const float> eqCoefCopy_;
    std::span<const float> detectFactor_;
    std::span<const int> rowFlag_;
    std::vector<int> targets_;
    std::vector<int> unknowns_;  // the unknowns the block's rows name, ascending
    std::vector<float> column_;  // per gathered unknown j: Q(v, j) for the targets v
};

// Rows gathered together by the effect routines.
inline constexpr int kEffectBlockRows = 32;

}  // namespace zelo
