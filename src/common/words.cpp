/*
 * Cuts, searches and recases blank-padded texts, and keeps two pieces of process-wide state: a
 * small registry of strings by number and the raw command line. GETNWORD is the word splitter on
 * which SPLITW4 and GETNAMVAL build to read the lists of the terminal description. The registry
 * functions all go through registryFind, which relies on a spare place behind the last key. The
 * command line has to be stored by setCommandLine before the GETCMD functions can return it.
 */
#include "common/words.h"

#include <algorithm>
#include <array>

#include "common/terminal.h"
#include "common/console.h"
#include "runtime/format.h"

namespace zelo {

// Works from the end, so blanks and NULs inside the text stay counted: "A B" followed by two
// blanks gives 3.
int TRIMLEN(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
    return static_cast<int>(n);
}

// The minimum of 1 lets callers cut a blank text to this length and still have one character to
// write.
int TRIMLEN1(std::string_view text) {
    const std::size_t n = trimmedLength(text);
    return n == 0 ? 1 : static_cast<int>(n);
}

void LJUST(std::span<char> text) {
    std::size_t first = 0;
    while (first < text.size() && text[first] == ' ') ++first;
    if (first == 0 || first == text.size()) return;
    // The ranges overlap, which a forward copy allows because the target starts before the source.
    // Two blanks before "AB" move the text down by 2, and the last 2 places are then blanked.
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(), text.begin());
    std::fill(text.end() - static_cast<std::ptrdiff_t>(first), text.end(), ' ');
}

