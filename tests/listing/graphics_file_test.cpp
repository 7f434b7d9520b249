// The planimetric records of the network-graphics file: point records with
// and without text, pair midpoints and their shown keys, the observed
// lines, the total corrections, the absolute and relative ellipses and the
// relative rectangles, and the point names of the records. Expected records
// are built column by column from the record layouts.
#include "listing/graphics_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "listing/listing_fixture.h"

namespace zelo::test {
namespace {

// One call of IPLNAME: the flag and input name, the 14 characters already in the output, and those
// expected afterwards. The prefilled output shows whether a short name clears old characters and
// whether the call leaves the field alone.
struct NameCase {
    int flag;
    std::string_view in;
    std::string_view before;  // nameOut before the call
    std::string_view out;     // all 14 characters of nameOut after it
};

// Flag 0 copies up to 14 characters, so a 16-character name loses its last two. Flag 1 stops at 13
// and blanks the fourteenth. Flags 2 and -1 change nothing, which is why those cases start from a
// readable old name.
TEST(Iplname, CopiesWholeCutsToThirteenOrLeavesTheName) {
    const NameCase cases[] = {
        {0, "P1", "XXXXXXXXXXXXXX", "P1            "},
        {0, "ABCDEFGHIJKLMN", "", "ABCDEFGHIJKLMN"},
        {0, "ABCDEFGHIJKLMNOP", "", "ABCDEFGHIJKLMN"},
        {1, "ABCDEFGHIJKLMN", "XXXXXXXXXXXXXX", "ABCDEFGHIJKLM "},
        {1, "P1", "XXXXXXXXXXXXXX", "P1            "},
        {1, "ABCDEFGHIJKLMNOP", "", "ABCDEFGHIJKLM "},
        {2, "P1", "KEEP ME       ", "KEEP ME       "},
        {-1, "P1", "KEEP ME       ", "KEEP ME       "},
    };
    for (const NameCase& c : cases) {
        // Built anew for each case, so one case's result cannot leak into the next. An empty
        // `before` gives an output with no old name in it.
        Text<14> out(c.before);
        IPLNAME(c.flag, c.in, out);
        EXPECT_EQ(std::string(out.view()), std::string(c.out)) << "flag " << c.flag << " name " << c.in;
    }
}

// A text right-aligned in the field first..last, as a column part.
std::pair<int, std::string_view> field(int last, std::string_view text) {
    // The first column follows from the last: "600944.5120" has 11 characters, so field(41, ...)
    // starts it at 41 - 11 + 1 = 31. The pair holds a view, so the text must outlive its use.
    return {last - static_cast<int>(text.size()) + 1, text};
}
// A line of exactly n characters: the parts at their columns, blanks elsewhere.
std::string record(std::initializer_list<std::pair<int, std::string_view>> parts, std::size_t n) {
    std::string s = columnsLine(parts);
    // Trailing blanks count in the comparisons, so n is the exact record length. The resize would
    // also cut parts reaching past n; choose n no smaller than the last used column.
    s.resize(n, ' ');
    return s;
}
// The word starts in column 57 after 56 blanks. section() recognises keyword lines by this same
// layout.
std::string keyword(std::string_view word) { return std::string(56, ' ') + std::string(word); }

// Fixture for the planimetric records: helpers fill the parallel tables row by row,
// graphicsLines() runs WRIPL on them and reads the file back, and section() and beforeKeywords()
// cut the result into parts. Fill the tables before calling graphicsLines().
class GraphicsFileTest : public GraphicsUnitTest {
protected:
    std::vector<std::string> graphicsLines() {
        const ReaderTables job = readerTables();
        const AdjustmentTables adjustment = adjustmentTables();
        // WRIPL also writes into the tables: an uncontrolled rectangle effect is replaced there,
        // so tests may inspect relativePairs after this call.
        WRIPL(job, adjustment);
        return graphicsFileLines();
    }
    // The lines between the keyword `from` and the next keyword (or the end).
    static std::vector<std::string> section(const std::vector<std::string>& lines, std::string_view from) {
        std::vector<std::string> out;
        bool in = false;
        for (const std::string& l : lines) {
            // Data records have a key or row number within the first 56 columns, so 56 leading
            // blanks followed by more text mark a keyword.
            const bool isKeyword = l.size() > 56 && l.compare(0, 56, std::string(56, ' ')) == 0;
            if (isKeyword) {
                // Stops at the keyword after the wanted one, so just the first section of that
                // name is returned. A missing keyword and an empty section both give an empty
                // result; a test that must tell them apart has to look for the keyword itself.
                if (in) break;
                in = l.substr(56) == from;
                continue;
            }
            if (in) out.push_back(l);
        }
        return out;
    }
    // Returns the point records followed by the pair midpoints, since MESSUNGEN is the first
    // keyword of the file.
    static std::vector<std::string> beforeKeywords(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& l : lines) {
            if (l == keyword("MESSUNGEN")) break;
            out.push_back(l);
        }
        return out;
    }

