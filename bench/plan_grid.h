// The 60 x 60 grid of the planimetric benchmarks: every point a station
// with directions to its eight neighbours and distances to four of them
// (each line once), two corners fixed: about 10800 unknowns and 42000
// equation rows.
#pragma once

#include <memory>
#include <string>

#include "adjust/plan_network.h"

namespace zelo::bench {

using zelo::testing::PlanNetwork;

// Builds the planimetric grid in memory: first all points, then for each of them a direction set
// and a distance set whose values are computed from the coordinates plus a constant. The order
// matters, because the observations address points by row number. The caller owns the network and
// still has to prepare it.
inline constexpr int kSide = 60;
inline constexpr double kSpacing = 500.0;  // m

inline std::unique_ptr<PlanNetwork> gridNetwork() {
    // The grid fills 3600 points and 42126 observations, 28084 directions and 14042 distances, so
    // the sizes leave some room.
    auto n = std::make_unique<PlanNetwork>(kSide * kSide + 10, 2 * kSide * kSide + 10, 45000);
    auto row = [](int i, int j) { return 2 + i * kSide + j; };
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j) {
            // Small offsets of up to 0.04 m and 0.06 m keep the grid from being exactly regular.
            const int r = n->point("G" + std::to_string(i * kSide + j), 600000.0 + kSpacing * j + 0.01 * ((i * 7 + j) % 5),
                                   200000.0 + kSpacing * i - 0.01 * ((i + j * 3) % 7));
            if (!((i == 0 && j == 0) || (i == kSide - 1 && j == kSide - 1))) n->newPoint(r);
        }
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j) {
            const int s = row(i, j);
            n->set("RI", s);
            for (int di = -1; di <= 1; ++di)
                for (int dj = -1; dj <= 1; ++dj) {
                    const int ti = i + di, tj = j + dj;
                    if ((di == 0 && dj == 0) || ti < 0 || tj < 0 || ti >= kSide || tj >= kSide) continue;
                    const int t = row(ti, tj);
                    n->obs(t, zelo::testing::trueBearing(n->y(s), n->x(s), n->y(t), n->x(t)) + 3.0, 3.0f);
                }
            n->set("DS", s);
            // These are half of the eight neighbours. The opposite four are measured from the
            // other end, so no distance occurs twice.
            const int forward[4][2] = {{0, 1}, {1, -1}, {1, 0}, {1, 1}};
            for (const auto& f : forward) {
                const int ti = i + f[0], tj = j + f[1];
                if (ti < 0 || tj < 0 || ti >= kSide || tj >= kSide) continue;
                const int t = row(ti, tj);
                n->obs(t, zelo::testing::trueDistance(n->y(s), n->x(s), n->y(t), n->x(t)) + 2.0, 0.0f);
            }
        }
    return n;
}

}  // namespace zelo::bench
