// System services: environment, clock, user name, file-name extensions and
// operating-system commands.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace zelo {

// The environment variable's value (cut at a NUL); empty when unset.
std::string GETENVRAW(std::string_view name);
// value = the variable's value; set = 1 when it is not blank, else 0.
bool GETENVSTR(std::string_view name, std::string& value, int& set);
// The user name: USERNAME, else USER; true when it is not blank.
bool GETUSER(std::string& name);

// A moment of the local clock.
struct ClockReading {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
// Replaces the clock (tests); an empty function restores the system clock.
void setClock(std::function<ClockReading()> clock);
// Replaces the processor-time source (tests), in seconds.
void setCpuClock(std::function<double()> cpu);
void resetTimers();

// Year, month, day, hour, minute, second, hundredths, 0.
std::array<int, 8> GETDATIM();
// Seconds since the first call; spare1 and spare2 are always -1.
float GETSECS(float& spare1, float& spare2);
// Seconds since the previous call (86399 on the first call).
float GETELAPS();

struct UserTime {
    std::string user;
    std::array<int, 3> hms{};  // hour, minute, second
    std::array<int, 3> dmy{};  // day, month, year
    int hundredths = 0;
    float cpu = 0.0f;          // processor time of the process, seconds
};
UserTime GETUSRTIM();

// Appends "." and extension when the name has none; returns the new trimmed
// length, or -3 when the field has no room (the name is left unchanged).
int ADDEXT(std::span<char> filename, std::string_view extension);
template <std::size_t N>
int ADDEXT(Text<N>& filename, std::string_view extension) {
    return ADDEXT(std::span<char>(filename.data(), N), extension);
}

// Runs a command line typed by the user through the command processor and
// waits for it; both statuses are 0 whatever the command did.
void RUNCMD(std::string_view command, int& status1, int& status2);
// Runs a fixed program with its arguments, without a shell, and waits.
void RUNCMD(const std::vector<std::string>& argv, int& status1, int& status2);

// The built-in home directory: share/zelo beside the bin/ folder of the
// running program (no trailing separator).
std::string defaultHomeDirectory();

// Ends the program with exit status 0.
[[noreturn]] void STOPRUN();

// CLRTXTNUM (clear a text and its number): blanks text, sets number to 0.
void CLRTXTNUM(std::span<char> text, int& number);

}  // namespace zelo
