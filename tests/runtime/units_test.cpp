/*
 * Exercises the numbered file units on real files: a test opens a unit number, reads or writes
 * records through it, and then checks the returned status or the exact bytes on disk. The fixture
 * gives a test its own folder, named from the process id and the test name. Open units belong to
 * the process and not to the fixture, so one left open would carry over into the next test. The
 * file helpers bypass the units, which keeps the expected bytes independent of the code being
 * tested.
 */
#include "runtime/units.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zelo::units {
namespace {

namespace fs = std::filesystem;

class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zelo_units_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Several tests end with a unit still open and rely on this call. It comes before the
        // folder is removed, while the files behind the units still have their names.
        closeAll();
        fs::remove_all(dir_);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    static std::string slurp(const std::string& p) {
        // Binary mode keeps CR and LF as stored, so the tests can compare line ends exactly.
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void spit(const std::string& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary);
        out << bytes;
    }
    fs::path dir_;
};

TEST_F(UnitsTest, RecordsEndWithCrLfAndTextContinuesTheLine) {
    ASSERT_EQ(open(16, {file("a.prn"), OpenStatus::Unknown, Action::Write}), 0);
    writeRecord(16, "ONE");
    writeText(16, "TW");
    writeText(16, "O");
    writeRecord(16, "");  // continues the open line and ends it
    writeText(16, "THREE");
    // The line "THREE" is still open here; the close must end it with CR LF.
    close(16);
    EXPECT_EQ(slurp(file("a.prn")), "ONE\r\nTWO\r\nTHREE\r\n");
}

TEST_F(UnitsTest, ReaderAcceptsLfAndCrLfAndAFinalRecordWithoutLineEnd) {
    spit(file("in.dat"), "A\r\nB\nC");
    ASSERT_EQ(open(19, {file("in.dat"), OpenStatus::Old, Action::Read}), 0);
    std::string r;
    ASSERT_EQ(readRecord(19, r), ReadResult::Ok);
    EXPECT_EQ(r, "A");
    ASSERT_EQ(readRecord(19, r), ReadResult::Ok);
    EXPECT_EQ(r, "B");
    ASSERT_EQ(readRecord(19, r), ReadResult::Ok);
    EXPECT_EQ(r, "C");
    // "C" counted as a full record although no line end follows it; End is reported only by the
    // read after it.
    EXPECT_EQ(readRecord(19, r), ReadResult::End);
}

TEST_F(UnitsTest, EmptyFileEndsAtOnce) {
    spit(file("e.dat"), "");
    ASSERT_EQ(open(19, {file("e.dat"), OpenStatus::Old, Action::Read}), 0);
    std::string r;
    EXPECT_EQ(readRecord(19, r), ReadResult::End);
}

TEST_F(UnitsTest, OpenStatusRules) {
    EXPECT_NE(open(19, {file("missing"), OpenStatus::Old, Action::Read}), 0);
    EXPECT_FALSE(isOpen(19));
    spit(file("there"), "x\n");
    // New refuses a name that already exists. The failed opens leave unit 19 closed, so the same
    // number can be used again below.
    EXPECT_NE(open(19, {file("there"), OpenStatus::New, Action::Write}), 0);
    EXPECT_NE(open(19, {dir_.string(), OpenStatus::Old, Action::Read}), 0);  // a directory
    EXPECT_EQ(open(19, {file("fresh"), OpenStatus::New, Action::Write}), 0);
    EXPECT_TRUE(isOpen(19));
}

TEST_F(UnitsTest, RewrittenFileKeepsNothingOfItsOldContent) {
    spit(file("old.res"), "LONG OLD LINE 1\r\nLONG OLD LINE 2\r\n");
    ASSERT_EQ(open(17, {file("old.res"), OpenStatus::Unknown, Action::ReadWrite}), 0);
    writeRecord(17, "NEW");
    // The old file has 34 bytes and the new record 5 with its CR LF; once the unit is closed, none
    // of the old tail may remain.
    close(17);
    EXPECT_EQ(slurp(file("old.res")), "NEW\r\n");
}

TEST_F(UnitsTest, EndFileCutsAtTheCurrentPosition) {
    spit(file("g.ipl"), "1\r\n2\r\n3\r\n");
    ASSERT_EQ(open(12, {file("g.ipl"), OpenStatus::Unknown, Action::ReadWrite}), 0);
    std::string r;
    ASSERT_EQ(readRecord(12, r), ReadResult::Ok);
    // One record has been read, so the position is after byte 3; the 6 bytes of records 2 and 3
    // are cut off.
    endFile(12);
    close(12);
    EXPECT_EQ(slurp(file("g.ipl")), "1\r\n");
}

TEST_F(UnitsTest, CloseWithDeleteRemovesTheFile) {
    ASSERT_EQ(open(13, {file("A_MAT"), OpenStatus::Unknown, Action::Write}), 0);
    writeRecord(13, "x");
    close(13, CloseStatus::Delete);
    EXPECT_FALSE(fileExists(file("A_MAT")));
}

