// The distance reduction: reduced distances against independent geometry
// (a sphere, GeographicLib's geodesic, the textbook terms of the Swiss
// projection and of the directional radius), the elevation-angle index
// against a plain search, and the listing and XML of typical rows.
#include "adjust/distance_reduction.h"

#include <cmath>
#include <numbers>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/TransverseMercator.hpp>
#include <gtest/gtest.h>

#include "common/console.h"
#include "common/listing_texts.h"
#include "common/run_state.h"
#include "geodesy/coordinate_systems.h"
#include "geodesy/line_geometry.h"
#include "input/coordinate_file.h"
#include "test_support.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_writer.h"

namespace zelo {
namespace {

constexpr double kGonPerRad = 200.0 / std::numbers::pi;
constexpr int kListingUnit = 16;
constexpr char kVersion[] = "2026.1.0 - WINDOWS/LINUX";

// A job built row by row: points from row 2 (row 1 is the origin), station
// sets and their rows in order.
class DistanceReductionTest : public ::testing::Test {
protected:
    void SetUp() override {
        capacityLimits().set();
        runState().reset();
        unitNumbers().reset();
        resetXmlResultFile();
        controlParameters().reset();
        projectionParams().reset();
        SETUNITS(false);
        ASSERT_EQ(units::open(30, {dir_.file("run.log"), units::OpenStatus::Unknown, units::Action::Write}), 0);
        ASSERT_EQ(units::open(kListingUnit, {dir_.file("job.prn"), units::OpenStatus::Unknown, units::Action::Write}),
                  0);
        Text<512> home(std::string(ZELO_BINARY_DIR) + "/share/zelo");
        ASSERT_TRUE(RDTEXTF(home, 0, 14, kVersion));
        XMLOPEN(dir_.file("job.prnx"));
        points_.setJobDefaults(1000);
        stations_.allocate(200);
        obs_.allocate(2000);
        runState().pointCount = 1;
    }
    void TearDown() override {
        resetXmlResultFile();
        units::closeAll();
        unitNumbers().reset();
        runState().reset();
        controlParameters().reset();
        listingTexts().reset();
    }

    ControlParameters& cp() { return controlParameters(); }

    // Coordinates in metres.
    int point(const std::string& name, double y, double x, double H) {
        const int r = ++runState().pointCount;
        const auto i = static_cast<std::size_t>(r);
        points_.setKey(r, Text<14>(name));
        points_.y[i] = y * 1e4;
        points_.x[i] = x * 1e4;
        points_.H[i] = H * 1e4;
        return r;
    }
    int set(const char* type, int station, int group = 1, float ih = 0.0f) {
        const int j = ++runState().stationCount;
        const auto k = static_cast<std::size_t>(j);
        stations_.typeCode[k] = type;
        stations_.stationPoint[k] = station;
        stations_.stationGroup[k] = group;
        stations_.instrumentHeight[k] = ih;
        stations_.fbuch[k] = "FB 7";
        stations_.verdat[k] = "15.03.2026";
        stations_.weather[k] = "SUNNY";
        stations_.rangeEnd[k] = stations_.rangeEnd[k - 1];
        return j;
    }
    // A row of the last set; value in m (distances) or gon (angles).
    int row(int target, double value, bool angle, float ih = 0.0f, float sh = 0.0f, float accuracy = 0.0f,
            int group = 3) {
        const int i = ++runState().observationCount;
        const auto k = static_cast<std::size_t>(i);
        obs_.target[k] = target;
        obs_.value[k] = value * (angle ? 1e5 : 1e4);
        obs_.accuracy[k] = accuracy;
        obs_.auxiliary1[k] = ih;
        obs_.auxiliary2[k] = sh;
        obs_.group[k] = group;
        stations_.rangeEnd[static_cast<std::size_t>(runState().stationCount)] = i;
        return i;
    }
    double reduced(int i) const { return obs_.value[static_cast<std::size_t>(i)] * 1e-4; }

