// A planimetric network built twice, in the program's tables and for the
// independent reference solution, from true coordinates with small
// deterministic errors; and the small triangulation the tests share.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "adjust/plan_network.h"
#include "adjust/plan_reference.h"

namespace zelo::testing {

// A network built twice: in the program's tables and for the reference.
// Observations are made from true coordinates with small deterministic
// errors; the approximate coordinates of the new points are off by a few
// centimetres.
class TwinNetwork {
public:
    explicit TwinNetwork(std::uint32_t seed = 12345) : seed_(seed) {
        // Point index 0 is unused.
        ref.y.push_back(0.0);
        ref.x.push_back(0.0);
        ref.position.push_back(0);
    }

    int fixed(const std::string& name, double y, double x) { return add(name, y, x, false); }
    int free(const std::string& name, double y, double x) { return add(name, y, x, true); }

    void directions(int station, const std::vector<int>& targets, float sigma = 3.0f) {
        net.set("RI", row(station));
        const int orientation = ref.orientations++;
        const double o = 1234567.0 + 1000.0 * orientation;  // the instrument's zero
        for (int t : targets) {
            const double b = bearing(station, t);
            double v = std::fmod(b - o + 8e7, 4e7) + noise(sigma * 10.0);
            net.obs(row(t), v, sigma);
            ReferenceObservation r{ReferenceObservation::Direction};
            r.from = station;
            r.to = t;
            r.value = v;
            r.sigma = sigma;
            r.orientation = orientation;
            ref.obs.push_back(r);
        }
    }

    // Azimuths ("AP": no reduction) of one group; azGroup the reference's
    // orientation unknown or -1; groupOffset added to the true bearing.
    void azimuths(int station, const std::vector<int>& targets, int group, int azGroup, double groupOffset,
                  float sigma = 3.0f) {
        net.set("AP", row(station));
        for (int t : targets) {
            const double v = std::fmod(bearing(station, t) - groupOffset + 8e7, 4e7) + noise(sigma * 10.0);
            net.obs(row(t), v, sigma, group);
            ReferenceObservation r{ReferenceObservation::Azimuth};
            r.from = station;
            r.to = t;
            r.value = v;
            r.sigma = sigma;
            r.azGroup = azGroup;
            ref.obs.push_back(r);
        }
    }

    // Distances of group g; the true distance less scale and constant.
    void distances(int station, const std::vector<int>& targets, int group = 1, int scale = -1, int addConst = -1,
                   double givenScale = 0.0, double givenAdd = 0.0, double trueScale = 0.0, double trueAdd = 0.0) {
        net.set("DS", row(station));
        for (int t : targets) {
            const double d = distance(station, t);
            const double km = d * 1e-7;
            const double v = d - 10.0 * (km * (scale >= 0 ? trueScale : givenScale) + (addConst >= 0 ? trueAdd : givenAdd)) +
                             noise(10.0 * sigmaOf(d));
            net.obs(row(t), v, 0.0f, group);
            ReferenceObservation r{ReferenceObservation::Distance};
            r.from = station;
            r.to = t;
            r.value = v;
            r.sigma = sigmaOf(v);
            r.scale = scale;
            r.addConst = addConst;
            r.givenScale = givenScale;
            r.givenAdd = givenAdd;
            ref.obs.push_back(r);
        }
    }

    // Coordinates of the points, y and x rows, sigma in mm.
    void coordinates(const std::vector<int>& targets, float sigma) {
        net.set("YY", 1);
        for (int t : targets) {
            for (int axis = 0; axis < 2; ++axis) {
                const double v = (axis == 0 ? trueY_[at(t)] : trueX_[at(t)]) + noise(10.0 * sigma);
                net.obs(row(t), v, sigma, 0, axis == 0 ? 1.0f : -1.0f);
                ReferenceObservation r{axis == 0 ? ReferenceObservation::CoordY : ReferenceObservation::CoordX};
                r.to = t;
                r.value = v;
                r.sigma = sigma;
                ref.obs.push_back(r);
            }
        }
    }

