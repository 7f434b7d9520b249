// The reduced distances of the whole run distance_reduction_surfaces
// against the surveyor's textbook: trigonometric levelling with curvature
// and refraction (1 - k) d^2 / 2R, the reciprocal mean, the slope reduced
// by the height difference of the coordinates, the height reduction on the
// directional radius of the line, chord to arc, and the grid scale of the
// Swiss projection or of GeographicLib's Lambert projection and geodesic.
// The inputs below are those of the case's files; the figures compared are
// those its expected XML file holds.
#include <cmath>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/LambertConformalConic.hpp>
#include <gtest/gtest.h>

#include "geodesy/angles.h"
#include "geodesy/coordinate_systems.h"
#include "geodesy/projections.h"
#include "test_support.h"

namespace zelo {
namespace {

constexpr double kRefraction = 0.13;
constexpr double kSwissRadius = 6378815.903647574;  // m
constexpr double kSwissCurvature = 0.001563;

struct Point {
    const char* name;
    double y, x, H;
    double N, eta, xi;  // undulation (m), deflection (cc) in the ellipsoid job
};

const Point kBiel[] = {
    {"ALPHA", 601000.0, 199000.0, 540.0, 49.512, 3.5, -2.0},
    {"BRAVO", 602500.0, 200200.0, 610.5, 49.388, -1.5, 4.0},
    {"CHARLIE", 600200.0, 201300.0, 575.25, 49.605, 2.0, 1.0},
    {"DELTA", 603100.0, 198400.0, 498.75, 49.270, 0.5, -0.5},
};
const Point kDijon[] = {
    {"TALANT", 849611.204, 262874.556, 351.860, 0, 0, 0},
    {"MONTAFRIQ", 856303.481, 258012.973, 409.217, 0, 0, 0},
    {"CHENOVE", 852144.690, 256218.034, 282.406, 0, 0, 0},
    {"DIJ-N1", 852907.410, 260445.700, 245.190, 0, 0, 0},
};

struct Angle {
    double gon;
    double ih, sh;
};

struct Distance {
    const char* from;
    const char* to;
    double D;
    double ih, sh;
    bool horizontal;
    const Angle* forward;  // theodolite and signal heights equal to the distance's
    const Angle* reverse;  // from the target: theodolite at sh, signal at ih
};

const Angle kForward{2.33180, 1.55, 1.30};
const Angle kReverse{-2.34800, 1.30, 1.55};

const Distance kBielRows[] = {
    {"ALPHA", "BRAVO", 1922.2412, 1.55, 1.30, false, &kForward, &kReverse},
    {"ALPHA", "CHARLIE", 2435.4128, 1.55, 1.30, false, nullptr, nullptr},
    {"ALPHA", "DELTA", 2358.0031, 1.55, 1.30, false, nullptr, nullptr},
    {"ALPHA", "DELTA", 2357.5104, 1.55, 1.30, true, nullptr, nullptr},
    {"BRAVO", "DELTA", 1835.2750, 1.48, 1.50, false, nullptr, nullptr},
};
const Distance kDijonRows[] = {
    {"DIJ-N1", "TALANT", 4093.9132, 1.5, 1.6, true, nullptr, nullptr},
    {"DIJ-N1", "MONTAFRIQ", 4177.6208, 1.5, 1.6, false, nullptr, nullptr},
    {"DIJ-N1", "CHENOVE", 4296.0150, 1.5, 1.6, false, nullptr, nullptr},
};

template <std::size_t N>
const Point& find(const Point (&points)[N], const std::string& name) {
    for (const Point& p : points)
        if (name == p.name) return p;
    throw std::runtime_error("no point " + name);
}

struct Figures {
    double distred, hdiff;
    std::string kontr;
};

// The targets of every distanceReduction element of the expected XML file.
std::vector<std::vector<Figures>> expectedFigures() {
    const std::string xml =
        test::slurp(std::filesystem::path(ZELO_SOURCE_DIR) / "tests/runs/distance_reduction_surfaces/expected/run.prnx");
    std::vector<std::vector<Figures>> jobs;
    const std::regex target(R"re(<target [^>]*distred="([^"]*)" hdiff="([^"]*)" kontr="([^"]*)")re");
    for (std::size_t at = xml.find("<distanceReduction"); at != std::string::npos;
         at = xml.find("<distanceReduction", at + 1)) {
        const std::size_t end = xml.find("</distanceReduction>", at);
        const std::string block = xml.substr(at, end - at);
        jobs.emplace_back();
        for (auto m = std::sregex_iterator(block.begin(), block.end(), target); m != std::sregex_iterator(); ++m)
            jobs.back().push_back({std::stod((*m)[1]), std::stod((*m)[2]), (*m)[3]});
    }
    return jobs;
}

// Height difference, horizontal distance and the reference height of one
// row; ellipsoid: heights above the ellipsoid and elevation angles from
// the ellipsoid normal (the deflection component along the sighting taken
// off, with the sign convention of the coordinate file).
struct Reduced {
    double dh, d, h, kontr;
};

Reduced levelled(const Point& s, const Point& t, const Distance& row, double radius, bool ellipsoid) {
    const double hs = s.H + (ellipsoid ? s.N : 0.0), ht = t.H + (ellipsoid ? t.N : 0.0);
    Reduced r{ht - hs, 0.0, (hs + ht) / 2.0 + (row.ih + row.sh) / 2.0, 0.0};
    if (row.horizontal) {
        // A horizontal distance lies at the target's mark: the reader
        // keeps no instrument or signal height for it.
        r.d = row.D;
        r.h = ht;
        return r;
    }
    if (row.forward != nullptr && row.reverse != nullptr) {
        const double alpha = std::atan2(t.y - s.y, t.x - s.x);
        const auto along = [&](const Point& p, double azimuth) {
            return ellipsoid ? (p.xi * std::cos(azimuth) + p.eta * std::sin(azimuth)) * 1e-4 : 0.0;
        };
        const double bf = (row.forward->gon - along(s, alpha)) * std::numbers::pi / 200.0;
        const double br = (row.reverse->gon - along(t, alpha + std::numbers::pi)) * std::numbers::pi / 200.0;
        // Trigonometric levelling each way with curvature and refraction.
        const double df = row.D * std::cos(bf), dr = row.D * std::cos(br);
        const double forward = row.ih - row.sh + row.D * std::sin(bf) + (1.0 - kRefraction) * df * df / (2.0 * radius);
        const double reverse = row.ih - row.sh - row.D * std::sin(br) - (1.0 - kRefraction) * dr * dr / (2.0 * radius);
        r.dh = (forward + reverse) / 2.0;
        r.kontr = (forward - reverse) * 500.0;
        r.d = row.D * std::cos((bf - br) / 2.0);
        return r;
    }
    // The reflector's rise over the instrument from the coordinates.
    const double rise = r.dh - row.ih + row.sh;
    r.d = std::sqrt(row.D * row.D - rise * rise);
    return r;
}

// Sea level or ellipsoid on the directional radius Ra of the line, chord
// to arc, and the grid scale p.
double toSurface(double d, double h, double Ra, double p) { return d * (Ra / (Ra + h) + d * d / (24.0 * Ra * Ra) + p); }

TEST(DistanceReductionRun, SwissJobsAgreeWithTheTextbook) {
    const std::vector<std::vector<Figures>> jobs = expectedFigures();
    ASSERT_EQ(jobs.size(), 3u);
    for (int job = 0; job < 2; ++job) {
        const bool ellipsoid = job == 1;
        SCOPED_TRACE(ellipsoid ? "ellipsoid" : "sea level");
        ASSERT_EQ(jobs[job].size(), std::size(kBielRows));
        for (std::size_t q = 0; q < std::size(kBielRows); ++q) {
            const Distance& row = kBielRows[q];
            SCOPED_TRACE(std::string(row.from) + " " + row.to);
            const Point& s = find(kBiel, row.from);
            const Point& t = find(kBiel, row.to);
            const Reduced r = levelled(s, t, row, kSwissRadius, ellipsoid);
            const double alpha = std::atan2(t.y - s.y, t.x - s.x);
            const double Ra = kSwissRadius / (1.0 + kSwissCurvature * std::cos(2.0 * alpha));
            // The Swiss projection's scale, X the northing from the origin.
            const double X1 = s.x - 200000.0, X2 = t.x - 200000.0;
            const double p = (X1 * X1 + X1 * X2 + X2 * X2) / (6.0 * kSwissRadius * kSwissRadius);
            const Figures& f = jobs[job][q];
            EXPECT_NEAR(f.distred, toSurface(r.d, r.h, Ra, p), 0.00006 + 1.2e-7 * r.d);
            EXPECT_NEAR(f.hdiff, r.dh, 0.0002);
            if (row.forward != nullptr) {
                EXPECT_NEAR(std::stod(f.kontr), r.kontr, 0.15);
            } else {
                EXPECT_EQ(f.kontr, "");
            }
        }
    }
}

TEST(DistanceReductionRun, FrenchJobAgreesWithTheLambertProjection) {
    const std::vector<std::vector<Figures>> jobs = expectedFigures();
    ASSERT_EQ(jobs.size(), 3u);
    ASSERT_EQ(jobs[2].size(), std::size(kDijonRows));
    Text<10> code("F2");
    double n = 0, w = 0, so = 0, e = 0;
    int type = 0;
    SETKOOSYS(code, n, w, so, e, type);
    ASSERT_EQ(type, kLambertOneParallel);
    const ProjectionParams pp = projectionParams();
    const double a = pp.a * 1e-4, e2 = pp.e2, f = 1.0 - std::sqrt(1.0 - e2);
    double phi0 = 0, cm = 0;
    DMSTODEG(pp.latitudeOfOrigin, phi0);
    DMSTODEG(pp.centralMeridian, cm);
    const GeographicLib::LambertConformalConic lcc(a, f, phi0, pp.scaleFactor);
    double x0 = 0, y0 = 0, g0 = 0, k0 = 0;
    lcc.Forward(cm, phi0, cm, x0, y0, g0, k0);
    const auto geographic = [&](const Point& p, double& lat, double& lon) {
        double gamma = 0, k = 0;
        lcc.Reverse(cm, p.y - pp.falseOrigin1, p.x - pp.falseOrigin2 + y0, lat, lon, gamma, k);
    };
    const GeographicLib::Geodesic geodesic(a, f);
    for (std::size_t q = 0; q < std::size(kDijonRows); ++q) {
        const Distance& row = kDijonRows[q];
        SCOPED_TRACE(row.to);
        const Point& s = find(kDijon, row.from);
        const Point& t = find(kDijon, row.to);
        double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0, s12 = 0;
        geographic(s, lat1, lon1);
        geographic(t, lat2, lon2);
        geodesic.Inverse(lat1, lon1, lat2, lon2, s12);
        const double p = std::hypot(t.y - s.y, t.x - s.x) / s12 - 1.0;
        // The directional radius at the line's latitude.
        const double phi = (lat1 + lat2) / 2.0 * std::numbers::pi / 180.0;
        const double W = std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
        const double N = a / W, M = a * (1.0 - e2) / (W * W * W);
        const double alpha = std::atan2(t.y - s.y, t.x - s.x);
        const double Ra = M * N / (N * std::cos(alpha) * std::cos(alpha) + M * std::sin(alpha) * std::sin(alpha));
        const Reduced r = levelled(s, t, row, std::sqrt(M * N), false);
        const Figures& fig = jobs[2][q];
        EXPECT_NEAR(fig.distred, toSurface(r.d, r.h, Ra, p), 0.0001 + 1.2e-7 * r.d);
        EXPECT_NEAR(fig.hdiff, r.dh, 0.00001);
    }
}

}  // namespace
}  // namespace zelo
