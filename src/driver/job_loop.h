// The loop over the jobs of the run file.
#pragma once

namespace zelo {

struct JobTables;
// The tables of the run's jobs, owned by the main routine.
JobTables& jobTables();

// Runs the jobs of the run file; returns the exit status of the run: 0 when
// the loop ran to its end, 2 when a job ended the run early.
int runJobs();

}  // namespace zelo
