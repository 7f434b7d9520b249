// The statistics summary that closes the altimetric listing: the count of
// standardised residuals above the threshold with the largest of them, the
// five largest, and the characteristics, in the listing and in the XML
// statistics element. Byte for byte on rows whose residuals and cofactors
// the test sets, against a plain least-squares solve (Eigen) of a levelling
// network, and the page rule before the block.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "adjust/height_fixture.h"
#include "adjust/levelling_reference.h"
#include "height_listing_lines.h"
#include "listing/height_listing.h"
#include "runtime/format.h"

namespace zelo::heighttest {
namespace {

const std::string kTitle = "STATISTICS OF THE STANDARDISED IMPROVEMENTS OF THE HEIGHTS";

std::string trim(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A line of 133 blanks with the texts at their columns.
std::string lineOf(std::initializer_list<std::pair<int, std::string>> parts) {
    std::string line(133, ' ');
    for (const auto& [col, text] : parts) line.replace(static_cast<std::size_t>(col - 1), text.size(), text);
    return line;
}

// The summary's lines as the English listing texts give them.
std::string titleLine() { return lineOf({{3, kTitle}}); }
std::string ruleLine() { return lineOf({{3, std::string(kTitle.size(), '-')}}); }
std::string countLine(const std::string& count, const std::string& largest = "", const std::string& at = "") {
    if (largest.empty()) return lineOf({{3, count}, {7, " |wi| above "}, {19, "   3.5"}});
    return lineOf({{3, count}, {7, " |wi| above "}, {19, "   3.5"}, {34, "   largest |wi| "}, {50, largest},
                   {56, " at observation number"}, {80, at}});
}
std::string controlledLine(const std::string& largest, const std::string& at) {
    return lineOf({{25, "largest determinable |wi|"}, {50, largest}, {56, " at observation number"}, {80, at}});
}
std::vector<std::string> listHead() {
    return {" ", lineOf({{3, "THE FIVE LARGEST STANDARDISED IMPROVEMENTS |wi|"}}),
            lineOf({{3, "Rank"}, {11, "No."}, {17, "Code"}, {28, "|wi|"}}), lineOf({{3, std::string(29, '-')}})};
}
std::string rankLine(int rank, int number, const std::string& code, float absWi) {
    return lineOf({{6, std::to_string(rank)}, {9, fmt::writeRecord("(I5)", {number})}, {18, code},
                   {24, fmt::writeRecord("(F8.1)", {absWi})}});
}
std::string characteristicsLine() {
    return lineOf({{3, "Detectable errors: d0 = "}, {27, "    4.1"}, {34, "  2nd kind (%): "}, {50, "   5.0"}});
}
std::string robustLine() {
    return lineOf({{3, "Displacement factor: "}, {24, "  4.14"}, {30, "  factor uncertainty:"}, {58, "  1.64"},
                   {64, "   error of the second kind in percent:"}, {107, " 5"}});
}

// The XML elements of one name, each from its "<name " to its end.
std::vector<std::string> elements(const std::string& xml, const std::string& name) {
    std::vector<std::string> out;
    for (std::size_t at = xml.find("<" + name + " "); at != std::string::npos;
         at = xml.find("<" + name + " ", at + 1))
        out.push_back(xml.substr(at, xml.find('>', at) - at));
    return out;
}
std::string attribute(const std::string& element, const std::string& name) {
    const std::size_t a = element.find(" " + name + "=\"");
    if (a == std::string::npos) return "<none>";
    const std::size_t from = a + name.size() + 3;
    return element.substr(from, element.find('"', from) - from);
}

class SummaryFixture : public ListedHeightsFixture {
protected:
    void list() {
        listOnly();
        XMLCLOSE();
        units::close(kListingUnit);
        listing_ = test::slurp(listingPath_);
        xml_ = test::slurp(xmlPath_);
        lines_ = splitLines(listing_);
    }
    // Opens the listing and XML files again for one more listing of the
    // same job, with the top five of the last one cleared.
    void reopen(const std::string& name) {
        resetXmlResultFile();
        ASSERT_EQ(units::open(kListingUnit, {dir_.file(name + ".prn"), units::OpenStatus::Unknown,
                                             units::Action::Write}),
                  0);
        XMLOPEN(dir_.file(name + ".prnx"));
        listingPath_ = dir_.file(name + ".prn");
        xmlPath_ = dir_.file(name + ".prnx");
        work().topFive = {};
    }

    // A fixed point A and B, three new points, each levelled from A and
    // from B, sigma 1 mm.
    void network() {
        const int a = addPoint("A", 0.0, 0.0, 500.0, 0.0, true);
        const int b = addPoint("B", 3000.0, 0.0, 520.0, 0.0, true);
        for (int k = 1; k <= 3; ++k)
            newPoints_.push_back(addPoint("N" + std::to_string(k), 1000.0 * k, 400.0, 505.0 + k, 0.01, false));
        listB(newPoints_);
        int m = 0;
        for (int r : newPoints_) {
            level(a, r, 1.0, m++);
            level(b, r, 1.0, m++);
        }
    }
    // Sets the rows of the adjusted network to the given residuals (mm)
    // and residual cofactors.
    void setRows(const std::vector<double>& v, const std::vector<float>& qvv) {
        ASSERT_EQ(ref_.size(), v.size());
        const AltimetricColumns& cols = alti();
        // The rows are listed in the order they were made, numbers 1 to 6.
        for (int e = 1; e <= cols.processingLength; ++e)
            ASSERT_EQ(cols.processingList[e], ref_[static_cast<std::size_t>(e - 1)].row);
        for (int r : newPoints_) t_.points.H[at(r)] = std::round(H(r));
        for (std::size_t j = 0; j < ref_.size(); ++j) {
            const int i = ref_[j].row;
            const double difference = H(ref_[j].b) - H(ref_[j].a);
            alti().dRed[i] = static_cast<int>(std::lround(difference - 10.0 * v[j]));
            const int e = oc().equationRowOf[i];
            ASSERT_GT(e, 0);
            oc().rowCofactor[at(e)] = qvv[j];
            oc().qvvCopy[at(e)] = qvv[j];
            oc().sigmaWork[at(i)] = 1.0f;
        }
        oc().candCount = 0;
    }

    // Index of the summary's title line, or -1.
    int titleIndex() const {
        for (std::size_t k = 0; k < lines_.size(); ++k)
            if (lines_[k] == titleLine()) return static_cast<int>(k);
        return -1;
    }
    // The summary from the line before its title to the end of the listing.
    std::vector<std::string> summary() const {
        const int t = titleIndex();
        if (t < 1) return {};
        return std::vector<std::string>(lines_.begin() + t - 1, lines_.end());
    }

    void expectWellFormed() {
        const std::string command = std::string(ZELO_XMLLINT) + " --noout '" + xmlPath_ + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << xml_;
    }

    std::vector<int> newPoints_;
    std::vector<std::string> lines_;
    std::string listingPath_ = dir_.file("job.prn");
    std::string xmlPath_ = dir_.file("job.prnx");
};

// ---------------------------------------------------------------------------
// The network's rows with residuals and cofactors set: with sigma 1 mm and
// q_vv = 1 the standardised residual equals the residual, q_vv = 1e-5
// leaves the row uncontrolled.

struct SummaryCase {
    const char* name;
    std::vector<double> v;   // residuals (mm) of observations 1 to 6
    std::vector<float> qvv;  // their residual cofactors
    bool robust;
    bool preAnalysis;
    std::vector<std::string> lines;    // the summary from the line before its title
    std::vector<std::string> biggest;  // count biggerThan biggestValue biggestValueAT Det DetAT
    std::vector<std::string> wis;      // rank obsNr type absWi of each wi element
    std::string characteristics;       // the characteristics element
};

class SummaryCaseTest : public SummaryFixture, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(SummaryCaseTest, ListsTheSummaryByteForByte) {
    const SummaryCase& c = GetParam();
    network();
    adjustOnly();
    setRows(c.v, c.qvv);
    if (c.robust) cp().RobustHeightOn = kFlagOn;
    if (c.preAnalysis) cp().PreAnalysisSwitch = 2;
    list();
    EXPECT_EQ(summary(), c.lines) << listing_;

    const std::vector<std::string> biggest = elements(xml_, "biggestWi");
    if (c.biggest.empty()) {
        EXPECT_TRUE(biggest.empty()) << xml_;
    } else {
        ASSERT_EQ(biggest.size(), 1u) << xml_;
        const char* names[] = {"count",          "biggerThan",      "biggestValue",
                               "biggestValueAT", "biggestValueDet", "biggestValueDetAT"};
        for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(attribute(biggest[0], names[k]), c.biggest[k]) << names[k];
    }
    std::vector<std::string> wis;
    for (const std::string& e : elements(xml_, "wi"))
        wis.push_back(attribute(e, "rank") + " " + attribute(e, "obsNr") + " " + attribute(e, "type") + " " +
                      attribute(e, "absWi"));
    EXPECT_EQ(wis, c.wis);
    EXPECT_EQ(xml_.find("<listWi") != std::string::npos, !c.wis.empty()) << xml_;
    // The statistics element follows the last station and closes before the
    // listing's element.
    const std::size_t open = xml_.find("<statistics type=\"altimetric\">");
    ASSERT_NE(open, std::string::npos) << xml_;
    const std::size_t close = xml_.find("</statistics>", open);
    ASSERT_NE(close, std::string::npos);
    EXPECT_GT(open, xml_.rfind("</station>"));
    EXPECT_LT(close, xml_.find("</altimetricAbriss>"));
    const std::string inside = xml_.substr(open, close - open);
    EXPECT_NE(inside.find(c.characteristics), std::string::npos) << inside;
    expectWellFormed();
}

const std::vector<std::string> kNoWi;

INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryCaseTest,
    ::testing::Values(
        // Nothing above the threshold: the count line stops at column 33.
        SummaryCase{"CountZero",
                    {1.0, -0.5, 2.0, 0.3, -1.2, 0.8},
                    {1, 1, 1, 1, 1, 1},
                    false,
                    false,
                    {" ", titleLine(), ruleLine(), countLine("   0"), " ", characteristicsLine()},
                    {"0", "3.5", "", "", "<none>", "<none>"},
                    kNoWi,
                    "<characteristics limitDetectableErrors=\"4.1\" error2ndKind=\"5.0\"/>"},
        // All six above: the sixth largest stays out, the two equal values
        // keep their listing order; the largest is determinable, so the
        // Det attributes repeat it and its number.
        SummaryCase{"SixAboveWithTies",
                    {5.0, -6.0, 5.0, 4.0, -7.5, 3.6},
                    {1, 1, 1, 1, 1, 1},
                    false,
                    false,
                    [] {
                        std::vector<std::string> l = {" ", titleLine(), ruleLine(), countLine("   6", "   7.5", "    5")};
                        for (const std::string& h : listHead()) l.push_back(h);
                        l.push_back(rankLine(1, 5, "DH", 7.5f));
                        l.push_back(rankLine(2, 2, "DH", 6.0f));
                        l.push_back(rankLine(3, 1, "DH", 5.0f));
                        l.push_back(rankLine(4, 3, "DH", 5.0f));
                        l.push_back(rankLine(5, 4, "DH", 4.0f));
                        l.push_back(" ");
                        l.push_back(characteristicsLine());
                        return l;
                    }(),
                    {"6", "3.5", "7.5", "5", "7.5", "5"},
                    {"1 5 DH 7.5", "2 2 DH 6.0", "3 1 DH 5.0", "4 3 DH 5.0", "5 4 DH 4.0"},
                    "<characteristics limitDetectableErrors=\"4.1\" error2ndKind=\"5.0\"/>"},
        // Observation 2 is uncontrolled: the largest is not determinable,
        // the second line names the largest controlled one; places 3 to 5
        // of the list stay empty.
        SummaryCase{"UncontrolledWithControlled",
                    {4.0, 9.9, 1.0, 5.5, 0.5, 1.0},
                    {1, 1e-5f, 1, 1, 1, 1},
                    false,
                    false,
                    [] {
                        std::vector<std::string> l = {" ", titleLine(), ruleLine(),
                                                      countLine("   3", "INDET.", "    2"),
                                                      controlledLine("   5.5", "    4")};
                        for (const std::string& h : listHead()) l.push_back(h);
                        l.push_back(rankLine(1, 4, "DH", 5.5f));
                        l.push_back(rankLine(2, 1, "DH", 4.0f));
                        l.push_back(" ");
                        l.push_back(characteristicsLine());
                        return l;
                    }(),
                    {"3", "3.5", "indet", "2", "5.5", "4"},
                    {"1 4 DH 5.5", "2 1 DH 4.0"},
                    "<characteristics limitDetectableErrors=\"4.1\" error2ndKind=\"5.0\"/>"},
        // Only uncontrolled rows above: the first of them is the largest,
        // no second line, no list.
        SummaryCase{"OnlyUncontrolled",
                    {0.0, 1.0, 0.0, -2.0, 0.5, 1.0},
                    {1e-5f, 1, 1e-5f, 1, 1, 1},
                    false,
                    false,
                    {" ", titleLine(), ruleLine(), countLine("   2", "INDET.", "    1"), " ", characteristicsLine()},
                    {"2", "3.5", "indet", "1", "<none>", "<none>"},
                    kNoWi,
                    "<characteristics limitDetectableErrors=\"4.1\" error2ndKind=\"5.0\"/>"},
        // Robust: the displacement factor, its uncertainty 4.14 - 2.5
        // right-aligned in columns 57 to 63, the percentage as an integer.
        SummaryCase{"Robust",
                    {4.0, -1.0, 0.5, 0.3, -1.2, 0.8},
                    {1, 1, 1, 1, 1, 1},
                    true,
                    false,
                    [] {
                        std::vector<std::string> l = {" ", titleLine(), ruleLine(), countLine("   1", "   4.0", "    1")};
                        for (const std::string& h : listHead()) l.push_back(h);
                        l.push_back(rankLine(1, 1, "DH", 4.0f));
                        l.push_back(" ");
                        l.push_back(robustLine());
                        return l;
                    }(),
                    {"1", "3.5", "4.0", "1", "4.0", "1"},
                    {"1 1 DH 4.0"},
                    "<characteristicsRobust displacementFactor=\"4.14\" factorUncertainty=\"1.64\" "
                    "error2ndKind=\"5\"/>"},
        // A pre-analysis: the heading and the characteristics only.
        SummaryCase{"PreAnalysis",
                    {5.0, -6.0, 5.0, 4.0, -7.5, 3.6},
                    {1, 1, 1, 1, 1, 1},
                    false,
                    true,
                    {" ", titleLine(), ruleLine(), characteristicsLine()},
                    {},
                    kNoWi,
                    "<characteristics limitDetectableErrors=\"4.1\" error2ndKind=\"5.0\"/>"}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The page rule: the summary starts a page when the lines used on the page
// reach L - d - 6 (d = 1 with a largest controlled |wi|, lowered by 2 in a
// pre-analysis), else it follows the rows after a blank line. The lines
// used are counted from the listing itself, for page lengths on both sides
// of the bound.

struct PageCase {
    const char* name;
    std::vector<double> v;
    bool preAnalysis;
    int d;
};

class SummaryPageRule : public SummaryFixture, public ::testing::WithParamInterface<PageCase> {};

TEST_P(SummaryPageRule, NewPageFromTheBoundOn) {
    const PageCase& c = GetParam();
    network();
    adjustOnly();
    setRows(c.v, std::vector<float>(c.v.size(), 1.0f));
    if (c.preAnalysis) cp().PreAnalysisSwitch = 2;
    bool sawNewPage = false, sawBlank = false;
    for (int L = 26; L <= 48; ++L) {
        if (L > 26) reopen("page" + std::to_string(L));
        runState().linesPerPage = L;
        runState().pageNumber = 0;
        list();
        const int t = titleIndex();
        ASSERT_GT(t, 3) << L << "\n" << listing_;
        // The first line of the last page header before the title.
        auto headerBefore = [&](int k) {
            for (int h = k; h >= 1; --h)
                if (lines_[static_cast<std::size_t>(h)].find("Page") != std::string::npos) return h - 1;
            return -1;
        };
        const bool newPage = lines_[static_cast<std::size_t>(t - 1)] != " ";
        int used = 0;
        if (newPage) {
            EXPECT_NE(lines_[static_cast<std::size_t>(t - 2)].find("Page"), std::string::npos) << L;
            const int h = headerBefore(t - 4);
            used = (t - 3) - h;
            sawNewPage = true;
        } else {
            used = (t - 1) - headerBefore(t - 2);
            sawBlank = true;
        }
        EXPECT_EQ(newPage, used >= L - c.d - 6) << "L " << L << ", lines used " << used << "\n" << listing_;
    }
    EXPECT_TRUE(sawNewPage);
    EXPECT_TRUE(sawBlank);
    runState().linesPerPage = 62;
}

INSTANTIATE_TEST_SUITE_P(Cases, SummaryPageRule,
                         ::testing::Values(PageCase{"NoneControlled", {1.0, -0.5, 2.0, 0.3, -1.2, 0.8}, false, 0},
                                           PageCase{"Controlled", {5.0, -6.0, 5.0, 4.0, -7.5, 3.6}, false, 1},
                                           PageCase{"PreAnalysis", {5.0, -6.0, 5.0, 4.0, -7.5, 3.6}, true, -2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A levelling network adjusted by the height part and by a plain weighted
// least-squares solve: the count above the threshold, the largest |wi| and
// its number, and the five largest in the summary agree with the solve.

class SummaryAgainstSolve : public SummaryFixture {};

TEST_F(SummaryAgainstSolve, CountLargestAndFiveLargest) {
    cp().WLimitHeight = 0.4f;
    res().planObservations = 11;
    // Two fixed points, five new points along a line with cross lines, and
    // an observed height of one of them.
    const int a = addPoint("A", 0.0, 0.0, 400.0, 0.0, true);
    const int z = addPoint("Z", 6000.0, 0.0, 430.0, 0.0, true);
    std::vector<int> p;
    for (int k = 1; k <= 5; ++k)
        p.push_back(addPoint("P" + std::to_string(k), 1000.0 * k, 300.0 * (k % 2), 400.0 + 6.1 * k - 0.3 * k * k,
                             0.02 * k, false));
    listB(p);
    std::vector<int> unknowns = p;
    int m = 0;
    level(a, p[0], 1.0, m++);
    for (std::size_t k = 0; k + 1 < p.size(); ++k) level(p[k], p[k + 1], 0.8 + 0.3 * static_cast<double>(k), m++);
    level(p[4], z, 1.2, m++);
    level(a, p[1], 1.6, m++);
    level(p[1], p[3], 1.4, m++);
    level(p[2], z, 2.0, m++);
    level(p[0], p[2], 1.1, m++);
    observeHeight(p[2], 3.0, m++);
    work().lineCounter = 10;
    RUNALTI(t_.readerTables(), t_.adjustmentTables(), store_, 1, WRABRAL);
    finishFiles();
    lines_ = splitLines(listing_);

    const Reference ref = solveLevelling(ref_, unknowns, fixed_);
    const double threshold = 0.4;
    std::vector<std::pair<double, int>> above;  // |wi|, observation number
    for (std::size_t j = 0; j < ref_.size(); ++j) {
        const double s = ref_[j].sigma;
        const double q = ref.qvv(static_cast<int>(j));
        ASSERT_GE(q / (s * s), 5e-4) << "every row is controlled";
        const double w = std::fabs(ref.v(static_cast<int>(j)) / std::sqrt(q));
        ASSERT_GT(std::fabs(w - threshold), 1e-3) << "no |wi| at the threshold";
        if (w > threshold) above.push_back({w, static_cast<int>(j) + 12});
    }
    ASSERT_GE(above.size(), 6u) << "the list of five is full and one stays out";
    std::stable_sort(above.begin(), above.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    for (std::size_t k = 0; k + 1 < above.size(); ++k)
        ASSERT_GT(above[k].first - above[k + 1].first, 1e-3) << "no two |wi| too close to be ranked";

    const int t = titleIndex();
    ASSERT_GT(t, 0) << listing_;
    const std::string& count = lines_[static_cast<std::size_t>(t + 2)];
    EXPECT_EQ(std::stoi(cols(count, 3, 6)), static_cast<int>(above.size())) << count;
    EXPECT_NEAR(std::stod(cols(count, 50, 55)), above[0].first, 0.051) << count;
    EXPECT_EQ(std::stoi(cols(count, 80, 84)), above[0].second) << count;
    // The list: title, heading and rule after a blank line, then five ranks.
    ASSERT_GE(lines_.size(), static_cast<std::size_t>(t + 12));
    EXPECT_EQ(lines_[static_cast<std::size_t>(t + 3)], " ");
    for (int rank = 1; rank <= 5; ++rank) {
        const std::string& line = lines_[static_cast<std::size_t>(t + 6 + rank)];
        const auto& [w, number] = above[static_cast<std::size_t>(rank - 1)];
        EXPECT_EQ(cols(line, 6, 6), std::to_string(rank)) << line;
        EXPECT_EQ(std::stoi(cols(line, 9, 13)), number) << line;
        EXPECT_EQ(cols(line, 18, 19), "DH") << line;
        EXPECT_NEAR(std::stod(cols(line, 24, 31)), w, 0.051) << line;
    }
    EXPECT_EQ(lines_[static_cast<std::size_t>(t + 12)], " ");
    EXPECT_EQ(lines_[static_cast<std::size_t>(t + 13)], characteristicsLine());
    // The XML twin.
    const std::vector<std::string> biggest = elements(xml_, "biggestWi");
    ASSERT_EQ(biggest.size(), 1u);
    EXPECT_EQ(attribute(biggest[0], "count"), std::to_string(above.size()));
    EXPECT_EQ(attribute(biggest[0], "biggerThan"), "0.4");
    EXPECT_EQ(attribute(biggest[0], "biggestValue"), trim(cols(count, 50, 55)));
    EXPECT_EQ(attribute(biggest[0], "biggestValueAT"), std::to_string(above[0].second));
    EXPECT_EQ(attribute(biggest[0], "biggestValueDet"), trim(cols(count, 50, 55)));
    EXPECT_EQ(attribute(biggest[0], "biggestValueDetAT"), std::to_string(above[0].second));
    const std::vector<std::string> wis = elements(xml_, "wi");
    ASSERT_EQ(wis.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(attribute(wis[k], "rank"), std::to_string(k + 1));
        EXPECT_EQ(attribute(wis[k], "obsNr"), std::to_string(above[k].second));
        EXPECT_NEAR(std::stod(attribute(wis[k], "absWi")), above[k].first, 0.051);
    }
    expectWellFormed();
}

// ---------------------------------------------------------------------------
// The summary's listing texts: every slice written holds a text, every
// column filled is blank in its line.

TEST(HeightSummaryTexts, SlicesHoldTextsAndFilledColumnsAreBlank) {
    Text<512> home(std::string(ZELO_BINARY_DIR) + "/share/zelo");
    ASSERT_TRUE(RDTEXTF(home, 0, 14, "2026.1.0 - WINDOWS/LINUX"));
    const ListingTextTable& texts = listingTexts();
    const auto text = [&](int line, int first, int last) { return trim(cols(texts.line(line).str(), first, last)); };
    for (const auto& [line, first, last] :
         std::vector<std::array<int, 3>>{{72, 1, 133}, {73, 1, 133}, {76, 1, 133}, {77, 1, 33}, {77, 34, 133},
                                         {78, 1, 133}, {163, 1, 133}, {185, 1, 133}, {186, 1, 133}, {187, 1, 133}})
        EXPECT_NE(text(line, first, last), "") << line << ": " << first << "-" << last;
    EXPECT_NE(text(45, 51, 56), "");
    for (const auto& [line, first, last] : std::vector<std::array<int, 3>>{{77, 3, 6},
                                                                            {77, 19, 24},
                                                                            {77, 50, 55},
                                                                            {77, 80, 84},
                                                                            {76, 50, 55},
                                                                            {76, 80, 84},
                                                                            {78, 27, 33},
                                                                            {78, 50, 55},
                                                                            {163, 24, 29},
                                                                            {163, 57, 63},
                                                                            {163, 107, 108}})
        EXPECT_EQ(text(line, first, last), "") << line << ": " << first << "-" << last;
    listingTexts().reset();
}

}  // namespace
}  // namespace zelo::heighttest
