/*
 * Resizing empties the table; the row operations leave the count alone and pass row numbers
 * through checkRow first.
 */
#include "input/station_table.h"

namespace zelo {

void StationTable::allocate(int capacity) {
    capacity_ = capacity < 0 ? 0 : capacity;
    parameterRowsUsed = capacity_;
    columns().allocate(capacity_);
    setCount(0);
}

void StationTable::clearRow(int k) {
    checkRow(k, capacity_);
    // Set k+1 starts at rangeEnd[k]+1, so a zero here would shift its observations too.
    const int end = rangeEnd[k];
    columns().clearRow(k);
    rangeEnd[k] = end;
}

void StationTable::copyRow(int from, int to) {
    checkRow(from, capacity_);
    checkRow(to, capacity_);
    columns().copyRow(from, to);
}

}  // namespace zelo
