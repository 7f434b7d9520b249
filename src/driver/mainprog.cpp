#include "driver/mainprog.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_guard.h"
#include "driver/end_of_run.h"
#include "driver/job_loop.h"
#include "common/listing_texts.h"
#include "driver/main_routine.h"
#include "driver/run_files.h"
#include "common/sysserv.h"
#include "common/text_messages.h"
#include "options/language_choice.h"
#include "options/language_file.h"
#include "options/option_startup.h"
#include "options/option_store.h"
#include "common/terminal.h"
#include "common/run_state.h"
#include "common/version.h"
#include "common/words.h"
#include "listing/tolerance_tables.h"
#include "runtime/format.h"
#include "runtime/program_stop.h"
#include "runtime/units.h"
#include "runtime/user_records.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_writer.h"

namespace zelo {

MainRoutineState& mainRoutineState() {
    static MainRoutineState block;
    return block;
}

char homePathSeparator(std::string_view home) {
    return home.find('\\') != std::string_view::npos ? '\\' : '/';
}

std::string defaultOptionDirectory(std::string_view home, char separator) {
    std::string dir(home.substr(0, static_cast<std::size_t>(TRIMLEN(home))));
    dir += separator;
    dir += "DEF_OPT";
    dir += separator;
    return dir.substr(0, std::min<std::size_t>(dir.size(), 255));
}

CommandLineState& commandLineState() {
    static CommandLineState block;
    return block;
}

namespace {

constexpr int kLogUnit = 30;

// Position (1-based) of the first occurrence of option in the line; 0 when absent.
int findOption(std::string_view line, std::string_view option) {
    const std::size_t p = line.find(option);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

[[noreturn]] void commandLineError(std::string_view line) {
    SHOWMSG(line, -1);
    throw ProgramStop{kExitCommandLine};
}

// The word behind the option at the given position, in a 512-character field.
Text<512> wordBehind(std::string_view line, int position) {
    Text<512> name;
    CPYWORDS(name, 1, 512, line, position, 2);
    return name;
}

std::string fileName(const Text<512>& field) {
    return std::string(field.view().substr(0, static_cast<std::size_t>(TRIMLEN(field.view()))));
}

// The spare unit on which the IF lines of the run file are looked through.
constexpr int kRunFileScanUnit = 29;

// The local option file of the option store ("zelo11.OPT", or the one that
// FILENAME names).
std::string optionFileName() { return localOptionFileName("zelo11"); }

void openLogFile(CommandLineState& cl) {
    RunFileNames& names = runFileNames();
    names.logFile = wordBehind(cl.commandLine.view(), cl.logPos);
    const std::string log = fileName(names.logFile);
    SETUNITS(false);
    // The log is opened before the run file is looked at, and opening it
    // empties it: a log named like the run file would destroy the run file.
    const int runPos = cl.smallFPos != 0 ? cl.smallFPos : cl.bigFPos;
    if (runPos != 0 && !log.empty()) {
        const std::string run = fileName(wordBehind(cl.commandLine.view(), runPos));
        if (sameFileName(log, run)) {
            unitNumbers().log = unitNumbers().screen;
            commandLineError(" **** Error: -l argument: log file is the dat-file: " + log);
        }
        for (const std::string& input : inputsOfRunFile(run, kRunFileScanUnit)) {
            if (sameFileName(log, input)) {
                unitNumbers().log = unitNumbers().screen;
                commandLineError(" **** Error: -l argument: log file is an input of the run: " + log);
            }
        }
    }
    // Nor may the log take the place of a work file that the run writes or
    // reads in the working folder.
    std::vector<std::string> workFiles(std::begin(kWorkFileNames), std::end(kWorkFileNames));
    workFiles.emplace_back(kMatrixFileName);
    workFiles.push_back(optionFileName());
    if (!log.empty() && sameFileAsAny(log, workFiles)) {
        unitNumbers().log = unitNumbers().screen;
        commandLineError(" **** Error: -l argument: log file is a work file of the run: " + log);
    }
    if (log.empty() || units::open(kLogUnit, {log, units::OpenStatus::Unknown, units::Action::Write}) != 0) {
        unitNumbers().log = unitNumbers().screen;
        commandLineError(" **** Error: -l argument: log file cannot be opened: " + log);
    }
}

}  // namespace

namespace {

// The start of the run after the command line: the listing texts, the home
// directory, the terminal layer, the option system with the interface
// language, the text table, the file set and the screen header. False when
// the run ends early.
bool startRun(CommandLineState& cl) {
    MainRoutineState& state = mainRoutineState();
    state.headerSuffix = "26";
    state.listingTextHome.clear();
    if (!RDTEXTF(state.listingTextHome, state.listingLanguage, unitNumbers().listingTexts, VersionText)) {
        state.resultKeepSum = 0;
        state.matrixKeepSum = 0;
        return false;
    }

    if (commandHome().set) {
        state.homeDir = commandHome().home.view();
        SHOWMSG("Environment path set to:", -1);
    } else {
        std::string value;
        int set = 0;
        GETENVSTR("KAVUNI", value, set);
        state.homeDir = set == 1 ? value : defaultHomeDirectory();
        SHOWMSG("Environment path default:", -1);
    }
    SHOWMSG(state.homeDir.view(), -1);
    BLANKLNS(1);

    state.pathSep = homePathSeparator(state.homeDir.view());
    state.defOptDir = defaultOptionDirectory(state.homeDir.view(), state.pathSep);

    TERMINIT();
    // The inputs of the run are known before the option store starts, so
    // that the store keeps off them.
    FileGuard& guard = fileGuard();
    const std::string runFile = fileName(runFileNames().runFile);
    guard.inputs = inputsOfRunFile(runFile, kRunFileScanUnit);
    guard.inputs.insert(guard.inputs.begin(), runFile);
    guard.inputs = distinctNames(std::move(guard.inputs));
    guard.optionFile = optionFileName();
    int optionFileFlag = 0;
    INIOPT(VersionText, state.defOptDir.trimmed(), "zelo11", 0, 0, optionFileFlag);
    // The language words of the command line are stored as the option; the
    // language of this run's texts is already chosen.
    if (hasLanguageWord(cl.commandLine.view(), "GER")) MODOPT("LANGUAGE", "GER");
    if (hasLanguageWord(cl.commandLine.view(), "FRN")) MODOPT("LANGUAGE", "FRN");
    GETEXT(TextTable::kEntries, textTable(), TextTable::kLength);

    const FileSetResult opened = OPENFILES(unitNumbers(), runFileNames());
    if (opened != FileSetResult::Opened) {
        if (opened == FileSetResult::EndOfInput) {
            PUTLINE(" ", 0);
            SHOWMSG(" **** End of input at the console: the run ends.", -1);
        }
        state.resultKeepSum = 0;
        state.matrixKeepSum = 0;
        return false;
    }
    state.loadedLanguage = 0;
    if (!logMode()) {
        const CapacityLimits& cap = capacityLimits();
        SHOWHEAD(unitNumbers().screen, VersionText, cap.MaxNewPoints, cap.MaxUnknowns, cap.MaxStations,
                 cap.MaxPoints, cap.MaxObservations);
    }
    state.resultKeepSum = 0;
    state.matrixKeepSum = 0;
    state.jobStatus = 3;
    state.listingLanguage = 0;
    runState().linesPerPage = 62;
    return true;
}

}  // namespace

int RUNMAIN() {
    CommandLineState& cl = commandLineState();
    RunFileNames& names = runFileNames();
    MainRoutineState& state = mainRoutineState();

    // Capacity limits and the run-wide tables come first.
    names.runFile.clear();
    cl.interactiveMark = 0;
    capacityLimits().set();
    state.listingLanguage = 0;
    SETTOLTAB();

    cl.commandLine = GETCMDL();
    commandHome().set = false;
    const std::string_view line = cl.commandLine.view();
    cl.logPos = findOption(line, " -l");
    cl.bigFPos = findOption(line, " -F");
    cl.smallFPos = findOption(line, " -f");
    cl.homePos = findOption(line, " -e");
    cl.bigAPos = findOption(line, " -A");
    cl.smallAPos = findOption(line, " -a");
    cl.smallHPos = findOption(line, " -h");
    cl.bigHPos = findOption(line, " -H");
    if (cl.logPos) ++cl.logPos;
    if (cl.bigFPos) ++cl.bigFPos;
    if (cl.smallFPos) ++cl.smallFPos;

    if (cl.logPos != 0) {
        openLogFile(cl);
    } else {
        SETUNITS(true);
    }

    if (cl.smallHPos != 0 || cl.bigHPos != 0) {
        PUTLINE(std::string("Version: ") + VersionText, 33);
        const Text<80> usage("Call:    ZELO.exe -f intest.dat -e *C:\\Program Files (x86)\\KAVUNI* -l intest.log");
        PUTLINE(usage.view(), 80);
        PUTLINE(" ", 0);
        throw ProgramStop{kExitCommandLine};
    }

    if (cl.smallFPos == 0 && cl.bigFPos == 0) commandLineError(" **** Error: -f/-F argument is missing.");
    if (cl.smallFPos != 0 && cl.bigFPos != 0) commandLineError(" **** Error: -f/-F arguments defined twice.");
    names.runFile = wordBehind(line, cl.smallFPos != 0 ? cl.smallFPos : cl.bigFPos);
    const std::string runFile = fileName(names.runFile);
    if (!units::fileExists(runFile))
        commandLineError(" **** Error: -f/F argument: dat-file not found: " + runFile);

    if (cl.homePos != 0) {
        const WordResult home = GETNWORD(line, 2, "*");
        if (home.status != 0)
            commandLineError(" **** Error: -e argument: unreadable. RC=" + fmt::writeRecord("(I2)", {home.status}));
        commandHome().home = home.word;
        commandHome().set = true;
    }

    CHKARGFLG(cl.interactiveMark);
    cl.batchMark = (cl.smallAPos != 0 || cl.bigAPos != 0 || cl.smallFPos != 0 || cl.bigFPos != 0) ? 1 : 0;
    if (cl.batchMark != 0) cl.interactiveMark = 0;

    int status = kExitFatal;
    if (startRun(cl)) {
        status = runJobs();
    }
    endOfRun();
    return status;
}

namespace {

// The line of a run that stops on a failure that no routine handles: on the
// screen or in the log, else, when that is the unit that failed, on the
// error output.
void showFatalLine(std::string_view reason) noexcept {
    try {
        std::string line = " **** Fatal error: ";
        line += reason;
        try {
            PUTLINE(line, static_cast<int>(line.size()));
            return;
        } catch (...) {
        }
        line += '\n';
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    } catch (...) {
        std::fputs(" **** Fatal error\n", stderr);
    }
}

}  // namespace

int runProgramUnit(const std::function<int()>& body) {
    int status = kExitNormal;
    std::string failure;  // what stopped the run without a routine handling it
    try {
        status = body();
        units::flushAll();
        units::closeAll();
        return status;
    } catch (const ProgramStop& stop) {
        status = stop.status;
    } catch (const std::bad_alloc&) {
        failure = "out of memory";
    } catch (const std::exception& error) {
        // Among them units::WriteFailure: a record that cannot be written.
        failure = error.what();
    } catch (...) {
        failure = "an unexpected exception";
    }
    // Whatever stopped the run: its line first, while the log is still open,
    // then the files as on a fatal stop. The XML result file keeps the lines
    // it has written, without end tags; every other file is flushed and kept
    // as it stands.
    if (!failure.empty()) {
        showFatalLine(failure);
        status = kExitFatal;
    }
    xml::closeFileAsItStands();
    const std::string unclosed = units::closeAllAsTheyStand();
    if (!unclosed.empty()) {
        showFatalLine(unclosed);
        status = kExitFatal;
    }
    return status;
}

int MAINPROG(int argc, char** argv) {
    setCommandLine(argc, argv);
    return runProgramUnit([] {
        const int status = RUNMAIN();
        // The closing lines, the end of the log and the XML result file with
        // every end tag it still lacks.
        closeProgramUnit();
        return status;
    });
}

}  // namespace zelo
