/*
 * Checks the store of the packed bordered normal matrix: its size formula, the one-based
 * allocation that starts from zeros, and the refusal of a size above the capacity.
 */
#include "driver/normal_store.h"

#include <gtest/gtest.h>

#include "driver/run_state.h"

namespace zelo {
namespace {

TEST(NormalStore, SizeOfThePackedBorderedMatrix) {
    // For u unknowns the packed triangle has (u+1)(u+2)/2 elements: 24001 * 24002 / 2 = 288036001.
    EXPECT_EQ(normalMatrixSize(0), 1);
    EXPECT_EQ(normalMatrixSize(1), 3);
    EXPECT_EQ(normalMatrixSize(24000), 288036001LL);
    EXPECT_EQ(normalMatrixSize(100000), 5000150001LL);  // 64 bits: no wrap-around
}

TEST(NormalStore, ReservesZeroedElementsFromIndexOne) {
    capacityLimits().set();
    NormalMatrixStore store;
    int start = 0;
    ASSERT_TRUE(ALLOCNORM(store, normalMatrixSize(3), start));
    EXPECT_EQ(start, 1);
    ASSERT_GE(store.elements.size(), 11u);
    // normalMatrixSize(3) is 4 * 5 / 2 = 10, so start + 9 is the last element.
    store.base()[start + 9] = 5.0f;
    EXPECT_TRUE(FREENORM(store, normalMatrixSize(3), start));
    ASSERT_TRUE(ALLOCNORM(store, normalMatrixSize(3), start));
    EXPECT_EQ(store.base()[start + 9], 0.0f);  // a new job starts from zeros
}

TEST(NormalStore, RefusesMoreThanTheCapacity) {
    capacityLimits().set();
    NormalMatrixStore store;
    int start = 0;
    EXPECT_FALSE(ALLOCNORM(store, normalMatrixSize(24001), start));
    EXPECT_TRUE(store.elements.empty());
}

}  // namespace
}  // namespace zelo
