/*
 * Builds fixed-column measurement records as text, has the reader take them in, and checks the
 * rows, sets, counters and messages that come out. The first half drives whole measurement files
 * through job(), so sets are opened, closed and renamed as in a real run. From
 * ObservationRecordTest on, the tests call RDMESOBS alone on a row prepared by hand and look at
 * its return code. Rows and sets are numbered from 1, and lengths and angles are mostly compared
 * as scaled values: metres times 1e4, gon times 1e5. The counters from parameterCounts() are
 * shared with the reader, so a test sees the sum over the records it has fed in.
 */
#include "input/observation_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geodesy/angles.h"
#include "input/reader_tables_fixture.h"

namespace zelo::test {
namespace {

constexpr double kPi = std::numbers::pi;

// Observation targets must be found among these points, because the tests compare the stored
// target with row("T1"). Two targets are enough to tell a y/x pair of one point from neighbours of
// different points.
const std::vector<std::string> kPoints{point("S1"), point("T1"), point("T2")};

// A station at S1: accuracy 2.5 cc, group 7, instrument height 1.55 m,
// centring 0.8 mm.
const std::string kStation = record("ST", "S1", {{25, "CLOUDY"}, right(42, "2.5"), right(46, "7"),
                                               right(52, "1.55"), {53, "BOOK1"}, {61, "2026-01-01"},
                                               right(90, "0.8")});
// A station at S1 without accuracy, group or height.
const std::string kBareStation = record("ST", "S1");

// One observation record of the layout of the types with the value in
// columns 25-36: value, accuracy field (37-42), group field (43-46),
// instrument height (47-52), signal height (53-58), centring (85-90).
std::string obs(std::string_view type, std::string_view target, std::string_view value,
                std::string_view accuracy = "", std::string_view group = "", std::string_view ih = "",
                std::string_view sh = "", std::string_view centring = "") {
    // right() is given the last column of a field and the plain pairs the first one. Accuracy and
    // group are therefore written from their first column as passed, and a caller decides the
    // alignment with leading blanks: "  12" and "12  " are different group fields.
    return record(type, target,
                  {right(36, value), {37, accuracy}, {43, group}, right(52, ih), right(58, sh), right(90, centring)});
}

// One station record, one observation record and the complete row expected from the pair. Fields
// that a type does not use are expected to be 0, so a value stored in the wrong place fails as
// well.
struct RecordCase {
    const char* name;
    std::string station;
    std::string observation;
    const char* setType;  // the set's type code once closed
    // Scaled: 123.45678 gon becomes 12345678, and 1234.5678 m becomes 12345678 too.
    double value;
    // An excluded observation holds -1. The station's 2.5 is taken over by height differences and
    // coordinates; directions, distances and height angles without an accuracy of their own stay
    // at 0.
    float accuracy;
    // Taken from the record's own field, else from the station, else from a default of the type: 1
    // for directions, 3 for distances. Coordinates and heights expect 0, height differences 2.
    int group;
    // -1 when the accuracy field starts with "F" and the observation is not excluded, otherwise 0.
    int fMark;
    // Instrument height for slope distances and height angles, where the record's own height goes
    // before the station's 1.55.
    float auxiliary1;
    // Signal height, or for coordinates and their differences the component: 1 for y, -1 for x.
    // The sign is what still tells the two apart once the set carries the type of the y component.
    float auxiliary2;
    float centring;
    // Filled for DS and DB, the two types that also raise the last counter; DP expects 0 here.
    float rawDistance;
    // counts: azimuth, direction, coordinate, coordinate difference, GPS, DS/DB
    std::array<int, 6> counts;
    // The station's book text, replaced by a note such as "RA -> RI" when the records were
    // converted to another type.
    const char* fbuch;
};

class RecordTypeTest : public ReaderTablesTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordTypeTest, FillsTheRow) {
    const RecordCase& c = GetParam();
    job(kPoints, {"94"}, {c.station, c.observation});
    expectMessages({});
    // Fatal checks, since everything below reads row 1 and must not run when that row does not
    // exist.
    ASSERT_EQ(observations.count(), 1);
    ASSERT_EQ(stations.count(), 1);
    EXPECT_EQ(type(1), c.setType);
    EXPECT_EQ(first(1), 1);
    EXPECT_EQ(last(1), 1);
    EXPECT_EQ(observations.target[1], row("T1"));
    // The tolerance is relative, with a floor of 1e-6 for small values: 12345678 may differ by
    // about 12, 500000 by 0.5.
    EXPECT_NEAR(observations.value[1], c.value, 1e-6 * std::max(1.0, std::abs(c.value)));
    EXPECT_FLOAT_EQ(observations.accuracy[1], c.accuracy);
    EXPECT_EQ(observations.group[1], c.group);
    EXPECT_EQ(observations.fMark[1], c.fMark);
    EXPECT_FLOAT_EQ(observations.auxiliary1[1], c.auxiliary1);
    EXPECT_FLOAT_EQ(observations.auxiliary2[1], c.auxiliary2);
    EXPECT_FLOAT_EQ(observations.centringError[1], c.centring);
    EXPECT_FLOAT_EQ(observations.rawDistance[1], c.rawDistance);
    const ParameterCounts& n = parameterCounts();
    EXPECT_EQ(n.azimuthObsCount, c.counts[0]);
    EXPECT_EQ(n.directionObsCount, c.counts[1]);
    EXPECT_EQ(n.coordinateObsCount, c.counts[2]);
    EXPECT_EQ(n.coordDiffObsCount, c.counts[3]);
    EXPECT_EQ(n.gpsCoordObsCount, c.counts[4]);
    EXPECT_EQ(n.dsDbDistanceCount, c.counts[5]);
    EXPECT_EQ(stations.fbuch[1], c.fbuch);
}

// 12 degrees 30 minutes and 12 degrees 35 minutes in 1e-5 gon.
const double kRa1230 = (12.0 + 30.0 / 60.0) * 400.0 / 360.0 * 1e5;
// The text "12.35" stands for 12 degrees 35 minutes, not 12.35 degrees: 12.58333 degrees are
// 13.98148 gon, so about 1398148 is expected.
const double kRa1235 = (12.0 + 35.0 / 60.0) * 400.0 / 360.0 * 1e5;

// Zenith distances become height angles: 95 gon gives 100 - 95 = 5 gon, and 305 gon in the second
// face gives 305 - 300 = 5 gon, both stored as 500000. An RA record naming group 5 ends in group 1
// under the station with an accuracy, but keeps 5 under the bare one. For the height difference,
// the group field 77 and the instrument height 9.9 have no effect. The excluded distance has
// accuracy -1 and is still counted for the reduction.
const RecordCase kRecordCases[] = {
    {"Azimuth", kStation, obs("AZ", "T1", "123.45678", "1.50", "   4", "", "", "2"), "AZ", 12345678.0, 1.5f, 4, 0,
     0, 0, 2.0f, 0, {1, 0, 0, 0, 0, 0}, "BOOK1"},
    {"SecondAzimuth", kStation, obs("AP", "T1", "10.0", "", "   4"), "AP", 1000000.0, 0, 4, 0, 0, 0, 0, 0,
     {1, 0, 0, 0, 0, 0}, "BOOK1"},
    {"DirectionMarkedStationGroup", kStation, obs("RI", "T1", "399.99999", "F1.50"), "RI", 39999999.0, 1.5f, 7, -1,
     0, 0, 0, 0, {0, 1, 0, 0, 0, 0}, "BOOK1"},
    {"DirectionOfGroupAtLeastOne", kBareStation, obs("RI", "T1", "50.0"), "RI", 5000000.0, 0, 1, 0, 0, 0, 0, 0,
     {0, 1, 0, 0, 0, 0}, ""},
    {"SexagesimalDirection", kStation, obs("RA", "T1", "12.3000", "", "   5"), "RI", kRa1230, 0, 1, 0, 0, 0, 0, 0,
     {0, 1, 0, 0, 0, 0}, "RA -> RI"},
    {"SexagesimalDirectionKeepsGroupWithoutAccuracies", kBareStation, obs("RA", "T1", "12.35", "", "   5"), "RI",
     kRa1235, 0, 5, 0, 0, 0, 0, 0, {0, 1, 0, 0, 0, 0}, "RA -> RI"},
    {"SlopeDistance", kStation, obs("DS", "T1", "1234.5678", "3.0", "", "", "1.20", "1.5"), "DS", 12345678.0, 3.0f,
     7, 0, 1.55f, 1.2f, 1.5f, 12345678.0f, {0, 0, 0, 0, 0, 1}, "BOOK1"},
    {"SlopeDistanceOwnHeight", kBareStation, obs("DS", "T1", "100.0", "", "", "1.6", "1.2"), "DS", 1000000.0, 0, 3,
     0, 1.6f, 1.2f, 0, 1000000.0f, {0, 0, 0, 0, 0, 1}, ""},
    {"HorizontalDistanceStoresNoHeights", kStation, obs("DP", "T1", "100.0", "", "   2", "1.6", "1.2"), "DP",
     1000000.0, 0, 2, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}, "BOOK1"},
    {"DistanceOfBase", kStation, obs("DB", "T1", "2.0"), "DB", 20000.0, 0, 7, 0, 0, 0, 0, 20000.0f,
     {0, 0, 0, 0, 0, 1}, "BOOK1"},
    {"HeightAngle", kStation, obs("HW", "T1", "99.5", "", "   3", "1.6", "1.7"), "HW", 9950000.0, 0, 3, 0, 1.6f,
     1.7f, 0, 0, {0, 0, 0, 0, 0, 0}, "BOOK1"},
    {"HeightAngleOfStationGroup", kStation, obs("HW", "T1", "99.5"), "HW", 9950000.0, 0, 7, 0, 1.55f, 0, 0, 0,
     {0, 0, 0, 0, 0, 0}, "BOOK1"},
    {"SexagesimalHeightAngle", kStation, obs("HA", "T1", "12.35"), "HW", kRa1235, 0, 7, 0, 1.55f, 0, 0, 0,
     {0, 0, 0, 0, 0, 0}, "HA -> HW"},
    {"NegativeSexagesimalHeightAngle", kStation, obs("HA", "T1", "-12.35"), "HW", -kRa1235, 0, 7, 0, 1.55f, 0, 0, 0,
     {0, 0, 0, 0, 0, 0}, "HA -> HW"},
    {"ZenithDistanceBelow200", kStation, obs("ZD", "T1", "95.0"), "HW", 500000.0, 0, 7, 0, 1.55f, 0, 0, 0,
     {0, 0, 0, 0, 0, 0}, "ZD -> HW"},
    {"ZenithDistanceAbove200", kStation, obs("ZD", "T1", "305.0"), "HW", 500000.0, 0, 7, 0, 1.55f, 0, 0, 0,
     {0, 0, 0, 0, 0, 0}, "ZD -> HW"},
    {"HeightDifferenceTakesStationAccuracy", kStation, obs("DH", "T1", "-1.2345", "", "  77", "9.9", "0.25"), "DH",
     -12345.0, 2.5f, 2, 0, 0, 0.25f, 0, 0, {0, 0, 0, 0, 0, 0}, "BOOK1"},
    {"CoordinateTakesStationAccuracy", kStation, obs("YY", "T1", "1000.0"), "YY", 10000000.0, 2.5f, 0, 0, 0, 1.0f,
     0, 0, {0, 0, 1, 0, 0, 0}, "BOOK1"},
    {"CoordinateTakesKoordDefault", kBareStation, obs("XX", "T1", "1000.0"), "YY", 10000000.0, 30.0f, 0, 0, 0,
     -1.0f, 0, 0, {0, 0, 1, 0, 0, 0}, ""},
    {"CoordinateOwnAccuracy", kStation, obs("YY", "T1", "1000.0", "4.0"), "YY", 10000000.0, 4.0f, 0, 0, 0, 1.0f, 0,
     0, {0, 0, 1, 0, 0, 0}, "BOOK1"},
    {"HeightTakesKoordDefault", kBareStation, obs("HH", "T1", "400.0"), "HH", 4000000.0, 30.0f, 0, 0, 0, 0, 0, 0,
     {0, 0, 0, 0, 0, 0}, ""},
    {"CoordinateDifferenceY", kBareStation, obs("DY", "T1", "5.0"), "DY", 50000.0, 30.0f, 0, 0, 0, 1.0f, 0, 0,
     {0, 0, 0, 1, 0, 0}, ""},
    {"CoordinateDifferenceX", kBareStation, obs("DX", "T1", "5.0", "1.0"), "DY", 50000.0, 1.0f, 0, 0, 0, -1.0f, 0,
     0, {0, 0, 0, 1, 0, 0}, ""},
    {"ExcludedDistanceStillCountsForReduction", kStation, obs("DS", "T1", "10.0", "9999.0"), "DS", 100000.0, -1.0f,
     7, 0, 1.55f, 0, 0, 100000.0f, {0, 0, 0, 0, 0, 1}, "BOOK1"},
};

