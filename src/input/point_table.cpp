#include "input/point_table.h"

#include "common/run_state.h"

namespace zelo {

namespace {

template <typename T>
void fill(std::vector<T>& column, std::size_t rows, const T& value) {
    column.assign(rows, value);
}

}  // namespace

void PointTable::allocate(int capacity) {
    capacity_ = capacity < 0 ? 0 : capacity;
    const auto rows = static_cast<std::size_t>(capacity_) + 1;
    fill(y, rows, 0.0);
    fill(x, rows, 0.0);
    fill(H, rows, 0.0);
    fill(undulation, rows, 0.0f);
    fill(eta, rows, 0.0f);
    fill(xi, rows, 0.0f);
    fill(pointClass, rows, 0);
    fill(pointCode, rows, Text<8>());
    fill(text, rows, Text<24>());
    fill(positionObsCount, rows, 0);
    fill(heightObsCount, rows, 0);
    fill(fileRecord, rows, 0);
    fill(key_, rows, Text<14>());
    OriginHeight = 0.0;
    KooOffset = 0;
    MeanRadius = 0.0;
    rebuildIndex();
}

void PointTable::setJobDefaults(int capacity) {
    allocate(capacity);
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
    for (int r = row + 1; r <= capacity_; ++r) {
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
    if (slot.view() == key.view()) return;
    const Text<14> old = slot;
    slot = key;
    forget(old, row);
    noteFirst(key, row);
}

void PointTable::copyRow(int from, int to) {
    const auto f = static_cast<std::size_t>(from);
    const auto t = static_cast<std::size_t>(to);
    y.at(t) = y.at(f);
    x[t] = x[f];
    H[t] = H[f];
    undulation[t] = undulation[f];
    eta[t] = eta[f];
    xi[t] = xi[f];
    pointClass[t] = pointClass[f];
    pointCode[t] = pointCode[f];
    text[t] = text[f];
    positionObsCount[t] = positionObsCount[f];
    heightObsCount[t] = heightObsCount[f];
    fileRecord[t] = fileRecord[f];
    setKey(to, key_[f]);
}

void PointTable::clearRow(int row) {
    const auto r = static_cast<std::size_t>(row);
    y.at(r) = 0.0;
    x[r] = 0.0;
    H[r] = 0.0;
    undulation[r] = 0.0f;
    eta[r] = 0.0f;
    xi[r] = 0.0f;
    pointClass[r] = 0;
    pointCode[r].clear();
    text[r].clear();
    positionObsCount[r] = 0;
    heightObsCount[r] = 0;
    fileRecord[r] = 0;
    setKey(row, Text<14>());
}

bool PointTable::insertRow(int row, int count) {
    if (count < 0 || count + 1 > capacity_ || row < 1 || row > count + 1) return false;
    if (row == count + 1) return true;  // nothing behind it to move
    const Text<14> lost = key_[static_cast<std::size_t>(count) + 1];
    for (int r = count; r >= row; --r) {
        const auto s = static_cast<std::size_t>(r);
        const auto d = s + 1;
        y[d] = y[s];
        x[d] = x[s];
        H[d] = H[s];
        undulation[d] = undulation[s];
        eta[d] = eta[s];
        xi[d] = xi[s];
        pointClass[d] = pointClass[s];
        pointCode[d] = pointCode[s];
        text[d] = text[s];
        positionObsCount[d] = positionObsCount[s];
        heightObsCount[d] = heightObsCount[s];
        fileRecord[d] = fileRecord[s];
        key_[d] = key_[s];
    }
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

namespace {

template <typename T>
void gather(std::vector<T>& column, std::span<const int> order, int count, std::vector<T>& work) {
    work.assign(column.begin(), column.begin() + count + 1);
    for (int r = 1; r <= count; ++r)
        column[static_cast<std::size_t>(r)] = work[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])];
}

}  // namespace

void PointTable::reorderRows(std::span<const int> order, int count) {
    if (count < 1 || count > capacity_ || order.size() < static_cast<std::size_t>(count) + 1) return;
    {
        std::vector<double> work;
        gather(y, order, count, work);
        gather(x, order, count, work);
        gather(H, order, count, work);
    }
    {
        std::vector<float> work;
        gather(undulation, order, count, work);
        gather(eta, order, count, work);
        gather(xi, order, count, work);
    }
    {
        std::vector<int> work;
        gather(pointClass, order, count, work);
        gather(positionObsCount, order, count, work);
        gather(heightObsCount, order, count, work);
        gather(fileRecord, order, count, work);
    }
    {
        std::vector<Text<8>> work;
        gather(pointCode, order, count, work);
    }
    {
        std::vector<Text<24>> work;
        gather(text, order, count, work);
    }
    {
        std::vector<Text<14>> work;
        gather(key_, order, count, work);
    }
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
    return points.findFirst(key, runState().pointCount);
}

}  // namespace zelo
