// The planimetric adjustment against the general reference on networks with
// local-coordinate groups (similarity sessions sharing their numbers, an
// affine group), azimuths with the meridian convergence of a projection and
// a geographic job with given coordinates and coordinate differences.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/TransverseMercator.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adjust/plan_model_reference.h"
#include "adjust/plan_network.h"
#include "common/console.h"
#include "common/message_numbers.h"
#include "runtime/units.h"
#include "test_support.h"

namespace zelo {
namespace {

using testing::ModelObservation;
using testing::ModelSolution;
using testing::numericResidual;
using testing::PlanNetwork;
using testing::RefScalar;
using testing::refConstant;

constexpr double kPi = 3.141592653589793;
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// An angle (1e-5 gon) brought within half a circle of 0, in cc.
RefScalar angleResidual(const RefScalar& v) {
    // Takes off whole circles of 4e7. For v = 39999990 the quotient is 1.49999975, floor gives 1,
    // and -10 remains, which is -1 cc. The whole circles are a plain number, so the derivatives of
    // v are untouched.
    const double whole = std::floor((v.value() + 2e7) / 4e7) * 4e7;
    return (v - whole) * 0.1;
}

// Points, the program's tables and the reference observations of one
// network. Plane coordinates in 0.1 mm; in a geographic job y is the
// longitude and x the latitude in radians, and an unknown of 1 mm moves a
// point by 1 mm on the sphere of the job's mean radius.
class ModelTwin {
public:
    // The fixed default seed makes the noise, and with it the tolerances of the tests, repeatable.
    // A twin must stay where it was built, because the residual lambdas in ref keep a pointer to
    // it.
    explicit ModelTwin(bool geographic = false, std::uint32_t seed = 777) : geographic_(geographic), seed_(seed) {}

    // Returns the point's number in this class, counted from 1. It is not the row in the program's
    // tables; row() translates.
    int fixed(const std::string& name, double y, double x) { return add(name, y, x, false, 0.0, 0.0); }
    // A new point whose approximate position is off by (dy, dx) mm.
    int free(const std::string& name, double y, double x, double dy = 35.0, double dx = -28.0) {
        return add(name, y, x, true, dy, dx);
    }

    // ---- the reference's view of the points ----

    int coordinateUnknowns() const { return 2 * newPoints_; }
    // New point k owns parameters 2k-2 (y) and 2k-1 (x), so the second new point uses p[2] and
    // p[3]. Fixed points have position 0 and yield a constant whose derivative vector has the
    // length of p.
    RefScalar Y(int pt, const std::vector<RefScalar>& p) const {
        const int k = position_[at(pt)];
        RefScalar v = refConstant(approxY_[at(pt)], static_cast<int>(p.size()));
        // Parameters are in mm and plane coordinates in 0.1 mm, hence the factor 10. In a
        // geographic job the factor turns mm into radians of longitude at the approximate
        // latitude, which stays fixed so that the step is linear.
        if (k > 0) v = v + (geographic_ ? 10.0 / (radius_ * std::cos(approxX_[at(pt)])) : 10.0) * p[at(2 * k - 2)];
        return v;
    }
    RefScalar X(int pt, const std::vector<RefScalar>& p) const {
        const int k = position_[at(pt)];
        RefScalar v = refConstant(approxX_[at(pt)], static_cast<int>(p.size()));
        if (k > 0) v = v + (geographic_ ? 10.0 / radius_ : 10.0) * p[at(2 * k - 1)];
        return v;
    }
    // Plain-number counterpart of Y. Both must keep the same scale factors, or the numeric
    // derivatives and the final comparisons would refer to other parameters than the residuals.
    double Yv(int pt, const Eigen::VectorXd& p) const {
        const int k = position_[at(pt)];
        return approxY_[at(pt)] + (k > 0 ? (geographic_ ? 10.0 / (radius_ * std::cos(approxX_[at(pt)])) : 10.0) * p(2 * k - 2) : 0.0);
    }
    double Xv(int pt, const Eigen::VectorXd& p) const {
        const int k = position_[at(pt)];
        return approxX_[at(pt)] + (k > 0 ? (geographic_ ? 10.0 / radius_ : 10.0) * p(2 * k - 1) : 0.0);
    }

    double trueY(int pt) const { return trueY_[at(pt)]; }
    double trueX(int pt) const { return trueX_[at(pt)]; }
    int row(int pt) const { return rows_[at(pt)]; }
    int points() const { return static_cast<int>(rows_.size()) - 1; }
    int position(int pt) const { return position_[at(pt)]; }
    // A linear congruential step with unsigned wrap-around. The upper 24 bits give a value from
    // -scale/2 up to but not including scale/2. Each call advances the seed, so reordering
    // observations changes the noise of those that follow.
    double noise(double scale) {
        seed_ = seed_ * 1664525u + 1013904223u;
        return (static_cast<double>(seed_ >> 8) / 16777216.0 - 0.5) * scale;
    }
    // In a geographic job this must come before the first free(), because add() divides by the
    // radius. The program's table gets the same value, so both sides share one sphere.
    void setRadius(double r) {
        radius_ = r;
        net.points.MeanRadius = r;
    }
    // Stays 0 in plane jobs, which expectAgreement uses to tell the two kinds of job apart.
    double radius() const { return radius_; }

    // ---- plane observations ----

