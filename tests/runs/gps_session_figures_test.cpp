// The GPS session figures of the whole run plan_listing_gps_sessions against
// an independent adjustment: a double-precision Gauss-Newton solution
// (Eigen, numerical derivatives) of the session models written from their
// geometry. A similarity session maps the network offsets into the local
// frame by a rotation and subtracts its shifts from the stretched local
// offsets; an affine group takes the network offsets back into the local
// frame through the inverse of the matrix whose columns are the network
// images of the two local axes. The centre of each session is a constant of
// the model (the session's shifts absorb any choice of it). The listing's
// corrections, parameters, group quotients and deformation figures are
// compared at its decimals.
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "test_support.h"

namespace zelo {
namespace {

namespace fs = std::filesystem;

fs::path caseDir() { return fs::path(ZELO_SOURCE_DIR) / "tests/runs/plan_listing_gps_sessions"; }

std::vector<std::string> lines(const std::string& text) { return test::textLines(text); }
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}
std::string cols(const std::string& l, int first, int last) {
    if (static_cast<int>(l.size()) < first) return "";
    return l.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}
double number(const std::string& l, int first, int last) { return std::stod(cols(l, first, last)); }

constexpr double kPi = std::numbers::pi;
constexpr double kSigma = 5.0;  // mm, every row of the case

struct Row {
    std::string point;
    bool y;        // first component
    double local;  // m
};
enum class Model { Similarity, Shifts, Affine };
struct Session {
    std::string name;
    Model model;
    std::vector<Row> rows;
    int first = 0;  // first parameter index
    double centreY = 0, centreX = 0, localY = 0, localX = 0;
};

// The network image of the local axes: the x axis at bearing ex with
// length mx, the y axis at bearing 100 gon + ey with length my.
Eigen::Matrix2d axes(double ex, double ey, double mx, double my) {
    Eigen::Matrix2d a;
    a.col(0) = my * Eigen::Vector2d(std::sin(ey + kPi / 2), std::cos(ey + kPi / 2));
    a.col(1) = mx * Eigen::Vector2d(std::sin(ex), std::cos(ex));
    return a;
}

struct Solution {
    std::vector<Session> sessions;
    std::map<std::string, std::array<double, 2>> points;  // m
    std::map<std::string, int> unknown;                    // first coordinate index of a new point
    Eigen::VectorXd p;
    std::vector<double> v;  // mm, in the file's row order
    std::vector<double> r;  // redundancy numbers
};

// Corrections (mm) of every row for the parameters p: network offsets from
// the session's centre in mm.
std::vector<double> corrections(const Solution& s, const Eigen::VectorXd& p) {
    std::vector<double> v;
    for (const Session& g : s.sessions) {
        const int b = g.first;
        for (const Row& row : g.rows) {
            std::array<double, 2> xy = s.points.at(row.point);
            if (s.unknown.count(row.point) != 0) {
                const int k = s.unknown.at(row.point);
                xy[0] += p(k) * 1e-3;
                xy[1] += p(k + 1) * 1e-3;
            }
            const Eigen::Vector2d net((xy[0] - g.centreY) * 1e3, (xy[1] - g.centreX) * 1e3);
            const double local = (row.local - (row.y ? g.localY : g.localX)) * 1e3;
            const int axis = row.y ? 0 : 1;
            double value = 0.0;
            if (g.model == Model::Affine) {
                const Eigen::Vector2d mapped =
                    axes(p(b + 2) * kPi / 200, p(b + 3) * kPi / 200, 1 + p(b + 4) * 1e-6, 1 + p(b + 5) * 1e-6).inverse() *
                    net;
                value = mapped(axis) - p(b + axis) - local;
            } else {
                const double rho = g.model == Model::Similarity ? p(b + 2) * kPi / 2e6 : 0.0;
                const double m = g.model == Model::Similarity ? p(b + 3) : 0.0;
                const Eigen::Vector2d turned = Eigen::Rotation2Dd(rho).toRotationMatrix() * net;
                value = turned(axis) - p(b + axis) - (1 + m * 1e-6) * local;
            }
            v.push_back(value);
        }
    }
    return v;
}

Solution solve() {
    Solution s;
    for (const std::string& l : lines(test::slurp(caseDir() / "gps.koo"))) {
        if (l.rfind("$$", 0) == 0 || l.size() < 57) continue;
        s.points[trimmed(cols(l, 1, 14))] = {number(l, 35, 45), number(l, 47, 57)};
    }
    int u = 0;
    for (const std::string& l : lines(test::slurp(caseDir() / "run.dat")))
        if (l.rfind("30", 0) == 0) {
            s.unknown[trimmed(l.substr(2))] = u;
            u += 2;
        }
    for (const std::string& l : lines(test::slurp(caseDir() / "gps.mes"))) {
        const std::string kind = cols(l, 1, 2);
        if (kind == "SL") {
            Session g;
            g.name = trimmed(cols(l, 3, 16));
            const std::string code = trimmed(cols(l, 43, 49));
            g.model = code == "AFFIN" ? Model::Affine : code == "++++000" ? Model::Similarity : Model::Shifts;
            s.sessions.push_back(g);
        } else if (kind == "LY" || kind == "LX") {
            s.sessions.back().rows.push_back({trimmed(cols(l, 3, 16)), kind == "LY", number(l, 25, 36)});
        }
    }
    Eigen::VectorXd p0;
    std::vector<double> start;
    for (Session& g : s.sessions) {
        g.first = u;
        u += g.model == Model::Affine ? 6 : g.model == Model::Similarity ? 4 : 2;
        double cy = 0, cx = 0, ly = 0, lx = 0;
        int pairs = 0;
        for (const Row& row : g.rows) {
            if (row.y) {
                cy += s.points.at(row.point)[0];
                cx += s.points.at(row.point)[1];
                ly += row.local;
                ++pairs;
            } else {
                lx += row.local;
            }
        }
        g.centreY = cy / pairs;
        g.centreX = cx / pairs;
        g.localY = ly / pairs;
        g.localX = lx / pairs;
    }
    // Start: no corrections, rotations and scales from nothing.
    Eigen::VectorXd p = Eigen::VectorXd::Zero(u);
    const int n = static_cast<int>(corrections(s, p).size());
    Eigen::MatrixXd a(n, u);
    for (int pass = 0; pass < 30; ++pass) {
        const std::vector<double> v0 = corrections(s, p);
        for (int k = 0; k < u; ++k) {
            Eigen::VectorXd q = p;
            const double h = 1e-4;
            q(k) += h;
            const std::vector<double> plus = corrections(s, q);
            q(k) -= 2 * h;
            const std::vector<double> minus = corrections(s, q);
            for (int i = 0; i < n; ++i) a(i, k) = (plus[static_cast<std::size_t>(i)] - minus[static_cast<std::size_t>(i)]) / (2 * h);
        }
        const Eigen::VectorXd l = Eigen::Map<const Eigen::VectorXd>(v0.data(), n);
        p -= (a.transpose() * a).ldlt().solve(a.transpose() * l);
    }
    s.p = p;
    s.v = corrections(s, p);
    // Equal weights: the redundancy numbers of the rows.
    const Eigen::MatrixXd h = a * (a.transpose() * a).inverse() * a.transpose();
    for (int i = 0; i < n; ++i) s.r.push_back(1.0 - h(i, i));
    return s;
}

const Solution& solution() {
    static const Solution s = solve();
    return s;
}

std::vector<std::string> listing() { return lines(test::slurp(caseDir() / "expected/run.prn")); }

// The line index of the head of session `name`.
std::size_t headOf(const std::vector<std::string>& l, const std::string& name) {
    for (std::size_t i = 0; i < l.size(); ++i)
        if (cols(l[i], 3, 7) == "SESS." && trimmed(cols(l[i], 9, 22)) == name) return i;
    return l.size();
}

TEST(GpsSessionFigures, CorrectionsAndQuotientsAgreeWithTheReference) {
    const Solution& s = solution();
    const std::vector<std::string> l = listing();
    std::size_t row = 0;
    for (const Session& g : s.sessions) {
        const std::size_t head = headOf(l, g.name);
        ASSERT_LT(head, l.size()) << g.name;
        double squares = 0, redundancy = 0;
        std::size_t listed = 0;
        std::size_t quotientLine = l.size();
        for (std::size_t i = head + 1; i < l.size() && listed < g.rows.size(); ++i) {
            if (cols(l[i], 96, 101) == "Quot.:") quotientLine = i;
            const std::string code = cols(l[i], 9, 10);
            if (code != "LY" && code != "LX") continue;
            const Row& r = g.rows[listed];
            EXPECT_EQ(code, r.y ? "LY" : "LX");
            EXPECT_NEAR(number(l[i], 24, 36), r.local, 5e-5);
            const double v = s.v[row];
            EXPECT_NEAR(number(l[i], 47, 53), v, 0.11) << g.name << " row " << listed;
            squares += v * v / (kSigma * kSigma);
            redundancy += s.r[row];
            ++listed;
            ++row;
        }
        ASSERT_EQ(listed, g.rows.size()) << g.name;
        ASSERT_LT(quotientLine, l.size()) << g.name;
        EXPECT_NEAR(number(l[quotientLine], 103, 108), std::sqrt(squares / redundancy), 0.011) << g.name;
    }
}

TEST(GpsSessionFigures, ParametersAndDeformationAgreeWithTheReference) {
    const Solution& s = solution();
    const std::vector<std::string> l = listing();
    for (const Session& g : s.sessions) {
        const std::size_t head = headOf(l, g.name);
        ASSERT_LT(head + 8, l.size()) << g.name;
        const Eigen::VectorXd& p = s.p;
        const int b = g.first;
        if (g.model == Model::Affine) {
            const std::string& l1 = l[head + 2];
            const std::string& l2 = l[head + 3];
            const std::string& l3 = l[head + 4];
            EXPECT_NEAR(number(l1, 45, 52), p(b), 0.06);
            EXPECT_NEAR(number(l1, 90, 97), p(b + 1), 0.06);
            EXPECT_NEAR(number(l3, 43, 52), p(b + 2), 2e-5);
            EXPECT_NEAR(number(l2, 43, 52), p(b + 3), 2e-5);
            EXPECT_NEAR(number(l3, 87, 97), 1 + p(b + 4) * 1e-6, 2e-7);
            EXPECT_NEAR(number(l2, 87, 97), 1 + p(b + 5) * 1e-6, 2e-7);
            const Eigen::Matrix2d m =
                axes(p(b + 2) * kPi / 200, p(b + 3) * kPi / 200, 1 + p(b + 4) * 1e-6, 1 + p(b + 5) * 1e-6);
            const Eigen::JacobiSVD<Eigen::Matrix2d> svd(m, Eigen::ComputeFullU);
            const double a = svd.singularValues()(0), bb = svd.singularValues()(1);
            EXPECT_NEAR(number(l[head + 7], 74, 82), a, 2e-6);
            EXPECT_NEAR(number(l[head + 8], 74, 82), bb, 2e-6);
            const Eigen::Vector2d u = svd.matrixU().col(0);
            const double direction = std::fmod(std::atan2(u(0), u(1)) * 200 / kPi + 400, 200);
            // The direction of a nearly round stretch moves with the last
            // digits of the scales: compared loosely.
            EXPECT_NEAR(std::remainder(number(l[head + 9], 74, 82) - direction, 200.0), 0.0, 0.5);
            EXPECT_NEAR(number(l[head + 10], 74, 82), std::asin((a - bb) / (a + bb)) * 200 / kPi, 1e-4);
        } else {
            const std::string& l1 = l[head + 2];
            const std::string& l2 = l[head + 3];
            // The listing shows the shifts with the opposite sign.
            EXPECT_NEAR(number(l1, 34, 42), -p(b), 0.06) << g.name;
            EXPECT_NEAR(number(l2, 34, 42), -p(b + 1), 0.06) << g.name;
            if (g.model == Model::Similarity) {
                EXPECT_NEAR(number(l1, 77, 88), p(b + 2), 0.05) << g.name;
                EXPECT_NEAR(number(l2, 80, 88), p(b + 3), 0.002) << g.name;
            } else {
                EXPECT_EQ(trimmed(cols(l1, 79, 109)), "not estimated");
                EXPECT_EQ(trimmed(cols(l2, 79, 109)), "not estimated");
            }
        }
    }
}

}  // namespace
}  // namespace zelo
