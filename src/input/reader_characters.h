// Character routines of the input readers: the first character of a
// four-character code field and the character-class tests that decide how
// a group field of a card or record is read.
#pragma once

#include <string>
#include <string_view>

namespace zelo {

// The first character of the field after left-adjusting it; a blank when
// the field is blank. Works on the first four characters of the field
// (a shorter field counts as blank-padded).
char GETFSTCHR(std::string_view field);

// Always true, as the integer -1.
int RETTRUE();

// True for a decimal digit; in mode 1 a blank is accepted as well.
bool CHKDIGIT(char c, int mode);

// True when c, upper-cased, is a code character of the mode: a letter A-Z
// or one of ! # $ % & * + - / : ; < = > ? @ \ _ | ~ ; in mode 1 also the
// blank. c itself is not changed, so an accepting caller keeps the code of
// its own (possibly lower-case) character.
bool CHKPTCHAR(char c, int mode);

// The designation of a group (or of a systematic-parameter number) in a
// field of `width` characters: a value above 9 whose character code
// CHKPTCHAR (mode 0) accepts, the codes a one-character designator gives,
// shows as that character right-aligned; any other value as its number,
// right-aligned (asterisks when it does not fit), as the Iw edit writes it.
std::string groupDesignation(int group, int width);

// Upper-cases c when it is a letter a-z and returns true; otherwise leaves
// it and returns false.
bool UPCHAR(char& c);

}  // namespace zelo
