// The run summary of a job's final results in the XML result file: page1
// with the eighteen summary elements, the observation groups with their
// scale, addition-constant and orientation parameters and the epochs; and
// av93Stats with the tolerance statistics. Every value is taken left-adjusted
// and trimmed, a blank value is written as an empty attribute, and an
// optional attribute is written exactly when it is passed. None of these
// writers keeps an open flag.
//
// The final results call them in this order: XMLPG1O, XMLPG1, XMLOGRO, one
// XMLOGRP per observation kind, XMLOGRC, XMLEPDO, one XMLEPOCH per epoch,
// XMLEPDC, XMLPG1C; later XMLAVSTO, XMLAVSTAT per dimension, XMLBIGTOL per
// largest tolerance excess, XMLAVSTC.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "xmlout/xml_writer.h"

namespace zelo {

void XMLPG1O();  // starts page1
void XMLPG1C();  // ends page1

// The number of summary values that XMLPG1 takes.
inline constexpr std::size_t kPage1ValueCount = 38;

// The eighteen summary elements, each an empty element with its attributes;
// values[0] is the first of the 38 values:
//   meanErrorQuotientWithoutRounding plan (1) alti (2)
//   meanErrorQuotientFinalControl plan (3) alti (4)
//   propThatQ plan (5) alti (6)
//   observations plan (15) alti (16)
//   unknowns plan (17) alti (18)
//   redundancy plan (19) alti (20)
//   decimalPlaces plan (21) alti (22)
//   maxMeanCoordError plan (23) alti (24)
//   iterations plan (25) planMax (26) alti (27) altiMax (28)
//   maxCorrLastIteration plan (29) alti (30)
//   interruptionLimit plan (31) alti (32)
//   limitRobustComp plan (33) alti (34)
//   calculationTime value (35)
//   yxhAfterRounding value (36)
//   stations value (37)
//   observationLines value (38)
//   files dat (7) koo (8) mes (9) prn (10) res (11) ipl (12) aMat (14)
//   user name (13)
void XMLPG1(std::span<const std::string_view, kPage1ValueCount> values);

void XMLOGRO();  // starts observationGroups
void XMLOGRC();  // ends observationGroups

// A parameter of an observation group: its number, correction and mean
// error, written together as the Nr, Corr and ME attributes of its kind.
struct GroupParameter {
    std::string_view number;
    std::string_view correction;
    std::string_view meanError;
};

// One empty element observationGroup: type, then scaleNr scaleCorr scaleME,
// addNr addCorr addME and aziNr aziCorr aziME for each parameter passed,
// group when passed, obsCount, meApriori and meFinal (both left out when the
// type, ignoring trailing blanks, is "coordDiff"), quotient, redundandy.
void XMLOGRP(std::string_view type, std::string_view obsCount, std::string_view meApriori, std::string_view meFinal,
             std::string_view quotient, std::string_view redundandy, OptionalText group = std::nullopt,
             const std::optional<GroupParameter>& scale = std::nullopt,
             const std::optional<GroupParameter>& addConst = std::nullopt,
             const std::optional<GroupParameter>& azimuth = std::nullopt);

void XMLEPDO();  // starts epochDescription
void XMLEPDC();  // ends epochDescription
// One empty element epoch with name description.
void XMLEPOCH(std::string_view name, std::string_view description);

void XMLAVSTO();  // starts av93Stats
void XMLAVSTC();  // ends av93Stats
// One empty element statistic with dimension nOutTol nInfinite meOutTol.
void XMLAVSTAT(std::string_view dimension, std::string_view nOutTol, std::string_view nInfinite,
               std::string_view meOutTol);
// One empty element biggestOutTol with dimension type point tolLevel
// pointCategory value tolerance.
void XMLBIGTOL(std::string_view dimension, std::string_view type, std::string_view point, std::string_view tolLevel,
               std::string_view pointCategory, std::string_view value, std::string_view tolerance);

}  // namespace zelo
