// The program unit and the main routine.
#pragma once

#include <functional>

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

// Runs the program unit's body and ends it: after a normal end every file is
// flushed and closed; a ProgramStop gives its status; any other exception
// (a record that cannot be written, memory, anything) is the last resort: a
// fatal line " **** Fatal error: " with what happened, status 2. After a
// stop of either kind the XML result file keeps its written lines without
// end tags and every other file is flushed and kept as it stands; a file
// that cannot be closed then adds its own fatal line and gives status 2.
int runProgramUnit(const std::function<int()>& body);

// The program's entry: takes the command line, runs the main routine and
// the closing of the program unit through runProgramUnit; returns the exit
// status. Only here is ProgramStop caught.
int MAINPROG(int argc, char** argv);

}  // namespace zelo
