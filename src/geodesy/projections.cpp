/*
 * Converts geographic coordinates to grid coordinates in four projection types, and back.
 * PRJGEOGRD hands a point to the forward formula of its type; these formulas take packed dd.mmss
 * angles and return metres and a convergence in degrees. The way back has no formulas of its own:
 * CNVGRDGEO looks up the system, has FITAFFIN4 fit a linear map from grid to degrees over the
 * system's window, and corrects that estimate until the forward projection reproduces the grid
 * point.
 */
#include "geodesy/projections.h"

#include <cmath>

#include "geodesy/angles.h"
#include "geodesy/coordinate_systems.h"

namespace zelo {

namespace {

// Grid tolerance (metres) at which the grid-to-geographic iteration stops.
constexpr double kGridTolerance = 2e-4;

double dmsToRadians(double dms) { return dmsToSeconds(dms) * kRadPerSecond; }

// Window corners are dd.mm (degrees and minutes only).
double degreesMinutesToDegrees(double v) {
    // trunc gives both parts the same sign: 18.3 becomes 18 + 0.3 * 100 / 60 = 18.5, and -5.3
    // becomes -5.5.
    const double d = std::trunc(v);
    return d + (v - d) * 100.0 / 60.0;
}


// ln(tan(pi/4 + phi/2) * ((1 - e sin phi) / (1 + e sin phi))^(e/2))
double isometricLatitude(double phi, double e) {
    // Needs a latitude short of 90 degrees, because the logarithm has no finite value at a pole.
    const double es = e * std::sin(phi);
    return std::log(std::tan(kPi / 4.0 + phi / 2.0) * std::pow((1.0 - es) / (1.0 + es), e / 2.0));
}

}  // namespace

void CALCISOLAT(const ProjectionParams& p, double latitude, double& isometric) {
    isometric = isometricLatitude(dmsToRadians(latitude), std::sqrt(p.e2));
}

// Reads just the two false origins from p. Ellipsoid and origin are fixed in the constants below,
// so p.a and p.e2 have no influence here.
void PRJOBLCYL(const ProjectionParams& p, double latitude, double longitude, double& northing,
               double& easting, double& convergence) {
    double phi = 0.0, lambda = 0.0;
    DMSTODEG(latitude, phi);
    DMSTODEG(longitude, lambda);
    const double s = std::sin(phi * kRadPerDeg);
    // The Swiss projection's constants, for the Bessel ellipsoid and the
    // origin at Bern (46 57'08.66" N, 7 26'22.50" E):
    //   1.00072913843       alpha, the exponent of the conformal mapping of
    //                       the ellipsoid onto the Gauss sphere
    //   1.006152313         exp(2K), K = 0.0030667323772751 the constant of
    //                       that mapping
    //   0.081696831215      e, the first eccentricity of the Bessel ellipsoid
    //   0.0817563995142481  alpha * e
    //   0.01746601838624962 alpha * pi / 180: degrees of longitude to radians
    //                       of the sphere
    //   0.1299398992802142  alpha * lambda0, the origin's longitude (7 26'22.50")
    //                       on the sphere, in radians
    //   0.683175239802247   cos b0, b0 = 46 54'27.83324844" the origin's
    //                       latitude on the sphere
    //   0.7302544705245853  sin b0
    //   6378815.904         R, the radius of the sphere in metres (the
    //                       ellipsoid's mean radius of curvature at the origin)
    //   3189407.952         R / 2
    // Gauss conformal sphere of the origin, then the oblique aspect.
    const double w = 1.006152313 * std::pow((1.0 + s) / (1.0 - s), 1.00072913843) *
                     std::pow((1.0 - 0.081696831215 * s) / (1.0 + 0.081696831215 * s),
                              0.0817563995142481);
    // w equals (1 + sin b) / (1 - sin b), solved here for the spherical latitude b.
    const double b = std::asin((w - 1.0) / (w + 1.0));
    const double l = lambda * 0.01746601838624962 - 0.1299398992802142;
    // Sine of the latitude in a tilted system whose equator passes through the origin. It is 0 at
    // the origin, which therefore gets the false northing.
    const double j = 0.683175239802247 * std::sin(b) - 0.7302544705245853 * std::cos(b) * std::cos(l);
    const double lnRatio = std::log((1.0 + j) / (1.0 - j));
    // Equals 1 / sqrt(1 - j^2), the reciprocal cosine of the tilted latitude: j = 0.6 gives ln 4 =
    // 1.386 and cosh(0.693) = 1.25.
    const double coshPsi = std::cosh(0.5 * lnRatio);
    northing = p.falseOrigin1 + 3189407.952 * lnRatio;
    easting = p.falseOrigin2 + 6378815.904 * std::asin(std::cos(b) * std::sin(l) * coshPsi);
    convergence = std::asin(0.7302544705245853 * std::sin(l) * coshPsi) * kDegPerRad;
}

void PRJTMERC(const ProjectionParams& p, double latitude, double longitude, double& northing,
              double& easting, double& convergence) {
    const double phi = dmsToRadians(latitude);
    // Longitude from the central meridian (decimal degrees), formed in
    // seconds so that a point on the meridian gets exactly 0.
    const double l = (dmsToSeconds(longitude) - p.centralMeridian * 3600.0) * kRadPerSecond;
    // The record holds a in 0.1 mm, while this routine works in metres: 63773971550 becomes
    // 6377397.155.
    const double a = p.a * 1e-4;
    const double e2 = p.e2;
    const double cosPhi = std::cos(phi);
    const double t = std::tan(phi);
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double eta2 = p.ep2 * cosPhi * cosPhi;
    const double eta4 = eta2 * eta2;
    const double n = a * std::sqrt(1.0 + p.ep2) / std::sqrt(1.0 + eta2);

    const double e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
    const double ca = 1.0 + 3.0 / 4.0 * e2 + 45.0 / 64.0 * e4 + 175.0 / 256.0 * e6 +
                      11025.0 / 16384.0 * e8;
    const double cb = 3.0 / 4.0 * e2 + 15.0 / 16.0 * e4 + 525.0 / 512.0 * e6 + 2205.0 / 2048.0 * e8;
    const double cc = 15.0 / 64.0 * e4 + 105.0 / 256.0 * e6 + 2205.0 / 4096.0 * e8;
    const double cd = 35.0 / 512.0 * e6 + 315.0 / 2048.0 * e8;
    // Meridian arc from the equator to phi, negative in the south. phi must be in radians, as it
    // also stands outside the sines.
    const double arc = a * (1.0 - e2) *
                       (ca * phi - cb / 2.0 * std::sin(2.0 * phi) + cc / 4.0 * std::sin(4.0 * phi) -
                        cd / 6.0 * std::sin(6.0 * phi));

    // The northing series has even powers of this product, the easting and convergence odd ones,
    // so a point on the central meridian gets exactly the false easting and convergence 0. The
    // series are cut off, so accuracy falls with distance from the meridian.
    const double lc = l * cosPhi;
    const double lc2 = lc * lc, lc3 = lc2 * lc, lc4 = lc2 * lc2, lc5 = lc4 * lc, lc6 = lc3 * lc3,
                 lc7 = lc6 * lc;
    northing = p.falseOrigin1 +
               p.scaleFactor *
                   (arc + n * t *
                              (lc2 / 2.0 + lc4 / 24.0 * (5.0 - t2 + 9.0 * eta2 + 4.0 * eta4) +
                               lc6 / 720.0 *
                                   (61.0 - 58.0 * t2 + t4 + 270.0 * eta2 - 330.0 * t2 * eta2)));
    easting = p.falseOrigin2 +
              p.scaleFactor * n *
                  (lc + lc3 / 6.0 * (1.0 - t2 + eta2) +
                   lc5 / 120.0 * (5.0 - 18.0 * t2 + t4 + 14.0 * eta2 - 58.0 * t2 * eta2));
    convergence = kDegPerRad * t *
                  (lc + lc3 / 3.0 * (1.0 + 3.0 * eta2 + 2.0 * eta4) +
                   lc5 / 15.0 * (2.0 - t2 + 15.0 * eta2 - 15.0 * eta2 * t2) +
                   lc7 / 315.0 * (17.0 - 26.0 * t2 + 12.0 * t4));
}

void PRJLAMB1(const ProjectionParams& p, double latitude, double longitude, double& northing,
              double& easting, double& convergence) {
    const double phi = dmsToRadians(latitude);
    const double phi0 = dmsToRadians(p.latitudeOfOrigin);
    const double e = std::sqrt(p.e2);
    // The cone constant. The origin latitude must not be 0, because tan(phi0) is a divisor in the
    // next line.
    const double n = std::sin(phi0);
    const double rho0 = p.scaleFactor * p.a / (std::tan(phi0) * std::sqrt(1.0 - p.e2 * n * n));
    // At the origin latitude the exponent is 0 and rho equals rho0; for a northern origin the
    // radius shrinks towards the north.
    const double rho = rho0 * std::exp(-n * (isometricLatitude(phi, e) - isometricLatitude(phi0, e)));
    // The central meridian is packed dd.mmss here, not decimal degrees as in PRJTMERC. Subtracting
    // in seconds gives exactly 0 on it.
    const double thetaSeconds = n * (dmsToSeconds(longitude) - dmsToSeconds(p.centralMeridian));
    const double theta = thetaSeconds * kRadPerSecond;
    convergence = theta * kDegPerRad;
    // The false easting is in falseOrigin1 and the false northing in falseOrigin2, opposite to the
    // other projections.
    easting = p.falseOrigin1 + rho * std::sin(theta) * 1e-4;
    northing = p.falseOrigin2 + (rho0 - rho * std::cos(theta)) * 1e-4;
}

void PRJLAMB2(const ProjectionParams& p, double latitude, double longitude, double& northing,
              double& easting, double& convergence) {
    const double e = std::sqrt(p.e2);
    auto scaleTerm = [&](double phi) {
        const double s = std::sin(phi);
        return std::cos(phi) / std::sqrt(1.0 - p.e2 * s * s);
    };
    auto isometric = [&](double phi) {
        const double s = std::sin(phi);
        return 0.5 * (std::log((1.0 + s) / (1.0 - s)) - e * std::log((1.0 + e * s) / (1.0 - e * s)));
    };
    const double phi1 = dmsToRadians(p.standardParallel1);
    const double phi2 = dmsToRadians(p.standardParallel2);
    const double phi0 = dmsToRadians(p.latitudeOfOrigin);
    const double phi = dmsToRadians(latitude);
    const double m1 = scaleTerm(phi1), m2 = scaleTerm(phi2);
    const double psi1 = isometric(phi1), psi2 = isometric(phi2);
    // This exponent keeps both standard parallels at true length. They must differ, or numerator
    // and denominator are both 0.
    const double n = std::log(m1 / m2) / (psi2 - psi1);
    // The factor makes the radius at the first parallel a * m1 / n, still in 0.1 mm. The record's
    // scaleFactor is not used.
    const double aF = p.a * m1 * std::exp(n * psi1) / n;
    const double rho0 = aF * std::exp(-n * isometric(phi0));
    const double rho = aF * std::exp(-n * isometric(phi));
    const double theta =
        n * (dmsToSeconds(longitude) - dmsToSeconds(p.centralMeridian)) * kRadPerSecond;
    convergence = theta * kDegPerRad;
    northing = p.falseOrigin1 + (rho0 - rho * std::cos(theta)) * 1e-4;
    easting = p.falseOrigin2 + rho * std::sin(theta) * 1e-4;
}

void PRJGEOGRD(int type, const ProjectionParams& p, double latitude, double longitude, double& northing,
               double& easting, double& convergence) {
    switch (type) {
        case kObliqueCylindrical: PRJOBLCYL(p, latitude, longitude, northing, easting, convergence); break;
        case kTransverseMercator: PRJTMERC(p, latitude, longitude, northing, easting, convergence); break;
        case kLambertOneParallel: PRJLAMB1(p, latitude, longitude, northing, easting, convergence); break;
        case kLambertTwoParallels: PRJLAMB2(p, latitude, longitude, northing, easting, convergence); break;
        // An unknown type yields zeros without a status, so callers have to test the type
        // themselves, as CNVGRDGEO does.
        default: northing = easting = convergence = 0.0; break;
    }
}

void FITAFFIN4(const std::array<double, 4>& latitudes, const std::array<double, 4>& longitudes,
               const std::array<double, 4>& eastings, const std::array<double, 4>& northings,
               std::array<double, 6>& p) {
    // Least squares with the means removed first, which eliminates the constants and leaves one
    // two-by-two system for both longitude and latitude.
    double meanLat = 0.0, meanLon = 0.0, meanE = 0.0, meanN = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
        meanLat += 0.25 * latitudes[i];
        meanLon += 0.25 * longitudes[i];
        meanE += 0.25 * eastings[i];
        meanN += 0.25 * northings[i];
    }
    double see = 0.0, snn = 0.0, sen = 0.0;
    double seLon = 0.0, snLon = 0.0, seLat = 0.0, snLat = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
        const double e = eastings[i] - meanE;
        const double n = northings[i] - meanN;
        const double lon = longitudes[i] - meanLon;
        const double lat = latitudes[i] - meanLat;
        see += e * e;
        snn += n * n;
        sen += e * n;
        seLon += e * lon;
        snLon += n * lon;
        seLat += e * lat;
        snLat += n * lat;
    }
    // Zero when the four grid points lie on one line, so they must span an area.
    const double det = see * snn - sen * sen;
    // The index order matters to the caller: longitude takes p[2] with the easting and p[5] with
    // the northing, latitude p[4] and p[3].
    p[2] = (seLon * snn - sen * snLon) / det;  // P3
    p[5] = (snLon * see - sen * seLon) / det;  // P6
    p[4] = (seLat * snn - sen * snLat) / det;  // P5
    p[3] = (snLat * see - sen * seLat) / det;  // P4
    p[0] = meanLon - p[2] * meanE - p[5] * meanN;  // P1
    p[1] = meanLat - p[4] * meanE - p[3] * meanN;  // P2
}

