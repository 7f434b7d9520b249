/*
 * Checks writing and reading of records under Fortran format texts. One group of tests replays
 * cases recorded from gfortran: table() loads them once, their tagged items become values or read
 * targets, and the outcome is compared as strings, with reals given by their bits. The other tests
 * state their expectations in place, for parsing, output, input and failures, and the last one
 * feeds seeded random formats and records through both directions. Parsing and writing signal
 * errors by throwing FormatError, whereas reads return a ReadStatus.
 */
#include "runtime/format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

namespace zelo::fmt {
namespace {

// ---------------------------------------------------------------------------
// The table of cases that gfortran edited (tests/runtime/data/format_table.txt,
// made by gen_format_table.sh from gen_format_table.f90).

struct TableCase {
    // Number of the line that opens the case in the table file, used in failure messages.
    int line = 0;
    char kind = 0;  // 'W' formatted write, 'L' list-directed write, 'R' read
    std::string format;
    std::vector<std::string> items;    // values (W, L) or target kinds (R)
    std::vector<std::string> records;  // written records (W, L) or input records (R)
    std::string status;                // R: OK, ERR or END
    std::vector<std::string> results;  // R: the targets after the read
};

// Empty fields are kept, so two tabs in a row give an empty string between them. An empty input
// gives one empty field, and callers can therefore rely on element 0.
std::vector<std::string> splitTabs(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t t = s.find('\t', start);
        out.push_back(s.substr(start, t == std::string::npos ? std::string::npos : t - start));
        if (t == std::string::npos) break;
        start = t + 1;
    }
    return out;
}

// The cases are loaded at the first call and live until the program ends, which the text values
// made by decodeValue depend on. A file that cannot be opened gives an empty table, and
// TableIsPresent then fails.
const std::vector<TableCase>& table() {
    static const std::vector<TableCase> cases = [] {
        std::vector<TableCase> out;
        std::ifstream in(std::string(ZELO_SOURCE_DIR) + "/tests/runtime/data/format_table.txt", std::ios::binary);
        std::string line;
        int no = 0;
        TableCase* cur = nullptr;
        while (std::getline(in, line)) {
            ++no;
            // An "@" line opens a case: its second character is the kind, and the fields after it
            // are the format and the items.
            if (line.rfind("@", 0) == 0) {
                auto f = splitTabs(line);
                TableCase c;
                c.line = no;
                c.kind = f[0][1];
                std::size_t first = 1;
                // List-directed writes carry no format field, so their items start one field
                // earlier.
                if (c.kind != 'L') c.format = f[first++];
                c.items.assign(f.begin() + static_cast<std::ptrdiff_t>(first), f.end());
                out.push_back(std::move(c));
                // Adding a case may move the vector's elements, so the pointer is taken anew after
                // each push_back and is not used across one.
                cur = &out.back();
            } else if (cur != nullptr && line.rfind(">", 0) == 0) {
                // Only the mark is cut off, because blanks at either end of a record are part of
                // the comparison.
                cur->records.push_back(line.substr(1));
            } else if (cur != nullptr && line.rfind("=", 0) == 0) {
                auto f = splitTabs(line.substr(1));
                // The first field is the status, and the rest are the expected contents of the
                // targets in order.
                cur->status = f[0];
                cur->results.assign(f.begin() + 1, f.end());
            }
        }
        return out;
    }();
    return cases;
}

// Items are split at the first colon, so a text that itself holds colons stays whole in the body.
std::string tag(const std::string& item) { return item.substr(0, item.find(':')); }
std::string body(const std::string& item) { return item.substr(item.find(':') + 1); }

template <class U>
U hexBits(const std::string& s) {
    return static_cast<U>(std::stoull(s, nullptr, 16));
}

// Reals are stored as hexadecimal bit patterns, so no decimal conversion can disturb them:
// r4:3FC00000 is 1.5. Texts are passed as a view into item and not into the local copy b, which
// would be gone on return.
Value decodeValue(const std::string& item) {
    const std::string t = tag(item);
    const std::string b = body(item);
    if (t == "i") return Value(std::stoi(b));
    if (t == "j") return Value(std::stoll(b));
    if (t == "r4") return Value(std::bit_cast<float>(hexBits<std::uint32_t>(b)));
    if (t == "r8") return Value(std::bit_cast<double>(hexBits<std::uint64_t>(b)));
    if (t == "l") return Value(b == "T");
    // a: the text stays in the table, which outlives the Value
    return Value(std::string_view(item).substr(2));
}

// Pads with zeros and uses capitals, because the result is compared with the table as a string.
std::string hex(std::uint64_t v, int digits) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
    return buf;
}

