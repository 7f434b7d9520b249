// Layout of the NormalMatrix: a bordered symmetric matrix of order u+1
// (u = number of unknowns) whose upper triangle is packed by columns.
//
// Element (r, c), r <= c, of the bordered matrix lies at position
// c(c-1)/2 + r; positions count from 1, as the listings and matrix dumps
// show them, and position q is entry q-1 of the store. Row and column 1 are
// the border: position 1 holds the weighted sum of squared reduced
// observations, the border element of unknown k the right-hand side.
// Unknown k is row and column k+1.
//
// After SWEEPNORM the same positions hold the weighted sum of squared
// residuals, the solution of each unknown and the cofactor matrix Q = N^-1.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

namespace zelo {

// Entries a job with u unknowns uses: (u+1)(u+2)/2.
constexpr std::int64_t normalMatrixLength(std::int64_t u) { return (u + 1) * (u + 2) / 2; }

// Position of element (r, c), r <= c, of the bordered matrix.
constexpr std::int64_t packedPosition(std::int64_t r, std::int64_t c) { return c * (c - 1) / 2 + r; }

// Position of the border element (right-hand side, later the solution) of unknown k.
constexpr std::int64_t borderPosition(std::int64_t k) { return k * (k + 1) / 2 + 1; }

// Position of the diagonal of unknown k.
constexpr std::int64_t diagonalPosition(std::int64_t k) { return (k + 1) * (k + 2) / 2; }

// Position of the element of unknowns j and k, given in either order.
constexpr std::int64_t unknownPosition(std::int64_t j, std::int64_t k) {
    if (j > k) std::swap(j, k);
    return k * (k + 1) / 2 + j + 1;
}

// The entry at 1-based position q of a packed store.
inline float& packedEntry(std::span<float> matrix, std::int64_t q) {
    return matrix[static_cast<std::size_t>(q - 1)];
}
inline float packedValue(std::span<const float> matrix, std::int64_t q) {
    return matrix[static_cast<std::size_t>(q - 1)];
}

}  // namespace zelo
