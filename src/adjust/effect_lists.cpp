/*
 * Finds, for each point or height unknown, the equation row whose undetected error would move it
 * most, and writes these maxima to the graphics file. The planimetric part goes through
 * planEffects, which feeds blocks of rows to EffectBlock and can run a second pass that needs the
 * bearings left by the first. The altimetric part blocks over the unknowns instead and expands its
 * share of the packed inverse itself. Both read the cofactors from the normal-matrix store at a
 * given start, so the store has to hold the inverse when they are called.
 */
#include "adjust/effect_lists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "adjust/effect_block.h"
#include "adjust/normal_matrix.h"
#include "adjust/relative_precision.h"
#include "common/console.h"
#include "common/text_messages.h"
#include "input/control_parameters.h"
#include "input/parameter_counts.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

void writeGraphicsEnd(int unit) { units::writeRecord(unit, fmt::writeRecord("(56X,'ENDE')", {})); }

namespace {

constexpr float kRho = 63.661976f;        // 200/pi
constexpr float kRadians = 0.015707964f;  // pi/200

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

// The result arrays are indexed by point from 1, while delta counts from 0. A point keeps row
// number 0 when no row moves it at all.
void planEffects(const PlanEffectInputs& in, int passes, NewPointResults& out,
                 const std::function<void(int, int)>& progress) {
    std::fill(out.na.begin(), out.na.end(), 0.0f);
    std::fill(out.nb.begin(), out.nb.end(), 0.0f);
    std::fill(out.azimuthN.begin(), out.azimuthN.end(), 0.0f);
    std::fill(out.nrA.begin(), out.nrA.end(), 0);
    std::fill(out.nrB.begin(), out.nrB.end(), 0);
    const int np = in.points;
    if (np < 1) {
        // Without points there is nothing to compute, but the progress calls are still made for
        // each pass and row, as in the normal course.
        for (int pass = 1; pass <= passes; ++pass)
            for (int i = 1; i <= in.rows; ++i)
                if (progress) progress(pass, i);
        return;
    }
    // Point p owns the unknowns 2p-1 and 2p. They are listed in ascending order because
    // EffectBlock stops its scans and searches by that order.
    std::vector<int> coordinates(at(2 * np));
    for (int k = 1; k <= 2 * np; ++k) coordinates[at(k - 1)] = k;
    EffectBlock block(in.matrix, in.eqIndex, in.eqCoefCopy, in.detectFactor, in.rowFlag, std::move(coordinates));
    std::vector<float> delta(at(2 * np), 0.0f);
    for (int pass = 1; pass <= passes; ++pass) {
        // Rows go in blocks of 32: 70 rows give 1 to 32, 33 to 64 and 65 to 70. The table in the
        // block is refilled for each of them, again in the second pass.
        for (int first = 1; first <= in.rows; first += kEffectBlockRows) {
            const int last = std::min(in.rows, first + kEffectBlockRows - 1);
            block.gather(first, last);
            for (int i = first; i <= last; ++i) {
                if (progress) progress(pass, i);
                if ((in.rowFlag[at(i)] & 1) != 0) continue;
                block.effects(i, delta);
                const int r = in.detectFactor[at(i)] < 0.0f ? -i : i;
                for (int p = 1; p <= np; ++p) {
                    // For p = 3 the unknowns are 5 and 6, found at delta[4] and delta[5].
                    const float dy = delta[at(2 * p - 2)];
                    const float dx = delta[at(2 * p - 1)];
                    const float l = std::sqrt(dy * dy + dx * dx);
                    // The bearing only where it can matter: |l sin| never
                    // exceeds l.
                    if (pass == 1) {
                        if (l > out.na[at(p)]) {
                            out.na[at(p)] = l;
                            out.azimuthN[at(p)] = displacementBearing(dy, dx, kRho);
                            out.nrA[at(p)] = r;
                        }
                    } else if (l > out.nb[at(p)]) {
                        const float theta = displacementBearing(dy, dx, kRho);
                        // The part of the displacement across the bearing of the first pass, which
                        // is final by now because the passes are not interleaved. The angles are
                        // in gon: l = 10 at 50 gon from that bearing gives 10 sin(45 degrees) =
                        // 7.07.
                        const float s = std::fabs(l * std::sin((theta - out.azimuthN[at(p)]) * kRadians));
                        if (s > out.nb[at(p)]) {
                            out.nb[at(p)] = s;
                            out.nrB[at(p)] = r;
                        }
                    }
                }
            }
        }
    }
}

void WREFFPLAN(const ReaderTables& job, const AdjustmentTables& adjustment, NormalMatrixStore& matrix,
               int startIndex) {
    const ControlParameters& cp = controlParameters();
    const JobResultCells& res = adjustment.results;
    const ObservationAdjustmentColumns& oc = adjustment.observationColumns;
    const ObservationEquations& eq = adjustment.equations;
    NewPointResults& out = adjustment.newPoints;
    // Limited by the capacity of the result table, since planEffects and the output loop index it
    // up to np.
    const int np = std::min(parameterCounts().pointCount, out.capacity());
    const PlanEffectInputs in{
        std::span<const float>(matrix.base() + startIndex, static_cast<std::size_t>(normalMatrixLength(res.planUnknowns))),
        eq.eqIndex,
        eq.eqCoefCopy,
        oc.detectFactor,
        oc.rowFlag,
        res.planObservations,
        np};
    const UnitNumbers& u = unitNumbers();
    const bool shown = u.log == 0 || u.log == u.screen;
    bool first = true;
    const auto progress = [&](int pass, int row) {
        if (!shown) return;
        MSGTXT(301, first ? 0 : 1, fmt::writeRecord("(I1)", {pass}), fmt::writeRecord("(I5)", {row}));
        first = false;
    };
    // The second pass, and with it nb and nrB, is run for reliability mode 2; otherwise they stay
    // at the zeros set on entry.
    planEffects(in, cp.ReliabilityMode == 2 ? 2 : 1, out, progress);
    const int g = cp.GraphicsSwitch;
    if (g != 1 && g != 3) return;
    const fmt::Format& record = fmt::formatCache("(2X,I8,2F10.1,F10.4,8X,A14)");
    for (int p = 1; p <= np; ++p) {
        // A negative row number marks an uncontrolled row, whose effect has no usable size. The
        // value -999 replaces it in the result table itself, not just in the record, and this
        // happens after the graphics switch was tested.
        if (out.nrA[at(p)] < 0) out.na[at(p)] = -999.0f;
        if (out.nrB[at(p)] < 0) out.nb[at(p)] = -999.0f;
        const int row = job.lists.listA[at(p)];
        const std::array<fmt::Value, 5> values{row, out.na[at(p)], out.nb[at(p)], out.azimuthN[at(p)],
                                               job.points.key(row).view()};
        units::writeRecord(u.graphics, fmt::writeRecord(record, values));
    }
    writeGraphicsEnd(u.graphics);
}

void WREFFALTI(const ReaderTables& job, const AdjustmentTables& adjustment, NormalMatrixStore& matrix,
               int startIndex) {
    const ControlParameters& cp = controlParameters();
    const AltimetricWorkArea& work = adjustment.altimetric.work;
    const ObservationAdjustmentColumns& oc = adjustment.observationColumns;
    const ObservationEquations& eq = adjustment.equations;
    UnknownTable& un = adjustment.unknowns;
    const int nH = cp.HeightUnknownCount;
    const int n = work.n;
    const int planRows = adjustment.results.planObservations;
    const std::size_t start = static_cast<std::size_t>(startIndex < 1 ? 1 : startIndex);
    const std::size_t size = static_cast<std::size_t>(normalMatrixLength(work.u));
    // The store is enlarged before the span is taken, because a resize may move the elements and
    // leave an earlier span dangling.
    if (matrix.elements.size() < start + size) matrix.elements.resize(start + size, 0.0f);
    const std::span<const float> q(matrix.elements.data() + start, size);

    for (int k = 1; k <= nH; ++k) {
        un.nh[static_cast<std::size_t>(k)] = 0.0f;
        un.nrH[static_cast<std::size_t>(k)] = 0;
    }
    const UnitNumbers& units = unitNumbers();
    const bool showProgress = units.log == 0 || units.log == units.screen;
    // The scaled coefficients of every row, and its number.
    const int u = work.u;
    // One place more than the slots of all rows, since the entries are counted from 1. Skipped
    // rows keep zeros here and are passed over by used.
    std::vector<int> idx(static_cast<std::size_t>(n) * AltiSlotsPerRow + 1, 0);
    std::vector<float> e(idx.size(), 0.0f);
    std::vector<int> number(static_cast<std::size_t>(n) + 1, 0);
    std::vector<char> used(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        if (showProgress) MSGTXT(302, i == 1 ? 0 : 1, fmt::writeRecord("(I5)", {i}));
        if ((oc.rowFlag[static_cast<std::size_t>(i)] & 1) != 0) continue;
        used[static_cast<std::size_t>(i)] = 1;
        const float f = oc.detectFactor[static_cast<std::size_t>(i)];
        // Height rows are numbered on after the planimetric ones: with 40 of those, row 3 becomes
        // 43, or -43 when it is uncontrolled.
        number[static_cast<std::size_t>(i)] = f < 0.0f ? -(i + planRows) : i + planRows;
        for (int s = 1; s <= AltiSlotsPerRow; ++s) {
            const std::size_t en = static_cast<std::size_t>(equationEntry(i, s, AltiSlotsPerRow));
            idx[en] = eq.eqIndex[en];
            e[en] = std::fabs(f) * eq.eqCoefCopy[en];
        }
    }
    // The effects on a block of height unknowns K..K+B-1 at a time: the
    // block's rows of the inverse are gathered once into D(j, k), where
    // every packed column contributes one contiguous stretch, and each row
    // then adds its scaled columns in slot order.
    constexpr int kBlock = 256;
    // The table is not cleared between blocks, because the gathering overwrites each cell that the
    // block reads. For 300 heights the blocks are 1 to 256 and 257 to 300, and in the second one
    // the columns beyond the first 44 are stale but unread.
    std::vector<float> D(static_cast<std::size_t>(u + 1) * kBlock, 0.0f);
    std::array<float, kBlock> delta{};
    for (int K = 1; K <= nH; K += kBlock) {
        const int B = std::min(kBlock, nH - K + 1);
        const auto cell = [&](int j, int k) -> float& {
            return D[static_cast<std::size_t>(j) * kBlock + static_cast<std::size_t>(k - K)];
        };
        // Columns before K hold no element with an index in the block. Those inside it give their
        // whole length plus the mirrored part below the diagonal, and those behind it give the
        // stretch of rows K to K+B-1; together they fill D(j, k) for j from 1 to u.
        for (int c = K; c <= u; ++c) {
            const float* column = q.data() + (borderPosition(c) - 1);  // column[r] = Q(r, c)
            if (c < K + B) {
                for (int r = 1; r <= c; ++r) {
                    cell(r, c) = column[r];
                    if (r >= K && r < c) cell(c, r) = column[r];
                }
            } else {
                for (int k = K; k < K + B; ++k) cell(c, k) = column[k];
            }
        }
        for (int i = 1; i <= n; ++i) {
            if (!used[static_cast<std::size_t>(i)]) continue;
            delta.fill(0.0f);
            for (int s = 1; s <= AltiSlotsPerRow; ++s) {
                const std::size_t en = static_cast<std::size_t>(equationEntry(i, s, AltiSlotsPerRow));
                const int j = idx[en];
                if (j == 0) continue;
                const float em = e[en];
                const float* row = &D[static_cast<std::size_t>(j) * kBlock];
                for (int b = 0; b < B; ++b) delta[static_cast<std::size_t>(b)] += row[b] * em;
            }
            const int r = number[static_cast<std::size_t>(i)];
            for (int b = 0; b < B; ++b) {
                const std::size_t k = static_cast<std::size_t>(K + b);
                const float d = std::fabs(delta[static_cast<std::size_t>(b)]);
                // The strict comparison keeps the earliest row on a tie.
                if (d > un.nh[k]) {
                    un.nh[k] = d;
                    un.nrH[k] = r;
                }
            }
        }
    }
    const int g = cp.GraphicsSwitch;
    if (g == 2 || g == 3) {
        // The literal text takes the places of the second effect and the bearing, so the point key
        // starts in column 49 as in the planimetric record.
        const fmt::Format& record = fmt::formatCache("(2X,I8,F10.1,'       0.5    0.     ',7X,A14)");
        for (int k = 1; k <= nH; ++k) {
            if (un.nrH[static_cast<std::size_t>(k)] < 0) un.nh[static_cast<std::size_t>(k)] = -999.0f;
            const int row = job.lists.listB[static_cast<std::size_t>(k)];
            const std::array<fmt::Value, 3> values{row, un.nh[static_cast<std::size_t>(k)], job.points.key(row).view()};
            units::writeRecord(units.graphics, fmt::writeRecord(record, values));
        }
        writeGraphicsEnd(units.graphics);
    }
}

}  // namespace zelo
