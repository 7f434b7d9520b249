/*
 * Writes point elements by pairing two lists: a constant form holds the attribute names with the
 * number of the argument for each, and the writer packs its texts into an array in that numbering.
 * The xml functions walk the form, so the form sets the written order and the array supplies the
 * values. Optional groups are flattened into single entries, which stay empty when the group is
 * absent. Container writers bracket the points; approxCoords and finalCoords keep an open flag in
 * the shared XmlResultFile, the other containers have none, and no point writer checks what is
 * open.
 */
#include "xmlout/xml_coordinates.h"

#include <array>

#include "xmlout/xml_element_forms.h"

namespace zelo {

namespace {

using xml::AttributeForm;
using xml::ElementForm;
using xml::inOrder;

// The names pair by position with the array in projectedPoint, so a name added or moved here needs
// the same change there.
constexpr auto kProjectedAttributes =
    inOrder({"name", "type", "easting", "northing", "height", "geoidUnd", "eta_cc", "xi_cc"});
constexpr ElementForm kProjectedPoint{"point", kProjectedAttributes};

// The six angle attributes stand between height and geoidUnd, which makes geoidUnd argument 12
// here, against 6 in the projected form.
constexpr auto kGeographicAttributes =
    inOrder({"name", "type", "easting", "northing", "height", "lonDeg", "lonMin", "lonSec", "latDeg", "latMin",
             "latSec", "geoidUnd", "eta_cc", "xi_cc"});
constexpr ElementForm kGeographicPoint{"point", kGeographicAttributes};

constexpr auto kAv93Attributes =
    inOrder({"name", "type", "cat", "tol", "relPlan", "relAlti", "accPlan", "accAlti"});
constexpr ElementForm kAv93{"av93", kAv93Attributes};

// Arguments of a point of coordinates, in this order: name, type, easting,
// northing, height, planimetricElements, altimetricElements, dy, dx, dh,
// meanErrorA, meanErrorB, azimuthA, meanErrorH.
constexpr AttributeForm kFinalPointAttributes[] = {
    {"name", 1},        {"type", 2},        {"easting", 3},
    {"northing", 4},    {"height", 5},      {"dy", 8},
    {"dx", 9},          {"dh", 10},         {"meanErrorA", 11},
    {"meanErrorB", 12}, {"azimuthA", 13},   {"meanErrorH", 14},
    {"planimetricElements", 6}, {"altimetricElements", 7}};
// The numbers let the written order differ from the argument order: after height (5) comes dy (8),
// while planimetricElements (6) is written second to last.
constexpr ElementForm kFinalPoint{"point", kFinalPointAttributes};

constexpr auto kExternalAttributes =
    inOrder({"name", "type", "na", "nb", "azimuthN", "nh", "nrA", "nrB", "nrH", "dy", "dx", "dh", "meanErrorA",
             "meanErrorB", "azimuthA", "meanErrorH"});
constexpr ElementForm kExternalPoint{"point", kExternalAttributes};

constexpr auto kVariablePointsAttributes = inOrder({"type", "count"});
constexpr ElementForm kVariablePoints{"variablePoints", kVariablePointsAttributes};
constexpr auto kVariablePointAttributes = inOrder({"name", "type"});
constexpr ElementForm kVariablePoint{"variablePoint", kVariablePointAttributes};

void projectedPoint(std::string_view name, std::string_view type, std::string_view easting,
                    std::string_view northing, std::string_view height, std::string_view geoidUnd,
                    std::string_view eta, std::string_view xi) {
    // A plain text always becomes a present value, so all eight attributes are written even when
    // some texts are blank.
    const std::array<OptionalText, 8> arguments{name, type, easting, northing, height, geoidUnd, eta, xi};
    xml::emptyElement(kProjectedPoint, arguments);
}

void geographicPoint(std::string_view name, std::string_view type, std::string_view easting,
                     std::string_view northing, std::string_view height, const AngleTexts& lon,
                     const AngleTexts& lat, std::string_view geoidUnd, std::string_view eta, std::string_view xi) {
    // The longitude fills arguments 6 to 8 and the latitude 9 to 11. Both have the same type, so
    // the compiler would accept them swapped and the angles would go out under the wrong names.
    const std::array<OptionalText, 14> arguments{name,        type,        easting,     northing,   height,
                                                 lon.degrees, lon.minutes, lon.seconds, lat.degrees, lat.minutes,
                                                 lat.seconds, geoidUnd,    eta,         xi};
    xml::emptyElement(kGeographicPoint, arguments);
}

// The members of the groups, each present when its group is.
OptionalText first(const std::optional<ShiftTexts>& s) { return s ? OptionalText(s->dy) : std::nullopt; }
OptionalText second(const std::optional<ShiftTexts>& s) { return s ? OptionalText(s->dx) : std::nullopt; }
OptionalText axisA(const std::optional<EllipseTexts>& e) { return e ? OptionalText(e->meanErrorA) : std::nullopt; }
OptionalText axisB(const std::optional<EllipseTexts>& e) { return e ? OptionalText(e->meanErrorB) : std::nullopt; }
OptionalText azimuth(const std::optional<EllipseTexts>& e) { return e ? OptionalText(e->azimuthA) : std::nullopt; }

}  // namespace

// The flag is set but not tested: a second call starts another approxCoords even while one is
// open. XMLAPXQ lets a caller ask first.
void XMLAPXO() { xml::openContainer("approxCoords", xmlResultFile().approxCoords); }
void XMLAPXC() {
    xml::endElement("approxCoords");
    xmlResultFile().approxCoords = false;
}
bool XMLAPXQ() { return xmlResultFile().approxCoords; }

void XMLFINO() { xml::openContainer("finalCoords", xmlResultFile().finalCoords); }
void XMLFINC() {
    xml::endElement("finalCoords");
    xmlResultFile().finalCoords = false;
}
bool XMLFINQ() { return xmlResultFile().finalCoords; }

// This container and externalReliabilityApriori have no flag and no query, so the caller itself
// must pair each start with one end.
void XMLCRDO() { xml::startElement("coordinates"); }
void XMLCRDC() { xml::endElement("coordinates"); }
void XMLEXRO() { xml::startElement("externalReliabilityApriori"); }
void XMLEXRC() { xml::endElement("externalReliabilityApriori"); }

// The element is left open for the XMLVPT calls that follow, until XMLVPTC ends it. The count is
// written ahead of the points and is not compared with the number of XMLVPT calls, so the caller
// has to know it beforehand.
void XMLVPTO(std::string_view type, std::string_view count) {
    const std::array<OptionalText, 2> arguments{type, count};
    xml::startElement(kVariablePoints, arguments);
}
void XMLVPTC() { xml::endElement(kVariablePoints.element); }

// Gives the same element as XMLPNTFP; the container opened beforehand, not the function chosen,
// decides whether the point lands in approxCoords or finalCoords.
void XMLPNTAP(std::string_view name, std::string_view type, std::string_view easting, std::string_view northing,
              std::string_view height, std::string_view geoidUnd, std::string_view eta, std::string_view xi) {
    projectedPoint(name, type, easting, northing, height, geoidUnd, eta, xi);
}
void XMLPNTFP(std::string_view name, std::string_view type, std::string_view easting, std::string_view northing,
              std::string_view height, std::string_view geoidUnd, std::string_view eta, std::string_view xi) {
    projectedPoint(name, type, easting, northing, height, geoidUnd, eta, xi);
}

void XMLPNTAG(std::string_view name, std::string_view type, std::string_view easting, std::string_view northing,
              std::string_view height, const AngleTexts& longitude, const AngleTexts& latitude,
              std::string_view geoidUnd, std::string_view eta, std::string_view xi) {
    geographicPoint(name, type, easting, northing, height, longitude, latitude, geoidUnd, eta, xi);
}
void XMLPNTFG(std::string_view name, std::string_view type, std::string_view easting, std::string_view northing,
              std::string_view height, const AngleTexts& longitude, const AngleTexts& latitude,
              std::string_view geoidUnd, std::string_view eta, std::string_view xi) {
    geographicPoint(name, type, easting, northing, height, longitude, latitude, geoidUnd, eta, xi);
}

// The point writers end their element before they return, so av93 stands beside its point, not
// inside it, and repeats the name and type.
void XMLAV93(std::string_view name, std::string_view type, std::string_view cat, std::string_view tol,
             std::string_view relPlan, std::string_view relAlti, std::string_view accPlan, std::string_view accAlti) {
    const std::array<OptionalText, 8> arguments{name, type, cat, tol, relPlan, relAlti, accPlan, accAlti};
    xml::emptyElement(kAv93, arguments);
}

void XMLCRDPT(std::string_view name, std::string_view type, std::string_view easting, std::string_view northing,
              std::string_view height, std::string_view planimetricElements, std::string_view altimetricElements,
              const std::optional<ShiftTexts>& shift, OptionalText dh, const std::optional<EllipseTexts>& ellipse,
              OptionalText meanErrorH) {
    // Entries follow the numbering of kFinalPointAttributes, not the written order. With a shift
    // but no dh, ellipse or meanErrorH, nine attributes result: the five leading ones, dy, dx and
    // the two element counts.
    const std::array<OptionalText, 14> arguments{name,          type,          easting,       northing,
                                                 height,        planimetricElements,          altimetricElements,
                                                 first(shift),  second(shift), dh,            axisA(ellipse),
                                                 axisB(ellipse), azimuth(ellipse),            meanErrorH};
    xml::emptyElement(kFinalPoint, arguments);
}

void XMLEXRPT(std::string_view name, std::string_view type, const ExternalReliabilityTexts& v) {
    // The shift takes entries 10 and 11 and the ellipse 13 to 15, with dh between them as 12. When
    // no figure is given, the point carries just its name and type.
    const std::array<OptionalText, 16> arguments{
        name,  type,  v.na,    v.nb,  v.azimuthN,        v.nh,              v.nrA,               v.nrB,
        v.nrH, first(v.shift), second(v.shift), v.dh, axisA(v.ellipse), axisB(v.ellipse), azimuth(v.ellipse),
        v.meanErrorH};
    xml::emptyElement(kExternalPoint, arguments);
}

void XMLVPT(std::string_view name, std::string_view type) {
    const std::array<OptionalText, 2> arguments{name, type};
    xml::emptyElement(kVariablePoint, arguments);
}

}  // namespace zelo
