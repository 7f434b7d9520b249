// The figures of the whole runs with coordinate groups against an
// independent double-precision least-squares solution written from the
// observation model:
// - coordinate_groups_projected: directions (set orientations), distances
//   (the reduced lengths the run's XML file holds), observed coordinates
//   y, x = the point's coordinate, and coordinate differences dy, dx =
//   target minus station; a row of accuracy 0 takes no part;
// - coordinate_groups_pre_analysis: the same network without its values:
//   the redundancy numbers of the coordinate rows at the approximate
//   coordinates, with the row of negative accuracy left out as well;
// - coordinate_groups_geographic: observed longitudes and latitudes and their
//   differences, residuals in mm: east ones times R cos(latitude) (the pair's
//   mean latitude for a difference), north ones times R, with R the Gaussian
//   mean radius at the latitude of the first point of the coordinate file.
// Inputs are read from the cases' own files; the figures compared are those
// the expected listing, result file and XML file print, at their decimals.
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "adjust/plan_model_reference.h"
#include "test_support.h"
#include "xmlout/xml_test_support.h"

namespace zelo {
namespace {

namespace fs = std::filesystem;
using testing::ModelObservation;
using testing::RefScalar;

constexpr double kCcPerRad = 2e6 / std::numbers::pi;
constexpr double kCentringMm = 3.0;     // default centring of card 01
constexpr double kDistConstMm = 5.0;    // distance group 3: constant and per-kilometre terms
constexpr double kDistPerKmMm = 5.0;
constexpr double kSecPerRad = 648000.0 / std::numbers::pi;

fs::path caseDir(const std::string& name) { return fs::path(ZELO_SOURCE_DIR) / "tests/runs" / name; }

std::vector<std::string> fileLines(const fs::path& p) { return test::textLines(test::slurp(p)); }

std::vector<std::string> tokens(const std::string& s) { return test::words(s); }

std::string cols(const std::string& l, std::size_t first, std::size_t last) {
    if (l.size() < first) return std::string();
    return l.substr(first - 1, std::min(last, l.size()) - first + 1);
}

std::string trim(const std::string& s) {
    const auto t = tokens(s);
    std::string out;
    for (const auto& w : t) out += (out.empty() ? "" : " ") + w;
    return out;
}

// Printed value with the given decimals agrees with x within units of the
// last decimal.
void expectPrinted(double printed, double x, int decimals, double units, const std::string& what) {
    const double unit = std::pow(10.0, -decimals);
    EXPECT_LE(std::abs(printed - x), units * unit + 1e-9) << what << ": printed " << printed << ", reference " << x;
}

// ---- the rows of the coordinate groups as the listing prints them ----

struct ListedRow {
    std::string group;   // the head line, trimmed
    std::string target;  // the target line's key
    std::string number;  // the observation-number field, trimmed
    std::string code;    // the component code
    std::string line;    // the whole line
};

bool isComponentCode(const std::string& c) {
    static const char* const codes[] = {" Y", " X", "DY", "DX", " E", " N", "DE", "DN"};
    for (const char* k : codes)
        if (c == k) return true;
    return false;
}

std::vector<ListedRow> listedRows(const std::vector<std::string>& listing) {
    std::vector<ListedRow> rows;
    std::string group, target;
    bool in = false;
    for (const auto& l : listing) {
        if (l.find("Coordinates observed") != std::string::npos || l.rfind("  DIFF. ", 0) == 0) {
            group = l.rfind("  DIFF. ", 0) == 0 ? trim(cols(l, 1, 23)) : std::string("Coordinates observed");
            in = true;
            continue;
        }
        if (!in) continue;
        if (l.find("STATISTICS") != std::string::npos) break;
        if (l.size() >= 22 && trim(cols(l, 1, 8)).empty() && !trim(cols(l, 9, 22)).empty() &&
            trim(cols(l, 24, 133)).empty()) {
            target = trim(cols(l, 9, 22));
            continue;
        }
        if (l.size() > 36 && isComponentCode(cols(l, 9, 10)) && trim(cols(l, 11, 20)).empty())
            rows.push_back({group, target, trim(cols(l, 3, 7)), cols(l, 9, 10), l});
    }
    return rows;
}

// The y or east component: it opens a target.
bool firstComponent(const std::string& code) { return code[1] == 'Y' || code[1] == 'E'; }

// improvement (cols 47-53), a-priori error (54-60), zi (the first figure behind).
double improvementOf(const ListedRow& r) { return std::stod(cols(r.line, 47, 53)); }
double aprioriOf(const ListedRow& r) { return std::stod(cols(r.line, 54, 60)); }
std::string figuresOf(const ListedRow& r) { return trim(cols(r.line, 61, 84)); }

// A row of positive accuracy: its number is equation e + 1 (counted from 0)
// and its zi is 100 q_vv / sigma^2 of that equation.
void expectNumberedRow(const ListedRow& l, double sigma, const testing::ModelSolution& sol, std::size_t e,
                       const std::string& what) {
    EXPECT_EQ(l.number, std::to_string(e + 1)) << what;
    const auto f = tokens(figuresOf(l));
    ASSERT_FALSE(f.empty()) << what;
    expectPrinted(std::stod(f[0]), 100.0 * sol.qvv[e] / (sigma * sigma), 0, 1.0, what + " zi");
}

// ---- the projected network ----

struct Point {
    double y = 0, x = 0;
    int k = -1;  // index of the unknown pair, -1 when fixed
};

struct CoordinateRow {
    std::string station;  // blank for observed coordinates
    std::string target;
    bool first = true;    // y (east) component
    double value = 0;     // m, or radians for geographic rows
    double sigma = 0;     // mm; 0 and below: no equation
};

struct PlaneNetwork {
    std::map<std::string, Point> points;
    std::vector<std::string> newPoints;
    std::vector<ModelObservation> obs;  // directions, distances, then the coordinate rows of sigma > 0
    std::vector<CoordinateRow> rows;    // every coordinate row in listing order
    int u = 0;
    Eigen::VectorXd p0;
};

// Coordinate rows of a set in listing order: a y (east) component behind
// the x (north) component of the same point moves in front of it.
void addInListingOrder(std::vector<CoordinateRow>& rows, const CoordinateRow& r, std::size_t setStart) {
    rows.push_back(r);
    const std::size_t n = rows.size();
    if (r.first && n - 1 > setStart && !rows[n - 2].first && rows[n - 2].target == r.target)
        std::swap(rows[n - 2], rows[n - 1]);
}

float accuracyField(const std::string& l) {
    const std::string a = trim(cols(l, 37, 42));
    return a.empty() ? 0.0f : std::stof(a);
}

PlaneNetwork planeNetwork(const std::string& name, bool pre) {
    PlaneNetwork net;
    const fs::path dir = caseDir(name);
    for (const auto& l : fileLines(dir / "net.koo")) {
        if (l.rfind("$$", 0) == 0 || l.size() < 60) continue;
        net.points[trim(cols(l, 1, 14))] = Point{std::stod(cols(l, 35, 46)), std::stod(cols(l, 47, 58))};
    }
    for (const auto& l : fileLines(dir / "run.dat"))
        if (l.rfind("30", 0) == 0) net.newPoints.push_back(trim(l.substr(2)));
    int u = 0;
    for (const auto& p : net.newPoints) {
        net.points.at(p).k = u;
        u += 2;
    }
    struct Dir {
        std::string from, to;
        double gon, sigmaSet;
        int set;
    };
    std::vector<Dir> dirs;
    std::vector<std::pair<std::string, std::string>> dists;
    std::vector<std::string> sets;
    std::string station, kind;
    double setSigma = 0;
    std::size_t setStart = 0;
    for (const auto& l : fileLines(dir / "net.mes")) {
        const std::string type = l.substr(0, 2);
        const std::string key = trim(cols(l, 3, 16));
        if (type == "ST") {
            station = key;
            setSigma = accuracyField(l);
            kind.clear();
            continue;
        }
        const std::string k = type == "XX" ? "YY" : type == "DX" ? "DY" : type;
        if (k != kind) {
            // a new set: directions get an orientation, coordinates no station
            if (k == "RI") sets.push_back(station);
            if (k == "YY") station.clear();
            kind = k;
            setStart = net.rows.size();
        }
        if (type == "RI") {
            dirs.push_back({station, key, std::stod(cols(l, 25, 36)), setSigma, static_cast<int>(sets.size()) - 1});
        } else if (type == "DS") {
            dists.emplace_back(station, key);
        } else if (k == "YY" || k == "DY") {
            const float a = accuracyField(l);
            addInListingOrder(net.rows,
                              {k == "DY" ? station : std::string(), key, type == "YY" || type == "DY",
                               std::stod(cols(l, 25, 36)), a >= 9998.5f ? -1.0 : a},
                              setStart);
        }
    }
    // The reduced distances, in the order of the measurement file.
    std::vector<double> reduced;
    const std::string xml = test::slurp(dir / "expected/net.prnx");
    const std::regex target(R"re(<target name="([^"]+)"[^>]*distred="([-0-9.]+)")re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), target); it != std::sregex_iterator(); ++it)
        reduced.push_back(std::stod((*it)[2]));
    // A pre-analysis reduces no distance: the lengths (for the sigmas)
    // come from the approximate coordinates.
    if (pre && reduced.empty())
        for (const auto& [from, to] : dists)
            reduced.push_back(std::hypot(net.points.at(to).y - net.points.at(from).y,
                                         net.points.at(to).x - net.points.at(from).x));
    EXPECT_EQ(reduced.size(), dists.size());
    const int nPointUnknowns = u;
    u += static_cast<int>(sets.size());
    net.u = u;
    net.p0 = Eigen::VectorXd::Zero(u);
    for (const auto& p : net.newPoints) {
        net.p0(net.points.at(p).k) = net.points.at(p).y;
        net.p0(net.points.at(p).k + 1) = net.points.at(p).x;
    }
    // The residuals keep their own copy of the points: the network is
    // returned by value.
    const auto points = std::make_shared<const std::map<std::string, Point>>(net.points);
    auto coord = [points, u](const std::vector<RefScalar>& p, const std::string& name, int axis) {
        const Point& q = points->at(name);
        return q.k >= 0 ? p[static_cast<std::size_t>(q.k + axis)] : testing::refConstant(axis == 0 ? q.y : q.x, u);
    };
    auto bearingGon = [](double dy, double dx) {
        const double t = std::atan2(dy, dx) * 200.0 / std::numbers::pi;
        return t < 0 ? t + 400.0 : t;
    };
    for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) {
        const Point& a = net.points.at(it->from);
        const Point& b = net.points.at(it->to);
        net.p0(nPointUnknowns + it->set) = bearingGon(b.y - a.y, b.x - a.x) - it->gon;
    }
    for (const auto& d : dirs) {
        const Point& a = net.points.at(d.from);
        const Point& b = net.points.at(d.to);
        const double c = kCentringMm * 1e-3 / std::hypot(b.y - a.y, b.x - a.x) * kCcPerRad;
        const int io = nPointUnknowns + d.set;
        net.obs.push_back({[=](const std::vector<RefScalar>& p) {
                               const RefScalar dy = coord(p, d.to, 0) - coord(p, d.from, 0);
                               const RefScalar dx = coord(p, d.to, 1) - coord(p, d.from, 1);
                               const RefScalar t = atan2(dy, dx) * kCcPerRad - p[static_cast<std::size_t>(io)] * 1e4;
                               double w = d.gon * 1e4 - t.value();
                               double k = 0;
                               while (w + k > 2e6) k -= 4e6;
                               while (w + k <= -2e6) k += 4e6;
                               return RefScalar(d.gon * 1e4 - t + k);
                           },
                           std::sqrt(d.sigmaSet * d.sigmaSet + c * c)});
    }
    for (std::size_t i = 0; i < dists.size(); ++i) {
        const std::string from = dists[i].first, to = dists[i].second;
        const double s = reduced[i];
        const double sd = kDistConstMm + kDistPerKmMm * s * 1e-3;
        net.obs.push_back({[=](const std::vector<RefScalar>& p) {
                               const RefScalar dy = coord(p, to, 0) - coord(p, from, 0);
                               const RefScalar dx = coord(p, to, 1) - coord(p, from, 1);
                               return RefScalar((s - sqrt(dy * dy + dx * dx)) * 1000.0);
                           },
                           std::sqrt(kCentringMm * kCentringMm + sd * sd)});
    }
    for (const CoordinateRow& r : net.rows) {
        if (!(r.sigma > 0)) continue;
        const int axis = r.first ? 0 : 1;
        // In a pre-analysis the observed values are the approximate ones.
        const double value = r.value;
        net.obs.push_back({[=](const std::vector<RefScalar>& p) {
                               RefScalar c = coord(p, r.target, axis);
                               if (!r.station.empty()) c = c - coord(p, r.station, axis);
                               if (pre) return RefScalar((c - c.value()) * 1000.0);
                               return RefScalar((value - c) * 1000.0);
                           },
                           r.sigma});
    }
    return net;
}

