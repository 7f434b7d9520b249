/*
 * Turns the precision values of point pairs into XML elements by matching constant attribute lists
 * with argument arrays. In each family the opening call comes first, then one call per pair, then
 * the closing call. The nesting is tracked by the shared writer's element stack; nothing here
 * remembers which container is open.
 */
#include "xmlout/xml_relative.h"

#include <array>

#include "xmlout/xml_element_forms.h"
#include "xmlout/xml_writer.h"

namespace zelo {

namespace {

using xml::ElementForm;
using xml::inOrder;

// The names match the arguments array of the writing function place by place: the first name takes
// mode, the second type. Reordering one without the other would put values under the wrong names.
constexpr auto kEllipsesAttributes = inOrder({"mode", "type"});
constexpr ElementForm kEllipses{"relativeEllipses", kEllipsesAttributes};
constexpr auto kEllipseAttributes =
    inOrder({"point1", "type1", "point2", "type2", "meanErrorA", "meanErrorB", "azimuthA"});
constexpr ElementForm kEllipse{"ellipse", kEllipseAttributes};

constexpr auto kRectanglesAttributes = inOrder({"type"});
constexpr ElementForm kRectangles{"relativeRectangles", kRectanglesAttributes};
constexpr auto kRectangleAttributes =
    inOrder({"point1", "type1", "point2", "type2", "na", "nb", "azimuthA", "nrA", "nrB"});
constexpr ElementForm kRectangle{"rectangle", kRectangleAttributes};

}  // namespace

void XMLRELLO(std::string_view mode, std::string_view type) {
    const std::array<OptionalText, 2> arguments{mode, type};
    xml::startElement(kEllipses, arguments);
}

void XMLELLI(std::string_view point1, std::string_view type1, std::string_view point2, std::string_view type2,
             std::string_view meanErrorA, std::string_view meanErrorB, std::string_view azimuthA) {
    // A plain view becomes a set optional, so a blank azimuthA still yields its attribute, empty,
    // instead of being left out.
    const std::array<OptionalText, 7> arguments{point1, type1, point2, type2, meanErrorA, meanErrorB, azimuthA};
    xml::emptyElement(kEllipse, arguments);
}

// The name comes from the form that started the element, so both tags agree; the writer stops the
// run if another element is innermost.
void XMLRELLC() { xml::endElement(kEllipses.element); }

void XMLRRECO(std::string_view type) {
    const std::array<OptionalText, 1> arguments{type};
    xml::startElement(kRectangles, arguments);
}

void XMLRECT(std::string_view point1, std::string_view type1, std::string_view point2, std::string_view type2,
             std::string_view na, std::string_view nb, std::string_view azimuthA, std::string_view nrA,
             std::string_view nrB) {
    // Nine entries, in the order of kRectangleAttributes.
    const std::array<OptionalText, 9> arguments{point1, type1, point2, type2, na, nb, azimuthA, nrA, nrB};
    xml::emptyElement(kRectangle, arguments);
}

void XMLRRECC() { xml::endElement(kRectangles.element); }

}  // namespace zelo
