/*
 * Turns a form and a list of optional texts into an element: the start tag, then the attributes in
 * table order, each shaped by its value rule. The flag functions keep a caller's bool in step with
 * whether its element is open.
 */
#include "xmlout/xml_element_forms.h"

#include <string>

namespace zelo::xml {

namespace {

void addRuledValue(std::string_view name, std::string_view text, ValueRule rule) {
    switch (rule) {
        case ValueRule::Trimmed:
            addValue(name, text);
            return;
        case ValueRule::ZeroAppended: {
            // The zero is added to the text, not to a number: "12.34" becomes "12.340", and a
            // blank text becomes "0".
            std::string value(valueOf(text));
            value += '0';
            addAttribute(name, value);
            return;
        }
        case ValueRule::IndetWhenBlank: {
            const std::string_view value = valueOf(text);
            addAttribute(name, value.empty() ? std::string_view("indet") : value);
            return;
        }
    }
}

}  // namespace

void addAttributes(std::span<const AttributeForm> attributes, std::span<const OptionalText> arguments) {
    for (const AttributeForm& a : attributes) {
        // Argument numbers count from 1. One outside the list is skipped, so a shorter list just
        // leaves out the attributes beyond it.
        if (a.argument < 1 || a.argument > arguments.size()) continue;
        const OptionalText& text = arguments[a.argument - 1];
        if (text) addRuledValue(a.name, *text, a.rule);
    }
}

void startElement(const ElementForm& form, std::span<const OptionalText> arguments) {
    startElement(form.element);
    addAttributes(form.attributes, arguments);
}

void emptyElement(const ElementForm& form, std::span<const OptionalText> arguments) {
    startElement(form, arguments);
    endElement(form.element);
}

void restartElement(const ElementForm& form, std::span<const OptionalText> arguments, bool& flag) {
    if (flag) endElement(form.element);
    // Cleared between end and start, so that the flag does not claim an open element if the start
    // fails with an exception.
    flag = false;
    startElement(form, arguments);
    flag = true;
}

void openContainer(std::string_view element, bool& flag) {
    startElement(element);
    flag = true;
}

void openContainerUnlessOpen(std::string_view element, bool& flag) {
    if (!flag) openContainer(element, flag);
}

void closeContainerIfOpen(std::string_view element, bool& flag) {
    if (!flag) return;
    endElement(element);
    flag = false;
}

}  // namespace zelo::xml
