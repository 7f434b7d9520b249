// The figures of the whole run local_network_final_listing against an
// independent adjustment: a double-precision weighted least-squares solution
// of the observation model (direction = bearing - orientation of the set,
// distance = the reduced distance the run's XML file holds, levelled height
// differences), with the a-priori sigmas the run forms from its control
// cards: a direction gets the set's sigma and the default centring turned
// into an angle over the line, a distance the group's constant and
// per-kilometre terms added linearly and the centring in quadrature. The
// inputs are read from the case's coordinate, measurement and run files; the
// figures compared are those the expected listing prints, at its decimals.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <boost/math/distributions/chi_squared.hpp>
#include <gtest/gtest.h>

#include "adjust/plan_model_reference.h"
#include "test_support.h"

namespace zelo {
namespace {

namespace fs = std::filesystem;
using testing::ModelObservation;
using testing::RefScalar;

// A half circle is 200 gon or 2,000,000 cc, so one radian is about 636,620 cc, and one gon is 1e4
// cc.
constexpr double kCcPerRad = 2e6 / std::numbers::pi;
constexpr double kCentringMm = 3.0;       // default centring of card 01
constexpr double kDirDefaultGroup1 = 7.0;  // group defaults of the direction groups (cc)
constexpr double kDirDefaultGroup2 = 5.0;  // card 06RI 2
constexpr double kDistConstMm = 5.0;       // card 06: constant and per-kilometre terms
constexpr double kDistPerKmMm = 5.0;

fs::path caseDir() { return fs::path(ZELO_SOURCE_DIR) / "tests/runs/local_network_final_listing"; }

std::vector<std::string> lines(const std::string& text) { return test::textLines(text); }

std::vector<std::string> tokens(const std::string& s) { return test::words(s); }

// Holds the coordinates read from the coordinate file. Plane coordinates keep these starting
// values, with the adjusted ones in sol.p, whereas h is overwritten once levelling has determined
// it.
struct Pt {
    double y = 0, x = 0, h = 0;
    // iy is the index of y in the unknown vector, and x follows at iy + 1. ih serves as a state,
    // not an index: -1 for a given height, 0 for one still wanted, -2 for one derived from the
    // levelling.
    int iy = -1, ih = -1;  // unknown indices (plane pair, height), -1 when fixed
};

// set is the index into Reference::setStations, and sigmaSet the value from the header of that
// set, in cc.
struct Direction {
    std::string from, to;
    double gon;
    int set;  // orientation unknown
    int group;
    double sigmaSet;
};

// reduced stays zero until the XML pass in buildAndSolve fills it in.
struct Distance {
    std::string from, to;
    double reduced;  // m
};

// dh is the height of to minus the height of from, in metres.
struct HeightDiff {
    std::string from, to;
    double dh;
};

// Two orders must hold throughout. Observations run directions first, then distances, in sigma and
// in sol.qvv. Unknowns run y, x for each new point in the order of newPoints, then one orientation
// per set in the order of setStations.
struct Reference {
    std::map<std::string, Pt> points;
    std::vector<std::string> newPoints;
    std::vector<std::string> setStations;
    std::vector<Direction> dirs;
    std::vector<Distance> dists;
    std::vector<HeightDiff> dhs;
    // solution
    testing::ModelSolution sol;
    int u = 0;
    std::vector<double> sigma;  // per observation, directions then distances
};

// The angle runs from the x axis towards y, hence atan2(dy, dx). Negative results gain a full
// circle: dy = -1, dx = 0 gives -100 and so 300 gon.
double bearingGon(double dy, double dx) {
    double t = std::atan2(dy, dx) * 200.0 / std::numbers::pi;
    return t < 0 ? t + 400.0 : t;
}

// Brings an angle difference into the half-open range (-2e6, 2e6], half a circle to either side. A
// difference of 3,999,990 cc becomes -10 cc.
double wrapCc(double cc) {
    while (cc > 2e6) cc -= 4e6;
    while (cc <= -2e6) cc += 4e6;
    return cc;
}

// Reads points, cards and measurements, numbers the unknowns, solves the plane part by least
// squares and then carries the heights along the levelled differences. Points must be read before
// the cards, because the cards look them up by name and an unknown name throws.
Reference buildAndSolve() {
    Reference r;
    const fs::path dir = caseDir();
    for (const auto& l : lines(test::slurp(dir / "net.koo"))) {
        // Besides the "$$" lines this drops short ones, so that cutting at column 14 below stays
        // within the line.
        if (l.rfind("$$", 0) == 0 || l.size() < 30) continue;
        const std::string name = tokens(l.substr(0, 14)).at(0);
        std::vector<double> v;
        // Words without a decimal point, such as integer codes, are passed over. The first three
        // decimal numbers count as y, x and h, and fewer than three make v.at throw.
        for (const auto& t : tokens(l.substr(14)))
            if (std::regex_match(t, std::regex(R"(-?\d+\.\d+)")) && v.size() < 3) v.push_back(std::stod(t));
        r.points[name] = Pt{v.at(0), v.at(1), v.at(2)};
    }
    std::vector<std::string> heightNew;
    // The order of the 30 cards fixes the order of the plane unknowns. The 35 cards name the
    // points whose heights are wanted.
    for (const auto& l : lines(test::slurp(dir / "run.dat"))) {
        if (l.rfind("30", 0) == 0) r.newPoints.push_back(tokens(l.substr(2)).at(0));
        if (l.rfind("35", 0) == 0) heightNew.push_back(tokens(l.substr(2)).at(0));
    }
    int u = 0;
    // Each new point takes two places, so iy runs 0, 2, 4, 6 for four points.
    for (const auto& p : r.newPoints) {
        r.points.at(p).iy = u;
        u += 2;
    }
    std::string station;
    bool levelling = false;
    int group = 0;
    double setSigma = 0;
    // Captures the sigma and the group number of a set. The third decimal number must be followed
    // directly by FB, or the station record opens no set.
    const std::regex setHead(R"(\s(\d+\.\d+)\s+(\d+)\s+\d+\.\d+FB)");
    for (const auto& l : lines(test::slurp(dir / "net.mes"))) {
        const std::string kind = l.substr(0, 2);
        if (kind == "ST") {
            // The station applies to the records that follow, levelling included, so it is set
            // before deciding whether a set begins.
            station = tokens(l.substr(2)).at(0);
            levelling = l.find(" NIV ") != std::string::npos;
            std::smatch m;
            if (!levelling && std::regex_search(l, m, setHead)) {
                setSigma = std::stod(m[1]);
                group = std::stoi(m[2]);
                // Each matching header opens a set of its own, so a station observed twice gets
                // two orientation unknowns.
                r.setStations.push_back(station);
            }
        } else if (kind == "RI") {
            const auto t = tokens(l.substr(2));
            // The direction belongs to the set opened last, hence size - 1, and takes over its
            // group and sigma.
            r.dirs.push_back({station, t.at(0), std::stod(t.at(1)), static_cast<int>(r.setStations.size()) - 1,
                              group, setSigma});
        } else if (kind == "DS") {
            r.dists.push_back({station, tokens(l.substr(2)).at(0), 0.0});
        } else if (kind == "DH") {
            const auto t = tokens(l.substr(2));
            r.dhs.push_back({station, t.at(0), std::stod(t.at(1))});
        }
    }
    // The reduced distances, in the order of the measurement file.
    const std::string xml = test::slurp(dir / "expected/net.prnx");
    // [^>]* keeps the search inside one tag, so a target element without distred is skipped and
    // cannot borrow the value of a later one.
    const std::regex target(R"re(<target name="([^"]+)"[^>]*distred="([-0-9.]+)")re");
    std::size_t k = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), target); it != std::sregex_iterator(); ++it, ++k) {
        // ASSERT macros need a function returning void. The failure is therefore only recorded
        // here and the loop left by hand, before dists[k] would run past the end.
        EXPECT_LT(k, r.dists.size());
        if (k >= r.dists.size()) break;
        // Values are paired by order alone, so the target name is compared to reveal a shift
        // between the two files.
        EXPECT_EQ((*it)[1].str(), r.dists[k].to);
        r.dists[k].reduced = std::stod((*it)[2]);
    }
    EXPECT_EQ(k, r.dists.size());
    // Index of the first orientation unknown. With 4 new points and 5 sets it is 8, and u becomes
    // 13.
    const int nPlanUnknownsPoints = u;
    u += static_cast<int>(r.setStations.size());
    r.u = u;

