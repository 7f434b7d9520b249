// The height records of the network-graphics file: point records with and
// without text, the midpoints of the height pairs (a pair of both lists
// once, 'T' pairs left out), the observation records (levelled and
// zenith-angle differences, GPS heights with the point of the first written
// row of their run), the corrections, the point and pair mean errors (1.96
// in program-version mode 1), the reliability pairs (-999.0 for an
// uncontrolled one, in the record and in the pair column), the keyword lines
// over empty sections, and the shown pair keys at the widths of their
// fields. The records of two jobs are compared with those gfortran edits
// from the same formats (data/gen_height_graphics.f90 and its table).
#include "listing/height_graphics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "input/control_parameters.h"
#include "listing/listing_fixture.h"

namespace zelo::test {
namespace {

// The records of a job of the gfortran table, by the job's name.
std::map<std::string, std::vector<std::string>> gfortranRecords() {
    std::ifstream in(std::string(ZELO_SOURCE_DIR) + "/tests/listing/data/height_graphics_records.txt",
                     std::ios::binary);
    std::map<std::string, std::vector<std::string>> jobs;
    std::vector<std::string>* job = nullptr;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.rfind("= ", 0) == 0) {
            job = &jobs[l.substr(2)];
        } else if (job != nullptr) {
            job->push_back(l);
        }
    }
    return jobs;
}

std::string keyword(std::string_view word) { return std::string(56, ' ') + std::string(word); }
// A line of exactly n characters: the parts at their columns, blanks elsewhere.
std::string record(std::initializer_list<std::pair<int, std::string_view>> parts, std::size_t n) {
    std::string s = columnsLine(parts);
    s.resize(n, ' ');
    return s;
}
// A text right-aligned to column last, as a column part.
std::pair<int, std::string_view> field(int last, std::string_view text) {
    return {last - static_cast<int>(text.size()) + 1, text};
}

class HeightGraphicsTest : public GraphicsUnitTest {
protected:
    // Rows of the pair result columns the tests use.
    static constexpr int kPairRows = 16;

    void SetUp() override {
        GraphicsUnitTest::SetUp();
        altimetric.allocate(capacityLimits());
        altimetric.columns.sizePairColumns(kPairRows, kPairRows);
        ControlParameters& cp = controlParameters();
        cp.PlotScale = 10000.0f;
        cp.HeightUnknownCount = 0;
    }

    std::vector<std::string> graphicsLines() {
        const ReaderTables job = readerTables();
        const AdjustmentTables adjustment = adjustmentTables();
        writeHeightGraphicsRecords(job, adjustment);
        return graphicsFileLines();
    }

    // A point row with y, x and H in 0.1 mm (H as the table holds it).
    int rawPoint(std::string_view key, double y, double x, double h, int heightObs = 0) {
        const int row = points.addRow();
        const auto r = static_cast<std::size_t>(row);
        points.setKey(row, Text<14>(key));
        points.y[r] = y;
        points.x[r] = x;
        points.H[r] = h;
        points.heightObsCount[r] = heightObs;
        return row;
    }
    // A height unknown at the next list-B place.
    void heightUnknown(int row, float correction, float rootCofactor) {
        toListB(row);
        const int k = ++controlParameters().HeightUnknownCount;
        unknowns.totalHeightCorrection[static_cast<std::size_t>(k)] = correction;
        unknowns.heightMeanError[static_cast<std::size_t>(k)] = rootCofactor;
    }
    int station(std::string_view type, std::string_view text = "") {
        const int s = stations.addRow();
        stations.typeCode[s] = Text<2>(type);
        stations.sessionText[s] = Text<22>(text);
        return s;
    }
    // A listed row of set s between the two points, with its sigma.
    int listedRow(int s, int first, int second, float sigma) {
        const int i = observations.addRow();
        observations.accuracy[i] = sigma;
        AltimetricColumns& c = altimetric.columns;
        c.pair[i] = PointPair{first, second};
        c.stationSet[i] = s;
        c.processingList[++c.processingLength] = i;
        return i;
    }
    void precisionPair(int a, int b, float value, char flag = 'F') {
        ASSERT_TRUE(pairs.height1.append(PointPair{a, b}));
        AltimetricColumns& c = altimetric.columns;
        ASSERT_LE(pairs.height1.count, kPairRows);
        c.card55Flag[pairs.height1.count] = flag;
        c.card55Value[pairs.height1.count] = value;
    }
    void reliabilityPair(int a, int b, float effect, int observation, char flag = 'F') {
        ASSERT_TRUE(pairs.height2.append(PointPair{a, b}));
        AltimetricColumns& c = altimetric.columns;
        const int i = pairs.height2.count;
        ASSERT_LE(i, kPairRows);
        c.card65Flag[i] = flag;
        c.card65Effect[i] = effect;
        c.card65Observation[i] = observation;
    }

