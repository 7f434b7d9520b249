/*
 * Reads two sections of a language file, the numbered texts into a table and the title block onto
 * the screen. Both readers open the file, skip to the line with their keyword, take lines up to
 * $E$ and close the unit on each way out after a successful open. A section that is not there is
 * passed over quietly, but one that breaks off ends in stopOptionSystem. GETEXT takes path and
 * unit from OptionSystemState, which must be filled beforehand, while DSPTIT gets them as
 * arguments.
 */
#include "options/language_file.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/words.h"
#include "options/option_system.h"
#include "common/terminal.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

namespace {

constexpr int kTitleLines = 15;
// Status shown for a text line whose entry number cannot be read.
constexpr int kDecodeStatus = 1;

std::string fileName(std::string_view field) {
    return std::string(field.substr(0, static_cast<std::size_t>(TRIMLEN(field))));
}

// The status of a failed record read: negative at the end of the file.
int readStatus(units::ReadResult result) { return result == units::ReadResult::End ? -1 : EIO; }

// Blanks may follow the mark but not precede it.
bool isEndLine(std::string_view line) { return trimRight(line) == "$E$"; }

// A line shorter than the keyword does not match, and whatever follows the keyword on the line is
// ignored.
bool startsWith(std::string_view line, std::string_view keyword) {
    return line.substr(0, std::min(line.size(), keyword.size())) == keyword;
}

}  // namespace

void GETEXT(int n, TextTable& table, int entryLength) {
    // A request beyond the table is cut to its size, and a negative one loads nothing.
    const int count = std::clamp(n, 0, TextTable::kEntries);
    const std::size_t length = static_cast<std::size_t>(std::clamp(entryLength, 0, TextTable::kLength));
    // Done before the file is opened, so that a missing section or a number absent from it leaves
    // blank entries instead of earlier texts.
    for (int k = 1; k <= count; ++k) table.entry(k).clear();

    const OptionSystemState& state = optionSystemState();
    const std::string path = state.languageFilePath.str();
    const int unit = state.languageFileUnit;
    const int status = units::open(unit, {fileName(path), units::OpenStatus::Old, units::Action::Read});
    if (status != 0)
        stopOptionSystem({" **** Error in Routine GETEXT : Open Source File", std::string(kCaptionOpenFile) + path,
                          std::string(kCaptionStatus) + statusField(status)});

    std::string record;
    // The section starts at the first line that begins with the keyword; a
    // file without it leaves the table blank.
    for (;;) {
        // Any result but Ok ends the search without a message, not just the end of the file. Once
        // the section has begun, the same result is fatal.
        if (units::readRecord(unit, record) != units::ReadResult::Ok) {
            units::close(unit);
            return;
        }
        if (startsWith(record, "$TEXT")) break;
    }
    for (;;) {
        const units::ReadResult result = units::readRecord(unit, record);
        if (result != units::ReadResult::Ok) {
            units::close(unit);
            stopOptionSystem({" **** Error in Routine GETEXT : End fo Text not found",
                              std::string(kCaptionFile) + path,
                              std::string(kCaptionStatus) + statusField(readStatus(result))});
        }
        // The 256 columns are the 9 of the number field plus the 247 of the text.
        const Text<256> line(record);
        // Skipped before decoding, because a comment line has no number and would stop the program
        // with a decode error.
        if (line.col(1) == '*' || line.col(1) == 'C' || line.blank()) continue;
        if (isEndLine(line.view())) break;

        int k = 0;
        Text<247> text;
        // BN makes blanks in the number field count as nothing: 12 followed by seven blanks reads
        // as 12, not as 12 with zeros behind it.
        if (!fmt::readRecord("(BN,I9,A247)", line.view(), {k, text}).ok()) {
            units::close(unit);
            stopOptionSystem({" **** Error in Routine GETEXT : Decode Error in String ", "            " + line.str(),
                              std::string(kCaptionFile) + path,
                              std::string(kCaptionStatus) + statusField(kDecodeStatus)});
        }
        // The limit is the count asked for, not the size of the table: with n = 150, a line
        // numbered 151 is fatal although the table has room for it.
        if (k > count) {
            units::close(unit);
            stopOptionSystem({" **** Error in Routine GETEXT : too many Text-Lines",
                              "            max / is          : " + fmt::writeRecord("(I6,' / ',I6)", {count, k}),
                              std::string(kCaptionFile) + path, std::string(kCaptionStatus) + "    0"});
        }
        // The table has no entry 0 or below: such a line (a blank number
        // field reads as 0) is passed over.
        if (k < 1) continue;
        // Lines may come in any order; if a number occurs twice, the later text replaces the
        // earlier one.
        table.entry(k) = text.view().substr(0, length);
    }
    units::close(unit);
}

void DSPTIT(std::string_view path, int unit) {
    const std::string name(path);
    const int status = units::open(unit, {fileName(path), units::OpenStatus::Old, units::Action::Read});
    if (status != 0)
        stopOptionSystem({" **** Error in Routine DSPTIT : Open Source File", std::string(kCaptionOpenFile) + name,
                          std::string(kCaptionStatus) + statusField(status)});

    std::string record;
    for (;;) {
        if (units::readRecord(unit, record) != units::ReadResult::Ok) {
            units::close(unit);
            return;
        }
        if (startsWith(Text<80>(record).view(), "$TIT")) break;
    }
    // The lines are collected before any is shown, because the starting row depends on how many
    // there are.
    std::vector<Text<80>> lines;
    // A block of 15 or more lines ends here without its $E$ being read; only a shorter one needs
    // the mark.
    while (static_cast<int>(lines.size()) < kTitleLines) {
        const units::ReadResult result = units::readRecord(unit, record);
        if (result != units::ReadResult::Ok) {
            units::close(unit);
            stopOptionSystem({" **** Error in Routine DSPTIT : End of Title not found",
                              std::string(kCaptionFile) + name,
                              std::string(kCaptionStatus) + statusField(readStatus(result))});
        }
        const Text<80> line(record);
        // Unlike in GETEXT, blank lines and lines starting with C belong to the title and are
        // kept.
        if (line.col(1) == '*') continue;
        if (isEndLine(line.view())) break;
        lines.push_back(line);
    }
    units::close(unit);
    // An empty block leaves screen and cursor as they were.
    if (lines.empty()) return;
    // Half the number of lines, rounded down, goes above row 12: 15 lines start at row 5, 4 lines
    // at row 10.
    CURPOS(12 - static_cast<int>(lines.size()) / 2, 1);
    for (const Text<80>& line : lines) PUTLINE(line.view(), 80);
}

}  // namespace zelo