    // A new point of list A at list position k with unknowns.
    void newPoint(int row) {
        toListA(row);
        // The count of points with unknowns has to grow with list A, so it is set again after each
        // addition.
        parameterCounts().pointCount = lists.listALength;
    }
    int station(std::string_view type, int stationPoint) {
        const int s = stations.addRow();
        stations.typeCode[s] = Text<2>(type);
        stations.stationPoint[s] = stationPoint;
        // A set owns the observation rows after the previous set's end up to its own. Copying the
        // previous end makes the new set empty until observe() adds a row.
        stations.rangeEnd[s] = stations.rangeEnd[s - 1];
        return s;
    }
    int observe(int s, int target, float sigma) {
        const int i = observations.addRow();
        observations.target[i] = target;
        observations.accuracy[i] = sigma;
        // Rows must be added to the newest set. Extending an earlier one would stretch its range
        // over the rows of the sets after it.
        stations.rangeEnd[s] = i;
        return i;
    }
    // Adds a pair and its ellipse under the same index. Flag 'T' marks a pair that could not be
    // computed; it gets no midpoint.
    void ellipsePair(int first, int second, float a, float b, float azimuth, char flag = 'F') {
        ASSERT_TRUE(pairs.plan1.append(PointPair{first, second}));
        RelativeEllipseTable& t = relativePairs.ellipses;
        // The count after the append is the new pair's index, so the first pair is row 1. The
        // table must be reserved up to that row before the columns are written.
        const int i = pairs.plan1.count;
        t.reserve(i);
        t.meanErrorA[i] = a;
        t.meanErrorB[i] = b;
        t.azimuthA[i] = azimuth;
        t.flag[i] = flag;
    }
    // The rectangle counterpart of ellipsePair, with pair list and table again sharing one index.
    // The sign of nrA and nrB matters: a negative number marks the effect na or nb as
    // uncontrolled.
    void rectanglePair(int first, int second, float na, float nb, float azimuth, int nrA, int nrB,
                       char flag = 'F') {
        ASSERT_TRUE(pairs.plan2.append(PointPair{first, second}));
        RelativeRectangleTable& t = relativePairs.rectangles;
        const int i = pairs.plan2.count;
        t.reserve(i);
        t.na[i] = na;
        t.nb[i] = nb;
        t.azimuthA[i] = azimuth;
        t.nrA[i] = nrA;
        t.nrB[i] = nrB;
        t.flag[i] = flag;
    }
};

// Row 1 is the origin, so the two added points are rows 2 and 3. Column 1 shows 1 for the point in
// list A and 0 for the other. Without text the record ends at column 68, right after the
// observation count.
TEST_F(GraphicsFileTest, PointRecordsEndAfterTheCountOrCarryTheText) {
    const int a = addPoint("GURTEN", 600944.512, 196412.268, 0.0);
    const int b = addPoint("ABCDEFGHIJKLMN", -1234.5678, 0.0001, 0.0);
    points.text[a] = Text<24>("Triangulation point 2");
    points.positionObsCount[a] = 13;
    // Four digits do not fit columns 66 to 68, so three asterisks are expected instead of a cut
    // number.
    points.positionObsCount[b] = 1000;  // too wide for I3
    newPoint(b);
    const std::vector<std::string> lines = graphicsLines();
    const std::vector<std::string> expected = {
        columnsLine({{1, "0"}, {2, "GURTEN"}, field(27, "2"), field(41, "600944.5120"), field(55, "196412.2680"),
                     field(68, "13"), {81, "Triangulation point 2"}}),
        record({{1, "1"}, {2, "ABCDEFGHIJKLMN"}, field(27, "3"), field(41, "-1234.5678"), field(55, "0.0001"),
                {66, "***"}},
               68),
    };
    EXPECT_EQ(beforeKeywords(lines), expected);
    // The text starts in column 81 and has 21 characters: 80 + 21 = 101. The remaining three
    // blanks of the 24-character field are not written.
    EXPECT_EQ(lines[0].size(), 101u);  // the text without trailing blanks
}

TEST_F(GraphicsFileTest, ListAEmptyWritesEveryKeywordWithoutRecords) {
    addPoint("F1", 100.0, 200.0, 0.0);
    // With a valid m0 the empty ELLIPSEN section cannot be put down to a missing m0; it is empty
    // because there are no new points and no pairs.
    results.m0PlanValid = true;
    results.m0Plan = 1.0f;
    const std::vector<std::string> lines = graphicsLines();
    const std::vector<std::string> expected = {
        record({{1, "0"}, {2, "F1"}, field(27, "2"), field(41, "100.0000"), field(55, "200.0000"), field(68, "0")},
               68),
        keyword("MESSUNGEN"), keyword("VERSCHIEBUNGEN"), keyword("ELLIPSEN"), keyword("ZUVERLAESSIGKEIT")};
    EXPECT_EQ(lines, expected);
}

// The shown key is first x 10000 + second. For 999 and 15000 that is 9990000 + 15000 = 10005000,
// eight digits: too wide for the midpoint's seven columns but not for the ellipse's eight. Keys of
// nine digits become asterisks in both.
TEST_F(GraphicsFileTest, ShownPairKeysFitTheirFieldsOrBecomeAsterisks) {
    points.setCount(15000);
    for (int r = 2; r <= 15000; ++r) {
        points.setKey(r, Text<14>("P" + std::to_string(r)));
        points.y[r] = 10000.0 * r;  // r metres
        points.x[r] = 20000.0 * r;
    }
    struct KeyCase {
        int first, second;
        std::string_view i7, i8;
    };
    const KeyCase cases[] = {
        {999, 9999, "9999999", " 9999999"},  {1000, 9999, "*******", "10009999"},
        {9999, 9999, "*******", "99999999"}, {10000, 9999, "*******", "********"},
        {999, 15000, "*******", "10005000"}, {10000, 15000, "*******", "********"},
    };
    for (const KeyCase& c : cases) ellipsePair(c.first, c.second, 1.5f, 0.5f, 12.25f);
    // Row 2 in list A yields one point ellipse, which comes before the pair ellipses and is
    // removed below.
    newPoint(2);
    results.m0PlanValid = true;
    results.m0Plan = 1.0f;
    const std::vector<std::string> lines = graphicsLines();
    std::vector<std::string> midpoints, ellipses;
    for (const KeyCase& c : cases) {
        // Point r lies at y = r and x = 2r metres, so the midpoint is at y = (first + second) / 2
        // and x = first + second. For 1000 and 9999 the integer half is 5499 and the odd sum adds
        // ".5000".
        const std::string y = std::to_string((c.first + c.second) / 2) + (((c.first + c.second) % 2) ? ".5000" : ".0000");
        const std::string x = std::to_string(c.first + c.second) + ".0000";
        const std::string k1 = "P" + std::to_string(c.first), k2 = "P" + std::to_string(c.second);
        midpoints.push_back(record({{1, "3"}, field(27, c.i7), field(41, y), field(55, x), {56, k1}, {70, k2}}, 83));
        ellipses.push_back(record({field(10, c.i8), field(20, "1.5"), field(30, "0.5"), field(40, "12.2500"),
                                   {49, k1}, {63, k2}, field(78, "4")},
                                  78));
    }
    std::vector<std::string> before = beforeKeywords(lines);
    ASSERT_GE(before.size(), midpoints.size());
    // Drops the point records and keeps as many lines from the end as there are midpoints. The
    // size check above keeps the iterator arithmetic within the vector.
    before.erase(before.begin(), before.end() - static_cast<std::ptrdiff_t>(midpoints.size()));
    EXPECT_EQ(before, midpoints);
    std::vector<std::string> ellipseSection = section(lines, "ELLIPSEN");
    ASSERT_EQ(ellipseSection.size(), 1 + ellipses.size());
    ellipseSection.erase(ellipseSection.begin());  // the point ellipse
    EXPECT_EQ(ellipseSection, ellipses);
}

// A pair is a duplicate when both its rows match in the same order, not when the shown key
// matches: 1 x 10000 + 15000 and 2 x 10000 + 5000 both show 25000, yet both midpoints must appear.
// Ellipse pairs come first, then the rectangle pairs not already listed.
TEST_F(GraphicsFileTest, MidpointsOfBothListsOnceEachWithoutUncomputedPairs) {
    points.setCount(15000);
    for (int r = 2; r <= 15000; ++r) points.setKey(r, Text<14>("Q" + std::to_string(r)));
    points.y[2] = 10000.0;
    points.x[2] = 30000.0;
    points.y[3] = 20000.0;
    points.x[3] = 50000.0;
    ellipsePair(1, 15000, 1.0f, 1.0f, 0.0f);    // shown key 25000
    ellipsePair(2, 3, 1.0f, 1.0f, 0.0f);        // also a rectangle pair
    ellipsePair(4, 5, 1.0f, 1.0f, 0.0f, 'T');   // not computable
    rectanglePair(2, 5000, 1.0f, 1.0f, 0.0f, 1, 1);  // shown key 25000 too
    rectanglePair(2, 3, 1.0f, 1.0f, 0.0f, 1, 1);     // in the ellipse list
    rectanglePair(3, 2, 1.0f, 1.0f, 0.0f, 1, 1);     // the reversed pair is another pair
    rectanglePair(6, 7, 1.0f, 1.0f, 0.0f, 1, 1, 'T');
    // Appended directly instead of through rectanglePair(), so no table row is reserved for this
    // fifth pair. It must yield no midpoint.
    ASSERT_TRUE(pairs.plan2.append(PointPair{8, 9}));  // beyond the rectangle table's rows
    std::vector<std::string> before = beforeKeywords(graphicsLines());
    // Rows 2 to 15000 give 14999 records; row 1, the origin, gets none.
    before.erase(before.begin(), before.begin() + 14999);  // the point records
    const std::vector<std::string> expected = {
        record({{1, "3"}, field(27, "25000"), field(41, "300000.0000"), field(55, "100000.0000"), {56, "ORIGIN"},
                {70, "Q15000"}},
               83),
        record({{1, "3"}, field(27, "20003"), field(41, "1.5000"), field(55, "4.0000"), {56, "Q2"}, {70, "Q3"}}, 83),
        record({{1, "3"}, field(27, "25000"), field(41, "0.5000"), field(55, "1.5000"), {56, "Q2"}, {70, "Q5000"}},
               83),
        record({{1, "3"}, field(27, "30002"), field(41, "1.5000"), field(55, "4.0000"), {56, "Q3"}, {70, "Q2"}}, 83),
    };
    EXPECT_EQ(before, expected);
}

// Uses the last permitted row as a valid point, and rows 0 and n + 1 as references that must be
// skipped without disturbing the other records.
TEST_F(GraphicsFileTest, AFullPointTableAndRowsOutsideItWriteOnlyWhatTheTablesHold) {
    const int n = capacityLimits().MaxPoints;
    points.setCount(n);
    for (int r = 2; r <= n; ++r) points.setKey(r, Text<14>("R" + std::to_string(r)));
    newPoint(n);
    // A set whose station was not found, a target row 0, and pairs naming
    // rows the table does not hold.
    int s = station("RI", 0);
    observe(s, 2, 1.0f);
    s = station("DS", 2);
    observe(s, 0, 1.0f);
    observe(s, n, 1.0f);
    ellipsePair(0, n, 1.0f, 1.0f, 0.0f);
    rectanglePair(n, n + 1, 1.0f, 1.0f, 0.0f, -1, -1);
    results.m0PlanValid = true;
    results.m0Plan = 1.0f;
    const std::vector<std::string> lines = graphicsLines();
    // Rows 2 to n give n - 1 point records. The other seven lines are four keywords, one observed
    // line, one correction and one point ellipse; neither pair adds a midpoint.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(n - 1) + 7);
    EXPECT_EQ(section(lines, "MESSUNGEN"),
              (std::vector<std::string>{record({field(10, "2"), field(18, "100000"), {39, " 1      1."}, {49, "R2"},
                                                {63, "R100000"}},
                                               75)}));
    EXPECT_EQ(section(lines, "VERSCHIEBUNGEN").size(), 1u);
    EXPECT_EQ(section(lines, "ELLIPSEN").size(), 1u);
    EXPECT_TRUE(section(lines, "ZUVERLAESSIGKEIT").empty());
}

// Directions, distances and azimuths give one line per observation with a positive sigma; the
// height types HW and DH give none here. The second name is cut to 13 characters so that these
// records end at column 75.
TEST_F(GraphicsFileTest, ObservedLinesOfDirectionsDistancesAndSessions) {
    const int p2 = addPoint("STAT", 0.0, 0.0, 0.0);
    const int p3 = addPoint("ABCDEFGHIJKLMN", 0.0, 0.0, 0.0);
    const int p4 = addPoint("T4", 0.0, 0.0, 0.0);
    const int p5 = addPoint("T5", 0.0, 0.0, 0.0);
    int s = station("RI", p2);
    observe(s, p3, 3.0f);
    observe(s, p4, 0.0f);   // no line: sigma 0
    observe(s, p5, -1.0f);  // no line: out of the adjustment
    s = station("DS", p3);
    observe(s, p2, 2.0f);
    s = station("HW", p2);
    observe(s, p3, 5.0f);
    s = station("DH", p2);
    observe(s, p3, 5.0f);
    s = station("AZ", p4);
    observe(s, p5, 1.0f);
    s = station("YY", -1);  // given coordinates: no line
    observe(s, p4, 1.0f);
    observe(s, p4, 1.0f);
    // A similarity-tied session: one line per point, the first to itself.
    s = station("LY", 1);
    stations.sessionFlag[s] = -1;
    stations.sessionText[s] = Text<22>("ABCDEFGHIJKLMNGPS-0815");
    observe(s, p4, 1.0f);
    observe(s, p4, 1.0f);
    observe(s, p3, -1.0f);  // the point's line whatever its sigma
    observe(s, p3, -1.0f);
    // An affine-tied one and a session without rows give nothing.
    s = station("LY", 1);
    stations.sessionFlag[s] = -1;
    stations.affineFlag[s] = -1;
    observe(s, p5, 1.0f);
    observe(s, p5, 1.0f);
    // No observe() follows, so the range copied by station() stays empty and there is no first
    // point to start from.
    s = station("LY", 1);
    stations.sessionFlag[s] = -1;
    // A GPS height session: heights only, no planimetric lines.
    s = station("LH", 1);
    stations.sessionFlag[s] = -1;
    stations.sessionText[s] = Text<22>("ABCDEFGHIJKLMNGPS-0816");
    observe(s, p4, 1.0f);
    observe(s, p3, 1.0f);
    const std::vector<std::string> expected = {
        record({field(10, "2"), field(18, "3"), {47, "1."}, {49, "STAT"}, {63, "ABCDEFGHIJKLM"}}, 75),
        record({field(10, "3"), field(18, "2"), {39, " 1      1."}, {49, "ABCDEFGHIJKLMN"}, {63, "STAT"}}, 75),
        record({field(10, "4"), field(18, "5"), {47, "1."}, {49, "T4"}, {63, "T5"}}, 75),
        record({field(10, "4"), field(18, "4"), {34, "1"}, {49, "T4"}, {63, "T4"}, {81, "ABCDEFGHIJKLMNGPS-0815"}},
               102),
        record({field(10, "4"), field(18, "3"), {34, "1"}, {49, "T4"}, {63, "ABCDEFGHIJKLM"},
                {81, "ABCDEFGHIJKLMNGPS-0815"}},
               102),
    };
    EXPECT_EQ(section(graphicsLines(), "MESSUNGEN"), expected);
}

// Adds a small network with known figures to the fixture, and builders for its expected ellipse
// records, so that the tests differ just in m0, mode and extra rectangles.
class GraphicsEllipseTest : public GraphicsFileTest {
protected:
    // Two new points with corrections and cofactor ellipses, a relative
    // ellipse and a rectangle pair between them.
    void twoNewPoints() {
        const int n1 = addPoint("N1", 10.0, 20.0, 0.0);
        const int n2 = addPoint("N2", 30.0, 40.0, 0.0);
        // The order of these two calls fixes list positions 1 and 2, which index the newPoints
        // columns below. The points themselves are rows 2 and 3.
        newPoint(n1);
        newPoint(n2);
        newPoints.totalDy[1] = -134.56f;
        newPoints.totalDx[1] = 0.04f;
        newPoints.totalDy[2] = 123456789.0f;  // too wide for F10.1
        newPoints.totalDx[2] = -0.06f;
        newPoints.ellipseA[1] = 4.0f;
        newPoints.ellipseB[1] = 2.0f;
        newPoints.ellipseAzimuth[1] = 46.98712f;
        newPoints.ellipseA[2] = 1.0f;
        newPoints.ellipseB[2] = 0.5f;
        newPoints.ellipseAzimuth[2] = -85.81234f;
        // 7.25 is exact in binary and lies midway between two tenths; the record shows the even
        // one, 7.2. The rectangle below takes the reversed pair, whose shown key is 30002.
        ellipsePair(n1, n2, 7.25f, 3.5f, -12.5f);
        rectanglePair(n2, n1, 4.5f, 2.25f, 399.9f, 17, 18);
    }
    // The axes are parameters because they change with m0 and mode. The azimuths are fixed text,
    // as scaling leaves them alone.
    std::vector<std::string> pointEllipses(std::string_view a1, std::string_view b1, std::string_view a2,
                                           std::string_view b2, std::string_view mode) {
        return {record({field(10, "2"), field(20, a1), field(30, b1), field(40, "46.9871"), {49, "N1"},
                        field(78, mode)},
                       78),
                record({field(10, "3"), field(20, a2), field(30, b2), field(40, "-85.8123"), {49, "N2"},
                        field(78, mode)},
                       78)};
    }
    // Here the mode alone varies: the relative axes are written as stored, without m0 or the 2.45
    // factor.
    std::string relativeEllipse(std::string_view mode) {
        return record({field(10, "20003"), field(20, "7.2"), field(30, "3.5"), field(40, "-12.5000"), {49, "N1"},
                       {63, "N2"}, field(78, mode)},
                      78);
    }
};

// No m0 is set here: the corrections are written without it. 0.04 shows as 0.0 and -0.06 as -0.1.
TEST_F(GraphicsEllipseTest, CorrectionsOfTheNewPointsInListOrder) {
    twoNewPoints();
    const std::vector<std::string> expected = {
        record({field(10, "2"), field(20, "-134.6"), field(30, "0.0"), {49, "N1"}}, 62),
        record({field(10, "3"), field(20, "**********"), field(30, "-0.1"), {49, "N2"}}, 62),
    };
    EXPECT_EQ(section(graphicsLines(), "VERSCHIEBUNGEN"), expected);
}

TEST_F(GraphicsEllipseTest, PointEllipsesScaledByM0AndInModeOneBy245RelativeOnesAsComputed) {
    struct ModeCase {
        int mode;
        float m0;
        std::string_view a1, b1, a2, b2, modeText;
    };
    // Mode 1: 4 x 2.45 x 2 = 19.6, 2 x 4.9 = 9.8, 1 x 4.9, 0.5 x 4.9 = 2.45.
    const ModeCase cases[] = {{4, 1.5f, "6.0", "3.0", "1.5", "0.8", "4"}, {1, 2.0f, "19.6", "9.8", "4.9", "2.5", "1"}};
    // Filled once for both modes, so the stored cofactor axes must survive the first run unscaled;
    // otherwise mode 1 would start from 6.0 instead of 4.0. Mode 4 applies m0 alone: 4 x 1.5 = 6.0
    // and 0.5 x 1.5 = 0.75, shown as 0.8.
    twoNewPoints();
    for (const ModeCase& c : cases) {
        controlParameters().ProgVersion = c.mode;
        results.m0PlanValid = true;
        results.m0Plan = c.m0;
        // Empties the graphics file before each run. section() returns the first ELLIPSEN it
        // meets, so records left from mode 4 would hide those of mode 1.
        units::rewind(unitNumbers().graphics);
        units::endFile(unitNumbers().graphics);
        std::vector<std::string> expected = pointEllipses(c.a1, c.b1, c.a2, c.b2, c.modeText);
        expected.push_back(relativeEllipse(c.modeText));
        EXPECT_EQ(section(graphicsLines(), "ELLIPSEN"), expected) << "mode " << c.mode;
    }
}

TEST_F(GraphicsEllipseTest, NoEllipseRecordsWithoutADeterminedM0) {
    twoNewPoints();
    results.m0PlanValid = false;
    // A usable figure beside the false flag shows that the flag decides, not the value. Point and
    // relative ellipses are both left out.
    results.m0Plan = 1.5f;
    const std::vector<std::string> lines = graphicsLines();
    EXPECT_TRUE(section(lines, "ELLIPSEN").empty());
    // section() cannot tell an empty section from an absent one, so the keyword line is looked for
    // separately.
    EXPECT_NE(std::find(lines.begin(), lines.end(), keyword("ELLIPSEN")), lines.end());
    // The rectangles do not depend on m0.
    EXPECT_EQ(section(lines, "ZUVERLAESSIGKEIT").size(), 1u);
}

TEST_F(GraphicsEllipseTest, UncontrolledEffectsBecomeTheMissingFigureInTheTable) {
    twoNewPoints();
    // These become table rows 2 and 3, after the controlled pair from twoNewPoints(). The negative
    // number stands first in one and second in the other, so each effect is tested apart from its
    // partner.
    rectanglePair(2, 3, 1.25f, 0.75f, 100.0f, -4, 5);
    rectanglePair(3, 2, 1.25f, 0.75f, 200.0f, 6, -7);
    const std::vector<std::string> expected = {
        record({field(10, "30002"), field(20, "4.5"), field(30, "2.2"), field(40, "399.9000"), {49, "N2"},
                {63, "N1"}},
               76),
        record({field(10, "20003"), field(20, "-999.0"), field(30, "0.8"), field(40, "100.0000"), {49, "N1"},
                {63, "N2"}},
               76),
        record({field(10, "30002"), field(20, "1.2"), field(30, "-999.0"), field(40, "200.0000"), {49, "N2"},
                {63, "N1"}},
               76),
    };
    EXPECT_EQ(section(graphicsLines(), "ZUVERLAESSIGKEIT"), expected);
    // Read after graphicsLines(), which puts -999.0 into the table as well as the record. The
    // partner effects and the controlled row 1 keep their unrounded values, such as 1.25 where the
    // record shows 1.2.
    const RelativeRectangleTable& t = relativePairs.rectangles;
    EXPECT_EQ(t.na[2], -999.0f);
    EXPECT_EQ(t.nb[2], 0.75f);
    EXPECT_EQ(t.na[3], 1.25f);
    EXPECT_EQ(t.nb[3], -999.0f);
    EXPECT_EQ(t.na[1], 4.5f);
}

}  // namespace
}  // namespace zelo::test
