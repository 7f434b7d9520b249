// The planimetric records of the network-graphics file
#pragma once

namespace zelo {

struct JobTables;

void WRIPL(JobTables& tables);

}  // namespace zelo
