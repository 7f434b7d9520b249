#include "geodesy/line_geometry.h"

#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/LambertConformalConic.hpp>
#include <GeographicLib/LocalCartesian.hpp>
#include <GeographicLib/TransverseMercator.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "geodesy/angles.h"
#include "geodesy/coordinate_systems.h"
#include "geodesy/projections.h"
#include "common/listing_texts.h"
#include "common/run_state.h"
#include "test_support.h"

namespace zelo {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRadPerDeg = kPi / 180.0;
constexpr double kUnitsPerDegree = 40000000.0 / 360.0;  // 1e-5 gon

// Difference of two bearings in 1e-5 gon, across the zero direction.
double bearingDifference(double b1, double b2) { return std::remainder(b1 - b2, 40000000.0); }

class LineGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        projectionParams().reset();
        runState().reset();
        listingTexts().reset();
    }
};

TEST_F(LineGeometry, PlaneBearingsInAllFourQuadrants) {
    struct Case {
        double dy, dx;
    };
    // East, then clockwise through every quadrant; lengths of a few metres to
    // tens of kilometres (0.1 mm).
    const Case cases[] = {{1000, 0},        {70000, 70000},   {1e6, 1},        {5e5, -2e5},
                          {3, -40000},      {-3, -40000},     {-123456, -654321}, {-1000, 0},
                          {-8e8, 1e8},      {-50, 200000},    {12.5, 0.02},    {250000, 1e7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dy << " " << c.dx);
        const double y1 = 6012345.6, x1 = 2098765.4;
        double bearing = 0, distance = 0;
        CALCDISAZ(y1, x1, y1 + c.dy, x1 + c.dx, 0.0, bearing, distance, 0.0, 0.0, 0);
        // Independent: the bearing of atan2, clockwise from north. The
        // rounded radian factor 6366197.724 shifts the bearing by up to
        // 0.0005 units (5e-9 gon) against the exact 20000000/pi.
        double expected = 20000000.0 / kPi * std::atan2(c.dy, c.dx);
        if (expected < 0) expected += 40000000.0;
        EXPECT_NEAR(bearing, expected, 1e-3);
        EXPECT_GE(bearing, 0.0);
        EXPECT_LT(bearing, 40000000.0);
        EXPECT_NEAR(distance, std::hypot(c.dy, c.dx), 1e-9 * std::hypot(c.dy, c.dx));
    }
}

TEST_F(LineGeometry, PlaneLinesDueNorthSouthEastWest) {
    double bearing = 0, distance = 0;
    CALCDISAZ(0, 0, 1000, 0, 0, bearing, distance, 0, 0, 0);
    EXPECT_DOUBLE_EQ(bearing, 10000000.0);
    CALCDISAZ(0, 0, -1000, 0, 0, bearing, distance, 0, 0, 0);
    EXPECT_DOUBLE_EQ(bearing, 30000000.0);
    // North and south count as a hair east: 0.01 units over 1000.
    CALCDISAZ(0, 0, 0, 1000, 0, bearing, distance, 0, 0, 0);
    EXPECT_NEAR(bearing, 63.66, 0.01);
    EXPECT_DOUBLE_EQ(distance, 1000.0);
    CALCDISAZ(0, 0, 0, -1000, 0, bearing, distance, 0, 0, 0);
    EXPECT_NEAR(bearing, 20000000.0 - 63.66, 0.01);
    // A hair west of north still gets a bearing just above 0.
    CALCDISAZ(0, 0, -0.005, 1000, 0, bearing, distance, 0, 0, 0);
    EXPECT_GT(bearing, 0.0);
    EXPECT_LT(bearing, 100.0);
    // A zero-length line.
    CALCDISAZ(5, 5, 5, 5, 0, bearing, distance, 0, 0, 0);
    EXPECT_DOUBLE_EQ(bearing, 10000000.0);
    EXPECT_DOUBLE_EQ(distance, 0.0);
    // Just west of north by more than 0.01 but within half a unit of 0: the
    // bearing stays a small negative number.
    CALCDISAZ(0, 0, -0.02, 1e7, 0, bearing, distance, 0, 0, 0);
    EXPECT_LT(bearing, 0.0);
    EXPECT_GT(bearing, -0.5);
    EXPECT_EQ(runState().messageCount, 0);
}

