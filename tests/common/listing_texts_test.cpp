/*
 * Checks how the texts of the printed listing are loaded, how the page header is written from them
 * and how numbers are put into 15-column fields. RDTEXTF finds a home directory, reads the file
 * for one language from its TEXT folder and fills the shared table of 235 lines, from which
 * NEWPAGE takes the first three as the header. The home comes from the field passed in, then the
 * command line, then KORVANT, then KAVUNI, and last the build tree. Table, run state, command home
 * and unit numbers are shared, so the fixture resets them to keep tests apart.
 */
#include "common/listing_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/run_state.h"
#include "common/run_state.h"
#include "options/option_test_support.h"

namespace zelo {
namespace {

using test::crlf;

constexpr const char* kVersion = "2026.1.0 - WINDOWS/LINUX";

class ListingTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        listingTexts().reset();
        runState().reset();
        commandHome().reset();
        std::filesystem::create_directories(dir_.path() / "TEXT");
    }
    void TearDown() override {
        listingTexts().reset();
        runState().reset();
        commandHome().reset();
        unitNumbers().reset();
    }
    std::string home() const { return dir_.path().string(); }
    void textFile(int language, const std::string& bytes) const {
        // The extension agrees with the year 2026 at the start of kVersion, which every load here
        // is given.
        test::spit(home() + "/TEXT/TEXT" + std::to_string(language) + ".26", bytes);
    }
    std::string line(int i) const { return listingTexts().line(i).trimmedStr(); }
    // A record: an 8-character key, column 9 (not read), the text.
    static std::string record(int i, const std::string& text) {
        // Text<8> pads the short key with blanks, so the text starts at column 10 whatever the
        // number of digits in i.
        return Text<8>("KEY" + std::to_string(i)).str() + "x" + text;
    }

    test::ScratchDir dir_;
    // Both variables are taken out of the environment for the whole test, so that a setting on the
    // machine cannot decide which home is found.
    test::EnvironmentVariable korvant_{"KORVANT", std::nullopt};
    test::EnvironmentVariable kavuni_{"KAVUNI", std::nullopt};
};

TEST_F(ListingTextTest, LoadsTheListingTextsOfTheHomeDirectory) {
    Text<512> field(test::homeDirectory());
    ASSERT_TRUE(RDTEXTF(field, 0, 14, kVersion));
    const ListingTextTable& t = listingTexts();
    // The page header: carriage control "1 " on line 1, the page-number
    // caption in front of columns 107-110 of line 2, a rule on line 3.
    EXPECT_EQ(t.line(1).sub(1, 2), "1 ");
    EXPECT_TRUE(Text<40>(t.line(1).sub(39, 78)).blank());
    EXPECT_TRUE(Text<16>(t.line(1).sub(95, 110)).blank());
    EXPECT_TRUE(Text<24>(t.line(2).sub(39, 62)).blank());
    EXPECT_TRUE(Text<27>(t.line(2).sub(73, 99)).blank());
    EXPECT_TRUE(Text<4>(t.line(2).sub(107, 110)).blank());
    EXPECT_FALSE(Text<6>(t.line(2).sub(100, 106)).blank());
    EXPECT_FALSE(t.line(3).blank());
    for (int i : {5, 6, 95, 113, 114, 222}) EXPECT_FALSE(t.line(i).blank()) << "line " << i;
    EXPECT_TRUE(Text<6>(t.line(95).sub(39, 44)).blank());
    EXPECT_TRUE(Text<63>(t.line(113).sub(18, 80)).blank());
    EXPECT_TRUE(Text<63>(t.line(114).sub(18, 80)).blank());
    for (auto [first, last] : {std::pair{1, 22}, {30, 51}, {60, 81}, {90, 111}})
        EXPECT_FALSE(Text<22>(t.line(222).sub(first, last)).blank()) << first;
    EXPECT_TRUE(t.line(4).blank());
    EXPECT_TRUE(t.line(235).blank());
}

