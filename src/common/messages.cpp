/*
 * Turns a message number and a kind into one context text and sends it to the XML file, the screen
 * or log, and the listing. raiseMessage counts the message and builds the text from the card
 * number and MessageContext in the shared run state, so callers must fill those fields first.
 * ERROUT does the output and can be called on its own, in which case nothing is counted.
 */
#include "common/messages.h"

#include <algorithm>
#include <string>

#include "common/console.h"
#include "common/run_state.h"
#include "common/words.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "runtime/units.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_header.h"

namespace zelo {
namespace {

// A text up to its last non-blank character, at least one character.
std::string_view withoutTrailingBlanks(std::string_view text) {
    return text.substr(0, std::min(text.size(), static_cast<std::size_t>(TRIMLEN1(text))));
}

// The common machinery of ERRMSG and ERRMSGRD: counts the message, builds its
// 128-character context text by kind and hands it to ERROUT.
void raiseMessage(int number, int kind) {
    RunState& state = runState();
    ++state.messageCount;
    const MessageContext& c = state.context;
    Text<128> context;
    switch (kind) {
        case 1:
        case 11:
            context = fmt::writeRecord("(I4)", {state.currentCard});
            break;
        case 2:
        case 4:
            // Card 12 with key P1 and card line AB gives "  12P1      AB"; the card line starts at
            // column 13.
            context = fmt::writeRecord("(I4,A8,A)",
                                       {state.currentCard, c.cardPointKey, withoutTrailingBlanks(c.cardLine.view())});
            break;
        case 3:
            context = fmt::writeRecord("(I4,A8)", {state.currentCard, c.cardPointKey});
            break;
        case 5:
            context = c.preparedText;
            break;
        case 12:
            context = fmt::writeRecord("(A14,A)", {c.recordPointKey, withoutTrailingBlanks(c.fileContext.view())});
            break;
        case 13:
            break;
        case 14:
            context = fmt::writeRecord("(A2,A14,A)",
                                       {c.recordCode, c.recordPointKey, withoutTrailingBlanks(c.fileContext.view())});
            break;
        case 15:
            context = c.fileContext;
            // A number below 0 makes ERROUT put number and context on one line.
            number = -1;
            break;
        default:
            return;  // counted, not shown
    }
    ERROUT(number, context.view());
}

}  // namespace

void ERRMSG(int number, int kind) { raiseMessage(number, kind); }

void ERRMSGRD(int number, int kind) { raiseMessage(number, kind); }

void ERROUT(int number, std::string_view text) {
    const Text<8> code = fmt::writeRecord("(I5)", {number});
    // The XML file gets text as it was passed in; the cut at the last non-blank character comes
    // after.
    if (XMLISOPN()) XMLERROR(code.view(), text);

    const std::string_view context = withoutTrailingBlanks(text);
    const int listingUnit = unitNumbers().listing;
    // Before the listing is open a message reaches the screen or log only.
    const bool toListing = listingUnit != 0 && units::isOpen(listingUnit);
    if (number > 0) {
        const Text<132> line = fmt::writeRecord("(1X,'&****',I5,2X,'***** ')", {number});
        SHOWMSG(line.view(), -1);
        SHOWMSG(text, -1);
        if (toListing)
            units::writeRecord(listingUnit, fmt::writeRecord("(1X,'&****',I5,2X,'***** ',A)", {number, context}));
    } else {
        const std::string record = number == 0
                                       ? fmt::writeRecord("(1X,'*****',2X,A)", {context})
                                       : fmt::writeRecord("(1X,'&****',I5,2X,'***** ',A)", {number, context});
        // The prefix with a number takes 19 characters, so a context of 128 makes a record of 147,
        // more than the 132 that line holds. The listing gets the record whole.
        const Text<132> line = record;
        SHOWMSG(line.view(), -1);
        if (toListing) units::writeRecord(listingUnit, record);
    }
}

}  // namespace zelo
