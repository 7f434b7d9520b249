#include "adjust/effect_lists.h"

#include "common/console.h"
#include "runtime/format.h"
#include "runtime/units.h"
#include "adjust/normal_matrix.h"
#include "input/control_parameters.h"
#include "common/text_messages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace zelo {

void writeGraphicsEnd(int unit) { units::writeRecord(unit, fmt::writeRecord("(56X,'ENDE')", {})); }

namespace {
// The effects themselves are not computed yet; the part's graphics records
// still end as the file's readers expect.
void endGraphicsPart(int graphicsSwitch, int ownSwitch) {
    if (graphicsSwitch == ownSwitch || graphicsSwitch == 3) writeGraphicsEnd(unitNumbers().graphics);
}
}  // namespace

void WREFFPLAN(const ReaderTables& /*job*/, const AdjustmentTables& /*adjustment*/, NormalMatrixStore& /*matrix*/,
               int /*startIndex*/) {
    endGraphicsPart(controlParameters().GraphicsSwitch, 1);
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
    std::vector<int> idx(static_cast<std::size_t>(n) * AltiSlotsPerRow + 1, 0);
    std::vector<float> e(idx.size(), 0.0f);
    std::vector<int> number(static_cast<std::size_t>(n) + 1, 0);
    std::vector<char> used(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        if (showProgress) MSGTXT(302, i == 1 ? 0 : 1, fmt::writeRecord("(I5)", {i}));
        if ((oc.rowFlag[static_cast<std::size_t>(i)] & 1) != 0) continue;
        used[static_cast<std::size_t>(i)] = 1;
        const float f = oc.detectFactor[static_cast<std::size_t>(i)];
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
    std::vector<float> D(static_cast<std::size_t>(u + 1) * kBlock, 0.0f);
    std::array<float, kBlock> delta{};
    for (int K = 1; K <= nH; K += kBlock) {
        const int B = std::min(kBlock, nH - K + 1);
        const auto cell = [&](int j, int k) -> float& {
            return D[static_cast<std::size_t>(j) * kBlock + static_cast<std::size_t>(k - K)];
        };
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
                if (d > un.nh[k]) {
                    un.nh[k] = d;
                    un.nrH[k] = r;
                }
            }
        }
    }
    const int g = cp.GraphicsSwitch;
    if (g == 2 || g == 3) {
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
