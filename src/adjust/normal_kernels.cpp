#include "adjust/normal_kernels.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "adjust/normal_matrix.h"
#include "common/console.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "common/text_messages.h"
#include "runtime/format.h"

// Every product and difference is rounded on its own: a fused multiply-add
// would give other single-precision results than the sweep's arithmetic.
// The build compiles this file with -ffp-contract=off for g++; clang is
// told here as well.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

// The 8-lane vector helpers are internal and always inlined: no call passes
// a vector across a function boundary, so the calling convention that g++
// warns about for builds without AVX does not arise.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#define ZELO_ALWAYS_INLINE inline __attribute__((always_inline))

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
// of up to 64 steps (fewer for small systems); then it applies those steps
// to every other element in one pass, step after step for each element in
// the order of the steps, with exactly the operations listed above. The
// element values come out the same as from applying each step at once, and
// the matrix is read and written once per pass instead of once per step.
//
// In a pass every column is independent of the others: its new values
// depend on its own old ones and on the pivot columns only. The columns are
// dealt out to the threads in pieces; every element is computed by one
// thread with the same operations in the same order, so the result does not
// depend on the number of threads. The pivot column of a step is likewise
// split by rows.
//
// Zero multipliers are skipped: a column whose pivot-column element is zero
// is not visited by that step, and an element whose row's pivot-column
// element is zero keeps its value. The fast path over the ordinary columns
// leaves out both tests inside a tile of columns: c - a*0 and c - 0*f
// are c again, except for a negative zero c (it may turn into +0) and for a
// factor that is not finite. Negative zeros are rare (given in the matrix,
// or a pivot-column element that underflows when it is divided by the
// pivot): their places are kept in a list and put right after the fast
// path. A multiplier that is not finite, or a matrix with many negative
// zeros, sends the rest of the sweep through the exact path, which keeps
// the tests.

constexpr int MaxPendingSteps = 64;        // room for the steps of one pass
constexpr std::size_t NegativeZeroListLimit = 4096;
constexpr int Lanes = 8;                   // rows of a group in the pivot columns
constexpr int64_t GroupStride = MaxPendingSteps * Lanes;  // floats per group of rows in the pivot columns
// Ordinary columns reduced together: four on the baseline instruction set,
// six with AVX2, whose sixteen vector registers then hold the twelve
// accumulators of sixteen rows by six columns, the two pivot-column vectors,
// one multiplier and one product.
constexpr int BaselineTileColumns = 4;
constexpr int WideTileColumns = 6;
constexpr int MaxTileColumns = WideTileColumns;
constexpr int64_t ChunkColumns = 60;       // ordinary columns of one piece of work: whole tiles of either width
constexpr int64_t PanelFloats = 16384;     // a panel's share of the pivot columns: 64 KB
constexpr int BlockGroups = 8;             // groups of eight rows that the gather and the special columns take together
constexpr int64_t SpecialTaskRows = 512;   // rows of the pivots' columns in one piece of work: whole blocks

typedef float Vec __attribute__((vector_size(32)));
typedef std::int32_t Mask __attribute__((vector_size(32)));

ZELO_ALWAYS_INLINE Vec load(const float* p) {
    Vec v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
ZELO_ALWAYS_INLINE void store(float* p, Vec v) { std::memcpy(p, &v, sizeof v); }
// Every lane x, bit for bit (0 + x would turn -0 into +0). Written as a
// shuffle of lane 0: g++ builds the list {x, x, ...} lane by lane, but turns
// the shuffle into one broadcast.
ZELO_ALWAYS_INLINE Vec splat(float x) {
    Vec v{};
    v[0] = x;
#if defined(__clang__)
    return __builtin_shufflevector(v, v, 0, 0, 0, 0, 0, 0, 0, 0);
#else
    return __builtin_shuffle(v, Mask{});
#endif
}

// c - a*f for eight elements; under Exact an element whose a is zero keeps
// its value bit for bit.
template <bool Exact>
ZELO_ALWAYS_INLINE Vec reduceVec(Vec c, Vec a, Vec f) {
    const Vec t = c - a * f;
    if constexpr (Exact) {
        const Mask keep = (a == Vec{});
        return (Vec)(((Mask)c & keep) | ((Mask)t & ~keep));
    } else {
        return t;
    }
}

// r where a is not zero, c (bit for bit) where it is.
ZELO_ALWAYS_INLINE Vec keepWhereZero(Vec c, Vec a, Vec r) {
    const Mask keep = a == Vec{};
    return (Vec)(((Mask)c & keep) | ((Mask)r & ~keep));
}

// Whether any lane of m is set.
ZELO_ALWAYS_INLINE bool anyLane(Mask m) {
    std::uint64_t words[4];
    std::memcpy(words, &m, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) != 0;
}

// Whether any of the BlockGroups vectors at c holds a negative zero or a
// NaN in a lane.
ZELO_ALWAYS_INLINE bool holdsNegativeZeroOrNaN(const Vec* c) {
    const Mask negativeZero = Mask{} + static_cast<std::int32_t>(0x80000000u);
    Mask bad{};
    for (int k = 0; k < BlockGroups; ++k) bad |= ((Mask)c[k] == negativeZero) | (c[k] != c[k]);
    return anyLane(bad);
}

bool isNegativeZero(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits == 0x80000000u;
}

// Work area of the sweep, kept between calls so that a sweep allocates
// nothing once the area has reached the size of the largest system.
// What the pending steps do to a pivot's column or the last one: see
// prepareSpecialSteps.
struct SpecialSteps {
    float fs[MaxPendingSteps];
    float ajs[MaxPendingSteps];
    int ops[MaxPendingSteps];
    int opCount;
    bool factorsFinite;
};

struct SweepWork {
    int64_t last = 0;  // bordered index of the last unknown: u+1

    // Pivot columns of the pending steps: bordered row i of step s at
    // ((i-1)/8 * MaxPendingSteps + s) * 8 + (i-1)%8, so that eight rows of
    // all pending steps lie side by side.
    std::vector<float> columns;
    // The same places for accepted steps: each pivot-column element divided
    // by its step's pivot, a_t(i) / d_t, as the step leaves it.
    std::vector<float> quotients;
    std::vector<float> diagonal;  // current diagonal, bordered index 1..u+1

    // Per column of the matrix while the pending steps are applied: the
    // column is a pivot's or the last one; the steps whose pivot-column
    // element in that column is not zero, their multipliers and offsets.
    std::vector<unsigned char> special;
    std::vector<unsigned char> activeCount;
    std::vector<float> factor;
    std::vector<std::int32_t> offset;

    // The ordinary columns of a pass in increasing order, taken four by
    // four (six by six with AVX2) into tiles: the steps active in any column
    // of a tile, with the multiplier of each column (0 where the column's
    // element is zero). A tile's multipliers are its columns' own where
    // those columns follow each other and share their active steps, else
    // the tile's own in tileFactor and tileOffset.
    std::vector<int64_t> ordinary;
    int64_t ordinaryCount = 0;
    struct TileSteps {
        const float* factor;  // column k's multiplier of step q at k * MaxPendingSteps + q
        const std::int32_t* offset;
        int count;
    };
    std::vector<TileSteps> tiles;
    std::vector<float> tileFactor;
    std::vector<std::int32_t> tileOffset;
    // The columns of the pending pivots but the last column (the first
    // pivotColumnCount), what the steps do to them and to the last column;
    // the groups of eight rows of the pivots in increasing order. The
    // pivots' columns are dealt out in specialRowTasks pieces of rows, up to
    // the row before the latest of them (specialRowsEnd).
    std::vector<int64_t> specialColumns;
    SpecialSteps specialSteps[MaxPendingSteps];
    SpecialSteps lastSteps;
    int pivotColumnCount = 0;
    int pivotGroups[MaxPendingSteps] = {};
    int64_t specialRowTasks = 0;
    int64_t specialRowsEnd = 1;

    // Per group of eight rows, the pending steps whose pivot lies in it
    // (events eventFirst.. in the order of the steps); per row the step of
    // which it is the pivot, -1 for the others.
    std::vector<unsigned char> eventFirst;
    std::vector<unsigned char> eventCount;
    std::vector<int> pivotStepOfRow;
    int eventStep[MaxPendingSteps] = {};
    alignas(32) float eventDivisor[MaxPendingSteps][Lanes] = {};
    alignas(32) std::int32_t eventKeep[MaxPendingSteps][Lanes] = {};
    // Values before the pass of the elements in pivot rows of ordinary
    // columns that are or turn into negative zeros during the pass.
    std::vector<float> pivotRowValues;

    // Places (r, c), r < c, of off-diagonal elements that hold a negative
    // zero; exact: the tests for zeros are kept in the fast path.
    std::vector<std::pair<int64_t, int64_t>> negativeZeros;
    bool exact = false;

    int stepsPerPass = 16;
    int64_t panelRows = 1024;  // rows of a panel, a multiple of 16
    int count = 0;             // pending steps
    int64_t pivot[MaxPendingSteps] = {};
    float divisor[MaxPendingSteps] = {};
    bool accepted[MaxPendingSteps] = {};

    // Pieces of work of the pass under way: first the last column, then the
    // pivots' columns by pieces of rows, then the chunks of ordinary
    // columns, the longest first.
    std::atomic<int64_t> nextTask{0};
    int64_t taskCount = 0;
    int64_t chunkCount = 0;

    // Where row i (bordered) of step s lies in the pivot and quotient columns.
    static std::size_t place(int s, int64_t i) {
        return static_cast<std::size_t>(((i - 1) / Lanes * MaxPendingSteps + s) * Lanes + (i - 1) % Lanes);
    }
    float& column(int s, int64_t i) {
        return columns[static_cast<std::size_t>(((i - 1) / Lanes * MaxPendingSteps + s) * Lanes + (i - 1) % Lanes)];
    }
    float column(int s, int64_t i) const {
        return columns[static_cast<std::size_t>(((i - 1) / Lanes * MaxPendingSteps + s) * Lanes + (i - 1) % Lanes)];
    }

    void prepare(int64_t order) {
        last = order;
        auto atLeast = [](auto& v, int64_t n) {
            if (static_cast<int64_t>(v.size()) < n) v.resize(static_cast<std::size_t>(n));
        };
        atLeast(columns, (order + Lanes - 1) / Lanes * GroupStride);
        atLeast(quotients, (order + Lanes - 1) / Lanes * GroupStride);
        atLeast(diagonal, order + 1 + Lanes);  // whole groups of eight rows
        atLeast(special, order + 1);
        atLeast(activeCount, order + 1);
        atLeast(factor, (order + 1) * MaxPendingSteps);
        atLeast(offset, (order + 1) * MaxPendingSteps);
        atLeast(ordinary, order + 1);
        // Tiles start at multiples of their width: at most order/4 + 1 of
        // them, with multipliers for at most order + MaxTileColumns columns.
        const int64_t tiles = order / BaselineTileColumns + 1;
        atLeast(this->tiles, tiles);
        atLeast(tileFactor, (order + MaxTileColumns) * MaxPendingSteps);
        atLeast(tileOffset, tiles * MaxPendingSteps);
        atLeast(specialColumns, MaxPendingSteps + 1);
        atLeast(eventFirst, order / Lanes + 2);
        atLeast(eventCount, order / Lanes + 2);
        atLeast(pivotStepOfRow, order + 1);
        atLeast(pivotRowValues, static_cast<int64_t>(NegativeZeroListLimit));
        std::fill(special.begin(), special.begin() + order + 1, static_cast<unsigned char>(0));
        std::fill(eventCount.begin(), eventCount.begin() + order / Lanes + 2, static_cast<unsigned char>(0));
        std::fill(eventFirst.begin(), eventFirst.begin() + order / Lanes + 2, static_cast<unsigned char>(0));
        std::fill(pivotStepOfRow.begin(), pivotStepOfRow.begin() + order + 1, -1);
        negativeZeros.clear();
        negativeZeros.reserve(NegativeZeroListLimit);
        exact = false;
        const int64_t u = order - 1;
        stepsPerPass = u <= 256 ? 16 : u <= 1024 ? 32 : MaxPendingSteps;
        panelRows = std::max<int64_t>(16, PanelFloats / stepsPerPass / 16 * 16);
        count = 0;
    }
};

SweepWork& sweepWork() {
    static SweepWork work;
    return work;
}

// ---------------------------------------------------------------------------
// Threads of the sweep: started when a sweep first asks for them, kept for
// the rest of the run. The calling thread takes part as participant 0.

class SweepThreads {
public:
    using Job = void (*)(void* context, int participant);

    ~SweepThreads() {
        stopping.store(true, std::memory_order_relaxed);
        signal.fetch_add(1u << ParticipantBits, std::memory_order_release);
        signal.notify_all();
        for (std::thread& t : workers) t.join();
    }

    // Runs job(context, k) for k = 0..participants-1, k = 0 on this thread,
    // and returns when all have finished.
    void run(int participants, Job job, void* context) {
        if (participants <= 1) {
            job(context, 0);
            return;
        }
        while (static_cast<int>(workers.size()) < participants - 1) {
            const int index = static_cast<int>(workers.size()) + 1;
            const std::uint32_t seen = signal.load(std::memory_order_relaxed) & RunMask;
            workers.emplace_back([this, index, seen] { serve(index, seen); });
        }
        currentJob = job;
        currentContext = context;
        remaining.store(participants - 1, std::memory_order_relaxed);
        const std::uint32_t word = signal.load(std::memory_order_relaxed);
        signal.store(((word >> ParticipantBits) + 1) << ParticipantBits | static_cast<std::uint32_t>(participants),
                     std::memory_order_release);
        signal.notify_all();
        job(context, 0);
        for (int spin = 0;; ++spin) {
            const int left = remaining.load(std::memory_order_acquire);
            if (left == 0) break;
            if (spin < SpinLimit)
                pause();
            else
                remaining.wait(left, std::memory_order_acquire);
        }
    }

    static constexpr int MaxParticipants = 1023;

private:
    static constexpr int ParticipantBits = 10;
    static constexpr std::uint32_t RunMask = ~((1u << ParticipantBits) - 1);
    static constexpr int SpinLimit = 20000;

    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    // A worker serves the runs after `seen`, the run number when it started.
    void serve(int index, std::uint32_t seen) {
        for (;;) {
            std::uint32_t word;
            for (int spin = 0;; ++spin) {
                word = signal.load(std::memory_order_acquire);
                if ((word & RunMask) != seen) break;
                if (spin < SpinLimit)
                    pause();
                else
                    signal.wait(word, std::memory_order_acquire);
            }
            seen = word & RunMask;
            if (stopping.load(std::memory_order_relaxed)) return;
            if (index < static_cast<int>(word & ((1u << ParticipantBits) - 1))) {
                currentJob(currentContext, index);
                if (remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) remaining.notify_one();
            }
        }
    }

    std::vector<std::thread> workers;
    std::atomic<std::uint32_t> signal{0};  // run number << 10 | participants
    std::atomic<int> remaining{0};
    std::atomic<bool> stopping{false};
    Job currentJob = nullptr;
    void* currentContext = nullptr;
};

SweepThreads& sweepThreads() {
    static SweepThreads threads;
    return threads;
}

// The limit that ZELO_THREADS sets, 0 where it sets none.
int threadLimitFromEnvironment() {
    const char* text = std::getenv("ZELO_THREADS");
    if (text == nullptr) return 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || n < 1) return 0;
    return static_cast<int>(std::min<long>(n, SweepThreads::MaxParticipants));
}