struct Ellipsoid {
    const char* name;
    double a, e2;  // a in metres
};
const Ellipsoid kEllipsoids[] = {{"GRS80", 6378137.0, 0.006694380023},
                                 {"Bessel", 6377397.155, 0.006674372231}};

// Length and azimuth of a line on the ellipsoid against GeographicLib's
// geodesic, over survey distances up to 50 km in every direction.
TEST_F(LineGeometry, EllipsoidalLinesAgreeWithTheGeodesic) {
    double worstDistance = 0, worstAzimuth = 0;
    for (const Ellipsoid& el : kEllipsoids) {
        const double f = 1.0 - std::sqrt(1.0 - el.e2);
        const GeographicLib::Geodesic geodesic(el.a, f);
        for (double lat1 : {-62.5, -10.0, 0.5, 30.0, 46.95, 65.0}) {
            for (double azi : {0.0, 10.0, 45.0, 89.0, 90.0, 135.0, 180.0, 225.0, 270.0, 300.0, 359.0}) {
                for (double s : {100.0, 2000.0, 20000.0, 50000.0}) {
                    SCOPED_TRACE(testing::Message() << el.name << " " << lat1 << " " << azi << " " << s);
                    const double lon1 = 7.25;
                    double lat2 = 0, lon2 = 0, azi2 = 0;
                    geodesic.Direct(lat1, lon1, azi, s, lat2, lon2, azi2);
                    double bearing = 0, distance = 0;
                    CALCDISAZ(lon1 * kRadPerDeg, lat1 * kRadPerDeg, lon2 * kRadPerDeg,
                              lat2 * kRadPerDeg, 0.0, bearing, distance, el.a * 1e4, el.e2, -1);
                    const double dd = distance - s * 1e4;  // 0.1 mm
                    const double da = bearingDifference(bearing, azi * kUnitsPerDegree);
                    // 0.1 mm in length; 0.01 units of 1e-5 gon (0.008 mm at 50 km).
                    EXPECT_NEAR(dd, 0.0, 1.0);
                    EXPECT_NEAR(da, 0.0, 0.01);
                    EXPECT_GE(bearing, 0.0);
                    EXPECT_LT(bearing, 40000000.0);
                    worstDistance = std::max(worstDistance, std::fabs(dd));
                    worstAzimuth = std::max(worstAzimuth, std::fabs(da));
                }
            }
        }
    }
    EXPECT_EQ(runState().messageCount, 0);
    std::cout << "  geodesic: largest length difference " << worstDistance * 1e-4 * 1e3
              << " mm, largest azimuth difference " << worstAzimuth << " units of 1e-5 gon\n";
}

TEST_F(LineGeometry, EllipsoidalLineAlongAMeridian) {
    double bearing = 1, distance = 0;
    CALCDISAZ(0.1, 0.8, 0.1, 0.801, 0.0, bearing, distance, 63781370000.0, 0.006694380023, -1);
    EXPECT_EQ(bearing, 0.0);
    CALCDISAZ(0.1, 0.801, 0.1, 0.8, 0.0, bearing, distance, 63781370000.0, 0.006694380023, -1);
    EXPECT_NEAR(bearing, 20000000.0, 2e-3);  // pi times the rounded radian factor
    EXPECT_EQ(runState().messageCount, 0);
}

