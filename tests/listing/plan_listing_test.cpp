// The planimetric observation listing: the lines of small networks against
// an independent least-squares solution (improvements, redundancy numbers,
// minimal detectable errors, standardised residuals, gross-error estimates,
// group sums), the layout of hand-built rows, the ranking of the largest
// standardised residuals, mutual marks on many points, the observed values
// left as read, the XML elements and the listing texts the section reads.
#include "listing/plan_listing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <gtest/gtest.h>

#include "adjust/plan_network.h"
#include "adjust/plan_reference.h"
#include "adjust/twin_network.h"
#include "common/console.h"
#include "common/listing_texts.h"
#include "common/run_state.h"
#include "input/control_cards.h"
#include "input/epoch_table.h"
#include "input/parameter_counts.h"
#include "runtime/units.h"
#include "listing_files.h"
#include "test_support.h"
#include "xmlout/xml_test_support.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_writer.h"

namespace zelo {
namespace {

using testing::PlanNetwork;
using testing::PlanReference;
using testing::ReferenceSolution;
using testing::TwinNetwork;

constexpr int kListingUnit = 16;

std::string trim(std::string s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
// Columns first..last (1-based) of a line.
std::string cols(const std::string& line, int first, int last) {
    if (static_cast<int>(line.size()) < first) return "";
    return line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}
double number(const std::string& line, int first, int last) { return std::stod(cols(line, first, last)); }

// A line of blanks with the texts at their columns.
std::string lineOf(std::initializer_list<std::pair<int, std::string>> parts, std::size_t length = 133) {
    std::string line(length, ' ');
    for (const auto& [col, text] : parts) line.replace(static_cast<std::size_t>(col - 1), text.size(), text);
    return line;
}

// The lines of the statistics block, column by column.
std::string countLine(const std::string& count, const std::string& largest, const std::string& at) {
    if (largest.empty()) return lineOf({{3, count}, {7, " |wi| above "}, {19, "   3.5"}});
    return lineOf({{3, count}, {7, " |wi| above "}, {19, "   3.5"}, {34, "   largest |wi| "}, {50, largest},
                   {56, " at observation number"}, {80, at}});
}
std::string listTitle() { return lineOf({{3, "THE FIVE LARGEST STANDARDISED IMPROVEMENTS |wi|"}}); }
std::string listHeading() { return lineOf({{3, "Rank"}, {11, "No."}, {17, "Code"}, {28, "|wi|"}}); }
std::string listRule() { return lineOf({{3, std::string(29, '-')}}); }
std::string rankLine(const std::string& rank, const std::string& number, const std::string& code,
                     const std::string& absWi) {
    return lineOf({{6, rank}, {9, number}, {18, code}, {24, absWi}});
}
std::string characteristicsLine() {
    return lineOf({{3, "Detectable errors: d0 = "}, {27, "    4.1"}, {34, "  2nd kind (%): "}, {50, "   5.0"}});
}

// One XML element's attributes by name.
std::string attribute(const std::string& element, const std::string& name) {
    const std::size_t a = element.find(" " + name + "=\"");
    if (a == std::string::npos) return "<none>";
    const std::size_t from = a + name.size() + 3;
    return element.substr(from, element.find('"', from) - from);
}

// The listing of one network: the tables of the readers and the adjustment
// around a PlanNetwork, the listing and XML files in a scratch folder.
class ListingRun {
public:
    explicit ListingRun(PlanNetwork& net) : net_(net) {}

    ReaderTables readerTables() {
        return ReaderTables{title_, net_.points, parameterGroups_, net_.groups, net_.lists, net_.pairs, epochs_,
                            net_.stations, net_.observations, lTypes_, net_.parameters};
    }
    AdjustmentTables adjustmentTables() {
        return AdjustmentTables{net_.equations, net_.unknowns, net_.newPoints, net_.obsColumns, net_.stationColumns,
                                net_.sessionMeanErrors, net_.positions, net_.results, relativePairs_, altimetric_,
                                sums};
    }

    // Opens the listing and the XML file, runs WRABRPL and reads both back.
    void list(const test::ScratchDir& dir) {
        test::openListingFiles(dir, kListingUnit, "job.prn", "job.prnx");
        if (::testing::Test::HasFatalFailure()) return;
        net_.prepare();
        WRABRPL(readerTables(), adjustmentTables());
        XMLCLOSE();
        units::close(kListingUnit);
        xmlPath = dir.file("job.prnx");
        xml = test::slurp(xmlPath);
        const std::string listing = test::slurp(dir.file("job.prn"));
        lines.clear();
        std::size_t at = 0;
        while (at < listing.size()) {
            const std::size_t end = listing.find("\r\n", at);
            lines.push_back(listing.substr(at, end - at));
            at = end + 2;
        }
    }

    // The observation lines: whole 133-column lines with a number or a flag
    // text in columns 3-7 and a target in 9-22 (every row of these tests
    // has a target).
    std::vector<std::string> observationLines() const {
        std::vector<std::string> out;
        for (const std::string& l : lines) {
            if (l.size() != 133 || cols(l, 1, 2) != "  " || l[7] != ' ' || l[8] == ' ') continue;
            const std::string number = trim(cols(l, 3, 7));
            if (number != "F OBS" && number.find_first_not_of("0123456789") != std::string::npos) continue;
            // The decimal points of the bearing and the distance.
            if ((l[89] != '.' && l[90] != '.') || (l[102] != '.' && l[103] != '.')) continue;
            out.push_back(l);
        }
        return out;
    }
    std::vector<std::string> elements(const std::string& name) const {
        std::vector<std::string> out;
        std::size_t at = 0;
        while ((at = xml.find("<" + name + " ", at)) != std::string::npos) {
            const std::size_t end = xml.find('>', at);
            out.push_back(xml.substr(at, end - at));
            at = end;
        }
        return out;
    }

    PlanGroupSums sums{999};
    RelativePairResults relativePairs_;
    AltimetricTables altimetric_;
    std::vector<std::string> lines;
    std::string xml;
    std::string xmlPath;

private:
    PlanNetwork& net_;
    JobTitle title_;
    ParameterGroupTable parameterGroups_{10};
    EpochTable epochs_;
    LTypeTable lTypes_;
};

class PlanListingTest : public ::testing::Test {
protected:
    void TearDown() override {
        test::closeListingFiles();
    }
    test::ScratchDir dir_;
};

// ---------------------------------------------------------------------------
// Against the reference solution.

struct ModeCase {
    const char* name;
    int mode;
    // The half units of the printed values (angles, lengths) and of the
    // printed improvements.
    double valueHalfUnit[2];
    double angleHalfUnit;
    double lengthHalfUnit;
    bool azimuths = false;  // an azimuth group with an orientation of its own as well
};

class AgainstReference : public PlanListingTest, public ::testing::WithParamInterface<ModeCase> {};

// The triangulation with directions and distances and one direction 40 cc
// off, so that one gross-error estimate is printed.
void blunderNetwork(TwinNetwork& t) {
    testing::directionNetwork(t);
    t.net.observations.value[3] += 400.0;
    t.ref.obs[2].value += 400.0;
    for (int g = 1; g <= 9; ++g) {
        t.net.groups.DirectionCount[static_cast<std::size_t>(g)] = 0;
        t.net.groups.DistanceCount[static_cast<std::size_t>(g)] = 0;
    }
    t.net.groups.DirectionCount[1] = 15;
    t.net.groups.DistanceCount[1] = 5;
}

TEST_P(AgainstReference, FiguresOfEveryLineAgreeWithAnIndependentSolution) {
    const ModeCase& c = GetParam();
    TwinNetwork t;
    blunderNetwork(t);
    if (c.azimuths) {
        // Azimuths ("AP") of group 4 with its orientation unknown.
        t.net.groups.AziLink[4] = 3;
        t.net.groups.AzimuthCount[4] = 3;
        t.net.parameters.azOrientPosition[3] = 1;
        t.net.counts.azOrientCount = 1;
        t.ref.azOrientations = 1;
        t.azimuths(1, {4, 5}, 4, 0, 1500.0);
        t.azimuths(2, {4}, 4, 0, 1500.0);
    }
    controlParameters().ProgVersion = c.mode;
    controlParameters().CoordSystem = "LOC";  // no projection reduction: the reference has none
    const ReferenceSolution s = PlanReference(t.ref).solve();
    t.net.adjust();
    ListingRun run(t.net);
    run.list(dir_);
    const std::vector<std::string> rows = run.observationLines();
    ASSERT_EQ(rows.size(), t.ref.obs.size());
    const float delta0 = controlParameters().Delta0Plan;
    int grossShown = 0;
    double sumR = 0.0;
    std::vector<std::pair<double, int>> above;  // |wi| of the reference above the limit
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::string& l = rows[k];
        const testing::ReferenceObservation& o = t.ref.obs[k];
        SCOPED_TRACE(l);
        EXPECT_EQ(std::stoi(cols(l, 3, 7)), static_cast<int>(k + 1));
        const double sigma = o.sigma;
        const double qvv = s.qvv[k];
        // The improvement, computed minus observed.
        double v = 0.0;
        {
            // Residual from the adjusted coordinates.
            const double ys = s.y[static_cast<std::size_t>(o.from)], xs = s.x[static_cast<std::size_t>(o.from)];
            const double yt = s.y[static_cast<std::size_t>(o.to)], xt = s.x[static_cast<std::size_t>(o.to)];
            if (o.kind == testing::ReferenceObservation::Direction) {
                const double b = PlanReference::bearing(ys, xs, yt, xt);
                double d = o.value + s.orientation[static_cast<std::size_t>(o.orientation)] - b;
                d = std::fmod(d + 2e7 + 8e7, 4e7) - 2e7;
                v = -0.1 * d;
            } else if (o.kind == testing::ReferenceObservation::Azimuth) {
                const int azBase = 2 * t.ref.newPoints + t.ref.scales + t.ref.addConsts + t.ref.orientations;
                const double b = PlanReference::bearing(ys, xs, yt, xt);
                double d = o.value + 10.0 * s.parameters(azBase + o.azGroup) - b;
                d = std::fmod(d + 2e7 + 8e7, 4e7) - 2e7;
                v = -0.1 * d;
            } else {
                v = (std::hypot(yt - ys, xt - xs) - o.value) * 0.1;
            }
        }
        const bool angle = o.kind != testing::ReferenceObservation::Distance;
        EXPECT_NEAR(number(l, 47, 53), v, (angle ? c.angleHalfUnit : c.lengthHalfUnit) + 0.3);
        EXPECT_NEAR(number(l, 54, 60), sigma, 0.051);
        const double zi = qvv / (sigma * sigma);
        sumR += zi;
        EXPECT_NEAR(number(l, 61, 65), 100.0 * zi, 0.6);
        EXPECT_NEAR(number(l, 67, 71), delta0 * sigma * sigma / std::sqrt(qvv), 0.5 + 0.002 * std::sqrt(qvv));
        const double wi = v / std::sqrt(qvv);
        EXPECT_NEAR(number(l, 72, 76), wi, 0.1);
        if (std::fabs(wi) > controlParameters().WLimitPlan) above.emplace_back(std::fabs(wi), static_cast<int>(k + 1));
        if (o.kind == testing::ReferenceObservation::Azimuth) {
            EXPECT_EQ(cols(l, 38, 39), " 4");
        }
        if (std::fabs(wi) > 3.6) {
            ++grossShown;
            EXPECT_NEAR(number(l, 77, 84), -v / zi, std::fabs(v / zi) * 0.01 + 1.0);
        } else if (std::fabs(wi) < 3.4) {
            EXPECT_EQ(trim(cols(l, 77, 84)), "");
        }
        // The grid distance from the adjusted coordinates, in m.
        const double ys = s.y[static_cast<std::size_t>(o.from)], xs = s.x[static_cast<std::size_t>(o.from)];
        const double yt = s.y[static_cast<std::size_t>(o.to)], xt = s.x[static_cast<std::size_t>(o.to)];
        EXPECT_NEAR(number(l, 96, 107), std::hypot(yt - ys, xt - xs) * 1e-4, 0.0011);
        if (angle) EXPECT_NEAR(number(l, 109, 114), v * 1.570796333e-7 * std::hypot(yt - ys, xt - xs), 0.6);
        else EXPECT_EQ(trim(cols(l, 109, 114)), "");
        EXPECT_EQ(cols(l, 23, 23), t.ref.position[static_cast<std::size_t>(o.to)] > 0 ? "+" : " ");
        const double value = angle ? o.value * 1e-5 : o.value * 1e-4;
        EXPECT_NEAR(number(l, 24, 36), value, c.valueHalfUnit[angle ? 0 : 1]);
    }
    EXPECT_GE(grossShown, 1);
    EXPECT_EQ(grossShown, static_cast<int>(above.size()));
    // Group sums: the redundancy numbers add up to n - u and the squared
    // normalised improvements to the weighted sum of squares.
    const GroupSums& dir = *run.sums.group(GroupSumKind::Direction, 1);
    const GroupSums& dist = *run.sums.group(GroupSumKind::Distance, 1);
    const GroupSums& azi = *run.sums.group(GroupSumKind::Azimuth, 4);
    EXPECT_NEAR(dir.R + dist.R + azi.R, s.n - s.u, 1e-3);
    EXPECT_NEAR(dir.R + dist.R + azi.R, sumR, 1e-3);
    EXPECT_NEAR(dir.S + dist.S + azi.S, s.omega, 2e-3 * s.omega);
    EXPECT_EQ(dir.A, 0.0f);
    EXPECT_EQ(dir.E, 0.0f);
    EXPECT_EQ(azi.R > 0.0f, c.azimuths);
    EXPECT_EQ(run.sums.group(GroupSumKind::Azimuth, 1)->R, 0.0f);
    // The ranking: the blunder leads it, the others follow by |wi|.
    std::stable_sort(above.begin(), above.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const WiRanking& r = planListingRanking();
    EXPECT_EQ(r.count, static_cast<int>(above.size()));
    EXPECT_EQ(r.largestNumber, 3);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(r.top[k].number, k < above.size() ? above[k].second : 0) << "rank " << k + 1;
        if (k < above.size()) {
            EXPECT_EQ(r.top[k].code, above[k].second <= 15 ? "RI" : above[k].second <= 20 ? "DS" : "AP");
        }
    }
    // The statistics block closes the listing: the count of the reference's
    // |wi| above the limit, the largest, and the five largest in order.
    const auto title = std::find(run.lines.begin(), run.lines.end(),
                                 lineOf({{3, "STATISTICS OF THE STANDARDISED IMPROVEMENTS"}}));
    ASSERT_NE(title, run.lines.end());
    const std::vector<std::string> block(title, run.lines.end());
    ASSERT_GE(block.size(), 3u);
    const std::string& countLine = block[2];
    char text[64];
    std::snprintf(text, sizeof text, "%4d", static_cast<int>(above.size()));
    EXPECT_EQ(cols(countLine, 1, 49), cols(lineOf({{3, text}, {7, " |wi| above    3.5    "}, {34, "   largest |wi| "}}), 1, 49));
    EXPECT_NEAR(number(countLine, 50, 55), above[0].first, 0.051);
    std::snprintf(text, sizeof text, "%5d", above[0].second);
    EXPECT_EQ(cols(countLine, 56, 133), cols(lineOf({{56, " at observation number"}, {80, text}}), 56, 133));
    const std::size_t listed = std::min<std::size_t>(5, above.size());
    ASSERT_EQ(block.size(), 3 + 4 + listed + 2);
    EXPECT_EQ(block[3], " ");
    EXPECT_EQ(block[4], lineOf({{3, "THE FIVE LARGEST STANDARDISED IMPROVEMENTS |wi|"}}));
    for (std::size_t k = 0; k < listed; ++k) {
        const std::string& l = block[7 + k];
        const int row = above[k].second;
        const std::string code = row <= 15 ? "RI" : row <= 20 ? "DS" : "AP";
        std::snprintf(text, sizeof text, "%5d    %s", row, code.c_str());
        EXPECT_EQ(cols(l, 1, 23), cols(lineOf({{6, std::to_string(k + 1)}, {9, text}}), 1, 23)) << l;
        EXPECT_NEAR(number(l, 24, 31), above[k].first, 0.051) << l;
        EXPECT_EQ(trim(cols(l, 32, 133)), "") << l;
    }
    EXPECT_EQ(block[7 + listed], " ");
    EXPECT_EQ(block[8 + listed], characteristicsLine());
    const std::vector<std::string> wiElements = run.elements("wi");
    ASSERT_EQ(wiElements.size(), listed);
    for (std::size_t k = 0; k < listed; ++k) {
        EXPECT_EQ(attribute(wiElements[k], "rank"), std::to_string(k + 1));
        EXPECT_EQ(attribute(wiElements[k], "obsNr"), std::to_string(above[k].second));
        EXPECT_NEAR(std::stod(attribute(wiElements[k], "absWi")), above[k].first, 0.051);
    }
    const std::vector<std::string> biggest = run.elements("biggestWi");
    ASSERT_EQ(biggest.size(), 1u);
    EXPECT_EQ(attribute(biggest[0], "count"), std::to_string(above.size()));
    EXPECT_EQ(attribute(biggest[0], "biggestValueAT"), std::to_string(above[0].second));
    EXPECT_EQ(attribute(biggest[0], "biggestValueDetAT"), std::to_string(above[0].second));
    test::expectWellFormed(run.xmlPath);
}

INSTANTIATE_TEST_SUITE_P(Modes, AgainstReference,
                         ::testing::Values(ModeCase{"SetA", 1, {5.1e-6, 5.1e-5}, 0.05, 0.05},
                                           ModeCase{"SetAMode2", 2, {5.1e-6, 5.1e-5}, 0.05, 0.05},
                                           ModeCase{"SetAMode5", 5, {5.1e-6, 5.1e-5}, 0.05, 0.05, true},
                                           ModeCase{"SetB", 3, {5.1e-6, 5.1e-4}, 0.05, 0.5, true},
                                           ModeCase{"SetC", 4, {5.1e-5, 5.1e-4}, 0.5, 0.5},
                                           ModeCase{"SetCAzimuths", 4, {5.1e-5, 5.1e-4}, 0.5, 0.5, true}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// Every obs element carries the figures of its line.
TEST_F(PlanListingTest, ObsElementsAgreeWithTheirLines) {
    TwinNetwork t;
    blunderNetwork(t);
    t.net.adjust();
    ListingRun run(t.net);
    run.list(dir_);
    const std::vector<std::string> rows = run.observationLines();
    const std::vector<std::string> obs = run.elements("obs");
    ASSERT_EQ(rows.size(), obs.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::string& l = rows[k];
        const std::string& e = obs[k];
        SCOPED_TRACE(l + "\n" + e);
        EXPECT_EQ(attribute(e, "obsNr"), trim(cols(l, 3, 7)));
        EXPECT_EQ(attribute(e, "target"), trim(cols(l, 9, 18)));
        const bool distance = k >= 15;
        EXPECT_EQ(attribute(e, "group"), trim(distance ? cols(l, 38, 39) : cols(l, 37, 39)));
        EXPECT_NEAR(std::stod(attribute(e, "value")), number(l, 24, 36), 0.00051);
        EXPECT_EQ(attribute(e, "zi"), trim(cols(l, 61, 65)) + "0");
        EXPECT_EQ(attribute(e, "nabla_rzi"), trim(cols(l, 67, 71)));
        EXPECT_NEAR(std::stod(attribute(e, "wi")), number(l, 72, 76), 0.051);
        EXPECT_EQ(attribute(e, "gi_rgi"), trim(cols(l, 77, 84)));
        EXPECT_EQ(attribute(e, "improv"), trim(cols(l, 47, 53)));
        EXPECT_EQ(attribute(e, "meanErrApriori"), trim(cols(l, 54, 60)));
        EXPECT_NEAR(std::stod(attribute(e, "coordAzi")), number(l, 85, 95), 0.00006);
        EXPECT_NEAR(std::stod(attribute(e, "coordDist")), number(l, 96, 107), 0.0006);
    }
    // Directions carry a lateral error, distances none.
    EXPECT_NE(attribute(obs.front(), "lateralErr"), "<none>");
    EXPECT_EQ(attribute(obs[15], "lateralErr"), "<none>");
    const std::vector<std::string> stations = run.elements("station");
    ASSERT_EQ(stations.size(), 6u);
    EXPECT_EQ(attribute(stations[0], "obsType"), "direction");
    EXPECT_EQ(attribute(stations[4], "obsType"), "distance");
    test::expectWellFormed(run.xmlPath);
}

// ---------------------------------------------------------------------------
// Hand-built rows: the layout of the line, the texts for what cannot be
// shown, group designations and markers.

class HandBuilt : public PlanListingTest {
protected:
    void SetUp() override {
        s_ = net_.point("S", 600000.0, 200000.0);
        t_ = net_.point("T", 600000.0, 201000.0);  // 1 km north of S
        n_ = net_.point("N", 601000.0, 200000.0);  // 1 km east of S
        net_.newPoint(n_);
        net_.positions.build(net_.lists.listA, 1, net_.pointCount);
        ControlParameters& cp = controlParameters();
        cp.ProgVersion = 1;  // set A
        net_.results.m0PlanValid = true;
    }
    // An azimuth row ("AP": no reduction) with its equation row j, its q_vv
    // and its value (1e-5 gon).
    int azimuth(int target, double value, float sigma, int group, float qvv) {
        const int i = net_.obs(target, value, sigma, group);
        net_.obsColumns.equationRowOf[i] = i;
        net_.obsColumns.observationRowOf[i] = i;
        net_.obsColumns.rowCofactor[i] = qvv;
        net_.obsColumns.sigmaWork[i] = sigma;
        return i;
    }
    // A coordinate row (sign +1 the first component, -1 the second) with
    // sigma 3 and q_vv 4.5.
    void coordinate(int target, double value, float sign) {
        const int i = net_.obs(target, value, 3.0f, 1, sign);
        net_.obsColumns.equationRowOf[i] = i;
        net_.obsColumns.rowCofactor[i] = 4.5f;
        net_.obsColumns.sigmaWork[i] = 3.0f;
    }
    ListingRun list() {
        ListingRun run(net_);
        run.list(dir_);
        return run;
    }

    PlanNetwork net_{50, 20, 200};
    int s_ = 0, t_ = 0, n_ = 0;
};

struct RowCase {
    const char* name;
    double value;  // 1e-5 gon
    float sigma;
    int group;
    float qvv;
    int flag;
    bool m0Valid;
    // Expected columns of the line.
    std::string number;      // 3-7
    std::string group2;      // 38-39
    std::string improvement; // 47-53
    std::string apriori;     // 54-60
    std::string figures;     // 61-84
    // Expected XML attributes.
    std::string xmlGroup, xmlWi, xmlGi, xmlNabla;
    float delta0 = 4.14f;
};

class HandBuiltRows : public HandBuilt, public ::testing::WithParamInterface<RowCase> {};

TEST_P(HandBuiltRows, LineAndObsElement) {
    const RowCase& c = GetParam();
    net_.set("AP", s_);
    const int i = azimuth(t_, c.value, c.sigma, c.group, c.qvv);
    net_.observations.fMark[i] = c.flag;
    net_.results.m0PlanValid = c.m0Valid;
    controlParameters().Delta0Plan = c.delta0;
    ListingRun run = list();
    const std::vector<std::string> rows = run.observationLines();
    ASSERT_EQ(rows.size(), 1u);
    const std::string& l = rows[0];
    SCOPED_TRACE(l);
    EXPECT_EQ(cols(l, 3, 7), c.number);
    EXPECT_EQ(cols(l, 9, 23), "T              ");
    EXPECT_EQ(cols(l, 38, 39), c.group2);
    EXPECT_EQ(cols(l, 47, 53), c.improvement);
    EXPECT_EQ(cols(l, 54, 60), c.apriori);
    EXPECT_EQ(cols(l, 61, 76), c.figures.substr(0, 16));
    // A gross-error estimate of about 2e6 truncates to 1999999 or 2000000
    // by the last bits of the computed bearing: numbers are compared within 1.
    const auto sameNumberOrText = [](const std::string& got, const std::string& want, double tolerance) {
        char* end = nullptr;
        const double w = std::strtod(want.c_str(), &end);
        if (want.empty() || *end != '\0') return got == want;
        return std::fabs(std::strtod(got.c_str(), nullptr) - w) <= tolerance;
    };
    EXPECT_TRUE(sameNumberOrText(trim(cols(l, 77, 84)), trim(c.figures.substr(16)), 1.0)) << cols(l, 77, 84);
    EXPECT_EQ(cols(l, 85, 107), "    0.00000   1000.0000");
    const std::vector<std::string> obs = run.elements("obs");
    ASSERT_EQ(obs.size(), 1u);
    EXPECT_EQ(attribute(obs[0], "obsNr"), trim(c.number));
    EXPECT_EQ(attribute(obs[0], "group"), c.xmlGroup);
    // The azimuth group's sums stay finite, whatever the row.
    const GroupSums* sums = run.sums.group(GroupSumKind::Azimuth, c.group);
    ASSERT_NE(sums, nullptr);
    EXPECT_TRUE(std::isfinite(sums->R) && std::isfinite(sums->S)) << sums->R << " " << sums->S;
    if (c.sigma > 0.0f) {
        EXPECT_NEAR(sums->R, c.qvv / (c.sigma * c.sigma), 1e-6);
    } else {
        EXPECT_EQ(sums->R, 0.0f);
    }
    EXPECT_TRUE(sameNumberOrText(attribute(obs[0], "wi"), c.xmlWi, 0.001)) << attribute(obs[0], "wi");
    EXPECT_TRUE(sameNumberOrText(attribute(obs[0], "gi_rgi"), c.xmlGi, 1.0)) << attribute(obs[0], "gi_rgi");
    EXPECT_EQ(attribute(obs[0], "nabla_rzi"), c.xmlNabla);
    test::expectWellFormed(run.xmlPath);
}

// sigma 3 cc, q_vv 4.5: zi 0.5, nabla 4.14 * 9 / 2.1213 = 17.56, and an
// improvement of v cc gives wi = v / 2.1213 and gi = -2 v.
INSTANTIATE_TEST_SUITE_P(
    Rows, HandBuiltRows,
    ::testing::Values(
        // d = 1e7 and 5e7 give v = -1e6 cc, -1e7 gives +1e6 cc; the field of
        // wi overflows, the XML shows it.
        RowCase{"QuarterCircle", 1e7, 3.0f, 7, 4.5f, 0, true, "   1 ", " 7", "*******", "    3.0",
                "  50.    18***** 2000000", "7", "-471404.5421", "2000000", "18"},
        RowCase{"ThreeQuarters", 5e7, 3.0f, 7, 4.5f, 0, true, "   1 ", " 7", "*******", "    3.0",
                "  50.    18***** 2000000", "7", "-471404.5421", "2000000", "18"},
        RowCase{"MinusQuarter", -1e7, 3.0f, 7, 4.5f, 0, true, "   1 ", " 7", "*******", "    3.0",
                "  50.    18*****-2000000", "7", "471404.5421", "-2000000", "18"},
        // 20 cc off: wi -9.4, gi 40.
        RowCase{"GrossError", 200.0, 3.0f, 65, 4.5f, 0, true, "   1 ", " A", "  -20.0", "    3.0",
                "  50.    18 -9.4      40", "A", "-9.4281", "40", "18"},
        // Group 50 is the code of "2": a digit is no designator.
        RowCase{"GroupFifty", 20.0, 3.0f, 50, 4.5f, 0, true, "   1 ", "50", "   -2.0", "    3.0",
                "  50.    18 -0.9        ", "50", "-0.9428", "", "18"},
        RowCase{"GroupEleven", 20.0, 3.0f, 11, 4.5f, 0, true, "   1 ", "11", "   -2.0", "    3.0",
                "  50.    18 -0.9        ", "11", "-0.9428", "", "18"},
        RowCase{"GroupOneFifty", 20.0, 3.0f, 150, 4.5f, 0, true, "   1 ", "**", "   -2.0", "    3.0",
                "  50.    18 -0.9        ", "150", "-0.9428", "", "18"},
        // zi 4.9e-5: uncontrolled.
        RowCase{"Uncontrolled", 20.0, 3.0f, 1, 9.0f * 4.9e-5f, 0, true, "   1 ", " 1", "   -2.0", "    3.0",
                "   0. INFIN. UNDEFINED  ", "1", "indet", "UNDEFINED", "INFIN."},
        // nabla = 5000 * 9 / 2.12 = 21213 > 1000 sigma.
        RowCase{"NablaTooLarge", 20.0, 3.0f, 1, 4.5f, 0, true, "   1 ", " 1", "   -2.0", "    3.0",
                "  50. LARGE -0.9        ", "1", "-0.9428", "", "LARGE", 5000.0f},
        RowCase{"Flagged", 20.0, 3.0f, 1, 4.5f, -1, true, "F OBS", " 1", "   -2.0", "    3.0",
                "  50.    18 -0.9        ", "1", "-0.9428", "", "18"},
        RowCase{"NotUsed", 20.0, -1.0f, 1, 4.5f, 0, true, "     ", " 1", "   -2.0", " UNUSED",
                "                        ", "1", "indet", "", ""},
        RowCase{"HugeSigma", 20.0, 99999.95f, 1, 4.5f, 0, true, "   1 ", " 1", "   -2.0", "LARGE  ",
                "   0. INFIN. UNDEFINED  ", "1", "indet", "UNDEFINED", "INFIN."},
        // sigma 0 (every default 0) with q_vv 0: no division by zero.
        RowCase{"SigmaZero", 20.0, 0.0f, 1, 0.0f, 0, true, "   1 ", " 1", "   -2.0", "    0.0",
                "   0. INFIN. UNDEFINED  ", "1", "indet", "UNDEFINED", "INFIN."},
        // The variance factor not determined changes nothing in the line.
        RowCase{"VarianceFactorNotDetermined", 20.0, 3.0f, 1, 4.5f, 0, false, "   1 ", " 1", "   -2.0", "    3.0",
                "  50.    18 -0.9        ", "1", "-0.9428", "", "18"}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });

TEST_F(HandBuilt, AprioriBlockAndStationLines) {
    PlanNetwork& n = net_;
    n.groups.DistanceCount[1] = 1;
    n.groups.DistName[1] = "MESSBAND";
    n.groups.DirectionCount[65] = 1;
    n.groups.DirGroupNo[65] = 65;
    n.groups.SigmaDirection[65] = 2.5f;
    n.groups.AzimuthCount[7] = 1;
    n.groups.AziGroupNo[7] = 7;
    n.groups.SigmaAzimuth[7] = 1.0f;
    n.counts.coordinateObsCount = 0;
    n.groups.DistGroupNo[1] = 1;
    controlParameters().CenteringDefault = 1.5f;
    n.groups.DistA[1] = 0.0f;
    n.groups.DistB[1] = 0.0f;
    n.groups.DistC[1] = 0.0f;
    const int k = n.set("RI", s_);
    n.stations.fbuch[k] = "FB 7";
    n.stations.verdat[k] = "15.03.2026";
    n.stations.weather[k] = "SUNNY";
    azimuth(t_, 1000000.0, 3.0f, 65, 4.5f);
    n.unknowns.dirOrientationMeanError[1] = 1.26f;
    n.set("DS", s_);
    const int d = n.obs(n_, 1e7 + 12.0, 2.0f, 1);
    n.obsColumns.equationRowOf[d] = 2;
    n.obsColumns.rowCofactor[2] = 2.0f;
    ListingRun run = list();
    const std::vector<std::string>& l = run.lines;
    // The statistics follow from line 18 on.
    ASSERT_EQ(l.size(), 24u);
    EXPECT_EQ(l[18], " ");
    EXPECT_EQ(l[21], countLine("   0", "", ""));
    // The title, the column heading, then the a-priori lines.
    EXPECT_EQ(l[3], lineOf({{3, "PLANIMETRIC OBSERVATIONS, IMPROVEMENTS AND RELIABILITY"}}));
    EXPECT_EQ(cols(l[4], 19, 22), "Name");
    EXPECT_EQ(l[5], lineOf({{3, "Distances"}, {19, "MESSBAND"}, {30, " 1"}, {32, "   1.50mm    0.00mm     0.00mm/km"},
                            {66, "    0.00mm/km2"}, {81, "    1.50mm"}}));
    EXPECT_EQ(l[6], lineOf({{3, "Directions"}, {30, " A   1.50mm    2.50cc"}, {81, "    2.68cc"}}));
    EXPECT_EQ(l[7], lineOf({{3, "Azimuths"}, {30, " 7   1.50mm    1.00cc"}, {81, "    1.38cc"}}));
    EXPECT_EQ(cols(l[8], 9, 15), "Station");
    EXPECT_EQ(l[10], " ");
    // The direction set: orientation 390 gon less the azimuth of T (0).
    EXPECT_EQ(l[11], lineOf({{9, "S"}, {24, "    390.00000"}, {54, "    1.3"}, {72, "FB 7"}, {82, "15.03.2026"},
                             {102, "SUNNY"}}));
    EXPECT_EQ(cols(l[12], 3, 5), "No.");
    EXPECT_EQ(l[14], " ");
    EXPECT_EQ(l[15], lineOf({{1, "  DIST."}, {9, "S"}, {25, "distance set"}}));
    const std::vector<std::string> rows = run.observationLines();
    ASSERT_EQ(rows.size(), 2u);
    // The distance to the new point N: 1000.0012 m observed, 1.2 mm too long.
    EXPECT_EQ(rows[1], lineOf({{3, "   2 "}, {9, "N             +    1000.0012  1"}, {47, "   -1.2    2.0"},
                               {61, "  50.    12 -0.8"}, {85, "  100.00000   1000.0000"}}));
    const std::vector<std::string> me = run.elements("meanError");
    ASSERT_EQ(me.size(), 3u);
    EXPECT_EQ(attribute(me[0], "me1km"), "1.50");
    EXPECT_EQ(attribute(me[1], "group"), "A");
    EXPECT_EQ(attribute(me[2], "group"), "7");
    const std::vector<std::string> st = run.elements("station");
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(attribute(st[0], "value"), "390.00000");
    EXPECT_EQ(attribute(st[0], "meanError"), "1.3");
    EXPECT_EQ(attribute(st[0], "fbuch"), "FB 7");
    EXPECT_EQ(attribute(st[1], "newPoint"), "");
    EXPECT_EQ(attribute(run.elements("obs")[1], "newPoint"), "+");
    test::expectWellFormed(run.xmlPath);
}

TEST_F(HandBuilt, OrientationMeanErrorTexts) {
    PlanNetwork& n = net_;
    // Set 1 takes no slot (negative sigma), set 2 reads slot 1, set 3 slot 2.
    for (int s = 0; s < 3; ++s) {
        const int k = n.set("RI", s_);
        azimuth(t_, 1000.0, 3.0f, 1, 4.5f);
        if (s == 0) n.stations.stationAccuracy[k] = -1.0f;
    }
    n.unknowns.dirOrientationMeanError[1] = 2.0f;
    n.unknowns.dirOrientationMeanError[2] = 99999.96f;
    ListingRun run = list();
    std::vector<std::string> meanErrors;
    for (const std::string& e : run.elements("station")) meanErrors.push_back(attribute(e, "meanError"));
    EXPECT_EQ(meanErrors, (std::vector<std::string>{"UNUSED", "2.0", "LARGE"}));
    n.results.m0PlanValid = false;
    ListingRun again = list();
    meanErrors.clear();
    for (const std::string& e : again.elements("station")) meanErrors.push_back(attribute(e, "meanError"));
    EXPECT_EQ(meanErrors, (std::vector<std::string>{"UNUSED", "INDET.", "INDET."}));
}

// A coordinate group (YY) and a coordinate-difference group (DY): the head,
// a target line at each first component, the rows with their corrections
// in mm (computed minus observed), figures from q_vv 4.5 and sigma 3, and
// the slot sums.
TEST_F(HandBuilt, CoordinateAndDifferenceGroups) {
    PlanNetwork& n = net_;
    const auto row = [&](int target, double value, float sign) { coordinate(target, value, sign); };
    const int yy = n.set("YY", 1);
    n.stations.fbuch[yy] = "FB 9";
    // N observed 2.5 mm west and 1.0 mm north of where it is: v = +2.5, -1.0.
    row(n_, 601000.0e4 - 25.0, 1.0f);
    row(n_, 200000.0e4 + 10.0, -1.0f);
    row(t_, 600000.0e4, 1.0f);
    row(t_, 201000.0e4 + 120.0, -1.0f);  // v = -12.0: |wi| 5.7
    n.set("DY", s_);
    row(n_, 1000.0e4 + 4.0, 1.0f);  // v = -0.4
    row(n_, 0.0, -1.0f);
    ListingRun run = list();
    const std::vector<std::string>& l = run.lines;
    const auto head = std::find(l.begin(), l.end(),
                                lineOf({{7, "  Coordinates observed"}, {57, "FB 9"}}));
    ASSERT_NE(head, l.end());
    EXPECT_EQ(*(head - 1), " ");
    EXPECT_EQ(cols(*(head + 1), 3, 5), "No.");
    const std::string zi = "  50.    18";
    const std::vector<std::string> expected = {
        lineOf({{9, "N             +"}}),
        lineOf({{3, "   1 "}, {9, " Y"}, {24, "  600999.9975"}, {47, "    2.5    3.0"}, {61, zi + "  1.2"}}),
        lineOf({{3, "   2 "}, {9, " X"}, {24, "  200000.0010"}, {47, "   -1.0    3.0"}, {61, zi + " -0.5"}}),
        lineOf({{9, "T"}}),
        lineOf({{3, "   3 "}, {9, " Y"}, {24, "  600000.0000"}, {47, "    0.0    3.0"}, {61, zi + "  0.0"}}),
        lineOf({{3, "   4 "}, {9, " X"}, {24, "  201000.0120"}, {47, "  -12.0    3.0"},
                {61, zi + " -5.7      24"}}),
        " ",
        lineOf({{1, "  DIFF."}, {9, "S"}, {25, "coord. diff."}}),
    };
    const std::vector<std::string> got(head + 2, head + 2 + static_cast<long>(expected.size()));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(*(head + 11), lineOf({{9, "N             +"}}));
    EXPECT_EQ(*(head + 12), lineOf({{3, "   5 "}, {9, "DY"}, {24, "    1000.0004"}, {47, "   -0.4    3.0"},
                                    {61, zi + " -0.2"}}));
    EXPECT_EQ(*(head + 13), lineOf({{3, "   6 "}, {9, "DX"}, {24, "       0.0000"}, {47, "    0.0    3.0"},
                                    {61, zi + "  0.0"}}));
    // The sums of the two slots: zi 0.5 per row, v^2 / 9.
    const GroupSums& c = run.sums.slot(SlotSumKind::Coordinates);
    const GroupSums& d = run.sums.slot(SlotSumKind::CoordinateDifferences);
    EXPECT_NEAR(c.R, 2.0, 1e-5);
    EXPECT_NEAR(c.S, (2.5 * 2.5 + 1.0 + 144.0) / 9.0, 1e-4);
    EXPECT_NEAR(d.R, 1.0, 1e-5);
    EXPECT_NEAR(d.S, 0.16 / 9.0, 1e-5);
    // The ranking takes the component code.
    EXPECT_EQ(planListingRanking().top[0].number, 4);
    EXPECT_EQ(planListingRanking().top[0].code, " X");
    // XML: the stations, their targets and the obs elements nested.
    const std::vector<std::string> st = run.elements("station");
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(attribute(st[0], "obsType"), "coordinate");
    EXPECT_EQ(attribute(st[0], "name"), "Coordinates observed");
    EXPECT_EQ(attribute(st[1], "obsType"), "coordinateDiff");
    EXPECT_EQ(attribute(st[1], "name"), "S");
    EXPECT_EQ(attribute(st[1], "value"), "coord. diff.");
    const std::vector<std::string> targets = run.elements("target");
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(attribute(targets[0], "newPoint"), "+");
    const std::vector<std::string> obs = run.elements("obs");
    ASSERT_EQ(obs.size(), 6u);
    EXPECT_EQ(attribute(obs[3], "target"), "X");
    EXPECT_EQ(attribute(obs[3], "wi"), "-5.6569");
    EXPECT_EQ(attribute(obs[4], "value"), "1000.0004");
    test::expectWellFormed(run.xmlPath);
}

// Geographic coordinates (EE) in a geographic job: the value in degrees,
// minutes and seconds ("-0" for an angle between -1 degree and 0), the
// corrections in mm from east and north offsets in metres at the point, and
// no obs element.
TEST_F(HandBuilt, GeographicCoordinateRows) {
    PlanNetwork& n = net_;
    controlParameters().Ellipsoidal = kFlagOn;
    const double radius = 63710000000.0;  // 0.1 mm
    n.points.MeanRadius = radius;
    const double lat = 47.0 * std::numbers::pi / 180.0;
    const int p = n.point("P", 0.0, 0.0);
    n.points.y[p] = -0.5;                                // longitude, rad
    n.points.x[p] = lat;                                 // latitude, rad
    const int q = n.point("Q", 0.0, 0.0);
    n.points.y[q] = -0.5 * std::numbers::pi / 180.0;
    n.points.x[q] = lat;
    n.set("EE", 1);
    // 2 m east of P, 1 m south of it in the observation: v = -2000 mm, +1000 mm.
    const double east = 20000.0 / (radius * std::cos(lat)), north = 10000.0 / radius;
    const auto row = [&](int target, double value, float sign) { coordinate(target, value, sign); };
    row(p, -0.5 + east, 1.0f);
    row(p, lat - north, -1.0f);
    row(q, -0.5 * std::numbers::pi / 180.0, 1.0f);
    ListingRun run = list();
    const std::vector<std::string>& l = run.lines;
    const auto head = std::find(l.begin(), l.end(), lineOf({{7, "  Coordinates observed"}}));
    ASSERT_NE(head, l.end());
    // -0.5 rad + 2 m: -28 38' 52.40313" less 2 m / (R cos 47) = 0.0946".
    const double t = std::fabs(-0.5 + east) * 206264.80624709636 + 5e-6;
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%9.5f", std::fmod(t, 60.0));
    // gi = -v / zi, its whole part.
    char gi[16];
    // Computed minus observed from the stored radians (the offsets of 2 m
    // and 1 m less what the subtraction of two radian values loses).
    const double v1 = (-0.5 - (-0.5 + east)) * radius * std::cos(lat) * 0.1;
    const double v2 = (lat - (lat - north)) * radius * 0.1;
    EXPECT_NEAR(v1, -2000.0, 1e-4);
    EXPECT_NEAR(v2, 1000.0, 1e-4);
    std::snprintf(gi, sizeof gi, "%8d", static_cast<int>(-v1 / 0.5));
    EXPECT_EQ(*(head + 3), lineOf({{3, "   1 "}, {9, " E"}, {21, " -28 38"}, {28, seconds},
                                   {47, "-2000.0    3.0"}, {61, std::string("  50.    18*****") + gi}}));
    std::snprintf(seconds, sizeof seconds, "%9.5f", std::fmod((lat - north) * 206264.80624709636 + 5e-6, 60.0));
    std::snprintf(gi, sizeof gi, "%8d", static_cast<int>(-v2 / 0.5));
    EXPECT_EQ(*(head + 4), lineOf({{3, "   2 "}, {9, " N"}, {21, "  46 59"}, {28, seconds},
                                   {47, " 1000.0    3.0"}, {61, std::string("  50.    18471.4") + gi}}));
    std::snprintf(seconds, sizeof seconds, "%9.5f",
                  std::fmod(0.5 * std::numbers::pi / 180.0 * 206264.80624709636 + 5e-6, 60.0));
    EXPECT_EQ(*(head + 6), lineOf({{3, "   3 "}, {9, " E"}, {21, "  -0 30"}, {28, seconds},
                                   {47, "    0.0    3.0"}, {61, "  50.    18  0.0"}}));
    EXPECT_TRUE(run.elements("obs").empty());
    EXPECT_EQ(run.elements("target").size(), 2u);
    test::expectWellFormed(run.xmlPath);
}

// Targets inside a coordinate group: a first component on a full page opens
// a new page with the group's head continued.
TEST_F(HandBuilt, CoordinateTargetOpensANewPage) {
    PlanNetwork& n = net_;
    n.set("YY", 1);
    for (int k = 0; k < 30; ++k) {
        n.obs(n_, 601000.0e4, 3.0f, 1, 1.0f);
        n.obs(n_, 200000.0e4, 3.0f, 1, -1.0f);
    }
    ListingRun run = list();
    const std::string continued = lineOf({{7, "  Coordinates observed"}, {39, "(CONTINUED)"}});
    const auto at = std::find(run.lines.begin(), run.lines.end(), continued);
    ASSERT_NE(at, run.lines.end());
    // The first page counts 7 + 2 lines, the group's head 3 and each target
    // 3: after 16 targets 60 lines exceed 62 - 3, and the 17th opens the next
    // page, after the headings, a blank line, the continued head and line 44.
    const std::string targetLine = lineOf({{9, "N             +"}});
    EXPECT_EQ(std::count(run.lines.begin(), at, targetLine), 16);
    EXPECT_EQ(*(at - 1), " ");
    EXPECT_EQ(cols(*(at + 1), 3, 5), "No.");
    EXPECT_EQ(*(at + 2), targetLine);
    EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), targetLine), 30);
    EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), continued), 1);
    test::expectWellFormed(run.xmlPath);
}

