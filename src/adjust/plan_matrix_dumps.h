// The matrix files of the planimetric adjustment: the observation equations
// of the first pass ("A_MAT", unit 13), the normal matrix of the first pass
// ("ATA_MAT", unit 900) and the cofactor matrix of the final pass
// ("QXX_MAT", unit 901), the last two with a copy in the listing.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace zelo {

struct MatrixDumpSwitches {
    bool aMat = false;    // observation equations to A_MAT
    bool ataMat = false;  // normal matrix to ATA_MAT and the listing
};

enum class DumpKind { Normal, Cofactor };

// Units of the normal-matrix and cofactor-matrix files.
inline constexpr int kNormalMatrixUnit = 900;
inline constexpr int kCofactorMatrixUnit = 901;

// The records of one equation row for A_MAT: the u coefficients of its
// dense row, then l and sigma, five values a record ("((5E15.7))"),
// appended to records (each record ended by '\n'). coefRow is a work row
// of at least u+1 entries, all 0, and left so.
void appendAMatRow(std::string& records, int u, const int* idx, const float* coef, double l, float sigma,
                   std::vector<float>& coefRow);
// Writes the header "(2I10)" (u and the number of equation rows) and the
// records to the A_MAT unit.
void writeAMat(int u, int rows, const std::string& records);

// The unknown block of the packed matrix (position 1 at element 0) column by
// column, "(2X,I4,(T7,1P,10E10.2))", under its two heading lines of the
// listing texts (16 and 17 for the normal matrix, 18 and 19 for the
// cofactors) and the column numbers 1 to 10 "(2X,10I10)": to the listing
// and to its file, which is written from its start and closed (kept).
void writeNormalMatrixDump(std::span<const float> matrix, int u, DumpKind kind);

// The records of column k of such a dump: k and the column's values from
// the first unknown down to the diagonal, ten a record.
std::vector<std::string> matrixColumnRecords(int k, std::span<const float> column);

// The records of such a dump as they go to the file (heading, column
// numbers, one group of records per unknown).
std::vector<std::string> normalMatrixDumpRecords(std::span<const float> matrix, int u, std::string_view heading,
                                                 std::string_view underline);

}  // namespace zelo