// The words of the summary line that begins with lead.
std::vector<std::string> summaryField(const std::vector<std::string>& listing, const std::string& lead) {
    for (const auto& l : listing)
        if (l.rfind(lead, 0) == 0) return tokens(l.substr(lead.size()));
    ADD_FAILURE() << lead;
    return {"0"};
}

// The summary's planimetric counts: the equations of the reference (no row
// of accuracy 0 or below), its unknowns and their difference.
void expectSummaryCounts(const std::vector<std::string>& listing, const PlaneNetwork& net) {
    const int n = static_cast<int>(net.obs.size());
    EXPECT_EQ(std::stoi(summaryField(listing, "  Observations").at(0)), n);
    EXPECT_EQ(std::stoi(summaryField(listing, "  Unknowns").at(0)), net.u);
    EXPECT_EQ(std::stoi(summaryField(listing, "  Redundancy").at(0)), n - net.u);
}

TEST(CoordinateGroupFigures, ProjectedRunAgreesWithTheReference) {
    const PlaneNetwork net = planeNetwork("coordinate_groups_projected", false);
    ASSERT_EQ(net.rows.size(), 10u);
    const testing::ModelSolution sol = testing::solveModel(net.u, net.obs, net.p0);
    const fs::path dir = caseDir("coordinate_groups_projected");
    const auto listing = fileLines(dir / "expected/net.prn");

    // The adjusted coordinates of the result file (4 decimals).
    for (const auto& l : fileLines(dir / "expected/net.res")) {
        const std::string name = trim(cols(l, 1, 14));
        if (!net.points.count(name) || net.points.at(name).k < 0) continue;
        const int k = net.points.at(name).k;
        expectPrinted(std::stod(cols(l, 34, 45)), sol.p(k), 4, 0.5, name + " y");
        expectPrinted(std::stod(cols(l, 46, 57)), sol.p(k + 1), 4, 0.5, name + " x");
    }

    // The rows of the two groups: numbers after the 33 direction and
    // distance rows, none for the row of accuracy 0 and no gap behind it;
    // v = adjusted minus observed (mm), the a-priori error and zi.
    const auto rows = listedRows(listing);
    ASSERT_EQ(rows.size(), net.rows.size());
    const std::size_t firstCoordinateObs = net.obs.size() - 9;
    ASSERT_EQ(firstCoordinateObs, 33u);
    std::size_t e = firstCoordinateObs;
    auto at = [&](const std::string& name, int axis) {
        const Point& q = net.points.at(name);
        return q.k >= 0 ? sol.p(q.k + axis) : (axis == 0 ? q.y : q.x);
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CoordinateRow& r = net.rows[i];
        const ListedRow& l = rows[i];
        const std::string what = "row " + std::to_string(i + 1) + " " + r.target;
        EXPECT_EQ(l.target, r.target) << what;
        const std::string code = r.station.empty() ? (r.first ? " Y" : " X") : (r.first ? "DY" : "DX");
        EXPECT_EQ(l.code, code) << what;
        EXPECT_EQ(l.group, r.station.empty() ? "Coordinates observed" : "DIFF. " + r.station + " +") << what;
        const int axis = r.first ? 0 : 1;
        double c = at(r.target, axis);
        if (!r.station.empty()) c -= at(r.station, axis);
        expectPrinted(improvementOf(l), (c - r.value) * 1000.0, 0, 0.5, what + " v");
        expectPrinted(aprioriOf(l), r.sigma, 1, 0.5, what + " sigma");
        if (!(r.sigma > 0)) {
            EXPECT_EQ(l.number, "") << what;
            EXPECT_EQ(figuresOf(l), "") << what;
            continue;
        }
        expectNumberedRow(l, r.sigma, sol, e, what);
        ++e;
    }
    EXPECT_EQ(e, net.obs.size());

    // m0 and the counts of the summary: the row of accuracy 0 is no
    // observation of the adjustment.
    expectSummaryCounts(listing, net);
    expectPrinted(std::stod(summaryField(listing, "  m0 without rounding").at(0)), sol.m0, 2, 1.0, "m0");
}