// Storage for one read target, set as the generator sets it before a read.
struct Slot {
    // The kind is one of the table's target tags, or c followed by a length. The odd starting
    // values make a target that the read left alone recognisable in the comparison.
    std::string kind;
    int i = -99;
    long long j = -99;
    float r4 = -99.0f;
    double r8 = -99.0;
    bool l = false;
    std::string c;

    explicit Slot(std::string k) : kind(std::move(k)) {
        // c8 gives a buffer of eight # characters.
        if (kind[0] == 'c') c.assign(static_cast<std::size_t>(std::stoi(kind.substr(1))), '#');
    }
    // The target refers to the members of this slot, so the slot must stay where it is until the
    // read is done and its content encoded.
    Target target() {
        if (kind == "i") return Target(i);
        if (kind == "j") return Target(j);
        if (kind == "r4") return Target(r4);
        if (kind == "r8") return Target(r8);
        if (kind == "l") return Target(l);
        return Target(c.data(), c.size());
    }
    // Writes the content in the notation of the table's results, with reals as bits, so that even
    // the last binary digit and the sign of zero count.
    std::string encode() const {
        if (kind == "i") return "i:" + std::to_string(i);
        if (kind == "j") return "j:" + std::to_string(j);
        if (kind == "r4") return "r4:" + hex(std::bit_cast<std::uint32_t>(r4), 8);
        if (kind == "r8") return "r8:" + hex(std::bit_cast<std::uint64_t>(r8), 16);
        if (kind == "l") return std::string("l:") + (l ? "T" : "F");
        return "a:" + c;
    }
};

const char* statusName(ReadStatus::Code c) {
    switch (c) {
    case ReadStatus::Code::Ok: return "OK";
    case ReadStatus::Code::Error: return "ERR";
    case ReadStatus::Code::End: return "END";
    }
    return "?";
}

// The brackets make blanks at the ends of a record visible in a failure message.
std::string show(const std::vector<std::string>& recs) {
    std::string s;
    for (const auto& r : recs) s += "[" + r + "]\n";
    return s;
}

TEST(FormatTable, TableIsPresent) {
    std::size_t w = 0, l = 0, r = 0;
    // The conditional yields one of the three counters itself, not a copy, so the increment
    // reaches it.
    for (const auto& c : table()) (c.kind == 'W' ? w : c.kind == 'L' ? l : r)++;
    EXPECT_GT(w, 0u);
    EXPECT_GT(l, 0u);
    EXPECT_GT(r, 0u);
}

TEST(FormatTable, FormattedWritesMatchGfortran) {
    for (const auto& c : table()) {
        if (c.kind != 'W') continue;
        std::vector<Value> values;
        for (const auto& it : c.items) values.push_back(decodeValue(it));
        std::vector<std::string> got;
        // A format that is wrongly refused is reported with its table line, and the remaining
        // cases still run.
        try {
            got = writeRecords(Format::parse(c.format), values);
        } catch (const FormatError& e) {
            ADD_FAILURE() << "line " << c.line << " " << c.format << ": " << e.what();
            continue;
        }
        EXPECT_EQ(got, c.records) << "line " << c.line << " format " << c.format << " " << c.items[0]
                                  << "\nexpected:\n"
                                  << show(c.records) << "got:\n"
                                  << show(got);
    }
}

