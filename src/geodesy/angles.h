// Angle units and the conversions of sexagesimal values that the readers and
// the projections use. Each conversion keeps its own way of cutting a value
// into degrees, minutes and seconds: the three differ in how they treat the
// inexact storage of decimal fractions and the sign, and the results of the
// program depend on those differences, so they are not merged into one rule.
#pragma once

#include <numbers>
#include <string>

namespace zelo {

// The one value of pi of the program.
inline constexpr double kPi = std::numbers::pi;
// Radians per degree, degrees per radian, radians per second of arc.
inline constexpr double kRadPerDeg = 0.017453292519943295;
inline constexpr double kDegPerRad = 57.29577951308232;
inline constexpr double kRadPerSecond = 4.84813681109536e-6;
static_assert(kRadPerDeg == kPi / 180.0 && kDegPerRad == 180.0 / kPi && kRadPerSecond == kPi / 648000.0,
              "the unit constants are the double values of pi's ratios");

// Sexagesimal dd.mmss to total seconds of arc (the form the projections of
// types 2 to 4 use); robust against the inexact storage of decimal fractions
// and symmetric in the sign.
double dmsToSeconds(double dms);

// A value of the form dd.mmss (degrees, minutes, seconds) of a measurement
// record in 1e-5 gon. Degrees and the fraction are split by truncation; a
// whole minute stored as 59.99999... seconds becomes the next minute.
double sexagesimalDegreesToGon5(double value);

// Degrees, minutes and seconds of a coordinate record to radians; the sign
// comes from the degrees alone.
double sexagesimalToRadians(int degrees, int minutes, double seconds);
// The same with the sign given apart (a degrees field "-0").
double sexagesimalToRadians(int degrees, int minutes, double seconds, bool negative);

// dd.mmss to radians and to decimal degrees (through dmsToSeconds), and
// decimal degrees back to dd.mmss.
void DMSTORAD(double dms, double& radians);
void DMSTODEG(double dms, double& degrees);
void DEGTODMS(double degrees, double& dms);

// Degrees, minutes and seconds of an angle in radians, as the listings and
// the result file print longitudes and latitudes.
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
