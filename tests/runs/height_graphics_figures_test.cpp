// The height records of the graphics file of the whole run
// height_graphics_records against figures found elsewhere: the height
// corrections against the adjusted heights less the heights of the
// coordinate file, the point records' heights against the final coordinates
// of the listing, the point mean errors against the listing's mean errors
// (at the 95% level in program-version mode 1), and the order of the blocks
// of each job.
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace zelo {
namespace {

namespace fs = std::filesystem;

fs::path caseDir() { return fs::path(ZELO_SOURCE_DIR) / "tests/runs/height_graphics_records"; }

std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> out;
    std::istringstream in(test::slurp(file));
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

// Columns first..last (1-based) of a line, blank beyond its end.
std::string cols(const std::string& l, std::size_t first, std::size_t last) {
    std::string s = l.size() >= first ? l.substr(first - 1, last - first + 1) : std::string();
    s.resize(last - first + 1, ' ');
    return s;
}
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
double number(const std::string& s) { return std::stod(trimmed(s)); }

// The heights of the coordinate file by name (metres).
std::map<std::string, double> inputHeights() {
    std::map<std::string, double> h;
    for (const std::string& l : lines(caseDir() / "net.koo")) {
        if (l.rfind("$$", 0) == 0 || l.size() < 70) continue;
        h[trimmed(cols(l, 1, 14))] = number(cols(l, 57, 70));
    }
    return h;
}

// One part of one job in the graphics file.
struct Part {
    std::string header;  // "POSITIONS" or "HEIGHTS"
    std::vector<std::string> records;
};

std::vector<Part> parts() {
    std::vector<Part> out;
    const std::vector<std::string> ls = lines(caseDir() / "expected/hg.ipl");
    for (std::size_t i = 0; i < ls.size(); ++i) {
        const std::string& l = ls[i];
        if (l.rfind("POSITIONS  DATE:", 0) == 0 || l.rfind("HEIGHTS    DATE:", 0) == 0) {
            out.push_back(Part{trimmed(cols(l, 1, 10)), {}});
            i += 4;  // the four lines of the plot parameters
            continue;
        }
        if (!out.empty()) out.back().records.push_back(l);
    }
    return out;
}

// The records of a section of a part: after its keyword, up to the next one.
std::vector<std::string> section(const Part& p, const std::string& keyword) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& r : p.records) {
        const bool isKeyword = r.size() > 56 && r.find_first_not_of(' ') == 56;
        if (isKeyword) {
            in = r.substr(56) == keyword;
            continue;
        }
        if (in) out.push_back(r);
    }
    return out;
}

// The final coordinates of the jobs in the listing: per job, name -> line.
std::vector<std::map<std::string, std::string>> finalCoordinates() {
    std::vector<std::map<std::string, std::string>> jobs;
    const std::vector<std::string> ls = lines(caseDir() / "expected/hg.prn");
    for (std::size_t i = 0; i < ls.size(); ++i) {
        if (ls[i].find("FINAL COORDINATES WITH MEAN ERRORS") == std::string::npos) continue;
        std::map<std::string, std::string>& job = jobs.emplace_back();
        for (std::size_t k = i + 4; k < ls.size() && ls[k].size() > 20 && ls[k][2] != ' '; ++k)
            job[trimmed(cols(ls[k], 3, 16))] = ls[k];
    }
    return jobs;
}

TEST(HeightGraphicsFigures, EachJobWritesItsPartsInTheJobLoopsOrder) {
    const std::vector<Part> ps = parts();
    ASSERT_EQ(ps.size(), 4u);
    const std::vector<std::string> keywords = {"MESSUNGEN", "VERSCHIEBUNGEN", "ELLIPSEN", "ZUVERLAESSIGKEIT", "ENDE"};
    for (std::size_t j = 0; j < ps.size(); ++j) {
        EXPECT_EQ(ps[j].header, j % 2 == 0 ? "POSITIONS" : "HEIGHTS");
        std::vector<std::string> seen;
        for (const std::string& r : ps[j].records)
            if (r.size() > 56 && r.find_first_not_of(' ') == 56) seen.push_back(r.substr(56));
        EXPECT_EQ(seen, keywords) << "part " << j;
    }
}

