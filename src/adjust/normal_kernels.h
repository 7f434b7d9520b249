// Kernels on the packed NormalMatrix (layout in adjust/normal_matrix.h):
// the symmetric sweep that solves and inverts the normal equations, the
// product of the inverse with one equation row, the pick of cofactor
// elements and the exchange of two unknowns. All arithmetic on the matrix
// is single precision.
//
// Work columns and result vectors are 1-based, as the tables are: entry k
// belongs to unknown k and entry 0 is unused.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zelo {

// What the sweep reports while it runs, always from the thread that called
// it and in the order of the steps: the start of each step (before its
// pivot is chosen) and each rejected unknown (as soon as its step has
// rejected it, before the next step starts).
class SweepReport {
public:
    virtual void stepStarted(int step) = 0;
    virtual void unknownRejected(int unknown) = 0;

protected:
    ~SweepReport() = default;
};

// Which vector instructions the sweep's update uses: the widest that the
// processor offers (8-lane AVX2 where present), or the baseline x86-64 ones.
enum class SweepVectors { Widest, Baseline };

// How the sweep may use the machine. threads = 0: all hardware threads, or
// the number that the environment variable ZELO_THREADS gives (at least 1);
// a system of fewer than sweepParallelUnknowns unknowns is swept on the
// calling thread alone. The result is the same bits for every setting.
// The pivot column of each step may be gathered on the threads too from
// splitPivotColumnFrom unknowns on (each step then waits for all threads);
// the sweep times both ways while it runs and keeps the faster one, the
// split first.
struct SweepSettings {
    int threads = 0;
    SweepVectors vectors = SweepVectors::Widest;
    int splitPivotColumnFrom = 2000;
};
inline constexpr int sweepParallelUnknowns = 1024;

// The number of threads a sweep of u unknowns runs on with these settings.
int sweepThreadCount(const SweepSettings& settings, int u);

// Solves the normal equations and inverts the normal matrix in place, and
// reports its steps and rejected unknowns instead of showing them.
// matrix: the packed store (at least (u+1)(u+2)/2 entries); u: the number
// of unknowns. pivotDone (integer) and pivotLimit (single) have entries
// 1..u.
//
// Pivots are taken by the largest remaining diagonal (ties to the lowest
// index). A pivot is accepted when its reduced diagonal is above 1e-6 of its
// diagonal before the sweep and above 1e-17; otherwise the unknown is
// rejected: zeros in its row and column, solution 0 and cofactor 1e15.
//
// On return position 1 holds the weighted sum of squared residuals, the
// border the solution and the unknown block the cofactor matrix N^-1.
// Work areas are kept between calls: a sweep allocates nothing once it has
// met a system of its size.
void sweepNormalEquations(std::span<float> matrix, int u, std::span<int> pivotDone, std::span<float> pivotLimit,
                          SweepReport& report, const SweepSettings& settings = {});

// The sweep as the adjustments call it, with its progress texts and
// messages. size: (u+1)(u+2)/2. kindFlag is odd for the planimetric
// adjustment and even for the altimetric one; it chooses the message of a
// rejected unknown (1102 or 1202), raised with the unknown's index as the
// message value and followed by text 310. Text 310 is shown before the
// first step, text 306 with the step's number at each step when there is
// no log file.
void SWEEPNORM(std::span<float> matrix, int u, std::int64_t size, std::span<int> pivotDone,
               std::span<float> pivotLimit, int kindFlag);

// result(k), k = 1..u: w times the sum over the slots of equation row eqRow
// with an index e != 0 of coefficient x Q(k, e), with w = 1/(sigma^2 + 1e-12)
// and sigma = aprioriSigma(obsRow). kindFlag odd: 8 slots per row, even: 5.
// coefficients and eqIndex are the 1-based entry tables of the observation
// equations (eqCoef or eqCoefCopy, and eqIndex).
void PKMATVEC(int obsRow, int eqRow, std::span<const float> matrix, std::span<const float> coefficients,
              std::span<const int> eqIndex, std::span<float> result, std::span<const float> aprioriSigma, int u,
              int kindFlag);

// out[s] is the cofactor element of unknowns j and indices[s], 0 where
// indices[s] is 0 (s = 0..7 for the indices i1..i8).
void GETQXXP(std::span<const float> matrix, int j, const std::array<int, 8>& indices, std::array<float, 8>& out);

// Exchanges unknown a with the unknown whose column occupies the positions
// first..last of the store: every element of its row and column, border and
// diagonal included, trades places with the matching element of the other.
void SWAPUNK(std::span<float> matrix, int a, std::int64_t first, std::int64_t last);

}  // namespace zelo
