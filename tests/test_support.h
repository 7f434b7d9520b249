// Shared helpers of the unit tests: scratch folders, file contents, and the
// capture of what the program writes to the screen or log.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/units.h"

namespace zelo::test {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The lines of a text, without their CR LF or LF ends.
inline std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

// The blank-separated words of a text.
inline std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

inline void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// A scratch folder of the current test, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info ? info->test_suite_name() : "suite") + "_" + (info ? info->name() : "test");
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = fs::temp_directory_path() / ("zelo_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Captures the screen (unit 6) into a temporary file while alive; feeds
// the keyboard (unit 5) from the given text.
class ScreenCapture {
public:
    explicit ScreenCapture(const std::string& keyboard = "") {
        out_ = std::tmpfile();
        in_ = std::tmpfile();
        std::fwrite(keyboard.data(), 1, keyboard.size(), in_);
        std::rewind(in_);
        units::setStandardStreams(in_, out_);
    }
    ~ScreenCapture() {
        units::setStandardStreams(nullptr, nullptr);
        std::fclose(out_);
        std::fclose(in_);
    }
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;
    std::string text() const {
        std::fflush(out_);
        const long end = std::ftell(out_);
        std::string s(static_cast<std::size_t>(end), '\0');
        std::rewind(out_);
        const std::size_t got = std::fread(s.data(), 1, s.size(), out_);
        s.resize(got);
        std::fseek(out_, 0, SEEK_END);
        return s;
    }

private:
    std::FILE* out_;
    std::FILE* in_;
};

// What a run of the program left: its exit status and its screen output.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string zeloProgram() { return std::string(ZELO_BINARY_DIR) + "/bin/zelo"; }

// Starts the built program in dir with the given arguments and environment
// changes (an empty value unsets the variable); the keyboard reads input.
// A run that takes longer than timeoutSeconds (0: no limit) is ended by
// SIGALRM. Returns the process id for finishZelo.
inline pid_t startZelo(const fs::path& dir, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env = {}, const std::string& input = "",
                       unsigned timeoutSeconds = 0) {
    const fs::path outFile = dir / ".zelo.stdout";
    const fs::path errFile = dir / ".zelo.stderr";
    const fs::path inFile = dir / ".zelo.stdin";
    spit(inFile, input);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        if (!std::freopen(outFile.c_str(), "w", stdout) || !std::freopen(errFile.c_str(), "w", stderr) ||
            !std::freopen(inFile.c_str(), "r", stdin))
            ::_exit(127);
        for (const auto& [k, v] : env) {
            if (v.empty()) ::unsetenv(k.c_str()); else ::setenv(k.c_str(), v.c_str(), 1);
        }
        if (timeoutSeconds > 0) ::alarm(timeoutSeconds);
        std::vector<std::string> all{zeloProgram()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for the run that startZelo began in dir: its status (128 + the
// signal when a signal ended it) and its screen and error output.
inline RunResult finishZelo(pid_t pid, const fs::path& dir) {
    RunResult r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const fs::path outFile = dir / ".zelo.stdout";
    const fs::path errFile = dir / ".zelo.stderr";
    r.out = slurp(outFile);
    r.err = slurp(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    fs::remove(dir / ".zelo.stdin");
    return r;
}

// Runs the built program in dir (see startZelo) and waits for its end.
inline RunResult runZelo(const fs::path& dir, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {}, const std::string& input = "",
                         unsigned timeoutSeconds = 0) {
    return finishZelo(startZelo(dir, args, env, input, timeoutSeconds), dir);
}

}  // namespace zelo::test
