// The XML elements that carry points: the approximate coordinates of a job
// (approxCoords), the final coordinate list (finalCoords, with the av93
// tolerance figures of each point), the final results with mean errors
// (coordinates), the a-priori external reliability
// (externalReliabilityApriori) and the list of variable points.
//
// Every point element names its point by name (10 characters) and type (the
// 4-character epoch code). Values arrive as formatted texts and are written
// left-adjusted and trimmed; an optional value that is passed is always
// written (a blank one as an empty attribute), one that is not passed is
// left out. Values that travel together are passed as one group.
#pragma once

#include <optional>
#include <string_view>

#include "xmlout/xml_writer.h"

namespace zelo {

// Containers. The closing writers end their element unconditionally; the
// caller keeps the nesting.
void XMLAPXO();
void XMLAPXC();
// XMLAPXQ (query approximate coordinates): whether approxCoords is open.
bool XMLAPXQ();
void XMLFINO();
void XMLFINC();
bool XMLFINQ();
void XMLCRDO();
void XMLCRDC();
void XMLEXRO();
void XMLEXRC();
void XMLVPTO(std::string_view type, std::string_view count);
void XMLVPTC();

// A point in the projected form, in approxCoords or in finalCoords.
void XMLPNTAP(std::string_view name, std::string_view type, std::string_view easting, std::string_view northing,
              std::string_view height, std::string_view geoidUnd, std::string_view eta, std::string_view xi);
void XMLPNTFP(std::string_view name, std::string_view type, std::string_view easting, std::string_view northing,
              std::string_view height, std::string_view geoidUnd, std::string_view eta, std::string_view xi);

// Longitude or latitude as degrees, minutes and seconds.
struct AngleTexts {
    std::string_view degrees, minutes, seconds;
};

// A point in the geographic form, in approxCoords or in finalCoords.
void XMLPNTAG(std::string_view name, std::string_view type, std::string_view easting, std::string_view northing,
              std::string_view height, const AngleTexts& longitude, const AngleTexts& latitude,
              std::string_view geoidUnd, std::string_view eta, std::string_view xi);
void XMLPNTFG(std::string_view name, std::string_view type, std::string_view easting, std::string_view northing,
              std::string_view height, const AngleTexts& longitude, const AngleTexts& latitude,
              std::string_view geoidUnd, std::string_view eta, std::string_view xi);

// The av93 element of a point inside finalCoords.
void XMLAV93(std::string_view name, std::string_view type, std::string_view cat, std::string_view tol,
             std::string_view relPlan, std::string_view relAlti, std::string_view accPlan, std::string_view accAlti);

// The shift of a point: dy and dx are written together.
struct ShiftTexts {
    std::string_view dy, dx;
};
// The error ellipse of a point: meanErrorA, meanErrorB and azimuthA are
// written together.
struct EllipseTexts {
    std::string_view meanErrorA, meanErrorB, azimuthA;
};

// A point inside coordinates; the two element counts are written after the
// optional values.
void XMLCRDPT(std::string_view name, std::string_view type, std::string_view easting, std::string_view northing,
              std::string_view height, std::string_view planimetricElements, std::string_view altimetricElements,
              const std::optional<ShiftTexts>& shift = std::nullopt, OptionalText dh = std::nullopt,
              const std::optional<EllipseTexts>& ellipse = std::nullopt, OptionalText meanErrorH = std::nullopt);

// The optional figures of a point of the a-priori external reliability.
struct ExternalReliabilityTexts {
    OptionalText na, nb, azimuthN, nh, nrA, nrB, nrH;
    std::optional<ShiftTexts> shift;
    OptionalText dh;
    std::optional<EllipseTexts> ellipse;
    OptionalText meanErrorH;
};
void XMLEXRPT(std::string_view name, std::string_view type, const ExternalReliabilityTexts& values);

// One variable point inside variablePoints.
void XMLVPT(std::string_view name, std::string_view type);

}  // namespace zelo
