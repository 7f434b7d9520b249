// The distance reduction: reduced distances against independent geometry
// (a sphere, GeographicLib's geodesic, the textbook terms of the Swiss
// projection and of the directional radius), the elevation-angle index
// against a plain search, and the listing and XML of typical rows.
#include "adjust/distance_reduction.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/TransverseMercator.hpp>
#include <gtest/gtest.h>

#include "common/console.h"
#include "common/listing_texts.h"
#include "common/run_state.h"
#include "geodesy/coordinate_systems.h"
#include "geodesy/line_geometry.h"
#include "input/coordinate_file.h"
#include "listing_files.h"
#include "runtime/format.h"
#include "test_support.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_writer.h"
#include "input/control_parameters.h"

namespace zelo {
namespace {

constexpr double kGonPerRad = 200.0 / std::numbers::pi;
constexpr int kListingUnit = 16;

// A job built row by row: points from row 2 (row 1 is the origin), station
// sets and their rows in order.
class DistanceReductionTest : public ::testing::Test {
protected:
    void SetUp() override {
        capacityLimits().set();
        runState().reset();
        controlParameters().reset();
        projectionParams().reset();
        test::openListingFiles(dir_, kListingUnit, "job.prn", "job.prnx");
        points_.setJobDefaults(1000);
        stations_.allocate(200);
        obs_.allocate(2000);
        points_.setCount(1);
    }
    void TearDown() override {
        test::closeListingFiles();
    }

    ControlParameters& cp() { return controlParameters(); }

    // A fresh job in "LOC" with the Swiss mean radius.
    void restartLocalJob() {
        TearDown();
        SetUp();
        localJob();
    }
    void localJob() {
        cp().CoordSystem = "LOC";
        points_.MeanRadius = kSwissMeanRadius;
    }

    // Coordinates in metres.
    int point(const std::string& name, double y, double x, double H) {
        return pointAt(points_.count() + 1, name, y, x, H);
    }
    // The point in row r; the point count grows to r.
    int pointAt(int r, const std::string& name, double y, double x, double H) {
        points_.setCount(std::max(points_.count(), r));
        const auto i = static_cast<std::size_t>(r);
        points_.setKey(r, Text<14>(name));
        points_.y[i] = y * 1e4;
        points_.x[i] = x * 1e4;
        points_.H[i] = H * 1e4;
        return r;
    }
    int set(const char* type, int station, int group = 1, float ih = 0.0f) {
        const int j = stations_.addRow();
        const auto k = static_cast<std::size_t>(j);
        stations_.typeCode[k] = type;
        stations_.stationPoint[k] = station;
        stations_.stationGroup[k] = group;
        stations_.instrumentHeight[k] = ih;
        stations_.fbuch[k] = "FB 7";
        stations_.verdat[k] = "15.03.2026";
        stations_.weather[k] = "SUNNY";
        stations_.rangeEnd[k] = stations_.rangeEnd[k - 1];
        return j;
    }
    // A row of the last set; value in m (distances) or gon (angles).
    int row(int target, double value, bool angle, float ih = 0.0f, float sh = 0.0f, float accuracy = 0.0f,
            int group = 3) {
        const int i = obs_.addRow();
        const auto k = static_cast<std::size_t>(i);
        obs_.target[k] = target;
        obs_.value[k] = value * (angle ? 1e5 : 1e4);
        obs_.accuracy[k] = accuracy;
        obs_.auxiliary1[k] = ih;
        obs_.auxiliary2[k] = sh;
        obs_.group[k] = group;
        stations_.rangeEnd[static_cast<std::size_t>(stations_.count())] = i;
        return i;
    }
    double reduced(int i) const { return obs_.value[static_cast<std::size_t>(i)] * 1e-4; }

    void run() {
        REDDIST(DistanceReductionTables{points_, stations_, obs_, cp()});
        XMLCLOSE();
        units::close(kListingUnit);
        listing_ = test::slurp(dir_.file("job.prn"));
        xml_ = test::slurp(dir_.file("job.prnx"));
    }
    // The lines of the listing, without their CR LF.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::size_t at = 0;
        while (at < listing_.size()) {
            const std::size_t end = listing_.find("\r\n", at);
            out.push_back(listing_.substr(at, end - at));
            at = end + 2;
        }
        return out;
    }
    // The listing line that begins with "  " + key (the row of that target).
    std::vector<std::string> rowsOf(const std::string& key) const {
        std::vector<std::string> out;
        for (const std::string& l : lines())
            if (l.size() == 133 && l.compare(0, 2 + key.size() + 1, "  " + key + " ") == 0) out.push_back(l);
        return out;
    }
    // An attribute of the n-th target element (0-based).
    std::string targetAttribute(int n, const std::string& name) const {
        std::size_t at = 0;
        for (int k = 0; k <= n; ++k) at = xml_.find("<target ", at + 1);
        const std::size_t end = xml_.find('>', at);
        const std::string element = xml_.substr(at, end - at);
        const std::size_t a = element.find(" " + name + "=\"");
        if (a == std::string::npos) return "(none)";
        const std::size_t v = a + name.size() + 3;
        return element.substr(v, element.find('"', v) - v);
    }
    // The numbers of the messages the listing shows, in order.
    std::vector<int> messages() const {
        std::vector<int> out;
        for (std::size_t at = listing_.find("&****"); at != std::string::npos; at = listing_.find("&****", at + 5))
            out.push_back(std::stoi(listing_.substr(at + 5, 5)));
        return out;
    }
    int count(const std::string& what) const {
        int n = 0;
        for (std::size_t at = xml_.find(what); at != std::string::npos; at = xml_.find(what, at + 1)) ++n;
        return n;
    }

