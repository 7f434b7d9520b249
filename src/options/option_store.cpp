/*
 * Finds and changes options by one pattern: open the file that the shared state names, go through
 * its records, close the unit. The routines that change values collect the records in memory and
 * rewrite the file only after the reading is complete, so a stop for too many entries leaves the
 * old contents in place. Copying a whole file needs a second unit for the target. Errors end in
 * stopOptionSystem, which throws, so a unit that is already open is closed before that call.
 */
#include "options/option_store.h"

#include <algorithm>
#include <vector>

#include "common/words.h"
#include "options/option_system.h"
#include "runtime/units.h"

namespace zelo {

namespace {

using OptionRecord = Text<kOptionRecordLength>;

// A file name held in a fixed-length field: up to its last character that
// is neither blank nor NUL.
std::string fileName(std::string_view field) {
    return std::string(field.substr(0, static_cast<std::size_t>(TRIMLEN(field))));
}

// Taken from the state at each call, so a changed file name takes effect with the next operation.
std::string localOptionFile() { return fileName(optionSystemState().localOptionFile.view()); }

[[noreturn]] void openOptionFileError(std::string_view routine, int status) {
    stopOptionSystem({" **** Error in Routine " + std::string(routine) + " : Open Option File",
                      std::string(kCaptionOpenFile) + optionSystemState().localOptionFile.str(),
                      std::string(kCaptionStatus) + statusField(status)});
}

// Closes the unit first, because the stop does not return to the caller. Both callers get here
// before any rewriting has begun.
[[noreturn]] void tooManyEntries(std::string_view routine, int unit) {
    units::close(unit);
    stopOptionSystem({" **** Error in Routine " + std::string(routine) + " : Too many Entries in",
                      std::string(kCaptionFile) + optionSystemState().localOptionFile.str(),
                      "            max. Entries      : " + statusField(kOptionRecords)});
}

// Opens the local option file (it must exist) on the option-file unit.
int openOptionFile(std::string_view routine, units::Action action) {
    const int unit = optionSystemState().optionFileUnit;
    const int status = units::open(unit, {localOptionFile(), units::OpenStatus::Old, action});
    if (status != 0) openOptionFileError(routine, status);
    return unit;
}

// The next record, read as 256 characters; false at the end of the file
// or at a read error, which ends the reading as the end of the file does.
bool readOptionRecord(int unit, OptionRecord& record) {
    std::string line;
    // End of file and read error look the same to the callers, so their loops need only one test.
    if (units::readRecord(unit, line) != units::ReadResult::Ok) return false;
    record = line;
    return true;
}

// The record's name field in upper case.
Text<kOptionNameLength> upperName(const OptionRecord& record) {
    // Works on a copy of columns 1 to 20; a caller that wants the upper-case name in the record
    // has to put it back, as MODOPT does.
    Text<kOptionNameLength> name(record.sub(1, kOptionNameLength));
    CNVCASE(1, name);
    return name;
}

void putValue(OptionRecord& record, std::string_view value) {
    // The detour through a field of 236 characters overwrites columns 21 to 256 completely: after
    // "ENGLISH", a new value "GER" leaves no "LISH" behind.
    const Text<kOptionValueLength> v(value);
    record.put(kOptionNameLength + 1, v.view());
}

OptionRecord newRecord(std::string_view name, std::string_view value) {
    OptionRecord record;
    record.put(1, Text<kOptionNameLength>(name).view());
    putValue(record, value);
    return record;
}

void copyValue(const OptionRecord& record, std::span<char> value) {
    // The stored value has 236 characters. A target of 16 takes the first 16 of them, while a
    // target of 256 gets blanks in its last 20 places.
    const std::string_view stored = record.sub(kOptionNameLength + 1, kOptionRecordLength);
    for (std::size_t i = 0; i < value.size(); ++i) value[i] = i < stored.size() ? stored[i] : ' ';
}

// Rewrites the option file open on unit from its first record.
void rewriteOptionFile(int unit, const std::vector<OptionRecord>& records, bool trimmed) {
    // The reading has left the unit at the end of the file, so writing must go back to the first
    // record.
    units::rewind(unit);
    for (const OptionRecord& record : records) {
        if (!trimmed) {
            units::writeRecord(unit, record.view());
        } else if (record.blank()) {
            // Trimming would leave nothing of a blank record; one blank is written to keep its
            // place in the file.
            units::writeRecord(unit, " ");
        } else {
            units::writeRecord(unit, record.trimmed());
        }
    }
    units::endFile(unit);  // nothing of the old file remains behind
}

std::size_t listLength(std::size_t a, std::size_t b, int n) {
    // Tested before the conversion to an unsigned type, where -1 would become a huge number. With
    // 10 names, 8 values and n = 12 the result is 8.
    if (n <= 0) return 0;
    return std::min({a, b, static_cast<std::size_t>(n)});
}

}  // namespace

void GETOPT(std::string_view name, std::span<char> value) {
    // Blanked before the search, so that a name without a record yields a blank value.
    for (char& c : value) c = ' ';
    const int unit = openOptionFile("GETOPT", units::Action::Read);
    OptionRecord record;
    // The loop does not stop at a match; a later record of the same name overwrites the value
    // found earlier.
    while (readOptionRecord(unit, record))
        if (upperName(record) == name) copyValue(record, value);
    units::close(unit);
}

void MODOPT(std::string_view name, std::string_view value) {
    const Text<kOptionRecordLength> work(value);
    const int unit = openOptionFile("MODOPT", units::Action::ReadWrite);
    std::vector<OptionRecord> records;
    OptionRecord record;
    bool found = false;
    while (readOptionRecord(unit, record)) {
        // Tested before the record is added: 256 records are accepted, and reading a 257th stops
        // the program.
        if (static_cast<int>(records.size()) == kOptionRecords) tooManyEntries("MODOPT", unit);
        record.put(1, upperName(record).view());
        // Every record of the name receives the value, so that GETOPT,
        // which takes the last record of a name, returns what was set.
        if (textEquals(record.sub(1, kOptionNameLength), name)) {
            putValue(record, work.view());
            found = true;
        }
        records.push_back(record);
    }
    // A blank value means not set, so it needs no record of its own when the name is missing.
    if (!found && !work.blank()) {
        if (static_cast<int>(records.size()) == kOptionRecords) tooManyEntries("MODOPT", unit);
        records.push_back(newRecord(name, work.view()));
    }
    rewriteOptionFile(unit, records, false);
    units::close(unit);
}

void RDDATA(std::span<const Text<20>> names, std::span<Text<256>> values, int n) {
    const std::size_t count = listLength(names.size(), values.size(), n);
    // Only the first count values are blanked; entries beyond them keep what they held.
    for (std::size_t k = 0; k < count; ++k) values[k].clear();
    const int unit = openOptionFile("RDDATA", units::Action::Read);
    OptionRecord record;
    while (readOptionRecord(unit, record)) {
        const Text<kOptionNameLength> stored = upperName(record);
        // One pass through the file serves the whole list, with each record compared against every
        // name.
        for (std::size_t k = 0; k < count; ++k)
            if (stored == names[k]) copyValue(record, std::span<char>(values[k].data(), values[k].size()));
    }
    units::close(unit);
}

void WRDATA(std::span<const Text<20>> names, std::span<Text<256>> values, int n) {
    const std::size_t count = listLength(names.size(), values.size(), n);
    const int unit = openOptionFile("WRDATA", units::Action::ReadWrite);
    std::vector<OptionRecord> records;
    OptionRecord record;
    // Every record is kept, blank records included, so that nothing behind
    // a blank record is lost.
    while (readOptionRecord(unit, record)) {
        if (!record.blank()) {
            const std::string_view stored = record.sub(1, kOptionNameLength);
            for (std::size_t i = 0; i < count; ++i) {
                if (textEquals(stored, names[i].view())) {
                    putValue(record, values[i].view());
                    // A blank value marks the entry as stored, so the loop after the reading adds
                    // only those still holding text.
                    values[i].clear();
                }
            }
        }
        records.push_back(record);
        if (static_cast<int>(records.size()) == kOptionRecords) tooManyEntries("WRDATA", unit);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (values[i].blank()) continue;
        if (static_cast<int>(records.size()) == kOptionRecords) tooManyEntries("WRDATA", unit);
        records.push_back(newRecord(names[i].view(), values[i].view()));
        values[i].clear();
    }
    rewriteOptionFile(unit, records, true);
    units::close(unit);
}

void CPYOPT(std::string_view source, std::string_view target) {
    const std::string to = fileName(target);
    // An existing target ends the call before the source is opened, so a missing default file does
    // no harm then.
    if (units::fileExists(to)) return;
    const int in = optionSystemState().optionFileUnit;
    int status = units::open(in, {fileName(source), units::OpenStatus::Old, units::Action::Read});
    if (status != 0)
        stopOptionSystem({" **** Error in Routine CPYOPT : Open Default-Option-File not possible",
                          std::string(kCaptionFile) + std::string(source),
                          std::string(kCaptionStatus) + statusField(status)});
    status = units::open(kOptionCopyUnit, {to, units::OpenStatus::Unknown, units::Action::Write});
    if (status != 0) {
        units::close(in);
        stopOptionSystem({" **** Error in Routine CPYOPT : Open local Option-File not possible",
                          std::string(kCaptionFile) + std::string(target),
                          std::string(kCaptionStatus) + statusField(status)});
    }
    OptionRecord record;
    while (readOptionRecord(in, record)) units::writeRecord(kOptionCopyUnit, record.trimmed());
    units::close(kOptionCopyUnit);
    units::close(in);
}

void SETHIDE(std::string_view name, std::string_view value) {
    Text<kOptionRecordLength> word(value);
    // Upper case and left justification let " hide" count as HIDE.
    CNVCASE(1, word);
    LJUST(word);
    std::string marker("$");
    marker += trimRight(name);
    if (word.blank() || word == "HIDE") {
        MODOPT(marker, "HIDDEN");
    } else {
        // The blank value clears an existing marker and adds no record where there is none.
        MODOPT(marker, " ");
    }
}

void SAVEOPTAS(std::string_view newName) {
    OptionSystemState& state = optionSystemState();
    CPYOPT(state.localOptionFile.view(), newName);
    // Switched only after the copy, which does not return on failure. If newName already existed,
    // its own contents are the options from here on.
    state.localOptionFile = newName;
}

}  // namespace zelo
