// The build names its sources one by one: each folder of src/, tests/ and
// bench/ lists its .cpp files in its own CMakeLists.txt, and the top
// CMakeLists.txt adds each folder. A file that no list names would not be
// compiled (a test that never runs); this check names it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A CMake file without its comments.
std::string withoutComments(const fs::path& file) {
    std::istringstream lines(readAll(file));
    std::string text;
    std::string line;
    while (std::getline(lines, line)) text += line.substr(0, line.find('#')) + '\n';
    return text;
}

// The words of a CMake file outside its comments.
std::set<std::string> wordsOf(const fs::path& file) {
    std::set<std::string> words;
    const std::string text = withoutComments(file);
    const std::regex word(R"([A-Za-z0-9_./${}-]+)");
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it) words.insert(it->str());
    return words;
}

// The folders that the top CMakeLists.txt adds, as "area/folder", through
// its loops "foreach(folder ...) add_subdirectory(area/${folder})".
std::set<std::string> addedFolders(const fs::path& topFile) {
    std::set<std::string> folders;
    const std::string text = withoutComments(topFile);
    const std::regex loop(R"(foreach\(folder\s+([^)]*)\)\s*add_subdirectory\((\w+)/\$\{folder\}\))");
    for (std::sregex_iterator it(text.begin(), text.end(), loop), end; it != end; ++it) {
        std::istringstream names((*it)[1].str());
        std::string name;
        while (names >> name) folders.insert((*it)[2].str() + "/" + name);
    }
    if (text.find("add_subdirectory(bench)") != std::string::npos) folders.insert("bench");
    return folders;
}

// Every .cpp file below root's src/, tests/ and bench/ that its folder's
// CMakeLists.txt does not name, and every folder with sources that the top
// file does not add; one line each.
std::vector<std::string> unlistedSources(const fs::path& root) {
    std::vector<std::string> found;
    const std::set<std::string> added = addedFolders(root / "CMakeLists.txt");
    const std::set<std::string> topWords = wordsOf(root / "CMakeLists.txt");
    for (const char* area : {"src", "tests", "bench"}) {
        if (!fs::exists(root / area)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / area)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
            const fs::path relative = fs::relative(entry.path(), root);
            const fs::path folder = entry.path().parent_path();
            if (folder == root / area && std::string(area) != "bench") {
                // Files directly in src/ or tests/ are named by the top file.
                if (!topWords.count(relative.generic_string()))
                    found.push_back(relative.generic_string() + " is not named by CMakeLists.txt");
                continue;
            }
            const fs::path list = folder / "CMakeLists.txt";
            if (!fs::exists(list)) {
                found.push_back(relative.generic_string() + ": its folder has no CMakeLists.txt");
                continue;
            }
            if (!wordsOf(list).count(entry.path().filename().string()))
                found.push_back(relative.generic_string() + " is not named by " +
                                fs::relative(list, root).generic_string());
            const std::string folderName = fs::relative(folder, root).generic_string();
            if (!added.count(folderName)) found.push_back(folderName + " is not added by CMakeLists.txt");
        }
    }
    return found;
}

TEST(SourceListsTest, EverySourceFileIsBuilt) {
    for (const std::string& line : unlistedSources(ZELO_SOURCE_DIR)) ADD_FAILURE() << line;
}

// The check itself, on a small tree: a listed file passes; a file missing
// from its folder's list, a folder without a list and a folder that the top
// file does not add (a loop in a comment adds nothing) are each reported.
TEST(SourceListsTest, ReportsFilesAndFoldersOutsideTheLists) {
    const fs::path root = fs::temp_directory_path() / ("zelo_source_lists_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "src" / "runtime");
    fs::create_directories(root / "src" / "extra");
    fs::create_directories(root / "tests" / "runtime");
    fs::create_directories(root / "tests" / "other");
    std::ofstream(root / "CMakeLists.txt") << "foreach(folder runtime extra)\n  add_subdirectory(src/${folder})\n"
                                              "endforeach()\n# foreach(folder other) add_subdirectory(tests/${folder})\n"
                                              "foreach(folder runtime)\n  add_subdirectory(tests/${folder})\n"
                                              "endforeach()\nadd_executable(zelo src/main.cpp)\n";
    std::ofstream(root / "tests" / "other" / "CMakeLists.txt") << "target_sources(zelo_tests PRIVATE e.cpp)\n";
    std::ofstream(root / "tests" / "other" / "e.cpp") << "\n";
    std::ofstream(root / "src" / "main.cpp") << "\n";
    std::ofstream(root / "src" / "runtime" / "CMakeLists.txt") << "target_sources(zelo_core PRIVATE\n  a.cpp\n"
                                                                  "  # b.cpp\n)\n";
    std::ofstream(root / "src" / "runtime" / "a.cpp") << "\n";
    std::ofstream(root / "src" / "runtime" / "b.cpp") << "\n";
    std::ofstream(root / "src" / "extra" / "c.cpp") << "\n";
    std::ofstream(root / "tests" / "runtime" / "CMakeLists.txt") << "target_sources(zelo_tests PRIVATE d.cpp)\n";
    std::ofstream(root / "tests" / "runtime" / "d.cpp") << "\n";
    std::vector<std::string> found = unlistedSources(root);
    fs::remove_all(root);
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected = {
        "src/extra/c.cpp: its folder has no CMakeLists.txt",
        "src/runtime/b.cpp is not named by src/runtime/CMakeLists.txt",
        "tests/other is not added by CMakeLists.txt",
    };
    EXPECT_EQ(found, expected);
}

}  // namespace
