#include "runtime/units.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zelo::units {
namespace {

std::string failureText(int unit, const std::string& path, int error) {
    std::string text = "unit " + std::to_string(unit);
    if (path.empty()) {
        text += " is not open for writing";
    } else {
        text += " (file ";
        text += path;
        text += ") cannot be written: ";
        text += std::strerror(error);
    }
    return text;
}

}  // namespace

WriteFailure::WriteFailure(int unit, const std::string& path, int error)
    : std::runtime_error(failureText(unit, path, error)), unit_(unit), error_(error) {}

namespace {

enum class LastOp { None, Read, Write };

// The buffer a reader's getline grows; freed with its unit.
struct LineBuffer {
    char* data = nullptr;
    std::size_t capacity = 0;

    LineBuffer() = default;
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;
    LineBuffer(LineBuffer&& o) noexcept : data(o.data), capacity(o.capacity) {
        o.data = nullptr;
        o.capacity = 0;
    }
    LineBuffer& operator=(LineBuffer&& o) noexcept {
        if (this != &o) {
            std::free(data);
            data = o.data;
            capacity = o.capacity;
            o.data = nullptr;
            o.capacity = 0;
        }
        return *this;
    }
    ~LineBuffer() { std::free(data); }
};

struct Unit {
    std::FILE* file = nullptr;
    std::string path;
    Action action = Action::ReadWrite;
    Access access = Access::Sequential;
    std::size_t recordLength = 0;
    bool scratch = false;
    bool standard = false;   // process standard stream: never closed here
    bool lineOpen = false;   // writeText left a line without its end
    int failedError = 0;     // the system's error number of the first failed write
    bool reported = false;   // a WriteFailure has been thrown for that failure
    LastOp lastOp = LastOp::None;
    std::vector<long> recordStarts;  // offsets of the records passed, for backspace
    long position = 0;               // byte offset of the sequential position
    LineBuffer line;                 // the reader's buffer, grown as needed
};

struct Table {
    std::unordered_map<int, Unit> units;
    std::FILE* stdinStream = nullptr;
    std::FILE* stdoutStream = nullptr;
};

Table& table() {
    static Table t;
    return t;
}

std::FILE* standardInput() { return table().stdinStream ? table().stdinStream : stdin; }
std::FILE* standardOutput() { return table().stdoutStream ? table().stdoutStream : stdout; }

// The standard units exist from the start and cannot be reopened by name.
Unit* findUnit(int unit) {
    auto& units = table().units;
    auto it = units.find(unit);
    if (it != units.end()) return &it->second;
    if (unit == kKeyboardUnit || unit == kScreenUnit) {
        Unit u;
        u.standard = true;
        u.action = unit == kKeyboardUnit ? Action::Read : Action::Write;
        u.path = unit == kKeyboardUnit ? "stdin" : "stdout";
        return &units.emplace(unit, std::move(u)).first->second;
    }
    return nullptr;
}

std::FILE* streamOf(int unitNumber, Unit& u) {
    if (!u.standard) return u.file;
    return unitNumber == kKeyboardUnit ? standardInput() : standardOutput();
}

// Switching between reading and writing a stream needs a positioning call.
void switchTo(std::FILE* f, Unit& u, LastOp op) {
    if (u.lastOp != LastOp::None && u.lastOp != op && !u.standard) std::fseek(f, 0, SEEK_CUR);
    u.lastOp = op;
}

// The system's error number of a failed call, never 0.
int lastError() { return errno != 0 ? errno : EIO; }

// Keeps the unit's first failure and throws it.
[[noreturn]] void fail(int number, Unit& u, int error) {
    if (u.failedError == 0) u.failedError = error;
    u.reported = true;
    throw WriteFailure(number, u.path, u.failedError);
}

// A unit that has failed fails every later write at once: what follows a
// lost record would stand in the wrong place.
void requireWritable(int number, Unit& u) {
    if (u.failedError != 0) fail(number, u, u.failedError);
}

// A sequential file ends after its last written record. False when the
// flush fails (errno tells why).
bool cutAfterWrite(Unit& u) {
    if (u.standard || u.file == nullptr || u.access != Access::Sequential) return true;
    if (u.lastOp != LastOp::Write) return true;
    errno = 0;
    if (std::fflush(u.file) != 0) return false;
    const long pos = std::ftell(u.file);
    if (pos >= 0 && ftruncate(fileno(u.file), pos) != 0) {
        // the file keeps its length; nothing else can be done here
    }
    return true;
}

const char* lineEnd(const Unit& u) { return u.standard ? "\n" : "\r\n"; }

// Ends the line that a text without line end left open. False when the
// line end cannot be written (errno tells why).
bool finishOpenLine(Unit& u, std::FILE* f) {
    if (!u.lineOpen) return true;
    u.lineOpen = false;
    errno = 0;
    if (std::fputs(lineEnd(u), f) == EOF) return false;
    u.position += 2;
    return true;
}

// finishOpenLine on a unit being written: a failure throws.
void finishOpenLineOrFail(int number, Unit& u, std::FILE* f) {
    if (!u.lineOpen) return;
    requireWritable(number, u);
    if (!finishOpenLine(u, f)) fail(number, u, lastError());
}

// cutAfterWrite on a unit being written: a failure throws.
void cutAfterWriteOrFail(int number, Unit& u) {
    if (!cutAfterWrite(u)) fail(number, u, lastError());
}

// The null and the full device: writes to them never wait, they are
// passed over or fail at once (a full disk).
bool isNullOrFullDevice(const struct stat& st) {
    if (!S_ISCHR(st.st_mode)) return false;
    for (const char* name : {"/dev/null", "/dev/full"}) {
        struct stat device {};
        if (::stat(name, &device) == 0 && S_ISCHR(device.st_mode) && device.st_rdev == st.st_rdev) return true;
    }
    return false;
}

// 0 when a file of that kind can be opened with that action, else the
// status of the refusal: a folder is EISDIR; any other file that is not a
// regular file is EINVAL, since a FIFO would block the open and a device
// would never end or take the records elsewhere, except that a written
// file may be the null or the full device.
int kindStatus(const struct stat& st, Action action) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (S_ISREG(st.st_mode)) return 0;
    if (action == Action::Write && isNullOrFullDevice(st)) return 0;
    return EINVAL;
}

}  // namespace

