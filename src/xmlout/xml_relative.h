// The relative precision of point pairs in the XML result file: the
// relativeEllipses container with one ellipse element per pair, and the
// relativeRectangles container with one rectangle element per pair. Each
// adjustment that computes them writes its own pair of containers (type
// "planimetric" or "altimetric"). A pair names its two points by name
// (point1, point2) and epoch code (type1, type2). Every value is taken
// left-adjusted and trimmed; a blank value is written as an empty attribute.
// The containers keep no open flag.
#pragma once

#include <string_view>

namespace zelo {

// Starts relativeEllipses with mode type (mode: the program variant).
void XMLRELLO(std::string_view mode, std::string_view type);
// The empty element ellipse with point1 type1 point2 type2 meanErrorA
// meanErrorB azimuthA.
void XMLELLI(std::string_view point1, std::string_view type1, std::string_view point2, std::string_view type2,
             std::string_view meanErrorA, std::string_view meanErrorB, std::string_view azimuthA);
// Ends relativeEllipses.
void XMLRELLC();

// Starts relativeRectangles with type.
void XMLRRECO(std::string_view type);
// The empty element rectangle with point1 type1 point2 type2 na nb azimuthA
// nrA nrB.
void XMLRECT(std::string_view point1, std::string_view type1, std::string_view point2, std::string_view type2,
             std::string_view na, std::string_view nb, std::string_view azimuthA, std::string_view nrA,
             std::string_view nrB);
// Ends relativeRectangles.
void XMLRRECC();

}  // namespace zelo