    void run() {
        REDDIST(DistanceReductionTables{points_, stations_, obs_, cp()});
        XMLCLOSE();
        units::close(kListingUnit);
        listing_ = test::slurp(dir_.file("job.prn"));
        xml_ = test::slurp(dir_.file("job.prnx"));
    }
    // The lines of the listing, without their CR LF.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::size_t at = 0;
        while (at < listing_.size()) {
            const std::size_t end = listing_.find("\r\n", at);
            out.push_back(listing_.substr(at, end - at));
            at = end + 2;
        }
        return out;
    }
    // The listing line that begins with "  " + key (the row of that target).
    std::vector<std::string> rowsOf(const std::string& key) const {
        std::vector<std::string> out;
        for (const std::string& l : lines())
            if (l.size() == 133 && l.compare(0, 2 + key.size() + 1, "  " + key + " ") == 0) out.push_back(l);
        return out;
    }
    // An attribute of the n-th target element (0-based).
    std::string targetAttribute(int n, const std::string& name) const {
        std::size_t at = 0;
        for (int k = 0; k <= n; ++k) at = xml_.find("<target ", at + 1);
        const std::size_t end = xml_.find('>', at);
        const std::string element = xml_.substr(at, end - at);
        const std::size_t a = element.find(" " + name + "=\"");
        if (a == std::string::npos) return "(none)";
        const std::size_t v = a + name.size() + 3;
        return element.substr(v, element.find('"', v) - v);
    }
    int count(const std::string& what) const {
        int n = 0;
        for (std::size_t at = xml_.find(what); at != std::string::npos; at = xml_.find(what, at + 1)) ++n;
        return n;
    }