int outputKindStatus(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return 0;
    return kindStatus(st, Action::Write);
}

int open(int unit, const OpenSpec& spec) {
    if (unit == kKeyboardUnit || unit == kScreenUnit) return EINVAL;
    close(unit, CloseStatus::Keep);
    Unit u;
    u.action = spec.action;
    u.access = spec.access;
    u.recordLength = spec.recordLength;
    u.path = spec.path;
    if (spec.access == Access::Direct && spec.recordLength == 0) return EINVAL;

    if (spec.status == OpenStatus::Scratch) {
        u.file = std::tmpfile();
        if (u.file == nullptr) return errno ? errno : EIO;
        u.scratch = true;
        table().units[unit] = std::move(u);
        return 0;
    }
    if (spec.path.empty()) return ENOENT;
    struct stat st {};
    const bool exists = ::stat(spec.path.c_str(), &st) == 0;
    if (exists) {
        if (const int kind = kindStatus(st, spec.action); kind != 0) return kind;
    }
    if (spec.status == OpenStatus::Old && !exists) return ENOENT;
    if (spec.status == OpenStatus::New && exists) return EEXIST;

    const char* mode = nullptr;
    switch (spec.action) {
        case Action::Read:
            if (!exists) return ENOENT;
            mode = "rb";
            break;
        case Action::Write:
            // A sequential file is written from its start; a direct-access
            // file keeps its other records.
            mode = spec.access == Access::Direct && exists && spec.status != OpenStatus::Replace ? "r+b" : "wb";
            break;
        case Action::ReadWrite:
            mode = exists && spec.status != OpenStatus::Replace ? "r+b" : "w+b";
            break;
    }
    errno = 0;
    u.file = std::fopen(spec.path.c_str(), mode);
    if (u.file == nullptr) return errno ? errno : EIO;
    table().units[unit] = std::move(u);
    return 0;
}

bool isOpen(int unit) {
    auto& units = table().units;
    auto it = units.find(unit);
    if (it != units.end()) return it->second.standard || it->second.file != nullptr;
    return unit == kKeyboardUnit || unit == kScreenUnit;
}

std::string path(int unit) {
    Unit* u = findUnit(unit);
    return u ? u->path : std::string();
}

void close(int unit, CloseStatus status) {
    auto& units = table().units;
    auto it = units.find(unit);
    if (it == units.end()) return;
    Unit& u = it->second;
    if (u.standard) {
        if (u.action == Action::Read) return;
        std::FILE* f = streamOf(unit, u);
        int error = u.failedError;
        if (!finishOpenLine(u, f) && error == 0) error = lastError();
        errno = 0;
        if (std::fflush(f) != 0 && error == 0) error = lastError();
        if (error != 0) fail(unit, u, error);
        return;
    }
    // The unit is closed whatever happens; a failure is thrown afterwards.
    int error = u.failedError;
    if (!finishOpenLine(u, u.file) && error == 0) error = lastError();
    if (!cutAfterWrite(u) && error == 0) error = lastError();
    errno = 0;
    if (std::fclose(u.file) != 0 && error == 0 && u.action != Action::Read) error = lastError();
    const std::string path = u.path;
    // Only a regular file (or a link to one) is removed: a device stays.
    struct stat own {};
    if (status == CloseStatus::Delete && !u.scratch && ::lstat(path.c_str(), &own) == 0 &&
        (S_ISREG(own.st_mode) || S_ISLNK(own.st_mode)))
        std::remove(path.c_str());
    units.erase(it);
    // A file that is deleted loses nothing by a failed write.
    if (error != 0 && status == CloseStatus::Keep) throw WriteFailure(unit, path, error);
}

