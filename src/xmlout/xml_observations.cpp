/*
 * Turns the figures of the observation listings into XML elements of the result file. Each writer
 * puts its arguments into an array whose positions the constant forms refer to, and the form then
 * decides attribute names, written order and value rules. Elements that several calls fill, such
 * as stations, targets, mean errors, statistics and the wi list, stay open between calls and are
 * tracked by flags in the shared XmlResultFile, whereas session and affine blocks are started and
 * ended inside one call. The calls must therefore come in nesting order: a container is opened
 * before its children and closed after them.
 */
#include "xmlout/xml_observations.h"

#include <array>
#include <span>

#include "xmlout/xml_element_forms.h"

namespace zelo {

namespace {

using xml::AttributeForm;
using xml::ElementForm;
using xml::inOrder;
using xml::ValueRule;

constexpr std::string_view kPlanimetricAbriss = "planimetricAbriss";
constexpr std::string_view kAltimetricAbriss = "altimetricAbriss";
constexpr std::string_view kMeanErrors = "meanErrors";
constexpr std::string_view kListWi = "listWi";

// ----- forms ----------------------------------------------------------------

// The planimetric meanError forms: argument 1 is the writer's type literal.
constexpr auto kDistanceMeanErrorAttributes =
    inOrder({"type", "name", "group", "centeringErr", "a", "b", "c", "me1km"});
constexpr ElementForm kDistanceMeanError{"meanError", kDistanceMeanErrorAttributes};
// Shared by XMLMEDIR and XMLMEAZI, whose elements differ in the type literal and not in their
// attributes; a change here alters both.
constexpr auto kAngleMeanErrorAttributes = inOrder({"type", "name", "group", "centeringErr", "a", "me1km"});
constexpr ElementForm kAngleMeanError{"meanError", kAngleMeanErrorAttributes};
constexpr auto kCoordinateMeanErrorAttributes = inOrder({"type", "name", "a"});
constexpr ElementForm kCoordinateMeanError{"meanError", kCoordinateMeanErrorAttributes};
constexpr auto kHeightMeanErrorAttributes =
    inOrder({"type", "meanErrorDist", "meanErrorVertical", "meanErrorIHSH", "meanErrorRefraction"});
constexpr ElementForm kHeightMeanError{"meanError", kHeightMeanErrorAttributes};

// The names must stay in the argument order of XMLSTATO: inOrder binds by position, so swapping
// two names here would put each value under the other's attribute without any compile error.
constexpr auto kStationAttributes = inOrder(
    {"obsType", "name", "type", "newPoint", "value", "fbuch", "verdat", "weather", "correction", "meanError"});
constexpr ElementForm kStation{"station", kStationAttributes};
constexpr auto kTargetAttributes = inOrder({"name", "type", "newPoint", "fbuch", "verdat", "weather"});
constexpr ElementForm kTarget{"target", kTargetAttributes};

// Argument positions as XMLOBSP takes them: coordAzi 15, coordDist 16,
// corr 17, lateralErr 18.
constexpr AttributeForm kPlanimetricObsAttributes[] = {
    {"obsNr", 1},
    {"target", 2},
    {"type", 3},
    {"newPoint", 4},
    {"value", 5},
    {"mutualObs", 6},
    {"group", 7},
    {"corr", 17},
    {"improv", 8},
    {"meanErrApriori", 9},
    {"zi", 10, ValueRule::ZeroAppended},
    {"nabla_rzi", 11},
    {"robustTag", 12},
    {"wi", 13, ValueRule::IndetWhenBlank},
    {"gi_rgi", 14},
    {"coordAzi", 15},
    {"coordDist", 16},
    {"lateralErr", 18}};
// The 18 entries use each of the 18 argument positions once. A position beyond the array would
// drop its attribute silently, because addAttributes leaves such an attribute out.
constexpr ElementForm kPlanimetricObs{"obs", kPlanimetricObsAttributes};

// Argument positions as XMLOBSA takes them: argument 6 is not written, date
// is 15, heightAngle to signalHeight 16 to 19, control 20.
constexpr AttributeForm kAltimetricObsAttributes[] = {
    {"obsNr", 1},
    {"target", 2},
    {"type", 3},
    {"newPoint", 4},
    {"value", 5},
    {"control", 20},
    {"improv", 7},
    {"meanErrApriori", 8},
    {"zi", 9, ValueRule::ZeroAppended},
    {"nabla_rzi", 10},
    {"robustTag", 11},
    {"wi", 12},
    {"gi_rgi", 13},
    {"coordDist", 14},
    {"heightAngle", 16},
    {"reduction", 17},
    {"instrumentHeight", 18},
    {"signalHeight", 19},
    {"date", 15}};
constexpr ElementForm kAltimetricObs{"obs", kAltimetricObsAttributes};

// Parameters of GPS sessions and affine blocks: each child is an empty
// element whose attributes take consecutive arguments.
constexpr auto kValueErrNumber = inOrder({"value", "err", "number"});
// The length of this list is also the stride through the figures: parameterChildren takes two
// figures per child with it and three with kValueErrNumber.
constexpr auto kValueErr = inOrder({"value", "err"});
constexpr std::string_view kPlaneSessionParameters[] = {"dy", "dx", "rot", "scale"};
constexpr std::string_view kHeightSessionParameters[] = {"dh", "rx", "ry", "scale"};
constexpr std::string_view kAffineParameters[] = {"dy", "dx", "roty", "rotx", "scaley", "scalex"};

constexpr auto kSessionAttributes = inOrder({"sessID"});
constexpr ElementForm kTransParam{"transParam", kSessionAttributes};
// The centre texts come as localY, globalY, localX, globalX, quotient.
constexpr AttributeForm kCenterOfGravityAttributes[] = {
    {"localY", 1}, {"localX", 3}, {"globalY", 2}, {"globalX", 4}, {"quotient", 5}};
constexpr ElementForm kCenterOfGravity{"centerOfGravity", kCenterOfGravityAttributes};
constexpr auto kAffineAttributes = inOrder({"group"});
constexpr ElementForm kAffineParam{"affineParam", kAffineAttributes};
constexpr auto kDeformationAttributes = inOrder({"aDir", "aValue", "bValue", "maxDefDir"});
constexpr ElementForm kDeformation{"deformation", kDeformationAttributes};

constexpr auto kStatisticsAttributes = inOrder({"type"});
constexpr ElementForm kStatistics{"statistics", kStatisticsAttributes};
constexpr auto kBiggestWiAttributes = inOrder(
    {"count", "biggerThan", "biggestValue", "biggestValueAT", "biggestValueDet", "biggestValueDetAT"});
constexpr ElementForm kBiggestWi{"biggestWi", kBiggestWiAttributes};
constexpr auto kWiAttributes = inOrder({"rank", "obsNr", "type", "absWi"});
constexpr ElementForm kWi{"wi", kWiAttributes};
// Positions 2 and 3 are swapped against the written order, because XMLROBCH takes the optional
// figure last while the element lists it second.
constexpr AttributeForm kRobustCharacteristicsAttributes[] = {
    {"displacementFactor", 1}, {"factorUncertainty", 3}, {"error2ndKind", 2}};
constexpr ElementForm kRobustCharacteristics{"characteristicsRobust", kRobustCharacteristicsAttributes};
constexpr auto kCharacteristicsAttributes = inOrder({"limitDetectableErrors", "error2ndKind"});
constexpr ElementForm kCharacteristics{"characteristics", kCharacteristicsAttributes};

// ----- helpers -----------------------------------------------------------------

// A planimetric meanError: the container is opened by the first of them.
void planimetricMeanError(const ElementForm& form, std::span<const OptionalText> arguments) {
    // Only the first call after a close starts the container; later ones find the flag set and add
    // a sibling meanError. Since it is opened on demand, a listing without planimetric mean errors
    // gets no container from here.
    xml::openContainerUnlessOpen(kMeanErrors, xmlResultFile().meanErrors);
    xml::emptyElement(form, arguments);
}

// One empty child per parameter name, the children's attributes taking the
// figures in turn.
void parameterChildren(std::span<const std::string_view> parameters, std::span<const AttributeForm> attributes,
                       std::span<const OptionalText> figures) {
    // Child i takes the slice that starts at i times the attribute count: in XMLTRPP, i = 2 with
    // three attributes takes figures 6 to 8, which are rotValue, rotErr and rotNumber. The
    // argument positions of the form count from 1 within the slice, so one attribute list serves
    // every child. The figures must hold at least parameters times attributes entries, since
    // subspan does not check its range.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        xml::emptyElement(ElementForm{parameters[i], attributes},
                          figures.subspan(i * attributes.size(), attributes.size()));
}

// Does by hand what openContainer does, because that helper takes a bare element name and
// statistics needs its type attribute. The flag has to be set here so that XMLSTTC can later end
// the element.
void openStatistics(std::string_view type) {
    const std::array<OptionalText, 1> arguments{type};
    xml::startElement(kStatistics, arguments);
    xmlResultFile().statistics = true;
}

}  // namespace