GridConversion CNVGRDGEO(Text<10>& code, double x, double y, double& latitude, double& longitude,
                         double& convergence, double& a, double& e2) {
    // x is the northing and y the easting, in metres. An unknown code leaves type at 0 and so ends
    // below with NoProjection.
    double north = 0.0, west = 0.0, south = 0.0, east = 0.0;
    int type = 0;
    SETKOOSYS(code, north, west, south, east, type);
    // A copy, so the passes below work on one fixed set of constants.
    const ProjectionParams params = projectionParams();
    a = params.a;
    e2 = params.e2;
    if (type < kObliqueCylindrical || type > kLambertTwoParallels) {
        latitude = longitude = convergence = 0.0;
        return GridConversion::NoProjection;
    }

    // Seed an affine approximation of the inverse from the window's corners.
    const std::array<double, 4> cornerLat{north, south, north, south};
    const std::array<double, 4> cornerLon{west, east, east, west};
    std::array<double, 4> lats{}, lons{}, eastings{}, northings{};
    for (std::size_t i = 0; i < 4; ++i) {
        double gamma = 0.0;
        // A dd.mm value is also valid dd.mmss with no seconds, so the corners go in directly. The
        // fit needs decimal degrees: 21.3 is projected as 21 degrees 30 minutes and fitted as
        // 21.5.
        PRJGEOGRD(type, params, cornerLat[i], cornerLon[i], northings[i], eastings[i], gamma);
        lats[i] = degreesMinutesToDegrees(cornerLat[i]);
        lons[i] = degreesMinutesToDegrees(cornerLon[i]);
    }
    std::array<double, 6> p{};
    FITAFFIN4(lats, lons, eastings, northings, p);

    // Refine by forward projection until the grid misfit is within tolerance.
    double lon = p[0] + p[2] * y + p[5] * x;
    double lat = p[1] + p[4] * y + p[3] * x;
    GridConversion status = GridConversion::NotConverged;
    for (int pass = 1; pass <= kGridToGeographicMaxPasses; ++pass) {
        double latDms = 0.0, lonDms = 0.0, northing = 0.0, easting = 0.0;
        // The position stays in decimal degrees so that corrections can be added, and is packed
        // anew for each projection.
        DEGTODMS(lat, latDms);
        DEGTODMS(lon, lonDms);
        PRJGEOGRD(type, params, latDms, lonDms, northing, easting, convergence);
        const double dX = x - northing;
        const double dY = y - easting;
        // A NaN misfit could not pass the tolerance test, so the loop ends at once with
        // NotConverged.
        if (!std::isfinite(dX) || !std::isfinite(dY)) break;
        if (std::fabs(dX) <= kGridTolerance && std::fabs(dY) <= kGridTolerance) {
            status = GridConversion::Converged;
            break;
        }
        // The slopes of the first fit are reused as a fixed approximate inverse derivative. If the
        // passes run out, the position returned includes this last correction, while the
        // convergence belongs to the position before it.
        lon += p[2] * dY + p[5] * dX;
        lat += p[4] * dY + p[3] * dX;
    }
    latitude = lat;
    longitude = lon;
    return status;
}

}  // namespace zelo
