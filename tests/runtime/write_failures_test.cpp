// Records that cannot be written: a full disk (/dev/full), a unit that is
// not open or only open for reading. Each is a WriteFailure naming the unit,
// its file and the reason; a unit that failed fails every later write; the
// end of a fatal stop closes everything without throwing.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/units.h"
#include "test_support.h"

namespace zelo::units {
namespace {

using test::ScratchDir;
using test::slurp;

constexpr int kFull = 40;
constexpr int kPlain = 41;

// The message of the WriteFailure that action throws ("" when none).
std::string failureOf(const std::function<void()>& action, int* error = nullptr) {
    try {
        action();
    } catch (const WriteFailure& failure) {
        if (error != nullptr) *error = failure.error();
        return failure.what();
    }
    return "";
}

// The full disk is /dev/full through a link in the scratch folder, so that
// a file closed with delete removes the link, not the device.
class WriteFailuresTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_symlink("/dev/full", full_); }
    void TearDown() override { closeAllAsTheyStand(); }
    void openFull() { ASSERT_EQ(open(kFull, {full_, OpenStatus::Unknown, Action::Write}), 0); }
    ScratchDir dir_;
    const std::string full_ = dir_.file("full.txt");
    const std::string kFullText = "unit 40 (file " + full_ + ") cannot be written: No space left on device";
};

// A few short records stay in the buffer; closing the unit meets the full
// disk, closes the unit anyway and reports it.
TEST_F(WriteFailuresTest, FullDiskFailsAtTheCloseAndTheUnitIsClosed) {
    openFull();
    writeRecord(kFull, "FIRST");
    writeText(kFull, "OPEN LINE");
    int error = 0;
    EXPECT_EQ(failureOf([] { close(kFull); }, &error), kFullText);
    EXPECT_EQ(error, ENOSPC);
    EXPECT_FALSE(isOpen(kFull));
}

// A record longer than the buffer fails where it is written, and from then
// on every write, flush and close of that unit fails at once.
TEST_F(WriteFailuresTest, AfterAFailureEveryOperationOfTheUnitFails) {
    openFull();
    EXPECT_EQ(failureOf([] { writeRecord(kFull, std::string(100000, 'x')); }), kFullText);
    const std::vector<std::pair<const char*, std::function<void()>>> later = {
        {"short record", [] { writeRecord(kFull, "x"); }},
        {"text", [] { writeText(kFull, "x"); }},
        {"flush", [] { flushAll(); }},
        {"end file", [] { endFile(kFull); }},
        {"close", [] { close(kFull); }},
    };
    for (const auto& [name, action] : later) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failureOf(action), kFullText);
    }
    EXPECT_FALSE(isOpen(kFull));
}

// Writes to a unit that is not open, or that is open for reading only, are
// failures too; none creates a file.
TEST_F(WriteFailuresTest, UnitsThatAreNotOpenForWritingFail) {
    const std::string input = dir_.file("input.txt");
    test::spit(input, "A\r\n");
    ASSERT_EQ(open(kPlain, {input, OpenStatus::Old, Action::Read}), 0);
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"record to a closed unit", [] { writeRecord(42, "x"); }},
        {"text to a closed unit", [] { writeText(42, "x"); }},
        {"direct record to a closed unit", [] { writeDirect(42, 1, "x"); }},
    };
    for (const auto& [name, action] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failureOf(action), "unit 42 is not open for writing");
    }
    EXPECT_EQ(failureOf([] { writeRecord(kPlain, "x"); }), "unit 41 is not open for writing");
    close(kPlain);
    EXPECT_EQ(slurp(input), "A\r\n");
}

// The screen unit fails like any other: its lines are flushed one by one.
TEST_F(WriteFailuresTest, AFullScreenFailsAtItsFirstLine) {
    std::FILE* full = std::fopen(full_.c_str(), "w");
    ASSERT_NE(full, nullptr);
    setStandardStreams(nullptr, full);
    const std::string failure = failureOf([] { writeRecord(kScreenUnit, "line"); });
    setStandardStreams(nullptr, nullptr);
    std::fclose(full);
    EXPECT_EQ(failure, "unit 6 (file stdout) cannot be written: No space left on device");
}

// For callers that handle the failure: the status instead of an exception,
// the record flushed where it could be written. A failure so handled is
// still named by the end of a fatal stop.
TEST_F(WriteFailuresTest, TryWriteRecordGivesTheStatus) {
    const std::string plain = dir_.file("plain.txt");
    ASSERT_EQ(open(kPlain, {plain, OpenStatus::Unknown, Action::Write}), 0);
    EXPECT_EQ(tryWriteRecord(kPlain, "KEPT"), 0);
    EXPECT_EQ(slurp(plain), "KEPT\r\n");
    openFull();
    EXPECT_EQ(tryWriteRecord(kFull, "LOST"), ENOSPC);
    EXPECT_EQ(tryWriteRecord(kFull, "LOST"), ENOSPC);
    EXPECT_EQ(tryWriteRecord(43, "x"), EBADF);
    EXPECT_EQ(closeAllAsTheyStand(), kFullText);
    EXPECT_FALSE(isOpen(kFull));
    EXPECT_FALSE(isOpen(kPlain));
    EXPECT_EQ(slurp(plain), "KEPT\r\n");
}

// The end of a fatal stop closes every unit, keeps what the others wrote,
// and names no failure that was already thrown.
TEST_F(WriteFailuresTest, CloseAllAsTheyStandNeverThrows) {
    const std::string plain = dir_.file("plain.txt");
    ASSERT_EQ(open(kPlain, {plain, OpenStatus::Unknown, Action::Write}), 0);
    writeRecord(kPlain, "ONE");
    writeText(kPlain, "TWO");
    openFull();
    EXPECT_FALSE(failureOf([] { writeRecord(kFull, std::string(100000, 'x')); }).empty());
    EXPECT_EQ(closeAllAsTheyStand(), "");
    EXPECT_FALSE(isOpen(kFull));
    EXPECT_FALSE(isOpen(kPlain));
    EXPECT_EQ(slurp(plain), "ONE\r\nTWO\r\n");
}

// closeAll closes the other units before it throws the failure; a file that
// is deleted reports nothing.
TEST_F(WriteFailuresTest, CloseAllClosesEveryUnitThenThrows) {
    const std::string plain = dir_.file("plain.txt");
    ASSERT_EQ(open(kPlain, {plain, OpenStatus::Unknown, Action::Write}), 0);
    writeRecord(kPlain, "ONE");
    openFull();
    writeRecord(kFull, "LOST");
    EXPECT_EQ(failureOf([] { closeAll(); }), kFullText);
    EXPECT_FALSE(isOpen(kFull));
    EXPECT_FALSE(isOpen(kPlain));
    EXPECT_EQ(slurp(plain), "ONE\r\n");

    openFull();
    writeRecord(kFull, "LOST");
    EXPECT_EQ(failureOf([] { close(kFull, CloseStatus::Delete); }), "");
    EXPECT_FALSE(std::filesystem::is_symlink(full_));
}

}  // namespace
}  // namespace zelo::units