// The height of the target turns the normal section: the change of the
// azimuth matches the direction to the raised point in the local horizon of
// the first point.
TEST_F(LineGeometry, HeightOfTheTargetTurnsTheAzimuth) {
    const Ellipsoid& el = kEllipsoids[0];
    const double f = 1.0 - std::sqrt(1.0 - el.e2);
    const GeographicLib::Geodesic geodesic(el.a, f);
    for (double azi : {30.0, 45.0, 120.0, 200.0, 315.0}) {
        SCOPED_TRACE(azi);
        const double lat1 = 47.0, lon1 = 8.0, s = 20000.0, h = 2500.0;
        double lat2 = 0, lon2 = 0, azi2 = 0;
        geodesic.Direct(lat1, lon1, azi, s, lat2, lon2, azi2);
        double b0 = 0, bh = 0, d0 = 0, dh = 0;
        CALCDISAZ(lon1 * kRadPerDeg, lat1 * kRadPerDeg, lon2 * kRadPerDeg, lat2 * kRadPerDeg, 0.0,
                  b0, d0, el.a * 1e4, el.e2, -1);
        CALCDISAZ(lon1 * kRadPerDeg, lat1 * kRadPerDeg, lon2 * kRadPerDeg, lat2 * kRadPerDeg,
                  h * 1e4, bh, dh, el.a * 1e4, el.e2, -1);
        const GeographicLib::LocalCartesian horizon(lat1, lon1, 0.0, GeographicLib::Geocentric(el.a, f));
        double xe0 = 0, yn0 = 0, zu0 = 0, xeh = 0, ynh = 0, zuh = 0;
        horizon.Forward(lat2, lon2, 0.0, xe0, yn0, zu0);
        horizon.Forward(lat2, lon2, h, xeh, ynh, zuh);
        const double expected = (std::atan2(xeh, ynh) - std::atan2(xe0, yn0)) * kLineRho;
        EXPECT_GT(std::fabs(expected), 0.5);  // the effect is visible at this height
        EXPECT_NEAR(bearingDifference(bh, b0), expected, 1e-3);
        EXPECT_NEAR(dh, d0, 1e-4);  // the length is that of the surface points
    }
}

TEST_F(LineGeometry, LongEastWestLineRaisesItsMessage) {
    const Ellipsoid& el = kEllipsoids[0];
    const double f = 1.0 - std::sqrt(1.0 - el.e2);
    const GeographicLib::Geodesic geodesic(el.a, f);
    const double lat1 = 60.0, lon1 = 5.0;
    double lat2 = 0, lon2 = 0, azi2 = 0;
    geodesic.Direct(lat1, lon1, 90.0, 600000.0, lat2, lon2, azi2);
    double bearing = 0, distance = 0;
    runState().currentCard = 99;
    CALCDISAZ(lon1 * kRadPerDeg, lat1 * kRadPerDeg, lon2 * kRadPerDeg, lat2 * kRadPerDeg, 0.0,
              bearing, distance, el.a * 1e4, el.e2, -1);
    EXPECT_EQ(runState().messageCount, 1);
    // The forward and reverse directions miss opposite by about the meridian
    // convergence, in tenths of a radian.
    const long expected = std::lround(10.0 * std::fabs(azi2 - 90.0) * kRadPerDeg);
    EXPECT_EQ(expected, 2);
    EXPECT_EQ(runState().currentCard, expected);
    EXPECT_GT(distance, 0.0);  // the results are still returned
}

struct ReductionCase {
    const char* code;
    double x1, y1, x2, y2;  // metres
};

