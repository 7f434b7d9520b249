// The interactive run preparation: reached only from a start without a run
// file, which the command-line checks never let through.
#pragma once

#include <span>
#include <string_view>

#include "runtime/text.h"

namespace zelo {

// The work space the main routine lends to the run preparation.
struct SessionWorkSpace {
    std::span<Text<44>> table44;
    std::span<Text<14>> table14a;
    std::span<Text<14>> table14b;
    std::span<Text<28>> table28a;
    std::span<Text<28>> table28b;
};

// Starts the option system, whose default files lie in defOptDir, and lets
// the user prepare a control file; either ends the program itself or
// returns with runFile set to the control file.
void RUNSESSION(std::string_view version, std::string_view defOptDir, Text<512>& runFile,
                const SessionWorkSpace& work);

}  // namespace zelo
