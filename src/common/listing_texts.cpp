/*
 * Loads a numbered table of listing lines from a text file, begins listing pages with its first
 * three lines, and formats real numbers into 15-character fields. RDTEXTF settles the home
 * directory, builds the file name and fills the one table that listingTexts hands out. NEWPAGE
 * changes and prints that same table, so the texts must be loaded before the first page.
 * exchangeHeadings belongs after a load, because a load overwrites the lines it has replaced.
 * Failed loads end in loadFailed, whose result RDTEXTF passes on.
 */
#include "common/listing_texts.h"

#include <array>
#include <cmath>
#include <string>

#include "common/console.h"
#include "common/run_state.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "common/sysserv.h"
#include "common/words.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

ListingTextTable& listingTexts() {
    static ListingTextTable table;
    return table;
}

namespace {

constexpr std::size_t kHomeLength = 254;
// The limit counts the closing "/TEXT/", so the longest home directory accepted has 240
// characters: 240 + 6 = 246.
constexpr std::size_t kDirectoryLimit = 246;

std::string trimmedField(std::string_view field) {
    return std::string(field.substr(0, static_cast<std::size_t>(TRIMLEN(field))));
}

// The home directory when the caller's field is blank.
std::string findHome() {
    const CommandHome& command = commandHome();
    if (command.set) return trimmedField(command.home.view());
    std::string value;
    int set = 0;
    if (GETENVSTR("KORVANT", value, set)) return value;
    if (GETENVSTR("KAVUNI", value, set)) return value;
    return defaultHomeDirectory();
}

// Message 1006, and a line of the program's own that names the file the
// texts were to come from: the message has no text of its own to say it.
bool loadFailed(int language, const std::string& path) {
    // ERRMSG with kind Number prints currentCard, so the language number has to be stored there
    // first; the former card number is lost.
    runState().currentCard = language;
    ERRMSG(msg::ListingTextsNotLoaded, kind::Number);
    const std::string line = " listing texts not found: " + path;
    PUTLINE(line, static_cast<int>(line.size()));
    const int listing = unitNumbers().listing;
    if (listing != 0 && units::isOpen(listing)) units::writeRecord(listing, line);
    return false;
}

void blankFrom(ListingTextTable& table, int first) {
    for (int i = first; i <= ListingTextTable::kLines; ++i) table.line(i).clear();
}

}  // namespace

void exchangeHeadings(ListingTextTable& texts) {
    static constexpr std::array<int, 16> kTargets{111, 81,  124, 7,   15,  130, 131, 137,
                                                  138, 167, 168, 169, 170, 171, 172, 173};
    for (std::size_t i = 0; i < kTargets.size(); ++i)
        texts.line(kTargets[i]) = texts.line(193 + static_cast<int>(i));
    texts.headingsExchanged = true;
}

bool RDTEXTF(std::span<char> home, int language, int unit, std::string_view version) {
    // given looks into home itself, so once a blank field has been filled below it shows the
    // directory found, without being set again.
    const std::string_view given(home.data(), home.size());
    if (TRIMLEN(given) == 0) {
        const std::string found = findHome();
        for (std::size_t i = 0; i < home.size(); ++i) home[i] = i < found.size() ? found[i] : ' ';
    }
    std::string path = trimmedField(given);
    if (path.size() > kHomeLength) path.resize(kHomeLength);
    path += "/TEXT/";
    const Text<24> versionText(version);
    std::string file = path;
    file += "TEXT";
    file += std::to_string(language);
    file += '.';
    file += versionText.sub(3, 4);
    if (path.size() > kDirectoryLimit || language < 0 || language > 9) return loadFailed(language, file);
    path = file;

    if (!units::fileExists(path)) return loadFailed(language, path);
    if (units::open(unit, {path, units::OpenStatus::Old, units::Action::Read}) != 0) return loadFailed(language, path);

    ListingTextTable& table = listingTexts();
    std::string record;
    for (int i = 1; i <= ListingTextTable::kLines; ++i) {
        const units::ReadResult result = units::readRecord(unit, record);
        if (result == units::ReadResult::End) {
            // Line i has no record, so it and the rest are blanked; otherwise texts of an earlier,
            // longer load would remain.
            blankFrom(table, i);
            break;
        }
        Text<8> key;
        Text<133> text;
        if (result == units::ReadResult::Error || !fmt::readRecord("(A8,1X,A)", record, {key, text}).ok()) {
            units::close(unit);
            return loadFailed(language, path);
        }
        if (key == "$TEXT$") {
            blankFrom(table, i);
            break;
        }
        table.line(i) = text;
    }
    units::close(unit);
    return true;
}

void NEWPAGE() {
    RunState& state = runState();
    ++state.pageNumber;
    ListingTextTable& table = listingTexts();
    table.line(2).put(107, fmt::writeRecord("(I4)", {state.pageNumber}));
    const int listing = unitNumbers().listing;
    for (int i = 1; i <= 3; ++i) {
        const std::string_view line = table.line(i).view();
        units::writeRecord(listing, line.substr(0, static_cast<std::size_t>(TRIMLEN1(line))));
    }
}

void FMTF15(Text<15>& text, float value, int decimals) {
    static constexpr std::string_view kNoFit = "********       ";
    const double magnitude = std::fabs(static_cast<double>(value));
    // A value that is not a number or infinite, and a negative number of
    // decimals, have no field.
    if (!std::isfinite(magnitude) || decimals < 0) {
        text = kNoFit;
        return;
    }
    // From 10 upwards c is one less than the count of digits before the point; below 10 it is 1.
    // The small addend keeps a power of ten from being truncated one too low. For 1234.5 with 2
    // decimals c is 3, and 3 + 2 is within the room of 13.
    const int c = magnitude < 10.0 ? 1 : static_cast<int>(std::log10(magnitude) + 0.00001);
    const int room = 13 + (value >= 0.0f ? 1 : 0) - (decimals != 0 ? 1 : 0);
    if (c + decimals > room) {
        text = kNoFit;
        return;
    }
    const std::string format = fmt::writeRecord("('(F15.',I2.2,')')", {decimals});
    const std::string field = fmt::writeRecord(format, {value});
    // The field is right-aligned and ends in its point when decimals is 0, so the first 14
    // characters leave out just the point.
    text = decimals == 0 ? std::string_view(field).substr(0, 14) : std::string_view(field);
}

void FMTF15D0(Text<15>& text, float value) { FMTF15(text, value, 0); }

}  // namespace zelo