TEST(CoordinateGroupFigures, PreAnalysisRunAgreesWithTheReference) {
    const PlaneNetwork net = planeNetwork("coordinate_groups_pre_analysis", true);
    const testing::ModelSolution sol = testing::solveModel(net.u, net.obs, net.p0, {}, {}, 0);
    const fs::path dir = caseDir("coordinate_groups_pre_analysis");
    const auto listing = fileLines(dir / "expected/net.prn");
    // The coordinates stay the approximate ones.
    for (const auto& l : fileLines(dir / "expected/net.res")) {
        const std::string name = trim(cols(l, 1, 14));
        if (!net.points.count(name)) continue;
        expectPrinted(std::stod(cols(l, 34, 45)), net.points.at(name).y, 4, 0.5, name + " y");
        expectPrinted(std::stod(cols(l, 46, 57)), net.points.at(name).x, 4, 0.5, name + " x");
    }
    // Rows of negative accuracy and of accuracy 0: listed, no number, no
    // figures; the others numbered on, with their redundancy numbers.
    const auto rows = listedRows(listing);
    ASSERT_EQ(rows.size(), net.rows.size());
    std::size_t e = net.obs.size() - 8;
    ASSERT_EQ(e, 33u);
    int unused = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CoordinateRow& r = net.rows[i];
        const ListedRow& l = rows[i];
        const std::string what = "row " + std::to_string(i + 1) + " " + r.target;
        EXPECT_EQ(l.target, r.target) << what;
        EXPECT_EQ(trim(cols(l.line, 47, 53)), "") << what << ": a pre-analysis has no improvements";
        if (!(r.sigma > 0)) {
            EXPECT_EQ(l.number, "") << what;
            EXPECT_EQ(figuresOf(l), "") << what;
            if (r.sigma < 0) ++unused;
            continue;
        }
        expectNumberedRow(l, r.sigma, sol, e, what);
        ++e;
    }
    EXPECT_EQ(unused, 1);
    EXPECT_EQ(e, net.obs.size());
    expectSummaryCounts(listing, net);
}

