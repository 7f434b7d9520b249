/*
 * Allocates the observation and session-component tables, treating a negative capacity as zero,
 * and checks row numbers before touching a row.
 */
#include "input/observation_table.h"

namespace zelo {

void ObservationTable::allocate(int capacity) {
    capacity_ = capacity < 0 ? 0 : capacity;
    columns().allocate(capacity_);
    setCount(0);
}

void ObservationTable::clearRow(int i) {
    checkRow(i, capacity_);
    columns().clearRow(i);
}

void ObservationTable::swapMeasurement(int i, int j) {
    checkRow(i, capacity_);
    checkRow(j, capacity_);
    // Target, group and sign stay put; the caller corrects the signs.
    columnList(value, accuracy, fMark).swapRows(i, j);
}

void LTypeTable::allocate(int capacity) {
    capacity_ = capacity < 0 ? 0 : capacity;
    columns().allocate(capacity_);
    count = 0;
}

}  // namespace zelo
