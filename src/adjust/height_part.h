// The altimetric part of a job: the preparation of the height
// observations, the census "UNBH.txt", the height adjustment and the
// altimetric observation listing.
#pragma once

namespace zelo {

struct JobTables;
struct NormalMatrixStore;

void RUNALTI(JobTables& tables, NormalMatrixStore& matrix, int startIndex);

}  // namespace zelo
