/*
 * Prepares a job's listing, XML header texts and normal matrix. The listing texts exist twice: the
 * working table from listingTexts(), and a private copy of it as last loaded. A load in another
 * language renews both. Restoring overwrites the working table with the copy, so it has to come
 * before a job's title, date and page ejects are filled in. xmlHeadTexts reads the date and the
 * variant text back from the filled table, so fillJobListingTexts has to run before it.
 */
#include "driver/job_steps.h"

#include <algorithm>

#include "geodesy/coordinate_systems.h"
#include "common/console.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "adjust/normal_matrix.h"
#include "driver/run_files.h"
#include "common/run_state.h"
#include "common/version.h"
#include "common/text_messages.h"
#include "common/words.h"
#include "input/control_cards.h"
#include "input/control_parameters.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

// The suffix and then 23 are tested for existence; 11 is returned untested, so a missing header
// text shows up when copyHeaderText opens it.
std::string headerTextPath(std::string_view home, char separator, std::string_view suffix) {
    std::string base(trimRight(home));
    base += separator;
    base += "TEXT";
    base += separator;
    base += "HEADER.";
    for (std::string_view s : {suffix, std::string_view("23")}) {
        const std::string path = base + std::string(s);
        if (units::fileExists(path)) return path;
    }
    return base + "11";
}

bool copyHeaderText(const std::string& path) {
    const UnitNumbers& u = unitNumbers();
    const int status = units::open(u.headerText, {path, units::OpenStatus::Old, units::Action::Read});
    if (status != 0) {
        const std::string line = openErrorLine(status, path, 80);
        PUTLINE(line, TRIMLEN(line));
        return false;
    }
    std::string record;
    for (int i = 0; i < 62; ++i) {
        const units::ReadResult r = units::readRecord(u.headerText, record);
        if (r == units::ReadResult::End) break;
        if (r == units::ReadResult::Error) {
            MSGTXT(321, 0);
            break;
        }
        // Each line without its trailing blanks; an empty line as one blank.
        // A line that cannot be written ends the copy like a read error; the
        // job goes on.
        const Text<133> line(record);
        if (units::tryWriteRecord(u.listing, line.sub(1, static_cast<std::size_t>(TRIMLEN1(line.view())))) != 0) {
            MSGTXT(321, 0);
            break;
        }
    }
    units::close(u.headerText, units::CloseStatus::Keep);
    // True means that the file was opened: a read or write error above cuts the copy short without
    // changing the result.
    return true;
}

namespace {
ListingTextTable& loadedListingTexts() {
    static ListingTextTable texts;
    return texts;
}
}  // namespace

void rememberLoadedListingTexts() {
    loadedListingTexts() = listingTexts();
    loadedListingTexts().headingsExchanged = false;
}

// Before the first rememberLoadedListingTexts the copy is a default-constructed table, and
// restoring would wipe the loaded texts.
void restoreLoadedListingTexts() { listingTexts() = loadedListingTexts(); }

bool loadJobListingTexts(std::span<char> home, int listingLanguage, int& loadedLanguage,
                         const Text<10>& coordSystem) {
    if (listingLanguage == loadedLanguage) return true;
    // Saved before the load because the mark is cleared below, yet still decides whether the new
    // texts need the exchange.
    const bool exchanged = listingTexts().headingsExchanged;
    if (!RDTEXTF(home, listingLanguage, unitNumbers().listingTexts, VersionText)) return false;
    // With -1 the early return above no longer applies to a language number of 0 or higher.
    loadedLanguage = -1;
    // The copy is taken before the exchange, so it keeps the headings as loaded.
    rememberLoadedListingTexts();
    listingTexts().headingsExchanged = false;
    if (exchanged && hasVariantHeadings(coordSystem)) exchangeHeadings(listingTexts());
    return true;
}

std::string jobDateText(const std::array<int, 8>& d) {
    // Day and hour are padded with a blank, month and minute with a zero, which keeps the text at
    // 16 characters.
    return fmt::writeRecord("(I2,'.',I2.2,'.',I4,' ',I2,':',I2.2)", {d[2], d[1], d[0], d[3], d[4]});
}

void fillJobListingTexts(ListingTextTable& texts, const JobTitle& title, std::string_view date, int progVersion,
                         char pageEject) {
    Text<133>& line1 = texts.line(1);
    line1.put(39, Text<40>(title.line(1)).view());
    line1.put(95, Text<16>(date).view());
    Text<133>& line2 = texts.line(2);
    line2.put(39, VersionText);
    line2.put(63, "        ");
    // The computation-type text of the program variant.
    int from = 0;
    switch (progVersion) {
        case 1: from = 1; break;
        case 2:
        case 5: from = 30; break;
        case 3: from = 60; break;
        case 4: from = 90; break;
        default: break;
    }
    if (from != 0) {
        line2.put(73, "OPT: ");
        line2.put(78, Text<22>(texts.line(222).sub(static_cast<std::size_t>(from), static_cast<std::size_t>(from + 21))).view());
    }
    texts.line(95).put(39, "(CPU) ");
    for (int i = 1; i <= ListingTextTable::kLines; ++i) {
        Text<133>& line = texts.line(i);
        if (line.sub(1, 2) != "1 ") continue;
        if (pageEject == '\f') {
            // Form feed, blank and columns 2 to 132 make 133 characters again: the text moves one
            // column right and the old column 133 is lost. Title and date, already in place, move
            // along.
            const std::string rest(line.sub(2, 132));
            line = std::string(1, '\f') + " " + rest;
        } else {
            line.col(1) = pageEject;
        }
    }
}

std::array<std::string, 12> xmlHeadTexts(const ListingTextTable& texts, const JobTitle& title,
                                         const ControlParameters& cp, int variablePointsPosition,
                                         int variablePointsHeight) {
    std::array<std::string, 12> t;
    t[0] = title.line(1);
    t[1] = title.line(2);
    t[2] = std::string(texts.line(1).sub(95, 111));
    t[3] = VersionText;
    t[4] = fmt::writeRecord("(I2)", {cp.ProgVersion});
    t[5] = std::string(texts.line(2).sub(77, 99));
    t[6] = fmt::writeRecord("(I2)", {cp.DeflectionMode});
    t[7] = fmt::writeRecord("(F7.2)", {cp.RobustConstPlan});
    t[8] = fmt::writeRecord("(F7.2)", {cp.RobustConstHeight});
    t[9] = fmt::writeRecord("(I6)", {variablePointsPosition});
    t[10] = fmt::writeRecord("(I6)", {variablePointsHeight});
    t[11] = fmt::writeRecord("(I2)", {cp.ReciprocalMode});
    return t;
}

MatrixReservation reserveJobMatrix(long long unknowns, long long& size, int& startIndex) {
    if (unknowns > capacityLimits().MaxUnknowns) {
        RunState& rs = runState();
        // ERRMSG gets the count through this int field, so it is capped at 1073741824 before
        // narrowing; the field returns to 0 afterwards.
        rs.currentCard = static_cast<int>(std::min<long long>(unknowns, 1LL << 30));
        ERRMSG(msg::TooManyUnknownsForStore, kind::Number);
        rs.currentCard = 0;
        return MatrixReservation::TooManyUnknowns;
    }
    // Computed once the limit has passed, so size and startIndex stay untouched for too many
    // unknowns. Three unknowns need 4 * 5 / 2 = 10 elements.
    size = normalMatrixLength(unknowns);
    return ALLOCNORM(normalMatrixStore(), size, startIndex) ? MatrixReservation::Reserved
                                                             : MatrixReservation::NotAllocated;
}

}  // namespace zelo