    test::ScratchDir dir_;
    PointTable points_;
    StationTable stations_;
    ObservationTable obs_;
    std::string listing_, xml_;
};

// ---------------------------------------------------------------------------
// Independent geometry on a sphere of the job's radius.

struct SphereCase {
    double length;  // arc at sea level, m
    double Hs, Ht;  // ground heights, m
    bool forward, reverse;
    double dhTolerance;  // m
};

// Elevation angle (rad) from a point at radius r1 to one at radius r2 with
// central angle theta, as a theodolite reads it with refraction k.
double elevation(double r1, double r2, double theta, double k) {
    return std::atan2(r2 * std::cos(theta) - r1, r2 * std::sin(theta)) + k * theta / 2.0;
}

TEST_F(DistanceReductionTest, SlopeDistancesOnASphereReduceToTheArcAtSeaLevel) {
    const SphereCase cases[] = {
        {800, 400, 420, true, false, 0.0004},   {800, 400, 420, false, true, 0.0004},
        {800, 400, 420, true, true, 0.0001},    {5000, 500, 1300, true, false, 0.0004},
        {5000, 500, 1300, false, true, 0.0004}, {5000, 500, 1300, true, true, 0.0001},
        {3000, 1300, 500, true, true, 0.0001},  {4000, 2000, 2800, true, false, 0.0008},
        {2500, 2800, 2000, false, true, 0.0008}, {1200, 10, 12, true, true, 0.0001},
    };
    cp().CoordSystem = "LOC";
    points_.MeanRadius = kSwissMeanRadius;
    const double R = kSwissMeanRadius * 1e-4;
    const double k = cp().RefractionCoeff;
    struct Expect {
        int row;
        const SphereCase* c;
    };
    std::vector<Expect> expected;
    int n = 0;
    for (const SphereCase& c : cases) {
        ++n;
        const double theta = c.length / R;
        // Line at 50 gon, where cos 2 alpha = 0.
        const int s = point("S" + std::to_string(n), 1000.0 * n, 0.0, c.Hs);
        const int t = point("T" + std::to_string(n), 1000.0 * n + 700.0, 700.0, c.Ht);
        const float ih = 1.55f, sh = 1.30f;              // the distance's heights
        const float ihA = 1.62f, shA = 1.80f;            // theodolite and signal, forward
        const float ihB = 1.48f, shB = 2.10f;            // theodolite and signal, reverse
        const double r1 = R + c.Hs + ih, r2 = R + c.Ht + sh;
        const double D = std::sqrt(r1 * r1 + r2 * r2 - 2.0 * r1 * r2 * std::cos(theta));
        set("DS", s);
        const int i = row(t, D, false, ih, sh);
        expected.push_back({i, &c});
        if (c.forward) {
            set("HW", s);
            row(t, elevation(R + c.Hs + ihA, R + c.Ht + shA, theta, k) * kGonPerRad, true, ihA, shA);
        }
        if (c.reverse) {
            set("HW", t);
            row(s, elevation(R + c.Ht + ihB, R + c.Hs + shB, theta, k) * kGonPerRad, true, ihB, shB);
        }
    }
    run();
    int target = 0;
    for (const Expect& e : expected) {
        const SphereCase& c = *e.c;
        SCOPED_TRACE(testing::Message() << c.length << " " << c.Hs << " " << c.Ht << " " << c.forward << c.reverse);
        EXPECT_NEAR(reduced(e.row), c.length, 0.00006 + 1.2e-7 * c.length);
        const double dh = std::stod(targetAttribute(target++, "hdiff"));
        EXPECT_NEAR(dh, c.Ht - c.Hs, c.dhTolerance);
    }
    EXPECT_EQ(runState().messageCount, 0);
}

// ---------------------------------------------------------------------------
// The reference surface and the projection term against independent sources.

// A UTM job near 47 N: flat lines (heights from the coordinates, slope 0)
// at 0 and 100 gon. Expected: the directional radius M N / (N cos^2 a +
// M sin^2 a) for the reduction to sea level, chord to arc on it, and the
// grid scale of GeographicLib's transverse Mercator and geodesic.
TEST_F(DistanceReductionTest, UtmLinesTakeTheDirectionalRadiusAndTheGridScale) {
    Text<10> code("UTM32");
    cp().CoordSystem = code;
    GETELLPAR(code, cp().EllipsoidA, cp().EllipsoidE2);
    double n = 0, w = 0, so = 0, e = 0;
    int type = 0;
    SETKOOSYS(code, n, w, so, e, type);
    const ProjectionParams pp = projectionParams();
    struct Line {
        double y1, x1, y2, x2, H;
    };
    const Line lines[] = {
        {640000, 5206000, 640000, 5209000, 2000.0},  // north
        {640000, 5206000, 643000, 5206000, 2000.0},  // east
        {560000, 5210000, 560000, 5214500, 0.001},
        {700000, 5200000, 704000, 5200000, 0.001},
        {420000, 5215000, 423000, 5218000, 1500.0},
    };
    std::vector<int> rows;
    int k = 0;
    for (const Line& l : lines) {
        const int a = point("A" + std::to_string(++k), l.y1, l.x1, l.H);
        const int b = point("B" + std::to_string(k), l.y2, l.x2, l.H);
        set("DS", a);
        rows.push_back(row(b, std::hypot(l.y2 - l.y1, l.x2 - l.x1), false));
    }
    computeMeanRadius(points_);
    const double a = pp.a * 1e-4, e2 = pp.e2, f = 1.0 - std::sqrt(1.0 - e2);
    const double phi = points_.MeanLatitude;
    const double W = std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
    const double N = a / W, M = a * (1.0 - e2) / (W * W * W);
    EXPECT_NEAR(phi * 180.0 / std::numbers::pi, 47.0, 0.1);
    run();
    const GeographicLib::TransverseMercator tm(a, f, pp.scaleFactor);
    const GeographicLib::Geodesic geodesic(a, f);
    for (std::size_t q = 0; q < rows.size(); ++q) {
        const Line& l = lines[q];
        SCOPED_TRACE(q);
        double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0, g = 0, sc = 0, s12 = 0;
        tm.Reverse(pp.centralMeridian, l.y1 - pp.falseOrigin2, l.x1 - pp.falseOrigin1, lat1, lon1, g, sc);
        tm.Reverse(pp.centralMeridian, l.y2 - pp.falseOrigin2, l.x2 - pp.falseOrigin1, lat2, lon2, g, sc);
        geodesic.Inverse(lat1, lon1, lat2, lon2, s12);
        const double D = std::hypot(l.y2 - l.y1, l.x2 - l.x1);
        const double p = D / s12 - 1.0;
        const double alpha = std::atan2(l.y2 - l.y1, l.x2 - l.x1);
        const double Ra = M * N / (N * std::cos(alpha) * std::cos(alpha) + M * std::sin(alpha) * std::sin(alpha));
        const double expected = D * (Ra / (Ra + l.H) + D * D / (24.0 * Ra * Ra) + p);
        EXPECT_NEAR(reduced(rows[q]), expected, 0.00006 + 1.2e-7 * D);
    }
    // The curvature term is seen: without it the high lines would miss.
    const double u = 2000.0 / (points_.MeanRadius * 1e-4);
    EXPECT_GT((N - M) / (2.0 * std::sqrt(M * N)) * u * 3000.0, 4.0e-4);
}

// The Swiss projection term (X1^2 + X1 X2 + X2^2) / (6 R^2) with X the
// northing from the origin; local and geographic jobs have none.
TEST_F(DistanceReductionTest, SwissLinesTakeTheProjectionTermLocalAndGeographicNone) {
    struct Case {
        const char* code;
        bool geographic;
    };
    for (const Case c : {Case{"CH", false}, Case{"LOC", false}, Case{"CH", true}}) {
        SCOPED_TRACE(testing::Message() << c.code << c.geographic);
        TearDown();
        SetUp();
        cp().CoordSystem = c.code;
        cp().Ellipsoidal = c.geographic ? kFlagOn : kFlagOff;
        double y1 = 600000, x1 = 120000, y2 = 602400, x2 = 123200;  // metres (radians * 1e-4 when geographic)
        if (c.geographic) {
            y1 = 0.1298 * 1e-4; x1 = 0.8200 * 1e-4; y2 = 0.13 * 1e-4; x2 = 0.8203 * 1e-4;
        }
        const int a = point("A", y1, x1, 650.0);
        const int b = point("B", y2, x2, 650.0);
        points_.MeanRadius = kSwissMeanRadius;
        const double R = kSwissMeanRadius * 1e-4;
        const double D = 4000.0;
        set("DS", a);
        const int i = row(b, D, false);
        run();
        double p = 0.0;
        if (std::string(c.code) == "CH" && !c.geographic) {
            const double X1 = x1 - 200000.0, X2 = x2 - 200000.0;
            p = (X1 * X1 + X1 * X2 + X2 * X2) / (6.0 * R * R);
        }
        double bearing = 0, length = 0;
        CALCDISAZ(y1 * 1e4, x1 * 1e4, y2 * 1e4, x2 * 1e4, 0.0, bearing, length, cp().EllipsoidA, cp().EllipsoidE2,
                  c.geographic ? -1 : 0);
        const double alpha = bearing / 1e5 / kGonPerRad;
        const double Ra = R / (1.0 + 0.001563 * std::cos(2.0 * alpha));
        const double expected = D * (Ra / (Ra + 650.0) + D * D / (24.0 * Ra * Ra) + p);
        EXPECT_NEAR(reduced(i), expected, 0.00006 + 1.2e-7 * D);
        if (p > 0.0) {
            EXPECT_GT(p * D, 0.001);  // the term matters at this size
        }
    }
}

// Reduction to the ellipsoid: the undulation enters every height, the
// deflection the elevation angles (from the station minus, from the target
// plus xi cos a + eta sin a).
TEST_F(DistanceReductionTest, TheEllipsoidAddsUndulationsAndDeflections) {
    cp().CoordSystem = "LOC";
    cp().DeflectionMode = 1;
    points_.MeanRadius = kSwissMeanRadius;
    const double R = kSwissMeanRadius * 1e-4;
    // A line due east (cos a = 0, sin a = 1) with angles both ways on a
    // sphere; the angles read the deflection of their theodolite.
    const double length = 2000.0, theta = length / R, Hs = 600.0, Ht = 700.0;
    const int s = point("S", 0.0, 0.0, Hs);
    const int t = point("T", length, 0.0, Ht);
    const float etaS = 40.0f, etaT = -25.0f;  // cc
    points_.eta[static_cast<std::size_t>(s)] = etaS;
    points_.eta[static_cast<std::size_t>(t)] = etaT;
    const float ih = 1.5f, sh = 1.5f;
    const double r1 = R + Hs + ih, r2 = R + Ht + sh;
    const double D = std::sqrt(r1 * r1 + r2 * r2 - 2.0 * r1 * r2 * std::cos(theta));
    set("DS", s);
    const int i = row(t, D, false, ih, sh);
    set("HW", s);
    row(t, elevation(r1, r2, theta, 0.13) * kGonPerRad + etaS * 1e-4, true, ih, sh);
    set("HW", t);
    row(s, elevation(r2, r1, theta, 0.13) * kGonPerRad - etaT * 1e-4, true, ih, sh);
    // A second line by the coordinates: undulations 48.2 and 47.1 m.
    const int u = point("U", 0.0, 3000.0, 650.0);
    const int v = point("V", 0.0, 4500.0, 655.0);
    points_.undulation[static_cast<std::size_t>(u)] = 48.2f;
    points_.undulation[static_cast<std::size_t>(v)] = 47.1f;
    set("DS", u);
    const int j = row(v, 1500.0, false, 1.6f, 1.6f);
    run();
    EXPECT_NEAR(reduced(i), length, 0.00006 + 1.2e-7 * length);
    EXPECT_NEAR(std::stod(targetAttribute(0, "hdiff")), Ht - Hs, 0.0001);
    const double dh = 655.0 - 650.0 + (47.1f - 48.2f);
    EXPECT_NEAR(std::stod(targetAttribute(1, "hdiff")), dh, 0.00001);
    // Hand computation: mean ellipsoidal height of the line and slope from
    // the coordinates; line due north (cos 2a = 1).
    const double hMean = (650.0 + 655.0) / 2.0 + 1.6 + (48.2 + 47.1) / 2.0;
    const double d = std::sqrt(1500.0 * 1500.0 - dh * dh);
    const double Ra = R / (1.0 + 0.001563);
    EXPECT_NEAR(reduced(j), d * (Ra / (Ra + hMean) + d * d / (24.0 * Ra * Ra)), 0.00006 + 1.2e-7 * d);
    EXPECT_NE(xml_.find("<distanceReduction mode=\"ELLIPSOID\">"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Listing and XML of typical rows.

TEST_F(DistanceReductionTest, RowsShowTheirAnglesTagsAndGroupsOnceUnderTheirStation) {
    cp().CoordSystem = "LOC";
    points_.MeanRadius = kSwissMeanRadius;
    const int A = point("A", 0.0, 0.0, 500.0);
    const int B = point("B", 1000.0, 0.0, 510.0);
    const int C = point("C", 0.0, 1000.0, 505.0);
    const int D = point("D", 700.0, 700.0, 490.0);
    set("DS", A, 'K', 1.55f);
    const int rB = row(B, 1000.05, false, 1.5f, 1.3f, 0.0f, 'G');
    const int rC = row(C, 1000.02, false, 1.5f, 1.3f, 90.0f);
    row(D, 989.96, false, 10.0f, 1.3f);
    set("DB", A, 'K', 1.55f);
    row(B, 999.90, false);
    set("HW", A);
    row(B, 0.6, true, 1.5f, 1.3f);
    set("HW", B);
    row(A, -0.7, true, 1.4f, 1.2f);
    set("HW", D);
    row(A, 0.9, true, 1.4f, 1.2f);  // not sought: the distance's ih is 10 m
    run();
    EXPECT_EQ(runState().messageCount, 0);
    // One station header for both sets of A, with its group letter.
    int headers = 0;
    for (const std::string& l : lines())
        if (l.rfind("  A  ", 0) == 0) {
            ++headers;
            EXPECT_EQ(l.substr(27, 12), "   K  1.5500");
        }
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(count("<station "), 1);
    EXPECT_NE(xml_.find(R"(<station name="A" type="" distgrp="K" ih="1.5500" fbuch="FB 7")"), std::string::npos);

    // B: both angles, the kontr and the second line with the reverse angle.
    const std::vector<std::string> all = lines();
    std::size_t at = 0;
    while (at < all.size() && all[at].rfind("  B  ", 0) != 0) ++at;
    ASSERT_LT(at + 1, all.size());
    const std::string& b = all[at];
    EXPECT_EQ(b.substr(27, 4), "   G");
    EXPECT_EQ(b.substr(31, 14), "  1.500  1.300");
    EXPECT_EQ(b.substr(59, 24), "  0.6000   1.500   1.300");
    EXPECT_NE(b.substr(95, 8), std::string(8, ' '));
    EXPECT_EQ(all[at + 1], std::string(59, ' ') + " -0.7000   1.400   1.200" + std::string(50, ' '));
    EXPECT_EQ(targetAttribute(0, "distgrp"), "G");
    EXPECT_NE(targetAttribute(0, "kontr"), "");
    EXPECT_NE(xml_.find(R"(<outgoing hw="0.60000" ih="1.50000" sh="1.30000"/>)"), std::string::npos);
    EXPECT_NE(xml_.find(R"(<incoming hw="-0.70000" ih="1.40000" sh="1.20000"/>)"), std::string::npos);
    // Hand check of B's height difference: the mean of both angles carried
    // to the distance's heights (the reverse sighting's theodolite and
    // signal lie 0.4 m above the distance's ends), curvature cancelling.
    const double kontr = std::stod(targetAttribute(0, "kontr"));
    const double dh = std::stod(targetAttribute(0, "hdiff"));
    EXPECT_NEAR(dh, 0.2 + (1000.05 * (std::sin(0.6 / kGonPerRad) + std::sin(0.7 / kGonPerRad)) - 0.4) / 2.0, 0.005);
    EXPECT_GT(std::abs(kontr), 0.0);

    // C: sigma 90, the tag of line 15 in the heights' place.
    const std::string c = rowsOf("C").at(0);
    EXPECT_EQ(c.substr(31, 14), "  sig=90      ");
    EXPECT_EQ(targetAttribute(1, "ih"), "sig=90");
    EXPECT_EQ(targetAttribute(1, "ph"), "sig=90");
    EXPECT_EQ(c.substr(59, 24) + c.substr(95, 8), std::string(32, ' '));  // no angle, no kontr
    EXPECT_NEAR(reduced(rC), std::sqrt(1000.02 * 1000.02 - 5.0 * 5.0) * (1.0 - 503.9 / 6378815.9), 0.002);

    // D: ih 10 m, the reverse angle is not sought; no angle at all.
    const std::string d = rowsOf("D").at(0);
    EXPECT_EQ(d.substr(59, 24) + d.substr(95, 8), std::string(32, ' '));
    EXPECT_EQ(count("<outgoing "), 1);
    EXPECT_EQ(count("<incoming "), 1);

    // The horizontal distance: tag, ed1mm 0, reduced to the target's level.
    const std::vector<std::string> bRows = rowsOf("B");
    ASSERT_EQ(bRows.size(), 2u);
    EXPECT_EQ(bRows[1].substr(31, 8), "  horiz.");
    EXPECT_EQ(bRows[1].substr(103, 7), "    0.0");
    EXPECT_EQ(targetAttribute(3, "ih"), "horiz.");
    EXPECT_EQ(targetAttribute(3, "ed1mm"), "0.0");
    EXPECT_EQ(targetAttribute(3, "hdiff"), "10.00000");
    EXPECT_NEAR(reduced(rB + 3), 999.90 * (1.0 - 510.0 / 6378815.9), 0.0002);
}

TEST_F(DistanceReductionTest, CardEightAndFailedAnglesFallBackToTheCoordinates) {
    struct Case {
        int mode;
        float angleIh;  // theodolite height of the forward angle
        int messages;
    };
    for (const Case k : {Case{1, 1.5f, 0}, Case{0, 1500.0f, 1}}) {
        SCOPED_TRACE(k.mode);
        TearDown();
        SetUp();
        cp().CoordSystem = "LOC";
        cp().DistReductionMode = k.mode;
        points_.MeanRadius = kSwissMeanRadius;
        const int A = point("A", 0.0, 0.0, 500.0);
        const int B = point("B", 1000.0, 0.0, 530.0);
        set("DS", A);
        const int i = row(B, 1000.45, false, 1.5f, 1.5f);
        set("HW", A);
        row(B, 1.9, true, k.angleIh, 1.5f);
        run();
        EXPECT_EQ(runState().messageCount, k.messages);
        EXPECT_EQ(count("<outgoing "), 0);
        EXPECT_EQ(rowsOf("B").at(0).substr(59, 24), std::string(24, ' '));
        EXPECT_EQ(targetAttribute(0, "hdiff"), "30.00000");
        // From the coordinates: 30 m over 1000.45 m, reduced from 515 m.
        const double d = std::sqrt(1000.45 * 1000.45 - 30.0 * 30.0);
        EXPECT_NEAR(reduced(i), d * (1.0 - 516.5 / 6378815.9), 0.0003);
    }
}

TEST_F(DistanceReductionTest, PageBreaksRepeatTheHeadingAndTheStation) {
    cp().CoordSystem = "LOC";
    points_.MeanRadius = kSwissMeanRadius;
    runState().linesPerPage = 14;
    for (int n = 1; n <= 3; ++n) {
        const int s = point("S" + std::to_string(n), 0.0, 1000.0 * n, 500.0);
        set("DS", s);
        for (int m = 1; m <= 5; ++m) row(point("T" + std::to_string(n) + std::to_string(m), 100.0 * m, 1000.0 * n, 500.0), 100.0 * m, false);
    }
    runState().pageNumber = 0;
    run();
    // Pages: the three header lines, then at most linesPerPage - 3 lines.
    const std::vector<std::string> all = lines();
    std::vector<int> pageLengths;
    int stationHeaders = 0;
    for (const std::string& l : all) {
        if (l.find("Network adjustment") != std::string::npos) pageLengths.push_back(0);
        ++pageLengths.back();
        if (l.rfind("  S", 0) == 0 && l.rfind("  Station", 0) != 0) ++stationHeaders;
    }
    ASSERT_EQ(runState().pageNumber, static_cast<int>(pageLengths.size()));
    EXPECT_GE(pageLengths.size(), 3u);
    for (int length : pageLengths) EXPECT_LE(length, 14);
    // Every page after the first repeats the heading and line 14.
    const std::string heading = listingTexts().line(13).trimmedStr();
    int headings = 0;
    for (const std::string& l : all)
        if (l.rfind(heading, 0) == 0) ++headings;
    EXPECT_EQ(headings, static_cast<int>(pageLengths.size()));
    // A station cut by the page gets its header again, and a new element.
    EXPECT_GT(stationHeaders, 3);
    EXPECT_EQ(count("<station "), stationHeaders);
    EXPECT_EQ(count("<target "), 15);
}

// ---------------------------------------------------------------------------
// Rows computed by hand: one line A -> B due north in "LOC" (cos 2a = 1,
// K = 0.001563), its elevation angles and the card-08 switch varied.

std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The textbook reduction of a horizontal distance d (m) at mean height h
// (m) on the sphere of the job's radius, with the ellipsoid's curvature
// constant along the line (cos 2a = 1 due north, -1 due east): height
// reduction to first order in u plus its square, chord to arc.
double textbookReduced(double d, double h, double cos2a = 1.0) {
    const double R = kSwissMeanRadius * 1e-4, K = 0.001563 * cos2a;
    const double u = h / R;
    return d * (1.0 - u + u * u - K * u + d * d * (0.5 + K) / (12.0 * R * R));
}

// The elevation angle b (gon) of a theodolite at height ihk over the
// ground sighting a signal at shk, carried over to the distance's
// instrument at ih and reflector at sh over a slope distance D (m), with
// refraction k: curvature and refraction added to the angle, then the
// small eccentric angle between both sightings. Returns the slope angle
// (rad) of the distance's line.
double carriedAngle(double b, double ihk, double shk, double ih, double sh, double D, double k) {
    const double R = kSwissMeanRadius * 1e-4;
    const double beta = b / kGonPerRad;
    const double corrected = beta + D * (1.0 - k) * std::cos(beta) / (2.0 * R);
    return corrected + std::asin(((ihk + sh) - (shk + ih)) * std::cos(corrected) / D);
}

struct AngleRow {
    bool fromTarget;  // a reverse sighting from B to A
    double gon;
    float ih, sh;
};

struct HandCase {
    const char* name;
    float ih;  // the distance's instrument height (sh is 1.3)
    int cardEight;
    std::vector<AngleRow> angles;
    bool forwardUsed, reverseUsed;
    int messages;  // 1106 raised
};

TEST_F(DistanceReductionTest, HandComputedRows) {
    const double k = 0.13, Ha = 500.0, Hb = 520.0, D = 1000.2;
    const float sh = 1.3f;
    const HandCase cases[] = {
        {"no angle", 1.5f, 0, {}, false, false, 0},
        {"forward", 1.5f, 0, {{false, 1.3, 1.62f, 1.80f}}, true, false, 0},
        {"reverse", 1.5f, 0, {{true, -1.32, 1.45f, 1.20f}}, false, true, 0},
        {"both", 1.5f, 0, {{false, 1.3, 1.62f, 1.80f}, {true, -1.32, 1.45f, 1.20f}}, true, true, 0},
        {"ih 10 m", 10.0f, 0, {{false, 1.3, 1.62f, 1.80f}, {true, -1.32, 1.45f, 1.20f}}, true, false, 0},
        {"card 08", 1.5f, 1, {{false, 1.3, 1.62f, 1.80f}, {true, -1.32, 1.45f, 1.20f}}, false, false, 0},
        {"forward fails", 1.5f, 0, {{false, 1.3, 1500.0f, 1.80f}, {true, -1.32, 1.45f, 1.20f}}, false, true, 1},
        {"reverse fails", 1.5f, 0, {{false, 1.3, 1.62f, 1.80f}, {true, -1.32, 1500.0f, 1.20f}}, true, false, 1},
        {"both fail", 1.5f, 0, {{false, 1.3, 1500.0f, 1.80f}, {true, -1.32, 1500.0f, 1.20f}}, false, false, 2},
    };
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.name);
        restartLocalJob();
        cp().DistReductionMode = c.cardEight;
        const int A = point("A", 0.0, 0.0, Ha);
        const int B = point("B", 0.0, 1000.0, Hb);
        set("DS", A);
        const int i = row(B, D, false, c.ih, sh);
        const AngleRow* fwd = nullptr;
        const AngleRow* rev = nullptr;
        for (const AngleRow& a : c.angles) {
            set("HW", a.fromTarget ? B : A);
            row(a.fromTarget ? A : B, a.gon, true, a.ih, a.sh);
            (a.fromTarget ? rev : fwd) = &a;
        }
        run();

        // Height difference and slope angle as the surveyor reduces them.
        double dhF = 0, betaF = 0, dhR = 0, betaR = 0;
        if (c.forwardUsed) {
            betaF = carriedAngle(fwd->gon, fwd->ih, fwd->sh, c.ih, sh, D, k);
            dhF = c.ih - sh + D * std::sin(betaF);
        }
        if (c.reverseUsed) {
            // From B the roles of instrument and reflector swap.
            const double b = carriedAngle(rev->gon, rev->ih, rev->sh, sh, c.ih, D, k);
            dhR = c.ih - sh - D * std::sin(b);
            betaR = -b;
        }
        double dh = 0, beta = 0;
        if (c.forwardUsed && c.reverseUsed) {
            dh = (dhF + dhR) / 2.0;
            beta = (betaF + betaR) / 2.0;
        } else if (c.forwardUsed) {
            dh = dhF;
            beta = betaF;
        } else if (c.reverseUsed) {
            dh = dhR;
            beta = betaR;
        } else {
            // From the coordinates: the reflector over the instrument.
            dh = Hb - Ha;
            const double dm = dh - c.ih + sh;
            const double R = kSwissMeanRadius * 1e-4;
            beta = std::asin(std::cos(std::sqrt(D * D - dm * dm) / (2.0 * R)) * dm / D);
        }
        const double d = D * std::cos(beta);
        const double h = (Ha + Hb) / 2.0 + (c.ih + sh) / 2.0;
        EXPECT_NEAR(reduced(i), textbookReduced(d, h), 1e-5 + 1.2e-7 * d);
        EXPECT_NEAR(std::stod(targetAttribute(0, "hdiff")), dh, 6e-6);
        const double dm = dh - c.ih + sh;
        const double ed1mm = 1000.0 * (std::sqrt(dm * dm + 0.002 * D - 1e-6) - std::abs(dm));
        EXPECT_EQ(targetAttribute(0, "ed1mm"), trimmed(fmt::writeRecord("(F8.1)", {ed1mm})));

        // The listing: angle columns, kontr, the reverse angle's line.
        const std::vector<std::string> all = lines();
        std::size_t at = 0;
        while (at < all.size() && all[at].rfind("  B  ", 0) != 0) ++at;
        ASSERT_LT(at, all.size());
        const std::string& line = all[at];
        const std::string forwardText =
            c.forwardUsed ? fmt::writeRecord("(F8.4,2F8.3)", {fwd->gon, fwd->ih, fwd->sh}) : std::string(24, ' ');
        EXPECT_EQ(line.substr(59, 24), forwardText);
        if (c.forwardUsed && c.reverseUsed) {
            EXPECT_EQ(line.substr(95, 8), fmt::writeRecord("(F8.1)", {(dhF - dhR) * 500.0}));
            EXPECT_EQ(targetAttribute(0, "kontr"), trimmed(line.substr(95, 8)));
        } else {
            EXPECT_EQ(line.substr(95, 8), std::string(8, ' '));
        }
        const bool secondLine = at + 1 < all.size() && all[at + 1].rfind(std::string(59, ' '), 0) == 0 &&
                                all[at + 1].substr(59, 24) != std::string(24, ' ');
        EXPECT_EQ(secondLine, c.reverseUsed);
        if (c.reverseUsed) {
            EXPECT_EQ(all[at + 1], std::string(59, ' ') +
                                       fmt::writeRecord("(F8.4,2F8.3)", {rev->gon, rev->ih, rev->sh}) +
                                       std::string(50, ' '));
        }
        EXPECT_EQ(count("<outgoing "), c.forwardUsed ? 1 : 0);
        EXPECT_EQ(count("<incoming "), c.reverseUsed ? 1 : 0);
        EXPECT_EQ(messages(), std::vector<int>(static_cast<std::size_t>(c.messages), 1106));
    }
}

// The forward angle of a distance: the first row of equal heights met
// scanning up from the distance, then down; else the last row met, which
// is the lowest row below the distance when there is one.
TEST_F(DistanceReductionTest, TheForwardAngleIsTheFirstOfEqualHeightsElseTheLastMet) {
    struct Sighting {
        double gon;
        float ih;  // the sighting's theodolite height (signal 1.3)
    };
    struct Case {
        const char* name;
        std::vector<Sighting> before, after;  // HW rows of A -> B before and after the distance
        double expected;                      // gon of the row taken
    };
    const Case cases[] = {
        {"others above only: the highest above", {}, {{1.01, 1.6f}, {1.02, 1.7f}, {1.03, 1.8f}}, 1.03},
        {"others below only: the lowest below", {{1.01, 1.6f}, {1.02, 1.7f}, {1.03, 1.8f}}, {}, 1.01},
        {"others both sides: the lowest below", {{1.01, 1.6f}, {1.02, 1.7f}}, {{1.03, 1.8f}, {1.04, 1.9f}}, 1.01},
        {"equal below beats others above", {{1.01, 1.6f}, {1.02, 1.5f}}, {{1.03, 1.8f}}, 1.02},
        {"equal both sides: the first above", {{1.01, 1.5f}}, {{1.03, 1.6f}, {1.04, 1.5f}, {1.05, 1.5f}}, 1.04},
        {"equal below only: the highest below", {{1.01, 1.5f}, {1.02, 1.5f}, {1.03, 1.6f}}, {}, 1.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartLocalJob();
        const int A = point("A", 0.0, 0.0, 500.0);
        const int B = point("B", 0.0, 1000.0, 520.0);
        for (const Sighting& g : c.before) {
            set("HW", A);
            row(B, g.gon, true, g.ih, 1.3f);
        }
        set("DS", A);
        row(B, 1000.2, false, 1.5f, 1.3f);
        for (const Sighting& g : c.after) {
            set("HW", A);
            row(B, g.gon, true, g.ih, 1.3f);
        }
        run();
        EXPECT_EQ(count("<outgoing "), 1);
        EXPECT_NE(xml_.find("<outgoing hw=\"" + fmt::writeRecord("(F13.5)", {c.expected}).substr(6) + "\""),
                  std::string::npos);
        EXPECT_EQ(rowsOf("B").at(0).substr(59, 8), fmt::writeRecord("(F8.4)", {c.expected}));
    }
}

// The page rules on their own: a new station needs 4 lines left on the
// page, a row of the same station 1.
TEST_F(DistanceReductionTest, ANewStationNeedsFourLinesLeftARowOne) {
    struct Case {
        int firstRows;                          // rows of station S1
        std::vector<std::vector<std::string>> pages;  // row targets per page
        std::vector<std::vector<std::string>> headers;  // station headers per page
    };
    // Page length 20: the heading leaves the count at 7, S1's header at 10.
    const Case cases[] = {
        // 6 rows bring the count to 16 = 20 - 4: S2 starts a new page; there
        // its header leaves 8, rows go up to 19 = 20 - 1, the 12th breaks.
        {6,
         {{"T11", "T12", "T13", "T14", "T15", "T16"},
          {"T21", "T22", "T23", "T24", "T25", "T26", "T27", "T28", "T29", "T2A", "T2B"},
          {"T2C"}},
         {{"S1"}, {"S2"}, {"S2"}}},
        // 5 rows leave 15: S2's header still fits, its first row ends at 19.
        {5,
         {{"T11", "T12", "T13", "T14", "T15", "T21"},
          {"T22", "T23", "T24", "T25", "T26", "T27", "T28", "T29", "T2A", "T2B", "T2C"}},
         {{"S1", "S2"}, {"S2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstRows);
        restartLocalJob();
        runState().linesPerPage = 20;
        const char digits[] = "123456789ABC";
        const int s1 = point("S1", 0.0, 0.0, 500.0);
        set("DS", s1);
        for (int m = 0; m < c.firstRows; ++m)
            row(point(std::string("T1") + digits[m], 100.0 * (m + 1), 0.0, 500.0), 100.0 * (m + 1), false);
        const int s2 = point("S2", 0.0, 5000.0, 500.0);
        set("DS", s2);
        for (int m = 0; m < 12; ++m)
            row(point(std::string("T2") + digits[m], 100.0 * (m + 1), 5000.0, 500.0), 100.0 * (m + 1), false);
        run();
        std::vector<std::vector<std::string>> pages, headers;
        for (const std::string& l : lines()) {
            if (l.find("Network adjustment") != std::string::npos) {
                pages.emplace_back();
                headers.emplace_back();
            }
            ASSERT_FALSE(pages.empty());
            if (l.size() == 133 && l.rfind("  T", 0) == 0 && l[3] >= '1' && l[3] <= '2') pages.back().push_back(l.substr(2, 3));
            if (l.rfind("  S", 0) == 0 && l.size() < 133) headers.back().push_back(l.substr(2, 2));
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(headers, c.headers);
        std::size_t stationHeaders = 0;
        for (const auto& page : c.headers) stationHeaders += page.size();
        EXPECT_EQ(count("<station "), static_cast<int>(stationHeaders));
    }
}

// ---------------------------------------------------------------------------
// Edge tables for the sanitizer build: rows far beyond 10000 and 65535,
// zero distances, heights of exactly 0, a job without elevation angles.

TEST_F(DistanceReductionTest, PointRowsBeyondTheFourDigitKeysKeepTheirLines) {
    points_.setJobDefaults(70010);
    localJob();
    // Rows chosen so that station x 10000 + target, or 16-bit halves,
    // would pair different lines: 2 -> 10003 against 3 -> 3, and 65538 ->
    // 2 against 2 -> 65538.
    const auto at = [&](int r, const std::string& name, double y, double x, double H) {
        return pointAt(r, name, y, x, H);
    };
    const int p2 = at(2, "P2", 0.0, 0.0, 500.0);
    const int p3 = at(3, "P3", 0.0, 2000.0, 500.0);
    const int p10003 = at(10003, "P10003", 0.0, 1000.0, 520.0);
    const int p65538 = at(65538, "P65538", 1000.0, 0.0, 480.0);
    const int p70000 = at(70000, "P70000", 1000.0, 1000.0, 510.0);
    set("DS", p2);
    const int i1 = row(p10003, 1000.2, false, 1.5f, 1.3f);
    const int i2 = row(p65538, 1000.2, false, 1.5f, 1.3f);
    set("DS", p65538);
    const int i3 = row(p70000, 1000.05, false, 1.5f, 1.3f);
    set("HW", p3);
    row(p3, 1.9, true, 1.5f, 1.3f);  // a collision partner of 2 -> 10003
    set("HW", p2);
    row(p65538, -1.27, true, 1.5f, 1.3f);
    set("HW", p70000);
    row(p65538, -1.91, true, 1.5f, 1.3f);  // the reverse of 65538 -> 70000
    run();
    // 2 -> 10003 has no angle: from the coordinates, 20 m up.
    EXPECT_EQ(targetAttribute(0, "hdiff"), "20.00000");
    EXPECT_NE(xml_.find(R"(<target name="P65538" type="" distobs="1000.20000" distgrp="3" ih="1.50000" ph="1.30000")"),
              std::string::npos);
    EXPECT_EQ(count("<outgoing "), 1);
    EXPECT_EQ(count("<incoming "), 1);
    EXPECT_NE(xml_.find(R"(<outgoing hw="-1.27000")"), std::string::npos);
    EXPECT_NE(xml_.find(R"(<incoming hw="-1.91000")"), std::string::npos);
    for (const int i : {i1, i2, i3}) EXPECT_GT(reduced(i), 999.0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(DistanceReductionTest, ZeroDistancesAndZeroHeightsRaiseTheirMessages) {
    localJob();
    const int A = point("A", 0.0, 0.0, 500.0);
    const int B = point("B", 0.0, 1000.0, 520.0);
    const int Z = point("Z", 1000.0, 0.0, 0.0);  // height exactly 0
    set("DS", A);
    const int zeroWithAngle = row(B, 0.0, false, 1.5f, 1.3f);
    const int zeroFlat = row(A, 0.0, false, 1.5f, 1.5f);  // no height difference at all
    const int toZ = row(Z, 1118.5, false, 1.5f, 1.3f);
    set("DB", Z);
    const int fromZ = row(B, 1414.2, false, 1.5f, 1.3f);
    set("HW", A);
    row(B, 1.3, true, 1.5f, 1.3f);
    run();
    // The zero distance with an angle: 1106 for the angle, again on the
    // coordinate path; the flat one: 1106 on the coordinate path (no room
    // for any height difference). Each height 0: 1008 with its row.
    EXPECT_EQ(messages(), (std::vector<int>{1106, 1106, 1106, 1008, 1008}));
    EXPECT_EQ(reduced(zeroWithAngle), 0.0);
    EXPECT_EQ(reduced(zeroFlat), 0.0);
    EXPECT_EQ(targetAttribute(1, "ed1mm"), "0.0");  // radicand -1e-6: no NaN
    EXPECT_EQ(listing_.find("NaN"), std::string::npos);
    EXPECT_EQ(xml_.find("NaN"), std::string::npos);
    EXPECT_EQ(listing_.find("*******"), std::string::npos);
    // The zero heights enter as they are: Z's sea-level reduction uses 0 m.
    EXPECT_EQ(targetAttribute(2, "hdiff"), "-500.00000");
    // Due east; the reflector 500.2 m below the instrument.
    const double d = std::sqrt(1118.5 * 1118.5 - 500.2 * 500.2);
    EXPECT_NEAR(reduced(toZ), textbookReduced(d, 250.0 + 1.4, -1.0), 1e-5 + 1.2e-7 * d);
    EXPECT_NEAR(reduced(fromZ), 1414.2 * (1.0 - 521.3 / (kSwissMeanRadius * 1e-4)), 0.0002);
}

// A line from a point to itself finds its one elevation angle both ways:
// it counts once, as the forward angle, with no kontr and no second line.
TEST_F(DistanceReductionTest, OneAngleRowIsNeverBothAngles) {
    localJob();
    const int A = point("A", 0.0, 0.0, 500.0);
    set("DS", A);
    const int i = row(A, 5.0, false, 1.5f, 1.3f);
    set("HW", A);
    row(A, 2.5, true, 1.5f, 1.3f);
    run();
    EXPECT_EQ(count("<outgoing "), 1);
    EXPECT_EQ(count("<incoming "), 0);
    EXPECT_EQ(targetAttribute(0, "kontr"), "");
    const std::vector<std::string> rows = rowsOf("A");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].substr(95, 8), std::string(8, ' '));
    const double beta = carriedAngle(2.5, 1.5, 1.3, 1.5, 1.3, 5.0, 0.13);
    EXPECT_NEAR(std::stod(targetAttribute(0, "hdiff")), 0.2 + 5.0 * std::sin(beta), 6e-6);
    EXPECT_NEAR(reduced(i), textbookReduced(5.0 * std::cos(beta), 501.4), 1e-5);
}

TEST_F(DistanceReductionTest, AJobWithoutElevationAnglesTakesTheCoordinates) {
    localJob();
    std::vector<int> rows;
    std::vector<double> heights;
    const int s = point("S", 0.0, 0.0, 400.0);
    set("DS", s);
    for (int m = 1; m <= 30; ++m) {
        const double H = 400.0 + 3.0 * m;
        heights.push_back(H);
        rows.push_back(row(point("T" + std::to_string(m), 50.0 * m, 0.0, H), std::hypot(50.0 * m, H - 400.0), false,
                           1.5f, 1.5f));
    }
    run();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(count("<outgoing "), 0);
    for (std::size_t q = 0; q < rows.size(); ++q) {
        const double D = std::hypot(50.0 * (q + 1), heights[q] - 400.0);
        const double dm = heights[q] - 400.0;
        const double R = kSwissMeanRadius * 1e-4;
        const double d = D * std::cos(std::asin(std::cos(std::sqrt(D * D - dm * dm) / (2.0 * R)) * dm / D));
        // The line runs east: cos 2a = -1.
        EXPECT_NEAR(reduced(rows[q]), textbookReduced(d, (400.0 + heights[q]) / 2.0 + 1.5, -1.0), 1e-5 + 1.2e-7 * d)
            << q;
    }
}

// ---------------------------------------------------------------------------
// The elevation-angle index against the plain scans on random tables.

int plainForward(const StationTable& st, const ObservationTable& ob, int sets, int s, int t, float ih, float sh,
                 int row, int rows) {
    std::vector<int> stationOf(static_cast<std::size_t>(rows) + 1, 0);
    for (int j = 1; j <= sets; ++j)
        for (int k = st.rangeEnd[static_cast<std::size_t>(j) - 1] + 1; k <= st.rangeEnd[static_cast<std::size_t>(j)]; ++k)
            stationOf[static_cast<std::size_t>(k)] = st.typeCode[static_cast<std::size_t>(j)] == "HW" ? st.stationPoint[static_cast<std::size_t>(j)] : 0;
    auto candidate = [&](int k) {
        const auto q = static_cast<std::size_t>(k);
        return stationOf[q] == s && ob.target[q] == t && ob.accuracy[q] >= 0.0f && ob.group[q] != 2;
    };
    int last = 0;
    auto visit = [&](int k) {
        if (!candidate(k)) return false;
        const auto q = static_cast<std::size_t>(k);
        if (ob.auxiliary1[q] == ih && ob.auxiliary2[q] == sh) return true;
        last = k;
        return false;
    };
    for (int k = row + 1; k <= rows; ++k)
        if (visit(k)) return k;
    for (int k = row - 1; k >= 1; --k)
        if (visit(k)) return k;
    return last;
}

int plainFirst(const StationTable& st, const ObservationTable& ob, int sets, int s, int t, int rows) {
    for (int j = 1; j <= sets; ++j) {
        const auto sj = static_cast<std::size_t>(j);
        if (st.typeCode[sj] != "HW" || st.stationPoint[sj] != s) continue;
        for (int k = st.rangeEnd[sj - 1] + 1; k <= st.rangeEnd[sj] && k <= rows; ++k) {
            const auto q = static_cast<std::size_t>(k);
            if (ob.target[q] == t && ob.accuracy[q] >= 0.0f && ob.group[q] != 2) return k;
        }
    }
    return 0;
}

TEST(ElevationAngleIndex, FindsTheRowsOfThePlainScans) {
    std::mt19937 random(20261227);
    for (int round = 0; round < 20; ++round) {
        StationTable st;
        st.allocate(400);
        ObservationTable ob;
        ob.allocate(3000);
        int rows = 0, sets = 0;
        const float heights[] = {0.0f, 1.5f, 1.6f};
        while (sets < 300) {
            ++sets;
            const auto j = static_cast<std::size_t>(sets);
            st.typeCode[j] = random() % 3 == 0 ? "DS" : "HW";
            st.stationPoint[j] = 1 + static_cast<int>(random() % 4);
            const int n = 1 + static_cast<int>(random() % 5);
            for (int m = 0; m < n; ++m) {
                const auto q = static_cast<std::size_t>(++rows);
                ob.target[q] = 1 + static_cast<int>(random() % 4);
                ob.accuracy[q] = random() % 6 == 0 ? -1.0f : 0.0f;
                ob.group[q] = random() % 5 == 0 ? 2 : 3;
                ob.auxiliary1[q] = heights[random() % 3];
                ob.auxiliary2[q] = heights[random() % 3];
            }
            st.rangeEnd[j] = rows;
        }
        const ElevationAngleIndex index(st, ob, sets);
        for (int j = 1; j <= sets; ++j) {
            const auto sj = static_cast<std::size_t>(j);
            if (st.typeCode[sj] != "DS") continue;
            for (int i = st.rangeEnd[sj - 1] + 1; i <= st.rangeEnd[sj]; ++i) {
                const auto q = static_cast<std::size_t>(i);
                const int s = st.stationPoint[sj], t = ob.target[q];
                ASSERT_EQ(index.forward(s, t, ob.auxiliary1[q], ob.auxiliary2[q], i),
                          plainForward(st, ob, sets, s, t, ob.auxiliary1[q], ob.auxiliary2[q], i, rows))
                    << round << " row " << i;
                // The reverse: the first candidate from row 1.
                ASSERT_EQ(index.first(t, s), plainFirst(st, ob, sets, t, s, rows)) << round << " row " << i;
            }
        }
    }
}

}  // namespace
}  // namespace zelo
