#include "geodesy/sexagesimal.h"

#include <cmath>

namespace zelo {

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
