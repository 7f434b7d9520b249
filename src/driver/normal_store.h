// The store of the packed normal matrix. A job reserves (u+1)(u+2)/2
// single-precision elements for u unknowns; the store is allocated to the
// size the job asks for, not to the capacity of every run.
#pragma once

#include <vector>

namespace zelo {

struct NormalMatrixStore {
    std::vector<float> elements;  // elements[0] is unused: positions are 1-based
    long long reserved = 0;       // elements reserved by the current job
    int startIndex = 0;           // 1-based position where the job's matrix starts

    float* base() { return elements.data(); }  // base()[startIndex] is the first element
    void reset() { *this = NormalMatrixStore{}; }
};
NormalMatrixStore& normalMatrixStore();

// Number of packed elements a system of u unknowns needs: (u+1)(u+2)/2.
long long normalMatrixSize(long long unknowns);

// Reserves elementCount elements (zeroed) and hands out the start index 1.
// False when the count exceeds the store's capacity or cannot be allocated.
bool ALLOCNORM(NormalMatrixStore& store, long long elementCount, int& startIndex);
// Releases the job's reservation; the memory is kept for the next job.
bool FREENORM(NormalMatrixStore& store, long long elementCount, int& startIndex);

}  // namespace zelo
