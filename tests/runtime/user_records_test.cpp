/*
 * Checks the cleaning of input records: control bytes turn into blanks, and a Ctrl-Z at the end is
 * dropped.
 */
#include "runtime/user_records.h"

#include <gtest/gtest.h>

namespace zelo {
namespace {

TEST(UserRecords, ControlBytesBecomeBlanks) {
    // The literal is split because a hex escape would absorb the C or D after it.
    std::string r("A\tB\x01" "C\x7f" "D\xe9", 8);
    cleanUserRecord(r);
    EXPECT_EQ(r, "A B C D\xe9");  // bytes of 128 and above are kept
}

TEST(UserRecords, TrailingCtrlZIsDropped) {
    std::string r = "LAST LINE\x1a";
    cleanUserRecord(r);
    EXPECT_EQ(r, "LAST LINE");
    EXPECT_TRUE(isFinalCtrlZ("\x1a"));
    EXPECT_TRUE(isFinalCtrlZ("\x1a  "));
    EXPECT_FALSE(isFinalCtrlZ(""));
    EXPECT_FALSE(isFinalCtrlZ("A\x1a"));
}

}  // namespace
}  // namespace zelo
