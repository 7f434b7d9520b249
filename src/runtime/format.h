// Record formats: the fixed-column notation in which the program writes and
// reads every listing line, result record and input card.
//
// A format text such as "(2X,I4,(T7,1P,10E10.2))" is parsed once into a
// Format and can be reused; formatCache() keeps the parsed form of texts
// that arrive at run time. Output follows Fortran edit semantics: a value
// that does not fit fills its field with asterisks, reals round to nearest.
// Input reads fixed fields: implied decimals, BZ/BN blanks, short records
// read as blanks; a field that is not a number is a reported failure.
//
// The notation: Iw, Iw.m, Fw.d, Ew.d, Ew.dEe, Dw.d, Gw.d, Gw.dEe, Lw, Aw, A,
// nX, Tc, TLn, TRn, /, :, 'text', "text", nHtext, kP, BN, BZ, SP, SS, S,
// repeat counts on descriptors and groups, nested groups; I0 and F0.d give
// the shortest field. Blanks outside literals are ignored, letters may be
// in either case, commas may be left out where gfortran allows it.
//
// Editing is gfortran's, byte for byte (the tests compare against a table
// that gfortran wrote):
// - Reals are rounded from their exact binary value, exact ties to the even
//   digit: 0.125 in F5.2 is " 0.12", 2.5 in F3.0 is " 2.", 3.5 is " 4.".
// - A negative value keeps its sign when it rounds to zero, and so does -0.0:
//   -0.0001 in F6.2 is " -0.00".
// - The zero before the decimal point is written only where the field has
//   room for it (0.125 in F3.2 is ".12"; F0.d never writes it).
// - Infinity and NaN: "Infinity", "Inf" or "NaN" right-justified where they
//   fit, else asterisks.
// - Trailing X, TR and T positions that nothing is written behind do not
//   lengthen the record.
// - When the values run out, output goes on up to the next data descriptor
//   or colon (literals in between are written); when values remain at the
//   end of the format, a new record starts at the last top-level group.
// - List-directed output: the record starts with a blank, items are parted
//   by one blank except between two texts, which stand side by side. An
//   integer takes 11 columns (20 when wide()), a logical "T" or "F", a text
//   its full length. A real(4) takes 16 columns, a real(8) 25: from 0.1 up
//   to below 1e9 (real(8): 1e17) it is written in fixed form with 9 (17)
//   significant digits and 4 (5) trailing blanks ("   1.00000000    "),
//   otherwise as d.dddddddd with "E+dd" (real(8) "E+ddd").
//
// A value of the wrong kind for its descriptor (a real for I, an integer
// for F) is a programming error: writes throw FormatError; G takes every
// kind. Reads never throw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace zelo::fmt {

// A format text that cannot be parsed.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value handed to a formatted or list-directed write.
class Value {
public:
    enum class Kind { Integer, Real4, Real8, Text, Logical };

    Value(int v) : kind_(Kind::Integer), i_(v) {}                 // NOLINT
    Value(long v) : kind_(Kind::Integer), i_(v), wide_(true) {}   // NOLINT
    Value(long long v) : kind_(Kind::Integer), i_(v), wide_(true) {}  // NOLINT
    Value(unsigned v) : kind_(Kind::Integer), i_(v) {}            // NOLINT
    Value(unsigned long v) : kind_(Kind::Integer), i_(static_cast<long long>(v)), wide_(true) {}       // NOLINT
    Value(unsigned long long v) : kind_(Kind::Integer), i_(static_cast<long long>(v)), wide_(true) {}  // NOLINT
    Value(float v) : kind_(Kind::Real4), d_(v) {}                 // NOLINT
    Value(double v) : kind_(Kind::Real8), d_(v) {}                // NOLINT
    Value(bool v) : kind_(Kind::Logical), i_(v ? 1 : 0) {}        // NOLINT
    Value(std::string_view v) : kind_(Kind::Text), s_(v) {}       // NOLINT
    Value(const char* v) : kind_(Kind::Text), s_(v) {}            // NOLINT
    Value(const std::string& v) : kind_(Kind::Text), s_(v) {}     // NOLINT
    template <std::size_t N>
    Value(const Text<N>& v) : kind_(Kind::Text), s_(v.view()) {}  // NOLINT

    Kind kind() const { return kind_; }
    long long integer() const { return i_; }
    double real() const { return d_; }
    std::string_view text() const { return s_; }
    bool logical() const { return i_ != 0; }
    // An integer of eight bytes (long, long long): list-directed output
    // gives it 20 columns where a four-byte integer gets 11.
    bool wide() const { return wide_; }

private:
    Kind kind_;
    long long i_ = 0;
    double d_ = 0.0;
    std::string_view s_;
    bool wide_ = false;
};

