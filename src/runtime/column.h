// Columns of the program's tables: each table is a set of parallel columns
// whose rows count from 1, row 0 unused, as the listings and messages count
// them. A table names its columns once, in a ColumnList, and allocating,
// clearing, copying, exchanging and reordering rows go through that list,
// so that a column added to a table is handled everywhere at once.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zelo {

// One column of rows 0..capacity; element 0 is unused. It is a vector, so
// the routines that take a whole column (with its unused element 0) take
// it as a span.
template <typename T>
class Column : public std::vector<T> {
public:
    using std::vector<T>::vector;

    // Rows 1..capacity (and row 0), each set to value.
    void allocate(int capacity, const T& value = T{}) {
        this->assign(static_cast<std::size_t>(capacity < 0 ? 0 : capacity) + 1, value);
    }
    // The last row: size() - 1, 0 for an empty column.
    int capacity() const { return this->empty() ? 0 : static_cast<int>(this->size()) - 1; }

    // Element `row`; any integer type counts rows.
    template <std::integral I>
    T& operator[](I row) {
        return std::vector<T>::operator[](static_cast<std::size_t>(row));
    }
    template <std::integral I>
    const T& operator[](I row) const {
        return std::vector<T>::operator[](static_cast<std::size_t>(row));
    }

    // Rows first..last, for the routines that take a stretch of a column.
    std::span<T> rows(int first, int last) {
        return std::span<T>(this->data() + first, static_cast<std::size_t>(last - first + 1));
    }
    std::span<const T> rows(int first, int last) const {
        return std::span<const T>(this->data() + first, static_cast<std::size_t>(last - first + 1));
    }
};

// Columns of one kind each, kinds 1..Kinds (element 0 unused and left
// empty): a column list handles kinds 1..Kinds as columns of their own.
template <typename T, std::size_t Kinds>
struct ColumnArray : std::array<Column<T>, Kinds + 1> {
    static constexpr std::size_t kinds = Kinds;
};

// The rows in use of a table, 1..count(), kept beside its columns.
class RowCount {
public:
    int count() const { return count_; }
    void setCount(int count) { count_ = count; }
    // One more row in use; returns it. The caller has checked the capacity.
    int addRow() { return ++count_; }
    // The last row no longer in use.
    void dropLastRow() { --count_; }

private:
    int count_ = 0;
};

// Throws std::out_of_range unless row is one of 0..capacity: the row
// operations of a table check the rows they are given once, then run
// unchecked over every column.
inline void checkRow(int row, int capacity) {
    if (row < 0 || row > capacity) throw std::out_of_range("table row " + std::to_string(row));
}

// The columns of one table, named once. Every operation applies to every
// column in the same way; a table's own bookkeeping (an index of keys, a
// row count) stays with the table.
template <typename... Columns>
class ColumnList {
public:
    explicit ColumnList(Columns&... columns) : columns_(columns...) {}

    // Every column to rows 0..capacity, each element value-initialised.
    void allocate(int capacity) const {
        each([capacity](auto& c) { c.allocate(capacity); });
    }
    // Every column of row to its value-initialised element.
    void clearRow(int row) const {
        each([row](auto& c) { c[row] = typename std::decay_t<decltype(c)>::value_type{}; });
    }
    // Every column of row `from` into row `to`.
    void copyRow(int from, int to) const {
        each([from, to](auto& c) { c[to] = c[from]; });
    }
    // Rows a and b exchanged in every column.
    void swapRows(int a, int b) const {
        each([a, b](auto& c) {
            using std::swap;
            swap(c[a], c[b]);
        });
    }
    // Rows first..last moved one place down to first+1..last+1; row first
    // keeps what it held. The caller checks that last+1 is a row.
    void shiftDown(int first, int last) const {
        each([first, last](auto& c) {
            for (int r = last; r >= first; --r) c[r + 1] = c[r];
        });
    }
    // Rows first+1..last moved one place up to first..last-1; row last
    // keeps what it held.
    void shiftUp(int first, int last) const {
        each([first, last](auto& c) {
            for (int r = first; r < last; ++r) c[r] = c[r + 1];
        });
    }
    // Rows 1..count in a new order: new row r takes old row order[r]
    // (order[0] unused, order a permutation of 1..count).
    void reorder(std::span<const int> order, int count) const {
        each([order, count](auto& c) {
            using Value = typename std::decay_t<decltype(c)>::value_type;
            const std::vector<Value> old(c.begin(), c.begin() + count + 1);
            for (int r = 1; r <= count; ++r) c[r] = old[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])];
        });
    }

    // Calls f on every column in the order of the list (the kinds of a
    // ColumnArray in their order).
    template <typename F>
    void each(F&& f) const {
        std::apply([&f](auto&... c) { (visit(c, f), ...); }, columns_);
    }

private:
    template <typename C, typename F>
    static void visit(C& column, F& f) {
        if constexpr (requires { C::kinds; }) {
            for (std::size_t k = 1; k <= C::kinds; ++k) f(column[k]);
        } else {
            f(column);
        }
    }

    std::tuple<Columns&...> columns_;
};

template <typename... Columns>
ColumnList<Columns...> columnList(Columns&... columns) {
    return ColumnList<Columns...>(columns...);
}

}  // namespace zelo