TEST(FormatTable, ListDirectedWritesMatchGfortran) {
    for (const auto& c : table()) {
        if (c.kind != 'L') continue;
        std::vector<Value> values;
        for (const auto& it : c.items) values.push_back(decodeValue(it));
        // A list-directed case must have exactly one record, which also makes the access to
        // records[0] below valid.
        ASSERT_EQ(c.records.size(), 1u) << "line " << c.line;
        const std::string got = writeList(values);
        EXPECT_EQ(got, c.records[0]) << "line " << c.line << " values " << (c.items.empty() ? "" : c.items[0]);
    }
}

TEST(FormatTable, ReadsMatchGfortran) {
    for (const auto& c : table()) {
        if (c.kind != 'R') continue;
        // A deque does not move its elements when it grows at the end. With a vector, the targets
        // taken from earlier slots would dangle.
        std::deque<Slot> slots;
        std::vector<Target> targets;
        for (const auto& k : c.items) targets.push_back(slots.emplace_back(k).target());
        ReadStatus st;
        // A lone asterisk stands for a list-directed read, which goes to readList and takes a
        // single record.
        if (c.format == "*") {
            ASSERT_EQ(c.records.size(), 1u) << "line " << c.line;
            st = readList(c.records[0], targets);
        } else {
            // Record 0 is handed over directly, so the source starts with record 1. It returns
            // false once the recorded input is used up, which the reader sees as the end of the
            // file.
            std::size_t nextRec = 1;
            RecordSource next = [&](std::string& r) {
                if (nextRec >= c.records.size()) return false;
                r = c.records[nextRec++];
                return true;
            };
            st = readRecords(Format::parse(c.format), c.records.at(0), next, targets);
        }
        const std::string where = "line " + std::to_string(c.line) + " format " + c.format + " record [" +
                                  c.records.at(0) + "] " + st.message;
        EXPECT_EQ(statusName(st.code), c.status) << where;
        if (c.status == "ERR") continue;  // what stays in the targets after an error is not ours to copy
        // After END the targets are compared too, so values stored before the input ran out must
        // be there and the others must be unchanged.
        for (std::size_t k = 0; k < slots.size(); ++k)
            EXPECT_EQ(slots[k].encode(), c.results.at(k)) << where << " target " << k + 1;
    }
}

// ---------------------------------------------------------------------------
// Parsing

TEST(FormatParse, MalformedTextsThrow) {
    const char* bad[] = {
        "(I3",        "(2(I3)",     "(,I3)",       "(I3,,I4)",   "(I)",       "(F10)",     "(F10.)",
        "(E10.2E)",   "(E10.2E0)",  "(A0)",        "(L0)",       "(0X,I3)",   "(T0,I3)",   "(TL,I3)",
        "(0I3)",      "(P,I3)",     "(2PI3)",      "(I3.)",      "(I3.4)",    "(F5.1.2)",  "(A3.2)",
        "(Q)",        "($)",        "(B5)",        "(ES10.2)",   "(I3) xyz",  "(I3))",     "(I3,'abc)",
        "(5H)",       "(0H)",       "(3:,I3)",     "(I99999999)", "(-I3)",     "(E0.3)",    "(X.2)",
        "(D10.3E2)",  "(G10)",      "(2'ab')",
    };
    // The text is appended to the message because the loop would otherwise not tell which entry
    // was accepted.
    for (const char* text : bad) EXPECT_THROW(Format::parse(text), FormatError) << text;
}

