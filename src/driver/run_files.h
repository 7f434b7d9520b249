// The run's file set: the run file, the coordinate and measurement files of
// its IF line (test-opened), the listing, result and graphics files of its
// OF line (or asked for on the console), the XML result file beside the
// listing and the matrix file A_MAT.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace zelo {

struct RunFileNames;
struct UnitNumbers;

// How the opening of the file set ended.
enum class FileSetResult {
    Opened,      // every file of the set is open
    InputMissing,  // the coordinate or measurement file cannot be opened
    EndOfInput,  // the console gave no answer to a prompt
    Clash,       // a file the run writes without a prompt (A_MAT) is one of its inputs
};

// Opens the run's file set on the units of UnitNumbers with the names of
// RunFileNames, as the run file's IF and OF lines give them.
FileSetResult OPENFILES(const UnitNumbers& units, RunFileNames& names);

// The coordinate and measurement files that the IF lines of the run file
// name (an IF line may head every job), read on unit; empty when the file
// cannot be opened.
std::vector<std::string> inputsOfRunFile(const std::string& runFile, int unit);

// The line shown for a file that cannot be opened: " IOSTAT=", the status
// in six columns, the first 36 characters of text 130 and the name, cut to
// `length` characters.
std::string openErrorLine(int status, std::string_view name, std::size_t length);

// The default names that follow from a run-file name found through
// FILENAME or the console: the base name and the coordinate, measurement,
// listing, result and graphics names with their extensions.
void setDefaultNames(RunFileNames& names);

}  // namespace zelo
