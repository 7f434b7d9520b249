/*
 * Checks the steps that prepare a job: the date text, the listing texts with title, version and
 * date filled in, the XML and graphics headers, the header text copied into the listing, the
 * matrix reservation and the change of listing language between jobs. The first tests work on a
 * local text table and need no setup. The later ones go through units, run state and listing texts
 * shared by the whole process, so they set these first and reset unit numbers at the end. Files
 * are closed before they are read back and compared.
 */
#include "driver/job_steps.h"
#include "adjust/effect_lists.h"
#include "listing/graphics_file.h"

#include <gtest/gtest.h>

#include "geodesy/coordinate_systems.h"
#include "common/console.h"
#include "common/run_state.h"
#include "common/version.h"
#include "input/control_cards.h"
#include "input/control_parameters.h"
#include "runtime/units.h"
#include "test_support.h"

namespace zelo {
namespace {

JobTitle titleOf(std::string_view line1, std::string_view line2) {
    JobTitle t;
    t.setLine(1, line1);
    t.setLine(2, line2);
    return t;
}

TEST(JobSteps, DateOfTheListingHeader) {
    // Day and hour are filled with a blank, month and minute with a zero: 7, 3, 9 and 5 give " 7",
    // "03", " 9" and "05".
    EXPECT_EQ(jobDateText({2026, 3, 7, 9, 5, 0, 0, 0}), " 7.03.2026  9:05");
    EXPECT_EQ(jobDateText({2026, 12, 27, 15, 37, 0, 0, 0}), "27.12.2026 15:37");
}

TEST(JobSteps, ListingTextsOfAJob) {
    ListingTextTable t;
    t.line(1) = "1 PAGE HEADER";
    // 70 x and 63 y fill the 133 columns, so any column the call leaves alone can be recognised.
    t.line(2) = std::string(70, 'x') + std::string(63, 'y');
    t.line(10) = "1 another heading";
    t.line(11) = "10 not a page eject";
    Text<133> variants;
    variants.put(1, "Variant one text.....|");
    // Program version 4 takes its text from column 90; the next test shows version 5 taking it
    // from column 30.
    variants.put(90, "Variant four text....|");
    t.line(222) = variants;
    const JobTitle title = titleOf("NETWORK ZUERICH WEST 2026 EPOCH 3 AND MORE WORDS HERE", "SECOND LINE");
    fillJobListingTexts(t, title, "27.12.2026 15:37", 4, '\f');

    // line 1: the form feed and a blank in front of the old columns 2..132
    const std::string_view l1 = t.line(1).view();
    EXPECT_EQ(l1.substr(0, 13), "\f  PAGE HEADE");
    EXPECT_EQ(l1.substr(39, 40), Text<40>(title.line(1)).view());  // columns 39-78, moved by one
    EXPECT_EQ(l1.substr(95, 16), "27.12.2026 15:37");                // columns 95-110, moved by one
    const std::string_view l2 = t.line(2).view();
    // The version fills columns 39 to 62 and blanks follow up to 70. Columns 71 and 72 keep their
    // y, "OPT: " and the 22 characters of the variant take 73 to 99, and the rest stays y.
    EXPECT_EQ(l2.substr(38, 24), "2026.1.0 - WINDOWS/LINUX");
    EXPECT_EQ(l2.substr(62, 8), "        ");
    EXPECT_EQ(l2.substr(70, 2), "yy");
    EXPECT_EQ(l2.substr(72, 27), "OPT: Variant four text....|");
    EXPECT_EQ(l2.substr(99, 34), std::string(34, 'y'));
    EXPECT_EQ(t.line(95).sub(39, 44), "(CPU) ");
    EXPECT_EQ(t.line(10).sub(1, 4), "\f  a");
    EXPECT_EQ(t.line(11).sub(1, 3), "10 ");
}

TEST(JobSteps, OtherProgramVariantsAndPageEjects) {
    ListingTextTable t;
    t.line(1) = "1 X";
    t.line(2).put(73, "untouched");
    fillJobListingTexts(t, JobTitle{}, "d", 7, '1');
    // Version 7 has no variant text, so the columns from 73 on are not written at all.
    EXPECT_EQ(t.line(2).sub(73, 81), "untouched");
    EXPECT_EQ(t.line(1).sub(1, 3), "1 X");  // the eject character is "1": nothing moves
    Text<133> variants;
    variants.put(30, "second");
    t.line(222) = variants;
    fillJobListingTexts(t, JobTitle{}, "d", 5, '1');
    EXPECT_EQ(t.line(2).sub(73, 83), "OPT: second");
}

TEST(JobSteps, XmlHeaderTexts) {
    ListingTextTable t;
    t.line(1).put(95, "27.12.2026 15:37");
    t.line(2).put(73, "OPT: plain variant");
    ControlParameters cp;
    cp.ProgVersion = 4;
    cp.DeflectionMode = 1;
    cp.RobustConstPlan = 2.5f;
    cp.RobustConstHeight = 3.125f;
    cp.ReciprocalMode = 2;
    const auto texts = xmlHeadTexts(t, titleOf("T1", "T2"), cp, 12, 0);
    // 17 characters from column 95. A date moved right by one for a form feed, in columns 96 to
    // 111, would still lie inside them.
    EXPECT_EQ(texts[2], "27.12.2026 15:37 ");
    EXPECT_EQ(texts[3], "2026.1.0 - WINDOWS/LINUX");
    EXPECT_EQ(texts[4], " 4");
    // The text starts right behind "OPT:", so the blank after the colon stays in front.
    EXPECT_EQ(texts[5], " plain variant         ");
    EXPECT_EQ(texts[6], " 1");
    EXPECT_EQ(texts[7], "   2.50");
    // 3.125 lies exactly between two values with two decimals and goes to the even one, 3.12, not
    // 3.13.
    EXPECT_EQ(texts[8], "   3.12");
    EXPECT_EQ(texts[9], "    12");
    EXPECT_EQ(texts[10], "     0");
    EXPECT_EQ(texts[11], " 2");
}

TEST(JobSteps, GraphicsHeaderLines) {
    test::ScratchDir dir;
    ASSERT_EQ(units::open(12, {dir.file("g.ipl"), units::OpenStatus::Unknown, units::Action::Write}), 0);
    ListingTextTable t;
    // Only 17 characters of this text are used: 12 up to the blank and 5 of the nines. The date
    // adds 16 and the blanks 47, which makes a line of 80.
    t.line(113) = "PLAN DATUM: 999999999999999999999999999999";
    t.line(114) = "ALTI";
    ControlParameters cp;
    cp.PlotScale = 1000.0f;
    cp.PlotSizeFactor = 1.5f;
    cp.PlotAngle = 12.25f;
    cp.PlotParam1 = 3.0f;
    cp.PlotParam2 = 0.5f;
    cp.PlotParam3 = 0.25f;
    cp.PlotParam4 = 4.0f;
    cp.ReliabilityMode = 1;
    cp.ReliabilityValue = 0.125f;
    const JobTitle title = titleOf("W1      W2      W3      W4      W5      W6", "W11     W12     W13     W14     W15");
    writeGraphicsHeader(12, GraphicsPart::Planimetric, title, t, "27.12.2026 15:37", cp, false);
    writeGraphicsHeader(12, GraphicsPart::Altimetric, title, t, "27.12.2026 15:37", cp, true);
    writeGraphicsEnd(12);
    units::close(12);
    // The first title line gives 40 characters and the second 32, in fields of eight, so W6 and
    // W15 are lost.
    const std::string titleLines = "W1      W2      W3      W4      W5      \r\nW11     W12     W13     W14     \r\n";
    const std::string numbers =
        "   1000.00      1.50               12.25\r\n"
        "        1.        1.        1.        1.\r\n";
    // The two headers differ in the text in front of the date and in one line of numbers. There
    // the altimetric one has zeros in place of 0.5, 0.25 and 0.125, and a 2 in place of the 1.
    const std::string expected =
        titleLines + "PLAN DATUM: 9999927.12.2026 15:37" + std::string(47, ' ') + "\r\n" + numbers +
        "    0.5000    0.2500        1.    3.0000         1    0.1250\r\n"
        "        2.        5.        2.      4.00\r\n" +
        titleLines + "ALTI             27.12.2026 15:37" + std::string(47, ' ') + "\r\n" + numbers +
        "    0.0000    0.0000        1.    3.0000         2    0.0000\r\n"
        "        2.        5.        2.      4.00\r\n" +
        std::string(56, ' ') + "ENDE\r\n";
    EXPECT_EQ(test::slurp(dir.file("g.ipl")), expected);
}

TEST(JobSteps, HeaderTextCopiesAtMost62Lines) {
    test::ScratchDir dir;
    std::filesystem::create_directories(dir.path() / "TEXT");
    std::string text;
    for (int i = 1; i <= 70; ++i) text += (i == 3 ? std::string() : "LINE " + std::to_string(i) + "   ") + "\r\n";
    test::spit(dir.path() / "TEXT" / "HEADER.23", text);
    const std::string path = headerTextPath(dir.path().string(), '/', "26");
    // Version 26 is asked for, but only HEADER.23 exists, and the search settles on that.
    EXPECT_EQ(path, dir.path().string() + "/TEXT/HEADER.23");
    unitNumbers().reset();
    SETUNITS(true);
    // The listing unit has to be open already: copyHeaderText writes to it and opens only the text
    // itself.
    ASSERT_EQ(units::open(16, {dir.file("a.prn"), units::OpenStatus::Unknown, units::Action::Write}), 0);
    ASSERT_TRUE(copyHeaderText(path));
    units::close(16);
    std::string expected;
    for (int i = 1; i <= 62; ++i) expected += (i == 3 ? std::string(" ") : "LINE " + std::to_string(i)) + "\r\n";
    EXPECT_EQ(test::slurp(dir.file("a.prn")), expected);
    // The unit used for reading the text must be free again after the copy.
    EXPECT_FALSE(units::isOpen(20));
    unitNumbers().reset();
}

TEST(JobSteps, MissingHeaderTextIsReported) {
    test::ScratchDir dir;
    unitNumbers().reset();
    SETUNITS(true);
    const std::string path = headerTextPath(dir.path().string(), '/', "26");
    // With no header text at all the search still returns a name, HEADER.11, so that the failing
    // open can report it.
    EXPECT_EQ(path, dir.path().string() + "/TEXT/HEADER.11");
    test::ScreenCapture screen;
    EXPECT_FALSE(copyHeaderText(path));
    EXPECT_NE(screen.text().find(" IOSTAT=     2"), std::string::npos);
    unitNumbers().reset();
}

}  // namespace
}  // namespace zelo