TEST(FormatParse, AcceptedForms) {
    // blanks anywhere, lower case, missing commas, a trailing comma, bare lists
    EXPECT_EQ(writeRecord(Format::parse("(I 5, F 9 . 4)"), std::vector<Value>{7, 1.5}), "    7   1.5000");
    // Without a comma, the blank between the descriptors separates them.
    EXPECT_EQ(writeRecord(Format::parse("(i3 f5.1)"), std::vector<Value>{7, 1.5}), "  7  1.5");
    EXPECT_EQ(writeRecord(Format::parse("(I3,)"), std::vector<Value>{7}), "  7");
    EXPECT_EQ(writeRecord(Format::parse("I3,1X,A"), std::vector<Value>{7, "x"}), "  7 x");
    EXPECT_EQ(writeRecord(Format::parse("  (I3)  "), std::vector<Value>{7}), "  7");
    EXPECT_EQ(writeRecord(Format::parse("(I2),(I3)"), std::vector<Value>{1, 2}), " 1  2");
    EXPECT_EQ(writeRecord(Format::parse("(1PE10.2)"), std::vector<Value>{0.125}), "  1.25E-01");
    // The scale factor 1P puts one digit before the point, turning 0.125 into 1.25E-01. Nine of
    // the ten repeats find no value and write nothing.
    EXPECT_EQ(writeRecord(Format::parse("(1P10E10.2)"), std::vector<Value>{0.125}), "  1.25E-01");
    // The output is itself a format text, built from two quoted pieces and I2.2, which writes 7 as
    // 07.
    EXPECT_EQ(writeRecord(Format::parse("('(F15.',I2.2,')')"), std::vector<Value>{7}), "(F15.07)");
    EXPECT_EQ(Format::parse("(A)").source(), "(A)");
}

TEST(FormatParse, CacheParsesOnce) {
    // Equal addresses show that the lookup returned the stored object and did not parse again.
    const Format& a = formatCache("(2X,I4,(T7,1P,10E10.2))");
    const Format& b = formatCache("(2X,I4,(T7,1P,10E10.2))");
    const Format& c = formatCache("(2X,I4,(T7,1P,10E10.2))      ");  // a blank-padded text field
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(&a, &c);
    EXPECT_NE(&a, &formatCache("(I4)"));
    // The cache passes a parse error on to its caller.
    EXPECT_THROW(formatCache("(I4"), FormatError);
}

// ---------------------------------------------------------------------------
// Output beyond the table

TEST(FormatWrite, RecordsAndJoining) {
    const Format f = Format::parse("(I3,/,I3)");
    std::vector<Value> v{1, 2};
    EXPECT_EQ(writeRecords(f, v), (std::vector<std::string>{"  1", "  2"}));
    EXPECT_EQ(writeRecord(f, v), "  1\n  2");
    EXPECT_EQ(writeRecord("(A)", {"one"}), "one");
    // Even without values a write produces one record, here an empty one.
    EXPECT_EQ(writeRecords(Format::parse("(A)"), std::vector<Value>{}), (std::vector<std::string>{""}));
    // a text holding a line feed stays one record
    EXPECT_EQ(writeRecords(Format::parse("(A)"), std::vector<Value>{"a\nb"}), (std::vector<std::string>{"a\nb"}));
}

TEST(FormatWrite, IntoReusesTheBuffer) {
    const Format& f = formatCache("(1X,A10,1X,A4,3F12.4,2F8.1)");
    std::string line = "old content that is longer than the line";
    std::vector<Value> v{"P1", "E001", 1.0, 2.0, 3.0, 4.0, 5.0};
    // The old content must be replaced, not appended to, and the result must equal that of
    // writeRecord.
    writeRecordInto(line, f, v);
    EXPECT_EQ(line, writeRecord(f, v));
    // The 17 columns are 1 blank, P1 right-justified in 10, 1 blank, E001, and the first blank of
    // the F12.4 field.
    EXPECT_EQ(line.substr(0, 17), "         P1 E001 ");
}

TEST(FormatWrite, TextTypesAndWideIntegers) {
    Text<6> name("ABC");
    // A Text<6> is written at its full length, so ABC brings its three padding blanks along.
    EXPECT_EQ(writeRecord("(A,'|')", {name}), "ABC   |");
    // A width smaller than the text writes the leftmost characters.
    EXPECT_EQ(writeRecord("(A2)", {std::string("xyz")}), "xy");
    // This number takes exactly 20 columns. Its absolute value does not fit a long long, so the
    // digits cannot be had by simply negating it.
    EXPECT_EQ(writeRecord("(I20)", {std::numeric_limits<long long>::min()}), "-9223372036854775808");
    EXPECT_EQ(writeRecord("(I3)", {std::size_t{42}}), " 42");
    EXPECT_TRUE(Value(5L).wide());
    EXPECT_FALSE(Value(5).wide());
}

