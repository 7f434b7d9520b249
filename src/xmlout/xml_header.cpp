/*
 * Writes the job header, the error elements and the error total. The header's children take two
 * paths: plain texts go through xml::textElement, and texts with an attribute go through XMLTXTA,
 * which writes its input unchanged and so relies on its callers to trim. Each element is ended in
 * the call that starts it, so no open flag is kept.
 */
#include "xmlout/xml_header.h"

#include <algorithm>
#include <array>

#include "runtime/text.h"
#include "xmlout/xml_writer.h"

namespace zelo {

void XMLTXTA(std::string_view name, std::string_view text, std::span<const std::string_view> attributeNames,
             std::span<const std::string_view> attributeValues, int count) {
    xml::startElement(name);
    if (!attributeNames.empty()) {
        // A negative count becomes 0, and the smallest of count and the two span lengths wins:
        // count 3 with two names and one value writes one pair.
        const std::size_t pairs =
            std::min({static_cast<std::size_t>(std::max(count, 0)), attributeNames.size(), attributeValues.size()});
        for (std::size_t i = 0; i < pairs; ++i) {
            // A skipped blank name still uses up one of the count pairs: with count 2 and a blank
            // first name, only the second pair is written.
            if (trimmedLength(attributeNames[i]) == 0) continue;
            xml::addAttribute(attributeNames[i], attributeValues[i]);
        }
    }
    xml::addText(text);
    xml::endElement(name);
}

namespace {

// A text child with one attribute, written through XMLTXTA.
void textWithAttribute(std::string_view element, std::string_view attribute, std::string_view value,
                       std::string_view text) {
    const std::array<std::string_view, 1> names{attribute};
    const std::array<std::string_view, 1> values{value};
    XMLTXTA(element, xml::valueOf(text), names, values, 1);
}

}  // namespace

void XMLHEAD(std::string_view title, std::string_view title2, std::string_view date, std::string_view version,
             std::string_view programVariant, std::string_view variantName, std::string_view lotab,
             std::string_view robustPlanimetric, std::string_view robustAltimetric,
             std::string_view variablePointsPlanimetric, std::string_view variablePointsAltimetric,
             std::string_view reciprocalHeightObs) {
    xml::startElement("header");
    xml::textElement("title", title);
    xml::textElement("title2", title2);
    xml::textElement("date", date);
    xml::textElement("version", version);
    textWithAttribute("progvers", "name", xml::valueOf(variantName), programVariant);
    xml::textElement("lotab", lotab);
    xml::textElement("reciprocalHeightObs", reciprocalHeightObs);
    textWithAttribute("kRobust", "type", "planimetric", robustPlanimetric);
    textWithAttribute("kRobust", "type", "altimetric", robustAltimetric);
    textWithAttribute("variablePoints", "type", "planimetric", variablePointsPlanimetric);
    textWithAttribute("variablePoints", "type", "altimetric", variablePointsAltimetric);
    xml::endElement("header");
}

void XMLERROR(std::string_view code, std::string_view message) {
    xml::startElement("ZELOError");
    // Both values have to be added while the start tag is still open, before the end.
    xml::addValue("code", code);
    xml::addValue("message", message);
    xml::endElement("ZELOError");
}

void XMLERRTOT(std::string_view total) { xml::textElement("ZELOErrorTotal", total); }

}  // namespace zelo