// A job without station sets: the frame, the station headings, the
// statistics with a count of 0 and a planimetricAbriss without stations.
TEST_F(HandBuilt, JobWithoutSets) {
    ListingRun run = list();
    ASSERT_EQ(run.lines.size(), 13u);
    EXPECT_EQ(cols(run.lines[5], 9, 15), "Station");
    const std::vector<std::string> statistics(run.lines.begin() + 7, run.lines.end());
    EXPECT_EQ(statistics, (std::vector<std::string>{" ", lineOf({{3, "STATISTICS OF THE STANDARDISED IMPROVEMENTS"}}),
                                                    lineOf({{3, std::string(43, '-')}}), countLine("   0", "", ""), " ",
                                                    characteristicsLine()}));
    EXPECT_EQ(run.elements("station").size(), 0u);
    EXPECT_NE(run.xml.find("<planimetricAbriss"), std::string::npos);
    EXPECT_TRUE(run.xml.find("</planimetricAbriss>") != std::string::npos ||
                run.xml.find("<planimetricAbriss/>") != std::string::npos)
        << run.xml;
    test::expectWellFormed(run.xmlPath);
}

// A set that starts with 40 lines used on a 62-line page: no new page before
// its header, the page breaks inside it with the continued station line.
TEST_F(HandBuilt, PageBreaksInsideAStationSet) {
    PlanNetwork& n = net_;
    n.set("RI", s_);
    for (int r = 0; r < 28; ++r) azimuth(t_, 1000.0, 3.0f, 1, 4.5f);
    n.set("RI", s_);
    for (int r = 0; r < 21; ++r) azimuth(t_, 1000.0, 3.0f, 1, 4.5f);
    ListingRun run = list();
    // The counter is 7 after the frame, 9 before the first set, 12 after its
    // header and 40 after its rows: 40 > 56 is false, so the second set
    // begins on the page (43); its 20th row is written at 62 (not above the
    // page's 62 lines), the 21st breaks the page.
    std::vector<std::size_t> pages;
    for (std::size_t k = 0; k < run.lines.size(); ++k)
        if (run.lines[k].find("Least-squares adjustment") != std::string::npos) pages.push_back(k - 1);
    ASSERT_EQ(pages.size(), 2u);
    const std::size_t second = pages[1];
    EXPECT_EQ(std::stoi(cols(run.lines[second - 1], 3, 7)), 48);
    EXPECT_EQ(run.lines[second + 5], " ");
    EXPECT_EQ(cols(run.lines[second + 6], 39, 52), "(CONTINUED)   ");
    EXPECT_EQ(cols(run.lines[second + 6], 9, 9), "S");
    EXPECT_EQ(trim(cols(run.lines[second + 6], 53, 133)), "");
    EXPECT_EQ(cols(run.lines[second + 7], 3, 5), "No.");
    EXPECT_EQ(std::stoi(cols(run.lines[second + 8], 3, 7)), 49);
}

