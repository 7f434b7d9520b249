/*
 * Computes bearing and distance from a station to its targets and, for a set of type RI, one
 * orientation from the differences "bearing minus observed direction". The differences lie on a
 * circle of 4e7, so foldNextToMean first shifts each beside the running mean of those before it.
 * CALCORIENT keeps the weighted sums s and w for this folding in both modes. The mode then decides
 * whether s/w or the weighted median of the collected pairs is returned.
 */
#include "adjust/orientation.h"

#include <cmath>
#include <vector>

#include "geodesy/line_geometry.h"

namespace zelo {

namespace {

constexpr double kFullCircle = 4.0e7;
constexpr double kHalfCircle = 2.0e7;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Brings b next to the running weighted mean s/w of the values taken so
// far (the comparisons in single precision).
double foldNextToMean(double b, double s, double w) {
    // Compares b*w with s, which avoids a division while w is still 0: the first value then meets
    // 0 against 0 and stays as it is. With a mean of 100, b = 39999900 lies more than half a
    // circle above it and becomes -100.
    const float offset = static_cast<float>(b * w - s);
    const float half = static_cast<float>(kHalfCircle * w);
    if (offset > half) return b - kFullCircle;
    if (offset < -half) return b + kFullCircle;
    return b;
}

struct WeightedValue {
    double value;
    float weight;
};

// Weighted median of the pairs: sorted by value (equal values keep their
// order), the walk over the cumulative weights stops where |2C - W| stops
// falling.
double weightedMedian(std::vector<WeightedValue>& pairs, double total) {
    for (std::size_t i = 1; i < pairs.size(); ++i) {
        const WeightedValue moving = pairs[i];
        std::size_t j = i;
        while (j > 0 && pairs[j - 1].value > moving.value) {
            pairs[j] = pairs[j - 1];
            --j;
        }
        pairs[j] = moving;
    }
    double cumulative = 0.0;  // C_(k-1)
    double previous = total;  // A_(k-1)
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const double next = cumulative + pairs[k].weight;
        const double a = std::fabs(2.0 * next - total);
        // Weights 1 and 3 (W = 4) give A = 2, then 4: the walk stops at the second value and
        // returns a quarter of the first plus three quarters of the second. Weights 1, 1, 1 give A
        // = 1, 1: equality returns the middle value unblended.
        if (a >= previous || k + 1 == pairs.size()) {
            if (a > previous && k > 0)
                return ((total - cumulative) * pairs[k].value + cumulative * pairs[k - 1].value) / total;
            return pairs[k].value;
        }
        previous = a;
        cumulative = next;
    }
    return 0.0;
}

}  // namespace

double CALCORIENT(int n, int first, int station, const Text<2>& typeCode, const OrientationInputs& in,
                  std::span<double> bearingOut, std::span<double> distanceOut) {
    if (n <= 0) return 0.0;
    const int h = in.positions(station);
    const bool orients = typeCode == "RI" && in.preAnalysis != 1 && in.preAnalysis != 3;
    const bool mean = in.mode == kOrientationWeightedMean;
    thread_local std::vector<WeightedValue> pairs;
    pairs.clear();
    double s = 0.0;
    double w = 0.0;
    for (int j = 1; j <= n; ++j) {
        const int i = first + j;
        const int t = in.target[at(i)];
        double bearing = 0.0, distance = 0.0;
        if (station >= 1 && t >= 1) {
            const double height = in.H[at(t)] + 10000.0 * static_cast<double>(in.undulation[at(t)]);
            CALCDISAZ(in.y[at(station)], in.x[at(station)], in.y[at(t)], in.x[at(t)], height, bearing, distance, in.a,
                      in.e2, in.ellipsoidal);
        }
        bearingOut[at(j)] = bearing;
        distanceOut[at(j)] = distance;
        const float sigma = in.aprioriSigma[at(i)];
        if (!orients || !(sigma > 0.0f)) continue;
        const double b = foldNextToMean(bearing - in.value[at(i)], s, w);
        float weight = 0.0f;
        if (mean) {
            weight = 1.0f / (sigma * sigma + 1e-12f);
        } else {
            const int tp = in.positions(t);
            float e = 0.0f;
            if (tp > 0 || h > 0) {
                double d = distanceOut[at(j)];
                if (d <= 0.0) {
                    distanceOut[at(j)] = 1.0;
                    d = 1.0;
                }
                // A new point at either end has uncertain coordinates, so 1000 units (0.1 m)
                // across the line enter as an angle: at d = 1e6 one new end gives e = 637, at 1e7
                // only 64. Short lines thus weigh less.
                const double c = (tp > 0 ? 1e6 : 0.0) + (h > 0 ? 1e6 : 0.0);
                e = static_cast<float>(std::atan(std::sqrt(c) / d) * 636619.75);
            }
            weight = 1e6f / (sigma * sigma + 1e-12f + e * e);
            pairs.push_back({b, weight});
        }
        s += static_cast<double>(weight) * b;
        w += weight;
    }
    if (!(w > 1e-16)) return 0.0;
    const double m = mean ? s / w : weightedMedian(pairs, w);
    // The added circle lifts a negative result into range: -100 becomes 39999900.
    return std::fmod(m + kFullCircle, kFullCircle);
}

}  // namespace zelo
