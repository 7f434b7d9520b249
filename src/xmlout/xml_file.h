// The XML result file of the run: created once while the run's file set is
// opened, written by the element writers over all jobs, closed by the
// program unit at the end.
#pragma once

#include <string_view>

namespace zelo {

// Creates the file under name (the listing's name followed by "x"), writes
// the declaration and the root start tag `<zelo prnxVersion="2023.1.0"` and
// sets the file flag. A file that cannot be created stops the run.
void XMLOPEN(std::string_view name);
// When the file is open: ends every open element, innermost first, then the
// root, writes out the last line, closes the file and clears the file flag.
// Does nothing when the file is not open.
void XMLCLOSE();
// True from a successful XMLOPEN until XMLCLOSE.
bool XMLISOPN();
// The module's empty routine.
void XMLMOD();

}  // namespace zelo
