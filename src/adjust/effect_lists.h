// The effect lists of undetected errors, planimetric and altimetric: for
// every observation its effect on the unknowns, to the listing and to the
// graphics file, whose part they end with the line of 56 blanks and "ENDE".
#pragma once

namespace zelo {

struct JobTables;
struct NormalMatrixStore;

// The line that ends a part's graphics records: 56 blanks and "ENDE".
void writeGraphicsEnd(int unit);

void WREFFPLAN(JobTables& tables, NormalMatrixStore& matrix, int startIndex);
void WREFFALTI(JobTables& tables, NormalMatrixStore& matrix, int startIndex);

}  // namespace zelo
