/*
 * Builds small run files out of fixed-column cards, reads them job by job and compares what the
 * reader leaves behind: control parameters, accuracy tables, GPS groups, titles, points, job
 * status and message numbers. A test writes its run file first, then calls readJob(), and looks at
 * the shared state after that, because many values are filled in or corrected at the end of a job
 * and not by the card itself. Rules that concern one field or one card are rows of parameterized
 * tables; interactions between cards, files and jobs have tests of their own. Values set before
 * readJob() serve as markers that show whether the reader touched them.
 */
#include "input/control_cards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/input_fixture.h"

namespace zelo::test {
namespace {

using CP = ControlParameters;

// ---- one field of one card: reals ----

struct RealCase {
    const char* name;
    // The control cards of the job, in file order. job() puts two title cards before them and a
    // card 30 after them, so a row lists just what it is about.
    std::vector<std::string> cards;
    // A pointer to member lets one test body check whichever parameter the row names.
    float CP::*field;
    // For cards that are ignored or unreadable this is the built-in default, such as 7.0 for the
    // direction sigma, 30.0 for KoordSigmaPos or 3.5 for the w-limit. The input is chosen to
    // differ from it, so that a wrongly accepted value shows.
    float expected;
    std::vector<int> messages;
};

class CardRealTest : public InputReaderTest, public ::testing::WithParamInterface<RealCase> {};

TEST_P(CardRealTest, SetsTheField) {
    const RealCase& c = GetParam();
    runFile(job(c.cards));
    readJob();
    // Compared with a tolerance of a few units in the last place, since values with implied
    // decimals are scaled, as 125 to 0.0125.
    EXPECT_FLOAT_EQ(controlParameters().*c.field, c.expected);
    expectMessages(c.messages);
}

// A real field without a point has four implied decimals and its blanks count as zeros. In columns
// 11 to 21, "30" at the right end gives 30 / 10000 = 0.0030, but at the left end it reads
// 30000000000 / 10000 = 3000000. Some values follow others: the coordinate height sigma takes the
// position sigma, the GPS height sigma twice the position sigma (3.0 gives 6.0), unless the card
// has its own. A significance of 0 or 60 falls back to 5, while 50 is still accepted. A plot angle
// of 50 is stored as 50 - 400 = -350, and -50 as 50.
const RealCase kRealCases[] = {
    {"ImpliedDecimalsRightAligned", {card("07MF RI+AZ", {right(21, "30")})}, &CP::SigmaDirectionDefault, 0.0030f, {}},
    {"BlanksAsZerosLeftAligned", {card("07MF RI+AZ", {{11, "30"}})}, &CP::SigmaDirectionDefault, 3000000.0f, {}},
    {"PointGivenAnywhere", {card("07MF RI+AZ", {{14, "7.5"}})}, &CP::SigmaDirectionDefault, 7.5f, {}},
    {"UnreadableKeepsDefault", {card("07MF RI+AZ", {{11, "ABC"}})}, &CP::SigmaDirectionDefault, 7.0f, {}},
    {"BlankKeepsDefault", {card("07MF RI+AZ", {{23, "1.5"}})}, &CP::SigmaDirectionDefault, 7.0f, {}},
    {"AzimuthDefault", {card("07MF RI+AZ", {{23, "1.5"}})}, &CP::SigmaAzimuthDefault, 1.5f, {}},
    {"DistA", {card("08DIST.RED", {{11, "3.0"}})}, &CP::DistADefault, 3.0f, {}},
    {"DistB", {card("08DIST.RED", {{35, "6.0"}})}, &CP::DistBDefault, 6.0f, {}},
    {"DistC", {card("08DIST.RED", {{58, "1.25"}})}, &CP::DistCDefault, 1.25f, {}},
    {"DistCImplied", {card("08DIST.RED", {right(63, "125")})}, &CP::DistCDefault, 0.0125f, {}},
    {"HeightDist1", {card("09MF H.DIS", {{11, "12.0"}})}, &CP::SigmaHeightDist1, 12.0f, {}},
    {"HeightDist2", {card("09MF H.DIS", {{23, "20.0"}})}, &CP::SigmaHeightDist2, 20.0f, {}},
    {"HeightAngle", {card("10MF HW", {{11, "8.0"}})}, &CP::SigmaHeightAngle, 8.0f, {}},
    {"InstrHeight", {card("11MF IH-SH", {{11, "2.0"}})}, &CP::SigmaInstrHeight, 2.0f, {}},
    {"SignalHeight", {card("11MF IH-SH", {{23, "4.0"}})}, &CP::SigmaSignalHeight, 4.0f, {}},
    {"Refraction", {card("12REFRAKT.", {{11, "0.11"}})}, &CP::RefractionCoeff, 0.11f, {}},
    {"RefractionSigma", {card("12REFRAKT.", {{23, "0.03"}})}, &CP::SigmaRefraction, 0.03f, {}},
    {"ReciprocalFactor", {card("13", {{11, "2.0"}})}, &CP::ReciprocalFactor, 2.0f, {}},
    {"ReciprocalLimit", {card("13", {{23, "15.0"}})}, &CP::ReciprocalLimit, 15.0f, {}},
    {"KoordSigmaPos", {card("01KOORD", {{23, "10.0"}})}, &CP::KoordSigmaPos, 10.0f, {}},
    {"KoordHeightFollowsPos", {card("01KOORD", {{23, "10.0"}})}, &CP::KoordSigmaHeight, 10.0f, {}},
    {"KoordHeightOwn", {card("01KOORD", {{23, "10.0"}, {35, "12.0"}})}, &CP::KoordSigmaHeight, 12.0f, {}},
    {"GpsPos", {card("01KOORD", {{58, "3.0"}})}, &CP::GpsSigmaPos, 3.0f, {}},
    {"GpsHeightTwicePos", {card("01KOORD", {{58, "3.0"}})}, &CP::GpsSigmaHeight, 6.0f, {}},
    {"GpsHeightOwn", {card("01KOORD", {{58, "3.0"}, {64, "4.0"}})}, &CP::GpsSigmaHeight, 4.0f, {}},
    {"KoordKeyExact", {card("01KOORDX", {{23, "10.0"}})}, &CP::KoordSigmaPos, 30.0f, {}},
    {"Centering", {card("01RUNDUNG", {{23, "5.0"}})}, &CP::CenteringDefault, 5.0f, {}},
    {"RobustPlan", {card("17ROBUST", {{11, "3.0"}})}, &CP::RobustConstPlan, 3.0f, {}},
    {"RobustHeight", {card("17ROBUSTE", {{23, "1.5"}})}, &CP::RobustConstHeight, 1.5f, {}},
    {"ReliabilityBoundPlan", {card("18I.ZUVERL", {{11, "30.0"}})}, &CP::ReliabilityBoundPlan, 30.0f, {}},
    {"WLimitPlan", {card("18I.ZUVERL", {{23, "4.0"}})}, &CP::WLimitPlan, 4.0f, {}},
    {"SignificancePlan", {card("18I.ZUVERL", {{35, "1.0"}})}, &CP::SignificancePlan, 1.0f, {}},
    {"SignificanceOutOfRange", {card("18I.ZUVERL", {{35, "60.0"}})}, &CP::SignificancePlan, 5.0f, {}},
    {"SignificanceZero", {card("18I.ZUVERL", {{35, "0.0"}})}, &CP::SignificancePlan, 5.0f, {}},
    {"SignificanceFifty", {card("18I.ZUVERL", {{35, "50.0"}})}, &CP::SignificancePlan, 50.0f, {}},
    {"ReliabilityBoundHeight", {card("18I.ZUVERL", {{58, "20.0"}})}, &CP::ReliabilityBoundHeight, 20.0f, {}},
    {"WLimitHeight", {card("18I.ZUVERL", {{64, "3.0"}})}, &CP::WLimitHeight, 3.0f, {}},
    {"SignificanceHeight", {card("18I.ZUVERL", {{71, "2.5"}})}, &CP::SignificanceHeight, 2.5f, {}},
    {"KiCardIgnored", {card("18KI", {{23, "4.0"}})}, &CP::WLimitPlan, 3.5f, {}},
    {"ReliabilityValue", {card("18FIAB", {{23, "2.5"}})}, &CP::ReliabilityValue, 2.5f, {}},
    {"PlotScale", {card("14PLOT", {right(17, "1"), {23, "1000.0"}})}, &CP::PlotScale, 1000.0f, {}},
    {"PlotAnglePositive", {card("14PLOT", {right(17, "1"), {35, "50.0"}})}, &CP::PlotAngle, -350.0f, {}},
    {"PlotAngleNegative", {card("14PLOT", {right(17, "1"), {35, "-50.0"}})}, &CP::PlotAngle, 50.0f, {}},
    {"PlotParam1", {card("14PLOT", {{58, "1.0"}})}, &CP::PlotParam1, 1.0f, {}},
    {"PlotParam2", {card("14PLOT", {{64, "2.0"}})}, &CP::PlotParam2, 2.0f, {}},
    {"PlotParam3", {card("14PLOT", {{71, "3.0"}})}, &CP::PlotParam3, 3.0f, {}},
    {"PlotParam4Tenth", {card("14PLOT", {{76, "40.0"}})}, &CP::PlotParam4, 4.0f, {}},
    {"PlotSizeFactor", {card("14PLOT", {right(17, "1"), {23, "1000.0"}})}, &CP::PlotSizeFactor, 100.0f, {}},
    {"PlotSizeFactorFiftyThousand", {card("14PLOT", {{23, "50000.0"}})}, &CP::PlotSizeFactor, 4.0f, {}},
    {"PlotSizeFactorLarge", {card("14PLOT", {{23, "100000.0"}})}, &CP::PlotSizeFactor, 10.0f, {}},
    {"PlotSizeFactorVeryLarge", {card("14PLOT", {{23, "1000000.0"}})}, &CP::PlotSizeFactor, 10.0f, {}},
    {"PlotStopsAtUnreadable", {card("14PLOT", {right(17, "1"), {23, "XX"}, {58, "1.0"}})}, &CP::PlotParam1, 0.0f, {}},
};

// The row names become part of the test names, so they must be unique within the table and consist
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cards, CardRealTest, ::testing::ValuesIn(kRealCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- one field of one card: integers ----

struct IntCase {
    const char* name;
    std::vector<std::string> cards;
    int CP::*field;
    // A parameter can tell an absent card from a blank one: MatrixDumpSwitch is -1 when card 15 is
    // missing and 0 when the card is there with an empty field.
    int expected;
    // A correction need not be reported: rounding 6 becomes 4 without a message, whereas 2 and 3
    // are kept and -1 becomes 0, all three with message 1010.
    std::vector<int> messages;
};

class CardIntTest : public InputReaderTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(CardIntTest, SetsTheField) {
    const IntCase& c = GetParam();
    runFile(job(c.cards));
    readJob();
    EXPECT_EQ(controlParameters().*c.field, c.expected);
    expectMessages(c.messages);
}

// Must stand before the table below: objects at namespace scope are initialised in the order of
// their definition within a file, and the rows copy this string.
const std::string kProgVersion1 = card("17PROGVERS", {right(17, "1")});

// Integer fields also read blanks as zeros, so "5" in column 11 of a field ending at 17 gives
// 5000000; KooListNumber1 is an exception and ignores them. Stop limits are stored in tenths,
// rounded half away from zero: 2.25 gives 22.5 and then 23, and 0.04, which would round to 0,
// becomes 20. Heights take the plan value unless their own card follows. The two class numbers
// count only as a pair: if either is missing, both are 0 and 1029 is reported. ReliabilityMode is
// clamped to 0 to 2, so 5 gives 2 and -3 gives 0.
const IntCase kIntCases[] = {
    {"FiveInColumn11", {card("02LAGEITER", {{11, "5"}})}, &CP::IterLimitPlan, 5000000, {}},
    {"FiveInColumn17", {card("02LAGEITER", {right(17, "5")})}, &CP::IterLimitPlan, 5, {}},
    {"HeightFollowsPlan", {card("02LAGEITER", {right(17, "5")})}, &CP::IterLimitHeight, 5, {}},
    {"HeightOwn", {card("02LAGEITER", {right(17, "5")}), card("03HOEHEITE", {right(17, "3")})},
     &CP::IterLimitHeight, 3, {}},
    {"StopPlanTwenty", {card("04LAGE ABB", {{15, "20.0"}}), kProgVersion1}, &CP::StopLimitPlan, 200, {}},
    {"StopPlanHalfAwayFromZero", {card("04LAGE ABB", {{11, "2.25"}}), kProgVersion1}, &CP::StopLimitPlan, 23, {}},
    {"StopPlanTooSmall", {card("04LAGE ABB", {{11, "0.04"}}), kProgVersion1}, &CP::StopLimitPlan, 20, {}},
    {"StopPlanBlank", {card("04LAGE ABB")}, &CP::StopLimitPlan, 200, {}},
    {"StopHeightFollowsPlan", {card("04LAGE ABB", {{11, "2.0"}})}, &CP::StopLimitHeight, 20, {}},
    {"StopHeightOwn", {card("04LAGE ABB", {{11, "2.0"}}), card("05HOEHEABB", {{11, "1.0"}})},
     &CP::StopLimitHeight, 10, {}},
    {"DistReductionMode", {card("08DIST.RED", {right(29, "1")})}, &CP::DistReductionMode, 1, {}},
    {"ReciprocalMode", {card("13", {right(41, "1")})}, &CP::ReciprocalMode, 1, {}},
    {"ResultFileSwitch", {card("14KOO.VERZ", {right(17, "1")})}, &CP::ResultFileSwitch, 1, {}},
    {"KooListMode", {card("14KOO.VERZ", {right(29, "3")})}, &CP::KooListMode, 3, {}},
    {"KooListOption", {card("14KOO.VERZ", {right(41, "2")})}, &CP::KooListOption, 2, {}},
    {"KooListNumber1BlanksIgnored", {card("14KOO.VERZ", {{58, "3"}})}, &CP::KooListNumber1, 3, {}},
    {"KooListNumber2", {card("14KOO.VERZ", {right(65, "7")})}, &CP::KooListNumber2, 7, {}},
    {"GraphicsSwitch", {card("14PLOT", {right(17, "3")})}, &CP::GraphicsSwitch, 3, {}},
    {"GraphicsSwitchOffAfterUnreadable", {card("14PLOT", {right(17, "3"), {76, "X"}})}, &CP::GraphicsSwitch, 0, {}},
    {"MatrixOptionBlankReadsZero", {card("15MATRIZEN")}, &CP::MatrixOption, 0, {}},
    {"MatrixDumpBlankReadsZero", {card("15MATRIZEN")}, &CP::MatrixDumpSwitch, 0, {}},
    {"MatrixDump", {card("15MATRIZEN", {right(29, "1")})}, &CP::MatrixDumpSwitch, 1, {}},
    {"MatrixWithoutCard", {}, &CP::MatrixDumpSwitch, -1, {}},
    {"PreAnalysisBlankReadsZero", {card("16PRAEANA.")}, &CP::PreAnalysisSwitch, 0, {}},
    {"PreAnalysis", {card("16PRAEANA.", {right(17, "2")})}, &CP::PreAnalysisSwitch, 2, {}},
    {"ProgVersion", {card("17PROGVERS", {right(17, "2")})}, &CP::ProgVersion, 2, {}},
    {"DeflectionMode", {card("17PROGVERS", {right(29, "1")})}, &CP::DeflectionMode, 1, {}},
    {"DeflectionModeSetsKooListMode", {card("17PROGVERS", {right(29, "1")})}, &CP::KooListMode, 2, {}},
    {"ListingLanguage", {card("17PROGVERS", {right(41, "3")})}, &CP::ListingLanguage, 3, {}},
    {"ReliabilityModeAbove", {card("18FIAB", {right(17, "5")})}, &CP::ReliabilityMode, 2, {}},
    {"ReliabilityModeBelow", {card("18FIAB", {right(17, "-3")})}, &CP::ReliabilityMode, 0, {}},
    {"ReliabilityMode", {card("18FIAB", {right(17, "1")})}, &CP::ReliabilityMode, 1, {}},
    {"ClassUnits", {card("01KAT", {right(17, "2"), right(29, "3")})}, &CP::DefaultClassUnits, 2, {}},
    {"ClassTens", {card("01KAT", {right(17, "2"), right(29, "3")})}, &CP::DefaultClassTens, 3, {}},
    {"ClassOneZero", {card("01KAT", {right(17, "2")})}, &CP::DefaultClassUnits, 0, {1029}},
    {"ClassOtherZero", {card("01KAT", {right(29, "3")})}, &CP::DefaultClassTens, 0, {1029}},
    {"KoordSwitch", {card("01KOORD", {right(17, "3")})}, &CP::KoordSwitch, 3, {}},
    {"RoundingAbove", {card("01RUNDUNG", {right(17, "6")})}, &CP::RoundingDigits, 4, {}},
    {"RoundingFour", {card("01RUNDUNG", {right(17, "4")})}, &CP::RoundingDigits, 4, {}},
    {"RoundingTwo", {card("01RUNDUNG", {right(17, "2")})}, &CP::RoundingDigits, 2, {1010}},
    {"RoundingNegative", {card("01RUNDUNG", {right(17, "-1")})}, &CP::RoundingDigits, 0, {1010}},
    {"Card19IsCard01", {card("19RUNDUNG", {right(17, "3")})}, &CP::RoundingDigits, 3, {1010}},
};

INSTANTIATE_TEST_SUITE_P(Cards, CardIntTest, ::testing::ValuesIn(kIntCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the order rule ----

struct OrderCase {
    const char* name;
    // Lines as they stand in the run file, which allows blank lines, comments and title cards here
    // besides cards built with card().
    std::vector<std::string> cards;
    std::vector<int> messages;
};

class CardOrderTest : public InputReaderTest, public ::testing::WithParamInterface<OrderCase> {};

// Checks messages alone. A card out of order must give 111 once, and a permitted repetition must
// give nothing.
TEST_P(CardOrderTest, Messages) {
    runFile(job(GetParam().cards));
    readJob();
    expectMessages(GetParam().messages);
}

// Whether a number may come again depends on the card. Cards 01, 06, 14 and 17 may be repeated,
// while 02 moves the order past itself, so a second 02 gives 111. Card 16 is still accepted after
// 17, but 06 is not after 07. Cards 17PROGVERS and 18FIAB normally leave room for another card of
// their number; with an unreadable field they move on, and the next one gives 111. A blank line or
// a title card among the control cards also counts as out of order, a comment line does not.
const OrderCase kOrderCases[] = {
    {"SixSixSeven", {card("06RI", {right(17, "1")}), card("06RI", {right(17, "2")}), card("07MF RI+AZ")}, {}},
    {"SevenSix", {card("07MF RI+AZ"), card("06RI", {right(17, "1")})}, {111}},
    {"FiveSixFive", {card("05HOEHEABB"), card("06RI", {right(17, "1")}), card("05HOEHEABB")}, {111}},
    {"ThreeCards01", {card("01KOORD"), card("01KAT"), card("01RUNDUNG", {right(17, "4")})}, {}},
    {"ThreeCards17", {card("17ELLIPSOI"), card("17ROBUST"), card("17PROGVERS")}, {}},
    {"FifteenSeventeenSixteen", {card("15MATRIZEN"), card("17PROGVERS"), card("16PRAEANA.")}, {}},
    {"TwoTwice", {card("02LAGEITER"), card("02LAGEITER")}, {111}},
    {"FourteenTwice", {card("14PLOT"), card("14KOO.VERZ")}, {}},
    {"OneAfterTwo", {card("02LAGEITER"), card("01KOORD")}, {111}},
    {"BlankLineAfterTitles", {""}, {111}},
    {"TitleCardAmongCards", {card("02LAGEITER"), "00ANOTHER TITLE"}, {111}},
    {"CommentAfterTitles", {"; a comment"}, {}},
    {"NumberNotANumber", {card("X2LAGEITER")}, {999}},
    {"NegativeNumber", {card("-1")}, {111}},
    {"FiabUnreadableAdvances", {card("18FIAB", {{11, "X"}}), card("18FIAB")}, {111}},
    {"FiabReadableDoesNotAdvance", {card("18FIAB", {right(17, "1")}), card("18FIAB")}, {}},
    {"LinesPerPageUnreadableAdvances", {card("17PROGVERS", {{58, "XX"}}), card("17PROGVERS")}, {111}},
};

INSTANTIATE_TEST_SUITE_P(Cards, CardOrderTest, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- header lines ----

TEST_F(InputReaderTest, TwoTitleCards) {
    runFile(job({}));
    readJob();
    // Title lines are 80 characters wide, so the expected text is padded through Text<80> before
    // the comparison.
    EXPECT_EQ(title.line(1), Text<80>("FIRST TITLE LINE").str());
    EXPECT_EQ(title.line(2), Text<80>("SECOND TITLE LINE").str());
    // The words are 8-character slices of the title counted from 1: "FIRST TITLE LINE" splits into
    // "FIRST TI" and "TLE LINE" without regard to word boundaries.
    EXPECT_EQ(title.words[1], "FIRST TI");
    EXPECT_EQ(title.words[2], "TLE LINE");
    // Card 30 ends the job and stays the card in hand.
    EXPECT_EQ(currentCard().number(), 30);
    expectMessages({});
    EXPECT_EQ(jobStatus, 3);
    // The form is 8 for a run file without an IF line and 12 with one, as the IF and OF tests
    // below show.
    EXPECT_EQ(runFileForm().value, 8);
}

TEST_F(InputReaderTest, TitleWordsTakeColumns3To80) {
    std::string t = "00";
    // Fills columns 3 to 80 with changing letters, so that a shift by one column would show. What
    // follows column 80 must be dropped.
    for (int c = 3; c <= 80; ++c) t += static_cast<char>('A' + (c % 26));
    t += "IGNORED";
    runFile(lines({t, "00", "30"}));
    readJob();
    // Columns 3 to 80 are 78 characters, so the 80-character line ends in two blanks.
    EXPECT_EQ(title.line(1), t.substr(2, 78) + "  ");
    // Word 10 covers title characters 73 to 80, which start at offset 74 of the card. Only six of
    // them exist; the other two are blank.
    EXPECT_EQ(title.words[10].view(), t.substr(74, 6) + "  ");
    // Word 11 is where the second title begins, and that card has no text.
    EXPECT_TRUE(title.words[11].blank());
}

TEST_F(InputReaderTest, JobWithoutTitleCards) {
    // The first line is already a control card. It must be reported with 112 and still be
    // processed as a card, or the iteration limit of 4 would be lost.
    runFile(lines({card("02LAGEITER", {right(17, "4")}), "30"}));
    readJob();
    expectMessages({112});
    EXPECT_TRUE(Text<80>(title.line(1)).blank());
    EXPECT_TRUE(Text<80>(title.line(2)).blank());
    EXPECT_EQ(controlParameters().IterLimitPlan, 4);
}

TEST_F(InputReaderTest, SingleTitleCard) {
    // As above, but with one title present: it is kept, the second stays blank, and card 02 still
    // takes effect.
    runFile(lines({"00ONLY TITLE", card("02LAGEITER", {right(17, "4")}), "30"}));
    readJob();
    expectMessages({112});
    EXPECT_EQ(title.words[1], "ONLY TIT");
    EXPECT_TRUE(Text<80>(title.line(2)).blank());
    EXPECT_EQ(controlParameters().IterLimitPlan, 4);
}

TEST_F(InputReaderTest, CommentAmongTheHeaderLines) {
    runFile(lines({"00FIRST", "; comment", "00SECOND", "30"}));
    readJob();
    // Between the title cards a comment line gives 999, whereas after them it passes silently. The
    // second title must nevertheless land in word 11.
    expectMessages({999});
    EXPECT_EQ(title.words[11], "SECOND");
}

TEST_F(InputReaderTest, IfAndOfLines) {
    // An older name that the IF line has to replace.
    runFileNames().coordinateFile = "old.koo";
    // The IF line names the coordinate file and then the measurement file, separated by any number
    // of blanks. The coordinate file is deliberately not created, which leads to both messages
    // expected below.
    runFile(lines({"IF  " + dir.file("missing.koo") + "   next.mes", "OF a.prn a.res a.ipl", "00T1", "00T2", "30"}));
    readJob();
    EXPECT_EQ(runFileForm().value, 12);
    EXPECT_EQ(runFileNames().coordinateFile.trimmed(), dir.file("missing.koo"));
    EXPECT_EQ(runFileNames().measurementFile.trimmed(), "next.mes");
    EXPECT_EQ(title.words[1], "T1");
    // The coordinate file does not exist: no point.
    expectMessages({1015, 207});
    EXPECT_EQ(points.count(), 0);
}

TEST_F(InputReaderTest, OfLineWithoutIfLine) {
    // An OF line alone does not change the form, and the title cards after it are still found.
    runFile(lines({"OF a.prn a.res a.ipl", "00T1", "00T2", "30"}));
    readJob();
    EXPECT_EQ(runFileForm().value, 8);
    EXPECT_EQ(title.words[1], "T1");
    expectMessages({});
}

// ---- the end of the run file ----

// A run file that ends before a job's first card has no further job: the
// status says so, and the previous job's parameters are not reset.
TEST_F(InputReaderTest, EmptyRunFileEndsTheJobs) {
    // 77 is a marker: it survives only if the reader finds the end of the file before it resets
    // the parameters for a new job.
    controlParameters().IterLimitPlan = 77;
    runFile("");
    // False tells the caller that there is no further job to compute.
    EXPECT_FALSE(readJob());
    expectMessages({970});
    EXPECT_EQ(jobStatus, 5);
    EXPECT_EQ(controlParameters().IterLimitPlan, 77);
}

TEST_F(InputReaderTest, EndAfterTheIfLine) {
    controlParameters().IterLimitPlan = 77;
    // file() creates the coordinate file and returns its path. It holds nothing but its header
    // line, so there is no point to read from it.
    runFile("IF " + file("a.koo", "$$PK\n") + " a.mes\n");
    EXPECT_FALSE(readJob());
    EXPECT_EQ(jobStatus, 5);
    EXPECT_EQ(controlParameters().IterLimitPlan, 77);
    // The end step still reads the coordinate file: the origin alone.
    expectMessages({970});
    EXPECT_EQ(points.count(), 1);
}

TEST_F(InputReaderTest, EndAfterTheOfLine) {
    // The end is also reported when the file stops after an OF line, before any title.
    runFile("OF a.prn\n");
    readJob();
    expectMessages({970});
    EXPECT_EQ(jobStatus, 5);
}

TEST_F(InputReaderTest, EndAfterTheFirstTitle) {
    // One title is not yet a job: the status is the same as for an empty file.
    runFile("00T1\n");
    readJob();
    expectMessages({970});
    EXPECT_EQ(jobStatus, 5);
}

TEST_F(InputReaderTest, EndAmongTheControlCardsRunsTheEndStep) {
    // One plane point, to prove that the coordinate file is read although the run file breaks off.
    const std::string koo = file("a.koo", lines({"$$PK", planeRecord("P1", "11", "2600000.00", "1200000.00")}));
    runFile(lines({"IF " + koo + " a.mes", "00T1", "00T2", card("02LAGEITER", {right(17, "3")})}));
    readJob();
    expectMessages({970});
    // Status 5 here does not mean that nothing was read: the cards before the end count, and the
    // parameters and tables are completed as after a card 30.
    EXPECT_EQ(jobStatus, 5);
    EXPECT_EQ(controlParameters().IterLimitPlan, 3);
    // Filled in by the end step. It is still -1 when that step is not run, as in
    // CoordinateSystemTest.
    EXPECT_EQ(controlParameters().StopLimitPlan, 200);
    EXPECT_EQ(accuracy.DistA[4], 5.0f);
    // The origin is point 1, so the first point of the file gets index 2.
    EXPECT_EQ(points.count(), 2);
    EXPECT_EQ(points.key(2), "P1");
    // The last card actually read stays in hand, since there was no card 30.
    EXPECT_EQ(currentCard().number(), 2);
}

// ---- card 06 ----

TEST_F(InputReaderTest, DistanceRowWithoutAUsesTheCardDefault) {
    // Card 08 comes after the row that needs its value, so the missing A cannot be filled in when
    // card 06 is read, but only once all cards are known.
    runFile(job({card("06MESSBAND", {right(17, "1"), {50, "TAPE"}}), card("08DIST.RED", {{11, "4.0"}})}));
    readJob();
    expectMessages({});
    EXPECT_EQ(accuracy.DistA[1], 4.0f);  // not the built-in 2.0
    EXPECT_EQ(accuracy.DistB[1], 5.0f);
    EXPECT_EQ(accuracy.DistC[1], 0.0f);
    EXPECT_EQ(accuracy.DistName[1], "TAPE");
    EXPECT_EQ(accuracy.DistA[2], 1.0f);  // untouched built-in row
    EXPECT_EQ(accuracy.DistName[2], "2M-BASIS");
    // Row 4 was given by no card and takes the card 08 value too, unlike row 2.
    EXPECT_EQ(accuracy.DistA[4], 4.0f);
}

TEST_F(InputReaderTest, DistanceRowValuesAndDesignators) {
    // Columns 28 and 29 are two separate one-character designators, addition then scale, and not
    // the number 35. A, B and C stand at columns 35, 58 and 64, the name at 50.
    runFile(job({card("06DISTANZ", {right(17, "4"), {28, "3"}, {29, "5"}, {35, "2.0"}, {50, "DI2002"},
                                    {58, "1.5"}, {64, "0.5"}}),
                 card("06DISTANZ", {right(17, "B"), {35, "3.0"}})}));
    readJob();
    expectMessages({});
    EXPECT_EQ(accuracy.DistAddId[4], 3);
    EXPECT_EQ(accuracy.DistScaleId[4], 5);
    EXPECT_EQ(accuracy.DistA[4], 2.0f);
    EXPECT_EQ(accuracy.DistB[4], 1.5f);
    EXPECT_EQ(accuracy.DistC[4], 0.5f);
    EXPECT_EQ(accuracy.DistName[4], "DI2002");
    // A letter as group is its character code, so 'B' is row 66, and the tables must reach that
    // far.
    EXPECT_EQ(accuracy.DistA['B'], 3.0f);
    EXPECT_EQ(accuracy.DistName['B'], "EDM");  // blank name: the card-08 name
}

TEST_F(InputReaderTest, DistanceRowWithLetterDesignators) {
    runFile(job({card("06DISTANZ", {right(17, "B"), {28, "a"}, {29, "Z"}})}));
    readJob();
    // Letters are kept as character codes, whereas the digits in the test above are kept as their
    // values, 3 and 5.
    EXPECT_EQ(accuracy.DistAddId['B'], 'a');
    EXPECT_EQ(accuracy.DistScaleId['B'], 'Z');
}

TEST_F(InputReaderTest, ParameterRow) {
    // Group 100 marks a parameter row instead of a distance group. In "12", column 28 names
    // addition parameter 1 and column 29 scale parameter 2, so 15.0 at column 35 goes to
    // ScaleValue[2] and 3.5 at column 53 to AdditionValue[1].
    runFile(job({card("06PARAM", {right(17, "100"), {28, "12"}, {35, "15.0"}, {53, "3.5"}})}));
    readJob();
    expectMessages({});
    EXPECT_EQ(accuracy.ScaleValue[2], 15.0f);
    EXPECT_EQ(accuracy.AdditionValue[1], 3.5f);
    EXPECT_EQ(accuracy.ScaleValue[1], kScaleNotGiven);  // named by no parameter row
    EXPECT_EQ(accuracy.AdditionValue[2], 0.0f);
}

TEST_F(InputReaderTest, ParameterRowBlankValuesReadZero) {
    runFile(job({card("06PARAM", {right(17, "100"), {28, "12"}})}));
    readJob();
    // A named parameter with a blank value is 0 and not kScaleNotGiven, which is kept for scales
    // that no row names.
    EXPECT_EQ(accuracy.ScaleValue[2], 0.0f);
}

struct RejectCase {
    const char* name;
    std::string line;
    // May be empty: some rows are skipped without any message.
    std::vector<int> messages;
};

class Card06RejectTest : public InputReaderTest, public ::testing::WithParamInterface<RejectCase> {};

// A rejected row leaves the tables as their defaults and completion make
// them.
TEST_P(Card06RejectTest, SkipsTheRow) {
    runFile(job({GetParam().line}));
    readJob();
    expectMessages(GetParam().messages);
    // Built after readJob() because complete() takes its defaults from the parameters that the job
    // has just set. Comparing whole tables also catches a row that was written to the wrong place.
    AccuracyGroupTable fresh(capacityLimits().MaxGroups);
    fresh.complete(controlParameters());
    EXPECT_EQ(accuracy.DistA, fresh.DistA);
    EXPECT_EQ(accuracy.DistAddId, fresh.DistAddId);
    EXPECT_EQ(accuracy.DistScaleId, fresh.DistScaleId);
    EXPECT_EQ(accuracy.ScaleValue, fresh.ScaleValue);
    EXPECT_EQ(accuracy.AdditionValue, fresh.AdditionValue);
    EXPECT_EQ(accuracy.SigmaDirection, fresh.SigmaDirection);
    EXPECT_EQ(accuracy.SigmaAzimuth, fresh.SigmaAzimuth);
    EXPECT_EQ(accuracy.AziLink, fresh.AziLink);
}

// Each row carries a value, 9.0 or 5.0, that differs from the default in its column and would show
// up if the row were accepted. Group 0 gives 110 on a distance row but is skipped silently on a
// direction row. The second number may run from 0 to 99 on a distance row, so 100 and -1 give
// 1002, while an unreadable one gives no message. 100 is the one group above the single characters
// that a parameter row accepts; 101 gives 103.
const RejectCase kRejectCases[] = {
    {"GroupTwelve", card("06PARAM", {right(17, "12"), {28, "12"}, {35, "9.0"}}), {110}},
    {"GroupZero", card("06DISTANZ", {right(17, "0"), {35, "9.0"}}), {110}},
    {"GroupBlank", card("06DISTANZ", {{35, "9.0"}}), {110}},
    {"SecondNumberAbove99", card("06DISTANZ", {right(17, "1"), right(29, "100"), {35, "9.0"}}), {1002}},
    {"SecondNumberNegative", card("06DISTANZ", {right(17, "1"), right(29, "-1"), {35, "9.0"}}), {1002}},
    {"SecondNumberUnreadable", card("06DISTANZ", {right(17, "1"), {23, "A"}, {28, "1"}, {35, "9.0"}}), {}},
    {"ParameterRowWithoutSecond", card("06PARAM", {right(17, "100"), {35, "9.0"}}), {1004}},
    {"Group101", card("06PARAM", {right(17, "101"), {28, "12"}, {35, "9.0"}}), {103}},
    {"RejectedDesignator", card("06DISTANZ", {right(17, "."), {35, "9.0"}}), {}},
    {"DirectionGroupAboveTables", card("06RI", {right(17, "1000"), {23, "5.0"}}), {110}},
    {"DirectionGroupZero", card("06RI", {right(17, "0"), {23, "5.0"}}), {}},
    {"AzimuthGroupAboveTables", card("06AZI", {right(17, "9999999"), {35, "5.0"}}), {110}},
    {"AzimuthLinkAboveTables", card("06AZI", {right(17, "5"), right(29, "1000"), {35, "5.0"}}), {110}},
};

INSTANTIATE_TEST_SUITE_P(Cards, Card06RejectTest, ::testing::ValuesIn(kRejectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputReaderTest, DirectionRows) {
    // Four ways to a direction sigma: a letter group, an explicit 0.0, a value of its own, and no
    // row at all. The 0.0 of group 3 counts as not given and becomes the 6.0 of card 07, although
    // that card comes later.
    runFile(job({card("06RI", {right(17, "A"), {23, "5.0"}}), card("06RI", {right(17, "3"), {23, "0.0"}}),
                 card("06RI", {right(17, "4"), {23, "4.0"}}), card("07MF RI+AZ", {{11, "6.0"}})}));
    readJob();
    expectMessages({});
    // 65 is the character code of 'A'.
    EXPECT_EQ(accuracy.SigmaDirection[65], 5.0f);
    EXPECT_EQ(accuracy.SigmaDirection[3], 6.0f);
    EXPECT_EQ(accuracy.SigmaDirection[4], 4.0f);
    EXPECT_EQ(accuracy.SigmaDirection[5], 6.0f);
}

TEST_F(InputReaderTest, AzimuthRows) {
    // The link at column 29 can be a number or a character, 5 or 'c'. In the third row the link
    // field cannot be read: the link becomes 0, but the sigma behind it is still taken and no
    // message is given.
    runFile(job({card("06AZI", {right(17, "2"), right(29, "5"), {35, "1.0"}}),
                 card("06AZI", {right(17, "3"), right(29, "c")}),
                 card("06AZI", {right(17, "4"), {23, "X"}, {35, "0.5"}})}));
    readJob();
    expectMessages({});
    EXPECT_EQ(accuracy.AziLink[2], 5);
    EXPECT_EQ(accuracy.SigmaAzimuth[2], 1.0f);
    EXPECT_EQ(accuracy.AziLink[3], 'c');
    EXPECT_EQ(accuracy.SigmaAzimuth[3], 2.0f);  // blank: 0, completed from card 07
    EXPECT_EQ(accuracy.AziLink[4], 0);
    EXPECT_EQ(accuracy.SigmaAzimuth[4], 0.5f);
}

TEST_F(InputReaderTest, GpsRows) {
    // The second card has no session code and must not use up a group, so three cards give two
    // groups. The specifications are seven fields of four characters and an eighth of one
    // character in column 80.
    runFile(job({card("06GPS", {{14, "SESS1"}, {26, "   +"}, {38, "  12"}, {56, "   ="}, {62, "   0"},
                                {67, "   +"}, {71, "   -"}, {76, "   /"}, {80, "+"}}),
                 card("06GPS"), card("06GPS", {{14, "SESS2"}})}));
    readJob();
    expectMessages({});
    // The checks below index by group and make no sense if the count is wrong, so the test stops
    // here.
    ASSERT_EQ(groups.GpsGroupCount, 2);
    EXPECT_EQ(groups.groupCode[1].view(), "SESS1   ");
    // Compared through view() so that the blanks before the sign are checked too.
    EXPECT_EQ(groups.specifications[1][0].view(), "   +");
    EXPECT_EQ(groups.specifications[1][1].view(), "  12");
    EXPECT_EQ(groups.specifications[1][2].view(), "   =");
    EXPECT_EQ(groups.specifications[1][3].view(), "   0");
    EXPECT_EQ(groups.specifications[1][4].view(), "   +");
    EXPECT_EQ(groups.specifications[1][5].view(), "   -");
    EXPECT_EQ(groups.specifications[1][6].view(), "   /");
    EXPECT_EQ(groups.specification8[1].view(), "+");
    EXPECT_EQ(groups.groupCode[2], "SESS2");
    EXPECT_EQ(groups.findGroup("SESS2"), 2);
}

TEST_F(InputReaderTest, GpsTableFull) {
    // Lowered before the job is read, so that the second session no longer fits. It is reported
    // with 455 and dropped, and the count must not pass the limit.
    capacityLimits().MaxGroups = 1;
    runFile(job({card("06GPS", {{14, "SESS1"}}), card("06GPS", {{14, "SESS2"}})}));
    readJob();
    expectMessages({455});
    EXPECT_EQ(groups.GpsGroupCount, 1);
}

// ---- card 17 ----

TEST_F(InputReaderTest, UtmCodeTakesItsEllipsoid) {
    // The card gives a code but no axes, so the ellipsoid has to come from the code.
    runFile(job({card("17ELLIPSOI", {{49, "UTM32"}})}));
    readJob();
    expectMessages({});
    EXPECT_EQ(controlParameters().CoordSystem, "UTM32");
    // The semi-major axis is stored in units of 1/10000 metre.
    EXPECT_EQ(controlParameters().EllipsoidA, 6378137.0 * 10000.0);  // GRS80
    EXPECT_NEAR(controlParameters().EllipsoidE2, 0.00669438002290, 1e-12);
}

TEST_F(InputReaderTest, EllipsoidalFlagKeepsTheCardEllipsoid) {
    // The coordinate file has a different header line here and no points, which explains message
    // 207 at the end.
    const std::string koo = file("a.koo", "$$EL\n");
    runFile(lines({"IF " + koo + " a.mes", "00T", "00T",
                   card("17ELLIPSOI", {right(17, "1"), {23, "6378388.0"}, {35, "6722670.022"}, {49, "UTM32"}}), "30"}));
    readJob();
    // This switch is -1 when on and 0 when off, so test it against 0 and not against 1.
    EXPECT_EQ(controlParameters().Ellipsoidal, -1);
    EXPECT_DOUBLE_EQ(controlParameters().EllipsoidA, 63783880000.0);
    EXPECT_NEAR(controlParameters().EllipsoidE2, 0.006722670022, 1e-15);
    expectMessages({207});  // the file holds no point
}

TEST_F(InputReaderTest, EllipsoidalFlagOnlyForOne) {
    runFile(job({card("17ELLIPSOI", {right(17, "2")})}));
    readJob();
    EXPECT_EQ(controlParameters().Ellipsoidal, 0);
    // A flag of 2 is treated as off, and the default axis of 6377397.155 m remains.
    EXPECT_EQ(controlParameters().EllipsoidA, 63773971550.0);
}

struct CodeCase {
    const char* code;
    bool known;
};

class CoordinateSystemTest : public InputReaderTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(CoordinateSystemTest, CodeCheck) {
    // Card 18 follows as a probe: its mode 1 differs from the default 2 and shows whether reading
    // went on after the code was checked.
    runFile(job({card("17ELLIPSOI", {{49, GetParam().code}}), card("18FIAB", {right(17, "1")})}));
    readJob();
    if (GetParam().known) {
        expectMessages({});
        EXPECT_EQ(controlParameters().CoordSystem, GetParam().code);
        EXPECT_EQ(currentCard().number(), 30);
        EXPECT_EQ(controlParameters().ReliabilityMode, 1);
    } else {
        expectMessages({444});
        // Whatever unknown code was given, "QQ" is stored in its place.
        EXPECT_EQ(controlParameters().CoordSystem, "QQ");
        // The routine returned at once: no further card, no end step.
        EXPECT_EQ(currentCard().number(), 17);
        // The default, as card 18 was not reached.
        EXPECT_EQ(controlParameters().ReliabilityMode, 2);
        EXPECT_EQ(controlParameters().StopLimitPlan, -1);
    }
}

// The CC codes are tested at both ends of their range, 42 and 50, and just outside it, 41 and 51.
// Codes are matched in full and by case: "LOC" is known but "LOCAL" is not, nor are "ch" and the
// bare "UT".
const CodeCase kCodeCases[] = {
    {"CH", true},    {"C1", true},    {"D2", true},    {"D6", true},     {"HR5", true},   {"HR7", true},
    {"AL", true},    {"F1", true},    {"F2E", true},   {"RGF93", true},  {"LUX", true},   {"CC42", true},
    {"CC50", true},  {"1903", true},  {"1995", true},  {"LV03", true},   {"MN03", true},  {"LV95", true},
    {"MN95", true},  {"LOC", true},   {"UTM32", true}, {"UTM33S", true}, {"LOCAL", false}, {"QQ", false},
    {"CC51", false}, {"CC41", false}, {"D7", false},   {"ch", false},    {"UT", false},
};

INSTANTIATE_TEST_SUITE_P(Cards, CoordinateSystemTest, ::testing::ValuesIn(kCodeCases),
                         [](const auto& info) { return std::string("Code") + info.param.code; });

TEST_F(InputReaderTest, RobustSwitches) {
    // A constant of 0.0 switches robust estimation off for plan, while 2.0 switches it on for
    // heights.
    runFile(job({card("17ROBUST", {{11, "0.0"}, {23, "2.0"}})}));
    readJob();
    expectMessages({});
    EXPECT_EQ(controlParameters().RobustPlanOn, 0);
    EXPECT_EQ(controlParameters().RobustPlanMode, 1);
    EXPECT_EQ(controlParameters().RobustHeightOn, -1);
}

TEST_F(InputReaderTest, RobustDuringPreAnalysis) {
    // Pre-analysis 3 covers plan and heights, so card 17 must not switch on robust estimation for
    // either, and each refusal has its own message.
    runFile(job({card("16PRAEANA.", {right(17, "3")}), card("17ROBUST", {{11, "2.0"}, {23, "2.0"}})}));
    readJob();
    expectMessages({1113, 1216});
    EXPECT_EQ(controlParameters().RobustPlanOn, 0);
    EXPECT_EQ(controlParameters().RobustHeightOn, 0);
    EXPECT_EQ(controlParameters().RobustPlanMode, 2);
    // The messages carry no card number.
    const std::vector<std::string> ml = messageLines();
    ASSERT_EQ(ml.size(), 2u);
    EXPECT_EQ(ml[0], " &**** 1113  *****    0");
}

TEST_F(InputReaderTest, RobustPreAnalysisOfHeightsOnly) {
    // With pre-analysis 2 only the height part is refused, and plan stays on.
    runFile(job({card("16PRAEANA.", {right(17, "2")}), card("17ROBUST", {{11, "2.0"}, {23, "2.0"}})}));
    readJob();
    expectMessages({1216});
    EXPECT_EQ(controlParameters().RobustPlanOn, -1);
    EXPECT_EQ(controlParameters().RobustHeightOn, 0);
}

TEST_F(InputReaderTest, RobustBeforePreAnalysisIsNotChecked) {
    // The check is made when card 17 is read. Card 16 is allowed after 17, but its switch then
    // comes too late to turn robust estimation off.
    runFile(job({card("15MATRIZEN"), card("17ROBUST", {{11, "2.0"}}), card("16PRAEANA.", {right(17, "1")})}));
    readJob();
    expectMessages({});
    EXPECT_EQ(controlParameters().RobustPlanOn, -1);
}

TEST_F(InputReaderTest, LinesPerPage) {
    // The starting value is set anew for each of the three jobs, because the job before has
    // changed it; only then does the last one show that 62 is kept.
    runState().linesPerPage = 62;
    runFile(job({card("17PROGVERS", {{58, "70"}})}));
    readJob();
    EXPECT_EQ(runState().linesPerPage, 70);
    prepare();
    runState().linesPerPage = 62;
    // 15 is below the accepted minimum and comes back as 42.
    runFile(job({card("17PROGVERS", {{58, "15"}})}));
    readJob();
    EXPECT_EQ(runState().linesPerPage, 42);
    prepare();
    runState().linesPerPage = 62;
    // An unreadable field leaves the current value alone instead of setting the minimum.
    runFile(job({card("17PROGVERS", {{58, "XX"}})}));
    readJob();
    EXPECT_EQ(runState().linesPerPage, 62);
}

// ---- the reliability bounds ----

constexpr double kZ95 = 1.6448536269514722;  // upper 5 % point of the normal distribution
// Upper 1 % point of the same distribution, for a significance of 1.0.
constexpr double kZ99 = 2.3263478740408408;

// Delta0 is a limit plus the normal quantile of the significance. With the default of 5 % that is
// 2.5 + 1.6449 = 4.1449.
TEST_F(InputReaderTest, Delta0WithRobustEstimation) {
    runFile(job({}));
    readJob();
    // Robust limit 2.5 and w-limit 3.5 differ: the robust limit counts.
    EXPECT_NEAR(controlParameters().Delta0Plan, 2.5 + kZ95, 1e-4);
    EXPECT_NEAR(controlParameters().Delta0Height, 2.5 + kZ95, 1e-4);
}

TEST_F(InputReaderTest, Delta0WithoutRobustEstimation) {
    // With both robust constants at 0.0 the w-limit counts instead. Plan has 1 %, so 3.5 + 2.3263
    // = 5.8263; the 60.0 for heights is out of range and falls back to 5 %, so 3.5 + 1.6449 =
    // 5.1449.
    runFile(job({card("17ROBUST", {{11, "0.0"}, {23, "0.0"}}), card("18I.ZUVERL", {{35, "1.0"}, {71, "60.0"}})}));
    readJob();
    EXPECT_NEAR(controlParameters().Delta0Plan, 3.5 + kZ99, 1e-4);
    EXPECT_NEAR(controlParameters().Delta0Height, 3.5 + kZ95, 1e-4);
    EXPECT_EQ(controlParameters().SignificanceHeight, 5.0f);
}

TEST_F(InputReaderTest, Delta0RobustLimitEqualToWLimit) {
    // Robust estimation stays on, but both limits are 3.5, and the 1 % of card 18 enters the
    // result: 5.8263.
    runFile(job({card("17ROBUST", {{11, "3.5"}}), card("18I.ZUVERL", {{23, "3.5"}, {35, "1.0"}})}));
    readJob();
    EXPECT_NEAR(controlParameters().Delta0Plan, 3.5 + kZ99, 1e-4);
}

TEST_F(InputReaderTest, Delta0DefaultWithoutAnyCard) {
    runFile(job({card("17ROBUST", {{11, "0.0"}, {23, "0.0"}})}));
    readJob();
    // Without card 18 the default 4.14 is kept; computing from the w-limit would have given
    // 5.1449.
    EXPECT_FLOAT_EQ(controlParameters().Delta0Plan, 4.14f);
}

TEST_F(InputReaderTest, SignificanceUnreadableSkipsTheQuantile) {
    // The significance cannot be read, so Delta0 is not computed at all, although the new w-limit
    // of 4.0 was readable: 4.14 stays instead of 5.6449.
    runFile(job({card("17ROBUST", {{11, "0.0"}}), card("18I.ZUVERL", {{23, "4.0"}, {35, "ABC"}})}));
    readJob();
    EXPECT_FLOAT_EQ(controlParameters().Delta0Plan, 4.14f);
}

TEST_F(InputReaderTest, SignificanceZeroFallsBackToFive) {
    // Unlike an unreadable field, a 0.0 is replaced by 5 and the computation goes ahead.
    runFile(job({card("17ROBUST", {{11, "0.0"}}), card("18I.ZUVERL", {{35, "0.0"}})}));
    readJob();
    EXPECT_NEAR(controlParameters().Delta0Plan, 3.5 + kZ95, 1e-4);
}

// ---- defaults do not carry over ----

TEST_F(InputReaderTest, EachJobStartsFromTheDefaults) {
    // Two jobs in one run file: the second readJob() continues behind the card 30 of the first.
    runFile(job({card("02LAGEITER", {right(17, "9")}), card("14KOO.VERZ", {{50, "LISTE"}}),
                 card("17PROGVERS", {right(41, "2")})}) +
            job({}));
    readJob();
    EXPECT_EQ(controlParameters().IterLimitPlan, 9);
    readJob();
    // The limit is back at its default of 1, but the list text and the listing language below
    // outlast the job, so not everything is reset.
    EXPECT_EQ(controlParameters().IterLimitPlan, 1);
    EXPECT_EQ(controlParameters().KooListText, "LISTE");
    EXPECT_EQ(controlParameters().ListingLanguage, 2);
}

TEST_F(InputReaderTest, Card08BlankNameBlanksTheDefaultName) {
    runFile(job({card("08DIST.RED", {{11, "5.0"}})}));
    readJob();
    // Card 08 sets the name of row 4 even when its name field is blank; row 3 keeps the built-in
    // name.
    EXPECT_TRUE(accuracy.DistName[4].blank());
    EXPECT_EQ(accuracy.DistName[3], "EDM");
}

TEST_F(InputReaderTest, KoordEpochs) {
    // Two short text fields, at columns 71 and 76, that must not run into each other.
    runFile(job({card("01KOORD", {{71, "E1"}, {76, "E2"}})}));
    readJob();
    EXPECT_EQ(controlParameters().KoordEpoch1, "E1");
    EXPECT_EQ(controlParameters().KoordEpoch2, "E2");
}

// ---- what the messages show of the card ----

TEST_F(InputReaderTest, MessageContextIsTheCardInHand) {
    // Card 07 moves the order past 06, so the next card gives 111. The third line has no readable
    // number and gives 999. Both messages have to show the line that caused them.
    runFile(job({card("07MF RI+AZ"), card("06RI", {right(17, "1"), {23, "5.0"}}), card("X8BAD KEY", {{11, "TEXT"}})}));
    readJob();
    const std::vector<std::string> ml = messageLines();
    ASSERT_EQ(ml.size(), 2u);
    // Kind 2: card number (I4), the first 8 characters of the key, the
    // value field without its trailing blanks.
    EXPECT_EQ(ml[0], " &****  111  ***** " + std::string("   6") + "RI      " + "      1     5.0");
    // Kind 4: the number could not be read, so the number is the last one
    // read; key and value are those of the line.
    EXPECT_EQ(ml[1], " &****  999  ***** " + std::string("   6") + "BAD KEY " + "TEXT");
}

}  // namespace
}  // namespace zelo::test
