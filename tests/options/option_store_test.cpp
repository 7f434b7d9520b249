/*
 * Tests the option store, a text file whose lines hold a name in the first 20 columns and its
 * value behind it. GETOPT and RDDATA read it, MODOPT and WRDATA change it, and these four work on
 * the file named in the global option state, which the fixture sets first. CPYOPT creates a file
 * from a given source, and SAVEOPTAS moves the state on to a new name. A typical test writes raw
 * bytes, makes a call and compares the file, the log or the value read back.
 */
#include "options/option_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/option_system.h"
#include "options/option_test_support.h"

namespace zelo {
namespace {

using test::crlf;

std::string record(const std::string& name, const std::string& value) {
    // The end is left unpadded, as in a file edited by hand. The name may have 20 characters at
    // most, otherwise the unsigned subtraction wraps and the constructor throws.
    return name + std::string(20 - name.size(), ' ') + value;
}

// A record as MODOPT writes it: 256 characters.
std::string full(const std::string& name, const std::string& value) {
    std::string r = record(name, value);
    // The 20 columns of the name leave 236 for the value.
    r.resize(256, ' ');
    return r;
}

class OptionStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        optionSystemState().reset();
        // Sets the name but creates no file, since a missing file is a case of its own.
        optionSystemState().localOptionFile = file();
    }
    void TearDown() override { optionSystemState().reset(); }
    std::string file() const { return dir_.file("zelo11.OPT"); }
    void write(const std::string& bytes) const { test::spit(file(), bytes); }
    std::string contents() const { return test::slurp(file()); }
    std::string get(const std::string& name) const {
        // Starts with a text so that a GETOPT which left the value untouched would be noticed: a
        // missing name must give a blank.
        Text<256> value("not blank");
        GETOPT(name, value);
        return value.trimmedStr();
    }

    test::ScratchDir dir_;
    test::LogCapture log_{dir_};
};

struct GetCase {
    const char* what;
    std::string file;
    std::string name;
    std::string expected;
};

TEST_F(OptionStoreTest, GetoptFindsTheLastRecordOfTheName) {
    // Stored names match in lower case too, and the last of several records counts. The value
    // begins in column 21 with its own leading blanks and ends at column 256, so 236 letters v are
    // read and "beyond" is dropped.
    const std::vector<GetCase> cases = {
        {"no record", crlf({record("OTHER", "X")}), "LANGUAGE", ""},
        {"blank value", crlf({record("LANGUAGE", "   ")}), "LANGUAGE", ""},
        {"name only", crlf({"LANGUAGE"}), "LANGUAGE", ""},
        {"stored in lower case", crlf({record("language", "FRN")}), "LANGUAGE", "FRN"},
        {"last record wins", crlf({record("KA10", "1.0"), record("KA10", "2.0")}), "KA10", "2.0"},
        {"LF line ends, leading blanks kept", record("KA14PLOT-3", " 12.5") + "\n", "KA14PLOT-3", " 12.5"},
        {"value beyond column 256 not read", crlf({record("K", std::string(236, 'v') + "beyond")}), "K",
         std::string(236, 'v')},
        {"empty file", "", "K", ""},
    };
    for (const GetCase& c : cases) {
        write(c.file);
        EXPECT_EQ(get(c.name), c.expected) << c.what;
    }
}

TEST_F(OptionStoreTest, GetoptCutsToTheCallersLength) {
    write(crlf({record("FILE_KOO", "network.koo")}));
    // The length of the variable decides: 7 characters cut network.koo to "network" without an
    // error, while 300 are filled up with blanks.
    Text<7> shortValue;
    GETOPT("FILE_KOO", shortValue);
    EXPECT_EQ(shortValue.view(), "network");
    Text<300> longValue;
    GETOPT("FILE_KOO", longValue);
    EXPECT_EQ(longValue.trimmed(), "network.koo");
    EXPECT_EQ(longValue.size(), 300u);
}

struct ModCase {
    const char* what;
    std::string before;
    std::string name;
    std::string value;
    std::string after;     // the file's bytes afterwards
    std::string readBack;  // what GETOPT then returns
};

