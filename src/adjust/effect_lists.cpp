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
    std::vector<float> delta(static_cast<std::size_t>(nH) + 1, 0.0f);
    for (int i = 1; i <= n; ++i) {
        if (showProgress) MSGTXT(302, i == 1 ? 0 : 1, fmt::writeRecord("(I5)", {i}));
        if ((oc.rowFlag[static_cast<std::size_t>(i)] & 1) != 0) continue;
        const float f = oc.detectFactor[static_cast<std::size_t>(i)];
        const int r = f < 0.0f ? -(i + planRows) : i + planRows;
        std::array<int, AltiSlotsPerRow> idx{};
        std::array<float, AltiSlotsPerRow> e{};
        for (int s = 1; s <= AltiSlotsPerRow; ++s) {
            const std::size_t en = static_cast<std::size_t>(equationEntry(i, s, AltiSlotsPerRow));
            idx[static_cast<std::size_t>(s - 1)] = eq.eqIndex[en];
            e[static_cast<std::size_t>(s - 1)] = std::fabs(f) * eq.eqCoefCopy[en];
        }
        std::fill(delta.begin(), delta.end(), 0.0f);
        // Q(k, j) for k = 1..nH: the column of j above its diagonal is one
        // stretch of the store; below it one element of each later column.
        for (std::size_t m = 0; m < AltiSlotsPerRow; ++m) {
            const int j = idx[m];
            if (j == 0) continue;
            const std::int64_t col = borderPosition(j);
            const int upper = std::min(j, nH);
            for (int k = 1; k <= upper; ++k)
                delta[static_cast<std::size_t>(k)] += packedValue(q, col + k) * e[m];
            for (int k = j + 1; k <= nH; ++k)
                delta[static_cast<std::size_t>(k)] += packedValue(q, unknownPosition(j, k)) * e[m];
        }
        for (int k = 1; k <= nH; ++k) {
            const float d = std::fabs(delta[static_cast<std::size_t>(k)]);
            if (d > un.nh[static_cast<std::size_t>(k)]) {
                un.nh[static_cast<std::size_t>(k)] = d;
                un.nrH[static_cast<std::size_t>(k)] = r;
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