    // The job of the table's "net": see data/gen_height_graphics.f90.
    void netJob() {
        points.OriginHeight = 1000000.0;
        const int a1 = rawPoint("A1", 6000000000.0, 2000000000.0, 5000000.0 - 1000000.0, 4);
        const int n1 = rawPoint("N1", 6010001234.0, 2005005678.0, 5123458.0 - 1000000.0, 5);
        const int n2 = rawPoint("ABCDEFGHIJKLMN", 6020000000.0, 2000000000.0, 5056777.0 - 1000000.0, 3);
        points.text[static_cast<std::size_t>(n1)] = Text<24>("Bolt, bridge abutment");
        heightUnknown(n1, 45.83f, 0.25f);
        heightUnknown(n2, -22.27f, 0.5f);
        controlParameters().ProgVersion = 1;
        results.m0Alti = 1.84f;
        results.m0AltiValid = true;

        precisionPair(n1, n2, 0.94f);
        precisionPair(a1, n1, 5.0f, 'T');
        reliabilityPair(n1, n2, 6.9f, 5);  // also a precision pair: one midpoint
        reliabilityPair(n2, a1, 3.2f, -7);  // not controlled
        reliabilityPair(a1, n2, 1.0f, 3, 'T');

        const std::string_view session = "SESSION-KEY-14GPS-0815";
        const int levelling = station("DH");
        listedRow(levelling, a1, n1, 1.5f);
        listedRow(levelling, n1, n2, -1.0f);  // out of the adjustment: no record
        const int zenith = station("HW");
        listedRow(zenith, a1, n2, 5.0f);
        const int heights = station("HH");
        listedRow(heights, 0, n2, 8.0f);  // an observed height: no record
        const int gps = station("LH", session);
        listedRow(gps, 0, a1, -1.0f);  // the run's first listed row, not written
        listedRow(gps, 0, n1, 10.0f);
        listedRow(gps, 0, n2, 10.0f);
        const int back = station("DH");
        listedRow(back, n2, a1, 1.5f);
        listedRow(gps, 0, a1, 10.0f);  // the session again: a new run
    }
};

TEST_F(HeightGraphicsTest, RecordsOfASmallJobAreThoseGfortranEdits) {
    netJob();
    const std::map<std::string, std::vector<std::string>> table = gfortranRecords();
    ASSERT_EQ(table.count("net"), 1u);
    EXPECT_EQ(graphicsLines(), table.at("net"));
}

TEST_F(HeightGraphicsTest, AnUncontrolledPairKeepsTheMissingFigureInItsColumn) {
    netJob();
    graphicsLines();
    const AltimetricColumns& c = altimetric.columns;
    EXPECT_FLOAT_EQ(c.card65Effect[1], 6.9f);
    EXPECT_FLOAT_EQ(c.card65Effect[2], -999.0f);
    EXPECT_FLOAT_EQ(c.card65Effect[3], 1.0f);  // a 'T' pair keeps its value
}

TEST_F(HeightGraphicsTest, ShownPairKeysTakeTheWidthOfTheirFields) {
    ControlParameters& cp = controlParameters();
    cp.PlotScale = 500.0f;
    for (int k = 2; k <= 15000; ++k) {
        const std::string key = "K" + std::to_string(k);
        rawPoint(key, 6000000000.0 + 5000.0 * k, 2000000000.0 - 2500.0 * k, 0.0);
    }
    heightUnknown(2, 1.0f, 1.0f);
    results.m0Alti = 1.0f;
    results.m0AltiValid = true;
    const int firsts[] = {999, 1000, 9999, 10000};
    for (int k = 0; k < 4; ++k) precisionPair(firsts[k], 2, 0.1f * static_cast<float>(k + 1));
    for (int k = 0; k < 4; ++k) reliabilityPair(firsts[k], 15000, 0.5f * static_cast<float>(k + 1), 1);
    reliabilityPair(1000, 2, 2.5f, 1);  // a precision pair: no second midpoint
    std::vector<std::string> lines = graphicsLines();
    ASSERT_GE(lines.size(), 14999u);
    lines.erase(lines.begin(), lines.begin() + 14999);  // the point records
    const std::map<std::string, std::vector<std::string>> table = gfortranRecords();
    ASSERT_EQ(table.count("keys"), 1u);
    EXPECT_EQ(lines, table.at("keys"));
}

TEST_F(HeightGraphicsTest, EmptySectionsKeepTheirKeywords) {
    // One point: no point records; no list B, no pairs, no rows.
    std::vector<std::string> expected = {keyword("MESSUNGEN"), keyword("VERSCHIEBUNGEN"), keyword("ELLIPSEN"),
                                         keyword("ZUVERLAESSIGKEIT")};
    EXPECT_EQ(graphicsLines(), expected);
}

