/*
 * Checks the projection routines in both directions against independent sources: reference tables
 * read from text files, a live cs2cs process, closed formulas and GeographicLib. Tests of a
 * forward projection first call selectSystem, which leaves the system's constants in the global
 * projectionParams(), and then pass those to the PRJ routines; CNVGRDGEO takes the system's code
 * itself. Latitudes and longitudes enter the forward routines as dd.mmss numbers but come back
 * from CNVGRDGEO in decimal degrees, so the helpers convert the same text into whichever form a
 * comparison needs. The fixture clears the global state before each test, because the message
 * counts are compared with absolute values.
 */
#include "geodesy/projections.h"

#include <gtest/gtest.h>

#include <GeographicLib/LambertConformalConic.hpp>
#include <GeographicLib/TransverseMercator.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "geodesy/angles.h"
#include "geodesy/coordinate_systems.h"
#include "common/listing_texts.h"
#include "common/run_state.h"

namespace zelo {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRadPerDeg = kPi / 180.0;

// Decimal degrees of an exact dd.mmss text, digit by digit.
double dmsTextToDegrees(const std::string& text) {
    // The sign is read from the text because the whole part alone can lose it: "-0.30" must give
    // -0.5, and an integer "-0" has no sign.
    const bool negative = !text.empty() && text[0] == '-';
    const std::string t = negative ? text.substr(1) : text;
    const std::size_t dot = t.find('.');
    const std::string whole = t.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : t.substr(dot + 1);
    // The padding completes missing digits, since "46.3" means 46 degrees 30 minutes: "3" becomes
    // "30000", which splits into minutes "30" and seconds "00.0", giving 46.5. A text without a
    // dot gets zero minutes and seconds.
    frac += "0000";
    const int minutes = std::stoi(frac.substr(0, 2));
    // Digits past the fourth are decimals of a second: "2.2014025" gives 20 minutes and
    // "14.0250000" seconds.
    const std::string secText = frac.substr(2, 2) + "." + frac.substr(4);
    const double seconds = std::stod(secText);
    const double v = std::stoi(whole) + minutes / 60.0 + seconds / 3600.0;
    return negative ? -v : v;
}

// The same text as cs2cs reads it: 4d30'12"W.
std::string dmsTextForCs2cs(const std::string& text, char positive, char negative) {
    // The sign turns into the hemisphere letter, so "-4.3012" with 'E' and 'W' becomes
    // 4d30'12.0000"W. Working on the digits and not on a double hands cs2cs the exact angle.
    const bool neg = !text.empty() && text[0] == '-';
    const std::string t = neg ? text.substr(1) : text;
    const std::size_t dot = t.find('.');
    const std::string whole = t.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : t.substr(dot + 1);
    frac += "0000";
    std::ostringstream out;
    out << whole << 'd' << frac.substr(0, 2) << '\'' << frac.substr(2, 2);
    if (frac.size() > 4) out << '.' << frac.substr(4);
    out << '"' << (neg ? negative : positive);
    return out.str();
}

// A point to project. The angles stay as dd.mmss text, because three readers need them: std::stod
// for the routines, dmsTextToDegrees for ground distances and dmsTextForCs2cs for the live
// program. Grid values are in metres.
struct ForwardRow {
    std::string code, lat, lon;
    double northing, easting;
};
// A grid point to convert back. Unlike in ForwardRow, the angles here are decimal degrees and go
// straight into groundDistance.
struct InverseRow {
    std::string code;
    double northing, easting, lat, lon;
};
// The parsed reference file. The rows refer to their system by code, and the PROJ strings are used
// only for the live cs2cs run.
struct ReferenceTable {
    std::vector<std::pair<std::string, std::string>> systems;  // code, proj string
    std::vector<ForwardRow> forward;
    std::vector<InverseRow> inverse;
};

const ReferenceTable& referenceTable() {
    // Read once on the first call and then shared by the tests. A file that cannot be opened
    // yields an empty table and no error, so callers must check that they got enough rows.
    static const ReferenceTable table = [] {
        ReferenceTable t;
        std::ifstream in(std::string(ZELO_SOURCE_DIR) + "/tests/geodesy/data/projection_reference.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream s(line);
            std::string kind, code;
            s >> kind >> code;
            if (kind == "proj") {
                std::string rest;
                std::getline(s, rest);
                // The rest of the line still starts with the blank after the code. The PROJ string
                // must not be missing: with nothing but blanks, find_first_not_of returns npos and
                // substr throws.
                t.systems.emplace_back(code, rest.substr(rest.find_first_not_of(' ')));
            } else if (kind == "fwd") {
                ForwardRow r;
                r.code = code;
                // The angles come first in "fwd" rows and the grid values first in "inv" rows:
                // input before result in both.
                s >> r.lat >> r.lon >> r.northing >> r.easting;
                t.forward.push_back(r);
            } else if (kind == "inv") {
                InverseRow r;
                r.code = code;
                s >> r.northing >> r.easting >> r.lat >> r.lon;
                t.inverse.push_back(r);
            }
        }
        return t;
    }();
    return table;
}

// Makes the named system current and returns its projection type for PRJGEOGRD. The constants
// arrive in projectionParams() as a side effect, so a later call replaces them for everyone who
// reads that global.
int selectSystem(const std::string& name) {
    Text<10> code(name);
    double n = 0, w = 0, s = 0, e = 0;
    int type = 0;
    SETKOOSYS(code, n, w, s, e, type);
    return type;
}

// Distance in metres between two geographic positions (degrees) that lie
// close together.
double groundDistance(double lat1, double lon1, double lat2, double lon2) {
    // A rounded sphere is enough for short distances: a radius wrong by less than one percent
    // changes a 1 mm difference by less than 0.01 mm.
    const double r = 6378000.0;
    const double dn = (lat2 - lat1) * kRadPerDeg * r;
    const double dl = std::remainder(lon2 - lon1, 360.0);  // the same meridian across 180
    // Meridians draw together towards the poles; at 60 degrees a difference in longitude covers
    // half the ground it covers at the equator.
    const double de = dl * kRadPerDeg * r * std::cos(lat1 * kRadPerDeg);
    return std::hypot(dn, de);
}

// The constants, the message counter and the listing texts are global and outlive a test, so each
// test starts from their reset state.
class Projections : public ::testing::Test {
protected:
    void SetUp() override {
        projectionParams().reset();
        runState().reset();
        listingTexts().reset();
    }
};

TEST_F(Projections, SexagesimalConversions) {
    // 46 * 3600 + 30 * 60 = 167400. The double nearest 46.3 lies slightly below it, so plainly
    // truncating the minutes would yield 29.
    EXPECT_DOUBLE_EQ(dmsToSeconds(46.3), 167400.0);  // not 46 degrees 29 minutes
    EXPECT_DOUBLE_EQ(dmsToSeconds(18.3), 66600.0);
    EXPECT_DOUBLE_EQ(dmsToSeconds(170.3), 613800.0);
    EXPECT_NEAR(dmsToSeconds(2.2014025), 2 * 3600 + 20 * 60 + 14.025, 1e-9);
    EXPECT_NEAR(dmsToSeconds(42.0954), 42 * 3600 + 9 * 60 + 54, 1e-9);
    // Negative values convert as their magnitudes.
    EXPECT_DOUBLE_EQ(dmsToSeconds(-4.3), -16200.0);
    // A whole number of degrees has no minutes to carry the sign, so it is checked apart from
    // -4.3.
    EXPECT_DOUBLE_EQ(dmsToSeconds(-5.0), -18000.0);
    EXPECT_NEAR(dmsToSeconds(-4.3012), -16212.0, 1e-9);
    EXPECT_DOUBLE_EQ(dmsToSeconds(0.0), 0.0);

    double deg = 0;
    DMSTODEG(4.3, deg);  // exact minutes convert to exact degrees
    EXPECT_DOUBLE_EQ(deg, 4.5);
    // Read as 46 degrees 57 minutes 08.66 seconds.
    DMSTODEG(46.570866, deg);
    EXPECT_NEAR(deg, 46 + 57 / 60.0 + 8.66 / 3600.0, 1e-13);
    DMSTODEG(-153.0, deg);
    EXPECT_DOUBLE_EQ(deg, -153.0);

    double rad = 0;
    DMSTORAD(46.3, rad);
    EXPECT_NEAR(rad, 46.5 * kRadPerDeg, 1e-15);

    double dms = 0;
    DEGTODMS(7.5, dms);
    EXPECT_NEAR(dms, 7.3, 1e-15);
    DEGTODMS(-7.5, dms);
    EXPECT_NEAR(dms, -7.3, 1e-15);
    DEGTODMS(46 + 57 / 60.0 + 8.66 / 3600.0, dms);
    EXPECT_NEAR(dms, 46.570866, 1e-12);
    // Decimal degrees survive the round trip through dd.mmss.
    for (double g : {0.0, 4.5, 4.5 - 1e-12, 10.999999999, 46.123456789, -4.5, -71.3210987}) {
        // The list holds values a hair below a full minute or degree, where splitting is most
        // delicate: 4.5 - 1e-12 is 4 degrees 29 minutes 59.9999999964 seconds.
        DEGTODMS(g, dms);
        DMSTODEG(dms, deg);
        EXPECT_NEAR(deg, g, 1e-12) << g;
    }
}

TEST_F(Projections, IsometricLatitude) {
    selectSystem("RGF93");
    const double e = std::sqrt(projectionParams().e2);
    for (const char* lat : {"0", "30.1530", "46.3", "60", "-45.3"}) {
        // The expected value starts from the text converted here, while CALCISOLAT gets the
        // dd.mmss number, so its own angle conversion is tested too. The equator and a southern
        // latitude cover zero and the change of sign.
        const double phi = dmsTextToDegrees(lat) * kRadPerDeg;
        // Independent form: asinh(tan phi) - e atanh(e sin phi).
        const double expected = std::asinh(std::tan(phi)) - e * std::atanh(e * std::sin(phi));
        double psi = 0;
        CALCISOLAT(projectionParams(), std::stod(lat), psi);
        EXPECT_NEAR(psi, expected, 1e-14) << lat;
    }
}

TEST_F(Projections, AffineFitReproducesAnAffineMap) {
    // Four points of an exact affine map give its coefficients back.
    const double p1 = 7.1, p2 = 46.2, p3 = 1.3e-5, p4 = 9.0e-6, p5 = 2.0e-7, p6 = -3.0e-7;
    // The four points spread in both directions. They give eight equations for six coefficients,
    // and since the map is exactly affine, a fit has no residuals to distribute.
    const std::array<double, 4> e{480000.0, 830000.0, 830000.0, 480000.0};
    const std::array<double, 4> n{310000.0, 60000.0, 320000.0, 70000.0};
    std::array<double, 4> lat{}, lon{};
    for (std::size_t i = 0; i < 4; ++i) {
        // This fixes the order of the coefficients: the constants of longitude and latitude,
        // longitude by e, latitude by n, then the cross terms, latitude by e and longitude by n.
        lon[i] = p1 + p3 * e[i] + p6 * n[i];
        lat[i] = p2 + p5 * e[i] + p4 * n[i];
    }
    std::array<double, 6> p{};
    FITAFFIN4(lat, lon, e, n, p);
    EXPECT_NEAR(p[0], p1, 1e-9);
    EXPECT_NEAR(p[1], p2, 1e-9);
    // The slopes need a far tighter bound than the constants, as they are multiplied by large
    // coordinates: 1e-16 times 830000 is 8.3e-11.
    EXPECT_NEAR(p[2], p3, 1e-16);
    EXPECT_NEAR(p[3], p4, 1e-16);
    EXPECT_NEAR(p[4], p5, 1e-16);
    EXPECT_NEAR(p[5], p6, 1e-16);
}

TEST_F(Projections, DocumentedFixedPoints) {
    // The origin of the Swiss projection.
    Text<10> ch("CH");
    // The convergence starts at 1 so that the zero expected below must have been written by the
    // routine.
    double lat = 0, lon = 0, conv = 1, a = 0, e2 = 0;
    // Grid arguments go northing first, then easting.
    EXPECT_EQ(CNVGRDGEO(ch, 200000.0, 600000.0, lat, lon, conv, a, e2), GridConversion::Converged);
    EXPECT_NEAR(groundDistance(lat, lon, 46 + 57 / 60.0 + 8.66 / 3600.0, 7 + 26 / 60.0 + 22.5 / 3600.0),
                0.0, 2e-4);
    EXPECT_NEAR(conv, 0.0, 1e-8);
    // The semi-major axis is in units of 0.1 mm: 6377397.155 m times 10000.
    EXPECT_DOUBLE_EQ(a, 63773971550.0);
    EXPECT_DOUBLE_EQ(e2, 0.006674372231);

    // A point on the central meridian of a transverse Mercator system.
    selectSystem("D3");
    double n = 0, e = 0, g = 1;
    // On the central meridian the longitude difference is zero, so the easting is exactly the
    // false easting and the convergence exactly zero, without a tolerance.
    PRJTMERC(projectionParams(), 51.2345, 9.0, n, e, g);
    EXPECT_DOUBLE_EQ(e, 3500000.0);
    EXPECT_DOUBLE_EQ(g, 0.0);

    // The false origin of Lambert-93.
    selectSystem("RGF93");
    PRJLAMB2(projectionParams(), 46.3, 3.0, n, e, g);
    EXPECT_NEAR(e, 700000.0, 1e-6);
    EXPECT_NEAR(n, 6600000.0, 1e-6);
    EXPECT_DOUBLE_EQ(g, 0.0);

    // The projection by type dispatches to the same routines.
    double n2 = 0, e2b = 0, g2 = 0;
    PRJGEOGRD(4, projectionParams(), 46.3, 3.0, n2, e2b, g2);
    // Compared without a tolerance, because the same routine with the same input must give the
    // same bits.
    EXPECT_EQ(n2, n);
    EXPECT_EQ(e2b, e);
    // No projection belongs to this type. The outputs still hold the Lambert result from the call
    // before, so the zeros show that they are cleared.
    PRJGEOGRD(7, projectionParams(), 46.3, 3.0, n2, e2b, g2);
    EXPECT_EQ(n2, 0.0);
    EXPECT_EQ(e2b, 0.0);
    EXPECT_EQ(runState().messageCount, 0);
}

// Largest differences in metres and the number of points, gathered for the printed summary only.
struct Differences {
    double forward = 0, back = 0, inverse = 0;
    int forwardCount = 0, inverseCount = 0;
};

// Forward within 1 mm of cs2cs, and back (grid to geographic) within 1 mm of
// the point projected.
TEST_F(Projections, AgreeWithProjOnEachSystemsOwnEllipsoid) {
    const ReferenceTable& table = referenceTable();
    // A missing or shortened data file would leave the loops below empty and the test would pass;
    // these floors stop it first.
    ASSERT_GT(table.forward.size(), 500u);
    ASSERT_GT(table.inverse.size(), 150u);
    std::map<std::string, Differences> worst;
    for (const ForwardRow& r : table.forward) {
        SCOPED_TRACE(r.code + " " + r.lat + " " + r.lon);
        // Rows of different systems follow each other, so the constants are selected again for
        // each row before projecting.
        const int type = selectSystem(r.code);
        double n = 0, e = 0, g = 0;
        PRJGEOGRD(type, projectionParams(), std::stod(r.lat), std::stod(r.lon), n, e, g);
        const double df = std::hypot(n - r.northing, e - r.easting);
        EXPECT_LT(df, 1e-3);

        Text<10> code(r.code);
        double lat = 0, lon = 0, conv = 0, a = 0, e2 = 0;
        // The way back starts from the reference coordinates and not from n and e, so an error in
        // the forward routine cannot cancel one in the inverse.
        EXPECT_EQ(CNVGRDGEO(code, r.northing, r.easting, lat, lon, conv, a, e2), GridConversion::Converged);
        const double db = groundDistance(lat, lon, dmsTextToDegrees(r.lat), dmsTextToDegrees(r.lon));
        EXPECT_LT(db, 1e-3);
        // Two characters group CC42 to CC50 under "CC" and the UTM zones under "UT", while D2 and
        // D3 stay separate.
        Differences& w = worst[r.code.substr(0, 2)];
        w.forward = std::max(w.forward, df);
        w.back = std::max(w.back, db);
        ++w.forwardCount;
    }
    for (const InverseRow& r : table.inverse) {
        SCOPED_TRACE(r.code + " " + std::to_string(r.northing) + " " + std::to_string(r.easting));
        Text<10> code(r.code);
        double lat = 0, lon = 0, conv = 0, a = 0, e2 = 0;
        EXPECT_EQ(CNVGRDGEO(code, r.northing, r.easting, lat, lon, conv, a, e2), GridConversion::Converged);
        const double di = groundDistance(lat, lon, r.lat, r.lon);
        EXPECT_LT(di, 1e-3);
        Differences& w = worst[r.code.substr(0, 2)];
        w.inverse = std::max(w.inverse, di);
        ++w.inverseCount;
    }
    EXPECT_EQ(runState().messageCount, 0);
    for (const auto& [family, w] : worst)
        std::cout << "  largest difference to PROJ, " << family << "*: forward " << w.forward * 1e3
                  << " mm, back " << w.back * 1e3 << " mm, inverse " << w.inverse * 1e3 << " mm ("
                  << w.forwardCount << "+" << w.inverseCount << " points)\n";
}

// The same points through the cs2cs that the build found (ZELO_CS2CS, empty
// when PROJ is not installed; CI requires it).
TEST_F(Projections, AgreeWithLiveCs2cs) {
    const std::string cs2cs = ZELO_CS2CS;
    if (cs2cs.empty()) GTEST_SKIP() << "cs2cs is not installed";
    const ReferenceTable& table = referenceTable();
    // The process id keeps test processes running at the same time from overwriting each other's
    // input.
    const std::filesystem::path input =
        std::filesystem::temp_directory_path() / ("zelo_cs2cs_" + std::to_string(::getpid()) + ".txt");
    double largest = 0.0;
    int compared = 0;
    for (const auto& [name, proj] : table.systems) {
        SCOPED_TRACE(name);
        std::vector<const ForwardRow*> rows;
        {
            // The enclosing block closes the stream, and so flushes the points to disk, before
            // cs2cs opens the file. Opening it again for the next system discards the previous
            // points.
            std::ofstream out(input);
            for (const ForwardRow& r : table.forward) {
                if (r.code != name) continue;
                // Remembers the order of the written points, since the output is matched to them
                // by line. The pointers stay valid because the table is static and constant.
                rows.push_back(&r);
                // Longitude comes first, the order that +proj=longlat reads.
                out << dmsTextForCs2cs(r.lon, 'E', 'W') << ' ' << dmsTextForCs2cs(r.lat, 'N', 'S') << '\n';
            }
        }
        // The geographic system of the same ellipsoid: the table's a and e2.
        std::string ellipsoid;
        // Only the axis and the squared eccentricity are copied, so both sides of the
        // transformation use one ellipsoid and the comparison measures the projection alone.
        std::istringstream words(proj);
        for (std::string w; words >> w;)
            if (w.rfind("+a=", 0) == 0 || w.rfind("+es=", 0) == 0) ellipsoid += " " + w;
        // Six decimals resolve a micrometre, far below the 1 mm limit.
        const std::string command = cs2cs + " -f %.6f +proj=longlat" + ellipsoid + " +to " + proj +
                                    " < " + input.string();
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        const int type = selectSystem(name);
        char buffer[256];
        std::size_t i = 0;
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr && i < rows.size()) {
            double easting = 0, northing = 0;
            // Easting comes first here, the reverse of the reference file; whatever follows the
            // two numbers on the line is ignored.
            ASSERT_EQ(std::sscanf(buffer, "%lf %lf", &easting, &northing), 2) << buffer;
            const ForwardRow& r = *rows[i++];
            double n = 0, e = 0, g = 0;
            PRJGEOGRD(type, projectionParams(), std::stod(r.lat), std::stod(r.lon), n, e, g);
            const double d = std::hypot(n - northing, e - easting);
            EXPECT_LT(d, 1e-3) << r.lat << " " << r.lon;
            largest = std::max(largest, d);
            ++compared;
        }
        ::pclose(pipe);
        // popen succeeds even if the shell cannot start the program. Too few output lines are
        // noticed only here, since the loop checks just the lines it receives.
        EXPECT_EQ(i, rows.size());
    }
    std::filesystem::remove(input);
    EXPECT_GT(compared, 500);
    std::cout << "  live cs2cs: " << compared << " points, largest difference " << largest * 1e3
              << " mm\n";
}

