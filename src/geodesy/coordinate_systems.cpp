/*
 * Keeps the constants of the grid systems in two tables and copies those of one code into a record
 * shared by the whole process. SETKOOSYS tries the leading rows, the UTM prefix and the trailing
 * rows in that order; applyRow or applyUtm then fills the record and the caller's window and type.
 * GETELLPAR takes the same path, while systemFalseOrigin reads the tables without touching the
 * record. A later lookup overwrites the record, so its values must be read or copied before
 * another code is looked up.
 */
#include "geodesy/coordinate_systems.h"

#include <array>
#include <string_view>

#include "common/message_numbers.h"
#include "common/messages.h"

namespace zelo {

namespace {

// a in 0.1 mm, as the record holds it.
struct Ellipsoid {
    double a;
    double e2;
};
constexpr Ellipsoid kBessel{63773971550.0, 0.006674372231};
constexpr Ellipsoid kBesselCroatia{63773971550.0, 0.006674372097};
constexpr Ellipsoid kKrassowsky{63782450000.0, 0.006693422};
constexpr Ellipsoid kInternational{63783880000.0, 0.006722670022316715};
constexpr Ellipsoid kClarke1880{63782492000.0, 0.006803488};
constexpr Ellipsoid kGrs80{63781370000.0, 0.006694380023};

struct SystemRow {
    std::string_view code;
    int type;
    Ellipsoid ellipsoid;
    double north, west, south, east;  // dd.mm
    double origin1, origin2;          // in the record's order
    double centralMeridian, scaleFactor, latitudeOfOrigin;
    double parallel1, parallel2;
};

// Northing comes before easting. The zeros are not copied to the record for this type, as
// PRJOBLCYL carries its own constants.
constexpr SystemRow swiss(std::string_view code, double northing, double easting) {
    return {code, kObliqueCylindrical, kBessel, 48, 6, 46, 11, northing, easting, 0, 0, 0, 0, 0};
}

// The zone number leads the false easting, and the central meridian is three degrees per zone:
// zone 3 gives 3500000 m and 9 degrees. The eastern edge 18.3 means 18 degrees 30 minutes.
constexpr SystemRow germanZone(std::string_view code, int zone) {
    return {code, kTransverseMercator, kBessel, 56, 6, 48, 18.3,
            0, zone * 1000000.0 + 500000.0, 3.0 * zone, 1, 0, 0, 0};
}

constexpr SystemRow croatianZone(std::string_view code, int zone) {
    return {code, kTransverseMercator, kBesselCroatia, 47, 13, 40, 23,
            0, zone * 1000000.0 + 500000.0, 3.0 * zone, 0.9999, 0, 0, 0};
}

// This type stores easting before northing, and PRJLAMB1 and systemFalseOrigin depend on that. The
// meridian is packed as dd.mmss: 2.2014025 is 2 degrees 20 minutes 14.025 seconds.
constexpr SystemRow frenchZone(std::string_view code, double easting, double northing,
                               double k0, double phi0) {
    return {code, kLambertOneParallel, kClarke1880, 51, -5, 42, 9,
            easting, northing, 2.2014025, k0, phi0, 0, 0};
}

// The conic conformal zones CC42..CC50: window nn+2..nn-2, false northing
// (nn - 41) * 1000000 + 200000, origin at nn degrees, parallels (nn-1)15'
// and nn 45'.
constexpr SystemRow conicZone(std::string_view code, int nn) {
    // For nn = 45 the window runs from 47 down to 43 degrees, the false northing is 4200000 m and
    // the parallels are 44.15 and 45.45, in dd.mm.
    return {code, kLambertTwoParallels, kGrs80, nn + 2.0, -5, nn - 2.0, 9,
            (nn - 41) * 1000000.0 + 200000.0, 1700000, 3, 0.9999146, double(nn),
            nn - 1 + 0.15, nn + 0.45};
}

// The whole-code rows, in the order of comparison; UTM follows them, then
// RGF93 and the CC zones.
constexpr std::array<SystemRow, 23> kLeadingRows{{
    swiss("CH", 200000, 600000),
    swiss("C1", 200000, 600000),
    swiss("1903", 200000, 600000),
    swiss("LV03", 200000, 600000),
    swiss("MN03", 200000, 600000),
    swiss("1995", 1200000, 2600000),
    swiss("LV95", 1200000, 2600000),
    swiss("MN95", 1200000, 2600000),
    germanZone("D2", 2),
    germanZone("D3", 3),
    germanZone("D4", 4),
    germanZone("D5", 5),
    germanZone("D6", 6),
    {"AL", kTransverseMercator, kKrassowsky, 43, 19, 39, 21.3, 0, 4500000, 21, 1, 0, 0, 0},
    croatianZone("HR5", 5),
    croatianZone("HR6", 6),
    croatianZone("HR7", 7),
    {"LUX", kTransverseMercator, kInternational, 51, 5, 49, 7, -5422420.1398, 80000,
     6.166666666666667, 1, 0, 0, 0},
    frenchZone("F1", 600000, 200000, 0.999877341, 49.3),
    frenchZone("F2", 600000, 200000, 0.99987742, 46.48),
    frenchZone("F2E", 600000, 2200000, 0.99987742, 46.48),
    frenchZone("F3", 600000, 200000, 0.999877499, 44.06),
    {"F4", kLambertOneParallel, kClarke1880, 43, 8.3, 41, 9.3, 234.358, 185861.369, 2.2014025,
     0.99994471, 42.0954, 0, 0},
}};

// PRJLAMB2 derives its scale from the two parallels, so the scale factors in these rows reach the
// record without affecting its result.
constexpr std::array<SystemRow, 10> kTrailingRows{{
    {"RGF93", kLambertTwoParallels, kGrs80, 51, -5, 42, 9, 6600000, 700000, 3, 0.99905103,
     46.3, 44, 49},
    conicZone("CC42", 42),
    conicZone("CC43", 43),
    conicZone("CC44", 44),
    conicZone("CC45", 45),
    conicZone("CC46", 46),
    conicZone("CC47", 47),
    conicZone("CC48", 48),
    conicZone("CC49", 49),
    conicZone("CC50", 50),
}};

void applyRow(const SystemRow& row, double& north, double& west, double& south, double& east,
              int& type) {
    ProjectionParams& p = projectionParams();
    p.a = row.ellipsoid.a;
    p.e2 = row.ellipsoid.e2;
    p.falseOrigin1 = row.origin1;
    p.falseOrigin2 = row.origin2;
    if (row.type != kObliqueCylindrical) {
        p.centralMeridian = row.centralMeridian;
        p.scaleFactor = row.scaleFactor;
        p.latitudeOfOrigin = row.latitudeOfOrigin;
    }
    if (row.type == kLambertTwoParallels) {
        p.standardParallel1 = row.parallel1;
        p.standardParallel2 = row.parallel2;
    }
    north = row.north;
    west = row.west;
    south = row.south;
    east = row.east;
    type = row.type;
}

// Reads columns 4 and 5 of the code as an integer field: blanks are ignored,
// an all-blank field reads 0. Returns false when the field is not a number.
bool readZone(const Text<10>& code, int& zone) {
    // At most two digits are taken, so the value cannot overflow. A single digit counts the same
    // in either column, as the blank beside it is skipped.
    int value = 0;
    int sign = 1;
    bool digits = false;
    bool signSeen = false;
    for (std::size_t c = 4; c <= 5; ++c) {
        const char ch = code.col(c);
        if (ch == ' ') continue;
        if ((ch == '+' || ch == '-') && !digits && !signSeen) {
            signSeen = true;
            sign = ch == '-' ? -1 : 1;
        } else if (ch >= '0' && ch <= '9') {
            digits = true;
            value = value * 10 + (ch - '0');
        } else {
            return false;
        }
    }
    if (signSeen && !digits) return false;
    zone = sign * value;
    return true;
}

void applyUtm(Text<10>& code, double& north, double& west, double& south, double& east,
              int& type) {
    int zone = 0;
    // An all-blank field reads as 0, so it ends here too. The rewritten code goes back to the
    // caller through the reference.
    if (!readZone(code, zone) || zone < 1 || zone > 60) {
        ERRMSG(msg::CoordinateSystemUnknown, kind::Number);
        code = "UTM32";
        zone = 32;
    }
    // Read after the possible rewrite, so that the hemisphere belongs to the code the caller gets
    // back.
    const bool southern = code.col(6) == 'S';
    ProjectionParams& p = projectionParams();
    p.a = kGrs80.a;
    p.e2 = kGrs80.e2;
    p.falseOrigin1 = southern ? 10000000.0 : 0.0;
    p.falseOrigin2 = 500000.0;
    // Zones are six degrees wide, counted from 180 degrees west: zone 32 has its meridian at 9
    // degrees and its window from 6 to 12.
    p.centralMeridian = 6.0 * zone - 183.0;
    p.scaleFactor = 0.9996;
    p.latitudeOfOrigin = 0.0;
    north = southern ? 0.0 : 80.0;
    south = southern ? -80.0 : 0.0;
    west = 6.0 * zone - 186.0;
    east = 6.0 * zone - 180.0;
    type = kTransverseMercator;
}

}  // namespace

ProjectionParams& projectionParams() {
    static ProjectionParams record;
    return record;
}

// Table codes are compared as a whole, UTM just by its first three characters, since zone and
// hemisphere follow. Callers should preset the outputs to recognise an unknown code; CNVGRDGEO
// relies on a type preset to 0.
void SETKOOSYS(Text<10>& code, double& north, double& west, double& south, double& east,
               int& type) {
    bool found = false;
    for (const SystemRow& row : kLeadingRows) {
        if (code == row.code) {
            applyRow(row, north, west, south, east, type);
            found = true;
            break;
        }
    }
    if (!found && code.sub(1, 3) == "UTM") {
        applyUtm(code, north, west, south, east, type);
        found = true;
    }
    if (!found) {
        for (const SystemRow& row : kTrailingRows) {
            if (code == row.code) {
                applyRow(row, north, west, south, east, type);
                break;
            }
        }
    }

    // Neither applyRow nor applyUtm sets ep2, so it is derived here for both; PRJTMERC needs it to
    // match e2.
    ProjectionParams& p = projectionParams();
    p.ep2 = p.e2 / (1.0 - p.e2);
}

bool hasVariantHeadings(const Text<10>& code) {
    return code == "F1" || code == "F2" || code == "F2E" || code == "F3" || code == "F4" ||
           code == "RGF93" || code.sub(1, 2) == "CC";
}

// The search order must stay in step with SETKOOSYS. When the result is false, neither output has
// been written.
bool systemFalseOrigin(const Text<10>& code, double& easting, double& northing) {
    auto fromRow = [&](const SystemRow& row) {
        // Type 3 rows hold (easting, northing), the others (northing, easting).
        easting = row.type == kLambertOneParallel ? row.origin1 : row.origin2;
        northing = row.type == kLambertOneParallel ? row.origin2 : row.origin1;
        return true;
    };
    for (const SystemRow& row : kLeadingRows)
        if (code == row.code) return fromRow(row);
    if (code.sub(1, 3) == "UTM") {
        easting = 500000.0;
        northing = code.col(6) == 'S' ? 10000000.0 : 0.0;
        return true;
    }
    for (const SystemRow& row : kTrailingRows)
        if (code == row.code) return fromRow(row);
    return false;
}

// For a code without a row, a and e2 come out as the record already held them, which is 0 before
// any successful lookup.
void GETELLPAR(Text<10>& code, double& a, double& e2) {
    double north = 0.0, west = 0.0, south = 0.0, east = 0.0;
    int type = 0;
    SETKOOSYS(code, north, west, south, east, type);
    a = projectionParams().a;
    e2 = projectionParams().e2;
}

}  // namespace zelo
