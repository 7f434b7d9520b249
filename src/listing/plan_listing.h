// The planimetric observation listing, to the listing and to the XML result file (planimetricAbriss).
#pragma once

namespace zelo {

struct JobTables;

void WRABRPL(JobTables& tables);

}  // namespace zelo
