/*
 * Checks the system services against the real process environment, replaceable wall and CPU
 * clocks, real child commands and the exception that ends a run. The clock tests share a fixture
 * whose installed callback reads now_, so a test moves time by calling at() between two service
 * calls. Clocks, timers and environment variables belong to the whole process, which is why values
 * set here are put back or cleared around the tests that use them.
 */
#include "common/sysserv.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/program_stop.h"
#include "test_support.h"

namespace zelo {
namespace {

TEST(SysServ, EnvironmentValues) {
    ::setenv("ZELO_TEST_BLANK", "   ", 1);
    ::setenv("ZELO_TEST_SET", "C:\\KAVUNI", 1);
    ::unsetenv("ZELO_TEST_UNSET");
    std::string v;
    int set = -1;
    // A variable holding only blanks counts as unset: the call returns false and reports 0.
    EXPECT_FALSE(GETENVSTR("ZELO_TEST_BLANK", v, set));
    EXPECT_EQ(set, 0);
    EXPECT_TRUE(GETENVSTR("ZELO_TEST_SET", v, set));
    EXPECT_EQ(set, 1);
    EXPECT_EQ(v, "C:\\KAVUNI");
    EXPECT_FALSE(GETENVSTR("ZELO_TEST_UNSET", v, set));
    // The text found by the previous call must not survive a failed lookup.
    EXPECT_EQ(v, "");
}

TEST(SysServ, UserNameFallsBackToUser) {
    const char* saved = std::getenv("USERNAME");
    // The value is copied because the pointer from getenv may become invalid once the variable is
    // changed.
    const std::string keep = saved ? saved : "";
    ::unsetenv("USERNAME");
    ::setenv("USER", "surveyor", 1);
    std::string name;
    EXPECT_TRUE(GETUSER(name));
    EXPECT_EQ(name, "surveyor");
    ::setenv("USERNAME", "geo\tmeter", 1);  // control bytes never reach the outputs
    EXPECT_TRUE(GETUSER(name));
    EXPECT_EQ(name, "geo meter");
    if (saved) ::setenv("USERNAME", keep.c_str(), 1); else ::unsetenv("USERNAME");
}

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetTimers();
        // The callback fetches now_ at each reading, so at() takes effect without a new
        // installation. It points into the fixture, so TearDown has to remove it.
        setClock([this] { return now_; });
    }
    void TearDown() override {
        setClock({});
        resetTimers();
    }
    // The date stays the same even when a test passes midnight; the wrap has to come from the time
    // of day alone.
    void at(int h, int m, int s, int ms = 0) { now_ = {2026, 12, 27, h, m, s, ms}; }
    ClockReading now_{2026, 12, 27, 0, 0, 0, 0};
};

TEST_F(ClockTest, DateAndTime) {
    at(9, 5, 7, 456);
    const auto d = GETDATIM();
    // 456 ms become 45 hundredths: the value is cut, as rounding would give 46.
    EXPECT_EQ(d, (std::array<int, 8>{2026, 12, 27, 9, 5, 7, 45, 0}));
}

TEST_F(ClockTest, SecondsSinceTheFirstCallWrapAtMidnight) {
    float s1 = 0, s2 = 0;
    at(23, 59, 50);
    EXPECT_FLOAT_EQ(GETSECS(s1, s2), 0.0f);
    EXPECT_FLOAT_EQ(s1, -1.0f);
    EXPECT_FLOAT_EQ(s2, -1.0f);
    at(0, 0, 20);
    // 23:59:50 is second 86390 and 00:00:20 is second 20, so 20 - 86390 + 86400 = 30.
    EXPECT_FLOAT_EQ(GETSECS(s1, s2), 30.0f);
}

