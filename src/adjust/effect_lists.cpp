#include "adjust/effect_lists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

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
// Rows whose cofactor columns are gathered together, so that each packed
// column of Q is read once per block.
constexpr int kBlockRows = 32;

std::size_t at(int i) { return static_cast<std::size_t>(i); }
std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

void endGraphicsPart(int graphicsSwitch, int ownSwitch) {
    if (graphicsSwitch == ownSwitch || graphicsSwitch == 3) writeGraphicsEnd(unitNumbers().graphics);
}

// The effects of one block of rows: the columns Q(1..2np, j) of every
// unknown j that a row of the block names, gathered once for the block.
class EffectBlock {
public:
    explicit EffectBlock(const PlanEffectInputs& in) : in_(in), coordinates_(2 * in.points), column_(0) {}

    // Gathers the columns of rows first..last.
    void gather(int first, int last) {
        unknowns_.clear();
        for (int i = first; i <= last; ++i) {
            if ((in_.rowFlag[at(i)] & 1) != 0) continue;
            const std::int64_t b = equationEntry(i, 1, PlanSlotsPerRow);
            for (int s = 0; s < PlanSlotsPerRow; ++s) {
                const int j = in_.eqIndex[at(b + s)];
                if (j != 0) unknowns_.push_back(j);
            }
        }
        std::sort(unknowns_.begin(), unknowns_.end());
        unknowns_.erase(std::unique(unknowns_.begin(), unknowns_.end()), unknowns_.end());
        const std::size_t n = at(coordinates_);
        column_.assign(unknowns_.size() * n, 0.0f);
        const float* q = in_.matrix.data();
        // Q(k, j) for k <= j: column j, contiguous.
        for (std::size_t d = 0; d < unknowns_.size(); ++d) {
            const std::int64_t j = unknowns_[d];
            const float* colJ = q + j * (j + 1) / 2;  // element (k, j) at colJ[k]
            const std::int64_t top = std::min<std::int64_t>(j, coordinates_);
            float* out = &column_[d * n];
            for (std::int64_t k = 1; k <= top; ++k) out[at(k - 1)] = colJ[k];
        }
        // Q(k, j) for k > j: row j of column k; each column k read once.
        for (std::int64_t k = 2; k <= coordinates_; ++k) {
            const float* colK = q + k * (k + 1) / 2;
            for (std::size_t d = 0; d < unknowns_.size() && unknowns_[d] < k; ++d)
                column_[d * n + at(k - 1)] = colK[unknowns_[d]];
        }
    }

    // Delta_k = sum over the row's slots, in slot order, of Q(k, j_m) e_m.
    void effects(int i, std::vector<float>& delta) const {
        const std::int64_t b = equationEntry(i, 1, PlanSlotsPerRow);
        const float f = std::fabs(in_.detectFactor[at(i)]);
        std::array<const float*, PlanSlotsPerRow> cols{};
        std::array<float, PlanSlotsPerRow> e{};
        int m = 0;
        for (int s = 0; s < PlanSlotsPerRow; ++s) {
            const int j = in_.eqIndex[at(b + s)];
            if (j == 0) continue;
            const auto d = static_cast<std::size_t>(
                std::lower_bound(unknowns_.begin(), unknowns_.end(), j) - unknowns_.begin());
            cols[at(m)] = &column_[d * at(coordinates_)];
            e[at(m)] = f * in_.eqCoefCopy[at(b + s)];
            ++m;
        }
        const std::size_t n = at(coordinates_);
        std::fill(delta.begin(), delta.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
        for (std::size_t k = 0; k < n; ++k) {
            float sum = 0.0f;
            for (int s = 0; s < m; ++s) sum += cols[at(s)][k] * e[at(s)];
            delta[k] = sum;
        }
    }

private:
    const PlanEffectInputs& in_;
    const int coordinates_;
    std::vector<int> unknowns_;
    std::vector<float> column_;  // per gathered unknown: Q(1..2np, j)
};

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
    EffectBlock block(in);
    std::vector<float> delta(at(2 * np), 0.0f);
    for (int pass = 1; pass <= passes; ++pass) {
        for (int first = 1; first <= in.rows; first += kBlockRows) {
            const int last = std::min(in.rows, first + kBlockRows - 1);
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
                    const float theta = displacementBearing(dy, dx, kRho);
                    if (pass == 1) {
                        if (l > out.na[at(p)]) {
                            out.na[at(p)] = l;
                            out.azimuthN[at(p)] = theta;
                            out.nrA[at(p)] = r;
                        }
                    } else {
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
