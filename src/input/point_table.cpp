#include "input/point_table.h"

namespace zelo {

void PointTable::allocate(int capacity) {
    capacity_ = capacity < 0 ? 0 : capacity;
    columns().allocate(capacity_);
    key_.allocate(capacity_);
    setCount(0);
    OriginHeight = 0.0;
    KooOffset = 0;
    MeanRadius = 0.0;
    MeanLatitude = 0.0;
    highestRow_ = 0;
    rebuildIndex();
}

void PointTable::clearUsedRows() {
    const int used = std::min(capacity_, std::max(highestRow_, count()));
    for (int row = 1; row <= used; ++row) {
        zeroColumns(row);
        key_[static_cast<std::size_t>(row)].clear();
    }
    OriginHeight = 0.0;
    KooOffset = 0;
    MeanRadius = 0.0;
    MeanLatitude = 0.0;
    highestRow_ = 0;
    setCount(0);
    // Every row is blank again: the blank key's first row is row 1.
    firstRow_.clear();
    if (capacity_ >= 1) firstRow_.emplace(Text<14>(), 1);
}

void PointTable::setJobDefaults(int capacity) {
    const bool allocated = capacity == capacity_ && key_.size() == static_cast<std::size_t>(capacity_) + 1;
    if (allocated) {
        clearUsedRows();
    } else {
        allocate(capacity);
    }
    if (capacity_ >= 1) {
        setKey(1, Text<14>(kOriginDefaultKey));
        y[1] = kOriginDefaultY;
        x[1] = kOriginDefaultX;
    }
}

void PointTable::noteFirst(const Text<14>& key, int row) {
    auto [it, inserted] = firstRow_.try_emplace(key, row);
    if (!inserted && row < it->second) it->second = row;
}

// The key has left `row`: when row was its first row, the next row that
// holds the key becomes the first (or the key leaves the index).
void PointTable::forget(const Text<14>& key, int row) {
    auto it = firstRow_.find(key);
    if (it == firstRow_.end() || it->second != row) return;
    // Rows behind the highest row used are blank: a key other than blank
    // is not found there.
    const int last = key.blank() ? capacity_ : std::min(capacity_, highestRow_);
    for (int r = row + 1; r <= last; ++r) {
        if (key_[static_cast<std::size_t>(r)] == key) {
            it->second = r;
            return;
        }
    }
    firstRow_.erase(it);
}

void PointTable::setKey(int row, const Text<14>& key) {
    if (row < 1) return;
    Text<14>& slot = key_.at(static_cast<std::size_t>(row));
    noteUsed(row);
    if (slot.view() == key.view()) return;
    const Text<14> old = slot;
    slot = key;
    forget(old, row);
    noteFirst(key, row);
}

void PointTable::copyRow(int from, int to) {
    checkRow(from, capacity_);
    checkRow(to, capacity_);
    columns().copyRow(from, to);
    setKey(to, key_[from]);
}

void PointTable::zeroColumns(int row) { columns().clearRow(row); }

void PointTable::clearRow(int row) {
    checkRow(row, capacity_);
    zeroColumns(row);
    setKey(row, Text<14>());
}

bool PointTable::insertRow(int row, int count) {
    if (count < 0 || count + 1 > capacity_ || row < 1 || row > count + 1) return false;
    noteUsed(count + 1);
    if (row == count + 1) return true;  // nothing behind it to move
    const Text<14> lost = key_[count + 1];
    columns().shiftDown(row, count);
    columnList(key_).shiftDown(row, count);
    // Rows row..count moved down by one, so did the first rows among them.
    // The key that stood at count+1 was overwritten: when that row was its
    // first, its first row is now the next row behind that holds it.
    bool lostFirst = false;
    for (auto& [k, first] : firstRow_) {
        if (first >= row && first <= count) {
            ++first;
        } else if (first == count + 1) {
            lostFirst = true;
        }
    }
    if (lostFirst) {
        auto it = firstRow_.find(lost);
        int next = 0;
        for (int r = count + 2; r <= capacity_ && next == 0; ++r)
            if (key_[static_cast<std::size_t>(r)] == lost) next = r;
        if (next != 0) {
            it->second = next;
        } else {
            firstRow_.erase(it);
        }
    }
    // Row `row` still holds its old key: it is again that key's first row
    // unless an earlier row holds it.
    noteFirst(key_[static_cast<std::size_t>(row)], row);
    return true;
}

void PointTable::reorderRows(std::span<const int> order, int count) {
    if (count < 1 || count > capacity_ || order.size() < static_cast<std::size_t>(count) + 1) return;
    columns().reorder(order, count);
    columnList(key_).reorder(order, count);
    rebuildIndex();
}

void PointTable::rebuildIndex() {
    firstRow_.clear();
    firstRow_.reserve(static_cast<std::size_t>(capacity_) + 1);
    for (int r = 1; r <= capacity_; ++r) firstRow_.try_emplace(key_[static_cast<std::size_t>(r)], r);
}

int PointTable::findFirst(const Text<14>& key, int count) const {
    const auto it = firstRow_.find(key);
    if (it == firstRow_.end() || it->second > count) return 0;
    return it->second;
}

int FINDPT(const PointTable& points, const Text<14>& key) {
    return points.findFirst(key, points.count());
}

}  // namespace zelo