// The listing elements have no open flag, so each start needs exactly one matching end, and
// whatever was opened inside, such as meanErrors or a station, has to be closed before that end.
void XMLPABRO() { xml::startElement(kPlanimetricAbriss); }
void XMLPABRC() { xml::endElement(kPlanimetricAbriss); }
void XMLAABRO() { xml::startElement(kAltimetricAbriss); }
void XMLAABRC() { xml::endElement(kAltimetricAbriss); }

// Because the flag is shared, the planimetric meanErrors must be closed before XMLMERAO is called;
// otherwise no new container starts and the altimetric entries join the open one.
void XMLMERPO() { xml::openContainerUnlessOpen(kMeanErrors, xmlResultFile().meanErrors); }
void XMLMERAO() { xml::openContainerUnlessOpen(kMeanErrors, xmlResultFile().meanErrors); }
void XMLMERPC() { xml::closeContainerIfOpen(kMeanErrors, xmlResultFile().meanErrors); }
void XMLMERAC() { xml::closeContainerIfOpen(kMeanErrors, xmlResultFile().meanErrors); }

void XMLMEDIS(std::string_view name, std::string_view group, std::string_view centeringErr, std::string_view a,
              std::string_view b, std::string_view c, std::string_view me1km) {
    const std::array<OptionalText, 8> arguments{"distance", name, group, centeringErr, a, b, c, me1km};
    planimetricMeanError(kDistanceMeanError, arguments);
}

