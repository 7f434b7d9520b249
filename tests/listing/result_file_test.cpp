// The result file: card images, the plane and geographic records with
// their patches and flag columns, and the round trip of a job's result
// file through the coordinate-file reader.
#include "listing/result_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/control_parameters.h"
#include "input/coordinate_file.h"
#include "input/parameter_counts.h"
#include "listing/final_results.h"
#include "listing/listing_fixture.h"

namespace zelo::test {
namespace {

// Checks written text column by column: a test fills row 2 of the inherited point table, calls one
// formatter and compares the whole string, while the round-trip tests let WRRESUL write a file and
// load it again as the input of a second job. Column numbers in the expected strings count from 1,
// and plane lengths are stored in 0.1 mm but printed in metres, so 10001234 becomes 1000.1234.
// Case loops share one fixture object, so a case must set every value that could differ from the
// case before it.
class ResultFileTest : public ListingTest {};

// The value ends in column 36, because right() aligns text to the given last column.
std::string obs(std::string_view type, std::string_view target, std::string_view value = "1.0") {
    return record(type, target, {right(36, value)});
}

// ---- card images ----

struct CardCase {
    // Shown through SCOPED_TRACE, so that a failure inside the loop tells which case it belongs
    // to.
    const char* name;
    const char* key;
    double y, x, h;  // 0.1 mm
    // Undulation is in metres and printed in 0.1 mm (0.5 gives 5000); eta and xi are printed in
    // tenths (2.3 gives 23).
    float undulation, eta, xi;
    const char* code;
    int card;
    std::string expected;
};

// The name field has eight columns: six characters of the name plus two of the epoch (key columns
// 11 on), or eight of the name if the epoch is blank. An undulation that prints as 0 takes four
// columns and leaves eight for the code; any other value here takes six and cuts the code to six.
// Y and X round to nearest (-2.6 gives -3), but undulation and xi behave like adding 0.5 and
// dropping the fraction: -1.49 steps give 0, -1.6 give -1, and xi -0.8 gives -7. A height of 13
// digits fills its eleven columns with asterisks.
const std::vector<CardCase> kCardCases{
    {"EpochCharactersReplaceTheNameEnd", "ABCDEF1234AB  ", 26001234567.0, 12004567891.0, 5123456.0, 0.5f, 2.3f,
     -0.8f, "CODE1234", 20,
     at({{1, "20ABCDEFAB26001234567.12004567891.    5123456  5000CODE12"}, {71, "   23   -7"}})},
    {"BlankEpochKeepsTheName", "ABCDEF1234", 1.4, -2.6, -0.4, 0.0f, 0.0f, 0.0f, "", 21,
     at({{1, "21ABCDEF12          1.         -3.          0   0"}, {71, "    0    0"}})},
    {"UndulationJustAboveMinusHalf", "P", 0.0, 0.0, 0.0, -0.000149f, 0.0f, 0.0f, "ABCDEFGH", 21,
     at({{1, "21P                 0.          0.          0   0ABCDEFGH"}, {71, "    0    0"}})},
    {"UndulationAtMinusHalfStep", "P", 0.0, 0.0, 0.0, -0.00016f, 0.0f, 0.0f, "ABCDEFGH", 21,
     at({{1, "21P                 0.          0.          0    -1ABCDEF"}, {71, "    0    0"}})},
    {"HeightBeyondElevenColumns", "P", 0.0, 0.0, 1.0e12, 0.0f, 0.0f, 0.0f, "", 21,
     at({{1, "21P                 0.          0.***********   0"}, {71, "    0    0"}})},
};

TEST_F(ResultFileTest, CardImages) {
    for (const CardCase& c : kCardCases) {
        SCOPED_TRACE(c.name);
        // Every field that reaches the card is set again for each case, so nothing carries over
        // from the previous one.
        points.setKey(2, Text<14>(c.key));
        points.y[2] = c.y;
        points.x[2] = c.x;
        points.H[2] = c.h;
        points.undulation[2] = c.undulation;
        points.eta[2] = c.eta;
        points.xi[2] = c.xi;
        points.pointCode[2] = c.code;
        EXPECT_EQ(resultCardImage(c.card, points, 2), c.expected);
    }
}

// ---- plane records ----

// A coordinate-file record that already holds flags in 123-126.
const std::string kOwn = at({{1, "A1"}, {23, "99"}, {33, "    1000.000    2000.000"}, {61, "   400.000"},
                             {123, "xyzw"}, {141, "OLD TEXT"}});

// The numbers from k to progVersion go into ResultPointState in this same order, so a reordering
// must be made in both places.
struct PlaneCase {
    const char* name;
    int pointClass;
    // k is the position in list A (new points) and m the one in list B (new heights), counted from
    // 1; 0 means that the point is not in the list. The same position selects the tolerance flags.
    int k, m;              // positions of the point
    int listA, listB;      // list lengths
    // Numbers of unknowns, compared with the list lengths: with listA 2 and nPts 1 the position
    // flags come out blank, while the height flags are still written.
    int nPts, nH;
    int progVersion;
    std::string expected;  // without trailing blanks
};

// Expected record of a point that is new in both lists: coordinates and height gain a fourth
// decimal from the stored values, and the text replaces OLD TEXT.
std::string adjusted(std::string_view classDigits, std::string_view flags) {
    return at({{1, "A1"}, {23, classDigits}, {33, "   1000.1234   2000.5678"}, {61, "  400.0567"}, {123, flags},
               {141, "NEW TEXT"}});
}

// The class digits are written in reverse order: class 23 gives "32", class 62 gives "26". Columns
// 123 to 126 hold position reliability, height reliability, position accuracy and height accuracy,
// so position and height alternate. That is why category 6 turns "xyzw" into "x0z1": columns 123
// and 125 stay, 124 and 126 are set. A point in neither list keeps its coordinates and height, but
// its class and text are still patched.
const std::vector<PlaneCase> kPlaneCases{
    // Class 23: level 3, category 2; every tolerance of (2, 3) is given.
    {"ClassifiedNewPointAndHeight", 23, 1, 1, 1, 1, 1, 1, 4, adjusted("32", "1001")},
    {"ListALongerThanUnknowns", 23, 1, 1, 2, 1, 1, 1, 4, adjusted("32", " 0 1")},
    {"ClassZeroBlanksTheFlags", 0, 1, 1, 1, 1, 1, 1, 4, adjusted("99", "    ")},
    // Category 6, level 2: no position flags (kept), height flags set.
    {"CategorySixKeepsPositionColumns", 62, 1, 1, 1, 1, 1, 1, 4, adjusted("26", "x0z1")},
    // Category 4, level 1: no tolerance at all: the record keeps its columns.
    {"NoToleranceKeepsTheColumns", 41, 1, 1, 1, 1, 1, 1, 4, adjusted("14", "xyzw")},
    // Level 0 names no tolerance element.
    {"LevelZeroNamesNoTolerance", 20, 1, 1, 1, 1, 1, 1, 4, adjusted("02", "xyzw")},
    {"NotNewWithShortListsBlanks", 23, 0, 0, 1, 1, 2, 2, 4,
     at({{1, "A1"}, {23, "32"}, {33, "    1000.000    2000.000"}, {61, "   400.000"}, {123, "    "},
         {141, "NEW TEXT"}})},
    {"NotNewWithFullListsKeeps", 23, 0, 0, 1, 1, 1, 1, 4,
     at({{1, "A1"}, {23, "32"}, {33, "    1000.000    2000.000"}, {61, "   400.000"}, {123, "xyzw"},
         {141, "NEW TEXT"}})},
    // Mode 1: built from the stored values, still patched.
    {"ModeOneFromStoredValues", 23, 1, 1, 1, 1, 1, 1, 1,
     at({{1, "A1"}, {23, "32"}, {33, "   1000.1234   2000.5678"}, {61, "  400.0567"}, {77, "  1.2500"},
         {91, "   0.5  -0.5"}, {123, "1001"}, {141, "NEW TEXT"}})},
};

TEST_F(ResultFileTest, PlaneRecordPatchesAndFlags) {
    points.setCount(2);
    points.setKey(2, Text<14>("A1"));
    points.y[2] = 10001234.0;
    points.x[2] = 20005678.0;
    points.H[2] = 4000567.0;
    points.undulation[2] = 1.25f;
    points.eta[2] = 0.5f;
    points.xi[2] = -0.5f;
    points.text[2] = "NEW TEXT";
    // Position 1 of each list: reliability kept, accuracy exceeded.
    flags.planReliability[1] = ToleranceFlag::Kept;
    // Kept prints as 1 and Exceeded as 0. With the four values set here the columns read "1001";
    // mixing the two states lets a swap of neighbouring columns show up in the cases that write
    // only part of the flags.
    flags.planAccuracy[1] = ToleranceFlag::Exceeded;
    flags.altiReliability[1] = ToleranceFlag::Exceeded;
    flags.altiAccuracy[1] = ToleranceFlag::Kept;
    for (const PlaneCase& c : kPlaneCases) {
        SCOPED_TRACE(c.name);
        points.pointClass[2] = c.pointClass;
        ResultPointState s{c.k, c.m, c.listA, c.listB, c.nPts, c.nH, c.progVersion};
        EXPECT_EQ(resultPlaneRecord(points, 2, &kOwn, s, flags), c.expected);
    }
    // A point that was not classified: blank flag columns.
    points.pointClass[2] = 23;
    // Cleared flags overwrite "xyzw" with blanks. This differs from a class without tolerances,
    // where the old columns survive.
    flags.clear();
    EXPECT_EQ(resultPlaneRecord(points, 2, &kOwn, ResultPointState{1, 1, 1, 1, 1, 1, 4}, flags),
              adjusted("32", "    "));
}

TEST_F(ResultFileTest, StandAlonePlaneRecord) {
    // The epoch starts in column 11 of the key, and the whole key is written from column 1.
    points.setKey(2, Text<14>("K1        E1"));
    points.y[2] = 10001234.0;
    points.x[2] = -20005678.0;
    points.H[2] = 4000567.0;
    points.undulation[2] = 1.25f;
    points.eta[2] = 12.5f;
    // -0.25 is exact in binary, so one decimal is a true tie, and the expected text is -0.2, not
    // -0.3.
    points.xi[2] = -0.25f;
    const std::string base = at({{1, "K1        E1"}, {33, "   1000.1234  -2000.5678"}, {61, "  400.0567"},
                                 {75, "    1.2500        12.5  -0.2"}});
    // A null record pointer makes the formatter build the line from the stored values alone. With
    // no text set, the line ends after the last number.
    EXPECT_EQ(resultPlaneRecord(points, 2, nullptr, ResultPointState{}, flags), base);
    points.text[2] = "SOME TEXT";
    EXPECT_EQ(resultPlaneRecord(points, 2, nullptr, ResultPointState{}, flags),
              at({{1, base}, {141, "SOME TEXT"}}));
    // The class the reader gives by default stays unwritten; another one is
    // written where the reader takes it.
    points.pointClass[2] = 23;
    ResultPointState s;
    s.defaultClass = 23;
    EXPECT_EQ(resultPlaneRecord(points, 2, nullptr, s, flags), at({{1, base}, {141, "SOME TEXT"}}));
    s.defaultClass = 0;
    // Later entries of at() overlay earlier ones, so "32" lands inside the blanks of base.
    EXPECT_EQ(resultPlaneRecord(points, 2, nullptr, s, flags), at({{1, base}, {23, "32"}, {141, "SOME TEXT"}}));
}

TEST_F(ResultFileTest, GeographicRecords) {
    points.setKey(2, Text<14>("G1"));
    points.y[2] = -0.5;  // -28 38 52.403128548...
    // Thirty minutes and 0.25 seconds, turned into radians. The expected text shows 0.250005
    // because printed seconds come out 5e-6 larger in magnitude than the exact value. Degrees are
    // zero here, so only the "-0" can carry the sign.
    points.x[2] = -(30.0 * 60.0 + 0.25) / 206264.80624709636;  // -0 30 0.250005
    points.H[2] = 4000567.0;
    points.text[2] = "T";
    // The X in column 140 lies outside the patched columns and must survive in both comparisons.
    const std::string own = at({{1, "G1"}, {33, "   10  0  0.000000    20  0  0.000000"}, {73, "  100.0000"},
                                {89, "  1.0000"}, {140, "X"}});
    std::string expected = own;
    // Geographic records are padded to 164 columns, whereas the plane records are compared without
    // trailing blanks.
    expected.resize(164, ' ');
    // The point is in neither list, so its own record comes back unchanged apart from the padding;
    // even the stored text "T" is not written.
    EXPECT_EQ(resultGeographicRecord(points, 2, &own, ResultPointState{0, 0, 1, 1, 1, 1, 4}), expected);
    // The replacement is as long as the 40 columns it covers (33 to 72), so everything after it
    // stays in place. Its four closing blanks are part of the patch.
    expected.replace(32, 40, "  -28 38 52.403129   -0 30  0.250005    ");
    expected.replace(72, 14, "  400.0567    ");
    // The undulation stays at the record's own 1.0000, since a new point has only its coordinates
    // and height patched.
    EXPECT_EQ(resultGeographicRecord(points, 2, &own, ResultPointState{1, 1, 1, 1, 1, 1, 4}), expected);
    // Without a record of its own: the reader's columns from the stored values.
    std::string alone = at({{1, "G1"}, {33, "  -28 38 52.403129   -0 30  0.250005"}, {73, "  400.0567"},
                            {89, "  0.0000"}, {103, "  0.00  0.00"}, {141, "T"}});
    alone.resize(164, ' ');
    EXPECT_EQ(resultGeographicRecord(points, 2, nullptr, ResultPointState{1, 1, 1, 1, 1, 1, 4}), alone);
}

// ---- round trips ----

class ResultRoundTripTest : public ResultFileTest {
protected:
    // Row 1 supplies the coordinate pair after the tables. It is the ORIGIN row in the plane job,
    // but the ordinary point G1 in the geographic one.
    FinalResultsInputs inputs(const ReaderTables& job, const AdjustmentTables& adjustment) {
        return FinalResultsInputs{job, adjustment, points.y[1], points.x[1], 0.0f, 0, Text<4>(), Text<8>(),
                                  Text<8>("CODE"), runFileNames().coordinateFile, runFileNames().measurementFile,
                                  &flags, nullptr};
    }
    // Reads the result file as the coordinate file of a new job.
    void readBack(const std::vector<std::string>& cards) {
        // The result unit is closed first, so that the reader opens a finished file.
        units::close(unitNumbers().result);
        const std::string res = dir.file("job.res");
        prepare();
        // The result file takes the place of the coordinate file, while the measurement file is
        // still the one of the first job.
        std::vector<std::string> all{"IF " + res + " " + dir.file("points.mes"), "00T", "00T"};
        all.insert(all.end(), cards.begin(), cards.end());
        all.push_back("30");
        runFile(lines(all));
        readJob();
    }
};

TEST_F(ResultRoundTripTest, PlaneJobWithCommentsCardPointsAndEpochCopies) {
    // A1 and B1 get an E1 copy and C1 does not; the record without a key yields no row. Columns 23
    // and 24 hold the reversed class, so "32" is read as class 23.
    writeJob({planeRecord("A1", "32", "1000.000", "2000.000", "400.000", "", "", "", "TEXT OF A1"),
              "; a comment",
              planeRecord("", "", "1.0", "2.0"),  // a record without a key
              planeRecord("B1", "14", "1100.000", "2100.000", "410.000", "", "", "", "TEXT OF B1"),
              planeRecord("C1", "", "1200.000", "2200.000", "420.000", "", "", "", "TEXT OF C1")},
             {card("21K1", {right(21, "30000000"), right(33, "40000000"), right(45, "5000000")})},
             {"25E1", "30A1", "94"}, {record("EP", "E1"), record("ST", "A1"), obs("RI", "B1")});
    readAll();
    // Rows: origin, K1 (card), A1, A1 E1 (copy), B1, B1 E1 (copy), C1.
    ASSERT_EQ(allKeys(), (std::vector<std::string>{"ORIGIN", "K1", "A1", "A1        E1", "B1", "B1        E1",
                                                   "C1"}));
    const int a1 = row("A1"), b1e = row("B1        E1"), c1 = row("C1");
    // List entries are row numbers and start at index 1. The lengths must match the unknown counts
    // set below (2 and 1), because the flag columns depend on that comparison.
    lists.listA[1] = a1;
    lists.listA[2] = b1e;
    lists.listALength = 2;
    lists.listB[1] = c1;
    lists.listBLength = 1;
    parameterCounts().pointCount = 2;
    controlParameters().HeightUnknownCount = 1;
    controlParameters().ResultFileSwitch = 2;
    controlParameters().ReliabilityMode = 0;
    // The adjustment moved the new points.
    points.y[static_cast<std::size_t>(a1)] += 1234.0;
    points.x[static_cast<std::size_t>(a1)] -= 567.0;
    points.y[static_cast<std::size_t>(b1e)] += 11.0;
    points.H[static_cast<std::size_t>(c1)] += 89.0;
    std::vector<std::string> keys, texts;
    std::vector<double> y, x, h;
    std::vector<int> classes;
    // The values are saved before readBack() loads the tables anew. Row 1, the origin, is left
    // out.
    for (int r = 2; r <= points.count(); ++r) {
        const auto i = static_cast<std::size_t>(r);
        keys.push_back(keyOf(r));
        texts.push_back(points.text[i].trimmedStr());
        y.push_back(points.y[i]);
        x.push_back(points.x[i]);
        // Heights are compared with the origin height added, so the check does not depend on both
        // jobs using the same reference height.
        h.push_back(points.H[i] + points.OriginHeight);
        classes.push_back(points.pointClass[i]);
    }
    const ReaderTables job = readerTables();
    const AdjustmentTables adjustment = adjustmentTables();
    WRRESUL(inputs(job, adjustment));
    const std::vector<std::string> res = resultLines();
    ASSERT_FALSE(res.empty());
    EXPECT_EQ(res[0], "$$PK");
    // Card and copied rows have no record of their own; the copy of the
    // classified A1 carries its class.
    EXPECT_EQ(res[3].substr(0, 24), at({{1, "A1        E1"}, {23, "32"}}));

    // No cards are passed, so K1 and the two E1 copies can come only from the result file.
    readBack({});
    ASSERT_EQ(allKeys(), (std::vector<std::string>{"ORIGIN", "K1", "A1", "A1        E1", "B1", "B1        E1",
                                                   "C1"}));
    for (std::size_t j = 0; j < keys.size(); ++j) {
        SCOPED_TRACE(keys[j]);
        // The saved vectors start at row 2, hence the offset.
        const auto i = j + 2;
        EXPECT_EQ(keyOf(static_cast<int>(i)), keys[j]);
        EXPECT_EQ(points.text[i].trimmedStr(), texts[j]);
        // The file holds metres with four decimals, which is 0.1 mm, so rounding may move a value
        // by at most half a unit.
        EXPECT_NEAR(points.y[i], y[j], 0.5);
        EXPECT_NEAR(points.x[i], x[j], 0.5);
        EXPECT_NEAR(points.H[i] + points.OriginHeight, h[j], 0.5);
        EXPECT_EQ(points.pointClass[i], classes[j]);
    }
}

TEST_F(ResultRoundTripTest, GeographicJobKeepsTheSignBelowOneDegree) {
    const std::vector<std::string> cards{card("17ELLIPSOI", {right(17, "1")})};
    // Both angles of G2 are below one degree and negative, -0 30 0 and -0 0 12.5, so their sign
    // exists only in the "-0" of the degrees.
    const std::string koo = file("points.koo", lines({"$$EL",
                                                     geographicRecord("G1", "7", "26", "22.5", "46", "57", "8.66",
                                                                      "500.0", "0.5", "1.5", "-2.5"),
                                                     "; comment",
                                                     geographicRecord("G2", "-0", "30", "0", "-0", "0", "12.5",
                                                                      "400.0")}));
    std::vector<std::string> all{"IF " + koo + " " + dir.file("points.mes"), "00T", "00T"};
    all.insert(all.end(), cards.begin(), cards.end());
    all.push_back("30");
    runFile(lines(all));
    readJob();
    ASSERT_EQ(points.count(), 2);
    // The signs are checked right after the first read, so that a loss there is not mistaken for
    // one in writing.
    ASSERT_LT(points.y[2], 0.0);
    ASSERT_LT(points.x[2], 0.0);
    // G2 is a new point and a new height point; the adjustment moved it.
    lists.listA[1] = 2;
    lists.listALength = 1;
    lists.listB[1] = 2;
    lists.listBLength = 1;
    parameterCounts().pointCount = 1;
    controlParameters().HeightUnknownCount = 1;
    controlParameters().ResultFileSwitch = 2;
    controlParameters().ReliabilityMode = 0;
    // A shift of 1e-8 radians is about 0.002 seconds, far above the tolerance used below, so an
    // unpatched coordinate would be noticed. Both angles stay negative.
    points.y[2] += 1e-8;
    points.x[2] -= 2e-8;
    points.H[2] += 1234.0;
    const double y1 = points.y[1], x1 = points.x[1], y2 = points.y[2], x2 = points.x[2];
    const double h2 = points.H[2];
    const ReaderTables job = readerTables();
    const AdjustmentTables adjustment = adjustmentTables();
    WRRESUL(inputs(job, adjustment));
    const std::vector<std::string> res = resultLines();
    // The "$$EL" block only: no plane header or records for radians.
    ASSERT_EQ(res.size(), 3U);
    // The three lines are this header and one record for each point; the comment from the input
    // file is not carried over.
    EXPECT_EQ(res[0], "$$EL");
    EXPECT_EQ(res[1].size(), 164U);

    // The ellipsoid card is given again, because the second job gets its cards only from this
    // argument.
    readBack(cards);
    ASSERT_EQ(allKeys(), (std::vector<std::string>{"G1", "G2"}));
    // Covers the 5e-6 seconds added in printing plus half of the sixth decimal, 5.5e-6 in all,
    // converted to radians.
    const double tolerance = 6e-6 / 206264.80624709636;
    EXPECT_NEAR(points.y[1], y1, tolerance);
    EXPECT_NEAR(points.x[1], x1, tolerance);
    EXPECT_NEAR(points.y[2], y2, tolerance);
    EXPECT_NEAR(points.x[2], x2, tolerance);
    EXPECT_NEAR(points.H[2], h2, 0.5);
    // G1 is in neither list, so these values show that its own record passed through the result
    // file intact.
    EXPECT_FLOAT_EQ(points.undulation[1], 0.5f);
    EXPECT_FLOAT_EQ(points.xi[1], -2.5f);
}

}  // namespace
}  // namespace zelo::test
