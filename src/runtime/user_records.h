// Records of the user's own files (run, coordinate and measurement files)
// and outside texts (file names, the user name): control bytes never pass
// into the program's tables or its XML result file.
#pragma once

#include <string>
#include <string_view>

namespace zelo {

// Turns every control byte (codes 0-31 and 127) of the record into a blank.
void blankControlBytes(std::string& record);
std::string blankControlBytes(std::string_view text);

// True for the record that a DOS editor leaves behind the last line: a
// single Ctrl-Z (code 26), with nothing else but blanks.
bool isFinalCtrlZ(std::string_view record);

// A user's record as the readers take it: a trailing Ctrl-Z dropped, then
// the control bytes blanked.
void cleanUserRecord(std::string& record);

}  // namespace zelo
