// The program unit and the main routine.
#pragma once

#include "common/run_state.h"
#include "runtime/text.h"

namespace zelo {

// What the main routine keeps of the command line for the whole run.
struct CommandLineState {
    Text<512> commandLine;
    // Positions in commandLine (1-based, 0 when absent); for -l, -F and -f
    // the position of the hyphen.
    int logPos = 0, bigFPos = 0, smallFPos = 0, homePos = 0;
    int bigAPos = 0, smallAPos = 0, smallHPos = 0, bigHPos = 0;
    int batchMark = 0;
    int interactiveMark = 0;
    void reset() { *this = CommandLineState{}; }
};
CommandLineState& commandLineState();

// The main routine: the whole run. Command-line errors and -h end the
// program by ProgramStop; every other end passes the end-of-run step and
// returns the exit status: 0 when the job loop ran to its end, 2 when the
// run ended early.
int RUNMAIN();

// The program's entry: takes the command line, runs the main routine and
// the closing of the program unit; returns the exit status. Only here is
// ProgramStop caught.
int MAINPROG(int argc, char** argv);

}  // namespace zelo