// ---------------------------------------------------------------------------
// The arithmetic of a pass. Everything below is inlined into two entry
// points per kind of work, one compiled for the baseline instruction set and
// one for AVX2, so that the 8-lane vectors run as single instructions where
// the processor has them.

// A reduction by step t of element (x, y), x < y, whose pivot-column
// factors a_t(x) and a_t(y) are both non-zero takes its multiplier from the
// element that stands later once the pivot is exchanged with the last
// unknown: that is y, except where y is the last unknown and x stands after
// the pivot. Along a vector of elements that share one index ("other") the
// reduction of the element of row i has one of two forms:
//   Factor: c -= a_t(i) * F,          F = a_t(other) / d_t
//   Row:    c -= G * (a_t(i) / d_t),  G = a_t(other)

// The groups of eight rows that hold the pivots of pending steps, in
// increasing order (count of them); next stands at the first of them not
// before the group in question.
// Whether group `group` holds one of them:
ZELO_ALWAYS_INLINE bool holdsPendingPivot(const int* pivotGroups, int count, int next, int64_t group) {
    for (int k = next; k < count && pivotGroups[k] <= group; ++k)
        if (pivotGroups[k] == group) return true;
    return false;
}

// The groups of the block of rows from group `group` that hold one of
// them, as offsets in the block, and their number:
ZELO_ALWAYS_INLINE int pivotHoldersOfBlock(const int* pivotGroups, int count, int next, int64_t group,
                                           int (&holders)[BlockGroups]) {
    int found = 0;
    for (int k = next, h = 0; h < BlockGroups && k < count; ++h) {
        while (k < count && pivotGroups[k] < group + h) ++k;
        if (k < count && pivotGroups[k] == group + h) holders[found++] = h;
    }
    return found;
}