    // A direction set at the station: orientation unknown `orientation`
    // (0-based among the direction sets) at index base + orientation.
    void directions(int station, const std::vector<int>& targets, int orientationBase, float sigma,
                    const std::function<double(int, int)>& trueBearing) {
        net.set("RI", row(station));
        // Sets are numbered in the order of the calls, and that number selects the parameter, so
        // the calls must follow the program's order of orientation unknowns.
        const int orientation = orientations_++;
        // Gives each set its own circle zero, so that a mix-up of two orientations would show.
        const double zero = 2345678.0 + 999.0 * orientation;
        bool first = true;
        double o0 = 0.0;
        for (int t : targets) {
            // The added 8e7 is two full circles and keeps the argument of fmod positive. Sigma is
            // in cc and the reading in 1e-5 gon, so noise(10 sigma) spreads it by half a sigma to
            // either side.
            const double v = std::fmod(trueBearing(station, t) - zero + 8e7, 4e7) + noise(sigma * 10.0);
            net.obs(row(t), v, sigma);
            if (first) {
                // The start orientation is the approximate bearing of the first target minus its
                // reading. The orientation parameter is then a small correction in cc to this
                // value.
                o0 = approxBearing(station, t) - v;
                first = false;
            }
            const int index = orientationBase + orientation;
            // Captures the values of this observation but reads the coordinates through the twin
            // and p, so each evaluation follows the current parameters.
            ref.push_back({[this, station, t, v, o0, index](const std::vector<RefScalar>& p) -> RefScalar {
                               return angleResidual(v + o0 + 10.0 * p[at(index)] - bearingOf(station, t, p));
                           },
                           sigma});
            // Stored once per target, not once per set. A set's start value is therefore found at
            // the index of its first direction, for example 4 for the second set after one with
            // four targets.
            orientationStart_.push_back(o0);
        }
    }
    double approxBearing(int s, int t) const {
        // The extra element keeps the vector from being empty when there are no new points.
        Eigen::VectorXd zero = Eigen::VectorXd::Zero(2 * newPoints_ + 1);
        return bearingValue(s, t, zero);
    }
    double bearingValue(int s, int t, const Eigen::VectorXd& p) const {
        if (geographic_) {
            double s12 = 0, a1 = 0, a2 = 0;
            // Inverse takes latitude before longitude, in degrees, hence x before y. The azimuth
            // at s comes back in degrees: 90 becomes 1e7, or 100 gon.
            geodesic().Inverse(Xv(s, p) * 180 / kPi, Yv(s, p) * 180 / kPi, Xv(t, p) * 180 / kPi, Yv(t, p) * 180 / kPi, s12, a1, a2);
            return a1 * 4e7 / 360.0;
        }
        // With y east and x north, this order of arguments gives the bearing clockwise from north.
        // Equal differences give pi/4, thus 5e6 or 50 gon.
        return std::atan2(Yv(t, p) - Yv(s, p), Xv(t, p) - Xv(s, p)) * 2e7 / kPi;
    }
    RefScalar bearingOf(int s, int t, const std::vector<RefScalar>& p) const {
        // The geodesic solution works on plain doubles and can't carry derivatives, so they are
        // formed numerically from bearingValue. The plane formula below carries them exactly.
        if (geographic_)
            return numericResidual(p, [this, s, t](const Eigen::VectorXd& v) { return bearingValue(s, t, v); });
        using std::atan2;
        return atan2(Y(t, p) - Y(s, p), X(t, p) - X(s, p)) * (2e7 / kPi);
    }
    double distanceValue(int s, int t, const Eigen::VectorXd& p) const {
        if (geographic_) {
            double s12 = 0, a1 = 0, a2 = 0;
            geodesic().Inverse(Xv(s, p) * 180 / kPi, Yv(s, p) * 180 / kPi, Xv(t, p) * 180 / kPi, Yv(t, p) * 180 / kPi, s12, a1, a2);
            // Converts metres to the 0.1 mm of the other lengths.
            return s12 * 1e4;
        }
        return std::hypot(Yv(t, p) - Yv(s, p), Xv(t, p) - Xv(s, p));
    }
    RefScalar distanceOf(int s, int t, const std::vector<RefScalar>& p) const {
        if (geographic_)
            return numericResidual(p, [this, s, t](const Eigen::VectorXd& v) { return distanceValue(s, t, v); });
        using std::sqrt;
        const RefScalar dy = Y(t, p) - Y(s, p), dx = X(t, p) - X(s, p);
        return sqrt(dy * dy + dx * dx);
    }
    // Distances (sigma given) from true values.
    void distances(int station, const std::vector<int>& targets, float sigma,
                   const std::function<double(int, int)>& trueDistance) {
        net.set("DS", row(station));
        for (int t : targets) {
            // Sigma is in mm and the distance in 0.1 mm, so the noise stays within half a sigma.
            // The residual below is scaled by 0.1 to return to mm.
            const double v = trueDistance(station, t) + noise(10.0 * sigma);
            net.obs(row(t), v, sigma);
            ref.push_back({[this, station, t, v](const std::vector<RefScalar>& p) -> RefScalar {
                               return (v - distanceOf(station, t, p)) * 0.1;
                           },
                           sigma});
        }
    }
    std::function<double(int, int)> planeBearing() const {
        return [this](int s, int t) {
            // atan2 gives negative values for targets to the west; a full circle is added to bring
            // them into 0 to 4e7.
            double b = std::atan2(trueY(t) - trueY(s), trueX(t) - trueX(s)) * 2e7 / kPi;
            return b < 0 ? b + 4e7 : b;
        };
    }
    std::function<double(int, int)> planeDistance() const {
        return [this](int s, int t) { return std::hypot(trueY(t) - trueY(s), trueX(t) - trueX(s)); };
    }

    // Dereferences a pointer that is empty until setEllipsoid has run, so a geographic job must
    // call that first.
    const GeographicLib::Geodesic& geodesic() const { return *geodesic_; }
    void setEllipsoid(double aMetres, double e2) {
        // GeographicLib wants the flattening, which follows from the squared eccentricity as 1 -
        // sqrt(1 - e2).
        const double f = 1.0 - std::sqrt(1.0 - e2);
        geodesic_ = std::make_shared<GeographicLib::Geodesic>(aMetres, f);
    }

    PlanNetwork net;
    // Holds one entry per net.obs call, in the same order. The comparison of cofactors finds its
    // partner by that index, so an observation added to one side only would shift the rest.
    std::vector<ModelObservation> ref;
    std::vector<double> orientationStart_;

private:
    int add(const std::string& name, double y, double x, bool isNew, double dyMm, double dxMm) {
        // Read before the new entry is appended. The arrays start with a dummy at index 0, so the
        // first point gets number 1.
        const int pt = static_cast<int>(rows_.size());
        double ay = y, ax = x;
        if (isNew) {
            if (geographic_) {
                // The offset in mm becomes an angle: longitude also needs the cosine of the
                // latitude, as its circles shrink towards the pole.
                ay = y + 10.0 * dyMm / (radius_ * std::cos(x));
                ax = x + 10.0 * dxMm / radius_;
            } else {
                ay = y + 10.0 * dyMm;
                ax = x + 10.0 * dxMm;
            }
        }
        const int r = net.point(name, 0.0, 0.0);
        net.points.y[at(r)] = ay;
        net.points.x[at(r)] = ax;
        rows_.push_back(r);
        trueY_.push_back(y);
        trueX_.push_back(x);
        approxY_.push_back(ay);
        approxX_.push_back(ax);
        if (isNew) {
            net.newPoint(r);
            // Counts in step with newPoint, so that this position and the program's describe the
            // same pair of coordinate unknowns.
            position_.push_back(++newPoints_);
        } else {
            position_.push_back(0);
        }
        return pt;
    }

