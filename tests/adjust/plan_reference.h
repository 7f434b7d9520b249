// An independent least-squares solution of a planimetric network, written
// from the observation model: a bearing atan2(dy, dx) equals the observed
// direction plus the set's orientation, a distance equals the observed one
// plus D*m + k (scale m in ppm per km D, addition constant k), an azimuth
// plus its group's orientation equals the bearing, a coordinate or a
// coordinate difference equals its observed value. Derivatives come from
// Eigen's automatic differentiation; Gauss-Newton in double precision.
//
// Parameters in the units of the program's unknowns and in its order:
// point y and x (mm), distance scales (ppm), addition constants (mm),
// direction-set orientations (cc), azimuth orientations (cc).
#pragma once

#include <cmath>
#include <vector>

#include <Eigen/Dense>
#include <unsupported/Eigen/AutoDiff>

namespace zelo::testing {

struct ReferenceObservation {
    enum Kind { Direction, Distance, Azimuth, CoordY, CoordX, DiffY, DiffX };
    Kind kind;
    int from = 0;  // point index in ReferenceNetwork::y/x (station)
    int to = 0;    // target
    double value = 0.0;  // 1e-5 gon or 0.1 mm
    double sigma = 1.0;  // cc or mm
    int orientation = -1;  // direction: the set's orientation number (0-based)
    int scale = -1;        // distance: scale unknown (0-based), or -1
    int addConst = -1;     // distance: addition-constant unknown, or -1
    double givenScale = 0.0;  // ppm, when scale < 0
    double givenAdd = 0.0;    // mm, when addConst < 0
    int azGroup = -1;         // azimuth: its group's orientation unknown, or -1
};

struct ReferenceNetwork {
    std::vector<double> y, x;      // approximate coordinates (0.1 mm)
    std::vector<int> position;     // per point: 1-based list-A position, 0 fixed
    int newPoints = 0;
    int scales = 0, addConsts = 0, orientations = 0, azOrientations = 0;
    std::vector<ReferenceObservation> obs;
};

struct ReferenceSolution {
    std::vector<double> y, x;      // adjusted coordinates (0.1 mm)
    std::vector<double> orientation;  // 1e-5 gon
    Eigen::VectorXd parameters;       // the parameter values (their units)
    Eigen::MatrixXd Q;                // cofactor matrix
    std::vector<double> qvv;          // per observation
    double omega = 0.0, m0 = 0.0;
    int u = 0, n = 0;
};

class PlanReference {
public:
    explicit PlanReference(const ReferenceNetwork& net) : net_(net) {
        u_ = 2 * net.newPoints + net.scales + net.addConsts + net.orientations + net.azOrientations;
        orientation0_.assign(static_cast<std::size_t>(net.orientations), 0.0);
        // Start orientations: the first direction of each set.
        std::vector<bool> seen(static_cast<std::size_t>(net.orientations), false);
        for (const ReferenceObservation& o : net.obs) {
            if (o.kind != ReferenceObservation::Direction || seen[static_cast<std::size_t>(o.orientation)]) continue;
            seen[static_cast<std::size_t>(o.orientation)] = true;
            orientation0_[static_cast<std::size_t>(o.orientation)] =
                bearing(net.y[static_cast<std::size_t>(o.from)], net.x[static_cast<std::size_t>(o.from)],
                        net.y[static_cast<std::size_t>(o.to)], net.x[static_cast<std::size_t>(o.to)]) -
                o.value;
        }
    }

    ReferenceSolution solve(int iterations = 30) const {
        using Scalar = Eigen::AutoDiffScalar<Eigen::VectorXd>;
        const int n = static_cast<int>(net_.obs.size());
        Eigen::VectorXd p = Eigen::VectorXd::Zero(u_);
        Eigen::MatrixXd J(n, u_);
        Eigen::VectorXd r(n), w(n);
        for (int i = 0; i < n; ++i) w(i) = 1.0 / (net_.obs[static_cast<std::size_t>(i)].sigma *
                                                   net_.obs[static_cast<std::size_t>(i)].sigma);
        auto evaluate = [&]() {
            std::vector<Scalar> ps(static_cast<std::size_t>(u_));
            for (int k = 0; k < u_; ++k) ps[static_cast<std::size_t>(k)] = Scalar(p(k), u_, k);
            for (int i = 0; i < n; ++i) {
                const Scalar ri = residual(net_.obs[static_cast<std::size_t>(i)], ps);
                r(i) = ri.value();
                if (ri.derivatives().size() == u_)
                    J.row(i) = ri.derivatives().transpose();
                else
                    J.row(i).setZero();
            }
        };
        for (int it = 0; it < iterations; ++it) {
            evaluate();
            const Eigen::MatrixXd N = J.transpose() * w.asDiagonal() * J;
            const Eigen::VectorXd b = J.transpose() * w.asDiagonal() * r;
            p -= N.ldlt().solve(b);
        }
        evaluate();
        ReferenceSolution s;
        s.u = u_;
        s.n = n;
        s.parameters = p;
        const Eigen::MatrixXd N = J.transpose() * w.asDiagonal() * J;
        s.Q = N.inverse();
        s.omega = r.transpose() * w.asDiagonal() * r;
        s.m0 = n > u_ ? std::sqrt(s.omega / (n - u_)) : 0.0;
        for (int i = 0; i < n; ++i) {
            const double sigma = net_.obs[static_cast<std::size_t>(i)].sigma;
            s.qvv.push_back(sigma * sigma - (J.row(i) * s.Q * J.row(i).transpose())(0, 0));
        }
        s.y = net_.y;
        s.x = net_.x;
        for (std::size_t q = 0; q < net_.y.size(); ++q) {
            const int k = net_.position[q];
            if (k == 0) continue;
            s.y[q] += 10.0 * p(2 * k - 2);
            s.x[q] += 10.0 * p(2 * k - 1);
        }
        const int base = 2 * net_.newPoints + net_.scales + net_.addConsts;
        for (int o = 0; o < net_.orientations; ++o)
            s.orientation.push_back(orientation0_[static_cast<std::size_t>(o)] + 10.0 * p(base + o));
        return s;
    }