    // Observation equations with the a-priori sigmas.
    std::vector<ModelObservation> obs;
    // Eigen leaves a vector built from its size uninitialised, so each entry must be set below:
    // coordinates in metres, orientations in gon.
    Eigen::VectorXd p0(u);
    for (const auto& p : r.newPoints) {
        p0(r.points.at(p).iy) = r.points.at(p).y;
        p0(r.points.at(p).iy + 1) = r.points.at(p).x;
    }
    // Gives coordinate y (axis 0) or x (axis 1) as an unknown for a new point and as a constant
    // for a fixed one, so the observation equations need not tell the two apart.
    auto coord = [&r, u](const std::vector<RefScalar>& p, const std::string& name, int axis) {
        const Pt& q = r.points.at(name);
        return q.iy >= 0 ? p[static_cast<std::size_t>(q.iy + axis)] : testing::refConstant(axis == 0 ? q.y : q.x, u);
    };
    for (std::size_t s = 0; s < r.setStations.size(); ++s) p0(nPlanUnknownsPoints + static_cast<int>(s)) = 0.0;
    // Starting orientations: the first direction of each set.
    for (auto it = r.dirs.rbegin(); it != r.dirs.rend(); ++it) {
        // The loop runs backwards, so the first direction of a set writes last and its value is
        // the one that stays.
        const Pt& a = r.points.at(it->from);
        const Pt& b = r.points.at(it->to);
        // No reduction to 0..400 is needed: bearing 50 and reading 380 give -330, and whole
        // circles are taken out of the residual by wrapCc.
        p0(nPlanUnknownsPoints + it->set) = bearingGon(b.y - a.y, b.x - a.x) - it->gon;
    }
    for (const auto& d : r.dirs) {
        const Pt& a = r.points.at(d.from);
        const Pt& b = r.points.at(d.to);
        // The length comes from the starting coordinates, so the sigmas are fixed before the
        // solution and do not change with it.
        const double len = std::hypot(b.y - a.y, b.x - a.x);
        // 3 mm over 100 m is 3e-5 rad or 19.1 cc. With a set sigma of 7 cc this gives sqrt(49 +
        // 364.8) = 20.3 cc.
        const double c = kCentringMm * 1e-3 / len * kCcPerRad;
        const double sigma = std::sqrt(d.sigmaSet * d.sigmaSet + c * c);
        r.sigma.push_back(sigma);
        const int io = nPlanUnknownsPoints + d.set;
        // The direction and io are copied into the function because d changes with the loop. coord
        // is held by reference, which works as long as the equations are evaluated before this
        // function returns.
        obs.push_back({[=, &coord](const std::vector<RefScalar>& p) {
                           const RefScalar dy = coord(p, d.to, 0) - coord(p, d.from, 0);
                           const RefScalar dx = coord(p, d.to, 1) - coord(p, d.from, 1);
                           RefScalar t = atan2(dy, dx) * kCcPerRad - p[static_cast<std::size_t>(io)] * 1e4;
                           // w is the whole-circle correction, taken as a plain number so that it
                           // shifts the residual without entering its derivatives. A raw
                           // difference of 3,999,990 cc gives w = -4,000,000 and a residual of
                           // -10.
                           const double w = wrapCc(d.gon * 1e4 - t.value()) - (d.gon * 1e4 - t.value());
                           return RefScalar(d.gon * 1e4 - t + w);
                       },
                       sigma});
    }
    for (const auto& d : r.dists) {
        // The length in metres times 1e-3 gives kilometres. 800 m yields 5 + 4 = 9 mm, and with
        // the centring sqrt(9 + 81) = 9.49 mm.
        const double sd = kDistConstMm + kDistPerKmMm * d.reduced * 1e-3;
        const double sigma = std::sqrt(kCentringMm * kCentringMm + sd * sd);
        r.sigma.push_back(sigma);
        obs.push_back({[=, &coord](const std::vector<RefScalar>& p) {
                           const RefScalar dy = coord(p, d.to, 0) - coord(p, d.from, 0);
                           const RefScalar dx = coord(p, d.to, 1) - coord(p, d.from, 1);
                           // Observed minus computed, turned from metres into millimetres to match
                           // the unit of sigma.
                           return RefScalar((d.reduced - sqrt(dy * dy + dx * dx)) * 1000.0);
                       },
                       sigma});
    }
    r.sol = testing::solveModel(u, obs, p0);