// A distance station that opens a page leaves the counter at 11.
TEST_F(HandBuilt, DistanceStationOpeningAPage) {
    PlanNetwork& n = net_;
    n.set("RI", s_);
    for (int r = 0; r < 45; ++r) azimuth(t_, 1000.0, 3.0f, 1, 4.5f);
    n.set("DS", s_);
    for (int r = 0; r < 53; ++r) {
        const int d = n.obs(n_, 1e7, 2.0f, 1);
        n.obsColumns.equationRowOf[d] = d;
        n.obsColumns.rowCofactor[d] = 2.0f;
    }
    ListingRun run = list();
    std::vector<std::size_t> pages;
    for (std::size_t k = 0; k < run.lines.size(); ++k)
        if (run.lines[k].find("Least-squares adjustment") != std::string::npos) pages.push_back(k - 1);
    // 9 + 3 + 45 = 57 > 56 and 57 + 55 > 62: the distance set opens page 2
    // with its counter at 8 + 3 = 11: 52 rows are written (the last at 62),
    // the 53rd breaks.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(cols(run.lines[pages[1] + 6], 1, 7), "  DIST.");
    EXPECT_EQ(std::stoi(cols(run.lines[pages[2] - 1], 3, 7)), 45 + 52);
}

// ---------------------------------------------------------------------------
// Mutual marks on 20001 points: rows 1 -> 15000 and 5000 -> 2 pack into
// equal numbers (2 x 10000 + 5000 = 1 x 10000 + 15000) but are no pair.