// Rows r0..r1 (r0 = 8k+1) of the column of pivot p (bordered index) as the
// pending steps 0..s-1 leave them, into the pivot columns as step s. Eight
// rows at a time take the steps one after the other; for a row i the step
// t reduces it by a_t(i) * (a_t(p) / d_t) (Factor form: i stands before p,
// or is the last row while the step's pivot stood before p; for p the last
// unknown itself, i stands before the step's pivot) or by a_t(p) *
// (a_t(i) / d_t) (Row form: the other rows after p), and divides the row of
// the step's own pivot by d_t. Rows whose a_t(i) is zero keep their value,
// and p's own row stays zero.
ZELO_ALWAYS_INLINE void gatherPivotRows(SweepWork& w, const float* m, int64_t p, int s, int64_t r0, int64_t r1) {
    const int64_t last = w.last;
    // The stored values: the column of p, then the row of p across the
    // later columns, one element per column: the addresses run ahead of the
    // loads so that the misses overlap.
    const float* columnP = m + p * (p - 1) / 2;
    {
        // r0 is the first row of a group: whole groups go as vectors.
        const int64_t e = std::min(p - 1, r1);
        int64_t i = r0;
        for (; i + Lanes - 1 <= e; i += Lanes) store(&w.column(s, i), load(columnP + i - 1));
        for (; i <= e; ++i) w.column(s, i) = columnP[i - 1];
    }
    if (p >= r0 && p <= r1) w.column(s, p) = 0.0f;
    {
        constexpr int64_t Ahead = 48;
        int64_t i = std::max(p + 1, r0);
        int64_t at = i * (i - 1) / 2 + p - 1;  // element (p, i)
        int64_t ahead = i + Ahead;
        int64_t aheadAt = ahead * (ahead - 1) / 2 + p - 1;
        float* v = &w.column(s, i);
        for (; i <= r1; ++i) {
            if (ahead <= r1) __builtin_prefetch(m + aheadAt);
            aheadAt += ahead++;
            *v = m[at];
            at += i;
            // The next row: the next lane, or lane 0 of the next group.
            v += (i % Lanes) != 0 ? 1 : GroupStride - (Lanes - 1);
        }
    }
    if (s == 0) return;

    // Per pending step: a_t(p), its quotient by d_t.
    float g[MaxPendingSteps], f[MaxPendingSteps];
    for (int t = 0; t < s; ++t) {
        g[t] = w.column(t, p);
        f[t] = w.accepted[t] ? g[t] / w.divisor[t] : 0.0f;
    }
    const std::int32_t pRow = static_cast<std::int32_t>(p), lastRow = static_cast<std::int32_t>(last);
    const Mask lane{0, 1, 2, 3, 4, 5, 6, 7};
    const Mask ones = lane >= 0;  // every lane set
    // Step t on the eight rows from `first`, c their values; `plain`: the
    // group holds neither p nor the last row.
    auto step = [&](Vec c, int64_t first, bool plain, int t) __attribute__((always_inline)) {
        const int64_t group = (first - 1) / Lanes;
        const int64_t pt = w.pivot[t];
        const bool holdsPivot = pt >= first && pt < first + Lanes;
        const Mask rows = lane + static_cast<std::int32_t>(first);
        const Mask pivotLane = rows == static_cast<std::int32_t>(pt);
        if (!w.accepted[t]) return holdsPivot ? (Vec)((Mask)c & ~pivotLane) : c;
        if (g[t] != 0.0f) {
            const std::size_t place = static_cast<std::size_t>((group * MaxPendingSteps + t) * Lanes);
            const Vec at = load(w.columns.data() + place);
            const Vec qt = load(w.quotients.data() + place);  // at / d_t
            if (plain && !holdsPivot) {
                const bool rowForm = p != last ? first > p : first > pt;
                const Vec reduced = rowForm ? c - splat(g[t]) * qt : c - at * splat(f[t]);
                const Mask keep = at == Vec{};
                return (Vec)(((Mask)c & keep) | ((Mask)reduced & ~keep));
            }
            Mask rowForm;
            if (p != last)
                rowForm = ((rows > pRow) & (rows < lastRow)) | ((rows == lastRow) & (pt > pRow ? ones : ~ones));
            else
                rowForm = rows > static_cast<std::int32_t>(pt);
            const Vec byFactor = c - at * splat(f[t]);
            const Vec byRow = c - splat(g[t]) * qt;
            const Mask keep = (at == Vec{}) | pivotLane | (rows == pRow);
            const Vec reduced = (Vec)(((Mask)byRow & rowForm) | ((Mask)byFactor & ~rowForm));
            c = (Vec)(((Mask)c & keep) | ((Mask)reduced & ~keep));
        }
        if (holdsPivot) {
            const Vec scaled = c / splat(w.divisor[t]);
            c = (Vec)(((Mask)scaled & pivotLane) | ((Mask)c & ~pivotLane));
        }
        return c;
    };
    auto isPlain = [&](int64_t first) {
        const int64_t end = first + Lanes - 1;
        return !(p >= first && p <= end) && !(last >= first && last <= end);
    };
    // Rows after r1 in the last group belong to no row of the matrix or to
    // another part: keep what is stored there.
    auto finish = [&](int64_t first, Vec c) __attribute__((always_inline)) {
        float* v = w.columns.data() + ((first - 1) / Lanes * MaxPendingSteps + s) * Lanes;
        const Mask inside = (lane + static_cast<std::int32_t>(first)) <= static_cast<std::int32_t>(r1);
        const Vec old = load(v);
        store(v, (Vec)(((Mask)c & inside) | ((Mask)old & ~inside)));
    };
    auto start = [&](int64_t first) __attribute__((always_inline)) {
        return load(w.columns.data() + ((first - 1) / Lanes * MaxPendingSteps + s) * Lanes);
    };
    // The steps that change rows of groups without a pending pivot: the
    // accepted ones whose a_t(p) is not zero. The groups of the pending
    // pivots in increasing order.
    int active[MaxPendingSteps], pivotGroups[MaxPendingSteps];
    int activeCount = 0;
    for (int t = 0; t < s; ++t) {
        if (w.accepted[t] && g[t] != 0.0f) active[activeCount++] = t;
        pivotGroups[t] = static_cast<int>((w.pivot[t] - 1) / Lanes);
    }
    std::sort(pivotGroups, pivotGroups + s);
    int nextPivotGroup = 0;
    // One group without a pending pivot, neither p nor the last row (p is
    // not the last unknown): only the active steps change it, all in one form.
    auto plainGroup = [&](Vec c, int64_t first) __attribute__((always_inline)) {
        const int64_t group = (first - 1) / Lanes;
        const float* a = w.columns.data() + group * GroupStride;
        const float* q = w.quotients.data() + group * GroupStride;
        if (first > p) {
            for (int e = 0; e < activeCount; ++e) {
                const int t = active[e];
                c = keepWhereZero(c, load(a + t * Lanes), c - splat(g[t]) * load(q + t * Lanes));
            }
        } else {
            for (int e = 0; e < activeCount; ++e) {
                const int t = active[e];
                const Vec at = load(a + t * Lanes);
                c = keepWhereZero(c, at, c - at * splat(f[t]));
            }
        }
        return c;
    };
    // Any group: the plain way where it serves, else step by step.
    auto anyGroup = [&](Vec c, int64_t first) __attribute__((always_inline)) {
        const bool plain = isPlain(first);
        if (plain && p != last && !holdsPendingPivot(pivotGroups, s, nextPivotGroup, (first - 1) / Lanes))
            return plainGroup(c, first);
        for (int t = 0; t < s; ++t) c = step(c, first, plain, t);
        return c;
    };
    // Where the multipliers of the active steps are finite, c - 0*x is c
    // bit for bit for every c but a negative zero (it may turn into +0) and
    // a signalling NaN (it would turn quiet): a block whose values hold no
    // negative zero and no NaN needs no test for zero pivot-column elements.
    // The steps bring in neither: a difference is -0 only where c is, a NaN
    // that arithmetic makes is quiet, and no step of such a block divides.
    bool factorsFinite = true, rowsFinite = true;
    for (int e = 0; e < activeCount; ++e) {
        factorsFinite = factorsFinite && std::isfinite(f[active[e]]);
        rowsFinite = rowsFinite && std::isfinite(g[active[e]]);
    }
    // Eight groups at a time, so that their chains of steps overlap.
    int64_t first = r0;
    for (; first + BlockGroups * Lanes - 1 <= r1; first += BlockGroups * Lanes) {
        Vec c[BlockGroups];
#pragma GCC unroll 8
        for (int k = 0; k < BlockGroups; ++k) c[k] = start(first + k * Lanes);
        const int64_t group = (first - 1) / Lanes;
        while (nextPivotGroup < s && pivotGroups[nextPivotGroup] < group) ++nextPivotGroup;
        const bool pivotInside = nextPivotGroup < s && pivotGroups[nextPivotGroup] < group + BlockGroups;
        const int64_t end = first + BlockGroups * Lanes - 1;
        const bool plain = !(p >= first && p <= end) && !(last >= first && last <= end) && p != last;
        // The groups of the block that hold a pending pivot, with their
        // values: the plain way below gives them wrong values, which are
        // then replaced by the values of their steps one by one.
        int pivotHolders[BlockGroups];
        Vec held[BlockGroups];
        const int holders =
            plain && pivotInside ? pivotHoldersOfBlock(pivotGroups, s, nextPivotGroup, group, pivotHolders) : 0;
        for (int k = 0; k < holders; ++k) held[k] = c[pivotHolders[k]];
        if (plain) {
            // The common block: neither p nor the last row; all its groups
            // stand on the same side of p.
            const float* a = w.columns.data() + group * GroupStride;
            const float* q = w.quotients.data() + group * GroupStride;
            // Each step's product: g_t times the quotient column after p
            // (Row form), the pivot column times f_t before it (Factor form).
            const bool below = first > p;
            const float* vectors = below ? q : a;
            const float* scalars = below ? g : f;
            if ((below ? rowsFinite : factorsFinite) && !holdsNegativeZeroOrNaN(c)) {
                for (int e = 0; e < activeCount; ++e) {
                    const int t = active[e];
                    const Vec xt = splat(scalars[t]);
                    const float* vt = vectors + t * Lanes;
#pragma GCC unroll 8
                    for (int k = 0; k < BlockGroups; ++k) c[k] = c[k] - load(vt + k * GroupStride) * xt;
                }
            } else {
                for (int e = 0; e < activeCount; ++e) {
                    const int t = active[e];
                    const Vec xt = splat(scalars[t]);
                    const float* at = a + t * Lanes;
                    const float* vt = vectors + t * Lanes;
#pragma GCC unroll 8
                    for (int k = 0; k < BlockGroups; ++k)
                        c[k] = keepWhereZero(c[k], load(at + k * GroupStride), c[k] - load(vt + k * GroupStride) * xt);
                }
            }
            for (int k = 0; k < holders; ++k) {
                const int h = pivotHolders[k];
                Vec x = held[k];
                for (int t = 0; t < s; ++t) x = step(x, first + h * Lanes, true, t);
                c[h] = x;
            }
        } else {
            // Group by group: only a group that holds a pending pivot, p or
            // the last row needs the steps one by one.
#pragma GCC unroll 8
            for (int k = 0; k < BlockGroups; ++k) c[k] = anyGroup(c[k], first + k * Lanes);
        }
#pragma GCC unroll 8
        for (int k = 0; k < BlockGroups; ++k) finish(first + k * Lanes, c[k]);
    }
    for (; first <= r1; first += Lanes) {
        const int64_t group = (first - 1) / Lanes;
        while (nextPivotGroup < s && pivotGroups[nextPivotGroup] < group) ++nextPivotGroup;
        finish(first, anyGroup(start(first), first));
    }
}

// Applies the pending steps to the off-diagonal elements of column j (rows
// 1..j-1), a pivot's column or the last one, eight rows at a time, step
// after step: the pivot's own step divides the column by the pivot (or
// clears it when the pivot was rejected); any other step reduces the rows
// whose pivot-column element is not zero (Factor form; in the last column
// Row form for the rows after the step's pivot) and divides the row of its
// pivot (or clears it).
//
// The pivots' columns are taken together, block of rows by block of rows,
// so that a block's share of the pivot columns serves all of them while it
// is in the cache; the last column goes on its own.

// Step s on the eight rows from `first` of special column j (c their
// values). Only the group that holds the step's pivot has a lane to divide.
ZELO_ALWAYS_INLINE Vec specialStep(const SweepWork& w, const SpecialSteps& st, int64_t j, Vec c, int64_t first,
                                   int s) {
    const Mask lane{0, 1, 2, 3, 4, 5, 6, 7};
    const int64_t ps = w.pivot[s];
    const Vec ds = splat(w.divisor[s]);
    if (j == ps) return w.accepted[s] ? c / ds : Vec{};
    const bool holdsPivot = ps >= first && ps < first + Lanes;
    const Mask rows = lane + static_cast<std::int32_t>(first);
    const Mask pivotLane = rows == static_cast<std::int32_t>(ps);
    if (!w.accepted[s]) return holdsPivot ? (Vec)((Mask)c & ~pivotLane) : c;
    const float aj = st.ajs[s];
    if (aj != 0.0f) {
        const std::size_t place = static_cast<std::size_t>((first - 1) / Lanes * GroupStride + s * Lanes);
        const Vec as = load(w.columns.data() + place);
        const Vec byFactor = c - as * splat(st.fs[s]);
        const Mask keep = (as == Vec{}) | pivotLane;
        Vec reduced = byFactor;
        if (j == w.last) {
            const Vec byRow = c - splat(aj) * load(w.quotients.data() + place);  // as / ds
            const Mask rowForm = rows > static_cast<std::int32_t>(ps);
            reduced = (Vec)(((Mask)byRow & rowForm) | ((Mask)byFactor & ~rowForm));
        }
        c = (Vec)(((Mask)c & keep) | ((Mask)reduced & ~keep));
    }
    if (holdsPivot) {
        const Vec scaled = c / ds;
        c = (Vec)(((Mask)scaled & pivotLane) | ((Mask)c & ~pivotLane));
    }
    return c;
}

// What the steps do to special column j: its multipliers a_s(j) / d_s and
// elements a_s(j), and for its groups without a pending pivot the
// operations in the order of the steps: reduce (0), divide by the pivot (1,
// the column's own accepted step) or clear (2, its own rejected step).
void prepareSpecialSteps(const SweepWork& w, int64_t j, SpecialSteps& st) {
    st.opCount = 0;
    st.factorsFinite = true;
    for (int s = 0; s < w.count; ++s) {
        const float aj = w.column(s, j);
        st.ajs[s] = aj;
        st.fs[s] = w.accepted[s] && j != w.pivot[s] ? aj / w.divisor[s] : 0.0f;
        if (j == w.pivot[s]) {
            st.ops[st.opCount++] = s * 4 + (w.accepted[s] ? 1 : 2);
        } else if (w.accepted[s] && st.ajs[s] != 0.0f) {
            st.ops[st.opCount++] = s * 4;
            st.factorsFinite = st.factorsFinite && std::isfinite(st.fs[s]);
        }
    }
}


// The events of the pivot rows in a block of rows (see applyPendingSteps):
// per event its step, the group of the block it falls in and its place
// among the events, in the order of the steps.
struct BlockEvents {
    int count = 0;
    int step[MaxPendingSteps];
    int group[MaxPendingSteps];
    int event[MaxPendingSteps];
};

ZELO_ALWAYS_INLINE void blockEvents(const SweepWork& w, int64_t group, BlockEvents& events) {
    events.count = 0;
    const int64_t groups = std::min<int64_t>(BlockGroups, (w.last - 1) / Lanes + 1 - group);
    for (int h = 0; h < groups; ++h) {
        const std::size_t g = static_cast<std::size_t>(group + h);
        for (int e = w.eventFirst[g], end = e + w.eventCount[g]; e < end; ++e) {
            int k = events.count++;
            for (; k > 0 && events.step[k - 1] > w.eventStep[e]; --k) {
                events.step[k] = events.step[k - 1];
                events.group[k] = events.group[k - 1];
                events.event[k] = events.event[k - 1];
            }
            events.step[k] = w.eventStep[e];
            events.group[k] = h;
            events.event[k] = e;
        }
    }
}