// ---- the geographic network ----

// Degrees (columns d1-d2, "-" the sign also before 0), minutes and seconds
// to arc seconds.
double seconds(const std::string& l, std::size_t d1, std::size_t d2, std::size_t m2, std::size_t s2) {
    const std::string d = cols(l, d1, d2);
    const double v = std::abs(std::stod(d)) * 3600.0 + std::stod(cols(l, d2 + 1, m2)) * 60.0 +
                     std::stod(cols(l, m2 + 1, s2));
    return d.find('-') != std::string::npos ? -v : v;
}

TEST(CoordinateGroupFigures, GeographicRunAgreesWithTheReference) {
    const fs::path dir = caseDir("coordinate_groups_geographic");
    struct Geo {
        double lon = 0, lat = 0;  // radians
        int k = -1;
    };
    std::map<std::string, Geo> points;
    double firstLatitude = 0;
    for (const auto& l : fileLines(dir / "ang.koo")) {
        if (l.rfind("$$", 0) == 0) continue;
        const Geo g{seconds(l, 33, 37, 40, 50) / kSecPerRad, seconds(l, 51, 55, 58, 68) / kSecPerRad};
        if (points.empty()) firstLatitude = g.lat;
        points[trim(cols(l, 1, 14))] = g;
    }
    double a = 0, e2 = 0;
    std::vector<std::string> newPoints;
    for (const auto& l : fileLines(dir / "run.dat")) {
        if (l.rfind("17ELLIPSOI", 0) == 0) {
            a = std::stod(cols(l, 23, 33));
            e2 = std::stod(cols(l, 35, 45)) * 1e-9;
        }
        if (l.rfind("30", 0) == 0) newPoints.push_back(trim(l.substr(2)));
    }
    ASSERT_GT(a, 0.0);
    const double ep2 = e2 / (1.0 - e2);
    const double R = a * std::sqrt(1.0 + ep2) / (1.0 + ep2 * std::cos(firstLatitude) * std::cos(firstLatitude));
    int u = 0;
    for (const auto& p : newPoints) {
        points.at(p).k = u;
        u += 2;
    }
    // Unknowns: the east and north shifts (mm) of the new points from their
    // approximate positions.
    auto lonLat = [&points, u, R](const std::vector<RefScalar>& p, const std::string& name) {
        const Geo& g = points.at(name);
        if (g.k < 0) return std::make_pair(testing::refConstant(g.lon, u), testing::refConstant(g.lat, u));
        const auto k = static_cast<std::size_t>(g.k);
        return std::make_pair(RefScalar(g.lon + p[k] / (1000.0 * R * std::cos(g.lat))),
                              RefScalar(g.lat + p[k + 1] / (1000.0 * R)));
    };
    std::vector<CoordinateRow> rows;
    std::string station;
    std::size_t setStart = 0;
    std::string kind;
    for (const auto& l : fileLines(dir / "ang.mes")) {
        const std::string type = l.substr(0, 2);
        if (type == "$$") continue;
        const std::string key = trim(cols(l, 3, 16));
        if (type == "ST") {
            station = key;
            kind.clear();
            continue;
        }
        const std::string k = type == "NN" ? "EE" : type == "DN" ? "DE" : type;
        if (k != kind) {
            if (k == "EE") station.clear();
            kind = k;
            setStart = rows.size();
        }
        addInListingOrder(rows,
                          {station, key, type == "EE" || type == "DE", seconds(l, 20, 23, 27, 36) / kSecPerRad,
                           accuracyField(l)},
                          setStart);
    }
    std::vector<ModelObservation> obs;
    for (const CoordinateRow& r : rows) {
        obs.push_back({[=](const std::vector<RefScalar>& p) {
                           auto [lon, lat] = lonLat(p, r.target);
                           RefScalar phi = lat;
                           if (!r.station.empty()) {
                               const auto [slon, slat] = lonLat(p, r.station);
                               lon = lon - slon;
                               lat = lat - slat;
                               phi = (phi + slat) / 2.0;
                           }
                           if (r.first) return RefScalar((r.value - lon) * R * cos(phi) * 1000.0);
                           return RefScalar((r.value - lat) * R * 1000.0);
                       },
                       r.sigma});
    }
    const testing::ModelSolution sol = testing::solveModel(u, obs, Eigen::VectorXd::Zero(u));
    auto adjusted = [&](const std::string& name) {
        const Geo& g = points.at(name);
        if (g.k < 0) return std::make_pair(g.lon, g.lat);
        return std::make_pair(g.lon + sol.p(g.k) / (1000.0 * R * std::cos(g.lat)), g.lat + sol.p(g.k + 1) / (1000.0 * R));
    };

    // The adjusted positions of the result file (seconds with 6 decimals).
    // Its seconds are those of the listing lines, |angle| + 5e-6 arc seconds
    // before the edit: five units of the sixth decimal away from the angle.
    int seen = 0;
    for (const auto& l : fileLines(dir / "expected/ang.res")) {
        const std::string name = trim(cols(l, 1, 14));
        if (!points.count(name) || points.at(name).k < 0) continue;
        const auto [lon, lat] = adjusted(name);
        auto shown = [](double sec) { return sec < 0 ? sec - 5e-6 : sec + 5e-6; };
        expectPrinted(seconds(l, 33, 37, 40, 50), shown(lon * kSecPerRad), 6, 1.0, name + " longitude");
        expectPrinted(seconds(l, 51, 55, 58, 68), shown(lat * kSecPerRad), 6, 1.0, name + " latitude");
        ++seen;
    }
    EXPECT_EQ(seen, 3);

    // Every row: the observed value in degrees, minutes and seconds ("-0"
    // for an angle between -1 degree and 0), the number, v in mm with the
    // east ones at cos(latitude), the a-priori error and zi.
    const auto listing = fileLines(dir / "expected/ang.prn");
    const auto listed = listedRows(listing);
    ASSERT_EQ(listed.size(), rows.size());
    int minusZero = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CoordinateRow& r = rows[i];
        const ListedRow& l = listed[i];
        const std::string what = "row " + std::to_string(i + 1) + " " + r.target;
        EXPECT_EQ(l.target, r.target) << what;
        EXPECT_EQ(l.code, r.station.empty() ? (r.first ? " E" : " N") : (r.first ? "DE" : "DN")) << what;
        const double s = r.value * kSecPerRad;
        const double t = std::abs(s);
        EXPECT_EQ(std::stoi(cols(l.line, 21, 24)), static_cast<int>(t / 3600.0) * (s < 0 ? -1 : 1)) << what;
        EXPECT_EQ(trim(cols(l.line, 21, 24)).front() == '-', s < 0) << what;
        EXPECT_EQ(std::stoi(cols(l.line, 25, 27)), static_cast<int>(std::fmod(t, 3600.0) / 60.0)) << what;
        expectPrinted(std::stod(cols(l.line, 28, 36)), std::fmod(t, 60.0), 5, 1.0, what + " seconds");
        if (s < 0 && t < 3600.0) ++minusZero;
        auto [lon, lat] = adjusted(r.target);
        double phi = lat;
        if (!r.station.empty()) {
            const auto [slon, slat] = adjusted(r.station);
            lon -= slon;
            lat -= slat;
            phi = (phi + slat) / 2.0;
        }
        const double v = r.first ? (lon - r.value) * R * std::cos(phi) * 1000.0 : (lat - r.value) * R * 1000.0;
        expectPrinted(improvementOf(l), v, 0, 0.5, what + " v");
        expectPrinted(aprioriOf(l), r.sigma, 1, 0.5, what + " sigma");
        expectNumberedRow(l, r.sigma, sol, i, what);
    }
    EXPECT_GE(minusZero, 4);
    for (const auto& l : listing)
        if (l.rfind("  m0 without rounding", 0) == 0)
            expectPrinted(std::stod(tokens(l.substr(21)).at(0)), sol.m0, 2, 1.0, "m0");
}