namespace {
std::vector<int> openUnitNumbers() {
    std::vector<int> numbers;
    for (auto& [n, u] : table().units) numbers.push_back(n);
    return numbers;
}
}  // namespace

void closeAll() {
    std::optional<WriteFailure> first;
    for (int n : openUnitNumbers()) {
        try {
            close(n, CloseStatus::Keep);
        } catch (const WriteFailure& failure) {
            if (!first) first = failure;
        }
    }
    if (first) throw *first;
}

void flushAll() {
    for (auto& [n, u] : table().units) {
        std::FILE* f = streamOf(n, u);
        if (f == nullptr || u.action == Action::Read) continue;
        requireWritable(n, u);
        errno = 0;
        if (std::fflush(f) != 0) fail(n, u, lastError());
    }
}

std::string closeAllAsTheyStand() noexcept {
    std::string first;
    try {
        for (int n : openUnitNumbers()) {
            const auto it = table().units.find(n);
            const bool reported = it != table().units.end() && it->second.reported;
            try {
                close(n, CloseStatus::Keep);
            } catch (const WriteFailure& failure) {
                if (!reported && first.empty()) first = failure.what();
            }
        }
    } catch (...) {
        if (first.empty()) first = "the files could not all be closed";
    }
    return first;
}

namespace {
// The unit to be written and its stream; a unit that is not open, or only
// for reading, throws.
std::FILE* outputStream(int unit, Unit*& u) {
    u = findUnit(unit);
    std::FILE* f = u != nullptr ? streamOf(unit, *u) : nullptr;
    if (f == nullptr || u->action == Action::Read) throw WriteFailure(unit, std::string(), EBADF);
    requireWritable(unit, *u);
    return f;
}

// Writes text on the unit's current line; endLine ends that line.
void writeOnLine(int unit, std::string_view text, bool endLine) {
    Unit* u = nullptr;
    std::FILE* f = outputStream(unit, u);
    switchTo(f, *u, LastOp::Write);
    if (!u->standard && !u->lineOpen) u->recordStarts.push_back(u->position);
    errno = 0;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) fail(unit, *u, lastError());
    u->position += static_cast<long>(text.size());
    u->lineOpen = true;
    if (endLine && !finishOpenLine(*u, f)) fail(unit, *u, lastError());
    errno = 0;
    if (u->standard && std::fflush(f) != 0) fail(unit, *u, lastError());
}
}  // namespace

void writeRecord(int unit, std::string_view record) { writeOnLine(unit, record, true); }

void writeText(int unit, std::string_view text) { writeOnLine(unit, text, false); }

void endOpenLine(int unit) {
    Unit* u = findUnit(unit);
    if (u == nullptr || !u->lineOpen) return;
    finishOpenLineOrFail(unit, *u, streamOf(unit, *u));
}

int tryWriteRecord(int unit, std::string_view record) noexcept {
    try {
        writeRecord(unit, record);
        Unit* u = nullptr;
        std::FILE* f = outputStream(unit, u);
        errno = 0;
        if (std::fflush(f) != 0) fail(unit, *u, lastError());
        return 0;
    } catch (const WriteFailure& failure) {
        // The caller deals with it; it is not reported yet.
        if (Unit* u = findUnit(unit)) u->reported = false;
        return failure.error();
    } catch (...) {
        return EIO;
    }
}

