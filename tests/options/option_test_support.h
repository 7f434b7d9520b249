// Helpers of the option and text tests: the log file as the console, the
// working directory and environment variables of one test, the fatal stop.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/console.h"
#include "runtime/program_stop.h"
#include "runtime/units.h"
#include "test_support.h"

namespace zelo::test {

// Sends the console to a log file (unit 30) for the exact bytes.
class LogCapture {
public:
    explicit LogCapture(const ScratchDir& dir) : path_(dir.file(".console.log")) {
        unitNumbers().reset();
        SETUNITS(false);
        units::open(unitNumbers().log, {path_, units::OpenStatus::Unknown, units::Action::Write});
    }
    ~LogCapture() {
        units::close(30);
        unitNumbers().reset();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // What the console received so far.
    std::string text() const {
        units::flushAll();
        return slurp(path_);
    }

private:
    std::string path_;
};

// Works in dir for the lifetime of the object.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory() { std::filesystem::current_path(saved_); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path saved_;
};

// Sets (or, with nullopt, unsets) an environment variable for the
// lifetime of the object.
class EnvironmentVariable {
public:
    EnvironmentVariable(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) saved_ = old;
        if (value) ::setenv(name_.c_str(), value->c_str(), 1); else ::unsetenv(name_.c_str());
    }
    ~EnvironmentVariable() {
        if (saved_) ::setenv(name_.c_str(), saved_->c_str(), 1); else ::unsetenv(name_.c_str());
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// The exit status of the fatal stop that f ends with; -1 when f returns.
inline int stopStatus(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramStop& stop) {
        return stop.status;
    }
    return -1;
}

inline std::string crlf(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

inline std::string homeDirectory() { return std::string(ZELO_SOURCE_DIR) + "/home"; }

}  // namespace zelo::test