namespace zelo {
namespace {

TEST(JobMatrix, ReservesTheBorderedPackedSizeOrRefusesTooManyUnknowns) {
    test::ScratchDir dir;
    capacityLimits().set();
    runState().reset();
    unitNumbers().reset();
    // With false the messages go to the log on unit 30, which is read back below, and not to the
    // screen.
    SETUNITS(false);
    ASSERT_EQ(units::open(30, {dir.file("run.log"), units::OpenStatus::Unknown, units::Action::Write}), 0);
    long long size = 0;
    int start = 0;
    EXPECT_EQ(reserveJobMatrix(10, size, start), MatrixReservation::Reserved);
    // Ten unknowns and one border row make order 11, and the packed triangle needs 11 * 12 / 2 =
    // 66 places.
    EXPECT_EQ(size, 66);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(runState().messageCount, 0);
    // Cleared so that the check below shows that a refusal reserves nothing.
    size = 0;
    EXPECT_EQ(reserveJobMatrix(24001, size, start), MatrixReservation::TooManyUnknowns);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(runState().messageCount, 1);
    EXPECT_EQ(runState().currentCard, 0);
    // Closed before reading, so that the records written are in the file.
    units::close(30);
    const std::string log = test::slurp(dir.file("run.log"));
    EXPECT_NE(log.find("   &**** 1041  ***** "), std::string::npos) << log;
    EXPECT_NE(log.find("\r\n  ****"), std::string::npos) << log;  // 24001 does not fit four columns
    unitNumbers().reset();
}

}  // namespace
}  // namespace zelo

