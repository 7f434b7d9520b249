/*
 * Checks the default and fill-in rules of the parameter tables on objects built in memory, with no
 * card read. ControlParameters supplies the card defaults, and AccuracyGroupTable::complete()
 * draws on them for values a group lacks, so defaults have to be set before that call.
 * ParameterGroupTable is checked apart from both. Rows and groups count from 1, which leaves 0
 * free to mean no row.
 */
#include "input/control_parameters.h"

#include <gtest/gtest.h>

namespace zelo {
namespace {

// Each field gets a value unlike its default first, so a field that setJobDefaults() leaves alone
// can be told from one it rewrites: IterLimitPlan goes from 9 to 1, while ListingLanguage keeps
// its 2.
TEST(ControlParameters, JobDefaultsKeepTheFieldsWithoutDefault) {
    ControlParameters cp;
    cp.KooListText = "MYLIST";
    cp.ListingLanguage = 2;
    cp.PlotSizeFactor = 4.0f;
    cp.IterLimitPlan = 9;
    cp.CoordSystem = "UTM32";
    cp.HeightUnknownCount = 12;
    cp.setJobDefaults();
    EXPECT_EQ(cp.KooListText, "MYLIST");
    EXPECT_EQ(cp.ListingLanguage, 2);
    EXPECT_EQ(cp.PlotSizeFactor, 4.0f);
    EXPECT_EQ(cp.IterLimitPlan, 1);
    EXPECT_EQ(cp.CoordSystem, "CH");
    EXPECT_EQ(cp.HeightUnknownCount, 0);
    EXPECT_EQ(cp.EllipsoidA, 6377397.155 * 10000.0);
    EXPECT_EQ(cp.EllipsoidE2, 0.006674372231);
    EXPECT_EQ(cp.StopLimitPlan, -1);
    EXPECT_EQ(cp.DistNameDefault, "EDM");
    EXPECT_EQ(cp.RobustPlanOn, -1);
    EXPECT_EQ(cp.Ellipsoidal, 0);
    // reset() goes further than setJobDefaults() and also clears the fields that survived above.
    cp.reset();
    EXPECT_TRUE(cp.KooListText.blank());
    EXPECT_EQ(cp.ListingLanguage, 0);
}

// A job without cards 06 and 08: the built-in distance groups 1 to 3, every
// other group the card-08 defaults; directions 7.0 and azimuths 2.0.
TEST(AccuracyGroupTable, CompletionWithoutCards) {
    ControlParameters cp;
    AccuracyGroupTable t(999);
    t.complete(cp);
    struct Row {
        int g;
        const char* name;
        float a, b, c;
    };
    // Group 999 is the last one of the table, so its row shows that the fill-in reaches the upper
    // end.
    const Row rows[] = {{1, "MESSBAND", 2.0f, 300.0f, 0.0f},
                        {2, "2M-BASIS", 1.0f, 10.0f, 2500.0f},
                        {3, "EDM", 5.0f, 5.0f, 0.0f},
                        {4, "EDM", 5.0f, 5.0f, 0.0f},
                        {999, "EDM", 5.0f, 5.0f, 0.0f}};
    for (const Row& r : rows) {
        const auto g = static_cast<std::size_t>(r.g);
        EXPECT_EQ(t.DistName[g], r.name) << r.g;
        EXPECT_EQ(t.DistA[g], r.a) << r.g;
        EXPECT_EQ(t.DistB[g], r.b) << r.g;
        EXPECT_EQ(t.DistC[g], r.c) << r.g;
        EXPECT_EQ(t.SigmaDirection[g], 7.0f);
        EXPECT_EQ(t.SigmaAzimuth[g], 2.0f);
        EXPECT_EQ(t.DistGroupNo[g], r.g);
        EXPECT_EQ(t.DirGroupNo[g], r.g);
        EXPECT_EQ(t.AziGroupNo[g], r.g);
        EXPECT_EQ(t.ScaleValue[g], kScaleNotGiven);
        EXPECT_EQ(t.AdditionValue[g], 0.0f);
    }
}

TEST(AccuracyGroupTable, NotGivenValuesTakeTheCardDefaults) {
    ControlParameters cp;
    cp.DistADefault = 4.0f;
    cp.DistNameDefault = "";
    cp.SigmaDirectionDefault = 6.0f;
    AccuracyGroupTable t(10);
    // The card default 4.0 replaces the missing A, not the built-in 2.0 of group 1; B and the name
    // were not marked as missing and stay built-in.
    t.DistA[1] = kNotGiven;  // a card-06 row for group 1 without A
    // A tiny positive sigma counts as not given and becomes 6.0, whereas the 3.0 of group 6 is
    // kept.
    t.SigmaDirection[5] = 1.0e-6f;
    t.SigmaDirection[6] = 3.0f;
    t.complete(cp);
    EXPECT_EQ(t.DistA[1], 4.0f);
    EXPECT_EQ(t.DistB[1], 300.0f);
    EXPECT_EQ(t.DistName[1], "MESSBAND");
    EXPECT_TRUE(t.DistName[4].blank());
    EXPECT_EQ(t.SigmaDirection[5], 6.0f);
    EXPECT_EQ(t.SigmaDirection[6], 3.0f);
}

// appendRow() returns the new row's number, or 0 when the table is full. A repeated name gets a
// row of its own, and findGroup() then returns the lower row.
TEST(ParameterGroupTable, RowsInCardOrderAndFirstMatch) {
    ParameterGroupTable t(2);
    EXPECT_EQ(t.appendRow("G1"), 1);
    EXPECT_EQ(t.appendRow("G1"), 2);
    EXPECT_EQ(t.appendRow("G2"), 0);  // full
    EXPECT_EQ(t.GpsGroupCount, 2);
    EXPECT_EQ(t.findGroup("G1"), 1);
    EXPECT_EQ(t.findGroup("G2"), 0);
    t.clear(2);
    EXPECT_EQ(t.findGroup("G1"), 0);
    EXPECT_EQ(t.GpsGroupCount, 0);
}

}  // namespace
}  // namespace zelo
