// Record formats: parser, output interpreter and input interpreter.
//
// A format text is parsed once into a flat list of items in which every
// parenthesised group is a GroupBegin ... GroupEnd pair (the outer
// parentheses included). One walker runs the format control over that list
// -- repeat counts, nested groups, the colon, "/", and reversion to the last
// top-level group when items remain -- and hands each item to an editor:
// the output editor builds records, the input editor reads fields.
//
// Numbers are edited from the exact binary value: std::to_chars gives the
// correctly rounded decimal digits, exact ties going to the even digit,
// which is what gfortran writes; reading goes through std::from_chars,
// which rounds the decimal text correctly to the target's precision.
#include "runtime/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <unordered_map>

namespace zelo::fmt {

// ---------------------------------------------------------------------------
// Parsed form

enum class Op : std::uint8_t {
    GroupBegin,
    GroupEnd,
    // data edit descriptors
    I,
    F,
    E,
    D,
    G,
    L,
    A,
    // control and character string edit descriptors
    X,
    T,
    TL,
    TR,
    Slash,
    Colon,
    Literal,
    Scale,
    BlankNull,
    BlankZero,
    SignPlus,
    SignDefault,
};

// One flat record serves every op, and op decides which fields count: "3I5.2" sets repeat 3, w 5
// and m 2, while "3X" keeps its 3 in n. Literal text is held as an offset and length into
// FormatNode::literals, because that string can reallocate while parsing still appends to it.
struct Item {
    Op op = Op::Literal;
    bool hasWidth = true;  // false for "A" without a width
    int repeat = 1;        // data descriptors, groups and "/"
    int w = 0;
    int d = 0;
    int e = 0;             // exponent digits of Ew.dEe and Gw.dEe, 0 when not given
    int m = -1;            // minimum digits of Iw.m, -1 when not given
    int n = 0;             // X, T, TL, TR count; the scale factor of kP
    // An index into FormatNode::items, not a pointer, since the vector grows during the parse.
    // parseGroup and parseOuter fill it in once the closing item exists.
    int partner = 0;       // the matching GroupEnd / GroupBegin
    std::uint32_t litBegin = 0;
    std::uint32_t litLen = 0;
};

// Built once by Parser and then held as const by Format. The walker keeps its position, group
// counters and value index in locals, so one node can drive one transfer after another without
// being reset.
struct FormatNode {
    std::vector<Item> items;  // items[0] and items.back() are the outer parentheses
    std::string literals;     // texts of quoted and Hollerith literals
    int reversion = 1;        // where format control resumes when items remain
    bool hasData = false;     // at least one data edit descriptor
    // Affects reserve() in runOutput and nothing else; a wrong estimate costs a reallocation, not
    // a wrong record.
    std::size_t widthHint = 0;
};

namespace {

// Parser::number enforces this on each number it reads. Sums such as d + k in the editors, and n -
// 1 for T, therefore stay far inside int.
constexpr int kMaxNumber = 1000000;        // largest repeat count, width or position
// parseList throws at this depth, which is what lets walkFormat use a fixed array as its group
// stack.
constexpr int kMaxDepth = 64;              // deepest nesting of parentheses
constexpr std::size_t kMaxRecord = std::size_t{1} << 24;  // longest record written
// Counted per item visited by walkFormat, not per value: "1000000I5" is a single step however many
// values it edits, while each pass round a group costs one step for every item in it.
constexpr std::size_t kMaxSteps = std::size_t{1} << 26;   // format items run by one transfer

bool isData(Op op) { return op >= Op::I && op <= Op::A; }

// Plain ASCII arithmetic rather than std::toupper, so the result does not depend on the locale and
// a negative char is no problem.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Parser {
public:
    // A recursive descent parser that appends to node_ as it goes. An instance is good for one
    // parse: parseOuter moves node_ out at the end, and a failed run leaves partial items behind.
    explicit Parser(std::string_view text) : s_(text) {}