TEST_F(ClockTest, ElapsedTimeBetweenCalls) {
    at(23, 59, 50);
    EXPECT_FLOAT_EQ(GETELAPS(), 86399.0f);  // the first call only starts the count
    at(0, 0, 20);
    EXPECT_FLOAT_EQ(GETELAPS(), 30.0f);
    at(0, 0, 30);
    // Counted from the previous call; from the first call it would be 40.
    EXPECT_FLOAT_EQ(GETELAPS(), 10.0f);
}

TEST_F(ClockTest, UserTime) {
    at(14, 3, 9, 990);
    setCpuClock([] { return 2.5; });
    const UserTime u = GETUSRTIM();
    EXPECT_EQ(u.hms, (std::array<int, 3>{14, 3, 9}));
    EXPECT_EQ(u.dmy, (std::array<int, 3>{27, 12, 2026}));
    EXPECT_EQ(u.hundredths, 99);
    EXPECT_FLOAT_EQ(u.cpu, 2.5f);
    // Done here because TearDown installs a default only for the wall clock.
    setCpuClock({});
}

struct ExtCase {
    std::string name;
    std::string ext;
    std::string result;
    int length;
};

class AddExtTest : public ::testing::TestWithParam<ExtCase> {};

TEST_P(AddExtTest, AddsAnExtensionWhereNoneIs) {
    const ExtCase& c = GetParam();
    Text<512> name(c.name);
    EXPECT_EQ(ADDEXT(name, c.ext), c.length);
    EXPECT_EQ(name.trimmed(), c.result);
}

// A dot counts as an extension only behind the last backslash, colon or slash. A blank extension
// leaves the name alone, and an empty name counts as one blank, hence " .prn" with length 5.
INSTANTIATE_TEST_SUITE_P(
    Names, AddExtTest,
    ::testing::Values(ExtCase{"RUN", "prn", "RUN.prn", 7}, ExtCase{"RUN.DAT", "prn", "RUN.DAT", 7},
                      ExtCase{"C:\\my.dir\\RUN", "prn", "C:\\my.dir\\RUN.prn", 17},
                      ExtCase{"D:RUN", "res", "D:RUN.res", 9},
                      // On this system the slash separates directories too.
                      ExtCase{"my.dir/RUN", "prn", "my.dir/RUN.prn", 14},
                      ExtCase{"A.B/RUN.dat", "prn", "A.B/RUN.dat", 11},
                      ExtCase{"RUN", "   ", "RUN", 3}, ExtCase{"", "prn", " .prn", 5}));

TEST(SysServ, AddExtWithoutRoom) {
    Text<10> name("ABCDEFG");
    // 7 characters plus ".prn" need 11 places. With 10 the call returns -3 and leaves the name
    // unchanged; with 11 it just fits.
    EXPECT_EQ(ADDEXT(name, "prn"), -3);
    EXPECT_EQ(name.trimmed(), "ABCDEFG");
    Text<11> room("ABCDEFG");
    EXPECT_EQ(ADDEXT(room, "prn"), 11);
    EXPECT_EQ(room.view(), "ABCDEFG.prn");
}

TEST(SysServ, CommandsReportZeroWhateverTheyDo) {
    test::ScratchDir dir;
    // Starting from 5 shows that the call really writes both zeros.
    int s1 = 5, s2 = 5;
    RUNCMD("exit 3", s1, s2);
    EXPECT_EQ(s1, 0);
    EXPECT_EQ(s2, 0);
    const std::string marker = dir.file("made by the command");
    RUNCMD(std::vector<std::string>{"touch", marker}, s1, s2);  // no shell: the blank stays in the name
    EXPECT_TRUE(std::filesystem::exists(marker));
    RUNCMD(std::vector<std::string>{"/nonexistent/program"}, s1, s2);
    EXPECT_EQ(s1, 0);
}

TEST(SysServ, StopRunEndsWithStatusZero) {
    try {
        STOPRUN();
        FAIL() << "STOPRUN returned";
    } catch (const ProgramStop& s) {
        EXPECT_EQ(s.status, 0);
    }
}

}  // namespace
}  // namespace zelo
