// Whole runs: every folder under tests/runs/ holds a run of the program
// with its input files and, under expected/, the files the run must leave
// behind. The case file run.txt says how to run it:
//   args -f run.dat -l run.log      the command line
//   status 0                        the exit status
//   env NAME=value                  an environment variable (value may be empty: unset)
//   mask REGEX                      text to mask in every compared file
//   screen                          also compare the screen output with expected/SCREEN
//   home NAME                       NAME in the scratch folder is the program's home
//                                   (a link to the built home), e.g. for -e *NAME*
//   hardlink NAME FILE              NAME is a hard link to the input FILE
//   symlink NAME TARGET             NAME is a symbolic link to TARGET (an input, a
//                                   name still to be written, or /dev/zero)
//   mkdir NAME                      NAME is an empty folder
//   fifo NAME                       NAME is a FIFO
//   readonly NAME                   the input NAME cannot be written (the case is
//                                   skipped when the tests run as root)
//   timeout SECONDS                 the run is ended after that time (default 60 s)
// Every case runs with USERNAME=zelotest (USER unset) unless it says
// otherwise, and the computing time of the run summary is always masked.
// With ZELO_UPDATE_EXPECTED=1 in the environment the test writes what the
// run left behind into expected/ instead of comparing (a changed output is
// then reviewed in the diff, and its figures checked on their own).
// The run happens in a scratch copy of the folder; afterwards the folder
// must hold exactly the inputs and the expected files, each with the same
// bytes once masked (every match of a mask becomes as many '#'), and every
// input that is not an expected file (links included) must hold its bytes
// of before the run.
#include <gtest/gtest.h>

// g++ 12 at -O2 with the sanitizers warns falsely inside <regex>.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "test_support.h"

namespace zelo {
namespace {

namespace fs = std::filesystem;

struct RunCase {
    std::string name;
    fs::path dir;
};

std::vector<RunCase> findCases() {
    std::vector<RunCase> cases;
    const fs::path root = fs::path(ZELO_SOURCE_DIR) / "tests" / "runs";
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.is_directory() && fs::exists(entry.path() / "run.txt"))
            cases.push_back({entry.path().filename().string(), entry.path()});
    }
    std::sort(cases.begin(), cases.end(), [](const RunCase& a, const RunCase& b) { return a.name < b.name; });
    return cases;
}

