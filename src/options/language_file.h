// The language file of the chosen interface language: its title block
// ($TIT) and its numbered texts ($TEXT), which fill the TextTable. The
// file is read on the language-file unit of OptionSystemState; its bytes
// (code page 850, the form feed of entry 1) are kept as they stand.
#pragma once

#include <array>
#include <string_view>

#include "runtime/text.h"

namespace zelo {

// The program's numbered texts: 200 entries of 160 characters, 1-based.
struct TextTable {
    static constexpr int kEntries = 200;
    static constexpr int kLength = 160;
    std::array<Text<kLength>, kEntries + 1> entries;  // entries[0] unused

    Text<kLength>& entry(int k) { return entries[static_cast<std::size_t>(k)]; }
    const Text<kLength>& entry(int k) const { return entries[static_cast<std::size_t>(k)]; }
    void reset() { *this = TextTable{}; }
};
TextTable& textTable();

// Blanks entries 1 to n of table and loads the $TEXT section of the current
// language file into it, each text cut to entryLength characters. n is at
// most the table's 200 entries. A file without the section leaves the
// table blank; an unreadable or unfinished section is a fatal error.
void GETEXT(int n, TextTable& table, int entryLength);

// Shows the title block of the language file path, read on unit: up to 15
// lines, centred around row 12.
void DSPTIT(std::string_view path, int unit);

}  // namespace zelo
