// Shared set-up of the input-reader tests: a scratch folder with the run
// file open on its unit, fresh shared blocks and tables, card lines built
// by column, and the numbers of the messages raised (from the listing).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/console.h"
#include "common/run_state.h"
#include "input/control_cards.h"
#include "input/control_parameters.h"
#include "input/point_table.h"
#include "run_state_reset.h"
#include "runtime/units.h"
#include "test_support.h"

namespace zelo::test {

// A line with the given texts at their 1-based columns, blanks between.
inline std::string columnsLine(std::initializer_list<std::pair<int, std::string_view>> fields) {
    std::string s;
    for (const auto& [column, text] : fields) {
        const auto first = static_cast<std::size_t>(column - 1);
        if (s.size() < first + text.size()) s.resize(first + text.size(), ' ');
        s.replace(first, text.size(), text);
    }
    return s;
}

// A text standing right-aligned in a field that ends at column last.
inline std::pair<int, std::string_view> right(int last, std::string_view text) {
    return {last - static_cast<int>(text.size()) + 1, text};
}

// A card: number and key word in columns 1-10, then the fields.
inline std::string card(std::string_view numberAndKey,
                        std::initializer_list<std::pair<int, std::string_view>> fields = {}) {
    std::string s = columnsLine(fields);
    if (s.size() < numberAndKey.size()) s.resize(numberAndKey.size(), ' ');
    s.replace(0, numberAndKey.size(), numberAndKey);
    return s;
}

// A point record of a plane-form coordinate file: key 1-14, class digits
// 23-24, y 33-44, x 45-56, H 61-70, undulation 77-84, eta 91-96, xi
// 97-102, text 141-164 (numbers right-aligned in their fields).
inline std::string planeRecord(std::string_view key, std::string_view classDigits, std::string_view y,
                               std::string_view x, std::string_view h = "", std::string_view undulation = "",
                               std::string_view eta = "", std::string_view xi = "", std::string_view text = "") {
    std::string s = columnsLine({{1, key}, {23, classDigits}, right(44, y), right(56, x), right(70, h),
                                 right(84, undulation), right(96, eta), right(102, xi)});
    if (!text.empty()) s = columnsLine({{1, s}, {141, text}});
    return s;
}

// A point record of a geographic-form coordinate file: longitude degrees
// 33-37, minutes 38-40, seconds 41-50, latitude 51-55, 56-58, 59-68, H
// 73-82, undulation 89-96, eta 103-108, xi 109-114.
inline std::string geographicRecord(std::string_view key, std::string_view lonDeg, std::string_view lonMin,
                                    std::string_view lonSec, std::string_view latDeg, std::string_view latMin,
                                    std::string_view latSec, std::string_view h = "",
                                    std::string_view undulation = "", std::string_view eta = "",
                                    std::string_view xi = "") {
    return columnsLine({{1, key}, right(37, lonDeg), right(40, lonMin), right(50, lonSec), right(55, latDeg),
                        right(58, latMin), right(68, latSec), right(82, h), right(96, undulation), right(108, eta),
                        right(114, xi)});
}

// Lines joined with a line end.
inline std::string lines(const std::vector<std::string>& all, std::string_view end = "\n") {
    std::string s;
    for (const std::string& l : all) {
        s += l;
        s += end;
    }
    return s;
}

inline const std::vector<std::string>& titles() {
    static const std::vector<std::string> t{"00FIRST TITLE LINE", "00SECOND TITLE LINE"};
    return t;
}

// The two title cards, the given cards, and a card 30 that ends the
// control cards.
inline std::string job(const std::vector<std::string>& cards) {
    std::vector<std::string> all = titles();
    all.insert(all.end(), cards.begin(), cards.end());
    all.push_back("30");
    return lines(all);
}

class InputReaderTest : public ::testing::Test {
protected:
    void SetUp() override { prepare(); }

    // Fresh shared blocks and tables, an empty listing.
    void prepare() {
        resetRunState();
        SETUNITS(true);
        points.setJobDefaults(capacityLimits().MaxPoints);
        freshGroupsAndListing();
    }

    // The group tables of a job's start, an empty listing, the job status
    // and title of a job not yet read.
    void freshGroupsAndListing() {
        groups.clear(capacityLimits().MaxGroups);
        accuracy.setJobDefaults(capacityLimits().MaxGroups);
        units::OpenSpec listing;
        listing.path = dir.file("listing.prn");
        listing.status = units::OpenStatus::Replace;
        listing.action = units::Action::Write;
        ASSERT_EQ(units::open(unitNumbers().listing, listing), 0);
        jobStatus = 3;
        title.reset();
    }

    void TearDown() override {
        units::close(unitNumbers().runFile);
        units::close(unitNumbers().coordinates);
        units::close(unitNumbers().listing);
        resetRunState();
    }

    // Writes the run file and opens it on its unit.
    void runFile(const std::string& bytes) {
        spit(dir.path() / "run.dat", bytes);
        units::OpenSpec spec;
        spec.path = dir.file("run.dat");
        spec.status = units::OpenStatus::Old;
        spec.action = units::Action::Read;
        ASSERT_EQ(units::open(unitNumbers().runFile, spec), 0);
    }

    // Writes a file into the scratch folder; returns its path.
    std::string file(const std::string& name, const std::string& bytes) {
        spit(dir.path() / name, bytes);
        return dir.file(name);
    }

    bool readJob() {
        ScreenCapture screen;  // the message lines of the screen
        return RDCTLCARD(title, groups, accuracy, points, jobStatus);
    }

    // The numbers of the messages in the listing so far, in order.
    std::vector<int> messageNumbers() {
        units::flushAll();
        const std::string text = slurp(dir.path() / "listing.prn");
        std::vector<int> numbers;
        std::size_t at = 0;
        while ((at = text.find("&****", at)) != std::string::npos) {
            numbers.push_back(std::stoi(text.substr(at + 5, 5)));
            at += 5;
        }
        return numbers;
    }

    // The listing's message lines, each without its line end.
    std::vector<std::string> messageLines() {
        std::vector<std::string> out;
        for (std::string& l : fileLines(dir.path() / "listing.prn"))
            if (l.find("&****") != std::string::npos) out.push_back(std::move(l));
        return out;
    }

    // The lines of a file the program wrote, each without its line end.
    static std::vector<std::string> fileLines(const fs::path& path) {
        units::flushAll();
        const std::string text = slurp(path);
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string l = text.substr(start, end - start);
            if (!l.empty() && l.back() == '\r') l.pop_back();
            out.push_back(std::move(l));
            start = end + 1;
        }
        return out;
    }

    void expectMessages(const std::vector<int>& expected) {
        EXPECT_EQ(messageNumbers(), expected);
        EXPECT_EQ(runState().messageCount, static_cast<int>(expected.size()));
    }

    ScratchDir dir;
    JobTitle title;
    ParameterGroupTable groups;
    AccuracyGroupTable accuracy;
    PointTable points;
    int jobStatus = 3;
};

}  // namespace zelo::test
