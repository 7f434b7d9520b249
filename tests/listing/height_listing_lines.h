// The lines of a listing file as the height-listing tests read them: split
// at the line ends (CR LF or LF), and columns of a line by the listing's
// 1-based numbering; the height job that these tests list.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "adjust/levelling_reference.h"
#include "listing/height_listing.h"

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

// A height job for the altimetric listing: residuals with one decimal, no
// robust estimation, no reductions in the rows.
class ListedHeightsFixture : public LevellingFixture {
protected:
    void SetUp() override {
        LevellingFixture::SetUp();
        cp().ProgVersion = 1;  // residuals with one decimal
        cp().WLimitHeight = 3.5f;
        cp().RobustHeightOn = 0;
        cp().DeflectionMode = 0;
    }
    // The height part without its listing.
    void adjustOnly() { RUNALTI(t_.readerTables(), t_.adjustmentTables(), store_, 1, nullptr); }
    // The listing alone, on what the test changed after the adjustment,
    // from a line counter of 10.
    void listOnly() {
        work().lineCounter = 10;
        WRABRAL(AltimetricListingInputs{store_, 1, t_.readerTables(), t_.adjustmentTables(), 0});
    }
};

}  // namespace zelo::heighttest
