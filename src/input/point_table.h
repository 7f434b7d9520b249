// The point table of a job: parallel columns of rows 1 to the capacity
// (MaxPoints), row 0 unused. The rows in use are 1 to the table's count;
// point 1 is the origin.
//
// Keys are looked up through a hash index kept in step with the key
// column: every key is written through setKey, copyRow or insertRow, so
// the index always names the first row of each key, as a search in row
// order would find it.
#pragma once

#include <algorithm>
#include <span>
#include <unordered_map>

#include "runtime/column.h"
#include "runtime/text.h"

namespace zelo {

// Coordinates of the origin before any card: 600000 m and 200000 m.
inline constexpr double kOriginDefaultY = 6000000000.0;
inline constexpr double kOriginDefaultX = 2000000000.0;
inline constexpr char kOriginDefaultKey[] = "ORIGIN";

struct PointTable : RowCount {
    // Plane form: y, x in 0.1 mm; geographic form: longitude, latitude in
    // radians. H in 0.1 mm less OriginHeight.
    Column<double> y, x, H;
    Column<float> undulation;  // geoid undulation, as read
    Column<float> eta, xi;     // deflection components, as read
    Column<int> pointClass;    // tens digit x 10 + units digit; 0 none
    Column<Text<8>> pointCode; // code of a card-21 point
    Column<Text<24>> text;     // text of a coordinate-file point
    // Taking-part observations of which the point is target or station,
    // counted by the measurement reader.
    Column<int> positionObsCount, heightObsCount;
    // Number of the coordinate-file record the row was read from, counted
    // from 1 behind the file's header record (comments included); 0 for a
    // card point, an epoch copy and the default origin. The final results
    // pair rows with their records by it.
    Column<int> fileRecord;

    double OriginHeight = 0.0;  // 0.1 mm; every stored H is less this value
    int KooOffset = 0;          // rows before the first point of a plane-form file
    double MeanRadius = 0.0;    // the job's mean earth radius, 0.1 mm
    // The latitude (radians) at which MeanRadius was computed: the
    // network's mean point of a plane-form job, row 1's x of a geographic
    // one; 0 for "CH" and "LOC", whose radius is fixed.
    double MeanLatitude = 0.0;

    // Every column but the key, which the table writes itself to keep its
    // index in step.
    auto columns() {
        return columnList(y, x, H, undulation, eta, xi, pointClass, pointCode, text, positionObsCount,
                          heightObsCount, fileRecord);
    }

    // Rows 1..capacity, all blank, none in use; the index knows them.
    explicit PointTable(int capacity = 0) { allocate(capacity); }
    void allocate(int capacity);
    int capacity() const { return capacity_; }

    // The defaults of a job: no row in use, every row blank and zero, row 1 the origin
    // "ORIGIN" at 600000 m / 200000 m, OriginHeight, KooOffset and
    // MeanRadius 0. The table keeps its capacity unless it differs from
    // capacity (then it is allocated anew); otherwise only the rows that the
    // previous job used are cleared, so that a job costs what it holds.
    // MeanLatitude is 0 too.
    void setJobDefaults(int capacity);

    const Text<14>& key(int row) const { return key_[static_cast<std::size_t>(row)]; }
    // The key column, element 0 unused, for routines that take it whole.
    std::span<const Text<14>> keys() const { return key_; }
    void setKey(int row, const Text<14>& key);

    // Every column of row `from` into row `to` (the key through setKey).
    void copyRow(int from, int to);
    // Moves rows row..count one place down to row+1..count+1; row `row`
    // then still holds what row+1 holds, for the caller to overwrite.
    // False, and nothing changed, when count+1 would pass the capacity or
    // row is outside 1..count+1.
    bool insertRow(int row, int count);
    // Clears every column of the row (blank key, zeros).
    void clearRow(int row);
    // Puts the rows 1..count in a new order: new row r takes every column
    // of old row order[r] (order[0] unused; order a permutation of
    // 1..count). The index is rebuilt.
    void reorderRows(std::span<const int> order, int count);

    // Rebuilds the index from the key column.
    void rebuildIndex();

    // The first row of rows 1..count whose key equals key (case-sensitive,
    // trailing blanks not counting); 0 when none.
    int findFirst(const Text<14>& key, int count) const;

private:
    void noteFirst(const Text<14>& key, int row);
    void forget(const Text<14>& key, int row);
    void noteUsed(int row) { highestRow_ = std::max(highestRow_, row); }
    // Clears rows 1..the highest row used (or the point count of RunState,
    // when higher) and the index, which then knows every row as blank.
    void clearUsedRows();
    // Every column of the row but its key blank or zero.
    void zeroColumns(int row);

    int capacity_ = 0;
    int highestRow_ = 0;  // highest row given a key since the table was last cleared
    Column<Text<14>> key_;
    std::unordered_map<Text<14>, int, TextHash, TextEqual> firstRow_;
};

// The row of the first key equal to key among the rows in use; 0 when no
// row matches.
int FINDPT(const PointTable& points, const Text<14>& key);

}  // namespace zelo
