#include "driver/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "common/console.h"
#include "common/file_guard.h"
#include "driver/main_routine.h"
#include "common/run_state.h"
#include "common/sysserv.h"
#include "common/text_messages.h"
#include "common/words.h"
#include "common/text_table.h"
#include "runtime/format.h"
#include "runtime/units.h"
#include "runtime/user_records.h"
#include "xmlout/xml_file.h"

namespace zelo {

namespace {

// The status shown when an output would be opened on an input of the run.
constexpr int kRefusedStatus = -1;

std::string trimmedName(std::string_view field) {
    return std::string(field.substr(0, static_cast<std::size_t>(TRIMLEN(field))));
}

void showOpenError(int status, std::string_view name) { PUTLINE(openErrorLine(status, name, 160), 79); }

// The prompt of text entry `entry` with the current name; the answer goes
// into answer. False at the end of input.
bool prompt(int entry, std::string_view current, Text<512>& answer) {
    std::string templ(textTable().entry(entry).view());
    templ.resize(1024, ' ');
    Text<1024> shown;
    ERRORG(templ, shown, trimmedName(current), " ", " ");
    PUTTEXT(shown.view(), TRIMLEN1(shown.view()));
    int n = 0;
    const bool ok = GETLINE(answer, n);
    const std::string cleaned = blankControlBytes(std::string_view(answer.view()));
    answer = cleaned;
    return ok;
}

// A typed name loses its leading blanks, keeping at most 80 characters.
Text<512> withoutLeadingBlanks(const Text<512>& name) {
    std::string_view v = name.view();
    std::size_t first = 0;
    while (first < v.size() && v[first] == ' ') ++first;
    if (first == 0) return name;
    return Text<512>(Text<80>(v.substr(first)).view());
}

bool readFirstLine(int unit, Text<1024>& line) {
    std::string record;
    if (units::readRecord(unit, record) != units::ReadResult::Ok) {
        line.clear();
        return false;
    }
    cleanUserRecord(record);
    line = record;
    return true;
}

int openOld(int unit, const std::string& name) {
    return units::open(unit, {name, units::OpenStatus::Old, units::Action::Read});
}

// Whether a file of that name can be created or replaced for writing,
// without creating or changing it: 0, else the error status of the open
// that would fail. A file that is not a regular file is refused as the
// file layer refuses it (a FIFO would wait for a reader, a device would
// take the records elsewhere).
int creatable(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        if (const int kind = units::outputKindStatus(name); kind != 0) return kind;
        return ::access(name.c_str(), W_OK) == 0 ? 0 : errno;
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno != 0 ? errno : EIO;
    ::close(fd);
    ::unlink(name.c_str());
    return 0;
}

// The line that ends a run whose file `name`, written without a prompt, is
// the run's file `other`.
void showClash(std::string_view name, std::string_view other) {
    const std::string line = " **** Error: " + std::string(name) + " would overwrite " + std::string(other) +
                             ": the run ends before it writes a file.";
    PUTLINE(line, static_cast<int>(line.size()));
}

// The spare unit on which the IF lines of the run file are looked through.
constexpr int kRunFileScanUnit = 29;

}  // namespace

std::vector<std::string> inputsOfRunFile(const std::string& runFile, int unit) {
    std::vector<std::string> inputs;
    if (units::open(unit, {runFile, units::OpenStatus::Old, units::Action::Read}) != 0) return inputs;
    std::string record;
    for (;;) {
        const units::ReadResult r = units::readRecord(unit, record);
        if (r == units::ReadResult::End) break;
        if (r == units::ReadResult::Error) continue;
        cleanUserRecord(record);
        if (record.compare(0, 2, "IF") != 0) continue;
        for (int w = 1; w <= 2; ++w) {
            Text<512> name;
            CPYWORDS(name, 1, 512, record, 3, w);
            if (!name.blank()) inputs.push_back(trimmedName(name.view()));
        }
    }
    units::close(unit, units::CloseStatus::Keep);
    return inputs;
}

std::string openErrorLine(int status, std::string_view name, std::size_t length) {
    std::string line = " IOSTAT=" + fmt::writeRecord("(I6)", {status});
    line += textTable().entry(130).view().substr(0, 36);
    line += trimRight(name);
    // A field of its own length: cut, or padded with blanks, so that a log
    // receives the first 79 characters of it as they stand.
    line.resize(length, ' ');
    return line;
}

void setDefaultNames(RunFileNames& names) {
    const std::string_view run = names.runFile.view();
    const std::size_t dot = run.find('.');
    const std::size_t blank = run.find(' ');
    if (dot != std::string_view::npos && dot >= 1) {
        names.baseName = run.substr(0, dot);
    } else if (blank != std::string_view::npos && blank >= 1) {
        names.baseName = run.substr(0, blank);
    } else {
        names.baseName = run;
    }
    auto derive = [&](Text<512>& target, std::string_view ext) {
        target = names.baseName;
        ADDEXT(target, ext);
    };
    derive(names.coordinateFile, "koo");
    derive(names.measurementFile, "mes");
    derive(names.listing, "prn");
    derive(names.resultFile, "res");
    derive(names.graphics, "ipl");
}

FileSetResult OPENFILES(const UnitNumbers& u, RunFileNames& names) {
    names.coordinateFile.clear();
    names.measurementFile.clear();

    // The run file: its own name, else FILENAME (tried once), else the console.
    bool filenameTried = false;
    for (;;) {
        if (!names.runFile.blank()) {
            const std::string run = trimmedName(names.runFile.view());
            const int status = openOld(u.runFile, run);
            if (status == 0) break;
            showOpenError(status, run);
        }
        std::string value;
        int set = 0;
        if (!filenameTried) GETENVSTR("FILENAME", value, set);
        filenameTried = true;
        if (set == 1 && value[0] != '.') {
            names.runFile = blankControlBytes(std::string_view(value));
        } else {
            Text<512> intest("intest");
            ADDEXT(intest, "dat");
            if (!prompt(60, intest.view(), names.runFile)) return FileSetResult::EndOfInput;
        }
        if (names.runFile.blank()) {
            Text<512> intest("intest");
            ADDEXT(intest, "dat");
            names.runFile = intest;
        } else {
            names.runFile = withoutLeadingBlanks(names.runFile);
        }
        setDefaultNames(names);
    }
    const std::string runName = trimmedName(names.runFile.view());

    Text<1024> line;
    readFirstLine(u.runFile, line);
    if (line.sub(1, 2) == "IF") {
        Text<512> word;
        CPYWORDS(word, 1, 512, line.view(), 3, 1);
        if (!word.blank()) names.coordinateFile = word;
        const std::string koo = trimmedName(names.coordinateFile.view());
        int status = openOld(u.coordinates, koo);
        if (status != 0) {
            showOpenError(status, koo);
            return FileSetResult::InputMissing;
        }
        units::close(u.coordinates, units::CloseStatus::Keep);

        CPYWORDS(word, 1, 512, line.view(), 3, 2);
        if (!word.blank()) names.measurementFile = word;
        const std::string mes = trimmedName(names.measurementFile.view());
        status = openOld(u.measurements, mes);
        if (status != 0) {
            showOpenError(status, mes);
            return FileSetResult::InputMissing;
        }
        units::close(u.measurements, units::CloseStatus::Keep);
        readFirstLine(u.runFile, line);
    } else {
        names.coordinateFile.clear();
        names.measurementFile.clear();
    }
    const bool ofLine = line.sub(1, 2) == "OF";

    // No output may be opened on an input of the run (the run file and every
    // file that an IF line of any job names), on the log, on another output
    // of the set, or on a work file of fixed name: that would destroy the
    // input or lose an output.
    FileGuard& guard = fileGuard();
    guard.inputs = inputsOfRunFile(runName, kRunFileScanUnit);
    guard.inputs.insert(guard.inputs.begin(), runName);
    for (const Text<512>* input : {&names.coordinateFile, &names.measurementFile}) {
        const std::string name = trimmedName(input->view());
        if (!name.empty()) guard.inputs.push_back(name);
    }
    guard.inputs = distinctNames(std::move(guard.inputs));
    guard.outputs.clear();
    guard.workFiles.assign(std::begin(kWorkFileNames), std::end(kWorkFileNames));
    if (!guard.optionFile.empty()) guard.workFiles.push_back(guard.optionFile);
    const std::string logName = trimmedName(names.logFile.view());
    if (!logName.empty()) guard.outputs.push_back(logName);
    const std::string matrixName(kMatrixFileName);
    auto collides = [&](const std::string& name) {
        return sameFileAsAny(name, guard.inputs) || sameFileAsAny(name, guard.outputs) ||
               sameFileAsAny(name, guard.workFiles) || sameFileName(name, matrixName);
    };

    // The matrix file has no prompt: on an input of the run it ends the run
    // before any output is opened.
    const std::string matrixClash = readByRun(matrixName);
    if (!matrixClash.empty() || sameFileName(matrixName, logName)) {
        showClash(matrixName, matrixClash.empty() ? logName : matrixClash);
        return FileSetResult::Clash;
    }

    struct Output {
        Text<512>* name;
        int unit;
        int promptEntry;
    };
    const Output outputs[3] = {{&names.listing, u.listing, 61}, {&names.resultFile, u.result, 62},
                               {&names.graphics, u.graphics, 63}};
    for (int w = 1; w <= 3; ++w) {
        const Output& out = outputs[w - 1];
        bool failed = false;
        for (;;) {
            if (ofLine && !failed) {
                Text<512> word;
                CPYWORDS(word, 1, 512, line.view(), 3, w);
                if (!word.blank()) *out.name = word;
            } else {
                Text<512> answer;
                if (!prompt(out.promptEntry, out.name->view(), answer)) return FileSetResult::EndOfInput;
                if (!answer.blank()) {
                    answer = withoutLeadingBlanks(answer);
                    const std::string_view a = answer.view();
                    *out.name = a.substr(0, a.find(' '));
                }
            }
            const std::string name = trimmedName(out.name->view());
            const std::string xmlName = name + "x";
            int status = kRefusedStatus;
            std::string shown = name;
            if (!collides(name) && !(w == 1 && collides(xmlName))) {
                // The XML result file follows the listing's name: a listing
                // whose XML file cannot be created is refused with it.
                status = creatable(name);
                if (status == 0 && w == 1) {
                    status = creatable(xmlName);
                    if (status != 0) shown = xmlName;
                }
                if (status == 0)
                    status = units::open(out.unit, {name, units::OpenStatus::Unknown, units::Action::Write});
            }
            if (status == 0) {
                guard.outputs.push_back(name);
                if (w == 1) guard.outputs.push_back(xmlName);
                break;
            }
            showOpenError(status, shown);
            failed = true;
        }
    }

    // Back to the first line for the control-card reader.
    units::close(u.runFile, units::CloseStatus::Keep);
    openOld(u.runFile, runName);

    XMLOPEN(trimmedName(names.listing.view()) + "x");

    guard.outputs.push_back(matrixName);
    const int matrixStatus = units::open(u.matrix, {matrixName, units::OpenStatus::Unknown, units::Action::Write});
    guard.matrixOpenStatus = matrixStatus;
    return FileSetResult::Opened;
}

}  // namespace zelo
