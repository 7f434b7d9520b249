/*
 * Adds copies of point rows under new epoch keys and brings the table and the tables that refer to
 * it into order afterwards. insert appends each copy physically at the end and records its
 * intended place in two linked lists, one over the whole table and one over the rows of a name.
 * finish walks the first list, moves the rows and translates stored row numbers through finalRow_.
 * Until then row numbers stay stable, so a caller may keep them and ask rowAfterFinish later.
 * DELEPOPT works apart from this, on lists A and B.
 */
#include "input/epoch_copies.h"

#include <algorithm>

#include "common/console.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "common/words.h"
#include "runtime/format.h"
#include "runtime/program_stop.h"

namespace zelo {

namespace {

std::size_t at(int row) { return static_cast<std::size_t>(row); }

[[noreturn]] void unknownEpoch(const Text<4>& code) {
    const Text<80> line = fmt::writeList({"EPOQUE INCONNUE : ", code});
    PUTLINE(line.view(), TRIMLEN(line.view()));
    throw ProgramStop{kExitFatal};
}

// Maps entries 1 to used from old rows to new ones. Values outside 1..count, such as 0 for no
// point, stay untouched.
void renumber(std::vector<int>& column, int used, const std::vector<int>& finalRow, int count) {
    for (int i = 1; i <= used; ++i) {
        int& v = column[at(i)];
        if (v >= 1 && v <= count) v = finalRow[at(v)];
    }
}

}  // namespace

EpochCopies::EpochCopies(PointTable& points, const EpochTable& epochs) : points_(points), epochs_(epochs) {}

// The table's order and the rows of each name, from the rows as they stand.
void EpochCopies::build() {
    const int count = points_.count();
    // Sized for the full capacity, so that copies inserted later have their links ready. Index 0
    // is never a row; it marks the end of a list.
    const auto rows = static_cast<std::size_t>(points_.capacity()) + 2;
    next_.assign(rows, 0);
    prev_.assign(rows, 0);
    nextSame_.assign(rows, 0);
    prevSame_.assign(rows, 0);
    firstOfName_.clear();
    firstOfName_.reserve(static_cast<std::size_t>(count) + 1);
    std::unordered_map<Text<10>, int, TextHash, TextEqual> lastOfName;
    lastOfName.reserve(static_cast<std::size_t>(count) + 1);
    for (int r = 1; r <= count; ++r) {
        next_[at(r)] = r < count ? r + 1 : 0;
        prev_[at(r)] = r - 1;
        const Text<10> name = nameOf(points_.key(r));
        auto [last, fresh] = lastOfName.try_emplace(name, r);
        if (fresh) {
            firstOfName_.emplace(name, r);
        } else {
            // Joins the row to the latest earlier row of its name, even with other names between:
            // for names A, B, A the same-name link of row 1 is 3, while its table link is 2.
            nextSame_[at(last->second)] = r;
            prevSame_[at(r)] = last->second;
            last->second = r;
        }
    }
    head_ = count >= 1 ? 1 : 0;
    tail_ = count;
    built_ = true;
}

// Splices row behind anchor in both lists, so anchor must be a row of the same name. The head and
// the first row of the name cannot change here.
void EpochCopies::linkAfter(int anchor, int row) {
    const int n = next_[at(anchor)];
    next_[at(row)] = n;
    prev_[at(row)] = anchor;
    if (n != 0) {
        prev_[at(n)] = row;
    } else {
        tail_ = row;
    }
    next_[at(anchor)] = row;
    const int s = nextSame_[at(anchor)];
    nextSame_[at(row)] = s;
    prevSame_[at(row)] = anchor;
    if (s != 0) prevSame_[at(s)] = row;
    nextSame_[at(anchor)] = row;
}

// The mirror of linkAfter, with two more duties: head_ changes when anchor was the first row of
// the table, and firstOfName_ when it was the first of its name. Otherwise later scans would start
// behind the new row.
void EpochCopies::linkBefore(int anchor, int row) {
    const int p = prev_[at(anchor)];
    prev_[at(row)] = p;
    next_[at(row)] = anchor;
    if (p != 0) {
        next_[at(p)] = row;
    } else {
        head_ = row;
    }
    prev_[at(anchor)] = row;
    const int s = prevSame_[at(anchor)];
    prevSame_[at(row)] = s;
    nextSame_[at(row)] = anchor;
    if (s != 0) {
        nextSame_[at(s)] = row;
    } else {
        firstOfName_[nameOf(points_.key(anchor))] = row;
    }
    prevSame_[at(anchor)] = row;
}

int EpochCopies::insert(int baseRow, const Text<14>& key, int messageKind) {
    const int e = epochs_.find(epochOf(key));
    // Ends the program before the table is touched.
    if (e == 0) unknownEpoch(epochOf(key));
    const int count = points_.count();
    if (count >= std::min(points_.capacity(), capacityLimits().MaxPoints)) {
        ERRMSG(msg::PointTableFull, messageKind);
        return 0;
    }
    // Built once, before the new row is counted. From then on rows enter the lists through insert
    // alone; a row appended by other means before finish would not be linked.
    if (!built_) build();

    const int row = count + 1;
    points_.copyRow(baseRow, row);
    points_.setKey(row, key);
    // The copy was read from no record of the coordinate file.
    points_.fileRecord[static_cast<std::size_t>(row)] = 0;

    const auto first = firstOfName_.find(nameOf(key));
    if (first == firstOfName_.end()) {
        // No row of the name (the base row always has one): behind the last row.
        if (tail_ != 0) {
            next_[at(tail_)] = row;
            prev_[at(row)] = tail_;
        } else {
            head_ = row;
        }
        tail_ = row;
        firstOfName_.emplace(nameOf(key), row);
    } else {
        int r = first->second;
        for (;;) {
            // A run goes on while the next row in the table is also the next of the name. Its end
            // is tested before the epoch: with rows blank, 1, 3, 4 a copy for epoch 2 goes in
            // front of 3, but with blank, 1, 3 it goes behind 3.
            const bool runGoesOn = next_[at(r)] != 0 && next_[at(r)] == nextSame_[at(r)];
            if (!runGoesOn) {
                linkAfter(r, row);
                break;
            }
            if (epochs_.epochIndex(epochOf(points_.key(r))) >= e) {
                linkBefore(r, row);
                break;
            }
            r = nextSame_[at(r)];
        }
    }
    points_.setCount(row);
    ++copies_;
    return row;
}

void EpochCopies::finish(const PointRowTables& tables) {
    const int count = points_.count();
    finalRow_.assign(static_cast<std::size_t>(count) + 1, 0);
    // Starts as the identity, so rowAfterFinish also answers correctly when no copy was made.
    for (int r = 1; r <= count; ++r) finalRow_[at(r)] = r;
    if (copies_ == 0 || !built_) {
        built_ = false;
        copies_ = 0;
        return;
    }
    std::vector<int> order(static_cast<std::size_t>(count) + 1, 0);
    int place = 0;
    // order maps a new place to its old row, finalRow_ the reverse. With three rows and copy 4
    // linked behind row 1, order is 1, 4, 2, 3, so row 2 moves to 3 and row 4 to 2.
    for (int r = head_; r != 0 && place < count; r = next_[at(r)]) {
        order[at(++place)] = r;
        finalRow_[at(r)] = place;
    }
    points_.reorderRows(order, count);

    if (tables.lists != nullptr) {
        PointLists& lists = *tables.lists;
        renumber(lists.listA, std::min(lists.listALength, lists.listACapacity()), finalRow_, count);
        renumber(lists.listB, std::min(lists.listBLength, lists.listBCapacity()), finalRow_, count);
    }
    if (tables.stations != nullptr) {
        StationTable& stations = *tables.stations;
        renumber(stations.stationPoint, std::min(stations.count(), stations.capacity()), finalRow_, count);
    }
    if (tables.observations != nullptr) {
        ObservationTable& observations = *tables.observations;
        renumber(observations.target, std::min(observations.count(), observations.capacity()), finalRow_, count);
    }
    if (tables.pairs != nullptr) {
        for (PointPairList* list : tables.pairs->all()) {
            for (int i = 1; i <= list->count; ++i) {
                PointPair& p = list->pairs[at(i)];
                if (p.first >= 1 && p.first <= count) p.first = finalRow_[at(p.first)];
                if (p.second >= 1 && p.second <= count) p.second = finalRow_[at(p.second)];
            }
        }
    }
    if (tables.workList != nullptr)
        renumber(tables.workList->target, std::min(tables.workList->count, tables.workList->capacity()), finalRow_,
                 count);
    // The links describe the order before the move, so the next insert has to build them anew.
    built_ = false;
    copies_ = 0;
}

// A row outside the last finish, or any row before the first one, comes back unchanged.
int EpochCopies::rowAfterFinish(int row) const {
    if (row >= 1 && at(row) < finalRow_.size()) return finalRow_[at(row)];
    return row;
}

// Rebuilds the links and reorders the table on each call. Row numbers held outside the given
// tables may be out of date afterwards.
int ADDEPOCHPT(const EpochTable& epochs, int baseRow, const Text<14>& key, PointTable& points,
               const PointRowTables& tables) {
    EpochCopies copies(points, epochs);
    const int row = copies.insert(baseRow, key, 2);
    copies.finish(tables);
    return row == 0 ? 0 : copies.rowAfterFinish(row);
}

void DELEPOPT(const PointTable& points, const Text<4>& code, PointLists& lists) {
    const int count = points.count();
    // The rows of the epoch; each leaves a list at its first entry only.
    std::vector<char> pending(static_cast<std::size_t>(count) + 1, 0);
    bool any = false;
    for (int i = 1; i <= count; ++i) {
        if (epochOf(points.key(i)) == code) {
            pending[at(i)] = 1;
            any = true;
        }
    }
    if (!any) return;
    // Compacts a list in place, with its own copy of the flags so that lists A and B each lose an
    // entry. If row 4 is of the epoch, 4, 7, 4, 9 becomes 7, 4, 9, 0 with length 3.
    auto sweep = [&](std::vector<int>& list, int& length) {
        std::vector<char> left = pending;
        int kept = 0;
        const int n = std::min(length, static_cast<int>(list.size()) - 1);
        for (int p = 1; p <= n; ++p) {
            const int v = list[at(p)];
            if (v >= 1 && v <= count && left[at(v)] != 0) {
                left[at(v)] = 0;
                continue;
            }
            list[at(++kept)] = v;
        }
        for (int p = kept + 1; p <= n; ++p) list[at(p)] = 0;
        length = kept;
    };
    sweep(lists.listA, lists.listALength);
    sweep(lists.listB, lists.listBLength);
}

}  // namespace zelo