    FormatNode parse() {
        // With outer parentheses when the first '(' is matched by the last
        // non-blank character, otherwise the text is a bare list. Which ')'
        // matches the first '(' is this parser's own reading, since a quoted
        // or Hollerith literal may hold parentheses and quotes: the text
        // between them is tried as a list, and when it is no list of its own
        // (the parentheses close earlier, or the text is malformed) the whole
        // text is read as a bare list, which reports any error.
        std::size_t first = 0;
        while (first < s_.size() && isBlank(s_[first])) ++first;
        std::size_t last = s_.size();
        while (last > first && isBlank(s_[last - 1])) --last;
        if (first < last && s_[first] == '(' && s_[last - 1] == ')') {
            try {
                // A separate Parser makes the attempt, so items, literals and lastTopGroup_ from a
                // failed run cannot leak into the second reading. For "(I5),(I6)" the attempt
                // covers "I5),(I6", meets a ')' at depth 0 and throws; the bare reading then finds
                // two top-level groups.
                return Parser(s_).parseOuter(first + 1, last - 1);
            } catch (const FormatError&) {
                // not wrapped as a whole; read below as a bare list
            }
        }
        return parseOuter(0, s_.size());
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t'; }

    // The items of s_[begin, end) inside the outer parentheses.
    FormatNode parseOuter(std::size_t begin, std::size_t end) {
        // The outer parentheses are stored even for a bare list, so items[0] is a GroupBegin
        // whichever way the text was read. walkFormat needs that to push its first level, and it
        // recognises the end of the format by being back at that level.
        Item outer;
        outer.op = Op::GroupBegin;
        node_.items.push_back(outer);
        i_ = begin;
        end_ = end;
        parseList(0);
        Item close;
        close.op = Op::GroupEnd;
        close.partner = 0;
        node_.items.push_back(close);
        // The index of the closing item is known only now, after the list has been parsed.
        node_.items[0].partner = static_cast<int>(node_.items.size() - 1);
        // For "I5,2(F8.2),A" the items are outer begin 0, I 1, group begin 2, F 3, group end 4, A
        // 5, outer end 6, so reversion is 2. It points at the GroupBegin itself, hence the repeat
        // count 2 applies again after reversion. Without a top-level group, control restarts at
        // item 1.
        node_.reversion = lastTopGroup_ >= 0 ? lastTopGroup_ : 1;
        node_.widthHint = std::min<std::size_t>(estimateWidth(), 4096);
        return std::move(node_);
    }

    // Positions are indices into the full text even when just the inside of the parentheses is
    // being parsed, so the column, counted from 1, matches the text shown in the message.
    [[noreturn]] void fail(const std::string& what, std::size_t at) const {
        throw FormatError(what + " in format at column " + std::to_string(at + 1) + ": \"" +
                          std::string(s_) + "\"");
    }

    // Stops at end_ and not at the end of s_, because in the wrapped attempt the closing
    // parenthesis lies at end_ and must stay out of sight.
    void skipBlanks() {
        while (i_ < end_ && isBlank(s_[i_])) ++i_;
    }
    bool atEnd() {
        skipBlanks();
        return i_ >= end_;
    }
    // Looks at the next non-blank character in upper case and leaves i_ on it, which is why
    // callers advance i_ themselves after a match. '\0' stands for the end of the range.
    char peek() {
        skipBlanks();
        return i_ < end_ ? upper(s_[i_]) : '\0';
    }
    bool peekDigit() {
        skipBlanks();
        return i_ < end_ && isDigit(s_[i_]);
    }

    // An unsigned number; blanks between its digits are ignored.
    int number() {
        // The loop runs on through blanks, so "1 0X" reads as 10X, and blanks behind the last
        // digit are consumed too. The start is kept in at so that an error points to the first
        // digit and not to where scanning stopped.
        skipBlanks();
        std::size_t at = i_;
        if (i_ >= end_ || !isDigit(s_[i_])) fail("Number expected", at);
        long long v = 0;
        while (i_ < end_ && (isDigit(s_[i_]) || isBlank(s_[i_]))) {
            if (isDigit(s_[i_])) {
                v = v * 10 + (s_[i_] - '0');
                // Tested after each digit, so v is at most 1000000 before the next multiplication
                // and a long run of digits cannot overflow it.
                if (v > kMaxNumber) fail("Number too large", at);
            }
            ++i_;
        }
        return static_cast<int>(v);
    }

    // The caller stores the returned offset in litBegin. Texts are packed without separators, so
    // litLen is needed to find where one ends.
    std::uint32_t addLiteral(std::string_view text) {
        auto at = static_cast<std::uint32_t>(node_.literals.size());
        node_.literals.append(text);
        return at;
    }

    void push(const Item& it) {
        // walkFormat consults hasData when values remain at the end of the format. Without a data
        // descriptor, reversion could never use up a value.
        if (isData(it.op)) node_.hasData = true;
        node_.items.push_back(it);
    }

    // Reads items up to end_ at depth 0, or up to and including the matching ')' when nested.
    // Recursion goes through parseItem and parseGroup, each group adding one to depth.
    void parseList(int depth) {
        if (depth >= kMaxDepth) fail("Format nested too deeply", i_);
        bool needItem = false;  // after a comma
        bool any = false;
        for (;;) {
            skipBlanks();
            if (i_ >= end_) {
                if (depth > 0) fail("Unexpected end of format", i_);
                return;
            }
            char c = s_[i_];
            if (c == ')') {
                // Besides reporting a stray parenthesis, this throw is how the wrapped attempt in
                // parse() learns that the first '(' closes before the last ')'.
                if (depth == 0) fail("Unexpected ')'", i_);
                ++i_;
                return;
            }
            if (c == ',') {
                // Refuses a comma at the start of a list and a second comma in a row. Items that
                // follow each other without a comma pass, so "I5F6.2" gives two descriptors.
                if (!any || needItem) fail("Unexpected element ','", i_);
                needItem = true;
                ++i_;
                continue;
            }
            parseItem(depth);
            any = true;
            needItem = false;
        }
    }

    void parseGroup(int depth, int repeat) {
        // s_[i_] == '('
        ++i_;
        Item begin;
        begin.op = Op::GroupBegin;
        begin.repeat = repeat;
        // Kept as an index because parseList below pushes more items and may move the vector's
        // storage, which would leave a reference to the begin item dangling.
        const int at = static_cast<int>(node_.items.size());
        // Each later group at depth 0 overwrites this, so after the parse it names the last one,
        // the place where reversion resumes. Nested groups do not touch it.
        if (depth == 0) lastTopGroup_ = at;
        node_.items.push_back(begin);
        parseList(depth + 1);
        Item endItem;
        endItem.op = Op::GroupEnd;
        endItem.partner = at;
        node_.items.push_back(endItem);
        node_.items[static_cast<std::size_t>(at)].partner = static_cast<int>(node_.items.size() - 1);
    }

    // Works on the raw characters without skipBlanks or upper, so blanks and case inside the
    // quotes survive. The other kind of quote is ordinary text here.
    void parseLiteral(char quote) {
        const std::size_t start = i_;
        ++i_;
        std::string text;
        for (;;) {
            if (i_ >= end_) fail("Unterminated character constant", start);
            char c = s_[i_];
            if (c == quote) {
                // A doubled quote stands for one: 'it''s' yields it's. The test for i_ + 1 < end_
                // keeps the lookahead inside the range when the closing quote is the last
                // character. An empty literal '' becomes an item of length 0.
                if (i_ + 1 < end_ && s_[i_ + 1] == quote) {
                    text.push_back(quote);
                    i_ += 2;
                    continue;
                }
                ++i_;
                break;
            }
            text.push_back(c);
            ++i_;
        }
        Item it;
        it.op = Op::Literal;
        it.litBegin = addLiteral(text);
        it.litLen = static_cast<std::uint32_t>(text.size());
        push(it);
    }

    // Picks the descriptor from its first character, which must exist: parseList has already ruled
    // out the end, ')' and ','. A leading number is ambiguous until the letter behind it is seen,
    // since it may be a scale factor, a Hollerith length, a count for X or a repeat count.
    void parseItem(int depth) {
        skipBlanks();
        const std::size_t at = i_;
        char c = s_[i_];
        // a signed number can only be a scale factor
        if (c == '+' || c == '-') {
            ++i_;
            if (!peekDigit()) fail("Expected P edit descriptor", at);
            int k = number();
            if (peek() != 'P') fail("Expected P edit descriptor", i_);
            ++i_;
            scale(c == '-' ? -k : k);
            return;
        }
        if (isDigit(c)) {
            int n = number();
            char next = peek();
            const std::size_t at2 = i_;
            if (next == 'P') {
                ++i_;
                scale(n);
                return;
            }
            if (next == 'H') {
                if (n == 0) fail("Zero length Hollerith constant", at2);
                ++i_;  // Hollerith text: the next n characters as they stand
                // Compares the characters left with n. i_ is just behind the 'H' and so not beyond
                // end_, which means the unsigned subtraction cannot wrap.
                if (end_ - i_ < static_cast<std::size_t>(n)) fail("Hollerith constant runs past the end", at2);
                Item it;
                it.op = Op::Literal;
                // Taken by count, so quotes, commas and parentheses in the text lose their
                // meaning: "3H),(" is the literal "),(".
                it.litBegin = addLiteral(s_.substr(i_, static_cast<std::size_t>(n)));
                it.litLen = static_cast<std::uint32_t>(n);
                i_ += static_cast<std::size_t>(n);
                push(it);
                return;
            }
            // Placed after the P and H branches on purpose: "0P" is a valid way to reset the scale
            // factor, and a zero Hollerith length has its own message. From here on n is a repeat
            // count or a column count and must be positive.
            if (n == 0) fail("Zero repeat count", at);
            if (next == 'X') {
                ++i_;
                Item it;
                it.op = Op::X;
                // The count goes to n, not repeat, since walkFormat hands a control item to the
                // editor once and the editor moves n columns in one go.
                it.n = n;
                push(it);
                return;
            }
            if (next == '(') {
                parseGroup(depth, n);
                return;
            }
            if (next == '/') {
                ++i_;
                Item it;
                it.op = Op::Slash;
                // Unlike X, the slash uses repeat: the walker calls nextRecord that many times, so
                // "3/" ends the current record and leaves two empty ones.
                it.repeat = n;
                push(it);
                return;
            }
            if (next == 'I' || next == 'F' || next == 'E' || next == 'D' || next == 'G' || next == 'L' ||
                next == 'A') {
                dataItem(n);
                return;
            }
            // A repeat count is accepted before data descriptors, X, '/' and groups. Something
            // like 3'ab' ends here and has to be written as 3('ab').
            fail("Unexpected element after repeat count", at2);
        }
        if (c == '(') {
            parseGroup(depth, 1);
            return;
        }
        if (c == '\'' || c == '"') {
            parseLiteral(c);
            return;
        }
        if (c == '/') {
            ++i_;
            Item it;
            it.op = Op::Slash;
            push(it);
            return;
        }
        if (c == ':') {
            ++i_;
            Item it;
            it.op = Op::Colon;
            push(it);
            return;
        }
        switch (upper(c)) {
        case 'I':
        case 'F':
        case 'E':
        case 'D':
        case 'G':
        case 'L':
        case 'A':
            dataItem(1);
            return;
        case 'X': {
            ++i_;
            Item it;
            it.op = Op::X;
            it.n = 1;
            push(it);
            return;
        }
        case 'T': {
            ++i_;
            Item it;
            char k = peek();
            if (k == 'L' || k == 'R') {
                ++i_;
                it.op = k == 'L' ? Op::TL : Op::TR;
            } else {
                it.op = Op::T;
            }
            if (!peekDigit()) fail("Positive integer required", i_);
            it.n = number();
            // T counts columns from 1 and the editors turn it into an offset with n - 1, so a zero
            // must not get through.
            if (it.n == 0) fail("Positive integer required", i_);
            push(it);
            return;
        }
        case 'B': {
            ++i_;
            char k = peek();
            if (k != 'N' && k != 'Z') fail("Unexpected element 'B'", at);
            ++i_;
            Item it;
            it.op = k == 'N' ? Op::BlankNull : Op::BlankZero;
            push(it);
            return;
        }
        case 'S': {
            ++i_;
            Item it;
            char k = peek();
            if (k == 'P') {
                ++i_;
                it.op = Op::SignPlus;
            } else {
                // S and SS both map to SignDefault, which writes no plus sign. The second S is
                // consumed so that it is not read as an item of its own.
                if (k == 'S') ++i_;
                it.op = Op::SignDefault;
            }
            push(it);
            return;
        }
        case 'P':
            fail("P descriptor requires leading scale factor", at);
        default:
            break;
        }
        fail(std::string("Unexpected element '") + c + "'", at);
    }

    // The factor becomes an item of its own instead of a field of the next descriptor, because it
    // stays in force for the descriptors after that one as well. "1P3E12.4" gives a Scale item
    // with n = 1 followed by an E item with repeat 3.
    void scale(int k) {
        Item it;
        it.op = Op::Scale;
        it.n = k;
        push(it);
        // kP may stand directly before F, E, D or G (or their repeat count);
        // anything else needs a comma between.
        char next = peek();
        if (next == '\0' || next == ',' || next == ')' || next == '/' || next == ':' || next == 'F' ||
            next == 'E' || next == 'D' || next == 'G' || isDigit(next))
            return;
        fail("Comma required after P descriptor", i_);
    }

    // Expects i_ on the descriptor letter. The widths checked here are relied on later: the output
    // editors for L, G, E and D assume w is at least 1 and do not test it again.
    void dataItem(int repeat) {
        skipBlanks();
        const std::size_t at = i_;
        Item it;
        it.repeat = repeat;
        const char c = upper(s_[i_]);
        ++i_;
        switch (c) {
        case 'I':
            it.op = Op::I;
            if (!peekDigit()) fail("Nonnegative width required", i_);
            it.w = number();
            if (peek() == '.') {
                ++i_;
                if (!peekDigit()) fail("Nonnegative width required", i_);
                it.m = number();
                // With I0.m the field grows to fit, so there is no width for m to exceed. The sign
                // is not counted here: -42 under I4.4 passes this test and becomes asterisks when
                // it is written.
                if (it.w > 0 && it.m > it.w) fail("Minimum digits exceeds field width", i_);
            }
            break;
        case 'F':
        case 'E':
        case 'D':
        case 'G':
            it.op = c == 'F' ? Op::F : c == 'E' ? Op::E : c == 'D' ? Op::D : Op::G;
            if (!peekDigit()) fail("Nonnegative width required", i_);
            it.w = number();
            // A zero width, meaning as narrow as the value permits, is accepted for F but not for
            // E, D or G.
            if (it.w == 0 && it.op != Op::F) fail("Positive width required", at);
            if (peek() != '.') fail("Period required", i_);
            ++i_;
            if (!peekDigit()) fail("Nonnegative width required", i_);
            it.d = number();
            // After F or D an E starts a new descriptor, so "F10.3E12.4" is two items. After E or
            // G it is taken as the exponent width: "E10.3E12.4" reads e = 12 and is then refused
            // at the second point, so a comma is needed there.
            if ((it.op == Op::E || it.op == Op::G) && peek() == 'E') {
                ++i_;
                if (!peekDigit()) fail("Positive exponent width required", i_);
                it.e = number();
                if (it.e == 0) fail("Positive exponent width required", i_);
            }
            break;
        case 'L':
            it.op = Op::L;
            if (!peekDigit()) fail("Positive width required", i_);
            it.w = number();
            if (it.w == 0) fail("Zero width in format descriptor", at);
            break;
        case 'A':
            it.op = Op::A;
            if (peekDigit()) {
                it.w = number();
                if (it.w == 0) fail("Zero width in format descriptor", at);
            } else {
                // Without a width, output writes the text at its own length and input takes as
                // many columns as the target is long.
                it.hasWidth = false;
            }
            break;
        default:
            fail("Unexpected element", at);
        }
        if (peek() == '.') fail("Unexpected element '.'", i_);
        push(it);
    }

    std::size_t estimateWidth() const {
        // Columns of one pass through the format, groups counted once per
        // repeat: a hint for the size of the output buffer.
        std::vector<std::size_t> sums{0};
        for (std::size_t k = 1; k + 1 < node_.items.size(); ++k) {
            const Item& it = node_.items[k];
            std::size_t add = 0;
            switch (it.op) {
            case Op::GroupBegin: sums.push_back(0); continue;
            case Op::GroupEnd: {
                std::size_t inner = sums.back() * static_cast<std::size_t>(
                                                      node_.items[static_cast<std::size_t>(it.partner)].repeat);
                sums.pop_back();
                // Capping each sum at 65536 keeps nested repeat counts from multiplying without
                // bound.
                add = std::min<std::size_t>(inner, 1 << 16);
                break;
            }
            case Op::A: add = it.hasWidth ? static_cast<std::size_t>(it.w) : 16; break;
            case Op::X:
            case Op::TR: add = static_cast<std::size_t>(it.n); break;
            case Op::Literal: add = it.litLen; break;
            default:
                if (isData(it.op)) add = static_cast<std::size_t>(it.w) * static_cast<std::size_t>(it.repeat);
                break;
            }
            sums.back() = std::min<std::size_t>(sums.back() + add, 1 << 16);
        }
        return sums.front() + 8;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    std::size_t end_ = 0;
    FormatNode node_;
    int lastTopGroup_ = -1;
};

// ---------------------------------------------------------------------------
// Format control, shared by output and input.
//
// Editor:
//   bool data(const Item&, std::size_t index)  edits one value; false stops
//   void control(const Item&)                   X, T, TL, TR, kP, BN, BZ, SP, SS, literals
//   bool nextRecord()                           "/" and reversion; false stops
//   void noDataForValues()                      values remain but the format has no data descriptor
//   void runaway()                              the repeat counts multiply beyond any real record
// Returns false when the editor stopped the walk.
template <class Editor>
bool walkFormat(const FormatNode& f, std::size_t count, Editor& ed) {
    // One open group: the index of its GroupBegin and the passes still to run, the current one
    // included.
    struct Level {
        int begin;
        int remaining;
    };
    // The parser's depth limit bounds how many groups can be open, and the two spare entries leave
    // room for the outer level.
    std::array<Level, kMaxDepth + 2> stack;  // entries are written before they are read
    int sp = 0;
    std::size_t value = 0;
    const auto& items = f.items;
    int pc = 0;
    std::size_t steps = 0;
    for (;;) {
        // Stops nested counts such as 1000000(1000000(X)). It also ends a reversion that uses up
        // no values: "I5,(X)" with two values has a data descriptor, yet control goes back to the
        // group (X) again and again.
        if (++steps > kMaxSteps) {
            ed.runaway();
            return false;
        }
        const Item& it = items[static_cast<std::size_t>(pc)];
        switch (it.op) {
        case Op::GroupBegin:
            stack[static_cast<std::size_t>(sp++)] = Level{pc, it.repeat};
            ++pc;
            break;
        case Op::GroupEnd:
            // Level 1 is the outer pair. It is pushed once, since reversion resumes at item 1 or
            // later and never runs items[0] again.
            if (sp == 1) {
                if (value >= count) return true;
                // Must be tested before nextRecord, otherwise a format made up of literals alone
                // would keep producing records while the values wait.
                if (!f.hasData) {
                    ed.noDataForValues();
                    return false;
                }
                if (!ed.nextRecord()) return false;
                pc = f.reversion;
                break;
            }
            // The count is lowered at the end of a pass. Another pass starts at begin + 1, because
            // running the GroupBegin again would push a second level for the same group.
            if (--stack[static_cast<std::size_t>(sp - 1)].remaining > 0) {
                pc = stack[static_cast<std::size_t>(sp - 1)].begin + 1;
            } else {
                --sp;
                ++pc;
            }
            break;
        case Op::I:
        case Op::F:
        case Op::E:
        case Op::D:
        case Op::G:
        case Op::L:
        case Op::A:
            for (int r = 0; r < it.repeat; ++r) {
                // The test comes before the edit, so output stops at the first data descriptor
                // without a value. "I3,' a',I3,' b'" with one value writes the number and " a",
                // but not " b".
                if (value >= count) return true;
                if (!ed.data(it, value)) return false;
                ++value;
            }
            ++pc;
            break;
        case Op::Colon:
            // Ends the transfer here when the values are used up, which suppresses literals that
            // would otherwise be written up to the next data descriptor.
            if (value >= count) return true;
            ++pc;
            break;
        case Op::Slash:
            for (int r = 0; r < it.repeat; ++r)
                if (!ed.nextRecord()) return false;
            ++pc;
            break;
        default:
            ed.control(it);
            ++pc;
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Decimal digits of a binary value

// |value| rounded to sig significant digits: digits[0..sig) and the decimal
// exponent x, so that |value| ~ d1.d2d3... * 10^x. Value finite, not zero.
struct Scientific {
    // Large enough for the 767 digits that roundSignificant writes at most. The array starts
    // uninitialised, so positions from count on must be read through digit().
    std::array<char, 800> digits;
    int count = 0;  // digits held; those beyond are zeros
    int exponent = 0;
    char digit(std::size_t k) const { return k < static_cast<std::size_t>(count) ? digits[k] : '0'; }
};

// Requires sig of at least 1, as the precision passed on is sig - 1. For 123.456 and sig 4,
// to_chars writes "1.235e+02", which is taken apart into the digits 1235 and exponent 2. Because
// the exponent is read after rounding, 9.96 with two digits gives 10 and exponent 1.
void roundSignificant(double a, int sig, Scientific& out) {
    constexpr int kExact = 767;  // a double never has more significant digits
    const int p = std::min(sig, kExact);
    std::array<char, 840> buf;
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific, p - 1);
    const char* q = buf.data();
    int n = 0;
    out.digits[static_cast<std::size_t>(n++)] = *q++;
    // With a single digit to_chars writes no point, and the exponent follows directly.
    if (q < res.ptr && *q == '.') {
        ++q;
        while (q < res.ptr && *q != 'e') out.digits[static_cast<std::size_t>(n++)] = *q++;
    }
    out.count = n;
    ++q;  // 'e'
    int ex = 0;
    // std::from_chars accepts a leading '-' but not a leading '+', so the plus has to be stepped
    // over.
    std::from_chars(q + (*q == '+' ? 1 : 0), res.ptr, ex);
    out.exponent = ex;
}

// round(|value| * 10^places) as a decimal digit string without leading
// zeros ("" for zero). places may be negative (rounding to tens, hundreds).
void roundToPlaces(double a, int places, std::string& out) {
    // The result is an integer in text form that callers split at the decimal place they asked
    // for. For 0.0625 and 3 places to_chars gives "0.062", the tie going to the even digit, and
    // the string becomes "62".
    out.clear();
    if (a == 0.0) return;
    constexpr int kExactPlaces = 1100;  // beyond this a double's expansion is only zeros
    if (places >= 0) {
        const int p = std::min(places, kExactPlaces);
        // Room for the longest case: 309 digits before the point, the point and 1100 decimals make
        // 1410 characters.
        std::array<char, 1500> buf;
        auto res = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed, p);
        const char* q = buf.data();
        while (q < res.ptr && *q == '0') ++q;  // "0.001" -> "0001" -> "1"
        // Located from the end, where exactly p decimals follow the point. When the integer part
        // is zero, q has already stopped at the point and nothing is copied from the left side.
        const char* dot = p > 0 ? res.ptr - p - 1 : res.ptr;
        if (q < dot) out.append(q, static_cast<std::size_t>(dot - q));
        if (p > 0) {
            const char* f = dot + 1;
            // Zeros behind the point are dropped only while nothing stands before them: 0.05 loses
            // its zero, but 1.05 must stay "105".
            if (out.empty())
                while (f < res.ptr && *f == '0') ++f;
            out.append(f, static_cast<std::size_t>(res.ptr - f));
        }
        // Decimals beyond the cap are zeros, yet they have to be present or the string would stand
        // for a smaller power of ten. A value that rounded to zero stays "".
        if (!out.empty()) out.append(static_cast<std::size_t>(places - p), '0');
        return;
    } else {
        // exact digits, then round half to even at the wanted place
        Scientific s;
        // to_chars takes no negative precision, so the rounding is done by hand on the full
        // expansion. Starting from digits already rounded would round twice. For 1250 and places
        // -2, two digits are kept, the rest is an exact half and 2 is even, so the result is "12";
        // 1350 gives "14".
        roundSignificant(a, 767, s);
        // value = 0.d1d2... * 10^(x+1); keep the digits down to 10^(-places)
        const int keep = s.exponent + 1 + places;  // digits left of the rounding place
        // The value is then below a tenth of the rounding unit and so rounds to zero: 4 rounded to
        // hundreds gives keep = -1. With keep == 0 it may still round up, as 60 does to one
        // hundred.
        if (keep < 0) return;
        bool up = false;
        if (keep < s.count) {
            const char first = s.digits[static_cast<std::size_t>(keep)];
            bool rest = false;
            for (int k = keep + 1; k < s.count; ++k)
                if (s.digits[static_cast<std::size_t>(k)] != '0') rest = true;
            const bool odd = keep > 0 && ((s.digits[static_cast<std::size_t>(keep - 1)] - '0') & 1);
            up = first > '5' || (first == '5' && (rest || odd));
        }
        for (int k = 0; k < keep; ++k) out.push_back(s.digits[static_cast<std::size_t>(k)]);
        if (up) {
            // Carries through trailing nines. 9960 rounded to hundreds keeps "99" and rounds up;
            // both turn to '0', k runs below 0 and a '1' is inserted in front, giving "100".
            int k = keep - 1;
            while (k >= 0 && out[static_cast<std::size_t>(k)] == '9') out[static_cast<std::size_t>(k--)] = '0';
            if (k >= 0)
                ++out[static_cast<std::size_t>(k)];
            else
                out.insert(out.begin(), '1');
        }
    }
    std::size_t z = 0;
    while (z < out.size() && out[z] == '0') ++z;
    out.erase(0, z);
}

// ---------------------------------------------------------------------------
// Output

class OutputEditor {
public:
    // Records go into out back to back. With starts set, the offset of each new record is noted
    // and nothing separates them; without it they are joined by '\n'. The string and the values
    // are held by reference, so both must outlive the editor.
    OutputEditor(std::string& out, std::vector<std::size_t>* starts, std::span<const Value> values)
        : out_(out), starts_(starts), values_(values) {}

    // Returns true whenever it returns, since failures on output are thrown. The walker passes an
    // index below the number of values it was given, which runOutput takes from the same span.
    bool data(const Item& it, std::size_t index) {
        const Value& v = values_[index];
        switch (it.op) {
        case Op::I:
            expect(v, Value::Kind::Integer, index);
            editInteger(v.integer(), it.w, it.m);
            break;
        case Op::F:
            expectReal(v, index);
            editFixed(v.real(), it.w, it.d, scale_);
            break;
        case Op::E:
        case Op::D:
            expectReal(v, index);
            editExponent(v.real(), it.w, it.d, it.e, scale_, it.op == Op::D ? 'D' : 'E');
            break;
        case Op::G:
            switch (v.kind()) {
            case Value::Kind::Integer: editInteger(v.integer(), it.w, -1); break;
            case Value::Kind::Logical: editLogical(v.logical(), it.w); break;
            case Value::Kind::Text: editText(v.text(), it.w, true); break;
            // Both real kinds land here. G is the one descriptor that takes its form from the
            // value, so it has no kind check.
            default: editGeneral(v.real(), it.w, it.d, it.e); break;
            }
            break;
        case Op::L:
            expect(v, Value::Kind::Logical, index);
            editLogical(v.logical(), it.w);
            break;
        case Op::A:
            expect(v, Value::Kind::Text, index);
            editText(v.text(), it.w, it.hasWidth);
            break;
        default: break;
        }
        return true;
    }

    void control(const Item& it) {
        switch (it.op) {
        case Op::X:
        // Moving changes pos_ alone and writes nothing. Blanks appear when a later field lands
        // beyond the end of the record, so with "I3,5X" the record stays three columns long.
        case Op::TR: moveTo(pos_ + static_cast<std::size_t>(it.n)); break;
        case Op::T: moveTo(static_cast<std::size_t>(it.n - 1)); break;
        // Stops at the first column instead of wrapping below zero. Text already written stays in
        // place, and the next field overwrites it.
        case Op::TL: pos_ = pos_ > static_cast<std::size_t>(it.n) ? pos_ - static_cast<std::size_t>(it.n) : 0; break;
        case Op::Literal: put(std::string_view(literals_ + it.litBegin, it.litLen)); break;
        // Holds until the next kP, across records and reversion, as nextRecord does not reset it.
        // The sign mode behaves the same way.
        case Op::Scale: scale_ = it.n; break;
        case Op::SignPlus: plus_ = true; break;
        case Op::SignDefault: plus_ = false; break;
        default: break;  // BN, BZ have no effect on output
        }
    }

    bool nextRecord() {
        if (starts_ != nullptr)
            starts_->push_back(out_.size());
        else
            out_.push_back('\n');
        // Taken after the newline has been pushed, so columns of the new record are counted from
        // its own first character.
        recStart_ = out_.size();
        pos_ = 0;
        return true;
    }

    [[noreturn]] void noDataForValues() {
        throw FormatError("Insufficient data descriptors in format after reversion");
    }
    [[noreturn]] void runaway() { throw FormatError("Format repeats beyond any record"); }

    // Has to be called before the walk, because Literal items hold offsets into this text. The
    // pointer belongs to the FormatNode, which must stay alive meanwhile.
    void setLiterals(const char* lit) { literals_ = lit; }

private:
    static const char* kindName(Value::Kind k) {
        switch (k) {
        case Value::Kind::Integer: return "INTEGER";
        case Value::Kind::Real4:
        case Value::Kind::Real8: return "REAL";
        case Value::Kind::Text: return "CHARACTER";
        case Value::Kind::Logical: return "LOGICAL";
        }
        return "?";
    }

    [[noreturn]] static void mismatch(const char* expected, const Value& v, std::size_t index) {
        throw FormatError(std::string("Expected ") + expected + " for item " + std::to_string(index + 1) +
                          " in formatted transfer, got " + kindName(v.kind()));
    }
    static void expect(const Value& v, Value::Kind k, std::size_t index) {
        if (v.kind() != k) mismatch(kindName(k), v, index);
    }
    static void expectReal(const Value& v, std::size_t index) {
        if (v.kind() != Value::Kind::Real4 && v.kind() != Value::Kind::Real8) mismatch("REAL", v, index);
    }

    void moveTo(std::size_t p) {
        // Keeps pos_ within the limit, so that the sum in field() cannot wrap and a format such as
        // 1000000(1000000X) does not ask for gigabytes.
        if (p > kMaxRecord) throw FormatError("Record longer than the format engine writes");
        pos_ = p;
    }

    // w columns at the current position, blank-filled where the record was
    // shorter; the position moves behind them.
    char* field(std::size_t w) {
        // The returned pointer is good until the next call, because resize may move the buffer.
        // Just the newly added columns are blanked: after TL or T the field may lie over earlier
        // text, so each caller fills all w columns itself.
        const std::size_t need = recStart_ + pos_ + w;
        if (need - recStart_ > kMaxRecord) throw FormatError("Record longer than the format engine writes");
        if (out_.size() < need) out_.resize(need, ' ');
        char* p = out_.data() + recStart_ + pos_;
        pos_ += w;
        return p;
    }

    void put(std::string_view s) {
        // Not merely a shortcut: field(0) would still extend the record to pos_, so an empty
        // literal after an X would leave trailing blanks.
        if (s.empty()) return;
        std::memcpy(field(s.size()), s.data(), s.size());
    }

    void stars(std::size_t w) { std::memset(field(w), '*', w); }

    // The text right-justified in w columns, or asterisks when it is wider.
    void rightJustify(std::string_view s, std::size_t w) {
        if (s.size() > w) {
            stars(w);
            return;
        }
        char* p = field(w);
        std::memset(p, ' ', w - s.size());
        std::memcpy(p + (w - s.size()), s.data(), s.size());
    }

    // Works out sign, zeros and digits first and writes once the width is known. -42 under I6.4
    // has two digits, two zeros and a sign, so len is 5 and the field reads " -0042".
    void editInteger(long long v, int w, int m) {
        std::array<char, 32> digits;
        const bool neg = v < 0;
        // Negating in unsigned arithmetic gives the right magnitude for the smallest long long as
        // well, whose negation does not fit the signed type.
        const unsigned long long mag =
            neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        auto res = std::to_chars(digits.data(), digits.data() + digits.size(), mag);
        std::size_t nd = static_cast<std::size_t>(res.ptr - digits.data());
        if (m == 0 && v == 0) nd = 0;  // Iw.0 writes a zero as a blank field, sign and all
        const std::size_t zeros = m > 0 && static_cast<std::size_t>(m) > nd ? static_cast<std::size_t>(m) - nd : 0;
        const bool sign = neg || (plus_ && nd > 0);
        const std::size_t len = (sign ? 1 : 0) + zeros + nd;
        std::size_t width = static_cast<std::size_t>(w);
        // I0 takes just the columns needed, but at least one, so a zero under I0.0 still writes a
        // single blank.
        if (w == 0) width = std::max<std::size_t>(len, 1);
        if (len > width) {
            stars(width);
            return;
        }
        char* p = field(width);
        std::memset(p, ' ', width - len);
        p += width - len;
        if (sign) *p++ = neg ? '-' : '+';
        std::memset(p, '0', zeros);
        std::memcpy(p + zeros, digits.data(), nd);
    }

    // Needs w of at least 1, which the parser ensures for both L and G.
    void editLogical(bool v, int w) {
        char* p = field(static_cast<std::size_t>(w));
        std::memset(p, ' ', static_cast<std::size_t>(w) - 1);
        p[w - 1] = v ? 'T' : 'F';
    }

    // Text that is too long keeps its leftmost characters and short text is right-justified: under
    // A4 "abcdef" gives "abcd" and "ab" gives "  ab".
    void editText(std::string_view s, int w, bool hasWidth) {
        if (!hasWidth) {
            put(s);
            return;
        }
        const std::size_t width = static_cast<std::size_t>(w);
        if (s.size() >= width) {
            put(s.substr(0, width));
            return;
        }
        char* p = field(width);
        std::memset(p, ' ', width - s.size());
        std::memcpy(p + (width - s.size()), s.data(), s.size());
    }

    // Infinity and NaN in a numeric field.
    void editNonFinite(double v, std::size_t w) {
        if (w == 0) {  // F0.d: the shortest form
            put(std::isnan(v) ? "NaN" : v < 0 ? "-Inf" : plus_ ? "+Inf" : "Inf");
            return;
        }
        if (std::isnan(v)) {
            if (w < 3)
                stars(w);
            else
                rightJustify("NaN", w);
            return;
        }
        const bool neg = v < 0;
        const bool sign = neg || plus_;
        // The long word is used when it fits together with its sign: in eight columns plus
        // infinity is "Infinity", while minus infinity becomes "-Inf" with blanks in front. NaN is
        // written without a sign even under SP.
        std::string_view body = (w >= 8 + (sign ? 1u : 0u)) ? "Infinity" : "Inf";
        if (w < body.size() + (sign ? 1 : 0)) {
            stars(w);
            return;
        }
        char* p = field(w);
        const std::size_t len = body.size() + (sign ? 1 : 0);
        std::memset(p, ' ', w - len);
        p += w - len;
        if (sign) *p++ = neg ? '-' : '+';
        std::memcpy(p, body.data(), body.size());
    }

    // Fw.d with scale factor k: the value times 10^k with d decimals.
    void editFixed(double v, int w, int d, int k) {
        if (!std::isfinite(v)) {
            editNonFinite(v, static_cast<std::size_t>(w));
            return;
        }
        // Taken from the sign bit before rounding, so -0.0 and values that round to zero keep
        // their minus: -0.001 under F6.2 is " -0.00".
        const bool neg = std::signbit(v);
        // Asking for d + k places multiplies by 10^k without touching the binary value. The digit
        // string then holds the d decimals at its right end: 3.14159 under F8.2 gives "314", of
        // which one digit goes before the point and two behind it.
        roundToPlaces(std::fabs(v), d + k, digits_);
        const std::size_t dd = static_cast<std::size_t>(d);
        const std::size_t nInt = digits_.size() > dd ? digits_.size() - dd : 0;
        const std::size_t fracFromDigits = digits_.size() - nInt;  // <= d
        const bool sign = neg || plus_;
        std::size_t len = (sign ? 1 : 0) + nInt + 1 + dd;
        // a zero before the point: required when there are no decimals,
        // else written only where the field leaves room for it
        bool zero = false;
        if (nInt == 0) {
            // len does not yet count the zero, so it is added only if a column is free: 0.5 gives
            // "0.50" under F4.2 but ".50" under F3.2. F0.2 also gives ".50", since its width
            // follows len.
            if (d == 0 || (w > 0 && len < static_cast<std::size_t>(w))) zero = true;
        }
        if (zero) ++len;
        const std::size_t width = w == 0 ? len : static_cast<std::size_t>(w);
        if (len > width) {
            stars(width);
            return;
        }
        char* p = field(width);
        std::memset(p, ' ', width - len);
        p += width - len;
        if (sign) *p++ = neg ? '-' : '+';
        if (zero) *p++ = '0';
        std::memcpy(p, digits_.data(), nInt);
        p += nInt;
        *p++ = '.';
        // Fills the gap when there are fewer digits than decimals. 0.05 under F6.3 has the digits
        // "50", so one zero goes in front of them and the field reads " 0.050".
        std::memset(p, '0', dd - fracFromDigits);
        p += dd - fracFromDigits;
        std::memcpy(p, digits_.data() + nInt, fracFromDigits);
    }

    // Ew.d, Ew.dEe and Dw.d with scale factor k.
    void editExponent(double v, int w, int d, int e, int k, char letter) {
        const std::size_t width = static_cast<std::size_t>(w);
        if (!std::isfinite(v)) {
            editNonFinite(v, width);
            return;
        }
        // Afterwards sig is at least 1, as roundSignificant requires, and after below cannot be
        // negative. E with d = 0 and no scale factor is caught here, as it would have no digit to
        // show.
        if ((k <= 0 && -d >= k) || (k > 0 && k >= d + 2)) {  // scale factor out of range
            stars(width);
            return;
        }
        // A positive k puts k digits before the point and shows d + 1 in total; a zero or negative
        // k puts -k zeros behind the point and leaves d + k digits. For 1234 with d = 3, k = 0
        // gives 0.123E+04, k = 1 gives 1.234E+03 and k = -1 gives 0.012E+05.
        const int sig = k <= 0 ? d + k : d + 1;
        const bool neg = std::signbit(v);
        const double a = std::fabs(v);
        int ex = 0;
        if (a == 0.0) {
            // No digits are held, so digit() supplies zeros for the whole mantissa, and ex stays 0
            // whatever the scale factor.
            sci_.count = 0;
        } else {
            roundSignificant(a, sig, sci_);
            // The exponent found belongs to one digit before the point. Moving the point to k
            // digits changes it by 1 - k, which keeps the value the same.
            ex = sci_.exponent + 1 - k;
        }
        // exponent part
        std::array<char, 16> expText;
        std::size_t expLen = 0;
        const int aex = ex < 0 ? -ex : ex;
        if (e == 0) {
            if (aex <= 99) {
                expText[expLen++] = letter;
                expText[expLen++] = ex < 0 ? '-' : '+';
                expText[expLen++] = static_cast<char>('0' + aex / 10);
                expText[expLen++] = static_cast<char>('0' + aex % 10);
            } else if (aex <= 999) {
                // A three-digit exponent drops the letter so that the part still takes four
                // columns: 1E100 with k = 0 ends in "+101".
                expText[expLen++] = ex < 0 ? '-' : '+';
                expText[expLen++] = static_cast<char>('0' + aex / 100);
                expText[expLen++] = static_cast<char>('0' + aex / 10 % 10);
                expText[expLen++] = static_cast<char>('0' + aex % 10);
            } else {
                stars(width);
                return;
            }
        } else {
            std::array<char, 12> num;
            auto res = std::to_chars(num.data(), num.data() + num.size(), aex);
            const std::size_t nd = static_cast<std::size_t>(res.ptr - num.data());
            // An exponent that does not fit in e digits turns the field into asterisks. The limit
            // of 10 keeps letter, sign and digits within expText.
            if (nd > static_cast<std::size_t>(e) || static_cast<std::size_t>(e) > 10) {
                stars(width);
                return;
            }
            expText[expLen++] = letter;
            expText[expLen++] = ex < 0 ? '-' : '+';
            for (std::size_t z = nd; z < static_cast<std::size_t>(e); ++z) expText[expLen++] = '0';
            std::memcpy(expText.data() + expLen, num.data(), nd);
            expLen += nd;
        }
        // mantissa
        const bool sign = neg || plus_;
        const std::size_t before = k > 0 ? static_cast<std::size_t>(k) : 0;
        const std::size_t lead = k < 0 ? static_cast<std::size_t>(-k) : 0;
        const std::size_t after = k > 0 ? static_cast<std::size_t>(d - k + 1) : static_cast<std::size_t>(d);
        std::size_t len = (sign ? 1 : 0) + before + 1 + after + expLen;
        bool zero = false;
        // The zero before the point is optional and takes a column that would otherwise be blank.
        // With k > 0 there are real digits in that place.
        if (before == 0 && len < width) {
            zero = true;
            ++len;
        }
        if (len > width) {
            stars(width);
            return;
        }
        char* p = field(width);
        std::memset(p, ' ', width - len);
        p += width - len;
        if (sign) *p++ = neg ? '-' : '+';
        if (zero) *p++ = '0';
        for (std::size_t k = 0; k < before; ++k) *p++ = sci_.digit(k);
        *p++ = '.';
        std::memset(p, '0', lead);
        p += lead;
        // The upper bound equals sig for either sign of k, so exactly the rounded digits are
        // written; the zeros of lead already fill part of after.
        for (std::size_t k = before; k < before + after - lead; ++k) *p++ = sci_.digit(k);
        std::memcpy(p, expText.data(), expLen);
    }

    // Gw.d and Gw.dEe of a real: fixed form with d significant digits and
    // blanks where the exponent would stand, or the exponent form.
    void editGeneral(double v, int w, int d, int e) {
        if (!std::isfinite(v)) {
            editNonFinite(v, static_cast<std::size_t>(w));
            return;
        }
        // The columns an exponent would take: four for "E+nn", or letter, sign and e digits. They
        // stay blank in the fixed form, which lines it up with the mantissas of the exponent form.
        const int n = e > 0 ? e + 2 : 4;
        const double a = std::fabs(v);
        int decimals = -1;
        if (a == 0.0) {
            decimals = d > 0 ? d - 1 : 0;
        } else if (d > 0) {
            roundSignificant(a, d, sci_);
            // Judged on the rounded value. With d = 3, 12.34 has exponent 1 and gets one decimal,
            // so G10.3 writes "  12.3" and four blanks. 999.6 rounds to 1.00 * 10^3, whose
            // exponent is above d - 1, and goes to the exponent form.
            if (sci_.exponent >= -1 && sci_.exponent <= d - 1) decimals = d - 1 - sci_.exponent;
        }
        if (decimals < 0 || w - n <= 0) {
            // The scale factor counts in this form alone; the fixed form below passes 0 so that
            // the value is written unscaled.
            editExponent(v, w, d, e, scale_, 'E');
            return;
        }
        const std::size_t start = pos_;
        editFixed(v, w - n, decimals, 0);
        char* blanks = field(static_cast<std::size_t>(n));
        // editFixed either fills its part with asterisks or starts it with a blank, sign, digit or
        // point, so the first column tells the two apart. It is read through out_ because the
        // second field() call may have moved the buffer.
        if (out_[recStart_ + start] == '*')  // the fixed form does not fit: the whole field
            std::memset(out_.data() + recStart_ + start, '*', static_cast<std::size_t>(w));
        else
            std::memset(blanks, ' ', static_cast<std::size_t>(n));
    }

    std::string& out_;
    std::vector<std::size_t>* starts_;
    std::span<const Value> values_;
    const char* literals_ = "";
    // The offset in out_ of the current record. pos_ counts from here and may lie beyond what has
    // been written so far.
    std::size_t recStart_ = 0;
    std::size_t pos_ = 0;
    int scale_ = 0;
    bool plus_ = false;
    // Scratch space for the numeric edits, kept as a member so its storage is reused from value to
    // value. Like sci_, it is refilled before use and means nothing between calls.
    std::string digits_;
    Scientific sci_;
};

void runOutput(std::string& out, std::vector<std::size_t>* starts, const Format& format,
               std::span<const Value> values) {
    const FormatNode& node = format.root();
    // Replaces what the caller's string held. Clearing normally leaves the capacity in place, so a
    // string passed to writeRecordInto repeatedly stops allocating once it is large enough.
    out.clear();
    if (out.capacity() < node.widthHint) out.reserve(node.widthHint);
    OutputEditor ed(out, starts, values);
    ed.setLiterals(node.literals.data());
    // The result can be ignored, since the output editor reports trouble by throwing and its hooks
    // do not return false.
    walkFormat(node, values.size(), ed);
}

// ---------------------------------------------------------------------------
// List-directed output

void appendRightJustified(std::string& out, std::string_view s, std::size_t w) {
    // Unlike OutputEditor::rightJustify, text wider than w is appended in full instead of becoming
    // asterisks.
    if (s.size() < w) out.append(w - s.size(), ' ');
    out.append(s);
}

// Chooses between fixed and exponent form much as editGeneral does, with constant widths. The
// double 1.5 has exponent 0 and so 16 decimals, 18 characters right-justified in 20 columns,
// followed by 5 blanks where an exponent would stand: 25 in all.
void appendListReal(std::string& out, double v, bool single) {
    const std::size_t w = single ? 16 : 25;
    const int digits = single ? 9 : 17;
    const int e = single ? 2 : 3;
    const std::size_t n = static_cast<std::size_t>(e + 2);
    if (std::isnan(v)) {
        appendRightJustified(out, "NaN", w);
        return;
    }
    if (std::isinf(v)) {
        appendRightJustified(out, v < 0 ? "-Infinity" : "Infinity", w);
        return;
    }
    std::array<char, 64> text;
    std::size_t len = 0;
    const bool neg = std::signbit(v);
    const double a = std::fabs(v);
    if (neg) text[len++] = '-';
    Scientific s;
    // The value used for zero, which has no exponent to measure.
    int decimals = digits - 1;
    bool fixed = true;
    if (a != 0.0) {
        // Rounding first makes the choice depend on the digits that will be shown, so a value just
        // below a power of ten that rounds up to it is classed by the rounded figure.
        roundSignificant(a, digits, s);
        if (s.exponent >= -1 && s.exponent <= digits - 1)
            decimals = digits - 1 - s.exponent;
        else
            fixed = false;
    }
    if (fixed) {
        auto res = std::to_chars(text.data() + len, text.data() + text.size(), a, std::chars_format::fixed, decimals);
        len = static_cast<std::size_t>(res.ptr - text.data());
        // to_chars leaves out the point at zero decimals, but a real number is written with one
        // here.
        if (decimals == 0) text[len++] = '.';
        appendRightJustified(out, std::string_view(text.data(), len), w - n);
        out.append(n, ' ');
        return;
    }
    text[len++] = s.digits[0];
    text[len++] = '.';
    for (int k = 1; k < digits; ++k) text[len++] = s.digits[static_cast<std::size_t>(k)];
    text[len++] = 'E';
    text[len++] = s.exponent < 0 ? '-' : '+';
    const int aex = std::abs(s.exponent);
    std::array<char, 8> num;
    auto res = std::to_chars(num.data(), num.data() + num.size(), aex);
    const int nd = static_cast<int>(res.ptr - num.data());
    // Pads the exponent to its fixed number of digits, so 1E-5 as a double ends in "E-005".
    for (int z = nd; z < e; ++z) text[len++] = '0';
    for (int k = 0; k < nd; ++k) text[len++] = num[static_cast<std::size_t>(k)];
    appendRightJustified(out, std::string_view(text.data(), len), w);
}

// ---------------------------------------------------------------------------
// Input

const char* targetName(Target::Kind k) {
    switch (k) {
    case Target::Kind::Integer:
    case Target::Kind::Integer64: return "INTEGER";
    case Target::Kind::Real4:
    case Target::Kind::Real8: return "REAL";
    case Target::Kind::Chars: return "CHARACTER";
    case Target::Kind::Logical: return "LOGICAL";
    }
    return "?";
}

bool isIntegerTarget(const Target& t) {
    return t.kind() == Target::Kind::Integer || t.kind() == Target::Kind::Integer64;
}
bool isRealTarget(const Target& t) { return t.kind() == Target::Kind::Real4 || t.kind() == Target::Kind::Real8; }

// Bad means the text is not a number of the wanted form; Overflow means it is one that the target
// cannot hold. Callers store the value on Ok alone, so in the other cases the target keeps its old
// contents.
enum class NumberResult { Ok, Bad, Overflow };

// An integer from its text; blanks are dropped or read as zeros. A field of
// blanks only reads 0, a sign without digits does not read.
NumberResult parseInteger(std::string_view s, bool blankZero, bool wide, long long& out) {
    bool neg = false;
    bool sign = false;
    bool digits = false;
    bool overflow = false;
    unsigned long long mag = 0;
    std::size_t first = 0;  // leading blanks are skipped in either blank mode
    while (first < s.size() && s[first] == ' ') ++first;
    for (char c : s.substr(first)) {
        if (c == ' ') {
            // "1 2" reads as 12 when blanks are dropped and as 102 when they are zeros.
            if (!blankZero) continue;
            c = '0';
        }
        if ((c == '+' || c == '-') && !sign && !digits) {
            sign = true;
            neg = c == '-';
            continue;
        }
        if (!isDigit(c)) return NumberResult::Bad;
        digits = true;
        const unsigned long long digit = static_cast<unsigned>(c - '0');
        // Lets the magnitude reach exactly 2^63, which the smallest 64-bit integer needs. After an
        // overflow the loop still runs to the end, so a stray letter further on is reported as Bad
        // rather than as Overflow.
        if (mag > ((1ULL << 63) - digit) / 10)  // beyond every target; mag never wraps
            overflow = true;
        else if (!overflow)
            mag = mag * 10 + digit;
    }
    if (sign && !digits) return NumberResult::Bad;
    // A negative number may be one larger in magnitude: for a 32-bit target -2147483648 is
    // accepted, while 2147483648 overflows.
    const unsigned long long max = wide ? (neg ? (1ULL << 63) : (1ULL << 63) - 1)
                                        : (neg ? (1ULL << 31) : (1ULL << 31) - 1);
    if (overflow || mag > max) return NumberResult::Overflow;
    out = neg ? static_cast<long long>(0ULL - mag) : static_cast<long long>(mag);
    return NumberResult::Ok;
}

// Digits of a decimal number gathered for std::from_chars.
class DecimalText {
public:
    // To be called before each number. The strings are emptied rather than replaced, so one object
    // can serve many fields without allocating anew.
    void clear() {
        digits_.clear();
        dropped_ = 0;
        sticky_ = false;
    }
    void digit(char c) {
        // The caller counts decimals on its own, so dropping these loses nothing: "0.001" leaves
        // the digit 1 and a count of 3, hence 1 * 10^-3.
        if (digits_.empty() && c == '0') return;  // leading zeros carry nothing
        if (digits_.size() < kKeep) {
            digits_.push_back(c);
        } else {
            ++dropped_;
            // Remembers whether something other than zero was cut off. Without it a long number
            // just above the midpoint of two doubles would be taken for an exact tie.
            if (c != '0') sticky_ = true;
        }
    }
    bool zero() const { return digits_.empty(); }
    std::size_t size() const { return digits_.size() + dropped_; }

    // The value digits * 10^exp10 converted to T; false when it overflows.
    template <class T>
    bool convert(long long exp10, bool neg, T& out) {
        if (digits_.empty()) {
            out = neg ? -T(0) : T(0);
            return true;
        }
        // Digits that were dropped still counted as places, so each one raises the exponent by
        // one.
        long long ex = exp10 + static_cast<long long>(dropped_);
        // the decimal order of magnitude decides under- and overflow far out
        const long long order = static_cast<long long>(digits_.size()) + ex;
        if (order < -400) {
            out = neg ? -T(0) : T(0);
            return true;
        }
        if (order > 400) return false;
        text_.assign(digits_);
        // The extra 1 stands for the whole dropped tail. It puts the number slightly above the
        // digits kept, which is enough to break a tie upwards, and ex drops by one because the
        // text has grown by a digit.
        if (sticky_) {  // digits beyond those kept: enough for correct rounding
            text_.push_back('1');
            --ex;
        }
        text_.push_back('e');
        text_.append(std::to_string(ex));
        T v{};
        auto res = std::from_chars(text_.data(), text_.data() + text_.size(), v);
        // from_chars uses the same error for too large and too small. An order of zero or less
        // means the value is below 1, so it can only have underflowed and reads as a signed zero.
        if (res.ec == std::errc::result_out_of_range) {
            if (order <= 0) {
                out = neg ? -T(0) : T(0);
                return true;
            }
            return false;
        }
        if (res.ec != std::errc{}) return false;
        if (!std::isfinite(v)) return false;
        out = neg ? -v : v;
        return true;
    }

private:
    static constexpr std::size_t kKeep = 800;
    std::string digits_;
    std::string text_;
    std::size_t dropped_ = 0;
    bool sticky_ = false;
};

// A real number from a fixed field: [sign] digits [. digits] [exponent],
// the exponent a letter E, D or Q with an optional sign, or a sign alone.
// Without a point the last d digits are decimals; without an exponent the
// value is divided by 10^scale.
template <class T>
NumberResult parseFixedReal(std::string_view s, int d, int scale, bool blankZero, DecimalText& dec, T& out) {
    // Works through the field with next(), which applies the blank mode, so the code behind it
    // does not deal with blanks inside the number. A wholly blank field reads 0.
    dec.clear();
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && s[i] == ' ') ++i;  // leading blanks are skipped in either blank mode
    auto next = [&](char& c) -> bool {
        while (i < n) {
            c = s[i++];
            if (c == ' ') {
                if (!blankZero) continue;
                c = '0';
            }
            return true;
        }
        return false;
    };
    char c = 0;
    bool neg = false;
    bool have = next(c);
    if (!have) {
        out = T(0);
        return NumberResult::Ok;
    }
    if (c == '+' || c == '-') {
        neg = c == '-';
        while (i < n && s[i] == ' ') ++i;  // blanks behind the sign are skipped in either blank mode
        have = next(c);
        if (!have) {  // a sign alone reads +0, as gfortran reads it
            out = T(0);
            return NumberResult::Ok;
        }
    }
    bool point = false;
    long long fraction = 0;
    // Takes one point at most. A second one ends the loop and is refused as an exponent below.
    while (have && (isDigit(c) || (c == '.' && !point))) {
        if (c == '.') {
            point = true;
        } else {
            dec.digit(c);
            if (point) ++fraction;
        }
        have = next(c);
    }
    bool exponent = false;
    long long ex = 0;
    if (have) {
        const char u = upper(c);
        if (u == 'E' || u == 'D' || u == 'Q') {
            // The letter may be missing when a sign is present, so "1.5+3" reads as 1500. In that
            // case c already holds the sign and must not be skipped.
            have = next(c);
        } else if (c != '+' && c != '-') {
            return NumberResult::Bad;
        }
        bool eneg = false;
        if (have && (c == '+' || c == '-')) {
            eneg = c == '-';
            have = next(c);
        }
        bool edigits = false;
        while (have && isDigit(c)) {
            edigits = true;
            // Stops growing once it is past 10^9. That cannot overflow, and it is far beyond the
            // point at which convert decides by order of magnitude alone.
            if (ex < 1000000000) ex = ex * 10 + (c - '0');
            have = next(c);
        }
        // Requires at least one exponent digit and nothing behind the last one.
        if (!edigits || have) return NumberResult::Bad;
        exponent = true;
        if (eneg) ex = -ex;
    }
    // "12345" under F5.2 has no point, so d = 2 gives 123.45; in "1.5E2" the point is there, d is
    // ignored and the exponent becomes 2 - 1 = 1 on the digits 15. With a scale factor of 2,
    // "12.5" reads as 0.125.
    long long exp10 = ex - (point ? fraction : d);
    if (!exponent) exp10 -= scale;
    if (!dec.convert(exp10, neg, out)) return NumberResult::Overflow;
    return NumberResult::Ok;
}

// Decides by the first letter after blanks and an optional point, so "T", ".true." and "Fx" are
// all read. A blank field is Bad, unlike for numbers, where it reads as zero.
NumberResult parseLogical(std::string_view s, bool& out) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size() && s[i] == '.') ++i;
    if (i >= s.size()) return NumberResult::Bad;
    const char u = upper(s[i]);
    if (u == 'T') {
        out = true;
        return NumberResult::Ok;
    }
    if (u == 'F') {
        out = false;
        return NumberResult::Ok;
    }
    return NumberResult::Bad;
}

// Keeps the leftmost characters when the text is too long, where InputEditor::readChars keeps the
// rightmost. This one serves list-directed input.
void assignChars(const Target& t, std::string_view s) {
    char* p = static_cast<char*>(t.pointer());
    const std::size_t len = t.length();
    const std::size_t n = std::min(len, s.size());
    if (n > 0) std::memcpy(p, s.data(), n);
    if (len > n) std::memset(p + n, ' ', len - n);
}

// The narrowing cast loses nothing, because parseInteger has already checked the range for the
// same kind of target.
void storeInteger(const Target& t, long long v) {
    if (t.kind() == Target::Kind::Integer)
        *static_cast<int*>(t.pointer()) = static_cast<int>(v);
    else
        *static_cast<long long*>(t.pointer()) = v;
}

ReadStatus errorStatus(std::string message) {
    ReadStatus st;
    st.code = ReadStatus::Code::Error;
    st.message = std::move(message);
    return st;
}

// Running out of records has a code of its own, so a caller can tell the normal end of the data
// from a malformed field.
ReadStatus endStatus() {
    ReadStatus st;
    st.code = ReadStatus::Code::End;
    st.message = "End of file";
    return st;
}

class InputEditor {
public:
    // rec_ views the caller's first record and later store_. The source is held by reference and
    // the targets as a span, so they must outlive the editor.
    InputEditor(std::string_view first, const RecordSource& next, std::span<Target> targets)
        : rec_(first), next_(next), targets_(targets) {}

