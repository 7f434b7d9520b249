// The effect lists of undetected errors, planimetric and altimetric: for
// every observation its effect on the unknowns, to the listing and to the
// graphics file, whose part they end with the line of 56 blanks and "ENDE".
#pragma once

#include "adjust/adjustment_tables.h"
#include "input/reader_tables.h"

namespace zelo {

struct NormalMatrixStore;

// The line that ends a part's graphics records: 56 blanks and "ENDE".
void writeGraphicsEnd(int unit);

// WREFFPLAN (write the planimetric effect list): reads the observation
// rows and their effect columns, the observation equations, the lists, the
// point keys and the cofactors of the normal-matrix store from startIndex;
// leaves the largest effects per new point in NewPointResults.
void WREFFPLAN(const ReaderTables& job, const AdjustmentTables& adjustment, NormalMatrixStore& matrix,
               int startIndex);
// WREFFALTI (write the altimetric effect list): the twin of WREFFPLAN for
// the height unknowns; leaves the largest effects in UnknownTable.
void WREFFALTI(const ReaderTables& job, const AdjustmentTables& adjustment, NormalMatrixStore& matrix,
               int startIndex);

}  // namespace zelo
