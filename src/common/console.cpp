#include "common/console.h"

#include "common/words.h"
#include "common/terminal.h"
#include "runtime/units.h"

namespace zelo {

UnitNumbers& unitNumbers() {
    static UnitNumbers block;
    return block;
}

void SETUNITS(bool noLog) {
    UnitNumbers& u = unitNumbers();
    u.screen = 6;
    u.keyboard = 5;
    u.runFile = 15;
    u.listing = 16;
    u.result = 17;
    u.spare = 18;
    u.graphics = 12;
    u.matrix = 13;
    u.headerText = 20;
    u.listingTexts = 14;
    u.coordinates = 19;
    u.measurements = 21;
    u.log = noLog ? 6 : 30;
}

bool logMode() {
    const UnitNumbers& u = unitNumbers();
    return u.log != 0 && u.log != u.screen;
}

namespace {
std::string_view head(std::string_view text, int n) {
    if (n <= 0) return {};
    return text.substr(0, std::min(text.size(), static_cast<std::size_t>(n)));
}
}  // namespace

void PUTTEXT(std::string_view text, int n) {
    if (n == 0) return;
    if (logMode()) {
        units::writeText(unitNumbers().log, head(text, n));
    } else {
        units::writeText(units::kScreenUnit, head(text, n));
    }
}

void PUTLINE(std::string_view text, int n) {
    if (logMode()) {
        // The log receives exactly n characters and CR LF; n = 0 ends the
        // open line or writes an empty one.
        if (n != 0) units::writeText(unitNumbers().log, head(text, n));
        units::writeRecord(unitNumbers().log, "");
        return;
    }
    // The screen gets the record as a plain line: a leading blank, as every
    // list-directed record has, and the text without its trailing blanks.
    if (n == 0) {
        units::writeRecord(units::kScreenUnit, "");
        return;
    }
    std::string line = " ";
    line += trimRight(text);
    units::writeRecord(units::kScreenUnit, line);
}

void BLANKLNS(int n) {
    for (int i = 0; i < n; ++i) PUTLINE(" ", 0);
}

void PUTLINE79(std::string_view text) { PUTLINE(text, 79); }

void PUTTEXTN(std::string_view text, int n) { PUTTEXT(text, n); }

void SHOWMSG(std::string_view text, int position) {
    if (position > 0) CURUP(position);
    // A list-directed record of one blank, the text and four blanks: the
    // line begins with two blanks; the log shows its first 79 columns.
    Text<300> line;
    std::string body = "  ";
    body += text.substr(0, static_cast<std::size_t>(std::min<int>(TRIMLEN1(text), static_cast<int>(text.size()))));
    body += "    ";
    line = body;
    PUTLINE(line.view(), 79);
}

bool GETLINE(std::span<char> text, int& n) {
    std::string record;
    const units::ReadResult r = units::readRecord(units::kKeyboardUnit, record);
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = i < record.size() ? record[i] : ' ';
    n = TRIMLEN(std::string_view(text.data(), text.size()));
    return r == units::ReadResult::Ok;
}

bool WAITRET() {
    std::string record;
    return units::readRecord(units::kKeyboardUnit, record) == units::ReadResult::Ok;
}

void CHKARGFLG(int& flag) { flag = 0; }

void CLRNAME(Text<10>& name) { name.clear(); }

}  // namespace zelo