// The 64 rows from `first` (all before j) of special column j, eight groups
// at a time, so that their chains of steps overlap. Outside the last column
// the groups take the column's operations, and each pivot row of the block
// is divided by its pivot (or cleared) right after the operations of the
// steps up to its own: its own step leaves it as it is, its pivot-column
// element being zero.
ZELO_ALWAYS_INLINE void reduceSpecialBlock(const SweepWork& w, const SpecialSteps& st, float* col, int64_t j,
                                           int64_t first, const BlockEvents& events) {
    float* v = col + first - 1;
    Vec c[BlockGroups];
#pragma GCC unroll 8
    for (int k = 0; k < BlockGroups; ++k) c[k] = load(v + k * Lanes);
    if (j == w.last) {
        for (int s = 0; s < w.count; ++s) {
#pragma GCC unroll 8
            for (int k = 0; k < BlockGroups; ++k) c[k] = specialStep(w, st, j, c[k], first + k * Lanes, s);
        }
    } else {
        const float* a = w.columns.data() + (first - 1) / Lanes * GroupStride;
        // As in the gather: with finite multipliers, values that hold no
        // negative zero and no NaN need no test for zero pivot-column
        // elements; a division may make either of them.
        bool plainSteps = st.factorsFinite && !holdsNegativeZeroOrNaN(c);
        int e = 0, next = 0;
        for (;;) {
            const int eventStep = next < events.count ? events.step[next] : MaxPendingSteps;
            if (e < st.opCount && st.ops[e] / 4 <= eventStep && st.ops[e] % 4 == 0) {
                // The reductions up to the next division or event.
                int end = e + 1;
                while (end < st.opCount && st.ops[end] % 4 == 0 && st.ops[end] / 4 <= eventStep) ++end;
                if (plainSteps) {
                    for (; e < end; ++e) {
                        const int s = st.ops[e] / 4;
                        const Vec fv = splat(st.fs[s]);
                        const float* as = a + s * Lanes;
#pragma GCC unroll 8
                        for (int k = 0; k < BlockGroups; ++k) c[k] = c[k] - load(as + k * GroupStride) * fv;
                    }
                } else {
                    for (; e < end; ++e) {
                        const int s = st.ops[e] / 4;
                        const Vec fv = splat(st.fs[s]);
                        const float* as = a + s * Lanes;
#pragma GCC unroll 8
                        for (int k = 0; k < BlockGroups; ++k) {
                            const Vec ak = load(as + k * GroupStride);
                            c[k] = keepWhereZero(c[k], ak, c[k] - ak * fv);
                        }
                    }
                }
            } else if (e < st.opCount && st.ops[e] / 4 <= eventStep) {
                // The column's own step.
                const int s = st.ops[e++] / 4;
                if (w.accepted[s]) {
                    const Vec ds = splat(w.divisor[s]);
#pragma GCC unroll 8
                    for (int k = 0; k < BlockGroups; ++k) c[k] = c[k] / ds;
                } else {
#pragma GCC unroll 8
                    for (int k = 0; k < BlockGroups; ++k) c[k] = Vec{};
                }
                plainSteps = st.factorsFinite && !holdsNegativeZeroOrNaN(c);
            } else if (next < events.count) {
                // A pivot row: its lane divided by its pivot, or cleared.
                const int h = events.group[next];
                const int ev = events.event[next++];
                Mask keep;
                std::memcpy(&keep, w.eventKeep[ev], sizeof keep);
                const bool accepted = w.accepted[w.eventStep[ev]];
#pragma GCC unroll 8
                for (int k = 0; k < BlockGroups; ++k) {
                    if (k != h) continue;
                    const Vec x = accepted ? c[k] / load(w.eventDivisor[ev]) : Vec{};
                    c[k] = (Vec)(((Mask)c[k] & keep) | ((Mask)x & ~keep));
                }
                plainSteps = st.factorsFinite && !holdsNegativeZeroOrNaN(c);
            } else {
                break;
            }
        }
    }
#pragma GCC unroll 8
    for (int k = 0; k < BlockGroups; ++k) store(v + k * Lanes, c[k]);
}

// The rows from `first` to j-1 of special column j, fewer than a block,
// group by group; a group without a pending pivot outside the last column
// takes the column's operations, any other one the steps one by one.
ZELO_ALWAYS_INLINE void reduceSpecialTail(const SweepWork& w, const SpecialSteps& st, float* col, int64_t j,
                                          int64_t first, int nextPivotGroup) {
    for (; first < j; first += Lanes) {
        float* v = col + first - 1;
        const bool whole = first + Lanes - 1 < j;
        Vec c;
        if (whole) {
            c = load(v);
        } else {
            float part[Lanes] = {};
            std::memcpy(part, v, static_cast<std::size_t>(j - first) * sizeof(float));
            c = load(part);
        }
        const int64_t group = (first - 1) / Lanes;
        while (nextPivotGroup < w.count && w.pivotGroups[nextPivotGroup] < group) ++nextPivotGroup;
        if (j == w.last || holdsPendingPivot(w.pivotGroups, w.count, nextPivotGroup, group)) {
            for (int s = 0; s < w.count; ++s) c = specialStep(w, st, j, c, first, s);
        } else {
            const float* a = w.columns.data() + group * GroupStride;
            for (int e = 0; e < st.opCount; ++e) {
                const int s = st.ops[e] / 4;
                switch (st.ops[e] % 4) {
                case 0: {
                    const Vec as = load(a + s * Lanes);
                    c = keepWhereZero(c, as, c - as * splat(st.fs[s]));
                    break;
                }
                case 1:
                    c = c / splat(w.divisor[s]);
                    break;
                default:
                    c = Vec{};
                }
            }
        }
        if (whole) {
            store(v, c);
        } else {
            float part[Lanes];
            store(part, c);
            std::memcpy(v, part, static_cast<std::size_t>(j - first) * sizeof(float));
        }
    }
}

// Rows from..to-1 (from = 64k+1, to a later one) of every special column
// but the last, block by block; a column that ends inside a block takes its
// last rows there.
ZELO_ALWAYS_INLINE void reduceSpecialRows(const SweepWork& w, float* m, int64_t from, int64_t to) {
    int nextPivotGroup = 0;
    for (int64_t first = from; first < to; first += BlockGroups * Lanes) {
        const int64_t group = (first - 1) / Lanes;
        while (nextPivotGroup < w.count && w.pivotGroups[nextPivotGroup] < group) ++nextPivotGroup;
        BlockEvents events;
        blockEvents(w, group, events);
        for (int i = 0; i < w.pivotColumnCount; ++i) {
            const int64_t j = w.specialColumns[static_cast<std::size_t>(i)];
            float* col = m + j * (j - 1) / 2;
            if (first + BlockGroups * Lanes - 1 < j)
                reduceSpecialBlock(w, w.specialSteps[i], col, j, first, events);
            else if (first < j)
                reduceSpecialTail(w, w.specialSteps[i], col, j, first, nextPivotGroup);
        }
    }
}

// The last column on its own, step by step (its later rows take the Row form).
ZELO_ALWAYS_INLINE void reduceLastColumn(const SweepWork& w, float* col) {
    const int64_t j = w.last;
    const BlockEvents none{};
    int64_t first = 1;
    for (; first + BlockGroups * Lanes - 1 < j; first += BlockGroups * Lanes)
        reduceSpecialBlock(w, w.lastSteps, col, j, first, none);
    reduceSpecialTail(w, w.lastSteps, col, j, first, 0);
}

