/*
 * Turns the equation rows and the packed matrix into fixed-format text records and sends them to
 * their units. The A_MAT text is collected in a string by one appendAMatRow call per equation row;
 * writeAMat then puts the header first and cuts the text back into records. A normal-matrix or
 * cofactor dump is built whole in memory and then written to the listing and, where its file could
 * be opened, to that file too. A file that cannot be written is reported and the job continues.
 */
#include "adjust/plan_matrix_dumps.h"

#include <cerrno>
#include <cstdint>

#include "adjust/adjustment_tables.h"
#include "adjust/normal_matrix.h"
#include "common/console.h"
#include "common/file_guard.h"
#include "common/listing_texts.h"
#include "common/words.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

using fmt::Format;
using fmt::Value;
using fmt::formatCache;
using fmt::writeRecord;
using fmt::writeRecords;

namespace {

std::string_view trimmedLine(int number) {
    const std::string_view text = listingTexts().line(number).view();
    return text.substr(0, static_cast<std::size_t>(TRIMLEN1(text)));
}

}  // namespace

void appendAMatRow(std::string& records, int u, const int* idx, const float* coef, double l, float sigma,
                   std::vector<float>& coefRow) {
    // Index 0 marks an empty slot. Slots naming one unknown add up: 0.5 and -0.2 on unknown 7
    // leave 0.3 in column 7.
    for (int s = 0; s < PlanSlotsPerRow; ++s)
        if (idx[s] > 0) coefRow[static_cast<std::size_t>(idx[s])] += coef[s];
    std::vector<Value> values;
    values.reserve(static_cast<std::size_t>(u) + 2);
    for (int k = 1; k <= u; ++k) values.emplace_back(coefRow[static_cast<std::size_t>(k)]);
    values.emplace_back(l);
    values.emplace_back(sigma);
    // The format is reused every five values, so u = 9 gives 11 values in records of 5, 5 and 1.
    for (const std::string& r : writeRecords(formatCache("((5E15.7))"), values)) {
        records += r;
        records += '\n';
    }
    // Zeroing the touched entries restores the all-zero work row without a pass over u; a leftover
    // would enter the next equation row.
    for (int s = 0; s < PlanSlotsPerRow; ++s)
        if (idx[s] > 0) coefRow[static_cast<std::size_t>(idx[s])] = 0.0f;
}

void writeAMat(int u, int rows, const std::string& records) {
    const int unit = unitNumbers().matrix;
    // A matrix file that could not be opened with the file set is message
    // 1051 for each job that asks for it; the job goes on without it.
    if (!units::isOpen(unit)) {
        // A status of 0 holds no reason for the unit being closed, so EBADF is reported instead.
        const int status = fileGuard().matrixOpenStatus;
        reportWorkFileNotWritten(std::string(kMatrixFileName), status != 0 ? status : EBADF);
        return;
    }
    units::writeRecord(unit, writeRecord("(2I10)", {u, rows}));
    // The text must end in '\n': otherwise find gives npos, end + 1 wraps to 0 and the loop starts
    // over.
    std::size_t start = 0;
    while (start < records.size()) {
        const std::size_t end = records.find('\n', start);
        units::writeRecord(unit, std::string_view(records).substr(start, end - start));
        start = end + 1;
    }
}

std::vector<std::string> matrixColumnRecords(int k, std::span<const float> column) {
    std::vector<Value> values;
    values.reserve(column.size() + 1);
    values.emplace_back(k);
    for (const float v : column) values.emplace_back(v);
    // After the first record the format returns to the T7 group, so continuation records start at
    // column 7 without k: column 23 takes records of 10, 10 and 3 values.
    return writeRecords(formatCache("(2X,I4,(T7,1P,10E10.2))"), values);
}

std::vector<std::string> normalMatrixDumpRecords(std::span<const float> matrix, int u, std::string_view heading,
                                                 std::string_view underline) {
    std::vector<std::string> out;
    out.emplace_back(heading);
    out.emplace_back(underline);
    out.push_back(writeRecord("(2X,10I10)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    std::vector<float> column;
    for (int k = 1; k <= u; ++k) {
        column.clear();
        // The packed matrix holds the elements j <= k, so column k stops at its diagonal.
        for (int j = 1; j <= k; ++j) column.push_back(packedValue(matrix, unknownPosition(j, k)));
        for (std::string& r : matrixColumnRecords(k, column)) out.push_back(std::move(r));
    }
    return out;
}

void writeNormalMatrixDump(std::span<const float> matrix, int u, DumpKind kind) {
    const bool normal = kind == DumpKind::Normal;
    const int unit = normal ? kNormalMatrixUnit : kCofactorMatrixUnit;
    const std::vector<std::string> records =
        normalMatrixDumpRecords(matrix, u, trimmedLine(normal ? 16 : 18), trimmedLine(normal ? 17 : 19));
    const int listing = unitNumbers().listing;
    // The file is a by-product of the listing copy: a dump file that is an
    // input of the run, or that cannot be opened, is message 1051 and only
    // the listing gets the table.
    const std::string name = normal ? "ATA_MAT" : "QXX_MAT";
    bool toFile = false;
    // This check must come before the open, because Replace discards what a file of that name
    // holds.
    if (!refuseWorkFile(name)) {
        const int status = units::open(unit, {name, units::OpenStatus::Replace, units::Action::Write});
        toFile = status == 0;
        if (!toFile) reportWorkFileNotWritten(name, status);
    }
    // The heading to the listing and the file, then each column to both.
    for (std::size_t r = 0; r < 3; ++r) units::writeRecord(listing, records[r]);
    if (toFile)
        for (std::size_t r = 0; r < 3; ++r) units::writeRecord(unit, records[r]);
    // The 3 must match the heading records that normalMatrixDumpRecords puts before the first
    // column.
    for (std::size_t r = 3; r < records.size(); ++r) {
        units::writeRecord(listing, records[r]);
        if (toFile) units::writeRecord(unit, records[r]);
    }
    if (toFile) units::close(unit, units::CloseStatus::Keep);
}

}  // namespace zelo