    // Heights: the levelled differences determine the new heights (a free
    // network part would need more; this one is a tree from the benchmark).
    for (const auto& p : heightNew) r.points.at(p).ih = 0;
    // A difference may stand in the file before its starting point has a height, so the list is
    // passed through until a pass adds nothing. Each productive pass settles at least one point,
    // which bounds the loop.
    bool progress = true;
    while (progress) {
        progress = false;
        for (const auto& d : r.dhs) {
            Pt& a = r.points.at(d.from);
            Pt& b = r.points.at(d.to);
            // A negative state means the height is known, either given or already derived.
            // Differences between two known points, or two open ones, are left alone.
            if (a.ih < 0 && b.ih == 0) {
                b.h = a.h + d.dh;
                b.ih = -2;  // determined
                progress = true;
            } else if (b.ih < 0 && a.ih == 0) {
                // The line was levelled from the open point to the known one, so the difference is
                // taken off: 101.250 with dh 1.250 gives 100.000.
                a.h = b.h - d.dh;
                a.ih = -2;
                progress = true;
            }
        }
    }
    // A point with no chain of differences to a known height still has state 0 and is reported
    // here by name.
    for (const auto& p : heightNew) EXPECT_EQ(r.points.at(p).ih, -2) << p;
    return r;
}

// The solution is built once, at the first call, and shared by the tests. Failed expectations
// inside buildAndSolve therefore show up under whichever test asks first.
const Reference& reference() {
    static const Reference r = buildAndSolve();
    return r;
}

std::vector<std::string> listing() { return lines(test::slurp(caseDir() / "expected/net.prn")); }

// The listing lines after the first line holding heading, up to the next page.
std::vector<std::string> section(const std::string& heading) {
    const auto all = listing();
    std::vector<std::string> out;
    bool on = false;
    for (const auto& l : all) {
        // The heading line is left out of the result, and since it is not tested for a form feed
        // it may itself be the first line of a page. A heading that is not found gives an empty
        // section.
        if (!on && l.find(heading) != std::string::npos) {
            on = true;
            continue;
        }
        if (on && !l.empty() && l[0] == '\f') break;
        if (on) out.push_back(l);
    }
    return out;
}

// Returns the first line starting with lead, or null. The pointer refers into ls, so callers keep
// the vector in a named variable while they use it.
const std::string* lineOf(const std::vector<std::string>& ls, const std::string& lead) {
    for (const auto& l : ls)
        if (l.rfind(lead, 0) == 0) return &l;
    return nullptr;
}

// Printed value v with d decimals agrees with x: within half a unit of the
// last decimal, one unit where the program computes in single precision.
void expectPrinted(double printed, double x, int decimals, double units, const std::string& what) {
    // Three decimals and units 0.5 allow a deviation of 0.0005. The added 1e-9 absorbs binary
    // noise when the difference lies exactly on the limit.
    const double unit = std::pow(10.0, -decimals);
    EXPECT_LE(std::abs(printed - x), units * unit + 1e-9) << what << ": printed " << printed << ", reference " << x;
}

struct Ellipse {
    double a, b, azi;  // unit-weight semi-axes (mm for m0 = 1) and azimuth (gon)
};

// Takes the 2 x 2 block of one point out of the cofactor matrix. Its eigenvalues are the squared
// semi-axes in square metres, and the eigenvector of the larger one points along the major axis.
Ellipse ellipseOf(const Eigen::MatrixXd& Q, int iy) {
    Eigen::Matrix2d q;
    q << Q(iy, iy), Q(iy, iy + 1), Q(iy + 1, iy), Q(iy + 1, iy + 1);
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix2d> es(q);
    // Eigen sorts these eigenvalues in ascending order, so column 1 belongs to the major axis.
    const Eigen::Vector2d v = es.eigenvectors().col(1);
    double azi = bearingGon(v(0), v(1));
    // An axis has no sense of direction and the sign of an eigenvector is arbitrary, so 250 gon
    // and 50 gon are the same azimuth.
    azi = std::fmod(azi, 200.0);
    return {std::sqrt(es.eigenvalues()(1)) * 1000.0, std::sqrt(es.eigenvalues()(0)) * 1000.0, azi};
}

// Fixes the counts of what was parsed, so that a pattern that stops matching shows here and not
// only as a deviating figure elsewhere.
TEST(WholeRunFigures, InputsAsTheRunReadsThem) {
    const Reference& r = reference();
    EXPECT_EQ(r.newPoints.size(), 4u);
    EXPECT_EQ(r.setStations.size(), 5u);
    EXPECT_EQ(r.dirs.size(), 24u);
    EXPECT_EQ(r.dists.size(), 9u);
    EXPECT_EQ(r.dhs.size(), 4u);
}

TEST(WholeRunFigures, SummaryPageAndGroupsAgreeWithTheReference) {
    const Reference& r = reference();
    const auto page = section("SUMMARY OF THE RUN");
    const int n = static_cast<int>(r.dirs.size() + r.dists.size());
    // 33 observations less 13 unknowns leave 20.
    const int red = n - r.u;
    const double m0 = r.sol.m0;
    // Returns the words after the lead, the plane figure at index 0 and the height figure at index
    // 1. A missing line gives an empty vector, so the at() of the caller throws and the test fails
    // without undefined access.
    auto field = [&](const std::string& lead) {
        const std::string* l = lineOf(page, lead);
        EXPECT_NE(l, nullptr) << lead;
        return l ? tokens(l->substr(lead.size())) : std::vector<std::string>{};
    };
    EXPECT_EQ(std::stoi(field("  Observations").at(0)), n);
    EXPECT_EQ(std::stoi(field("  Unknowns").at(0)), r.u);
    EXPECT_EQ(std::stoi(field("  Redundancy").at(0)), red);
    // The height part: the levelled differences and the new heights; the
    // tree from the benchmark leaves no redundancy and m0 undetermined.
    const int nH = static_cast<int>(r.dhs.size());
    int uH = 0;
    for (const auto& [name, q] : r.points) uH += q.ih == -2 ? 1 : 0;
    EXPECT_EQ(std::stoi(field("  Observations").at(1)), nH);
    EXPECT_EQ(std::stoi(field("  Unknowns").at(1)), uH);
    EXPECT_EQ(std::stoi(field("  Redundancy").at(1)), nH - uH);
    EXPECT_EQ(field("  m0 without rounding").at(1), "INDET.");
    expectPrinted(std::stod(field("  m0 without rounding").at(0)), m0, 2, 1.0, "m0");
    expectPrinted(std::stod(field("  m0 final control").at(0)), m0, 2, 1.0, "m0 final control");

    // P: the probability of a sum of squares at least Omega with r degrees of freedom.
    const boost::math::chi_squared chi(red);
    // The complement computes the upper tail directly, which keeps digits that 1 - cdf would lose
    // when P is small.
    const double P = 100.0 * boost::math::cdf(boost::math::complement(chi, r.sol.omega));
    const std::string* pl = lineOf(page, "  Test prob. P");
    ASSERT_NE(pl, nullptr);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(*pl, m, std::regex(R"(Test prob\. P\s+(>?)\s+([0-9.]+)%(\*\*)?)")));
    // The mean of a chi-squared variable equals its degrees of freedom, so the mark tells whether
    // omega lies above its expected value.
    EXPECT_EQ(m[1].str(), r.sol.omega > red ? ">" : "");
    expectPrinted(std::stod(m[2]), P, 1, 1.0, "P");
    EXPECT_EQ(m[3].matched, P < 20.0);  // level of the global test, card 18 column 76