// Value of element (p, j) of an ordinary column j in the row of the pivot p
// of step t, after the pending steps, from its value c before them: the
// active steps of the column reduce it, step t scales it.
ZELO_ALWAYS_INLINE float reducePivotRowElement(const SweepWork& w, float c, int64_t p, int t, const float* f,
                                               const std::int32_t* off, int active) {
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

// The rows of the pending steps' pivots lie among the ordinary rows of the
// ordinary columns. Such an element is reduced by the steps before its
// pivot's step, divided by the pivot at that step (set to zero when the
// pivot was rejected) and reduced by the later steps; the pivot's own step
// does not reduce it (its pivot-column element is zero). In the vector loops
// an event of a group of eight rows does that division in the pivot's lane
// (a division by 1 leaves the other lanes as they are) between the steps.
ZELO_ALWAYS_INLINE Vec applyEvent(const SweepWork& w, int e, Vec c);

// The eight elements at c of one ordinary column, the rows of group
// `group`, reduced by the column's active pending steps with the group's
// events between them; a points at the pivot columns of that group.
template <bool Exact>
ZELO_ALWAYS_INLINE void reduceGroup(const SweepWork& w, float* c, const float* a, const float* f,
                                    const std::int32_t* off, int active, int64_t group) {
    Vec x = load(c);
    int e0 = w.eventFirst[static_cast<std::size_t>(group)];
    const int end0 = e0 + w.eventCount[static_cast<std::size_t>(group)];
    for (int q = 0; q < active; ++q) {
        for (; e0 < end0 && w.eventStep[e0] < off[q] / Lanes; ++e0) x = applyEvent(w, e0, x);
        x = reduceVec<Exact>(x, load(a + off[q]), splat(f[q]));
    }
    for (; e0 < end0; ++e0) x = applyEvent(w, e0, x);
    store(c, x);
}

// Reduces `count` consecutive elements of one ordinary column, starting at
// the first row of group `group`, by its active pending steps; a points at
// the pivot columns of that group.
#if defined(__x86_64__) || defined(__i386__)
template <bool Exact>
__attribute__((target("avx2"), noinline)) void reduceLastRowsWide(const SweepWork& w, float* c, int64_t count,
                                                                  const float* a, const float* f,
                                                                  const std::int32_t* off, int active,
                                                                  int64_t group);
#endif

template <bool Exact, bool Wide>
ZELO_ALWAYS_INLINE void reduceRows(const SweepWork& w, float* c, int64_t count, const float* a, const float* f,
                                   const std::int32_t* off, int active, int64_t group) {
    const int64_t groups = count / Lanes;
    int64_t g = 0;
    for (; g + 2 <= groups; g += 2) {
        float* cg = c + g * Lanes;
        Vec c0 = load(cg), c1 = load(cg + Lanes);
        const float* ag = a + g * GroupStride;
        const int64_t g0 = group + g;
        int e0 = w.eventFirst[static_cast<std::size_t>(g0)], e1 = w.eventFirst[static_cast<std::size_t>(g0 + 1)];
        const int end0 = e0 + w.eventCount[static_cast<std::size_t>(g0)];
        const int end1 = e1 + w.eventCount[static_cast<std::size_t>(g0 + 1)];
        if (e0 == end0 && e1 == end1) {
            for (int q = 0; q < active; ++q) {
                const Vec fq = splat(f[q]);
                const float* aq = ag + off[q];
                c0 = reduceVec<Exact>(c0, load(aq), fq);
                c1 = reduceVec<Exact>(c1, load(aq + GroupStride), fq);
            }
        } else {
            for (int q = 0; q < active; ++q) {
                const int s = off[q] / Lanes;
                for (; e0 < end0 && w.eventStep[e0] < s; ++e0) c0 = applyEvent(w, e0, c0);
                for (; e1 < end1 && w.eventStep[e1] < s; ++e1) c1 = applyEvent(w, e1, c1);
                const Vec fq = splat(f[q]);
                const float* aq = ag + off[q];
                c0 = reduceVec<Exact>(c0, load(aq), fq);
                c1 = reduceVec<Exact>(c1, load(aq + GroupStride), fq);
            }
            for (; e0 < end0; ++e0) c0 = applyEvent(w, e0, c0);
            for (; e1 < end1; ++e1) c1 = applyEvent(w, e1, c1);
        }
        store(cg, c0);
        store(cg + Lanes, c1);
    }
    for (; g < groups; ++g) reduceGroup<Exact>(w, c + g * Lanes, a + g * GroupStride, f, off, active, group + g);
#if defined(__x86_64__) || defined(__i386__)
    if constexpr (Wide) {
        if (groups * Lanes < count)
            reduceLastRowsWide<Exact>(w, c + groups * Lanes, count - groups * Lanes, a + groups * GroupStride, f, off,
                                      active, group + groups);
        return;
    }
#endif
    for (int64_t i = groups * Lanes; i < count; ++i) {
        const int64_t row = group * Lanes + 1 + i;
        const int t = w.pivotStepOfRow[static_cast<std::size_t>(row)];
        if (t >= 0) {
            c[i] = reducePivotRowElement(w, c[i], row, t, f, off, active);
            continue;
        }
        const float* ai = a + (i / Lanes) * GroupStride + i % Lanes;
        float x = c[i];
        for (int q = 0; q < active; ++q) {
            const float av = ai[off[q]];
            if (av != 0.0f) x -= av * f[q];
        }
        c[i] = x;
    }
}

ZELO_ALWAYS_INLINE Vec applyEvent(const SweepWork& w, int e, Vec c) {
    if (w.accepted[w.eventStep[e]]) return c / load(w.eventDivisor[e]);
    Mask keep;
    std::memcpy(&keep, w.eventKeep[e], sizeof keep);
    return (Vec)((Mask)c & keep);
}

// Reduces `rows` elements (a multiple of 8, from the first row of group
// `group`) of four ordinary columns together by the steps of their tile; a
// column for which a step is not active has the multiplier 0 there.
ZELO_ALWAYS_INLINE void reduceTile(const SweepWork& w, float* const* col, int64_t rows, const float* a, const float* f,
                                   const std::int32_t* off, int active, int64_t group) {
    const int64_t groups = rows / Lanes;
    int64_t g = 0;
    for (; g + 2 <= groups; g += 2) {
        const int64_t at = g * Lanes;
        Vec c00 = load(col[0] + at), c01 = load(col[0] + at + Lanes);
        Vec c10 = load(col[1] + at), c11 = load(col[1] + at + Lanes);
        Vec c20 = load(col[2] + at), c21 = load(col[2] + at + Lanes);
        Vec c30 = load(col[3] + at), c31 = load(col[3] + at + Lanes);
        const float* ag = a + g * GroupStride;
        const int64_t g0 = group + g;
        int e0 = w.eventFirst[static_cast<std::size_t>(g0)], e1 = w.eventFirst[static_cast<std::size_t>(g0 + 1)];
        const int end0 = e0 + w.eventCount[static_cast<std::size_t>(g0)];
        const int end1 = e1 + w.eventCount[static_cast<std::size_t>(g0 + 1)];
        auto step = [&](int q) {
            const float* aq = ag + off[q];
            const Vec a0 = load(aq), a1 = load(aq + GroupStride);
            const float* fq = f + q;
            Vec fk = splat(fq[0]);
            c00 = c00 - a0 * fk;
            c01 = c01 - a1 * fk;
            fk = splat(fq[MaxPendingSteps]);
            c10 = c10 - a0 * fk;
            c11 = c11 - a1 * fk;
            fk = splat(fq[2 * MaxPendingSteps]);
            c20 = c20 - a0 * fk;
            c21 = c21 - a1 * fk;
            fk = splat(fq[3 * MaxPendingSteps]);
            c30 = c30 - a0 * fk;
            c31 = c31 - a1 * fk;
        };
        auto event0 = [&](int e) {
            c00 = applyEvent(w, e, c00);
            c10 = applyEvent(w, e, c10);
            c20 = applyEvent(w, e, c20);
            c30 = applyEvent(w, e, c30);
        };
        auto event1 = [&](int e) {
            c01 = applyEvent(w, e, c01);
            c11 = applyEvent(w, e, c11);
            c21 = applyEvent(w, e, c21);
            c31 = applyEvent(w, e, c31);
        };
        if (e0 == end0 && e1 == end1) {
            for (int q = 0; q < active; ++q) step(q);
        } else {
            for (int q = 0; q < active; ++q) {
                const int s = off[q] / Lanes;
                for (; e0 < end0 && w.eventStep[e0] < s; ++e0) event0(e0);
                for (; e1 < end1 && w.eventStep[e1] < s; ++e1) event1(e1);
                step(q);
            }
            for (; e0 < end0; ++e0) event0(e0);
            for (; e1 < end1; ++e1) event1(e1);
        }
        store(col[0] + at, c00);
        store(col[0] + at + Lanes, c01);
        store(col[1] + at, c10);
        store(col[1] + at + Lanes, c11);
        store(col[2] + at, c20);
        store(col[2] + at + Lanes, c21);
        store(col[3] + at, c30);
        store(col[3] + at + Lanes, c31);
    }
    if (g < groups) {
        const int64_t at = g * Lanes;
        Vec c0 = load(col[0] + at), c1 = load(col[1] + at), c2 = load(col[2] + at), c3 = load(col[3] + at);
        const float* ag = a + g * GroupStride;
        int e0 = w.eventFirst[static_cast<std::size_t>(group + g)];
        const int end0 = e0 + w.eventCount[static_cast<std::size_t>(group + g)];
        auto event0 = [&](int e) {
            c0 = applyEvent(w, e, c0);
            c1 = applyEvent(w, e, c1);
            c2 = applyEvent(w, e, c2);
            c3 = applyEvent(w, e, c3);
        };
        for (int q = 0; q < active; ++q) {
            for (; e0 < end0 && w.eventStep[e0] < off[q] / Lanes; ++e0) event0(e0);
            const Vec a0 = load(ag + off[q]);
            const float* fq = f + q;
            c0 = c0 - a0 * splat(fq[0]);
            c1 = c1 - a0 * splat(fq[MaxPendingSteps]);
            c2 = c2 - a0 * splat(fq[2 * MaxPendingSteps]);
            c3 = c3 - a0 * splat(fq[3 * MaxPendingSteps]);
        }
        for (; e0 < end0; ++e0) event0(e0);
        store(col[0] + at, c0);
        store(col[1] + at, c1);
        store(col[2] + at, c2);
        store(col[3] + at, c3);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The tile of reduceTile for AVX2, six columns wide, in the processor's own
// vector operations: the multiplier of each column and step is broadcast
// straight from memory (a generic vector built from one float costs g++ a
// shuffle on the vector units for every use), and the products and
// differences are separate instructions, rounded one by one as everywhere
// in the sweep. The events divide (or clear) the pivot's lane as applyEvent
// does.
// An event of a block of sixteen rows: after the block's first q steps,
// the pivot's lane of the group `half` (0 or 1) of the block is divided by
// the pivot (divisor) or cleared (keep, where the pivot was rejected).
struct WideEvent {
    int q;
    int half;
    const float* divisor;
    const std::int32_t* keep;
};

// The event on the accumulators of its group (Half, a constant, so that
// the accumulators keep their registers): the pivot's lane of the six
// columns divided by the pivot, or cleared where it was rejected.
template <int Half>
__attribute__((target("avx2"))) ZELO_ALWAYS_INLINE void applyWideEvent(__m256 (&c)[WideTileColumns][2],
                                                                       const WideEvent& event) {
    if (event.divisor != nullptr) {
        const __m256 divisor = _mm256_load_ps(event.divisor);
#pragma GCC unroll 6
        for (int k = 0; k < WideTileColumns; ++k) c[k][Half] = _mm256_div_ps(c[k][Half], divisor);
    } else {
        const __m256 keep = _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(event.keep)));
#pragma GCC unroll 6
        for (int k = 0; k < WideTileColumns; ++k) c[k][Half] = _mm256_and_ps(c[k][Half], keep);
    }
}

// The lanes of a vector before lane `count`.
__attribute__((target("avx2"))) ZELO_ALWAYS_INLINE __m256i lanesBefore(int64_t count) {
    const int n = static_cast<int>(std::clamp<int64_t>(count, 0, Lanes));
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Sixteen rows of six columns (col[k] + at) by the tile's steps, with the
// events of the two groups between them: the hot loop of the sweep, on its
// own so that its accumulators keep their registers from the first step to
// the last. The next block's rows are prefetched, so that their loads do
// not wait on memory when that block starts.
// Consecutive: the steps' offsets are 0, 8, 16, ... from ag (every step of
// the pass active in the tile, as in a dense system), so the pivot columns
// are read with a running address instead of through the offsets; the
// operations and their order are the same.
// Masked: a block at the end of the columns, where column k has only
// lengths[k] - at rows left (Rows: 16, or 8 for a block of one group); the
// places after them are neither read nor written.
template <bool Consecutive, bool Masked, int Rows = 2 * Lanes>
__attribute__((target("avx2"), noinline)) void reduceWideBlock(float* const* col, int64_t at, const float* ag,
                                                               const float* f, const std::int32_t* off,
                                                               int active, const WideEvent* events,
                                                               int eventCount, const int64_t* lengths) {
    constexpr int TileColumns = WideTileColumns;
    constexpr int Halves = Rows / Lanes;
    __m256 c[TileColumns][2];
#pragma GCC unroll 6
    for (int k = 0; k < TileColumns; ++k) {
        for (int h = 0; h < Halves; ++h)
            c[k][h] = Masked ? _mm256_maskload_ps(col[k] + at + h * Lanes, lanesBefore(lengths[k] - at - h * Lanes))
                             : _mm256_loadu_ps(col[k] + at + h * Lanes);
        if constexpr (Halves == 1) c[k][1] = _mm256_setzero_ps();  // no second group: no event falls on it
    }
    if constexpr (!Masked) {
#pragma GCC unroll 6
        for (int k = 0; k < TileColumns; ++k) {
            _mm_prefetch(reinterpret_cast<const char*>(col[k] + at + 2 * Lanes), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(col[k] + at + 4 * Lanes - 1), _MM_HINT_T0);
        }
    }
    int q = 0;
    for (int e = 0;; ++e) {
        const int end = e < eventCount ? events[e].q : active;
        const float* fq = f + q;
        for (; q < end; ++q, ++fq) {
            const float* aq = Consecutive ? ag + q * Lanes : ag + off[q];
            if constexpr (Halves == 2) {
                const __m256 a0 = _mm256_loadu_ps(aq), a1 = _mm256_loadu_ps(aq + GroupStride);
#pragma GCC unroll 6
                for (int k = 0; k < TileColumns; ++k) {
                    const __m256 fk = _mm256_broadcast_ss(fq + k * MaxPendingSteps);
                    c[k][0] = _mm256_sub_ps(c[k][0], _mm256_mul_ps(a0, fk));
                    c[k][1] = _mm256_sub_ps(c[k][1], _mm256_mul_ps(a1, fk));
                }
            } else {
                const __m256 a0 = _mm256_loadu_ps(aq);
#pragma GCC unroll 6
                for (int k = 0; k < TileColumns; ++k)
                    c[k][0] = _mm256_sub_ps(c[k][0], _mm256_mul_ps(a0, _mm256_broadcast_ss(fq + k * MaxPendingSteps)));
            }
        }
        if (e == eventCount) break;
        if (events[e].half == 0)
            applyWideEvent<0>(c, events[e]);
        else
            applyWideEvent<1>(c, events[e]);
    }
#pragma GCC unroll 6
    for (int k = 0; k < TileColumns; ++k) {
        for (int h = 0; h < Halves; ++h) {
            if (Masked)
                _mm256_maskstore_ps(col[k] + at + h * Lanes, lanesBefore(lengths[k] - at - h * Lanes), c[k][h]);
            else
                _mm256_storeu_ps(col[k] + at + h * Lanes, c[k][h]);
        }
    }
}

// The rows of six ordinary columns from the first row of group `group`,
// lengths[k] of column k (in increasing order, as the columns), by the
// steps of their tile: whole blocks of sixteen rows as far as every column
// reaches, then blocks that leave out the places after each column's end.
__attribute__((target("avx2"))) void reduceTileWide(const SweepWork& w, float* const* col, const int64_t* lengths,
                                                    const float* a, const float* f, const std::int32_t* off,
                                                    int active, int64_t group) {
    // Whether the steps' offsets follow each other; where they do, the
    // number of steps up to step t (of offset t*8) follows from t.
    const bool consecutive = active - 1 == (off[active - 1] - off[0]) / Lanes;
    const float* a0 = consecutive ? a + off[0] : a;
    auto stepsThrough = [&](int t) {
        const std::int32_t o = t * Lanes;
        if (consecutive) return std::clamp((o - off[0]) / Lanes + 1, 0, active);
        return static_cast<int>(std::upper_bound(off, off + active, o) - off);
    };
    const int64_t whole = lengths[0] / (2 * Lanes) * (2 * Lanes);
    const int64_t longest = lengths[WideTileColumns - 1];
    WideEvent events[2 * Lanes];  // a group holds at most eight pivots
    for (int64_t at = 0; at < longest;) {
        const int64_t g = at / Lanes;
        const int64_t g0 = group + g;
        // A block of one group where the second would hold no row.
        const bool single = at >= whole && at + Lanes >= longest;
        // The events of the groups come after the steps up to their own
        // (the own step leaves the pivot's lane as it is: its pivot-column
        // element is zero) and before the later ones; those of one group
        // stay in the order of their steps.
        int e[2] = {w.eventFirst[static_cast<std::size_t>(g0)], 0};
        int end[2] = {e[0] + w.eventCount[static_cast<std::size_t>(g0)], 0};
        if (!single) {
            e[1] = w.eventFirst[static_cast<std::size_t>(g0 + 1)];
            end[1] = e[1] + w.eventCount[static_cast<std::size_t>(g0 + 1)];
        }
        int eventCount = 0;
        while (e[0] < end[0] || e[1] < end[1]) {
            const int h = e[0] < end[0] && (e[1] >= end[1] || w.eventStep[e[0]] < w.eventStep[e[1]]) ? 0 : 1;
            const int event = e[h]++;
            const bool accepted = w.accepted[w.eventStep[event]];
            events[eventCount++] = {stepsThrough(w.eventStep[event]), h, accepted ? w.eventDivisor[event] : nullptr,
                                    accepted ? nullptr : w.eventKeep[event]};
        }
        const float* ag = (consecutive ? a0 : a) + g * GroupStride;
        if (at < whole) {
            if (consecutive)
                reduceWideBlock<true, false>(col, at, ag, f, off, active, events, eventCount, lengths);
            else
                reduceWideBlock<false, false>(col, at, ag, f, off, active, events, eventCount, lengths);
        } else if (!single) {
            if (consecutive)
                reduceWideBlock<true, true>(col, at, ag, f, off, active, events, eventCount, lengths);
            else
                reduceWideBlock<false, true>(col, at, ag, f, off, active, events, eventCount, lengths);
        } else {
            if (consecutive)
                reduceWideBlock<true, true, Lanes>(col, at, ag, f, off, active, events, eventCount, lengths);
            else
                reduceWideBlock<false, true, Lanes>(col, at, ag, f, off, active, events, eventCount, lengths);
        }
        at += single ? Lanes : 2 * Lanes;
    }
}

// The last rows (fewer than eight) of an ordinary column from the first row
// of group `group`, as reduceRows treats a whole group, in one vector whose
// lanes past the column are neither read nor written.
template <bool Exact>
__attribute__((target("avx2"), noinline)) void reduceLastRowsWide(const SweepWork& w, float* c, int64_t count,
                                                                  const float* a, const float* f,
                                                                  const std::int32_t* off, int active,
                                                                  int64_t group) {
    const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count)),
                                              _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    // The group's vector passes through memory of this function: no vector
    // crosses a call between code of different instruction sets.
    alignas(32) float x[Lanes];
    _mm256_store_ps(x, _mm256_maskload_ps(c, inside));
    reduceGroup<Exact>(w, x, a, f, off, active, group);
    _mm256_maskstore_ps(c, inside, _mm256_load_ps(x));
}
#endif

// Offsets of steps 0, 1, 2, ... in a group of the pivot columns.
constexpr auto ConsecutiveOffsets = [] {
    std::array<std::int32_t, MaxPendingSteps> o{};
    for (int s = 0; s < MaxPendingSteps; ++s) o[static_cast<std::size_t>(s)] = s * Lanes;
    return o;
}();

// Multipliers of the ordinary columns ordinary[first..end): per column its
// active steps (accepted, pivot-column element not zero) with their
// quotients, per tile of TileColumns the steps active in any of them. A
// tile of consecutive columns with the same active steps reads the
// columns' own multipliers, which lie MaxPendingSteps apart as the tile's
// do; another tile gets its own, 0 where a column's step is not active.
template <int TileColumns>
ZELO_ALWAYS_INLINE void chunkMultipliers(SweepWork& w, int64_t first, int64_t end) {
    const int n = w.count;
    std::uint64_t acceptedSteps = 0;
    for (int s = 0; s < n; ++s) acceptedSteps |= static_cast<std::uint64_t>(w.accepted[s]) << s;
    const std::uint64_t allSteps = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    std::uint64_t steps[ChunkColumns];
    // The lanes of a group of rows whose elements are not zero in every
    // pending column (all steps accepted): their columns take every step.
    int64_t denseGroup = -1;
    Mask denseLanes{};
    for (int64_t x = first; x < end; ++x) {
        const int64_t j = w.ordinary[static_cast<std::size_t>(x)];
        float* f = &w.factor[static_cast<std::size_t>(j * MaxPendingSteps)];
        std::int32_t* off = &w.offset[static_cast<std::size_t>(j * MaxPendingSteps)];
        const std::size_t at = w.place(0, j);
        const float* a = w.columns.data() + at;
        const float* quotient = w.quotients.data() + at;
        const int64_t group = (j - 1) / Lanes;
        if (acceptedSteps == allSteps && group != denseGroup) {
            const float* g = w.columns.data() + group * GroupStride;
            denseGroup = group;
            denseLanes = (Mask)(load(g) != Vec{});
            for (int s = 1; s < n; ++s) denseLanes &= (Mask)(load(g + s * Lanes) != Vec{});
        }
        std::uint64_t active = 0;
        int q = 0;
        if (acceptedSteps == allSteps && denseLanes[(j - 1) % Lanes] != 0) {
            for (int s = 0; s < n; ++s) f[s] = quotient[s * Lanes];
            std::memcpy(off, ConsecutiveOffsets.data(), static_cast<std::size_t>(n) * sizeof(std::int32_t));
            active = allSteps;
            q = n;
        } else {
            for (int s = 0; s < n; ++s) {
                const bool on = ((acceptedSteps >> s) & 1) != 0 && a[s * Lanes] != 0.0f;
                f[q] = quotient[s * Lanes];  // a_s(j) / d_s
                off[q] = s * Lanes;
                active |= static_cast<std::uint64_t>(on) << s;
                q += on;
            }
        }
        steps[x - first] = active;
        w.activeCount[static_cast<std::size_t>(j)] = static_cast<unsigned char>(q);
    }
    for (int64_t x = first; x + TileColumns <= end; x += TileColumns) {
        const std::size_t tile = static_cast<std::size_t>(x / TileColumns);
        const int64_t j0 = w.ordinary[static_cast<std::size_t>(x)];
        std::uint64_t any = 0;
        bool same = w.ordinary[static_cast<std::size_t>(x + TileColumns - 1)] == j0 + TileColumns - 1;
        for (int k = 0; k < TileColumns; ++k) {
            any |= steps[x - first + k];
            same = same && steps[x - first + k] == steps[x - first];
        }
        if (same) {
            w.tiles[tile] = {&w.factor[static_cast<std::size_t>(j0 * MaxPendingSteps)],
                             &w.offset[static_cast<std::size_t>(j0 * MaxPendingSteps)], std::popcount(any)};
            continue;
        }
        float* f = &w.tileFactor[tile * MaxPendingSteps * TileColumns];
        std::int32_t* off = &w.tileOffset[tile * MaxPendingSteps];
        int q = 0;
        for (std::uint64_t left = any; left != 0; left &= left - 1) {
            const int s = std::countr_zero(left);
            for (int k = 0; k < TileColumns; ++k) {
                const int64_t j = w.ordinary[static_cast<std::size_t>(x + k)];
                f[k * MaxPendingSteps + q] =
                    ((steps[x - first + k] >> s) & 1) != 0 ? w.quotients[w.place(s, j)] : 0.0f;
            }
            off[q] = s * Lanes;
            ++q;
        }
        w.tiles[tile] = {f, off, q};
    }
}

// Applies the pending steps to the ordinary columns ordinary[first..end),
// with tiles of four columns, or of six in AVX2 (Wide).
template <bool Wide>
ZELO_ALWAYS_INLINE void reduceChunk(SweepWork& w, float* m, int64_t first, int64_t end) {
    constexpr int TileColumns = Wide ? WideTileColumns : BaselineTileColumns;
    chunkMultipliers<TileColumns>(w, first, end);
    const int64_t last = w.last;
    const int64_t lastColumn = w.ordinary[static_cast<std::size_t>(end - 1)];

    // By panels of rows, so that the panel's share of the pivot columns
    // stays in the cache while the columns pass.
    for (int64_t r0 = 1; r0 < lastColumn; r0 += w.panelRows) {
        const int64_t r1 = std::min(r0 + w.panelRows, last);
        const int64_t group = (r0 - 1) / Lanes;
        const float* a = w.columns.data() + group * GroupStride;
        for (int64_t x = first; x < end;) {
            const bool tiled = !w.exact && x + TileColumns <= end;
            const int width = tiled ? TileColumns : 1;
            float* col[TileColumns] = {};
            int64_t rowsEnd[TileColumns] = {};
            for (int k = 0; k < width; ++k) {
                const int64_t j = w.ordinary[static_cast<std::size_t>(x + k)];
                col[k] = m + j * (j - 1) / 2 + r0 - 1;
                rowsEnd[k] = std::min(r1, j);
            }
            // Rows done by the tile: with AVX2 each column's all, else
            // those that all the columns have, in whole groups.
            int64_t done[TileColumns] = {};
            if (tiled) {
                const std::size_t tile = static_cast<std::size_t>(x / TileColumns);
                const int active = w.tiles[tile].count;
                const int64_t common = rowsEnd[0] - r0;
                const float* f = w.tiles[tile].factor;
                const std::int32_t* off = w.tiles[tile].offset;
#if defined(__x86_64__) || defined(__i386__)
                if constexpr (Wide) {
                    if (active > 0) {
                        for (int k = 0; k < width; ++k) done[k] = rowsEnd[k] - r0;
                        reduceTileWide(w, col, done, a, f, off, active, group);
                    }
                } else
#endif
                if (active > 0 && common >= Lanes) {
                    for (int k = 0; k < width; ++k) done[k] = common / Lanes * Lanes;
                    reduceTile(w, col, done[0], a, f, off, active, group);
                }
            }
            for (int k = 0; k < width; ++k) {
                const int64_t j = w.ordinary[static_cast<std::size_t>(x + k)];
                const std::size_t at = static_cast<std::size_t>(j * MaxPendingSteps);
                const int active = w.activeCount[static_cast<std::size_t>(j)];
                const int64_t rest = rowsEnd[k] - r0 - done[k];
                if (rest <= 0) continue;
                // A column without active steps still has its pivot rows divided.
                const int64_t from = done[k];
                if (w.exact)
                    reduceRows<true, Wide>(w, col[k] + from, rest, a + from / Lanes * GroupStride, &w.factor[at],
                                           &w.offset[at], active, group + from / Lanes);
                else
                    reduceRows<false, Wide>(w, col[k] + from, rest, a + from / Lanes * GroupStride, &w.factor[at],
                                            &w.offset[at], active, group + from / Lanes);
            }
            x += width;
        }
    }
}

