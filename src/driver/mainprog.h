// The program unit and the main routine.
#pragma once

namespace zelo {

// The program's entry: runs the main routine and the closing of the
// program unit; returns the exit status. Only here is ProgramStop caught.
int MAINPROG(int argc, char** argv);

}  // namespace zelo
