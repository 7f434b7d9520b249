// The final results of a job
#pragma once

namespace zelo {

struct JobTables;

void WRRESUL(JobTables& tables);

}  // namespace zelo
