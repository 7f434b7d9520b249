// The epochs of a job: the codes that cards 25 declare (the point-card
// reader), and what the measurement file makes of them (the measurement
// reader): which epochs its "EP" records selected, their descriptions, and
// the codes it named that no card declared.
//
// An epoch is the 4-character code behind the 10-character name of a point
// key: one point appears once per epoch.
#pragma once

#include "common/run_state.h"
#include "runtime/column.h"
#include "runtime/text.h"

namespace zelo {

struct EpochTable {
    // Declared codes 1..count in declaration order; of the MaxEpochs
    // places at most MaxEpochs - 1 are used.
    int count = 0;
    Column<Text<4>> codes;
    // The epoch of the most recent card 25 (a position among the codes); 0
    // before the first.
    int cardEpoch = 0;
    // The epoch that the last selecting "EP" record of the measurement file
    // named; 0 before the first.
    int fileEpoch = 0;
    // Per declared epoch: -1 when an "EP" record named it, else 0; its
    // 80-character description from that record.
    Column<int> used;
    Column<Text<80>> descriptions;
    // The codes of "EP" records that name no declared epoch, each once,
    // entries 1..undeclaredCount, at most MaxEpochs.
    Column<Text<4>> undeclaredCodes;
    int undeclaredCount = 0;

    // The columns of the declared epochs (the undeclared codes are a list
    // of their own).
    auto columns() { return columnList(codes, used, descriptions); }

    EpochTable() = default;
    explicit EpochTable(const CapacityLimits& limits) { allocate(limits.MaxEpochs); }
    void allocate(int capacity);
    int capacity() const { return capacity_; }

    // No epoch declared or used (the start of a job).
    void clear();
    // The used flags and the undeclared codes cleared (the start of a
    // measurement file).
    void clearFileUse();

    // The position of the first declared code equal to code; 0 when none.
    int find(const Text<4>& code) const;
    // The order of an epoch code among the points of one name: 0 for a
    // blank code, its position for a declared one, count + 1 otherwise.
    int epochIndex(const Text<4>& code) const;
    // Appends a declared code while the count stays below the capacity;
    // its position, or 0 when there is no room.
    int declare(const Text<4>& code);
    // Notes a code of an "EP" record that no card declared (once; nothing
    // when the list is full).
    void noteUndeclared(const Text<4>& code);
    bool isUndeclaredNoted(const Text<4>& code) const;

    const Text<4>& code(int e) const { return codes[static_cast<std::size_t>(e)]; }

private:
    int capacity_ = 0;
};

// The epoch code of a point key (characters 11-14) and its name
// (characters 1-10).
inline Text<4> epochOf(const Text<14>& key) { return Text<4>(key.sub(11, 14)); }
inline Text<10> nameOf(const Text<14>& key) { return Text<10>(key.sub(1, 10)); }
// The key of name with the epoch code.
inline Text<14> withEpoch(const Text<14>& key, const Text<4>& code) {
    Text<14> k = key;
    k.put(11, code.view());
    return k;
}

}  // namespace zelo