// Where a formatted or list-directed read puts one value.
class Target {
public:
    enum class Kind { Integer, Integer64, Real4, Real8, Chars, Logical };

    Target(int& v) : kind_(Kind::Integer), p_(&v) {}                   // NOLINT
    Target(long long& v) : kind_(Kind::Integer64), p_(&v) {}           // NOLINT
    Target(float& v) : kind_(Kind::Real4), p_(&v) {}                   // NOLINT
    Target(double& v) : kind_(Kind::Real8), p_(&v) {}                  // NOLINT
    Target(bool& v) : kind_(Kind::Logical), p_(&v) {}                  // NOLINT
    Target(char* chars, std::size_t len) : kind_(Kind::Chars), p_(chars), len_(len) {}
    template <std::size_t N>
    Target(Text<N>& v) : kind_(Kind::Chars), p_(v.data()), len_(N) {}  // NOLINT

    Kind kind() const { return kind_; }
    void* pointer() const { return p_; }
    std::size_t length() const { return len_; }

private:
    Kind kind_;
    void* p_;
    std::size_t len_ = 0;
};

struct FormatNode;  // parsed form, defined in format.cpp

class Format {
public:
    // Parses a format text with or without its outer parentheses.
    // Throws FormatError on a malformed text.
    static Format parse(std::string_view text);

    const std::string& source() const { return source_; }
    const FormatNode& root() const { return *root_; }

private:
    std::string source_;
    std::shared_ptr<const FormatNode> root_;
};

// The parsed form of a format text, parsed on first use and kept.
const Format& formatCache(std::string_view text);

// Formatted write: the records that the format produces for the values,
// without line ends ("/" starts a new record; format reversion too).
std::vector<std::string> writeRecords(const Format& format, std::span<const Value> values);

// Formatted write of exactly one record (the records of a multi-record
// format are joined by '\n' only if the format asks for several).
std::string writeRecord(const Format& format, std::span<const Value> values);
std::string writeRecord(std::string_view format, std::initializer_list<Value> values);

// As writeRecord, into a caller's buffer (its old content is replaced), so
// that a loop over many lines reuses one allocation.
void writeRecordInto(std::string& out, const Format& format, std::span<const Value> values);

// List-directed write, as a Fortran compiler writes "WRITE(u,*) items":
// the record begins with one blank.
std::string writeList(std::span<const Value> values);
std::string writeList(std::initializer_list<Value> values);

// Outcome of a read.
struct ReadStatus {
    enum class Code { Ok, Error, End };
    Code code = Code::Ok;
    std::string message;  // what failed, for an Error
    bool ok() const { return code == Code::Ok; }
};

// Supplies the next record of a multi-record read; false at end of input.
using RecordSource = std::function<bool(std::string& record)>;

// Formatted read from the given first record and, where the format moves
// on with "/" or reversion, further records from next (may be empty); when
// next has no record left the status is End. Fields: leading blanks are
// skipped; under BN (the default) other blanks are ignored, under BZ they
// are zeros; a field of blanks reads 0. A field that runs past the end of
// the record is only the columns that are there (under BZ the missing
// columns are not zeros). Aw into a target of length n: w >= n takes the
// rightmost n characters, w < n stores them left-justified, blank-padded.
ReadStatus readRecords(const Format& format, std::string_view firstRecord,
                       const RecordSource& next, std::span<Target> targets);

// Formatted read of one record (a record shorter than the format reads
// as blanks).
ReadStatus readRecord(const Format& format, std::string_view record, std::span<Target> targets);
ReadStatus readRecord(std::string_view format, std::string_view record,
                      std::initializer_list<Target> targets);

// List-directed read of one record ("READ(line,*) items"): values parted
// by blanks, a comma or a semicolon, r*value and r* repeats, a comma with
// no value (a null value) leaves its target unchanged, "/" ends the read
// with the remaining targets unchanged, texts quoted with ' or " (a doubled
// quote inside) or bare. When the record ends before every target has a
// value the status is End (gfortran's end of file for an internal read);
// the targets read so far keep their new values.
//
// Both kinds of read report as Error, where gfortran would read an
// infinity or a NaN, a real beyond the target's range and the words
// "Infinity" and "NaN"; a real far below the smallest value reads as zero.
ReadStatus readList(std::string_view record, std::span<Target> targets);
ReadStatus readList(std::string_view record, std::initializer_list<Target> targets);

}  // namespace zelo::fmt
