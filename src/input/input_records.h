// Reading the records of the user's own files (the run, coordinate and
// measurement files): a record of a single Ctrl-Z at the end of the file is
// the end of the file, and every control byte becomes a blank.
#pragma once

#include <string>

#include "runtime/units.h"

namespace zelo {

// A unit whose read fails twice in a row counts as ended at the second
// failure.
units::ReadResult readUserRecord(int unit, std::string& record);

}  // namespace zelo