// Piece `task` of the pass: the last column, a piece of rows of the
// pivots' columns, or a chunk of ordinary columns.
template <bool Wide>
ZELO_ALWAYS_INLINE void runTask(SweepWork& w, float* m, int64_t task) {
    const int64_t specials = w.taskCount - w.chunkCount;
    if (task == 0) {
        reduceLastColumn(w, m + w.last * (w.last - 1) / 2);
        return;
    }
    if (task < specials) {
        const int64_t from = 1 + (task - 1) * SpecialTaskRows;
        reduceSpecialRows(w, m, from, std::min(from + SpecialTaskRows, w.specialRowsEnd));
        return;
    }
    const int64_t chunk = w.chunkCount - 1 - (task - specials);
    const int64_t first = chunk * ChunkColumns;
    const int64_t end = std::min(first + ChunkColumns, w.ordinaryCount);
    reduceChunk<Wide>(w, m, first, end);
}

// The entry points of the kinds of work, for each instruction set.
// An accepted step s with pivot p (bordered index) and pivot d: every
// element a of its column that is not zero gives its quotient f = a / d
// (kept in the quotient columns) and reduces its row's diagonal by a * f.
// A quotient that is not finite sends the sweep to the exact path; one that
// is a negative zero (it underflowed) is noted among the negative zeros, in
// the order of the rows.
ZELO_ALWAYS_INLINE void acceptPivotColumn(SweepWork& w, int s, int64_t p, float d) {
    const int64_t last = w.last;
    const Mask lane{0, 1, 2, 3, 4, 5, 6, 7};
    const Vec dv = splat(d);
    const Mask finiteBits = (Mask)splat(std::numeric_limits<float>::infinity());
    const Mask negativeZero = (Mask)splat(-0.0f);
    float* diagonal = w.diagonal.data();
    for (int64_t first = 1; first <= last; first += Lanes) {
        const std::size_t place = static_cast<std::size_t>(((first - 1) / Lanes * MaxPendingSteps + s) * Lanes);
        const Vec a = load(w.columns.data() + place);
        const Vec f = a / dv;
        store(w.quotients.data() + place, f);
        const Mask inside = (lane + static_cast<std::int32_t>(first)) <= static_cast<std::int32_t>(last);
        const Mask active = (a != Vec{}) & inside;
        const Vec diag = load(diagonal + first);
        const Vec reduced = diag - a * f;
        store(diagonal + first, (Vec)(((Mask)reduced & active) | ((Mask)diag & ~active)));
        // Lanes whose quotient is not finite (all exponent bits set) or is -0.
        const Mask unusual = (((Mask)f & finiteBits) == finiteBits) | ((Mask)f == negativeZero);
        if (!anyLane(unusual & active)) continue;
        for (int64_t i = first; i < first + Lanes && i <= last; ++i) {
            const float q = f[i - first];
            if (a[i - first] == 0.0f) continue;
            if (!std::isfinite(q)) {
                w.exact = true;
            } else if (q == 0.0f && std::signbit(q) && !w.exact) {
                // This element of the pivot's row or column becomes -0.
                if (w.negativeZeros.size() == NegativeZeroListLimit)
                    w.exact = true;
                else
                    w.negativeZeros.emplace_back(std::min(i, p), std::max(i, p));
            }
        }
    }
}

// The pivot search: the remaining unknown k (pivotDone[k] == 0) of the
// largest diagonal (at diagonal[k + 1]), the lowest of equal ones, among
// those above PivotSearchStart; 0 where there is none (every remaining
// diagonal is not a number or not above it). Each lane keeps the first
// largest of its unknowns; of the lanes' the largest and then the lowest
// wins, which is the first largest of the scan in order; the last unknowns
// continue that scan.
ZELO_ALWAYS_INLINE int searchPivot(const float* diagonal, const int* pivotDone, int u) {
    const Mask lane{0, 1, 2, 3, 4, 5, 6, 7};
    Vec best = splat(PivotSearchStart);
    Mask index{};
    int k = 1;
    for (; k + Lanes - 1 <= u; k += Lanes) {
        const Vec d = load(diagonal + k + 1);
        Mask done;
        std::memcpy(&done, pivotDone + k, sizeof done);
        const Mask better = (done == 0) & (d > best);
        best = (Vec)(((Mask)d & better) | ((Mask)best & ~better));
        index = ((lane + k) & better) | (index & ~better);
    }
    float top = PivotSearchStart;
    int p = 0;
    for (int l = 0; l < Lanes; ++l) {
        if (index[l] != 0 && (best[l] > top || (best[l] == top && index[l] < p))) {
            top = best[l];
            p = index[l];
        }
    }
    for (; k <= u; ++k) {
        if (pivotDone[k] == 0 && diagonal[k + 1] > top) {
            top = diagonal[k + 1];
            p = k;
        }
    }
    return p;
}

struct SweepKernels {
    int (*search)(const float* diagonal, const int* pivotDone, int u);
    void (*task)(SweepWork& w, float* m, int64_t task);
    void (*gather)(SweepWork& w, const float* m, int64_t p, int s, int64_t r0, int64_t r1);
    void (*accept)(SweepWork& w, int s, int64_t p, float d);
};
int searchBaseline(const float* diagonal, const int* pivotDone, int u) { return searchPivot(diagonal, pivotDone, u); }
void acceptBaseline(SweepWork& w, int s, int64_t p, float d) { acceptPivotColumn(w, s, p, d); }

void taskBaseline(SweepWork& w, float* m, int64_t task) { runTask<false>(w, m, task); }
void gatherBaseline(SweepWork& w, const float* m, int64_t p, int s, int64_t r0, int64_t r1) {
    gatherPivotRows(w, m, p, s, r0, r1);
}
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void taskAvx2(SweepWork& w, float* m, int64_t task) { runTask<true>(w, m, task); }
__attribute__((target("avx2"))) void gatherAvx2(SweepWork& w, const float* m, int64_t p, int s, int64_t r0,
                                                int64_t r1) {
    gatherPivotRows(w, m, p, s, r0, r1);
}
__attribute__((target("avx2"))) void acceptAvx2(SweepWork& w, int s, int64_t p, float d) {
    acceptPivotColumn(w, s, p, d);
}
__attribute__((target("avx2"))) int searchAvx2(const float* diagonal, const int* pivotDone, int u) {
    return searchPivot(diagonal, pivotDone, u);
}
#endif

SweepKernels sweepKernels(SweepVectors vectors) {
#if defined(__x86_64__) || defined(__i386__)
    if (vectors == SweepVectors::Widest && __builtin_cpu_supports("avx2")) return {searchAvx2, taskAvx2, gatherAvx2, acceptAvx2};
#else
    (void)vectors;
#endif
    return {searchBaseline, taskBaseline, gatherBaseline, acceptBaseline};
}

struct PassJob {
    SweepWork* work;
    float* matrix;
    SweepKernels kernels;
};

void runPassTasks(void* context, int /*participant*/) {
    PassJob& job = *static_cast<PassJob*>(context);
    SweepWork& w = *job.work;
    for (;;) {
        const int64_t task = w.nextTask.fetch_add(1, std::memory_order_relaxed);
        if (task >= w.taskCount) return;
        job.kernels.task(w, job.matrix, task);
    }
}

struct GatherJob {
    SweepWork* work;
    const float* matrix;
    SweepKernels kernels;
    int64_t pivot;
    int step;
    int parts;
};

// Rows of the pivot column split into equal parts of whole groups of eight.
void runGatherPart(void* context, int participant) {
    const GatherJob& job = *static_cast<const GatherJob*>(context);
    SweepWork& w = *job.work;
    const int64_t groups = (w.last + Lanes - 1) / Lanes;
    const int64_t g0 = groups * participant / job.parts, g1 = groups * (participant + 1) / job.parts;
    const int64_t r0 = g0 * Lanes + 1, r1 = std::min(g1 * Lanes, w.last);
    if (r0 <= r1) job.kernels.gather(w, job.matrix, job.pivot, job.step, r0, r1);
}

// Column of pivot p (bordered index) as the pending steps leave it, into the
// pivot columns as step s.
// Split: the rows are shared out over the threads (threads > 1).
void gatherPivotColumn(SweepWork& w, const float* m, int64_t p, int s, const SweepKernels& kernels, int threads,
                       bool split) {
    if (!split) {
        kernels.gather(w, m, p, s, 1, w.last);
        return;
    }
    GatherJob job{&w, m, kernels, p, s, threads};
    sweepThreads().run(threads, runGatherPart, &job);
}

// Whether the pivot columns are gathered on one thread or split over all.
// A split costs each step a meeting of all threads: on an idle machine it
// gathers several times faster than one thread, on a machine whose cores
// are taken by other work one descheduled thread holds up every step and
// the split is many times slower. So the sweep times the gathers of each
// pass and keeps the faster way, trying the other one again after a number
// of passes that doubles each time it loses. Either way every element of a
// pivot column gets the same operations: the choice changes no bit.
class GatherChoice {
public:
    explicit GatherChoice(bool splitAllowed) : allowed(splitAllowed), split(splitAllowed) {}

    bool splitting() const { return split; }

    void start() { began = std::chrono::steady_clock::now(); }
    void stop() { spent += std::chrono::steady_clock::now() - began; }

    // At the end of a pass of `steps` steps: the gathers of the pass were
    // timed in the current way.
    void passDone(int steps) {
        if (!allowed || steps <= 0) return;
        const double perStep = std::chrono::duration<double>(spent).count() / steps;
        spent = {};
        (split ? splitTime : serialTime) = perStep;
        const double other = split ? serialTime : splitTime;
        if (other < 0.0) {  // the other way has not been timed yet
            split = !split;
            probing = true;
            return;
        }
        if (probing) {
            probing = false;
            if (perStep < other) {
                interval = FirstInterval;
            } else {
                split = !split;
                interval = std::min(interval * 2, LongestInterval);
            }
            untilProbe = interval;
            return;
        }
        if (--untilProbe <= 0) {
            split = !split;
            probing = true;
        }
    }

private:
    static constexpr int FirstInterval = 8;
    static constexpr int LongestInterval = 256;
    bool allowed;
    bool split;
    bool probing = false;
    int interval = FirstInterval;
    int untilProbe = FirstInterval;
    double splitTime = -1.0, serialTime = -1.0;
    std::chrono::steady_clock::time_point began{};
    std::chrono::steady_clock::duration spent{};
};

