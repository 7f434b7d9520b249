/*
 * Runs small jobs through the card reader and checks the point lists, point pairs, epochs, station
 * sets and observations they leave behind. cards() writes a job and reads it at once, so a test
 * must change capacity limits before calling it. List A comes first, then list B, then observation
 * lines and pairs; a card that comes too late brings a message. The lines of one station are
 * gathered and stored as sets by type of observation once another station or an ending card
 * completes them.
 */
#include "input/point_cards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/reader_tables_fixture.h"

namespace zelo::test {
namespace {

// The point table also holds a row ORIGIN, so a job with these five points has 6 rows before epoch
// copies are made.
const std::vector<std::string> kPoints{point("P1"), point("P2"), point("S1"), point("T1"), point("T2")};

class PointCardsTest : public ReaderTablesTest {
protected:
    void cards(const std::vector<std::string>& pointCards, const std::vector<std::string>& controlCards = {},
               const std::vector<std::string>& coordinates = kPoints) {
        writeJob(coordinates, controlCards, pointCards, {});
        readCards();
    }
};

// ---- the phases ----

struct PhaseCase {
    const char* name;
    std::vector<std::string> cards;
    std::vector<int> messages;
    std::vector<std::string> listA, listB;
    // Status 4 follows card 94 and status 5 card 97 or the end of the run file; cards 51, 70, 95
    // and 99 stop the reading with status 3.
    int status;
};

class PhaseTest : public PointCardsTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(PhaseTest, DispatchesTheCards) {
    const PhaseCase& c = GetParam();
    cards(c.cards);
    expectMessages(c.messages);
    EXPECT_EQ(listA(), c.listA);
    EXPECT_EQ(listB(), c.listB);
    EXPECT_EQ(jobStatus, c.status);
}

// The reader moves only forward, and a refused card can still move it: card 33 brings 302 but
// opens list B, so the 30P1 after it is refused with 302 too, while 35P2 is accepted. The same
// card gives different messages by phase: card 31 brings 960 before list B and 302 within it.
// After card 40, list and epoch cards bring 402. Cards behind an ending card are not read, as the
// P2 after card 97 shows.
const PhaseCase kPhaseCases[] = {
    {"ListsAThenB", {"30P1", "30P2", "35P2", "94"}, {}, {"P1", "P2"}, {"P2"}, 4},
    {"DuplicatesKept", {"30P1", "30P1", "94"}, {}, {"P1", "P1"}, {}, 4},
    {"CardBelow30", {"30P1", "20P2", "94"}, {302}, {"P1"}, {}, 4},
    {"Card31", {"31P1", "30P1", "94"}, {960}, {"P1"}, {}, 4},
    {"Card30AfterB", {"35P1", "30P2", "94"}, {302}, {}, {"P1"}, 4},
    {"Card31AfterB", {"35P1", "31", "94"}, {302}, {}, {"P1"}, 4},
    {"Card33SwitchesToB", {"33", "30P1", "35P2", "94"}, {302, 302}, {}, {"P2"}, 4},
    {"Card36SwitchesToB", {"36", "30P1", "94"}, {960, 302}, {}, {}, 4},
    {"Card36InB", {"35P1", "36", "35P2", "94"}, {960}, {}, {"P1", "P2"}, 4},
    {"EpochCardInB", {"35P1", "25E1", "94"}, {}, {}, {"P1"}, 4},
    {"ListCardInC", {"40S1", "30P1", "35P1", "25E1", "94"}, {402, 402, 402}, {}, {}, 4},
    {"Cards37To42InC", {"37", "38", "39", "41", "42", "94"}, {402, 402, 402, 402, 402}, {}, {}, 4},
    {"Cards48And49", {"48", "49", "94"}, {502, 502}, {}, {}, 4},
    {"Card97IsTheLast", {"30P1", "97", "30P2"}, {}, {"P1"}, {}, 5},
    {"EndOfRunFile", {"30P1"}, {}, {"P1"}, {}, 5},
    {"Card70Ends", {"30P1", "70", "30P2"}, {802}, {"P1"}, {}, 3},
    {"Card95Ends", {"95", "30P2"}, {802}, {}, {}, 3},
    {"Card51EndsSilently", {"51", "30P2"}, {}, {}, {}, 3},
    {"Card99EndsSilently", {"99"}, {}, {}, {}, 3},
    {"CommentsSkipped", {"30P1", ";35P2", "94"}, {}, {"P1"}, {}, 4},
    {"UnreadableNumberInA", {"30P1", "X0P2", "94"}, {999}, {"P1"}, {}, 4},
    {"MissingPoint", {"30NOSUCH", "94"}, {304}, {}, {}, 4},
};

INSTANTIATE_TEST_SUITE_P(Cards, PhaseTest, ::testing::ValuesIn(kPhaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The name has ten characters and the epoch follows it, so E1 in columns 13-14 belongs to the key
// and selects the copy, not plain P1. The second name of a pair starts in column 17.
TEST_F(PointCardsTest, KeyColumnsOfTheCoordinateFileForm) {
    cards({"30P1        E1", columnsLine({{1, "50P1        E1"}, {17, "P2"}}), "94"}, {},
          {point("P1"), point("P1        E1"), point("P2")});
    expectMessages({});
    EXPECT_EQ(listA(), std::vector<std::string>{"P1        E1"});
    ASSERT_EQ(pairs.plan1.count, 1);
    EXPECT_EQ(pairs.plan1[1], (PointPair{row("P1        E1"), row("P2")}));
}

TEST_F(PointCardsTest, KeyColumnsOfTheCardForm) {
    // Without an IF line the points come from cards 21 and a name has 8
    // characters: columns 11-16 of a card 30 do not belong to it.
    runFile(lines({"00T", "00T", card("21P1", {right(21, "1000000"), right(33, "2000000")}),
                   card("21P2", {right(21, "1000000"), right(33, "3000000")}), "30P1        E1", columnsLine({{1, "50P1"}, {11, "P2"}}),
                   "94"}));
    readCards();
    expectMessages({});
    EXPECT_EQ(listA(), std::vector<std::string>{"P1"});
    // With 8-character names the first point of the pair takes columns 3-10 and the second starts
    // in column 11, not 17.
    ASSERT_EQ(pairs.plan1.count, 1);
    EXPECT_EQ(pairs.plan1[1], (PointPair{row("P1"), row("P2")}));
}

// ---- epochs ----

TEST_F(PointCardsTest, EpochCopyOfACardPoint) {
    // The current epoch applies only to cards after card 25: the first card lists plain T1, and
    // the later 30P1 gets E1. Card 35 writes the epoch itself. The missing epoch points are
    // created from their base points.
    cards({"30T1", "25E1", "30P1", "35P2        E1", "94"});
    expectMessages({});
    EXPECT_EQ(epochs.count, 1);
    EXPECT_EQ(epochs.code(1), "E1");
    // The copies stand behind their base rows; T1 moved down two rows.
    EXPECT_EQ(allKeys(), (std::vector<std::string>{"ORIGIN", "P1", "P1        E1", "P2", "P2        E1", "S1",
                                                   "T1", "T2"}));
    // T1 was listed before the two copies pushed its row down, and the list must still lead to it.
    EXPECT_EQ(listA(), (std::vector<std::string>{"T1", "P1        E1"}));
    EXPECT_EQ(listB(), std::vector<std::string>{"P2        E1"});
    EXPECT_EQ(points.y[3], points.y[2]);
}

// Under a current epoch a blank card 30 is a name made of the epoch alone. It is looked up and
// brings 304, and does not set the flag as it would without an epoch.
TEST_F(PointCardsTest, BlankNameTakesTheEpochAndIsNotFound) {
    cards({"25E1", "30", "94"});
    expectMessages({304});
    EXPECT_EQ(lists.positionFlag, 0);
}

// Only an epoch declared by a card 25 creates a copy. E7 is not, so the table stays at 6 rows.
TEST_F(PointCardsTest, UndeclaredEpochOfACardIsNotFound) {
    cards({"25E1", "30P1        E7", "94"});
    expectMessages({304});
    EXPECT_EQ(points.count(), 6);
}

// The third card adds no entry but makes epoch 1 current again, so P1 gets E1 and not E2.
TEST_F(PointCardsTest, RepeatedEpochBecomesCurrentAgain) {
    cards({"25E1", "25E2", "25E1", "30P1", "94"});
    EXPECT_EQ(epochs.count, 2);
    EXPECT_EQ(epochs.cardEpoch, 1);
    EXPECT_EQ(listA(), std::vector<std::string>{"P1        E1"});
}

// The 100th epoch is refused with 1030, and epoch 99 stays current.
TEST_F(PointCardsTest, NinetyNineEpochsAndNoMore) {
    std::vector<std::string> all;
    for (int e = 1; e <= 100; ++e) all.push_back("25E" + std::to_string(e));
    all.push_back("94");
    cards(all);
    expectMessages({1030});
    EXPECT_EQ(epochs.count, 99);
    EXPECT_EQ(epochs.code(99), "E99");
    EXPECT_EQ(epochs.cardEpoch, 99);
    // The message shows the card.
    EXPECT_NE(messageLines()[0].find("25E100"), std::string::npos);
}

// ---- blank cards 30 and 35 ----

TEST_F(PointCardsTest, BlankListCardsSetTheFlags) {
    cards({"30", "35", "94"});
    expectMessages({});
    EXPECT_EQ(lists.positionFlag, 1);
    EXPECT_EQ(lists.heightFlag, 1);
    // Accepting the blank card 30 turns RobustPlanOn off; under pre-analysis, where the card is
    // refused, it stays on.
    EXPECT_EQ(controlParameters().RobustPlanOn, kFlagOff);
    EXPECT_EQ(controlParameters().RobustPlanMode, 2);
    EXPECT_EQ(controlParameters().RobustHeightOn, kFlagOff);
}

TEST_F(PointCardsTest, BlankListCardsUnderPreAnalysis) {
    cards({"30", "35", "94"}, {card("16PRAEANA.", {right(17, "3")})});
    expectMessages({1114, 1217});
    EXPECT_EQ(lists.positionFlag, 0);
    EXPECT_EQ(lists.heightFlag, 0);
    EXPECT_EQ(controlParameters().RobustPlanOn, kFlagOn);
}

// MaxNewPoints limits list A and MaxListB limits list B. The point beyond the limit is dropped
// with 301, and reading goes on: P2 is missing from A, but B is still filled.
TEST_F(PointCardsTest, FullListGivesMessage301) {
    capacityLimits().MaxNewPoints = 1;
    capacityLimits().MaxListB = 2;
    cards({"30P1", "30P2", "35P1", "35P2", "35S1", "94"});
    expectMessages({301, 301});
    EXPECT_EQ(listA(), std::vector<std::string>{"P1"});
    EXPECT_EQ(listB(), (std::vector<std::string>{"P1", "P2"}));
}

// ---- observation lines ----

// An observation line: station 3-10, target 11-18, angle 19-26 (I8),
// its accuracy 27-32, distance group 33, distance 34-42 (I9), its accuracy
// 43-48, zenith field 49-53 (F5.3), height kind 54, height observation
// 55-62 (I8), its accuracy 63-68, instrument height 69-74, signal height
// 75-80.
struct Line {
    std::string card = "45";
    std::string station = "S1";
    std::string target = "T1";
    std::string angle, angleAccuracy, distanceGroup, distance, distanceAccuracy, zenith, heightKind, height,
        heightAccuracy, ih, sh;
    // right() takes the last column of a field, so an angle "100" stands in 24-26. The other
    // fields start at the given column, so a test pads them itself, as in "  1.50".
    std::string text() const {
        std::string s = columnsLine({{1, card},
                                     {3, station},
                                     {11, target},
                                     right(26, angle),
                                     {27, angleAccuracy},
                                     {33, distanceGroup},
                                     right(42, distance),
                                     {43, distanceAccuracy},
                                     right(53, zenith),
                                     {54, heightKind},
                                     right(62, height),
                                     {63, heightAccuracy},
                                     right(74, ih),
                                     right(80, sh)});
        return s;
    }
};

Line angleLine(const std::string& card, const std::string& target, const std::string& angle,
               const std::string& accuracy = "") {
    Line l;
    l.card = card;
    l.target = target;
    l.angle = angle;
    l.angleAccuracy = accuracy;
    return l;
}

// Three lines with angle, distance and height give four sets. Distances are split by card: 45
// gives DP and 46 gives DS. The sets follow each other in the observation table: directions 1-3,
// DP 4, DS 5-6 and heights 7-9.
TEST_F(PointCardsTest, ScansOfAStation) {
    Line a = angleLine("45", "T1", "1000000", "  1.50");
    a.distance = "12345";
    a.height = "100";
    Line b = angleLine("46", "T2", "2000000");
    b.distance = "20000";
    b.height = "200";
    b.distanceGroup = "5";
    Line c = angleLine("46", "P1", "3000000");
    c.distance = "30000";
    c.height = "300";
    c.heightKind = "4";
    cards({a.text(), b.text(), c.text(), "94"});
    expectMessages({});
    ASSERT_EQ(stations.count(), 4);
    EXPECT_EQ(type(1), "RI");
    EXPECT_EQ(targets(1), (std::vector<std::string>{"T1", "T2", "P1"}));
    EXPECT_EQ(type(2), "DP");
    EXPECT_EQ(targets(2), std::vector<std::string>{"T1"});
    EXPECT_EQ(type(3), "DS");
    EXPECT_EQ(targets(3), (std::vector<std::string>{"T2", "P1"}));
    EXPECT_EQ(type(4), "HW");
    EXPECT_EQ(targets(4), (std::vector<std::string>{"T1", "T2", "P1"}));
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(stations.stationPoint[static_cast<std::size_t>(k)], row("S1"));
    EXPECT_EQ(observations.count(), 9);
    EXPECT_EQ(stations.rangeEnd[4], 9);
    // Values as the integers read.
    EXPECT_DOUBLE_EQ(observations.value[1], 1000000.0);
    EXPECT_DOUBLE_EQ(observations.value[4], 12345.0);
    EXPECT_DOUBLE_EQ(observations.value[5], 20000.0);
    EXPECT_DOUBLE_EQ(observations.value[9], 300.0);
    // Groups: directions 1; distances the line's, else 3 (no card 40);
    // height angles the line's kind, else the station's 1.
    EXPECT_EQ(observations.group[1], 1);
    EXPECT_EQ(observations.group[4], 3);
    EXPECT_EQ(observations.group[5], 5);
    EXPECT_EQ(observations.group[6], 3);
    EXPECT_EQ(observations.group[7], 1);
    EXPECT_EQ(observations.group[9], 4);
    EXPECT_FLOAT_EQ(observations.accuracy[1], 1.5f);
    EXPECT_EQ(parameterCounts().orientationCount, 1);
    EXPECT_EQ(parameterCounts().directionObsCount, 3);
    // Only the two DS distances count here; the DP distance does not.
    EXPECT_EQ(parameterCounts().dsDbDistanceCount, 2);
    EXPECT_EQ(accuracy.DistanceCount[3], 2);
    EXPECT_EQ(accuracy.DistanceCount[5], 1);
    EXPECT_EQ(accuracy.DirectionCount[1], 3);
}

TEST_F(PointCardsTest, StationCardDefaults) {
    // Card 40: text 11-18, accuracy 27-32, distance group 33, height kind
    // 54, instrument height 69-74.
    const std::string station =
        columnsLine({{1, "40"}, {3, "S1"}, {11, "BOOK"}, right(32, "2.50"), {33, "6"}, {54, "2"}, right(74, "1.5")});
    Line d = angleLine("45", "T1", "1000000");
    d.distance = "100";
    d.height = "5000";
    Line h;
    h.card = "43";
    // A negative angle means that none was observed, so this card 43 gives no AZ set.
    h.angle = "-1000000";
    h.height = "7000";
    h.heightKind = "3";
    cards({station, d.text(), h.text(), "94"});
    expectMessages({});
    ASSERT_EQ(stations.count(), 4);
    EXPECT_EQ(type(1), "RI");
    EXPECT_FLOAT_EQ(stations.stationAccuracy[1], 2.5f);
    EXPECT_EQ(stations.fbuch[1], "BOOK");
    EXPECT_EQ(type(2), "DP");
    EXPECT_EQ(stations.stationGroup[2], 6);
    EXPECT_EQ(observations.group[2], 6);
    // The HW set comes before the DH set although its line was read later, so 7000 is observation
    // 3 and 5000 is observation 4.
    EXPECT_EQ(type(3), "HW");
    EXPECT_EQ(stations.stationGroup[3], 2);
    EXPECT_FLOAT_EQ(stations.instrumentHeight[3], 1.5f);
    EXPECT_EQ(targets(3), std::vector<std::string>{"T1"});
    EXPECT_EQ(observations.group[3], 3);
    // Height kind 0 with the station's kind 2: a height difference.
    EXPECT_EQ(type(4), "DH");
    EXPECT_DOUBLE_EQ(observations.value[4], 5000.0);
    EXPECT_EQ(observations.group[4], 2);
    EXPECT_FLOAT_EQ(observations.auxiliary1[4], 1.5f);  // the station's instrument height
}

// A zenith field of 90 is replaced by instrument height minus signal height, 1.6 - 1.2 = 0.4, and
// the signal height is then stored as 0. Another value such as 91.5 is kept as it stands. The
// negative angles leave DS as the only set.
TEST_F(PointCardsTest, ZenithOfNinetyGivesTheHeightDifference) {
    Line d = angleLine("46", "T1", "-1000000");
    d.distance = "5000";
    d.zenith = "90.00";
    d.ih = "1.6";
    d.sh = "1.2";
    Line e = angleLine("46", "T2", "-1000000");
    e.distance = "5000";
    e.zenith = "91.5";
    cards({d.text(), e.text(), "94"});
    ASSERT_EQ(stations.count(), 1);
    EXPECT_EQ(type(1), "DS");
    EXPECT_NEAR(observations.auxiliary1[1], 0.4f, 1e-6);
    EXPECT_FLOAT_EQ(observations.auxiliary1[2], 91.5f);
    EXPECT_FLOAT_EQ(observations.auxiliary2[1], 0.0f);
}

// counted is the number of directions that take part; an excluded one is still stored.
struct LineAccuracyCase {
    const char* name;
    const char* field;
    float accuracy;
    int fMark;
    int counted;
};

class LineAccuracyTest : public PointCardsTest, public ::testing::WithParamInterface<LineAccuracyCase> {};

TEST_P(LineAccuracyTest, OfADirection) {
    const LineAccuracyCase& c = GetParam();
    cards({angleLine("45", "T1", "100", c.field).text(), "94"});
    expectMessages({});
    ASSERT_EQ(observations.count(), 1);
    EXPECT_FLOAT_EQ(observations.accuracy[1], c.accuracy);
    EXPECT_EQ(observations.fMark[1], c.fMark);
    EXPECT_EQ(parameterCounts().directionObsCount, c.counted);
    // A direction set without a direction that takes part has no orientation.
    EXPECT_EQ(parameterCounts().orientationCount, c.counted);
    EXPECT_FLOAT_EQ(stations.stationAccuracy[1], c.counted == 0 ? -1.0f : 0.0f);
}

const LineAccuracyCase kLineAccuracyCases[] = {
    {"Blank", "", 0.0f, 0, 1},
    {"Value", "  1.50", 1.5f, 0, 1},
    {"Marked", "F 1.50", 1.5f, -1, 1},
    {"Negative", " -2.00", 2.0f, 0, 1},
    {"Excluded", "9999.0", -1.0f, 0, 0},
    {"ExcludedNegative", "-9999.", -1.0f, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Fields, LineAccuracyTest, ::testing::ValuesIn(kLineAccuracyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The signal height 8.0000 brings 460 and is stored as 0, but its line is kept. The other three
// lines are dropped whole, which leaves one observation.
TEST_F(PointCardsTest, LineMessages) {
    Line eight = angleLine("45", "T1", "100");
    eight.sh = "8.0000";
    Line noTarget = angleLine("45", "NOSUCH", "100");
    Line noStation = angleLine("45", "T1", "100");
    noStation.station = "NOSTAT";
    Line unreadable = angleLine("45", "T1", "12X");
    cards({eight.text(), noTarget.text(), noStation.text(), unreadable.text(), "94"});
    expectMessages({460, 405, 404, 999});
    ASSERT_EQ(observations.count(), 1);
    EXPECT_FLOAT_EQ(observations.auxiliary2[1], 0.0f);
}

// A blank station on the first line has no earlier station to fall back on and brings 404. Card 47
// gives directions like card 45, but its distances form a DB set.
TEST_F(PointCardsTest, LinesOfCard47AndABlankStation) {
    Line base = angleLine("47", "T1", "100");
    base.distance = "250";
    base.distanceAccuracy = "9999.0";
    Line blank = angleLine("45", "T2", "100");
    blank.station = "";
    cards({blank.text(), base.text(), "94"});
    expectMessages({404});
    ASSERT_EQ(stations.count(), 2);
    EXPECT_EQ(type(1), "RI");
    EXPECT_EQ(type(2), "DB");
    EXPECT_DOUBLE_EQ(observations.value[2], 250.0);
    EXPECT_FLOAT_EQ(observations.accuracy[2], -1.0f);
    // Excluded, so not in the group's count, but a distance to reduce.
    EXPECT_EQ(accuracy.DistanceCount[3], 0);
    EXPECT_EQ(parameterCounts().dsDbDistanceCount, 1);
}

// A station holds 45 lines. The 46th is dropped with 451, and the line from P1 then starts a new
// station as usual.
TEST_F(PointCardsTest, FortySixthLineOfAStation) {
    std::vector<std::string> all;
    for (int i = 0; i < 46; ++i) all.push_back(angleLine("45", "T1", "100").text());
    Line other = angleLine("45", "T2", "100");
    other.station = "P1";
    all.push_back(other.text());
    all.push_back("94");
    cards(all);
    expectMessages({451});
    ASSERT_EQ(stations.count(), 2);
    EXPECT_EQ(last(1), 45);
    EXPECT_EQ(stations.stationPoint[2], row("P1"));
}

// Cards 50, 55, 60 and 65 fill plan1, height1, plan2 and height2. They may stand between the lines
// of a station without completing it, so T1 and T2 end up in one set. A pair with a missing point
// is not stored.
TEST_F(PointCardsTest, PairCardsKeepTheStationOpen) {
    cards({angleLine("45", "T1", "100").text(), columnsLine({{1, "50P1"}, {17, "P2"}}),
           columnsLine({{1, "60P1"}, {17, "NOSUCH"}}), "55NOSUCH", angleLine("45", "T2", "200").text(),
           columnsLine({{1, "65T1"}, {17, "T2"}}), "94"});
    expectMessages({604, 504});
    ASSERT_EQ(stations.count(), 1);
    EXPECT_EQ(targets(1), (std::vector<std::string>{"T1", "T2"}));
    EXPECT_EQ(pairs.plan1[1], (PointPair{row("P1"), row("P2")}));
    EXPECT_EQ(pairs.height2[1], (PointPair{row("T1"), row("T2")}));
    EXPECT_EQ(pairs.plan2.count, 0);
    EXPECT_EQ(pairs.height1.count, 0);
}

// Card 70 stops the reading, but the lines gathered so far are stored first: card 43 as AZ and
// card 44 as AP.
TEST_F(PointCardsTest, EndingCardCompletesTheStation) {
    cards({angleLine("43", "T1", "100").text(), angleLine("44", "T2", "200").text(), "70"});
    expectMessages({802});
    ASSERT_EQ(stations.count(), 2);
    EXPECT_EQ(type(1), "AZ");
    EXPECT_EQ(type(2), "AP");
    EXPECT_EQ(parameterCounts().azimuthObsCount, 2);
    EXPECT_EQ(accuracy.AzimuthCount[1], 2);
    EXPECT_EQ(jobStatus, 3);
}

// The line needs two sets, RI and DP, but there is room for one. The RI set stays complete with
// its one observation, and the job ends with status 5 although card 94 follows.
TEST_F(PointCardsTest, StationTableFullWhileCompleting) {
    capacityLimits().MaxStations = 1;
    Line l = angleLine("45", "T1", "100");
    l.distance = "1000";
    cards({l.text(), "94"});
    expectMessages({453});
    EXPECT_EQ(runState().currentCard, 45);  // the card of the DP scan
    EXPECT_EQ(stations.count(), 1);
    EXPECT_EQ(stations.rangeEnd[1], 1);
    EXPECT_EQ(jobStatus, 5);
}

TEST_F(PointCardsTest, ObservationTableFullWhileCompleting) {
    capacityLimits().MaxObservations = 1;
    cards({angleLine("45", "T1", "100").text(), angleLine("45", "T2", "100").text(), "94"});
    expectMessages({452});
    EXPECT_EQ(observations.count(), 1);
    EXPECT_EQ(jobStatus, 5);
}

// One direction exactly fills the table, so completing the station succeeds. Message 452 comes
// with card 40, and reading goes on to card 94, hence status 4 and not 5.
TEST_F(PointCardsTest, StationCardWhileTheObservationTableIsFull) {
    capacityLimits().MaxObservations = 1;
    cards({angleLine("45", "T1", "100").text(), "40S1", "94"});
    expectMessages({452});
    EXPECT_EQ(jobStatus, 4);
}

// The ".1" at the end of the eight-character field is taken as an epoch and moved behind the
// ten-character name. The lookup therefore finds "ABCDEF    .1" although a point "ABCDEF.1" exists
// as well.
TEST_F(PointCardsTest, EpochSuffixOfStationNames) {
    cards({angleLine("45", "ABCDEF.1", "100").text(), "94"}, {},
          {point("S1"), point("ABCDEF    .1"), point("ABCDEF.1")});
    expectMessages({});
    ASSERT_EQ(observations.count(), 1);
    EXPECT_EQ(keyOf(observations.target[1]), "ABCDEF    .1");
}

}  // namespace
}  // namespace zelo::test
