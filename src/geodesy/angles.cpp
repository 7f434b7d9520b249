#include "geodesy/angles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelo {

double dmsToSeconds(double dms) {
    // The value is raised a little before it is cut into degrees, minutes and
    // seconds, so that a stored 46.3 does not fall just below 46 degrees 30
    // minutes. The raise applies to the magnitude: a negative value raised
    // toward zero would lose a minute instead.
    const double magnitude = std::fabs(dms);
    const double ulp =
        std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
    const double v = magnitude + std::max(1e-14, ulp);
    const double degrees = std::trunc(v);
    const double minutes = std::trunc((v - degrees) * 100.0);
    // The seconds come from the value as given, so that the raise itself
    // does not show in them.
    const double seconds = (magnitude * 100.0 - std::trunc(v * 100.0)) * 100.0;
    const double total = degrees * 3600.0 + minutes * 60.0 + seconds;
    return dms < 0.0 ? -total : total;
}

double sexagesimalDegreesToGon5(double value) {
    const double d = std::trunc(value);
    const double f = value - d;
    double m = std::trunc(100.0 * f);
    double s = (100.0 * f - m) * 100.0;
    if (std::abs(s) > 99.0) {
        // A whole minute written as 59.99999...: the next minute (for a
        // negative angle the next one down).
        m += s > 0.0 ? 1.0 : -1.0;
        s = 0.0;
    }
    return (d + m / 60.0 + s / 3600.0) * 400.0 / 360.0 * 1.0e5;
}

double sexagesimalToRadians(int degrees, int minutes, double seconds) {
    return sexagesimalToRadians(degrees, minutes, seconds, degrees < 0);
}

double sexagesimalToRadians(int degrees, int minutes, double seconds, bool negative) {
    const double s = negative ? -1.0 : 1.0;
    return s * kPi *
           (std::abs(static_cast<double>(degrees)) / 180.0 +
            std::abs(static_cast<double>(minutes)) / 10800.0 + std::abs(seconds) / 648000.0);
}

void DMSTORAD(double dms, double& radians) { radians = dmsToSeconds(dms) * kRadPerSecond; }

void DMSTODEG(double dms, double& degrees) { degrees = dmsToSeconds(dms) / 3600.0; }

void DEGTODMS(double degrees, double& dms) {
    const double d = std::trunc(degrees);
    const double m = (degrees - d) * 60.0;
    dms = d + std::trunc(m) * 0.01 + (m - std::trunc(m)) * 0.006;
}

SexagesimalAngle toSexagesimal(double radians) {
    SexagesimalAngle a;
    a.negative = radians < 0.0;
    a.totalSeconds = std::abs(radians) * kSecondsPerRadian + 5e-6;
    a.seconds = std::fmod(a.totalSeconds, 60.0);
    // t - seconds is an exact multiple of 60: the division gives the whole
    // minutes exactly (a product with 1/60 could fall just below them).
    const double wholeMinutes = std::trunc((a.totalSeconds - a.seconds) / 60.0);
    const auto m = static_cast<long long>(wholeMinutes);
    a.degrees = static_cast<int>(m / 60);
    a.minutes = static_cast<int>(m % 60);
    return a;
}

std::string signedDegreesText(const SexagesimalAngle& angle) {
    std::string text = angle.negative ? "-" : "";
    text += std::to_string(angle.degrees);
    return text;
}

std::string signedDegreesField(const SexagesimalAngle& angle, int width) {
    const std::string digits = signedDegreesText(angle);
    const auto w = static_cast<std::size_t>(width < 0 ? 0 : width);
    if (digits.size() > w) return std::string(w, '*');
    std::string field(w - digits.size(), ' ');
    field += digits;
    return field;
}

}  // namespace zelo