    bool data(const Item& it, std::size_t index) {
        const Target& t = targets_[index];
        switch (it.op) {
        case Op::I:
            if (!isIntegerTarget(t)) return mismatch("INTEGER", t, index);
            return readInteger(it, t, index);
        case Op::F:
        case Op::E:
        case Op::D:
            if (!isRealTarget(t)) return mismatch("REAL", t, index);
            return readReal(it, t, index);
        case Op::G:
            // G takes its meaning from the target: whichever kind it has, the matching reader is
            // used, so no mismatch can arise here.
            if (isIntegerTarget(t)) return readInteger(it, t, index);
            if (isRealTarget(t)) return readReal(it, t, index);
            if (t.kind() == Target::Kind::Logical) return readLogical(it, t, index);
            return readChars(it, t);
        case Op::L:
            if (t.kind() != Target::Kind::Logical) return mismatch("LOGICAL", t, index);
            return readLogical(it, t, index);
        case Op::A:
            if (t.kind() != Target::Kind::Chars) return mismatch("CHARACTER", t, index);
            return readChars(it, t);
        default: return true;
        }
    }

    void control(const Item& it) {
        switch (it.op) {
        case Op::X:
        // Positions beyond the end of the record are allowed; field() then returns an empty view.
        case Op::TR: pos_ += static_cast<std::size_t>(it.n); break;
        case Op::T: pos_ = static_cast<std::size_t>(it.n - 1); break;
        case Op::TL: pos_ = pos_ > static_cast<std::size_t>(it.n) ? pos_ - static_cast<std::size_t>(it.n) : 0; break;
        case Op::Literal: pos_ += it.litLen; break;  // a literal read over: its columns are skipped
        case Op::Scale: scale_ = it.n; break;
        case Op::BlankNull: blankZero_ = false; break;
        case Op::BlankZero: blankZero_ = true; break;
        default: break;
        }
    }