// Beyond 3.5 degrees from the central meridian the series departs from the
// exact projection by design; there it must still be the series.
TEST_F(Projections, TransverseMercatorSeriesFarFromTheCentralMeridian) {
    std::ifstream in(std::string(ZELO_SOURCE_DIR) + "/tests/geodesy/data/tmerc_series_reference.txt");
    std::string line;
    int rows = 0;
    double largest = 0.0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string code, lat, lon;
        double northing = 0, easting = 0, convergence = 0;
        s >> code >> lat >> lon >> northing >> easting >> convergence;
        SCOPED_TRACE(line);
        selectSystem(code);
        double n = 0, e = 0, g = 0;
        PRJTMERC(projectionParams(), std::stod(lat), std::stod(lon), n, e, g);
        // A micrometre, a thousand times tighter than against cs2cs, because the reference values
        // here come from the series and not from the exact projection.
        EXPECT_NEAR(n, northing, 1e-6);
        EXPECT_NEAR(e, easting, 1e-6);
        EXPECT_NEAR(g, convergence, 1e-11);
        largest = std::max(largest, std::hypot(n - northing, e - easting));
        ++rows;
    }
    // Guards against a missing file, which would leave the loop without a row.
    EXPECT_GT(rows, 30);
    std::cout << "  series reference: largest difference " << largest * 1e3 << " mm\n";
}

