/*
 * Checks a fixed-width text type: blank padding, cutting, comparison that ignores trailing blanks,
 * one-based columns and a hash that matches equality.
 */
#include "runtime/text.h"

#include <gtest/gtest.h>

namespace zelo {
namespace {

TEST(Text, PadsShortAndCutsLong) {
    Text<5> a("AB");
    EXPECT_EQ(a.view(), "AB   ");
    Text<3> b("ABCDEF");
    EXPECT_EQ(b.view(), "ABC");
    Text<4> empty;
    EXPECT_EQ(empty.view(), "    ");
    EXPECT_TRUE(empty.blank());
}

TEST(Text, ComparisonIgnoresTrailingBlanks) {
    Text<5> a("AB");
    Text<10> b("AB");
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == "AB  ");
    EXPECT_FALSE(a == " AB");
    // The explicit length 3 keeps the NUL, where a plain literal would end before it.
    Text<3> nul(std::string_view("AB\0", 3));
    EXPECT_FALSE(nul == a);  // a NUL is a character, not a blank
}

TEST(Text, ColumnsAreOneBased) {
    Text<8> t;
    t.put(3, "XYZ");
    EXPECT_EQ(t.view(), "  XYZ   ");
    EXPECT_EQ(t.sub(3, 4), "XY");
    // Only columns 7 and 8 remain, so "LO" is stored.
    t.put(7, "LONG");  // cut at the end of the text
    EXPECT_EQ(t.view(), "  XYZ LO");
    EXPECT_EQ(t.col(3), 'X');
}

TEST(Text, HashAgreesWithEquality) {
    TextHash h;
    EXPECT_EQ(h(Text<14>("P1")), h(std::string_view("P1")));
}

}  // namespace
}  // namespace zelo
