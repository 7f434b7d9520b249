/*
 * Builds the records with which a point goes into the result file: the 80-column card image, the
 * geographic record and the plane record. The two coordinate records have two sources: a row that
 * still has its record in the job's coordinate file gets that record patched, any other row gets
 * one built from the stored values in the same columns. readCoordinateFileAgain() loads the old
 * records and CoordinateFileRecords::of() finds the one for a row, whose pointer the record
 * functions take as own. The columns passed to lines::put count from 1.
 */
#include "listing/result_file.h"

#include <cmath>
#include <string_view>

#include "geodesy/angles.h"
#include "input/input_records.h"
#include "listing/listing_lines.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

namespace {

// The integer part of value right-justified in width columns, converted
// in 64 bits; asterisks when it does not fit (or is no number).
std::string integerField(double value, int width) {
    const double t = std::trunc(value);
    // The test is negated so that a NaN, for which every comparison is false, ends in asterisks
    // too. The bound lies just below 2^63, about 9.22e18, so the cast to long long stays defined.
    if (!(std::abs(t) < 9.0e18)) return std::string(static_cast<std::size_t>(width), '*');
    const std::string f = "(I" + std::to_string(width) + ")";
    return fmt::writeRecord(f, {static_cast<long long>(t)});
}

double metres(double tenthsOfMillimetre) { return tenthsOfMillimetre * 1e-4; }

char flagChar(ToleranceFlag flag) {
    switch (flag) {
        case ToleranceFlag::Kept: return '1';
        case ToleranceFlag::Exceeded: return '0';
        case ToleranceFlag::NotClassified: break;
    }
    return ' ';
}

// The flag columns of one part (planimetric: 123 and 125; altimetric: 124
// and 126) by the rules of the result file.
void patchFlags(std::string& rec, int position, int listLength, int unknownCount, int classCode,
                bool categoryBounded, const ToleranceTables::Table& reliability,
                const ToleranceTables::Table& accuracy, const std::vector<ToleranceFlag>& relFlags,
                const std::vector<ToleranceFlag>& accFlags, std::size_t relColumn, std::size_t accColumn) {
    // There are three outcomes. A listed point in a complete list with a class gets its flags, a
    // listed point without these gets blanks, and an unlisted point gets blanks only while the
    // list is shorter than the number of unknowns. In the remaining case the columns keep what the
    // record already held.
    if (position > 0 && listLength > 0) {
        if (listLength == unknownCount && classCode > 0) {
            // The tens of the class are its category, so class 61 has category 6 and leaves here
            // with both columns untouched. Only the planimetric call sets categoryBounded.
            if (categoryBounded && classCode / 10 >= 6) return;
            // A class without a tolerance in the table leaves the column as it was instead of
            // blanking it.
            if (ToleranceTables::of(reliability, classCode) > ToleranceTables::kNone)
                rec[relColumn - 1] = flagChar(ToleranceFlags::at(relFlags, position));
            if (ToleranceTables::of(accuracy, classCode) > ToleranceTables::kNone)
                rec[accColumn - 1] = flagChar(ToleranceFlags::at(accFlags, position));
        } else {
            rec[relColumn - 1] = ' ';
            rec[accColumn - 1] = ' ';
        }
    } else if (listLength < unknownCount) {
        rec[relColumn - 1] = ' ';
        rec[accColumn - 1] = ' ';
    }
}

std::string padded(std::string_view record) {
    std::string r(record.substr(0, std::min(record.size(), kCoordinateRecordLength)));
    r.resize(kCoordinateRecordLength, ' ');
    return r;
}

// Degrees, minutes and seconds of an angle in the "(I5,I3,F10.6)" layout,
// the sign kept in the degrees.
std::string angleFields(double radians) {
    const SexagesimalAngle a = toSexagesimal(radians);
    return signedDegreesField(a, 5) + fmt::writeRecord("(I3,F10.6)", {a.minutes, a.seconds});
}

}  // namespace

