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
#include <vector>

namespace zelo {

// The cofactor diagonal the sweep leaves for an unknown it rejected; such
// an unknown counts as fixed wherever cofactors are read.
inline constexpr float kRejectedDiagonal = 1e15f;

// Entries a job with u unknowns uses: (u+1)(u+2)/2; none for a negative u.
constexpr std::int64_t normalMatrixLength(std::int64_t u) { return u < 0 ? 0 : (u + 1) * (u + 2) / 2; }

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

// The store of the packed normal matrix. A job reserves (u+1)(u+2)/2
// single-precision elements for u unknowns; the store is allocated to the
// size the job asks for, not to the capacity of every run.
struct NormalMatrixStore {
    std::vector<float> elements;  // elements[0] is unused: positions are 1-based
    long long reserved = 0;       // elements reserved by the current job
    int startIndex = 0;           // 1-based position where the job's matrix starts

    float* base() { return elements.data(); }  // base()[startIndex] is the first element
    void reset() { *this = NormalMatrixStore{}; }
};
NormalMatrixStore& normalMatrixStore();

// Reserves elementCount elements (zeroed) and hands out the start index 1.
// False when the count exceeds the store's capacity or cannot be allocated.
bool ALLOCNORM(NormalMatrixStore& store, long long elementCount, int& startIndex);
// Releases the job's reservation; the memory is kept for the next job.
bool FREENORM(NormalMatrixStore& store, long long elementCount, int& startIndex);

}  // namespace zelo
