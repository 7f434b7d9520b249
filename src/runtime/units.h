// File units: the table from unit number to open file.
//
// Every file of a run is addressed by a fixed unit number. A unit is opened
// on a name with an open status (old, new, unknown, replace, scratch) and an
// action, read or written record by record, and closed with keep or delete.
// Every record written ends with CR LF; every record read has its line end
// (LF or CR LF) removed. Unit 5 is standard input and unit 6 standard output
// from the start.
//
// A record that cannot be written (a full disk, a unit that is not open for
// writing) throws WriteFailure: the run cannot go on with a cut-off file.
// Once a unit has failed, every later write or flush of it fails the same
// way, and closing it (kept) reports it again.
#pragma once

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelo::units {

// A write, flush or close of an output unit that failed. what() names the
// unit, its file and the system's reason.
class WriteFailure : public std::runtime_error {
public:
    WriteFailure(int unit, const std::string& path, int error);
    int unit() const noexcept { return unit_; }
    int error() const noexcept { return error_; }

private:
    int unit_;
    int error_;
};

enum class OpenStatus { Old, New, Unknown, Replace, Scratch };
enum class Action { Read, Write, ReadWrite };
enum class Access { Sequential, Direct };
enum class CloseStatus { Keep, Delete };

struct OpenSpec {
    std::string path;
    OpenStatus status = OpenStatus::Unknown;
    Action action = Action::ReadWrite;
    Access access = Access::Sequential;
    std::size_t recordLength = 0;  // direct access: characters per record
};

// Result of a record read.
enum class ReadResult { Ok, End, Error };

inline constexpr int kKeyboardUnit = 5;
inline constexpr int kScreenUnit = 6;
inline constexpr std::size_t kMaxRecordLength = 65536;

// Opens unit on spec.path. Returns 0 on success, else a non-zero status
// (the unit stays closed). A unit already open is closed (kept) first. A
// file that exists must be a regular file (a folder is EISDIR, a FIFO, a
// socket or a device EINVAL); a file opened for writing may also be the
// null or the full device.
int open(int unit, const OpenSpec& spec);
// The status with which open would refuse to write a file of that name for
// its kind (see open), 0 when the name is free or of a kind that is written.
int outputKindStatus(const std::string& path);
bool isOpen(int unit);
// The name the unit was opened on (empty for a closed unit).
std::string path(int unit);
// Closes the unit; a closed unit is left alone. Delete removes the file.
// Closing (kept) a unit whose writes failed, or whose last records cannot be
// flushed, throws WriteFailure after the unit is closed.
void close(int unit, CloseStatus status = CloseStatus::Keep);
// Closes every open unit as it stands (kept). When a unit fails to close,
// the others are still closed and the first failure is thrown afterwards.
void closeAll();
// Flushes every open output unit; the first unit that fails throws.
void flushAll();
// The end of a fatal stop: flushes and closes every open unit as it stands
// (kept), never throws, and gives the message of the first failure that was
// not reported before (empty when there is none).
std::string closeAllAsTheyStand() noexcept;

// Sequential output: one record with CR LF, or text without a line end.
// A unit that is not open, or a write that fails, throws WriteFailure.
void writeRecord(int unit, std::string_view record);
void writeText(int unit, std::string_view text);
// Ends the current line that writeText left open (writes CR LF), if any.
void endOpenLine(int unit);
// For callers that handle a failed write themselves: writes one record and
// flushes it; gives 0, or the system's error number when the record could
// not be written (the unit then counts as failed). Never throws.
int tryWriteRecord(int unit, std::string_view record) noexcept;

// Sequential input: one record without its line end. A final record
// without a line end is still a record; an empty file gives End at once.
// A line longer than kMaxRecordLength gives its first kMaxRecordLength
// characters and Error; the rest of the line is passed over.
ReadResult readRecord(int unit, std::string& record);

// End-of-file mark: cuts the file at the current position.
void endFile(int unit);
void rewind(int unit);
// Moves back one record, so that the next read reads it again.
void backspace(int unit);

// Direct access: fixed-length records numbered from 1. False for a record
// number below 1 or a unit opened for sequential access; a unit that is not
// open, or a write that fails, throws WriteFailure.
bool writeDirect(int unit, long long recordNumber, std::string_view record);
ReadResult readDirect(int unit, long long recordNumber, std::string& record);

// File-system inquiries.
bool fileExists(const std::string& name);
// True when a and b name the same existing file (same device and inode).
bool sameFile(const std::string& a, const std::string& b);
bool removeFile(const std::string& name);

// Redirects the standard units for tests (nullptr restores the process's
// own standard input and output).
void setStandardStreams(std::FILE* input, std::FILE* output);

}  // namespace zelo::units
