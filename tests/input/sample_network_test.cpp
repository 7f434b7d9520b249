// The sample network of samples/network, read by the control-card, point-card
// and measurement-file readers: every record lands in the fields its
// columns mean, and nothing is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/reader_tables_fixture.h"

namespace zelo::test {
namespace {

// Runs the real sample job through both reading stages and compares the filled tables with values
// written out by hand. The fixture's set-up allocates empty tables and resets the shared parameter
// counts before each test, so every test calls readSample itself and depends on no other. Sets,
// points and observations count from 1. A set reaches its observations through the range ends in
// the station table, and an observation names its target by point row, which the helpers turn back
// into a key.
class SampleNetworkTest : public ReaderTablesTest {
protected:
    // The sample's run file with its IF line pointing at the sample's own
    // coordinate and measurement files.
    void readSample() {
        const fs::path sample = fs::path(ZELO_SOURCE_DIR) / "samples" / "network";
        std::string run = slurp(sample / "network.dat");
        // The match must be at position 0 and include the CR LF, because the next statement cuts
        // the text at the first CR. A sample file stored with bare LF line ends stops here. The
        // assertion returns from its function, which therefore has to stay void.
        ASSERT_EQ(run.rfind("IF network.koo network.mes\r\n", 0), 0u);
        // Only the first line is replaced: the rest is taken from the CR onward, so its line end
        // and all following cards keep their bytes.
        run = "IF " + (sample / "network.koo").string() + " " + (sample / "network.mes").string() +
              run.substr(run.find('\r'));
        runFile(run);
        readAll();
    }

