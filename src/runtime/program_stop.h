// A fatal stop of the program: where the program must end at once, the code
// throws ProgramStop with the exit status; only main() catches it. main then
// flushes and closes every open file as it stands (kept).
#pragma once

namespace zelo {

struct ProgramStop {
    int status;
};

// Exit statuses of the program.
inline constexpr int kExitNormal = 0;     // the job loop ran to its end
inline constexpr int kExitCommandLine = 1;  // -h/-H and every command-line error
inline constexpr int kExitFatal = 2;       // fatal errors and early ends of the run

}  // namespace zelo
