// The effect lists of undetected errors, planimetric and altimetric: for
// every observation its effect on the unknowns, to the listing and to the
// graphics file, whose part they end with the line of 56 blanks and "ENDE".
#pragma once

#include <functional>
#include <span>

#include "adjust/adjustment_tables.h"
#include "input/reader_tables.h"

namespace zelo {

struct NormalMatrixStore;

// The line that ends a part's graphics records: 56 blanks and "ENDE".
void writeGraphicsEnd(int unit);

// The equation rows of the planimetric part and the cofactors they are
// taken with.
struct PlanEffectInputs {
    std::span<const float> matrix;  // packed Q, position 1 at element 0
    std::span<const int> eqIndex;
    std::span<const float> eqCoefCopy;
    std::span<const float> detectFactor;  // by equation row; negative: uncontrolled
    std::span<const int> rowFlag;         // by equation row; odd: skipped
    int rows = 0;                         // n: equation rows
    int points = 0;                       // np: points with coordinate unknowns
};

// The largest effects of the rows' undetected errors on each point: for
// every row i not skipped, Delta = Q (|f_i| a_i)' over the coordinate
// unknowns; pass 1 keeps per point the largest displacement (na, its
// bearing azimuthN, nrA), pass 2 (when passes is 2) the largest component
// across that bearing (nb, nrB); the earliest row wins a tie. Rows are
// numbered negative when uncontrolled. progress(pass, row) is called
// before each row. Clears na, nb, azimuthN, nrA, nrB of every place first.
void planEffects(const PlanEffectInputs& in, int passes, NewPointResults& out,
                 const std::function<void(int, int)>& progress = {});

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
