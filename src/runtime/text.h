// Fixed-length texts: the program's names, keys and record fields.
//
// A Text<N> always holds exactly N characters. Assigning a shorter text pads
// it with blanks on the right, a longer one is cut at N. Comparisons ignore
// trailing blanks, so "AB" equals "AB  " whatever the declared lengths.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zelo {

// Length of s without trailing blanks (NULs count as characters).
constexpr std::size_t trimmedLength(std::string_view s) noexcept {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
}

constexpr std::string_view trimRight(std::string_view s) noexcept {
    return s.substr(0, trimmedLength(s));
}

// Equality of two texts under blank padding.
constexpr bool textEquals(std::string_view a, std::string_view b) noexcept {
    return trimRight(a) == trimRight(b);
}

template <std::size_t N>
class Text {
public:
    static constexpr std::size_t length = N;

    constexpr Text() noexcept { data_.fill(' '); }
    constexpr Text(std::string_view s) noexcept { assign(s); }  // NOLINT: implicit by design
    constexpr Text(const char* s) noexcept { assign(std::string_view(s)); }
    Text(const std::string& s) noexcept { assign(std::string_view(s)); }
    template <std::size_t M>
    constexpr Text(const Text<M>& other) noexcept { assign(other.view()); }

    constexpr Text& operator=(std::string_view s) noexcept { assign(s); return *this; }
    constexpr Text& operator=(const char* s) noexcept { assign(std::string_view(s)); return *this; }
    Text& operator=(const std::string& s) noexcept { assign(std::string_view(s)); return *this; }
    template <std::size_t M>
    constexpr Text& operator=(const Text<M>& other) noexcept { assign(other.view()); return *this; }

    constexpr void assign(std::string_view s) noexcept {
        const std::size_t n = std::min(s.size(), N);
        for (std::size_t i = 0; i < n; ++i) data_[i] = s[i];
        for (std::size_t i = n; i < N; ++i) data_[i] = ' ';
    }

    // Writes s into the 1-based columns first..first+len(s)-1, cut at N.
    constexpr void put(std::size_t first, std::string_view s) noexcept {
        for (std::size_t i = 0; i < s.size() && first + i <= N; ++i)
            if (first + i >= 1) data_[first + i - 1] = s[i];
    }

    // The 1-based columns first..last, clamped to the text.
    constexpr std::string_view sub(std::size_t first, std::size_t last) const noexcept {
        if (first < 1) first = 1;
        if (last > N) last = N;
        if (first > last) return {};
        return view().substr(first - 1, last - first + 1);
    }

    constexpr void clear() noexcept { data_.fill(' '); }

    constexpr std::string_view view() const noexcept { return {data_.data(), N}; }
    constexpr std::string_view trimmed() const noexcept { return trimRight(view()); }
    std::string str() const { return std::string(view()); }
    std::string trimmedStr() const { return std::string(trimmed()); }
    constexpr bool blank() const noexcept { return trimmedLength(view()) == 0; }

    constexpr char* data() noexcept { return data_.data(); }
    constexpr const char* data() const noexcept { return data_.data(); }
    static constexpr std::size_t size() noexcept { return N; }

    // 1-based column access, as the record layouts count.
    constexpr char& col(std::size_t i) noexcept { return data_[i - 1]; }
    constexpr char col(std::size_t i) const noexcept { return data_[i - 1]; }
    constexpr char& operator[](std::size_t i) noexcept { return data_[i]; }
    constexpr char operator[](std::size_t i) const noexcept { return data_[i]; }

    constexpr operator std::string_view() const noexcept { return view(); }  // NOLINT

    template <std::size_t M>
    constexpr bool operator==(const Text<M>& o) const noexcept { return textEquals(view(), o.view()); }
    constexpr bool operator==(std::string_view o) const noexcept { return textEquals(view(), o); }
    constexpr bool operator==(const char* o) const noexcept { return textEquals(view(), std::string_view(o)); }

    // Ordering as Fortran compares texts: the shorter padded with blanks.
    template <std::size_t M>
    constexpr bool operator<(const Text<M>& o) const noexcept { return trimmed() < o.trimmed(); }

private:
    std::array<char, N> data_{};
};

// Hash that agrees with Text equality (trailing blanks ignored).
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(trimRight(s));
    }
    template <std::size_t N>
    std::size_t operator()(const Text<N>& t) const noexcept { return (*this)(t.view()); }
};

struct TextEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return textEquals(a, b); }
};

}  // namespace zelo
