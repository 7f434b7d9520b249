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

// Solves the normal equations and inverts the normal matrix in place.
// matrix: the packed store (at least `size` entries); u: the number of
// unknowns; size: (u+1)(u+2)/2. pivotDone (integer) and pivotLimit (single)
// have entries 1..u. kindFlag is odd for the planimetric adjustment and even
// for the altimetric one; it chooses the message of a rejected unknown
// (1102 or 1202).
//
// Pivots are taken by the largest remaining diagonal (ties to the lowest
// index). A pivot is accepted when its reduced diagonal is above 1e-6 of its
// diagonal before the sweep and above 1e-17; otherwise the unknown is
// rejected: message 1102/1202 with its index as the message value, zeros in
// its row and column, solution 0 and cofactor 1e15.
//
// On return position 1 holds the weighted sum of squared residuals, the
// border the solution and the unknown block the cofactor matrix N^-1.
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