TEST(FormatWrite, ValueOfTheWrongKindThrows) {
    // Values are not converted between kinds: a real under I, an integer under F, A, and a text
    // under L are refused.
    EXPECT_THROW(writeRecord("(I5)", {1.5}), FormatError);
    EXPECT_THROW(writeRecord("(F5.1)", {1}), FormatError);
    EXPECT_THROW(writeRecord("(A)", {1}), FormatError);
    EXPECT_THROW(writeRecord("(L1)", {"T"}), FormatError);
    // No descriptor here can take up the value, so repeating the format would never come to an
    // end.
    EXPECT_THROW(writeRecord("('no data')", {1}), FormatError);
    // G takes every kind
    EXPECT_EQ(writeRecord("(4G8.2)", {1, true, "ab", 1.5}), "       1       T      ab 1.5    ");  // gfortran
}

TEST(FormatWrite, RunawayFormatsStop) {
    // Repeat counts that multiply past any record end in FormatError, not a hang.
    EXPECT_THROW(writeRecord("(999999(999999(TL1)))", {}), FormatError);
    // Nearly 10^12 repeats, and here the record grows. TL1 in the line above writes no characters,
    // so a limit on record length alone would not stop that one.
    EXPECT_THROW(writeRecord("(999999(999999('ab')))", {}), FormatError);
}

// Writes gfortran's exact tie rule and digits for many values, checked
// against an independent exact rule: round half to even on the exact
// binary value, which is what the table shows gfortran doing.
TEST(FormatWrite, FixedAgreesWithExactDecimalRounding) {
    // The fixed seed gives the same values in each run, so a failure can be repeated.
    std::mt19937_64 rng(12345);
    std::uniform_int_distribution<int> cents(-200000, 200000);
    for (int k = 0; k < 2000; ++k) {
        // n/8 values are exact binary ties at two decimals when n is odd
        const double v = cents(rng) / 8.0;
        char expect[64];
        // Ties go to the even digit: 0.125 becomes 0.12 and 0.375 becomes 0.38. The largest
        // magnitude, 25000.00, fits the ten columns with its sign.
        std::snprintf(expect, sizeof expect, "%10.2f", v);  // glibc: exact value, ties to even
        EXPECT_EQ(writeRecord("(F10.2)", {v}), expect) << v;
    }
}

// ---------------------------------------------------------------------------
// Input beyond the table

TEST(FormatRead, ImpliedDecimalsAndBlankModes) {
    double x = 0;
    int i = 0;
    EXPECT_TRUE(readRecord("(F11.4)", "         30", {x}).ok());
    // Without a decimal point in the field the last four digits are decimals, so 30 is read as
    // 0.0030.
    EXPECT_DOUBLE_EQ(x, 0.003);
    EXPECT_TRUE(readRecord("(BZ,F11.4)", "30         ", {x}).ok());
    // BZ turns the nine trailing blanks into zeros, giving 30000000000, and the four implied
    // decimals leave 3000000.
    EXPECT_DOUBLE_EQ(x, 3000000.0);
    EXPECT_TRUE(readRecord("(BZ,I7)", "5      ", {i}).ok());
    EXPECT_EQ(i, 5000000);
    // BZ was set inside the previous format only. Here trailing blanks are ignored again and the
    // field is just 5.
    EXPECT_TRUE(readRecord("(I7)", "5      ", {i}).ok());
    EXPECT_EQ(i, 5);
    // BZ holds for the rest of the format, BN switches back
    int a = 0, b = 0;
    EXPECT_TRUE(readRecord("(BZ,I2,BN,I2)", "1 1 ", {a, b}).ok());
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 1);
}

