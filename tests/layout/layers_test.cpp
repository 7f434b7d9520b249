// The folders of src/ form layers: each folder includes headers of its own
// folder and of the folders below it, never of one above. The table below
// is the order from the bottom; an include that runs up fails with its file
// and line.
#include <gtest/gtest.h>
#include <unistd.h>

// g++ 12 at -O2 with the sanitizers warns falsely inside <regex>.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 11> kLayers = {"runtime", "xmlout",  "common",  "geodesy", "options", "input",
                                                 "adjust",  "listing", "prepare", "pltlib",  "driver"};

std::optional<std::size_t> layerOf(const std::string& folder) {
    const auto it = std::find(kLayers.begin(), kLayers.end(), folder);
    if (it == kLayers.end()) return std::nullopt;
    return static_cast<std::size_t>(it - kLayers.begin());
}

struct Violation {
    std::string where;
    std::string include;
};

// Every include of a project header ("folder/name.h") in the files of
// root/src whose folder stands below the included one.
std::vector<Violation> upwardIncludes(const fs::path& root, std::vector<std::string>& unknownFolders) {
    std::vector<Violation> found;
    const std::regex includeLine(R"(^\s*#\s*include\s*"([A-Za-z0-9_]+)/[^"]+")");
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), root / "src");
        if (relative.begin() == relative.end() || std::next(relative.begin()) == relative.end()) continue;
        const std::string folder = relative.begin()->string();
        const auto own = layerOf(folder);
        if (!own) {
            unknownFolders.push_back(folder);
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, includeLine)) continue;
            const auto target = layerOf(m[1].str());
            if (!target) {
                unknownFolders.push_back(m[1].str());
                continue;
            }
            if (*target > *own)
                found.push_back({"src/" + relative.generic_string() + ":" + std::to_string(number), line});
        }
    }
    return found;
}

TEST(LayersTest, NoFolderIncludesAFolderAboveIt) {
    std::vector<std::string> unknown;
    const std::vector<Violation> found = upwardIncludes(ZELO_SOURCE_DIR, unknown);
    for (const Violation& v : found) ADD_FAILURE() << v.where << ": " << v.include << " runs up a layer";
    std::sort(unknown.begin(), unknown.end());
    unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
    for (const std::string& f : unknown) ADD_FAILURE() << "folder '" << f << "' has no place in the table of layers";
}

// The check itself: a tree with an include from input/ up to adjust/ and a
// folder outside the table is reported, a downward include is not.
TEST(LayersTest, ReportsAnUpwardIncludeWithFileAndLine) {
    const fs::path root = fs::temp_directory_path() / ("zelo_layers_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "src" / "input");
    fs::create_directories(root / "src" / "adjust");
    fs::create_directories(root / "src" / "extra");
    std::ofstream(root / "src" / "input" / "reader.cpp") << "#include \"runtime/text.h\"\n\n#include \"adjust/x.h\"\n";
    std::ofstream(root / "src" / "adjust" / "x.cpp") << "#include \"input/reader.h\"\n";
    std::ofstream(root / "src" / "extra" / "y.cpp") << "\n";
    std::vector<std::string> unknown;
    const std::vector<Violation> found = upwardIncludes(root, unknown);
    fs::remove_all(root);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].where, "src/input/reader.cpp:3");
    EXPECT_EQ(unknown, std::vector<std::string>{"extra"});
}

}  // namespace