std::string resultCardImage(int cardNumber, const PointTable& points, int row) {
    const auto r = static_cast<std::size_t>(row);
    const Text<14>& key = points.key(row);
    Text<8> name(key.sub(1, 8));
    // Key columns 11 and 12 take the last two places of the name when either is set. Both are
    // copied, so with only column 11 filled the eighth character of the name becomes blank.
    if (key.col(11) != ' ' || key.col(12) != ' ') {
        name.col(7) = key.col(11);
        name.col(8) = key.col(12);
    }
    const std::string height = integerField(points.H[r] + points.OriginHeight, 11);
    // Scaled to four decimals and rounded by adding a half: 45.1234 becomes 451234. The test below
    // uses this rounded number, so a tiny undulation counts as none.
    const double undulation = std::trunc(static_cast<double>(points.undulation[r]) * 10000.0 + 0.5);
    // integerField() truncates, so the added half does the rounding: 2.34 gives 23.9 and prints as
    // 23.
    const std::string eta = integerField(static_cast<double>(points.eta[r]) * 10.0 + 0.5, 5);
    const std::string xi = integerField(static_cast<double>(points.xi[r]) * 10.0 + 0.5, 5);
    const Text<8>& code = points.pointCode[r];
    if (undulation != 0.0) {
        return fmt::writeRecord("(I2,A8,2F12.0,A11,A6,A6,13X,2A5)",
                                {cardNumber, name, points.y[r], points.x[r], height, integerField(undulation, 6),
                                 code.sub(1, 6), eta, xi});
    }
    // Without an undulation its field shrinks from six to four columns and the point code gets all
    // eight characters instead of six. Both layouts add up to 80 columns.
    return fmt::writeRecord("(I2,A8,2F12.0,A11,I4,A8,13X,2A5)",
                            {cardNumber, name, points.y[r], points.x[r], height, 0, code, eta, xi});
}

std::string resultGeographicRecord(const PointTable& points, int row, const std::string* own,
                                   const ResultPointState& state) {
    const auto r = static_cast<std::size_t>(row);
    const double height = metres(points.H[r] + points.OriginHeight);
    std::string rec;
    if (own != nullptr) {
        rec = padded(*own);
        // Each angle takes 5 + 3 + 10 = 18 columns, so the pair fills 33 to 68 and the four blanks
        // clear 69 to 72, up to the height at 73.
        if (state.newPointPosition > 0 && state.listALength > 0)
            lines::put(rec, 33, angleFields(points.y[r]) + angleFields(points.x[r]) + "    ");
        if (state.heightPosition > 0 && state.listBLength > 0)
            lines::put(rec, 73, fmt::writeRecord("(F10.4,A4)", {height, "    "}));
        return rec;
    }
    // A row without a record of its own: the reader's geographic columns
    // from the stored values.
    rec = lines::blank(kCoordinateRecordLength);
    lines::put(rec, 1, points.key(row).view());
    lines::put(rec, 33, angleFields(points.y[r]) + angleFields(points.x[r]));
    lines::put(rec, 73, fmt::writeRecord("(F10.4)", {height}));
    lines::put(rec, 89, fmt::writeRecord("(F8.4)", {points.undulation[r]}));
    lines::put(rec, 103, fmt::writeRecord("(2F6.2)", {points.eta[r], points.xi[r]}));
    lines::put(rec, 141, points.text[r].view());
    return rec;
}