// Direction reduction and scale of grid lines against GeographicLib: the
// exact inverse projection, the geodesic and the convergence.
TEST_F(LineGeometry, LineReductionAgreesWithGeographicLib) {
    const ReductionCase cases[] = {
        {"D3", 5540000, 3500000, 5560000, 3500000},  // along the central meridian
        {"D3", 5540000, 3600000, 5552000, 3615000},
        {"D3", 5800000, 3700000, 5790000, 3680000},
        {"D4", 5900000, 4300000, 5905000, 4330000},
        {"UTM32", 5200000, 650000, 5180000, 640000},
        {"UTM32", 5200000, 380000, 5215000, 395000},
        {"UTM32S", 6500000, 700000, 6510000, 690000},
        {"HR6", 5000000, 6600000, 5010000, 6610000},
        {"RGF93", 6600000, 700000, 6610000, 720000},
        {"RGF93", 6200000, 1050000, 6190000, 1040000},
        {"CC46", 5200000, 1700000, 5230000, 1690000},
        {"F2", 220000, 450000, 232000, 441000},
        {"F4", 190000, 240000, 180000, 250000},
    };
    double worstReduction = 0, worstScale = 0;
    for (const ReductionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.x1 << " " << c.y1);
        Text<10> code(c.code);
        double n = 0, w = 0, s = 0, e = 0;
        int type = 0;
        SETKOOSYS(code, n, w, s, e, type);
        const ProjectionParams p = projectionParams();
        const double a = p.a * 1e-4;
        const double f = 1.0 - std::sqrt(1.0 - p.e2);
        double lat1 = 0, lon1 = 0, gamma1 = 0, lat2 = 0, lon2 = 0, gamma2 = 0, k = 0;
        if (type == kTransverseMercator) {
            const GeographicLib::TransverseMercator tm(a, f, p.scaleFactor);
            tm.Reverse(p.centralMeridian, c.y1 - p.falseOrigin2, c.x1 - p.falseOrigin1, lat1, lon1,
                       gamma1, k);
            tm.Reverse(p.centralMeridian, c.y2 - p.falseOrigin2, c.x2 - p.falseOrigin1, lat2, lon2,
                       gamma2, k);
        } else {
            double phi0 = 0, phi1 = 0, phi2 = 0, cm = 0;
            DMSTODEG(p.latitudeOfOrigin, phi0);
            DMSTODEG(p.standardParallel1, phi1);
            DMSTODEG(p.standardParallel2, phi2);
            DMSTODEG(p.centralMeridian, cm);
            const bool oneParallel = type == kLambertOneParallel;
            const GeographicLib::LambertConformalConic lcc =
                oneParallel ? GeographicLib::LambertConformalConic(a, f, phi0, p.scaleFactor)
                            : GeographicLib::LambertConformalConic(a, f, phi1, phi2, 1.0);
            const double falseEasting = oneParallel ? p.falseOrigin1 : p.falseOrigin2;
            const double falseNorthing = oneParallel ? p.falseOrigin2 : p.falseOrigin1;
            double x0 = 0, y0 = 0, g0 = 0;
            lcc.Forward(cm, phi0, cm, x0, y0, g0, k);
            lcc.Reverse(cm, c.y1 - falseEasting, c.x1 - falseNorthing + y0, lat1, lon1, gamma1, k);
            lcc.Reverse(cm, c.y2 - falseEasting, c.x2 - falseNorthing + y0, lat2, lon2, gamma2, k);
        }
        double s12 = 0, azi1 = 0, azi2 = 0;
        GeographicLib::Geodesic(a, f).Inverse(lat1, lon1, lat2, lon2, s12, azi1, azi2);
        const double gridBearing = std::atan2(c.y2 - c.y1, c.x2 - c.x1) / kRadPerDeg;
        const double expectedReduction =
            std::remainder(gridBearing + gamma1 - azi1, 360.0) * 400.0 / 360.0;  // gon
        const double gridLength = std::hypot(c.y2 - c.y1, c.x2 - c.x1);
        const double expectedScale = (gridLength - s12) / s12;

        double x2 = c.x2 * 1e4, y2 = c.y2 * 1e4, reduction = 0;
        float scale = 0;
        int mode = 0;
        REDLINPRJ(c.x1 * 1e4, c.y1 * 1e4, x2, y2, 0.0, mode, reduction, code, scale);
        EXPECT_EQ(mode, -1);
        EXPECT_DOUBLE_EQ(x2, c.x2);  // metres until the caller scales back
        EXPECT_DOUBLE_EQ(y2, c.y2);
        // 2e-6 gon is 0.6 mm across at 20 km: the grid-to-geographic
        // tolerance of 0.2 mm at both ends.
        EXPECT_NEAR(reduction, expectedReduction, 2e-6);
        EXPECT_NEAR(scale, expectedScale, 5e-8);
        worstReduction = std::max(worstReduction, std::fabs(reduction - expectedReduction));
        worstScale = std::max(worstScale, std::fabs(scale - expectedScale));
    }
    EXPECT_EQ(runState().messageCount, 0);
    std::cout << "  line reduction: largest difference " << worstReduction << " gon, scale "
              << worstScale << "\n";
}

TEST_F(LineGeometry, LineAlongTheCentralMeridianNeedsNoReduction) {
    Text<10> code("D3");
    double x2 = 56000000000.0, y2 = 35000000000.0, reduction = 1;
    float scale = 0;
    int mode = 0;
    REDLINPRJ(55000000000.0, 35000000000.0, x2, y2, 0.0, mode, reduction, code, scale);
    EXPECT_NEAR(reduction, 0.0, 1e-7);
    EXPECT_DOUBLE_EQ(x2, 5600000.0);
    EXPECT_DOUBLE_EQ(y2, 3500000.0);
    EXPECT_EQ(mode, -1);
}

// The numbers of the messages on the screen, in order.
std::vector<int> screenMessageNumbers(const std::string& screen) {
    std::vector<int> numbers;
    std::size_t at = 0;
    while ((at = screen.find("&****", at)) != std::string::npos) {
        numbers.push_back(std::stoi(screen.substr(at + 5, 6)));
        at += 5;
    }
    return numbers;
}