// Applies the pending steps to every off-diagonal element of the matrix.
void applyPendingSteps(SweepWork& w, float* m, const SweepKernels& kernels, int threads) {
    const int64_t last = w.last;
    const int n = w.count;
    if (n == 0) return;

    // Columns of the pivots and the last column, what the steps do to
    // them; the ordinary columns.
    w.pivotColumnCount = 0;
    w.specialRowsEnd = 1;
    for (int s = 0; s < n; ++s) {
        const int64_t j = w.pivot[s];
        w.special[static_cast<std::size_t>(j)] = 1;
        w.pivotGroups[s] = static_cast<int>((j - 1) / Lanes);
        if (j == last) continue;
        prepareSpecialSteps(w, j, w.specialSteps[w.pivotColumnCount]);
        w.specialColumns[static_cast<std::size_t>(w.pivotColumnCount++)] = j;
        w.specialRowsEnd = std::max(w.specialRowsEnd, j);
    }
    std::sort(w.pivotGroups, w.pivotGroups + n);
    w.special[static_cast<std::size_t>(last)] = 1;
    prepareSpecialSteps(w, last, w.lastSteps);
    w.specialRowTasks = (w.specialRowsEnd - 1 + SpecialTaskRows - 1) / SpecialTaskRows;
    w.ordinaryCount = 0;
    for (int64_t j = 2; j < last; ++j)
        if (!w.special[static_cast<std::size_t>(j)]) w.ordinary[static_cast<std::size_t>(w.ordinaryCount++)] = j;

    // Events of the pivot rows: by group of eight rows, in the order of the
    // steps within a group.
    int order[MaxPendingSteps];
    for (int s = 0; s < n; ++s) {
        order[s] = s;
        w.pivotStepOfRow[static_cast<std::size_t>(w.pivot[s])] = s;
    }
    auto groupOf = [&w](int s) { return (w.pivot[s] - 1) / Lanes; };
    for (int s = 1; s < n; ++s)
        for (int t = s; t > 0 && groupOf(order[t - 1]) > groupOf(order[t]); --t) std::swap(order[t - 1], order[t]);
    for (int e = 0; e < n; ++e) {
        const int s = order[e];
        const std::size_t g = static_cast<std::size_t>(groupOf(s));
        if (w.eventCount[g] == 0) w.eventFirst[g] = static_cast<unsigned char>(e);
        ++w.eventCount[g];
        w.eventStep[e] = s;
        const int lane = static_cast<int>((w.pivot[s] - 1) % Lanes);
        for (int k = 0; k < Lanes; ++k) {
            w.eventDivisor[e][k] = k == lane ? w.divisor[s] : 1.0f;
            w.eventKeep[e][k] = k == lane ? 0 : -1;
        }
    }

    // Negative zeros in ordinary rows of ordinary columns: noted before the
    // fast path, put right after it. Elements of pivot rows in ordinary
    // columns that are negative zeros, or turn into them when their pivot
    // divides them: their values now, done again after the fast path.
    std::size_t marked = 0;
    for (std::size_t e = 0; e < w.negativeZeros.size(); ++e) {
        const auto [r, c] = w.negativeZeros[e];
        if (w.special[static_cast<std::size_t>(c)] || w.pivotStepOfRow[static_cast<std::size_t>(r)] >= 0) continue;
        if (isNegativeZero(m[c * (c - 1) / 2 + r - 1])) std::swap(w.negativeZeros[e], w.negativeZeros[marked++]);
    }
    std::size_t markedPivotRows = marked;
    for (std::size_t e = marked; e < w.negativeZeros.size(); ++e) {
        const auto [r, c] = w.negativeZeros[e];
        if (w.special[static_cast<std::size_t>(c)] || w.pivotStepOfRow[static_cast<std::size_t>(r)] < 0) continue;
        std::swap(w.negativeZeros[e], w.negativeZeros[markedPivotRows]);
        w.pivotRowValues[markedPivotRows - marked] = m[c * (c - 1) / 2 + r - 1];
        ++markedPivotRows;
    }

    w.chunkCount = (w.ordinaryCount + ChunkColumns - 1) / ChunkColumns;
    w.taskCount = 1 + w.specialRowTasks + w.chunkCount;
    w.nextTask.store(0, std::memory_order_relaxed);
    PassJob job{&w, m, kernels};
    sweepThreads().run(threads, runPassTasks, &job);

    for (std::size_t e = 0; e < marked; ++e) {
        const auto [r, c] = w.negativeZeros[e];
        const std::size_t at = static_cast<std::size_t>(c * MaxPendingSteps);
        m[c * (c - 1) / 2 + r - 1] = reduceOrdinaryElement(w, -0.0f, r, &w.factor[at], &w.offset[at],
                                                           w.activeCount[static_cast<std::size_t>(c)]);
    }
    for (std::size_t e = marked; e < markedPivotRows; ++e) {
        const auto [r, c] = w.negativeZeros[e];
        const std::size_t at = static_cast<std::size_t>(c * MaxPendingSteps);
        m[c * (c - 1) / 2 + r - 1] =
            reducePivotRowElement(w, w.pivotRowValues[e - marked], r, w.pivotStepOfRow[static_cast<std::size_t>(r)],
                                  &w.factor[at], &w.offset[at], w.activeCount[static_cast<std::size_t>(c)]);
    }
    // Keep the places that still hold a negative zero.
    std::erase_if(w.negativeZeros, [m](const auto& place) {
        const auto [r, c] = place;
        return !isNegativeZero(m[c * (c - 1) / 2 + r - 1]);
    });

    for (int s = 0; s < n; ++s) {
        w.special[static_cast<std::size_t>(w.pivot[s])] = 0;
        w.pivotStepOfRow[static_cast<std::size_t>(w.pivot[s])] = -1;
        w.eventCount[static_cast<std::size_t>(groupOf(s))] = 0;
    }
    w.special[static_cast<std::size_t>(last)] = 0;
    w.count = 0;
}

// Notes the negative zeros among the off-diagonal elements of the matrix;
// with too many of them the sweep takes the exact path.
void findNegativeZeros(SweepWork& w, const float* m) {
    const int64_t size = w.last * (w.last + 1) / 2;
    // Blocks of 64 elements without a negative zero are passed over at the
    // width of the vectors.
    constexpr int64_t Block = 8 * Lanes;
    const Mask negativeZero = Mask{} + static_cast<std::int32_t>(0x80000000u);
    auto blockHolds = [&](int64_t q) {
        Mask hits{};
        for (int k = 0; k < 8; ++k) {
            Mask v;
            std::memcpy(&v, m + q + k * Lanes, sizeof v);
            hits |= v == negativeZero;
        }
        std::uint64_t words[4];
        std::memcpy(words, &hits, sizeof words);
        return (words[0] | words[1] | words[2] | words[3]) != 0;
    };
    int64_t c = 1;  // column of position q+1
    for (int64_t q = 0; q < size; ++q) {
        if (q % Block == 0 && q + Block <= size && !blockHolds(q)) {
            q += Block - 1;
            continue;
        }
        if (!isNegativeZero(m[q])) continue;
        while (c * (c + 1) / 2 <= q) ++c;
        const int64_t r = q + 1 - c * (c - 1) / 2;
        if (r == c) continue;  // a diagonal
        if (w.negativeZeros.size() == NegativeZeroListLimit) {
            w.exact = true;
            return;
        }
        w.negativeZeros.emplace_back(r, c);
    }
}

// Reports the sweep's steps as the adjustments show them: text 306 with
// the step's number when there is no log file, message 1102 or 1202 and
// text 310 for a rejected unknown.
class ShownSweepReport final : public SweepReport {
public:
    explicit ShownSweepReport(int kindFlag) : message((kindFlag & 1) != 0 ? 1102 : 1202) {}

    void stepStarted(int step) override {
        if (logMode()) return;
        const std::string text = fmt::writeRecord(fmt::formatCache("(I5)"), std::array<fmt::Value, 1>{step});
        MSGTXT(MessageTextStep, 1, text);
    }
    void unknownRejected(int unknown) override {
        runState().currentCard = unknown;
        ERRMSG(message, kind::Number);
        MSGTXT(MessageTextSweep, 0);
    }

private:
    int message;
};

}  // namespace

int sweepThreadCount(const SweepSettings& settings, int u) {
    if (u < sweepParallelUnknowns) return 1;
    int threads = settings.threads;
    if (threads <= 0) threads = threadLimitFromEnvironment();
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(threads, 1, SweepThreads::MaxParticipants);
}

void sweepNormalEquations(std::span<float> matrix, int u, std::span<int> pivotDone, std::span<float> pivotLimit,
                          SweepReport& report, const SweepSettings& settings) {
    if (u < 1) return;
    if (static_cast<int64_t>(matrix.size()) < normalMatrixLength(u) || static_cast<int64_t>(pivotDone.size()) <= u ||
        static_cast<int64_t>(pivotLimit.size()) <= u)
        throw std::invalid_argument("sweep: matrix or work columns too small for the unknowns");

    float* m = matrix.data();
    const int64_t last = static_cast<int64_t>(u) + 1;
    SweepWork& w = sweepWork();
    w.prepare(last);
    const SweepKernels kernels = sweepKernels(settings.vectors);
    const int threads = sweepThreadCount(settings, u);

    for (int64_t i = 1; i <= last; ++i) w.diagonal[static_cast<std::size_t>(i)] = m[i * (i + 1) / 2 - 1];
    for (int k = 1; k <= u; ++k) {
        pivotLimit[static_cast<std::size_t>(k)] = PivotLimitFactor * w.diagonal[static_cast<std::size_t>(k) + 1];
        pivotDone[static_cast<std::size_t>(k)] = 0;
    }

    findNegativeZeros(w, m);
    GatherChoice gatherChoice(threads > 1 && u >= settings.splitPivotColumnFrom);
    float* diagonal = w.diagonal.data();

    for (int step = 1; step <= u; ++step) {
        report.stepStarted(step);

        int p = kernels.search(diagonal, pivotDone.data(), u);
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
        gatherChoice.start();
        gatherPivotColumn(w, m, pb, s, kernels, threads, gatherChoice.splitting());
        gatherChoice.stop();
        const float d = diagonal[pb];
        const bool accept = d > pivotLimit[static_cast<std::size_t>(p)] && d > DiagonalFloor;
        if (accept) {
            kernels.accept(w, s, pb, d);
            diagonal[pb] = -1.0f / d;
        } else {
            report.unknownRejected(p);
            diagonal[pb] = RejectedDiagonal;
        }
        w.pivot[s] = pb;
        w.divisor[s] = d;
        w.accepted[s] = accept;
        ++w.count;
        if (w.count == w.stepsPerPass || step == u) {
            gatherChoice.passDone(w.count);
            applyPendingSteps(w, m, kernels, threads);
        }
    }

    // The diagonal back into the matrix, then the unknown block negated:
    // it holds N^-1, the border the solution.
    for (int64_t i = 1; i <= last; ++i) m[i * (i + 1) / 2 - 1] = diagonal[i];
    for (int64_t j = 2; j <= last; ++j) {
        float* col = m + j * (j - 1) / 2;
        for (int64_t i = 1; i < j; ++i) col[i] = -col[i];
    }
}

void SWEEPNORM(std::span<float> matrix, int u, std::int64_t size, std::span<int> pivotDone,
               std::span<float> pivotLimit, int kindFlag) {
    if (u < 1) {
        MSGTXT(MessageTextSweep, 0);
        return;
    }
    if (size != normalMatrixLength(u) || static_cast<int64_t>(matrix.size()) < size ||
        static_cast<int64_t>(pivotDone.size()) <= u || static_cast<int64_t>(pivotLimit.size()) <= u)
        throw std::invalid_argument("SWEEPNORM: matrix or work columns too small for the unknowns");
    MSGTXT(MessageTextSweep, 0);
    ShownSweepReport report(kindFlag);
    sweepNormalEquations(matrix, u, pivotDone, pivotLimit, report);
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
