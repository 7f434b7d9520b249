#include "driver/job_loop.h"

#include "runtime/program_stop.h"

namespace zelo {

// The jobs are not read yet: the opened file set goes straight to the end
// of the run.
int runJobs() { return kExitNormal; }

}  // namespace zelo
