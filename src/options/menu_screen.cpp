/*
 * Paints the frame of a menu and leaves the cursor on the row where the items begin, so the final
 * positioning is part of the result. yesNoWords stands apart and only maps a language code to its
 * answer words.
 */
#include "options/menu_screen.h"

#include <string>

#include "common/console.h"
#include "common/sysserv.h"
#include "common/terminal.h"
#include "runtime/format.h"

namespace zelo {

// An unknown code gets English words here, whereas setInterfaceTexts falls back to German.
YesNoWords yesNoWords(std::string_view languageCode) {
    const std::string_view code = trimRight(languageCode);
    if (code == "GER") return {"JA", "NEIN"};
    if (code == "FRN") return {"OUI", "NON"};
    if (code == "ITL") return {"SI", "NO"};
    return {"YES", "NO"};
}

void DSPMENU(std::string_view screenHeader, std::string_view title, int itemCount, int unpaintedCount,
             int /*currentItem*/, std::string_view /*languageCode*/) {
    const UserTime now = GETUSRTIM();
    const std::string date = fmt::writeRecord("(I2.2,'/',I2.2,'/',I2.2,' ',I2,':',I2.2)",
                                              {now.dmy[0], now.dmy[1], now.dmy[2] % 100, now.hms[0], now.hms[1]});
    const std::string rule(79, '-');

    CLRSCR();
    const std::string_view header = trimRight(screenHeader);
    // Centres on column 40: a header of 20 characters starts at column 30.
    CURPOS(1, 40 - static_cast<int>(header.size()) / 2);
    PUTTEXT(header, static_cast<int>(header.size()));
    CURPOS(2, 1);
    const std::string_view heading = trimRight(title);
    PUTTEXT(heading, static_cast<int>(heading.size()));
    CURPOS(2, 66);
    PUTTEXT(date, static_cast<int>(date.size()));
    CURPOS(3, 1);
    PUTLINE(rule, 79);
    // A negative count asks for the heading alone, without the lower rules.
    if (itemCount < 0) return;
    CURPOS(20, 1);
    PUTLINE(rule, 79);
    CURPOS(22, 1);
    PUTLINE(rule, 79);
    // Ten items with two unpainted start at row 8.
    CURPOS(12 - (itemCount - unpaintedCount) / 2, 1);
}

}  // namespace zelo
