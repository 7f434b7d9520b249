/*
 * Finishes the output files of a run and prints the closing lines. endOfRun works on the shared
 * unit numbers, file names and main routine state, and decides from the switches gathered by the
 * job loop which files survive. closeProgramUnit writes through PUTLINE and BLANKLNS, either with
 * the file names or, in log mode, without them before it closes the log. Both read state that the
 * run has left behind, so they belong after the last job.
 */
#include "driver/end_of_run.h"

#include <algorithm>
#include <string>

#include "common/console.h"
#include "driver/main_routine.h"
#include "common/run_state.h"
#include "common/version.h"
#include "common/words.h"
#include "common/text_table.h"
#include "runtime/format.h"
#include "runtime/units.h"
#include "xmlout/xml_file.h"

namespace zelo {

namespace {
units::CloseStatus keepIf(bool keep) { return keep ? units::CloseStatus::Keep : units::CloseStatus::Delete; }
}  // namespace

void endOfRun() {
    const UnitNumbers& u = unitNumbers();
    const RunFileNames& names = runFileNames();
    const MainRoutineState& state = mainRoutineState();

    // Number 0 is ruled out before the unit is looked up; the same pair of tests guards each file
    // below.
    if (u.graphics != 0 && units::isOpen(u.graphics)) {
        // The first field is five wide, which is why each label is four characters and a blank.
        const fmt::Format& summary = fmt::formatCache("(A5,A)");
        auto line = [&](std::string_view label, std::string_view text) {
            const fmt::Value values[] = {label, text};
            units::writeRecord(u.graphics, fmt::writeRecord(summary, values));
        };
        line("DAT: ", names.runFile.view());
        line("KOO: ", names.coordinateFile.view());
        line("MES: ", names.measurementFile.view());
        line("RES: ", names.resultFile.view());
        line("PRN: ", names.listing.view());
        line("IPL: ", names.graphics.view());
        line("VER: ", VersionText);
        // The end mark has to follow the summary, its last records; the file itself stays open
        // until its keep switch is applied below.
        units::endFile(u.graphics);
    }
    if (u.result != 0 && units::isOpen(u.result)) units::endFile(u.result);
    if (u.listing != 0 && units::isOpen(u.listing)) {
        units::endFile(u.listing);
        // The listing depends on no switch and is kept whenever it was open.
        units::close(u.listing, units::CloseStatus::Keep);
    }
    if (u.matrix != 0 && units::isOpen(u.matrix)) {
        units::endFile(u.matrix);
        units::close(u.matrix, keepIf(state.matrixKeepSum >= 1));
    }
    // Unlike the two sums, this is the last value set: with switches 1 and then 0 in two jobs the
    // graphics file is deleted, while a result file asked for by only the first job is kept.
    if (u.graphics != 0 && units::isOpen(u.graphics)) units::close(u.graphics, keepIf(state.graphicsSwitch >= 1));
    if (u.result != 0 && units::isOpen(u.result)) units::close(u.result, keepIf(state.resultKeepSum >= 1));
    if (u.runFile != 0 && units::isOpen(u.runFile)) units::close(u.runFile, units::CloseStatus::Keep);
}

void closeProgramUnit() {
    const TextTable& texts = textTable();
    BLANKLNS(1);
    BLANKLNS(1);
    const std::string_view title = texts.entry(180).view();
    PUTLINE(title, TRIMLEN(title));
    // The rule is as long as the title in the log, at most its own 33 characters.
    const std::string_view rule = "   ==============================";
    // The rule starts with three blanks, so a title of 20 characters is underlined by 17 signs,
    // and a blank title gives length 0.
    PUTLINE(rule, std::min(TRIMLEN(title), static_cast<int>(rule.size())));
    if (!logMode()) {
        BLANKLNS(1);
        const std::string_view files = texts.entry(181).view();
        PUTLINE(files, TRIMLEN(files));
        BLANKLNS(1);
        const RunFileNames& names = runFileNames();
        // The order must match the captions in entries 182, 183 and 184.
        const Text<512>* fileNames[3] = {&names.listing, &names.resultFile, &names.graphics};
        for (int i = 0; i < 3; ++i) {
            const std::string_view caption = texts.entry(182 + i).view();
            // Takes one character more than the trimmed caption, so that the padding behind it
            // separates caption and name.
            std::string line(caption.substr(0, static_cast<std::size_t>(TRIMLEN(caption)) + 1));
            const std::string_view name = fileNames[i]->view();
            // A blank name still adds one character, as TRIMLEN1 is at least 1.
            line += name.substr(0, static_cast<std::size_t>(TRIMLEN1(name)));
            if (line.size() > 80) line.resize(80);
            PUTLINE(line, TRIMLEN(line));
        }
        BLANKLNS(1);
    } else {
        const int log = unitNumbers().log;
        // Nothing may be printed to the log after this, so it comes after the title and rule.
        units::endFile(log);
        units::close(log, units::CloseStatus::Keep);
    }
    XMLCLOSE();
}

}  // namespace zelo
