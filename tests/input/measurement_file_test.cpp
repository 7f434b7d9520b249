/*
 * Runs whole jobs, from the run file through the coordinate and measurement files, and checks what
 * the reader leaves in the shared tables. A test writes its files with writeJob and
 * measurementBytes and reads them with readAll, or does it all through job; then it compares the
 * message numbers in listing order and looks at sets, observations, epochs, lists and counts. Sets
 * hold consecutive observation rows, and a change of record type can open a new one. Lowered
 * capacity limits have to be set before the reading. The later tests follow the steps behind the
 * last record, such as cutting list A and adding given coordinates.
 */
#include "input/measurement_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/reader_tables_fixture.h"

namespace zelo::test {
namespace {

// In the plane jobs the origin takes row 1 in front of these points. S1 and T3 have coordinates,
// which are stored multiplied by 10000: 100.0 is found again as 1000000.
const std::vector<std::string> kPoints{point("S1", "100.0", "200.0", "10.0"), point("S2"), point("T1"),
                                       point("T2"), point("T3", "300.0", "400.0", "30.0")};

std::string st(std::string_view station, std::string_view accuracy = "", std::string_view ih = "") {
    return record("ST", station, {right(42, accuracy), right(52, ih)});
}
std::string sl(std::string_view key, std::string_view code = "", std::string_view accuracy = "") {
    return record("SL", key, {right(42, accuracy), {43, code}});
}
// The value ends at column 36 and the accuracy starts at 37, so the F of "F3.0" stands in column
// 37 itself.
std::string obs(std::string_view type, std::string_view target, std::string_view value = "1.0",
                std::string_view accuracy = "") {
    return record(type, target, {right(36, value), {37, accuracy}});
}
std::string ep(std::string_view code, std::string_view description = "") {
    return record("EP", code, {{7, description}});
}

class MeasurementFileTest : public ReaderTablesTest {};

// ---- the file ----

TEST_F(MeasurementFileTest, FirstRecordMayGoOn) {
    // Text behind "$$ME" in the first record is allowed; the cases below show what is refused.
    writeJob(kPoints, {}, {"94"}, {});
    measurementBytes("$$ME MEASUREMENTS\n" + st("S1") + "\n" + obs("RI", "T1") + "\n");
    readAll();
    expectMessages({});
    EXPECT_EQ(observations.count(), 1);
}

struct FileCase {
    const char* name;
    const char* bytes;  // nullptr: no file
    int message;
};

class MeasurementFileHeadTest : public ReaderTablesTest, public ::testing::WithParamInterface<FileCase> {};

// Whatever the reason, there is one message, no set or observation is stored, and the unit is not
// left open.
TEST_P(MeasurementFileHeadTest, NoMeasurementData) {
    const FileCase& c = GetParam();
    writeJob(kPoints, {}, {"94"}, {}, c.bytes == nullptr);
    if (c.bytes != nullptr) measurementBytes(c.bytes);
    readAll();
    expectMessages({c.message});
    EXPECT_EQ(observations.count(), 0);
    EXPECT_EQ(stations.count(), 0);
    EXPECT_FALSE(units::isOpen(unitNumbers().measurements));
}

// The header must be the first line and in capitals: a blank line in front of a good "$$ME" gives
// 1020 just like a wrong header. A file without any bytes has its own number, 1018.
const FileCase kFileCases[] = {
    {"Missing", nullptr, 1016},
    {"Empty", "", 1018},
    {"BlankFirstLine", "\n$$ME\nST  S1\n", 1020},
    {"OtherHeader", "$$PK\n", 1020},
    {"LowerCase", "$$me\n", 1020},
};

INSTANTIATE_TEST_SUITE_P(Files, MeasurementFileHeadTest, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The blank line and the "**" line pass in silence. GR, EE, DN and DW are refused with 402 and QQ,
// an unknown type, with 1025. None of them closes the set, so the direction to T2 joins the one to
// T1.
TEST_F(MeasurementFileTest, CommentsAndRefusedRecords) {
    job(kPoints, {"94"},
        {"", "** a comment", st("S1"), obs("RI", "T1"), record("GR", "T1"), obs("EE", "T1"), obs("DN", "T1"),
         obs("DW", "T1"), obs("QQ", "T1"), obs("RI", "T2")});
    expectMessages({402, 402, 402, 402, 1025});
    EXPECT_EQ(observations.count(), 2);
    EXPECT_EQ(targets(1), (std::vector<std::string>{"T1", "T2"}));
}

TEST_F(MeasurementFileTest, GeographicJobRefusesPlaneCoordinates) {
    // A geographic coordinate file ("$$EL") with card 17 "ELLIPSOI".
    const std::string koo = file("geo.koo", lines({"$$EL", geographicRecord("G1", "7", "0", "0", "46", "0", "0"),
                                                   geographicRecord("G2", "7", "1", "0", "46", "1", "0")}));
    const std::string mes = file("geo.mes", lines({"$$ME", obs("YY", "G1"), obs("DX", "G1"),
                                                   record("EE", "G2", {right(23, "7"), right(27, "1")}),
                                                   record("NN", "G2", {right(23, "46"), right(27, "1")})}));
    runFile(lines({"IF " + koo + " " + mes, "00T", "00T", card("17ELLIPSOI", {right(17, "1")}), "94"}));
    readAll();
    // The two messages belong to YY and DX. EE and NN follow as the two components of G2 and share
    // one set.
    expectMessages({402, 402});
    ASSERT_EQ(stations.count(), 1);
    EXPECT_EQ(type(1), "EE");
    EXPECT_EQ(stations.stationPoint[1], 1);
    EXPECT_EQ(targets(1), (std::vector<std::string>{"G2", "G2"}));
    EXPECT_FLOAT_EQ(observations.auxiliary2[1], 1.0f);
}

TEST_F(MeasurementFileTest, MalformedRecordsGiveMessagesNotCrashes) {
    writeJob(kPoints, {}, {"94"}, {});
    std::string bytes = "$$ME\n";
    bytes += st("S1") + "\n";
    bytes += "RI\n";                                 // no key: not found
    bytes += "RIT1\n";                               // truncated: reads as blanks
    // The blank behind \x7f also ends the escape, which would otherwise take in the hex digits
    // that follow it.
    bytes += "RIT1          \x01\x02\x7f 12.5\n";    // control bytes become blanks
    bytes += "RIT1                  \xc3\xa9\xff 1\n";  // other bytes make the value unreadable
    bytes += "RIT1                                1.0    \xff\n";  // an unreadable accuracy
    bytes += "XYT1\n";                               // unknown type
    bytes += "ST\n";
    bytes += "YYT1                  12345678901234567890\n";
    bytes += std::string(3000, '9') + "\n";          // a long line of digits
    bytes += "DS";                                   // the last line without its end
    measurementBytes(bytes);
    readAll();
    expectMessages({405, 999, 999, 1025, 405, 405});
    ASSERT_GE(stations.count(), 1);
    // The truncated record and the one with control bytes are kept; the two directions with other
    // bytes are refused, and the reading goes on behind them.
    EXPECT_EQ(targets(1), (std::vector<std::string>{"T1", "T1"}));
    // The truncated record comes first, and its missing value field counts as 0.
    EXPECT_DOUBLE_EQ(observations.value[1], 0.0);
}

TEST_F(MeasurementFileTest, BinaryFileReadsThrough) {
    writeJob(kPoints, {}, {"94"}, {});
    std::string bytes = "$$ME\n";
    // 7919 is odd, so the products modulo 256 run through all 256 byte values before they repeat.
    // The 4096 bytes hold each value 16 times, line ends included.
    for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>((i * 7919) & 0xff));
    measurementBytes(bytes);
    readAll();
    EXPECT_EQ(observations.count(), 0);
    EXPECT_GT(runState().messageCount, 0);
}

TEST_F(MeasurementFileTest, WithoutAnIfLineTheAfterFileStepsStillRun) {
    // Without the "IF" line no files are named: the points come from the cards 21 and the one
    // observation from card 45. Its two ends must still be counted, the points numbered and the
    // length of list A recorded.
    runFile(lines({"00T", "00T", card("21S1", {right(21, "1000000"), right(33, "2000000")}),
                   card("21T1", {right(21, "1000000"), right(33, "3000000")}), "30T1",
                   columnsLine({{1, "45"}, {3, "S1"}, {11, "T1"}, right(26, "1000")}), "94"}));
    readAll();
    expectMessages({});
    EXPECT_EQ(observations.count(), 1);
    EXPECT_EQ(points.positionObsCount[static_cast<std::size_t>(row("T1"))], 1);
    EXPECT_EQ(points.positionObsCount[static_cast<std::size_t>(row("S1"))], 1);
    EXPECT_EQ(parameterCounts().pointCount, 1);
    EXPECT_EQ(lists.recordedListALength, 1);
}

// ---- stations and sets ----

TEST_F(MeasurementFileTest, MissingStationPoint) {
    // The station's set takes no observation and is dropped at the type
    // change to the coordinate, which opens a set of its own.
    job(kPoints, {"94"}, {st("NOSUCH"), obs("DS", "T1"), obs("DS", "T2"), obs("YY", "T1")});
    // The station record gives no message of its own; the two distances that need the station give
    // 404 each.
    expectMessages({404, 404});
    ASSERT_EQ(stations.count(), 1);
    EXPECT_EQ(type(1), "YY");
    EXPECT_EQ(stations.stationPoint[1], 1);
    EXPECT_EQ(targets(1), std::vector<std::string>{"T1"});
}

// Behind a station whose point is missing, the records that need no
// station open sets at the origin whatever their order (x before y, a
// height), and their targets count the observations.
TEST_F(MeasurementFileTest, MissingStationPointBehindAnotherSet) {
    // Both orders are run, because the set has to get the type YY even if XX opens it. The second
    // pass needs fresh tables and counts, or it would add to those of the first.
    for (const char* first : {"YY", "XX"}) {
        SCOPED_TRACE(first);
        prepare();
        parameterCounts().reset();
        const char* second = std::string_view(first) == "YY" ? "XX" : "YY";
        job(kPoints, {"94"},
            {st("S1"), obs("RI", "T1"), st("NOSUCH"), obs(first, "T2"), obs(second, "T2"), obs("HH", "T3")});
        expectMessages({});
        ASSERT_EQ(stations.count(), 3);
        EXPECT_EQ(type(2), "YY");
        EXPECT_EQ(stations.stationPoint[2], 1);
        EXPECT_EQ(type(3), "HH");
        EXPECT_EQ(stations.stationPoint[3], 1);
        EXPECT_EQ(points.positionObsCount[static_cast<std::size_t>(row("T2"))], 2);
        EXPECT_EQ(points.heightObsCount[static_cast<std::size_t>(row("T3"))], 1);
    }
}

// No record of another type follows the missing stations, so their empty sets stay, with type ST
// and without a 406. The last row of set 3 is still 1, the row of the direction in front of it.
TEST_F(MeasurementFileTest, MissingStationPointAtTheEnd) {
    job(kPoints, {"94"}, {st("S1"), obs("RI", "T1"), st("NOSUCH"), st("NOSUCH")});
    expectMessages({});
    ASSERT_EQ(stations.count(), 3);
    EXPECT_EQ(type(2), "ST");
    EXPECT_EQ(type(3), "ST");
    EXPECT_EQ(last(3), 1);
}

// S1 and SESSION are each followed at once by another opening record, so their sets are dropped
// with 406 and the next ones take their numbers: S2 becomes set 1 and SESSION2 set 2.
TEST_F(MeasurementFileTest, StationWithoutObservationsIsDropped) {
    job(kPoints, {"94"}, {st("S1"), st("S2"), obs("RI", "T1"), sl("SESSION"), sl("SESSION2"), obs("LY", "T1")});
    expectMessages({406, 406});
    ASSERT_EQ(stations.count(), 2);
    EXPECT_EQ(stations.stationPoint[1], row("S2"));
    EXPECT_EQ(type(2), "LY");
    EXPECT_EQ(stations.sessionKey(2), "SESSION2");
    // The message names the set's type, the station and the record.
    const std::vector<std::string> m = messageLines();
    EXPECT_NE(m[0].find("STS1            STS1"), std::string::npos);
    EXPECT_NE(m[1].find("SLSESSION       SLSESSION"), std::string::npos);
}

TEST_F(MeasurementFileTest, StationRecordColumns) {
    const std::string station = record("ST", "S1", {{25, "SUNNY"}, right(42, "3.5"), {43, "B"}, right(52, "1.6"),
                                                    {53, "BOOK2"}, {61, "VERDAT TEXT"}, right(90, "0.7")});
    job(kPoints, {"94"}, {station, obs("RI", "T1"), record("ST", "S2", {{43, "2000"}}), obs("RI", "T1"),
                          record("ST", "S2", {{43, "."}}), obs("RI", "T1"), record("ST", "S2", {right(46, "12")}),
                          obs("RI", "T1")});
    expectMessages({});
    // S2 comes three times in a row, and each record opens a set of its own.
    ASSERT_EQ(stations.count(), 4);
    EXPECT_EQ(stations.weather[1], "SUNNY");
    EXPECT_FLOAT_EQ(stations.stationAccuracy[1], 3.5f);
    // A letter is stored as its character code, in the same member that holds the numeric groups.
    EXPECT_EQ(stations.stationGroup[1], 'B');
    EXPECT_FLOAT_EQ(stations.instrumentHeight[1], 1.6f);
    EXPECT_EQ(stations.fbuch[1], "BOOK2");
    EXPECT_EQ(stations.verdat[1], "VERDAT TEXT");
    EXPECT_FLOAT_EQ(stations.stationCentring[1], 0.7f);
    // A group beyond the groups and an unreadable group fall back to 0.
    EXPECT_EQ(stations.stationGroup[2], 0);
    EXPECT_EQ(stations.stationGroup[3], 0);
    EXPECT_EQ(stations.stationGroup[4], 12);
    // The direction has a blank group field and takes the group of its station.
    EXPECT_EQ(observations.group[4], 12);
}

TEST_F(MeasurementFileTest, TypeChangeKeepsTheStation) {
    job(kPoints, {"94"},
        {record("ST", "S1", {right(42, "2.5"), right(46, "7"), right(52, "1.55")}), obs("RI", "T1"), obs("DS", "T1"),
         obs("XX", "T2"), obs("RI", "T3"), obs("RA", "T1"), obs("DS", "T2"), obs("YY", "T2"), obs("RI", "T1")});
    expectMessages({});
    ASSERT_EQ(stations.count(), 8);
    std::vector<std::string> types;
    for (int k = 1; k <= 8; ++k) types.push_back(type(k));
    // XX is filed under YY and RA under RI, so the type alone does not tell which record opened a
    // set.
    EXPECT_EQ(types, (std::vector<std::string>{"RI", "DS", "YY", "RI", "RI", "DS", "YY", "RI"}));
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(stations.stationPoint[static_cast<std::size_t>(k)], row("S1")) << k;
        EXPECT_FLOAT_EQ(stations.stationAccuracy[static_cast<std::size_t>(k)], 2.5f) << k;
        EXPECT_FLOAT_EQ(stations.instrumentHeight[static_cast<std::size_t>(k)], 1.55f) << k;
        // Group 7 stays with the set the station record opened; the sets made by a change of type
        // start with 0, although accuracy and instrument height go on.
        EXPECT_EQ(stations.stationGroup[static_cast<std::size_t>(k)], k == 1 ? 7 : 0) << k;
        EXPECT_EQ(last(k), k);
    }
    // Behind an "RA" set the next set's text is blank.
    EXPECT_EQ(stations.fbuch[5], "RA -> RI");
    EXPECT_TRUE(stations.fbuch[6].blank());
    // Observation 6 is a distance and carries the instrument height of its station, 1.55.
    EXPECT_FLOAT_EQ(observations.auxiliary1[6], 1.55f);
    // A "YY" record starts a coordinate set at the first row, and the set
    // behind it takes that.
    EXPECT_EQ(stations.stationPoint[7], 1);
    EXPECT_FLOAT_EQ(stations.stationAccuracy[7], 0.0f);
    EXPECT_EQ(stations.stationPoint[8], 1);
}

// The accuracy 9999. takes a direction out. Both directions of S1 have it, so set 1 is marked with
// the accuracy -1 and gets no orientation. S2 keeps one of its two, and its direction behind the
// distance opens another set, which makes 2 orientations and 2 directions.
TEST_F(MeasurementFileTest, DirectionSetsAndOrientations) {
    job(kPoints, {"94"},
        {st("S1", "2.0"), obs("RI", "T1", "1.0", "9999."), obs("RI", "T2", "1.0", "9999."), st("S2", "2.0"),
         obs("RI", "T1"), obs("RI", "T2", "1.0", "9999."), obs("DS", "T1"), obs("RI", "T3")});
    expectMessages({});
    ASSERT_EQ(stations.count(), 4);
    EXPECT_FLOAT_EQ(stations.stationAccuracy[1], -1.0f);
    EXPECT_FLOAT_EQ(stations.stationAccuracy[2], 2.0f);
    EXPECT_FLOAT_EQ(stations.stationAccuracy[4], 2.0f);
    EXPECT_EQ(parameterCounts().orientationCount, 2);
    EXPECT_EQ(parameterCounts().directionObsCount, 2);
}

TEST_F(MeasurementFileTest, PointCardSetKeepsItsAccuracy) {
    // The cards' station has directions that take part and is counted once;
    // closing it at the first station record changes nothing of it.
    writeJob(kPoints, {}, {columnsLine({{1, "40"}, {3, "S1"}, right(32, "1.5")}),
                           columnsLine({{1, "45"}, {3, "S1"}, {11, "T1"}, right(26, "100")}), "94"},
             {st("S2"), obs("RI", "T1")});
    readAll();
    expectMessages({});
    ASSERT_EQ(stations.count(), 2);
    EXPECT_EQ(type(1), "RI");
    EXPECT_FLOAT_EQ(stations.stationAccuracy[1], 1.5f);
    // One for the cards' set and one for S2; counting set 1 again when it is closed would give 3.
    EXPECT_EQ(parameterCounts().orientationCount, 2);
    EXPECT_EQ(first(2), 2);
}

// The direction needs a station and is refused without using up an observation row, so set 1
// starts at row 1. The coordinates need none: YY opens a set at the origin, XX joins it, and the
// height opens the second.
TEST_F(MeasurementFileTest, ObservationsBeforeAnyStation) {
    job(kPoints, {"94"}, {obs("RI", "T1"), obs("YY", "T1"), obs("XX", "T1"), obs("HH", "T2")});
    expectMessages({404});
    ASSERT_EQ(stations.count(), 2);
    EXPECT_EQ(type(1), "YY");
    EXPECT_EQ(type(2), "HH");
    EXPECT_EQ(stations.stationPoint[1], 1);
    EXPECT_EQ(stations.stationPoint[2], 1);
    EXPECT_EQ(first(1), 1);
}

// The direction and the distance fill the two places, and the azimuth would need a third set. The
// reading ends there, so the records behind it give no further message.
TEST_F(MeasurementFileTest, FullStationTableEndsTheReading) {
    capacityLimits().MaxStations = 2;
    job(kPoints, {"94"}, {st("S1"), obs("RI", "T1"), obs("DS", "T1"), obs("AZ", "T1"), st("S2"), obs("RI", "T1")});
    expectMessages({453});
    EXPECT_EQ(stations.count(), 2);
    EXPECT_EQ(observations.count(), 2);
    EXPECT_EQ(last(2), 2);
}

// The direction to T3 is one too many. Station S2 is not read any more, but set 1 must still be
// closed at row 2.
TEST_F(MeasurementFileTest, FullObservationTableEndsTheReading) {
    capacityLimits().MaxObservations = 2;
    job(kPoints, {"94"}, {st("S1"), obs("RI", "T1"), obs("RI", "T2"), obs("RI", "T3"), st("S2"), obs("RI", "T1")});
    expectMessages({452});
    EXPECT_EQ(stations.count(), 1);
    EXPECT_EQ(last(1), 2);
}

// ---- GPS sessions ----

TEST_F(MeasurementFileTest, SessionSplitsIntoPositionsAndHeights) {
    // The records of the session come mixed and are sorted into a position set, y before x for
    // each point, and a height set behind it. T2 gives x first, so its 40 and 30 change places,
    // each keeping its own accuracy.
    job(kPoints, {"94"},
        {sl("SESSION1", "", "2.0"), obs("LY", "T1", "10.0"), obs("LX", "T1", "20.0", "F3.0"), obs("LH", "T1", "1.0"),
         obs("LX", "T2", "40.0"), obs("LY", "T2", "30.0", "4.0"), st("S1"), obs("RI", "T1")});
    expectMessages({});
    ASSERT_EQ(stations.count(), 3);
    EXPECT_EQ(type(1), "LY");
    EXPECT_EQ(type(2), "LH");
    EXPECT_EQ(first(1), 1);
    EXPECT_EQ(last(1), 4);
    EXPECT_EQ(first(2), 5);
    EXPECT_EQ(last(2), 5);
    EXPECT_EQ(first(3), 6);
    EXPECT_EQ(targets(1), (std::vector<std::string>{"T1", "T1", "T2", "T2"}));
    const std::vector<double> values{100000.0, 200000.0, 300000.0, 400000.0, 10000.0};
    const std::vector<float> signs{1, -1, 1, -1, 0};
    // Blank accuracies take the session's 2.0.
    const std::vector<float> accuracies{2.0f, 3.0f, 4.0f, 2.0f, 2.0f};
    for (int i = 1; i <= 5; ++i) {
        const auto r = static_cast<std::size_t>(i);
        EXPECT_DOUBLE_EQ(observations.value[r], values[r - 1]) << i;
        EXPECT_FLOAT_EQ(observations.auxiliary2[r], signs[r - 1]) << i;
        EXPECT_FLOAT_EQ(observations.accuracy[r], accuracies[r - 1]) << i;
    }
    // The "F3.0" of the x of T1 gives both the accuracy 3.0 and this mark.
    EXPECT_EQ(observations.fMark[2], -1);
    EXPECT_EQ(observations.fMark[1], 0);
    // Both sets are the session: flag, key, numbers.
    for (int k = 1; k <= 2; ++k) {
        const auto r = static_cast<std::size_t>(k);
        EXPECT_EQ(stations.sessionFlag[r], -1);
        EXPECT_EQ(stations.stationPoint[r], 1);
        EXPECT_EQ(stations.sessionKey(k), "SESSION1");
        // Both sets come from one session and so carry the same parameter numbers; splitting it
        // must not give the height set new ones.
        EXPECT_EQ(stations.parameterNumber[GpsShiftY][r], 1);
        EXPECT_EQ(stations.parameterNumber[GpsShiftX][r], 1);
        EXPECT_EQ(stations.parameterNumber[GpsRotation][r], 0);
        EXPECT_EQ(stations.parameterNumber[GpsHeightShift][r], 1);
    }
    EXPECT_FLOAT_EQ(stations.stationAccuracy[1], 2.0f);
    EXPECT_EQ(parameterCounts().localGroupCount, 1);
    EXPECT_EQ(controlParameters().HeightSessionCount, 1);
    // Four of the five observations are counted here; the height is not one of them.
    EXPECT_EQ(parameterCounts().gpsCoordObsCount, 4);
    EXPECT_EQ(parameterCounts().gpsCount[GpsShiftY], 1);
    EXPECT_EQ(parameterCounts().gpsCount[GpsShiftX], 1);
    EXPECT_EQ(parameterCounts().gpsCount[GpsHeightShift], 1);
    EXPECT_EQ(controlParameters().HeightShiftCount, 1);
}

TEST_F(MeasurementFileTest, SessionsOpenedByComponentsAndNumbered) {
    // A component without an open session opens one with the default code, so LY and LH need no
    // "SL" record in front. The last session holds an LX alone and still gets the type LY.
    job(kPoints, {"94"},
        {obs("LY", "T1"), obs("LX", "T1"), st("S1"), obs("RI", "T1"), obs("LH", "T2"), sl("S", "+=+=+=+"),
         obs("LY", "T3"), sl("A", "AFFIN"), obs("LX", "T3")});
    expectMessages({});
    ASSERT_EQ(stations.count(), 5);
    EXPECT_EQ((std::vector<std::string>{type(1), type(2), type(3), type(4), type(5)}),
              (std::vector<std::string>{"LY", "RI", "LH", "LY", "LY"}));
    EXPECT_EQ(stations.sessionCode(1), "++00+000");
    EXPECT_EQ(stations.sessionCode(3), "++00+000");
    // Defaults: kinds 1, 2 and 5 new numbers at each default set.
    EXPECT_EQ(stations.parameterNumber[GpsShiftY][1], 1);
    EXPECT_EQ(stations.parameterNumber[GpsShiftY][3], 2);
    EXPECT_EQ(stations.parameterNumber[GpsHeightShift][3], 2);
    // "+=+=+=+" and a blank eighth character.
    const std::vector<int> expected{3, 2, 1, 0, 3, 0, 1, 0};
    for (int kind = 1; kind <= 8; ++kind)
        EXPECT_EQ(stations.parameterNumber[static_cast<std::size_t>(kind)][4], expected[static_cast<std::size_t>(kind - 1)])
            << kind;
    // "AFFIN" gives the session the six affine numbers in place of a shift number, which stays 0.
    EXPECT_EQ(stations.affineFlag[5], -1);
    for (int a = 1; a <= 6; ++a) EXPECT_EQ(stations.affineNumber[static_cast<std::size_t>(a)][5], 1);
    EXPECT_EQ(stations.parameterNumber[GpsShiftY][5], 0);
    // Sets 1, 4 and 5 hold positions; set 3 holds a height and is counted on the next line.
    EXPECT_EQ(parameterCounts().localGroupCount, 3);
    EXPECT_EQ(controlParameters().HeightSessionCount, 1);
    EXPECT_EQ(parameterCounts().gpsCount[GpsShiftY], 3);
    EXPECT_EQ(parameterCounts().gpsCount[GpsRotation], 1);
    EXPECT_EQ(parameterCounts().gpsCount[GpsHeightRotationY], 1);
    EXPECT_EQ(parameterCounts().affineCount[AffineScaleY], 1);
    EXPECT_EQ(parameters.gpsPosition[GpsShiftY][3], 3);
    EXPECT_EQ(parameters.affinePosition[AffineShiftX][1], 1);
}

TEST_F(MeasurementFileTest, SessionGroupCodeOfACard06Row) {
    // The card gives the code MYGPS the fixed number 12 for the y shift and a new one for x. The
    // plus of the second session then gives 13: new numbers go on from 12 and not from how many
    // sessions there are.
    writeJob(kPoints, {card("06GPS", {{14, "MYGPS"}, right(29, "12"), {41, "+"}})}, {"94"},
             {sl("S", "MYGPS"), obs("LY", "T1"), sl("S", "+"), obs("LY", "T1")});
    readAll();
    expectMessages({});
    EXPECT_EQ(stations.parameterNumber[GpsShiftY][1], 12);
    EXPECT_EQ(stations.parameterNumber[GpsShiftX][1], 1);
    EXPECT_EQ(stations.parameterNumber[GpsShiftY][2], 13);
}

TEST_F(MeasurementFileTest, SessionGroupCodeNotUnderstood) {
    // X is no sign a code may hold. The message repeats the code, and the session still gets its
    // shift numbers.
    job(kPoints, {"94"}, {sl("S", "++00+0X"), obs("LY", "T1")});
    expectMessages({-1026});
    EXPECT_EQ(stations.parameterNumber[GpsShiftY][1], 1);
    EXPECT_EQ(stations.parameterNumber[GpsHeightShift][1], 1);
    EXPECT_NE(messageLines()[0].find("-1026  ***** ++00+0X"), std::string::npos);
}

// ---- epochs ----

TEST_F(MeasurementFileTest, EpochRecords) {
    job({point("S1"), point("T1"), point("T1        E2"), point("T2")}, {"25E1", "30T2", "25E2", "94"},
        {st("S1"), obs("RI", "T1"), ep("E2", "SECOND EPOCH"), st("S1"), obs("RI", "T1"), obs("RI", "T2"),
         ep("E9"), st("S1"), obs("RI", "T1"), ep("E2", "AGAIN"), obs("DS", "T1")});
    expectMessages({1031});
    // E1 is declared and used on a card, but no "EP" record names it, so it stays 0. The second
    // record for E2 replaces the description of the first.
    EXPECT_EQ(epochs.used[1], 0);
    EXPECT_EQ(epochs.used[2], -1);
    EXPECT_EQ(epochs.descriptions[2], "AGAIN");
    EXPECT_EQ(epochs.undeclaredCount, 1);
    EXPECT_EQ(epochs.undeclaredCodes[1], "E9");
    // Before the first "EP" the key as written; then the epoch's rows, T2
    // copied from its blank-epoch row; everything behind "E9" skipped.
    ASSERT_EQ(stations.count(), 3);
    EXPECT_EQ(targets(1), std::vector<std::string>{"T1"});
    EXPECT_EQ(stations.stationPoint[2], row("S1        E2"));
    EXPECT_EQ(targets(2), (std::vector<std::string>{"T1        E2", "T2        E2"}));
    EXPECT_EQ(type(3), "DS");
    // The row T2 E1 comes from card 30 under epoch E1, the rows S1 E2 and T2 E2 from the records
    // behind "EP". T1 E2 was in the coordinate file and is used as it stands.
    EXPECT_EQ(allKeys(), (std::vector<std::string>{"ORIGIN", "S1", "S1        E2", "T1", "T1        E2", "T2",
                                                   "T2        E1", "T2        E2"}));
    // List A held the card's T2 with epoch E1, an epoch no "EP" used: its
    // points leave the lists.
    EXPECT_EQ(listA(), std::vector<std::string>{});
    EXPECT_EQ(lists.recordedListALength, 0);
}

// The cards give C and D their E1 rows, and the lists, the pairs and the cards' set store row
// numbers. The measurement file then needs A E1 and B E1, which go in front of them: C moves from
// row 4 to 6 and D E1 from row 7 to 9. The checks go through the keys, so a number left behind
// would name the wrong point.
TEST_F(MeasurementFileTest, EpochCopiesRenumberEveryTable) {
    writeJob({point("A"), point("B"), point("C"), point("D")}, {},
             {"25E1", "30C", "35D", columnsLine({{1, "50C         E1"}, {17, "D         E1"}}),
              columnsLine({{1, "55D"}, {17, "C"}}), columnsLine({{1, "60C         E1"}, {17, "D         E1"}}),
              columnsLine({{1, "65D"}, {17, "C"}}),
              columnsLine({{1, "45"}, {3, "D"}, {11, "C"}, right(26, "100")}), "94"},
             {ep("E1"), st("D"), obs("RI", "C"), sl("S"), obs("LY", "D"), obs("LX", "D"), obs("LY", "A"),
              obs("LY", "B")});
    readAll();
    expectMessages({});
    EXPECT_EQ(allKeys(), (std::vector<std::string>{"ORIGIN", "A", "A         E1", "B", "B         E1", "C",
                                                   "C         E1", "D", "D         E1"}));
    EXPECT_EQ(listA(), std::vector<std::string>{"C         E1"});
    EXPECT_EQ(listB(), std::vector<std::string>{"D         E1"});
    for (PointPairList* l : {&pairs.plan1, &pairs.plan2}) {
        ASSERT_EQ(l->count, 1);
        EXPECT_EQ(keyOf((*l)[1].first), "C         E1");
        EXPECT_EQ(keyOf((*l)[1].second), "D         E1");
    }
    for (PointPairList* l : {&pairs.height1, &pairs.height2}) {
        ASSERT_EQ(l->count, 1);
        EXPECT_EQ(keyOf((*l)[1].first), "D");
        EXPECT_EQ(keyOf((*l)[1].second), "C");
    }
    // The cards' station and target (blank epoch), the file's.
    EXPECT_EQ(keyOf(stations.stationPoint[1]), "D");
    EXPECT_EQ(targets(1), std::vector<std::string>{"C"});
    EXPECT_EQ(keyOf(stations.stationPoint[2]), "D         E1");
    EXPECT_EQ(targets(2), std::vector<std::string>{"C         E1"});
    EXPECT_EQ(targets(3), (std::vector<std::string>{"D         E1", "D         E1", "A         E1", "B         E1"}));
    EXPECT_EQ(points.positionObsCount[static_cast<std::size_t>(row("C         E1"))], 1);
    // One as the station of the direction to C and two from its components LY and LX.
    EXPECT_EQ(points.positionObsCount[static_cast<std::size_t>(row("D         E1"))], 3);
    EXPECT_EQ(points.positionObsCount[static_cast<std::size_t>(row("D"))], 1);
}

TEST_F(MeasurementFileTest, UndeclaredCodesNotedOnce) {
    // Each of the three records gives its message, but E7 is noted once. Reading goes on as soon
    // as the declared E1 follows.
    job(kPoints, {"25E1", "94"}, {ep("E7"), ep("E8"), ep("E7"), ep("E1"), st("S1"), obs("RI", "T1")});
    expectMessages({1031, 1031, 1031});
    EXPECT_EQ(epochs.undeclaredCount, 2);
    EXPECT_EQ(epochs.undeclaredCodes[1], "E7");
    EXPECT_EQ(epochs.undeclaredCodes[2], "E8");
    EXPECT_EQ(observations.count(), 1);
}

// The current epoch fills in a blank epoch but does not replace a written one, so E7 finds no row
// and no copy is made. The first station is left with point 0 and its direction gives 404; the
// target with E7 gives 405.
TEST_F(MeasurementFileTest, UndeclaredEpochOfARecordIsNotFound) {
    job({point("S1"), point("T1")}, {"25E1", "94"},
        {ep("E1"), st("S1        E7"), obs("RI", "T1"), st("S1"), obs("RI", "T1        E7"), obs("RI", "T1")});
    expectMessages({404, 405});
    EXPECT_EQ(stations.stationPoint[1], 0);
    ASSERT_EQ(stations.count(), 2);
    EXPECT_EQ(targets(2), std::vector<std::string>{"T1        E1"});
}

// ---- after the file ----

TEST_F(MeasurementFileTest, PointObservationCounts) {
    job(kPoints, {"94"},
        {st("S1"), obs("RI", "T1"), obs("RI", "T2", "1.0", "9999."), obs("HW", "T1"), obs("DH", "T2"),
         obs("YY", "T3"), obs("XX", "T3"), obs("HH", "T3"), obs("DY", "T2")});
    auto pos = [&](const char* k) { return points.positionObsCount[static_cast<std::size_t>(row(k))]; };
    auto hgt = [&](const char* k) { return points.heightObsCount[static_cast<std::size_t>(row(k))]; };
    // An observation counts at its station and at its target. The direction to T1 is the one
    // position at S1, and HW and DH are its two heights; the direction to T2 with 9999. counts at
    // neither end.
    EXPECT_EQ(pos("S1"), 1);
    EXPECT_EQ(hgt("S1"), 2);
    EXPECT_EQ(pos("T1"), 1);
    EXPECT_EQ(hgt("T1"), 1);
    EXPECT_EQ(pos("T2"), 1);
    EXPECT_EQ(hgt("T2"), 1);
    // The coordinates count at their target and not at the origin their set stands on, whose count
    // of 1 below comes from DY.
    EXPECT_EQ(pos("T3"), 2);
    EXPECT_EQ(hgt("T3"), 1);
    // The coordinate difference opened a set of its own at the first row.
    EXPECT_EQ(points.positionObsCount[1], 1);
}

TEST_F(MeasurementFileTest, ListACutToTheUnknowns) {
    capacityLimits().MaxUnknowns = 10;
    std::vector<std::string> mes;
    for (int i = 0; i < 5; ++i) {
        mes.push_back(st("S1"));
        mes.push_back(obs("RI", "T1"));
    }
    // 4 points and 5 orientations: 13 unknowns, 3 too many, so 2 points go.
    job(kPoints, {"30S1", "30S2", "30T1", "30T2", "94"}, mes);
    // A point has two unknowns and an orientation one: 2 * 4 + 5 = 13. Taking out one point would
    // leave 11, still above 10, so two go, from the end of the list.
    expectMessages({1108});
    EXPECT_EQ(runState().currentCard, 999);  // the numbering after the cut sets it
    EXPECT_EQ(listA(), (std::vector<std::string>{"S1", "S2"}));
    EXPECT_EQ(parameterCounts().pointCount, 2);
    EXPECT_NE(messageLines()[0].find(" 1108  *****    2"), std::string::npos);
}

TEST_F(MeasurementFileTest, GivenCoordinatesAsObservations) {
    writeJob(kPoints,
             {card("01KOORD", {right(17, "3"), right(33, "0.0"), right(45, "0.0")}),
              card("14KOO.VERZ", {right(29, "1")})},
             {"30T1", "35T1", "94"},
             {st("S1"), obs("RI", "T1"), obs("RI", "T3"), obs("HW", "T3"), obs("DH", "T1")});
    readAll();
    expectMessages({});
    ASSERT_EQ(stations.count(), 5);
    EXPECT_EQ(type(4), "YY");
    // This tells the added set from the coordinate sets of the measurement file, whose station is
    // row 1.
    EXPECT_EQ(stations.stationPoint[4], -1);
    // T1 is already unknown through the cards 30 and 35, and no record names S2 or T2, so S1 and
    // T3 remain.
    EXPECT_EQ(targets(4), (std::vector<std::string>{"S1", "S1", "T3", "T3"}));
    EXPECT_DOUBLE_EQ(observations.value[static_cast<std::size_t>(first(4))], 1000000.0);
    EXPECT_DOUBLE_EQ(observations.value[static_cast<std::size_t>(first(4) + 1)], 2000000.0);
    EXPECT_FLOAT_EQ(observations.accuracy[static_cast<std::size_t>(first(4))], 20.0f);
    EXPECT_FLOAT_EQ(observations.auxiliary2[static_cast<std::size_t>(first(4))], 1.0f);
    EXPECT_FLOAT_EQ(observations.auxiliary2[static_cast<std::size_t>(first(4) + 1)], -1.0f);
    EXPECT_EQ(type(5), "HH");
    EXPECT_EQ(targets(5), (std::vector<std::string>{"S1", "T3"}));
    EXPECT_DOUBLE_EQ(observations.value[static_cast<std::size_t>(last(5))], 300000.0);
    // The lists grow behind the lengths the cards gave.
    EXPECT_EQ(lists.listALength, 1);
    EXPECT_EQ(lists.listBLength, 1);
    // The count takes in the entries behind the list length: T1 from the card, then S1 and T3.
    EXPECT_EQ(parameterCounts().pointCount, 3);
    EXPECT_EQ(keyOf(lists.listA[2]), "S1");
    EXPECT_EQ(keyOf(lists.listA[3]), "T3");
    EXPECT_EQ(controlParameters().HeightUnknownCount, 3);
    EXPECT_EQ(parameterCounts().coordinateObsCount, 4);
    EXPECT_EQ(mesCounts.listedPointCount, 4);  // the origin, S1, T1, T3
    EXPECT_EQ(mesCounts.determinedPointCount, 3);
}

TEST_F(MeasurementFileTest, GivenCoordinatesOfAGeographicJobFromRowOne) {
    // In geographic form row 1 is the file's first point, not an origin.
    const std::string koo = file("geo.koo", lines({"$$EL", geographicRecord("G1", "7", "0", "0", "46", "0", "0"),
                                                   geographicRecord("G2", "7", "1", "0", "46", "1", "0")}));
    const std::string mes = file("geo.mes", lines({"$$ME", record("EE", "G1", {right(23, "7"), right(27, "1")}),
                                                   record("EE", "G2", {right(23, "7"), right(27, "2")})}));
    runFile(lines({"IF " + koo + " " + mes, "00T", "00T", card("17ELLIPSOI", {right(17, "1")}),
                   card("01KOORD", {right(17, "1")}), card("14KOO.VERZ", {right(29, "1")}), "94"}));
    readAll();
    expectMessages({});
    ASSERT_EQ(stations.count(), 2);
    EXPECT_EQ(type(2), "EE");
    EXPECT_EQ(targets(2), (std::vector<std::string>{"G1", "G1", "G2", "G2"}));
    // The two records of the measurement file take rows 1 and 2, so the given coordinates start at
    // row 3 with those of G1.
    EXPECT_DOUBLE_EQ(observations.value[3], points.y[1]);
    EXPECT_DOUBLE_EQ(observations.value[4], points.x[1]);
    EXPECT_FLOAT_EQ(observations.accuracy[3], 30.0f);
    EXPECT_EQ(parameterCounts().pointCount, 2);
    EXPECT_EQ(mesCounts.listedPointCount, 2);
}

TEST_F(MeasurementFileTest, ListACutAtTheFullCapacity) {
    // 8000 points in list A and 8003 orientations: 24003 unknowns of
    // 24000, so list A loses its last 2 entries.
    std::vector<std::string> koo{point("S1")}, cards, mes;
    for (int i = 1; i <= 8000; ++i) {
        koo.push_back(point("P" + std::to_string(i)));
        cards.push_back("30P" + std::to_string(i));
    }
    cards.push_back("94");
    // Each station record opens a set with an orientation of its own. After the cut 2 * 7998 +
    // 8003 = 23999 unknowns are left; with one point more there would be 24001.
    for (int i = 0; i < 8003; ++i) {
        mes.push_back(st("S1"));
        mes.push_back(obs("RI", "P1"));
    }
    job(koo, cards, mes);
    expectMessages({1108});
    EXPECT_NE(messageLines()[0].find(" 1108  *****    2"), std::string::npos);
    EXPECT_EQ(lists.listALength, 7998);
    EXPECT_EQ(keyOf(lists.listA[7998]), "P7998");
    // The entries cut off are cleared as well, so no old row number stays behind the new length.
    EXPECT_EQ(lists.listA[7999], 0);
    EXPECT_EQ(parameterCounts().orientationCount, 8003);
    EXPECT_EQ(parameterCounts().pointCount, 7998);
}

TEST_F(MeasurementFileTest, GivenCoordinatesNeedAUsedEpoch) {
    writeJob(kPoints, {card("01KOORD", {right(17, "3"), {71, "E2"}, {76, "E9"}})}, {"25E1", "25E2", "94"},
             {ep("E1"), st("S1"), obs("RI", "T1"), ep("E9")});
    readAll();
    // The first message is for the "EP" record with E9. The other two come from the epochs on card
    // 01: E2 is declared but no "EP" record used it, and E9 is not declared. No coordinates are
    // added, so the set of the direction stays the only one.
    expectMessages({1031, 1034, 1033});
    EXPECT_EQ(stations.count(), 1);
    EXPECT_NE(messageLines()[1].find("1034  ***** E2"), std::string::npos);
}

TEST_F(MeasurementFileTest, BlankListCardsEmptyTheLists) {
    job(kPoints, {"30", "35", "94"}, {st("S1"), obs("RI", "T1")}, {card("01KOORD", {right(17, "3")})});
    expectMessages({});
    EXPECT_EQ(lists.listALength, 0);
    EXPECT_EQ(lists.listBLength, 0);
    EXPECT_EQ(lists.recordedListALength, 0);
    // S1 and T1 still become unknowns as points with given coordinates, although both lists are
    // empty.
    EXPECT_EQ(parameterCounts().pointCount, 2);
}

TEST_F(MeasurementFileTest, ListedPointsOfAllPointsWithoutListMode) {
    job(kPoints, {"30T1", "94"}, {st("S1"), obs("RI", "T1")}, {card("14KOO.VERZ", {right(29, "0")})});
    // The origin and all five points count here, whereas with a 1 on the card the job with T1, S1
    // and T3 above listed 4.
    EXPECT_EQ(mesCounts.listedPointCount, 6);
    EXPECT_EQ(mesCounts.determinedPointCount, 1);
}

// ---- the systematic parameters after the file ----

TEST_F(MeasurementFileTest, DistanceScalesOfTheGroups) {
    // Groups 4 and 5 share scale designator 1; group 6 has designator 2
    // with a given scale; group 7 has designator 3 but no distances.
    writeJob(kPoints,
             {card("06", {right(17, "4"), {29, "1"}}), card("06", {right(17, "5"), {29, "1"}}),
              card("06", {right(17, "6"), {29, "2"}}), card("06", {right(17, "7"), {29, "3"}}),
              card("06", {right(17, "101"), {15, "100"}, right(29, "2"), right(45, "10.0")})},
             {"94"},
             {st("S1"), record("DS", "T1", {right(36, "10.0"), right(46, "4")}),
              record("DS", "T2", {right(36, "10.0"), right(46, "5")}),
              record("DS", "T3", {right(36, "10.0"), right(46, "6")})});
    readAll();
    expectMessages({1001});
    // Groups 4 and 5 share designator 1 and so one unknown. Designator 2 has a given scale and
    // gets no position, and without distances in group 7 nothing could determine designator 3,
    // which is why message 1001 names that group.
    EXPECT_EQ(parameterCounts().scaleCount, 1);
    EXPECT_EQ(parameters.scalePosition[1], 1);
    EXPECT_EQ(parameters.scalePosition[2], 0);
    EXPECT_EQ(parameters.scaleDesignatorInUse[4], 1);
    EXPECT_EQ(parameters.scaleDesignatorInUse[5], 1);
    EXPECT_EQ(parameters.scaleDesignatorInUse[6], 2);
    EXPECT_EQ(parameters.scaleDesignatorInUse[7], 0);
    EXPECT_EQ(parameterCounts().distanceObsCount, 3);
    // Groups 4, 5 and 6 have distances; sharing a scale does not make two groups one.
    EXPECT_EQ(runState().distanceGroupCount, 3);
    EXPECT_NE(messageLines()[0].find("1001  *****    7"), std::string::npos);
}

}  // namespace
}  // namespace zelo::test