ReadResult readRecord(int unit, std::string& record) {
    record.clear();
    Unit* u = findUnit(unit);
    if (u == nullptr) return ReadResult::Error;
    std::FILE* f = streamOf(unit, *u);
    if (f == nullptr || u->action == Action::Write) return ReadResult::Error;
    switchTo(f, *u, LastOp::Read);
    const long start = u->position;
    // The record up to its line end, at most kMaxRecordLength characters; the
    // rest of a longer line is passed over, so that no line makes the memory
    // grow without bound.
    if (u->line.capacity < kMaxRecordLength + 1) {
        char* grown = static_cast<char*>(std::realloc(u->line.data, kMaxRecordLength + 1));
        if (grown == nullptr) return ReadResult::Error;
        u->line.data = grown;
        u->line.capacity = kMaxRecordLength + 1;
    }
    std::size_t length = 0;
    long consumed = 0;
    bool tooLong = false;
    flockfile(f);
    for (int c; (c = getc_unlocked(f)) != EOF;) {
        ++consumed;
        if (c == '\n') break;
        if (length < kMaxRecordLength) {
            u->line.data[length++] = static_cast<char>(c);
        } else {
            tooLong = true;
        }
    }
    const bool failed = std::ferror(f) != 0;
    funlockfile(f);
    if (consumed == 0) return failed ? ReadResult::Error : ReadResult::End;
    u->position += consumed;
    if (!tooLong && length > 0 && u->line.data[length - 1] == '\r') --length;
    record.assign(u->line.data, length);
    if (!u->standard) u->recordStarts.push_back(start);
    return tooLong || failed ? ReadResult::Error : ReadResult::Ok;
}

void endFile(int unit) {
    Unit* u = findUnit(unit);
    if (u == nullptr || u->standard || u->file == nullptr) return;
    if (u->action != Action::Read) requireWritable(unit, *u);
    finishOpenLineOrFail(unit, *u, u->file);
    errno = 0;
    if (u->action != Action::Read && std::fflush(u->file) != 0) fail(unit, *u, lastError());
    const long pos = std::ftell(u->file);
    if (pos >= 0 && ftruncate(fileno(u->file), pos) != 0) {
        // the file keeps its length; nothing else can be done here
    }
    u->lastOp = LastOp::None;
}

void rewind(int unit) {
    Unit* u = findUnit(unit);
    if (u == nullptr || u->standard || u->file == nullptr) return;
    finishOpenLineOrFail(unit, *u, u->file);
    cutAfterWriteOrFail(unit, *u);
    std::fseek(u->file, 0, SEEK_SET);
    u->position = 0;
    u->recordStarts.clear();
    u->lastOp = LastOp::None;
}

void backspace(int unit) {
    Unit* u = findUnit(unit);
    if (u == nullptr || u->standard || u->file == nullptr || u->recordStarts.empty()) return;
    finishOpenLineOrFail(unit, *u, u->file);
    cutAfterWriteOrFail(unit, *u);
    const long start = u->recordStarts.back();
    u->recordStarts.pop_back();
    std::fseek(u->file, start, SEEK_SET);
    u->position = start;
    u->lastOp = LastOp::None;
}

bool writeDirect(int unit, long long recordNumber, std::string_view record) {
    Unit* u = nullptr;
    std::FILE* f = outputStream(unit, u);
    if (u->access != Access::Direct || recordNumber < 1) return false;
    const std::size_t len = u->recordLength;
    std::string buf(record.substr(0, std::min(record.size(), len)));
    buf.resize(len, ' ');
    buf += "\r\n";
    switchTo(f, *u, LastOp::Write);
    errno = 0;
    if (std::fseek(f, static_cast<long>((recordNumber - 1) * static_cast<long long>(len + 2)), SEEK_SET) != 0)
        fail(unit, *u, lastError());
    errno = 0;
    if (std::fwrite(buf.data(), 1, buf.size(), f) != buf.size()) fail(unit, *u, lastError());
    return true;
}

ReadResult readDirect(int unit, long long recordNumber, std::string& record) {
    record.clear();
    Unit* u = findUnit(unit);
    if (u == nullptr || u->file == nullptr || u->access != Access::Direct || recordNumber < 1) return ReadResult::Error;
    const std::size_t len = u->recordLength;
    switchTo(u->file, *u, LastOp::Read);
    if (std::fseek(u->file, static_cast<long>((recordNumber - 1) * static_cast<long long>(len + 2)), SEEK_SET) != 0)
        return ReadResult::Error;
    record.resize(len);
    const std::size_t got = std::fread(record.data(), 1, len, u->file);
    if (got < len) {
        record.clear();
        return ReadResult::End;
    }
    return ReadResult::Ok;
}

bool fileExists(const std::string& name) {
    struct stat st {};
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (a.empty() || b.empty()) return false;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool removeFile(const std::string& name) { return std::remove(name.c_str()) == 0; }

void setStandardStreams(std::FILE* input, std::FILE* output) {
    table().stdinStream = input;
    table().stdoutStream = output;
    // New streams: a failure of the old ones no longer counts.
    for (const int n : {kKeyboardUnit, kScreenUnit}) {
        if (Unit* u = findUnit(n)) {
            u->failedError = 0;
            u->reported = false;
        }
    }
}

}  // namespace zelo::units