TEST_F(PlanListingTest, MutualMarksHoldBeyondTenThousandRows) {
    PlanNetwork net(20010, 10, 20);
    for (int r = 2; r <= 20001; ++r) net.point("P" + std::to_string(r), 600000.0 + r, 200000.0 + 0.5 * r);
    const auto distanceSet = [&](int from, int to) {
        net.set("DS", from);
        net.obs(to, 1000.0, 2.0f, 1);
    };
    const auto directionSet = [&](int from, int to) {
        net.set("RI", from);
        net.obs(to, 1000.0, 2.0f, 1);
    };
    distanceSet(1, 15000);   // row 1
    distanceSet(5000, 2);    // row 2: no reverse
    distanceSet(12000, 20001);
    distanceSet(20001, 12000);  // a true pair beyond row 10000
    directionSet(3, 4);
    net.set("AZ", 4);        // an azimuth back: mutual with the direction
    net.obs(3, 1000.0, 2.0f, 1);
    distanceSet(3, 4);       // a distance has no direction partner
    ListingRun run(net);
    run.list(dir_);
    std::vector<std::string> marks;
    for (const std::string& e : run.elements("obs")) marks.push_back(attribute(e, "mutualObs"));
    EXPECT_EQ(marks, (std::vector<std::string>{"", "", "*", "*", "*", "*", ""}));
}

// ---------------------------------------------------------------------------
// State: the observed values of directions and azimuths are the values as
// read after the adjustment and the listing, and a second listing of the
// same network is the same.

TEST_F(PlanListingTest, ObservedValuesAsReadAndASecondJobAlike) {
    const auto build = [](TwinNetwork& t) {
        testing::directionNetwork(t);
        controlParameters().ProgVersion = 3;  // projection reduction of directions
        controlParameters().DeflectionMode = 1;
        t.net.set("AZ", t.row(1));
        t.net.obs(t.row(4), 1234567.0, 3.0f, 0);
    };
    TwinNetwork t;
    build(t);
    t.net.points.MeanRadius = 63788159036.47574;
    std::vector<double> asRead(t.net.observations.value.begin(), t.net.observations.value.end());
    t.net.adjust();
    ListingRun run(t.net);
    run.list(dir_);
    bool someReduction = false;
    for (int i = 1; i <= t.net.obsCount; ++i) {
        EXPECT_NEAR(t.net.observations.value[i], asRead[static_cast<std::size_t>(i)], 1e-6) << "row " << i;
        if (t.net.obsColumns.obsReduction[i] != 0.0f) someReduction = true;
    }
    EXPECT_TRUE(someReduction);
    EXPECT_EQ(controlParameters().RobustPlanMode, 1);
    // A second job with the same tables as read.
    TwinNetwork t2;
    build(t2);
    t2.net.points.MeanRadius = 63788159036.47574;
    t2.net.adjust();
    ListingRun run2(t2.net);
    run2.list(dir_);
    ASSERT_EQ(run.lines.size(), run2.lines.size());
    for (std::size_t k = 3; k < run.lines.size(); ++k) EXPECT_EQ(run.lines[k], run2.lines[k]);
}

// Without new points no pass runs: the reductions of an earlier job are not
// taken off, no figures are shown, and the a-priori block is left out.
TEST_F(PlanListingTest, ListAEmptyShowsNoFiguresAndKeepsTheValues) {
    PlanNetwork n(50, 20, 200);
    const int s = n.point("S", 600000.0, 200000.0);
    const int t = n.point("T", 600000.0, 201000.0);
    n.set("RI", s);
    n.obs(t, 1000.0, 3.0f, 1);
    n.set("DS", s);
    n.obs(t, 1e7 + 10.0, 2.0f, 1);
    n.groups.DirectionCount[1] = 1;
    n.obsColumns.obsReduction[1] = 77.0f;  // left by an earlier job
    n.stationColumns.azimuthCorr[1] = 5;
    controlParameters().ProgVersion = 1;
    n.adjust();
    ListingRun run(n);
    run.list(dir_);
    EXPECT_DOUBLE_EQ(n.observations.value[1], 1000.0);
    EXPECT_EQ(run.lines[3], lineOf({{3, "PLANIMETRIC OBSERVATIONS (no positions determined)"}}));
    EXPECT_EQ(cols(run.lines[4], 3, 14), "Improvements");
    EXPECT_EQ(cols(run.lines[5], 9, 15), "Station");
    EXPECT_EQ(run.xml.find("<meanError"), std::string::npos);
    const std::vector<std::string> rows = run.observationLines();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(cols(rows[0], 3, 7), "     ");
    EXPECT_EQ(trim(cols(rows[0], 61, 84)), "");
    EXPECT_EQ(cols(rows[1], 47, 53), "   -1.0");
    // Directions count in R and S without figures; distances only with them.
    EXPECT_NEAR(run.sums.group(GroupSumKind::Direction, 1)->S, 0.0f, 1e-3f);
    EXPECT_EQ(run.sums.group(GroupSumKind::Distance, 1)->S, 0.0f);
    EXPECT_EQ(controlParameters().RobustPlanMode, 2);
}