// Meridian convergence of the transverse Mercator and Lambert projections
// against GeographicLib's.
TEST_F(Projections, ConvergenceAgreesWithGeographicLib) {
    struct Case {
        const char* code;
        const char* lat;
        const char* lon;
    };
    const Case cases[] = {{"D3", "48.3", "6.3"},    {"D3", "54.5", "12.2"},  {"UTM32", "70", "11.3"},
                          {"UTM32S", "-30", "6.1"}, {"UTM5", "55", "-150"},  {"HR6", "45", "19.5"},
                          {"F1", "50", "-4.3"},     {"F4", "42", "9.2"},     {"RGF93", "43", "8"},
                          {"RGF93", "50.3", "-4"},  {"CC48", "47.3", "7"},   {"CC42", "41", "-1.3"}};
    double largest = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + std::string(" ") + c.lat + " " + c.lon);
        const int type = selectSystem(c.code);
        const ProjectionParams& p = projectionParams();
        // From 0.1 mm to the metres used with GeographicLib.
        const double a = p.a * 1e-4;
        // The flattening follows from 1 - e2 = (1 - f) squared.
        const double f = 1.0 - std::sqrt(1.0 - p.e2);
        const double lat = dmsTextToDegrees(c.lat), lon = dmsTextToDegrees(c.lon);
        // Only gamma is compared. The false origins are therefore left out, as shifting the grid
        // does not turn it.
        double x = 0, y = 0, gamma = 0, k = 0;
        if (type == kTransverseMercator) {
            GeographicLib::TransverseMercator tm(a, f, p.scaleFactor);
            // For transverse Mercator systems the central meridian is already in decimal degrees.
            // The Lambert systems below store theirs as dd.mmss and need DMSTODEG first.
            tm.Forward(p.centralMeridian, lat, lon, x, y, gamma, k);
        } else if (type == kLambertOneParallel) {
            double phi0 = 0;
            DMSTODEG(p.latitudeOfOrigin, phi0);
            GeographicLib::LambertConformalConic lcc(a, f, phi0, p.scaleFactor);
            double cm = 0;
            DMSTODEG(p.centralMeridian, cm);
            lcc.Forward(cm, lat, lon, x, y, gamma, k);
        } else {
            double phi1 = 0, phi2 = 0, cm = 0;
            DMSTODEG(p.standardParallel1, phi1);
            DMSTODEG(p.standardParallel2, phi2);
            DMSTODEG(p.centralMeridian, cm);
            // With two standard parallels the scale is 1 on both; the one-parallel form above
            // takes the system's own scale factor on its parallel of origin.
            GeographicLib::LambertConformalConic lcc(a, f, phi1, phi2, 1.0);
            lcc.Forward(cm, lat, lon, x, y, gamma, k);
        }
        double n = 0, e = 0, g = 0;
        PRJGEOGRD(type, projectionParams(), std::stod(c.lat), std::stod(c.lon), n, e, g);
        EXPECT_NEAR(g, gamma, 1e-9);
        largest = std::max(largest, std::fabs(g - gamma));
    }
    std::cout << "  convergence: largest difference to GeographicLib " << largest << " degrees\n";
}

