// The start-up of the option system: names the option and language files,
// makes sure the local option file exists, chooses the interface language
// and records it in the option LANGUAGE. It acts on its first call of a run
// only; every later call returns at once.
#pragma once

#include <string>
#include <string_view>

namespace zelo {

// version: the program's version text; defOptDir: the directory of the
// default option file and the language files, ending in a separator;
// baseName: the base name of those files ("zelo11"). A flag is on when it
// is odd; with all three off (a run from the command line) nothing is shown
// or asked. optionFileFlag is set to 0 when FILENAME names the local option
// file. A missing file stops the program (exit status 2). When the local
// option file is an input of the run (common/file_guard.h), the store is
// kept in a private copy of the default options instead, removed at the
// end of the program, so that the user's file is neither read nor written.
void INIOPT(std::string_view version, std::string_view defOptDir, std::string_view baseName, int provisionalFlag,
            int languageQuestionFlag, int& optionFileFlag);

// The local option file that INIOPT uses for baseName: the base name with
// ".OPT" in the working folder, or the value of FILENAME when it ends in
// ".OPT" and holds ".OPT" nowhere else.
std::string localOptionFileName(std::string_view baseName);

}  // namespace zelo