// A planimetric pre-analysis: the improvement is the a-priori sigma, no wi,
// no ranking; rows without a positive sigma are left out.
class PreAnalysis : public PlanListingTest, public ::testing::WithParamInterface<int> {};

TEST_P(PreAnalysis, ListsSigmasWithoutWi) {
    TwinNetwork t;
    testing::directionNetwork(t);
    controlParameters().PreAnalysisSwitch = GetParam();
    t.net.observations.accuracy[2] = -1.0f;
    t.net.adjust();
    ListingRun run(t.net);
    run.list(dir_);
    const std::vector<std::string> rows = run.observationLines();
    ASSERT_EQ(rows.size(), t.ref.obs.size() - 1);
    for (const std::string& l : rows) {
        EXPECT_EQ(cols(l, 47, 53), "       ") << l;
        EXPECT_EQ(cols(l, 72, 84), "             ") << l;
        EXPECT_NE(trim(cols(l, 61, 65)), "") << l;
    }
    EXPECT_EQ(planListingRanking().count, 0);
}

INSTANTIATE_TEST_SUITE_P(Switches, PreAnalysis, ::testing::Values(1, 3));

// ---------------------------------------------------------------------------
// Robust listing: r x 100 in place of nabla, R for the clipped rows, the
// expected squared clipped residual E[min(z^2, x^2)] of every row.

TEST_F(PlanListingTest, RobustListingMarksClippedRowsAndSumsTheirExpectation) {
    TwinNetwork t;
    blunderNetwork(t);
    t.net.adjust();
    // What the robust block leaves: q_vv kept, the a-posteriori sigmas, the
    // candidate list.
    ObservationAdjustmentColumns& oc = t.net.obsColumns;
    for (int j = 1; j <= t.net.obsCount; ++j) {
        oc.qvvCopy[j] = oc.rowCofactor[j];
        oc.sigmaWork[j] = t.net.observations.accuracy[j];
    }
    oc.candCount = 1;
    oc.candObsRow[1] = 3;
    oc.candEqRow[1] = 3;
    controlParameters().RobustPlanOn = kFlagOn;
    ListingRun run(t.net);
    run.list(dir_);
    EXPECT_EQ(cols(run.lines[3], 3, 21), "ROBUST ESTIMATION -");
    const std::vector<std::string> rows = run.observationLines();
    const float k = controlParameters().RobustConstPlan;
    double expectedE = 0.0, expectedA = 0.0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string& l = rows[r];
        const int i = static_cast<int>(r + 1);
        const double zi = oc.rowCofactor[i] / (t.net.observations.accuracy[i] * t.net.observations.accuracy[i]);
        EXPECT_EQ(std::stoi(cols(l, 67, 69)), static_cast<int>(zi * 100.0)) << l;
        EXPECT_EQ(cols(l, 71, 71), i == 3 ? "R" : " ") << l;
        if (r >= 15) continue;  // directions only
        const double x = std::sqrt(zi) * k;
        boost::math::normal z;
        const auto f = [&](double u) { return std::min(u * u, x * x) * boost::math::pdf(z, u); };
        expectedE += 2.0 * boost::math::quadrature::gauss_kronrod<double, 61>::integrate(f, 0.0, 40.0, 10, 1e-12);
        if (i == 3) expectedA += zi;
    }
    const GroupSums& dir = *run.sums.group(GroupSumKind::Direction, 1);
    EXPECT_NEAR(dir.E, expectedE, 1e-4 * expectedE);
    EXPECT_NEAR(dir.A, expectedA, 1e-5);
    const std::vector<std::string> obs = run.elements("obs");
    EXPECT_EQ(attribute(obs[2], "robustTag"), "R");
    EXPECT_EQ(attribute(obs[2], "nabla_rzi"), trim(cols(rows[2], 67, 70)));
    EXPECT_EQ(attribute(obs[1], "robustTag"), "");
}

// ---------------------------------------------------------------------------
// The statistics block of hand-built jobs: azimuth rows to T whose value
// (1e-5 gon) is the improvement times -10, q_vv 4.5 (|wi| = |v| / 2.1213).

struct StatisticsCase {
    const char* name;
    std::vector<double> values;
    std::vector<float> cofactors;
    int preAnalysis;
    bool robust;
    // The lines from the one after the rule to the end.
    std::vector<std::string> lines;
    // biggestWi: count, biggestValue, biggestValueAT, biggestValueDet, biggestValueDetAT.
    std::vector<std::string> biggest;
    std::vector<std::string> wiTexts;  // rank obsNr type absWi of each wi element
    std::string characteristics;       // the element's name and attributes in order
};

class Statistics : public HandBuilt, public ::testing::WithParamInterface<StatisticsCase> {};

TEST_P(Statistics, LinesAndElements) {
    const StatisticsCase& c = GetParam();
    net_.set("AP", s_);
    for (std::size_t k = 0; k < c.values.size(); ++k) {
        const int i = azimuth(t_, c.values[k], 3.0f, 1, c.cofactors[k]);
        net_.obsColumns.qvvCopy[i] = c.cofactors[k];
    }
    controlParameters().PreAnalysisSwitch = c.preAnalysis;
    if (c.robust) controlParameters().RobustPlanOn = kFlagOn;
    ListingRun run = list();
    const auto title = std::find(run.lines.begin(), run.lines.end(),
                                 lineOf({{3, "STATISTICS OF THE STANDARDISED IMPROVEMENTS"}}));
    ASSERT_NE(title, run.lines.end());
    EXPECT_EQ(*(title - 1), " ");
    EXPECT_EQ(*(title + 1), lineOf({{3, std::string(43, '-')}}));
    const std::vector<std::string> rest(title + 2, run.lines.end());
    std::vector<std::string> expected;
    for (const std::string& l : c.lines) expected.push_back(l == " " ? l : lineOf({{1, l}}));
    EXPECT_EQ(rest, expected);
    const std::vector<std::string> biggest = run.elements("biggestWi");
    if (c.biggest.empty()) {
        EXPECT_TRUE(biggest.empty());
    } else {
        ASSERT_EQ(biggest.size(), 1u);
        const char* names[] = {"count", "biggerThan", "biggestValue", "biggestValueAT", "biggestValueDet",
                               "biggestValueDetAT"};
        for (std::size_t a = 0; a < 6; ++a)
            EXPECT_EQ(attribute(biggest[0], names[a]), c.biggest[a]) << names[a];
    }
    std::vector<std::string> wis;
    for (const std::string& e : run.elements("wi"))
        wis.push_back(attribute(e, "rank") + " " + attribute(e, "obsNr") + " " + attribute(e, "type") + " " +
                      attribute(e, "absWi"));
    EXPECT_EQ(wis, c.wiTexts);
    EXPECT_EQ(run.xml.find("<listWi") != std::string::npos, !c.wiTexts.empty());
    EXPECT_NE(run.xml.find(c.characteristics), std::string::npos) << run.xml;
    EXPECT_NE(run.xml.find("<statistics type=\"planimetric\">"), std::string::npos);
    test::expectWellFormed(run.xmlPath);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Statistics,
    ::testing::Values(
        StatisticsCase{"CountZero", {20.0}, {4.5f}, 0, false,
                       {countLine("   0", "", ""), " ", characteristicsLine()},
                       {"0", "3.5", "", "", "<none>", "<none>"}, {},
                       "<characteristics limitDetectableErrors=\"4.1\" error2ndKind=\"5.0\"/>"},
        // |wi| 9.4 and 4.7 above the limit, 0.9 below.
        StatisticsCase{"TwoAbove", {20.0, 100.0, 200.0}, {4.5f, 4.5f, 4.5f}, 0, false,
                       {countLine("   2", "   9.4", "    3"), " ", listTitle(), listHeading(), listRule(),
                        rankLine("1", "    3", "AP", "     9.4"), rankLine("2", "    2", "AP", "     4.7"), " ",
                        characteristicsLine()},
                       {"2", "3.5", "9.4", "3", "9.4", "3"}, {"1 3 AP 9.4", "2 2 AP 4.7"},
                       "<characteristics limitDetectableErrors=\"4.1\" error2ndKind=\"5.0\"/>"},
        // Row 1 uncontrolled (zi 4.9e-5): the largest is not determinable,
        // the second line names the largest determinable one.
        StatisticsCase{"Indeterminate", {20.0, 100.0}, {9.0f * 4.9e-5f, 4.5f}, 0, false,
                       {countLine("   2", "INDET.", "    1"),
                        lineOf({{25, "largest determinable |wi|"}, {50, "   4.7"}, {56, " at observation number"},
                                {80, "    2"}}),
                        " ", listTitle(), listHeading(), listRule(), rankLine("1", "    2", "AP", "     4.7"), " ",
                        characteristicsLine()},
                       {"2", "3.5", "indet", "1", "4.7", "2"}, {"1 2 AP 4.7"},
                       "<characteristics limitDetectableErrors=\"4.1\" error2ndKind=\"5.0\"/>"},
        // A pre-analysis: the heading and the characteristics only.
        StatisticsCase{"PreAnalysis", {20.0, 200.0}, {4.5f, 4.5f}, 1, false, {" ", characteristicsLine()}, {}, {},
                       "<characteristics limitDetectableErrors=\"4.1\" error2ndKind=\"5.0\"/>"},
        // Robust: the displacement factor, its uncertainty 4.14 - 2.5 and
        // the percentage as an integer.
        StatisticsCase{"Robust", {20.0}, {4.5f}, 0, true,
                       {countLine("   0", "", ""), " ",
                        lineOf({{3, "Displacement factor: "}, {24, "  4.14"}, {30, "  factor uncertainty:"},
                                {57, "  1.64"}, {64, "   error of the second kind in percent:"}, {107, " 5"}})},
                       {"0", "3.5", "", "", "<none>", "<none>"}, {},
                       "<characteristicsRobust displacementFactor=\"4.14\" factorUncertainty=\"1.64\" "
                       "error2ndKind=\"5\"/>"}),
    [](const ::testing::TestParamInfo<StatisticsCase>& info) { return info.param.name; });

// The block takes a new page when fewer lines are left than it needs: 15
// lines are used before it, 7 more it needs with a list of five.
TEST_F(HandBuilt, StatisticsOpenANewPageWhenTheyDoNotFit) {
    net_.set("AP", s_);
    for (double value : {200.0, 20.0, 20.0}) azimuth(t_, value, 3.0f, 1, 4.5f);
    for (int page : {22, 23}) {
        runState().linesPerPage = page;
        ListingRun run = list();
        const auto title = std::find(run.lines.begin(), run.lines.end(),
                                     lineOf({{3, "STATISTICS OF THE STANDARDISED IMPROVEMENTS"}}));
        ASSERT_NE(title, run.lines.end());
        // The observation lines and the statistics lines.
        ASSERT_EQ(run.observationLines().size(), 3u);
        if (page == 22) {
            EXPECT_EQ(cols(*(title - 1), 3, 5), "---") << "a new page: its header's rule before the title";
        } else {
            EXPECT_EQ(*(title - 1), " ");
            EXPECT_EQ(run.observationLines().back(), *(title - 2));
        }
    }
    runState().linesPerPage = 62;
}

// ---------------------------------------------------------------------------
// The ranking of the largest standardised residuals.

struct RankCase {
    const char* name;
    std::vector<float> wis;             // in observation order 1, 2, ...
    std::vector<int> expectedNumbers;   // top five
    int largestNumber, largestDeterminableNumber;
};

class Ranking : public ::testing::TestWithParam<RankCase> {};

