// The end of every run the main routine itself ends: the file summary in
// the graphics file, the end-of-file marks, each output kept or deleted by
// the run's switches; and the closing of the program unit.
#pragma once

namespace zelo {

// Appends the file summary to the graphics file and closes the run's files:
// A_MAT is kept when the matrix-dump switches of all jobs add up to 1 or
// more, the result file when the result-file switches do, the graphics file
// when the last job's graphics switch is 1 or more; each is deleted
// otherwise. Applies only to the files that are open.
void endOfRun();

// The closing lines of the program unit on the screen (with the names of
// the listing, result and graphics files) or at the end of the log, which
// is then closed; then the XML result file is closed.
void closeProgramUnit();

}  // namespace zelo
