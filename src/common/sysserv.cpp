/*
 * Wraps the operating system for the rest of the program: environment, clock, child processes,
 * file-name extensions and the end of the run. Time readings come from readClock, which uses a
 * replacement clock when one is set; GETDATIM feeds GETSECS, and GETSECS feeds GETELAPS. These
 * last two keep the start and the last reading in timers(), so their results depend on earlier
 * calls. Both RUNCMD forms pass through runAndWait.
 */
#include "common/sysserv.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "common/words.h"
#include "runtime/program_stop.h"
#include "runtime/units.h"
#include "runtime/user_records.h"

extern char** environ;

namespace zelo {

std::string GETENVRAW(std::string_view name) {
    const std::string key(trimRight(name));
    const char* v = std::getenv(key.c_str());
    return v ? std::string(v) : std::string();
}

bool GETENVSTR(std::string_view name, std::string& value, int& set) {
    value = GETENVRAW(name);
    set = trimRight(value).empty() ? 0 : 1;
    return set == 1;
}

bool GETUSER(std::string& name) {
    name = GETENVRAW("USERNAME");
    if (trimRight(name).empty()) name = GETENVRAW("USER");
    blankControlBytes(name);
    return !trimRight(name).empty();
}

namespace {

struct Timers {
    std::function<ClockReading()> clock;
    std::function<double()> cpu;
    float secsStart = -1.0f;
    float lastElapsed = 0.0f;
};

Timers& timers() {
    static Timers t;
    return t;
}

ClockReading systemClock() {
    using namespace std::chrono;
    // The calendar fields and the milliseconds both come from this one reading, so they cannot
    // fall on different sides of a second.
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    ClockReading r;
    r.year = tm.tm_year + 1900;
    r.month = tm.tm_mon + 1;
    r.day = tm.tm_mday;
    r.hour = tm.tm_hour;
    r.minute = tm.tm_min;
    r.second = tm.tm_sec;
    r.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return r;
}

ClockReading readClock() { return timers().clock ? timers().clock() : systemClock(); }

double processorTime() {
    if (timers().cpu) return timers().cpu();
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace

void setClock(std::function<ClockReading()> clock) { timers().clock = std::move(clock); }
void setCpuClock(std::function<double()> cpu) { timers().cpu = std::move(cpu); }

void resetTimers() {
    timers().secsStart = -1.0f;
    timers().lastElapsed = 0.0f;
}

std::array<int, 8> GETDATIM() {
    const ClockReading c = readClock();
    return {c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond / 10, 0};
}

float GETSECS(float& spare1, float& spare2) {
    spare1 = -1.0f;
    spare2 = -1.0f;
    const std::array<int, 8> d = GETDATIM();
    const float now = static_cast<float>(d[3] * 3600 + d[4] * 60 + d[5]) + static_cast<float>(d[6]) * 0.01f;
    Timers& t = timers();
    if (t.secsStart < 0.0f) {
        t.secsStart = now;
        return 0.0f;
    }
    float seconds = now - t.secsStart;
    // The clock has passed midnight. Start 86390 and now 5 give -86385, which becomes 15 seconds.
    // Only the time of day is compared, so longer runs come out modulo one day.
    if (seconds < 0.0f) seconds += 86400.0f;
    return seconds;
}

float GETELAPS() {
    float spare1 = 0.0f;
    float spare2 = 0.0f;
    // spare1 is -1, so when nothing has called GETSECS before, t is -1 and the result is -1 +
    // 86400 = 86399. That -1 is kept as lastElapsed, and the offset cancels from the second call
    // on.
    const float t = GETSECS(spare1, spare2) + spare1;
    float result = t - timers().lastElapsed;
    if (result < 0.0f) result += 86400.0f;
    timers().lastElapsed = t;
    return result;
}

UserTime GETUSRTIM() {
    UserTime u;
    GETUSER(u.user);
    const std::array<int, 8> d = GETDATIM();
    u.hms = {d[3], d[4], d[5]};
    u.dmy = {d[2], d[1], d[0]};
    u.hundredths = d[6];
    u.cpu = static_cast<float>(processorTime());
    return u;
}

int ADDEXT(std::span<char> filename, std::string_view extension) {
    const std::string_view name(filename.data(), filename.size());
    const int n = TRIMLEN1(name);
    if (trimRight(extension).empty()) return n;
    // The last of the characters that end a directory or drive part, or
    // start an extension. On this system the slash separates directories.
    for (int i = n; i >= 1; --i) {
        const char c = filename[static_cast<std::size_t>(i - 1)];
        if (c == '.') return n;
        // A separator met before a point ends the search: dir.x/name has no extension, though its
        // directory has a point.
        if (c == '\\' || c == ':' || c == '/') break;
    }
    const int g = TRIMLEN1(extension);
    // The result needs n + 1 + g characters. In a field of 12, a name of 8 with an extension of 3
    // just fits; a name of 9 gives -3 before anything is written.
    if (n + g >= static_cast<int>(filename.size())) return -3;
    filename[static_cast<std::size_t>(n)] = '.';
    for (int i = 0; i < g; ++i) filename[static_cast<std::size_t>(n + 1 + i)] = extension[static_cast<std::size_t>(i)];
    return n + g + 1;
}

namespace {
void runAndWait(const std::vector<std::string>& argv) {
    if (argv.empty()) return;
    units::flushAll();  // what the program wrote stands before the command's output
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers lead into the strings of argv, which must therefore stay unchanged until the
    // spawn.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return;
    int status = 0;
    // A signal can break off the wait, so it is repeated on EINTR; otherwise the program would go
    // on while the command still runs.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}
}  // namespace

void RUNCMD(std::string_view command, int& status1, int& status2) {
    runAndWait({"/bin/sh", "-c", std::string(trimRight(command))});
    status1 = 0;
    status2 = 0;
}

void RUNCMD(const std::vector<std::string>& argv, int& status1, int& status2) {
    runAndWait(argv);
    status1 = 0;
    status2 = 0;
}

std::string defaultHomeDirectory() {
    std::error_code ec;
    // /opt/x/bin/prog gives /opt/x/share/zelo. If the link cannot be read, the result is relative
    // to the working directory.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "share/zelo";
    return (exe.parent_path().parent_path() / "share" / "zelo").string();
}

// Throwing unwinds the stack, so local objects are destroyed on the way; a catch-all handler in
// between would swallow the stop.
void STOPRUN() { throw ProgramStop{kExitNormal}; }

void CLRTXTNUM(std::span<char> text, int& number) {
    for (char& c : text) c = ' ';
    number = 0;
}

}  // namespace zelo
