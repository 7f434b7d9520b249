// What the main routine keeps for the whole run, beside the command line:
// the home directory and its separator, the job status, the sums that
// decide at the end which output files stay, and the listing language.
#pragma once

#include <string>
#include <string_view>

#include "runtime/text.h"

namespace zelo {

struct MainRoutineState {
    Text<255> homeDir;            // the program's home directory as the start-up uses it
    char pathSep = '/';           // separator of paths under homeDir
    Text<255> defOptDir;          // directory of the default options and language files
    Text<2> headerSuffix;         // first extension tried for the header text
    Text<512> listingTextHome;    // filled by the first load of the listing texts, reused after
    int jobStatus = 3;            // 3 running, 4 after card 94, 5 when the run file has ended
    int resultKeepSum = 0;        // result-file switches of all jobs
    int matrixKeepSum = 0;        // matrix-dump switches of all jobs
    int loadedLanguage = 0;       // listing-text language loaded; -1 after the first reload
    int listingLanguage = 0;      // listing-text language number of the current job
    int graphicsSwitch = 0;       // the last job's graphics switch (card 14 PLOT)

    // A job's control cards have been read: its result-file and matrix-dump
    // switches add to the run's sums; its graphics switch replaces the last.
    void addJobSwitches(int resultFileSwitch, int matrixDumpSwitch, int jobGraphicsSwitch) {
        resultKeepSum += resultFileSwitch;
        matrixKeepSum += matrixDumpSwitch;
        graphicsSwitch = jobGraphicsSwitch;
    }

    void reset() { *this = MainRoutineState{}; }
};
MainRoutineState& mainRoutineState();

// The separator of paths under a home directory: a backslash when the home
// holds one anywhere, else the slash.
char homePathSeparator(std::string_view home);
// The directory of the default options and language files under home.
std::string defaultOptionDirectory(std::string_view home, char separator);

}  // namespace zelo
