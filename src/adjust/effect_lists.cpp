#include "adjust/effect_lists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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

void endGraphicsPart(int graphicsSwitch, int ownSwitch) {
    if (graphicsSwitch == ownSwitch || graphicsSwitch == 3) writeGraphicsEnd(unitNumbers().graphics);
}

}  // namespace

void planEffects(const PlanEffectInputs& in, int passes, NewPointResults& out,
                 const std::function<void(int, int)>& progress) {
    std::fill(out.na.begin(), out.na.end(), 0.0f);
    std::fill(out.nb.begin(), out.nb.end(), 0.0f);
    std::fill(out.azimuthN.begin(), out.azimuthN.end(), 0.0f);
    std::fill(out.nrA.begin(), out.nrA.end(), 0);
    std::fill(out.nrB.begin(), out.nrB.end(), 0);
    const int np = in.points;
    if (np < 1) {
        for (int pass = 1; pass <= passes; ++pass)
            for (int i = 1; i <= in.rows; ++i)
                if (progress) progress(pass, i);
        return;
    }
    std::vector<int> coordinates(at(2 * np));
    for (int k = 1; k <= 2 * np; ++k) coordinates[at(k - 1)] = k;
    EffectBlock block(in.matrix, in.eqIndex, in.eqCoefCopy, in.detectFactor, in.rowFlag, std::move(coordinates));
    std::vector<float> delta(at(2 * np), 0.0f);
    for (int pass = 1; pass <= passes; ++pass) {
        for (int first = 1; first <= in.rows; first += kEffectBlockRows) {
            const int last = std::min(in.rows, first + kEffectBlockRows - 1);
            block.gather(first, last);
            for (int i = first; i <= last; ++i) {
                if (progress) progress(pass, i);
                if ((in.rowFlag[at(i)] & 1) != 0) continue;
                block.effects(i, delta);
                const int r = in.detectFactor[at(i)] < 0.0f ? -i : i;
                for (int p = 1; p <= np; ++p) {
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
    planEffects(in, cp.ReliabilityMode == 2 ? 2 : 1, out, progress);
    const int g = cp.GraphicsSwitch;
    if (g != 1 && g != 3) return;
    const fmt::Format& record = fmt::formatCache("(2X,I8,2F10.1,F10.4,8X,A14)");
    for (int p = 1; p <= np; ++p) {
        if (out.nrA[at(p)] < 0) out.na[at(p)] = -999.0f;
        if (out.nrB[at(p)] < 0) out.nb[at(p)] = -999.0f;
        const int row = job.lists.listA[at(p)];
        const std::array<fmt::Value, 5> values{row, out.na[at(p)], out.nb[at(p)], out.azimuthN[at(p)],
                                               job.points.key(row).view()};
        units::writeRecord(u.graphics, fmt::writeRecord(record, values));
    }
    writeGraphicsEnd(u.graphics);
}

void WREFFALTI(const ReaderTables& /*job*/, const AdjustmentTables& /*adjustment*/, NormalMatrixStore& /*matrix*/,
               int /*startIndex*/) {
    endGraphicsPart(controlParameters().GraphicsSwitch, 2);
}

}  // namespace zelo
