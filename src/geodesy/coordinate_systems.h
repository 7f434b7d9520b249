// The coordinate-system table: the national systems a job can work in, each
// with its reference ellipsoid, projection type and constants, and the
// geographic window it covers. SETKOOSYS fills the process-wide record
// ProjectionParams for a code; the projection routines read it.
#pragma once

#include "runtime/text.h"

namespace zelo {

// Projection types of the table.
inline constexpr int kObliqueCylindrical = 1;  // oblique conformal cylindrical (Swiss)
inline constexpr int kTransverseMercator = 2;  // Gauss-Krueger series, also UTM
inline constexpr int kLambertOneParallel = 3;  // Lambert conic, one parallel and k0
inline constexpr int kLambertTwoParallels = 4; // Lambert conic, two parallels

// The current coordinate system. A system's row writes only the fields its
// projection type reads; the others keep the values of the previous system.
struct ProjectionParams {
    double a = 0.0;    // semi-major axis, 0.1 mm
    double e2 = 0.0;   // first eccentricity squared
    double ep2 = 0.0;  // second eccentricity squared, e2 / (1 - e2)
    // False origin in metres: (northing, easting) for types 1, 2 and 4,
    // (easting, northing) for type 3.
    double falseOrigin1 = 0.0;
    double falseOrigin2 = 0.0;
    // Type 2: decimal degrees; types 3 and 4: sexagesimal dd.mmss.
    double centralMeridian = 0.0;
    double scaleFactor = 0.0;        // k0 (types 2 and 3)
    double latitudeOfOrigin = 0.0;   // dd.mmss (types 3 and 4; 0 for type 2)
    double standardParallel1 = 0.0;  // dd.mmss (type 4)
    double standardParallel2 = 0.0;  // dd.mmss (type 4)

    void reset() { *this = ProjectionParams{}; }
};
ProjectionParams& projectionParams();

// Looks the code up and fills ProjectionParams; returns the system's window
// (north, west, south, east in dd.mm, east longitudes positive) and its
// projection type. A UTM code with an unreadable zone or one outside 1..60
// raises message 444 and is rewritten to "UTM32". A code not in the table
// changes only e'2 and leaves the outputs as the caller had them. The
// listing texts are not touched: see hasVariantHeadings.
void SETKOOSYS(Text<10>& code, double& north, double& west, double& south, double& east,
               int& type);

// The ellipsoid of a code: a (0.1 mm) and e2, with ProjectionParams set for
// the code as a side effect.
void GETELLPAR(Text<10>& code, double& a, double& e2);

// The false easting and northing (metres) of a code's row of the table,
// without touching ProjectionParams; false for a code without a row (such
// as "LOC"). A UTM code whose zone cannot be read counts as UTM32.
bool systemFalseOrigin(const Text<10>& code, double& easting, double& northing);

// The French systems (F1, F2, F2E, F3, F4, RGF93 and every code beginning
// "CC", known or not) print variants of some listing headings. The job
// exchanges them (exchangeHeadings of the listing texts) when card 17 looks
// its code up (GETELLPAR), and again after each load of the listing texts.
// Every later lookup in the job is of the same code on the same texts and
// would repeat the exchange without changing a line, so the conversions
// (CNVGRDGEO, reduceGridLine) need not take it.
bool hasVariantHeadings(const Text<10>& code);

}  // namespace zelo
