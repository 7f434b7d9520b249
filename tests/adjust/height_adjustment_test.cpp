// The height adjustment against a plain weighted least-squares solve in
// double precision (Eigen) written from the observation model: levelling
// networks with fixed points and connection points as observations, and a
// free levelling network.
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "adjust/effect_lists.h"
#include "height_fixture.h"
#include "levelling_reference.h"
#include "runtime/format.h"

namespace zelo::heighttest {
namespace {

class LevellingTest : public LevellingFixture {
protected:
    // The reference solve: unknowns are the heights (mm) of list B(1..nH);
    // other points are fixed at their table heights.
    Reference solve(const std::vector<RefObs>& obs, const std::vector<int>& listB, bool pseudoInverse = false) {
        return solveLevelling(obs, listB, fixed_, pseudoInverse);
    }
};

// A 4 x 3 grid: two fixed points, two connection points observed by "HH",
// eight new points; levelling along the grid lines and one diagonal.
TEST_F(LevellingTest, HeightsMeanErrorsAndReliabilityMatchThePlainSolve) {
    std::vector<int> grid;
    int k = 0;
    for (int iy = 0; iy < 4; ++iy)
        for (int ix = 0; ix < 3; ++ix) {
            const double h = 400.0 + 12.5 * iy - 7.25 * ix + 0.3 * iy * ix;
            const bool fixed = (iy == 0 && ix == 0) || (iy == 3 && ix == 2);
            grid.push_back(addPoint("P" + std::to_string(10 * iy + ix), 1000.0 * iy, 800.0 * ix, h,
                                    0.35 * std::sin(k++ + 0.2), fixed));
        }
    auto gp = [&](int iy, int ix) { return grid[static_cast<std::size_t>(3 * iy + ix)]; };
    std::vector<int> newPoints, connections;
    for (int r : grid) {
        if (fixed_.count(r)) continue;
        if (r == gp(1, 2) || r == gp(2, 0)) connections.push_back(r);
        else newPoints.push_back(r);
    }
    listB(newPoints, connections);
    std::vector<int> unknowns = newPoints;
    unknowns.insert(unknowns.end(), connections.begin(), connections.end());
    int m = 0;
    for (int iy = 0; iy < 4; ++iy)
        for (int ix = 0; ix < 3; ++ix) {
            if (ix + 1 < 3) level(gp(iy, ix), gp(iy, ix + 1), 1.0 + 0.2 * ix, m++);
            if (iy + 1 < 4) level(gp(iy + 1, ix), gp(iy, ix), 1.5, m++);
        }
    level(gp(0, 0), gp(3, 2), 4.0, m++);
    observeHeight(gp(1, 2), 3.0, m++);
    observeHeight(gp(2, 0), 2.5, m++);
    // A pair for card 55 and one for card 65, and a pair with a fixed point.
    t_.pairs.height1.append({gp(1, 1), gp(3, 0)});
    t_.pairs.height1.append({gp(0, 0), gp(2, 2)});
    t_.pairs.height2.append({gp(3, 1), gp(0, 1)});
    res().planObservations = 17;

    run();
    finishFiles();
    const Reference ref = solve(ref_, unknowns);
    const int nH = static_cast<int>(unknowns.size());
    ASSERT_EQ(work().n, static_cast<int>(ref_.size()));
    ASSERT_EQ(work().u, nH);
    EXPECT_TRUE(res().m0AltiValid);
    EXPECT_NEAR(res().m0Alti, ref.m0, 1e-4 * ref.m0);
    EXPECT_GE(res().passesAlti, 2);
    for (int p = 0; p < nH; ++p) {
        const int r = unknowns[static_cast<std::size_t>(p)];
        EXPECT_NEAR(H(r), ref.x(p) * 10.0, 0.1) << "point " << r;  // 0.01 mm
        EXPECT_NEAR(Q(p + 1, p + 1), ref.Q(p, p), 2e-5 * ref.Q(p, p));
        for (int q = 0; q < p; ++q) EXPECT_NEAR(Q(q + 1, p + 1), ref.Q(q, p), 2e-5 * ref.Q(p, p));
    }
    const float delta0 = cp().Delta0Height;
    for (std::size_t j = 0; j < ref_.size(); ++j) {
        const int i = ref_[j].row;
        const int e = oc().equationRowOf[i];
        ASSERT_GT(e, 0);
        const double qvv = ref.qvv(static_cast<int>(j));
        EXPECT_NEAR(oc().rowCofactor[at(e)], qvv, 1e-4 * ref_[j].sigma * ref_[j].sigma) << "row " << i;
        EXPECT_NEAR(oc().detectFactor[at(e)], delta0 / std::sqrt(qvv), 1e-3 * delta0 / std::sqrt(qvv));
    }
    // Card 55: m0 sqrt(Qpp - 2Qpq + Qqq) of list-B positions.
    auto pos = [&](int r) {
        for (int p = 0; p < nH; ++p)
            if (unknowns[static_cast<std::size_t>(p)] == r) return p;
        return -1;
    };
    {
        const int a = pos(gp(1, 1)), b = pos(gp(3, 0));
        const double expected = ref.m0 * std::sqrt(ref.Q(a, a) - 2.0 * ref.Q(a, b) + ref.Q(b, b));
        EXPECT_EQ(alti().card55Flag[1], 'F');
        EXPECT_NEAR(alti().card55Value[1], expected, 1e-3 * expected);
        EXPECT_EQ(alti().card55Flag[2], 'T');
    }
    // Card 65 and the effect list by brute force: Q a' |f| per row.
    std::vector<double> f(ref_.size());
    for (std::size_t j = 0; j < ref_.size(); ++j) f[j] = delta0 / std::sqrt(ref.qvv(static_cast<int>(j)));
    {
        const int a = pos(gp(3, 1)), b = pos(gp(0, 1));
        double best = 0.0;
        int number = 0;
        for (std::size_t j = 0; j < ref_.size(); ++j) {
            const Eigen::VectorXd e = ref.Q * ref.A.row(static_cast<int>(j)).transpose() * f[j];
            const double d = std::fabs(e(b) - e(a));
            if (d > best) {
                best = d;
                number = oc().equationRowOf[ref_[j].row] + 17;
            }
        }
        EXPECT_NEAR(alti().card65Effect[1], best, 1e-3 * best);
        EXPECT_EQ(alti().card65Observation[1], number);
    }
    WREFFALTI(t_.readerTables(), t_.adjustmentTables(), store_, 1);
    for (int p = 0; p < nH; ++p) {
        double best = 0.0;
        int number = 0;
        for (std::size_t j = 0; j < ref_.size(); ++j) {
            const Eigen::VectorXd e = ref.Q * ref.A.row(static_cast<int>(j)).transpose() * f[j];
            if (std::fabs(e(p)) > best) {
                best = std::fabs(e(p));
                number = oc().equationRowOf[ref_[j].row] + 17;
            }
        }
        EXPECT_NEAR(t_.unknowns.nh[at(p + 1)], best, 1e-3 * best);
        EXPECT_EQ(t_.unknowns.nrH[at(p + 1)], number);
    }
    // The census lists the unknowns and the dimension.
    const std::string census = test::slurp(dir_.file("UNBH.txt"));
    EXPECT_NE(census.find("A) Neupunkte (H)\r\n           8\r\n"), std::string::npos) << census;
    EXPECT_NE(census.find("B) Ansch.P. als Beobachtungen\r\n           2\r\n"), std::string::npos);
    EXPECT_NE(census.find("Test:  10\r\n"), std::string::npos);
    // The XML carries the pairs of both cards as type "altimetric".
    EXPECT_NE(xml_.find("<relativeEllipses mode=\"4\" type=\"altimetric\">"), std::string::npos) << xml_;
    EXPECT_NE(xml_.find("<relativeRectangles type=\"altimetric\">"), std::string::npos);
}

// Without a fixed height the sweep rejects one unknown: message 1202 with
// its index, cofactor 1e15 and solution 0; residual cofactors and height
// differences do not depend on the datum.
TEST_F(LevellingTest, AFreeNetworkRejectsOneUnknownAndKeepsTheDatumInvariantFigures) {
    std::vector<int> pts;
    for (int k = 0; k < 5; ++k) pts.push_back(addPoint("F" + std::to_string(k), 100.0 * k, 50.0 * k, 500.0 + 3.0 * k * k, 0.2 * k, false));
    listB(pts);
    int m = 0;
    for (int k = 0; k + 1 < 5; ++k) level(pts[static_cast<std::size_t>(k)], pts[static_cast<std::size_t>(k + 1)], 1.0, m++);
    level(pts[0], pts[2], 1.5, m++);
    level(pts[4], pts[1], 2.0, m++);
    level(pts[3], pts[0], 1.2, m++);
    cp().IterLimitHeight = 2;
    run();
    finishFiles();
    const Reference ref = solve(ref_, pts, true);
    int rejected = 0;
    for (int p = 1; p <= 5; ++p)
        if (Q(p, p) > 1e14f) rejected = p;
    ASSERT_GT(rejected, 0);
    EXPECT_FLOAT_EQ(Q(rejected, rejected), 1e15f);
    EXPECT_EQ(t_.unknowns.passSolution[at(rejected)], 0.0f);
    EXPECT_NE(listing_.find(fmt::writeRecord("(1X,'&****',I5,2X,'***** ',I4)", {1202, rejected})), std::string::npos)
        << listing_;
    // Rows of the rejected unknown take its cofactor 1e15 and become
    // uncontrolled; the others keep the residual cofactors of any datum.
    for (std::size_t j = 0; j < ref_.size(); ++j) {
        const int e = oc().equationRowOf[ref_[j].row];
        const bool touches = pts[static_cast<std::size_t>(rejected - 1)] == ref_[j].a ||
                             pts[static_cast<std::size_t>(rejected - 1)] == ref_[j].b;
        if (touches) {
            EXPECT_LT(oc().detectFactor[at(e)], 0.0f) << j;
        } else {
            EXPECT_NEAR(oc().rowCofactor[at(e)], ref.qvv(static_cast<int>(j)), 1e-4) << j;
            EXPECT_GT(oc().detectFactor[at(e)], 0.0f) << j;
        }
    }
    for (int p = 1; p < 5; ++p) {
        const double program = H(pts[static_cast<std::size_t>(p)]) - H(pts[0]);
        const double reference = (ref.x(p) - ref.x(0)) * 10.0;
        EXPECT_NEAR(program, reference, 0.1);
    }
}

}  // namespace
}  // namespace zelo::heighttest
