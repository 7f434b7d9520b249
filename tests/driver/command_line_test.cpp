// The program's command line, run as a user runs it.
#include <gtest/gtest.h>

#include "driver/main_routine.h"
#include "test_support.h"

namespace zelo {
namespace {

using test::runZelo;
using test::ScratchDir;
using test::slurp;
using test::spit;

// The form of a message line in the log: two blanks, the text, filled or cut to 79 characters,
// then CR and LF.
std::string line79(const std::string& text) {
    std::string s = "  " + text;
    s.resize(79, ' ');
    return s + "\r\n";
}

TEST(CommandLine, HelpPrintsVersionAndUsage) {
    ScratchDir dir;
    // Help comes before the other arguments: the missing nosuch.dat is not reported.
    const auto r = runZelo(dir.path(), {"-h", "-f", "nosuch.dat"});
    EXPECT_EQ(r.status, 1);
    // On the screen each line has a blank in front and ends with LF alone; the log has neither the
    // extra blank nor the bare LF.
    EXPECT_EQ(r.out,
              " Version: 2026.1.0 - WINDOWS/LINUX\n"
              " Call:    ZELO.exe -f intest.dat -e *C:\\Program Files (x86)\\KAVUNI* -l intest.log\n\n");
    EXPECT_EQ(runZelo(dir.path(), {"-H"}).status, 1);
}

TEST(CommandLine, HelpGoesToTheLogWithExactBytes) {
    ScratchDir dir;
    const auto r = runZelo(dir.path(), {"-l", "x.log", "-h"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    std::string usage = "Call:    ZELO.exe -f intest.dat -e *C:\\Program Files (x86)\\KAVUNI* -l intest.log";
    // The log line is 80 wide, which the usage text fills exactly.
    usage.resize(80, ' ');
    EXPECT_EQ(slurp(dir.file("x.log")), "Version: 2026.1.0 - WINDOWS/LINUX\r\n" + usage + "\r\n\r\n");
}

// The arguments come behind "-l x.log", and line is the text without the frame that line79 adds.
struct ErrorCase {
    std::vector<std::string> args;
    std::string line;
};

class CommandLineErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CommandLineErrorTest, EndsWithItsLineAndStatusOne) {
    ScratchDir dir;
    // The run file must exist, or the cases about -e would already end at the file test.
    spit(dir.file("run.dat"), "title\n");
    std::vector<std::string> args{"-l", "x.log"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const auto r = runZelo(dir.path(), args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The whole log is compared, so a second message would fail the test too.
    EXPECT_EQ(slurp(dir.file("x.log")), line79(GetParam().line));
}

// An unknown -a is passed over, which leaves -f missing. -f and -F are the same argument, so
// giving both means giving it twice. For -e the path has to follow an asterisk; both a bare -e and
// a lone "*" end with RC=-2, the status GETNWORD gives for a missing word.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineErrorTest,
    ::testing::Values(ErrorCase{{}, " **** Error: -f/-F argument is missing."},
                      ErrorCase{{"-a"}, " **** Error: -f/-F argument is missing."},
                      ErrorCase{{"-L", "run.dat"}, " **** Error: -f/-F argument is missing."},
                      ErrorCase{{"-f", "run.dat", "-F", "run.dat"}, " **** Error: -f/-F arguments defined twice."},
                      ErrorCase{{"-f", "nosuch.dat"}, " **** Error: -f/F argument: dat-file not found: nosuch.dat"},
                      ErrorCase{{"-f", "run.dat", "-e"}, " **** Error: -e argument: unreadable. RC=-2"},
                      ErrorCase{{"-f", "run.dat", "-e", "*"}, " **** Error: -e argument: unreadable. RC=-2"},
                      // the run file is tested before the home directory
                      ErrorCase{{"-f", "nosuch.dat", "-e"}, " **** Error: -f/F argument: dat-file not found: nosuch.dat"}));

TEST(CommandLine, ErrorsGoToTheScreenWithoutALog) {
    ScratchDir dir;
    const auto r = runZelo(dir.path(), {});
    EXPECT_EQ(r.status, 1);
    // Without a log the line gets one more blank in front, four in all, and is not filled to 79.
    EXPECT_EQ(r.out, "    **** Error: -f/-F argument is missing.\n");
}

TEST(CommandLine, ALogNamedLikeTheRunFileIsRefused) {
    ScratchDir dir;
    spit(dir.file("run.dat"), "precious input\n");
    // "./run.dat" and "run.dat" differ as text but name the same file, so comparing the strings
    // would not be enough.
    const auto r = runZelo(dir.path(), {"-f", "run.dat", "-l", "./run.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("**** Error: -l argument"), std::string::npos);
    // Opening a log empties it, so the refusal has to come before the opening for the input to
    // survive.
    EXPECT_EQ(slurp(dir.file("run.dat")), "precious input\n");
}

TEST(CommandLine, ALogThatCannotBeOpenedIsACommandLineError) {
    ScratchDir dir;
    spit(dir.file("run.dat"), "x\n");
    auto r = runZelo(dir.path(), {"-f", "run.dat", "-l", "no/such/dir/x.log"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("**** Error: -l argument"), std::string::npos);
    // -l without a name is an error as well and does not fall back to the screen with a normal
    // run.
    r = runZelo(dir.path(), {"-f", "run.dat", "-l"});
    EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace zelo

namespace zelo {
namespace {

TEST(RunStart, BuiltInHomeServesWhenNothingNamesOne) {
    ScratchDir dir;
    spit(dir.file("run.dat"), "IF a.koo a.mes\nOF a.prn a.res a.ipl\n");
    spit(dir.file("a.koo"), "");
    spit(dir.file("a.mes"), "");
    // Both variables are set but empty, which has to count as naming no home.
    const auto r = runZelo(dir.path(), {"-f", "run.dat"}, {{"KAVUNI", ""}, {"KORVANT", ""}});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string home = std::string(ZELO_BINARY_DIR) + "/share/zelo";
    // rfind with position 0 matches only at the start, so these two lines must be the first output
    // of the run.
    EXPECT_EQ(r.out.rfind("   Environment path default:\n   " + home + "\n", 0), 0u) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir.file("a.prnx")));
}

TEST(RunStart, PathSeparatorAndOptionDirectory) {
    EXPECT_EQ(homePathSeparator("C:\\Program Files\\KAVUNI"), '\\');
    EXPECT_EQ(homePathSeparator("/opt/zelo"), '/');
    // One backslash anywhere decides for the backslash, even when a slash comes first.
    EXPECT_EQ(homePathSeparator("C:/mixed\\path"), '\\');
    // Trailing blanks of the home are dropped before the separator is added. An empty home still
    // gets its separator, which gives "/DEF_OPT/".
    EXPECT_EQ(defaultOptionDirectory("C:\\KAVUNI   ", '\\'), "C:\\KAVUNI\\DEF_OPT\\");
    EXPECT_EQ(defaultOptionDirectory("/opt/zelo", '/'), "/opt/zelo/DEF_OPT/");
    EXPECT_EQ(defaultOptionDirectory("", '/'), "/DEF_OPT/");
}

}  // namespace
}  // namespace zelo

namespace zelo {
namespace {

// The header text comes from the same home as every other text of the run;
// when it cannot be opened the run ends early, before any job is read.
TEST(RunStart, MissingHeaderTextEndsTheRunWithStatusTwo) {
    ScratchDir dir;
    const std::filesystem::path home = dir.path() / "home";
    // The run works on a copy of the home, so that removing the header text does not damage the
    // one in the build directory for other tests.
    std::filesystem::copy(std::string(ZELO_BINARY_DIR) + "/share/zelo", home, std::filesystem::copy_options::recursive);
    // The message names HEADER.11 although HEADER.26 is removed: headerTextPath ends with that
    // name when it finds no header text.
    std::filesystem::remove(home / "TEXT" / "HEADER.26");
    spit(dir.file("run.dat"), "IF a.koo a.mes\nOF a.prn a.res a.ipl\n00 TITLE\n");
    spit(dir.file("a.koo"), "$$PK\n");
    spit(dir.file("a.mes"), "");
    const auto r = runZelo(dir.path(), {"-f", "run.dat", "-l", "run.log"}, {{"KAVUNI", home.string()}});
    EXPECT_EQ(r.status, 2);
    const std::string log = slurp(dir.file("run.log"));
    // the line is cut to 80 characters
    const std::string line = (" IOSTAT=     2 - file cannot be opened:           " + home.string() +
                              "/TEXT/HEADER.11").substr(0, 80);
    EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("&****"), std::string::npos) << log;  // no job was read
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.res")));
    // The listing exists already because the header text is copied into it; the result file has
    // not been created at that point.
    EXPECT_TRUE(std::filesystem::exists(dir.file("a.prn")));
}

}  // namespace
}  // namespace zelo

namespace zelo {
namespace {

// The log is emptied when it is opened, before the run file is read: a log
// named like a coordinate or measurement file of any job is refused.
TEST(CommandLine, ALogNamedLikeAnInputOfTheRunIsRefused) {
    ScratchDir dir;
    spit(dir.file("run.dat"), "IF a.koo a.mes\nOF a.prn a.res a.ipl\n00 T\n94\nIF b.koo b.mes\n");
    // Each file has its own content, so emptying one or mixing them up would show.
    for (const char* f : {"a.koo", "a.mes", "b.koo", "b.mes"}) spit(dir.file(f), std::string("keep ") + f + "\n");
    // One input from each job: b.koo is named only in the second IF line, so the check has to read
    // the run file beyond its first job.
    for (const char* f : {"a.mes", "b.koo"}) {
        const auto r = runZelo(dir.path(), {"-f", "run.dat", "-l", f});
        EXPECT_EQ(r.status, 1) << f;
        EXPECT_NE(r.out.find("**** Error: -l argument: log file is an input of the run: "), std::string::npos) << r.out;
        EXPECT_EQ(slurp(dir.file(f)), std::string("keep ") + f + "\n");
    }
}

}  // namespace
}  // namespace zelo
