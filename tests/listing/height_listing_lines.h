// The lines of a listing file as the height-listing tests read them: split
// at the line ends (CR LF or LF), and columns of a line by the listing's
// 1-based numbering.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace zelo::heighttest {

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Columns c to d of a line; empty when the line ends before c.
inline std::string cols(const std::string& line, int c, int d) {
    if (static_cast<int>(line.size()) < c) return std::string();
    return line.substr(static_cast<std::size_t>(c - 1), static_cast<std::size_t>(d - c + 1));
}

}  // namespace zelo::heighttest
