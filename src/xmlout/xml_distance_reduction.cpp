/*
 * Writes the nested elements distanceReduction, station and target, with the sightings as empty
 * elements inside whatever is open. Three flags in the shared XmlResultFile record which levels
 * are open. Starting a station or target goes through xml::restartElement, which first ends an
 * open one of the same kind, so consecutive calls give siblings. The flags of the other levels are
 * not consulted, which is why targets have to be ended from the inside out.
 */
#include "xmlout/xml_distance_reduction.h"

#include <array>

#include "xmlout/xml_element_forms.h"
#include "xmlout/xml_writer.h"

namespace zelo {

namespace {

using xml::AttributeForm;
using xml::ElementForm;
using xml::inOrder;

constexpr std::string_view kDistanceReduction = "distanceReduction";

constexpr auto kStationAttributes = inOrder({"name", "type", "distgrp", "ih", "fbuch", "verdat", "weather"});
constexpr ElementForm kStation{"station", kStationAttributes};

// kontr, the tenth argument, stands before ed1mm, the ninth.
constexpr AttributeForm kTargetAttributes[] = {{"name", 1},   {"type", 2},    {"distobs", 3}, {"distgrp", 4},
                                               {"ih", 5},     {"ph", 6},      {"distred", 7}, {"hdiff", 8},
                                               {"kontr", 10}, {"ed1mm", 9}};
constexpr ElementForm kTarget{"target", kTargetAttributes};

// Both sightings share this table, so a change to it alters outgoing and incoming alike.
constexpr auto kSightingAttributes = inOrder({"hw", "ih", "sh"});
constexpr ElementForm kOutgoing{"outgoing", kSightingAttributes};
constexpr ElementForm kIncoming{"incoming", kSightingAttributes};

}  // namespace

void XMLDREDO(bool toEllipsoid) {
    XmlResultFile& state = xmlResultFile();
    xml::openContainer(kDistanceReduction, state.distanceReduction);
    // An attribute belongs to the start tag, so it has to be added before the first station is
    // started.
    if (toEllipsoid) xml::addAttribute("mode", "ELLIPSOID");
}

void XMLDRSTA(std::string_view name, std::string_view type, std::string_view distgrp, std::string_view ih,
              std::string_view fbuch, std::string_view verdat, std::string_view weather) {
    const std::array<OptionalText, 7> arguments{name, type, distgrp, ih, fbuch, verdat, weather};
    xml::restartElement(kStation, arguments, xmlResultFile().distanceReductionStation);
}

void XMLDRTGO(std::string_view name, std::string_view type, std::string_view distobs, std::string_view distgrp,
              std::string_view ih, std::string_view ph, std::string_view distred, std::string_view hdiff,
              std::string_view ed1mm, std::string_view kontr) {
    const std::array<OptionalText, 10> arguments{name, type, distobs, distgrp, ih, ph, distred, hdiff, ed1mm, kontr};
    xml::restartElement(kTarget, arguments, xmlResultFile().distanceReductionTarget);
}

void XMLDROUT(std::string_view hw, std::string_view ih, std::string_view sh) {
    const std::array<OptionalText, 3> arguments{hw, ih, sh};
    xml::emptyElement(kOutgoing, arguments);
}

void XMLDRINC(std::string_view hw, std::string_view ih, std::string_view sh) {
    const std::array<OptionalText, 3> arguments{hw, ih, sh};
    xml::emptyElement(kIncoming, arguments);
}

// Without an open target this does nothing, so a repeated call is harmless.
void XMLDRTGC() { xml::closeContainerIfOpen(kTarget.element, xmlResultFile().distanceReductionTarget); }

void XMLDREDC() {
    XmlResultFile& state = xmlResultFile();
    // The station is nested in distanceReduction and must end first. A job without stations skips
    // this step, while distanceReduction is ended regardless of its flag.
    xml::closeContainerIfOpen(kStation.element, state.distanceReductionStation);
    xml::endElement(kDistanceReduction);
    state.distanceReduction = false;
}

}  // namespace zelo
