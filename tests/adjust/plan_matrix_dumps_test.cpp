// The matrix files of the planimetric adjustment byte for byte: A_MAT,
// ATA_MAT and QXX_MAT and the listing copies of the last two, on networks
// whose figures are exact in single precision, against gfortran's editing
// of the same matrices (data/gen_plan_dumps.f90 and its table).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "adjust/plan_matrix_dumps.h"
#include "adjust/plan_network.h"
#include "common/console.h"
#include "common/listing_texts.h"
#include "runtime/units.h"
#include "test_support.h"
#include "xmlout/xml_test_support.h"

namespace zelo {
namespace {

using testing::PlanNetwork;

// Casts an int index for container access. A negative value would wrap to a huge index, so callers
// pass zero or more.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The sections of the generator's table by their names.
const std::map<std::string, std::vector<std::string>>& table() {
    // Parsed on the first call and then shared by the tests of this binary. If the file can't be
    // opened the map stays empty, and the at() lookups in the tests throw.
    static const std::map<std::string, std::vector<std::string>> sections = [] {
        std::map<std::string, std::vector<std::string>> m;
        std::ifstream in(std::string(ZELO_SOURCE_DIR) + "/tests/adjust/data/plan_dumps_table.txt", std::ios::binary);
        std::string line, name;
        while (std::getline(in, line)) {
            if (line.rfind("== ", 0) == 0) {
                name = line.substr(3);
                // Creates the entry at its heading, so a section without lines is still found by
                // at() as an empty list.
                m[name];
            } else {
                m[name].push_back(line);
            }
        }
        return m;
    }();
    return sections;
}

// The heading lines 16 to 19 as the listing-text file holds them.
void loadDumpHeadings() {
    std::ifstream in(std::string(ZELO_SOURCE_DIR) + "/home/TEXT/TEXT0.26", std::ios::binary);
    std::string line;
    for (int n = 1; n <= 19 && std::getline(in, line); ++n) {
        if (n < 16) continue;
        // The stream is binary, so a carriage return would otherwise stay at the end of the
        // heading text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Drops the first nine characters of the line. A line shorter than that makes substr
        // throw.
        listingTexts().line(n) = Text<133>(line.substr(9));
    }
}

// Builds the network of a table section: points (y, x, list-A position),
// rows (kind, from, to, value, sigma); kinds 1, 2 coordinate y and x,
// 3, 4 differences, 5 distances between fixed points with addition
// constant 1.
void build(PlanNetwork& n, const std::vector<std::string>& lines) {
    std::istringstream head(lines.at(0));
    int points = 0, addConsts = 0, rows = 0;
    head >> points >> addConsts >> rows;
    std::vector<int> row(at(points) + 1);
    for (int p = 1; p <= points; ++p) {
        std::istringstream in(lines.at(at(p)));
        double y = 0, x = 0;
        int position = 0;
        in >> y >> x >> position;
        row[at(p)] = n.point("P" + std::to_string(p), 0.0, 0.0);
        // Coordinates go straight into the arrays, so the table's figures are kept exactly instead
        // of passing through point().
        n.points.y[at(row[at(p)])] = y;
        n.points.x[at(row[at(p)])] = x;
        if (position > 0) {
            n.newPoint(row[at(p)]);
            // Positions are handed out in the order of the newPoint calls, so the table must list
            // its new points by ascending position.
            ASSERT_EQ(n.listALength, position);
        }
    }
    if (addConsts > 0) {
        // Group 5, which the kind 5 rows name below, uses addition constant number 3, and that
        // number sits at position 1 of the unknown constants.
        n.groups.DistAddId[5] = 3;
        n.parameters.addConstGiven[3] = 0.0f;
        n.parameters.addConstPosition[3] = 1;
        n.counts.addConstCount = 1;
    }
    int lastKind = 0, lastFrom = -1;
    for (int r = 1; r <= rows; ++r) {
        std::istringstream in(lines.at(at(points + r)));
        int kind = 0, from = 0, to = 0;
        double value = 0;
        float sigma = 0;
        in >> kind >> from >> to >> value >> sigma;
        const int type = (kind + 1) / 2;  // 1 coordinates, 2 differences, 3 distances
        // A new set starts when the type or the from-point changes. Kinds 1 and 2 both give type
        // 1, so y and x rows of one origin share a set; the start values 0 and -1 force a set for
        // the first row.
        if (type != (lastKind + 1) / 2 || from != lastFrom) {
            n.set(type == 1 ? "YY" : type == 2 ? "DY" : "DS", from > 0 ? row[at(from)] : 1);
            lastKind = kind;
            lastFrom = from;
        }
        const float axis = kind == 5 ? 0.0f : (kind % 2 == 1 ? 1.0f : -1.0f);
        n.obs(row[at(to)], value, sigma, kind == 5 ? 5 : 0, axis);
    }
}

std::vector<std::string> join(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

class PlanMatrixDumps : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // The matrix files are opened by bare names, so the test runs inside its scratch
        // directory. The old path is saved first for TearDown.
        before_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        unitNumbers().reset();
        SETUNITS(false);
        // Unit numbers are read only after the reset and SETUNITS, which therefore have to come
        // before the three opens.
        ASSERT_EQ(units::open(unitNumbers().listing, {"run.prn", units::OpenStatus::Unknown, units::Action::Write}), 0);
        ASSERT_EQ(units::open(unitNumbers().log, {"run.log", units::OpenStatus::Unknown, units::Action::Write}), 0);
        ASSERT_EQ(units::open(unitNumbers().matrix, {"A_MAT", units::OpenStatus::Unknown, units::Action::Write}), 0);
        listingTexts().reset();
        loadDumpHeadings();
    }
    void TearDown() override {
        // Units are closed while the scratch directory still exists, and the working directory is
        // left before dir_ is destroyed.
        units::closeAll();
        unitNumbers().reset();
        listingTexts().reset();
        std::filesystem::current_path(before_);
    }
    test::ScratchDir dir_;
    std::filesystem::path before_;
};

TEST_P(PlanMatrixDumps, FilesAndListingCopiesAreGfortransBytes) {
    const std::string name = GetParam();
    PlanNetwork n;
    build(n, table().at(name + " network"));
    ControlParameters& cp = controlParameters();
    cp.MatrixOption = 3;      // ATA_MAT and QXX_MAT
    cp.MatrixDumpSwitch = 1;  // A_MAT
    cp.IterLimitPlan = 3;
    n.adjust();
    // Closing comes before slurp, so that buffered output has reached the files.
    units::close(unitNumbers().matrix);
    units::close(unitNumbers().listing);
    const std::vector<std::string>& ata = table().at(name + " ATA_MAT");
    const std::vector<std::string>& qxx = table().at(name + " QXX_MAT");
    EXPECT_EQ(test::slurp("A_MAT"), test::crlfLines(table().at(name + " A_MAT")));
    EXPECT_EQ(test::slurp("ATA_MAT"), test::crlfLines(ata));
    EXPECT_EQ(test::slurp("QXX_MAT"), test::crlfLines(qxx));
    // The listing must hold the ATA copy followed by the QXX copy and nothing else, so an extra
    // message from adjust() would fail here too.
    EXPECT_EQ(test::slurp("run.prn"), test::crlfLines(join(ata, qxx)));
}

// Each name needs four table sections: network, A_MAT, ATA_MAT and QXX_MAT.
INSTANTIATE_TEST_SUITE_P(Networks, PlanMatrixDumps, ::testing::Values("u3", "u4", "u12"));

TEST(PlanMatrixDumpRecords, ColumnNumberWiderThanItsFieldIsAsterisks) {
    const std::vector<float> column(10000, 0.0f);
    const std::vector<std::string> records = matrixColumnRecords(10000, column);
    // 10000 values in 1000 records means ten values per record. The five-digit column number is
    // then checked on the first record alone.
    ASSERT_EQ(records.size(), 1000u);
    EXPECT_EQ(records.front(), table().at("column 10000").at(0));
}

}  // namespace
}  // namespace zelo
