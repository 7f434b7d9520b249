// Line geometry: the length and bearing of a line in the projection plane or
// on the reference ellipsoid, and the reduction of a grid line to the
// ellipsoid (direction reduction and scale).
//
// Grid coordinates are in 0.1 mm; geographic coordinates in radians;
// bearings and azimuths in 1e-5 gon, clockwise from north.
#pragma once

#include "geodesy/projections.h"
#include "runtime/text.h"

namespace zelo {

// Units of 1e-5 gon per radian of the line routines.
inline constexpr double kLineRho = 6366197.724;

// Plane mode (bit 0 of mode clear): a1, b1 = y1, x1 and a2, b2 = y2, x2;
// h, a and e2 are not used. Ellipsoidal mode (bit 0 set): a1, b1 = lambda1,
// phi1 and a2, b2 = lambda2, phi2, h the height of the second point above the
// ellipsoid in the unit of a; the distance comes out in the unit of a. When
// the forward and reverse normal-section azimuths are more than 0.05 rad
// from opposite, message 1009 is raised with that misfit in tenths of a
// radian as its context value; the results are still returned.
void CALCDISAZ(double a1, double b1, double a2, double b2, double h, double& bearing,
               double& distance, double a, double e2, int mode);

// The direction reduction (gon) and the scale of a grid line: the grid
// bearing plus the meridian convergence at the first point less the
// ellipsoidal azimuth, folded into -300..300 gon; and (grid length -
// ellipsoid length) / ellipsoid length. Beside them, what the caller
// reports: how the conversions of the two ends to geographic coordinates
// ended, and the misfit of the ellipsoidal line's forward and reverse
// azimuths in tenths of a radian (0: within 0.05 rad).
struct LineReduction {
    double reduction = 0.0;
    float scale = 0.0f;
    GridConversion firstEnd = GridConversion::Converged;
    GridConversion secondEnd = GridConversion::Converged;
    int azimuthMisfit = 0;
};

// The reduction of the grid line from (x1, y1) to (x2, y2) (0.1 mm) in the
// system of `code`, h the height above the ellipsoid in 0.1 mm (the unit of
// the ellipsoid's a, as CALCDISAZ takes it). The
// caller's values are not touched. It raises no message of its own but 444
// of the code's lookup: the caller raises those of the result with
// raiseLineReductionMessages right after the call.
[[nodiscard]] LineReduction reduceGridLine(double x1, double y1, double x2, double y2, double h, const Text<10>& code);

// A grid point converted to the ellipsoid for line reductions: latitude and
// longitude in radians, the meridian convergence in gon, the ellipsoid the
// conversion used, and how the conversion ended. A caller that reduces many
// lines between the same points converts each point once.
struct GridPointOnEllipsoid {
    double phi = 0.0;
    double lambda = 0.0;
    double convergence = 0.0;
    double a = 0.0;
    double e2 = 0.0;
    GridConversion status = GridConversion::Converged;
};

// The grid point (x, y) (0.1 mm) of the system of `code` on the ellipsoid.
[[nodiscard]] GridPointOnEllipsoid convertGridPoint(double x, double y, const Text<10>& code);

// reduceGridLine with both ends already converted: the same result, bit for
// bit, as converting them here.
[[nodiscard]] LineReduction reduceGridLine(const GridPointOnEllipsoid& first, const GridPointOnEllipsoid& second,
                                           double x1, double y1, double x2, double y2, double h);

// The messages of a line reduction, in the order the steps meet them:
// 1040 (no context) for each end that did not convert, then 1009 with the
// azimuth misfit as the run state's message value.
void raiseLineReductionMessages(const LineReduction& r);

// Direction reduction (gon) and scale of the grid line from (x1, y1) to
// (x2, y2) (0.1 mm) in the system of `code`, with the messages of
// raiseLineReductionMessages. On return mode holds -1 and x2, y2 hold
// metres (the values divided by 10000); x1 and y1 are unchanged.
void REDLINPRJ(double x1, double y1, double& x2, double& y2, double h, int& mode,
               double& reduction, Text<10>& code, float& scale);

}  // namespace zelo