    // The largest semi-major axis.
    double maxA = 0;
    for (const auto& p : r.newPoints) maxA = std::max(maxA, m0 * ellipseOf(r.sol.Q, r.points.at(p).iy).a);
    expectPrinted(std::stod(field("  Max. m.e. [mm]").at(0)), maxA, 1, 1.0, "largest a");

    // Group lines: count, a priori at 1 km, a posteriori, quotient, redundancy sum.
    struct Group {
        // vv sums the weighted squared residuals of a group and rsum its shares of the redundancy.
        int count = 0;
        double vv = 0, rsum = 0;
    };
    std::map<std::pair<int, int>, Group> groups;  // (kind 0 dir / 1 dist, group)
    for (std::size_t i = 0; i < r.sigma.size(); ++i) {
        const bool dir = i < r.dirs.size();
        const auto key = std::make_pair(dir ? 0 : 1, dir ? r.dirs[i].group : 3);
        Group& g = groups[key];
        const double s = r.sigma[i];
        ++g.count;
        // qvv over the squared sigma is the observation's share in the redundancy. Over the whole
        // adjustment these shares add up to n - u.
        g.rsum += r.sol.qvv[i] / (s * s);
        // residuals: recompute from the solution through the redundancy
        // relation is not possible; take them from omega's parts below.
    }
    // Residuals at the solution (observed minus adjusted).
    auto coordAt = [&](const std::string& name, int axis) {
        const Pt& q = r.points.at(name);
        return q.iy >= 0 ? r.sol.p(q.iy + axis) : (axis == 0 ? q.y : q.x);
    };
    const int nPts = static_cast<int>(2 * r.newPoints.size());
    double omegaCheck = 0;
    for (std::size_t i = 0; i < r.sigma.size(); ++i) {
        double v;
        int kind, grp;
        if (i < r.dirs.size()) {
            const auto& d = r.dirs[i];
            // Same equation as in buildAndSolve, evaluated in plain doubles at the adjusted
            // unknowns.
            const double t = std::atan2(coordAt(d.to, 0) - coordAt(d.from, 0), coordAt(d.to, 1) - coordAt(d.from, 1)) *
                                 kCcPerRad -
                             r.sol.p(nPts + d.set) * 1e4;
            v = wrapCc(d.gon * 1e4 - t);
            kind = 0;
            grp = d.group;
        } else {
            const auto& d = r.dists[i - r.dirs.size()];
            v = (d.reduced - std::hypot(coordAt(d.to, 0) - coordAt(d.from, 0), coordAt(d.to, 1) - coordAt(d.from, 1))) *
                1000.0;
            kind = 1;
            grp = 3;
        }
        groups[{kind, grp}].vv += v * v / (r.sigma[i] * r.sigma[i]);
        omegaCheck += v * v / (r.sigma[i] * r.sigma[i]);
    }
    // Recomputed residuals must reproduce the solver's omega before the group quotients formed
    // from them mean anything.
    EXPECT_NEAR(omegaCheck, r.sol.omega, 1e-6 * r.sol.omega);
    // 3 mm over 1 km is 3e-6 rad, or 1.91 cc.
    const double c1km = kCentringMm * 1e-6 * kCcPerRad;  // centring over 1 km, cc
    // These use the group defaults, not the sigmas of single sets. The distance value is hypot(3,
    // 10) = 10.44 mm, the direction values are 7.26 and 5.35 cc.
    const std::map<std::pair<int, int>, double> apriori1km = {
        {{1, 3}, std::hypot(kCentringMm, kDistConstMm + kDistPerKmMm)},
        {{0, 1}, std::hypot(kDirDefaultGroup1, c1km)},
        {{0, 2}, std::hypot(kDirDefaultGroup2, c1km)},
    };
    const std::regex groupLine(R"(^\s*(?:DIRECTIONS)?\s+(\d+)\s+(\d+)\s+([0-9.]+) (?:MM|CC)\s+([0-9.]+) (?:MM|CC)\s+([0-9.]+)\s+([0-9.]+)\s*$)");
    int seen = 0;
    for (const auto& l : page) {
        if (!std::regex_match(l, m, groupLine)) continue;
        const bool dir = l.find("DIRECTIONS") != std::string::npos;
        // A line without the word DIRECTIONS counts as a distance group, whose only valid number
        // is 3.
        const auto key = std::make_pair(dir ? 0 : 1, std::stoi(m[1]));
        ASSERT_TRUE(groups.count(key)) << l;
        const Group& g = groups.at(key);
        // The quotient is the group's own m0: vv = 8 with rsum = 12.5 gives 0.8, and an a priori
        // 10.44 mm becomes 8.35 mm a posteriori.
        const double q = std::sqrt(g.vv / g.rsum);
        const std::string what = (dir ? "direction group " : "distance group ") + m[1].str();
        EXPECT_EQ(std::stoi(m[2]), g.count) << what;
        expectPrinted(std::stod(m[3]), apriori1km.at(key), 1, 1.0, what + " a priori");
        expectPrinted(std::stod(m[4]), q * apriori1km.at(key), 1, 1.0, what + " a posteriori");
        expectPrinted(std::stod(m[5]), q, 2, 1.0, what + " quotient");
        expectPrinted(std::stod(m[6]), g.rsum, 3, 1.0, what + " redundancy sum");
        ++seen;
    }
    // Without this count a page on which no line matched would pass unnoticed.
    EXPECT_EQ(seen, 3);
}

