// Degrees, minutes and seconds of an angle in radians, as the listings and
// the result file print longitudes and latitudes.
#pragma once

#include <string>

namespace zelo {

// Arc seconds per radian.
inline constexpr double kSecondsPerRadian = 206264.80624709636;

struct SexagesimalAngle {
    bool negative = false;      // the angle lies below 0
    int degrees = 0;            // whole degrees, without the sign
    int minutes = 0;            // 0 to 59
    double seconds = 0.0;       // 0 to below 60
    double totalSeconds = 0.0;  // |angle| in arc seconds, 5e-6 added
};

// The parts of an angle: t = |radians| x 206264.80624709636 + 5e-6 arc
// seconds (the 5e-6 lets a printed 5-decimal second round as the exact
// value would), seconds = t modulo 60, whole minutes M = (t - seconds)/60,
// degrees = M div 60, minutes = M mod 60. The sign stays apart, so that an
// angle between -1 degree and 0 keeps it.
SexagesimalAngle toSexagesimal(double radians);

// The signed whole degrees right-justified in a field of width columns:
// "-0" for an angle between -1 degree and 0; asterisks when the text does
// not fit.
std::string signedDegreesField(const SexagesimalAngle& angle, int width);

// The signed whole degrees as a bare text ("-0", "7", "-12").
std::string signedDegreesText(const SexagesimalAngle& angle);

}  // namespace zelo
