/*
 * Checks how '+', '=', digits and group codes become parameter numbers, and how those numbers then
 * receive unknowns. session() passes a code to numberSessionSet, which writes the eight numbers of
 * one session set. The counters are shared by the sets of a test, so the order of the session()
 * calls decides the numbers. numberAfterFile() runs the second stage over the filled tables and
 * leaves the remaining stock in freeUnknowns.
 */
#include "input/parameter_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console.h"
#include "common/run_state.h"
#include "input/input_fixture.h"

namespace zelo::test {
namespace {

class ParameterNumbersTest : public InputReaderTest {
protected:
    void SetUp() override {
        InputReaderTest::SetUp();
        stations.allocate(20);
        parameters.allocate(capacityLimits());
    }

    // A GPS-session set k with the group code.
    void session(int k, const std::string& code) {
        stations.sessionFlag[static_cast<std::size_t>(k)] = -1;
        Text<22> text;
        // Positions count from 1: an eight-character code fills 15 to 22, the end of the text,
        // with one character for each kind of parameter.
        text.put(15, code);
        stations.sessionText[static_cast<std::size_t>(k)] = text;
        stations.setCount(std::max(stations.count(), k));
        ScreenCapture screen;
        numberSessionSet(stations, k, groups, counters);
    }
    std::vector<int> numbers(int k) {
        std::vector<int> out;
        // Kinds run from 1, so element 0 of the result belongs to kind 1.
        for (int kind = 1; kind <= 8; ++kind)
            out.push_back(stations.parameterNumber[static_cast<std::size_t>(kind)][static_cast<std::size_t>(k)]);
        return out;
    }
    void numberAfterFile(int free) {
        freeUnknowns = free;
        ScreenCapture screen;
        numberSystematicParameters(stations, accuracy, parameters, parameterCounts(), freeUnknowns);
    }

