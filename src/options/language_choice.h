// The interface language: which language files exist, which one the run
// takes (a language word on the command line, the option LANGUAGE, else the
// preferred one of the files present), the language question of an
// interactive start, and the built-in interface texts of each language.
// These are steps of INIOPT; they work on OptionSystemState.
#pragma once

#include <string_view>

#include "options/option_system.h"

namespace zelo {

// True when commandLine holds code, all in upper or all in lower case, as
// a whole blank-separated word: "GER" and "ger" count, "burger.dat" and
// "Ger" do not. The run start-up uses the same test when it stores a
// language word as the option LANGUAGE.
bool hasLanguageWord(std::string_view commandLine, std::string_view code);

// True for the four language codes "GER", "FRN", "ITL" and "ENG".
bool isLanguageCode(std::string_view code);

// Probes the language files defOptDir + baseName + "." + code, fills the
// codes found, their display list and the language code of
// OptionSystemState, and returns how many were found (0: none). With two
// or more files the option LANGUAGE (only a language code whose file
// exists) and then the language words of the command line decide.
int chooseLanguage(std::string_view defOptDir, std::string_view baseName);

// The language question of an interactive start on the prompt row; the
// answer's first letter (d, e, f, i) chooses the language code, RETURN
// alone keeps it. End of input ends the program.
void askLanguage();

// Fills interface texts 1 to 14 for the language code: ENG, FRN and ITL
// their own texts, any other code the German ones.
void setInterfaceTexts(std::string_view languageCode, InterfaceTexts& texts);

}  // namespace zelo
