// The planimetric least-squares adjustment of a job.
#pragma once

namespace zelo {

struct JobTables;
struct NormalMatrixStore;

// Adjusts the positions of the job's points: fills the result tables and
// writes its listing and XML sections and, when asked, the matrix file.
void ADJPLAN(JobTables& tables, NormalMatrixStore& matrix, int startIndex);

}  // namespace zelo
