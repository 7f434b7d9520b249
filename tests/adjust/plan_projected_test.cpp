// Directions and azimuths in projected systems with the line reductions
// on: the reduction of each observation and the correction of an azimuth
// group against PROJ's figures (data/gen_projected_lines.sh and its table),
// and the adjusted positions against the true ones the observations were
// made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "adjust/plan_network.h"
#include "common/console.h"
#include "common/message_numbers.h"
#include "runtime/units.h"
#include "test_support.h"

namespace zelo {
namespace {

using testing::PlanNetwork;

std::size_t at(int i) { return static_cast<std::size_t>(i); }
constexpr double kPerDegree = 4e7 / 360.0;  // 1e-5 gon per degree

struct ProjectedPoint {
    double e = 0, n = 0;  // metres
    double gamma = 0;     // degrees
};
struct ProjectedSystem {
    std::map<std::string, ProjectedPoint> points;
    std::map<std::string, double> azimuth;  // "ST" -> degrees
};

const std::map<std::string, ProjectedSystem>& projectedTable() {
    static const std::map<std::string, ProjectedSystem> table = [] {
        std::map<std::string, ProjectedSystem> m;
        std::ifstream in(std::string(ZELO_SOURCE_DIR) + "/tests/adjust/data/projected_lines.txt");
        std::string line, code;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string what;
            s >> what;
            if (what == "system") {
                s >> code;
            } else if (what == "point") {
                std::string name;
                ProjectedPoint p;
                double lat = 0, lon = 0;
                s >> name >> p.e >> p.n >> lat >> lon >> p.gamma;
                m[code].points[name] = p;
            } else if (what == "line") {
                std::string a, b;
                double az = 0;
                s >> a >> b >> az;
                m[code].azimuth[a + b] = az;
            }
        }
        return m;
    }();
    return table;
}

struct ProjectedCase {
    std::string code;
    int mode;             // program-version mode
    double reductionBound;  // 1e-5 gon
    double correctionBound;
};

class ProjectedReductions : public ::testing::TestWithParam<ProjectedCase> {};

double wrap(double v) { return std::remainder(v, 4e7); }

TEST_P(ProjectedReductions, MatchProjAndReturnToTheTruePositions) {
    const ProjectedCase& c = GetParam();
    const ProjectedSystem& sys = projectedTable().at(c.code);
    ASSERT_EQ(sys.points.size(), 5u);
    PlanNetwork n;
    ControlParameters& cp = controlParameters();
    cp.CoordSystem = Text<10>(c.code);
    cp.ProgVersion = c.mode;
    cp.DeflectionMode = 1;
    cp.IterLimitPlan = 6;
    n.points.MeanRadius = 6.38e10;
    std::map<std::string, int> row;
    std::map<std::string, std::pair<double, double>> truth;  // 0.1 mm
    for (const auto& [name, p] : sys.points) {
        row[name] = n.point(name, p.e, p.n);
        truth[name] = {p.e * 1e4, p.n * 1e4};
    }
    n.points.y[at(row["P"])] += 310.0;
    n.points.x[at(row["P"])] -= 270.0;
    n.points.y[at(row["Q"])] -= 190.0;
    n.points.x[at(row["Q"])] += 420.0;
    n.newPoint(row["P"]);
    n.newPoint(row["Q"]);
    auto gridBearing = [&](const std::string& s, const std::string& t) {
        const auto [ys, xs] = truth[s];
        const auto [yt, xt] = truth[t];
        return std::atan2(yt - ys, xt - xs) * 2e7 / 3.141592653589793;
    };
    struct Row {
        int i;
        std::string s, t;
    };
    std::vector<Row> rows;
    const std::vector<std::pair<std::string, std::vector<std::string>>> directionSets{
        {"A", {"B", "C", "P", "Q"}}, {"P", {"A", "B", "C", "Q"}}, {"Q", {"A", "B", "C", "P"}}};
    for (const auto& [s, targets] : directionSets) {
        n.set("RI", row[s]);
        for (const std::string& t : targets)
            rows.push_back({n.obs(row[t], std::fmod(sys.azimuth.at(s + t) * kPerDegree - 1234567.0 + 8e7, 4e7), 1.0f), s, t});
    }
    const int azimuthSet = n.set("AZ", row["B"]);
    for (const std::string t : {"P", "Q", "C"})
        rows.push_back({n.obs(row[t], std::fmod(sys.azimuth.at("B" + t) * kPerDegree + 4e7, 4e7), 1.0f, 0), "B", t});
    n.adjust();

    EXPECT_EQ(runState().messageCount, 0);
    for (const auto& [name, p] : truth) {
        EXPECT_NEAR(n.y(row[name]), p.first, 1.0) << name;  // 0.1 mm
        EXPECT_NEAR(n.x(row[name]), p.second, 1.0) << name;
    }
    // t - alpha + gamma of the station, in 1e-5 gon.
    double largest = 0.0;
    for (const Row& r : rows) {
        const double expected =
            wrap(gridBearing(r.s, r.t) - sys.azimuth.at(r.s + r.t) * kPerDegree + sys.points.at(r.s).gamma * kPerDegree);
        EXPECT_NEAR(n.obsColumns.obsReduction[at(r.i)], expected, c.reductionBound) << r.s << "-" << r.t;
        largest = std::max(largest, std::fabs(expected));
    }
    EXPECT_GT(largest, 1.0);  // the lines bend measurably
    // The azimuth group: minus the convergence at its station, in whole units.
    EXPECT_NEAR(n.stationColumns.azimuthCorr[azimuthSet], -sys.points.at("B").gamma * kPerDegree, c.correctionBound);
}

// The reductions agree with PROJ to 0.005 cc: the grid-line reductions of
// the projections (they differ by 0.0012 cc at most here) and the closed
// formulas of "CH" for lines of up to 3 km some 40 km from the origin
// (0.00007 cc). The corrections of an azimuth group are whole units, so
// within one unit of minus the convergence.
INSTANTIATE_TEST_SUITE_P(Systems, ProjectedReductions,
                         ::testing::Values(ProjectedCase{"D3", 3, 0.05, 1.0}, ProjectedCase{"D3", 5, 0.05, 1.0},
                                           ProjectedCase{"RGF93", 3, 0.05, 1.0}, ProjectedCase{"RGF93", 5, 0.05, 1.0},
                                           ProjectedCase{"CH", 3, 0.05, 1.0}, ProjectedCase{"CH", 5, 0.05, 1.0}),
                         [](const ::testing::TestParamInfo<ProjectedCase>& info) {
                             return info.param.code + "Mode" + std::to_string(info.param.mode);
                         });

TEST(ProjectedReductions, LocalSystemWithTheDeflectionSwitchRaises443ForEachTerm) {
    const test::ScratchDir dir;
    unitNumbers().reset();
    SETUNITS(false);
    const int listing = unitNumbers().listing, log = unitNumbers().log;
    ASSERT_EQ(units::open(listing, {dir.file("run.prn"), units::OpenStatus::Unknown, units::Action::Write}), 0);
    ASSERT_EQ(units::open(log, {dir.file("run.log"), units::OpenStatus::Unknown, units::Action::Write}), 0);
    PlanNetwork n;
    const int a = n.point("A", 1000.0, 1000.0), b = n.point("B", 2000.0, 1100.0), p = n.point("P", 1500.0, 1800.0);
    n.newPoint(p);
    n.set("RI", a);  // set 1: no Laplace term
    n.obs(b, 0.0, 3.0f);
    n.obs(p, 3000000.0, 3.0f);
    n.set("AZ", b);  // set 2: neither Laplace term nor convergence
    n.obs(p, 35000000.0, 3.0f);
    n.set("DS", a);
    n.obs(p, testing::trueDistance(n.y(a), n.x(a), n.y(p), n.x(p)), 1.0f);
    ControlParameters& cp = controlParameters();
    cp.CoordSystem = Text<10>("LOC");
    cp.DeflectionMode = 1;
    cp.IterLimitPlan = 1;
    n.points.MeanRadius = 6.38e10;
    n.adjust();
    units::close(listing);
    units::close(log);
    unitNumbers().reset();
    const std::string text = test::slurp(dir.file("run.prn"));
    const std::string mark = " " + std::to_string(msg::LocalSystemWithoutLaplaceTerm) + "  *****";
    std::vector<int> contexts;
    for (std::size_t pos = text.find(mark); pos != std::string::npos; pos = text.find(mark, pos + 1))
        contexts.push_back(std::stoi(text.substr(pos + mark.size(), text.find('\n', pos) - pos - mark.size())));
    EXPECT_EQ(contexts, (std::vector<int>{1, 2, 2}));
    EXPECT_TRUE(std::isfinite(n.y(p)));
    EXPECT_TRUE(std::isfinite(n.x(p)));
}

}  // namespace
}  // namespace zelo