TEST_F(HeightGraphicsTest, MeanErrorsNeedHeightUnknownsAndADeterminedM0) {
    const int p = rawPoint("P1", 0.0, 0.0, 4000000.0, 2);
    heightUnknown(p, 12.34f, 0.5f);
    precisionPair(p, p, 0.7f);
    results.m0Alti = 2.0f;
    results.m0AltiValid = false;
    const std::vector<std::string> expected = {
        record({{1, "1P1"}, field(27, "2"), field(41, "0.0000"), field(55, "0.0000"), field(65, "400.0000"),
                field(68, "2")},
               68),
        record({{1, "3"}, field(27, "20002"), field(41, "0.0000"), field(55, "0.0000"), {56, "P1"}, {70, "P1"}}, 83),
        keyword("MESSUNGEN"),
        keyword("VERSCHIEBUNGEN"),
        record({field(10, "2"), {19, "0."}, field(30, "12.3"), {49, "P1"}}, 62),
        keyword("ELLIPSEN"),
        keyword("ZUVERLAESSIGKEIT"),
    };
    EXPECT_EQ(graphicsLines(), expected);
}

TEST_F(HeightGraphicsTest, ModeFourScalesByM0Only) {
    const int p = rawPoint("P1", 0.0, 0.0, 0.0);
    heightUnknown(p, 0.0f, 0.5f);
    results.m0Alti = 2.0f;
    results.m0AltiValid = true;
    controlParameters().PlotScale = 2000.0f;
    const std::vector<std::string> lines = graphicsLines();
    const std::string expected =
        record({field(10, "2"), field(20, "1.0"), field(30, "6000.0"), {39, "0."}, {49, "P1"}, field(78, "4")}, 78);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5], expected);
}

TEST_F(HeightGraphicsTest, AGpsRunTakesThePointOfItsFirstWrittenRow) {
    const int a = rawPoint("A", 0.0, 0.0, 0.0);
    const int b = rawPoint("B", 0.0, 0.0, 0.0);
    const int c = rawPoint("C", 0.0, 0.0, 0.0);
    const std::string_view text = "S1            0000+00 ";
    const int s1 = station("LH", text);
    const int s2 = station("LH", "S2            0000+00 ");
    const int d = station("DH");
    listedRow(d, a, b, 1.0f);   // a levelled line written before the run
    listedRow(s1, 0, a, -1.0f);  // first listed row of the run, not written
    listedRow(s1, 0, b, -1.0f);
    listedRow(s1, 0, c, 1.0f);   // first written row: the run's point
    listedRow(s1, 0, a, 1.0f);
    listedRow(s2, 0, b, 1.0f);   // another set: a new run
    listedRow(s2, 0, c, 1.0f);
    auto gps = [](std::string_view from, std::string_view to, std::string_view fromKey, std::string_view toKey,
                  std::string_view session) {
        return record({field(10, from), field(18, to), {34, "1"}, {49, fromKey}, {63, toKey}, {81, session}}, 102);
    };
    const std::vector<std::string> expected = {
        keyword("MESSUNGEN"),
        record({field(10, "2"), field(18, "3"), {49, "A"}, {63, "B"}, {79, "1."}}, 80),
        gps("4", "4", "C", "C", text),
        gps("4", "2", "C", "A", text),
        gps("3", "3", "B", "B", "S2            0000+00 "),
        gps("3", "4", "B", "C", "S2            0000+00 "),
        keyword("VERSCHIEBUNGEN"),
        keyword("ELLIPSEN"),
        keyword("ZUVERLAESSIGKEIT"),
    };
    std::vector<std::string> lines = graphicsLines();
    ASSERT_GE(lines.size(), 3u);
    lines.erase(lines.begin(), lines.begin() + 3);  // the three point records
    EXPECT_EQ(lines, expected);
}

TEST_F(HeightGraphicsTest, ZenithRecordsNeedTwoPointsWhateverTheRows) {
    // Points above row 9999: the rows themselves decide, not a packed key.
    for (int k = 2; k <= 10001; ++k) rawPoint("Q" + std::to_string(k), 0.0, 0.0, 0.0);
    const int hw = station("HW");
    listedRow(hw, 10000, 10001, 1.0f);
    listedRow(hw, 0, 10001, 1.0f);  // no first point: no record
    const int hh = station("HH");
    listedRow(hh, 0, 10000, 1.0f);
    std::vector<std::string> lines = graphicsLines();
    ASSERT_GE(lines.size(), 10000u);
    lines.erase(lines.begin(), lines.begin() + 10000);
    const std::vector<std::string> expected = {
        keyword("MESSUNGEN"),
        record({field(10, "10000"), field(18, "10001"), {47, "1."}, {49, "Q10000"}, {63, "Q10001"}}, 75),
        keyword("VERSCHIEBUNGEN"),
        keyword("ELLIPSEN"),
        keyword("ZUVERLAESSIGKEIT"),
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace zelo::test
