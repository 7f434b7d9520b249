#include "driver/run_files.h"

#include <filesystem>
#include <vector>

#include "common/console.h"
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

// True when a and b name the same file: the same device and inode when both
// exist, else the same path once made absolute and normal.
bool sameFileName(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    if (units::fileExists(a) && units::fileExists(b)) return units::sameFile(a, b);
    std::error_code ea, eb;
    const auto pa = std::filesystem::weakly_canonical(a, ea);
    const auto pb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && pa == pb;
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

}  // namespace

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

    // No output may be opened on a file of the run's input, nor on the log
    // or another output of the set: that would destroy the input or mix two
    // outputs.
    std::vector<std::string> taken{runName, trimmedName(names.coordinateFile.view()),
                                   trimmedName(names.measurementFile.view()), trimmedName(names.logFile.view())};
    auto collides = [&](const std::string& name) {
        for (const std::string& t : taken)
            if (sameFileName(name, t)) return true;
        return false;
    };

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
            int status = kRefusedStatus;
            const bool refused = collides(name) || (w == 1 && collides(name + "x"));
            if (!refused) status = units::open(out.unit, {name, units::OpenStatus::Unknown, units::Action::Write});
            if (status == 0) {
                taken.push_back(name);
                if (w == 1) taken.push_back(name + "x");
                break;
            }
            showOpenError(status, name);
            failed = true;
        }
    }

    // Back to the first line for the control-card reader.
    units::close(u.runFile, units::CloseStatus::Keep);
    openOld(u.runFile, runName);

    XMLOPEN(trimmedName(names.listing.view()) + "x");

    const std::string matrixName = "A_MAT";
    if (collides(matrixName)) {
        showOpenError(kRefusedStatus, matrixName);
        return FileSetResult::InputMissing;
    }
    units::open(u.matrix, {matrixName, units::OpenStatus::Unknown, units::Action::Write});
    return FileSetResult::Opened;
}

}  // namespace zelo
