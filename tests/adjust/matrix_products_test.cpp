/*
 * Checks the packed-matrix kernels GETQXXP, PKMATVEC and SWAPUNK against answers that can be read
 * off the element numbers. numberedInverse supplies a matrix in which a value tells its place, so
 * a wrong index shows as a clearly wrong number and not as a small rounding difference.
 * PkmatvecTest lays out an equation row in the index and coefficient tables, runs the kernel and
 * compares with a double-precision product formed directly from the numbering. The SWAPUNK tests
 * compare elements with the untouched original at the exchanged places.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "adjust/adjustment_tables.h"
#include "adjust/normal_kernels.h"
#include "adjust/normal_matrix.h"
#include "adjust/packed_systems.h"
#include "common/run_state.h"

namespace zelo {
namespace {

using testing::PackedSystem;

// A packed inverse whose elements tell their place: Q(j, k) = 100 j + k for
// j <= k, border x_k = -k, position 1 = 0.5.
PackedSystem numberedInverse(int u) {
    // The bordered matrix has order u + 1, with unknown k in row and column k + 1; the loop over j
    // <= k fills each symmetric pair once.
    PackedSystem s(u);
    s.omega() = 0.5f;
    for (int k = 1; k <= u; ++k) {
        s.rhs(k) = static_cast<float>(-k);
        for (int j = 1; j <= k; ++j) s.n(j, k) = static_cast<float>(100 * j + k);
    }
    return s;
}

// Row 5 is paired with each index of the list: 9 gives Q(5, 9) = 509, while 3 needs the pair
// swapped and gives Q(3, 5) = 305. Index 0 marks an empty slot and must give 0.
TEST(Getqxxp, PicksCofactorsOfTheUnknownPairInEitherOrder) {
    const PackedSystem s = numberedInverse(12);
    std::array<float, 8> out{};
    GETQXXP(s.m, 5, {3, 5, 9, 0, 12, 1, 0, 5}, out);
    const std::array<float, 8> expected{305.0f, 505.0f, 509.0f, 0.0f, 512.0f, 105.0f, 0.0f, 505.0f};
    EXPECT_EQ(out, expected);
}

TEST(Getqxxp, IndexOutsideTheMatrixIsRefused) {
    const PackedSystem s = numberedInverse(3);
    std::array<float, 8> out{};
    EXPECT_THROW(GETQXXP(s.m, 1, {4, 0, 0, 0, 0, 0, 0, 0}, out), std::out_of_range);
}

class PkmatvecTest : public ::testing::Test {
protected:
    // The limits must be set before allocate receives them. The -99 in result is a mark: a later
    // product or zero proves that the kernel wrote the element.
    void SetUp() override {
        capacityLimits().set();
        equations.allocate(capacityLimits());
        sigma.assign(10, 0.0f);
        result.assign(static_cast<std::size_t>(u) + 1, -99.0f);
    }
    // Expected product in double from the numbered inverse.
    std::vector<double> expectedProduct(const std::vector<std::pair<int, float>>& slots, double weight) {
        std::vector<double> r(static_cast<std::size_t>(u) + 1, 0.0);
        // For the slots {3, 1}, {8, -2}, {5, 0.75} and k = 1 the sum is 103 - 216 + 78.75 =
        // -34.25; with weight 4 the product is -137.
        for (int k = 1; k <= u; ++k) {
            double sum = 0.0;
            for (const auto& [e, coef] : slots) {
                if (e == 0) continue;
                const int lo = std::min(k, e), hi = std::max(k, e);
                sum += coef * (100.0 * lo + hi);
            }
            r[static_cast<std::size_t>(k)] = weight * sum;
        }
        return r;
    }
    const int u = 9;
    // The order must equal u, because expectedProduct runs to u and assumes the numbering of this
    // matrix.
    PackedSystem q = numberedInverse(9);
    ObservationEquations equations;
    std::vector<float> sigma;
    std::vector<float> result;
};

TEST_F(PkmatvecTest, EightSlotRowWeightedByItsSigma) {
    // Equation row 2 of the planimetric layout: entries 9..16.
    const std::vector<std::pair<int, float>> slots{{2, 1.5f}, {7, -0.25f}, {0, 9.0f}, {9, 2.0f},
                                                   {4, 0.5f}, {0, 0.0f},   {0, 0.0f}, {1, -1.0f}};
    // Slot s of row 2 sits at entry (2 - 1) * 8 + 1 + s. The third slot has index 0 but
    // coefficient 9, so the index alone must switch it off.
    for (int s = 0; s < 8; ++s) {
        equations.eqIndex[static_cast<std::size_t>(9 + s)] = slots[static_cast<std::size_t>(s)].first;
        equations.eqCoef[static_cast<std::size_t>(9 + s)] = slots[static_cast<std::size_t>(s)].second;
    }
    sigma[4] = 2.0f;
    PKMATVEC(4, 2, q.m, equations.eqCoef, equations.eqIndex, result, sigma, u, -1);
    const auto expected = expectedProduct(slots, 1.0 / (4.0 + 1e-12));
    // Products start at element 1, so element 0 must keep its mark.
    EXPECT_EQ(result[0], -99.0f);
    for (int k = 1; k <= u; ++k)
        EXPECT_NEAR(result[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(k)],
                    1e-3)
            << k;
}

TEST_F(PkmatvecTest, FiveSlotRowsOfTheAltimetricLayout) {
    // Row 3 with 5 slots: entries 11..15 (the 8-slot row 2 would be 9..16).
    const std::vector<std::pair<int, float>> slots{{3, 1.0f}, {0, 5.0f}, {8, -2.0f}, {5, 0.75f}, {0, 1.0f}};
    for (int s = 0; s < 5; ++s) {
        equations.eqIndex[static_cast<std::size_t>(11 + s)] = slots[static_cast<std::size_t>(s)].first;
        equations.eqCoef[static_cast<std::size_t>(11 + s)] = slots[static_cast<std::size_t>(s)].second;
    }
    equations.eqIndex[16] = 6;  // next row: must not be read
    equations.eqCoef[16] = 1000.0f;
    sigma[1] = 0.5f;
    // The last argument 0 selects five slots per row, where -1 selects eight.
    PKMATVEC(1, 3, q.m, equations.eqCoef, equations.eqIndex, result, sigma, u, 0);
    const auto expected = expectedProduct(slots, 1.0 / (0.25 + 1e-12));
    for (int k = 1; k <= u; ++k)
        EXPECT_NEAR(result[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(k)],
                    1e-3)
            << k;
}

TEST_F(PkmatvecTest, SigmaZeroGivesTheWeightOneTrillion) {
    // One slot: unknown 1 with coefficient 1, and Q(k, 1) = 1 for all k.
    PackedSystem ones(u);
    for (int k = 1; k <= u; ++k) ones.n(1, k) = 1.0f;
    equations.eqIndex[1] = 1;
    equations.eqCoef[1] = 1.0f;
    sigma[1] = 0.0f;
    // The weight is 1 / (sigma * sigma + 1e-12), so a zero sigma gives 1e12 and no division by
    // zero.
    PKMATVEC(1, 1, ones.m, equations.eqCoef, equations.eqIndex, result, sigma, u, -1);
    for (int k = 1; k <= u; ++k) EXPECT_FLOAT_EQ(result[static_cast<std::size_t>(k)], 1e12f) << k;
}

TEST_F(PkmatvecTest, RowWithoutIndicesGivesZeros) {
    sigma[1] = 1.0f;
    // Row 5 covers entries 33 to 40, which the test leaves unset, so the zeros rest on allocate
    // clearing the indices.
    PKMATVEC(1, 5, q.m, equations.eqCoef, equations.eqIndex, result, sigma, u, -1);
    for (int k = 1; k <= u; ++k) EXPECT_EQ(result[static_cast<std::size_t>(k)], 0.0f);
}

TEST_F(PkmatvecTest, IndexBeyondTheUnknownsIsRefused) {
    equations.eqIndex[1] = u + 1;
    equations.eqCoef[1] = 1.0f;
    sigma[1] = 1.0f;
    EXPECT_THROW(PKMATVEC(1, 1, q.m, equations.eqCoef, equations.eqIndex, result, sigma, u, -1),
                 std::out_of_range);
}

// SWAPUNK against the exchange of rows and columns of the full matrix.
TEST(Swapunk, ExchangesTheUnknownWithTheLastColumnsUnknown) {
    const int u = 6;
    const PackedSystem original = numberedInverse(u);
    for (int a = 1; a <= u; ++a) {
        PackedSystem s = original;
        const std::int64_t order = u + 1;
        SWAPUNK(s.m, a, packedPosition(1, order), packedPosition(order, order));
        // Unknown a is bordered row a + 1; the border row 1 stays in place. For a = 2 rows 3 and 7
        // change places, and for a = 6 the exchange must change nothing.
        auto moved = [&](std::int64_t r) { return r == a + 1 ? order : r == order ? a + 1 : r; };
        for (std::int64_t r = 1; r <= order; ++r)
            for (std::int64_t c = r; c <= order; ++c)
                EXPECT_EQ(s.at(r, c), original.at(moved(r), moved(c))) << a << ": " << r << "," << c;
    }
}

TEST(Swapunk, ExchangesWithAnInnerColumnToo) {
    // The column of unknown 3 (bordered column 4, positions 7..10) in a
    // store of 6 unknowns: the exchange of unknowns 1 and 3 in the leading
    // bordered block of order 4.
    const PackedSystem original = numberedInverse(6);
    PackedSystem s = original;
    SWAPUNK(s.m, 1, 7, 10);
    EXPECT_EQ(s.n(1, 1), original.n(3, 3));
    EXPECT_EQ(s.n(3, 3), original.n(1, 1));
    EXPECT_EQ(s.rhs(1), original.rhs(3));
    EXPECT_EQ(s.n(1, 2), original.n(2, 3));
    EXPECT_EQ(s.n(1, 3), original.n(1, 3));
    EXPECT_EQ(s.n(4, 5), original.n(4, 5));  // outside the block
}

TEST(Swapunk, StretchThatIsNoColumnIsRefused) {
    PackedSystem s = numberedInverse(4);
    // Column 4 occupies positions 7 to 10, so a stretch starting at 8 is not a whole column.
    EXPECT_THROW(SWAPUNK(s.m, 1, 8, 10), std::invalid_argument);
    // Positions 11 to 15 are column 5, which belongs to unknown 4; unknown 5 lies outside that
    // block.
    EXPECT_THROW(SWAPUNK(s.m, 5, 11, 15), std::invalid_argument);
}

}  // namespace
}  // namespace zelo
