// A job of the height part built row by row for the height tests: points
// (row 1 is the origin), station sets with their rows, list B, and a run of
// the height part with its listing and XML file in a scratch folder.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "adjust/height_adjustment.h"
#include "adjust/height_part.h"
#include "adjust/normal_matrix.h"
#include "common/console.h"
#include "common/listing_texts.h"
#include "common/run_state.h"
#include "driver/job_tables.h"
#include "input/control_parameters.h"
#include "test_support.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_writer.h"

namespace zelo::heighttest {

inline constexpr int kListingUnit = 16;
// About 6378.8 km: with 10000 units to the metre, multiplying by 1e-4 gives the radius in metres
// that the sphere tests use.
inline constexpr double kSwissRadius = 63788159036.47574;  // 0.1 mm

// Built on the first call and kept until the process ends, so every fixture works on the same
// tables and SetUp has to prepare them again.
inline JobTables& sharedTables() {
    static JobTables tables;
    return tables;
}

// Tests add points first, then each set followed directly by its rows, then list B, because sets
// and rows refer to the row numbers returned earlier. Options changed through cp() must be set
// before run().
class HeightFixture : public ::testing::Test {
protected:
    void SetUp() override {
        capacityLimits().set();
        runState().reset();
        unitNumbers().reset();
        resetXmlResultFile();
        controlParameters().reset();
        SETUNITS(false);
        ASSERT_EQ(units::open(30, {dir_.file("run.log"), units::OpenStatus::Unknown, units::Action::Write}), 0);
        ASSERT_EQ(units::open(kListingUnit, {dir_.file("job.prn"), units::OpenStatus::Unknown, units::Action::Write}),
                  0);
        Text<512> home(std::string(ZELO_BINARY_DIR) + "/share/zelo");
        ASSERT_TRUE(RDTEXTF(home, 0, 14, "2026.1.0 - WINDOWS/LINUX"));
        XMLOPEN(dir_.file("job.prnx"));
        JobTables& t = t_;
        t.allocate(capacityLimits());
        t.points.setJobDefaults(capacityLimits().MaxPoints);
        t.points.MeanRadius = kSwissRadius;
        // Keeps row 1 for the origin, so the first point() call returns row 2, which tests calling
        // listB({2}) rely on.
        t.points.setCount(1);
        ControlParameters& c = controlParameters();
        c.RobustHeightOn = 0;
        c.IterLimitHeight = 6;
        c.StopLimitHeight = 1;
        c.CoordSystem = "LOC";
        c.PreAnalysisSwitch = 0;
        c.MatrixOption = 0;
        c.MatrixDumpSwitch = 0;
        c.ReliabilityMode = 2;
        c.GraphicsSwitch = 0;
        // The run writes UNBH.txt to the working directory, so the scratch folder becomes current
        // and the old path is kept for TearDown.
        oldCwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    // Some tests call TearDown and SetUp in mid-test to run a second network, so the pair must
    // leave global state ready for another start.
    void TearDown() override {
        std::filesystem::current_path(oldCwd_);
        resetXmlResultFile();
        units::closeAll();
        unitNumbers().reset();
        runState().reset();
        controlParameters().reset();
        listingTexts().reset();
    }

    ControlParameters& cp() { return controlParameters(); }
    std::size_t at(int i) const { return static_cast<std::size_t>(i); }

    // Coordinates and height in metres.
    int point(const std::string& name, double y, double x, double H) {
        // Metres become 0.1 mm units: a height of 500.0 is stored as 5000000.
        const int r = t_.points.addRow();
        t_.points.setKey(r, Text<14>(name));
        t_.points.y[at(r)] = y * 1e4;
        t_.points.x[at(r)] = x * 1e4;
        t_.points.H[at(r)] = H * 1e4;
        return r;
    }
    int set(const char* type, int station) {
        const int j = t_.stations.addRow();
        t_.stations.typeCode[at(j)] = type;
        t_.stations.stationPoint[at(j)] = station;
        // Starting from the previous set's end makes the new set empty. If set 1 ends at row 2,
        // set 2 also starts with 2, and its first row raises that to 3.
        t_.stations.rangeEnd[at(j)] = t_.stations.rangeEnd[at(j - 1)];
        return j;
    }
    // A row of the last set; value in internal units (0.1 mm or 1e-5 gon).
    int row(int target, double value, float sigma, float ih = 0.0f, float sh = 0.0f, int group = 1) {
        // Needs a preceding set(), and earlier sets can't be extended later. A sigma of 0 means no
        // accuracy was given.
        const int i = t_.observations.addRow();
        t_.observations.target[at(i)] = target;
        t_.observations.value[at(i)] = value;
        t_.observations.accuracy[at(i)] = sigma;
        t_.observations.auxiliary1[at(i)] = ih;
        t_.observations.auxiliary2[at(i)] = sh;
        t_.observations.group[at(i)] = group;
        t_.stations.rangeEnd[at(t_.stations.count())] = i;
        return i;
    }
    // List B: the new points, then the connection points whose heights
    // enter as observations.
    void listB(const std::vector<int>& newPoints, const std::vector<int>& connections = {}) {
        // Positions start at 1. With new points {2, 3} and connection {4}, the list is 2, 3, 4,
        // both lengths are 2 and the unknown count is 3.
        int k = 0;
        for (int r : newPoints) t_.lists.listB[at(++k)] = r;
        for (int r : connections) t_.lists.listB[at(++k)] = r;
        t_.lists.listBLength = static_cast<int>(newPoints.size());
        t_.lists.recordedListBLength = static_cast<int>(newPoints.size());
        cp().HeightUnknownCount = k;
    }

    void run() {
        RUNALTI(t_.readerTables(), t_.adjustmentTables(), store_, 1, nullptr);
    }
    // Call after run(); both files are closed before they are read back, so the strings hold the
    // complete output.
    void finishFiles() {
        XMLCLOSE();
        units::close(kListingUnit);
        listing_ = test::slurp(dir_.file("job.prn"));
        xml_ = test::slurp(dir_.file("job.prnx"));
    }

    // Returns 0.1 mm units, although point() takes metres.
    double H(int r) const { return t_.points.H[at(r)]; }
    // Takes unknown numbers counted from 1 in list B order, not point rows.
    float Q(int j, int k) const {
        return store_.elements[static_cast<std::size_t>(unknownPosition(j, k))];
    }
    AltimetricColumns& alti() { return t_.altimetric.columns; }
    AltimetricWorkArea& work() { return t_.altimetric.work; }
    ObservationAdjustmentColumns& oc() { return t_.observationColumns; }
    JobResultCells& res() { return t_.results; }

    test::ScratchDir dir_;
    JobTables& t_ = sharedTables();
    // Belongs to the fixture object, so it survives a TearDown and SetUp within one test.
    NormalMatrixStore store_;
    std::filesystem::path oldCwd_;
    std::string listing_;
    std::string xml_;
};

}  // namespace zelo::heighttest
