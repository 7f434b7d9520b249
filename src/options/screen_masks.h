// Hooks to the external screen-mask programs, which take over the
// dialogues of the option system in screen-mask mode. Mask mode is never
// on in this system (CHKARGFLG reports it off).
#pragma once

#include <span>
#include <string_view>

#include "runtime/text.h"

namespace zelo {

// The start-up dialogue of the option system in mask mode. The exchange
// with the external program is not built yet: the language code and the
// local option-file name stay as they are, as when the program cannot be
// started.
void MSKINIOPT(std::string_view baseName, std::string_view version, Text<256>& localOptionFile, int count,
               std::span<const Text<3>> codes, int currentIndex, Text<16>& languageCode, bool optionFileFlag);

}  // namespace zelo
