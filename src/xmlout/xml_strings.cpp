/*
 * Edits blank-padded text: one function substitutes a pattern, the other squeezes runs of blanks,
 * and the length of either result follows from the length of the input text alone.
 */
#include "xmlout/xml_strings.h"

#include "runtime/text.h"

namespace zelo {

std::string STRREPL(std::string_view text, std::string_view pattern, std::string_view replacement) {
    const std::size_t length = text.size() + 100;
    std::string result(text);
    result.resize(length, ' ');
    const std::string_view what = trimRight(pattern);
    const std::string_view with = trimRight(replacement);
    if (what.empty()) return result;

    const bool restart = with.find(what) == std::string_view::npos;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = result.find(what, from);
        if (at == std::string::npos) break;
        result.replace(at, what.size(), with);
        // Pads after a shorter replacement; after a longer one, cuts off what was pushed beyond
        // the fixed length.
        result.resize(length, ' ');
        // With "ab" replaced by "b", "aab" becomes "ab" and, searched again from 0, "b".
        from = restart ? 0 : at + with.size();
        if (from >= length) break;
    }
    return result;
}

std::string STRBLNK(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    const std::size_t last = trimmedLength(text);
    for (std::size_t i = 0; i < last; ++i) {
        // Skips a blank that another follows, so the last of a run stays. The character at last -
        // 1 is not blank, so the look-ahead does not run past the text.
        if (text[i] == ' ' && text[i + 1] == ' ') continue;
        result += text[i];
    }
    result.resize(text.size(), ' ');
    return result;
}

}  // namespace zelo
