#include "adjust/rounding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelo {
namespace {

// A small point table: keys and two value columns by row (row 0 unused).
struct Points {
    std::vector<Text<14>> keys{Text<14>()};
    std::vector<double> y{0.0};
    std::vector<double> x{0.0};

    int add(const std::string& key, double yv, double xv) {
        keys.emplace_back(key);
        y.push_back(yv);
        x.push_back(xv);
        return static_cast<int>(keys.size()) - 1;
    }
};

void roundList(Points& p, const std::vector<int>& rows, int mode, double step, int classPos) {
    std::vector<int> list{0};
    list.insert(list.end(), rows.begin(), rows.end());
    RNDPTVAL(p.y, p.x, mode, list, static_cast<int>(rows.size()), step, p.keys, classPos);
}

TEST(Rounding, RoundedClassesGoToTheStep) {
    // Keys: name columns 1..6, class character in column 8 (class position 8).
    struct Case {
        char classChar;
        bool rounded;
    };
    const Case cases[] = {{'1', true},  {'2', true},  {' ', true},  {'0', true},  {'9', true},
                          {'A', true},  {'3', false}, {'5', false}, {'8', false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classChar);
        Points p;
        std::string key = "P1     ";
        key += c.classChar;
        const int row = p.add(key, 12345.4, -987654.6);
        roundList(p, {row}, 1, 10.0, 8);
        EXPECT_DOUBLE_EQ(p.y[1], c.rounded ? 12350.0 : 12345.4);
        EXPECT_DOUBLE_EQ(p.x[1], c.rounded ? -987650.0 : -987654.6);
    }
}

TEST(Rounding, HalvesRoundAwayFromZero) {
    Points p;
    const int a = p.add("A      1", 125.0, -125.0);
    const int b = p.add("B      1", 124.9, -135.0);
    roundList(p, {a, b}, 1, 10.0, 8);
    EXPECT_DOUBLE_EQ(p.y[a], 130.0);
    EXPECT_DOUBLE_EQ(p.x[a], -130.0);
    EXPECT_DOUBLE_EQ(p.y[b], 120.0);
    EXPECT_DOUBLE_EQ(p.x[b], -140.0);
    // A step of 1 cm.
    Points q;
    const int c = q.add("C      1", 4567.0, 4550.0);
    roundList(q, {c}, 1, 100.0, 8);
    EXPECT_DOUBLE_EQ(q.y[c], 4600.0);
    EXPECT_DOUBLE_EQ(q.x[c], 4600.0);
}

TEST(Rounding, EpochCopiesTakeTheShiftOfTheirPoint) {
    Points p;
    const int base = p.add("P17    1", 1003.0, 2007.0);   // rounded: shifts -3 and +3
    const int copy1 = p.add("P17    5A", 1111.1, 2222.2);  // same name, next row
    const int copy2 = p.add("P17    5B", 3333.3, 4444.4);
    const int other = p.add("P18    5", 5555.5, 6666.6);   // another name
    roundList(p, {base, copy1, copy2, other}, 1, 10.0, 8);
    EXPECT_DOUBLE_EQ(p.y[base], 1000.0);
    EXPECT_DOUBLE_EQ(p.x[base], 2010.0);
    EXPECT_DOUBLE_EQ(p.y[copy1], 1108.1);
    EXPECT_DOUBLE_EQ(p.x[copy1], 2225.2);
    EXPECT_DOUBLE_EQ(p.y[copy2], 3330.3);
    EXPECT_DOUBLE_EQ(p.x[copy2], 4447.4);
    EXPECT_DOUBLE_EQ(p.y[other], 5555.5);
    EXPECT_DOUBLE_EQ(p.x[other], 6666.6);
}

TEST(Rounding, OnlyTheNextRowFollowsItsPoint) {
    Points p;
    const int base = p.add("P17    1", 1003.0, 2007.0);
    p.add("Q1     5", 0.0, 0.0);                       // a row between, not in the list
    const int later = p.add("P17    5", 1111.1, 2222.2);  // same name, not the next row
    roundList(p, {base, later}, 1, 10.0, 8);
    EXPECT_DOUBLE_EQ(p.y[later], 1111.1);
    EXPECT_DOUBLE_EQ(p.x[later], 2222.2);
    // A point that is not rounded and does not follow clears the shift: the
    // row after it does not take the earlier shift either.
    Points q;
    const int r1 = q.add("A      1", 1003.0, 0.0);
    const int r2 = q.add("B      5", 10.0, 0.0);
    const int r3 = q.add("B      5", 20.0, 0.0);
    roundList(q, {r1, r2, r3}, 1, 10.0, 8);
    EXPECT_DOUBLE_EQ(q.y[r2], 10.0);
    EXPECT_DOUBLE_EQ(q.y[r3], 20.0);
}

TEST(Rounding, ModeZeroTreatsOnlyTheFirstColumn) {
    Points p;
    const int base = p.add("H1     1", 1234.6, 777.7);
    const int copy = p.add("H1     5", 2000.1, 888.8);
    roundList(p, {base, copy}, 0, 10.0, 8);
    EXPECT_DOUBLE_EQ(p.y[base], 1230.0);
    EXPECT_DOUBLE_EQ(p.y[copy], 1995.5);
    EXPECT_DOUBLE_EQ(p.x[base], 777.7);
    EXPECT_DOUBLE_EQ(p.x[copy], 888.8);
}

TEST(Rounding, ClassPositionTwelve) {
    // Name in columns 1..10, class character in column 12; a key whose 11th
    // character is not "." is rounded whatever its class.
    Points p;
    const int dotted = p.add("PT1       .5", 1003.0, 0.0);
    const int plain = p.add("PT2        5", 1003.0, 0.0);
    const int dottedRounded = p.add("PT3       .1", 1003.0, 0.0);
    roundList(p, {dotted, plain, dottedRounded}, 1, 10.0, 12);
    EXPECT_DOUBLE_EQ(p.y[dotted], 1003.0);
    EXPECT_DOUBLE_EQ(p.y[plain], 1000.0);
    EXPECT_DOUBLE_EQ(p.y[dottedRounded], 1000.0);
    // The prefix is the whole 10-character name.
    Points q;
    const int base = q.add("LONGNAME01.1", 1003.0, 0.0);
    const int copy = q.add("LONGNAME01.5", 2000.0, 0.0);
    const int near = q.add("LONGNAME02.5", 3000.0, 0.0);
    roundList(q, {base, copy, near}, 1, 10.0, 12);
    EXPECT_DOUBLE_EQ(q.y[copy], 1997.0);
    EXPECT_DOUBLE_EQ(q.y[near], 3000.0);
}

TEST(Rounding, EmptyListChangesNothing) {
    Points p;
    p.add("A      1", 1003.0, 1003.0);
    roundList(p, {}, 1, 10.0, 8);
    std::vector<int> list{0, 1};
    RNDPTVAL(p.y, p.x, 1, list, -1, 10.0, p.keys, 8);
    EXPECT_DOUBLE_EQ(p.y[1], 1003.0);
}

TEST(Rounding, WhenTheAdjustmentRoundsItsCoordinates) {
    EXPECT_TRUE(roundsAdjustedPositions(0, 10.0, 0));
    EXPECT_TRUE(roundsAdjustedPositions(2, 100.0, 2));  // heights only, even flag
    EXPECT_FALSE(roundsAdjustedPositions(0, 1.0, 0));   // four decimals
    EXPECT_FALSE(roundsAdjustedPositions(0, 10.0, -1)); // geographic coordinates
    EXPECT_FALSE(roundsAdjustedPositions(1, 10.0, 0));  // pre-analysis of positions
    EXPECT_FALSE(roundsAdjustedPositions(3, 10.0, 0));
}

}  // namespace
}  // namespace zelo
