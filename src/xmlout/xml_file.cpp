/*
 * Creates and completes the run's XML result file, using the file flag of XmlResultFile to keep at
 * most one open.
 */
#include "xmlout/xml_file.h"

#include <string>

#include "xmlout/xml_writer.h"

namespace zelo {

void XMLOPEN(std::string_view name) {
    // A second file of the run completes the first.
    XMLCLOSE();
    xml::openFile(name);
    xml::startElement("zelo");
    xml::addAttribute("prnxVersion", "2023.1.0");
    xmlResultFile().file = true;
}

void XMLCLOSE() {
    XmlResultFile& state = xmlResultFile();
    // Lets XMLOPEN call this unconditionally, even before the first file.
    if (!state.file) return;
    while (xml::depth() > 0) xml::endElement(std::string(xml::innermostElement()));
    xml::closeFile();
    state.file = false;
}

bool XMLISOPN() { return xmlResultFile().file; }

void XMLMOD() {}

}  // namespace zelo
