// A plain weighted least-squares solve in double precision (Eigen) of a
// levelling network, written from the observation model: the unknowns are
// the heights (mm) of the given points, every other point is fixed.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "height_fixture.h"

namespace zelo::heighttest {

// One observation: a height difference from a to b (a = 0 for an observed
// height of b), value and sigma in mm.
struct RefObs {
    int row;     // observation row in the job
    int a, b;    // point rows
    double mm;   // observed value in mm (height difference or height)
    double sigma;
};

struct Reference {
    Eigen::VectorXd x;      // heights of the unknowns, mm
    Eigen::MatrixXd Q;      // cofactors
    Eigen::MatrixXd A;      // design rows
    Eigen::VectorXd v;      // residuals
    Eigen::VectorXd qvv;
    double m0 = 0.0;
};

// fixed: the heights (mm) of the fixed points by row. pseudoInverse for a
// free network.
inline Reference solveLevelling(const std::vector<RefObs>& obs, const std::vector<int>& unknowns,
                                const std::map<int, double>& fixed, bool pseudoInverse = false) {
    const int u = static_cast<int>(unknowns.size());
    const int n = static_cast<int>(obs.size());
    auto position = [&](int r) {
        const auto it = std::find(unknowns.begin(), unknowns.end(), r);
        return it == unknowns.end() ? -1 : static_cast<int>(it - unknowns.begin());
    };
    Eigen::MatrixXd A = Eigen::MatrixXd::Zero(n, u);
    Eigen::VectorXd l(n), w(n);
    for (int j = 0; j < n; ++j) {
        const RefObs& o = obs[static_cast<std::size_t>(j)];
        double rhs = o.mm;
        if (o.a > 0) {
            const int pa = position(o.a);
            if (pa >= 0) A(j, pa) -= 1.0;
            else rhs += fixed.at(o.a);
        }
        const int pb = position(o.b);
        if (pb >= 0) A(j, pb) += 1.0;
        else rhs -= fixed.at(o.b);
        l(j) = rhs;
        w(j) = 1.0 / (o.sigma * o.sigma);
    }
    Reference r;
    const Eigen::MatrixXd N = A.transpose() * w.asDiagonal() * A;
    r.Q = pseudoInverse ? Eigen::MatrixXd(N.completeOrthogonalDecomposition().pseudoInverse()) : N.inverse();
    r.x = r.Q * (A.transpose() * w.asDiagonal() * l);
    r.A = A;
    r.v = A * r.x - l;
    r.qvv.resize(n);
    for (int j = 0; j < n; ++j) {
        const double s = obs[static_cast<std::size_t>(j)].sigma;
        r.qvv(j) = s * s - (A.row(j) * r.Q * A.row(j).transpose())(0, 0);
    }
    r.m0 = std::sqrt(r.v.dot(w.asDiagonal() * r.v) / (n - u));
    return r;
}

// A height job of levelling lines and observed heights whose true heights
// are known, with the observations of the reference solve.
class LevellingFixture : public HeightFixture {
protected:
    // A levelling line: the true heights give the observed differences
    // with a small deterministic error.
    int level(int a, int b, double sigma, int k) {
        const double truth = (trueH_.at(b) - trueH_.at(a)) * 1000.0;
        // Height differences are held to 0.1 mm.
        const double error = std::round(10.0 * (truth + 1.7 * std::sin(1.3 * k + 0.4))) / 10.0 - truth;
        set("DH", a);
        const int i = row(b, (truth + error) * 10.0, static_cast<float>(sigma));
        ref_.push_back({i, a, b, truth + error, sigma});
        return i;
    }
    int observeHeight(int b, double sigma, int k) {
        const double truth = trueH_.at(b) * 1000.0;
        const double error = 2.3 * std::cos(0.7 * k + 1.1);
        set("HH", b);
        const int i = row(b, (truth + error) * 10.0, static_cast<float>(sigma));
        ref_.push_back({i, 0, b, truth + error, sigma});
        return i;
    }
    int addPoint(const std::string& name, double y, double x, double trueH, double approxOffset, bool fixed) {
        const int r = point(name, y, x, trueH + (fixed ? 0.0 : approxOffset));
        trueH_[r] = trueH;
        if (fixed) fixed_[r] = trueH * 1000.0;
        return r;
    }

    std::map<int, double> trueH_;
    std::map<int, double> fixed_;  // mm
    std::vector<RefObs> ref_;
};

}  // namespace zelo::heighttest