TEST_P(Ranking, TopFiveAndLargestValues) {
    const RankCase& c = GetParam();
    WiRanking r;
    for (std::size_t k = 0; k < c.wis.size(); ++k) r.add(c.wis[k], static_cast<int>(k + 1), "RI");
    std::vector<int> numbers;
    for (const WiRanking::Entry& e : r.top) numbers.push_back(e.number);
    EXPECT_EQ(numbers, c.expectedNumbers);
    EXPECT_EQ(r.count, static_cast<int>(c.wis.size()));
    EXPECT_EQ(r.largestNumber, c.largestNumber);
    EXPECT_EQ(r.largestDeterminableNumber, c.largestDeterminableNumber);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ranking,
    ::testing::Values(RankCase{"EqualToFifthStaysOut", {9, 8, 7, 6, 5, 5}, {1, 2, 3, 4, 5}, 1, 1},
                      RankCase{"EqualToFirstGoesSecond", {9, 9}, {1, 2, 0, 0, 0}, 1, 1},
                      RankCase{"SixDistinct", {4, 5, 6, 7, 8, 9}, {6, 5, 4, 3, 2}, 6, 6},
                      RankCase{"UncontrolledNeverRanked", {4, 1e32f, 6}, {3, 1, 0, 0, 0}, 2, 3},
                      RankCase{"FirstUncontrolledStaysLargest", {1e32f, 1e32f, 5}, {3, 0, 0, 0, 0}, 1, 3}),
    [](const ::testing::TestParamInfo<RankCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// GPS sessions (LY): the group head, the Helmert or affine parameters with
// the centre of gravity and the group quotient, the rows with corrections
// from an independent transform, and their XML elements.

class Sessions : public HandBuilt {
protected:
    // An LY set of session `name` with group code `code`.
    int session(const std::string& name, const std::string& code, bool affine) {
        const int k = net_.set("LY", 1);
        net_.stations.sessionFlag[k] = -1;
        std::string text = name;
        text.resize(14, ' ');
        net_.stations.sessionText[k] = Text<22>(text + code);
        if (affine) net_.stations.affineFlag[k] = -1;
        return k;
    }
    // A Helmert parameter of kind `kind` under number `number` at unknown
    // position 2.
    void helmert(int k, int kind, int number, double value, float meanError) {
        const auto kk = static_cast<std::size_t>(kind);
        net_.stations.parameterNumber[kk][k] = number;
        if (number == 0) return;
        net_.parameters.gpsPosition[kk][static_cast<std::size_t>(number)] = 2;
        net_.parameters.gpsValue[kk][2] = value;
        net_.sessionMeanErrors.gps[kk][2] = meanError;
    }
    void affineParameter(int k, int kind, double value, float meanError) {
        const auto kk = static_cast<std::size_t>(kind);
        net_.stations.affineNumber[kk][k] = 2;
        net_.parameters.affinePosition[kk][2] = 1;
        net_.parameters.affineValue[kk][1] = value;
        net_.sessionMeanErrors.affine[kk][1] = meanError;
    }
    // The centroids of set k: local (yc, xc) and network (Yc, Xc), 0.1 mm.
    void centroids(int k, double yc, double xc, double Yc, double Xc) {
        net_.stationColumns.localCentroidY[k] = yc;
        net_.stationColumns.localCentroidX[k] = xc;
        net_.stationColumns.gridCentroidY[k] = Yc;
        net_.stationColumns.gridCentroidX[k] = Xc;
    }
    // The network offsets (mm) of a point from the network centroid.
    Eigen::Vector2d offsets(int point, double Yc, double Xc) const {
        return {(net_.points.y[point] - Yc) * 0.1, (net_.points.x[point] - Xc) * 0.1};
    }
};

std::string fixed(const char* form, double value) {
    char text[64];
    std::snprintf(text, sizeof text, form, value);
    return text;
}

// A similarity session with all four parameters: the rotation of 412.34567
// gon is listed and kept as 12.34567 gon; the corrections are the network
// offsets turned into the local frame less the stretched local offsets and
// the shifts; the quotient is formed from its own sums.
TEST_F(Sessions, HelmertParametersCentreQuotientAndRows) {
    PlanNetwork& n = net_;
    controlParameters().KooListNumber2 = 1;
    const int k = session("SESSION-1", "++++0000", false);
    const double shiftY = 1234.0, shiftX = -567.0, scale = 12.5;  // 0.1 mm, ppm
    helmert(k, GpsShiftY, 3, shiftY, 1.5f);
    helmert(k, GpsShiftX, 3, shiftX, 2.25f);
    helmert(k, GpsRotation, 3, 41234567.0, 0.125f);
    helmert(k, GpsScale, 3, scale, 0.75f);
    const double Yc = (n.points.y[n_] + n.points.y[t_]) / 2.0, Xc = (n.points.x[n_] + n.points.x[t_]) / 2.0;
    const double yc = 3000000.0, xc = -1500000.0;
    centroids(k, yc, xc, Yc, Xc);
    // Local coordinates where the transformation puts the points, moved by
    // these offsets (0.1 mm).
    const double rho = 1234567.0 * std::numbers::pi / 2e7;
    const Eigen::Matrix2d turn = Eigen::Rotation2Dd(rho).toRotationMatrix();
    const double stretch = 1.0 + scale * 1e-6;
    const std::array<double, 4> moved{25.0, -13.0, 7.0, -40.0};
    std::vector<double> local, expectedV;
    int m = 0;
    for (int point : {n_, t_}) {
        const Eigen::Vector2d mapped = turn * offsets(point, Yc, Xc);
        const Eigen::Vector2d shifts(0.1 * shiftY, 0.1 * shiftX);
        const Eigen::Vector2d exact = (mapped - shifts) / stretch * 10.0 + Eigen::Vector2d(yc, xc);
        for (int axis = 0; axis < 2; ++axis, ++m) {
            const double l = exact(axis) + moved[static_cast<std::size_t>(m)];
            local.push_back(l);
            coordinate(point, l, axis == 0 ? 1.0f : -1.0f);
            const double centre = axis == 0 ? yc : xc;
            expectedV.push_back(mapped(axis) - shifts(axis) - stretch * (l - centre) * 0.1);
        }
    }
    ListingRun run = list();
    const std::vector<std::string>& l = run.lines;
    const std::string head = lineOf({{3, "SESS."}, {9, "SESSION-1"}, {25, "GPS session"}});
    const auto at = std::find(l.begin(), l.end(), head);
    ASSERT_NE(at, l.end());
    EXPECT_EQ(*(at - 1), " ");
    EXPECT_EQ(cols(*(at + 1), 3, 5), "No.");
    double squares = 0.0;
    for (double v : expectedV) squares += v * v / 9.0;
    const std::vector<std::string> block(at + 2, at + 10);
    const std::vector<std::string> expectedBlock = {
        lineOf({{3, "Shift y [mm]"}, {34, "   -123.4"}, {44, "+-"}, {48, "   1.5"}, {55, "No."}, {59, "  3"},
                {63, "Rotation [cc]"}, {77, "  123456.700"}, {90, "+-"}, {94, " 0.125"}, {101, "No."}, {106, "  3"}}),
        lineOf({{3, "Shift x [mm]"}, {34, "     56.7"}, {44, "+-"}, {48, "   2.2"}, {55, "No."}, {59, "  3"},
                {63, "Scale [ppm]"}, {80, "   12.500"}, {90, "+-"}, {94, " 0.750"}, {101, "No."}, {106, "  3"}}),
        " ",
        lineOf({{3, "CENTRE OF GRAVITY [m]"}, {36, "local"}, {82, "network"}}),
        lineOf({{22, "local y"}, {33, "    300.0000"}, {67, "network Y"}, {79, " 600500.0000"}}),
        lineOf({{22, "local x"}, {33, "   -150.0000"}, {67, "network X"}, {79, " 200500.0000"}}),
        lineOf({{96, "Quot.:"}, {103, fixed("%6.2f", std::sqrt(squares / 2.0))}}),
        lineOf({{9, "N             +"}}),
    };
    EXPECT_EQ(block, expectedBlock);
    // The rotation stays normalised in the table.
    EXPECT_DOUBLE_EQ(n.parameters.gpsValue[GpsRotation][2], 1234567.0);
    // The rows: LY and LX codes, the value in metres, v in mm.
    const std::string zi = "  50.    18";
    const char* codes[] = {"LY", "LX", "LY", "LX"};
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < 4; ++r) {
        const std::string v = fixed("%7.1f", expectedV[r]);
        rows.push_back(lineOf({{3, "   " + std::to_string(r + 1) + " "}, {9, codes[r]},
                               {24, fixed("%13.4f", local[r] * 1e-4)}, {47, v + "    3.0"},
                               {61, zi + fixed("%5.1f", expectedV[r] / std::sqrt(4.5))}}));
    }
    EXPECT_EQ(*(at + 10), rows[0]);
    EXPECT_EQ(*(at + 11), rows[1]);
    EXPECT_EQ(*(at + 12), lineOf({{9, "T"}}));
    EXPECT_EQ(*(at + 13), rows[2]);
    EXPECT_EQ(*(at + 14), rows[3]);
    // The sums of the GPS slot.
    const GroupSums& g = run.sums.slot(SlotSumKind::GpsCoordinates);
    EXPECT_NEAR(g.R, 2.0, 1e-5);
    EXPECT_NEAR(g.S, squares, 1e-4 * squares);
    // XML: the station, transParam and the obs elements.
    const std::vector<std::string> st = run.elements("station");
    ASSERT_EQ(st.size(), 1u);
    EXPECT_EQ(attribute(st[0], "obsType"), "gpsSession");
    EXPECT_EQ(attribute(st[0], "name"), "SESSION-1");
    ASSERT_EQ(run.elements("transParam").size(), 1u);
    EXPECT_EQ(attribute(run.elements("transParam")[0], "sessID"), "++++0000");
    const std::vector<std::pair<std::string, std::array<std::string, 3>>> parameters = {
        {"dy", {"-123.4", "1.5", "3"}}, {"dx", {"56.7", "2.2", "3"}},
        {"rot", {"123456.700", "0.125", "3"}}, {"scale", {"12.500", "0.750", "3"}}};
    for (const auto& [name, values] : parameters) {
        const std::vector<std::string> e = run.elements(name);
        ASSERT_EQ(e.size(), 1u) << name;
        EXPECT_EQ(attribute(e[0], "value"), values[0]) << name;
        EXPECT_EQ(attribute(e[0], "err"), values[1]) << name;
        EXPECT_EQ(attribute(e[0], "number"), values[2]) << name;
    }
    const std::string centre = run.elements("centerOfGravity").at(0);
    EXPECT_EQ(attribute(centre, "localY"), "300.0000");
    EXPECT_EQ(attribute(centre, "localX"), "-150.0000");
    EXPECT_EQ(attribute(centre, "globalY"), "600500.0000");
    EXPECT_EQ(attribute(centre, "globalX"), "200500.0000");
    EXPECT_EQ(attribute(centre, "quotient"), trim(fixed("%6.2f", std::sqrt(squares / 2.0))));
    const std::vector<std::string> obs = run.elements("obs");
    ASSERT_EQ(obs.size(), 4u);
    EXPECT_EQ(attribute(obs[1], "target"), "LX");
    EXPECT_EQ(attribute(obs[1], "wi"), fixed("%.4f", expectedV[1] / std::sqrt(4.5)));
    test::expectWellFormed(run.xmlPath);
}

// Parameters without a number print the not-estimated text and give "na";
// without a variance factor every mean error is "INDET." ("indet" in the
// XML) and the quotient is not formed.
TEST_F(Sessions, ParametersNotEstimatedAndNoVarianceFactor) {
    PlanNetwork& n = net_;
    n.results.m0PlanValid = false;
    controlParameters().KooListNumber2 = 1;
    const int k = session("S-2", "+0000000", false);
    helmert(k, GpsShiftY, 1, -80.0, 1.5f);
    helmert(k, GpsShiftX, 0, 0.0, 0.0f);
    helmert(k, GpsRotation, 0, 0.0, 0.0f);
    helmert(k, GpsScale, 4, 2.0, 0.5f);
    centroids(k, 0.0, 0.0, n.points.y[n_], n.points.x[n_]);
    // Without rotation the offsets are taken as they are.
    coordinate(n_, 5.0, 1.0f);     // v = 0 + 8 (shift -8 mm) - 0.5 (1 + 2e-6) mm
    coordinate(n_, -20.0, -1.0f);  // v = 0 - 0 + 2 (1 + 2e-6) mm
    ListingRun run = list();
    const std::vector<std::string>& l = run.lines;
    const auto at = std::find(l.begin(), l.end(), lineOf({{3, "SESS."}, {9, "S-2"}, {25, "GPS session"}}));
    ASSERT_NE(at, l.end());
    EXPECT_EQ(*(at + 2), lineOf({{3, "Shift y [mm]"}, {34, "      8.0"}, {44, "+-"}, {48, "INDET."}, {55, "No."},
                                 {59, "  1"}, {63, "Rotation [cc]"}, {82, "not estimated"}}));
    EXPECT_EQ(*(at + 3), lineOf({{3, "Shift x [mm]"}, {36, "not estimated"}, {63, "Scale [ppm]"}, {80, "    2.000"},
                                 {90, "+-"}, {94, "INDET."}, {101, "No."}, {106, "  4"}}));
    EXPECT_EQ(*(at + 8), lineOf({{96, "Quot.:"}, {103, "INDET."}}));
    EXPECT_EQ(cols(*(at + 10), 47, 53), fixed("%7.1f", 8.0 - 0.5 * (1.0 + 2e-6)));
    EXPECT_EQ(cols(*(at + 11), 47, 53), fixed("%7.1f", 2.0 * (1.0 + 2e-6)));
    const auto value = [&](const std::string& name, const std::string& attr) {
        return attribute(run.elements(name).at(0), attr);
    };
    EXPECT_EQ(value("dy", "value"), "8.0");
    EXPECT_EQ(value("dy", "err"), "indet");
    EXPECT_EQ(value("dy", "number"), "1");
    for (const char* name : {"dx", "rot"}) {
        EXPECT_EQ(value(name, "value"), "na") << name;
        EXPECT_EQ(value(name, "err"), "") << name;
        EXPECT_EQ(value(name, "number"), "") << name;
    }
    EXPECT_EQ(value("scale", "err"), "indet");
    EXPECT_EQ(value("centerOfGravity", "quotient"), "INDET.");
    test::expectWellFormed(run.xmlPath);
}

// The rotation is brought into [-20000000, 20000000] (1e-5 gon) before it is
// listed, and stays so in the table.
struct RotationCase {
    const char* name;
    double value;
    const char* shown;
    double stored;
};
class SessionRotations : public Sessions, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(SessionRotations, ListedAndStoredNormalised) {
    const RotationCase& c = GetParam();
    const int k = session("R", "", false);
    helmert(k, GpsRotation, 1, c.value, 0.5f);
    ListingRun run = list();
    const auto at = std::find(run.lines.begin(), run.lines.end(), lineOf({{3, "SESS."}, {9, "R"}, {25, "GPS session"}}));
    ASSERT_NE(at, run.lines.end());
    EXPECT_EQ(cols(*(at + 2), 77, 88), c.shown);
    EXPECT_EQ(net_.parameters.gpsValue[GpsRotation][2], c.stored);
    EXPECT_EQ(attribute(run.elements("rot").at(0), "value"), trim(c.shown));
}
INSTANTIATE_TEST_SUITE_P(Values, SessionRotations,
                         ::testing::Values(RotationCase{"ThreeQuarters", 30000000.0, "-1000000.000", -10000000.0},
                                           RotationCase{"HalfCircle", 20000000.0, " 2000000.000", 20000000.0},
                                           RotationCase{"MinusHalfCircle", -20000000.0, "-2000000.000", -20000000.0},
                                           RotationCase{"ThreeCircles", 120000100.0, "      10.000", 100.0},
                                           RotationCase{"Inside", -1234.5, "    -123.450", -1234.5}),
                         [](const ::testing::TestParamInfo<RotationCase>& info) { return info.param.name; });

// The network image of the local axes: the local x axis at bearing ex with
// length mx, the local y axis at bearing 100 gon + ey with length my;
// columns (y, x) of the matrix that takes local to network offsets.
Eigen::Matrix2d affineAxes(double ex, double ey, double mx, double my) {
    const auto along = [](double bearing, double length) {
        return Eigen::Vector2d(length * std::sin(bearing), length * std::cos(bearing));
    };
    Eigen::Matrix2d a;
    a.col(0) = along(ey + std::numbers::pi / 2.0, my);
    a.col(1) = along(ex, mx);
    return a;
}

// An affine session: the parameter lines, the deformation figures against
// the singular values of the transformation and the bearing of its largest
// stretch, and the corrections from the inverse transformation.
TEST_F(Sessions, AffineParametersDeformationAndRows) {
    PlanNetwork& n = net_;
    controlParameters().KooListNumber2 = 1;
    const int k = session("AFF-1", "AFFIN", true);
    const double rotX = 1300000.0, rotY = 1335000.0, scaleX = 1.0018, scaleY = 0.99574;
    affineParameter(k, AffineShiftY, 2500.0, 1.25f);
    affineParameter(k, AffineShiftX, -1200.0, 2.5f);
    affineParameter(k, AffineRotationX, rotX, 12.0f);
    affineParameter(k, AffineScaleX, scaleX, 4.5f);
    affineParameter(k, AffineRotationY, rotY, 13.0f);
    affineParameter(k, AffineScaleY, scaleY, 5.5f);
    const int q = n.point("Q", 600400.0, 200800.0);
    const double Yc = 6004000000.0, Xc = 2004000000.0, yc = 10000.0, xc = 20000.0;
    centroids(k, yc, xc, Yc, Xc);
    const double ex = rotX * std::numbers::pi / 2e7, ey = rotY * std::numbers::pi / 2e7;
    const Eigen::Matrix2d axes = affineAxes(ex, ey, scaleX, scaleY);
    const Eigen::Vector2d shifts(250.0, -120.0);
    const std::array<double, 6> moved{31.0, -12.0, 4.0, 17.0, -22.0, 9.0};
    std::vector<double> expectedV;
    int m = 0;
    for (int point : {n_, t_, q}) {
        const Eigen::Vector2d mapped = axes.inverse() * offsets(point, Yc, Xc);
        for (int axis = 0; axis < 2; ++axis, ++m) {
            const double centre = axis == 0 ? yc : xc;
            const double l = (mapped(axis) - shifts(axis)) * 10.0 + centre + moved[static_cast<std::size_t>(m)];
            coordinate(point, l, axis == 0 ? 1.0f : -1.0f);
            expectedV.push_back(mapped(axis) - shifts(axis) - (l - centre) * 0.1);
        }
    }
    ListingRun run = list();
    const std::vector<std::string>& l = run.lines;
    const auto at = std::find(l.begin(), l.end(),
                              lineOf({{3, "SESS."}, {9, "AFF-1"}, {25, "GPS session"}, {39, "AFFINE GROUP"}}));
    ASSERT_NE(at, l.end());
    EXPECT_EQ(cols(*(at + 1), 3, 5), "No.");
    const std::vector<std::string> parameterLines(at + 2, at + 5);
    const std::vector<std::string> expectedLines = {
        lineOf({{3, "AFFINE PARAMETERS"}, {27, "Shift y [mm]"}, {45, "   250.0"}, {54, "+-"}, {58, "   1.2"},
                {65, "[mm]"}, {70, "Shift x [mm]"}, {90, "  -120.0"}, {99, "+-"}, {103, "   2.5"}, {110, "[mm]"}}),
        lineOf({{3, "Group number"}, {23, "  2"}, {27, "Rot. y [gon]"}, {43, "  13.35000"}, {54, "+-"},
                {58, "  13.0"}, {65, "[cc]"}, {70, "Scale y"}, {87, "  0.9957400"}, {99, "+-"}, {103, "   5.5"},
                {110, "[ppm]"}}),
        lineOf({{27, "Rot. x [gon]"}, {43, "  13.00000"}, {54, "+-"}, {58, "  12.0"}, {65, "[cc]"}, {70, "Scale x"},
                {87, "  1.0018000"}, {99, "+-"}, {103, "   4.5"}, {110, "[ppm]"}}),
    };
    EXPECT_EQ(parameterLines, expectedLines);
    EXPECT_EQ(*(at + 5), " ");
    EXPECT_EQ(*(at + 6), lineOf({{3, "AFFINE DEFORMATION"}}));
    // The deformation: a and |b| the singular values, the direction of a the
    // bearing of the first left singular vector (mod 200 gon), the angular
    // deformation asin((a - b) / (a + b)).
    const Eigen::JacobiSVD<Eigen::Matrix2d> svd(axes, Eigen::ComputeFullU);
    const double a = svd.singularValues()(0), b = svd.singularValues()(1);
    const Eigen::Vector2d u = svd.matrixU().col(0);
    const double direction = std::fmod(std::atan2(u(0), u(1)) * 200.0 / std::numbers::pi + 400.0, 200.0);
    const double deformation = std::asin((a - b) / (a + b)) * 200.0 / std::numbers::pi;
    const std::array<std::pair<std::string, double>, 4> figures{
        {{"Scale factor a (largest)", a}, {"Scale factor b (smallest)", b}, {"Direction of a [gon]", direction},
         {"Largest angular deformation [gon]", deformation}}};
    for (std::size_t r = 0; r < figures.size(); ++r) {
        const std::string& line = *(at + 7 + static_cast<long>(r));
        EXPECT_EQ(cols(line, 1, 73), cols(lineOf({{3, figures[r].first}}), 1, 73));
        EXPECT_EQ(cols(line, 83, 133), std::string(51, ' '));
        EXPECT_NEAR(number(line, 74, 82), figures[r].second, r < 2 ? 1e-6 : 1e-5) << figures[r].first;
    }
    EXPECT_EQ(*(at + 11), " ");
    EXPECT_EQ(*(at + 12), lineOf({{3, "CENTRE OF GRAVITY [m]"}, {36, "local"}, {82, "network"}}));
    double squares = 0.0;
    for (double v : expectedV) squares += v * v / 9.0;
    EXPECT_EQ(*(at + 15), lineOf({{96, "Quot.:"}, {103, fixed("%6.2f", std::sqrt(squares / 3.0))}}));
    // The rows in table order.
    std::vector<std::string> improvements;
    for (const std::string& line : l)
        if (cols(line, 9, 10) == "LY" || cols(line, 9, 10) == "LX") improvements.push_back(cols(line, 47, 53));
    std::vector<std::string> expectedImprovements;
    for (double v : expectedV) expectedImprovements.push_back(fixed("%7.1f", v));
    EXPECT_EQ(improvements, expectedImprovements);
    // XML.
    const std::vector<std::string> affine = run.elements("affineParam");
    ASSERT_EQ(affine.size(), 1u);
    EXPECT_EQ(attribute(affine[0], "group"), "2");
    const std::vector<std::pair<std::string, std::array<std::string, 2>>> parameters = {
        {"dy", {"250.0", "1.2"}},          {"dx", {"-120.0", "2.5"}},         {"roty", {"13.35000", "13.0"}},
        {"rotx", {"13.00000", "12.0"}},    {"scaley", {"0.9957400", "5.5"}}, {"scalex", {"1.0018000", "4.5"}}};
    for (const auto& [name, values] : parameters) {
        const std::vector<std::string> e = run.elements(name);
        ASSERT_GE(e.size(), 1u) << name;
        EXPECT_EQ(attribute(e[0], "value"), values[0]) << name;
        EXPECT_EQ(attribute(e[0], "err"), values[1]) << name;
    }
    const std::string d = run.elements("deformation").at(0);
    EXPECT_NEAR(std::stod(attribute(d, "aValue")), a, 1e-6);
    EXPECT_NEAR(std::stod(attribute(d, "bValue")), b, 1e-6);
    EXPECT_NEAR(std::stod(attribute(d, "aDir")), direction, 1e-5);
    EXPECT_NEAR(std::stod(attribute(d, "maxDefDir")), deformation, 1e-5);
    // The session's transParam follows, with the Helmert numbers all absent.
    const std::vector<std::string> trans = run.elements("transParam");
    ASSERT_EQ(trans.size(), 1u);
    EXPECT_EQ(attribute(trans[0], "sessID"), "AFFIN");
    EXPECT_EQ(attribute(run.elements("rot").at(0), "value"), "na");
    EXPECT_LT(run.xml.find("<affineParam"), run.xml.find("<transParam"));
    test::expectWellFormed(run.xmlPath);
}

// The bearing of the largest stretch over all quadrants of the axis
// rotations: half the sum of the two angles, each in its own quadrant, is
// the first left singular vector's bearing, never the smallest stretch's.
TEST_F(Sessions, AffineDirectionInEveryQuadrant) {
    for (const auto& [rx, ry] : std::vector<std::pair<double, double>>{
             {1300000.0, 1335000.0}, {21300000.0, 21000000.0}, {-9000000.0, -8700000.0}, {31000000.0, 30500000.0},
             {10000000.0, 10300000.0}, {0.0, 250000.0}}) {
        net_.stationCount = 0;
        net_.obsCount = 0;
        const int k = session("D", "AFFIN", true);
        affineParameter(k, AffineRotationX, rx, 1.0f);
        affineParameter(k, AffineRotationY, ry, 1.0f);
        affineParameter(k, AffineScaleX, 1.02, 1.0f);
        affineParameter(k, AffineScaleY, 0.97, 1.0f);
        ListingRun run = list();
        const Eigen::Matrix2d axes = affineAxes(rx * std::numbers::pi / 2e7, ry * std::numbers::pi / 2e7, 1.02, 0.97);
        const Eigen::JacobiSVD<Eigen::Matrix2d> svd(axes, Eigen::ComputeFullU);
        const Eigen::Vector2d u = svd.matrixU().col(0);
        const double direction = std::fmod(std::atan2(u(0), u(1)) * 200.0 / std::numbers::pi + 400.0, 200.0);
        const double listed = std::stod(attribute(run.elements("deformation").at(0), "aDir"));
        // Bearings of an axis: modulo 200 gon.
        EXPECT_NEAR(std::remainder(listed - direction, 200.0), 0.0, 1e-5) << rx << " " << ry;
    }
}

// An affine group without a variance factor: every mean error of its lines
// and of affineParam is the not-computed text of line 45, transParam's are
// "indet" where a number is given.
TEST_F(Sessions, AffineWithoutVarianceFactor) {
    net_.results.m0PlanValid = false;
    const int k = session("AFF-0", "AFFIN", true);
    for (int kind = 1; kind <= AffineParameterKinds; ++kind)
        affineParameter(k, kind, kind == AffineScaleX || kind == AffineScaleY ? 1.0 : 0.0, 2.0f);
    ListingRun run = list();
    const auto at = std::find(run.lines.begin(), run.lines.end(),
                              lineOf({{3, "SESS."}, {9, "AFF-0"}, {25, "GPS session"}, {39, "AFFINE GROUP"}}));
    ASSERT_NE(at, run.lines.end());
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(cols(*(at + 2 + m), 58, 63), "INDET.") << m;
        EXPECT_EQ(cols(*(at + 2 + m), 103, 108), "INDET.") << m;
    }
    for (const char* name : {"dy", "dx", "roty", "rotx", "scaley", "scalex"})
        EXPECT_EQ(attribute(run.elements(name).at(0), "err"), "INDET.") << name;
    test::expectWellFormed(run.xmlPath);
}