    bool nextRecord() {
        // An empty RecordSource counts as having no more records, which is how reading from a
        // single record works.
        if (!next_ || !next_(store_)) {
            status_ = endStatus();
            return false;
        }
        // The view has to be set again after each fetch, because filling store_ may have moved or
        // changed the characters it pointed to.
        rec_ = store_;
        pos_ = 0;
        return true;
    }

    // Unlike the output editor, these record a status and return; walkFormat then returns false
    // and readRecords passes the status on.
    void noDataForValues() { status_ = errorStatus("Insufficient data descriptors in format after reversion"); }
    void runaway() { status_ = errorStatus("Format repeats beyond any record"); }

    ReadStatus& status() { return status_; }

private:
    // The next w columns of the record; columns past its end are not there
    // (they read as blanks, and under BZ they do not become zeros).
    std::string_view field(std::size_t w) {
        std::string_view f;
        // Keeps substr from being called with a start beyond the record, which would throw. pos_
        // still advances by the full w, so later fields keep their columns even when this one was
        // cut short.
        if (pos_ < rec_.size()) f = rec_.substr(pos_, std::min(w, rec_.size() - pos_));
        pos_ += w;
        return f;
    }

    bool fail(std::string what, std::string_view text, std::size_t index) {
        std::string shown;
        // Control characters and bytes outside ASCII are shown as '?', so the message stays
        // printable whatever the record held.
        for (char c : text) shown.push_back(static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126 ? '?' : c);
        status_ = errorStatus(what + " (item " + std::to_string(index + 1) + ", field '" + shown + "')");
        return false;
    }

