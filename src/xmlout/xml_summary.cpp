/*
 * Writes the run summary by letting constant tables pick values out of flat argument arrays. A
 * table entry pairs an attribute name with a position counted from 1, so the order in the file is
 * independent of the order in which callers pass the values. The container functions only start
 * and end their elements, and the functions for single entries add empty elements to whichever
 * element is innermost at that moment. The calls must therefore be properly nested, since the
 * writer stops the run when an end does not match the innermost element.
 */
#include "xmlout/xml_summary.h"

#include <array>

#include "runtime/text.h"
#include "xmlout/xml_element_forms.h"

namespace zelo {

namespace {

using xml::AttributeForm;
using xml::ElementForm;
using xml::inOrder;

// Each container name is shared by its start and end function, so the two tags cannot drift apart.
constexpr std::string_view kPage1 = "page1";
constexpr std::string_view kObservationGroups = "observationGroups";
constexpr std::string_view kEpochDescription = "epochDescription";
constexpr std::string_view kAv93Stats = "av93Stats";

// ----- page1: the summary elements and the positions of their values ---------

// The attributes of the plan/alti pairs, the single values and their own
// elements: a and a + 1, or a alone.
constexpr AttributeForm kPlanAlti[][2] = {
    {{"plan", 1}, {"alti", 2}},   {{"plan", 3}, {"alti", 4}},   {{"plan", 5}, {"alti", 6}},
    {{"plan", 15}, {"alti", 16}}, {{"plan", 17}, {"alti", 18}}, {{"plan", 19}, {"alti", 20}},
    {{"plan", 21}, {"alti", 22}}, {{"plan", 23}, {"alti", 24}}, {{"plan", 29}, {"alti", 30}},
    {{"plan", 31}, {"alti", 32}}, {{"plan", 33}, {"alti", 34}}};
// Four values in one element, which is why the plan/alti pairs jump from position 24 to 29.
constexpr AttributeForm kIterations[] = {{"plan", 25}, {"planMax", 26}, {"alti", 27}, {"altiMax", 28}};
// One row per element: the attribute name is the same in all four, and the position alone tells
// them apart.
constexpr AttributeForm kSingleValue[][1] = {{{"value", 35}}, {{"value", 36}}, {{"value", 37}}, {{"value", 38}}};
// Position 13 is missing here because it belongs to the user element; aMat therefore takes 14.
constexpr AttributeForm kFiles[] = {{"dat", 7},  {"koo", 8},  {"mes", 9}, {"prn", 10},
                                    {"res", 11}, {"ipl", 12}, {"aMat", 14}};
constexpr AttributeForm kUser[] = {{"name", 13}};

// The row order is the order of the elements in the file, not that of the positions: files and
// user come last although they read positions 7 to 14. Together the rows use each position from 1
// to 38 once. For example, observations uses kPlanAlti[3], so its plan is position 15, values[14],
// and its alti is position 16, values[15]. A new value needs a position here and a larger
// kPage1ValueCount.
constexpr ElementForm kSummaryElements[] = {
    {"meanErrorQuotientWithoutRounding", kPlanAlti[0]},
    {"meanErrorQuotientFinalControl", kPlanAlti[1]},
    {"propThatQ", kPlanAlti[2]},
    {"observations", kPlanAlti[3]},
    {"unknowns", kPlanAlti[4]},
    {"redundancy", kPlanAlti[5]},
    {"decimalPlaces", kPlanAlti[6]},
    {"maxMeanCoordError", kPlanAlti[7]},
    {"iterations", kIterations},
    {"maxCorrLastIteration", kPlanAlti[8]},
    {"interruptionLimit", kPlanAlti[9]},
    {"limitRobustComp", kPlanAlti[10]},
    {"calculationTime", kSingleValue[0]},
    {"yxhAfterRounding", kSingleValue[1]},
    {"stations", kSingleValue[2]},
    {"observationLines", kSingleValue[3]},
    {"files", kFiles},
    {"user", kUser}};

// ----- observation groups, epochs, tolerance statistics ------------------------

// Argument positions as XMLOGRP gathers them: type 1, obsCount 2, meApriori
// 3, meFinal 4, quotient 5, redundandy 6, group 7, then the number,
// correction and mean error of the scale (8 to 10), the addition constant
// (11 to 13) and the azimuth orientation (14 to 16).
constexpr AttributeForm kObservationGroupAttributes[] = {
    {"type", 1},     {"scaleNr", 8},  {"scaleCorr", 9},  {"scaleME", 10}, {"addNr", 11},     {"addCorr", 12},
    {"addME", 13},   {"aziNr", 14},   {"aziCorr", 15},   {"aziME", 16},   {"group", 7},      {"obsCount", 2},
    {"meApriori", 3}, {"meFinal", 4}, {"quotient", 5},   {"redundandy", 6}};
// The list order sets the attribute order, while the positions point into the array built in
// XMLOGRP; scaleNr, second in the list, reads position 8, which is arguments[7].
constexpr ElementForm kObservationGroup{"observationGroup", kObservationGroupAttributes};

constexpr auto kEpochAttributes = inOrder({"name", "description"});
constexpr ElementForm kEpoch{"epoch", kEpochAttributes};
constexpr auto kStatisticAttributes = inOrder({"dimension", "nOutTol", "nInfinite", "meOutTol"});
constexpr ElementForm kStatistic{"statistic", kStatisticAttributes};
constexpr auto kBiggestOutTolAttributes =
    inOrder({"dimension", "type", "point", "tolLevel", "pointCategory", "value", "tolerance"});
constexpr ElementForm kBiggestOutTol{"biggestOutTol", kBiggestOutTolAttributes};

// The three arguments of a group parameter, or three missing ones.
void putParameter(const std::optional<GroupParameter>& parameter, std::span<OptionalText, 3> arguments) {
    // A parameter that was not passed leaves its three entries unset, so its attributes are left
    // out together. A passed one sets all three, and a blank part comes out as an empty attribute.
    if (!parameter) return;
    arguments[0] = parameter->number;
    arguments[1] = parameter->correction;
    arguments[2] = parameter->meanError;
}

}  // namespace

void XMLPG1O() { xml::startElement(kPage1); }
void XMLPG1C() { xml::endElement(kPage1); }

void XMLPG1(std::span<const std::string_view, kPage1ValueCount> values) {
    std::array<OptionalText, kPage1ValueCount> arguments;
    // Every entry is set, so no summary attribute is left out, however blank its value.
    for (std::size_t i = 0; i < kPage1ValueCount; ++i) arguments[i] = values[i];
    // All forms read the same full array, each taking its own positions from it.
    for (const ElementForm& form : kSummaryElements) xml::emptyElement(form, arguments);
}

void XMLOGRO() { xml::startElement(kObservationGroups); }
void XMLOGRC() { xml::endElement(kObservationGroups); }

void XMLOGRP(std::string_view type, std::string_view obsCount, std::string_view meApriori, std::string_view meFinal,
             std::string_view quotient, std::string_view redundandy, OptionalText group,
             const std::optional<GroupParameter>& scale, const std::optional<GroupParameter>& addConst,
             const std::optional<GroupParameter>& azimuth) {
    // The seven initializers fill positions 1 to 7; the other nine entries start unset and stay so
    // unless a parameter fills them. An absent group is already unset when it arrives.
    std::array<OptionalText, 16> arguments{type, obsCount, meApriori, meFinal, quotient, redundandy, group};
    // Coordinate differences have no a-priori and no final mean error.
    if (textEquals(type, "coordDiff")) arguments[2] = arguments[3] = std::nullopt;
    // A span of fixed size lets the compiler check the three parts below against the sixteen
    // entries.
    const std::span<OptionalText, 16> all(arguments);
    // Offsets count from 0 and positions from 1: offset 7 covers positions 8 to 10, offset 10
    // covers 11 to 13, and offset 13 covers 14 to 16. They must move together with
    // kObservationGroupAttributes.
    putParameter(scale, all.subspan<7, 3>());
    putParameter(addConst, all.subspan<10, 3>());
    putParameter(azimuth, all.subspan<13, 3>());
    // For type "coordDiff" with a scale but no group, addition constant or azimuth, this leaves
    // type, scaleNr, scaleCorr, scaleME, obsCount, quotient and redundandy.
    xml::emptyElement(kObservationGroup, arguments);
}

void XMLEPDO() { xml::startElement(kEpochDescription); }
void XMLEPDC() { xml::endElement(kEpochDescription); }

void XMLEPOCH(std::string_view name, std::string_view description) {
    // The entries follow the order of the names in kEpochAttributes, as inOrder requires; the
    // arrays for the statistics below depend on their lists in the same way.
    const std::array<OptionalText, 2> arguments{name, description};
    xml::emptyElement(kEpoch, arguments);
}

void XMLAVSTO() { xml::startElement(kAv93Stats); }
void XMLAVSTC() { xml::endElement(kAv93Stats); }

void XMLAVSTAT(std::string_view dimension, std::string_view nOutTol, std::string_view nInfinite,
               std::string_view meOutTol) {
    const std::array<OptionalText, 4> arguments{dimension, nOutTol, nInfinite, meOutTol};
    xml::emptyElement(kStatistic, arguments);
}

void XMLBIGTOL(std::string_view dimension, std::string_view type, std::string_view point, std::string_view tolLevel,
               std::string_view pointCategory, std::string_view value, std::string_view tolerance) {
    // All seven entries are set, so a blank pointCategory, for instance, is written as an empty
    // attribute rather than dropped.
    const std::array<OptionalText, 7> arguments{dimension, type, point, tolLevel, pointCategory, value, tolerance};
    xml::emptyElement(kBiggestOutTol, arguments);
}

}  // namespace zelo