TEST(WholeRunFigures, FinalCoordinatesAndEllipsesAgreeWithTheReference) {
    const Reference& r = reference();
    const auto page = section("FINAL COORDINATES WITH MEAN ERRORS");
    const auto rel = section("EXTERNAL RELIABILITY A PRIORI");
    const auto res = lines(test::slurp(caseDir() / "expected/net.res"));
    for (const auto& name : r.newPoints) {
        const Pt& q = r.points.at(name);
        const double y = r.sol.p(q.iy), x = r.sol.p(q.iy + 1);
        const Ellipse e = ellipseOf(r.sol.Q, q.iy);
        // The blank after the name keeps P1 from finding the line of P10.
        const std::string* l = lineOf(page, "  " + name + " ");
        ASSERT_NE(l, nullptr) << name;
        // POINT Y X H DY DX DH A B AZI MH POS HGT
        const auto t = tokens(*l);
        ASSERT_GE(t.size(), 10u) << *l;
        expectPrinted(std::stod(t[1]), y, 3, 0.5, name + " Y");
        expectPrinted(std::stod(t[2]), x, 3, 0.5, name + " X");
        // q.h already holds the levelled height, while q.y and q.x below are still the starting
        // coordinates, so their shifts can be formed directly.
        expectPrinted(std::stod(t[3]), q.h, 3, 0.5, name + " H");
        expectPrinted(std::stod(t[4]), (y - q.y) * 1000.0, 1, 0.5, name + " DY");
        expectPrinted(std::stod(t[5]), (x - q.x) * 1000.0, 1, 0.5, name + " DX");
        // The starting height was overwritten in buildAndSolve, so it is read again from the
        // coordinate file with the same filter for decimal numbers.
        const double h0 = [&] {
            for (const auto& kl : lines(test::slurp(caseDir() / "net.koo")))
                if (kl.rfind(name + " ", 0) == 0) {
                    std::vector<double> v;
                    for (const auto& tk : tokens(kl.substr(14)))
                        if (std::regex_match(tk, std::regex(R"(-?\d+\.\d+)"))) v.push_back(std::stod(tk));
                    return v.at(2);
                }
            return 0.0;
        }();
        expectPrinted(std::stod(t[6]), (q.h - h0) * 1000.0, 1, 0.5, name + " DH");
        expectPrinted(std::stod(t[7]), r.sol.m0 * e.a, 1, 1.0, name + " A");
        expectPrinted(std::stod(t[8]), r.sol.m0 * e.b, 1, 1.0, name + " B");
        expectPrinted(std::stod(t[9]), e.azi, 1, 1.0, name + " AZI");

        // A priori ellipse of the external reliability page: DY DX DH A' B' AZI H' close the line.
        const std::string* rl = lineOf(rel, "  " + name + " ");
        ASSERT_NE(rl, nullptr) << name;
        const auto rt = tokens(*rl);
        ASSERT_GE(rt.size(), 7u);
        // The figures are counted from the end of the line, whatever stands between them and the
        // name: with 9 words z is 2.
        const std::size_t z = rt.size() - 7;
        expectPrinted(std::stod(rt[z]), (y - q.y) * 1000.0, 1, 0.5, name + " reliability DY");
        expectPrinted(std::stod(rt[z + 1]), (x - q.x) * 1000.0, 1, 0.5, name + " reliability DX");
        // These axes are a priori, so they are compared without the factor m0 that the final
        // coordinates page carries.
        expectPrinted(std::stod(rt[z + 3]), e.a, 1, 1.0, name + " A'");
        expectPrinted(std::stod(rt[z + 4]), e.b, 1, 1.0, name + " B'");
        expectPrinted(std::stod(rt[z + 5]), e.azi, 1, 1.0, name + " reliability AZI");

        // The result file carries four decimals.
        const std::string* rr = lineOf(res, name + " ");
        ASSERT_NE(rr, nullptr) << name;
        const auto tt = tokens(rr->substr(14));
        std::vector<double> v;
        for (const auto& tk : tt)
            if (std::regex_match(tk, std::regex(R"(-?\d+\.\d+)"))) v.push_back(std::stod(tk));
        ASSERT_GE(v.size(), 3u);
        expectPrinted(v[0], y, 4, 0.5, name + " result Y");
        expectPrinted(v[1], x, 4, 0.5, name + " result X");
        expectPrinted(v[2], q.h, 4, 0.5, name + " result H");
    }
}

