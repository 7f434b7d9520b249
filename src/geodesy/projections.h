// Map projections of the coordinate-system table (geographic to grid) and the
// numerical grid-to-geographic conversion built on them. The sexagesimal
// conversions they use are those of geodesy/angles.h.
//
// Grid coordinates are metres; geographic input to the forward projections is
// sexagesimal dd.mmss; the meridian convergence is decimal degrees, positive
// east of the central meridian. The projections read ProjectionParams.
#pragma once

#include <array>

#include "runtime/text.h"

namespace zelo {

// Message raised by CNVGRDGEO when a point does not converge.
inline constexpr int kGridToGeographicNoConvergence = 1040;
// Passes CNVGRDGEO makes at most before it gives up on a point.
inline constexpr int kGridToGeographicMaxPasses = 1000;

// Isometric latitude on the record's ellipsoid; latitude in dd.mmss.
void CALCISOLAT(double latitude, double& isometric);

// Forward projections: latitude and longitude in dd.mmss; northing and
// easting in metres; convergence in degrees.
void PRJOBLCYL(double latitude, double longitude, double& northing, double& easting,
               double& convergence);
void PRJTMERC(double latitude, double longitude, double& northing, double& easting,
              double& convergence);
void PRJLAMB1(double latitude, double longitude, double& northing, double& easting,
              double& convergence);
void PRJLAMB2(double latitude, double longitude, double& northing, double& easting,
              double& convergence);
// The projection of `type` (1 to 4); any other type gives zeros.
void PRJGEOGRD(int type, double latitude, double longitude, double& northing, double& easting,
               double& convergence);

// Least-squares affine fit of geographic on grid coordinates over four
// points: longitude = P1 + P3*E + P6*N, latitude = P2 + P5*E + P4*N (P[0] is
// P1). Latitudes and longitudes in degrees, eastings and northings in metres.
void FITAFFIN4(const std::array<double, 4>& latitudes, const std::array<double, 4>& longitudes,
               const std::array<double, 4>& eastings, const std::array<double, 4>& northings,
               std::array<double, 6>& p);

// Geographic position of a grid point (northing x, easting y in metres) in
// the system of `code`: latitude and longitude in decimal degrees, the
// convergence at the point in degrees, and the system's a (0.1 mm) and e2.
// A point that does not converge within kGridToGeographicMaxPasses passes,
// or a code without a projection, raises message 1040 (no context) and
// returns the last iterate.
void CNVGRDGEO(Text<10>& code, double x, double y, double& latitude, double& longitude,
               double& convergence, double& a, double& e2);

}  // namespace zelo
