/*
 * Holds the one state block that the option routines share, built on first use, and ends the run
 * on fatal errors by printing lines, then throwing ProgramStop.
 */
#include "options/option_system.h"

#include "common/console.h"
#include "runtime/format.h"
#include "runtime/program_stop.h"
#include "runtime/units.h"

namespace zelo {

OptionSystemState& optionSystemState() {
    static OptionSystemState block;
    return block;
}

void stopOptionSystem(std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) PUTLINE(line, static_cast<int>(line.size()));
    throw ProgramStop{kExitFatal};
}

std::string statusField(int status) { return fmt::writeRecord("(I5)", {status}); }

}  // namespace zelo