void XMLMEDIR(std::string_view name, std::string_view group, std::string_view centeringErr, std::string_view a,
              std::string_view me1km) {
    const std::array<OptionalText, 6> arguments{"direction", name, group, centeringErr, a, me1km};
    planimetricMeanError(kAngleMeanError, arguments);
}

void XMLMEAZI(std::string_view name, std::string_view group, std::string_view centeringErr, std::string_view a,
              std::string_view me1km) {
    const std::array<OptionalText, 6> arguments{"azimuth", name, group, centeringErr, a, me1km};
    planimetricMeanError(kAngleMeanError, arguments);
}

void XMLMEKOO(std::string_view name, std::string_view a) {
    const std::array<OptionalText, 3> arguments{"coordinate", name, a};
    planimetricMeanError(kCoordinateMeanError, arguments);
}

// Unlike the planimetric writers, this one does not start meanErrors itself, so XMLMERAO has to be
// called first for the element to land in its container.
void XMLMEALT(std::string_view type, std::string_view meanErrorDist, std::string_view meanErrorVertical,
              std::string_view meanErrorIHSH, std::string_view meanErrorRefraction) {
    const std::array<OptionalText, 5> arguments{type, meanErrorDist, meanErrorVertical, meanErrorIHSH,
                                                meanErrorRefraction};
    xml::emptyElement(kHeightMeanError, arguments);
}

void XMLTXT(std::string_view element, std::string_view text) { xml::textElement(element, text); }

void XMLSTATO(std::string_view obsType, std::string_view name, OptionalText type, OptionalText newPoint,
              OptionalText value, OptionalText fbuch, OptionalText verdat, OptionalText weather,
              OptionalText correction, OptionalText meanError) {
    // Optional arguments keep their place when absent: if only meanError is passed, it is still at
    // position 10, while positions 3 to 9 hold std::nullopt and write nothing. The array must
    // therefore not be compacted.
    const std::array<OptionalText, 10> arguments{obsType, name,   type,    newPoint,   value,
                                                 fbuch,   verdat, weather, correction, meanError};
    // With station A still open and its target ended, a call for B ends A, starts B and leaves the
    // flag set, so XMLSTATC is needed only after the last station.
    xml::restartElement(kStation, arguments, xmlResultFile().station);
}