TEST(FormatRead, TextTargets) {
    Text<4> name;
    Text<10> longer;
    // A2 fills only part of the four characters and the rest become blanks. A without a width
    // takes the length of its target, 10 characters, and leaves the remaining input unread.
    EXPECT_TRUE(readRecord("(A2,A)", "XYABCDEFGHIJKL", {name, longer}).ok());
    EXPECT_EQ(name.view(), "XY  ");
    EXPECT_EQ(longer.view(), "ABCDEFGHIJ");
    EXPECT_TRUE(readRecord("(A6)", "123456", {name}).ok());
    // A field wider than the target keeps the rightmost characters, unlike output, where the
    // leftmost ones are written.
    EXPECT_EQ(name.view(), "3456");
    // past the record's end: blanks
    EXPECT_TRUE(readRecord("(T3,A)", "ab", {name}).ok());
    EXPECT_EQ(name.view(), "    ");
}

TEST(FormatRead, MultiRecordAndEnd) {
    std::vector<std::string> more{"  22", "  33"};
    std::size_t at = 0;
    // The source holds more and at by reference, so the second read below can reuse it after both
    // have been reset.
    RecordSource next = [&](std::string& r) {
        if (at >= more.size()) return false;
        r = more[at++];
        return true;
    };
    int a = 0, b = 0, c = 0;
    std::vector<Target> t{a, b, c};
    // One I4 serves three targets: the format starts over for each, and each restart takes a new
    // record from the source.
    ReadStatus st = readRecords(Format::parse("(I4)"), "  11", next, t);
    EXPECT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 22);
    EXPECT_EQ(c, 33);
    at = 0;
    more = {"  22"};
    c = -1;
    st = readRecords(Format::parse("(I4,/,I4,/,I4)"), "  11", next, t);
    // The second record exists but the third does not, so the read ends at the second slash and c
    // keeps its -1.
    EXPECT_EQ(st.code, ReadStatus::Code::End);
    EXPECT_EQ(b, 22);
    EXPECT_EQ(c, -1);
    // without a record source a "/" is the end of input
    EXPECT_EQ(readRecord("(I2,/,I2)", "11", {a, b}).code, ReadStatus::Code::End);
}

TEST(FormatRead, FailuresAreReported) {
    int i = 7;
    long long j = 0;
    double x = 0;
    float f = 0;
    bool l = false;
    ReadStatus st = readRecord("(I5)", "12x45", {i});
    EXPECT_EQ(st.code, ReadStatus::Code::Error);
    // The message names what was expected, and the target keeps its old value after the failed
    // conversion.
    EXPECT_NE(st.message.find("integer"), std::string::npos);
    EXPECT_EQ(i, 7);
    // The value is one above the largest 32-bit int, so it fails for i but fits j.
    EXPECT_EQ(readRecord("(I12)", " 2147483648", {i}).code, ReadStatus::Code::Error);
    EXPECT_TRUE(readRecord("(I12)", " 2147483648", {j}).ok());
    EXPECT_EQ(j, 2147483648LL);
    EXPECT_EQ(readRecord("(I25)", "999999999999999999999999", {j}).code, ReadStatus::Code::Error);
    // In 64-bit arithmetic this number wraps round to 1, so a look at the final result alone would
    // not notice the overflow.
    EXPECT_EQ(readRecord("(I20)", "18446744073709551617", {j}).code, ReadStatus::Code::Error);  // 2^64 + 1
    EXPECT_TRUE(readRecord("(I20)", " 9223372036854775807", {j}).ok());
    EXPECT_EQ(j, std::numeric_limits<long long>::max());
    // a real beyond the target's range is an error, not an infinity
    EXPECT_EQ(readRecord("(F10.0)", "1E39", {f}).code, ReadStatus::Code::Error);
    EXPECT_EQ(readRecord("(F10.0)", "1E309", {x}).code, ReadStatus::Code::Error);
    EXPECT_EQ(readRecord("(F10.0)", "Infinity", {x}).code, ReadStatus::Code::Error);
    EXPECT_EQ(readRecord("(F10.0)", "NaN", {x}).code, ReadStatus::Code::Error);
    EXPECT_EQ(readList("inf", {x}).code, ReadStatus::Code::Error);
    EXPECT_EQ(readList("1e999", {x}).code, ReadStatus::Code::Error);
    // ... but far below the smallest value it is zero, as gfortran reads it
    EXPECT_TRUE(readRecord("(F10.0)", "1E-999", {x}).ok());
    EXPECT_EQ(x, 0.0);
    // wrong target kinds
    EXPECT_EQ(readRecord("(I3)", "  1", {x}).code, ReadStatus::Code::Error);
    EXPECT_EQ(readRecord("(F3.0)", "  1", {i}).code, ReadStatus::Code::Error);
    EXPECT_EQ(readRecord("(L1)", "T", {i}).code, ReadStatus::Code::Error);
    EXPECT_EQ(readRecord("(A1)", "T", {l}).code, ReadStatus::Code::Error);
    // a malformed format read through the text interface
    EXPECT_EQ(readRecord("(I3", "  1", {i}).code, ReadStatus::Code::Error);
    // a record source that throws
    RecordSource bad = [](std::string&) -> bool { throw std::runtime_error("disk gone"); };
    std::vector<Target> t{i, i};
    // An exception from the record source is also turned into an error status and does not reach
    // the caller.
    EXPECT_EQ(readRecords(Format::parse("(I1,/,I1)"), "1", bad, t).code, ReadStatus::Code::Error);
}