// A session in a geographic job: the network offsets in mm from the
// group's centroid, east by R cos of the centroid's latitude.
TEST_F(Sessions, GeographicJobTakesOffsetsInMillimetres) {
    PlanNetwork& n = net_;
    controlParameters().Ellipsoidal = kFlagOn;
    const double radius = 63710000000.0;  // 0.1 mm
    n.points.MeanRadius = radius;
    const double lat = 46.5 * std::numbers::pi / 180.0, lon = 7.5 * std::numbers::pi / 180.0;
    const int p = n.point("P", 0.0, 0.0);
    const int q = n.point("Q", 0.0, 0.0);
    n.points.y[p] = lon;
    n.points.x[p] = lat;
    // Q: 300 m east and 400 m north of P.
    n.points.y[q] = lon + 3000000.0 / (radius * std::cos(lat));
    n.points.x[q] = lat + 4000000.0 / radius;
    const int k = session("GEO", "++000000", false);
    helmert(k, GpsShiftY, 1, 0.0, 1.0f);
    helmert(k, GpsShiftX, 1, 0.0, 1.0f);
    centroids(k, 0.0, 0.0, lon, lat);
    // Q observed 2.5 mm east and 1.5 mm south of the offsets in metres.
    coordinate(q, 3000000.0 + 25.0, 1.0f);
    coordinate(q, 4000000.0 - 15.0, -1.0f);
    ListingRun run = list();
    std::vector<std::string> v;
    for (const std::string& line : run.lines)
        if (cols(line, 9, 10) == "LY" || cols(line, 9, 10) == "LX") v.push_back(cols(line, 47, 53));
    EXPECT_EQ(v, (std::vector<std::string>{"   -2.5", "    1.5"}));
}

