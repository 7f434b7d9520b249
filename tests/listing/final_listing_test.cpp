// The final listing: the control-card row formats (slots, dots, the
// designation characters of card 06, the formats that fit), the final
// coordinate list, the message page and the control-card table.
#include "listing/final_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run_state.h"
#include "input/control_parameters.h"
#include "listing/listing_fixture.h"

namespace zelo::test {
namespace {

// Checks the final listing at two levels. The table of cases sends one value through a
// CardSummaryRow and formatCardRow and compares the text at one column. The FinalListingTest cases
// fill the fixture's tables, call WRFINAL through run() and read the listing and the XML back.
// What WRFINAL writes hangs on switches in shared state: KooListMode for the coordinate list,
// messageCount for the message page and card table, KooListNumber1 for the card table without
// messages. SetUp clears them, so a test turns on just what it needs.
struct RowCase {
    int card;
    char slot;
    int kind;  // 1 integer, 2 real
    double value;
    int column;
    std::string expected;
};

class CardRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(CardRowTest, SlotText) {
    const RowCase& c = GetParam();
    CardSummaryRow row;
    if (c.kind == 1) row.setInteger(c.slot, static_cast<int>(c.value));
    if (c.kind == 2) row.setReal(c.slot, static_cast<float>(c.value));
    const std::string line = formatCardRow(c.card, std::string(133, ' '), row);
    ASSERT_EQ(line.size(), 133u);
    // Columns count from 1, hence the minus 1. The comparison ends with the expected text, so
    // columns beyond it are not checked.
    EXPECT_EQ(line.substr(static_cast<std::size_t>(c.column - 1), c.expected.size()), c.expected)
        << "card " << c.card << " slot " << c.slot << " value " << c.value << "\n[" << line << "]";
}

// On card 06 slot A prints 65 and 66 as the characters with these codes, A and B, but 11, 50 and
// 100 as numbers; 9100 gives d, which is code 100. The real formats give up decimals until the
// value fits: -123.4 needs nine columns with four decimals and eight with three, hence -123.400 in
// slot D. A value that does not fit even without decimals becomes stars. The tie -1234.5 rounds to
// the even -1234 in F6.0.
INSTANTIATE_TEST_SUITE_P(
    Slots, CardRowTest,
    ::testing::Values(
        // Slot A: the low byte of group 100 (given as 9100), designators of
        // card 06, plain numbers elsewhere.
        RowCase{6, 'A', 1, 9100, 13, "      d."}, RowCase{6, 'A', 1, 66, 13, "      B."},
        RowCase{6, 'A', 1, 65, 13, "      A."}, RowCase{6, 'A', 1, 11, 13, "     11."},
        RowCase{6, 'A', 1, 50, 13, "     50."}, RowCase{6, 'A', 1, 100, 13, "    100."},
        RowCase{6, 'A', 1, 5, 13, "      5."}, RowCase{2, 'A', 1, 10000, 13, "  10000."},
        RowCase{2, 'A', 1, 66, 13, "     66."}, RowCase{4, 'A', 2, 0.5, 13, "      0.5000"},
        // Slots B and C.
        RowCase{8, 'B', 1, 1, 26, "      1."}, RowCase{1, 'B', 2, 3.0, 26, "      3.0000"},
        RowCase{6, 'C', 2, -12.25, 39, "    -12.2500"},
        // Slot D: the first of F8.4 .. F8.0 that holds the value.
        RowCase{6, 'D', 2, 99.5, 62, " 99.5000"}, RowCase{6, 'D', 2, -99.5, 62, "-99.5000"},
        RowCase{6, 'D', 2, -123.4, 62, "-123.400"}, RowCase{6, 'D', 2, 1234.5, 62, "1234.500"},
        RowCase{6, 'D', 2, -12345.5, 62, "-12345.5"}, RowCase{6, 'D', 2, 123456.0, 62, "123456.0"},
        RowCase{6, 'D', 2, 9999999.0, 62, "9999999."}, RowCase{6, 'D', 2, -99999999.0, 62, " *******"},
        RowCase{14, 'D', 1, 7, 63, " 7."}, RowCase{14, 'D', 1, 123, 63, "**."},
        // Slot E: F7.4 .. F7.0 by fit, the sign included.
        RowCase{6, 'E', 2, 12.5, 70, "12.5000"}, RowCase{6, 'E', 2, -123.4, 70, "-123.40"},
        RowCase{6, 'E', 2, 1234.5, 70, "1234.50"}, RowCase{6, 'E', 2, -99999.0, 70, "-99999."},
        RowCase{6, 'E', 2, 1.0e7, 70, "*******"}, RowCase{14, 'E', 1, 3, 70, " 3"},
        // Slots F and G: F6.1, F6.0.
        RowCase{18, 'F', 2, 5.0, 78, "   5.0"}, RowCase{18, 'G', 2, 12345.6, 84, "12346."},
        RowCase{18, 'G', 2, -1234.5, 84, "-1234."}, RowCase{18, 'F', 2, 9999.9, 78, "9999.9"},
        RowCase{18, 'G', 2, 1.0e6, 84, "******"}, RowCase{18, 'F', 1, 42, 78, "  42."}));

TEST(CardRow, DotsCardNumberAndEmptySlots) {
    CardSummaryRow row;
    row.setInteger('A', 3);
    const std::string line = formatCardRow(2, std::string(133, ' '), row);
    std::string expected(133, ' ');
    // The dots stand whether or not a slot is filled. The 3 in slot A takes columns 13 to 19, and
    // column 20 is its dot; a real there has its decimal point in the same column.
    for (int c : {20, 33, 46, 65, 72, 82, 88}) expected[static_cast<std::size_t>(c - 1)] = '.';
    expected.replace(2, 2, "02");
    expected.replace(12, 7, "      3");
    EXPECT_EQ(line, expected);
}

class FinalListingTest : public ListingTest {
protected:
    void SetUp() override {
        ListingTest::SetUp();
        runState().pageNumber = 7;
        runState().resultsPage = 4;
        runState().messageCount = 0;
        controlParameters().KooListMode = 0;
        controlParameters().KooListNumber1 = 0;
    }
    void run() {
        const ReaderTables job = readerTables();
        const AdjustmentTables adjustment = adjustmentTables();
        FinalResultsInputs in{job, adjustment, originY, originX, 0.0f, 0, Text<4>(), Text<8>(), Text<8>(),
                              runFileNames().coordinateFile, runFileNames().measurementFile, &flags, nullptr};
        WRFINAL(in);
    }
    // The first listing line that begins with text at column 3.
    std::string row(const std::string& start, int occurrence = 1) {
        int seen = 0;
        // This is a prefix match, so 06 also finds 06RI and 06AZI, and the occurrence numbers rely
        // on the order of the rows. seen goes up just for a match, because && stops at the first
        // false part.
        for (const std::string& l : listingLines())
            if (l.rfind("  " + start, 0) == 0 && ++seen == occurrence) return l;
        return "(no row " + start + ")";
    }
    double originY = 0.0, originX = 0.0;
};

TEST_F(FinalListingTest, NothingWithoutMessagesAndSummarySwitch) {
    addPoint("P1", 100.0, 200.0, 10.0);
    run();
    EXPECT_TRUE(listingLines().empty());
    // The page number ends at -1 even when nothing was listed.
    EXPECT_EQ(runState().pageNumber, -1);
    EXPECT_EQ(runState().currentCard, 0);
    const std::string xml = xmlText();
    EXPECT_EQ(xml.find("finalCoords"), std::string::npos);
    EXPECT_EQ(xml.find("ZELOErrorTotal"), std::string::npos);
}

TEST_F(FinalListingTest, FinalCoordinateListWhenClassCodesWereListed) {
    addPoint("ORIGIN", 600000.0, 200000.0, 0.0);
    addPoint("P1", 100.0, 200.0, 10.0, 24);
    originY = 6000000000.0;
    originX = 2000000000.0;
    // WRRESUL sets this mode itself once it has listed class codes; here it is set by hand.
    controlParameters().KooListMode = 2;
    run();
    const std::vector<std::string> l = listingLines();
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(l[1].substr(106, 4), "   8");  // the page after page 7
    EXPECT_EQ(l[3], textSlice(109, 1, 133));
    EXPECT_EQ(l[4], textSlice(110, 1, 133));
    EXPECT_EQ(runState().resultsPage, 1);
    // WRKOOR reads this flag, so it must be 0 again or a later coordinate list would come out as a
    // final one.
    EXPECT_EQ(runState().finalListFlag, 0);
    EXPECT_EQ(runState().pageNumber, -1);
    const std::string xml = xmlText();
    EXPECT_NE(xml.find("<finalCoords>"), std::string::npos);
    EXPECT_NE(xml.find("P1"), std::string::npos);
}

TEST_F(FinalListingTest, MessagePageAndCardTable) {
    addPoint("ORIGIN", 600000.0, 200000.0, 412.5);
    runState().messageCount = 3;
    ControlParameters& cp = controlParameters();
    cp.IterLimitPlan = 10000;
    // The stored 25 is shown as 2.5000 on card 04, a tenth of it.
    cp.StopLimitPlan = 25;
    cp.PlotParam1 = 3.0e10f;  // far beyond the 32-bit range
    // A count above 0 gives the group a row in the table; the index is the group number, 2 here.
    accuracy.DistanceCount[2] = 4;
    accuracy.DistA[2] = 3.0f;
    accuracy.DistB[2] = 2.0f;
    accuracy.DistC[2] = 0.0f;
    accuracy.DistScaleId[2] = 66;
    accuracy.DistAddId[2] = 11;
    accuracy.DistName[2] = "EDM";
    accuracy.DistanceCount[100] = 1;
    accuracy.DirectionCount[66] = 5;
    accuracy.SigmaDirection[66] = 4.0f;
    accuracy.AzimuthCount[3] = 2;
    accuracy.AziLink[3] = 12;
    accuracy.SigmaAzimuth[3] = 6.0f;
    parameters.scaleGiven[7] = 12.5f;
    parameters.addConstGiven[8] = -2.0f;
    run();
    const std::vector<std::string> l = listingLines();
    ASSERT_GE(l.size(), 8u);
    EXPECT_EQ(l[3].substr(0, 8), "       3");
    EXPECT_EQ(l[3].substr(8), textSlice(116, 9, 133));
    EXPECT_EQ(l[4], " ");
    EXPECT_EQ(l[5], textSlice(117, 1, 133));
    EXPECT_EQ(l[6], textSlice(118, 1, 133));
    // The slices of message 120 are joined by dots that fall in the dot columns of a row: 2 + 17
    // characters put the first at 20, 12 more the next at 33, and so on to 88.
    const std::string captions = "  " + textSlice(120, 1, 17) + "." + textSlice(120, 18, 29) + "." +
                                 textSlice(120, 30, 41) + "." + textSlice(120, 42, 59) + "." +
                                 textSlice(120, 60, 65) + "." + textSlice(120, 66, 74) + "." +
                                 textSlice(120, 75, 79) + "." + textSlice(120, 80, 80);
    EXPECT_EQ(l[7], captions);
    EXPECT_EQ(l[l.size() - 1], captions);
    EXPECT_EQ(row("02").substr(12, 8), "  10000.");
    EXPECT_EQ(row("04").substr(12, 12), "      2.5000");
    // Distance group 2 with its addition constant and scale designators.
    const std::string d = row("06", 1);
    EXPECT_EQ(d.substr(12, 8), "      2.");
    // Addition constant 11 has no designator character and no room for
    // its number; scale 66 shows as "B".
    EXPECT_EQ(d.substr(30, 3), "*B.") << d;
    EXPECT_EQ(row("06", 2).substr(12, 8), "      d.");
    // The parameter rows: scale 7 given, addition constant 8 given.
    const std::string s = row("06", 3);
    EXPECT_EQ(s.substr(12, 8), "    100.");
    EXPECT_EQ(s.substr(31, 1), "7");
    EXPECT_EQ(s.substr(38, 12), "     12.5000");
    const std::string a = row("06", 4);
    EXPECT_EQ(a.substr(30, 1), "8");
    EXPECT_EQ(a.substr(61, 8), " -2.0000");
    EXPECT_EQ(row("06RI").substr(12, 8), "      B.");
    const std::string az = row("06AZI");
    // Link 12 does not fit the one column and shows as a star, as addition constant 11 does above.
    EXPECT_EQ(az.substr(31, 1), "*");
    EXPECT_EQ(row("14PLOT").substr(62, 3), "**.");
    EXPECT_EQ(row("17ELLIPSOI").substr(0, 20), "  17ELLIPSOI      0.");
    const std::string origin = row("20");
    // These coordinates come from row 1 of the points, as originY and originX are 0 in this test.
    // The empty slots keep their dots.
    EXPECT_EQ(origin, "  20ORIGIN   600000.0000  200000.0000     412.5000              .      .         .     .");
    EXPECT_EQ(runState().pageNumber, -1);
    const std::string xml = xmlText();
    EXPECT_NE(xml.find("ZELOErrorTotal"), std::string::npos);
    EXPECT_EQ(xml.find("finalCoords"), std::string::npos);
}

TEST_F(FinalListingTest, GeographicJobHasNoOriginRow) {
    addPoint("ORIGIN", 0.1, 0.8, 0.0);
    controlParameters().KooListNumber1 = 1;
    controlParameters().Ellipsoidal = kFlagOn;
    run();
    EXPECT_EQ(row("20"), "(no row 20)");
    // The 18FIAB row proves that the card table was written, so row 20 is missing because the job
    // is geographic.
    EXPECT_NE(row("18FIAB"), "(no row 18FIAB)");
    EXPECT_EQ(xmlText().find("ZELOErrorTotal"), std::string::npos);
}

}  // namespace
}  // namespace zelo::test
