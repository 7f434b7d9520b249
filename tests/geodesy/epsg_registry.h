// The parameters of a projected system as PROJ's registry defines it by its
// EPSG code, read from `projinfo EPSG:<code> -o WKT2:2019`: the ellipsoid,
// the prime meridian and the conversion's parameters, angles in decimal
// degrees. The tests compare the coordinate-system table's constants with
// them; without projinfo they skip.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace zelo::test {

struct RegistryDefinition {
    std::string method;
    double a = 0.0;   // metres
    double e2 = 0.0;  // from the inverse flattening
    double primeMeridian = 0.0;  // degrees east of Greenwich
    std::map<std::string, double> parameters;  // by the registry's name; degrees, metres, unity

    // The first of the names that the definition holds.
    std::optional<double> find(std::initializer_list<const char*> names) const {
        for (const char* n : names) {
            const auto it = parameters.find(n);
            if (it != parameters.end()) return it->second;
        }
        return std::nullopt;
    }
};

inline std::string projinfoProgram() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / "projinfo";
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

namespace detail {
// The number after the n-th comma that follows position `at`.
inline double numberAfterCommas(const std::string& text, std::size_t at, int commas) {
    for (int i = 0; i < commas; ++i) at = text.find(',', at) + 1;
    return std::strtod(text.c_str() + at, nullptr);
}
// The quoted name that starts at `at` (at the opening quote).
inline std::string quoted(const std::string& text, std::size_t at) {
    const std::size_t end = text.find('"', at + 1);
    return text.substr(at + 1, end - at - 1);
}
// An angle of the registry in degrees: value times the unit's radians.
inline double angleInDegrees(const std::string& text, std::size_t valueAt, std::size_t unitAt) {
    const double value = std::strtod(text.c_str() + valueAt, nullptr);
    const double radiansPerUnit = numberAfterCommas(text, unitAt, 1);
    return value * radiansPerUnit * 180.0 / 3.141592653589793;
}
}  // namespace detail

// Parses the single-line WKT2 of a projected system.
inline std::optional<RegistryDefinition> parseRegistryWkt(const std::string& wkt) {
    RegistryDefinition d;
    const std::size_t ellipsoid = wkt.find("ELLIPSOID[\"");
    const std::size_t meridian = wkt.find("PRIMEM[\"");
    const std::size_t method = wkt.find("METHOD[\"");
    if (ellipsoid == std::string::npos || meridian == std::string::npos || method == std::string::npos)
        return std::nullopt;
    d.a = detail::numberAfterCommas(wkt, ellipsoid, 1);
    const double f = 1.0 / detail::numberAfterCommas(wkt, ellipsoid, 2);
    d.e2 = 2.0 * f - f * f;
    {
        const std::size_t value = wkt.find(',', meridian) + 1;
        const std::size_t unit = wkt.find("UNIT[\"", value);
        d.primeMeridian = detail::angleInDegrees(wkt, value, unit);
    }
    d.method = detail::quoted(wkt, method + 7);
    for (std::size_t at = wkt.find("PARAMETER[\"", method); at != std::string::npos;
         at = wkt.find("PARAMETER[\"", at + 1)) {
        const std::string name = detail::quoted(wkt, at + 10);
        const std::size_t value = wkt.find(',', at) + 1;
        const std::size_t unit = wkt.find('[', value);
        const std::string kind = wkt.substr(value, unit - value);
        if (kind.find("ANGLEUNIT") != std::string::npos)
            d.parameters[name] = detail::angleInDegrees(wkt, value, unit);
        else
            d.parameters[name] = std::strtod(wkt.c_str() + value, nullptr);
    }
    return d;
}

// The definition of EPSG:code from projinfo; nothing when it cannot be read.
inline std::optional<RegistryDefinition> registryDefinition(const std::string& projinfo, int code) {
    const std::string command = projinfo + " EPSG:" + std::to_string(code) + " -o WKT2:2019 -q --single-line 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    ::pclose(pipe);
    return parseRegistryWkt(text);
}

// The registry's codes of the table's systems, where it has one.
struct RegistryCode {
    const char* code;
    int epsg;
};
inline constexpr RegistryCode kRegistryCodes[] = {
    {"CH", 21781},    {"LV95", 2056},   {"D2", 31466},    {"D3", 31467},    {"D4", 31468},
    {"D5", 31469},    {"AL", 2462},     {"HR5", 31275},   {"HR6", 31276},   {"HR7", 31277},
    {"LUX", 2169},    {"F1", 27561},    {"F2", 27562},    {"F2E", 27572},   {"F3", 27563},
    {"F4", 27564},    {"RGF93", 2154},  {"CC42", 3942},   {"CC43", 3943},   {"CC44", 3944},
    {"CC45", 3945},   {"CC46", 3946},   {"CC47", 3947},   {"CC48", 3948},   {"CC49", 3949},
    {"CC50", 3950},   {"UTM28", 25828}, {"UTM29", 25829}, {"UTM30", 25830}, {"UTM31", 25831},
    {"UTM32", 25832}, {"UTM33", 25833}, {"UTM34", 25834}, {"UTM35", 25835}, {"UTM36", 25836},
    {"UTM37", 25837}, {"UTM38", 25838},
};

}  // namespace zelo::test
