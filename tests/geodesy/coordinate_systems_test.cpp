/*
 * Checks how a coordinate-system code becomes a projection type, a geographic window and a set of
 * projection constants, and what the lookup does with unknown codes, bad UTM zones and codes that
 * have variant listing headings. SETKOOSYS writes into the global projection record and into its
 * reference arguments, so the tests preset these and look at what changed. tableRows is a
 * written-out copy of the expected constants: one test holds the lookup to it, and the last test
 * holds the same copy to PROJ's registry. Together they tie the lookup to the registry, apart from
 * the differences listed by value.
 */
#include "geodesy/coordinate_systems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/listing_texts.h"
#include "common/run_state.h"
#include "geodesy/angles.h"
#include "geodesy/epsg_registry.h"
#include "geodesy/projections.h"

namespace zelo {
namespace {

// The lookup works on global records and leaves some of their fields alone, so without this reset
// the values of an earlier test would show through in the next one.
class CoordinateSystems : public ::testing::Test {
protected:
    void SetUp() override {
        projectionParams().reset();
        runState().reset();
        listingTexts().reset();
    }
};

// Bounds in degrees, west longitudes negative, in the argument order of SETKOOSYS: {51, -5, 42, 9}
// reaches from 51 down to 42 north and from 5 west to 9 east.
struct Window {
    double north, west, south, east;
};

// One expected row. A field that the row's type does not set is 0 here, which is what the record
// holds after a reset. The unit of the angles depends on the type: type 2 has decimal degrees,
// types 3 and 4 have degrees, minutes and seconds packed into the decimals, so 46.48 means 46
// degrees 48 minutes, or 46.8 degrees.
struct SystemCase {
    const char* code;
    int type;
    double a, e2;  // a in metres
    Window window;
    // The axis order depends on the type: northing then easting for types 1, 2 and 4, but easting
    // then northing for type 3. F2E therefore reads 600000 east, 2200000 north, while D3 reads 0
    // north, 3500000 east.
    double origin1, origin2;
    double centralMeridian, scaleFactor, latitudeOfOrigin;
    double parallel1, parallel2;  // type 4 only
};

// The e2 values stand at the precision of the program's table. Bessel's is 8.0e-13 below the
// registry's value, more than the registry test tolerates, so it needs its entry in
// kKnownDifferences.
constexpr double kBesselA = 6377397.155, kBesselE2 = 0.006674372231;
constexpr double kGrs80A = 6378137.0, kGrs80E2 = 0.006694380023;
constexpr double kClarkeA = 6378249.2, kClarkeE2 = 0.006803488;

// The rows of the coordinate-system table, written out one by one.
const std::vector<SystemCase>& tableRows() {
    // Several families follow a pattern that helps when checking a row. D2 to D6 have the meridian
    // at three times their digit and the digit in the millions of the easting: D4 gives 12 and
    // 4500000. CC42 to CC50 take the latitude of origin from the code, a window two degrees either
    // side of it and parallels 45 minutes either side: CC42 gives 44 to 40, with 41.15 and 42.45
    // for 41 degrees 15 and 42 degrees 45 minutes.
    static const std::vector<SystemCase> rows = {
        {"CH", 1, kBesselA, kBesselE2, {48, 6, 46, 11}, 200000, 600000, 0, 0, 0, 0, 0},
        {"C1", 1, kBesselA, kBesselE2, {48, 6, 46, 11}, 200000, 600000, 0, 0, 0, 0, 0},
        {"1903", 1, kBesselA, kBesselE2, {48, 6, 46, 11}, 200000, 600000, 0, 0, 0, 0, 0},
        {"LV03", 1, kBesselA, kBesselE2, {48, 6, 46, 11}, 200000, 600000, 0, 0, 0, 0, 0},
        {"MN03", 1, kBesselA, kBesselE2, {48, 6, 46, 11}, 200000, 600000, 0, 0, 0, 0, 0},
        {"1995", 1, kBesselA, kBesselE2, {48, 6, 46, 11}, 1200000, 2600000, 0, 0, 0, 0, 0},
        {"LV95", 1, kBesselA, kBesselE2, {48, 6, 46, 11}, 1200000, 2600000, 0, 0, 0, 0, 0},
        {"MN95", 1, kBesselA, kBesselE2, {48, 6, 46, 11}, 1200000, 2600000, 0, 0, 0, 0, 0},
        {"D2", 2, kBesselA, kBesselE2, {56, 6, 48, 18.3}, 0, 2500000, 6, 1, 0, 0, 0},
        {"D3", 2, kBesselA, kBesselE2, {56, 6, 48, 18.3}, 0, 3500000, 9, 1, 0, 0, 0},
        {"D4", 2, kBesselA, kBesselE2, {56, 6, 48, 18.3}, 0, 4500000, 12, 1, 0, 0, 0},
        {"D5", 2, kBesselA, kBesselE2, {56, 6, 48, 18.3}, 0, 5500000, 15, 1, 0, 0, 0},
        {"D6", 2, kBesselA, kBesselE2, {56, 6, 48, 18.3}, 0, 6500000, 18, 1, 0, 0, 0},
        {"AL", 2, 6378245.0, 0.006693422, {43, 19, 39, 21.3}, 0, 4500000, 21, 1, 0, 0, 0},
        {"HR5", 2, kBesselA, 0.006674372097, {47, 13, 40, 23}, 0, 5500000, 15, 0.9999, 0, 0, 0},
        {"HR6", 2, kBesselA, 0.006674372097, {47, 13, 40, 23}, 0, 6500000, 18, 0.9999, 0, 0, 0},
        {"HR7", 2, kBesselA, 0.006674372097, {47, 13, 40, 23}, 0, 7500000, 21, 0.9999, 0, 0, 0},
        {"LUX", 2, 6378388.0, 0.006722670022316715, {51, 5, 49, 7}, -5422420.1398, 80000,
         6.166666666666667, 1, 0, 0, 0},
        {"F1", 3, kClarkeA, kClarkeE2, {51, -5, 42, 9}, 600000, 200000, 2.2014025, 0.999877341,
         49.3, 0, 0},
        {"F2", 3, kClarkeA, kClarkeE2, {51, -5, 42, 9}, 600000, 200000, 2.2014025, 0.99987742,
         46.48, 0, 0},
        {"F2E", 3, kClarkeA, kClarkeE2, {51, -5, 42, 9}, 600000, 2200000, 2.2014025, 0.99987742,
         46.48, 0, 0},
        {"F3", 3, kClarkeA, kClarkeE2, {51, -5, 42, 9}, 600000, 200000, 2.2014025, 0.999877499,
         44.06, 0, 0},
        {"F4", 3, kClarkeA, kClarkeE2, {43, 8.3, 41, 9.3}, 234.358, 185861.369, 2.2014025,
         0.99994471, 42.0954, 0, 0},
        {"RGF93", 4, kGrs80A, kGrs80E2, {51, -5, 42, 9}, 6600000, 700000, 3, 0.99905103, 46.3, 44,
         49},
        {"CC42", 4, kGrs80A, kGrs80E2, {44, -5, 40, 9}, 1200000, 1700000, 3, 0.9999146, 42, 41.15,
         42.45},
        {"CC43", 4, kGrs80A, kGrs80E2, {45, -5, 41, 9}, 2200000, 1700000, 3, 0.9999146, 43, 42.15,
         43.45},
        {"CC44", 4, kGrs80A, kGrs80E2, {46, -5, 42, 9}, 3200000, 1700000, 3, 0.9999146, 44, 43.15,
         44.45},
        {"CC45", 4, kGrs80A, kGrs80E2, {47, -5, 43, 9}, 4200000, 1700000, 3, 0.9999146, 45, 44.15,
         45.45},
        {"CC46", 4, kGrs80A, kGrs80E2, {48, -5, 44, 9}, 5200000, 1700000, 3, 0.9999146, 46, 45.15,
         46.45},
        {"CC47", 4, kGrs80A, kGrs80E2, {49, -5, 45, 9}, 6200000, 1700000, 3, 0.9999146, 47, 46.15,
         47.45},
        {"CC48", 4, kGrs80A, kGrs80E2, {50, -5, 46, 9}, 7200000, 1700000, 3, 0.9999146, 48, 47.15,
         48.45},
        {"CC49", 4, kGrs80A, kGrs80E2, {51, -5, 47, 9}, 8200000, 1700000, 3, 0.9999146, 49, 48.15,
         49.45},
        {"CC50", 4, kGrs80A, kGrs80E2, {52, -5, 48, 9}, 9200000, 1700000, 3, 0.9999146, 50, 49.15,
         50.45},
    };
    return rows;
}

TEST_F(CoordinateSystems, EveryRowOfTheTable) {
    for (const SystemCase& c : tableRows()) {
        SCOPED_TRACE(c.code);
        // The record is cleared for each row, otherwise a parallel or meridian left by the row
        // before would fail the comparison with 0.
        projectionParams().reset();
        Text<10> code(c.code);
        // Values that no row contains, so that a code the lookup does not find fails on the window
        // and the type.
        Window w{-99, -99, -99, -99};
        int type = -1;
        SETKOOSYS(code, w.north, w.west, w.south, w.east, type);
        const ProjectionParams& p = projectionParams();
        EXPECT_EQ(type, c.type);
        EXPECT_DOUBLE_EQ(w.north, c.window.north);
        EXPECT_DOUBLE_EQ(w.west, c.window.west);
        EXPECT_DOUBLE_EQ(w.south, c.window.south);
        EXPECT_DOUBLE_EQ(w.east, c.window.east);
        // The record keeps the axis in tenths of a millimetre: 6378137.0 m is stored as
        // 63781370000.
        EXPECT_DOUBLE_EQ(p.a, c.a * 10000.0);
        EXPECT_DOUBLE_EQ(p.e2, c.e2);
        EXPECT_DOUBLE_EQ(p.ep2, c.e2 / (1.0 - c.e2));
        EXPECT_DOUBLE_EQ(p.falseOrigin1, c.origin1);
        EXPECT_DOUBLE_EQ(p.falseOrigin2, c.origin2);
        EXPECT_DOUBLE_EQ(p.centralMeridian, c.centralMeridian);
        EXPECT_DOUBLE_EQ(p.scaleFactor, c.scaleFactor);
        EXPECT_DOUBLE_EQ(p.latitudeOfOrigin, c.latitudeOfOrigin);
        EXPECT_DOUBLE_EQ(p.standardParallel1, c.parallel1);
        EXPECT_DOUBLE_EQ(p.standardParallel2, c.parallel2);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(runState().messageCount, 0);
    }
}

// The projection record is updated in place, not rebuilt, so a field can still hold the value of
// an earlier system. Code that reads it has to go by the type: after RGF93 and then D3 the
// parallels are still 44 and 49, although a type 2 projection has none.
TEST_F(CoordinateSystems, RowsLeaveTheFieldsTheyDoNotSet) {
    Text<10> code("RGF93");
    double n = 0, w = 0, s = 0, e = 0;
    int type = 0;
    SETKOOSYS(code, n, w, s, e, type);
    code = "D3";  // type 2 sets meridian, k0 and origin but not the parallels
    SETKOOSYS(code, n, w, s, e, type);
    EXPECT_DOUBLE_EQ(projectionParams().centralMeridian, 9.0);
    EXPECT_DOUBLE_EQ(projectionParams().standardParallel1, 44.0);
    EXPECT_DOUBLE_EQ(projectionParams().standardParallel2, 49.0);
    code = "CH";  // type 1 sets none of them
    SETKOOSYS(code, n, w, s, e, type);
    EXPECT_EQ(type, 1);
    EXPECT_DOUBLE_EQ(projectionParams().centralMeridian, 9.0);
    // The scale factor 1.0 comes from D3, which replaced the 0.99905103 of RGF93; CH itself brings
    // in just its ellipsoid and false origin here.
    EXPECT_DOUBLE_EQ(projectionParams().scaleFactor, 1.0);
    EXPECT_DOUBLE_EQ(projectionParams().standardParallel2, 49.0);
    EXPECT_DOUBLE_EQ(projectionParams().falseOrigin1, 200000.0);
}

TEST_F(CoordinateSystems, CodesCompareWholeWithTrailingBlanksIgnored) {
    double n = -1, w = -1, s = -1, e = -1;
    int type = -1;
    Text<10> padded("CH        ");
    SETKOOSYS(padded, n, w, s, e, type);
    EXPECT_EQ(type, 1);
    // Near misses of real codes: one letter too many, a missing digit, numbers just outside a
    // family, and a leading blank, which counts, unlike a trailing one.
    for (const char* other : {"CHX", "D", "D7", "F5", "CC41", "CC51", " CH"}) {
        SCOPED_TRACE(other);
        Text<10> code(other);
        // Preset again for each code, because -1 afterwards is the proof that a code without a
        // match leaves the window and the type untouched.
        n = w = s = e = -1;
        type = -1;
        SETKOOSYS(code, n, w, s, e, type);
        EXPECT_EQ(type, -1);
        EXPECT_EQ(n, -1);
        EXPECT_EQ(e, -1);
    }
    EXPECT_EQ(runState().messageCount, 0);
}

struct UtmCase {
    const char* code;
    int zone;
    bool south;
};

// UTM systems are computed from the zone number rather than read from a row. A blank or a zero may
// stand before a single digit, a final N means north like no letter at all, and a final S selects
// the southern false northing and window.
TEST_F(CoordinateSystems, UtmZonesAndHemispheres) {
    const UtmCase cases[] = {{"UTM32S", 32, true}, {"UTM32", 32, false}, {"UTM5", 5, false},
                             {"UTM 5", 5, false},  {"UTM01", 1, false}, {"UTM60S", 60, true},
                             {"UTM33N", 33, false}, {"UTM05S", 5, true}};
    for (const UtmCase& c : cases) {
        SCOPED_TRACE(c.code);
        Text<10> code(c.code);
        double n = 0, w = 0, s = 0, e = 0;
        int type = 0;
        SETKOOSYS(code, n, w, s, e, type);
        const ProjectionParams& p = projectionParams();
        EXPECT_EQ(type, 2);
        EXPECT_EQ(code, c.code);
        // Zones are six degrees wide and counted from 180 west: zone 32 has its meridian at 6 * 32
        // - 183 = 9 and its edges at 6 and 12, zone 5 its meridian at -153.
        EXPECT_DOUBLE_EQ(p.centralMeridian, 6.0 * c.zone - 183.0);
        EXPECT_DOUBLE_EQ(p.scaleFactor, 0.9996);
        EXPECT_DOUBLE_EQ(p.latitudeOfOrigin, 0.0);
        EXPECT_DOUBLE_EQ(p.a, kGrs80A * 10000.0);
        EXPECT_DOUBLE_EQ(p.e2, kGrs80E2);
        // The southern false northing of 10000000 keeps northings positive below the equator.
        EXPECT_DOUBLE_EQ(p.falseOrigin1, c.south ? 10000000.0 : 0.0);
        EXPECT_DOUBLE_EQ(p.falseOrigin2, 500000.0);
        EXPECT_DOUBLE_EQ(n, c.south ? 0.0 : 80.0);
        EXPECT_DOUBLE_EQ(s, c.south ? -80.0 : 0.0);
        EXPECT_DOUBLE_EQ(w, 6.0 * c.zone - 186.0);
        EXPECT_DOUBLE_EQ(e, 6.0 * c.zone - 180.0);
    }
    EXPECT_EQ(runState().messageCount, 0);
    // UTM32S as documented: meridian 9, window 0 / 6 / -80 / 12.
    Text<10> code("UTM32S");
    double n = 0, w = 0, s = 0, e = 0;
    int type = 0;
    SETKOOSYS(code, n, w, s, e, type);
    EXPECT_DOUBLE_EQ(projectionParams().centralMeridian, 9.0);
    EXPECT_DOUBLE_EQ(w, 6.0);
    EXPECT_DOUBLE_EQ(e, 12.0);
    Text<10> five("UTM5");
    SETKOOSYS(five, n, w, s, e, type);
    EXPECT_DOUBLE_EQ(projectionParams().centralMeridian, -153.0);
}

// A zone that cannot be read or lies outside 1 to 60 gives one message and the constants of zone
// 32 north, and the caller's code is rewritten to match. A hemisphere letter does not survive the
// fallback: UTM00S ends up north. UTM5S is refused as well, although UTM05S is accepted.
TEST_F(CoordinateSystems, BadUtmZoneFallsBackToZone32North) {
    for (const char* bad : {"UTM61", "UTM0", "UTMX", "UTM", "UTM-1", "UTM5S", "UTM00S"}) {
        SCOPED_TRACE(bad);
        runState().reset();
        runState().currentCard = 17;
        Text<10> code(bad);
        double n = 0, w = 0, s = 0, e = 0;
        int type = 0;
        SETKOOSYS(code, n, w, s, e, type);
        EXPECT_EQ(runState().messageCount, 1);
        // The view shows the full ten characters, so this also proves that nothing of a longer
        // code, such as the S of UTM00S, is left behind the new one.
        EXPECT_EQ(code.view(), "UTM32     ");
        EXPECT_EQ(type, 2);
        EXPECT_DOUBLE_EQ(projectionParams().centralMeridian, 9.0);
        EXPECT_DOUBLE_EQ(projectionParams().falseOrigin1, 0.0);
        EXPECT_DOUBLE_EQ(projectionParams().falseOrigin2, 500000.0);
        EXPECT_DOUBLE_EQ(n, 80.0);
        EXPECT_DOUBLE_EQ(s, 0.0);
        // The rewritten code finds zone 32 directly.
        SETKOOSYS(code, n, w, s, e, type);
        // Still the single message of the first lookup: the rewritten code is valid, so looking it
        // up again reports nothing.
        EXPECT_EQ(runState().messageCount, 1);
    }
}

// For a code without a row the ellipsoid already in the record stays in force, and the second
// eccentricity is derived from it afresh. With e2 = 0.5 that is 0.5 / (1 - 0.5) = 1, which
// replaces the preset 7. The window, the type and the code keep the caller's values.
TEST_F(CoordinateSystems, CodeOutsideTheTableChangesOnlyTheSecondEccentricity) {
    ProjectionParams& p = projectionParams();
    p.a = 123.0;
    p.e2 = 0.5;
    p.ep2 = 7.0;
    p.falseOrigin1 = 11.0;
    Text<10> code("LOC");
    double n = 1, w = 2, s = 3, e = 4;
    int type = 9;
    SETKOOSYS(code, n, w, s, e, type);
    EXPECT_DOUBLE_EQ(p.ep2, 1.0);
    EXPECT_DOUBLE_EQ(p.a, 123.0);
    EXPECT_DOUBLE_EQ(p.e2, 0.5);
    EXPECT_DOUBLE_EQ(p.falseOrigin1, 11.0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 4);
    EXPECT_EQ(type, 9);
    EXPECT_EQ(code, "LOC");
    EXPECT_EQ(runState().messageCount, 0);
}

// Gives each line a text with its own number, so that a line copied to the wrong place can be
// recognised.
void fillListingTexts() {
    for (int i = 1; i <= ListingTextTable::kLines; ++i)
        listingTexts().line(i) = "line " + std::to_string(i) + " text";
}

const int kTargets[16] = {111, 81, 124, 7, 15, 130, 131, 137, 138, 167, 168, 169, 170, 171, 172, 173};

// The lookup and the exchange of headings are separate steps: SETKOOSYS must not touch the texts,
// and the caller asks hasVariantHeadings before it calls exchangeHeadings. CC99 is in the list
// although tableRows has no such row, so the heading test accepts it without a row there.
TEST_F(CoordinateSystems, FrenchSystemsSwapTheirHeadings) {
    for (const char* french : {"F1", "F2", "F2E", "F3", "F4", "RGF93", "CC42", "CC50", "CC99"}) {
        SCOPED_TRACE(french);
        // Also clears headingsExchanged, which the code before this one has set; the check that
        // the lookup leaves it false depends on that.
        listingTexts().reset();
        fillListingTexts();
        listingTexts().line(200) = "variant heading with text to column 133";
        // A mark in column 133 shows that the copy carries the line out to that column and does
        // not stop at the end of the visible words.
        listingTexts().line(200).put(133, "|");
        Text<10> code(french);
        double n = 0, w = 0, s = 0, e = 0;
        int type = 0;
        // The lookup leaves the texts alone; the job takes the exchange.
        const ListingTextTable filled = listingTexts();
        SETKOOSYS(code, n, w, s, e, type);
        for (int i = 1; i <= ListingTextTable::kLines; ++i)
            EXPECT_EQ(listingTexts().line(i).view(), filled.line(i).view());
        EXPECT_FALSE(listingTexts().headingsExchanged);
        ASSERT_TRUE(hasVariantHeadings(code));
        exchangeHeadings(listingTexts());
        EXPECT_TRUE(listingTexts().headingsExchanged);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(listingTexts().line(kTargets[i]).view(), listingTexts().line(193 + i).view())
                << "line " << kTargets[i];
        }
        EXPECT_EQ(listingTexts().line(137).col(133), '|');
        // Lines outside the pairing stay as they were.
        EXPECT_EQ(listingTexts().line(8), "line 8 text");
        EXPECT_EQ(listingTexts().line(166), "line 166 text");
        EXPECT_EQ(listingTexts().line(174), "line 174 text");
        // The exchange copies in one direction: the variant lines keep their own text and do not
        // receive the standard headings.
        EXPECT_EQ(listingTexts().line(193), "line 193 text");
        // A second lookup and exchange leave everything as after the first.
        const ListingTextTable before = listingTexts();
        SETKOOSYS(code, n, w, s, e, type);
        exchangeHeadings(listingTexts());
        for (int i = 1; i <= ListingTextTable::kLines; ++i)
            EXPECT_EQ(listingTexts().line(i).view(), before.line(i).view());
    }
}

// C1 is the telling case: it starts with C like the CC codes but is a Swiss system, so it must
// keep the standard headings.
TEST_F(CoordinateSystems, OtherSystemsKeepTheirHeadings) {
    for (const char* other : {"CH", "LV95", "D3", "LUX", "UTM32", "LOC", "C1"}) {
        SCOPED_TRACE(other);
        fillListingTexts();
        Text<10> code(other);
        double n = 0, w = 0, s = 0, e = 0;
        int type = 0;
        SETKOOSYS(code, n, w, s, e, type);
        for (int i = 1; i <= ListingTextTable::kLines; ++i)
            EXPECT_EQ(listingTexts().line(i), "line " + std::to_string(i) + " text");
        EXPECT_FALSE(hasVariantHeadings(code));
    }
}

// GETELLPAR goes through the same lookup, so asking for an ellipsoid also changes the global
// projection record. A caller in the middle of a projection must expect that. The axis comes back
// in the record's unit, tenths of a millimetre.
TEST_F(CoordinateSystems, EllipsoidOfACode) {
    struct Case {
        const char* code;
        double a, e2;
    };
    const Case cases[] = {{"D4", kBesselA, kBesselE2},
                          {"HR6", kBesselA, 0.006674372097},
                          {"AL", 6378245.0, 0.006693422},
                          {"LUX", 6378388.0, 0.006722670022316715},
                          {"F2E", kClarkeA, kClarkeE2},
                          {"UTM31", kGrs80A, kGrs80E2},
                          {"CC47", kGrs80A, kGrs80E2},
                          {"MN95", kBesselA, kBesselE2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Text<10> code(c.code);
        double a = 0, e2 = 0;
        GETELLPAR(code, a, e2);
        EXPECT_DOUBLE_EQ(a, c.a * 10000.0);
        EXPECT_DOUBLE_EQ(e2, c.e2);
        EXPECT_DOUBLE_EQ(projectionParams().a, a);  // the record is set as well
    }
    // The fallback for a bad zone applies here too, so the code is rewritten and the ellipsoid is
    // the one of the UTM systems. The count is 1 because none of the codes above gave a message.
    Text<10> bad("UTM99");
    double a = 0, e2 = 0;
    GETELLPAR(bad, a, e2);
    EXPECT_EQ(bad, "UTM32");
    EXPECT_EQ(runState().messageCount, 1);
    EXPECT_DOUBLE_EQ(a, kGrs80A * 10000.0);
}

// Where the table and the registry differ beyond the rounding of the
// table's literals, the table's value stands; these are the differences,
// each with the registry's value, so that a change on either side shows.
struct KnownDifference {
    const char* parameter;
    double table;
    double registry;
    const char* what;
};
// Entries are found by parameter name and table value, not by system code, so one Bessel entry
// serves the Swiss rows and D2 to D6 alike. The Paris meridian is in decimal degrees, as after
// degreesOf: 2 + 20/60 + 14.025/3600 = 2.337229166666667.
const KnownDifference kKnownDifferences[] = {
    {"e2", 0.006674372231, 0.006674372231802145, "Bessel 1841 (rf 299.1528128), e2 cut after 12 decimals"},
    {"e2", 0.006674372097, 0.006674372231802145, "the Croatian rows' e2 against Bessel 1841 of MGI"},
    {"e2", 0.006693422, 0.006693421622965943, "Krassowsky (rf 298.3), e2 to 9 decimals"},
    {"e2", 0.006803488, 0.006803487646299932, "Clarke 1880 IGN (rf 293.4660212936269), e2 to 9 decimals"},
    {"central meridian", 2.337229166666667, 2.3372291699999908,
     "Paris: 2 20'14.025\" against the registry's 2.5969213 grad"},
};

// Compares the parameters of one system with the registry. An object is made per code, while the
// list of accepted differences is shared by all of them and printed at the end of the test.
class RegistryCheck {
public:
    explicit RegistryCheck(std::string code) : code_(std::move(code)) {}

    // A listed difference is tried first and pins both sides: the table's value has to match the
    // entry, and the registry's value has to be the one noted there. If the table's value changes,
    // the entry no longer applies and the ordinary tolerance decides. A missing registry parameter
    // ends this comparison alone, not the test.
    void compare(const char* parameter, double table, std::optional<double> registry, double tolerance) {
        SCOPED_TRACE(code_ + " " + parameter);
        ASSERT_TRUE(registry.has_value()) << "the registry has no such parameter";
        for (const KnownDifference& k : kKnownDifferences) {
            // The relative 1e-15 allows for the rounding of a value that went through degreesOf,
            // yet keeps the two Bessel entries apart, which differ by about 1.3e-10.
            if (std::string(parameter) == k.parameter && std::fabs(table - k.table) <= std::fabs(k.table) * 1e-15) {
                EXPECT_NEAR(*registry, k.registry, std::fabs(k.registry) * 1e-14);
                reported.push_back(code_ + " " + parameter + ": table " + text(table) + ", registry " +
                                   text(*registry) + " (" + k.what + ")");
                return;
            }
        }
        EXPECT_NEAR(table, *registry, tolerance);
    }

    // Shared by the checks of all codes, hence static; the test clears it before its loop so that
    // a repeated run does not print old entries.
    static inline std::vector<std::string> reported;

private:
    static std::string text(double v) {
        // Sixteen significant digits are needed to show differences as small as 8e-13 in e2, and
        // they fit the buffer with sign and exponent.
        char b[40];
        std::snprintf(b, sizeof b, "%.16g", v);
        return b;
    }
    std::string code_;
};

// Turns a packed angle of the table into the registry's decimal degrees: 49.3 is 49 degrees 30
// minutes and gives 49.5.
double degreesOf(double dms) {
    double d = 0;
    DMSTODEG(dms, d);
    return d;
}

// The grid position of a registry origin (decimal degrees) in the system of
// code, by the program's own projection.
void projectOrigin(const char* name, double latitude, double longitude, double& northing, double& easting,
                   double& convergence) {
    Text<10> code(name);
    double n = 0, w = 0, s = 0, e = 0;
    int type = 0;
    // Loads the system into the global record that PRJGEOGRD is given below, and supplies the type
    // it needs, so this call must come first.
    SETKOOSYS(code, n, w, s, e, type);
    double latDms = 0, lonDms = 0;
    // The projection takes its angles packed as degrees, minutes and seconds, while the registry's
    // are decimal, so both are converted here.
    DEGTODMS(latitude, latDms);
    DEGTODMS(longitude, lonDms);
    PRJGEOGRD(type, projectionParams(), latDms, lonDms, northing, easting, convergence);
}

// The table's constants, as the rows above copy them, against the
// definitions of PROJ's registry by EPSG code.
TEST_F(CoordinateSystems, RowsAgreeWithTheRegistry) {
    const std::string projinfo = test::projinfoProgram();
    // The registry is read through an external program; without it this test is skipped and the
    // rows are held to tableRows alone.
    if (projinfo.empty()) GTEST_SKIP() << "projinfo is not installed";
    // Tolerances in the units of the values: a micrometre for lengths, and for angles 1e-11
    // degrees, which is about a micrometre on the ground. They leave room for rounding but not for
    // a different constant.
    constexpr double kMetre = 1e-6, kE2 = 2e-13, kDegree = 1e-11, kScale = 1e-12;
    RegistryCheck::reported.clear();
    int compared = 0;
    for (const test::RegistryCode& rc : test::kRegistryCodes) {
        SCOPED_TRACE(std::string(rc.code) + " EPSG:" + std::to_string(rc.epsg));
        const std::optional<test::RegistryDefinition> reg = test::registryDefinition(projinfo, rc.epsg);
        ASSERT_TRUE(reg.has_value()) << "projinfo gave no definition";
        // The row: copied above, or for UTM the record of the lookup.
        SystemCase row{};
        // The copied row is preferred because EveryRowOfTheTable already holds the lookup to it.
        // The UTM codes have no row there, so their values are taken from the record after a
        // lookup, with the axis scaled back to metres by 1e-4.
        bool found = false;
        for (const SystemCase& c : tableRows())
            if (std::string(c.code) == rc.code) row = c, found = true;
        if (!found) {
            Text<10> code(rc.code);
            Window w{};
            SETKOOSYS(code, w.north, w.west, w.south, w.east, row.type);
            const ProjectionParams& p = projectionParams();
            row.a = p.a * 1e-4;
            row.e2 = p.e2;
            row.origin1 = p.falseOrigin1;
            row.origin2 = p.falseOrigin2;
            row.centralMeridian = p.centralMeridian;
            row.scaleFactor = p.scaleFactor;
        }
        RegistryCheck check(rc.code);
        check.compare("a", row.a, reg->a, kMetre);
        check.compare("e2", row.e2, reg->e2, kE2);
        // Registry longitudes count from the system's own prime meridian, the table's from
        // Greenwich, so this is added to each longitude before it is compared. For a system based
        // on Paris a longitude of 0 becomes 2.33722917.
        const double pm = reg->primeMeridian;
        double n = 0, e = 0, g = 0;
        // The type decides which registry parameters exist, in which unit the row's angles are,
        // and which of the two origin values is the easting.
        switch (row.type) {
            case kObliqueCylindrical:
                EXPECT_EQ(reg->method, "Hotine Oblique Mercator (variant B)");
                check.compare("azimuth", 90.0, reg->find({"Azimuth of initial line"}), 1e-9);
                check.compare("scale factor", 1.0, reg->find({"Scale factor on initial line"}), kScale);
                check.compare("false easting", row.origin2, reg->find({"Easting at projection centre"}), kMetre);
                check.compare("false northing", row.origin1, reg->find({"Northing at projection centre"}), kMetre);
                // The origin is built into the projection's constants: the
                // registry's projection centre maps onto the false origin.
                projectOrigin(rc.code, *reg->find({"Latitude of projection centre"}),
                              *reg->find({"Longitude of projection centre"}) + pm, n, e, g);
                // The centre has to land within a millimetre of the false origin, and the
                // convergence there has to vanish.
                EXPECT_NEAR(n, row.origin1, 1e-3);
                EXPECT_NEAR(e, row.origin2, 1e-3);
                EXPECT_NEAR(g, 0.0, 1e-9);
                break;
            case kTransverseMercator: {
                EXPECT_EQ(reg->method, "Transverse Mercator");
                // Type 2 rows hold decimal degrees, so the meridian is compared as it stands,
                // without degreesOf. A longitude missing in the registry counts as 0.
                check.compare("central meridian", row.centralMeridian,
                              reg->find({"Longitude of natural origin"}).value_or(0) + pm, kDegree);
                check.compare("scale factor", row.scaleFactor, reg->find({"Scale factor at natural origin"}), kScale);
                check.compare("false easting", row.origin2, reg->find({"False easting"}), kMetre);
                const double lat0 = reg->find({"Latitude of natural origin"}).value_or(0);
                // The lookup has no latitude of origin for these rows, so the false northings can
                // be compared directly just when the registry's latitude is 0. Otherwise, as for
                // LUX with its -5422420.1398, the comparison goes through the projection.
                if (lat0 == 0.0) {
                    check.compare("false northing", row.origin1, reg->find({"False northing"}), kMetre);
                } else {
                    // The table folds the origin's latitude into its false
                    // northing: the registry's origin maps onto its false
                    // northing.
                    projectOrigin(rc.code, lat0, row.centralMeridian, n, e, g);
                    EXPECT_NEAR(n, *reg->find({"False northing"}), 1e-3);
                }
                break;
            }
            case kLambertOneParallel:
                EXPECT_EQ(reg->method, "Lambert Conic Conformal (1SP)");
                check.compare("latitude of origin", degreesOf(row.latitudeOfOrigin),
                              reg->find({"Latitude of natural origin"}), kDegree);
                check.compare("central meridian", degreesOf(row.centralMeridian),
                              reg->find({"Longitude of natural origin"}).value_or(0) + pm, kDegree);
                check.compare("scale factor", row.scaleFactor, reg->find({"Scale factor at natural origin"}), kScale);
                // The origin pair is the other way round for this type: origin1 is the easting,
                // origin2 the northing.
                check.compare("false easting", row.origin1, reg->find({"False easting"}), kMetre);
                check.compare("false northing", row.origin2, reg->find({"False northing"}), kMetre);
                break;
            case kLambertTwoParallels: {
                EXPECT_EQ(reg->method, "Lambert Conic Conformal (2SP)");
                check.compare("latitude of origin", degreesOf(row.latitudeOfOrigin),
                              reg->find({"Latitude of false origin"}), kDegree);
                check.compare("central meridian", degreesOf(row.centralMeridian),
                              reg->find({"Longitude of false origin"}).value_or(0) + pm, kDegree);
                const double r1 = *reg->find({"Latitude of 1st standard parallel"});
                const double r2 = *reg->find({"Latitude of 2nd standard parallel"});
                // The registry may name either parallel first, whereas the rows put the southern
                // one first, so the pair is sorted before the comparison. The row's scale factor
                // has no counterpart here, since this method is defined by its two parallels.
                check.compare("southern parallel", degreesOf(row.parallel1), std::min(r1, r2), kDegree);
                check.compare("northern parallel", degreesOf(row.parallel2), std::max(r1, r2), kDegree);
                check.compare("false easting", row.origin2, reg->find({"Easting at false origin"}), kMetre);
                check.compare("false northing", row.origin1, reg->find({"Northing at false origin"}), kMetre);
                break;
            }
            default: ADD_FAILURE() << "no projection type";
        }
        ++compared;
    }
    // Guards against a registry code that drops out of the loop without being compared.
    EXPECT_EQ(compared, static_cast<int>(std::size(test::kRegistryCodes)));
    // Accepted differences do not fail the test, so they are printed to stay visible in its
    // output.
    for (const std::string& line : RegistryCheck::reported) std::cout << "  differs from the registry: " << line << "\n";
}

}  // namespace
}  // namespace zelo
