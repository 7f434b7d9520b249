// Building and writing listing lines: a blank line image, values and
// listing-text slices put into fixed columns, and the line written up to
// its last non-blank character.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/listing_texts.h"
#include "common/words.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo::lines {

// A blank line image of width columns.
inline std::string blank(std::size_t width) { return std::string(width, ' '); }

// text into columns first.. of image (1-based), cut at the image's end.
inline void put(std::string& image, int first, std::string_view text) {
    if (first < 1) return;
    const auto at = static_cast<std::size_t>(first - 1);
    if (at >= image.size()) return;
    image.replace(at, std::min(text.size(), image.size() - at), text.substr(0, image.size() - at));
}

// Columns first..last of listing-text line n.
inline std::string_view text(int n, int first, int last) {
    return listingTexts().line(n).sub(static_cast<std::size_t>(first), static_cast<std::size_t>(last));
}
inline std::string_view text(int n) { return listingTexts().line(n).view(); }

// One value written with a record format, e.g. edited("(F7.1)", v).
inline std::string edited(std::string_view format, fmt::Value v) {
    const std::array<fmt::Value, 1> values{v};
    return fmt::writeRecord(fmt::formatCache(format), values);
}

// The line up to its last non-blank character (at least one character).
inline std::string_view trimmed(std::string_view line) {
    return line.substr(0, std::min(line.size(), static_cast<std::size_t>(TRIMLEN1(line))));
}
inline void writeTrimmed(int unit, std::string_view line) { units::writeRecord(unit, trimmed(line)); }

}  // namespace zelo::lines
