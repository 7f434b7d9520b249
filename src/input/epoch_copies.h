// Epoch copies of points. A job that declares epochs names a point with an
// epoch code the point table may not hold yet; the readers then copy the
// row of the point's name with a blank epoch into a new row with the new
// key, next to the other rows of that name:
//
// - the rows of the name are scanned in table order up to the first one
//   whose epoch comes at or after the new one (in declaration order; a
//   blank epoch first, an undeclared one last) or that ends a run of rows of
//   the name; the copy goes in front of that row, or behind it when it ends
//   the run;
// - every row behind it moves down one place, and every point row stored in
//   the lists, stations, observation targets and pairs moves with its row.
//
// A reader that makes copies keeps one EpochCopies for its whole reading:
// a copy gets a row at once (the rows that the reader stores stay valid for
// it), and finish() puts every copy at its place in one pass and renumbers
// the tables, so that a job of many epochs costs one reordering, not one
// per copy. ADDEPOCHPT is the single insertion.
//
// DELEPOPT takes the points of an epoch that the measurement file never
// used out of lists A and B.
#pragma once

#include <unordered_map>
#include <vector>

#include "input/epoch_table.h"
#include "input/observation_table.h"
#include "input/point_lists.h"
#include "input/point_pairs.h"
#include "input/point_table.h"
#include "input/station_table.h"
#include "runtime/text.h"

namespace zelo {

// The tables whose columns hold point rows; each is renumbered over its
// rows in use (lists A and B, stations and observations by the counts of
// RunState, pairs and the work list by their own). A null table is left
// out.
struct PointRowTables {
    PointLists* lists = nullptr;
    StationTable* stations = nullptr;
    ObservationTable* observations = nullptr;
    PointPairLists* pairs = nullptr;
    // The caller's work list: the targets of the GPS session being read.
    LTypeTable* workList = nullptr;
};

class EpochCopies {
public:
    EpochCopies(PointTable& points, const EpochTable& epochs);

    // A copy of base row baseRow under key (whose epoch code the caller has
    // found among the declared codes). Returns the copy's row, valid for the
    // reader until finish(); the point table's count grows by one. A full
    // table gives message 201 of messageKind and 0. A code that no card
    // declared ends the program (the line "EPOQUE INCONNUE : " and the code).
    int insert(int baseRow, const Text<14>& key, int messageKind);

    // The row that stands first in the table's order now: row 1, unless a
    // copy was put in front of it.
    int firstRow() const { return built_ ? head_ : 1; }
    bool hasCopies() const { return copies_ > 0; }

    // Puts the rows in their order and renumbers every point row of the
    // tables. Afterwards rowAfterFinish() tells where a row of the reading
    // went; the object can start a new reading.
    void finish(const PointRowTables& tables);
    int rowAfterFinish(int row) const;

private:
    void build();
    void linkAfter(int anchor, int row);
    void linkBefore(int anchor, int row);

    PointTable& points_;
    const EpochTable& epochs_;
    bool built_ = false;
    int copies_ = 0;
    int head_ = 1;
    int tail_ = 0;
    // The table's order as a list over the rows (0 = none), and the rows of
    // each name in that order.
    std::vector<int> next_, prev_, nextSame_, prevSame_;
    std::unordered_map<Text<10>, int, TextHash, TextEqual> firstOfName_;
    std::vector<int> finalRow_;  // from the last finish(): row of the reading -> row
};

// Inserts one epoch copy of baseRow under key and renumbers the tables at
// once; the new row, or 0 after message 201 (kind 2).
int ADDEPOCHPT(const EpochTable& epochs, int baseRow, const Text<14>& key, PointTable& points,
               const PointRowTables& tables);

// For each row of the point table whose epoch code is code: its first entry
// in list A and its first entry in list B are removed (the entries behind
// move up; the lists' lengths fall). The point table is not changed.
void DELEPOPT(const PointTable& points, const Text<4>& code, PointLists& lists);

}  // namespace zelo
