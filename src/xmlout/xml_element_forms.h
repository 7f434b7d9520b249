// Element forms: the element writers of the XML result file that differ only
// in their element and attribute names are written from constant forms, not
// one by one.
//
// A form names the element and lists its attributes in written order; each
// attribute takes its value from one argument of the writer (counted from 1,
// in the writer's own argument order, which may differ from the written
// order) under a value rule. A writer gathers its arguments into an array of
// OptionalText, in its argument order, and hands them with the form to
// emptyElement or startElement:
//
//   constexpr auto kEpochAttributes = xml::inOrder({"name", "description"});
//   constexpr xml::ElementForm kEpoch{"epoch", kEpochAttributes};
//   void XMLEPOCH(std::string_view name, std::string_view description) {
//       const std::array<OptionalText, 2> arguments{name, description};
//       xml::emptyElement(kEpoch, arguments);
//   }
//
// An argument that was not passed (std::nullopt) leaves its attribute out; a
// passed one is always written, a blank one as name="". Attributes that
// travel together (a parameter's number, correction and mean error) are
// passed as one optional group by the writer's signature, so that a caller
// cannot pass one member without the others.
//
// The container helpers keep the open flags of XmlResultFile: a container
// opened and closed by separate writer calls sets its flag when it starts and
// clears it when it ends.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "xmlout/xml_writer.h"

namespace zelo::xml {

// How an attribute's value is made from its argument.
enum class ValueRule : unsigned char {
    Trimmed,         // left-adjusted and trimmed (the general rule)
    ZeroAppended,    // trimmed, then "0" appended: "45." gives "45.0", a blank text "0"
    IndetWhenBlank,  // trimmed; an all-blank text gives "indet"
};

struct AttributeForm {
    std::string_view name;
    std::size_t argument = 0;  // 1-based position of its value among the writer's arguments
    ValueRule rule = ValueRule::Trimmed;
};

struct ElementForm {
    std::string_view element;
    std::span<const AttributeForm> attributes;
};

// The attribute forms of names whose values are the arguments in the same
// order: names[i] takes argument i + 1.
template <std::size_t N>
constexpr std::array<AttributeForm, N> inOrder(const std::string_view (&names)[N]) {
    std::array<AttributeForm, N> forms{};
    for (std::size_t i = 0; i < N; ++i) forms[i] = AttributeForm{names[i], i + 1, ValueRule::Trimmed};
    return forms;
}

// Adds the attributes of the forms in their order to the start tag that is
// open, each from its argument under its rule; an argument that was not
// passed, or that lies beyond the arguments given, leaves its attribute out.
void addAttributes(std::span<const AttributeForm> attributes, std::span<const OptionalText> arguments);

// Starts the element of form with its attributes; it stays open.
void startElement(const ElementForm& form, std::span<const OptionalText> arguments);

// One whole empty element of form with its attributes.
void emptyElement(const ElementForm& form, std::span<const OptionalText> arguments);

// Starts the element of form after ending the element of its kind that is
// still open by flag, and sets flag. Only that element is ended: when a child
// of it is still open, the end is mis-nested and stops the run.
void restartElement(const ElementForm& form, std::span<const OptionalText> arguments, bool& flag);

// Starts the container element and sets its flag, without testing the flag.
void openContainer(std::string_view element, bool& flag);
// Starts the container element and sets its flag unless the flag is set.
void openContainerUnlessOpen(std::string_view element, bool& flag);
// Ends the container element and clears its flag when the flag is set;
// does nothing otherwise.
void closeContainerIfOpen(std::string_view element, bool& flag);

}  // namespace zelo::xml
