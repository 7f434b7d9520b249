// The option store: named option values in a plain text file, one variable
// per record (columns 1-20 the name, 21-256 the value). The store keeps
// nothing in memory: every operation opens the local option file named in
// OptionSystemState, reads or rewrites it whole and closes it again.
//
// A blank value means that a variable is not set. Names are compared
// ignoring trailing blanks; the readers and MODOPT compare the stored name
// in upper case, so callers give names in upper case. A file that cannot be
// opened is a fatal error (exit status 2).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace zelo {

inline constexpr int kOptionNameLength = 20;
inline constexpr int kOptionValueLength = 236;
inline constexpr int kOptionRecordLength = 256;
inline constexpr int kOptionRecords = 256;

// value = the variable's value, cut or padded to the length of value;
// blank when there is none. When a name stands twice, the last record wins.
void GETOPT(std::string_view name, std::span<char> value);
template <std::size_t N>
void GETOPT(std::string_view name, Text<N>& value) { GETOPT(name, std::span<char>(value.data(), N)); }

// Sets the variable in every record of that name, or adds a record when
// there is none and the value is not blank; rewrites the file with every
// record 256 characters long and the names in upper case.
void MODOPT(std::string_view name, std::string_view value);

// values[k] receives the value of names[k], for k < n (blank when none).
void RDDATA(std::span<const Text<20>> names, std::span<Text<256>> values, int n);

// Stores values[k] under names[k] for k < n: an existing record gets the
// value (a blank value blanks it), a missing variable with a non-blank
// value is added. On return every value of the list is blank.
void WRDATA(std::span<const Text<20>> names, std::span<Text<256>> values, int n);

// Copies the option file source to target when target does not exist.
void CPYOPT(std::string_view source, std::string_view target);

// Sets (value blank or "HIDE") or clears (any other value) the hide
// marker "$" + name of a variable.
void SETHIDE(std::string_view name, std::string_view value);

// Copies the local option file to newName (when that does not exist) and
// makes newName the local option file.
void SAVEOPTAS(std::string_view newName);

}  // namespace zelo
