/*
 * Keeps one process-wide store for the packed normal matrix; it grows to the largest job met, and
 * the part a job reserves is zeroed anew, so later jobs reuse the memory.
 */
#include "adjust/normal_matrix.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "common/run_state.h"

namespace zelo {

NormalMatrixStore& normalMatrixStore() {
    static NormalMatrixStore store;
    return store;
}

bool ALLOCNORM(NormalMatrixStore& store, long long elementCount, int& startIndex) {
    const long long capacity = capacityLimits().NormalMatrixLength;
    if (elementCount < 0 || (capacity > 0 && elementCount > capacity)) return false;
    try {
        // One entry above the count, because positions start at 1 and entry 0 stays unused: 6
        // elements take 7 entries.
        const auto needed = static_cast<std::size_t>(elementCount) + 1;
        if (store.elements.size() < needed) store.elements.resize(needed);
        std::fill(store.elements.begin(), store.elements.begin() + static_cast<std::ptrdiff_t>(needed), 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    store.reserved = elementCount;
    store.startIndex = 1;
    startIndex = 1;
    return true;
}

bool FREENORM(NormalMatrixStore& store, long long /*elementCount*/, int& startIndex) {
    store.reserved = 0;
    startIndex = store.startIndex;
    return true;
}

}  // namespace zelo
