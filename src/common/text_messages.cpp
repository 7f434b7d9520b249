/*
 * Turns numbered entries of the text table into output: a message runs from its table entry
 * through placeholder expansion to SHOWMSG, and the start-up header goes line by line to PUTLINE.
 * The table is reached through tableEntry, which answers a number outside 1 to 200 with a null
 * pointer. ERRORG works only on the views and the span it is given, and a bad placeholder ends the
 * run by an exception. The table has to be filled before real texts can appear.
 */
#include "common/text_messages.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/words.h"
#include "common/text_table.h"
#include "common/terminal.h"
#include "runtime/format.h"
#include "runtime/program_stop.h"

namespace zelo {

namespace {

constexpr std::size_t kInsertLength = 50;
constexpr int kTemplateLength = 120;
constexpr std::size_t kRuleRun = 40;
constexpr int kHeadLineLength = 79;

// The insert as it replaces its placeholder: its first 50 characters
// without leading and trailing blanks, at least one character.
std::string_view trimmedInsert(std::string_view insert) {
    // The cut comes before the trimming: 3 leading blanks leave at most 47 characters, and 50
    // leading blanks make the insert blank whatever follows them.
    std::string_view s = insert.substr(0, std::min(insert.size(), kInsertLength));
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return " ";
    s = trimRight(s.substr(first));
    return s;
}

// Leaves by throwing ProgramStop, so ERRORG needs no error result and its callers see no
// half-expanded text.
[[noreturn]] void formatError(std::string_view templateText) {
    std::string text(" ");
    text += templateText;
    const Text<80> line(text);
    PUTLINE(line.view(), TRIMLEN(line.view()));
    std::fputs("INCORRECT FORMAT IN ERRORG\n", stderr);
    throw ProgramStop{kExitFatal};
}

// entry() does not check its index, so the range is tested here; k = 0 is refused because that
// slot is unused.
const Text<TextTable::kLength>* tableEntry(int k) {
    if (k < 1 || k > TextTable::kEntries) return nullptr;
    return &textTable().entry(k);
}

// The view points into the shared table and is only good while that entry stays unchanged.
std::string_view trimmedEntry(int k) {
    const Text<TextTable::kLength>* e = tableEntry(k);
    if (e == nullptr) return {};
    return e->view().substr(0, static_cast<std::size_t>(TRIMLEN(e->view())));
}

void showHeadLine(const std::string& text) {
    const Text<300> line(text);
    PUTLINE(line.view(), kHeadLineLength);
}

}  // namespace

void ERRORG(std::string_view templateText, std::span<char> result, std::string_view insert1,
            std::string_view insert2, std::string_view insert3) {
    const std::size_t length = result.size();
    if (length == 0) return;
    std::size_t r = 0;
    // Copies c to the result; false when the result is full.
    auto copy = [&](char c) {
        // The character is stored before the test, so the last place is used and r never reaches
        // length. With a length of 5, the fifth character goes to index 4 and the copy reports
        // full.
        result[r] = c;
        if (r + 1 == length) return false;
        ++r;
        return true;
    };
    for (std::size_t t = 0; t < templateText.size(); ++t) {
        const char c = templateText[t];
        if (c != '%') {
            if (!copy(c)) return;
            continue;
        }
        // A faulty placeholder is only noticed if the expansion gets this far; once the result is
        // full, the rest of the template is not examined.
        if (t + 1 == templateText.size()) formatError(templateText);
        std::string_view replacement;
        switch (templateText[t + 1]) {
            case '%': replacement = "%"; break;
            case '1': replacement = trimmedInsert(insert1); break;
            case '2': replacement = trimmedInsert(insert2); break;
            case '3': replacement = trimmedInsert(insert3); break;
            default: formatError(templateText);
        }
        for (const char rc : replacement)
            if (!copy(rc)) return;
        // Steps onto the character behind the percent sign; the loop's own step then passes it.
        ++t;
    }
    std::fill(result.begin() + static_cast<std::ptrdiff_t>(r), result.end(), ' ');
}

void MSGTXT(int n, int position, std::string_view insert1, std::string_view insert2, std::string_view insert3) {
    Text<kTemplateLength> templateText;
    // Message 231 takes entry 1 and 430 takes entry 200. For any other n the template stays as
    // constructed and is still expanded and shown.
    if (const Text<TextTable::kLength>* e = tableEntry(n - 230)) templateText = e->view();
    Text<kTemplateLength> result;
    ERRORG(templateText.view(), result, insert1, insert2, insert3);
    SHOWMSG(result.view(), position);
}

void GETTXT(int n, std::span<char> text) {
    const Text<TextTable::kLength>* e = tableEntry(n);
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = e != nullptr && i < TextTable::kLength ? e->view()[i] : ' ';
}

void SHOWHEAD(int /*screenUnit*/, std::string_view version, int newPoints, int unknowns, int stationSets, int points,
              int observations) {
    TERMINIT();
    CLRSCR();
    const std::string_view title = trimmedEntry(190);
    // Built by appending: g++ 12 warns (-Wrestrict) on the inlined moves of
    // operator+ on temporaries when optimising.
    std::string head(title);
    head += ' ';
    head += version;
    showHeadLine(head);
    const std::size_t versionLength = static_cast<std::size_t>(TRIMLEN(version));
    // The leading blank stands for the one between title and version: a title of 20 and a version
    // of 5 characters give a head and a rule of 26 each.
    std::string rule(" ");
    rule.append(std::min(title.size(), kRuleRun), '=');
    rule.append(std::min(versionLength, kRuleRun), '=');
    showHeadLine(rule);
    const std::string_view lead = trimmedEntry(191);
    // The order must match captions 192 to 197; the unknowns appear twice because entries 193 and
    // 194 both caption that number.
    const int values[] = {newPoints, unknowns, unknowns, stationSets, points, observations};
    for (int i = 0; i < 6; ++i)
        showHeadLine(fmt::writeRecord("(A,I7,A)", {lead, values[i], trimmedEntry(192 + i)}));
    showHeadLine("");
}

}  // namespace zelo
