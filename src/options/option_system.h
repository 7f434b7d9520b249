// The option system's global block: the names of the option and language
// files, the chosen interface language and its texts. INIOPT fills it once
// per run; the option store, the language-file readers and the menu
// routines read it.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace zelo {

// The built-in texts of the start-up questions and the menu routines:
// 64 slots of 128 characters, slots 1 to 14 filled in the chosen language.
struct InterfaceTexts {
    static constexpr int kSlots = 64;
    std::array<Text<128>, kSlots + 1> slots;  // 1-based; slots[0] unused

    Text<128>& text(int i) { return slots[static_cast<std::size_t>(i)]; }
    const Text<128>& text(int i) const { return slots[static_cast<std::size_t>(i)]; }
};

struct OptionSystemState {
    Text<256> languageFilePath;  // DEF_OPT directory + base name + "." + language code
    int languageFileUnit = 97;
    Text<60> screenHeader;       // base name, a blank and the version text
    Text<16> languageCode;       // "GER", "FRN", "ITL" or "ENG"
    InterfaceTexts interfaceTexts;
    Text<256> localOptionFile;   // the file every store operation reads and writes
    int optionFileUnit = 98;

    // INIOPT's own data.
    bool started = false;         // set by the first INIOPT call
    Text<256> defaultOptionFile;  // DEF_OPT directory + base name + ".DEF"
    std::array<Text<3>, 5> codesFound;  // 1-based, in probing order
    int codesFoundCount = 0;
    int languagePosition = 0;     // position of the language code among the codes found
    Text<32> displayList;         // " <i>, <e>, <f>, <d>" for the languages found

    void reset() { *this = OptionSystemState{}; }
};
OptionSystemState& optionSystemState();

// Unit on which CPYOPT and the provisional copy write their target.
inline constexpr int kOptionCopyUnit = 99;

// A fatal error of the option and language routines: writes the lines
// through PUTLINE, each at its full length, and stops with exit status 2.
[[noreturn]] void stopOptionSystem(std::initializer_list<std::string> lines);

// The 32-character captions of the detail lines of these errors.
inline constexpr std::string_view kCaptionOpenFile = "            Open File         : ";
inline constexpr std::string_view kCaptionFile = "            File              : ";
inline constexpr std::string_view kCaptionStatus = "            I/O-Status        : ";

// A status or count as I5, for the detail lines.
std::string statusField(int status);

}  // namespace zelo
