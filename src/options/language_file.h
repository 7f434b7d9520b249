// The language file of the chosen interface language: its title block
// ($TIT) and its numbered texts ($TEXT), which fill the TextTable. The
// file is read on the language-file unit of OptionSystemState; its bytes
// (code page 850, the form feed of entry 1) are kept as they stand.
#pragma once

#include <array>
#include <string_view>

#include "common/text_table.h"

namespace zelo {


// Blanks entries 1 to n of table and loads the $TEXT section of the current
// language file into it, each text cut to entryLength characters. n is at
// most the table's 200 entries. A file without the section leaves the
// table blank; an unreadable or unfinished section is a fatal error.
void GETEXT(int n, TextTable& table, int entryLength);

// Shows the title block of the language file path, read on unit: up to 15
// lines, centred around row 12.
void DSPTIT(std::string_view path, int unit);

}  // namespace zelo