    bool geographic_;
    std::uint32_t seed_;
    double radius_ = 0.0;
    int newPoints_ = 0;
    int orientations_ = 0;
    std::shared_ptr<GeographicLib::Geodesic> geodesic_;
    std::vector<int> rows_{0}, position_{0};
    std::vector<double> trueY_{0.0}, trueX_{0.0}, approxY_{0.0}, approxX_{0.0};
};

// Relative to b, which is the reference value in the calls below; the floor keeps a zero reference
// from dividing by zero.
double relative(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-30); }

// The figures every case compares: coordinates, m0, the mean error of every
// unknown, q_vv / q_ll. meanErrorBound is relative.
void expectAgreement(const ModelTwin& t, const ModelSolution& s, double meanErrorBound = 1e-3) {
    const PlanNetwork& n = t.net;
    const JobResultCells& r = n.results;
    // The counts are checked with ASSERT because the loops below index the reference by the
    // program's counts.
    ASSERT_EQ(r.planUnknowns, static_cast<int>(s.p.size()));
    ASSERT_EQ(r.planObservations, static_cast<int>(t.ref.size()));
    for (int pt = 1; pt <= t.points(); ++pt) {
        const double dy = n.y(t.row(pt)) - t.Yv(pt, s.p), dx = n.x(t.row(pt)) - t.Xv(pt, s.p);
        // In a geographic job differences in radians are turned into 0.1 mm on the ground. Plane
        // coordinates already have that unit and keep the factor 1.
        const double fy = t.radius() > 0 ? t.radius() * std::cos(n.x(t.row(pt))) : 1.0;
        const double fx = t.radius() > 0 ? t.radius() : 1.0;
        EXPECT_NEAR(dy * fy, 0.0, 1.0) << "point " << pt;  // 0.1 mm
        EXPECT_NEAR(dx * fx, 0.0, 1.0) << "point " << pt;
    }
    ASSERT_TRUE(r.m0PlanValid);
    EXPECT_LT(relative(r.m0Plan, s.m0), 1e-3) << r.m0Plan << " " << s.m0;
    // The mean error is m0 times the root of the cofactor, so both sides must number their
    // unknowns alike. The program counts from 1, the reference from 0.
    for (int k = 1; k <= r.planUnknowns; ++k)
        EXPECT_LT(relative(r.m0Plan * std::sqrt(n.cofactor(k, k)), s.m0 * std::sqrt(s.Q(k - 1, k - 1))), meanErrorBound)
            << "unknown " << k;
    for (int j = 1; j <= r.planObservations; ++j) {
        // The program's columns may be ordered differently from the input, so j is first mapped to
        // its observation row before the reference entry is picked.
        const int i = n.obsColumns.observationRowOf[j];
        const double sigma = t.ref[at(i - 1)].sigma;
        EXPECT_NEAR(n.obsColumns.rowCofactor[j] / (sigma * sigma), s.qvv[at(i - 1)] / (sigma * sigma), 1e-3) << "row " << j;
    }
}

// ---- similarity sessions ----

struct Session {
    std::vector<int> pts;
    // Index 0 is unused, as the kinds start at 1. Sessions with the same number for a kind share
    // that unknown.
    std::array<int, 5> number{};  // by GpsParameterKind, 0 = none
    double rotation = 0.0;        // 1e-5 gon
    double scale = 0.0;           // ppm
    double originY = 0.0, originX = 0.0;
};

// Adds an "LY" set of the session: local coordinates made from the true
// network coordinates by the inverse of the similarity.
void addSession(ModelTwin& t, const Session& g, const std::array<int, 5>& base, std::vector<std::vector<double>>& centroids,
                float sigma) {
    // The parameter positions of the network must be filled in before this call, since the indices
    // below are looked up from them. The true coordinates of the session's points must exist as
    // well.
    PlanNetwork& n = t.net;
    const int s = n.set("LY", 1);
    n.stations.sessionFlag[at(s)] = -1;
    for (int kind = GpsShiftY; kind <= GpsScale; ++kind) n.stations.parameterNumber[at(kind)][at(s)] = g.number[at(kind)];
    double cy = 0, cx = 0;
    for (int pt : g.pts) {
        cy += t.trueY(pt);
        cx += t.trueX(pt);
    }
    cy /= static_cast<double>(g.pts.size());
    cx /= static_cast<double>(g.pts.size());
    const double r = g.rotation * kPi / 2e7;
    std::vector<double> local;
    for (int pt : g.pts) {
        // Works on mm differences from the true centroid, which keeps the rotation and scale free
        // of the large coordinate values.
        const double dY = (t.trueY(pt) - cy) * 0.1, dX = (t.trueX(pt) - cx) * 0.1;
        // The model multiplies local differences by 1 + m, so they are made with the reciprocal.
        // At 15 ppm a network length of 1 km becomes a local length about 15 mm shorter.
        const double f = 1.0 / (1.0 + g.scale * 1e-6);
        local.push_back(g.originY + 10.0 * f * (dY * std::cos(r) - dX * std::sin(r)) + t.noise(10.0 * sigma));
        local.push_back(g.originX + 10.0 * f * (dY * std::sin(r) + dX * std::cos(r)) + t.noise(10.0 * sigma));
    }
    // The local centroid is taken from the noisy values, as an observer would have them, and stays
    // fixed through the iterations.
    double ly = 0, lx = 0;
    for (std::size_t q = 0; q < g.pts.size(); ++q) {
        ly += local[2 * q];
        lx += local[2 * q + 1];
    }
    ly /= static_cast<double>(g.pts.size());
    lx /= static_cast<double>(g.pts.size());
    // The session's place is kept as an index, because a later push_back may move the elements.
    // The outer vector itself is captured by reference and must outlive the solution.
    const std::size_t c = centroids.size();
    centroids.push_back({0.0, 0.0});
    // Parameter indices (0-based) of the session, -1 for none.
    std::array<int, 5> index{-1, -1, -1, -1, -1};
    // Example with six coordinate unknowns: rotation number 2 has base 10 and position 2, which
    // gives index 11. Kinds without a number keep -1 and count as a constant zero below.
    for (int kind = GpsShiftY; kind <= GpsScale; ++kind)
        if (g.number[at(kind)] > 0) index[at(kind)] = base[at(kind)] + n.parameters.gpsPosition[at(kind)][at(g.number[at(kind)])] - 1;
    for (std::size_t q = 0; q < g.pts.size(); ++q) {
        const int pt = g.pts[q];
        for (int axis = 0; axis < 2; ++axis) {
            const double v = local[2 * q + static_cast<std::size_t>(axis)];
            // Each point gives two observations, y with axis 1 and then x with axis -1, and the
            // reference entry is added in the same step.
            n.obs(t.row(pt), v, sigma, 0, axis == 0 ? 1.0f : -1.0f);
            const double delta = (v - (axis == 0 ? ly : lx)) * 0.1;  // mm
            t.ref.push_back({[&t, &centroids, c, pt, axis, delta, index](const std::vector<RefScalar>& p) -> RefScalar {
                                 const int u = static_cast<int>(p.size());
                                 const RefScalar dY = (t.Y(pt, p) - centroids[c][0]) * 0.1;
                                 const RefScalar dX = (t.X(pt, p) - centroids[c][1]) * 0.1;
                                 // The rotation parameter is in cc, of which 2e6 make half a
                                 // circle, hence pi / 2e6 to get radians.
                                 const RefScalar rot = index[GpsRotation] >= 0 ? p[at(index[GpsRotation])] * (kPi / 2e6)
                                                                               : refConstant(0.0, u);
                                 const RefScalar m = index[GpsScale] >= 0 ? p[at(index[GpsScale])] : refConstant(0.0, u);
                                 const int shiftKind = axis == 0 ? GpsShiftY : GpsShiftX;
                                 const RefScalar shift =
                                     index[at(shiftKind)] >= 0 ? p[at(index[at(shiftKind)])] : refConstant(0.0, u);
                                 using std::cos;
                                 using std::sin;
                                 RefScalar network = dY * sin(rot) + dX * cos(rot);
                                 if (axis == 0) network = dY * cos(rot) - dX * sin(rot);
                                 // Scaled local difference plus shift, minus the turned network
                                 // difference, all in mm. The centroid carries no derivatives; the
                                 // refresh callback of the test recomputes it.
                                 return delta * (1.0 + m * 1e-6) + shift - network;
                             },
                             sigma});
        }
    }
}

// Three fixed points A, B, C and two new points P, Q of a few kilometres,
// A at (y0, x0) (0.1 mm).
struct FivePoints {
    int a, b, c, p, q;
};
FivePoints fivePoints(ModelTwin& t, double y0, double x0) {
    FivePoints f{};
    // P and Q are created in this order and so own parameters 0 to 3. Points added afterwards by a
    // test come behind them.
    f.a = t.fixed("A", y0, x0);
    f.b = t.fixed("B", y0 + 30000000.0, x0 + 5000000.0);
    f.c = t.fixed("C", y0 + 12000000.0, x0 + 31000000.0);
    f.p = t.free("P", y0 + 15000000.0, x0 + 12000000.0);
    // Other offsets than those of P, so the new points don't share one common shift.
    f.q = t.free("Q", y0 + 24000000.0, x0 + 20000000.0, -22.0, 41.0);
    return f;
}

TEST(PlanModelReference, SimilaritySessionsSharingTheirNumbersOneTurnedByAbout200Gon) {
    ModelTwin t;
    const auto [a, b, c, p, q] = fivePoints(t, 6000000000.0, 2000000000.0);
    // Added before coordinateUnknowns() is read, which then gives 6 for P, Q and R.
    const int r = t.free("R", 6006000000.0, 2018000000.0, 17.0, 30.0);
    PlanNetwork& n = t.net;
    // Numbers 1 (two sessions) and 2 (one session, without scale).
    for (int kind = GpsShiftY; kind <= GpsScale; ++kind) {
        // Number 1 takes position 1 in each kind and number 2 position 2, except for the scale,
        // where only number 1 exists and the count stays 1.
        n.parameters.gpsPosition[at(kind)][1] = 1;
        n.counts.gpsCount[at(kind)] = 1;
        if (kind != GpsScale) {
            n.parameters.gpsPosition[at(kind)][2] = 2;
            n.counts.gpsCount[at(kind)] = 2;
        }
    }
    n.counts.localGroupCount = 3;
    const int coords = t.coordinateUnknowns();
    // Reference layout as the program's: shifts y, shifts x, rotations, scales.
    const std::array<int, 5> base{0, coords, coords + 2, coords + 4, coords + 6};
    // Two shifts in y, two in x, two rotations and one scale follow the 6 coordinates, so the
    // bases are 6, 8, 10 and 12 and there are 13 unknowns.
    const int u = coords + 7;
    std::vector<std::vector<double>> centroids;
    std::vector<Session> sessions{
        // Turned by 199.97 gon: the second pair (P) lies west of the group's
        // centroid, so its bearing difference is +199.97 gon ...
        {{a, p, b, q}, {0, 1, 1, 1, 1}, 19997000.0, 15.0, 1000000.0, 2000000.0},
        // ... and here (Q, east of the centroid) -200.03 gon.
        {{c, q, r}, {0, 1, 1, 1, 1}, 19997000.0, 15.0, -3000000.0, 500000.0},
        {{b, c, r}, {0, 2, 2, 2, 0}, 3700000.0, 0.0, 200000.0, -700000.0},
    };
    for (const Session& g : sessions) addSession(t, g, base, centroids, 5.0f);
    t.distances(p, {a, q, r}, 2.0f, t.planeDistance());
    t.distances(r, {c, a}, 2.0f, t.planeDistance());
    std::vector<std::vector<int>> groupPoints;
    for (const Session& g : sessions) groupPoints.push_back(g.pts);
    // The grid centroids are the means of the current coordinates.
    auto refresh = [&](const Eigen::VectorXd& v) {
        // Recomputes the centroids from a parameter vector. They are pushed as zeros by
        // addSession, so the residuals mean nothing until this has run once.
        for (std::size_t g = 0; g < groupPoints.size(); ++g) {
            double cy = 0, cx = 0;
            for (int pt : groupPoints[g]) {
                cy += t.Yv(pt, v);
                cx += t.Xv(pt, v);
            }
            centroids[g][0] = cy / static_cast<double>(groupPoints[g].size());
            centroids[g][1] = cx / static_cast<double>(groupPoints[g].size());
        }
    };
    Eigen::VectorXd p0 = Eigen::VectorXd::Zero(u);
    // The start lies near the solution, since the model is strongly non-linear in a large
    // rotation: 199.97 gon is 1999700 cc, off by 40, and 37 gon is 370000 cc, off by 25.
    p0(base[GpsRotation]) = 1999700.0 - 40.0;  // cc
    p0(base[GpsRotation] + 1) = 370000.0 + 25.0;
    const ModelSolution s = testing::solveModel(u, t.ref, p0, refresh);
    controlParameters().IterLimitPlan = 12;
    n.adjust();
    expectAgreement(t, s);
    // The rotations (1e-5 gon, modulo a circle) and the scale.
    for (int pos = 1; pos <= 2; ++pos) {
        // The program holds 1e-5 gon and the reference cc, hence the factor 10. Taking the
        // remainder makes 19997000 and -20003000 equal, as they are one circle apart.
        const double mine = n.parameters.gpsValue[GpsRotation][at(pos)];
        const double theirs = 10.0 * s.p(base[GpsRotation] + pos - 1);
        EXPECT_NEAR(std::remainder(mine - theirs, 4e7), 0.0, 3.0) << "rotation " << pos;
    }
    EXPECT_NEAR(n.parameters.gpsValue[GpsScale][1], s.p(base[GpsScale]), 0.05);
    for (int kind = GpsShiftY; kind <= GpsScale; ++kind)
        for (int pos = 1; pos <= n.counts.gpsCount[at(kind)]; ++pos) {
            const int k = base[at(kind)] + pos - 1;
            EXPECT_LT(relative(n.sessionMeanErrors.gps[at(kind)][pos], s.m0 * std::sqrt(s.Q(k, k))), 1e-3)
                << "kind " << kind << " position " << pos;
        }
}

// ---- an affine group ----

TEST(PlanModelReference, AffineGroup) {
    ModelTwin t;
    const auto [a, b, c, p, q] = fivePoints(t, 6000000000.0, 2000000000.0);
    // A fixed point, so it takes no parameters and leaves those of P and Q in place.
    const int d = t.fixed("D", 6033000000.0, 2029000000.0);
    PlanNetwork& n = t.net;
    const int s = n.set("LY", 1);
    n.stations.sessionFlag[at(s)] = -1;
    n.stations.affineFlag[at(s)] = -1;
    for (int kind = 1; kind <= AffineParameterKinds; ++kind) {
        // Number 4 sits at position 1, so a lookup that confused number and position would reach a
        // different cell.
        n.stations.affineNumber[at(kind)][at(s)] = 4;
        n.parameters.affinePosition[at(kind)][4] = 1;
        n.counts.affineCount[at(kind)] = 1;
    }
    n.counts.localGroupCount = 1;
    const int coords = t.coordinateUnknowns();
    // DY, DX (mm), RotX (cc), EchX (ppm from 1), RotY (cc), EchY (ppm from 1).
    const int iDY = coords, iDX = coords + 1, iRX = coords + 2, iSX = coords + 3, iRY = coords + 4, iSY = coords + 5;
    const int u = coords + 6;
    const std::vector<int> group{a, b, c, d, p, q};
    // The axes are turned by 3 and 3.05 gon, so they are slightly oblique, and the scales differ
    // by 440 ppm. A similarity could not absorb this.
    const double fx = 300000.0 * kPi / 2e7, fy = 305000.0 * kPi / 2e7, sx = 1.0 + 180e-6, sy = 1.0 - 260e-6;
    double cy = 0, cx = 0;
    for (int pt : group) {
        // The divisor 6.0 here and in the other centroid sums is the size of group and must change
        // with it.
        cy += t.trueY(pt) / 6.0;
        cx += t.trueX(pt) / 6.0;
    }
    std::vector<double> local;
    const float sigma = 4.0f;
    for (int pt : group) {
        const double dY = (t.trueY(pt) - cy) * 0.1, dX = (t.trueX(pt) - cx) * 0.1;
        // The determinant of the two oblique axes: cos fx cos fy + sin fx sin fy equals cos(fy -
        // fx). It is 1 when both rotations agree, and then the formulas reduce to a plain
        // rotation.
        const double cc = std::cos(fy - fx);
        local.push_back(5000000.0 + 10.0 * (dY * std::cos(fx) - dX * std::sin(fx)) / (cc * sy) + t.noise(10.0 * sigma));
        local.push_back(-2000000.0 + 10.0 * (dY * std::sin(fy) + dX * std::cos(fy)) / (cc * sx) + t.noise(10.0 * sigma));
    }
    double ly = 0, lx = 0;
    for (std::size_t k = 0; k < group.size(); ++k) {
        ly += local[2 * k] / 6.0;
        lx += local[2 * k + 1] / 6.0;
    }
    // Captured by reference in the residuals and rewritten by refresh, so it must live until
    // solveModel has returned.
    std::array<double, 2> centroid{};
    for (std::size_t k = 0; k < group.size(); ++k) {
        const int pt = group[k];
        for (int axis = 0; axis < 2; ++axis) {
            const double v = local[2 * k + static_cast<std::size_t>(axis)];
            n.obs(t.row(pt), v, sigma, 0, axis == 0 ? 1.0f : -1.0f);
            const double delta = (v - (axis == 0 ? ly : lx)) * 0.1;
            t.ref.push_back({[&t, &centroid, pt, axis, delta, iDY, iDX, iRX, iSX, iRY, iSY](const std::vector<RefScalar>& p) -> RefScalar {
                                 using std::cos;
                                 using std::sin;
                                 const RefScalar dY = (t.Y(pt, p) - centroid[0]) * 0.1;
                                 const RefScalar dX = (t.X(pt, p) - centroid[1]) * 0.1;
                                 const RefScalar phx = p[at(iRX)] * (kPi / 2e6), phy = p[at(iRY)] * (kPi / 2e6);
                                 const RefScalar ex = 1.0 + p[at(iSX)] * 1e-6, ey = 1.0 + p[at(iSY)] * 1e-6;
                                 const RefScalar cc = cos(phy - phx);
                                 // The y row uses the X rotation with the Y scale, and the x row
                                 // below the Y rotation with the X scale, just as the local
                                 // coordinates were made.
                                 if (axis == 0) return delta + p[at(iDY)] - (dY * cos(phx) - dX * sin(phx)) / (cc * ey);
                                 return delta + p[at(iDX)] - (dY * sin(phy) + dX * cos(phy)) / (cc * ex);
                             },
                             sigma});
        }
    }
    t.distances(p, {a, q, c}, 2.0f, t.planeDistance());
    t.distances(q, {d, b}, 2.0f, t.planeDistance());
    auto refresh = [&](const Eigen::VectorXd& v) {
        centroid = {0.0, 0.0};
        for (int pt : group) {
            centroid[0] += t.Yv(pt, v) / 6.0;
            centroid[1] += t.Xv(pt, v) / 6.0;
        }
    };
    Eigen::VectorXd p0 = Eigen::VectorXd::Zero(u);
    // Starts at the rotations used to make the data, in cc: 3 gon is 30000. The other parameters
    // start at zero, which for a scale means the factor 1.
    p0(iRX) = 30000.0;
    p0(iRY) = 30500.0;
    const ModelSolution sol = testing::solveModel(u, t.ref, p0, refresh);
    controlParameters().IterLimitPlan = 12;
    n.adjust();
    expectAgreement(t, sol);
    const auto& value = n.parameters.affineValue;
    EXPECT_NEAR(value[AffineRotationX][1], 10.0 * sol.p(iRX), 3.0);
    EXPECT_NEAR(value[AffineRotationY][1], 10.0 * sol.p(iRY), 3.0);
    // The program holds the scale as a factor, the reference as ppm from 1, so the tolerance of
    // 1e-8 is 0.01 ppm.
    EXPECT_NEAR(value[AffineScaleX][1], 1.0 + sol.p(iSX) * 1e-6, 1e-8);
    EXPECT_NEAR(value[AffineScaleY][1], 1.0 + sol.p(iSY) * 1e-6, 1e-8);
    for (int kind = 1; kind <= AffineParameterKinds; ++kind) {
        const int k = coords + kind - 1;
        EXPECT_LT(relative(n.sessionMeanErrors.affine[at(kind)][1], sol.m0 * std::sqrt(sol.Q(k, k))), 1e-3) << "kind " << kind;
    }
}

// ---- azimuths in a projection ----

TEST(PlanModelReference, AzimuthsCarryTheMeridianConvergenceOfTheStation) {
    // Gauss-Krueger zone 3 on the Bessel ellipsoid: the azimuths are
    // geodetic, the bearings grid bearings; they differ by the convergence
    // at the station, which GeographicLib's transverse Mercator gives.
    ModelTwin t;
    // In metres A has the easting 3540000, which is 40 km east of the zone's central meridian once
    // the 3500000 is taken off. That distance is what gives a clear convergence.
    const auto [a, b, c, p, q] = fivePoints(t, 35400000000.0, 55000000000.0);
    ControlParameters& cp = controlParameters();
    cp.CoordSystem = Text<10>("D3");
    cp.ProgVersion = 4;
    cp.DeflectionMode = 0;
    const GeographicLib::TransverseMercator tm(6377397.155, 1.0 / 299.1528128, 1.0);
    auto convergence = [&](int pt) {
        double lat = 0, lon = 0, gamma = 0, k = 0;
        // Reverse takes the central meridian, then easting and northing in metres, hence the
        // factor 1e-4 and the removed false easting.
        tm.Reverse(9.0, t.trueY(pt) * 1e-4 - 3500000.0, t.trueX(pt) * 1e-4, lat, lon, gamma, k);
        return gamma;  // degrees: grid north east of true north
    };
    PlanNetwork& n = t.net;
    std::vector<int> azimuthSets;
    for (int station : {a, b}) {
        azimuthSets.push_back(n.set("AZ", t.row(station)));
        const double gamma = convergence(station);
        // The table holds the correction as a whole number of 1e-5 gon.
        const double correction = std::trunc(-gamma * 4e7 / 360.0);
        for (int target : {p, q, c}) {
            if (target == station) continue;
            // Grid bearing plus convergence gives the geodetic azimuth. The residual adds the
            // opposite correction, so the convergence cancels up to the truncated fraction of a
            // unit.
            const double v = t.planeBearing()(station, target) + gamma * 4e7 / 360.0 + t.noise(30.0);
            n.obs(t.row(target), v, 3.0f, 0);
            t.ref.push_back({[&t, station, target, v, correction](const std::vector<RefScalar>& pp) -> RefScalar {
                                 return angleResidual(v + correction - t.bearingOf(station, target, pp));
                             },
                             3.0});
        }
    }
    t.distances(p, {a, q, c}, 2.0f, t.planeDistance());
    t.distances(q, {b}, 2.0f, t.planeDistance());
    // Azimuths bring no orientation unknown, so only the four coordinates of P and Q remain.
    const int u = t.coordinateUnknowns();
    const ModelSolution s = testing::solveModel(u, t.ref, Eigen::VectorXd::Zero(u));
    cp.IterLimitPlan = 10;
    n.adjust();
    expectAgreement(t, s);
    // The program's correction: within one unit of the truncated convergence.
    EXPECT_NEAR(n.stationColumns.azimuthCorr[azimuthSets[0]], std::trunc(-convergence(a) * 4e7 / 360.0), 1.0);
    EXPECT_NEAR(n.stationColumns.azimuthCorr[azimuthSets[1]], std::trunc(-convergence(b) * 4e7 / 360.0), 1.0);
    // Guards against a test that passes with hardly any correction: its size must exceed 0.1 gon.
    EXPECT_GT(std::fabs(n.stationColumns.azimuthCorr[azimuthSets[0]]), 10000);
}

// ---- a geographic job ----

TEST(PlanModelReference, GeographicJobWithGivenCoordinatesAndDifferences) {
    // Bessel ellipsoid; y the longitude and x the latitude in radians.
    ModelTwin t(true);
    const double aMetres = 6377397.155, e2 = 0.006674372231;
    ControlParameters& cp = controlParameters();
    cp.Ellipsoidal = kFlagOn;
    // The program takes the semi-axis in 0.1 mm, setEllipsoid in metres.
    cp.EllipsoidA = aMetres * 1e4;
    cp.EllipsoidE2 = e2;
    t.setEllipsoid(aMetres, e2);
    const double phi0 = 47.0 * kPi / 180.0;
    const double w = std::sqrt(1.0 - e2 * std::sin(phi0) * std::sin(phi0));
    // With M = a(1 - e2)/w^3 and N = a/w, the root of the product is a sqrt(1 - e2)/w^2. It is set
    // before the points, whose offsets need it.
    t.setRadius(aMetres * 1e4 * std::sqrt(1.0 - e2) / (w * w));  // sqrt(M N), 0.1 mm
    const double deg = kPi / 180.0;
    const int a = t.fixed("A", 8.50 * deg, 47.00 * deg);
    const int b = t.fixed("B", 8.53 * deg, 47.01 * deg);
    const int p = t.free("P", 8.51 * deg, 47.02 * deg);
    const int q = t.free("Q", 8.54 * deg, 47.025 * deg, -22.0, 41.0);
    const int r = t.free("R", 8.52 * deg, 46.99 * deg, 12.0, 19.0);
    PlanNetwork& n = t.net;
    const double radius = t.radius();
    auto trueAzimuth = [&](int s, int tt) {
        double s12 = 0, a1 = 0, a2 = 0;
        t.geodesic().Inverse(t.trueX(s) / deg, t.trueY(s) / deg, t.trueX(tt) / deg, t.trueY(tt) / deg, s12, a1, a2);
        // Inverse gives azimuths from -180 to 180 degrees. A full circle is added before fmod, so
        // -90 degrees becomes 3e7.
        return std::fmod(a1 * 4e7 / 360.0 + 4e7, 4e7);
    };
    auto trueLength = [&](int s, int tt) {
        double s12 = 0, a1 = 0, a2 = 0;
        t.geodesic().Inverse(t.trueX(s) / deg, t.trueY(s) / deg, t.trueX(tt) / deg, t.trueY(tt) / deg, s12, a1, a2);
        return s12 * 1e4;
    };
    // Given coordinates of P ("EE", a set without a station point).
    n.set("EE", -1);
    for (int axis = 0; axis < 2; ++axis) {
        const double sigma = 6.0;
        const double e = t.noise(10.0 * sigma);  // 0.1 mm on the ground
        // The noise is a length on the ground and is turned into radians, for longitude with the
        // cosine of the latitude. The residual multiplies by the same factors to come back to mm.
        const double v = axis == 0 ? t.trueY(p) + e / (radius * std::cos(t.trueX(p))) : t.trueX(p) + e / radius;
        n.obs(t.row(p), v, static_cast<float>(sigma), 0, axis == 0 ? 1.0f : -1.0f);
        t.ref.push_back({[&t, p, v, axis, radius](const std::vector<RefScalar>& pp) -> RefScalar {
                             using std::cos;
                             if (axis == 0) return (v - t.Y(p, pp)) * radius * cos(t.X(p, pp)) * 0.1;
                             return (v - t.X(p, pp)) * radius * 0.1;
                         },
                         sigma});
    }
    // Differences from A to Q and R ("DE").
    n.set("DE", t.row(a));
    for (int target : {q, r}) {
        for (int axis = 0; axis < 2; ++axis) {
            const double sigma = 4.0;
            // A longitude difference is measured at the mean latitude of both ends. The residual
            // uses the mean of the current latitudes in the same way.
            const double mean = 0.5 * (t.trueX(a) + t.trueX(target));
            const double e = t.noise(10.0 * sigma);
            const double v = axis == 0 ? t.trueY(target) - t.trueY(a) + e / (radius * std::cos(mean))
                                       : t.trueX(target) - t.trueX(a) + e / radius;
            n.obs(t.row(target), v, static_cast<float>(sigma), 0, axis == 0 ? 1.0f : -1.0f);
            t.ref.push_back({[&t, a, target, v, axis, radius](const std::vector<RefScalar>& pp) -> RefScalar {
                                 using std::cos;
                                 if (axis == 0)
                                     return (v - (t.Y(target, pp) - t.Y(a, pp))) * radius * cos((t.X(target, pp) + t.X(a, pp)) * 0.5) * 0.1;
                                 return (v - (t.X(target, pp) - t.X(a, pp))) * radius * 0.1;
                             },
                             sigma});
        }
    }
    const int coords = t.coordinateUnknowns();
    t.directions(a, {b, p, q, r}, coords, 3.0f, trueAzimuth);
    t.directions(q, {a, b, p}, coords, 3.0f, trueAzimuth);
    t.distances(p, {a, b, q}, 2.0f, trueLength);
    t.distances(r, {a, b}, 2.0f, trueLength);
    // One orientation for each of the two direction sets follows the six coordinates.
    const int u = coords + 2;
    const ModelSolution s = testing::solveModel(u, t.ref, Eigen::VectorXd::Zero(u));
    cp.IterLimitPlan = 10;
    n.adjust();
    // The program linearises the lines with the job's mean radius sqrt(M N)
    // for both principal radii, which at 47 degrees differ from it by 0.17 %:
    // the mean errors of the unknowns the lines bind follow within 0.3 %
    // (0.2 % here); positions and m0 as tightly as elsewhere.
    expectAgreement(t, s, 3e-3);
    for (int o = 0; o < 2; ++o) {
        // The start values are stored per direction and the first set has four targets, so the
        // second set begins at index 4. The parameter in cc is scaled by 10.
        const double theirs = t.orientationStart_[o == 0 ? 0 : 4] + 10.0 * s.p(coords + o);
        EXPECT_NEAR(std::remainder(n.unknowns.dirOrientation[at(o + 1)] - theirs, 4e7), 0.0, 5.0);
    }
}

// ---- a free network ----

// The contexts of the 1102 messages in a listing, in their order.
std::vector<int> rejectedInListing(const std::string& text) {
    std::vector<int> contexts;
    std::size_t at = 0;
    const std::string mark = "&**** " + std::to_string(msg::UnknownRejectedPlan) + "  *****";
    while ((at = text.find(mark, at)) != std::string::npos) {
        // Moves past the mark, so that the number after it is read and the next search doesn't
        // find the same message again.
        at += mark.size();
        // The context is the number up to the end of the line. stoi skips leading blanks and
        // throws if no number follows.
        contexts.push_back(std::stoi(text.substr(at, text.find('\n', at) - at)));
    }
    return contexts;
}

// Four new points tied by directions and distances: a shift and a rotation
// are free.
struct FreeNetwork {
    // The residuals point into this member, so a FreeNetwork is used where it was built and not
    // copied.
    ModelTwin t;
    int a, b, c, d;
    FreeNetwork() {
        a = t.free("A", 6000000000.0, 2000000000.0, 11.0, -7.0);
        b = t.free("B", 6030000000.0, 2005000000.0, -13.0, 9.0);
        c = t.free("C", 6012000000.0, 2031000000.0, 8.0, 14.0);
        d = t.free("D", 6033000000.0, 2029000000.0, -6.0, -12.0);
        // Read after the fourth point, since the orientations start behind all eight coordinates.
        const int coords = t.coordinateUnknowns();
        t.directions(a, {b, c, d}, coords, 3.0f, t.planeBearing());
        t.directions(b, {a, c, d}, coords, 3.0f, t.planeBearing());
        t.directions(c, {a, b, d}, coords, 3.0f, t.planeBearing());
        t.directions(d, {a, b, c}, coords, 3.0f, t.planeBearing());
        // Each of the six lines is measured once. With the twelve directions there are 18
        // observations for 12 unknowns, three of which can't be determined.
        t.distances(a, {b, c, d}, 2.0f, t.planeDistance());
        t.distances(b, {c, d}, 2.0f, t.planeDistance());
        t.distances(c, {d}, 2.0f, t.planeDistance());
    }
    int unknowns() const { return t.coordinateUnknowns() + 4; }
};

TEST(PlanModelReference, FreeNetworkRejectsItsDatumAndAgreesWithTheReferenceOnThatDatum) {
    const test::ScratchDir dir;
    // The units are set up and opened before adjust(), because the rejected unknowns are read back
    // from the listing it writes.
    unitNumbers().reset();
    SETUNITS(false);
    const int listing = unitNumbers().listing;
    ASSERT_EQ(units::open(listing, {dir.file("run.prn"), units::OpenStatus::Unknown, units::Action::Write}), 0);
    const int log = unitNumbers().log;
    ASSERT_EQ(units::open(log, {dir.file("run.log"), units::OpenStatus::Unknown, units::Action::Write}), 0);
    FreeNetwork f;
    PlanNetwork& n = f.t.net;
    const int passes = 4;
    controlParameters().IterLimitPlan = passes;
    n.adjust();
    units::close(listing);
    units::close(log);
    const std::vector<int> contexts = rejectedInListing(test::slurp(dir.file("run.prn")));
    unitNumbers().reset();
    // Three unknowns in every pass (which three follows the pivot order,
    // so the first pass may differ); the final figures are the last pass's.
    ASSERT_EQ(contexts.size(), 3u * passes);
    // The last three contexts belong to the final pass, whose datum is the one behind the
    // coordinates and cofactors compared below.
    const std::vector<int> rejected(contexts.end() - 3, contexts.end());
    // Exactly these have the cofactor of a rejected unknown and no correction.
    for (int k = 1; k <= n.results.planUnknowns; ++k) {
        const bool isRejected = std::find(rejected.begin(), rejected.end(), k) != rejected.end();
        // 1e15 marks a rejected unknown. Comparing both ways also catches an unknown that carries
        // the mark without being named in the listing.
        EXPECT_EQ(n.cofactor(k, k) == 1e15f, isRejected) << "unknown " << k;
        if (isRejected) {
            EXPECT_EQ(n.unknowns.passSolution[at(k)], 0.0f);
        }
    }
    // The reference on the same datum: those unknowns held at their start.
    std::vector<int> fixed;
    // Contexts count from 1, the parameters of the reference from 0.
    for (int k : rejected) fixed.push_back(k - 1);
    const int u = f.unknowns();
    // Holding the same three parameters at zero puts both solutions on one datum, so coordinates
    // can be compared directly without a transformation. No centroids exist, so the refresh
    // callback is left empty.
    const ModelSolution s = testing::solveModel(u, f.t.ref, Eigen::VectorXd::Zero(u), {}, fixed);
    for (int pt = 1; pt <= f.t.points(); ++pt) {
        EXPECT_NEAR(n.y(f.t.row(pt)), f.t.Yv(pt, s.p), 1.0) << "point " << pt;
        EXPECT_NEAR(n.x(f.t.row(pt)), f.t.Xv(pt, s.p), 1.0) << "point " << pt;
    }
    const JobResultCells& r = n.results;
    // The redundancy leaves the rejected unknowns out.
    EXPECT_LT(relative(r.omegaPlan, s.omega), 2e-3);
    EXPECT_LT(relative(r.m0Plan, s.m0), 1e-3);
    for (int k = 1; k <= u; ++k) {
        // Held unknowns have no meaningful cofactor on either side and are left out.
        if (std::find(fixed.begin(), fixed.end(), k - 1) != fixed.end()) continue;
        EXPECT_LT(relative(std::sqrt(n.cofactor(k, k)), std::sqrt(s.Q(k - 1, k - 1))), 1e-3) << "unknown " << k;
    }
    for (int j = 1; j <= r.planObservations; ++j) {
        const double sigma = f.t.ref[at(j - 1)].sigma;
        EXPECT_NEAR(n.obsColumns.rowCofactor[j] / (sigma * sigma), s.qvv[at(j - 1)] / (sigma * sigma), 1e-3) << "row " << j;
    }
    // Another datum (y and x of A, x of C): the same omega and redundancy numbers.
    const ModelSolution other = testing::solveModel(u, f.t.ref, Eigen::VectorXd::Zero(u), {}, {0, 1, 5});
    // The weighted sum of squares and the residual cofactors don't depend on which datum is held,
    // unlike coordinates and their mean errors, so only the former are compared here. Index 5 is x
    // of C, the third new point.
    EXPECT_LT(relative(other.omega, s.omega), 1e-6);
    EXPECT_LT(relative(r.omegaPlan, other.omega), 2e-3);
    EXPECT_LT(relative(r.m0Plan, other.m0), 1e-3);
    for (int j = 1; j <= r.planObservations; ++j) {
        const double sigma = f.t.ref[at(j - 1)].sigma;
        EXPECT_NEAR(n.obsColumns.rowCofactor[j] / (sigma * sigma), other.qvv[at(j - 1)] / (sigma * sigma), 1e-3) << "row " << j;
    }
}

}  // namespace
}  // namespace zelo