// The convergence is the grid bearing of north along the meridian, negated:
// checked against finite differences of each projection.
TEST_F(Projections, ConvergenceIsTheTiltOfTheProjectedMeridian) {
    struct Case {
        const char* code;
        const char* lat;
        const char* lon;
    };
    const Case cases[] = {{"CH", "46.3", "6.3"}, {"CH", "47.45", "10.3"}, {"LV95", "46.1", "8"},
                          {"D5", "50", "13"},    {"F2", "46", "-3"},      {"CC45", "44", "8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + std::string(" ") + c.lat + " " + c.lon);
        const int type = selectSystem(c.code);
        const double deg = dmsTextToDegrees(c.lat);
        const double lonDms = std::stod(c.lon);
        // About 11 m to either side. A rounding error of 1e-9 m over the 22 m between the points
        // turns the direction by some 3e-9 degrees, well within the tolerance of 2e-7.
        const double step = 1e-4;  // degrees
        double latLow = 0, latHigh = 0;
        // The step is applied in decimal degrees and converted afterwards; subtracting it from the
        // dd.mmss value 46.3 would give 46.2999, which reads as 29 minutes 99 seconds.
        DEGTODMS(deg - step, latLow);
        DEGTODMS(deg + step, latHigh);
        double n0 = 0, e0 = 0, n2 = 0, e2 = 0, g = 0, nMid = 0, eMid = 0, gMid = 0;
        PRJGEOGRD(type, projectionParams(), latLow, lonDms, n0, e0, g);
        PRJGEOGRD(type, projectionParams(), latHigh, lonDms, n2, e2, g);
        PRJGEOGRD(type, projectionParams(), std::stod(c.lat), lonDms, nMid, eMid, gMid);
        // With east as the first argument the angle runs clockwise from grid north. West of the
        // central meridian in the northern hemisphere the meridian leans east, so the tilt is
        // positive and the convergence negative.
        const double tilt = std::atan2(e2 - e0, n2 - n0) / kRadPerDeg;
        EXPECT_NEAR(gMid, -tilt, 2e-7);
    }
}

TEST_F(Projections, ConversionWithoutAProjectionReportsIt) {
    Text<10> local("LOC");
    // The nonzero start values show that the call clears its angle results and does not merely
    // leave them alone.
    double lat = 9, lon = 9, conv = 9, a = 0, e2 = 0;
    EXPECT_EQ(CNVGRDGEO(local, 200000.0, 600000.0, lat, lon, conv, a, e2), GridConversion::NoProjection);
    EXPECT_EQ(runState().messageCount, 0);  // the caller raises the message
    EXPECT_EQ(lat, 0.0);
    EXPECT_EQ(lon, 0.0);
    EXPECT_EQ(conv, 0.0);
}

TEST_F(Projections, PointThatDoesNotConvergeIsReported) {
    // Far outside their systems the iterations leave the ellipsoid and end
    // with their status instead of looping.
    struct Case {
        const char* code;
        double x, y;
    };
    // One case each for the Swiss, Lambert and transverse Mercator inverses. In each, one
    // coordinate is plausible and the other far too large: 1e8 m is more than twice the
    // circumference of the earth.
    for (const Case& c : {Case{"CH", 1e8, 600000.0}, Case{"RGF93", 6.6e6, 1e8},
                          Case{"D2", 5.5e6, 1e7}}) {
        SCOPED_TRACE(c.code);
        // Cleared for each case, so that a message is reported under the system that raised it.
        runState().reset();
        Text<10> code(c.code);
        double lat = 0, lon = 0, conv = 0, a = 0, e2 = 0;
        EXPECT_EQ(CNVGRDGEO(code, c.x, c.y, lat, lon, conv, a, e2), GridConversion::NotConverged);
        EXPECT_EQ(runState().messageCount, 0);
    }
    // Points inside the window convert.
    runState().reset();
    Text<10> code("UTM32");
    double lat = 0, lon = 0, conv = 0, a = 0, e2 = 0;
    // The two points lie near the ends of the northern zone, at about 79 degrees north and 1 km
    // from the equator, so the limits that stop a diverging iteration must not reject them.
    EXPECT_EQ(CNVGRDGEO(code, 8800000.0, 400000.0, lat, lon, conv, a, e2), GridConversion::Converged);
    EXPECT_EQ(CNVGRDGEO(code, 1000.0, 700000.0, lat, lon, conv, a, e2), GridConversion::Converged);
    EXPECT_EQ(runState().messageCount, 0);
}

}  // namespace
}  // namespace zelo