std::string resultPlaneRecord(const PointTable& points, int row, const std::string* own,
                              const ResultPointState& state, const ToleranceFlags& flags) {
    const auto r = static_cast<std::size_t>(row);
    const double y = metres(points.y[r]), x = metres(points.x[r]);
    const double height = metres(points.H[r] + points.OriginHeight);
    if (own == nullptr) {
        // Undulation and deflections end in columns 84, 96 and 102, as they do in the format for
        // program version 1 below, though the field widths differ.
        std::string rec = fmt::writeRecord("(A14,18X,2F12.4,A4,F10.4,A4,F10.4,F12.1,F6.1)",
                                           {points.key(row), y, x, "    ", height, "    ", points.undulation[r],
                                            points.eta[r], points.xi[r]});
        const int classCode = points.pointClass[r];
        // The default class is left out because the reader gives it to a point without class
        // digits anyway. The units digit comes first: class 21 is written as "12".
        if (classCode > 0 && classCode != state.defaultClass)
            lines::put(rec, 23, fmt::writeRecord("(2I1)", {classCode % 10, classCode / 10}));
        if (!points.text[r].blank()) {
            // Filling up to 140 columns puts the point text at column 141, where the patched
            // records have it.
            rec.resize(140, ' ');
            rec += points.text[r].trimmed();
        }
        return rec;
    }
    std::string rec;
    if (state.progVersion == 1) {
        // This record already holds the stored coordinates and height, which is why the two
        // coordinate patches below skip program version 1.
        rec = padded(fmt::writeRecord("(A14,18X,2F12.4,A4,F10.4,A4,2X,F8.4,6X,2F6.1)",
                                      {points.key(row), y, x, "    ", height, "    ", points.undulation[r],
                                       points.eta[r], points.xi[r]}));
    } else {
        rec = padded(*own);
    }
    const int classCode = points.pointClass[r];
    // Here the default class is written as well, so digits left in the old record cannot outlive a
    // change of class.
    if (classCode > 0) lines::put(rec, 23, fmt::writeRecord("(2I1)", {classCode % 10, classCode / 10}));
    const ToleranceTables& t = toleranceTables();
    if (state.newPointPosition > 0 && state.listALength > 0 && state.progVersion != 1)
        lines::put(rec, 33, fmt::writeRecord("(2F12.4,A4)", {y, x, "    "}));
    patchFlags(rec, state.newPointPosition, state.listALength, state.newPointCount, classCode, true,
               t.planReliability, t.planAccuracy, flags.planReliability, flags.planAccuracy, 123, 125);
    if (state.heightPosition > 0 && state.listBLength > 0 && state.progVersion != 1)
        lines::put(rec, 61, fmt::writeRecord("(F10.4,A4)", {height, "    "}));
    patchFlags(rec, state.heightPosition, state.listBLength, state.heightUnknownCount, classCode, false,
               t.altiReliability, t.altiAccuracy, flags.altiReliability, flags.altiAccuracy, 124, 126);
    lines::put(rec, 141, points.text[r].view());
    return std::string(lines::trimmed(rec));
}

const std::string* CoordinateFileRecords::of(const PointTable& points, int row) const {
    const int n = points.fileRecord[static_cast<std::size_t>(row)];
    if (n < 1 || static_cast<std::size_t>(n) > records.size()) return nullptr;
    const std::string& rec = records[static_cast<std::size_t>(n) - 1];
    // The record number alone is not enough: the first 14 columns must still hold the row's key,
    // or the row is treated as having no record.
    if (!textEquals(std::string_view(rec).substr(0, 14), points.key(row).view())) return nullptr;
    return &rec;
}

CoordinateFileRecords readCoordinateFileAgain(int unit, const std::string& path) {
    CoordinateFileRecords file;
    units::OpenSpec spec;
    spec.path = path;
    spec.status = units::OpenStatus::Old;
    spec.action = units::Action::Read;
    if (path.empty() || units::open(unit, spec) != 0) return file;
    file.opened = true;
    std::string record;
    // The first record is the header. It is read and dropped, so records[0] is the record right
    // behind it, and a file without any record gives opened with an empty list.
    if (readUserRecord(unit, record) != units::ReadResult::End) {
        for (;;) {
            const units::ReadResult got = readUserRecord(unit, record);
            if (got == units::ReadResult::End) break;
            // A record that cannot be read keeps its place, blank.
            file.records.push_back(padded(got == units::ReadResult::Ok ? std::string_view(record) : ""));
        }
    }
    units::close(unit, units::CloseStatus::Keep);
    return file;
}

}  // namespace zelo
