#include "adjust/normal_kernels.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "adjust/normal_matrix.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "common/console.h"
#include "common/text_messages.h"
#include "runtime/format.h"
#include "runtime/text.h"

// Every product and difference is rounded on its own: a fused multiply-add
// would give other single-precision results than the sweep's arithmetic.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace zelo {
namespace {

using std::int64_t;

constexpr float DiagonalFloor = 1e-17f;     // a pivot must exceed it
constexpr float PivotLimitFactor = 1e-6f;   // ... and this share of its diagonal before the sweep
constexpr float RejectedDiagonal = -1e15f;  // cofactor 1e15 after the final negation
constexpr float PivotSearchStart = -1e38f;

constexpr int MessageTextSweep = 310;
constexpr int MessageTextStep = 306;

// ---------------------------------------------------------------------------
// How the sweep is organised
//
// Step m of the sweep takes the unknown p with the largest remaining diagonal,
// exchanges it with the last unknown u, reduces every element (r', r) of the
// exchanged matrix by a_r' * (a_r / d) (a = the pivot's column, d = its
// diagonal), scales the pivot's column by 1/d, sets its diagonal to -1/d and
// exchanges back. The exchange and its reversal leave every element at its
// own place, so a step changes element (i, j), i < j, of the stored matrix
// by c -= a_i * (a_j / d): the multiplier comes from the element that stands
// later once the pivot is exchanged with u. That is j, except in column u+1
// for the rows i after p+1 (the last unknown then stands at p+1), where the
// step is c -= a_j * (a_i / d). An element of the pivot's row or column is
// scaled by 1/d instead.
//
// Each element's new value depends only on its own old value and on the
// pivot's column. So the sweep runs the pivot search, the pivot column, the
// acceptance test and the diagonal at each step, and keeps the pivot columns
// of up to 16 steps (32 for systems beyond 4096 unknowns, whose matrix no
// longer fits in the cache); then it applies those steps to every other
// element in one pass, step after step for each element in the order of the
// steps, with exactly the operations listed above. The element values come
// out the same as from applying each step at once, and the matrix is read
// and written once per 16 or 32 steps instead of once per step.
//
// Zero multipliers are skipped: a column whose pivot-column element is zero
// is not visited by that step, and an element whose row's pivot-column
// element is zero keeps its value. The fast path over the ordinary columns
// leaves out that test for the rows: c - 0*f is c again, except for a
// negative zero c (it may turn into +0) and for a multiplier f that is not
// finite. Negative zeros are rare (given in the matrix, or a pivot-column
// element that underflows when it is divided by the pivot): their places
// are kept in a list and put right after the fast path. A multiplier that is
// not finite, or a matrix with many negative zeros, sends the rest of the
// sweep through the exact path, which keeps the test.

constexpr int PendingSteps = 32;           // room for the steps of one pass
constexpr int64_t LargeSystem = 4096;      // unknowns beyond which a pass takes 32 steps
constexpr std::size_t NegativeZeroListLimit = 4096;
constexpr int Lanes = 4;
constexpr int64_t GroupStride = PendingSteps * Lanes;  // floats per group of 4 rows in the pivot columns
constexpr int64_t PanelFloats = 8192;  // a panel's share of the pivot columns: 32 KB

typedef float Vec4 __attribute__((vector_size(16)));
typedef std::int32_t Mask4 __attribute__((vector_size(16)));

inline Vec4 load4(const float* p) {
    Vec4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(float* p, Vec4 v) { std::memcpy(p, &v, sizeof v); }
inline Vec4 splat4(float x) { return Vec4{x, x, x, x}; }

// c - a*f for four elements; under Exact an element whose a is zero keeps
// its value bit for bit.
template <bool Exact>
inline Vec4 reduce4(Vec4 c, Vec4 a, Vec4 f) {
    const Vec4 t = c - a * f;
    if constexpr (Exact) {
        const Mask4 keep = (a == Vec4{0.0f, 0.0f, 0.0f, 0.0f});
        return (Vec4)(((Mask4)c & keep) | ((Mask4)t & ~keep));
    } else {
        return t;
    }
}

// Work area of the sweep, kept between calls so that a sweep allocates
// nothing once the area has reached the size of the largest system.
struct SweepWork {
    int64_t last = 0;  // bordered index of the last unknown: u+1

    // Pivot columns of the pending steps: bordered row i of step s at
    // ((i-1)/4 * PendingSteps + s) * 4 + (i-1)%4, so that four rows of all
    // pending steps lie side by side.
    std::vector<float> columns;
    std::vector<float> diagonal;  // current diagonal, bordered index 1..u+1

    // Per column of the matrix while the pending steps are applied: the
    // column is a pivot's or the last one; the steps whose pivot-column
    // element in that column is not zero, their multipliers and offsets.
    std::vector<unsigned char> special;
    std::vector<unsigned char> activeCount;
    std::vector<float> factor;
    std::vector<std::int32_t> offset;

    // Places (r, c), r < c, of off-diagonal elements that hold a negative
    // zero; exact: the test for zero rows is kept in the fast path.
    std::vector<std::pair<int64_t, int64_t>> negativeZeros;
    bool exact = false;

    int stepsPerPass = 16;
    int64_t panelRows = 512;  // rows of a panel, a multiple of 16
    int count = 0;            // pending steps
    int64_t pivot[PendingSteps] = {};
    float divisor[PendingSteps] = {};
    bool accepted[PendingSteps] = {};
    int64_t sortedPivot[PendingSteps] = {};
    int sortedStep[PendingSteps] = {};

    float& column(int s, int64_t i) {
        return columns[static_cast<std::size_t>(((i - 1) / Lanes * PendingSteps + s) * Lanes + (i - 1) % Lanes)];
    }
    float column(int s, int64_t i) const {
        return columns[static_cast<std::size_t>(((i - 1) / Lanes * PendingSteps + s) * Lanes + (i - 1) % Lanes)];
    }

    void prepare(int64_t order) {
        last = order;
        auto atLeast = [](auto& v, int64_t n) {
            if (static_cast<int64_t>(v.size()) < n) v.resize(static_cast<std::size_t>(n));
        };
        atLeast(columns, (order + Lanes - 1) / Lanes * GroupStride);
        atLeast(diagonal, order + 1);
        atLeast(special, order + 1);
        atLeast(activeCount, order + 1);
        atLeast(factor, (order + 1) * PendingSteps);
        atLeast(offset, (order + 1) * PendingSteps);
        std::fill(special.begin(), special.begin() + order + 1, static_cast<unsigned char>(0));
        negativeZeros.clear();
        negativeZeros.reserve(NegativeZeroListLimit);
        exact = false;
        stepsPerPass = order - 1 > LargeSystem ? 32 : 16;
        panelRows = PanelFloats / stepsPerPass;
        count = 0;
    }
};

SweepWork& sweepWork() {
    static SweepWork work;
    return work;
}

// A reduction by step t of element (x, y), x < y, whose pivot-column
// factors a_t(x) and a_t(y) are both non-zero takes its multiplier from the
// element that stands later once the pivot is exchanged with the last
// unknown: that is y, except where y is the last unknown and x stands after
// the pivot. Along a vector of elements that share one index ("other") the
// reduction of the element of row i has one of two forms:
//   Factor: c -= a_t(i) * F,          F = a_t(other) / d_t
//   Row:    c -= G * (a_t(i) / d_t),  G = a_t(other)
enum class Form { Factor, Row };

// Reduces rows lo..hi but `skip` of a vector by one step; a row whose factor
// a_t(i) is zero keeps its value. Rows 4g+1..4g+4 of the vector lie at
// v + g*vStride, those of the step's pivot column at a + g*GroupStride.
template <Form form>
void reduceRange(float* v, int64_t vStride, const float* a, int64_t lo, int64_t hi, int64_t skip, float k, float d) {
    auto reduceOne = [&](int64_t i) {
        if (i == skip) return;
        const int64_t g = (i - 1) / Lanes, lane = (i - 1) % Lanes;
        const float ai = a[g * GroupStride + lane];
        if (ai == 0.0f) return;
        float& c = v[g * vStride + lane];
        if constexpr (form == Form::Factor)
            c -= ai * k;
        else
            c -= k * (ai / d);
    };
    int64_t i = lo;
    for (; i <= hi && (i - 1) % Lanes != 0; ++i) reduceOne(i);
    const Vec4 kv = splat4(k), dv = splat4(d);
    const Vec4 zero{0.0f, 0.0f, 0.0f, 0.0f};
    for (; i + Lanes - 1 <= hi; i += Lanes) {
        const int64_t g = (i - 1) / Lanes;
        float* vg = v + g * vStride;
        const Vec4 c = load4(vg);
        const Vec4 ag = load4(a + g * GroupStride);
        Vec4 t;
        if constexpr (form == Form::Factor)
            t = c - ag * kv;
        else
            t = c - kv * (ag / dv);
        Mask4 keep = (ag == zero);
        if (skip >= i && skip < i + Lanes) {
            const std::int32_t r = static_cast<std::int32_t>(i);
            const Mask4 rows{r, r + 1, r + 2, r + 3};
            keep |= (rows == static_cast<std::int32_t>(skip));
        }
        store4(vg, (Vec4)(((Mask4)c & keep) | ((Mask4)t & ~keep)));
    }
    for (; i <= hi; ++i) reduceOne(i);
}

// Column of pivot p (bordered index) as the pending steps 0..s-1 leave it,
// into the pivot columns as step s.
void gatherPivotColumn(SweepWork& w, const float* m, int64_t p, int s) {
    const int64_t last = w.last;
    // The stored values: the column of p, then the row of p across the
    // later columns.
    const float* columnP = m + p * (p - 1) / 2;
    for (int64_t i = 1; i < p; ++i) w.column(s, i) = columnP[i - 1];
    w.column(s, p) = 0.0f;
    for (int64_t i = p + 1; i <= last; ++i) w.column(s, i) = m[i * (i - 1) / 2 + p - 1];

    // The pending steps, one after the other.
    float* v = w.columns.data() + s * Lanes;
    for (int t = 0; t < s; ++t) {
        const int64_t pt = w.pivot[t];
        if (!w.accepted[t]) {
            w.column(s, pt) = 0.0f;
            continue;
        }
        const float dt = w.divisor[t];
        const float g = w.column(t, p);
        if (g != 0.0f) {
            const float f = g / dt;
            const float* at = w.columns.data() + t * Lanes;
            // Elements (i, p), i < p.
            if (p != last) {
                reduceRange<Form::Factor>(v, GroupStride, at, 1, p - 1, pt, f, dt);
            } else {
                reduceRange<Form::Factor>(v, GroupStride, at, 1, pt - 1, pt, f, dt);
                reduceRange<Form::Row>(v, GroupStride, at, pt + 1, p - 1, pt, g, dt);
            }
            // Elements (p, i), i > p.
            if (p < last) {
                reduceRange<Form::Row>(v, GroupStride, at, p + 1, pt > p ? last : last - 1, pt, g, dt);
                if (pt < p) {
                    const float al = w.column(t, last);
                    if (al != 0.0f) w.column(s, last) -= al * f;
                }
            }
        }
        w.column(s, pt) = w.column(s, pt) / dt;
    }
}

// Applies the pending steps to the off-diagonal elements of column j (rows
// 1..j-1), a pivot's column or the last one, step after step.
void reduceSpecialColumn(const SweepWork& w, float* col, int64_t j) {
    for (int s = 0; s < w.count; ++s) {
        const int64_t ps = w.pivot[s];
        const float ds = w.divisor[s];
        if (j == ps) {
            if (w.accepted[s])
                for (int64_t i = 0; i < j - 1; ++i) col[i] = col[i] / ds;
            else
                std::fill(col, col + j - 1, 0.0f);
            continue;
        }
        if (!w.accepted[s]) {
            if (ps < j) col[ps - 1] = 0.0f;
            continue;
        }
        const float aj = w.column(s, j);
        if (aj != 0.0f) {
            const float* as = w.columns.data() + s * Lanes;
            const float f = aj / ds;
            if (j != w.last) {
                reduceRange<Form::Factor>(col, Lanes, as, 1, j - 1, ps, f, ds);
            } else {
                reduceRange<Form::Factor>(col, Lanes, as, 1, std::min(ps, j) - 1, ps, f, ds);
                reduceRange<Form::Row>(col, Lanes, as, ps + 1, j - 1, ps, aj, ds);
            }
        }
        if (ps < j) col[ps - 1] = col[ps - 1] / ds;
    }
}

// Value of element (p, j) of an ordinary column j in the row of the pivot p
// of step t, after the pending steps, from its value c before them: the
// active steps of the column reduce it, step t scales it.
float reducePivotRowElement(const SweepWork& w, float c, int64_t p, int t, const float* f, const std::int32_t* off,
                            int active) {
    bool scaled = false;
    for (int q = 0; q < active; ++q) {
        const int s = off[q] / Lanes;
        if (!scaled && s >= t) {
            c = w.accepted[t] ? c / w.divisor[t] : 0.0f;
            scaled = true;
            if (s == t) continue;
        }
        const float a = w.column(s, p);
        if (a != 0.0f) c -= a * f[q];
    }
    if (!scaled) c = w.accepted[t] ? c / w.divisor[t] : 0.0f;
    return c;
}

// Value of element (r, j) of an ordinary row and column after the pending
// steps, from its value c before them.
float reduceOrdinaryElement(const SweepWork& w, float c, int64_t r, const float* f, const std::int32_t* off,
                            int active) {
    for (int q = 0; q < active; ++q) {
        const float a = w.column(off[q] / Lanes, r);
        if (a != 0.0f) c -= a * f[q];
    }
    return c;
}

bool isNegativeZero(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits == 0x80000000u;
}

// Reduces `count` consecutive elements of an ordinary column, starting at a
// row 4k+1, by the active pending steps; a points at the pivot columns of
// the group of the first row.
template <bool Exact>
void reduceRows(float* c, int64_t count, const float* a, const float* f, const std::int32_t* off, int active) {
    const int64_t groups = count / Lanes;
    int64_t g = 0;
    for (; g + 4 <= groups; g += 4) {
        float* cg = c + g * Lanes;
        Vec4 c0 = load4(cg), c1 = load4(cg + 4), c2 = load4(cg + 8), c3 = load4(cg + 12);
        const float* ag = a + g * GroupStride;
        for (int q = 0; q < active; ++q) {
            const Vec4 fq = splat4(f[q]);
            const float* aq = ag + off[q];
            c0 = reduce4<Exact>(c0, load4(aq), fq);
            c1 = reduce4<Exact>(c1, load4(aq + GroupStride), fq);
            c2 = reduce4<Exact>(c2, load4(aq + 2 * GroupStride), fq);
            c3 = reduce4<Exact>(c3, load4(aq + 3 * GroupStride), fq);
        }
        store4(cg, c0);
        store4(cg + 4, c1);
        store4(cg + 8, c2);
        store4(cg + 12, c3);
    }
    for (; g < groups; ++g) {
        float* cg = c + g * Lanes;
        Vec4 c0 = load4(cg);
        const float* ag = a + g * GroupStride;
        for (int q = 0; q < active; ++q) c0 = reduce4<Exact>(c0, load4(ag + off[q]), splat4(f[q]));
        store4(cg, c0);
    }
    for (int64_t i = groups * Lanes; i < count; ++i) {
        const float* ai = a + (i / Lanes) * GroupStride + i % Lanes;
        float x = c[i];
        for (int q = 0; q < active; ++q) {
            const float av = ai[off[q]];
            if (av != 0.0f) x -= av * f[q];
        }
        c[i] = x;
    }
}

// Applies the pending steps to every off-diagonal element of the matrix.
void applyPendingSteps(SweepWork& w, float* m) {
    const int64_t last = w.last;
    const int n = w.count;
    if (n == 0) return;

    // Columns of the pivots and the last column.
    for (int s = 0; s < n; ++s) w.special[static_cast<std::size_t>(w.pivot[s])] = 1;
    w.special[static_cast<std::size_t>(last)] = 1;
    bool lastIsPivot = false;
    for (int s = 0; s < n; ++s) {
        reduceSpecialColumn(w, m + w.pivot[s] * (w.pivot[s] - 1) / 2, w.pivot[s]);
        lastIsPivot = lastIsPivot || w.pivot[s] == last;
    }
    if (!lastIsPivot) reduceSpecialColumn(w, m + last * (last - 1) / 2, last);

    // Multipliers of the ordinary columns.
    for (int64_t j = 2; j < last; ++j) {
        if (w.special[static_cast<std::size_t>(j)]) continue;
        float* f = &w.factor[static_cast<std::size_t>(j * PendingSteps)];
        std::int32_t* off = &w.offset[static_cast<std::size_t>(j * PendingSteps)];
        int q = 0;
        for (int s = 0; s < n; ++s) {
            if (!w.accepted[s]) continue;
            const float aj = w.column(s, j);
            if (aj == 0.0f) continue;
            f[q] = aj / w.divisor[s];
            off[q] = s * Lanes;
            ++q;
        }
        w.activeCount[static_cast<std::size_t>(j)] = static_cast<unsigned char>(q);
    }

    // Pivot rows in increasing order, with their steps.
    for (int s = 0; s < n; ++s) {
        w.sortedPivot[s] = w.pivot[s];
        w.sortedStep[s] = s;
    }
    for (int s = 1; s < n; ++s)
        for (int t = s; t > 0 && w.sortedPivot[t - 1] > w.sortedPivot[t]; --t) {
            std::swap(w.sortedPivot[t - 1], w.sortedPivot[t]);
            std::swap(w.sortedStep[t - 1], w.sortedStep[t]);
        }

    // Negative zeros in ordinary rows of ordinary columns: noted before the
    // fast path, put right after it.
    std::size_t marked = 0;
    for (std::size_t e = 0; e < w.negativeZeros.size(); ++e) {
        const auto [r, c] = w.negativeZeros[e];
        bool ordinary = !w.special[static_cast<std::size_t>(c)];
        for (int s = 0; s < n && ordinary; ++s) ordinary = w.pivot[s] != r;
        if (ordinary && isNegativeZero(m[c * (c - 1) / 2 + r - 1]))
            std::swap(w.negativeZeros[e], w.negativeZeros[marked++]);
    }

    // Ordinary columns, by panels of rows, so that the panel's share of the
    // pivot columns stays in the cache while the columns stream past. The
    // elements of pivot rows are taken aside and done on their own.
    for (int64_t r0 = 1; r0 < last; r0 += w.panelRows) {
        const int64_t r1 = std::min(r0 + w.panelRows, last);
        const float* a = w.columns.data() + (r0 - 1) / Lanes * GroupStride;
        int firstRow = 0;
        while (firstRow < n && w.sortedPivot[firstRow] < r0) ++firstRow;
        int endRow = firstRow;
        while (endRow < n && w.sortedPivot[endRow] < r1) ++endRow;

        for (int64_t j = r0 + 1; j < last; ++j) {
            if (w.special[static_cast<std::size_t>(j)]) continue;
            const int active = w.activeCount[static_cast<std::size_t>(j)];
            const int64_t end = std::min(r1, j);
            float* col = m + j * (j - 1) / 2;
            // The next column's stretch is fetched while this one is reduced.
            {
                const int64_t next = j + 1 < last ? j + 1 : j;
                const float* stretch = m + next * (next - 1) / 2 + r0 - 1;
                const int64_t length = std::min(r1, next) - r0;
                for (int64_t q = 0; q < length; q += 16) __builtin_prefetch(stretch + q, 1);
            }
            const std::size_t at = static_cast<std::size_t>(j * PendingSteps);
            float saved[PendingSteps];
            int pivotRows = 0;
            for (int t = firstRow; t < endRow && w.sortedPivot[t] < end; ++t)
                saved[pivotRows++] = col[w.sortedPivot[t] - 1];
            if (active > 0) {
                if (w.exact)
                    reduceRows<true>(col + r0 - 1, end - r0, a, &w.factor[at], &w.offset[at], active);
                else
                    reduceRows<false>(col + r0 - 1, end - r0, a, &w.factor[at], &w.offset[at], active);
            }
            for (int t = 0; t < pivotRows; ++t) {
                const int64_t p = w.sortedPivot[firstRow + t];
                col[p - 1] = reducePivotRowElement(w, saved[t], p, w.sortedStep[firstRow + t], &w.factor[at],
                                                   &w.offset[at], active);
            }
        }
    }

    for (std::size_t e = 0; e < marked; ++e) {
        const auto [r, c] = w.negativeZeros[e];
        const std::size_t at = static_cast<std::size_t>(c * PendingSteps);
        m[c * (c - 1) / 2 + r - 1] = reduceOrdinaryElement(w, -0.0f, r, &w.factor[at], &w.offset[at],
                                                           w.activeCount[static_cast<std::size_t>(c)]);
    }
    // Keep the places that still hold a negative zero.
    std::erase_if(w.negativeZeros, [m](const auto& place) {
        const auto [r, c] = place;
        return !isNegativeZero(m[c * (c - 1) / 2 + r - 1]);
    });

    for (int s = 0; s < n; ++s) w.special[static_cast<std::size_t>(w.pivot[s])] = 0;
    w.special[static_cast<std::size_t>(last)] = 0;
    w.count = 0;
}

// Notes the negative zeros among the off-diagonal elements of the matrix;
// with too many of them the sweep takes the exact path.
void findNegativeZeros(SweepWork& w, const float* m) {
    for (int64_t c = 2; c <= w.last && !w.exact; ++c) {
        const float* col = m + c * (c - 1) / 2;
        for (int64_t r = 1; r < c; ++r) {
            if (!isNegativeZero(col[r - 1])) continue;
            if (w.negativeZeros.size() == NegativeZeroListLimit) {
                w.exact = true;
                break;
            }
            w.negativeZeros.emplace_back(r, c);
        }
    }
}

// Shows the step on the screen; with a log file the steps are not shown.
void showStepProgress(int step) {
    if (logMode()) return;
    const std::string text = fmt::writeRecord(fmt::formatCache("(I5)"), std::array<fmt::Value, 1>{step});
    MSGTXT(MessageTextStep, 1, text);
}

}  // namespace

void SWEEPNORM(std::span<float> matrix, int u, std::int64_t size, std::span<int> pivotDone,
               std::span<float> pivotLimit, int kindFlag) {
    if (u < 1) {
        MSGTXT(MessageTextSweep, 0);
        return;
    }
    if (size != normalMatrixLength(u) || static_cast<int64_t>(matrix.size()) < size ||
        static_cast<int64_t>(pivotDone.size()) <= u || static_cast<int64_t>(pivotLimit.size()) <= u)
        throw std::invalid_argument("SWEEPNORM: matrix or work columns too small for the unknowns");

    float* m = matrix.data();
    const int64_t last = static_cast<int64_t>(u) + 1;
    SweepWork& w = sweepWork();
    w.prepare(last);

    for (int64_t i = 1; i <= last; ++i) w.diagonal[static_cast<std::size_t>(i)] = m[i * (i + 1) / 2 - 1];
    for (int k = 1; k <= u; ++k) {
        pivotLimit[static_cast<std::size_t>(k)] = PivotLimitFactor * w.diagonal[static_cast<std::size_t>(k) + 1];
        pivotDone[static_cast<std::size_t>(k)] = 0;
    }
    MSGTXT(MessageTextSweep, 0);

    findNegativeZeros(w, m);
    float* diagonal = w.diagonal.data();

    for (int step = 1; step <= u; ++step) {
        showStepProgress(step);

        int p = 0;
        float best = PivotSearchStart;
        for (int k = 1; k <= u; ++k) {
            if (pivotDone[static_cast<std::size_t>(k)] == 0 && diagonal[k + 1] > best) {
                best = diagonal[k + 1];
                p = k;
            }
        }
        if (p == 0) {
            // Every remaining diagonal fails the comparison (not a number, or
            // -1e38 and below): take the first remaining unknown; the
            // acceptance test rejects it.
            while (pivotDone[static_cast<std::size_t>(p + 1)] != 0) ++p;
            ++p;
        }
        pivotDone[static_cast<std::size_t>(p)] = -1;

        const int64_t pb = static_cast<int64_t>(p) + 1;
        const int s = w.count;
        gatherPivotColumn(w, m, pb, s);
        const float d = diagonal[pb];
        const bool accept = d > pivotLimit[static_cast<std::size_t>(p)] && d > DiagonalFloor;
        if (accept) {
            for (int64_t i = 1; i <= last; ++i) {
                const float a = w.column(s, i);
                if (a == 0.0f) continue;
                const float f = a / d;
                diagonal[i] -= a * f;
                if (!std::isfinite(f)) {
                    w.exact = true;
                } else if (f == 0.0f && std::signbit(f) && !w.exact) {
                    // This element of the pivot's row or column becomes -0.
                    if (w.negativeZeros.size() == NegativeZeroListLimit)
                        w.exact = true;
                    else
                        w.negativeZeros.emplace_back(std::min(i, pb), std::max(i, pb));
                }
            }
            diagonal[pb] = -1.0f / d;
        } else {
            runState().currentCard = p;
            ERRMSG((kindFlag & 1) != 0 ? 1102 : 1202, 1);
            MSGTXT(MessageTextSweep, 0);
            diagonal[pb] = RejectedDiagonal;
        }
        w.pivot[s] = pb;
        w.divisor[s] = d;
        w.accepted[s] = accept;
        ++w.count;
        if (w.count == w.stepsPerPass || step == u) applyPendingSteps(w, m);
    }

    // The diagonal back into the matrix, then the unknown block negated:
    // it holds N^-1, the border the solution.
    for (int64_t i = 1; i <= last; ++i) m[i * (i + 1) / 2 - 1] = diagonal[i];
    for (int64_t j = 2; j <= last; ++j) {
        float* col = m + j * (j - 1) / 2;
        for (int64_t i = 1; i < j; ++i) col[i] = -col[i];
    }
}

void PKMATVEC(int obsRow, int eqRow, std::span<const float> matrix, std::span<const float> coefficients,
              std::span<const int> eqIndex, std::span<float> result, std::span<const float> aprioriSigma, int u,
              int kindFlag) {
    const int slots = (kindFlag & 1) != 0 ? 8 : 5;
    const int64_t first = static_cast<int64_t>(slots) * (eqRow - 1) + 1;
    if (u < 0 || eqRow < 1 || obsRow < 1 || static_cast<int64_t>(aprioriSigma.size()) <= obsRow ||
        static_cast<int64_t>(result.size()) <= u || static_cast<int64_t>(matrix.size()) < normalMatrixLength(u) ||
        static_cast<int64_t>(eqIndex.size()) < first + slots ||
        static_cast<int64_t>(coefficients.size()) < first + slots)
        throw std::invalid_argument("PKMATVEC: row or vector outside its table");

    const float sigma = aprioriSigma[static_cast<std::size_t>(obsRow)];
    const float weight = 1.0f / (sigma * sigma + 1e-12f);
    float* r = result.data();
    const float* q = matrix.data();
    std::fill(r + 1, r + 1 + u, 0.0f);
    for (int s = 0; s < slots; ++s) {
        const int e = eqIndex[static_cast<std::size_t>(first + s)];
        if (e == 0) continue;
        if (e < 0 || e > u) throw std::out_of_range("PKMATVEC: unknown index outside the matrix");
        const float coef = coefficients[static_cast<std::size_t>(first + s)];
        // Q(k, e) for k <= e: column e+1 of the store; for k > e: row e+1.
        const float* columnE = q + static_cast<int64_t>(e) * (e + 1) / 2;
        for (int k = 1; k <= e; ++k) r[k] += coef * columnE[k];
        for (int k = e + 1; k <= u; ++k) r[k] += coef * q[static_cast<int64_t>(k) * (k + 1) / 2 + e];
    }
    for (int k = 1; k <= u; ++k) r[k] = weight * r[k];
}

void GETQXXP(std::span<const float> matrix, int j, const std::array<int, 8>& indices, std::array<float, 8>& out) {
    for (std::size_t s = 0; s < indices.size(); ++s) {
        const int i = indices[s];
        if (i == 0) {
            out[s] = 0.0f;
            continue;
        }
        if (i < 0 || j < 0) throw std::out_of_range("GETQXXP: negative unknown index");
        const int64_t q = unknownPosition(j, i);
        if (q > static_cast<int64_t>(matrix.size())) throw std::out_of_range("GETQXXP: unknown outside the matrix");
        out[s] = packedValue(matrix, q);
    }
}

void SWAPUNK(std::span<float> matrix, int a, std::int64_t first, std::int64_t last) {
    const int64_t c = last - first + 1;  // bordered index of the column first..last
    const int64_t ab = static_cast<int64_t>(a) + 1;
    if (c < 2 || first != c * (c - 1) / 2 + 1 || last > static_cast<int64_t>(matrix.size()) || a < 1 || ab > c)
        throw std::invalid_argument("SWAPUNK: no column of the store, or unknown outside it");
    if (ab == c) return;
    float* m = matrix.data();
    auto at = [m](int64_t r, int64_t col) -> float& {
        return r <= col ? m[col * (col - 1) / 2 + r - 1] : m[r * (r - 1) / 2 + col - 1];
    };
    for (int64_t r = 1; r < c; ++r) {
        if (r == ab) continue;
        std::swap(at(r, ab), at(r, c));
    }
    std::swap(at(ab, ab), at(c, c));
}

}  // namespace zelo
