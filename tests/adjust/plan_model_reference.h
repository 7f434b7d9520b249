// A general least-squares reference for the planimetric adjustment: each
// observation is a residual function of the parameters, written from its
// observation model (similarity and affine transformations of local
// coordinates, geodesics on the ellipsoid, ...). Derivatives come from
// Eigen's automatic differentiation; a residual that calls a library without
// it (GeographicLib's geodesic) builds its derivatives by central
// differences with numericResidual. Gauss-Newton in double precision.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include <Eigen/Dense>
#include <unsupported/Eigen/AutoDiff>

namespace zelo::testing {

using RefScalar = Eigen::AutoDiffScalar<Eigen::VectorXd>;

struct ModelObservation {
    // The residual (observed minus modelled, cc or mm) at the parameters.
    std::function<RefScalar(const std::vector<RefScalar>&)> residual;
    double sigma = 1.0;
};

struct ModelSolution {
    Eigen::VectorXd p;
    Eigen::MatrixXd Q;
    std::vector<double> qvv;
    double omega = 0.0, m0 = 0.0;
};

// A constant of the parameter space of u unknowns.
inline RefScalar refConstant(double v, int u) { return RefScalar(v, Eigen::VectorXd::Zero(u)); }

// A residual computed in double by f from the parameter values, with the
// derivatives by central differences of step h (in the parameters' units).
inline RefScalar numericResidual(const std::vector<RefScalar>& p, const std::function<double(const Eigen::VectorXd&)>& f,
                                 double h = 1e-3) {
    const int u = static_cast<int>(p.size());
    Eigen::VectorXd v(u);
    for (int k = 0; k < u; ++k) v(k) = p[static_cast<std::size_t>(k)].value();
    Eigen::VectorXd d(u);
    for (int k = 0; k < u; ++k) {
        Eigen::VectorXd a = v, b = v;
        a(k) += h;
        b(k) -= h;
        d(k) = (f(a) - f(b)) / (2.0 * h);
    }
    return RefScalar(f(v), d);
}

// Gauss-Newton from p0; beforeEach is called with the current parameters
// before every linearisation (to refresh values a model keeps constant
// within one linearisation, like the centroids of a group). fixed lists
// parameters held at their start values (a datum).
inline ModelSolution solveModel(int u, const std::vector<ModelObservation>& obs, Eigen::VectorXd p0,
                                const std::function<void(const Eigen::VectorXd&)>& beforeEach = {},
                                const std::vector<int>& fixed = {}, int iterations = 30) {
    const int n = static_cast<int>(obs.size());
    Eigen::VectorXd p = p0;
    Eigen::MatrixXd J(n, u);
    Eigen::VectorXd r(n), w(n);
    for (int i = 0; i < n; ++i) w(i) = 1.0 / (obs[static_cast<std::size_t>(i)].sigma * obs[static_cast<std::size_t>(i)].sigma);
    auto evaluate = [&]() {
        if (beforeEach) beforeEach(p);
        std::vector<RefScalar> ps(static_cast<std::size_t>(u));
        for (int k = 0; k < u; ++k) ps[static_cast<std::size_t>(k)] = RefScalar(p(k), u, k);
        for (int i = 0; i < n; ++i) {
            const RefScalar ri = obs[static_cast<std::size_t>(i)].residual(ps);
            r(i) = ri.value();
            if (ri.derivatives().size() == u)
                J.row(i) = ri.derivatives().transpose();
            else
                J.row(i).setZero();
            for (int k : fixed) J(i, k) = 0.0;
        }
    };
    auto normal = [&]() {
        Eigen::MatrixXd N = J.transpose() * w.asDiagonal() * J;
        for (int k : fixed) N(k, k) = 1.0;
        return N;
    };
    for (int it = 0; it < iterations; ++it) {
        evaluate();
        const Eigen::VectorXd b = J.transpose() * w.asDiagonal() * r;
        p -= normal().ldlt().solve(b);
    }
    evaluate();
    ModelSolution s;
    s.p = p;
    s.Q = normal().inverse();
    for (int k : fixed) s.Q(k, k) = 0.0;
    s.omega = r.transpose() * w.asDiagonal() * r;
    const int free = u - static_cast<int>(fixed.size());
    s.m0 = n > free ? std::sqrt(s.omega / (n - free)) : 0.0;
    for (int i = 0; i < n; ++i) {
        const double sigma = obs[static_cast<std::size_t>(i)].sigma;
        s.qvv.push_back(sigma * sigma - (J.row(i) * s.Q * J.row(i).transpose())(0, 0));
    }
    return s;
}

}  // namespace zelo::testing
