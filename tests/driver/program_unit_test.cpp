// The end of the program unit: every exception that reaches it stops the
// run with a fatal line and status 2, the files flushed and kept as they
// stand; a run whose listing or log is a full disk ends the same way.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/console.h"
#include "driver/mainprog.h"
#include "runtime/program_stop.h"
#include "runtime/units.h"
#include "test_support.h"

namespace zelo {
namespace {

namespace fs = std::filesystem;

constexpr int kDataUnit = 45;

struct StopCase {
    const char* name;
    std::function<int()> end;  // what the body does after its writes
    int status;
    std::string screen;  // what the screen shows after the body's own line
};

// The body writes a record and an open line on a scratch file and a line on
// the screen, then ends as the case says.
TEST(ProgramUnitTest, EveryEndClosesTheFilesAsTheyStand) {
    const std::vector<StopCase> cases = {
        {"normal end", [] { return 0; }, 0, ""},
        {"early end", [] { return 2; }, 2, ""},
        {"fatal stop", []() -> int { throw ProgramStop{kExitFatal}; }, 2, ""},
        {"plain stop", []() -> int { throw ProgramStop{kExitNormal}; }, 0, ""},
        {"exception", []() -> int { throw std::runtime_error("the table is inconsistent"); }, 2,
         "  **** Fatal error: the table is inconsistent\n"},
        {"memory", []() -> int { throw std::bad_alloc(); }, 2, "  **** Fatal error: out of memory\n"},
        {"anything", []() -> int { throw 7; }, 2, "  **** Fatal error: an unexpected exception\n"},
        {"closed unit", [] {
             units::writeRecord(44, "LOST");
             return 0;
         },
         2, "  **** Fatal error: unit 44 is not open for writing\n"},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        const std::string data = dir.file("data.txt");
        SETUNITS(true);
        test::ScreenCapture screen;
        const int status = runProgramUnit([&] {
            EXPECT_EQ(units::open(kDataUnit, {data, units::OpenStatus::Unknown, units::Action::Write}), 0);
            units::writeRecord(kDataUnit, "FIRST");
            units::writeText(kDataUnit, "OPEN");
            PUTLINE("running", 7);
            return c.end();
        });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(screen.text(), " running\n" + c.screen);
        EXPECT_FALSE(units::isOpen(kDataUnit));
        EXPECT_EQ(test::slurp(data), "FIRST\r\nOPEN\r\n");
    }
    unitNumbers().reset();
}

// A file that cannot take its last records fails when the unit closes: after
// a normal end and after a stop of status 0 alike, the run ends with status 2.
TEST(ProgramUnitTest, AFileThatCannotBeClosedGivesStatusTwo) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "plain stop" : "normal end");
        test::ScratchDir dir;
        const std::string full = dir.file("full.txt");
        fs::create_symlink("/dev/full", full);
        SETUNITS(true);
        test::ScreenCapture screen;
        const int status = runProgramUnit([&] {
            EXPECT_EQ(units::open(kDataUnit, {full, units::OpenStatus::Unknown, units::Action::Write}), 0);
            units::writeRecord(kDataUnit, "LOST");
            if (stop) throw ProgramStop{kExitNormal};
            return 0;
        });
        EXPECT_EQ(status, 2);
        EXPECT_EQ(screen.text(), "  **** Fatal error: unit 45 (file " + full +
                                     ") cannot be written: No space left on device\n");
        EXPECT_FALSE(units::isOpen(kDataUnit));
    }
    unitNumbers().reset();
}

// Whole runs of the sample network whose listing, or log, is a full disk.
class FullDiskRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path sample = fs::path(ZELO_SOURCE_DIR) / "samples" / "network";
        for (const char* name : {"network.dat", "network.koo", "network.mes"})
            fs::copy_file(sample / name, dir_.path() / name);
        fs::create_symlink("/dev/full", dir_.path() / "full.prn");
    }
    // The run file with its OF line naming the given listing.
    void useListing(const std::string& listing) {
        std::string text = test::slurp(dir_.path() / "network.dat");
        const std::string of = "OF network.prn";
        ASSERT_NE(text.find(of), std::string::npos);
        text.replace(text.find(of), of.size(), "OF " + listing);
        test::spit(dir_.path() / "network.dat", text);
    }
    test::ScratchDir dir_;
    const std::map<std::string, std::string> env_ = {{"KAVUNI", ""}, {"KORVANT", ""}};
};

// The copy of the header text meets the full disk first: it stops with its
// progress text and the job goes on, until the next listing record fails.
TEST_F(FullDiskRunTest, AFullListingStopsTheRunWithStatusTwo) {
    useListing("full.prn");
    const test::RunResult r = test::runZelo(dir_.path(), {"-f", "network.dat"}, env_);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    const std::size_t copy = r.out.find("The header text could not be copied into the listing");
    const std::size_t fatal = r.out.find("  **** Fatal error: unit 16 (file full.prn) cannot be written: "
                                         "No space left on device\n");
    ASSERT_NE(copy, std::string::npos) << r.out;
    ASSERT_NE(fatal, std::string::npos) << r.out;
    EXPECT_LT(copy, fatal);
    // The other files stand as far as they were written.
    EXPECT_TRUE(fs::is_symlink(dir_.path() / "full.prn"));
    EXPECT_TRUE(fs::exists(dir_.path() / "full.prnx"));
}

// A full log cannot take the fatal line: it goes to the error output.
TEST_F(FullDiskRunTest, AFullLogStopsTheRunWithStatusTwo) {
    const test::RunResult r = test::runZelo(dir_.path(), {"-f", "network.dat", "-l", "full.prn"}, env_);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, " **** Fatal error: unit 30 (file full.prn) cannot be written: No space left on device\n");
}

}  // namespace
}  // namespace zelo
