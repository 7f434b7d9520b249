/*
 * Finds the bearing and length of a line in the grid plane and on the ellipsoid, and the
 * difference between the two. For a reduction, convertGridPoint converts the two ends and
 * reduceGridLine runs both line routines on them, recording trouble in its result;
 * raiseLineReductionMessages reports it afterwards. REDLINPRJ performs the whole sequence.
 * Converting a point also changes the shared projection record.
 */
#include "geodesy/line_geometry.h"

#include <cmath>

#include "geodesy/angles.h"
#include "geodesy/projections.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"

namespace zelo {

namespace {

constexpr double kFullCircle = 40000000.0;

void planeLine(double y1, double x1, double y2, double x2, double& bearing, double& distance) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    distance = std::sqrt(dx * dx + dy * dy);
    // A line within 0.01 units of north or south counts as slightly east.
    const double d = std::fabs(dy) < 0.01 ? 0.01 : dy;
    // The angle is taken from the east or west axis: dx = dy = -100 gives -10000000 - 5000000,
    // which becomes 25000000, or 250 gon. Coincident points give distance 0 and bearing 100 gon.
    bearing = (d >= 0.0 ? 10000000.0 : -10000000.0) - kLineRho * std::atan(dx / d);
    // Rounding can leave a line due north slightly below zero; the margin keeps it near 0 instead
    // of lifting it to 400 gon.
    if (bearing < -0.5) bearing += kFullCircle;
}

// Normal-section chord between the two points, with series corrections to
// the length and azimuth of the line on the ellipsoid. Returns the misfit of
// the forward and reverse azimuths in tenths of a radian (0 when they are
// within 0.05 rad of opposite).
int ellipsoidalLine(double lambda1, double phi1, double lambda2, double phi2, double h,
                    double& bearing, double& distance, double a, double e2) {
    // The first Cartesian axis lies in the meridian plane of point 1, so the longitudes enter just
    // through their difference.
    const double sin1 = std::sin(phi1), cos1 = std::cos(phi1);
    const double sin2 = std::sin(phi2), cos2 = std::cos(phi2);
    const double w1 = std::sqrt(1.0 - e2 * sin1 * sin1);
    const double n1 = a / w1;
    const double m1 = a * (1.0 - e2) / (w1 * w1 * w1);
    const double r1 = std::sqrt(m1 * n1);
    const double rho1 = n1 * cos1;
    const double z1 = n1 * (1.0 - e2) * sin1;

    const double n2 = a / std::sqrt(1.0 - e2 * sin2 * sin2);
    const double dl = lambda2 - lambda1;
    const double cosDl = std::cos(dl), sinDl = std::sin(dl);
    const double x2 = (n2 + h) * cos2 * cosDl;
    const double y2 = (n2 + h) * cos2 * sinDl;
    const double z2 = (n2 * (1.0 - e2) + h) * sin2;
    const double dX = x2 - rho1;
    const double dZ = z2 - z1;

    // East over north component in the horizon of point 1. The height h counts here, whereas the
    // chord below joins the points on the ellipsoid itself.
    const double forward = std::atan2(y2, cos1 * dZ - sin1 * dX);
    const double reverse = std::atan2(-cosDl * y2 - sinDl * dX,
                                      sin2 * cosDl * dX - sin2 * sinDl * y2 - cos2 * dZ);
    const int misfit = static_cast<int>(std::lround(10.0 * std::fabs(std::fabs(forward - reverse) - kPi)));

    const double cx = n2 * cos2 * cosDl - rho1;
    const double cy = n2 * cos2 * sinDl;
    const double cz = n2 * (1.0 - e2) * sin2 - z1;
    const double chord = std::sqrt(cx * cx + cy * cy + cz * cz);
    // Chord to arc: the main term adds chord^3 / (24 r1^2), about 1 mm for 10 km.
    distance = chord * (1.0 + chord * chord / (24.0 * r1 * r1) *
                                  (1.0 + (n1 - m1) * std::cos(2.0 * forward) / r1));

    const double dc = distance * cos1;
    // The azimuth correction scales with e2 and the square of the length, so it vanishes on a
    // sphere.
    const double azimuth = forward + (e2 / 6.0) * std::sin(forward) * dc * dc *
                                         (distance * std::tan(phi1) / (4.0 * r1) - std::cos(forward)) /
                                         (r1 * r1 * (1.0 - e2));
    bearing = kLineRho * azimuth;
    if (bearing < 0.0) bearing += kFullCircle;
    return misfit;
}

// Message 1009 with the misfit as the run state's message value.
void raiseAzimuthMisfit(int misfit) {
    if (misfit > 0) {
        runState().currentCard = misfit;
        ERRMSG(msg::NormalSectionsMisfit, kind::Number);
    }
}

}  // namespace