TEST(FormatRead, HugeWidthsAndPositions) {
    int i = 0;
    double x = 0;
    // The field ends with the record, so the huge width only means reading what is there.
    EXPECT_TRUE(readRecord("(I999999)", "   42", {i}).ok());
    EXPECT_EQ(i, 42);
    // The field starts beyond the end of the record, so it is blank and reads as zero.
    EXPECT_TRUE(readRecord("(T999999,F999999.999999)", "12", {x}).ok());
    EXPECT_EQ(x, 0.0);
    // 4995 zeros and 5 digits fill the 5000 columns exactly, so the digits that matter come last.
    std::string digits = std::string(4995, '0') + "12345";
    EXPECT_TRUE(readRecord("(F5000.0)", digits, {x}).ok());
    EXPECT_EQ(x, 12345.0);
    // more digits than a double holds: still the correctly rounded value
    std::string many = "1" + std::string(3000, '0') + ".E-3000";
    // The digits alone stand for 1E3000, far above the range of a double. Only together with the
    // exponent do they give 1.
    EXPECT_TRUE(readRecord("(F4000.0)", many, {x}).ok());
    EXPECT_EQ(x, 1.0);
    std::string tie = "9007199254740993" + std::string(900, '0') + "1E-901";  // just above a tie
    // 9007199254740993 lies midway between two doubles, and ties to even would give ...992. The
    // last digit, 901 places further on, lifts the value above the tie, so ...994 is correct.
    EXPECT_TRUE(readRecord("(F1000.0)", tie, {x}).ok());
    EXPECT_EQ(x, 9007199254740994.0);
    std::string longDigits = "0." + std::string(3000, '0') + "1E3001";
    EXPECT_TRUE(readRecord("(F4000.0)", longDigits, {x}).ok());
    // The opposite case: the digits alone would vanish as 1E-3001, and the exponent brings them
    // back to 1.
    EXPECT_EQ(x, 1.0);
}

TEST(FormatRead, ListDirected) {
    int a = -1, b = -1;
    double x = -1;
    Text<8> name;
    bool flag = false;
    // The quotes keep the blank inside the name. 3*2.5 stands for three values, of which x takes
    // the first, and the rest of the record is not needed.
    EXPECT_TRUE(readList(" 'P 1' , 3*2.5 T", {name, x}).ok());
    EXPECT_EQ(name.view(), "P 1     ");
    EXPECT_EQ(x, 2.5);
    // too few values: the end of the record is the end of input
    ReadStatus st = readList("1", {a, b});
    EXPECT_EQ(st.code, ReadStatus::Code::End);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, -1);
    // the slash ends the read, the rest keep their values
    a = b = -1;
    EXPECT_TRUE(readList("4 / 5", {a, b}).ok());
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, -1);
    EXPECT_TRUE(readList(".true.", {flag}).ok());
    EXPECT_TRUE(flag);
    st = readList("x", {a});
    EXPECT_EQ(st.code, ReadStatus::Code::Error);
    EXPECT_NE(st.message.find("item 1"), std::string::npos);
    // A missing closing quote lets the text run to the end of the record, and the target then
    // keeps its first eight characters.
    EXPECT_EQ(readList("'unterminated", {name}).code, ReadStatus::Code::Ok);
    EXPECT_EQ(name.view(), "untermin");
}