std::vector<std::string> splitArgs(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

std::string masked(std::string text, const std::vector<std::regex>& masks) {
    for (const std::regex& re : masks) {
        std::string out;
        auto begin = std::sregex_iterator(text.begin(), text.end(), re);
        std::size_t last = 0;
        for (auto it = begin; it != std::sregex_iterator(); ++it) {
            out.append(text, last, static_cast<std::size_t>(it->position()) - last);
            out.append(static_cast<std::size_t>(it->length()), '#');
            last = static_cast<std::size_t>(it->position() + it->length());
        }
        out.append(text, last, std::string::npos);
        text = std::move(out);
    }
    return text;
}

class RunCaseTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunCaseTest, LeavesTheExpectedFiles) {
    const RunCase& c = GetParam();
    test::ScratchDir scratch;
    std::set<std::string> inputs;
    for (const auto& entry : fs::directory_iterator(c.dir)) {
        const std::string name = entry.path().filename().string();
        if (name == "expected" || name == "run.txt") continue;
        fs::copy(entry.path(), scratch.path() / name, fs::copy_options::recursive);
        inputs.insert(name);
    }
    std::vector<std::string> args;
    int status = 0;
    bool screen = false;
    // A fixed user name, so that the run summary's user is the same on
    // every machine.
    std::map<std::string, std::string> env{
        {"KAVUNI", ""}, {"KORVANT", ""}, {"FILENAME", ""}, {"USERNAME", "zelotest"}, {"USER", ""}};
    // The computing time of the run summary, in the listing and in the XML.
    std::vector<std::regex> masks{std::regex(R"(Computing time \[s\] +[0-9.*]+)"),
                                  std::regex(R"(calculationTime value="[^"]*")")};
    unsigned timeout = 60;
    // The bytes that each input must still hold after the run.
    std::map<std::string, std::string> before;
    for (const std::string& name : inputs)
        if (fs::is_regular_file(scratch.path() / name)) before[name] = test::slurp(scratch.path() / name);
    std::istringstream spec(test::slurp(c.dir / "run.txt"));
    for (std::string line; std::getline(spec, line);) {
        if (line.rfind("args ", 0) == 0) args = splitArgs(line.substr(5));
        else if (line.rfind("status ", 0) == 0) status = std::stoi(line.substr(7));
        else if (line.rfind("env ", 0) == 0) {
            const std::string kv = line.substr(4);
            const auto eq = kv.find('=');
            env[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
        } else if (line.rfind("mask ", 0) == 0) masks.emplace_back(line.substr(5));
        else if (line == "screen") screen = true;
        else if (line.rfind("home ", 0) == 0) {
            const std::string name = line.substr(5);
            fs::create_directory_symlink(fs::path(ZELO_BINARY_DIR) / "share" / "zelo", scratch.path() / name);
            inputs.insert(name);
        } else if (line.rfind("hardlink ", 0) == 0 || line.rfind("symlink ", 0) == 0) {
            const std::vector<std::string> w = splitArgs(line);
            ASSERT_EQ(w.size(), 3u) << line;
            if (w[0] == "hardlink") {
                fs::create_hard_link(scratch.path() / w[2], scratch.path() / w[1]);
                before[w[1]] = before.at(w[2]);
            } else {
                fs::create_symlink(w[2], scratch.path() / w[1]);
                if (before.count(w[2])) before[w[1]] = before.at(w[2]);
            }
            inputs.insert(w[1]);
        } else if (line.rfind("mkdir ", 0) == 0) {
            fs::create_directory(scratch.path() / line.substr(6));
            inputs.insert(line.substr(6));
        } else if (line.rfind("fifo ", 0) == 0) {
            ASSERT_EQ(::mkfifo((scratch.path() / line.substr(5)).c_str(), 0644), 0) << line;
            inputs.insert(line.substr(5));
        } else if (line.rfind("readonly ", 0) == 0) {
            if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
            fs::permissions(scratch.path() / line.substr(9), fs::perms::owner_read | fs::perms::group_read);
        } else if (line.rfind("timeout ", 0) == 0) {
            timeout = static_cast<unsigned>(std::stoul(line.substr(8)));
        }
    }
    const test::RunResult r = test::runZelo(scratch.path(), args, env, "", timeout);
    EXPECT_EQ(r.status, status) << r.out;

    const fs::path expectedDir = c.dir / "expected";
    if (const char* update = std::getenv("ZELO_UPDATE_EXPECTED"); update && std::string(update) == "1") {
        fs::remove_all(expectedDir);
        fs::create_directory(expectedDir);
        if (screen) {
            std::ofstream out(expectedDir / "SCREEN", std::ios::binary);
            out << r.out;
        }
        for (const auto& entry : fs::directory_iterator(scratch.path())) {
            const std::string name = entry.path().filename().string();
            if (!inputs.count(name)) fs::copy(entry.path(), expectedDir / name);
        }
        GTEST_SKIP() << "expected files written";
    }
    std::set<std::string> expected;
    if (fs::exists(expectedDir))
        for (const auto& entry : fs::directory_iterator(expectedDir)) expected.insert(entry.path().filename().string());
    if (screen) {
        ASSERT_TRUE(expected.count("SCREEN")) << "expected/SCREEN is missing";
        EXPECT_EQ(masked(r.out, masks), masked(test::slurp(expectedDir / "SCREEN"), masks));
    }
    for (const std::string& name : expected) {
        if (name == "SCREEN") continue;
        const fs::path produced = scratch.path() / name;
        ASSERT_TRUE(fs::exists(produced)) << name << " was not written";
        EXPECT_EQ(masked(test::slurp(produced), masks), masked(test::slurp(expectedDir / name), masks))
            << "file " << name;
    }
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(inputs.count(name) || expected.count(name)) << "stray file " << name;
    }
    for (const auto& [name, bytes] : before) {
        if (expected.count(name)) continue;
        const fs::path p = scratch.path() / name;
        EXPECT_TRUE(fs::is_regular_file(p)) << "input " << name << " is gone";
        EXPECT_EQ(test::slurp(p), bytes) << "input " << name << " changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, RunCaseTest, ::testing::ValuesIn(findCases()),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RunCaseTest);

}  // namespace
}  // namespace zelo