void XMLSTATC() { xml::closeContainerIfOpen(kStation.element, xmlResultFile().station); }

void XMLTGTO(std::string_view name, std::string_view type, std::string_view newPoint, OptionalText fbuch,
             OptionalText verdat, OptionalText weather) {
    const std::array<OptionalText, 6> arguments{name, type, newPoint, fbuch, verdat, weather};
    xml::restartElement(kTarget, arguments, xmlResultFile().target);
}

void XMLTGTC() { xml::closeContainerIfOpen(kTarget.element, xmlResultFile().target); }

void XMLOBSP(std::string_view obsNr, std::string_view target, std::string_view type, std::string_view newPoint,
             std::string_view value, std::string_view mutualObs, std::string_view group, std::string_view improv,
             std::string_view meanErrApriori, std::string_view zi, std::string_view nabla_rzi,
             std::string_view robustTag, std::string_view wi, std::string_view gi_rgi, OptionalText coordAzi,
             OptionalText coordDist, OptionalText corr, OptionalText lateralErr) {
    // The array follows parameter order, not written order: corr sits at position 17 here and is
    // written after group by kPlanimetricObs. The fourteen leading texts are plain views, so they
    // count as passed and their attributes appear even when blank; only the last four can be left
    // out.
    const std::array<OptionalText, 18> arguments{obsNr, target, type, newPoint, value, mutualObs,
                                                 group, improv, meanErrApriori, zi, nabla_rzi, robustTag,
                                                 wi, gi_rgi, coordAzi, coordDist, corr, lateralErr};
    xml::emptyElement(kPlanimetricObs, arguments);
}

void XMLOBSA(std::string_view obsNr, std::string_view target, std::string_view type, std::string_view newPoint,
             std::string_view value, std::string_view notWritten, std::string_view improv,
             std::string_view meanErrApriori, std::string_view zi, std::string_view nabla_rzi,
             std::string_view robustTag, std::string_view wi, std::string_view gi_rgi, std::string_view coordDist,
             std::string_view date, OptionalText heightAngle, OptionalText reduction, OptionalText instrumentHeight,
             OptionalText signalHeight, OptionalText control) {
    // The unused text has to stay in the array although no form entry reads position 6; removing
    // it would move improv from 7 to 6 and shift the later values under the wrong names.
    const std::array<OptionalText, 20> arguments{obsNr, target, type, newPoint, value, notWritten, improv,
                                                 meanErrApriori, zi, nabla_rzi, robustTag, wi, gi_rgi, coordDist,
                                                 date, heightAngle, reduction, instrumentHeight, signalHeight,
                                                 control};
    xml::emptyElement(kAltimetricObs, arguments);
}

void XMLTRPP(std::string_view dyValue, std::string_view dyErr, std::string_view dyNumber, std::string_view dxValue,
             std::string_view dxErr, std::string_view dxNumber, std::string_view rotValue, std::string_view rotErr,
             std::string_view rotNumber, std::string_view scaleValue, std::string_view scaleErr,
             std::string_view scaleNumber, std::string_view localY, std::string_view globalY,
             std::string_view localX, std::string_view globalX, std::string_view quotient,
             std::string_view sessID) {
    // Laid out as four triples in the order of kPlaneSessionParameters. For example dxErr, at
    // index 4, falls in slice 1 (indices 3 to 5) as its second entry and so becomes the err of dx.
    const std::array<OptionalText, 12> figures{dyValue,  dyErr,  dyNumber,  dxValue,    dxErr,    dxNumber,
                                               rotValue, rotErr, rotNumber, scaleValue, scaleErr, scaleNumber};
    const std::array<OptionalText, 5> centre{localY, globalY, localX, globalX, quotient};
    const std::array<OptionalText, 1> session{sessID};
    xml::startElement(kTransParam, session);
    parameterChildren(kPlaneSessionParameters, kValueErrNumber, figures);
    xml::emptyElement(kCenterOfGravity, centre);
    xml::endElement(kTransParam.element);
}

