/*
 * Classifies and converts single characters by their ASCII codes, with no shared state and no
 * dependence on the locale. CHKPTCHAR is the central test: groupDesignation prints a group as a
 * character only when that test accepts its code.
 */
#include "input/reader_characters.h"

#include <string>

namespace zelo {

namespace {

// The symbols that may stand for a group besides the letters: codes 33,
// 35-38, 42, 43, 45, 47, 58-64, 92, 95, 124 and 126.
bool isCodeSymbol(unsigned char u) {
    switch (u) {
        case 33: case 35: case 36: case 37: case 38: case 42: case 43: case 45: case 47:
        case 58: case 59: case 60: case 61: case 62: case 63: case 64:
        case 92: case 95: case 124: case 126:
            return true;
        default:
            return false;
    }
}

}  // namespace

char GETFSTCHR(std::string_view field) {
    const std::string_view four = field.substr(0, field.size() < 4 ? field.size() : 4);
    for (char c : four)
        if (c != ' ') return c;
    return ' ';
}

int RETTRUE() { return -1; }

bool CHKDIGIT(char c, int mode) {
    if (c >= '0' && c <= '9') return true;
    return mode == 1 && c == ' ';
}

bool CHKPTCHAR(char c, int mode) {
    // Unsigned, so that codes above 127 compare as 128 to 255 and match no range or symbol.
    auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') u = static_cast<unsigned char>(u - 32);
    if (u >= 'A' && u <= 'Z') return true;
    if (u == ' ') return mode == 1;
    return isCodeSymbol(u);
}

std::string groupDesignation(int group, int width) {
    const auto w = static_cast<std::size_t>(width < 1 ? 1 : width);
    // With width 3, group 65 gives two blanks and A, while 48 stays a number because CHKPTCHAR
    // refuses digits. The bound of 255 keeps the cast from wrapping 321 to 65.
    if (group > 9 && group <= 255 && CHKPTCHAR(static_cast<char>(group), 0)) {
        std::string field(w, ' ');
        field.back() = static_cast<char>(group);
        return field;
    }
    std::string digits = std::to_string(group);
    if (digits.size() > w) return std::string(w, '*');
    return std::string(w - digits.size(), ' ') + digits;
}

bool UPCHAR(char& c) {
    if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 32);
        return true;
    }
    return false;
}

}  // namespace zelo
