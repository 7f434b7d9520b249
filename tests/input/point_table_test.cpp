#include "input/point_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/run_state.h"

namespace zelo {
namespace {

// The lookup as a search in row order would do it.
int linearFind(const PointTable& t, const Text<14>& key, int count) {
    for (int r = 1; r <= count; ++r)
        if (t.key(r) == key) return r;
    return 0;
}

class PointTableTest : public ::testing::Test {
protected:
    void SetUp() override { runState().reset(); }
    void TearDown() override { runState().reset(); }
};

TEST_F(PointTableTest, DefaultsOfAJob) {
    PointTable t;
    t.setJobDefaults(10);
    EXPECT_EQ(t.capacity(), 10);
    EXPECT_EQ(t.key(1).view(), "ORIGIN        ");
    EXPECT_EQ(t.y[1], 6000000000.0);
    EXPECT_EQ(t.x[1], 2000000000.0);
    EXPECT_EQ(t.H[1], 0.0);
    EXPECT_EQ(t.OriginHeight, 0.0);
    EXPECT_EQ(t.KooOffset, 0);
    for (int r = 1; r <= 10; ++r) {
        EXPECT_TRUE(t.pointCode[static_cast<std::size_t>(r)].blank());
        EXPECT_TRUE(t.text[static_cast<std::size_t>(r)].blank());
    }
}

// A second job's defaults, reached by clearing only the rows the first job
// used, leave the table as a freshly allocated one: every column, and every
// lookup against a linear search, including rows moved in by insertRow.
TEST_F(PointTableTest, DefaultsOfTheNextJobEqualAFreshTable) {
    constexpr int kCapacity = 50;
    PointTable used;
    used.setJobDefaults(kCapacity);
    for (int r = 2; r <= 12; ++r) {
        used.setKey(r, Text<14>("P" + std::to_string(r)));
        used.y[static_cast<std::size_t>(r)] = r;
        used.text[static_cast<std::size_t>(r)] = "text";
    }
    ASSERT_TRUE(used.insertRow(5, 12));  // row 13 now holds what row 12 held
    used.OriginHeight = 4.0;
    used.KooOffset = 3;
    used.setCount(13);
    used.setJobDefaults(kCapacity);

    PointTable fresh;
    fresh.setJobDefaults(kCapacity);
    for (int r = 1; r <= kCapacity; ++r) {
        const auto i = static_cast<std::size_t>(r);
        EXPECT_EQ(used.key(r), fresh.key(r)) << r;
        EXPECT_EQ(used.y[i], fresh.y[i]) << r;
        EXPECT_EQ(used.x[i], fresh.x[i]) << r;
        EXPECT_EQ(used.text[i], fresh.text[i]) << r;
    }
    EXPECT_EQ(used.OriginHeight, 0.0);
    EXPECT_EQ(used.KooOffset, 0);
    for (int r = 2; r <= 13; ++r) {
        const Text<14> key("P" + std::to_string(r));
        EXPECT_EQ(used.findFirst(key, kCapacity), 0) << r;
    }
    // The new job fills rows again; lookups agree with the linear search.
    for (int r = 2; r <= 6; ++r) used.setKey(r, Text<14>("Q" + std::to_string(r % 3)));
    for (const char* k : {"Q0", "Q1", "Q2", "ORIGIN", "", "P4"})
        EXPECT_EQ(used.findFirst(Text<14>(k), 6), linearFind(used, Text<14>(k), 6)) << k;
}

TEST_F(PointTableTest, FindptEdgeCases) {
    PointTable t(10);
    t.setKey(1, "P1");
    t.setKey(2, "P2");
    t.setKey(3, "P2");
    t.setKey(4, Text<14>(std::string("P3        E1  ")));
    t.setCount(0);
    EXPECT_EQ(FINDPT(t, "P1"), 0);
    t.setCount(4);
    EXPECT_EQ(FINDPT(t, "P1"), 1);
    EXPECT_EQ(FINDPT(t, "p1"), 0);
    EXPECT_EQ(FINDPT(t, "P2"), 2);  // the lower of two equal keys
    EXPECT_EQ(FINDPT(t, "P2 "), 2);
    EXPECT_EQ(FINDPT(t, "P3"), 0);  // the epoch code is part of the key
    EXPECT_EQ(FINDPT(t, Text<14>(std::string("P3        E1"))), 4);
    t.setCount(3);
    EXPECT_EQ(FINDPT(t, Text<14>(std::string("P3        E1"))), 0);  // beyond the count
}

TEST_F(PointTableTest, OverwritingAFirstKeyFindsTheNextRow) {
    PointTable t(6);
    t.setKey(2, "A");
    t.setKey(4, "A");
    t.setKey(5, "A");
    EXPECT_EQ(t.findFirst("A", 6), 2);
    t.setKey(2, "B");
    EXPECT_EQ(t.findFirst("A", 6), 4);
    EXPECT_EQ(t.findFirst("B", 6), 2);
    t.setKey(1, "A");
    EXPECT_EQ(t.findFirst("A", 6), 1);
    t.clearRow(1);
    EXPECT_EQ(t.findFirst("A", 6), 4);
    EXPECT_EQ(t.findFirst("A", 3), 0);
}

TEST_F(PointTableTest, InsertedRowMovesTheRowsBehind) {
    PointTable t(6);
    const char* names[] = {"ORIGIN", "P1", "P2", "P3"};
    for (int r = 1; r <= 4; ++r) {
        t.setKey(r, names[r - 1]);
        t.y[static_cast<std::size_t>(r)] = r * 10.0;
    }
    ASSERT_TRUE(t.insertRow(3, 4));
    // Row 3 still holds what row 4 now holds, until the caller fills it.
    EXPECT_EQ(t.key(3), "P2");
    EXPECT_EQ(t.key(4), "P2");
    EXPECT_EQ(t.key(5), "P3");
    EXPECT_EQ(t.y[5], 40.0);
    t.copyRow(2, 3);
    t.setKey(3, Text<14>(std::string("P1        E2")));
    EXPECT_EQ(t.y[3], 20.0);
    EXPECT_EQ(t.findFirst("P2", 5), 4);
    EXPECT_EQ(t.findFirst("P3", 5), 5);
    EXPECT_EQ(t.findFirst(Text<14>(std::string("P1        E2")), 5), 3);
    EXPECT_EQ(t.findFirst("P1", 5), 2);
    // A full table takes no row.
    ASSERT_TRUE(t.insertRow(1, 5));
    EXPECT_FALSE(t.insertRow(1, 6));
    EXPECT_EQ(t.key(6), "P3");
}

// Random writes, copies and insertions: the index finds what a search in
// row order finds.
TEST_F(PointTableTest, IndexAgreesWithASearchInRowOrder) {
    std::mt19937 rng(12345);
    const int capacity = 300;
    PointTable t(capacity);
    int count = 0;
    auto name = [&](int i) { return Text<14>("K" + std::to_string(i)); };
    std::uniform_int_distribution<int> pick(0, 60);
    for (int step = 0; step < 3000; ++step) {
        const int action = pick(rng) % 4;
        if (action == 0 && count < capacity) {
            ++count;
            t.setKey(count, name(pick(rng)));
        } else if (action == 1 && count > 0) {
            const int row = 1 + pick(rng) % count;
            t.setKey(row, name(pick(rng)));
        } else if (action == 2 && count > 0 && count < capacity) {
            const int row = 1 + pick(rng) % (count + 1);
            ASSERT_TRUE(t.insertRow(row, count));
            ++count;
            t.setKey(row, name(pick(rng)));
        } else if (action == 3 && count > 1) {
            t.copyRow(1 + pick(rng) % count, 1 + pick(rng) % count);
        }
        for (int k = 0; k <= 61; ++k) {
            ASSERT_EQ(t.findFirst(name(k), count), linearFind(t, name(k), count)) << "step " << step;
        }
        ASSERT_EQ(t.findFirst(Text<14>(), count), linearFind(t, Text<14>(), count));
    }
    t.rebuildIndex();
    for (int k = 0; k <= 61; ++k) EXPECT_EQ(t.findFirst(name(k), count), linearFind(t, name(k), count));
}

}  // namespace
}  // namespace zelo
