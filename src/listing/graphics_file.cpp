#include "listing/graphics_file.h"

#include "driver/job_tables.h"

namespace zelo {

//  points, observations, shifts, ellipses, reliability.:The planimetric graphics records are not built yet; the file keeps its header lines.
void WRIPL(JobTables& /*tables*/) {}

}  // namespace zelo
