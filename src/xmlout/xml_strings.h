// Two text utilities of the XML result file's module.
#pragma once

#include <string>
#include <string_view>

namespace zelo {

// text, blank-padded to 100 characters more than its length, with every
// occurrence of pattern (without its trailing blanks) replaced by
// replacement (without its trailing blanks); the result keeps that length.
// After a replacement the search starts again at the start of the result,
// so that replacements that form a new occurrence are replaced too; when the
// replacement itself holds the pattern, that would never end, and the search
// goes on behind the inserted text instead. A blank pattern replaces nothing.
std::string STRREPL(std::string_view text, std::string_view pattern, std::string_view replacement);

// text with every run of blanks shortened to one blank, blank-padded to its
// length.
std::string STRBLNK(std::string_view text);

}  // namespace zelo
