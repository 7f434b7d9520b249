/*
 * Blanks control bytes one for one, so the columns of a record keep their places, and drops at
 * most one Ctrl-Z from its end.
 */
#include "runtime/user_records.h"

namespace zelo {

namespace {
bool isControl(char c) {
    // Where char is signed, byte 0xE4 would be negative and pass as less than 32.
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
}
}  // namespace

void blankControlBytes(std::string& record) {
    for (char& c : record)
        if (isControl(c)) c = ' ';
}

std::string blankControlBytes(std::string_view text) {
    std::string s(text);
    blankControlBytes(s);
    return s;
}

bool isFinalCtrlZ(std::string_view record) {
    bool seen = false;
    for (char c : record) {
        if (c == '\x1a' && !seen) {
            seen = true;
        } else if (c != ' ') {
            return false;
        }
    }
    return seen;
}

void cleanUserRecord(std::string& record) {
    // Dropping comes before blanking, which would leave a space behind: "AB" plus code 26 becomes
    // "AB".
    if (!record.empty() && record.back() == '\x1a') record.pop_back();
    blankControlBytes(record);
}

}  // namespace zelo