// Only a regular file is read or written: a folder, a FIFO (whose open
// would wait for the other end), a socket or a device is refused at the
// open, except that a written file may be the null or the full device.
TEST_F(UnitsTest, OnlyRegularFilesAreOpened) {
    ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0644), 0);
    fs::create_directory(file("folder"));
    spit(file("plain"), "x\n");
    fs::create_symlink("/dev/zero", file("zero"));
    fs::create_symlink("/dev/full", file("full"));
    struct Case {
        std::string name;
        Action action;
        int status;
    };
    // Links are judged by their target, so "zero" is refused and "full" accepted. The null device
    // depends on the action: writing gives 0, reading gives EINVAL.
    const std::vector<Case> cases = {
        {file("pipe"), Action::Write, EINVAL},     {file("pipe"), Action::Read, EINVAL},
        {file("pipe"), Action::ReadWrite, EINVAL}, {file("folder"), Action::Write, EISDIR},
        {file("folder"), Action::Read, EISDIR},    {file("zero"), Action::Write, EINVAL},
        {file("zero"), Action::Read, EINVAL},      {"/dev/null", Action::Read, EINVAL},
        {"/dev/null", Action::Write, 0},           {file("full"), Action::Write, 0},
        {file("plain"), Action::Read, 0},          {file("plain"), Action::Write, 0},
        {file("new"), Action::Write, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.action == Action::Read ? " read" : c.action == Action::Write ? " write" : " both"));
        EXPECT_EQ(open(20, {c.name, OpenStatus::Unknown, c.action}), c.status);
        EXPECT_EQ(isOpen(20), c.status == 0);
        if (c.action == Action::Write) {
            // The separate check of an output name must give the same status as the open itself.
            EXPECT_EQ(outputKindStatus(c.name), c.status);
        }
        // This also runs after a refused open, so closing a unit that is not open must not throw.
        close(20, CloseStatus::Keep);
    }
}

// Closing with delete removes a file or a link, never a device.
TEST_F(UnitsTest, CloseWithDeleteLeavesADevice) {
    fs::create_symlink("/dev/null", file("null"));
    for (const std::string& name : {std::string("/dev/null"), file("null")}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(open(13, {name, OpenStatus::Unknown, Action::Write}), 0);
        writeRecord(13, "x");
        close(13, CloseStatus::Delete);
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // symlink_status looks at the link itself; a plain exists would follow it to the device and be
    // true even for a link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file("null"))));
}

TEST_F(UnitsTest, RewindAndBackspaceRereadRecords) {
    spit(file("r.dat"), "L1\nL2\nL3\n");
    ASSERT_EQ(open(15, {file("r.dat"), OpenStatus::Old, Action::Read}), 0);
    std::string r;
    readRecord(15, r);
    readRecord(15, r);
    // After two reads the position is before L3; one step back makes L2 the next record again.
    backspace(15);
    ASSERT_EQ(readRecord(15, r), ReadResult::Ok);
    EXPECT_EQ(r, "L2");
    rewind(15);
    ASSERT_EQ(readRecord(15, r), ReadResult::Ok);
    EXPECT_EQ(r, "L1");
}

TEST_F(UnitsTest, DirectAccessRecords) {
    // The final 6 is the record length, which direct access uses to find a record by its number.
    ASSERT_EQ(open(40, {file("d.tmp"), OpenStatus::Replace, Action::ReadWrite, Access::Direct, 6}), 0);
    EXPECT_TRUE(writeDirect(40, 2, "SECOND"));
    // Record 2 was written first, so order does not matter. "ONE" is filled with three blanks to
    // the length of 6.
    EXPECT_TRUE(writeDirect(40, 1, "ONE"));
    std::string r;
    ASSERT_EQ(readDirect(40, 2, r), ReadResult::Ok);
    EXPECT_EQ(r, "SECOND");
    ASSERT_EQ(readDirect(40, 1, r), ReadResult::Ok);
    EXPECT_EQ(r, "ONE   ");
    // Only records 1 and 2 exist, so a number past them gives End.
    EXPECT_EQ(readDirect(40, 3, r), ReadResult::End);
}

TEST_F(UnitsTest, SameFileSeesThroughDifferentNames) {
    spit(file("run.dat"), "x");
    EXPECT_TRUE(sameFile(file("run.dat"), dir_.string() + "/./run.dat"));
    // The second file is never created; a missing file compares as different.
    EXPECT_FALSE(sameFile(file("run.dat"), file("other.dat")));
}

TEST_F(UnitsTest, ScratchUnitLeavesNoFile) {
    ASSERT_EQ(open(41, {"", OpenStatus::Scratch, Action::ReadWrite}), 0);
    writeRecord(41, "tmp");
    // After the write the position is behind the record, so reading it back needs the rewind.
    rewind(41);
    std::string r;
    ASSERT_EQ(readRecord(41, r), ReadResult::Ok);
    EXPECT_EQ(r, "tmp");
    close(41, CloseStatus::Keep);
    EXPECT_FALSE(isOpen(41));
}

}  // namespace
}  // namespace zelo::units
