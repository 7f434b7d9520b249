// A height network whose points lie in the rows just above 10000, or
// across that row, gives the same figures, listing, XML and census file as
// the same network at the start of the point table: levelled differences,
// reciprocal and one-sided elevation angles, a height observation, robust
// clipping of a gross error and the pairs of cards 55 and 65.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "height_fixture.h"

namespace zelo::heighttest {
namespace {

constexpr double kRhoAngle = 6366197.7;  // 1e-5 gon per radian

// What a run leaves, by observation row, equation row and network point.
struct Outcome {
    std::vector<double> heights;
    std::vector<float> floats;
    std::vector<int> ints;
    std::vector<PointPair> pairs;  // rows relative to the network's first row
    std::string listing, xml, census;
};

class HighRowsTest : public HeightFixture, public ::testing::WithParamInterface<int> {
protected:
    // Ten points from row firstRow on: F1, F2 fixed, A..H new.
    void network(int firstRow) {
        t_.points.setCount(firstRow - 1);
        first_ = firstRow;
        static constexpr double coords[10][3] = {{0, 0, 500},      {3000, 400, 620},  {600, 900, 515.2},  {1400, 300, 540.7},
                                      {2100, 1100, 580}, {2700, -500, 601}, {900, -800, 507.5}, {1800, -300, 566.6},
                                      {400, 1900, 530},  {2500, 1800, 612.3}};
        const char* names[10] = {"F1", "F2", "A", "B", "C", "D", "E", "G", "H", "K"};
        for (int k = 0; k < 10; ++k) {
            const int r = point(names[k], coords[k][0], coords[k][1], coords[k][2] + 0.01 * (k % 3));
            truth_[static_cast<std::size_t>(k)] = coords[k][2];
            pos_[static_cast<std::size_t>(k)] = coords[k];
            ASSERT_EQ(r, firstRow + k);
        }
        std::vector<int> fresh;
        for (int k = 2; k < 10; ++k) fresh.push_back(firstRow + k);
        listB(fresh);
        const int lines[][2] = {{0, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {5, 7}, {7, 6}, {6, 0},
                                {2, 8}, {8, 9}, {9, 4}, {3, 7}, {6, 3}, {8, 4}};
        int m = 0;
        for (const auto& l : lines) {
            set("DH", firstRow + l[0]);
            const double err = 0.3 * std::sin(2.1 * m) + (m == 5 ? 25.0 : 0.0);  // mm
            row(firstRow + l[1], (truth_[at(l[1])] - truth_[at(l[0])]) * 1e4 + 10.0 * err, 1.0f + 0.1f * (m % 4));
            ++m;
        }
        // Reciprocal sightings without sigma, and one-sided ones with sigma.
        const int sights[][2] = {{2, 3}, {3, 2}, {4, 9}, {9, 4}, {1, 9}, {0, 6}};
        m = 0;
        for (const auto& s : sights) {
            set("HW", firstRow + s[0]);
            const double* a = pos_[at(s[0])];
            const double* b = pos_[at(s[1])];
            const double d = std::hypot(b[0] - a[0], b[1] - a[1]);
            const double beta = std::atan2(truth_[at(s[1])] - truth_[at(s[0])], d) + 2e-6 * std::cos(1.3 * m);
            row(firstRow + s[1], beta * kRhoAngle, m < 4 ? 0.0f : 6.0f, 1.55f, 1.3f);
            ++m;
        }
        set("HH", firstRow + 5);
        row(firstRow + 5, truth_[5] * 1e4 + 40.0, 8.0f);
        t_.pairs.height1.append({firstRow + 2, firstRow + 9});
        t_.pairs.height1.append({firstRow + 0, firstRow + 4});
        t_.pairs.height1.append({firstRow + 7, firstRow + 3});
        t_.pairs.height2.append({firstRow + 3, firstRow + 5});
        t_.pairs.height2.append({firstRow + 8, firstRow + 6});
    }

    Outcome runAt(int firstRow) {
        cp().RobustHeightOn = -1;
        cp().RobustConstHeight = 2.5f;
        cp().ReciprocalMode = 0;
        cp().RefractionCoeff = 0.13f;
        cp().MatrixOption = 1;
        network(firstRow);
        run();
        finishFiles();
        Outcome o;
        for (int k = 0; k < 10; ++k) o.heights.push_back(H(firstRow + k));
        const int nObs = t_.observations.count();
        for (int i = 1; i <= nObs; ++i) {
            for (const Column<float>* c : {&oc().reducedObs, &oc().equationTerm, &oc().residual, &oc().robustTerm,
                                           &oc().sigmaWork})
                o.floats.push_back((*c)[at(i)]);
            o.floats.push_back(alti().misclosure[i]);
            o.floats.push_back(static_cast<float>(alti().coordDistance[i]));
            o.ints.push_back(alti().dRed[i]);
            o.ints.push_back(alti().partner[i]);
            o.ints.push_back(alti().stationSet[i]);
            o.ints.push_back(oc().equationRowOf[i]);
            const PointPair p = alti().pair[i];
            o.pairs.push_back({p.first == 0 ? 0 : p.first - firstRow, p.second == 0 ? 0 : p.second - firstRow});
        }
        for (int j = 1; j <= work().n; ++j) {
            for (const Column<float>* c : {&oc().rowCofactor, &oc().qvvCopy, &oc().detectFactor, &oc().lineEffect})
                o.floats.push_back((*c)[at(j)]);
            o.ints.push_back(oc().observationRowOf[at(j)]);
        }
        o.ints.push_back(oc().candCount);
        for (int c = 1; c <= oc().candCount; ++c) o.ints.push_back(oc().candObsRow[at(c)]);
        for (int e = 1; e <= alti().processingLength; ++e) o.ints.push_back(alti().processingList[e]);
        for (int p = 1; p <= 3; ++p) o.floats.push_back(alti().card55Value[p]);
        for (int p = 1; p <= 2; ++p) {
            o.floats.push_back(alti().card65Effect[p]);
            o.ints.push_back(alti().card65Observation[p]);
        }
        o.floats.insert(o.floats.end(), {res().m0Alti, res().omegaAlti, res().maxHeightCorr,
                                         res().conditionEstimateAlti, work().clipThreshold});
        o.ints.insert(o.ints.end(), {res().passesAlti, res().m0AltiValid, work().n, work().u});
        o.listing = listing_;
        o.xml = xml_;
        o.census = test::slurp(dir_.file("UNBH.txt"));
        return o;
    }

    std::size_t at(int i) const { return static_cast<std::size_t>(i); }
    int first_ = 0;
    std::array<double, 10> truth_{};
    std::array<const double*, 10> pos_{};
};

TEST_P(HighRowsTest, TheNetworkGivesTheSameResultsAtEveryRow) {
    const Outcome low = runAt(2);
    // The network does what it is here for: a reciprocal pair, a clipped
    // gross error, evaluated pairs.
    ASSERT_GE(low.ints.size(), 1u);
    EXPECT_GE(oc().candCount, 1);
    EXPECT_EQ(alti().partner[15], 16);
    EXPECT_EQ(alti().partner[17], 18);
    EXPECT_TRUE(res().m0AltiValid);
    EXPECT_EQ(alti().card55Flag[1], 'F');

    TearDown();
    SetUp();
    const Outcome high = runAt(GetParam());
    EXPECT_EQ(high.heights, low.heights);
    EXPECT_EQ(high.floats, low.floats);
    EXPECT_EQ(high.ints, low.ints);
    EXPECT_EQ(high.pairs, low.pairs);
    EXPECT_EQ(high.listing, low.listing);
    EXPECT_EQ(high.xml, low.xml);
    EXPECT_EQ(high.census, low.census);
}

// Rows 10001 to 10010, and rows 9996 to 10005 across the boundary.
INSTANTIATE_TEST_SUITE_P(Rows, HighRowsTest, ::testing::Values(10001, 9996));

}  // namespace
}  // namespace zelo::heighttest