TEST_F(OptionStoreTest, ModoptRoundTripsThroughTheFile) {
    const std::string v300(300, 'x');
    // A change rewrites the whole file: untouched records are padded to 256 characters too, and a
    // name stored in lower case comes back in upper case. A blank value clears an existing record,
    // which then stays with its name, but adds none for a missing name.
    const std::vector<ModCase> cases = {
        {"empty file", "", "LANGUAGE", "ENG", crlf({full("LANGUAGE", "ENG")}), "ENG"},
        {"replace", crlf({record("KA10", "1.0"), record("LANGUAGE", "GER")}), "LANGUAGE", "FRN",
         crlf({full("KA10", "1.0"), full("LANGUAGE", "FRN")}), "FRN"},
        {"append", crlf({record("KA10", "1.0")}), "KA12", "0.130  0.06",
         crlf({full("KA10", "1.0"), full("KA12", "0.130  0.06")}), "0.130  0.06"},
        {"name upper-cased", crlf({record("language", "GER")}), "LANGUAGE", "ITL", crlf({full("LANGUAGE", "ITL")}),
         "ITL"},
        {"blank value for a missing name adds nothing", crlf({record("KA10", "1.0")}), "KA12", "",
         crlf({full("KA10", "1.0")}), ""},
        {"blank value clears", crlf({record("KA10", "1.0")}), "KA10", "  ", crlf({full("KA10", "")}), ""},
        {"value cut to 236", "", "K", v300, crlf({full("K", v300.substr(0, 236))}), v300.substr(0, 236)},
        // Every record of a name that stands twice takes the value, so that
        // the value set is the value read.
        {"name twice", crlf({record("LANGUAGE", "GER"), record("KA10", "1.0"), record("LANGUAGE", "FRN")}),
         "LANGUAGE", "ENG", crlf({full("LANGUAGE", "ENG"), full("KA10", "1.0"), full("LANGUAGE", "ENG")}), "ENG"},
    };
    for (const ModCase& c : cases) {
        write(c.before);
        MODOPT(c.name, c.value);
        EXPECT_EQ(contents(), c.after) << c.what;
        // Reading back shows that both routines agree on the format, which the bytes alone do not
        // prove.
        EXPECT_EQ(get(c.name), c.readBack) << c.what;
    }
}

TEST_F(OptionStoreTest, ModoptCutsAnOldLongerFile) {
    // The second line has 20 + 236 + 500 = 756 characters, so the new file is shorter than the old
    // one. Writing over it without cutting would leave old bytes at the end.
    write(crlf({record("A", std::string(236, 'a')), record("B", std::string(236, 'b')) + std::string(500, 'c')}));
    MODOPT("B", "short");
    EXPECT_EQ(contents(), crlf({full("A", std::string(236, 'a')), full("B", "short")}));
}

TEST_F(OptionStoreTest, MissingOptionFileIsFatal) {
    for (const char* routine : {"GETOPT", "MODOPT", "RDDATA", "WRDATA"}) {
        Text<256> value;
        std::array<Text<20>, 1> names{"K"};
        std::array<Text<256>, 1> values{};
        const std::string which = routine;
        // The four routines run one after another on the same missing file, and their messages
        // collect in the log in this order.
        const int status = test::stopStatus([&] {
            if (which == "GETOPT") GETOPT("K", value);
            if (which == "MODOPT") MODOPT("K", "1");
            if (which == "RDDATA") RDDATA(names, values, 1);
            if (which == "WRDATA") WRDATA(names, values, 1);
        });
        EXPECT_EQ(status, 2) << routine;
    }
    const std::string name = Text<256>(file()).str();
    const std::string block = " **** Error in Routine %s : Open Option File\r\n"
                              "            Open File         : " + name + "\r\n"
                              "            I/O-Status        :     2\r\n";
    std::string expected;
    for (const char* routine : {"GETOPT", "MODOPT", "RDDATA", "WRDATA"}) {
        std::string b = block;
        b.replace(b.find("%s"), 2, routine);
        expected += b;
    }
    EXPECT_EQ(log_.text(), expected);
    // A failed call must not leave an empty option file behind.
    EXPECT_FALSE(units::fileExists(file()));
}

TEST_F(OptionStoreTest, RddataReadsAList) {
    write(crlf({record("ka01-1", "3"), record("KA01-2", "0.50"), record("KA01-1", "4")}));
    // KA01-1 is asked for twice and both places get the last value, 4, although one of its records
    // is in lower case. KA01-3 has no record and comes back blank instead of keeping "old".
    const std::array<Text<20>, 4> names{"KA01-1", "KA01-2", "KA01-3", "KA01-1"};
    std::array<Text<256>, 4> values{"old", "old", "old", "old"};
    RDDATA(names, values, 4);
    EXPECT_EQ(values[0].trimmed(), "4");
    EXPECT_EQ(values[1].trimmed(), "0.50");
    EXPECT_TRUE(values[2].blank());
    EXPECT_EQ(values[3].trimmed(), "4");
}

TEST_F(OptionStoreTest, WrdataKeepsEverythingBehindABlankRecord) {
    write(crlf({record("KA10", "1.0"), "", record("KA12", "0.130"), record("ka13-1", "2")}));
    // KA12 is replaced in place and KA10 is cleared down to its name. The two names without a
    // match are appended in list order. Unlike MODOPT, WRDATA does not pad the records and leaves
    // stored names as they are.
    const std::array<Text<20>, 4> names{"KA12", "KA14-1", "KA13-1", "KA10"};
    std::array<Text<256>, 4> values{"0.140", "AF", "5", ""};
    WRDATA(names, values, 4);
    // The stored names are compared as they stand: "ka13-1" is not KA13-1.
    EXPECT_EQ(contents(), crlf({"KA10", " ", record("KA12", "0.140"), record("ka13-1", "2"), record("KA14-1", "AF"),
                                record("KA13-1", "5")}));
    // The values are blanked on return, so a caller that still needs them has to keep a copy.
    for (const Text<256>& v : values) EXPECT_TRUE(v.blank());
}