    StationTable stations;
    SystematicParameters parameters;
    ParameterNumberCounters counters;
    int freeUnknowns = 0;
};

// 998 is the highest number. The 999th '+' gives 0 with message 457 and leaves the last number at
// 998, which '=' returns again; '0' and '-' give 0 and do not move it either.
TEST_F(ParameterNumbersTest, PlusUpTo998) {
    int last = 0, number = 0;
    for (int i = 1; i <= 998; ++i) {
        SETPARNR('+', last, number);
        ASSERT_EQ(number, i);
    }
    {
        ScreenCapture screen;
        SETPARNR('+', last, number);
    }
    EXPECT_EQ(number, 0);
    EXPECT_EQ(last, 998);
    expectMessages({457});
    SETPARNR('=', last, number);
    EXPECT_EQ(number, 998);
    SETPARNR('0', last, number);
    EXPECT_EQ(number, 0);
    SETPARNR('-', last, number);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(last, 998);
}

// With unknown 4 as the last and 2 left, number 3 gets unknown 5 and number 5 gets 6. The repeated
// 3 and the numbers 0 and -2 take nothing. Number 7 finds the stock empty, keeps position 0 and
// brings message 1003.
TEST_F(ParameterNumbersTest, NewparnrAndSetnextnr) {
    int last = 997, number = 0;
    NEWPARNR(last, number);
    EXPECT_EQ(number, 998);
    std::vector<int> positions(10, 0);
    int left = 2, lastUnknown = 4;
    SETNEXTNR(3, positions, left, lastUnknown);
    SETNEXTNR(3, positions, left, lastUnknown);  // has its unknown
    SETNEXTNR(0, positions, left, lastUnknown);
    SETNEXTNR(-2, positions, left, lastUnknown);
    SETNEXTNR(5, positions, left, lastUnknown);
    EXPECT_EQ(positions[3], 5);
    EXPECT_EQ(positions[5], 6);
    EXPECT_EQ(left, 0);
    {
        ScreenCapture screen;
        SETNEXTNR(7, positions, left, lastUnknown);
    }
    EXPECT_EQ(positions[7], 0);
    expectMessages({1003});
}

struct SpecificationCase {
    const char* name;
    const char* spec;
    int lastBefore;
    int number;
    int lastAfter;
    int messages;
};

class SpecificationTest : public ParameterNumbersTest, public ::testing::WithParamInterface<SpecificationCase> {};

TEST_P(SpecificationTest, Rdparnr4) {
    const SpecificationCase& c = GetParam();
    // No case expects -5, so a call that leaves number unset fails.
    int number = -5, last = c.lastBefore;
    {
        ScreenCapture screen;
        RDPARNR4(number, Text<4>(c.spec), last);
    }
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(last, c.lastAfter);
    EXPECT_EQ(runState().messageCount, c.messages);
}

// A written number also becomes the last one, while '=' and 0 leave it alone. A '+' wins over
// digits before it: "  1+" after 4 gives 5. 999 gives 0 with one message; letters give 0 without a
// message.
const SpecificationCase kSpecificationCases[] = {
    {"Blank", "    ", 4, 0, 4, 0},   {"Written", "  12", 4, 12, 12, 0}, {"LeftAligned", "12  ", 4, 12, 12, 0},
    {"Plus", "   +", 4, 5, 5, 0},    {"Equal", "   =", 4, 4, 4, 0},   {"PlusAfterDigits", "  1+", 4, 5, 5, 0},
    {"Zero", "   0", 4, 0, 4, 0},    {"Highest", " 998", 0, 998, 998, 0}, {"BeyondTheNumbers", " 999", 3, 0, 3, 1},
    {"Unreadable", "  AB", 4, 0, 4, 0},
};

INSTANTIATE_TEST_SUITE_P(Specifications, SpecificationTest, ::testing::ValuesIn(kSpecificationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParameterNumbersTest, Rdparnr1) {
    int number = 0, last = 2;
    RDPARNR1(number, Text<1>("+"), last);
    EXPECT_EQ(number, 3);
    RDPARNR1(number, Text<1>("7"), last);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(last, 7);
    RDPARNR1(number, Text<1>("="), last);
    EXPECT_EQ(number, 7);
}

// Each kind keeps its own last number. The '=' of kinds 1 and 7 finds none and gives 0, although
// kind 2 has just received 1.
TEST_F(ParameterNumbersTest, EqualBeforeAnyNumber) {
    session(1, "=+0000=0");
    EXPECT_EQ(numbers(1), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ParameterNumbersTest, PlusThenEquals) {
    session(1, "++++++++");
    session(2, "+=======");
    session(3, "+=======");
    EXPECT_EQ(numbers(1), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(numbers(2), (std::vector<int>{2, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(numbers(3), (std::vector<int>{3, 1, 1, 1, 1, 1, 1, 1}));
}

// A code that names a group row takes its numbers from there; column 0 belongs to kind 1. The
// written 12 moves the counter, so the '+' of set 2 gives 13. The '=' in column 4 has no earlier
// number and gives 0.
TEST_F(ParameterNumbersTest, GroupRowOfCard06) {
    const int row = groups.appendRow(Text<8>("MYGPS"));
    groups.specifications[static_cast<std::size_t>(row)][0] = "  12";
    groups.specifications[static_cast<std::size_t>(row)][1] = "   +";
    groups.specifications[static_cast<std::size_t>(row)][4] = "   =";
    groups.specification8[static_cast<std::size_t>(row)] = "4";
    session(1, "MYGPS");
    session(2, "+");
    EXPECT_EQ(numbers(1), (std::vector<int>{12, 1, 0, 0, 0, 0, 0, 4}));
    EXPECT_EQ(numbers(2)[0], 13);
    EXPECT_EQ(stations.affineFlag[1], 0);
}

// A blank code acts like "++00+000", so writing that out for set 2 advances the same three
// counters, those of kinds 1, 2 and 5, to 2.
TEST_F(ParameterNumbersTest, BlankCodeIsTheDefault) {
    session(1, "");
    session(2, "++00+000");
    EXPECT_EQ(numbers(1), (std::vector<int>{1, 1, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(numbers(2), (std::vector<int>{2, 2, 0, 0, 2, 0, 0, 0}));
    expectMessages({});
}

TEST_F(ParameterNumbersTest, CodeNotUnderstood) {
    session(1, "++00+00X");
    EXPECT_EQ(numbers(1), (std::vector<int>{1, 1, 0, 0, 1, 0, 0, 0}));
    expectMessages({-1026});
    EXPECT_EQ(runState().context.preparedText, "++00+00X");
}

// An affine set moves its six affine numbers on together and has 0 in the eight ordinary kinds. It
// leaves the ordinary counters alone, so the '+' of set 3 still gives 1.
TEST_F(ParameterNumbersTest, AffineSets) {
    session(1, "AFFIN");
    session(2, "AFFIN");
    session(3, "+");
    for (int a = 1; a <= 6; ++a) {
        EXPECT_EQ(stations.affineNumber[static_cast<std::size_t>(a)][1], 1);
        EXPECT_EQ(stations.affineNumber[static_cast<std::size_t>(a)][2], 2);
    }
    EXPECT_EQ(stations.affineFlag[1], -1);
    EXPECT_EQ(numbers(1), (std::vector<int>(8, 0)));
    EXPECT_EQ(numbers(3)[0], 1);
}

// Unknowns follow first use, not the size of the number: 5 gets unknown 1 and 2 gets unknown 2.
// The second 5 shares the first, so 100 free unknowns drop to 98.
TEST_F(ParameterNumbersTest, UnknownsInTheOrderOfUse) {
    // Three session sets with the kind-1 numbers 5, 2, 5.
    const std::vector<int> kind1{5, 2, 5};
    for (int k = 1; k <= 3; ++k) {
        stations.sessionFlag[static_cast<std::size_t>(k)] = -1;
        stations.parameterNumber[1][static_cast<std::size_t>(k)] = kind1[static_cast<std::size_t>(k - 1)];
    }
    stations.setCount(3);
    numberAfterFile(100);
    EXPECT_EQ(parameters.gpsPosition[1][5], 1);
    EXPECT_EQ(parameters.gpsPosition[1][2], 2);
    EXPECT_EQ(parameterCounts().gpsCount[1], 2);
    EXPECT_EQ(freeUnknowns, 98);
    expectMessages({});
}

// gpsCount is indexed by the kinds 5 to 8 for heights, while gpsHeightPosition starts again at 1.
TEST_F(ParameterNumbersTest, HeightKindsAndSetsWithoutSessions) {
    session(1, "0000++++");
    stations.sessionFlag[2] = 0;
    stations.parameterNumber[1][2] = 9;  // not a session set: passed over
    stations.setCount(2);
    numberAfterFile(100);
    EXPECT_EQ(parameterCounts().gpsCount[GpsShiftY], 0);
    for (int kind = 5; kind <= 8; ++kind) EXPECT_EQ(parameterCounts().gpsCount[static_cast<std::size_t>(kind)], 1);
    EXPECT_EQ(parameters.gpsHeightPosition[1][1], 1);
    EXPECT_EQ(parameters.gpsHeightPosition[4][1], 1);
}

// Three unknowns are taken, so 10 free ones drop to 7: scale designator 1, addition constant 'K'
// and azimuth designator 8. Groups with the same designator share one unknown. Designator 2 has a
// given value and takes none, yet group 6 still counts as using it.
TEST_F(ParameterNumbersTest, DesignatorsOfTheGroups) {
    accuracy.DistanceCount[4] = 3;
    accuracy.DistanceCount[5] = 2;
    accuracy.DistanceCount[6] = 1;
    accuracy.DistScaleId[4] = 1;
    accuracy.DistScaleId[5] = 1;   // shares the unknown of group 4
    accuracy.DistScaleId[6] = 2;
    accuracy.ScaleValue[2] = 10.0f;  // given: no unknown
    accuracy.DistScaleId[7] = 3;   // no distances: 1001
    accuracy.DistAddId[4] = 'K';
    accuracy.DistAddId[6] = 'K';
    accuracy.AdditionValue['K'] = 0.0f;
    accuracy.AzimuthCount[8] = 2;
    accuracy.AziLink[8] = 8;
    accuracy.AziLink[9] = 8;  // no azimuths: 1001
    numberAfterFile(10);
    EXPECT_EQ(parameterCounts().scaleCount, 1);
    EXPECT_EQ(parameters.scalePosition[1], 1);
    EXPECT_EQ(parameters.scalePosition[2], 0);
    EXPECT_EQ(parameters.scalePosition[3], 0);
    EXPECT_EQ(parameters.scaleDesignatorInUse[4], 1);
    EXPECT_EQ(parameters.scaleDesignatorInUse[6], 2);
    EXPECT_EQ(parameters.scaleDesignatorInUse[7], 0);
    EXPECT_EQ(parameterCounts().addConstCount, 1);
    EXPECT_EQ(parameters.addConstPosition['K'], 1);
    EXPECT_EQ(parameterCounts().azOrientCount, 1);
    EXPECT_EQ(parameters.azOrientPosition[8], 1);
    EXPECT_EQ(freeUnknowns, 7);
    EXPECT_EQ(parameterCounts().distanceObsCount, 6);
    EXPECT_EQ(runState().distanceGroupCount, 3);
    expectMessages({1001, 1001});
    EXPECT_FLOAT_EQ(parameters.scaleGiven[2], 10.0f);
    const std::vector<std::string> m = messageLines();
    // The messages name the group, 7 and then 9, not the designator.
    EXPECT_NE(m[0].find("*****    7"), std::string::npos);
    EXPECT_NE(m[1].find("*****    9"), std::string::npos);
}

// The scale, the addition constant, the azimuth orientation and GPS kind 1 each ask for an unknown
// and get message 1003. A refused request leaves its count at 0.
TEST_F(ParameterNumbersTest, NoUnknownsLeft) {
    accuracy.DistanceCount[4] = 1;
    accuracy.DistScaleId[4] = 1;
    accuracy.DistAddId[4] = 2;
    accuracy.AzimuthCount[8] = 1;
    accuracy.AziLink[8] = 3;
    session(1, "+");
    runState().messageCount = 0;
    numberAfterFile(0);
    expectMessages({1003, 1003, 1003, 1003});
    EXPECT_EQ(parameterCounts().scaleCount, 0);
    EXPECT_EQ(parameterCounts().addConstCount, 0);
    EXPECT_EQ(parameterCounts().azOrientCount, 0);
    EXPECT_EQ(parameterCounts().gpsCount[1], 0);
    EXPECT_EQ(parameters.scaleDesignatorInUse[4], 0);
}

}  // namespace
}  // namespace zelo::test
