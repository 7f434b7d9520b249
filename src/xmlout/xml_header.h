// The XML elements outside the listings: the header that opens each job's
// part of the file, the error element of every numbered message and the
// error total of the final results.
#pragma once

#include <span>
#include <string_view>

namespace zelo {

// The header element with its eleven text children; every text is taken
// left-adjusted and trimmed. The argument order differs from the written
// order: reciprocalHeightObs, passed last, is written after lotab.
void XMLHEAD(std::string_view title, std::string_view title2, std::string_view date, std::string_view version,
             std::string_view programVariant, std::string_view variantName, std::string_view lotab,
             std::string_view robustPlanimetric, std::string_view robustAltimetric,
             std::string_view variablePointsPlanimetric, std::string_view variablePointsAltimetric,
             std::string_view reciprocalHeightObs);

// One element holding text and, when attribute names are passed (a non-empty
// span), the first count name/value pairs whose name is not blank. Names,
// text and values are written exactly as passed.
void XMLTXTA(std::string_view name, std::string_view text, std::span<const std::string_view> attributeNames,
             std::span<const std::string_view> attributeValues, int count);

// The empty element ZELOError with code and message, both left-adjusted and
// trimmed, as a child of the innermost open element.
void XMLERROR(std::string_view code, std::string_view message);

// The element ZELOErrorTotal holding the total, left-adjusted and trimmed.
void XMLERRTOT(std::string_view total);

}  // namespace zelo
