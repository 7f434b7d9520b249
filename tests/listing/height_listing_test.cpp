// The altimetric observation listing: its rows and figures against a plain
// weighted least-squares solve in double precision (Eigen) written from the
// observation model, the a-priori page, page breaks, the XML twin, and the
// same network at high point rows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <gtest/gtest.h>

#include "adjust/height_fixture.h"
#include "adjust/levelling_reference.h"
#include "height_listing_lines.h"
#include "listing/height_listing.h"
#include "runtime/format.h"

namespace zelo::heighttest {
namespace {

// strtod skips leading blanks and stops at the first character that is no part of a number, so
// "6." reads as 6. A blank field or a run of asterisks reads as 0 with no error, and a comparison
// with a figure near 0 would then pass.
double number(const std::string& field) { return std::strtod(field.c_str(), nullptr); }

// A test builds its network in the tables, runs the listing once, then reads lines_, listing_ and
// xml_. The expected figures come from ref_, unknowns_ and fixed_, which are filled while the
// network is built.
class HeightListingTest : public ListedHeightsFixture {
protected:

    // Adjusts and lists in one call, with WRABRAL handed to RUNALTI as the listing step. lines_ is
    // replaced on each run, so a pointer got from rowLine must not be kept across a second run.
    void runListing() {
        RUNALTI(t_.readerTables(), t_.adjustmentTables(), store_, 1, WRABRAL);
        finishFiles();
        lines_ = splitLines(listing_);
    }
    // The listing alone on what the test changed after adjustOnly.
    void listAfterAdjustment() {
        // RUNALTI is not called again here, so heights or cofactors that a test set by hand still
        // stand when the rows are written.
        listOnly();
        finishFiles();
        lines_ = splitLines(listing_);
    }

    // Filler points that push the network's rows up.
    void fillers(int count) {
        // The fillers enter neither list B nor unknowns_, so they change row numbers but not the
        // adjustment. A count of 0 adds nothing.
        for (int k = 0; k < count; ++k) point("F" + std::to_string(k), 5.0 * k, -100.0, 10.0);
    }

    // The grid network: 3 x 3 points, two fixed, one connection point
    // observed by an observed height, levelling lines along the grid.
    std::vector<int> grid(int fillerCount) {
        // The fillers must come first: the grid points then get the rows after them.
        fillers(fillerCount);
        std::vector<int> g;
        int k = 0;
        for (int iy = 0; iy < 3; ++iy)
            for (int ix = 0; ix < 3; ++ix) {
                // The product term bends the surface, so it is no plane. For iy = 1 and ix = 2 the
                // height is 400 + 12.5 - 14.5 + 0.6 = 398.6.
                const double h = 400.0 + 12.5 * iy - 7.25 * ix + 0.3 * iy * ix;
                const bool fixed = (iy == 0 && ix == 0) || (iy == 2 && ix == 2);
                // Point (iy, ix) lands at g[3 * iy + ix], the index used for the lines below.
                // Names run P0, P1, P2, P10 up to P22, and the two fixed points are opposite
                // corners. The sine term differs from point to point and stays within 0.35 either
                // way.
                g.push_back(addPoint("P" + std::to_string(10 * iy + ix), 1000.0 * iy, 800.0 * ix, h,
                                     0.35 * std::sin(k++ + 0.2), fixed));
            }
        // Index 5 is iy = 1, ix = 2, the point P12.
        const int connection = g[5];
        std::vector<int> newPoints;
        for (int r : g)
            if (!fixed_.count(r) && r != connection) newPoints.push_back(r);
        listB(newPoints, {connection});
        unknowns_ = newPoints;
        // The connection point is appended last, after the six new points. This order is also the
        // order of the reference cofactors and of the mean errors handed on, so changing it breaks
        // the comparison by index.
        unknowns_.push_back(connection);
        int m = 0;
        for (int iy = 0; iy < 3; ++iy)
            for (int ix = 0; ix < 3; ++ix) {
                const int p = g[static_cast<std::size_t>(3 * iy + ix)];
                // Each point is levelled to its neighbour in ix, with sigma 1.0 or 1.2, and from
                // its neighbour in iy, with sigma 1.5. That gives 12 lines, and the two observed
                // heights below make 14 observations for 7 unknowns.
                if (ix + 1 < 3) level(p, g[static_cast<std::size_t>(3 * iy + ix + 1)], 1.0 + 0.2 * ix, m++);
                if (iy + 1 < 3) level(g[static_cast<std::size_t>(3 * (iy + 1) + ix)], p, 1.5, m++);
            }
        observeHeight(connection, 3.0, m++);
        observeHeight(g[4], 2.5, m++);
        return g;
    }

    // Works from the observations recorded in ref_, not from the program's tables, so a value
    // changed in the tables afterwards does not reach it.
    Reference solve() const { return solveLevelling(ref_, unknowns_, fixed_); }

