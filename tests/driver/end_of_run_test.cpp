/*
 * Checks which files are left after endOfRun, which closes the units of the run and keeps or
 * deletes each output according to the switches its jobs recorded. The parameterised test opens
 * real files in a scratch directory, adds the switches job by job and then looks at what survived.
 * A separate test compares the summary appended to the graphics file. Unit numbers, file names and
 * main routine state are shared by the whole process, so the tests reset them on both sides.
 */
#include "driver/end_of_run.h"

#include <gtest/gtest.h>

#include "common/console.h"
#include "driver/main_routine.h"
#include "common/run_state.h"
#include "runtime/units.h"
#include "test_support.h"

namespace zelo {
namespace {

// One job's switches: result file (card 14), matrix dump (card 15, -1 when
// the job has none), graphics (card 14 PLOT).
struct JobSwitches {
    int result, matrix, graphics;
};

// The switches of the jobs in their order, and whether each output should still exist after
// endOfRun. Order matters, since a later job can cancel what an earlier one asked for.
struct KeepCase {
    std::vector<JobSwitches> jobs;
    bool keepResult, keepMatrix, keepGraphics;
};

class EndOfRunTest : public ::testing::TestWithParam<KeepCase> {
protected:
    void SetUp() override {
        unitNumbers().reset();
        SETUNITS(true);
        runFileNames().reset();
        mainRoutineState().reset();
        // The matrix file gets no name here; endOfRun reaches it through its open unit.
        RunFileNames& n = runFileNames();
        n.runFile = dir_.file("run.dat");
        n.listing = dir_.file("a.prn");
        n.resultFile = dir_.file("a.res");
        n.graphics = dir_.file("a.ipl");
        test::spit(dir_.file("run.dat"), "run\n");
        // Valid only after SETUNITS, which assigns the numbers used for opening below.
        const UnitNumbers& u = unitNumbers();
        ASSERT_EQ(units::open(u.runFile, {dir_.file("run.dat"), units::OpenStatus::Old, units::Action::Read}), 0);
        for (auto [unit, name] : {std::pair{u.listing, "a.prn"}, std::pair{u.result, "a.res"},
                                  std::pair{u.graphics, "a.ipl"}, std::pair{u.matrix, "A_MAT"}})
            ASSERT_EQ(units::open(unit, {dir_.file(name), units::OpenStatus::Unknown, units::Action::Write}), 0);
        // Only the listing gets a record. The other outputs stay empty, so for them the test looks
        // at existence alone.
        units::writeRecord(u.listing, "listing line");
    }
    void TearDown() override {
        // Units come first: a test that failed before endOfRun would otherwise leave files open in
        // a scratch directory about to go.
        units::closeAll();
        unitNumbers().reset();
        runFileNames().reset();
        mainRoutineState().reset();
    }
    test::ScratchDir dir_;
};

TEST_P(EndOfRunTest, KeepsOrDeletesEachOutputByTheRunsSwitches) {
    const KeepCase& c = GetParam();
    for (const JobSwitches& j : c.jobs) mainRoutineState().addJobSwitches(j.result, j.matrix, j.graphics);
    endOfRun();
    EXPECT_EQ(units::fileExists(dir_.file("a.res")), c.keepResult);
    EXPECT_EQ(units::fileExists(dir_.file("A_MAT")), c.keepMatrix);
    EXPECT_EQ(units::fileExists(dir_.file("a.ipl")), c.keepGraphics);
    // The listing and the run file survive whatever the switches are, with their contents intact.
    EXPECT_EQ(test::slurp(dir_.file("a.prn")), "listing line\r\n");
    EXPECT_EQ(test::slurp(dir_.file("run.dat")), "run\n");
    // Units are closed for kept files as well as for deleted ones.
    for (int unit : {15, 16, 17, 12, 13}) EXPECT_FALSE(units::isOpen(unit)) << unit;
}

// A switch counts as set with any of the positive values used here, 1, 2 or 3. With a single job
// all three outputs simply follow their own switch.
INSTANTIATE_TEST_SUITE_P(
    Switches, EndOfRunTest,
    ::testing::Values(
        KeepCase{{{0, -1, 0}}, false, false, false},
        KeepCase{{{1, 1, 1}}, true, true, true},
        // the result switch of the first job keeps the file although the second has none
        KeepCase{{{1, -1, 0}, {0, -1, 0}}, true, false, false},
        // a matrix dump asked by one job is cancelled by a second job without card 15
        KeepCase{{{0, 1, 0}, {0, -1, 0}}, false, false, false},
        KeepCase{{{0, 1, 0}, {0, 1, 0}}, false, true, false},
        // only the last job's graphics switch counts
        KeepCase{{{0, -1, 1}, {0, -1, 0}}, false, false, false},
        KeepCase{{{0, -1, 0}, {0, -1, 3}}, false, false, true},
        KeepCase{{{2, -1, 2}}, true, false, true}));

TEST(EndOfRun, GraphicsFileEndsWithTheFileSummary) {
    test::ScratchDir dir;
    unitNumbers().reset();
    SETUNITS(true);
    runFileNames().reset();
    mainRoutineState().reset();
    runFileNames().runFile = "run.dat";
    runFileNames().coordinateFile = "a.koo";
    runFileNames().listing = "a.prn";
    ASSERT_EQ(units::open(12, {dir.file("a.ipl"), units::OpenStatus::Unknown, units::Action::Write}), 0);
    // This record must still come first afterwards: the summary is appended and does not replace
    // the file.
    units::writeRecord(12, "OLD RECORD");
    // Set directly instead of through addJobSwitches; without it the graphics file would be
    // deleted and there would be no summary to compare.
    mainRoutineState().graphicsSwitch = 1;
    endOfRun();
    auto field = [](const std::string& label, const std::string& name) {
        std::string s = label + name;
        // The label takes 5 characters and the name 512, together 517.
        s.resize(517, ' ');
        return s + "\r\n";
    };
    // Names that were never set still get their line, filled with blanks; this includes IPL,
    // although that very file is open. The version line is not filled.
    const std::string expected = "OLD RECORD\r\n" + field("DAT: ", "run.dat") + field("KOO: ", "a.koo") +
                                 field("MES: ", "") + field("RES: ", "") + field("PRN: ", "a.prn") +
                                 field("IPL: ", "") + "VER: 2026.1.0 - WINDOWS/LINUX\r\n";
    EXPECT_EQ(test::slurp(dir.file("a.ipl")), expected);
    unitNumbers().reset();
    runFileNames().reset();
    mainRoutineState().reset();
}

TEST(EndOfRun, NothingOpenNothingWritten) {
    unitNumbers().reset();
    SETUNITS(true);
    mainRoutineState().reset();
    // With no switch set and no file opened by the test, endOfRun has to get through without a
    // stop or an exception.
    EXPECT_NO_THROW(endOfRun());
    unitNumbers().reset();
}

}  // namespace
}  // namespace zelo
