// Word routines on fixed-length texts, and the process's command line.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace zelo {

// Position of the last character that is neither blank nor NUL; 0 for a
// blank text.
int TRIMLEN(std::string_view text);
// Position of the last non-blank character (NUL counts); 1 for a blank text.
int TRIMLEN1(std::string_view text);

// Removes the leading blanks of text; an all-blank text is left alone.
void LJUST(std::span<char> text);
// mode <= 1: a-z to upper case; 2: A-Z to lower case; otherwise the first
// character upper case and all others lower case. Only ASCII letters change.
void CNVCASE(int mode, std::span<char> text);

template <std::size_t N>
void LJUST(Text<N>& t) { LJUST(std::span<char>(t.data(), N)); }
inline void LJUST(std::string& s) { LJUST(std::span<char>(s.data(), s.size())); }
template <std::size_t N>
void CNVCASE(int mode, Text<N>& t) { CNVCASE(mode, std::span<char>(t.data(), N)); }
inline void CNVCASE(int mode, std::string& s) { CNVCASE(mode, std::span<char>(s.data(), s.size())); }

// Searches values(lo..hi) for value; values is indexed as the table's rows
// (values[i] is row i). The first index found, 0 when none or hi < lo.
int FINDIVAL(std::span<const int> values, int lo, int hi, int value);
// The same from hi downward to lo.
int FINDIVALR(std::span<const int> values, int hi, int lo, int value);

// The n-th word of line; every character of separators is a separator.
// status: 0, -2 when there is no n-th word (the word is then blank), -1 when
// the line was longer than the 2048-character work field. For n < 0 the word
// is the rest of the line from the |n|-th word on.
struct WordResult {
    std::string word;  // without trailing blanks
    int status = 0;
};
WordResult GETNWORD(std::string_view line, int n, std::string_view separators);

// Places the n-th blank-separated word of source, counting from the 1-based
// position start, into target(first:last) and blank-fills the rest of it.
void CPYWORDS(std::span<char> target, int first, int last, std::string_view source, int start, int n);
template <std::size_t N>
void CPYWORDS(Text<N>& target, int first, int last, std::string_view source, int start, int n) {
    CPYWORDS(std::span<char>(target.data(), N), first, last, source, start, n);
}

// Items 1..n of the terminal description's list of 4-character items.
void SPLITW4(std::span<Text<4>> items, int n);
// The value of the first NAME=value item of the terminal description that
// contains name; blank when none.
std::string GETNAMVAL(std::string_view name);

// The numbered string registry (40 strings of 80 characters).
void SETSTRN(int key, std::string_view text);
Text<80> GETSTRN(int key);
void resetStringRegistry();

// The command line: the program path in double quotes followed by the
// arguments joined by blanks, as the operating system hands it over.
void setCommandLine(int argc, char** argv);
void setCommandLine(std::string raw);
std::string GETCMDRAW();
// The command line without a quoted program path; CR and LF become blanks.
std::string GETCMDARG();
// GETCMDARG into a 512-character field.
Text<512> GETCMDL();

}  // namespace zelo
