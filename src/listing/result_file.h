// The records of the result file: card images of the run file's point
// cards 20 and 21, and the records of the coordinate file's plane ("$$PK")
// and geographic ("$$EL") forms, so that a later run can read the result
// file as its coordinate file.
#pragma once

#include <string>
#include <vector>

#include "input/point_table.h"
#include "listing/tolerance_tables.h"

namespace zelo {

inline constexpr std::size_t kCoordinateRecordLength = 164;

// Card image of point row (80 columns): card number (20 or 21), name,
// y and x in 0.1 mm, height with the origin height, geoid undulation, point
// code and deflections.
std::string resultCardImage(int cardNumber, const PointTable& points, int row);

// What decides the patches of a point's coordinate-file record.
struct ResultPointState {
    int newPointPosition = 0;     // k: position among the first n_pts entries of list A, 0 none
    int heightPosition = 0;       // m: position among the first nH entries of list B, 0 none
    int listALength = 0;
    int listBLength = 0;
    int newPointCount = 0;        // n_pts
    int heightUnknownCount = 0;   // nH
    int progVersion = 4;
    // The class a point read without class digits receives (card 01 "KAT";
    // 0 in program-version modes 1 and 2).
    int defaultClass = 0;
};

// The geographic record of a row: own is the row's record of the
// coordinate file, padded to 164 columns, or empty when the row has none
// (the record is then built from the stored values in the reader's
// columns). Longitude and latitude are patched for a new point, the height
// for a new height point. Always 164 characters.
std::string resultGeographicRecord(const PointTable& points, int row, const std::string* own,
                                   const ResultPointState& state);

// The plane record of a row, without trailing blanks: own is the row's
// record of the coordinate file or null when the row has none. With a
// record: the record itself (program-version mode 1: one built from the
// stored values), with the class digits, the adjusted coordinates and
// height, the tolerance flags and the point text patched in. Without one:
// the record built from the stored values.
std::string resultPlaneRecord(const PointTable& points, int row, const std::string* own,
                              const ResultPointState& state, const ToleranceFlags& flags);

// The job's coordinate file read again: record r (1-based, behind the
// header, as the reader counts them) padded to 164 columns. Empty when the
// file cannot be opened.
struct CoordinateFileRecords {
    bool opened = false;
    std::vector<std::string> records;  // records[r - 1]
    // The record of a row when the row was read from it and the record
    // still carries the row's key; null otherwise.
    const std::string* of(const PointTable& points, int row) const;
};
CoordinateFileRecords readCoordinateFileAgain(int unit, const std::string& path);

}  // namespace zelo
