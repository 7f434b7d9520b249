// The height adjustment of a job: the preparation of the height
// observations (PREPALTI), the least-squares adjustment of the heights and
// of the GPS height-session parameters in passes with robust clipping
// (ADJALTI), the reliability numbers of its five-slot equation rows
// (CALCRELVAR) and the relative height precision of the pairs of cards 55
// and 65.
//
// Units: heights and coordinates in 0.1 mm (PointTable), inside the
// equations mm and cc; session rotations in 1e-5 gon, scales as factors.
#pragma once

#include <array>
#include <span>

#include "adjust/adjustment_tables.h"
#include "input/reader_tables.h"

namespace zelo {

// Unknown index -> packed cofactor of the height unknowns with five slots.
inline constexpr int kAltiSlots = AltiSlotsPerRow;

// The list-B position of each point row: the first entry of list B(1..nH)
// that holds the row, 0 when the height is fixed (as a forward search of
// the list finds it).
class HeightPositions {
public:
    void build(std::span<const int> listB, int nH, int pointRows);
    int operator()(int row) const {
        return row >= 1 && row < static_cast<int>(position_.size()) ? position_[row] : 0;
    }

private:
    Column<int> position_;
};

// Whether the target key names an inaccessible point: character p of the
// key is '7', '8' or '9' (p the point-name format, 8 or 12) and either p is
// 8 or character 11 is '.'.
bool isInaccessiblePoint(const Text<14>& key, int nameFormat);

// PREPALTI (prepare the heights): turns the height observations into what
// the adjustment consumes, builds the processing list, counts observations
// and unknowns, prepares the session values and the listing's work area.
// skipFlag is set to -1 when there is nothing to adjust.
void PREPALTI(const ReaderTables& job, const AdjustmentTables& adjustment, int& skipFlag);

// ADJALTI (adjust the heights): passes until the stop test, robust
// clipping, final results, the relative height precision of the card-55
// and card-65 pairs. matrix is the job's packed normal matrix (position 1 at
// element 0), of at least (u+1)(u+2)/2 elements.
void ADJALTI(const ReaderTables& job, const AdjustmentTables& adjustment, std::span<float> matrix);

// CALCRELVAR (reliability of the height rows): for equation rows 1..n (five
// slots each, 1-based entries of eqIndex and eqCoef) and the cofactors Q
// that SWEEPNORM left in matrix: rowCofactor q_ll -> q_vv = q_ll - aQa',
// detectFactor = delta0/sqrt(q_vv) or -1000/sqrt(q_ll) for an uncontrolled
// row, lineEffect = |effect on the height difference| / q_ll (1e17 for
// q_ll = 0). eqCoef is not changed. n <= 0 does nothing.
void CALCRELVAR(std::span<const int> eqIndex, std::span<const float> eqCoef, int n, std::span<float> rowCofactor,
                std::span<const float> matrix, std::span<float> detectFactor, std::span<float> lineEffect,
                float delta0);

// The polar angle (radians, 0 to 2 pi) of the vector (dy, dh) about a
// height session's reference point.
double sessionPolarAngle(double dy, double dh);

// GETQXXH: out[k] = Q(p, indices[k]), 0 where the index is 0.
void GETQXXH(std::span<const float> matrix, int p, const std::array<int, kAltiSlots>& indices,
             std::array<float, kAltiSlots>& out);

}  // namespace zelo