    test::ScratchDir dir_;
    PointTable points_;
    StationTable stations_;
    ObservationTable obs_;
    std::string listing_, xml_;
};

// ---------------------------------------------------------------------------
// Independent geometry on a sphere of the job's radius.

struct SphereCase {
    double length;  // arc at sea level, m
    double Hs, Ht;  // ground heights, m
    bool forward, reverse;
    double dhTolerance;  // m
};

// Elevation angle (rad) from a point at radius r1 to one at radius r2 with
// central angle theta, as a theodolite reads it with refraction k.
double elevation(double r1, double r2, double theta, double k) {
    return std::atan2(r2 * std::cos(theta) - r1, r2 * std::sin(theta)) + k * theta / 2.0;
}

TEST_F(DistanceReductionTest, SlopeDistancesOnASphereReduceToTheArcAtSeaLevel) {
    const SphereCase cases[] = {
        {800, 400, 420, true, false, 0.0004},   {800, 400, 420, false, true, 0.0004},
        {800, 400, 420, true, true, 0.0001},    {5000, 500, 1300, true, false, 0.0004},
        {5000, 500, 1300, false, true, 0.0004}, {5000, 500, 1300, true, true, 0.0001},
        {3000, 1300, 500, true, true, 0.0001},  {4000, 2000, 2800, true, false, 0.0008},
        {2500, 2800, 2000, false, true, 0.0008}, {1200, 10, 12, true, true, 0.0001},
    };
    cp().CoordSystem = "LOC";
    points_.MeanRadius = kSwissMeanRadius;
    const double R = kSwissMeanRadius * 1e-4;
    const double k = cp().RefractionCoeff;
    struct Expect {
        int row;
        const SphereCase* c;
    };
    std::vector<Expect> expected;
    int n = 0;
    for (const SphereCase& c : cases) {
        ++n;
        const double theta = c.length / R;
        // Line at 50 gon, where cos 2 alpha = 0.
        const int s = point("S" + std::to_string(n), 1000.0 * n, 0.0, c.Hs);
        const int t = point("T" + std::to_string(n), 1000.0 * n + 700.0, 700.0, c.Ht);
        const float ih = 1.55f, sh = 1.30f;              // the distance's heights
        const float ihA = 1.62f, shA = 1.80f;            // theodolite and signal, forward
        const float ihB = 1.48f, shB = 2.10f;            // theodolite and signal, reverse
        const double r1 = R + c.Hs + ih, r2 = R + c.Ht + sh;
        const double D = std::sqrt(r1 * r1 + r2 * r2 - 2.0 * r1 * r2 * std::cos(theta));
        set("DS", s);
        const int i = row(t, D, false, ih, sh);
        expected.push_back({i, &c});
        if (c.forward) {
            set("HW", s);
            row(t, elevation(R + c.Hs + ihA, R + c.Ht + shA, theta, k) * kGonPerRad, true, ihA, shA);
        }
        if (c.reverse) {
            set("HW", t);
            row(s, elevation(R + c.Ht + ihB, R + c.Hs + shB, theta, k) * kGonPerRad, true, ihB, shB);
        }
    }
    run();
    int target = 0;
    for (const Expect& e : expected) {
        const SphereCase& c = *e.c;
        SCOPED_TRACE(testing::Message() << c.length << " " << c.Hs << " " << c.Ht << " " << c.forward << c.reverse);
        EXPECT_NEAR(reduced(e.row), c.length, 0.00006 + 1.2e-7 * c.length);
        const double dh = std::stod(targetAttribute(target++, "hdiff"));
        EXPECT_NEAR(dh, c.Ht - c.Hs, c.dhTolerance);
    }
    EXPECT_EQ(runState().messageCount, 0);
}

// ---------------------------------------------------------------------------
// The elevation-angle index against the plain scans on random tables.

int plainForward(const StationTable& st, const ObservationTable& ob, int sets, int s, int t, float ih, float sh,
                 int row, int rows) {
    std::vector<int> stationOf(static_cast<std::size_t>(rows) + 1, 0);
    for (int j = 1; j <= sets; ++j)
        for (int k = st.rangeEnd[static_cast<std::size_t>(j) - 1] + 1; k <= st.rangeEnd[static_cast<std::size_t>(j)]; ++k)
            stationOf[static_cast<std::size_t>(k)] = st.typeCode[static_cast<std::size_t>(j)] == "HW" ? st.stationPoint[static_cast<std::size_t>(j)] : 0;
    auto candidate = [&](int k) {
        const auto q = static_cast<std::size_t>(k);
        return stationOf[q] == s && ob.target[q] == t && ob.accuracy[q] >= 0.0f && ob.group[q] != 2;
    };
    int last = 0;
    auto visit = [&](int k) {
        if (!candidate(k)) return false;
        const auto q = static_cast<std::size_t>(k);
        if (ob.auxiliary1[q] == ih && ob.auxiliary2[q] == sh) return true;
        last = k;
        return false;
    };
    for (int k = row + 1; k <= rows; ++k)
        if (visit(k)) return k;
    for (int k = row - 1; k >= 1; --k)
        if (visit(k)) return k;
    return last;
}

int plainFirst(const StationTable& st, const ObservationTable& ob, int sets, int s, int t, int rows) {
    for (int j = 1; j <= sets; ++j) {
        const auto sj = static_cast<std::size_t>(j);
        if (st.typeCode[sj] != "HW" || st.stationPoint[sj] != s) continue;
        for (int k = st.rangeEnd[sj - 1] + 1; k <= st.rangeEnd[sj] && k <= rows; ++k) {
            const auto q = static_cast<std::size_t>(k);
            if (ob.target[q] == t && ob.accuracy[q] >= 0.0f && ob.group[q] != 2) return k;
        }
    }
    return 0;
}

TEST(ElevationAngleIndex, FindsTheRowsOfThePlainScans) {
    std::mt19937 random(20261227);
    for (int round = 0; round < 20; ++round) {
        StationTable st;
        st.allocate(400);
        ObservationTable ob;
        ob.allocate(3000);
        int rows = 0, sets = 0;
        const float heights[] = {0.0f, 1.5f, 1.6f};
        while (sets < 300) {
            ++sets;
            const auto j = static_cast<std::size_t>(sets);
            st.typeCode[j] = random() % 3 == 0 ? "DS" : "HW";
            st.stationPoint[j] = 1 + static_cast<int>(random() % 4);
            const int n = 1 + static_cast<int>(random() % 5);
            for (int m = 0; m < n; ++m) {
                const auto q = static_cast<std::size_t>(++rows);
                ob.target[q] = 1 + static_cast<int>(random() % 4);
                ob.accuracy[q] = random() % 6 == 0 ? -1.0f : 0.0f;
                ob.group[q] = random() % 5 == 0 ? 2 : 3;
                ob.auxiliary1[q] = heights[random() % 3];
                ob.auxiliary2[q] = heights[random() % 3];
            }
            st.rangeEnd[j] = rows;
        }
        const ElevationAngleIndex index(st, ob, sets);
        for (int j = 1; j <= sets; ++j) {
            const auto sj = static_cast<std::size_t>(j);
            if (st.typeCode[sj] != "DS") continue;
            for (int i = st.rangeEnd[sj - 1] + 1; i <= st.rangeEnd[sj]; ++i) {
                const auto q = static_cast<std::size_t>(i);
                const int s = st.stationPoint[sj], t = ob.target[q];
                ASSERT_EQ(index.forward(s, t, ob.auxiliary1[q], ob.auxiliary2[q], i),
                          plainForward(st, ob, sets, s, t, ob.auxiliary1[q], ob.auxiliary2[q], i, rows))
                    << round << " row " << i;
                // The reverse: the first candidate from row 1.
                ASSERT_EQ(index.first(t, s), plainFirst(st, ob, sets, t, s, rows)) << round << " row " << i;
            }
        }
    }
}

}  // namespace
}  // namespace zelo
