// Set-up of the tests of the point cards and the measurement file: a job
// of a run file with an IF line (a plane-form coordinate file and a
// measurement file in the scratch folder), its control and point cards,
// and every table the readers fill.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/console.h"
#include "input/epoch_table.h"
#include "input/input_fixture.h"
#include "input/measurement_file.h"
#include "input/observation_table.h"
#include "input/parameter_counts.h"
#include "input/point_cards.h"
#include "input/point_lists.h"
#include "input/point_pairs.h"
#include "input/station_table.h"
#include "input/systematic_parameters.h"

namespace zelo::test {

// A measurement record: type in columns 1-2, point key from column 3, then
// the fields at their columns.
inline std::string record(std::string_view type, std::string_view key,
                          std::initializer_list<std::pair<int, std::string_view>> fields = {}) {
    std::string s = columnsLine(fields);
    if (s.size() < 16) s.resize(16, ' ');
    s.replace(0, type.size(), type);
    s.replace(2, key.size(), key);
    return s;
}

// A point of the coordinate file at y, x (m) and height (m).
inline std::string point(std::string_view key, std::string_view y = "1000.000", std::string_view x = "2000.000",
                         std::string_view h = "400.000") {
    return planeRecord(key, "", y, x, h);
}

class ReaderTablesTest : public InputReaderTest {
protected:
    void SetUp() override {
        InputReaderTest::SetUp();
        const CapacityLimits& caps = capacityLimits();
        lists.allocate(caps);
        pairs.allocate(caps.MaxPoints);
        epochs.allocate(caps.MaxEpochs);
        stations.allocate(caps.MaxStations);
        observations.allocate(caps.MaxObservations);
        lTypes.allocate(caps.MaxLTypeRows);
        parameters.allocate(caps);
        parameterCounts().reset();
    }

    void TearDown() override {
        units::close(unitNumbers().measurements);
        parameterCounts().reset();
        InputReaderTest::TearDown();
    }

    // Writes the job: an IF line naming the coordinate file (the points
    // behind "$$PK") and the measurement file (its records behind "$$ME";
    // noMeasurementFile leaves the file away), two title cards, the control
    // cards and the point cards.
    void writeJob(const std::vector<std::string>& coordinateRecords, const std::vector<std::string>& controlCards,
                  const std::vector<std::string>& pointCards, const std::vector<std::string>& measurementRecords,
                  bool noMeasurementFile = false) {
        std::vector<std::string> koo{"$$PK"};
        koo.insert(koo.end(), coordinateRecords.begin(), coordinateRecords.end());
        const std::string kooPath = file("points.koo", lines(koo));
        std::string mesPath = dir.file("points.mes");
        if (!noMeasurementFile) {
            std::vector<std::string> mes{"$$ME"};
            mes.insert(mes.end(), measurementRecords.begin(), measurementRecords.end());
            mesPath = file("points.mes", lines(mes));
        }
        std::vector<std::string> all{"IF " + kooPath + " " + mesPath, "00T", "00T"};
        all.insert(all.end(), controlCards.begin(), controlCards.end());
        all.insert(all.end(), pointCards.begin(), pointCards.end());
        runFile(lines(all));
    }

    // Writes the measurement file's bytes as they are.
    void measurementBytes(const std::string& bytes) { spit(dir.path() / "points.mes", bytes); }

    void readCards() {
        ScreenCapture screen;
        RDCTLCARD(title, groups, accuracy, points, jobStatus);
        RDPTCARD(points, lists, pairs, epochs, stations, observations, accuracy, jobStatus);
    }

    void readMeasurements() {
        ScreenCapture screen;
        mesCounts = RDMESFILE(points, lists, pairs, epochs, stations, observations, lTypes, groups, accuracy,
                              parameters);
    }

    void readAll() {
        readCards();
        readMeasurements();
    }

    // Shortcut: points, point cards and measurement records, all read.
    void job(const std::vector<std::string>& coordinateRecords, const std::vector<std::string>& pointCards,
             const std::vector<std::string>& measurementRecords, const std::vector<std::string>& controlCards = {}) {
        writeJob(coordinateRecords, controlCards, pointCards, measurementRecords);
        readAll();
    }

    int row(std::string_view key) { return FINDPT(points, Text<14>(key)); }
    std::string keyOf(int r) { return points.key(r).trimmedStr(); }
    std::string type(int k) { return stations.typeCode[static_cast<std::size_t>(k)].trimmedStr(); }
    int first(int k) { return stations.rangeEnd[static_cast<std::size_t>(k - 1)] + 1; }
    int last(int k) { return stations.rangeEnd[static_cast<std::size_t>(k)]; }
    // The keys of the targets of set k, in row order.
    std::vector<std::string> targets(int k) {
        std::vector<std::string> out;
        for (int i = first(k); i <= last(k); ++i) out.push_back(keyOf(observations.target[static_cast<std::size_t>(i)]));
        return out;
    }
    std::vector<std::string> listA() {
        std::vector<std::string> out;
        for (int p = 1; p <= lists.listALength; ++p) out.push_back(keyOf(lists.listA[static_cast<std::size_t>(p)]));
        return out;
    }
    std::vector<std::string> listB() {
        std::vector<std::string> out;
        for (int p = 1; p <= lists.listBLength; ++p) out.push_back(keyOf(lists.listB[static_cast<std::size_t>(p)]));
        return out;
    }
    std::vector<std::string> allKeys() {
        std::vector<std::string> out;
        for (int r = 1; r <= points.count(); ++r) out.push_back(keyOf(r));
        return out;
    }

    PointLists lists;
    PointPairLists pairs;
    EpochTable epochs;
    StationTable stations;
    ObservationTable observations;
    LTypeTable lTypes;
    SystematicParameters parameters;
    MeasurementFileCounts mesCounts;
};

}  // namespace zelo::test
