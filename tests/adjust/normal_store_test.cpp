/*
 * Pins down the length of the packed bordered matrix, (u + 1)(u + 2) / 2, and the cycle of
 * reserving, freeing and reserving its store again, including the refusal of an oversized request.
 */
#include "adjust/normal_matrix.h"

#include <gtest/gtest.h>

#include "common/run_state.h"

namespace zelo {
namespace {

TEST(NormalStore, SizeOfThePackedBorderedMatrix) {
    EXPECT_EQ(normalMatrixLength(0), 1);
    EXPECT_EQ(normalMatrixLength(1), 3);
    EXPECT_EQ(normalMatrixLength(24000), 288036001LL);
    EXPECT_EQ(normalMatrixLength(100000), 5000150001LL);  // 64 bits: no wrap-around
}

TEST(NormalStore, ReservesZeroedElementsFromIndexOne) {
    capacityLimits().set();
    NormalMatrixStore store;
    int start = 0;
    ASSERT_TRUE(ALLOCNORM(store, normalMatrixLength(3), start));
    EXPECT_EQ(start, 1);
    // Three unknowns need 10 elements; with the first at index 1 the last is index 10, hence at
    // least 11 in the vector.
    ASSERT_GE(store.elements.size(), 11u);
    store.base()[start + 9] = 5.0f;
    EXPECT_TRUE(FREENORM(store, normalMatrixLength(3), start));
    ASSERT_TRUE(ALLOCNORM(store, normalMatrixLength(3), start));
    EXPECT_EQ(store.base()[start + 9], 0.0f);  // a new job starts from zeros
}

TEST(NormalStore, RefusesMoreThanTheCapacity) {
    capacityLimits().set();
    NormalMatrixStore store;
    int start = 0;
    EXPECT_FALSE(ALLOCNORM(store, normalMatrixLength(24001), start));
    EXPECT_TRUE(store.elements.empty());
}

}  // namespace
}  // namespace zelo
