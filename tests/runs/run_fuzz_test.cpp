// Whole runs of mutated run, coordinate and measurement files: the names on
// the IF and OF lines and of the log are drawn from the run's own files,
// links to them, a folder, a FIFO, a device and the work files of fixed
// name, as are the answers to the prompts; the records are cut, doubled,
// dropped and changed byte by byte; the jobs ask for the matrix dumps.
// Every run must end by itself (a time limit catches a hang) with status 0, 1 or 2 and no sanitizer report, give a
// reason on the screen or in the log when its status is not 0, and leave
// every input of the run (the run file and the files its IF lines name, by
// whatever name) as it was.
//
// Each seed makes a fixed number of runs, fewer when its time is up, so that
// the sanitizer build stays quick too.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace zelo {
namespace {

namespace fs = std::filesystem;

constexpr int kRunsPerSeed = 16;
constexpr double kSecondsPerSeed = 4.0;
constexpr unsigned kSecondsPerRun = 20;

// The exit status of a run stopped by AddressSanitizer: apart from the
// program's own 0, 1 and 2.
constexpr const char* kSanitizerExit = "exitcode=86";

const fs::path& baseCase() {
    static const fs::path p = fs::path(ZELO_SOURCE_DIR) / "tests" / "runs" / "three_jobs_two_systems";
    return p;
}

// The names a mutated line may take: the inputs, links to them, files of
// other kinds, the outputs, the work files and names still free.
const std::vector<std::string>& namePool() {
    static const std::vector<std::string> names{
        "run.dat",  "ch.koo",   "ch.mes",   "fr.koo",   "fr.mes",     "hard.koo", "link.mes", "link.res",
        "zero.koo", "null.ipl", "full.prn", "dir.koo",  "pipe.koo",   "run.prn",  "run.res",  "run.ipl",
        "run.prnx", "run.log",  "UNBL.txt", "UNBH.txt", "ATA_MAT",    "QXX_MAT",  "A_MAT",    "zelo11.OPT",
        "new.prn",  "none.koo", "no/x.prn", "fr.prnx",  "second.koo",
    };
    return names;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// The blank-separated words of a line from its third column, as a reader
// of the IF and OF lines takes them (control bytes count as blanks).
std::vector<std::string> wordsFromColumn3(std::string line) {
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    std::istringstream in(line.size() > 2 ? line.substr(2) : std::string());
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

class RunFuzz {
public:
    explicit RunFuzz(unsigned seed) : rng_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int oneIn) { return below(oneIn) == 0; }
    const std::string& anyName() { return namePool()[static_cast<std::size_t>(below(static_cast<int>(namePool().size())))]; }

    // A run file of the base case with one to four changes.
    std::string runFile(std::string text) {
        std::vector<std::string> lines = splitLines(text);
        const int changes = 1 + below(4);
        for (int k = 0; k < changes && !lines.empty(); ++k) {
            const std::size_t n = lines.size();
            const std::size_t at = static_cast<std::size_t>(below(static_cast<int>(n)));
            switch (below(11)) {
                case 0:
                case 1: {  // a name of an IF line
                    std::vector<std::size_t> ifs;
                    for (std::size_t i = 0; i < n; ++i)
                        if (lines[i].rfind("IF", 0) == 0) ifs.push_back(i);
                    if (ifs.empty()) break;
                    std::string& line = lines[ifs[static_cast<std::size_t>(below(static_cast<int>(ifs.size())))]];
                    std::vector<std::string> w = wordsFromColumn3(line);
                    w.resize(2, "ch.koo");
                    w[static_cast<std::size_t>(below(2))] = anyName();
                    line = "IF " + w[0] + " " + w[1];
                    break;
                }
                case 2:
                case 3: {  // a name of the OF line
                    for (std::string& line : lines)
                        if (line.rfind("OF", 0) == 0) {
                            std::vector<std::string> w = wordsFromColumn3(line);
                            w.resize(3, "run.ipl");
                            w[static_cast<std::size_t>(below(3))] = anyName();
                            line = "OF " + w[0] + " " + w[1] + " " + w[2];
                            break;
                        }
                    break;
                }
                case 4:  // a new IF line before a job's title
                    for (std::size_t i = at; i < n; ++i)
                        if (lines[i].rfind("00", 0) == 0 && (i == 0 || lines[i - 1].rfind("00", 0) != 0)) {
                            lines.insert(lines.begin() + static_cast<long>(i), "IF " + anyName() + " " + anyName());
                            break;
                        }
                    break;
                case 5:  // the matrix dumps: normal or cofactor matrix, A_MAT
                    for (std::size_t i = at; i < n; ++i)
                        if (lines[i].rfind("02", 0) == 0 || lines[i].rfind("14", 0) == 0) {
                            const char* dumps[] = {"15MATRIZEN      2           1", "15MATRIZEN      1           0",
                                                   "15MATRIZEN      3          -1"};
                            lines.insert(lines.begin() + static_cast<long>(i) + 1, dumps[below(3)]);
                            break;
                        }
                    break;
                case 6:
                    lines.erase(lines.begin() + static_cast<long>(at));
                    break;
                case 7:
                    lines.insert(lines.begin() + static_cast<long>(at), lines[at]);
                    break;
                case 8:
                    std::swap(lines[at], lines[static_cast<std::size_t>(below(static_cast<int>(n)))]);
                    break;
                case 9:  // the end of the run file cut off
                    lines.resize(at + 1);
                    break;
                default:  // a byte of a card
                    if (lines[at].rfind("IF", 0) != 0 && lines[at].rfind("OF", 0) != 0 && !lines[at].empty())
                        lines[at][static_cast<std::size_t>(below(static_cast<int>(lines[at].size())))] =
                            static_cast<char>(1 + below(255));
                    break;
            }
        }
        return joinLines(lines);
    }

    // A coordinate or measurement file with byte and record changes.
    std::string dataFile(std::string text) {
        const int changes = below(4);
        for (int k = 0; k < changes && !text.empty(); ++k) {
            const std::size_t at = static_cast<std::size_t>(below(static_cast<int>(text.size())));
            const int change = below(7);
            switch (change) {
                case 0:
                    text[at] = static_cast<char>(below(256));
                    break;
                case 1:  // a record dropped
                case 2: {  // or doubled
                    const std::size_t start = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
                    const std::size_t end = text.find('\n', at);
                    const std::string record = text.substr(start, end == std::string::npos ? std::string::npos
                                                                                          : end + 1 - start);
                    if (change == 1) text.erase(start, record.size());
                    else text.insert(start, record);
                    break;
                }
                case 3:  // a record longer than any reader takes
                    text.insert(at, std::string(70000, 'Q') + "\n");
                    break;
                case 4:
                    text.resize(at);
                    break;
                case 5:
                    text.insert(at, "\r\x1a\t");
                    break;
                default:
                    text.insert(at, std::string(1 + static_cast<std::size_t>(below(20)), static_cast<char>(below(256))));
                    break;
            }
        }
        return text;
    }

    // The files that stand in the folder before the run, besides the base
    // case's own: links, files of other kinds and earlier work files.
    void extras(const fs::path& dir) {
        if (chance(2)) fs::create_hard_link(dir / "ch.koo", dir / "hard.koo");
        if (chance(2)) fs::create_symlink("ch.mes", dir / "link.mes");
        if (chance(2)) fs::create_symlink("run.res", dir / "link.res");
        if (chance(3)) fs::create_symlink("/dev/zero", dir / "zero.koo");
        if (chance(3)) fs::create_symlink("/dev/null", dir / "null.ipl");
        if (chance(3)) fs::create_symlink("/dev/full", dir / "full.prn");
        if (chance(3)) fs::create_directory(dir / "dir.koo");
        if (chance(3)) ::mkfifo((dir / "pipe.koo").c_str(), 0644);
        if (chance(4)) fs::copy_file(dir / "fr.koo", dir / "UNBL.txt");
        if (chance(6)) fs::copy_file(dir / "ch.mes", dir / "zelo11.OPT");
        if (chance(6)) fs::create_hard_link(dir / "fr.koo", dir / "A_MAT");
        if (chance(6)) ::mkfifo((dir / "ATA_MAT").c_str(), 0644);
        if (chance(6)) fs::create_directory(dir / "QXX_MAT");
    }

    // Answers to the prompts for names that cannot be opened: none, or up
    // to three names of the pool (after them the console input ends).
    std::string keyboard() {
        std::string answers;
        for (int k = below(4); k > 0; --k) answers += anyName() + "\n";
        return answers;
    }

    std::vector<std::string> args() {
        std::vector<std::string> a{"-f", "run.dat", "-e", "*zelohome*"};
        if (chance(2)) {
            a.push_back("-l");
            a.push_back(chance(4) ? anyName() : "run.log");
        }
        return a;
    }

private:
    std::mt19937 rng_;
};

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator<(const Identity& o) const { return device != o.device ? device < o.device : inode < o.inode; }
};

bool identityOf(const fs::path& p, Identity& id) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

class RunFuzzTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(RunFuzzTest, EveryRunEndsWithAReasonAndLeavesItsInputs) {
    RunFuzz fuzz(GetParam());
    std::map<std::string, std::string> env{{"KAVUNI", ""}, {"KORVANT", ""}, {"FILENAME", ""}};
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = (asan && *asan ? std::string(asan) + ":" : std::string()) + kSanitizerExit;
    const auto start = std::chrono::steady_clock::now();
    int runs = 0;
    for (; runs < kRunsPerSeed; ++runs) {
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        if (runs > 0 && spent.count() > kSecondsPerSeed) break;
        test::ScratchDir dir;
        for (const char* name : {"ch.koo", "ch.mes", "fr.koo", "fr.mes"}) {
            const std::string text = test::slurp(baseCase() / name);
            test::spit(dir.path() / name, fuzz.chance(3) ? fuzz.dataFile(text) : text);
        }
        const std::string runText = fuzz.runFile(test::slurp(baseCase() / "run.dat"));
        test::spit(dir.path() / "run.dat", runText);
        fuzz.extras(dir.path());
        fs::create_directory_symlink(fs::path(ZELO_BINARY_DIR) / "share" / "zelo", dir.path() / "zelohome");
        const std::vector<std::string> args = fuzz.args();
        const std::string keyboard = fuzz.keyboard();

        // The inputs of the run: the run file and the names of its IF lines,
        // and so every name of the folder that leads to one of them.
        std::set<Identity> inputs;
        Identity id{};
        if (identityOf(dir.path() / "run.dat", id)) inputs.insert(id);
        for (const std::string& line : splitLines(runText)) {
            if (line.rfind("IF", 0) != 0) continue;
            const std::vector<std::string> w = wordsFromColumn3(line);
            for (std::size_t k = 0; k < w.size() && k < 2; ++k)
                if (identityOf(dir.path() / w[k], id)) inputs.insert(id);
        }
        std::map<std::string, std::string> before;
        std::map<std::string, fs::file_type> kinds;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name == "zelohome" || !identityOf(entry.path(), id) || !inputs.count(id)) continue;
            kinds[name] = fs::status(entry.path()).type();
            if (fs::is_regular_file(entry.path())) before[name] = test::slurp(entry.path());
        }