    int unknowns() const { return u_; }

    static double bearing(double ys, double xs, double yt, double xt) {
        return std::atan2(yt - ys, xt - xs) * 2e7 / 3.141592653589793;
    }

private:
    template <typename T>
    void coordinates(int point, const std::vector<T>& p, T& y, T& x) const {
        const int k = net_.position[static_cast<std::size_t>(point)];
        y = T(net_.y[static_cast<std::size_t>(point)], Eigen::VectorXd::Zero(u_));
        x = T(net_.x[static_cast<std::size_t>(point)], Eigen::VectorXd::Zero(u_));
        if (k > 0) {
            y = y + 10.0 * p[static_cast<std::size_t>(2 * k - 2)];
            x = x + 10.0 * p[static_cast<std::size_t>(2 * k - 1)];
        }
    }

    // An angle residual (cc) from its value in 1e-5 gon, brought into
    // [-2e7, 2e7).
    template <typename T>
    static T angle(const T v) {
        const double whole = std::floor((v.value() + 2e7) / 4e7) * 4e7;
        return (v - whole) * 0.1;
    }

    template <typename T>
    T residual(const ReferenceObservation& o, const std::vector<T>& p) const {
        using std::atan2;
        using std::sqrt;
        const auto C = [this](double v) { return T(v, Eigen::VectorXd::Zero(u_)); };
        T ys, xs, yt, xt;
        coordinates(o.to, p, yt, xt);
        if (o.kind != ReferenceObservation::CoordY && o.kind != ReferenceObservation::CoordX)
            coordinates(o.from, p, ys, xs);
        const int scaleBase = 2 * net_.newPoints;
        const int addBase = scaleBase + net_.scales;
        const int dirBase = addBase + net_.addConsts;
        const int azBase = dirBase + net_.orientations;
        switch (o.kind) {
            case ReferenceObservation::Direction: {
                const T t = atan2(yt - ys, xt - xs) * (2e7 / 3.141592653589793);
                const T orient = C(orientation0_[static_cast<std::size_t>(o.orientation)]) +
                                 10.0 * p[static_cast<std::size_t>(dirBase + o.orientation)];
                return angle<T>(C(o.value) + orient - t);
            }
            case ReferenceObservation::Azimuth: {
                const T t = atan2(yt - ys, xt - xs) * (2e7 / 3.141592653589793);
                T orient = C(0.0);
                if (o.azGroup >= 0) orient = 10.0 * p[static_cast<std::size_t>(azBase + o.azGroup)];
                return angle<T>(C(o.value) + orient - t);
            }
            case ReferenceObservation::Distance: {
                const T d = sqrt((yt - ys) * (yt - ys) + (xt - xs) * (xt - xs)) * 0.1;
                const double km = o.value * 1e-7;
                T m = C(o.givenScale), k = C(o.givenAdd);
                if (o.scale >= 0) m = p[static_cast<std::size_t>(scaleBase + o.scale)];
                if (o.addConst >= 0) k = p[static_cast<std::size_t>(addBase + o.addConst)];
                return C(o.value * 0.1) + km * m + k - d;
            }
            case ReferenceObservation::CoordY: return (C(o.value) - yt) * 0.1;
            case ReferenceObservation::CoordX: return (C(o.value) - xt) * 0.1;
            case ReferenceObservation::DiffY: return (C(o.value) - (yt - ys)) * 0.1;
            case ReferenceObservation::DiffX: return (C(o.value) - (xt - xs)) * 0.1;
        }
        return C(0.0);
    }

    const ReferenceNetwork& net_;
    int u_ = 0;
    std::vector<double> orientation0_;
};

}  // namespace zelo::testing