// Walks the whole listing twice, once for orientations and once for observations, and relies on
// lines standing in the order of the measurement file.
TEST(WholeRunFigures, ObservationLinesAgreeWithTheReference) {
    const Reference& r = reference();
    const auto page = listing();
    // Orientation lines: station, orientation (gon), mean error (cc).
    const std::regex orient(R"(^\s{8}(\S+)\s+\+?\s+(\d+\.\d{5})\s+([0-9.]+)\s+FB)");
    const int nPts = static_cast<int>(2 * r.newPoints.size());
    std::size_t set = 0;
    std::smatch m;
    for (const auto& l : page) {
        if (!std::regex_search(l, m, orient)) continue;
        ASSERT_LT(set, r.setStations.size());
        EXPECT_EQ(m[1].str(), r.setStations[set]);
        const int io = nPts + static_cast<int>(set);
        // Adding two circles makes the argument positive for any orientation above -800 gon: -330
        // becomes 470 and then 70.
        double o = std::fmod(r.sol.p(io) + 800.0, 400.0);
        expectPrinted(std::stod(m[2]), o, 5, 0.5, "orientation " + m[1].str());
        // The root of the cofactor is in gon, hence the factor 1e4 to reach cc.
        expectPrinted(std::stod(m[3]), r.sol.m0 * std::sqrt(r.sol.Q(io, io)) * 1e4, 1, 1.0, "orientation m.e. " + m[1].str());
        ++set;
    }
    EXPECT_EQ(set, r.setStations.size());
    // Observation lines: number, target, observed, group, v, m.e., zi.
    const std::regex obsLine(R"(^\s+(\d+)\s{2}(\S+)\s+\+?\s+([0-9.]+)\*?\s+(\d+)\s+(-?\d+)\.\s+([0-9.]+)\s+(\d+)\.)");
    std::size_t di = 0, si = 0, count = 0;
    for (const auto& l : page) {
        if (!std::regex_search(l, m, obsLine)) continue;
        // Three decimals mark a distance: in 123.456 the point stands at 3 of 7 characters, and 7
        // - 3 = 4. Other values are taken as directions.
        const bool isDist = m[3].str().find('.') != std::string::npos && m[3].str().size() - m[3].str().find('.') == 4;
        std::size_t i;
        if (isDist) {
            ASSERT_LT(si, r.dists.size());
            EXPECT_EQ(m[2].str(), r.dists[si].to);
            // Distances follow the directions in sigma and qvv, so their index is offset by the
            // number of directions.
            i = r.dirs.size() + si++;
        } else {
            ASSERT_LT(di, r.dirs.size());
            EXPECT_EQ(m[2].str(), r.dirs[di].to);
            i = di++;
        }
        const double s = r.sigma[i];
        const std::string what = "observation " + m[1].str();
        expectPrinted(std::stod(m[6]), s, 1, 0.5, what + " sigma");
        // zi is the redundancy share in percent, so a share of 0.62 is printed as 62.
        expectPrinted(std::stod(m[7]), 100.0 * r.sol.qvv[i] / (s * s), 0, 1.0, what + " zi");
        ++count;
    }
    EXPECT_EQ(count, r.sigma.size());
}

}  // namespace
}  // namespace zelo