    std::vector<std::string> setTypes() {
        std::vector<std::string> out;
        for (int k = 1; k <= stations.count(); ++k) out.push_back(type(k));
        return out;
    }
    // stationPoint holds a row of the point table, so the key shows the station was resolved to
    // the right point.
    std::string stationOf(int k) { return keyOf(stations.stationPoint[static_cast<std::size_t>(k)]); }
    double value(int i) { return observations.value[static_cast<std::size_t>(i)]; }
};

TEST_F(SampleNetworkTest, ReadsWithoutMessages) {
    readSample();
    expectMessages({});
    EXPECT_EQ(jobStatus, 5);  // card 97
    EXPECT_EQ(Text<80>(title.line(1)), "BERN-OST  LV03 densification network");
    EXPECT_EQ(controlParameters().CoordSystem, "CH");
    EXPECT_EQ(controlParameters().IterLimitPlan, 5);
    EXPECT_EQ(controlParameters().IterLimitHeight, 3);
    EXPECT_EQ(controlParameters().ResultFileSwitch, 1);
    EXPECT_EQ(controlParameters().KooListOption, 1);
    EXPECT_EQ(controlParameters().ReliabilityMode, 2);
    EXPECT_FLOAT_EQ(controlParameters().SigmaDirectionDefault, 3.0f);
    // Card 06: direction group 1 with 3 cc, distance group 3 "TS30" 1 mm + 1.5 ppm.
    EXPECT_FLOAT_EQ(accuracy.SigmaDirection[1], 3.0f);
    EXPECT_FLOAT_EQ(accuracy.DistA[3], 1.0f);
    EXPECT_FLOAT_EQ(accuracy.DistB[3], 1.5f);
    EXPECT_EQ(accuracy.DistName[3], "TS30");
}

TEST_F(SampleNetworkTest, PointsAndLists) {
    readSample();
    EXPECT_EQ(allKeys(), (std::vector<std::string>{"ORIGIN", "GURTEN", "BANTIGER", "ULMIZ", "WANKDORF", "P101",
                                                   "P102", "P103", "P104"}));
    const int gurten = row("GURTEN");
    // Coordinates and heights are held in units of 0.1 mm: 6009445120 is 600944.512 m, and the
    // height 8583720 is 858.372 m.
    EXPECT_DOUBLE_EQ(points.y[static_cast<std::size_t>(gurten)], 6009445120.0);
    EXPECT_DOUBLE_EQ(points.x[static_cast<std::size_t>(gurten)], 1964122680.0);
    EXPECT_DOUBLE_EQ(points.H[static_cast<std::size_t>(gurten)], 8583720.0);
    EXPECT_EQ(points.text[static_cast<std::size_t>(gurten)], "Triangulation point 2");
    const std::vector<std::string> newPoints{"P101", "P102", "P103", "P104"};
    // The recorded lengths are fields apart from the lengths that listA() and listB() run to, so
    // both are checked.
    EXPECT_EQ(lists.recordedListALength, 4);
    EXPECT_EQ(lists.recordedListBLength, 4);
    EXPECT_EQ(listA(), newPoints);
    EXPECT_EQ(listB(), newPoints);
}

TEST_F(SampleNetworkTest, StationSetsAndObservations) {
    readSample();
    EXPECT_EQ(setTypes(), (std::vector<std::string>{"RI", "DS", "RI", "DS", "DH", "RI", "DS", "DH", "RI", "DS",
                                                    "RI", "DS"}));
    const std::vector<std::string> stationsInOrder{"GURTEN", "GURTEN", "P101", "P101", "P101", "P102",
                                                   "P102",   "P102",   "P103", "P103", "P104", "P104"};
    // Sets count from 1 and the vector from 0, hence k - 1. A station with several types of
    // measurement has one set for each, so GURTEN stands twice and P101 three times.
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(stationOf(k), stationsInOrder[static_cast<std::size_t>(k - 1)]) << k;
    EXPECT_EQ(observations.count(), 37);
    // One orientation for each of the five RI sets in the list above; the DS and DH sets add none.
    EXPECT_EQ(parameterCounts().orientationCount, 5);

    // GURTEN: six directions, station accuracy 3.0 cc, group 1, instrument 1.562 m.
    EXPECT_EQ(targets(1),
              (std::vector<std::string>{"BANTIGER", "WANKDORF", "P102", "P104", "P101", "ULMIZ"}));
    EXPECT_FLOAT_EQ(stations.stationAccuracy[1], 3.0f);
    EXPECT_EQ(stations.stationGroup[1], 1);
    EXPECT_FLOAT_EQ(stations.instrumentHeight[1], 1.562f);
    EXPECT_EQ(stations.weather[1], "SUNNY 12C");
    EXPECT_EQ(stations.fbuch[1], "FB 26/07");
    EXPECT_EQ(stations.verdat[1], "15.03.2026 TS30");
    EXPECT_DOUBLE_EQ(value(first(1)), 35959277.0);  // 359.59277 gon
    EXPECT_EQ(observations.group[static_cast<std::size_t>(first(1))], 1);

    // Its two slope distances in group 3, with the station's instrument height.
    EXPECT_EQ(targets(2), (std::vector<std::string>{"P101", "P104"}));
    // Set 2 starts on the row after the last of set 1, so this index also depends on the six
    // directions before it.
    const auto d = static_cast<std::size_t>(first(2));
    EXPECT_DOUBLE_EQ(value(first(2)), 31637286.0);  // 3163.7286 m
    EXPECT_EQ(observations.group[d], 3);
    EXPECT_FLOAT_EQ(observations.auxiliary1[d], 1.562f);
    EXPECT_FLOAT_EQ(observations.auxiliary2[d], 1.3f);

    // The levelled height differences of P101, 1.5 mm each.
    EXPECT_EQ(targets(5), (std::vector<std::string>{"P102", "P103"}));
    EXPECT_DOUBLE_EQ(value(first(5)), 146434.0);  // 14.6434 m
    EXPECT_FLOAT_EQ(observations.accuracy[static_cast<std::size_t>(first(5))], 1.5f);
    // Differs from the text of set 1, which shows that a later set holds its own.
    EXPECT_EQ(stations.verdat[5], "16.03.2026 DNA03");
}

}  // namespace
}  // namespace zelo::test