namespace {
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

void CNVCASE(int mode, std::span<char> text) {
    if (text.empty()) return;
    if (mode <= 1) {
        for (char& c : text) c = upper(c);
    } else if (mode == 2) {
        for (char& c : text) c = lower(c);
    } else {
        text[0] = upper(text[0]);
        for (std::size_t i = 1; i < text.size(); ++i) text[i] = lower(text[i]);
    }
}

// A hit in row 0 would look like no hit, so lo should be at least 1; hi must lie within values, as
// it is not checked here.
int FINDIVAL(std::span<const int> values, int lo, int hi, int value) {
    if (hi < lo) return 0;
    for (int i = lo; i <= hi; ++i)
        if (values[static_cast<std::size_t>(i)] == value) return i;
    return 0;
}

int FINDIVALR(std::span<const int> values, int hi, int lo, int value) {
    if (hi < lo) return 0;
    for (int i = hi; i >= lo; --i)
        if (values[static_cast<std::size_t>(i)] == value) return i;
    return 0;
}

// Walks the line word by word up to the |n|-th. A run of separators counts as one: in "A,,B" with
// a comma as separator, word 2 is B. Blanks split words only if separators contains a blank.
WordResult GETNWORD(std::string_view line, int n, std::string_view separators) {
    constexpr std::size_t kWork = 2048;
    WordResult result;
    // The work field: the line cut to 2048 characters; positions behind the
    // line count as blanks.
    const std::string_view work = line.substr(0, std::min(line.size(), kWork));
    auto at = [&](std::size_t i) { return i < work.size() ? work[i] : ' '; };
    auto isSeparator = [&](char c) { return separators.find(c) != std::string_view::npos; };
    auto restBlank = [&](std::size_t from) {
        for (std::size_t i = from; i < work.size(); ++i)
            if (work[i] != ' ') return false;
        return true;
    };
    auto finish = [&]() {
        // Judged by the trimmed length of the whole line, so trailing blanks beyond the work field
        // do not count as a cut.
        if (static_cast<std::size_t>(TRIMLEN(line)) > kWork) result.status = -1;
        return result;
    };
    // n = 0 asks for no word: the word stays empty, and the status still tells whether the line
    // was too long.
    if (n == 0) return finish();

    std::size_t pos = 0;  // start of the work field within the line
    const int count = n < 0 ? -n : n;
    for (int k = 1; k <= count; ++k) {
        // Also ends the search after the last word, since pos is then kWork and nothing is left
        // behind it.
        if (restBlank(pos)) {
            result.word.clear();
            result.status = -2;
            return result;
        }
        while (pos < kWork && isSeparator(at(pos))) {
            ++pos;
            // Tested after each separator, so a line that ends in separators reports a missing
            // word and not an empty one.
            if (restBlank(pos)) {
                result.word.clear();
                result.status = -2;
                return result;
            }
        }
        std::size_t end = pos;
        while (end < work.size() && !isSeparator(work[end])) ++end;
        const bool separatorFollows = end < work.size();
        std::string_view word;
        if (separatorFollows) {
            word = work.substr(pos, end - pos);
        } else {
            std::string_view rest = work.substr(pos);
            rest = rest.substr(0, static_cast<std::size_t>(TRIMLEN(rest)));
            word = rest;
        }
        if (n > 0) {
            result.word = std::string(trimRight(word));
        } else {
            // Overwritten on each pass, so the last one decides: "GO A B" with n = -2 gives "A B".
            result.word = std::string(trimRight(work.substr(pos)));
        }
        // The separator that ended the word stays at the front.
        pos = separatorFollows ? end : kWork;
    }
    return finish();
}

// Each pass writes its word over the one before, so the n-th remains. With source "AB CD", start 1
// and n = 2, a field of 4 holds first "AB" and then "CD", both blank-filled. If the words run out,
// the last pass leaves the field blank; n <= 0 leaves it untouched.
void CPYWORDS(std::span<char> target, int first, int last, std::string_view source, int start, int n) {
    if (n <= 0) return;
    const auto len = static_cast<int>(source.size());
    const auto targetLen = static_cast<int>(target.size());
    last = std::min(last, targetLen);
    auto put = [&](int pos, char c) {
        // Characters outside 1 to last are dropped, so a word too long for the field is cut.
        if (pos >= 1 && pos <= last) target[static_cast<std::size_t>(pos - 1)] = c;
    };
    int p = start;
    for (int pass = 0; pass < n; ++pass) {
        while (p >= 1 && p <= len && source[static_cast<std::size_t>(p - 1)] == ' ') ++p;
        int t = first;
        while (p >= 1 && p <= len && source[static_cast<std::size_t>(p - 1)] != ' ') {
            put(t++, source[static_cast<std::size_t>(p - 1)]);
            ++p;
        }
        for (int q = t; q <= last; ++q) put(q, ' ');
        ++p;  // past the blank that ended the word
    }
}

void SPLITW4(std::span<Text<4>> items, int n) {
    const std::string_view list = terminalDescription().itemList();
    for (int i = 1; i <= n && static_cast<std::size_t>(i) <= items.size(); ++i) {
        const WordResult w = GETNWORD(list, i, " ");
        // A missing item gets its own number, right-justified in four places, so that item 7
        // becomes three blanks and a 7.
        items[static_cast<std::size_t>(i - 1)] =
            w.status < 0 ? Text<4>(fmt::writeRecord("(I4)", {i})) : Text<4>(w.word);
    }
}

std::string GETNAMVAL(std::string_view name) {
    const std::string_view list = terminalDescription().nameValueList();
    const std::string_view wanted = trimRight(name);
    for (int k = 1;; ++k) {
        const WordResult w = GETNWORD(list, k, " ");
        // The list is exactly as long as GETNWORD's work field, so the too-long status cannot
        // occur and a nonzero status means that the items have run out.
        if (w.status != 0) return std::string();
        const Text<32> item(w.word);
        const std::string_view itemText = item.view();
        // The match may lie anywhere in the item, so a name that is part of a longer one is found
        // too; list order decides.
        if (itemText.find(wanted) == std::string_view::npos) continue;
        const std::size_t eq = itemText.find('=');
        // An item without an equals sign is returned whole.
        return std::string(trimRight(eq == std::string_view::npos ? itemText : itemText.substr(eq + 1)));
    }
}

namespace {
// Places 1 to 40 hold entries and place 0 is unused; keys has one place more than strings so that
// the sentinel fits behind a full registry.
struct StringRegistry {
    std::array<Text<80>, 41> strings;
    std::array<int, 42> keys{};  // 1-based; place count+1 takes the sentinel
    int count = 0;
};
StringRegistry& registry() {
    static StringRegistry r;
    return r;
}
// Writes the key behind the last entry, so the search always ends without a bounds test. With keys
// 7 and 9 stored, 9 gives 2 and 5 gives 3, which is count + 1 and means not found.
int registryFind(int key) {
    StringRegistry& r = registry();
    r.keys[static_cast<std::size_t>(r.count + 1)] = key;
    int k = 1;
    while (r.keys[static_cast<std::size_t>(k)] != key) ++k;
    return k;
}
}  // namespace

void SETSTRN(int key, std::string_view text) {
    StringRegistry& r = registry();
    // A negative key empties the registry; the old strings stay in memory but can no longer be
    // found.
    if (key < 0) {
        r.count = 0;
        return;
    }
    const int k = registryFind(key);
    // Place 41 means a new key in a full registry, which is dropped; a key already stored can
    // still be replaced.
    if (k > 40) return;
    r.strings[static_cast<std::size_t>(k)] = text;
    if (k > r.count) r.count = k;
}

Text<80> GETSTRN(int key) {
    StringRegistry& r = registry();
    const int k = registryFind(key);
    if (k <= r.count) return r.strings[static_cast<std::size_t>(k)];
    // An unknown key is reported on the output and does not stop the run.
    const std::string line = fmt::writeList({"********** String ", key, " not found"});
    PUTLINE(line, TRIMLEN(line));
    return Text<80>();
}

void resetStringRegistry() { registry() = StringRegistry{}; }

namespace {
std::string& rawCommandLine() {
    static std::string raw;
    return raw;
}
}  // namespace

void setCommandLine(int argc, char** argv) {
    std::string raw = "\"";
    raw += argc > 0 && argv[0] ? argv[0] : "zelo";
    raw += "\"";
    // Arguments are joined without quotes, so one that contains blanks can no longer be told from
    // several.
    for (int i = 1; i < argc; ++i) {
        raw += ' ';
        raw += argv[i];
    }
    rawCommandLine() = std::move(raw);
}

void setCommandLine(std::string raw) { rawCommandLine() = std::move(raw); }

std::string GETCMDRAW() { return rawCommandLine(); }

std::string GETCMDARG() {
    std::string text = GETCMDRAW();
    const std::size_t q1 = text.find('"');
    if (q1 != std::string::npos) {
        const std::size_t q2 = text.find('"', q1 + 1);
        // Everything up to the second quote goes, but the blank behind it stays: "zelo" in quotes
        // followed by run.dat yields a blank and run.dat. With fewer than two quotes the text is
        // kept whole.
        if (q2 != std::string::npos) text.erase(0, q2 + 1);
    }
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

Text<512> GETCMDL() { return Text<512>(GETCMDARG()); }

}  // namespace zelo
