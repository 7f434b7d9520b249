// File units: the table from unit number to open file.
//
// Every file of a run is addressed by a fixed unit number. A unit is opened
// on a name with an open status (old, new, unknown, replace, scratch) and an
// action, read or written record by record, and closed with keep or delete.
// Every record written ends with CR LF; every record read has its line end
// (LF or CR LF) removed. Unit 5 is standard input and unit 6 standard output
// from the start.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace zelo::units {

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
// file opened for reading must be a regular file (EINVAL otherwise).
int open(int unit, const OpenSpec& spec);
bool isOpen(int unit);
// The name the unit was opened on (empty for a closed unit).
std::string path(int unit);
// Closes the unit; a closed unit is left alone. Delete removes the file.
void close(int unit, CloseStatus status = CloseStatus::Keep);
// Closes every open unit as it stands (kept); used by a fatal stop.
void closeAll();
// Flushes every open output unit.
void flushAll();

// Sequential output: one record with CR LF, or text without a line end.
void writeRecord(int unit, std::string_view record);
void writeText(int unit, std::string_view text);
// Ends the current line that writeText left open (writes CR LF), if any.
void endOpenLine(int unit);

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

// Direct access: fixed-length records numbered from 1.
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