        const test::RunResult r = test::runZelo(dir.path(), args, env, keyboard, kSecondsPerRun);
        std::string command;
        for (const std::string& a : args) command += " " + a;
        if (!keyboard.empty()) command += " (answers: " + keyboard + ")";
        SCOPED_TRACE("seed " + std::to_string(GetParam()) + ", run " + std::to_string(runs) + ":" + command +
                     "\n" + runText);
        EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 2) << "status " << r.status << "\n" << r.err;
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
        // The reason of a non-zero status: a numbered message, an error or
        // open-error line, on the screen, the error output or the log (a
        // log on the null device keeps nothing to look at).
        std::string shown = r.out + r.err;
        bool seen = true;
        for (std::size_t k = 0; k + 1 < args.size(); ++k) {
            if (args[k] != "-l") continue;
            const fs::path log = dir.path() / args[k + 1];
            if (fs::is_regular_file(log)) shown += test::slurp(log);
            else if (fs::is_character_file(log)) seen = false;
        }
        if (r.status != 0 && seen) {
            EXPECT_TRUE(shown.find("****") != std::string::npos || shown.find("IOSTAT=") != std::string::npos)
                << "status " << r.status << " without a reason:\n" << shown;
        }
        for (const auto& [name, kind] : kinds) {
            const fs::path p = dir.path() / name;
            EXPECT_EQ(fs::status(p).type(), kind) << "input " << name << " changed its kind";
            if (before.count(name)) {
                EXPECT_EQ(test::slurp(p), before.at(name)) << "input " << name << " changed";
            }
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(runs, 0);
    RecordProperty("runs", runs);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RunFuzzTest, ::testing::Values(11u, 2024u, 77777u, 123456u, 9u, 31u));

}  // namespace
}  // namespace zelo
