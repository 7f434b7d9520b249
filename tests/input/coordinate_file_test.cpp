/*
 * Runs whole jobs through the input reader and compares the resulting point table, messages and
 * job status with known values. A test writes a run file, and where needed a coordinate file that
 * its IF line names, then calls readJob() and inspects the state the fixture shares with the
 * reader. Points come either from the coordinate file or from control cards 20 and 21, and both
 * sources fill the same table after an origin row. Limits and card 17 options have to be in place
 * before the points are read, because they decide which rows are kept and which messages appear.
 * Malformed input is expected to cost a record or end the reading, with a message in the cases
 * that call for one.
 */
#include "input/coordinate_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "common/listing_texts.h"
#include "input/control_cards.h"
#include "input/control_parameters.h"
#include "input/input_fixture.h"

namespace zelo::test {
namespace {

constexpr double kPi = std::numbers::pi;

// Takes unsigned parts. For a southern or western angle the caller negates the result, since
// minutes and seconds would otherwise be added against the sign of the degrees.
double radians(double degrees, double minutes, double seconds) {
    return (degrees + minutes / 60.0 + seconds / 3600.0) * kPi / 180.0;
}

// Adds the coordinate file to the run-file fixture. The two files can be given the same line ends,
// and the cards under test stand between the two title lines and card 30.
class CoordinateFileTest : public InputReaderTest {
protected:
    // A job with an IF line naming the coordinate file, the given cards and
    // a card 30.
    void jobWithFile(const std::string& coordinates, const std::vector<std::string>& cards = {},
                     std::string_view end = "\n") {
        // The coordinate file is written first because the IF line needs its path.
        const std::string koo = file("points.koo", coordinates);
        std::vector<std::string> all{"IF " + koo + " points.mes", "00T", "00T"};
        all.insert(all.end(), cards.begin(), cards.end());
        all.push_back("30");
        runFile(lines(all, end));
        readJob();
    }
};

// Shared sample: a full record, one with a half-blank class, a comment between points, and one
// whose key has an epoch part and whose height is blank. Several tests rely on its three points
// and on the position of the comment.
const std::vector<std::string> kPlaneFile{
    "$$PK",
    "; three points",
    planeRecord("P1", "73", "2600000.00", "1200000.00", "500.000", "", "", "", "FIRST POINT"),
    planeRecord("P2", " 3", "2600100.50", "1200200.25", "510.5"),
    ";P4 commented out",
    planeRecord("P3        E1", "", "2600300", "1200400", "", "1.25", "0.5", "-0.5"),
};

TEST_F(CoordinateFileTest, PlaneFormWithoutCards) {
    jobWithFile(lines(kPlaneFile));
    expectMessages({});
    // The origin row plus three points; the comment takes no row.
    EXPECT_EQ(points.count(), 4);
    EXPECT_EQ(points.KooOffset, 1);
    EXPECT_EQ(points.key(1), "ORIGIN");
    EXPECT_EQ(points.key(2), "P1");
    EXPECT_EQ(points.key(3), "P2");
    EXPECT_EQ(points.key(4).view(), "P3        E1  ");
    // File coordinates are in metres and the table holds tenths of a millimetre: 2600000.00 times
    // 10000 gives 26000000000.
    EXPECT_DOUBLE_EQ(points.y[2], 26000000000.0);
    EXPECT_DOUBLE_EQ(points.x[2], 12000000000.0);
    EXPECT_DOUBLE_EQ(points.H[2], 5000000.0);
    EXPECT_DOUBLE_EQ(points.y[3], 26001005000.0);
    EXPECT_DOUBLE_EQ(points.x[3], 12002002500.0);
    EXPECT_DOUBLE_EQ(points.H[3], 5105000.0);
    EXPECT_DOUBLE_EQ(points.y[4], 26003000000.0);
    EXPECT_FLOAT_EQ(points.undulation[4], 1.25f);
    EXPECT_FLOAT_EQ(points.eta[4], 0.5f);
    EXPECT_FLOAT_EQ(points.xi[4], -0.5f);
    EXPECT_EQ(points.pointClass[2], 35);  // units 7 counts as 5, tens 3
    EXPECT_EQ(points.pointClass[3], 0);   // blank units digit: the default class
    EXPECT_EQ(points.text[2], "FIRST POINT");
    EXPECT_TRUE(points.pointCode[2].blank());
    // FINDPT returns the table row, with the origin counted, so the second point of the file is
    // row 3.
    EXPECT_EQ(FINDPT(points, "P2"), 3);
    EXPECT_EQ(points.MeanRadius, 63788159036.47574);
    // Records behind the header, the comments counted; the origin has none.
    EXPECT_EQ(points.fileRecord[1], 0);
    EXPECT_EQ(points.fileRecord[2], 2);
    EXPECT_EQ(points.fileRecord[3], 3);
    EXPECT_EQ(points.fileRecord[4], 5);
}

// The text is the last field of its record, so a carriage return that was not removed would show
// up in it.
TEST_F(CoordinateFileTest, CrLfLineEnds) {
    jobWithFile(lines(kPlaneFile, "\r\n"), {}, "\r\n");
    expectMessages({});
    EXPECT_EQ(points.count(), 4);
    EXPECT_EQ(points.text[2], "FIRST POINT");
    EXPECT_DOUBLE_EQ(points.H[3], 5105000.0);
}

TEST_F(CoordinateFileTest, DefaultClassFromCardKat) {
    // Card 01 gives units 2 and tens 4, hence the default class 4 * 10 + 2 = 42. P2 has a blank
    // units digit and takes this default whole, its own tens digit 3 being ignored; P1 keeps 35.
    jobWithFile(lines(kPlaneFile), {card("01KAT", {right(17, "2"), right(29, "4")})});
    EXPECT_EQ(points.pointClass[2], 35);
    EXPECT_EQ(points.pointClass[3], 42);
}

// The 2 in column 17 of the PROGVERS card switches classes off, so neither the digits of P1 nor
// the default 42 from card 01 gets through.
TEST_F(CoordinateFileTest, ProgVersionTwoHasNoClasses) {
    jobWithFile(lines(kPlaneFile), {card("01KAT", {right(17, "2"), right(29, "4")}),
                                    card("17PROGVERS", {right(17, "2")})});
    EXPECT_EQ(points.pointClass[2], 0);
    EXPECT_EQ(points.pointClass[3], 0);
}

TEST_F(CoordinateFileTest, GeographicForm) {
    const std::vector<std::string> file{
        "$$EL",
        geographicRecord("G1", "7", "26", "22.500000", "46", "57", "8.660000", "500.0", "0.5", "1.5", "-2.5"),
        "; comment",
        geographicRecord("G2", "-7", "26", "22.5", "-46", "57", "8.66"),
        geographicRecord("G3", "-0", "30", "0", "0", "30", "0"),
    };
    // The 1 in column 17 selects geographic coordinates. The reader then expects the $$EL header,
    // stores longitude in y and latitude in x as radians, and keeps no origin row.
    jobWithFile(lines(file), {card("17ELLIPSOI", {right(17, "1")})});
    expectMessages({});
    EXPECT_EQ(points.count(), 3);
    EXPECT_EQ(points.KooOffset, 0);
    EXPECT_EQ(points.key(1), "G1");  // the origin is overwritten
    EXPECT_EQ(points.key(3), "G3");
    EXPECT_NEAR(points.y[1], radians(7, 26, 22.5), 1e-15);
    EXPECT_NEAR(points.x[1], radians(46, 57, 8.66), 1e-15);
    EXPECT_DOUBLE_EQ(points.H[1], 5000000.0);
    EXPECT_FLOAT_EQ(points.undulation[1], 0.5f);
    EXPECT_FLOAT_EQ(points.eta[1], 1.5f);
    EXPECT_FLOAT_EQ(points.xi[1], -2.5f);
    EXPECT_NEAR(points.y[2], -radians(7, 26, 22.5), 1e-15);
    EXPECT_NEAR(points.x[2], -radians(46, 57, 8.66), 1e-15);
    // A "-" in the degrees field is the sign: -0 degrees 30 minutes is west;
    // 0 degrees 30 minutes of latitude stays north.
    EXPECT_NEAR(points.y[3], -radians(0, 30, 0), 1e-15);
    EXPECT_NEAR(points.x[3], radians(0, 30, 0), 1e-15);
    // Each row knows its record behind the header, the comment counted.
    EXPECT_EQ(points.fileRecord[1], 1);
    EXPECT_EQ(points.fileRecord[2], 3);
    EXPECT_EQ(points.fileRecord[3], 4);
    EXPECT_EQ(points.pointClass[1], 0);
    // Mean radius at the latitude of row 1 on the default (Bessel) ellipsoid:
    // the geometric mean of the principal radii of curvature.
    const double a = 6377397.155 * 10000.0, e2 = 0.006674372231;
    const double s = std::sin(radians(46, 57, 8.66));
    const double expected = a * std::sqrt(1.0 - e2) / (1.0 - e2 * s * s);
    EXPECT_NEAR(points.MeanRadius, expected, 1e-3);
}

// The file's points follow the rows made by the cards: one origin and one card 21 point give an
// offset of 2, and three more points make 5.
TEST_F(CoordinateFileTest, PlaneFormAfterCards20And21) {
    jobWithFile(lines(kPlaneFile),
                {card("20ORIG", {right(21, "6000000000"), right(33, "2000000000"), right(45, "4000000")}),
                 card("21ABCDEF.3", {right(21, "6000010000"), right(33, "2000010000"), right(45, "4100000")})});
    expectMessages({});
    EXPECT_EQ(points.KooOffset, 2);
    EXPECT_EQ(points.count(), 5);
    EXPECT_EQ(points.key(1), "ORIG");
    // With an IF line ".d" of name positions 7-8 starts the epoch part.
    EXPECT_EQ(points.key(2).view(), "ABCDEF    .3  ");
    EXPECT_EQ(points.key(3), "P1");
    // Heights are stored relative to the origin's height, which is why the origin itself gets 0.
    // The card point gives 4100000 - 4000000 = 100000, and the file's P1 is reduced in the same
    // way after its conversion from metres.
    EXPECT_EQ(points.OriginHeight, 4000000.0);
    EXPECT_EQ(points.H[1], 0.0);
    EXPECT_EQ(points.H[2], 100000.0);
    EXPECT_EQ(points.H[3], 5000000.0 - 4000000.0);
}

// One damaged coordinate file with the messages it must raise, in order. The point count includes
// the origin row, so 1 means that no point of the file was accepted.
struct FileFaultCase {
    const char* name;
    std::string bytes;
    std::vector<int> messages;
    int pointCount;
};

class CoordinateFileFaultTest : public CoordinateFileTest, public ::testing::WithParamInterface<FileFaultCase> {};

TEST_P(CoordinateFileFaultTest, Messages) {
    jobWithFile(GetParam().bytes);
    expectMessages(GetParam().messages);
    EXPECT_EQ(points.count(), GetParam().pointCount);
}

// A bad header ends the reading of the file, while a bad record is dropped and the next one still
// read: BlankKey loses its first point but keeps P2, giving 2 rows with the origin. Short records
// are padded with blanks, so a bare "P1" is a valid point. The four zero bytes in
// BinaryBytesBecomeBlanks turn into a blank record, which explains its 1012.
const FileFaultCase kFileFaults[] = {
    {"EmptyFile", "", {1019}, 1},
    {"WrongFirstRecord", lines({"$$EL", planeRecord("P1", "", "1", "1")}), {1019}, 1},
    {"TruncatedFirstRecord", "$$P", {1019}, 1},
    {"OnlyTheHeader", "$$PK\n", {}, 1},
    {"BlankKey", lines({"$$PK", planeRecord("", "", "1", "1"), planeRecord("P2", "", "2", "2")}), {1012}, 2},
    {"UnreadableNumber", lines({"$$PK", planeRecord("P1", "", "26000X0.00", "1"), planeRecord("P2", "", "2", "2")}),
     {999},
     2},
    {"UnreadableClassDigit", lines({"$$PK", planeRecord("P1", "A1", "1", "1")}), {999}, 1},
    {"TruncatedRecordsReadAsBlanks", lines({"$$PK", "P1", planeRecord("P2", "11", "2600", "1200").substr(0, 50)}), {}, 3},
    {"BinaryBytesBecomeBlanks",
     lines({"$$PK", std::string("P1\x01\x02\x7f") + planeRecord("", "", "2600000.00", "1200000.00").substr(5),
            std::string("\0\0\0\0", 4)}),
     {1012},
     2},
    {"FinalCtrlZ", lines({"$$PK", planeRecord("P1", "", "1", "1"), "\x1a"}), {}, 2},
    {"LongRecord", lines({"$$PK", planeRecord("P1", "", "1", "1", "", "", "", "", "TEXT") + std::string(10000, '9')}),
     {},
     2},
    {"TenThousandGarbage", lines({"$$PK", std::string(10000, '#')}), {999}, 1},
    {"NoLineEndAtTheEnd", "$$PK\n" + planeRecord("P1", "", "1", "1"), {}, 2},
};

INSTANTIATE_TEST_SUITE_P(Files, CoordinateFileFaultTest, ::testing::ValuesIn(kFileFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a file and without card points the job has no network: 1015 reports the file, 207
// follows, and not even the origin row is left.
TEST_F(CoordinateFileTest, MissingFile) {
    runFile(lines({"IF " + dir.file("nothere.koo") + " x.mes", "00T", "00T", "30"}));
    readJob();
    expectMessages({1015, 207});
    EXPECT_EQ(points.count(), 0);
}

// One point from a card is enough to prevent 207, and the origin and P1 remain in the table.
TEST_F(CoordinateFileTest, MissingFileAfterCard21KeepsItsPoints) {
    runFile(lines({"IF " + dir.file("nothere.koo") + " x.mes", "00T", "00T", card("21P1", {right(21, "1")}), "30"}));
    readJob();
    expectMessages({1015});
    EXPECT_EQ(points.count(), 2);
}

// The plane file has the wrong header for a geographic job. Since this form has no origin row, the
// table ends up empty and 207 follows, unlike the plane case WrongFirstRecord, where the origin
// remains.
TEST_F(CoordinateFileTest, GeographicWrongHeaderHasNoPoint) {
    jobWithFile(lines(kPlaneFile), {card("17ELLIPSOI", {right(17, "1")})});
    expectMessages({1019, 207});
    EXPECT_EQ(points.count(), 0);
}

TEST_F(CoordinateFileTest, FullTableStopsReading) {
    // The origin counts towards the limit, so 3 leaves room for P1 and P2. P3 raises 201.
    capacityLimits().MaxPoints = 3;
    jobWithFile(lines(kPlaneFile));
    expectMessages({201});
    EXPECT_EQ(points.count(), 3);
    EXPECT_EQ(points.key(3), "P2");
}

TEST_F(CoordinateFileTest, PointsWithoutDeflections) {
    const std::vector<std::string> file{
        "$$PK",
        planeRecord("P1", "", "1", "1"),
        planeRecord("PLOT", "", "2", "2"),
        planeRecord("P3", "", "3", "3", "", "0.00005", "0.0009", "0.0009"),
        planeRecord("P4", "", "4", "4", "", "0.0001"),
    };
    jobWithFile(lines(file), {card("17PROGVERS", {right(29, "2")})});
    // P1 and P3 lie below every bound; PLOT is exempt; P4's undulation is not below 0.0001.
    expectMessages({1007, 1007});
    // The warning does not remove a point: the origin and all four records are in the table.
    EXPECT_EQ(points.count(), 5);
}

// The same mode does warn for points from card 21, as the case PointWithoutDeflections below
// shows.
TEST_F(CoordinateFileTest, DeflectionModeOneDoesNotWarnForFilePoints) {
    jobWithFile(lines({"$$PK", planeRecord("P1", "", "1", "1")}), {card("17PROGVERS", {right(29, "1")})});
    expectMessages({});
}

TEST_F(CoordinateFileTest, MeanRadiusOfAPlaneUtmNetwork) {
    // Two points whose mean is E 500000, N 5300000 in UTM zone 32; PROJ
    // (cs2cs EPSG:25832 to EPSG:4258) puts it at 47.8533419467 degrees.
    const std::vector<std::string> file{"$$PK", planeRecord("U1", "", "499000.00", "5299000.00"),
                                        planeRecord("U2", "", "501000.00", "5301000.00")};
    jobWithFile(lines(file), {card("17ELLIPSOI", {{49, "UTM32"}})});
    expectMessages({});
    // UTM32 brings its own ellipsoid, with a semi-major axis of 6378137 m in place of the default
    // 6377397.155 m.
    const double a = 6378137.0 * 10000.0, e2 = 0.00669438002290;
    const double s = std::sin(47.8533419467 * kPi / 180.0);
    const double expected = a * std::sqrt(1.0 - e2) / (1.0 - e2 * s * s);
    // The ratio makes the tolerance relative: 1e-9 of a radius near 6.4 million metres is about 6
    // mm.
    EXPECT_NEAR(points.MeanRadius / expected, 1.0, 1e-9);
}

// The French systems' variant headings stand once card 17 has looked the
// job's code up in the table, for plane coordinates, to the end of the job.
struct HeadingCase {
    const char* name;
    std::vector<std::string> codes;  // of the cards 17, in order
    bool ellipsoidal;                // the first card 17's ellipsoidal flag
    bool withPoints;                 // a coordinate file with two plane points
    bool exchanged;
};

class JobHeadingTest : public CoordinateFileTest, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(JobHeadingTest, VariantHeadingsStandFromTheSystemsCard) {
    const HeadingCase& c = GetParam();
    // The listing texts outlive a single test, so they are reset before and after. A failed
    // expectation does not leave the function, so the final reset is still reached.
    listingTexts().reset();
    // Each line is given its own number as text, so the content reveals where a heading came from.
    for (int i = 1; i <= ListingTextTable::kLines; ++i) listingTexts().line(i) = "line " + std::to_string(i);
    std::vector<std::string> cards;
    // cards is still empty while the first card is being built, so that card alone can carry the
    // ellipsoidal flag.
    for (const std::string& code : c.codes)
        cards.push_back(card("17ELLIPSOI", {right(17, cards.empty() && c.ellipsoidal ? "1" : "0"), {49, code}}));
    if (c.withPoints) {
        jobWithFile(lines({"$$PK", planeRecord("P1", "", "600000.00", "200000.00"),
                           planeRecord("P2", "", "601000.00", "201000.00")}),
                    cards);
    } else {
        runFile(job(cards));
        readJob();
    }
    expectMessages({});
    EXPECT_EQ(listingTexts().headingsExchanged, c.exchanged);
    EXPECT_EQ(listingTexts().line(7).trimmedStr(), c.exchanged ? "line 196" : "line 7");
    EXPECT_EQ(listingTexts().line(173).trimmedStr(), c.exchanged ? "line 208" : "line 173");
    EXPECT_EQ(listingTexts().line(196).trimmedStr(), "line 196");
    listingTexts().reset();
}

// A later card with another system does not undo the exchange, as FrenchThenSwiss shows, and the
// French card need not come first. With geographic coordinates the same code F2 leaves the
// headings alone.
const HeadingCase kHeadingCases[] = {
    {"French", {"F2"}, false, false, true},
    {"Conic", {"CC47"}, false, false, true},
    {"FrenchWithPoints", {"F2"}, false, true, true},
    {"FrenchThenSwiss", {"F1", "CH"}, false, false, true},
    {"SwissThenFrench", {"CH", "RGF93"}, false, false, true},
    {"FrenchGeographic", {"F2"}, true, false, false},
    {"Utm", {"UTM32"}, false, false, false},
    {"Swiss", {"CH"}, false, true, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, JobHeadingTest, ::testing::ValuesIn(kHeadingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoordinateFileTest, MeanRadiusOfPointsThatDoNotConvert) {
    // Points far east of zone 2: the conversion of their mean gives up, and
    // the end of the cards raises its message.
    const std::vector<std::string> file{"$$PK", planeRecord("U1", "", "9999000.00", "5499000.00"),
                                        planeRecord("U2", "", "10001000.00", "5501000.00")};
    jobWithFile(lines(file), {card("17ELLIPSOI", {{49, "D2"}})});
    expectMessages({1040});
}

// ---- control cards 20 and 21 ----

TEST_F(InputReaderTest, Cards20And21WithoutIfLine) {
    // Card values are already in table units and are stored unscaled, unlike the metres of a
    // coordinate file. Columns 46 to 49 hold the undulation, the code starts in column 50, and the
    // deflections start in columns 71 and 76.
    runFile(job({card("20ORIGIN1", {right(21, "6000000000"), right(33, "2000000000"), right(45, "4000000")}),
                 card("21P1", {right(21, "6000010000"), right(33, "2000010000"), right(45, "4100000"), {46, "1.50"},
                               {50, "CODE"}, {71, "1.5"}, {76, "-2.5"}}),
                 card("21ABCDEF.3", {right(21, "1")})}));
    readJob();
    expectMessages({});
    EXPECT_EQ(points.count(), 3);
    EXPECT_EQ(points.KooOffset, 0);
    EXPECT_EQ(points.key(1), "ORIGIN1");
    EXPECT_EQ(points.OriginHeight, 4000000.0);
    EXPECT_EQ(points.H[2], 100000.0);
    EXPECT_EQ(points.y[2], 6000010000.0);
    EXPECT_FLOAT_EQ(points.undulation[2], 1.5f);
    EXPECT_FLOAT_EQ(points.eta[2], 1.5f);
    EXPECT_FLOAT_EQ(points.xi[2], -2.5f);
    EXPECT_EQ(points.pointCode[2], "CODE");
    // Without an IF line the name stays as given.
    EXPECT_EQ(points.key(3), "ABCDEF.3");
    // Reading the section leaves the card that ended the input as the current one.
    EXPECT_EQ(currentCard().number(), 30);
}

// With no card 20, the first card 21 still finds an origin row named ORIGIN ahead of it and
// becomes row 2.
TEST_F(InputReaderTest, FirstCard21StartsTheSectionAfterTheOrigin) {
    runFile(job({card("21P1", {right(21, "5")})}));
    readJob();
    EXPECT_EQ(points.count(), 2);
    EXPECT_EQ(points.key(1), "ORIGIN");
    EXPECT_EQ(points.key(2), "P1");
    EXPECT_EQ(points.y[2], 5.0);
}

TEST_F(InputReaderTest, Card21ClassAndImpliedDecimals) {
    // Blanks in the numeric field count as zeros: a 5 in column 11 followed by ten blanks up to
    // column 21 reads as 5 with ten zeros. The 125 ending in column 49 has no decimal point and
    // gets two implied decimals, 1.25. The class is 2 * 10 + 1 = 21 from card 01.
    runFile(job({card("01KAT", {right(17, "1"), right(29, "2")}), card("21P1", {{11, "5"}, right(49, "125")})}));
    readJob();
    EXPECT_EQ(points.pointClass[2], 21);
    EXPECT_EQ(points.y[2], 50000000000.0);  // a 5 alone in column 11 under BZ
    EXPECT_FLOAT_EQ(points.undulation[2], 1.25f);
}

// Card 22 ends the cards, so the card 21 behind it is never read and no origin row is made. Card
// 22 remains current with its key.
TEST_F(InputReaderTest, Card22FirstEndsTheCards) {
    runFile(lines({"00T", "00T", card("22XY"), card("21P1", {right(21, "5")}), "30"}));
    readJob();
    expectMessages({});
    EXPECT_EQ(currentCard().number(), 22);
    EXPECT_EQ(currentCard().key(), "XY");
    EXPECT_EQ(points.count(), 0);
}

// A sequence of cards with its expected messages. As with the file cases, the point count includes
// the origin row.
struct SectionCase {
    const char* name;
    std::vector<std::string> cards;
    std::vector<int> messages;
    int pointCount;
};

class SectionTest : public InputReaderTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(SectionTest, Messages) {
    runFile(job(GetParam().cards));
    readJob();
    expectMessages(GetParam().messages);
    EXPECT_EQ(points.count(), GetParam().pointCount);
}

// A valid point with y = 5, used in the case table below. It has to be defined above that table,
// because namespace-scope objects in one source file are initialised in order of definition.
const std::string kPoint = card("21P1", {right(21, "5")});

// A faulty card is dropped and the section goes on, so BlankName ends with the origin, P1 and P3.
// A bad character in a field that is not used, column 58, still costs the point. A comment is no
// comment here: it raises 999 like any unreadable card. Lower card numbers raise 202 each and are
// passed over, while card 24 ends the section and P3 is not read. In PointWithUndulation the 10
// reads as 0.10, enough to avoid the warning.
const SectionCase kSectionCases[] = {
    {"BlankName", {kPoint, card("21", {right(21, "5")}), card("21P3", {right(21, "5")})}, {1012}, 3},
    {"UnreadableValue", {kPoint, card("21P2", {{11, "ABC"}}), card("21P3", {right(21, "5")})}, {999}, 3},
    {"UnreadableFirstValue", {card("21P2", {{11, "ABC"}}), kPoint}, {999}, 2},
    {"UnreadableCard20", {card("20O", {{11, "ABC"}}), kPoint}, {999}, 2},
    {"UnreadableUnusedValue", {kPoint, card("21P2", {{58, "X"}})}, {999}, 2},
    {"CommentInTheSection", {kPoint, "; comment", card("21P3", {right(21, "5")})}, {999}, 3},
    {"LowerCardInTheSection", {kPoint, card("20O"), card("07MF RI+AZ"), card("21P3", {right(21, "5")})}, {202, 202}, 3},
    {"Card24EndsTheSection", {kPoint, card("24"), card("21P3", {right(21, "5")})}, {}, 2},
    {"PointWithoutDeflections", {card("17PROGVERS", {right(29, "1")}), kPoint, card("21PLOT", {right(21, "5")})}, {1007}, 3},
    {"PointWithUndulation", {card("17PROGVERS", {right(29, "1")}), card("21P1", {right(49, "10")})}, {}, 2},
};

INSTANTIATE_TEST_SUITE_P(Cards, SectionTest, ::testing::ValuesIn(kSectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputReaderTest, SectionTableFull) {
    // The origin and P1 fill both rows, so P2 raises 201.
    capacityLimits().MaxPoints = 2;
    runFile(job({kPoint, card("21P2", {right(21, "5")})}));
    readJob();
    expectMessages({201});
    EXPECT_EQ(points.count(), 2);
}

// Cards 20, 21 and 22 are each refused with 1011. A refused card 22 does not end the cards either,
// so the reader gets as far as card 30.
TEST_F(InputReaderTest, CardsOfThePointSectionRefusedForGeographicCoordinates) {
    runFile(job({card("17ELLIPSOI", {right(17, "1")}), card("20O"), kPoint, card("22")}));
    readJob();
    expectMessages({1011, 1011, 1011});
    EXPECT_EQ(points.count(), 0);
    EXPECT_EQ(currentCard().number(), 30);
}

// Two digits at the start of the code are further decimals of the undulation and take its sign:
// 0.50 and 12 give 0.5012, -.50 and 07 give -0.5007. The rest of the code moves two places left
// while its last two characters stay, so 12ABCDEF becomes ABCDEFEF. A code that starts with
// letters is left as it is.
TEST_F(InputReaderTest, UndulationDecimalsInFrontOfTheCode) {
    runFile(job({card("17PROGVERS", {right(29, "1")}),
                 card("21P1", {right(21, "5"), {46, "0.50"}, {50, "12ABCDEF"}}),
                 card("21P2", {right(21, "5"), {46, "-.50"}, {50, "07XY"}}),
                 card("21P3", {right(21, "5"), {46, "0.50"}, {50, "AB"}})}));
    readJob();
    EXPECT_NEAR(points.undulation[2], 0.5012f, 1e-6);
    EXPECT_EQ(points.pointCode[2].view(), "ABCDEFEF");
    EXPECT_NEAR(points.undulation[3], -0.5007f, 1e-6);
    EXPECT_EQ(points.pointCode[3].view(), "XY      ");
    EXPECT_NEAR(points.undulation[4], 0.5f, 1e-6);
    EXPECT_EQ(points.pointCode[4].view(), "AB      ");
}

// The missing card 30 gives 970 and status 5, but the points read up to then stay in the table:
// the origin, P1 and P2.
TEST_F(InputReaderTest, RunFileEndsInsideTheSection) {
    runFile(lines({"00T", "00T", kPoint, card("21P2", {right(21, "7")})}));
    readJob();
    expectMessages({970});
    EXPECT_EQ(jobStatus, 5);
    EXPECT_EQ(points.count(), 3);
}

// ---- malformed run files ----

TEST_F(InputReaderTest, RunFileWithBinaryBytesAndLongLines) {
    std::string longCard = card("02LAGEITER", {right(17, "3")}) + std::string(10000, 'Z');
    std::string binary = card("07MF RI+AZ", {{11, "6.0"}});
    // Index 9 is column 10, the last letter of the key. With a blank in its place the card is
    // still recognised and its 6.0 takes effect.
    binary[9] = '\x01';
    binary += std::string("\0\x1b\x7f", 3);
    runFile(lines({"00T" + std::string(9000, 'x'), "00T", longCard, binary, std::string(10000, '\x02'), "30"}));
    readJob();
    EXPECT_EQ(controlParameters().IterLimitPlan, 3);
    EXPECT_EQ(controlParameters().SigmaDirectionDefault, 6.0f);
    // Title text runs from column 3 to 80, which is 78 characters: nine words of eight and a tenth
    // with the remaining six. The rest of the long line is dropped.
    EXPECT_EQ(title.words[10].view(), "xxxxxx  ");
    expectMessages({111});  // the control bytes became blanks: a blank card 0
}

TEST_F(InputReaderTest, RunFileWithCrLfAndCtrlZ) {
    runFile(lines({"00T1", "00T2", card("02LAGEITER", {right(17, "3")})}, "\r\n") + "\x1a");
    readJob();
    EXPECT_EQ(controlParameters().IterLimitPlan, 3);
    // Each title takes ten words, so the second one starts at word 11.
    EXPECT_EQ(title.words[11], "T2");
    expectMessages({970});  // the Ctrl-Z is the end of the file
    EXPECT_EQ(jobStatus, 5);
}

TEST_F(InputReaderTest, RunFileTruncatedCards) {
    runFile(lines({"0", "00", "0", "1"}));
    readJob();
    // "0" is the first title, "00" the second; "0" is a card 0 (111); "1"
    // a card 01 with a blank key; then the end of the file.
    expectMessages({111, 970});
    EXPECT_EQ(jobStatus, 5);
}

// ---- files that cannot be read ----

TEST_F(CoordinateFileTest, CoordinateFileThatIsAFolder) {
    std::filesystem::create_directories(dir.path() / "folder.koo");
    runFile(lines({"IF " + dir.file("folder.koo") + " x.mes", "00T", "00T", "30"}));
    readJob();
    expectMessages({1015, 207});
    EXPECT_EQ(points.count(), 0);
}

// Reading the process's own memory at offset 0 fails on every read: the
// reader reports the first failure and takes the second as the end of the
// file instead of looping.
TEST_F(InputReaderTest, RunFileThatKeepsFailingEnds) {
    units::OpenSpec spec;
    spec.path = "/proc/self/mem";
    spec.status = units::OpenStatus::Old;
    spec.action = units::Action::Read;
    ASSERT_EQ(units::open(unitNumbers().runFile, spec), 0);
    std::string record;
    // Proves that the unit opens but cannot be read, without which the test would show nothing.
    // readJob() then meets failures of its own, giving 999 for the first and 970 for the end of
    // the file.
    ASSERT_EQ(units::readRecord(unitNumbers().runFile, record), units::ReadResult::Error);
    readJob();
    expectMessages({999, 970});
}

TEST_F(CoordinateFileTest, MessageContextIsTheRecord) {
    jobWithFile(lines({"$$PK", planeRecord("P1", "", "26000X0.00", "1")}));
    const std::vector<std::string> ml = messageLines();
    ASSERT_EQ(ml.size(), 1u);
    // Kind 12: the record's key (A14), then columns 15-118 without their
    // trailing blanks.
    const std::string record = planeRecord("P1", "", "26000X0.00", "1");
    // The key and the columns after it join up to the whole record again, so the expected context
    // is simply the record without its trailing blanks.
    EXPECT_EQ(ml[0], " &****  999  ***** " + std::string(trimRight(record)));
}

}  // namespace
}  // namespace zelo::test