namespace zelo {
namespace {

// A listing-text file whose line i reads "<tag>-<i>".
std::string listingTextFile(const std::string& tag) {
    // Each key is filled to eight characters and followed by one blank, so the text starts in
    // column 10. The tag tells from which language file a line was loaded.
    std::string s;
    for (int i = 1; i <= 235; ++i) {
        std::string key = "TXT-" + std::to_string(i);
        key.resize(8, ' ');
        s += key + " " + tag + "-" + std::to_string(i) + "\r\n";
    }
    return s;
}

// Every job starts from the texts as loaded: one job's heading exchange
// does not carry into the next, and a reload of another listing language
// keeps the exchange of the job in hand.
TEST(JobListingTexts, HeadingExchangeStaysWithItsJob) {
    test::ScratchDir dir;
    std::filesystem::create_directories(dir.path() / "TEXT");
    test::spit(dir.path() / "TEXT" / "TEXT0.26", listingTextFile("ZERO"));
    test::spit(dir.path() / "TEXT" / "TEXT1.26", listingTextFile("ONE"));
    capacityLimits().set();
    runState().reset();
    unitNumbers().reset();
    SETUNITS(true);
    Text<512> home(dir.path().string());
    ASSERT_TRUE(RDTEXTF(home, 0, 14, VersionText));
    // Takes the copy that every later restore returns to. It has to be made before any heading is
    // exchanged, or the exchange would carry into the next job.
    rememberLoadedListingTexts();
    // Holds the language now in the table, 0; the load calls compare the wanted one with it and
    // update it.
    int loaded = 0;
    const Text<10> french("F2");
    const Text<10> swiss("CH");
    auto line7 = [] { return listingTexts().line(7).trimmedStr(); };
    // What the control cards do after looking the job's code up.
    auto exchangeHeadingsOf = [](const Text<10>& code) {
        if (hasVariantHeadings(code)) exchangeHeadings(listingTexts());
    };

    // job 1 in a French system: line 7 takes its variant, line 196
    restoreLoadedListingTexts();
    exchangeHeadingsOf(french);
    EXPECT_EQ(line7(), "ZERO-196");
    ASSERT_TRUE(loadJobListingTexts(std::span<char>(home.data(), home.size()), 0, loaded, french));
    EXPECT_EQ(line7(), "ZERO-196");  // the same language: nothing reloaded
    // job 2 in CH
    restoreLoadedListingTexts();
    exchangeHeadingsOf(swiss);
    EXPECT_EQ(line7(), "ZERO-7");
    // The flag has to go back with the texts; left set, it would make the next reload exchange
    // headings for a job that has none.
    EXPECT_FALSE(listingTexts().headingsExchanged);
    // job 3: French and listing language 1
    restoreLoadedListingTexts();
    exchangeHeadingsOf(french);
    // The reload overwrites the whole table, so the exchange made just before is lost and has to
    // be repeated on the new texts. That is why the call needs the job's code.
    ASSERT_TRUE(loadJobListingTexts(std::span<char>(home.data(), home.size()), 1, loaded, french));
    // Not 1: with -1 no language matches, so the next job loads its file again even if it wants
    // language 1.
    EXPECT_EQ(loaded, -1);
    EXPECT_EQ(line7(), "ONE-196");
    EXPECT_EQ(listingTexts().line(196).trimmedStr(), "ONE-196");
    // job 4: CH, language 1 again: loaded anew, without the exchange
    restoreLoadedListingTexts();
    // The restore gives texts of language 1, so the reload in job 3 also renewed the remembered
    // copy, and did so before the headings were exchanged.
    EXPECT_EQ(line7(), "ONE-7");
    ASSERT_TRUE(loadJobListingTexts(std::span<char>(home.data(), home.size()), 1, loaded, swiss));
    EXPECT_EQ(line7(), "ONE-7");
    EXPECT_FALSE(listingTexts().headingsExchanged);
    // a language without its file ends the run
    EXPECT_FALSE(loadJobListingTexts(std::span<char>(home.data(), home.size()), 2, loaded, swiss));
    listingTexts().reset();
    unitNumbers().reset();
}

}  // namespace
}  // namespace zelo