TEST_F(ListingTextTest, EndMarkAndCapacity) {
    std::string bytes;
    for (int i = 1; i <= 10; ++i) bytes += record(i, "line " + std::to_string(i)) + "\r\n";
    bytes += "$TEXT$   x not kept\r\n" + record(11, "after the mark") + "\r\n";
    textFile(3, bytes);
    // Old text in every line shows that a load also blanks the lines it has no record for, here 11
    // to 235.
    for (int i = 1; i <= 235; ++i) listingTexts().line(i) = "old";
    Text<512> field(home());
    ASSERT_TRUE(RDTEXTF(field, 3, 14, kVersion));
    EXPECT_EQ(line(1), "line 1");
    EXPECT_EQ(line(10), "line 10");
    EXPECT_EQ(line(11), "");
    EXPECT_EQ(line(235), "");

    bytes.clear();
    // The file has 65 records more than the table has lines; the surplus is dropped and the load
    // still succeeds. These records end in a bare line feed, which is accepted too.
    for (int i = 1; i <= 300; ++i) bytes += record(i, "n" + std::to_string(i)) + "\n";
    textFile(4, bytes);
    ASSERT_TRUE(RDTEXTF(field, 4, 14, kVersion));
    EXPECT_EQ(line(235), "n235");

    textFile(5, crlf({record(1, std::string(140, 'w')), "short"}));
    ASSERT_TRUE(RDTEXTF(field, 5, 14, kVersion));
    EXPECT_EQ(line(1), std::string(133, 'w'));  // columns 10-142
    EXPECT_EQ(line(2), "");                     // a record of 5 characters
    EXPECT_EQ(line(3), "");
}

TEST_F(ListingTextTest, FailedLoadRaisesMessage1006) {
    struct Case {
        int language;
        std::string home;
    };
    // A good load comes first, so that there is a text the failing loads must leave alone.
    textFile(0, crlf({record(1, "kept")}));
    Text<512> field(home());
    ASSERT_TRUE(RDTEXTF(field, 0, 14, kVersion));
    const std::vector<Case> cases = {
        {10, home()},
        {-1, home()},
        {7, home()},                        // no such file
        {0, home() + std::string(250, 'd')},  // the path is too long
    };
    for (const Case& c : cases) {
        runState().messageCount = 0;
        // None of the cases uses 99, so the check below shows that the load stored the language
        // number.
        runState().currentCard = 99;
        Text<512> f(c.home);
        EXPECT_FALSE(RDTEXTF(f, c.language, 14, kVersion)) << c.language;
        EXPECT_EQ(runState().messageCount, 1) << c.language;
        EXPECT_EQ(runState().currentCard, c.language);
        EXPECT_EQ(line(1), "kept");  // a failed load before any read keeps the lines
    }
}

TEST_F(ListingTextTest, HomeDirectoryIsFoundOnceAndKept) {
    const std::filesystem::path other = dir_.path() / "other";
    std::filesystem::create_directories(other / "TEXT");
    // The texts name the file, not the variable in force: the file under home() says "from
    // KORVANT" and the one under other says "from KAVUNI".
    test::spit(other / "TEXT/TEXT0.26", crlf({record(1, "from KAVUNI")}));
    textFile(0, crlf({record(1, "from KORVANT")}));

    test::EnvironmentVariable kavuni("KAVUNI", other.string());
    {
        test::EnvironmentVariable korvant("KORVANT", home());
        Text<512> field;
        ASSERT_TRUE(RDTEXTF(field, 0, 14, kVersion));
        EXPECT_EQ(line(1), "from KORVANT");
        EXPECT_EQ(field.trimmed(), home());
        // The field now names the home: the environment is not read again.
        ::unsetenv("KORVANT");
        ASSERT_TRUE(RDTEXTF(field, 0, 14, kVersion));
        EXPECT_EQ(line(1), "from KORVANT");
    }
    // An empty field starts the search afresh; with KORVANT gone, KAVUNI is next.
    Text<512> field;
    ASSERT_TRUE(RDTEXTF(field, 0, 14, kVersion));
    EXPECT_EQ(line(1), "from KAVUNI");

    // The -e home comes before both variables.
    commandHome().home = home();
    commandHome().set = true;
    // A filled field would end the search before the command home is looked at. With both
    // variables set to other, the text of home() can only come through the command home.
    field.clear();
    test::EnvironmentVariable korvant("KORVANT", other.string());
    ASSERT_TRUE(RDTEXTF(field, 0, 14, kVersion));
    EXPECT_EQ(line(1), "from KORVANT");
}

