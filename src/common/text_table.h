// The program's numbered texts of the interface language, which the
// language file fills and the messages, prompts and closing lines read.
#pragma once

#include <array>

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

}  // namespace zelo