// Degenerate affine blocks: the identity (the difference of the axis
// vectors 0: no direction), a y axis of length 0 (b = 0: no angular
// deformation; its rows cannot be mapped back) and zero scales (a = b = 0;
// no row can be mapped back). The undefined figures show "INDET.", and no
// NaN reaches a line.
struct DegenerateCase {
    const char* name;
    double scaleX, scaleY;  // the axes are not turned
    const char* a;
    const char* b;
    const char* direction;
    const char* deformation;
    bool yMapped, xMapped;
};
class DegenerateAffine : public Sessions, public ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(DegenerateAffine, UndefinedFiguresShowTheirText) {
    const DegenerateCase& c = GetParam();
    const int k = session("DEG", "AFFIN", true);
    for (int kind = 1; kind <= AffineParameterKinds; ++kind)
        affineParameter(k, kind, kind == AffineScaleX ? c.scaleX : kind == AffineScaleY ? c.scaleY : 0.0, 1.0f);
    centroids(k, 0.0, 0.0, net_.points.y[n_], net_.points.x[n_]);
    controlParameters().KooListNumber2 = 1;
    coordinate(n_, 30.0, 1.0f);
    coordinate(n_, -10.0, -1.0f);
    ListingRun run = list();
    const auto at = std::find(run.lines.begin(), run.lines.end(), lineOf({{3, "AFFINE DEFORMATION"}}));
    ASSERT_NE(at, run.lines.end());
    const auto field = [](const char* text) {
        std::string f(text);
        f.resize(12, ' ');
        return f;
    };
    EXPECT_EQ(cols(*(at + 1), 74, 85), field(c.a));
    EXPECT_EQ(cols(*(at + 2), 74, 85), field(c.b));
    EXPECT_EQ(cols(*(at + 3), 74, 85), field(c.direction));
    EXPECT_EQ(cols(*(at + 4), 74, 85), field(c.deformation));
    const std::string d = run.elements("deformation").at(0);
    EXPECT_EQ(attribute(d, "aDir"), trim(c.direction));
    EXPECT_EQ(attribute(d, "maxDefDir"), trim(c.deformation));
    std::vector<std::string> rows;
    for (const std::string& line : run.lines)
        if (cols(line, 9, 10) == "LY" || cols(line, 9, 10) == "LX") rows.push_back(line);
    ASSERT_EQ(rows.size(), 2u);
    // Where a unit scale maps back: v = 0 - 3.0 and 0 + 1.0 mm; elsewhere
    // no number, no correction, no figures.
    const std::array<std::pair<bool, const char*>, 2> mapped{{{c.yMapped, "   -3.0"}, {c.xMapped, "    1.0"}}};
    for (std::size_t r = 0; r < 2; ++r) {
        if (mapped[r].first) {
            EXPECT_EQ(cols(rows[r], 3, 7), "   " + std::to_string(r + 1) + " ");
            EXPECT_EQ(cols(rows[r], 47, 53), mapped[r].second);
        } else {
            EXPECT_EQ(cols(rows[r], 3, 7), "     ");
            EXPECT_EQ(cols(rows[r], 47, 53), "       ");
            EXPECT_EQ(cols(rows[r], 61, 84), std::string(24, ' '));
        }
    }
    if (!c.yMapped && !c.xMapped) {
        EXPECT_EQ(*(at + 9), lineOf({{96, "Quot.:"}, {103, "INDET."}}));
    }
    const std::string listing = std::accumulate(run.lines.begin(), run.lines.end(), std::string());
    for (const std::string& text : {run.xml, listing}) {
        EXPECT_EQ(text.find("nan"), std::string::npos);
        EXPECT_EQ(text.find("NaN"), std::string::npos);
        EXPECT_EQ(text.find("inf"), std::string::npos);
    }
    test::expectWellFormed(run.xmlPath);
}
INSTANTIATE_TEST_SUITE_P(
    Blocks, DegenerateAffine,
    ::testing::Values(
        DegenerateCase{"Identity", 1.0, 1.0, " 1.000000", " 1.000000", "INDET.", "  0.00000", true, true},
        DegenerateCase{"YAxisOfLengthZero", 1.0, 0.0, " 1.000000", " 0.000000", "  0.00000", "INDET.", false, true},
        DegenerateCase{"ZeroScales", 0.0, 0.0, " 0.000000", " 0.000000", "INDET.", "INDET.", false, false}),
    [](const ::testing::TestParamInfo<DegenerateCase>& info) { return info.param.name; });

// A session without rows: its head, parameters and centre, a blank quotient
// line, no target; the XML stays well formed.
TEST_F(Sessions, SessionWithoutRows) {
    controlParameters().KooListNumber2 = 1;
    const int k = session("EMPTY", "", false);
    helmert(k, GpsShiftY, 1, 0.0, 0.0f);
    ListingRun run = list();
    const auto at = std::find(run.lines.begin(), run.lines.end(),
                              lineOf({{3, "SESS."}, {9, "EMPTY"}, {25, "GPS session"}}));
    ASSERT_NE(at, run.lines.end());
    EXPECT_EQ(*(at + 8), std::string(133, ' '));
    EXPECT_EQ(*(at + 9), " ");
    EXPECT_TRUE(run.elements("target").empty());
    EXPECT_EQ(attribute(run.elements("centerOfGravity").at(0), "quotient"), "");
    test::expectWellFormed(run.xmlPath);
}

// A page break inside an affine group repeats its head with the caption in
// 39-50 and the continuation text from 52.
TEST_F(Sessions, AffineGroupContinuedOnANewPage) {
    const int k = session("LONG", "AFFIN", true);
    for (int kind = 1; kind <= AffineParameterKinds; ++kind)
        affineParameter(k, kind, kind == AffineScaleX || kind == AffineScaleY ? 1.0 : 0.0, 1.0f);
    for (int r = 0; r < 25; ++r) {
        coordinate(n_, 0.0, 1.0f);
        coordinate(n_, 0.0, -1.0f);
    }
    ListingRun run = list();
    const std::string continued =
        lineOf({{3, "SESS."}, {9, "LONG"}, {25, "GPS session"}, {39, "AFFINE GROUP"}, {52, "(CONTINUED)"}});
    const auto at = std::find(run.lines.begin(), run.lines.end(), continued);
    ASSERT_NE(at, run.lines.end());
    EXPECT_EQ(*(at - 1), " ");
    EXPECT_EQ(cols(*(at + 1), 3, 5), "No.");
    EXPECT_EQ(*(at + 2), lineOf({{9, "N             +"}}));
    test::expectWellFormed(run.xmlPath);
}

// ---------------------------------------------------------------------------
// The listing texts of the section: every slice the listing reads holds a
// text, every column it fills is blank in its line.

TEST(PlanListingTexts, SlicesReadHoldTextsAndFilledColumnsAreBlank) {
    Text<512> home(std::string(ZELO_BINARY_DIR) + "/share/zelo");
    ASSERT_TRUE(RDTEXTF(home, 0, 14, test::kListingTextVersion));
    const ListingTextTable& t = listingTexts();
    const auto text = [&](int line, int first, int last) { return trim(cols(t.line(line).str(), first, last)); };
    for (int line : {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 40, 41, 44, 140, 141, 142, 143, 144, 145,
                     146, 147, 148, 149, 150, 151})
        EXPECT_NE(text(line, 1, 133), "") << "line " << line;
    const std::vector<std::array<int, 2>> slices45 = {{29, 48}, {30, 47}, {31, 41}, {31, 39}, {50, 58}, {50, 57},
                                                       {50, 56}, {51, 57}, {51, 56}, {61, 68}, {73, 77}, {73, 78},
                                                       {73, 79}, {80, 80}, {81, 87}, {82, 87}, {91, 97}, {92, 97},
                                                       {111, 115}, {119, 132}};
    for (const auto& [line, a, b] : std::vector<std::array<int, 3>>{{46, 1, 133}, {47, 1, 133}, {51, 1, 33},
                                                                     {51, 34, 133}, {50, 1, 133}, {52, 1, 133},
                                                                     {163, 1, 133}, {185, 1, 49}, {186, 1, 133},
                                                                     {187, 1, 133}, {130, 1, 29},
                                                                     {131, 1, 7}, {131, 24, 38},
                                                                     {133, 1, 29}, {134, 1, 7}, {134, 24, 38}})
        EXPECT_NE(text(line, a, b), "") << line << ": " << a << "-" << b;
    for (const auto& [a, b] : slices45) EXPECT_NE(text(45, a, b), "") << a << "-" << b;
    EXPECT_NE(text(45, 80, 80), "*");
    for (const auto& [a, b] : std::vector<std::array<int, 2>>{{3, 7}, {1, 13}, {100, 108}, {118, 126}, {110, 117},
                                                                {120, 128}})
        EXPECT_NE(text(132, a, b), "") << a << "-" << b;
    EXPECT_EQ(text(132, 118, 119), "");
    // Filled columns.
    const std::vector<std::array<int, 3>> filled = {
        {37, 19, 26}, {37, 30, 38}, {37, 42, 48}, {37, 52, 59}, {37, 66, 73}, {37, 81, 88}, {38, 30, 38},
        {38, 42, 48}, {38, 81, 88},  {39, 30, 38}, {39, 42, 48}, {39, 81, 88}, {42, 9, 23},  {42, 39, 46},
        {42, 72, 79}, {42, 82, 99},  {42, 101, 118}, {43, 9, 23}, {43, 72, 79}, {43, 82, 99}, {43, 101, 118},
        {132, 15, 23}, {132, 55, 95}, {51, 3, 6}, {51, 19, 24}, {51, 50, 55}, {51, 80, 84}, {50, 3, 6},
        {50, 19, 24}, {50, 50, 55}, {50, 80, 84}, {52, 27, 33}, {52, 50, 55}, {163, 24, 29}, {163, 57, 63},
        {163, 107, 108}, {185, 50, 133}, {130, 30, 133},
        {131, 9, 23}, {131, 39, 133}, {133, 30, 133}, {134, 9, 23}, {134, 39, 133}};
    for (const auto& [line, a, b] : filled) EXPECT_EQ(text(line, a, b), "") << line << ": " << a << "-" << b;
    // GPS sessions: the head and the not-estimated texts (53-87 as the
    // altimetric listing reads them), the parameter, deformation and centre
    // lines and their variants for systems with E and N.
    for (const auto& [line, a, b] : std::vector<std::array<int, 3>>{
             {136, 1, 42}, {136, 54, 82}, {136, 53, 83}, {136, 53, 87}, {137, 1, 133}, {138, 1, 133},
             {166, 1, 133}, {167, 1, 133}, {168, 1, 133}, {198, 1, 29}, {199, 1, 38}, {200, 1, 133},
             {201, 1, 133}, {202, 1, 133}, {203, 1, 133}, {210, 1, 133}, {211, 1, 133}, {212, 1, 133},
             {213, 1, 35}, {213, 70, 81}, {213, 90, 95}, {214, 1, 73}, {215, 1, 73}, {216, 1, 73},
             {217, 1, 73}})
        EXPECT_NE(text(line, a, b), "") << line << ": " << a << "-" << b;
    std::vector<std::array<int, 3>> sessionFilled = {{136, 9, 22}, {136, 39, 50}, {136, 53, 53}, {136, 83, 87},
                                                     {213, 36, 69}, {213, 82, 89}, {213, 96, 133}};
    for (int line : {137, 138, 200, 201})
        for (const auto& [a, b] : std::vector<std::array<int, 2>>{{34, 42}, {48, 53}, {59, 61}, {94, 99}, {106, 108}})
            sessionFilled.push_back({line, a, b});
    for (int line : {137, 200}) sessionFilled.push_back({line, 77, 88});
    for (int line : {138, 201}) sessionFilled.push_back({line, 80, 88});
    for (int line : {210, 211, 212})
        for (const auto& [a, b] : std::vector<std::array<int, 2>>{{43, 52}, {58, 63}, {87, 97}, {103, 108}})
            sessionFilled.push_back({line, a, b});
    sessionFilled.push_back({211, 23, 25});
    for (int line : {214, 215, 216, 217}) sessionFilled.push_back({line, 74, 133});
    for (int line : {167, 168, 202, 203})
        for (const auto& [a, b] : std::vector<std::array<int, 2>>{{33, 44}, {79, 90}}) sessionFilled.push_back({line, a, b});
    for (const auto& [line, a, b] : sessionFilled) EXPECT_EQ(text(line, a, b), "") << line << ": " << a << "-" << b;
    // The systems with E and N name the session lines' axes so.
    exchangeHeadings(listingTexts());
    EXPECT_EQ(text(137, 1, 14), "Shift E [mm]");
    EXPECT_EQ(text(138, 1, 14), "Shift N [mm]");
    EXPECT_EQ(text(167, 1, 32), "local E");
    EXPECT_EQ(text(168, 60, 78), "network N");
    listingTexts().reset();
}

}  // namespace
}  // namespace zelo