    bool mismatch(const char* expected, const Target& t, std::size_t index) {
        status_ = errorStatus(std::string("Expected ") + expected + " for item " + std::to_string(index + 1) +
                              " in formatted transfer, got " + targetName(t.kind()));
        return false;
    }

    bool readInteger(const Item& it, const Target& t, std::size_t index) {
        std::string_view f = field(static_cast<std::size_t>(it.w));
        long long v = 0;
        switch (parseInteger(f, blankZero_, t.kind() == Target::Kind::Integer64, v)) {
        case NumberResult::Ok: storeInteger(t, v); return true;
        case NumberResult::Bad: return fail("Bad value during integer read", f, index);
        case NumberResult::Overflow: return fail("Value overflowed during integer read", f, index);
        }
        return true;
    }

    bool readReal(const Item& it, const Target& t, std::size_t index) {
        std::string_view f = field(static_cast<std::size_t>(it.w));
        NumberResult r;
        // Each precision is converted straight from the decimal text. Reading a double and
        // narrowing it would round twice and could miss the nearest float.
        if (t.kind() == Target::Kind::Real4) {
            float v = 0;
            r = parseFixedReal(f, it.d, scale_, blankZero_, dec_, v);
            if (r == NumberResult::Ok) *static_cast<float*>(t.pointer()) = v;
        } else {
            double v = 0;
            r = parseFixedReal(f, it.d, scale_, blankZero_, dec_, v);
            if (r == NumberResult::Ok) *static_cast<double*>(t.pointer()) = v;
        }
        if (r == NumberResult::Bad) return fail("Bad value during floating point read", f, index);
        if (r == NumberResult::Overflow) return fail("Value overflowed during floating point read", f, index);
        return true;
    }