TEST_F(LineGeometry, GridLineReductionReportsEndsThatDoNotConvert) {
    // The second end lies far outside zone 2, where the conversion gives up.
    Text<10> code("D2");
    test::ScreenCapture screen;
    const LineReduction r = reduceGridLine(55000000000.0, 25000000000.0, 55000000000.0, 1e11, 0.0, code);
    EXPECT_EQ(r.firstEnd, GridConversion::Converged);
    EXPECT_EQ(r.secondEnd, GridConversion::NotConverged);
    EXPECT_EQ(runState().messageCount, 0);  // the caller raises them
    const LineReduction inside = reduceGridLine(55000000000.0, 25000000000.0, 55100000000.0, 25100000000.0, 0.0, code);
    EXPECT_EQ(inside.firstEnd, GridConversion::Converged);
    EXPECT_EQ(inside.secondEnd, GridConversion::Converged);
    EXPECT_EQ(inside.azimuthMisfit, 0);
    EXPECT_EQ(runState().messageCount, 0);
}

// Ends converted once and reused give the per-line result bit for bit, in
// either direction of the line and with an end outside the zone.
TEST_F(LineGeometry, ConvertedEndsGiveTheSameLineReduction) {
    struct Case {
        const char* code;
        double x1, y1, x2, y2;  // 0.1 mm
    };
    const Case cases[] = {
        {"UTM32", 52060000000.0, 6400000000.0, 52090000000.0, 6430000000.0},
        {"D3", 55400000000.0, 36000000000.0, 55520000000.0, 36150000000.0},
        {"RGF93", 66000000000.0, 7000000000.0, 66012000000.0, 7020000000.0},
        {"F2", 2620000000.0, 8500000000.0, 2650000000.0, 8520000000.0},
        {"D2", 55000000000.0, 25000000000.0, 55000000000.0, 1e11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Text<10> code(c.code);
        const GridPointOnEllipsoid a = convertGridPoint(c.x1, c.y1, code);
        const GridPointOnEllipsoid b = convertGridPoint(c.x2, c.y2, code);
        for (const bool reversed : {false, true}) {
            const LineReduction once = reversed ? reduceGridLine(b, a, c.x2, c.y2, c.x1, c.y1, 0.0)
                                                : reduceGridLine(a, b, c.x1, c.y1, c.x2, c.y2, 0.0);
            const LineReduction each = reversed ? reduceGridLine(c.x2, c.y2, c.x1, c.y1, 0.0, code)
                                                : reduceGridLine(c.x1, c.y1, c.x2, c.y2, 0.0, code);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(once.reduction), std::bit_cast<std::uint64_t>(each.reduction));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(once.scale), std::bit_cast<std::uint32_t>(each.scale));
            EXPECT_EQ(once.firstEnd, each.firstEnd);
            EXPECT_EQ(once.secondEnd, each.secondEnd);
            EXPECT_EQ(once.azimuthMisfit, each.azimuthMisfit);
        }
    }
}

TEST_F(LineGeometry, LineReductionMessagesInTheOrderOfTheSteps) {
    test::ScreenCapture screen;
    LineReduction r;
    r.firstEnd = GridConversion::NotConverged;
    r.secondEnd = GridConversion::NoProjection;
    r.azimuthMisfit = 3;
    raiseLineReductionMessages(r);
    EXPECT_EQ(screenMessageNumbers(screen.text()), (std::vector<int>{1040, 1040, 1009}));
    EXPECT_EQ(runState().messageCount, 3);
    EXPECT_EQ(runState().currentCard, 3);  // the misfit is the message value

    runState().reset();
    raiseLineReductionMessages(LineReduction{});
    EXPECT_EQ(runState().messageCount, 0);

    // REDLINPRJ raises them itself: one for the end outside the zone.
    Text<10> code("D2");
    double x2 = 55000000000.0, y2 = 1e11, reduction = 0;
    float scale = 0;
    int mode = 0;
    REDLINPRJ(55000000000.0, 25000000000.0, x2, y2, 0.0, mode, reduction, code, scale);
    const std::vector<int> numbers = screenMessageNumbers(screen.text());
    ASSERT_GE(numbers.size(), 4u);
    EXPECT_EQ(numbers[3], 1040);
    EXPECT_EQ(mode, -1);
}

}  // namespace
}  // namespace zelo