    void differences(int station, const std::vector<int>& targets, float sigma) {
        net.set("DY", row(station));
        for (int t : targets) {
            for (int axis = 0; axis < 2; ++axis) {
                const double v = (axis == 0 ? trueY_[at(t)] - trueY_[at(station)] : trueX_[at(t)] - trueX_[at(station)]) +
                                 noise(10.0 * sigma);
                net.obs(row(t), v, sigma, 0, axis == 0 ? 1.0f : -1.0f);
                ReferenceObservation r{axis == 0 ? ReferenceObservation::DiffY : ReferenceObservation::DiffX};
                r.from = station;
                r.to = t;
                r.value = v;
                r.sigma = sigma;
                ref.obs.push_back(r);
            }
        }
    }

    // Distance group 5 with scale designator 7 and addition constant 8.
    void distanceGroup() {
        net.groups.DistScaleId[5] = 7;
        net.parameters.scaleDesignatorInUse[5] = 7;
        net.groups.DistAddId[5] = 8;
    }

    int row(int point) const { return rows_[at(point)]; }
    static std::size_t at(int i) { return static_cast<std::size_t>(i); }

    PlanNetwork net;
    ReferenceNetwork ref;

private:
    int add(const std::string& name, double y, double x, bool isNew) {
        const int point = static_cast<int>(rows_.size());
        const double dy = isNew ? noise(300.0) + 150.0 : 0.0;
        const double dx = isNew ? noise(300.0) - 120.0 : 0.0;
        const int r = net.point(name, y + dy * 1e-4, x + dx * 1e-4);
        rows_.push_back(r);
        trueY_.push_back(y * 1e4);
        trueX_.push_back(x * 1e4);
        ref.y.push_back(net.y(r));
        ref.x.push_back(net.x(r));
        if (isNew) {
            net.newPoint(r);
            ref.position.push_back(++ref.newPoints);
        } else {
            ref.position.push_back(0);
        }
        return point;
    }
    double bearing(int s, int t) const {
        double b = PlanReference::bearing(trueY_[at(s)], trueX_[at(s)], trueY_[at(t)], trueX_[at(t)]);
        return b < 0 ? b + 4e7 : b;
    }
    double distance(int s, int t) const {
        return std::hypot(trueY_[at(t)] - trueY_[at(s)], trueX_[at(t)] - trueX_[at(s)]);
    }
    // The default sigma of a distance of group 1 (1 mm + 1 mm/km).
    static double sigmaOf(double d) { return static_cast<float>(1.0f + 1.0f * static_cast<float>(d * 1e-7)); }
    // A deterministic error in (-scale/2, scale/2).
    double noise(double scale) {
        seed_ = seed_ * 1664525u + 1013904223u;
        return (static_cast<double>(seed_ >> 8) / 16777216.0 - 0.5) * scale;
    }

    std::uint32_t seed_;
    std::vector<int> rows_{0};
    std::vector<double> trueY_{0.0}, trueX_{0.0};
};

// Five fixed and new points of a small triangulation: A, B, C fixed.
inline void triangle(TwinNetwork& t, int& a, int& b, int& c, int& p, int& q) {
    t.ref.position.reserve(8);
    a = t.fixed("A", 600000.0, 200000.0);
    b = t.fixed("B", 603000.0, 200500.0);
    c = t.fixed("C", 601200.0, 203100.0);
    p = t.free("P", 601500.0, 201200.0);
    q = t.free("Q", 602400.0, 202000.0);
}

inline void directionNetwork(TwinNetwork& t) {
    int a, b, c, p, q;
    triangle(t, a, b, c, p, q);
    t.directions(a, {b, c, p, q});
    t.directions(b, {a, c, p, q});
    t.directions(p, {a, b, c, q});
    t.directions(q, {p, b, c});
    t.distances(p, {a, b, q});
    t.distances(q, {c, b});
}

}  // namespace zelo::testing