TEST_F(OptionStoreTest, WrdataCapacityOf256Records) {
    std::vector<std::string> lines;
    // With 255 records there is room for one more, so the first WRDATA still succeeds and fills
    // the file.
    for (int i = 1; i <= 255; ++i) lines.push_back(record("K" + std::to_string(i), "v"));
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    write(bytes);
    const std::array<Text<20>, 1> names{"NEW"};
    std::array<Text<256>, 1> values{"added"};
    WRDATA(names, values, 1);
    EXPECT_EQ(get("NEW"), "added");

    // 256 records: full, even though the name is already there.
    values[0] = "again";
    EXPECT_EQ(test::stopStatus([&] { WRDATA(names, values, 1); }), 2);
    EXPECT_EQ(log_.text(), " **** Error in Routine WRDATA : Too many Entries in\r\n"
                           "            File              : " + Text<256>(file()).str() + "\r\n"
                           "            max. Entries      :   256\r\n");
    // The refused call has left the file unchanged.
    EXPECT_EQ(get("NEW"), "added");
    // MODOPT refuses to add a 257th record the same way.
    EXPECT_EQ(test::stopStatus([&] { MODOPT("OTHER", "x"); }), 2);
    // In a full file MODOPT can still replace an existing record, which WRDATA refuses.
    MODOPT("NEW", "changed");
    EXPECT_EQ(get("NEW"), "changed");
}

TEST_F(OptionStoreTest, CpyoptCopiesOnlyToAMissingTarget) {
    const std::string source = dir_.file("zelo11.DEF");
    test::spit(source, crlf({record("LANGUAGE", "ENG") + "   ", "    ", record("KA10", "1.0")}));
    CPYOPT(source, file());
    // The copy drops trailing blanks and turns a blank record into an empty line, but it does not
    // pad to 256 characters.
    EXPECT_EQ(contents(), crlf({record("LANGUAGE", "ENG"), "", record("KA10", "1.0")}));

    write("");  // an existing target, even an empty one, is left alone
    test::spit(source, crlf({record("OTHER", "x")}));
    CPYOPT(source, file());
    EXPECT_EQ(contents(), "");
    CPYOPT(dir_.file("missing.DEF"), file());  // the source is then not opened
    EXPECT_EQ(log_.text(), "");
}

TEST_F(OptionStoreTest, CpyoptWithoutSourceIsFatal) {
    const std::string source = dir_.file("none.DEF");
    EXPECT_EQ(test::stopStatus([&] { CPYOPT(source, file()); }), 2);
    EXPECT_EQ(log_.text(), " **** Error in Routine CPYOPT : Open Default-Option-File not possible\r\n"
                           "            File              : " + source + "\r\n"
                           "            I/O-Status        :     2\r\n");
    // An empty target left behind would count as existing at the next start and keep the defaults
    // from being copied.
    EXPECT_FALSE(units::fileExists(file()));
}

TEST_F(OptionStoreTest, CpyoptTargetThatCannotBeCreatedIsFatal) {
    const std::string source = dir_.file("zelo11.DEF");
    test::spit(source, crlf({record("LANGUAGE", "ENG")}));
    // The folders above the target do not exist, and CPYOPT does not create them.
    const std::string target = dir_.file("no/such/dir/x.OPT");
    EXPECT_EQ(test::stopStatus([&] { CPYOPT(source, target); }), 2);
    EXPECT_EQ(log_.text(), " **** Error in Routine CPYOPT : Open local Option-File not possible\r\n"
                           "            File              : " + target + "\r\n"
                           "            I/O-Status        :     2\r\n");
}

TEST_F(OptionStoreTest, SethideSetsAndClearsTheMarker) {
    struct Case {
        const char* value;
        const char* marker;
    };
    write("");
    // An empty value hides just as the word HIDE does, in either case and with a leading blank.
    // The whole word is compared, so "Hidden" clears the marker. The expected results alternate,
    // so a call without effect would fail.
    const std::vector<Case> cases = {{" hide", "HIDDEN"}, {"show", ""}, {"", "HIDDEN"}, {"Hidden", ""},
                                     {"HIDE", "HIDDEN"}};
    for (const Case& c : cases) {
        SETHIDE("KA14PLOT-5", c.value);
        // The marker is an ordinary record under the name with a $ in front.
        EXPECT_EQ(get("$KA14PLOT-5"), c.marker) << c.value;
    }
}

TEST_F(OptionStoreTest, SaveoptasContinuesUnderTheNewName) {
    write(crlf({record("LANGUAGE", "FRN")}));
    const std::string other = dir_.file("proj.OPT");
    SAVEOPTAS(other);
    EXPECT_EQ(optionSystemState().localOptionFile.trimmed(), other);
    // MODOPT ends the program on a missing file, so this also shows that SAVEOPTAS has created the
    // new one.
    MODOPT("LANGUAGE", "ITL");
    EXPECT_EQ(get("LANGUAGE"), "ITL");
    EXPECT_EQ(contents(), crlf({record("LANGUAGE", "FRN")}));  // the old file keeps its contents
}

}  // namespace
}  // namespace zelo
