#include "driver/run_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/console.h"
#include "common/file_guard.h"
#include "common/run_state.h"
#include "options/language_file.h"
#include "runtime/units.h"
#include "test_support.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_writer.h"

namespace zelo {
namespace {

using test::slurp;
using test::spit;

// The open-error line as the log receives it: the first 79 characters of
// its 160-character field, trailing blanks included.
std::string openErrorInLog(std::string line) {
    line.resize(79, ' ');
    return line;
}

class OpenFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(::getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
        unitNumbers().reset();
        SETUNITS(false);
        ASSERT_EQ(units::open(30, {"run.log", units::OpenStatus::Unknown, units::Action::Write}), 0);
        runFileNames().reset();
        TextTable& t = textTable();
        t.reset();
        t.entry(60) = "Run file [%1] :";
        t.entry(61) = "Listing [%1] :";
        t.entry(62) = "Result [%1] :";
        t.entry(63) = "Graphics [%1] :";
        t.entry(130) = " - file cannot be opened:";
        ::unsetenv("FILENAME");
    }
    void TearDown() override {
        XMLCLOSE();
        units::closeAll();
        unitNumbers().reset();
        runFileNames().reset();
        textTable().reset();
        ::unsetenv("FILENAME");
        EXPECT_EQ(::chdir(cwd_), 0);
    }
    FileSetResult open(const std::string& keyboard) {
        test::ScreenCapture screen(keyboard);
        return OPENFILES(unitNumbers(), runFileNames());
    }
    std::string log() {
        units::close(30);
        return slurp("run.log");
    }
    test::ScratchDir dir_;
    char cwd_[4096];
};

TEST_F(OpenFilesTest, IfAndOfLinesNameEveryFile) {
    spit("run.dat", "IF a.koo a.mes\nOF a.prn a.res a.ipl\ntitle\n");
    spit("a.koo", "");
    spit("a.mes", "");
    runFileNames().runFile = "run.dat";
    ASSERT_EQ(open(""), FileSetResult::Opened);
    const RunFileNames& n = runFileNames();
    EXPECT_EQ(n.coordinateFile.trimmed(), "a.koo");
    EXPECT_EQ(n.measurementFile.trimmed(), "a.mes");
    EXPECT_EQ(n.listing.trimmed(), "a.prn");
    EXPECT_EQ(n.resultFile.trimmed(), "a.res");
    EXPECT_EQ(n.graphics.trimmed(), "a.ipl");
    EXPECT_TRUE(XMLISOPN());
    EXPECT_EQ(xml::fileName(), "a.prnx");
    for (const char* f : {"a.prn", "a.res", "a.ipl", "a.prnx", "A_MAT"}) EXPECT_TRUE(units::fileExists(f)) << f;
    EXPECT_FALSE(units::isOpen(19));
    EXPECT_FALSE(units::isOpen(21));
    // the run file stands at its first line again for the control cards
    std::string first;
    ASSERT_EQ(units::readRecord(15, first), units::ReadResult::Ok);
    EXPECT_EQ(first, "IF a.koo a.mes");
    EXPECT_EQ(log(), "");  // nothing asked
}

TEST_F(OpenFilesTest, MissingMeasurementFileEndsBeforeAnyOutput) {
    spit("run.dat", "IF a.koo a.mes\nOF a.prn a.res a.ipl\n");
    spit("a.koo", "");
    runFileNames().runFile = "run.dat";
    EXPECT_EQ(open(""), FileSetResult::InputMissing);
    EXPECT_FALSE(units::fileExists("a.prn"));
    EXPECT_FALSE(units::fileExists("A_MAT"));
    EXPECT_EQ(log(), openErrorInLog(" IOSTAT=     2 - file cannot be opened:           a.mes") + "\r\n");
}

TEST_F(OpenFilesTest, WithoutIfLineTheOfLineIsTheFirst) {
    spit("run.dat", "OF a.prn a.res\ntitle\n");
    runFileNames().runFile = "run.dat";
    // the graphics file is asked for: its name stays blank, so the answer names it
    ASSERT_EQ(open("  new.ipl  \n"), FileSetResult::Opened);
    EXPECT_TRUE(runFileNames().coordinateFile.blank());
    EXPECT_EQ(runFileNames().graphics.trimmed(), "new.ipl");
    // the blank name cannot be opened; the prompt shows it as one blank
    EXPECT_EQ(log(), openErrorInLog(" IOSTAT=     2 - file cannot be opened:           ") + "\r\nGraphics [ ] :\r\n");
}

TEST_F(OpenFilesTest, UnopenableListingIsAskedForAndTheOthersComeFromTheLine) {
    spit("run.dat", "OF no/such/dir/a.prn a.res a.ipl\n");
    runFileNames().runFile = "run.dat";
    ASSERT_EQ(open("b.prn\n"), FileSetResult::Opened);
    EXPECT_EQ(runFileNames().listing.trimmed(), "b.prn");
    EXPECT_EQ(runFileNames().resultFile.trimmed(), "a.res");
    EXPECT_EQ(runFileNames().graphics.trimmed(), "a.ipl");
    EXPECT_EQ(log(), openErrorInLog(" IOSTAT=     2 - file cannot be opened:           no/such/dir/a.prn") +
                         "\r\nListing [no/such/dir/a.prn] :\r\n");
}

TEST_F(OpenFilesTest, OutputsNeverReplaceAnInputOrAnotherOutput) {
    spit("run.dat", "IF a.koo b.prnx\nOF a.koo a.prn a.prn\n");
    spit("a.koo", "points\n");
    spit("b.prnx", "observations\n");
    runFileNames().runFile = "run.dat";
    // a.koo is the coordinate file; b.prn would put its XML file on b.prnx;
    // the graphics file would be the result file
    ASSERT_EQ(open("b.prn\nc.prn\nc.ipl\n"), FileSetResult::Opened);
    EXPECT_EQ(slurp("a.koo"), "points\n");
    EXPECT_EQ(slurp("b.prnx"), "observations\n");
    EXPECT_EQ(runFileNames().listing.trimmed(), "c.prn");
    EXPECT_EQ(runFileNames().resultFile.trimmed(), "a.prn");
    EXPECT_EQ(runFileNames().graphics.trimmed(), "c.ipl");
    const std::string l = log();
    EXPECT_NE(l.find(" IOSTAT=    -1 - file cannot be opened:           a.koo"), std::string::npos);
    EXPECT_NE(l.find(" IOSTAT=    -1 - file cannot be opened:           b.prn"), std::string::npos);
    EXPECT_NE(l.find(" IOSTAT=    -1 - file cannot be opened:           a.prn"), std::string::npos);
}

TEST_F(OpenFilesTest, OutputsNeverReplaceTheLogFile) {
    spit("run.dat", "OF run.log a.res ./run.log\n");
    runFileNames().runFile = "run.dat";
    runFileNames().logFile = "run.log";
    // the listing and the graphics file would be the log of the run
    ASSERT_EQ(open("b.prn\nb.ipl\n"), FileSetResult::Opened);
    EXPECT_EQ(runFileNames().listing.trimmed(), "b.prn");
    EXPECT_EQ(runFileNames().graphics.trimmed(), "b.ipl");
    // the log keeps every line of the run; a prompt leaves its line open
    EXPECT_EQ(log(), openErrorInLog(" IOSTAT=    -1 - file cannot be opened:           run.log") +
                         "\r\nListing [run.log] :" +
                         openErrorInLog(" IOSTAT=    -1 - file cannot be opened:           ./run.log") +
                         "\r\nGraphics [./run.log] :\r\n");
}

// An output that is not a regular file is asked for again: a FIFO (whose
// open would wait for a reader), a device that would take the records
// elsewhere, a folder; the full device is a file that can be written, so
// that a full disk shows as a write failure. A matrix file that cannot be
// opened is no message while no job asks for it.
TEST_F(OpenFilesTest, OutputsMustBeRegularFiles) {
    ASSERT_EQ(::mkfifo("pipe.prn", 0644), 0);
    std::filesystem::create_symlink("/dev/zero", "zero.res");
    std::filesystem::create_directory("dir.ipl");
    std::filesystem::create_symlink("/dev/full", "full.ipl");
    ASSERT_EQ(::mkfifo("A_MAT", 0644), 0);
    spit("run.dat", "OF pipe.prn zero.res dir.ipl\n");
    runFileNames().runFile = "run.dat";
    fileGuard().reset();
    ASSERT_EQ(open("a.prn\na.res\nfull.ipl\n"), FileSetResult::Opened);
    EXPECT_EQ(runFileNames().listing.trimmed(), "a.prn");
    EXPECT_EQ(runFileNames().resultFile.trimmed(), "a.res");
    EXPECT_EQ(runFileNames().graphics.trimmed(), "full.ipl");
    EXPECT_TRUE(units::isOpen(unitNumbers().graphics));
    EXPECT_EQ(log(), openErrorInLog(" IOSTAT=    22 - file cannot be opened:           pipe.prn") +
                         "\r\nListing [pipe.prn] :" +
                         openErrorInLog(" IOSTAT=    22 - file cannot be opened:           zero.res") +
                         "\r\nResult [zero.res] :" +
                         openErrorInLog(" IOSTAT=    21 - file cannot be opened:           dir.ipl") +
                         "\r\nGraphics [dir.ipl] :\r\n");
    EXPECT_FALSE(units::isOpen(unitNumbers().matrix));
    EXPECT_EQ(fileGuard().matrixOpenStatus, EINVAL);
    EXPECT_FALSE(fileGuard().runFailed);
    fileGuard().reset();
}

TEST_F(OpenFilesTest, EndOfInputAtAPromptIsReported) {
    spit("run.dat", "title only\n");
    runFileNames().runFile = "run.dat";
    EXPECT_EQ(open(""), FileSetResult::EndOfInput);
}

TEST_F(OpenFilesTest, FilenameThatCannotBeOpenedIsTriedOnceThenAsked) {
    spit("real.dat", "OF r.prn r.res r.ipl\n");
    ::setenv("FILENAME", "nosuch.dat", 1);
    runFileNames().runFile = "gone.dat";
    ASSERT_EQ(open("real.dat\n"), FileSetResult::Opened);
    EXPECT_EQ(runFileNames().runFile.trimmed(), "real.dat");
    EXPECT_EQ(runFileNames().baseName.trimmed(), "real");
    EXPECT_EQ(runFileNames().listing.trimmed(), "r.prn");
    const std::string l = log();
    EXPECT_NE(l.find("gone.dat"), std::string::npos);
    EXPECT_NE(l.find("nosuch.dat"), std::string::npos);
    EXPECT_NE(l.find("Run file [intest.dat] :"), std::string::npos);
}

TEST_F(OpenFilesTest, DefaultNamesFromTheConsole) {
    spit("job.dat", "title\n");
    runFileNames().runFile.clear();
    // run file from the prompt; no OF line: each output prompt shows its default
    ASSERT_EQ(open("  job.dat\n\n\n\n"), FileSetResult::Opened);
    const RunFileNames& n = runFileNames();
    EXPECT_EQ(n.listing.trimmed(), "job.prn");
    EXPECT_EQ(n.resultFile.trimmed(), "job.res");
    EXPECT_EQ(n.graphics.trimmed(), "job.ipl");
    EXPECT_TRUE(n.coordinateFile.blank());  // dropped: the run file has no IF line
    EXPECT_NE(log().find("Listing [job.prn] :"), std::string::npos);
}

TEST(RunFileDefaults, BaseNameRules) {
    struct Case {
        const char* run;
        const char* base;
        const char* listing;
    };
    for (const Case& c : {Case{"job.dat", "job", "job.prn"}, Case{"job", "job", "job.prn"},
                          Case{"dir/job.v2.dat", "dir/job", "dir/job.prn"}}) {
        RunFileNames n;
        n.runFile = c.run;
        setDefaultNames(n);
        EXPECT_EQ(n.baseName.trimmed(), c.base) << c.run;
        EXPECT_EQ(n.listing.trimmed(), c.listing) << c.run;
        EXPECT_EQ(n.coordinateFile.trimmed(), std::string(c.base) + ".koo");
    }
}

}  // namespace
}  // namespace zelo