    // The row line of observation number nr (columns 3-7).
    const std::string* rowLine(int nr) const {
        // The number is written with the listing's own I4 edit, so 1 is sought as three blanks and
        // a 1. The length test keeps short lines out and makes line[6] valid; the blank wanted
        // there rejects text that runs on into column 7. The result points into lines_, or is null
        // when no line matches.
        const std::string want = fmt::writeRecord("(I4)", {nr});
        for (const std::string& line : lines_)
            if (line.size() > 60 && cols(line, 3, 6) == want && line[6] == ' ') return &line;
        return nullptr;
    }

    std::vector<int> unknowns_;
    std::vector<std::string> lines_;
};

// Compares each listed column with the reference solve, then the sums, the top five and the mean
// errors that the listing leaves in the work area.
TEST_F(HeightListingTest, RowFiguresMatchThePlainSolve) {
    grid(0);
    // Numbering goes on after the 17 observations already counted, so the first height row is
    // number 18.
    res().planObservations = 17;
    cp().WLimitHeight = 0.0f;  // every controlled row above the threshold
    runListing();
    const Reference ref = solve();
    const float delta0 = cp().Delta0Height;
    std::vector<std::pair<double, int>> wis;
    // Indexed by observation group like groupS and groupR, from 1; element 0 stays unused.
    double squares[4] = {0, 0, 0, 0}, redundancy[4] = {0, 0, 0, 0};
    for (std::size_t j = 0; j < ref_.size(); ++j) {
        const int nr = static_cast<int>(j) + 18;
        const std::string* line = rowLine(nr);
        ASSERT_NE(line, nullptr) << "observation " << nr << "\n" << listing_;
        const double s = ref_[j].sigma;
        const double v = ref.v(static_cast<int>(j));
        // The redundancy number is the residual cofactor over the variance: sigma 2 and a cofactor
        // of 1 give 0.25, listed as 25 percent.
        const double r = ref.qvv(static_cast<int>(j)) / (s * s);
        const double wi = v / std::sqrt(ref.qvv(static_cast<int>(j)));
        // One listed decimal allows a rounding error of 0.05; the rest of the tolerance covers the
        // difference between the two solutions.
        EXPECT_NEAR(number(cols(*line, 41, 46)), v, 0.051 + 1e-4) << *line;
        EXPECT_NEAR(number(cols(*line, 47, 52)), s, 0.05) << *line;
        EXPECT_NEAR(number(cols(*line, 53, 57)), 100.0 * r, 0.51) << *line;
        // The detectable error is sigma squared times delta0 over the root of the residual
        // cofactor. With sigma 2, cofactor 1 and delta0 4.1 this is 4 * 4.1 / 1 = 16.4, listed
        // without decimals, hence the tolerance of half a unit.
        EXPECT_NEAR(number(cols(*line, 59, 63)), s * s * delta0 / std::sqrt(ref.qvv(static_cast<int>(j))), 0.51)
            << *line;
        EXPECT_NEAR(number(cols(*line, 64, 68)), wi, 0.051) << *line;
        // The estimated error is cut toward zero, not rounded: v = -0.55 and r = 0.2 give 2.75,
        // listed as 2. A tiny difference in v or r can carry it over a whole number, so a full
        // unit is allowed.
        EXPECT_NEAR(number(cols(*line, 69, 74)), std::trunc(-v / r), 1.0) << *line;
        // An observation without a start point is an observed height and counts in group 2; height
        // differences count in group 1.
        const int K = ref_[j].a == 0 ? 2 : 1;
        squares[K] += v * v / (s * s);
        redundancy[K] += r;
        wis.push_back({std::fabs(wi), nr});
    }
    for (int K = 1; K <= 2; ++K) {
        EXPECT_NEAR(work().groupS[static_cast<std::size_t>(K)], squares[K], 1e-3 * squares[K] + 1e-6);
        EXPECT_NEAR(work().groupR[static_cast<std::size_t>(K)], redundancy[K], 1e-4 * redundancy[K]);
    }
    EXPECT_NEAR(work().sumSquares, squares[1] + squares[2], 1e-3 * (squares[1] + squares[2]));
    // The top five: largest |wi| first, with their numbers; equal values
    // (the grid is symmetric) keep their listing order.
    auto rounded = [](double w) { return std::round(w * 1e4); };
    // Comparing in steps of 0.0001 makes values that differ by arithmetic noise equal: 2.00001 and
    // 2.00004 both become 20000. The stable sort then leaves them in listing order, where a plain
    // comparison would let the noise decide.
    std::stable_sort(wis.begin(), wis.end(),
                     [&](const auto& a, const auto& b) { return rounded(a.first) > rounded(b.first); });
    for (int p = 1; p <= 5; ++p) {
        EXPECT_EQ(work().topFive[static_cast<std::size_t>(p)].number, wis[static_cast<std::size_t>(p - 1)].second);
        EXPECT_NEAR(work().topFive[static_cast<std::size_t>(p)].absWi, wis[static_cast<std::size_t>(p - 1)].first,
                    1e-3 * wis[static_cast<std::size_t>(p - 1)].first);
    }
    // Root cofactors handed on, and their maximum.
    double largest = 0.0;
    for (std::size_t k = 0; k < unknowns_.size(); ++k) {
        const double root = std::sqrt(ref.Q(static_cast<int>(k), static_cast<int>(k)));
        // The table counts unknowns from 1, the reference matrix from 0. The root of the diagonal
        // cofactor is the mean error before any scaling by a variance factor.
        EXPECT_NEAR(t_.unknowns.heightMeanError[k + 1], root, 1e-4 * root);
        largest = std::max(largest, root);
    }
    EXPECT_NEAR(work().maxHeightPrecision, largest, 1e-4 * largest);
    // The one-km figure from the a-priori mean errors.
    const double z = 1.5698587 * cp().SigmaHeightAngle, rf = 78.369904 * cp().SigmaRefraction;
    // The instrument, angle and refraction parts are combined as the root of the sum of their
    // squares.
    EXPECT_NEAR(work().oneKmFigure, std::sqrt(cp().SigmaInstrHeight * cp().SigmaInstrHeight + z * z + rf * rf), 1e-4);
}

// Row numbers of the points must have no effect on the text: the grid is listed with no fillers,
// then behind 12000 and 70000 of them. The last count lies beyond 65535, the largest value of an
// unsigned 16-bit number.
TEST_F(HeightListingTest, HighPointRowsListTheSameRows) {
    auto rows = [&](int fillerCount) {
        grid(fillerCount);
        runListing();
        std::vector<std::string> out;
        bool started = false;
        for (const std::string& line : lines_) {
            // Collection starts at the first table heading, so whatever is listed before it is not
            // compared. Page header lines are dropped as well.
            if (line.find("OBS. VALUE") != std::string::npos) started = true;
            if (started && line.rfind("\f", 0) != 0 && line.find("Page") == std::string::npos) out.push_back(line);
        }
        return out;
    };
    const std::vector<std::string> low = rows(0);
    // Guards the comparison below, which would also hold for two empty lists.
    ASSERT_GT(low.size(), 10u);
    for (int fill : {12000, 70000}) {
        // One test builds three networks, so the fixture is taken down and set up by hand. The
        // reference containers are cleared too, or points and observations of the previous grid
        // would remain in them; unknowns_ and lines_ are overwritten by grid and runListing.
        TearDown();
        trueH_.clear();
        fixed_.clear();
        ref_.clear();
        SetUp();
        const std::vector<std::string> high = rows(fill);
        EXPECT_EQ(high, low) << fill;
    }
}

TEST_F(HeightListingTest, XmlIsWellFormedAndCarriesTheListingColumns) {
    grid(0);
    runListing();
    const std::string path = dir_.file("job.prnx");
    // With --noout the tool prints nothing but errors, and its exit status is 0 for a well-formed
    // file.
    const std::string command = std::string(ZELO_XMLLINT) + " --noout '" + path + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << xml_;
    EXPECT_NE(xml_.find("<altimetricAbriss>"), std::string::npos);
    EXPECT_NE(xml_.find("type=\"signalizedPoints\""), std::string::npos);
    EXPECT_NE(xml_.find("<heightObs>"), std::string::npos);
    EXPECT_EQ(xml_.find("<heightGPS>"), std::string::npos);
    // Observation 1 agrees with its row line.
    const std::string* line = rowLine(1);
    ASSERT_NE(line, nullptr);
    // A field of blanks becomes an empty string: the first erase removes everything, and in the
    // second npos + 1 wraps to 0.
    auto trimmed = [](std::string s) {
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    };
    // The closing quote keeps numbers such as 10 or 12 from matching.
    const std::string obs = "obsNr=\"1\"";
    const std::size_t at1 = xml_.find(obs);
    ASSERT_NE(at1, std::string::npos);
    // The cut begins at obsNr and ends before the element closes, so the attributes looked for
    // below must stand after obsNr in the element.
    const std::string element = xml_.substr(at1, xml_.find("/>", at1) - at1);
    EXPECT_NE(element.find("improv=\"" + trimmed(cols(*line, 41, 46)) + "\""), std::string::npos) << element;
    EXPECT_NE(element.find("wi=\"" + trimmed(cols(*line, 64, 68)) + "\""), std::string::npos) << element;
    // The listing ends the percentage with a bare point and the XML carries one decimal, so "6."
    // is sought as "6.0".
    EXPECT_NE(element.find("zi=\"" + trimmed(cols(*line, 53, 57)) + "0\""), std::string::npos) << element;
}

TEST_F(HeightListingTest, RowsBreakThePageWithTheHeadingAgain) {
    runState().linesPerPage = 20;
    grid(0);
    runListing();
    // Every page of rows repeats the table heading; the statistics summary
    // that follows the rows takes a page of its own here, without it.
    int pages = 0, headings = 0, summaryPage = 0;
    for (const std::string& line : lines_) {
        if (line.find("Page") != std::string::npos) ++pages;
        if (line.find("OBS. VALUE") != std::string::npos) ++headings;
        if (line.find("STATISTICS OF THE STANDARDISED IMPROVEMENTS OF THE HEIGHTS") != std::string::npos)
            summaryPage = pages;
    }
    // At least three pages mean two or more pages of rows, so at least one break falls inside the
    // table.
    EXPECT_GE(pages, 3);
    EXPECT_EQ(summaryPage, pages);
    EXPECT_EQ(headings, pages - 1);
    // Every page holds at most 20 lines after its header.
    int count = 0, largest = 0;
    // The count restarts at a page header, and the header itself is counted as 1. A full page
    // therefore reaches 21, which is the limit checked below.
    for (const std::string& line : lines_) {
        if (line.rfind("1 ZELO", 0) == 0 || line.rfind("\f", 0) == 0) count = 0;
        largest = std::max(largest, ++count);
    }
    EXPECT_LE(largest, 20 + 1);
}


// A half circle is 200 gon, so the value is 200 * 100000 / pi.
inline constexpr double kRho = 6366197.7;  // 1e-5 gon per radian

// Elevation angles between a fixed point A and a new point N in both
// directions without sigma (a reciprocal pair), and a levelled line.
class ReciprocalListingTest : public HeightListingTest, public ::testing::WithParamInterface<int> {
protected:
    // N is the one unknown. The two sightings between A and N disagree slightly with the heights,
    // by +3 and -2 units of 1e-5 gon, and the line to B adds a control from outside the pair.
    void network() {
        cp().ReciprocalMode = GetParam();
        const int a = addPoint("A", 0.0, 0.0, 500.0, 0.0, true);
        const int n = addPoint("N", 1000.0, 500.0, 512.3, 0.02, false);
        const int b = addPoint("B", 2000.0, 0.0, 505.0, 0.0, true);
        listB({n});
        unknowns_ = {n};
        const double d = std::hypot(1000.0, 500.0);
        set("HW", a);
        // The field book name belongs to the station just opened by set, found at the current
        // station count, so it has to be written before the next set.
        t_.stations.fbuch[at(t_.stations.count())] = "BOOK-A";
        // The distance is 1118.034 m, so the angle is about 70034.6 units; with 3 added it lists
        // as 0.70038 gon. The sigma of 0 stands for none given.
        row(n, kRho * std::atan(12.3 / d) + 3.0, 0.0f, 1.5f, 1.5f);
        set("HW", n);
        t_.stations.fbuch[at(t_.stations.count())] = "BOOK-N";
        row(a, kRho * std::atan(-12.3 / d) - 2.0, 0.0f, 1.6f, 1.6f);
        level(n, b, 1.5, 1);
    }
};

// The same pair takes two lines in each of the three modes; what differs is the mark in column 34
// and how much of the second line is filled.
TEST_P(ReciprocalListingTest, PairsListByTheirMode) {
    network();
    runListing();
    std::vector<const std::string*> angleLines;
    // Sightings are told from levelled rows by a decimal point in columns 101 to 107, which hold
    // the angle. The length test also makes the later access to index 33 valid.
    for (const std::string& line : lines_)
        if (line.size() > 100 && cols(line, 101, 107).find('.') != std::string::npos) angleLines.push_back(&line);
    const int mode = GetParam();
    if (mode == 1) {
        // Both sightings listed with their names, each marked reciprocal.
        ASSERT_EQ(angleLines.size(), 2u) << listing_;
        for (const std::string* line : angleLines) {
            EXPECT_EQ((*line)[33], '*') << *line;
            EXPECT_NE(cols(*line, 9, 22).find_first_not_of(' '), std::string::npos);
        }
        EXPECT_EQ(xml_.find("BOOK-N\""), std::string::npos);
    } else if (mode == 0) {
        // The row with its control value, and the partner line below it.
        ASSERT_EQ(angleLines.size(), 2u) << listing_;
        EXPECT_NE(cols(*angleLines[0], 36, 40).find_first_not_of(' '), std::string::npos);
        EXPECT_EQ(cols(*angleLines[1], 1, 84).find_first_not_of(' '), std::string::npos) << *angleLines[1];
        EXPECT_EQ(cols(*angleLines[1], 124, 131), "BOOK-N  ");
        EXPECT_NE(xml_.find("target=\"BOOK-N\""), std::string::npos) << xml_;
    } else {
        // Both rows listed; the second without name and number.
        ASSERT_EQ(angleLines.size(), 2u) << listing_;
        EXPECT_NE(cols(*angleLines[0], 9, 22).find_first_not_of(' '), std::string::npos);
        EXPECT_EQ(cols(*angleLines[1], 1, 23).find_first_not_of(' '), std::string::npos) << *angleLines[1];
    }
    // Index 33 is column 34. The asterisk belongs to mode 1; the other two modes must not show it.
    for (const std::string* line : angleLines) EXPECT_NE((*line)[33], mode == 1 ? ' ' : '*');
    EXPECT_EQ(std::system((std::string(ZELO_XMLLINT) + " --noout '" + dir_.file("job.prnx") + "'").c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReciprocalListingTest, ::testing::Values(0, 1, 2));

// In this mode residuals and all that derives from them stay blank, while the redundancy number,
// which depends on geometry and weights alone, is still listed.
TEST_F(HeightListingTest, PreAnalysisListsRedundancyWithoutResiduals) {
    cp().PreAnalysisSwitch = 2;
    grid(0);
    runListing();
    const std::string* line = rowLine(1);
    ASSERT_NE(line, nullptr) << listing_;
    EXPECT_EQ(cols(*line, 41, 46), "      ");
    EXPECT_EQ(cols(*line, 64, 74), "           ");
    EXPECT_NE(cols(*line, 53, 57).find_first_not_of(' '), std::string::npos);
    // Without residuals the sums of squares equal the sums of the redundancy numbers in each
    // group, and no row enters the top five.
    for (int K = 1; K <= 3; ++K)
        EXPECT_EQ(work().groupS[static_cast<std::size_t>(K)], work().groupR[static_cast<std::size_t>(K)]);
    EXPECT_GT(work().groupR[1], 0.0);
    EXPECT_EQ(work().topFive[1].number, 0);
}

TEST_F(HeightListingTest, FlaggedRowKeepsItsFiguresUnderTheText) {
    grid(0);
    // Index 2 is the third observation, so the row would carry number 3. The mark has to be set
    // after grid has made the row and before the run.
    t_.observations.fMark[at(ref_[2].row)] = -1;
    runListing();
    int flagged = 0;
    for (const std::string& line : lines_)
        if (cols(line, 3, 7) == "F OBS") {
            ++flagged;
            EXPECT_NE(cols(line, 53, 57).find_first_not_of(' '), std::string::npos) << line;
        }
    EXPECT_EQ(flagged, 1);
    // The flagged row uses up its number although the text stands in its place: 3 is missing and
    // the next row is still 4.
    EXPECT_EQ(rowLine(3), nullptr);
    EXPECT_NE(rowLine(4), nullptr);
}

// Nothing to adjust: no a-priori block and no rows; list B is not empty,
// so the statistics summary closes the element with a count of 0.
TEST_F(HeightListingTest, WithoutHeightObservationsNoAprioriBlockAndAnEmptySummary) {
    const int a = point("A", 0.0, 0.0, 500.0);
    listB({a});
    runListing();
    // The expected text joins the opening tag directly to the statistics, so anything written
    // between them fails the test. XML lines end in CR LF.
    EXPECT_NE(xml_.find("<altimetricAbriss>\r\n    <statistics type=\"altimetric\">\r\n      <biggestWi count=\"0\""),
              std::string::npos)
        << xml_;
    EXPECT_EQ(xml_.find("<meanErrors"), std::string::npos) << xml_;
    EXPECT_EQ(xml_.find("<station"), std::string::npos) << xml_;
    EXPECT_EQ(listing_.find("A PRIORI"), std::string::npos) << listing_;
}


// The listing run again on the adjustment's results with the residual
// cofactor of the first row set to give a chosen redundancy number.
class RedundancyBoundTest : public HeightListingTest, public ::testing::WithParamInterface<bool> {};

// A redundancy number of exactly 0.00005 still counts as controlled; the next smaller float does
// not. The two cases pin down both sides of the comparison.
TEST_P(RedundancyBoundTest, FiveHundredthsOfAPerMilleIsControlled) {
    const bool atBound = GetParam();
    cp().WLimitHeight = 0.0f;
    const int a = addPoint("A", 0.0, 0.0, 500.0, 0.0, true);
    const int n = addPoint("N", 100.0, 0.0, 501.0, 0.01, false);
    const int b = addPoint("B", 200.0, 0.0, 502.0, 0.0, true);
    listB({n});
    level(a, n, 1.0, 1);
    level(n, b, 1.0, 2);
    level(a, b, 1.0, 3);
    // The adjustment has to run first, since it computes the cofactor that is replaced below. The
    // listing then runs alone on the changed value.
    adjustOnly();
    // Equation rows count from 1. The check stops the test before a value of 0 is used as an
    // index.
    const int e = oc().equationRowOf[ref_[0].row];
    ASSERT_GT(e, 0);
    const float bound = 5e-5f;
    // Sigma of this line is 1.0, so the cofactor is itself the redundancy number. nextafter toward
    // 0 gives the largest float below the bound.
    oc().rowCofactor[at(e)] = atBound ? bound : std::nextafter(bound, 0.0f);
    listAfterAdjustment();
    const std::string* line = rowLine(1);
    ASSERT_NE(line, nullptr) << listing_;
    // The text for an uncontrolled row is taken from the listing's own text table, so the test
    // follows a change of wording as long as the columns stay.
    const Text<133>& texts45 = listingTexts().line(45);
    if (atBound) {
        // Its detectable error, standardised residual (127, past F5.1) and
        // estimated error are listed.
        EXPECT_NE(cols(*line, 59, 64), std::string(texts45.sub(82, 87))) << *line;
        EXPECT_EQ(cols(*line, 64, 68), "*****") << *line;
        EXPECT_NE(cols(*line, 69, 74).find_first_not_of(' '), std::string::npos) << *line;
        EXPECT_EQ(work().topFive[1].number, 1);
    } else {
        EXPECT_EQ(cols(*line, 59, 64), std::string(texts45.sub(82, 87))) << *line;
        EXPECT_EQ(cols(*line, 66, 74), std::string(texts45.sub(31, 39))) << *line;
        // The uncontrolled row never enters the top five.
        for (int p = 1; p <= 5; ++p) EXPECT_NE(work().topFive[static_cast<std::size_t>(p)].number, 1);
        // Another row must take first place, so the row is shown to be passed over and the table
        // is not merely empty.
        EXPECT_NE(work().topFive[1].number, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Bound, RedundancyBoundTest, ::testing::Values(true, false));


// A small network listed byte for byte: a levelled line, two elevation
// angles of a reciprocal pair, a levelled difference without sigma, and two
// observed heights of which one is a connection point; no standardised
// residual reaches the threshold, so the summary shows a count of 0.
struct PageCase {
    // Becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Sets the decimals: with 1 a residual lists as -0.3 and a height difference as 12.3017, with
    // 4 as -0. and 12.302.
    int progVersion;
    // Goes into DeflectionMode; 0 leaves the reduction column out, 2 adds it.
    int lotab;
    // The rows after the table heading, without trailing blanks and without the summary, which is
    // appended when comparing.
    const char* expected;
};

// The summary after the rows of both variants.
constexpr const char* kSummaryCountZero =
    "\n"
    "  STATISTICS OF THE STANDARDISED IMPROVEMENTS OF THE HEIGHTS\n"
    "  ----------------------------------------------------------\n"
    "     0 |wi| above    3.5\n"
    "\n"
    "  Detectable errors: d0 =     4.1  2nd kind (%):    5.0\n";

class ListingPageTest : public HeightListingTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ListingPageTest, ListsThePageByteForByte) {
    const PageCase& c = GetParam();
    cp().ProgVersion = c.progVersion;
    cp().DeflectionMode = c.lotab;
    cp().ReciprocalMode = 0;
    const int a = addPoint("A", 0.0, 0.0, 500.0, 0.0, true);
    const int n = addPoint("N", 1000.0, 500.0, 512.3, 0.02, false);
    const int m = addPoint("M", 2000.0, 0.0, 505.0, 0.01, false);
    // A is a connection point here, so its height is adjusted too and lists as 499.9982, not 500.
    listB({n, m}, {a});
    const double d = std::hypot(1000.0, 500.0);
    level(a, n, 1.5, 1);
    set("HW", a);
    row(n, kRho * std::atan(12.3 / d) + 3.0, 0.0f, 1.5f, 1.5f);
    set("HW", n);
    t_.stations.fbuch[at(t_.stations.count())] = "BOOK-N";
    row(a, kRho * std::atan(-12.3 / d) - 2.0, 0.0f, 1.6f, 1.6f);
    level(n, m, 2.0, 2);
    set("DH", m);
    // Values are in 0.1 mm, so 50000 is 5 m. The negative sigma keeps the row out of the
    // adjustment: it is listed as UNUSED and gets no number, and the next row takes 4.
    row(a, 50000.0, -1.0f);
    observeHeight(m, 3.0, 3);
    set("HH", -1);
    // Observed heights hang on no station point, hence the -1 in set. The value is 500.0020 m, 2
    // mm above the starting height of A.
    row(a, 5000020.0, 5.0f);
    runListing();
    std::string rows;
    bool started = false;
    for (const std::string& line : lines_) {
        // The line with the units closes the table heading; what follows it is compared, and the
        // units line itself is left out.
        if (line.find("[MM]") != std::string::npos && line.find("[GON]") != std::string::npos) {
            started = true;
            continue;
        }
        if (!started) continue;
        std::string trimmed = line;
        // Trailing blanks are not part of the comparison. A line of blanks becomes empty, as npos
        // + 1 wraps to 0.
        trimmed.erase(trimmed.find_last_not_of(' ') + 1);
        rows += trimmed + "\n";
    }
    EXPECT_EQ(rows, std::string(c.expected) + kSummaryCountZero) << rows;
}

// Residuals are adjusted minus observed, in mm. Row 3: 504.9991 - 512.2995 = -7.3004 against the
// observed -7.2998 gives -0.6. Row 5: 499.9982 - 500.0020 gives -3.8.
constexpr const char* kVariantA =
    "\n"
    "        A             +  499.9982\n"
    "        -------------------------\n"
    "     1  N             +   12.3017         -0.3   1.5   6.    25 -0.9       1118.0340\n"
    "     2  N             +   12.3013   85.3   0.1  18.8  99.    78  0.0       1118.0340   0.70038       1.5000 1.5000\n"
    "                                                                                      -0.70037       1.6000 1.6000         BOOK-N\n"
    "\n"
    "        N             +  512.2995\n"
    "        -------------------------\n"
    "     3  M             +   -7.2998         -0.6   2.0  10.    26 -1.0       1118.0340\n"
    "\n"
    "        M             +  504.9991\n"
    "        -------------------------\n"
    "        A             +    5.0000       ******UNUSED                       2000.0000\n"
    "\n"
    "        HEIGHTS  observed       H\n"
    "        -------------------------\n"
    "     4  M             +  504.9977          1.4   3.0  22.    26  1.0\n"
    "     5  A             +  500.0020         -3.8   5.0  62.    26 -1.0\n";

// Variant B with the reductions of lotab 2 in columns 95 to 100.
constexpr const char* kVariantB =
    "\n"
    "        A             +  499.9982\n"
    "        -------------------------\n"
    "     1  N             +   12.302           -0.   1.5   6.    25 -0.9        1118.034\n"
    "     2  N             +   12.301     85.    0.  18.8  99.    78  0.0        1118.034   0.7004      0  1.500  1.500\n"
    "                                                                                      -0.7004      0  1.600  1.600         BOOK-N\n"
    "\n"
    "        N             +  512.2995\n"
    "        -------------------------\n"
    "     3  M             +   -7.300           -1.   2.0  10.    26 -1.0        1118.034\n"
    "\n"
    "        M             +  504.9991\n"
    "        -------------------------\n"
    "        A             +    5.000        ******UNUSED                        2000.000\n"
    "\n"
    "        HEIGHTS  observed       H\n"
    "        -------------------------\n"
    "     4  M             +  504.998            1.   3.0  22.    26  1.0\n"
    "     5  A             +  500.002           -4.   5.0  62.    26 -1.0\n";

INSTANTIATE_TEST_SUITE_P(Variants, ListingPageTest,
                         ::testing::Values(PageCase{"A", 1, 0, kVariantA}, PageCase{"B", 4, 2, kVariantB}),
                         [](const auto& info) { return std::string(info.param.name); });


// A rounding step above 1.1 (0.1 mm) rounds the new heights before any
// residual is computed; a step of 1.1 leaves them.
class HeightRoundingTest : public HeightListingTest, public ::testing::WithParamInterface<double> {};

// The adjustment and the listing run separately so that the height can be read between them; the
// listing replaces it by the rounded one.
TEST_P(HeightRoundingTest, ResidualsUseTheRoundedHeights) {
    const double step = GetParam();
    runState().roundingStep = step;
    const int a = addPoint("A", 0.0, 0.0, 500.0, 0.0, true);
    const int n = addPoint("N", 100.0, 0.0, 501.23456, 0.01, false);
    const int b = addPoint("B", 200.0, 0.0, 502.0, 0.0, true);
    listB({n});
    level(a, n, 1.0, 1);
    level(n, b, 1.0, 2);
    adjustOnly();
    const double adjusted = H(n);
    listAfterAdjustment();
    // Heights are in 0.1 mm, so a step of 100 is 1 cm: 5012345.6 would become 5012300.
    const double expected = step > 1.1 ? std::round(adjusted / step) * step : adjusted;
    EXPECT_DOUBLE_EQ(H(n), expected);
    const std::string* line = rowLine(1);
    ASSERT_NE(line, nullptr) << listing_;
    // The factor 0.1 turns units of 0.1 mm into mm. Using the rounded height here is the point of
    // the test, since the unrounded one would give another residual at the coarse steps.
    const double v = 0.1 * (expected - H(a) - t_.altimetric.columns.dRed[ref_[0].row]);
    EXPECT_EQ(cols(*line, 41, 46), fmt::writeRecord("(F6.1)", {static_cast<float>(v)})) << *line;
}

// The first step is the bound itself and must leave the height as it was.
INSTANTIATE_TEST_SUITE_P(Steps, HeightRoundingTest, ::testing::Values(1.1, 100.0, 1000.0));


// Robust estimation of heights with a gross error on one levelled line: the
// clipped rows carry "R" and their robust redundancy, and the expectation
// sum is E[min(Z^2, k_i^2)] of the counted rows by quadrature.
TEST_F(HeightListingTest, RobustRowsCarryTheirMarkAndExpectation) {
    cp().RobustHeightOn = kFlagOn;
    cp().RobustConstHeight = 2.5f;
    // Values count in 0.1 mm, so 250 is 25 mm. The change is made in the table after grid and does
    // not reach ref_, which serves here just for rows and sigmas.
    grid(0);
    // A gross error of 25 mm on the fourth line.
    t_.observations.value[at(ref_[3].row)] += 250.0;
    runListing();
    const int clipped = oc().candCount;
    ASSERT_GT(clipped, 0) << listing_;
    int marked = 0;
    double expectation = 0.0;
    for (std::size_t j = 0; j < ref_.size(); ++j) {
        const std::string* line = rowLine(static_cast<int>(j) + 1);
        ASSERT_NE(line, nullptr) << listing_;
        const int i = ref_[j].row;
        bool isClipped = false;
        // The candidate list counts from 1 and holds observation rows, not equation rows.
        for (int c = 1; c <= oc().candCount; ++c) isClipped = isClipped || oc().candObsRow[at(c)] == i;
        EXPECT_EQ((*line)[62] == 'R', isClipped) << *line;
        if (isClipped) ++marked;
        const int e = oc().equationRowOf[i];
        const double s = ref_[j].sigma;
        // The floor keeps a cofactor that rounding made zero or negative from giving a root of a
        // negative number or an empty interval.
        const double r = std::max(1e-15, static_cast<double>(oc().rowCofactor[at(e)])) / (s * s);
        // The clipping bound shrinks with the redundancy: r = 0.25 gives 0.5 * 2.5 = 1.25. The 2.5
        // must match RobustConstHeight above.
        const double ki = std::sqrt(r) * 2.5;
        const boost::math::normal_distribution<double> normal;
        auto f = [&](double z) { return std::min(z * z, ki * ki) * boost::math::pdf(normal, z); };
        // Within the bound z squared is integrated numerically. Outside it the integrand is the
        // constant ki squared times the density, so both tails have a closed form, and the kink of
        // min stays out of the quadrature.
        expectation += boost::math::quadrature::gauss_kronrod<double, 61>::integrate(f, -ki, ki) +
                       2.0 * ki * ki * boost::math::cdf(boost::math::complement(normal, ki));
        const double sw = oc().sigmaWork[at(i)];
        // The robust redundancy uses the working sigma and the second cofactor array, where r
        // above uses the original sigma. It is listed as a percentage cut to whole numbers.
        const double rRob = std::max(1e-15, static_cast<double>(oc().qvvCopy[at(e)])) / (sw * sw);
        EXPECT_NEAR(number(cols(*line, 59, 61)), std::trunc(rRob * 100.0), 1.0) << *line;
    }
    EXPECT_EQ(marked, clipped);
    // The grid holds height differences and observed heights, so groups 1 and 2 cover all its
    // rows.
    const double listed = work().groupE[1] + work().groupE[2];
    EXPECT_NEAR(listed, expectation, 1e-3 * expectation);
    EXPECT_GT(work().groupA[1] + work().groupA[2], 0.0);
}


// Degenerate jobs: every figure stays finite, no row line carries "nan" or
// "inf", and with list B empty no row is counted and only the squares sums
// grow.
struct DegenerateCase {
    const char* name;
    float dhSigma;   // sigma of the levelled lines
    float hhSigma;   // sigma of the observed height
    // With true, N stays out of list B and no height is left to estimate.
    bool emptyListB;
};

class DegenerateListingTest : public HeightListingTest, public ::testing::WithParamInterface<DegenerateCase> {};

// The rows are entered directly with the sigmas of the case, and no reference solve is made, since
// some cases have no usable weights.
TEST_P(DegenerateListingTest, StaysFinite) {
    const DegenerateCase& c = GetParam();
    const int a = addPoint("A", 0.0, 0.0, 500.0, 0.0, true);
    const int n = addPoint("N", 100.0, 0.0, 501.0, 0.01, false);
    const int b = addPoint("B", 200.0, 0.0, 502.0, 0.0, true);
    if (c.emptyListB) listB({});
    else listB({n});
    set("DH", a);
    // Observed 1.0003 m against a difference of 1 m, so residuals are not all zero and a division
    // by a vanishing sigma or redundancy would show as inf or nan.
    row(n, 10003.0, c.dhSigma);
    set("DH", n);
    row(b, 9998.0, c.dhSigma);
    set("HH", n);
    row(n, 5010010.0, c.hhSigma);
    runListing();
    for (const std::string& line : lines_) {
        EXPECT_EQ(line.find("nan"), std::string::npos) << line;
        EXPECT_EQ(line.find("inf"), std::string::npos) << line;
    }
    // The sums are checked as well, because a bad value could collect there without appearing in a
    // row.
    for (int K = 1; K <= 3; ++K) {
        EXPECT_TRUE(std::isfinite(work().groupS[static_cast<std::size_t>(K)]));
        EXPECT_TRUE(std::isfinite(work().groupR[static_cast<std::size_t>(K)]));
    }
    EXPECT_TRUE(std::isfinite(work().sumSquares));
    if (c.emptyListB) {
        EXPECT_EQ(work().topFive[1].number, 0);
        EXPECT_EQ(work().groupR[1], 0.0);
        EXPECT_EQ(rowLine(1), nullptr) << listing_;
        // A sum of squares can grow only from rows with a positive sigma.
        if (c.dhSigma > 0.0f) {
            EXPECT_GT(work().groupS[1], 0.0);
        }
    }
    EXPECT_EQ(std::system((std::string(ZELO_XMLLINT) + " --noout '" + dir_.file("job.prnx") + "'").c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DegenerateListingTest,
                         ::testing::Values(DegenerateCase{"allSigmaNegative", -1.0f, -1.0f, false},
                                           DegenerateCase{"sigmaZeroHeight", 1.0f, 0.0f, false},
                                           DegenerateCase{"sigmaZeroDifference", 0.0f, 2.0f, false},
                                           DegenerateCase{"emptyListB", 1.0f, 2.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelo::heighttest