// The name becomes part of the test name. GoogleTest accepts only letters, digits and underscores
// there, and each name must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Types, RecordTypeTest, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The five records open several sets under one station, but observation rows are numbered straight
// through, so the RA record is row 5.
TEST_F(ReaderTablesTest, PerGroupCountsOfValidAccuracies) {
    job(kPoints, {"94"},
        {kStation, obs("RI", "T1", "1.0", "", "   4"), obs("RI", "T2", "2.0", "9999.0", "   4"),
         obs("DS", "T1", "10.0", "", "  12"), obs("AZ", "T1", "1.0", "", "   9"),
         obs("RA", "T2", "1.0", "", "   6")});
    // Two directions name group 4, but the one to T2 has accuracy 9999 and is excluded, which
    // leaves one.
    EXPECT_EQ(accuracy.DirectionCount[4], 1);
    // An RA record counts in the group it names before taking group 1.
    EXPECT_EQ(accuracy.DirectionCount[6], 1);
    EXPECT_EQ(observations.group[5], 1);
    EXPECT_EQ(accuracy.DistanceCount[12], 1);
    EXPECT_EQ(accuracy.AzimuthCount[9], 1);
    // The valid RI and the RA record; the excluded direction is missing here too.
    EXPECT_EQ(parameterCounts().directionObsCount, 2);
}