// The XML file of each run is well formed, and its coordinate stations hold
// the listing's groups: one target element per target line, inside it one
// obs element per row of a plane group (its number the listing's), none for
// a geographic one.
struct XmlCase {
    const char* name;
    const char* listing;
    const char* xml;
    bool geographic;
    int stations;  // coordinate and coordinate-difference stations
};

class CoordinateGroupXml : public ::testing::TestWithParam<XmlCase> {};

TEST_P(CoordinateGroupXml, StationsHoldTheListedGroups) {
    const XmlCase& c = GetParam();
    const fs::path dir = caseDir(c.name);
    test::expectWellFormed((dir / "expected" / c.xml).string());
    const auto rows = listedRows(fileLines(dir / "expected" / c.listing));
    ASSERT_FALSE(rows.empty());
    const std::string xml = test::slurp(dir / "expected" / c.xml);
    const std::regex station(R"re(<station obsType="(coordinate|coordinateDiff)"[^>]*>([\s\S]*?)</station>)re");
    const std::regex target(R"re(<target name="([^"]*)"[^>]*?(/>|>([\s\S]*?)</target>))re");
    const std::regex obs(R"re(<obs obsNr="([^"]*)" target="([^"]*)")re");
    std::size_t i = 0;
    int stations = 0;
    for (auto s = std::sregex_iterator(xml.begin(), xml.end(), station); s != std::sregex_iterator(); ++s) {
        ++stations;
        const std::string body = (*s)[2];
        for (auto t = std::sregex_iterator(body.begin(), body.end(), target); t != std::sregex_iterator(); ++t) {
            ASSERT_LT(i, rows.size());
            const std::string name = (*t)[1];
            EXPECT_EQ(name, rows[i].target);
            const std::string inner = (*t)[3];
            std::size_t listed = 0;
            while (i + listed < rows.size() && rows[i + listed].target == name &&
                   rows[i + listed].group == rows[i].group && (listed == 0 || !firstComponent(rows[i + listed].code)))
                ++listed;
            std::size_t k = 0;
            for (auto o = std::sregex_iterator(inner.begin(), inner.end(), obs); o != std::sregex_iterator(); ++o, ++k) {
                ASSERT_LT(k, listed) << name;
                EXPECT_EQ((*o)[1].str(), rows[i + k].number) << name;
                EXPECT_EQ((*o)[2].str(), trim(rows[i + k].code)) << name;
            }
            EXPECT_EQ(k, c.geographic ? 0u : listed) << name;
            i += listed;
        }
    }
    EXPECT_EQ(stations, c.stations);
    EXPECT_EQ(i, rows.size());
}

const XmlCase kXmlCases[] = {
    {"coordinate_groups_projected", "net.prn", "net.prnx", false, 2},
    {"coordinate_groups_pre_analysis", "net.prn", "net.prnx", false, 2},
    {"coordinate_groups_geographic", "ang.prn", "ang.prnx", true, 3},
};

INSTANTIATE_TEST_SUITE_P(Runs, CoordinateGroupXml, ::testing::ValuesIn(kXmlCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelo
