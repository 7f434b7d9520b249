// The menu screen: one whole screen of 24 rows and 80 columns with the
// screen header, the menu title with date and time, the rules and the
// rows of a menu's items.
#pragma once

#include <string_view>

#include "runtime/text.h"

namespace zelo {

// The yes and no words of the menu screen for a language code.
struct YesNoWords {
    Text<4> yes;
    Text<4> no;
};
YesNoWords yesNoWords(std::string_view languageCode);

// Paints the menu screen: the screen header centred on row 1, the title
// and the date and time on row 2, the rule on row 3 and, for an item count
// of 0 or more, the rules on rows 20 and 22; the cursor is left where the
// first item row begins. Item count -1 paints rows 1 to 3 only.
//
// The item rows of a menu definition are not painted yet: this is the
// frame that the start-up of the option system paints (item count 0). The
// menu interpreter adds the item arrays of its menu definitions.
void DSPMENU(std::string_view screenHeader, std::string_view title, int itemCount, int unpaintedCount,
             int currentItem, std::string_view languageCode);

}  // namespace zelo
