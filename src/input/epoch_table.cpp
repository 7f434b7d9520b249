/*
 * Keeps the declared epoch codes in order, with what the measurement file says about them. A
 * code's position serves as its sort rank, and clearFileUse resets the file's part without losing
 * the declarations.
 */
#include "input/epoch_table.h"

namespace zelo {

void EpochTable::allocate(int capacity) {
    capacity_ = capacity < 0 ? 0 : capacity;
    columns().allocate(capacity_);
    undeclaredCodes.allocate(capacity_);
    count = 0;
    cardEpoch = 0;
    fileEpoch = 0;
    undeclaredCount = 0;
}

void EpochTable::clear() {
    // Runs before count is reset, which bounds the loop.
    for (int e = 1; e <= count; ++e) codes[static_cast<std::size_t>(e)].clear();
    count = 0;
    cardEpoch = 0;
    clearFileUse();
}

void EpochTable::clearFileUse() {
    for (std::size_t e = 0; e < used.size(); ++e) {
        used[e] = 0;
        descriptions[e].clear();
    }
    undeclaredCount = 0;
    fileEpoch = 0;
}

int EpochTable::find(const Text<4>& code) const {
    for (int e = 1; e <= count; ++e)
        if (codes[static_cast<std::size_t>(e)] == code) return e;
    return 0;
}

int EpochTable::epochIndex(const Text<4>& code) const {
    if (code.blank()) return 0;
    const int e = find(code);
    // With two declared codes an unknown one ranks 3, behind both.
    return e > 0 ? e : count + 1;
}

int EpochTable::declare(const Text<4>& code) {
    // A capacity of 4 takes three codes. Duplicates are not refused, but find returns the first.
    if (count + 1 >= capacity_) return 0;
    codes[static_cast<std::size_t>(++count)] = code;
    return count;
}

bool EpochTable::isUndeclaredNoted(const Text<4>& code) const {
    for (int i = 1; i <= undeclaredCount; ++i)
        if (undeclaredCodes[static_cast<std::size_t>(i)] == code) return true;
    return false;
}

void EpochTable::noteUndeclared(const Text<4>& code) {
    if (isUndeclaredNoted(code) || undeclaredCount >= capacity_) return;
    undeclaredCodes[static_cast<std::size_t>(++undeclaredCount)] = code;
}

}  // namespace zelo
