#include "input/observation_table.h"

#include <utility>

namespace zelo {

void ObservationTable::allocate(int capacity) {
    capacity_ = capacity < 0 ? 0 : capacity;
    const auto rows = static_cast<std::size_t>(capacity_) + 1;
    target.assign(rows, 0);
    value.assign(rows, 0.0);
    accuracy.assign(rows, 0.0f);
    group.assign(rows, 0);
    fMark.assign(rows, 0);
    auxiliary1.assign(rows, 0.0f);
    auxiliary2.assign(rows, 0.0f);
    centringError.assign(rows, 0.0f);
    rawDistance.assign(rows, 0.0f);
}

void ObservationTable::clearRow(int i) {
    const auto r = static_cast<std::size_t>(i);
    target.at(r) = 0;
    value[r] = 0.0;
    accuracy[r] = 0.0f;
    group[r] = 0;
    fMark[r] = 0;
    auxiliary1[r] = 0.0f;
    auxiliary2[r] = 0.0f;
    centringError[r] = 0.0f;
    rawDistance[r] = 0.0f;
}

void ObservationTable::swapMeasurement(int i, int j) {
    const auto a = static_cast<std::size_t>(i);
    const auto b = static_cast<std::size_t>(j);
    std::swap(value.at(a), value.at(b));
    std::swap(accuracy[a], accuracy[b]);
    std::swap(fMark[a], fMark[b]);
}

void LTypeTable::allocate(int capacity) {
    capacity_ = capacity < 0 ? 0 : capacity;
    const auto rows = static_cast<std::size_t>(capacity_) + 1;
    type.assign(rows, Text<2>());
    row.assign(rows, 0);
    target.assign(rows, 0);
    value.assign(rows, 0.0);
    accuracy.assign(rows, 0.0f);
    sign.assign(rows, 0.0f);
    mark.assign(rows, 0);
    count = 0;
}

}  // namespace zelo