TEST(HeightGraphicsFigures, CorrectionsAreAdjustedLessInputHeights) {
    const std::map<std::string, double> input = inputHeights();
    const std::vector<std::map<std::string, std::string>> finals = finalCoordinates();
    const std::vector<Part> ps = parts();
    ASSERT_EQ(finals.size(), 2u);
    ASSERT_EQ(ps.size(), 4u);
    for (std::size_t job = 0; job < 2; ++job) {
        const Part& heights = ps[2 * job + 1];
        // The point records' heights by row and name.
        std::map<int, double> recordHeight;
        std::map<int, std::string> nameOf;
        for (const std::string& r : heights.records) {
            if (r.empty() || (r[0] != '0' && r[0] != '1') || r.size() < 68) continue;
            const int row = static_cast<int>(number(cols(r, 21, 27)));
            recordHeight[row] = number(cols(r, 56, 65));
            nameOf[row] = trimmed(cols(r, 2, 15));
        }
        const std::vector<std::string> corrections = section(heights, "VERSCHIEBUNGEN");
        ASSERT_EQ(corrections.size(), job == 0 ? 5u : 4u);
        for (const std::string& r : corrections) {
            const int row = static_cast<int>(number(cols(r, 3, 10)));
            EXPECT_EQ(cols(r, 19, 20), "0.");
            const double mm = number(cols(r, 21, 30));
            const std::string name = trimmed(cols(r, 49, 62));
            ASSERT_EQ(nameOf[row], name);
            ASSERT_TRUE(input.count(name) != 0) << name;
            // The point record's height (0.1 mm) and the listing's (1 mm).
            EXPECT_NEAR((recordHeight[row] - input.at(name)) * 1000.0, mm, 0.1 + 1e-6) << name;
            ASSERT_TRUE(finals[job].count(name) != 0) << name;
            std::istringstream in(finals[job].at(name));
            std::vector<std::string> t;
            for (std::string w; in >> w;) t.push_back(w);
            ASSERT_GE(t.size(), 4u);
            const double listed = std::stod(t[3]);  // name, y, x, H
            EXPECT_NEAR((listed - input.at(name)) * 1000.0, mm, 0.55) << name;
        }
    }
}

TEST(HeightGraphicsFigures, PointMeanErrorsAreThoseOfTheFinalCoordinates) {
    const std::vector<std::map<std::string, std::string>> finals = finalCoordinates();
    const std::vector<Part> ps = parts();
    ASSERT_EQ(finals.size(), 2u);
    ASSERT_EQ(ps.size(), 4u);
    for (std::size_t job = 0; job < 2; ++job) {
        int points = 0;
        for (const std::string& r : section(ps[2 * job + 1], "ELLIPSEN")) {
            const std::string second = trimmed(cols(r, 63, 76));
            const int mode = static_cast<int>(number(cols(r, 77, 78)));
            EXPECT_EQ(mode, job == 0 ? 4 : 1);
            // 3 x the scale number 25000 of card 14.
            EXPECT_EQ(trimmed(cols(r, 21, 30)), "75000.0");
            if (!second.empty()) continue;
            ++points;
            const std::string name = trimmed(cols(r, 49, 62));
            ASSERT_TRUE(finals[job].count(name) != 0) << name;
            // The listing's mean error of the height: the last figure before
            // the two observation counts.
            std::istringstream in(finals[job].at(name));
            std::vector<std::string> t;
            for (std::string w; in >> w;) t.push_back(w);
            ASSERT_GE(t.size(), 3u);
            const double listed = std::stod(t[t.size() - 3]);
            EXPECT_NEAR(number(cols(r, 11, 20)), listed, 0.05 + 1e-6) << name;
        }
        EXPECT_EQ(points, job == 0 ? 5 : 4);
    }
}

}  // namespace
}  // namespace zelo