// ---- the accuracy field ----

struct AccuracyCase {
    const char* name;
    // Placed from column 37 on. The leading blanks matter, because the field is read as six
    // columns.
    const char* field;
    float accuracy;
    int fMark;
    // 1 for a blank field as well: a direction of accuracy 0 is counted, and only an excluded one
    // is not.
    int directions;  // counted with a valid accuracy
};

class AccuracyFieldTest : public ReaderTablesTest, public ::testing::WithParamInterface<AccuracyCase> {};

TEST_P(AccuracyFieldTest, OfADirection) {
    const AccuracyCase& c = GetParam();
    // The bare station keeps the station's own accuracy out of the result, so what is checked
    // comes from the field alone.
    job(kPoints, {"94"}, {kBareStation, obs("RI", "T1", "1.0", c.field)});
    expectMessages({});
    EXPECT_FLOAT_EQ(observations.accuracy[1], c.accuracy);
    EXPECT_EQ(observations.fMark[1], c.fMark);
    EXPECT_EQ(parameterCounts().directionObsCount, c.directions);
}

// Without a decimal point the last two digits are decimals, so "  9999" is 99.99 and not the
// exclusion value. Trailing blanks read as zeros: "1     " is 100000, hence 1000.00. The exclusion
// covers values close to 9999, with the cut between 9998.4 and 9998.6. Exclusion also drops the
// "F" mark, and a negative accuracy excludes like 9999.
const AccuracyCase kAccuracyCases[] = {
    {"Decimal", "  1.50", 1.5f, 0, 1},
    {"Marked", "F1.50", 1.5f, -1, 1},
    {"MarkedExcluded", "F9999.", -1.0f, 0, 0},
    {"Excluded9999", "9999.0", -1.0f, 0, 0},
    {"ExcludedNear9999", "9998.6", -1.0f, 0, 0},
    {"KeptBeside9999", "9998.4", 9998.4f, 0, 1},
    {"Negative", "  -1.0", -1.0f, 0, 0},
    {"ImpliedDecimals", "  9999", 99.99f, 0, 1},
    {"Blank", "", 0.0f, 0, 1},
    {"BlanksAsZeros", "1     ", 1000.0f, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Fields, AccuracyFieldTest, ::testing::ValuesIn(kAccuracyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the group field ----

struct GroupCase {
    const char* name;
    // Placed from column 43 on, four columns wide.
    const char* field;
    int group;  // 0: the record is refused
};

class GroupFieldTest : public ReaderTablesTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupFieldTest, OfADirection) {
    const GroupCase& c = GetParam();
    job(kPoints, {"94"}, {kStation, obs("RI", "T1", "1.0", "", c.field)});
    // A refused record leaves message 999 and no row, so the test has to return before it reads
    // row 1.
    if (c.group == 0) {
        expectMessages({999});
        EXPECT_EQ(observations.count(), 0);
        return;
    }
    expectMessages({});
    ASSERT_EQ(observations.count(), 1);
    EXPECT_EQ(observations.group[1], c.group);
}

// A single character that is not a digit stands for its character code, so "A" is group 65 and "~"
// is 126; the point is refused. Blank and 0 both mean that no group is given, and the station's 7
// applies. Numbers are accepted up to 999, and a digit followed by a letter is refused.
const GroupCase kGroupCases[] = {
    {"Number", "  12", 12},  {"LeftAligned", "12  ", 12}, {"Letter", "A   ", 65},
    {"LowerCase", "a   ", 97}, {"Tilde", "~", 126},        {"Blank", "", 7},
    {"Zero", "   0", 7},     {"Point", ".   ", 0},        {"DigitThenLetter", "1A  ", 0},
    {"Highest", " 999", 999}, {"BeyondTheGroups", "1000", 0},
};

INSTANTIATE_TEST_SUITE_P(Fields, GroupFieldTest, ::testing::ValuesIn(kGroupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Slope and horizontal distances share the fallback 3, where a direction would get 1. The two
// records form separate sets, yet their rows are 1 and 2.
TEST_F(ReaderTablesTest, DistanceGroupThreeWithoutStationGroup) {
    job(kPoints, {"94"}, {kBareStation, obs("DS", "T1", "10.0"), obs("DP", "T1", "10.0")});
    EXPECT_EQ(observations.group[1], 3);
    EXPECT_EQ(observations.group[2], 3);
}

// The same "A" is group 65 for a direction; for a height angle it costs the whole record.
TEST_F(ReaderTablesTest, HeightAngleGroupFieldMustBeANumber) {
    job(kPoints, {"94"}, {kStation, obs("HW", "T1", "1.0", "", "A")});
    expectMessages({999});
    EXPECT_EQ(observations.count(), 0);
}

// ---- the sets ----

TEST_F(ReaderTablesTest, YComponentMovesInFrontOfItsX) {
    // Only an x directly followed by the y of the same point is exchanged. Rows 1 and 2 swap, rows
    // 3 and 4 are already in order, and rows 5 and 6 stay as read because the x belongs to T1 and
    // the y to T2.
    job(kPoints, {"94"},
        {kBareStation, obs("XX", "T1", "200.0", "2.0"), obs("YY", "T1", "100.0", "F1.0"),
         obs("YY", "T2", "300.0"), obs("XX", "T2", "400.0"), obs("XX", "T1", "500.0"), obs("YY", "T2", "600.0")});
    ASSERT_EQ(stations.count(), 1);
    // The set is named after the y component although its first record was an x.
    EXPECT_EQ(type(1), "YY");
    ASSERT_EQ(last(1), 6);
    const std::vector<double> values{1000000.0, 2000000.0, 3000000.0, 4000000.0, 5000000.0, 6000000.0};
    // The signs follow the values: after the swap row 1 is a y with 1 and row 2 an x with -1.
    const std::vector<float> signs{1, -1, 1, -1, -1, 1};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_DOUBLE_EQ(observations.value[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i - 1)]) << i;
        EXPECT_FLOAT_EQ(observations.auxiliary2[static_cast<std::size_t>(i)], signs[static_cast<std::size_t>(i - 1)])
            << i;
    }
    // The accuracy and the mark move with the value.
    EXPECT_FLOAT_EQ(observations.accuracy[1], 1.0f);
    EXPECT_EQ(observations.fMark[1], -1);
    EXPECT_FLOAT_EQ(observations.accuracy[2], 2.0f);
    EXPECT_EQ(observations.fMark[2], 0);
    // The order of targets looks untouched because the exchanged rows point to the same target.
    EXPECT_EQ(targets(1), (std::vector<std::string>{"T1", "T1", "T2", "T2", "T1", "T2"}));
}

// The limit of 500 records holds for directions but not for coordinates. The 501st direction is
// dropped with one message 451, while the second station keeps all 501 coordinates.
TEST_F(ReaderTablesTest, RecordLimitOfASet) {
    std::vector<std::string> mes{kStation};
    for (int i = 0; i < 501; ++i) mes.push_back(obs("RI", "T1", "1.0"));
    mes.push_back(kStation);
    for (int i = 0; i < 501; ++i) mes.push_back(obs("YY", "T1", "1.0"));
    job(kPoints, {"94"}, mes);
    expectMessages({451});
    ASSERT_EQ(stations.count(), 2);
    EXPECT_EQ(last(1), 500);
    // Counted from first(2), since the rows of the second set follow those of the first.
    EXPECT_EQ(last(2) - first(2) + 1, 501);
}

// Type codes in reading order, and the sets they should fall into with their closed type and size.
struct SetCase {
    const char* name;
    std::vector<std::string> records;
    std::vector<std::string> setTypes;
    std::vector<int> sizes;
};

class SetChangeTest : public ReaderTablesTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SetChangeTest, GroupsTheRecords) {
    const SetCase& c = GetParam();
    std::vector<std::string> mes{kStation};
    // Target and value are the same throughout, so nothing but the type can separate two sets.
    for (const std::string& t : c.records) mes.push_back(obs(t, "T1", "1.0"));
    job(kPoints, {"94"}, mes);
    expectMessages({});
    std::vector<std::string> types;
    std::vector<int> sizes;
    // One ST record can yield several rows in stations, one for each set.
    for (int k = 1; k <= stations.count(); ++k) {
        types.push_back(type(k));
        sizes.push_back(last(k) - first(k) + 1);
    }
    EXPECT_EQ(types, c.setTypes);
    EXPECT_EQ(sizes, c.sizes);
}

// The type as read decides, not the type stored: RI, RA, RI gives three sets although all three
// close as RI. The x and y components share a set, for coordinates and for differences alike, and
// an x alone still closes as YY. A height in between splits the coordinates in two.
const SetCase kSetCases[] = {
    {"SameType", {"RI", "RI", "RI"}, {"RI"}, {3}},
    {"AzimuthThenDirection", {"AZ", "AZ", "RI"}, {"AZ", "RI"}, {2, 1}},
    {"SexagesimalApart", {"RI", "RA", "RI"}, {"RI", "RI", "RI"}, {1, 1, 1}},
    {"HeightAnglesApart", {"HW", "ZD", "HA"}, {"HW", "HW", "HW"}, {1, 1, 1}},
    {"DistancesApart", {"DS", "DP", "DB", "DS"}, {"DS", "DP", "DB", "DS"}, {1, 1, 1, 1}},
    {"CoordinatesShare", {"YY", "XX", "XX", "YY"}, {"YY"}, {4}},
    {"XThenY", {"XX", "YY"}, {"YY"}, {2}},
    {"DifferencesShare", {"DY", "DX", "DX"}, {"DY"}, {3}},
    {"CoordinatesThenHeight", {"YY", "HH", "HH", "XX"}, {"YY", "HH", "YY"}, {1, 2, 1}},
    {"HeightDifferenceThenCoordinate", {"DH", "DH", "YY"}, {"DH", "YY"}, {2, 1}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, SetChangeTest, ::testing::ValuesIn(kSetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- RDMESOBS on its own ----

class ObservationRecordTest : public ReaderTablesTest {
protected:
    // Puts the tables into the state RDMESOBS is called in: an open station, a set still typed
    // "ST" because no observation has fixed its type, and an observation row already added with
    // its target. RDMESOBS fills the last row and does not add one itself, so a test that reads a
    // second record into its own row must raise the count first.
    void SetUp() override {
        ReaderTablesTest::SetUp();
        stations.setCount(1);
        stations.typeCode[1] = "ST";
        set.type = "ST";
        observations.setCount(1);
        observations.target[1] = 5;
    }

    // Calls within one test work on the same set and tables, so they behave like successive
    // records under one station.
    int read(const std::string& line) {
        ScreenCapture screen;
        return RDMESOBS(MeasurementRecord(line), stations, observations, lTypes, set, accuracy, parameterCounts());
    }

    // GoogleTest builds a new fixture object for each test, so the set starts fresh every time.
    ObservationSet set;
};

// The row was added before the call, so taking it back lowers the count from 1 to 0. The return
// code is still kRecordTaken: the caller has nothing left to undo.
TEST_F(ObservationRecordTest, UnknownTypeIsReportedAndTakenBack) {
    EXPECT_EQ(read(obs("QQ", "T1", "1.0")), kRecordTaken);
    expectMessages({1025});
    EXPECT_EQ(observations.count(), 0);
    EXPECT_EQ(set.recordCount, 0);
}

// Unlike an unknown type, DW gives no message and leaves the prepared row in place; the return
// code alone tells the caller.
TEST_F(ObservationRecordTest, TypeDwIsRefusedUnread) {
    EXPECT_EQ(read(obs("DW", "T1", "1.0")), kRecordRefused);
    expectMessages({});
    EXPECT_EQ(observations.count(), 1);
    EXPECT_EQ(set.type, "ST");
}

// The row, the type and the record count stay as they were, so the same record can be read again
// once the current set is closed.
TEST_F(ObservationRecordTest, OtherSetChangesNothing) {
    set.type = "AZ";
    set.recordCount = 3;
    EXPECT_EQ(read(obs("RI", "T1", "1.0")), kRecordOtherSet);
    EXPECT_EQ(set.type, "AZ");
    EXPECT_EQ(set.recordCount, 3);
    EXPECT_DOUBLE_EQ(observations.value[1], 0.0);
}

// The session types need a set that starts as "SL", and inside a session ordinary observations are
// turned away, even YY. Once a component is read the set type changes, to LH and then for an x to
// LY, and further components are still taken.
TEST_F(ObservationRecordTest, SessionTypesOnlyInSessions) {
    EXPECT_EQ(read(obs("LY", "T1", "1.0")), kRecordOtherSet);
    set.type = "SL";
    EXPECT_EQ(read(obs("RI", "T1", "1.0")), kRecordOtherSet);
    EXPECT_EQ(read(obs("YY", "T1", "1.0")), kRecordOtherSet);
    EXPECT_EQ(read(obs("LH", "T1", "1.0")), kRecordTaken);
    EXPECT_EQ(set.type, "LH");
    // The LH record has used row 1, so the next component needs a row of its own.
    observations.setCount(2);
    EXPECT_EQ(read(obs("LX", "T1", "1.0")), kRecordTaken);
    EXPECT_EQ(set.type, "LY");
}

// The record is counted and fixes the set's type before its value is found unreadable.
TEST_F(ObservationRecordTest, UnreadableValueStillCounts) {
    EXPECT_EQ(read(obs("RI", "T1", "1.2.3")), kRecordUnreadable);
    EXPECT_EQ(set.recordCount, 1);
    EXPECT_EQ(set.type, "RI");
}

TEST_F(ObservationRecordTest, UnreadableAccuracy) {
    EXPECT_EQ(read(obs("RI", "T1", "1.0", "ABC")), kRecordUnreadable);
}

// An excluded direction leaves the flag set, and the first one with a valid accuracy clears it.
// Both reads go into row 1, as the count is not raised between them.
TEST_F(ObservationRecordTest, DirectionWithAccuracyClearsTheDirectionSetFlag) {
    set.allDirectionsExcluded = true;
    read(obs("RI", "T1", "1.0", "9999."));
    EXPECT_TRUE(set.allDirectionsExcluded);
    read(obs("RI", "T1", "1.0", "0.5"));
    EXPECT_FALSE(set.allDirectionsExcluded);
}

// Geographic records: degrees 20-23 (their sign is the value's), minutes
// 24-27, seconds 28-36, accuracy 37-42.
std::string geo(std::string_view type, std::string_view d, std::string_view m, std::string_view s,
                std::string_view accuracy = "") {
    // Degrees are passed as text because "-0" must reach the record with its sign, which an
    // integer would lose.
    return record(type, "T1", {right(23, d), right(27, m), right(36, s), {37, accuracy}});
}

struct GeographicCase {
    const char* name;
    std::string line;
    double radians;
    // 1 for the east component and -1 for the north one, matching y and x.
    float sign;
    int coordinates, differences;
};

class GeographicRecordTest : public ObservationRecordTest, public ::testing::WithParamInterface<GeographicCase> {};

TEST_P(GeographicRecordTest, ValueInRadians) {
    const GeographicCase& c = GetParam();
    EXPECT_EQ(read(c.line), kRecordTaken);
    // The value is in radians here and not scaled, so the tolerance leaves room for rounding in
    // the last digits only.
    EXPECT_NEAR(observations.value[1], c.radians, 1e-15);
    EXPECT_FLOAT_EQ(observations.auxiliary2[1], c.sign);
    EXPECT_EQ(parameterCounts().coordinateObsCount, c.coordinates);
    EXPECT_EQ(parameterCounts().coordDiffObsCount, c.differences);
    EXPECT_FLOAT_EQ(observations.accuracy[1], 30.0f);  // the card-01 "KOORD" default
}

const GeographicCase kGeographicCases[] = {
    {"EastNegative", geo("EE", "-7", "30", "0"), -7.5 * kPi / 180.0, 1.0f, 1, 0},
    {"North", geo("NN", "46", "57", "8.66"), (46.0 + 57.0 / 60.0 + 8.66 / 3600.0) * kPi / 180.0, -1.0f, 1, 0},
    {"DifferenceSignOfSecondsIgnored", geo("DE", "0", "0", "-5.0"), 5.0 / 3600.0 * kPi / 180.0, 1.0f, 0, 1},
    {"DifferenceNorthMinutesSignIgnored", geo("DN", "-1", "-30", "0"), -1.5 * kPi / 180.0, -1.0f, 0, 1},
    // A "-" before 0 degrees is the sign of an angle between -1 degree and 0.
    {"EastMinusZeroDegrees", geo("EE", "-0", "33", "10.0"), -(33.0 / 60.0 + 10.0 / 3600.0) * kPi / 180.0, 1.0f, 1, 0},
    {"DifferenceWestBelowOneDegree", geo("DE", "-0", "1", "13.58056"), -(1.0 / 60.0 + 13.58056 / 3600.0) * kPi / 180.0,
     1.0f, 0, 1},
    {"DifferenceSouthSecondsOnly", geo("DN", "-0", "0", "55.3"), -55.3 / 3600.0 * kPi / 180.0, -1.0f, 0, 1},
    {"ZeroDegreesWithoutSignStaysNorth", geo("NN", "0", "30", "0"), 0.5 * kPi / 180.0, -1.0f, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Types, GeographicRecordTest, ::testing::ValuesIn(kGeographicCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the card-01 default at 0, a coordinate, coordinate-difference or
// session row without an accuracy of its own keeps 0: it builds no equation,
// so it counts as no observation; a row with an accuracy still counts.
struct ZeroAccuracyCase {
    const char* name;
    std::string line;
    // True for components that are only taken while the set is a session.
    bool session;
    // Compared after the second row, the one that carries an accuracy; after the first row the
    // three counters must be 0.
    std::array<int, 3> countsWithout;  // coordinate, difference, session
};

class ZeroAccuracyTest : public ObservationRecordTest, public ::testing::WithParamInterface<ZeroAccuracyCase> {};

TEST_P(ZeroAccuracyTest, RowOfAccuracyZeroIsNotCounted) {
    const ZeroAccuracyCase& c = GetParam();
    // Both defaults must be 0, or the row would get 30 as a coordinate or 5 as a session component
    // and be counted.
    controlParameters().KoordSigmaPos = 0.0f;
    controlParameters().GpsSigmaPos = 0.0f;
    if (c.session) set.type = "SL";
    ASSERT_EQ(read(c.line), kRecordTaken);
    EXPECT_FLOAT_EQ(observations.accuracy[1], 0.0f);
    // Bound as a reference, so the checks further down see the counters after the second read.
    const ParameterCounts& n = parameterCounts();
    EXPECT_EQ(n.coordinateObsCount, 0);
    EXPECT_EQ(n.coordDiffObsCount, 0);
    EXPECT_EQ(n.gpsCoordObsCount, 0);
    // The next row of the same kind with an accuracy of its own counts.
    observations.setCount(2);
    observations.target[2] = 5;
    std::string withAccuracy = c.line;
    // Brings the record to 42 columns first, because replace() throws when its start lies beyond
    // the end of the string. Index 36 is column 37, the start of the accuracy field.
    withAccuracy.resize(42, ' ');
    withAccuracy.replace(36, 6, "  4.00");
    ASSERT_EQ(read(withAccuracy), kRecordTaken);
    EXPECT_FLOAT_EQ(observations.accuracy[2], 4.0f);
    EXPECT_EQ(n.coordinateObsCount, c.countsWithout[0]);
    EXPECT_EQ(n.coordDiffObsCount, c.countsWithout[1]);
    EXPECT_EQ(n.gpsCoordObsCount, c.countsWithout[2]);
}

const ZeroAccuracyCase kZeroAccuracyCases[] = {
    {"Coordinate", obs("YY", "T1", "1000.0"), false, {1, 0, 0}},
    {"CoordinateDifference", obs("DX", "T1", "5.0"), false, {0, 1, 0}},
    {"GeographicCoordinate", geo("NN", "46", "57", "8.66"), false, {1, 0, 0}},
    {"GeographicDifference", geo("DE", "-0", "1", "2.0"), false, {0, 1, 0}},
    {"SessionComponent", obs("LY", "T1", "100.0"), true, {0, 0, 1}},
};

INSTANTIATE_TEST_SUITE_P(Types, ZeroAccuracyTest, ::testing::ValuesIn(kZeroAccuracyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObservationRecordTest, SessionComponentsAndTheirSwap) {
    set.type = "SL";
    // Does the caller's part for each record: adds a row, clears it and sets the target before
    // RDMESOBS fills it. Equal targets are what makes the x and y below one point.
    auto add = [&](const std::string& line, int target) {
        const int i = observations.addRow();
        observations.clearRow(i);
        observations.target[static_cast<std::size_t>(i)] = target;
        return read(line);
    };
    // Drops the row made in SetUp, so the three components land in rows 1 to 3.
    observations.setCount(0);
    EXPECT_EQ(add(obs("LX", "T1", "2.0", "1.0"), 7), kRecordTaken);
    EXPECT_EQ(add(obs("LY", "T1", "1.0"), 7), kRecordTaken);
    EXPECT_EQ(add(obs("LH", "T1", "3.0"), 7), kRecordTaken);
    ASSERT_EQ(lTypes.count, 3);
    // The rows stay as read; the entries of x then y of one point exchange.
    EXPECT_DOUBLE_EQ(observations.value[1], 20000.0);
    EXPECT_FLOAT_EQ(observations.auxiliary2[1], -1.0f);
    // The LX was read first, yet the LY entry comes first in the table, together with its value,
    // accuracy and sign. The row numbers stay in ascending order.
    EXPECT_EQ(lTypes.type[1], "LY");
    EXPECT_EQ(lTypes.type[2], "LX");
    EXPECT_DOUBLE_EQ(lTypes.value[1], 10000.0);
    EXPECT_DOUBLE_EQ(lTypes.value[2], 20000.0);
    EXPECT_FLOAT_EQ(lTypes.accuracy[1], 5.0f);  // card 01 "KOORD" GPS default
    EXPECT_FLOAT_EQ(lTypes.accuracy[2], 1.0f);
    EXPECT_FLOAT_EQ(lTypes.sign[1], 1.0f);
    EXPECT_FLOAT_EQ(lTypes.sign[2], -1.0f);
    EXPECT_EQ(lTypes.row[1], 1);
    EXPECT_EQ(lTypes.row[2], 2);
    EXPECT_EQ(lTypes.type[3], "LH");
    // The height component has a default of its own, 10 instead of the 5 for positions, and its
    // sign is 0 as it is neither y nor x.
    EXPECT_FLOAT_EQ(lTypes.accuracy[3], 10.0f);
    EXPECT_FLOAT_EQ(lTypes.sign[3], 0.0f);
    // Only the x and the y are counted here; the height is not.
    EXPECT_EQ(parameterCounts().gpsCoordObsCount, 2);
}

TEST_F(ObservationRecordTest, FullSessionTableKeepsTheRow) {
    // Room for a single entry, so the second component finds the table full. It is reported with
    // message 456 but still returned as taken, and its observation row keeps the value.
    lTypes.allocate(1);
    set.type = "SL";
    EXPECT_EQ(read(obs("LY", "T1", "1.0")), kRecordTaken);
    observations.setCount(2);
    EXPECT_EQ(read(obs("LX", "T1", "2.0")), kRecordTaken);
    expectMessages({456});
    EXPECT_EQ(lTypes.count, 1);
    EXPECT_EQ(observations.count(), 2);
    EXPECT_DOUBLE_EQ(observations.value[2], 20000.0);
}

// The digits after the point are two for minutes and two for seconds. Split naively, 12.35 would
// give 34 minutes and almost 100 seconds, about 40 seconds too much. Dividing degrees by 0.9 gives
// gon.
TEST(SexagesimalDegrees, WholeMinuteWrittenWithARoundingError) {
    // 12.35 is 12.349999... in binary: the seconds come out just under 100.
    EXPECT_NEAR(sexagesimalDegreesToGon5(12.35), (12.0 + 35.0 / 60.0) / 0.9 * 1e5, 1e-6);
    EXPECT_NEAR(sexagesimalDegreesToGon5(12.3000), 1388888.8888888, 1e-4);
    EXPECT_NEAR(sexagesimalDegreesToGon5(90.0), 10000000.0, 1e-6);
    // 45 degrees, 30 minutes and 15 seconds: real seconds must survive the treatment of the whole
    // minute.
    EXPECT_NEAR(sexagesimalDegreesToGon5(45.3015), (45.0 + 30.0 / 60.0 + 15.0 / 3600.0) / 0.9 * 1e5, 1e-3);
}

// The values cover whole minutes, 7.1 as 7 degrees 10 minutes, and 0.5959, which must stay 59
// minutes 59 seconds and not be raised to the next minute.
TEST(SexagesimalDegrees, NegativeAnglesMirrorThePositiveOnes) {
    // A depression angle of -12 degrees 35 minutes: its seconds come out
    // just under -100 and stand for the whole minute too.
    for (double v : {12.35, 12.3000, 2.35, 45.3015, 0.5959, 7.1})
        EXPECT_NEAR(sexagesimalDegreesToGon5(-v), -sexagesimalDegreesToGon5(v), 1e-6) << v;
}

}  // namespace
}  // namespace zelo::test