void XMLTRPA(std::string_view dhValue, std::string_view dhErr, std::string_view dhNumber, std::string_view rxValue,
             std::string_view rxErr, std::string_view rxNumber, std::string_view ryValue, std::string_view ryErr,
             std::string_view ryNumber, std::string_view scaleValue, std::string_view scaleErr,
             std::string_view scaleNumber, std::string_view sessID) {
    // The triples follow kHeightSessionParameters: ryValue, at index 6, opens slice 2 and becomes
    // the value of ry.
    const std::array<OptionalText, 12> figures{dhValue, dhErr, dhNumber, rxValue,    rxErr,    rxNumber,
                                               ryValue, ryErr, ryNumber, scaleValue, scaleErr, scaleNumber};
    const std::array<OptionalText, 1> session{sessID};
    xml::startElement(kTransParam, session);
    parameterChildren(kHeightSessionParameters, kValueErrNumber, figures);
    xml::endElement(kTransParam.element);
}

void XMLAFFP(std::string_view group, std::string_view dyValue, std::string_view dyErr, std::string_view dxValue,
             std::string_view dxErr, std::string_view rotyValue, std::string_view rotyErr,
             std::string_view rotxValue, std::string_view rotxErr, std::string_view scaleyValue,
             std::string_view scaleyErr, std::string_view scalexValue, std::string_view scalexErr,
             std::string_view aDir, std::string_view aValue, std::string_view bValue, std::string_view maxDefDir) {
    // Pairs instead of triples, since kValueErr has two names: child 3, rotx, takes indices 6 and
    // 7, which are rotxValue and rotxErr.
    const std::array<OptionalText, 12> figures{dyValue,   dyErr,   dxValue,     dxErr,      rotyValue,   rotyErr,
                                               rotxValue, rotxErr, scaleyValue, scaleyErr, scalexValue, scalexErr};
    const std::array<OptionalText, 4> deformation{aDir, aValue, bValue, maxDefDir};
    const std::array<OptionalText, 1> affineGroup{group};
    xml::startElement(kAffineParam, affineGroup);
    parameterChildren(kAffineParameters, kValueErr, figures);
    xml::emptyElement(kDeformation, deformation);
    xml::endElement(kAffineParam.element);
}

// Both types share one flag and one element name, so XMLSTTC ends either; a block has to be closed
// before the other type is opened, as opening does not check.
void XMLSTTPO() { openStatistics("planimetric"); }
void XMLSTTAO() { openStatistics("altimetric"); }
void XMLSTTC() { xml::closeContainerIfOpen(kStatistics.element, xmlResultFile().statistics); }

void XMLBIGWI(std::string_view count, std::string_view biggerThan, std::string_view biggestValue,
              std::string_view biggestValueAT, OptionalText biggestValueDet, OptionalText biggestValueDetAT) {
    const std::array<OptionalText, 6> arguments{count,          biggerThan,      biggestValue,
                                                biggestValueAT, biggestValueDet, biggestValueDetAT};
    xml::emptyElement(kBiggestWi, arguments);
}

// Must be paired with XMLLWIC: the flag stands for one open list, so a second start before the end
// would leave one listWi open after the close.
void XMLLWIO() { xml::openContainer(kListWi, xmlResultFile().listWi); }
void XMLLWIC() { xml::closeContainerIfOpen(kListWi, xmlResultFile().listWi); }

void XMLWI(std::string_view rank, std::string_view obsNr, std::string_view type, std::string_view absWi) {
    // A call outside an open list is dropped silently, so callers may pass entries without asking
    // whether the list was started.
    if (!xmlResultFile().listWi) return;
    const std::array<OptionalText, 4> arguments{rank, obsNr, type, absWi};
    xml::emptyElement(kWi, arguments);
}

void XMLROBCH(std::string_view first, std::string_view error2ndKind, OptionalText third) {
    const std::array<OptionalText, 3> arguments{first, error2ndKind, third};
    // The choice rests on whether third was passed, not on its text: a blank third still selects
    // characteristicsRobust, with factorUncertainty empty, and std::nullopt selects
    // characteristics. The first argument is written as displacementFactor in the one case and as
    // limitDetectableErrors in the other.
    xml::emptyElement(third ? kRobustCharacteristics : kCharacteristics, arguments);
}

}  // namespace zelo