// ---------------------------------------------------------------------------
// Robustness: random bytes as format texts and as records.

TEST(FormatFuzz, RandomFormatsAndRecordsNeverCrash) {
    std::mt19937 rng(20240601);
    // Characters that occur in real formats, so that a fair share of the random texts gets through
    // the parser.
    const std::string alphabet = "()IFEDGLAXTPSBNZHR/:,'\" 0123456789.+-ifeaxtp";
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1);
    std::uniform_int_distribution<int> len(0, 24);
    int parsed = 0;
    for (int round = 0; round < 30000; ++round) {
        std::string text;
        const int n = len(rng);
        // One round in four uses arbitrary bytes without the surrounding parentheses. The others
        // draw from the alphabet.
        const bool raw = round % 4 == 0;
        if (!raw) text.push_back('(');
        for (int k = 0; k < n; ++k)
            text.push_back(raw ? static_cast<char>(byte(rng)) : alphabet[static_cast<std::size_t>(pick(rng))]);
        if (!raw) text.push_back(')');
        Format f;
        try {
            f = Format::parse(text);
        } catch (const FormatError&) {
            continue;
        }
        ++parsed;
        // values of every kind, in random order
        std::vector<Value> values;
        // Between 0 and 5, used for the number of values, the number of targets and the rotation
        // of their kinds.
        const int nv = round % 6;
        for (int k = 0; k < nv; ++k) {
            switch (byte(rng) % 5) {
            case 0: values.emplace_back(byte(rng) - 128); break;
            case 1: values.emplace_back(static_cast<float>(byte(rng)) / 7.0f); break;
            // Exponents from -128 to 127 give very small and very large magnitudes, which strain
            // the fixed-point and exponent fields.
            case 2: values.emplace_back(std::ldexp(static_cast<double>(byte(rng)), byte(rng) - 128)); break;
            case 3: values.emplace_back("text"); break;
            default: values.emplace_back(byte(rng) % 2 == 0); break;
            }
        }
        try {
            auto recs = writeRecords(f, values);
            // A write either yields at least one record or throws FormatError. Another exception
            // type would escape the handler and fail the test.
            EXPECT_FALSE(recs.empty());
        } catch (const FormatError&) {
        }
        std::string record;
        const int rl = len(rng) * 3;
        for (int k = 0; k < rl; ++k) record.push_back(static_cast<char>(byte(rng)));
        int i = 0;
        long long j = 0;
        float r4 = 0;
        double r8 = 0;
        bool l = false;
        char chars[5];
        std::vector<Target> targets{Target(i), Target(r8), Target(chars, sizeof chars), Target(l), Target(j), Target(r4)};
        // Rotating by the round brings different kinds to the front, so the shortened list below
        // does not always begin with the integer.
        std::rotate(targets.begin(), targets.begin() + round % 6, targets.end());
        targets.erase(targets.begin() + nv, targets.end());
        // At most two further records are supplied, after which the source reports the end, so a
        // format that keeps asking for input runs dry.
        int more = 2;
        RecordSource next = [&](std::string& r) {
            if (more-- <= 0) return false;
            r = record.substr(0, record.size() / 2);
            return true;
        };
        // The status is ignored, since random input may well be an error. What counts is that
        // neither read throws or crashes.
        readRecords(f, record, next, targets);
        readList(record, targets);
    }
    // If nearly all texts were refused, the write and read calls above would hardly have been
    // exercised.
    EXPECT_GT(parsed, 1000);
}

}  // namespace
}  // namespace zelo::fmt
