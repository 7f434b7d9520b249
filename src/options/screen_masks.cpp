#include "options/screen_masks.h"

namespace zelo {

void MSKINIOPT(std::string_view /*baseName*/, std::string_view /*version*/, Text<256>& /*localOptionFile*/,
               int /*count*/, std::span<const Text<3>> /*codes*/, int /*currentIndex*/, Text<16>& /*languageCode*/,
               bool /*optionFileFlag*/) {}

}  // namespace zelo
