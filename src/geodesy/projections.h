// Map projections of the coordinate-system table (geographic to grid) and the
// numerical grid-to-geographic conversion built on them. The sexagesimal
// conversions they use are those of geodesy/angles.h.
//
// Grid coordinates are metres; geographic input to the forward projections is
// sexagesimal dd.mmss; the meridian convergence is decimal degrees, positive
// east of the central meridian. The projections take the parameters of the
// system as an argument (ProjectionParams, as SETKOOSYS fills them).
#pragma once

#include <array>

#include "geodesy/coordinate_systems.h"
#include "common/message_numbers.h"
#include "runtime/text.h"

namespace zelo {

// Passes CNVGRDGEO makes at most before it gives up on a point.
inline constexpr int kGridToGeographicMaxPasses = 1000;

// Isometric latitude on the ellipsoid of p; latitude in dd.mmss.
void CALCISOLAT(const ProjectionParams& p, double latitude, double& isometric);

// Forward projections in the system of p: latitude and longitude in dd.mmss;
// northing and easting in metres; convergence in degrees.
void PRJOBLCYL(const ProjectionParams& p, double latitude, double longitude, double& northing,
               double& easting, double& convergence);
void PRJTMERC(const ProjectionParams& p, double latitude, double longitude, double& northing,
              double& easting, double& convergence);
void PRJLAMB1(const ProjectionParams& p, double latitude, double longitude, double& northing,
              double& easting, double& convergence);
void PRJLAMB2(const ProjectionParams& p, double latitude, double longitude, double& northing,
              double& easting, double& convergence);
// The projection of `type` (1 to 4); any other type gives zeros.
void PRJGEOGRD(int type, const ProjectionParams& p, double latitude, double longitude, double& northing,
               double& easting, double& convergence);

// Least-squares affine fit of geographic on grid coordinates over four
// points: longitude = P1 + P3*E + P6*N, latitude = P2 + P5*E + P4*N (P[0] is
// P1). Latitudes and longitudes in degrees, eastings and northings in metres.
void FITAFFIN4(const std::array<double, 4>& latitudes, const std::array<double, 4>& longitudes,
               const std::array<double, 4>& eastings, const std::array<double, 4>& northings,
               std::array<double, 6>& p);

// How a grid-to-geographic conversion ended.
enum class GridConversion {
    Converged,
    NotConverged,  // not within kGridToGeographicMaxPasses passes, or off the ellipsoid
    NoProjection,  // the code has no projection (such as "LOC")
};

// Geographic position of a grid point (northing x, easting y in metres) in
// the system of `code`: latitude and longitude in decimal degrees, the
// convergence at the point in degrees, and the system's a (0.1 mm) and e2.
// The code is looked up with SETKOOSYS first (ProjectionParams is set, a bad
// UTM zone raises 444 and rewrites the code). A point that does not converge
// returns the last iterate; a code without a projection returns zeros. The
// routine raises no message of its own: the caller raises
// msg::GridToGeographicNoConvergence (kind 13, no context) for every conversion
// that did not end Converged, right after the call.
[[nodiscard]] GridConversion CNVGRDGEO(Text<10>& code, double x, double y, double& latitude,
                                       double& longitude, double& convergence, double& a, double& e2);

}  // namespace zelo