TEST_F(ListingTextTest, WithoutHomeVariablesTheBuildTreeHomeServes) {
    Text<512> field;
    ASSERT_TRUE(RDTEXTF(field, 0, 14, kVersion));
    EXPECT_EQ(std::filesystem::weakly_canonical(field.trimmedStr()),
              std::filesystem::weakly_canonical(std::string(ZELO_BINARY_DIR) + "/share/zelo"));
    EXPECT_EQ(listingTexts().line(1).sub(1, 2), "1 ");
}

TEST_F(ListingTextTest, NewpageWritesTheHeaderWithThePageNumber) {
    ListingTextTable& t = listingTexts();
    t.line(1) = "1 first header line";
    t.line(2) = "  second";
    // Page stands in columns 101 to 104, so two blanks remain before the number in columns 107 to
    // 110.
    t.line(2).put(101, "Page");
    t.line(3) = "";
    t.line(4) = "not written";
    unitNumbers().reset();
    SETUNITS(true);
    const std::string listing = dir_.file("x.prn");
    ASSERT_EQ(units::open(16, {listing, units::OpenStatus::Unknown, units::Action::Write}), 0);
    NEWPAGE();
    // The number is raised before it is written: 9998 prints 9999. The next page, 10000, no longer
    // fits four columns and prints asterisks, while the counter keeps the true value.
    runState().pageNumber = 9998;
    NEWPAGE();
    NEWPAGE();
    units::close(16);
    const std::string second = std::string("  second") + std::string(92, ' ') + "Page  ";
    EXPECT_EQ(test::slurp(listing), crlf({"1 first header line", second + "   1", " ",
                                          "1 first header line", second + "9999", " ",
                                          "1 first header line", second + "****", " "}));
    EXPECT_EQ(runState().pageNumber, 10000);
}

struct Fmtf15Case {
    float value;
    int decimals;
    const char* expected;
};

// The fields of the F15.d edits are those that gfortran writes.
TEST(Fmtf15, FieldsAndLimits) {
    // Eight asterisks at the left mean that the value was refused as a whole. With 0 decimals the
    // last column, where the point would stand, is blank: 1234.25 gives 1234 and a blank, and
    // 1.0e14, too wide for the field, gives 14 asterisks and a blank. 5.0e-6f is stored slightly
    // below 5.0e-6, so five decimals round it down to zero.
    const std::vector<Fmtf15Case> cases = {
        {1234.5678f, 3, "       1234.568"},
        {1234.25f, 0, "          1234 "},
        {-1234.5f, 1, "        -1234.5"},
        {-0.5f, 2, "          -0.50"},
        {0.0f, 0, "             0 "},
        {5.0e-6f, 5, "        0.00000"},
        {12345678.0f, 6, "12345678.000000"},         // 7 + 6 = 13: fits
        {99999999.0f, 5, "100000000.00000"},          // counted as 8 digits before the point
        {-123456789.0f, 4, "-123456792.0000"},        // negative: one column less
        {-1234567890.0f, 4, "********       "},
        {123456789012.5f, 3, "********       "},
        {1.0f, 13, "********       "},
        {-1.0e13f, 0, "-9999999827968 "},            // 14 digits, negative: passes and fits
        {1.0e14f, 0, "************** "},             // 15 digits pass the test, not the field
    };
    for (const Fmtf15Case& c : cases) {
        Text<15> text("x");
        FMTF15(text, c.value, c.decimals);
        EXPECT_EQ(text.view(), c.expected) << c.value << " / " << c.decimals;
    }
    Text<15> text;
    FMTF15D0(text, 1234.25f);
    EXPECT_EQ(text.view(), "          1234 ");
    // NaN, infinity and a negative number of decimals are refused in the same way as numbers that
    // are too wide.
    FMTF15(text, std::numeric_limits<float>::quiet_NaN(), 2);
    EXPECT_EQ(text.view(), "********       ");
    FMTF15(text, std::numeric_limits<float>::infinity(), 2);
    EXPECT_EQ(text.view(), "********       ");
    FMTF15(text, 1.5f, -1);
    EXPECT_EQ(text.view(), "********       ");
}

}  // namespace
}  // namespace zelo