    bool readLogical(const Item& it, const Target& t, std::size_t index) {
        std::string_view f = field(static_cast<std::size_t>(it.w));
        bool v = false;
        if (parseLogical(f, v) != NumberResult::Ok) return fail("Bad value on logical read", f, index);
        *static_cast<bool*>(t.pointer()) = v;
        return true;
    }

    // Aw: a field at least as wide as the target gives its rightmost
    // characters; a narrower one is stored left-justified, blank-padded.
    bool readChars(const Item& it, const Target& t) {
        // With a target of length 3, "hello" under A5 stores "llo"; with a length of 5, "ab" under
        // A2 stores "ab" and three blanks.
        const std::size_t len = t.length();
        // at the record's end the field is only the columns that are there
        std::string_view f = field(it.hasWidth ? static_cast<std::size_t>(it.w) : len);
        const std::size_t w = f.size();
        char* p = static_cast<char*>(t.pointer());
        if (w >= len) {
            // The length is tested before copying because f may be an empty view without data, or
            // the target may have length zero.
            if (len > 0) std::memcpy(p, f.data() + (w - len), len);
        } else {
            if (w > 0) std::memcpy(p, f.data(), w);
            std::memset(p + w, ' ', len - w);
        }
        return true;
    }

    std::string_view rec_;
    const RecordSource& next_;
    std::span<Target> targets_;
    std::string store_;
    std::size_t pos_ = 0;
    int scale_ = 0;
    bool blankZero_ = false;
    DecimalText dec_;
    ReadStatus status_;
};

// ---------------------------------------------------------------------------
// List-directed input

bool isListBlank(char c) { return c == ' ' || c == '\t'; }
// The characters that end an unquoted value. Quoted text is scanned separately and may contain
// them.
bool isListEnd(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '/'; }

// A real value of list-directed input: [sign] digits [. digits] [exponent].
template <class T>
NumberResult parseListReal(std::string_view s, DecimalText& dec, T& out) {
    // Stricter than parseFixedReal: there are no blanks to handle, no implied decimals and no
    // scale factor, and at least one digit must be present, so a lone sign or point is refused.
    dec.clear();
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    bool point = false;
    bool digits = false;
    long long fraction = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (isDigit(c)) {
            digits = true;
            dec.digit(c);
            if (point) ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return NumberResult::Bad;
    long long ex = 0;
    if (i < s.size()) {
        const char u = upper(s[i]);
        if (u == 'E' || u == 'D' || u == 'Q')
            ++i;
        else if (s[i] != '+' && s[i] != '-')
            return NumberResult::Bad;
        bool eneg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
        bool edigits = false;
        for (; i < s.size() && isDigit(s[i]); ++i) {
            edigits = true;
            if (ex < 1000000000) ex = ex * 10 + (s[i] - '0');
        }
        if (!edigits || i < s.size()) return NumberResult::Bad;
        if (eneg) ex = -ex;
    }
    if (!dec.convert(ex - fraction, neg, out)) return NumberResult::Overflow;
    return NumberResult::Ok;
}

// One value of a list-directed record, for the given target.
ReadStatus storeListValue(const Target& t, std::string_view text, bool quoted, std::size_t index,
                          DecimalText& dec) {
    const std::string item = std::to_string(index + 1);
    if (t.kind() == Target::Kind::Chars) {
        assignChars(t, text);
        return {};
    }
    if (isIntegerTarget(t)) {
        long long v = 0;
        // Quoted text is refused for a number or a logical, even if it reads like one: '5' in
        // quotes is valid for a character target only.
        NumberResult r = quoted ? NumberResult::Bad
                                : parseInteger(text, false, t.kind() == Target::Kind::Integer64, v);
        // parseInteger drops blanks, so text containing one would otherwise be read as joined
        // digits.
        if (r == NumberResult::Ok && text.find(' ') == std::string_view::npos) {
            storeInteger(t, v);
            return {};
        }
        if (r == NumberResult::Overflow) return errorStatus("Integer overflow while reading item " + item);
        return errorStatus("Bad integer for item " + item + " in list input");
    }
    if (isRealTarget(t)) {
        NumberResult r = NumberResult::Bad;
        if (!quoted) {
            if (t.kind() == Target::Kind::Real4) {
                float v = 0;
                r = parseListReal(text, dec, v);
                if (r == NumberResult::Ok) *static_cast<float*>(t.pointer()) = v;
            } else {
                double v = 0;
                r = parseListReal(text, dec, v);
                if (r == NumberResult::Ok) *static_cast<double*>(t.pointer()) = v;
            }
        }
        if (r == NumberResult::Ok) return {};
        if (r == NumberResult::Overflow) return errorStatus("Value overflowed in item " + item + " of list input");
        return errorStatus("Bad real number in item " + item + " of list input");
    }
    bool v = false;
    if (quoted || parseLogical(text, v) != NumberResult::Ok)
        return errorStatus("Bad logical value while reading item " + item);
    *static_cast<bool*>(t.pointer()) = v;
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------
// Public interface

Format Format::parse(std::string_view text) {
    Format f;
    f.source_ = std::string(text);
    // The parser throws FormatError on a malformed text, so a Format is returned only with a
    // complete node behind it.
    f.root_ = std::make_shared<const FormatNode>(Parser(text).parse());
    return f;
}

namespace {
// The transparent hash and comparison let formatCache look up a string_view without building a
// std::string; the standard container needs both for that.
struct CacheHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
struct CacheEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};
}  // namespace

const Format& formatCache(std::string_view text) {
    // Entries are not removed, and an unordered_map leaves its elements in place when it rehashes,
    // so a returned reference stays valid as more formats are added.
    static std::unordered_map<std::string, Format, CacheHash, CacheEqual> cache;
    const std::string_view key = trimRight(text);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // Parsed before anything is inserted: a malformed format throws here and leaves no entry
    // behind.
    Format f = Format::parse(key);
    return cache.emplace(std::string(key), std::move(f)).first->second;
}

std::vector<std::string> writeRecords(const Format& format, std::span<const Value> values) {
    std::string all;
    std::vector<std::size_t> starts{0};
    runOutput(all, &starts, format, values);
    // Adds the end of the last record, so that record k runs from starts[k] to starts[k + 1]. The
    // records "abc" and "de" give 0, 3, 5. Even a format that writes nothing yields one empty
    // record.
    starts.push_back(all.size());
    std::vector<std::string> records;
    records.reserve(starts.size() - 1);
    for (std::size_t k = 0; k + 1 < starts.size(); ++k)
        records.emplace_back(all.substr(starts[k], starts[k + 1] - starts[k]));
    return records;
}

std::string writeRecord(const Format& format, std::span<const Value> values) {
    std::string out;
    runOutput(out, nullptr, format, values);
    return out;
}

void writeRecordInto(std::string& out, const Format& format, std::span<const Value> values) {
    runOutput(out, nullptr, format, values);
}

std::string writeRecord(std::string_view format, std::initializer_list<Value> values) {
    return writeRecord(formatCache(format), std::span<const Value>(values.begin(), values.size()));
}

std::string writeList(std::span<const Value> values) {
    std::string out;
    bool previousText = false;
    std::array<char, 32> num;
    for (std::size_t k = 0; k < values.size(); ++k) {
        const Value& v = values[k];
        // A blank goes before each value, except between two neighbouring texts, which are joined:
        // "ab", "cd" and 5 give " abcd", a blank and the 5 in its own 11 columns.
        if (k == 0)
            out.push_back(' ');
        else if (!(v.kind() == Value::Kind::Text && previousText))
            out.push_back(' ');
        switch (v.kind()) {
        case Value::Kind::Integer: {
            auto res = std::to_chars(num.data(), num.data() + num.size(), v.integer());
            appendRightJustified(out, std::string_view(num.data(), static_cast<std::size_t>(res.ptr - num.data())),
                                 v.wide() ? 20 : 11);
            break;
        }
        case Value::Kind::Real4: appendListReal(out, v.real(), true); break;
        case Value::Kind::Real8: appendListReal(out, v.real(), false); break;
        case Value::Kind::Text: out.append(v.text()); break;
        case Value::Kind::Logical: out.push_back(v.logical() ? 'T' : 'F'); break;
        }
        previousText = v.kind() == Value::Kind::Text;
    }
    return out;
}

std::string writeList(std::initializer_list<Value> values) {
    return writeList(std::span<const Value>(values.begin(), values.size()));
}

ReadStatus readRecords(const Format& format, std::string_view firstRecord, const RecordSource& next,
                       std::span<Target> targets) {
    try {
        InputEditor ed(firstRecord, next, targets);
        // The walker's result is not needed, as the editor's status says how the read ended.
        // Targets before the one that failed have already been stored.
        walkFormat(format.root(), targets.size(), ed);
        return std::move(ed.status());
    } catch (const std::exception& ex) {  // a record source that throws, or memory
        return errorStatus(ex.what());
    }
}

ReadStatus readRecord(const Format& format, std::string_view record, std::span<Target> targets) {
    static const RecordSource none;
    return readRecords(format, record, none, targets);
}

ReadStatus readRecord(std::string_view format, std::string_view record, std::initializer_list<Target> targets) {
    try {
        // A malformed format throws before readRecords is entered, so its handler would not see
        // it; the catch below turns it into a status.
        const Format& f = formatCache(format);
        // Targets are handles: the read writes through them, never to them.
        return readRecord(f, record, std::span<Target>(const_cast<Target*>(targets.begin()), targets.size()));
    } catch (const FormatError& ex) {
        return errorStatus(ex.what());
    }
}

ReadStatus readList(std::string_view record, std::span<Target> targets) {
    // Scans one record value by value until the targets are filled. Ending early is an End status
    // if the record runs out, but success if a '/' is met, in which case the remaining targets
    // keep their values.
    DecimalText dec;
    std::string text;
    std::size_t i = 0;
    const std::size_t n = record.size();
    std::size_t t = 0;
    while (t < targets.size()) {
        while (i < n && isListBlank(record[i])) ++i;
        if (i >= n) return endStatus();
        const char c = record[i];
        if (c == '/') return {};
        // The separator behind a value has already been consumed at the bottom of the loop, so a
        // comma found here marks an empty place: in "1,,3" the second target is left as it was.
        if (c == ',' || c == ';') {  // a null value: the target keeps its value
            ++i;
            ++t;
            continue;
        }
        // a repeat count r*
        long long repeat = 1;
        bool hadRepeat = false;
        {
            // Looks ahead with j so that i moves only when a '*' follows the digits. In "12 " the
            // same digits are then read again as the value.
            std::size_t j = i;
            long long r = 0;
            while (j < n && isDigit(record[j]) && r <= kMaxNumber * 1000LL) r = r * 10 + (record[j++] - '0');
            if (j > i && j < n && record[j] == '*') {
                if (r == 0) return errorStatus("Zero repeat count in item " + std::to_string(t + 1) + " of list input");
                if (r > kMaxNumber * 1000LL)
                    return errorStatus("Repeat count overflow in item " + std::to_string(t + 1) + " of list input");
                repeat = r;
                hadRepeat = true;
                i = j + 1;
            }
        }
        bool null = false;
        bool quoted = false;
        text.clear();
        // Decided before the value is read, so "2*" at the end of the record does not index past
        // it.
        if (hadRepeat && (i >= n || isListEnd(record[i]))) null = true;  // "r*": r null values
        if (!null) {
            const char q = record[i];
            if (q == '\'' || q == '"') {
                quoted = true;
                ++i;
                for (;;) {
                    if (i >= n) break;  // the record ends the text
                    if (record[i] == q) {
                        // As in format literals, a doubled quote inside the text stands for one.
                        if (i + 1 < n && record[i + 1] == q) {
                            text.push_back(q);
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    text.push_back(record[i++]);
                }
            } else {
                while (i < n && !isListEnd(record[i])) text.push_back(record[i++]);
            }
        }
        // The text is converted anew for each target by that target's kind, so "2*5" can fill an
        // integer and a real. Repeats beyond the last target are dropped, and null values step
        // over targets without storing.
        for (long long r = 0; r < repeat && t < targets.size(); ++r, ++t) {
            if (null) continue;
            ReadStatus st = storeListValue(targets[t], text, quoted, t, dec);
            if (!st.ok()) return st;
        }
        // the separator after a value: blanks and at most one comma
        while (i < n && isListBlank(record[i])) ++i;
        // Takes the one separator that belongs to the value just read, also after a null repeat
        // such as "2*,", which would otherwise count a further null value. A '/' is left for the
        // top of the loop.
        if (i < n && (record[i] == ',' || record[i] == ';')) ++i;
    }
    return {};
}

ReadStatus readList(std::string_view record, std::initializer_list<Target> targets) {
    // Targets are handles: the read writes through them, never to them.
    return readList(record, std::span<Target>(const_cast<Target*>(targets.begin()), targets.size()));
}

}  // namespace zelo::fmt
