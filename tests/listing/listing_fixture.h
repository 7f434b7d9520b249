// Set-up of the tests of the coordinate lists and the final results: the
// reader tables of a job, the adjustment tables, the listing texts of the
// home directory, and the listing, result and XML files in the scratch
// folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adjust/adjustment_tables.h"
#include "common/listing_texts.h"
#include "common/version.h"
#include "input/reader_tables.h"
#include "input/reader_tables_fixture.h"
#include "listing/tolerance_tables.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_test_support.h"
#include "xmlout/xml_writer.h"

namespace zelo::test {

class ListingTest : public ReaderTablesTest {
protected:
    void SetUp() override {
        ReaderTablesTest::SetUp();
        resetXmlResultFile();
        const CapacityLimits& caps = capacityLimits();
        equations.allocate(caps);
        unknowns.allocate(caps);
        newPoints.allocate(caps);
        observationColumns.allocate(caps);
        stationColumns.allocate(caps);
        flags.allocate(lists.listACapacity(), lists.listBCapacity());
        SETTOLTAB();
        Text<512> home(std::string(ZELO_SOURCE_DIR) + "/home");
        ASSERT_TRUE(RDTEXTF(home, 0, unitNumbers().listingTexts, VersionText));
        units::OpenSpec result;
        result.path = dir.file("job.res");
        result.status = units::OpenStatus::Replace;
        result.action = units::Action::Write;
        ASSERT_EQ(units::open(unitNumbers().result, result), 0);
        XMLOPEN(dir.file("job.prnx"));
        runState().pageNumber = 0;
    }
    void TearDown() override {
        units::close(unitNumbers().result);
        resetXmlResultFile();
        ReaderTablesTest::TearDown();
    }

    ReaderTables readerTables() {
        return {title, points, groups, accuracy, lists, pairs, epochs, stations, observations, lTypes, parameters};
    }
    AdjustmentTables adjustmentTables() {
        return {equations,      unknowns, newPoints,     observationColumns, stationColumns, sessionMeanErrors,
                listAPositions, results,  relativePairs, altimetric,         groupSums};
    }

    // A point row: key, y, x, H in metres (H as given, the origin height 0).
    int addPoint(std::string_view key, double y, double x, double h, int pointClass = 0) {
        const int row = points.addRow();
        const auto r = static_cast<std::size_t>(row);
        points.setKey(row, Text<14>(key));
        points.y[r] = y * 10000.0;
        points.x[r] = x * 10000.0;
        points.H[r] = h * 10000.0;
        points.pointClass[r] = pointClass;
        return row;
    }
    void toListA(int row) { lists.listA[static_cast<std::size_t>(++lists.listALength)] = row; }
    void toListB(int row) { lists.listB[static_cast<std::size_t>(++lists.listBLength)] = row; }

    std::vector<std::string> listingLines() { return fileLines(dir.file("listing.prn")); }
    std::vector<std::string> resultLines() { return fileLines(dir.file("job.res")); }
    // The XML file closed, checked with xmllint, as text.
    std::string xmlText() {
        XMLCLOSE();
        expectWellFormed(dir.file("job.prnx"));
        return slurp(dir.file("job.prnx"));
    }
    // Listing-text line n without trailing blanks.
    static std::string textLine(int n, int first = 1, int last = 133) {
        return std::string(trimRight(listingTexts().line(n).sub(static_cast<std::size_t>(first),
                                                                 static_cast<std::size_t>(last))));
    }
    static std::string textSlice(int n, int first, int last) {
        return std::string(listingTexts().line(n).sub(static_cast<std::size_t>(first), static_cast<std::size_t>(last)));
    }

    ObservationEquations equations;
    UnknownTable unknowns;
    NewPointResults newPoints;
    ObservationAdjustmentColumns observationColumns;
    StationAdjustmentColumns stationColumns;
    SessionMeanErrors sessionMeanErrors;
    ListAPositions listAPositions;
    JobResultCells results;
    RelativePairResults relativePairs;
    AltimetricTables altimetric;
    PlanGroupSums groupSums{999};
    ToleranceFlags flags;
};

// The listing set-up with the graphics file open on job.ipl in the scratch
// folder and a job of the origin alone: no stations, no observations.
class GraphicsUnitTest : public ListingTest {
protected:
    void SetUp() override {
        ListingTest::SetUp();
        units::OpenSpec spec;
        spec.path = dir.file("job.ipl");
        spec.status = units::OpenStatus::Replace;
        spec.action = units::Action::Write;
        ASSERT_EQ(units::open(unitNumbers().graphics, spec), 0);
        controlParameters().ProgVersion = 4;
        points.setCount(1);
        stations.setCount(0);
        observations.setCount(0);
    }
    void TearDown() override {
        units::close(unitNumbers().graphics);
        ListingTest::TearDown();
    }
    std::vector<std::string> graphicsFileLines() { return fileLines(dir.file("job.ipl")); }
};

// A line of blanks with texts at 1-based columns.
inline std::string at(std::initializer_list<std::pair<int, std::string_view>> parts) { return columnsLine(parts); }

}  // namespace zelo::test
