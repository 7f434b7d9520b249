#include "options/option_startup.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/console.h"
#include "common/file_guard.h"
#include "common/sysserv.h"
#include "common/words.h"
#include "options/language_choice.h"
#include "options/language_file.h"
#include "options/menu_screen.h"
#include "options/option_store.h"
#include "options/option_system.h"
#include "options/screen_masks.h"
#include "common/terminal.h"
#include "runtime/units.h"

namespace zelo {

namespace {

constexpr int kLanguageFileUnit = 97;
constexpr int kOptionFileUnit = 98;
constexpr std::string_view kProvisionalFile = "TPR00";
// The captions of INIOPT's own detail lines.
constexpr std::string_view kStartOpenFile = "              Open File       : ";
constexpr std::string_view kStartStatus = "              I/O-Status      : ";

bool isOn(int flag) { return flag % 2 != 0; }

std::string trimmedField(std::string_view field) {
    return std::string(field.substr(0, static_cast<std::size_t>(TRIMLEN(field))));
}

std::string firstCharacters(std::string_view text, std::size_t n) {
    return std::string(trimRight(text.substr(0, std::min(text.size(), n))));
}

[[noreturn]] void endOfInput() { stopOptionSystem({" **** Error in Routine INIOPT : End of input"}); }

// Whether name can serve as a file name: no control characters, a last
// component of at most 255 bytes, and a directory part that exists.
bool acceptableFileName(const std::string& name) {
    if (name.empty() || name.size() > 256) return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 32) return false;
    const std::filesystem::path path(name);
    if (path.filename().empty() || path.filename().string().size() > 255) return false;
    const std::filesystem::path parent = path.parent_path();
    std::error_code ec;
    return parent.empty() || std::filesystem::is_directory(parent, ec);
}

void storeLanguage() { MODOPT("LANGUAGE", optionSystemState().languageCode.view()); }

// The option-file question: a name without extension for the local
// option file, asked again until the name is acceptable; RETURN alone
// keeps the local option file.
void askOptionFile() {
    OptionSystemState& state = optionSystemState();
    const std::string prompt = std::string(state.interfaceTexts.text(13).trimmed());
    for (;;) {
        CURPOS(21, 1);
        CLREOL();
        const std::string line = prompt + "  >" + std::string(8, ' ') + "<";
        PUTTEXT(line, static_cast<int>(line.size()));
        CURPOS(21, static_cast<int>(prompt.size()) + 4);
        Text<32> answer;
        int n = 0;
        if (!GETLINE(answer, n)) endOfInput();
        LJUST(answer);
        if (answer.blank()) return;
        const std::string name = answer.trimmedStr() + ".OPT";
        if (acceptableFileName(name)) {
            state.localOptionFile = name;
            CPYOPT(state.defaultOptionFile.view(), state.localOptionFile.view());
            return;
        }
    }
}

// The provisional question; true when the answer begins with P.
bool askProvisional() {
    const OptionSystemState& state = optionSystemState();
    const std::string_view text = state.interfaceTexts.text(1).trimmed();
    CURPOS(21, 1);
    CLREOL();
    PUTLINE(text, static_cast<int>(text.size()));
    CURPOS(21, static_cast<int>(text.size()) - 1);
    Text<32> answer;
    int n = 0;
    if (!GETLINE(answer, n)) endOfInput();
    CNVCASE(1, answer);
    LJUST(answer);
    return answer[0] == 'P';
}

// Copies the local option file to TPR00, which then becomes the local
// option file, so that the file named before keeps its contents.
void makeProvisionalCopy() {
    OptionSystemState& state = optionSystemState();
    const std::string local = trimmedField(state.localOptionFile.view());
    int status = units::open(kOptionFileUnit, {local, units::OpenStatus::Old, units::Action::Read});
    if (status != 0)
        stopOptionSystem({" **** Error in Routine INIOPT : Open orig. Opt.-File",
                          std::string(kStartOpenFile) + firstCharacters(state.localOptionFile.view(), 40),
                          std::string(kStartStatus) + statusField(status)});
    status = units::open(kOptionCopyUnit,
                         {std::string(kProvisionalFile), units::OpenStatus::Unknown, units::Action::Write});
    if (status != 0) {
        units::close(kOptionFileUnit);
        stopOptionSystem({" **** Error in Routine INIOPT : Open Opt.-File (Copy)",
                          std::string(kStartOpenFile) + state.localOptionFile.str(),
                          std::string(kStartStatus) + statusField(status)});
    }
    std::string record;
    while (units::readRecord(kOptionFileUnit, record) == units::ReadResult::Ok)
        units::writeRecord(kOptionCopyUnit, Text<256>(record).view());
    units::close(kOptionCopyUnit);
    units::close(kOptionFileUnit);
    state.localOptionFile = kProvisionalFile;
}

// The private folder of an option store kept apart from the user's files;
// removed with its contents when the program ends.
class PrivateOptionFolder {
public:
    PrivateOptionFolder() = default;
    PrivateOptionFolder(const PrivateOptionFolder&) = delete;
    PrivateOptionFolder& operator=(const PrivateOptionFolder&) = delete;
    ~PrivateOptionFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // The folder, created on the first call; empty when it cannot be made.
    const std::string& path() {
        if (path_.empty()) {
            std::error_code ec;
            std::string pattern = (std::filesystem::temp_directory_path(ec) / "zelo-options-XXXXXX").string();
            if (!ec && ::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        }
        return path_;
    }

private:
    std::string path_;
};

PrivateOptionFolder& privateOptionFolder() {
    static PrivateOptionFolder folder;
    return folder;
}

}  // namespace

namespace {
// FILENAME names the local option file when it ends in ".OPT" and holds
// ".OPT" nowhere else; true then, with the name.
bool optionFileFromEnvironment(std::string& name) {
    std::string value;
    int set = 0;
    GETENVSTR("FILENAME", value, set);
    const Text<256> fileName(value);
    const std::size_t end = static_cast<std::size_t>(TRIMLEN(fileName.view()));
    const std::size_t first = fileName.view().find(".OPT");
    if (end < 4 || first != end - 4) return false;
    name = trimmedField(fileName.view());
    return true;
}
}  // namespace

std::string localOptionFileName(std::string_view baseName) {
    std::string name = trimmedField(baseName) + ".OPT";
    optionFileFromEnvironment(name);
    return name;
}

void INIOPT(std::string_view version, std::string_view defOptDir, std::string_view baseName, int provisionalFlag,
            int languageQuestionFlag, int& optionFileFlag) {
    OptionSystemState& state = optionSystemState();
    if (state.started) return;
    state.started = true;
    state.languageFileUnit = kLanguageFileUnit;
    state.optionFileUnit = kOptionFileUnit;

    const std::string base = trimmedField(baseName);
    const std::string directory = trimmedField(defOptDir);
    state.screenHeader = base + " " + std::string(version);

    int maskFlag = 0;
    CHKARGFLG(maskFlag);
    const bool mask = isOn(maskFlag);
    const bool interactive = isOn(provisionalFlag) || isOn(languageQuestionFlag) || isOn(optionFileFlag);
    if (interactive && !mask) DSPMENU(state.screenHeader.view(), "INITIALIZE OPTIONS", 0, 0, 0, state.languageCode.view());

    state.defaultOptionFile = directory + base + ".DEF";
    std::string local = base + ".OPT";
    if (optionFileFromEnvironment(local)) optionFileFlag = 0;
    state.localOptionFile = local;
    // A local option file that is an input of the run is left alone: the
    // store of this run is a private copy of the default options.
    if (!readByRun(local).empty()) {
        const std::string& folder = privateOptionFolder().path();
        if (folder.empty())
            stopOptionSystem({" **** Error in Routine INIOPT : Option-File is an input of the run",
                              std::string(kStartOpenFile) + firstCharacters(local, 40)});
        state.localOptionFile = folder + "/" + base + ".OPT";
    }

    CPYOPT(state.defaultOptionFile.view(), state.localOptionFile.view());

    if (chooseLanguage(directory, base) == 0)
        stopOptionSystem({" **** Error in Routine INIOPT : No Textfiles found  ",
                          std::string(31, ' ') + "*.GER, *.FRN etc."});
    state.languageFilePath = directory + base + "." + state.languageCode.trimmedStr();

    if (mask && interactive) {
        MSKINIOPT(base, version, state.localOptionFile, state.codesFoundCount,
                  std::span<const Text<3>>(state.codesFound).subspan(1, static_cast<std::size_t>(state.codesFoundCount)),
                  state.languagePosition, state.languageCode, isOn(optionFileFlag));
    }
    if (!mask && interactive) DSPTIT(state.languageFilePath.view(), state.languageFileUnit);

    CPYOPT(state.defaultOptionFile.view(), state.localOptionFile.view());

    if (isOn(languageQuestionFlag) && !mask) askLanguage();

    setInterfaceTexts(state.languageCode.view(), state.interfaceTexts);
    if (!state.languageCode.blank())
        state.languageFilePath = directory + base + "." + state.languageCode.trimmedStr();
    if (!units::fileExists(trimmedField(state.languageFilePath.view())))
        stopOptionSystem({" **** Error in Routine INIOPT : File does not exist",
                          std::string(kStartOpenFile) + firstCharacters(state.languageFilePath.view(), 40)});
    storeLanguage();

    if (isOn(optionFileFlag) && !mask) askOptionFile();

    if (!isOn(provisionalFlag) || mask) {
        storeLanguage();
        return;
    }
    if (!askProvisional()) {
        storeLanguage();
        return;
    }
    makeProvisionalCopy();
    storeLanguage();
}

}  // namespace zelo