void CALCDISAZ(double a1, double b1, double a2, double b2, double h, double& bearing,
               double& distance, double a, double e2, int mode) {
    // Other bits of mode are ignored, so -1 counts as ellipsoidal too.
    if (mode & 1)
        raiseAzimuthMisfit(ellipsoidalLine(a1, b1, a2, b2, h, bearing, distance, a, e2));
    else
        planeLine(a1, b1, a2, b2, bearing, distance);
}

GridPointOnEllipsoid convertGridPoint(double x, double y, const Text<10>& code) {
    // The lookup may rewrite a UTM code; the copy keeps the caller's code unchanged.
    Text<10> system = code;
    GridPointOnEllipsoid p;
    // CNVGRDGEO takes metres and returns degrees. The convergence is turned into gon below: 0.9
    // degrees is 1 gon.
    p.status = CNVGRDGEO(system, x * 1e-4, y * 1e-4, p.phi, p.lambda, p.convergence, p.a, p.e2);
    p.phi *= kRadPerDeg;
    p.lambda *= kRadPerDeg;
    p.convergence *= 400.0 / 360.0;
    return p;
}

LineReduction reduceGridLine(const GridPointOnEllipsoid& first, const GridPointOnEllipsoid& second, double x1,
                             double y1, double x2, double y2, double h) {
    LineReduction r;
    r.firstEnd = first.status;
    r.secondEnd = second.status;
    // The ellipsoid of the second conversion, as when both are converted
    // in turn.
    double azimuth = 0.0, ellipsoidLength = 0.0;
    r.azimuthMisfit = ellipsoidalLine(first.lambda, first.phi, second.lambda, second.phi, h, azimuth,
                                      ellipsoidLength, second.a, second.e2);
    double gridBearing = 0.0, gridLength = 0.0;
    planeLine(y1, x1, y2, x2, gridBearing, gridLength);

    // A bearing of 0.5 gon against an azimuth of 399.8 gon, with no convergence, gives -399.3,
    // which the folding below brings to 0.7.
    r.reduction = gridBearing * 1e-5 + first.convergence - azimuth * 1e-5;
    if (r.reduction > 300.0) r.reduction -= 400.0;
    if (r.reduction < -300.0) r.reduction += 400.0;
    // The ends must be distinct points, since the ellipsoidal length is the divisor. Lengths of
    // 1000.1 and 1000 give 0.0001.
    r.scale = static_cast<float>((gridLength - ellipsoidLength) / ellipsoidLength);
    return r;
}

LineReduction reduceGridLine(double x1, double y1, double x2, double y2, double h, const Text<10>& code) {
    const GridPointOnEllipsoid first = convertGridPoint(x1, y1, code);
    const GridPointOnEllipsoid second = convertGridPoint(x2, y2, code);
    return reduceGridLine(first, second, x1, y1, x2, y2, h);
}

void raiseLineReductionMessages(const LineReduction& r) {
    if (r.firstEnd != GridConversion::Converged) ERRMSG(msg::GridToGeographicNoConvergence, kind::Blank);
    if (r.secondEnd != GridConversion::Converged) ERRMSG(msg::GridToGeographicNoConvergence, kind::Blank);
    raiseAzimuthMisfit(r.azimuthMisfit);
}

void REDLINPRJ(double x1, double y1, double& x2, double& y2, double h, int& mode,
               double& reduction, Text<10>& code, float& scale) {
    // Must come before x2 and y2 are scaled, because it needs them in 0.1 mm. The incoming mode is
    // not read.
    const LineReduction r = reduceGridLine(x1, y1, x2, y2, h, code);
    raiseLineReductionMessages(r);
    // The second point's coordinates are handed back in metres.
    x2 *= 1e-4;
    y2 *= 1e-4;
    mode = -1;
    reduction = r.reduction;
    scale = r.scale;
}

}  // namespace zelo
