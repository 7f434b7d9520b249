/*
 * Settles the interface language from the language files present and supplies its built-in texts.
 * chooseLanguage records the codes found, their display list and the chosen code in the shared
 * OptionSystemState. askLanguage shows that list and may replace the code, so it needs
 * chooseLanguage to have run before it. setInterfaceTexts works only from the code it is given and
 * can follow either of them.
 */
#include "options/language_choice.h"

#include <array>
#include <string>

#include "common/console.h"
#include "common/words.h"
#include "options/option_store.h"
#include "common/terminal.h"
#include "runtime/units.h"

namespace zelo {

namespace {

// The widths of question and tail are fixed because askLanguage computes the cursor column from
// them; a text of another length would put the cursor beside the default letter.
struct Language {
    std::string_view code;
    char letter;
    std::string_view displayItem;
    std::string_view question;  // 16 characters
    std::string_view tail;      // 7 characters
};

// In probing order; the language found last is the default.
constexpr std::array<Language, 4> kLanguages{{
    {"ITL", 'i', "<i>,", " quale lingua   ", " ?  >i<"},
    {"ENG", 'e', "<e>,", " which Language ", " ?  >e<"},
    {"FRN", 'f', "<f>,", " quelle langue  ", " ?  >f<"},
    {"GER", 'd', "<d>,", " welche Sprache ", " ?  >d<"},
}};

// German is the fallback for a code that matches none of the other three, so the entry at index 3
// must remain the German one.
const Language& questionLanguage(std::string_view code) {
    for (const Language& l : kLanguages)
        if (l.code != "GER" && textEquals(code, l.code)) return l;
    return kLanguages[3];
}

using TextSet = std::array<std::string_view, 14>;

// The interface texts; accented letters are code page 850 bytes
// (0x82 e acute, 0x85 a grave, 0x8A e grave).
constexpr TextSet kGerman{{
    " Optionen definitiv oder provis. (<d>, <p>) ?   >d<",
    " Waehle :",
    " **** unerlaubte Eingabe :",
    " **** Option zur Zeit nicht anwaehlbar !!!",
    " **** Illegaler File-Name",
    " !!!! File existiert nicht",
    " !!!! File existiert bereits",
    " **** Fehler in der invers dargestellten Option; Bitte Eingabe wiederholen",
    " **** dieses Menue existiert nicht !!!",
    "      Bitte warten ......",
    " **** Kein Help-Text zu dieser Option",
    "====>>  weiter mit",
    " Name des lokalen Optionen-Files (ohne Extension) ?",
    " **** Kein Help-Text erhaeltlich",
}};

// The order is the same in each set: the element at index i becomes interface text i + 1, so a
// text added or moved in one language must be added or moved in the others.
constexpr TextSet kEnglish{{
    " Options definite (<d>)  or temporary (<p>) ?   >d<",
    " Select :",
    " **** Input not allowed :",
    " **** Option not available !!!",
    " **** Illegal File Name",
    " !!!! File does not exist",
    " !!!! File already exists",
    " **** Error in inverted Option; please reenter value",
    " **** This menu does not exist !!!",
    "      Please wait ......",
    " **** No help available for this option",
    "====>>  to continue, use",
    " Name of local Option File (without extension) ?",
    " **** There is no help available",
}};

// Some literals are split behind an escape because a hex escape takes in each hex digit that
// follows: without the split, the f of finitives would become part of \x82.
constexpr TextSet kFrench{{
    " d\x82" "finitives (<d>)  ou temporaires (<p>) ?      >d<",
    " Choisissez :",
    " **** Input interdit :",
    " **** Cet option n'est pas disponible !!!",
    " **** Nom de fichier illegal",
    " !!!! Fichier n'existe pas",
    " !!!! Fichier existe d\x82" "j\x85",
    " **** Erreur dans l'option repr\x82" "sentee en mode inverse",
    " **** Ce menu n'existe pas !!!",
    "      Attendez svp ......",
    " **** L'aide n'est pas disponible",
    "====>>  Continuez avec",
    " Nom du fichier d'options local (sans extension) ?",
    " **** L'aide n'est pas disponible",
}};

constexpr TextSet kItalian{{
    " Opzioni  definite (<d>) o temporanee (<p>) ?   >d<",
    " Scegliete :",
    " **** Input proibito :",
    " **** Questa opzione non \x8A disponibile !!!",
    " **** Nome di file illegale",
    " !!!! Il file non esiste",
    " !!!! Il file esiste gi\x85",
    " **** Errore nell'opzione ripresentata in modo inverso",
    " **** questo menu non esiste !!!",
    "      Aspetate per favore ......",
    " **** L'aiuto non \x8A disponibile per questa opzione",
    "====>>  continuate con",
    " Nome del file d'opzione locale (senza estensione)?",
    " **** L'aiuto non \x8A disponibile",
}};

std::string trimmedField(std::string_view field) {
    return std::string(field.substr(0, static_cast<std::size_t>(TRIMLEN(field))));
}

// Appends a blank and item behind the last non-blank character of list.
void appendItem(Text<32>& list, std::string_view item) {
    // Two calls turn an empty list into " <e>, <d>,". The comma behind the last item is left for
    // the caller to remove.
    const std::size_t end = list.trimmed().size();
    list.put(end + 1, " ");
    list.put(end + 2, item);
}

}  // namespace

bool hasLanguageWord(std::string_view commandLine, std::string_view code) {
    std::string upper(trimRight(code));
    std::string lower = upper;
    CNVCASE(1, upper);
    CNVCASE(2, lower);
    std::size_t i = 0;
    while (i < commandLine.size()) {
        while (i < commandLine.size() && commandLine[i] == ' ') ++i;
        std::size_t end = i;
        while (end < commandLine.size() && commandLine[end] != ' ') ++end;
        const std::string_view word = commandLine.substr(i, end - i);
        // Trailing blanks on the command line produce an empty last word; without the first test
        // it would match a blank code.
        if (!word.empty() && (word == upper || word == lower)) return true;
        i = end;
    }
    return false;
}

// The comparison is case-sensitive, unlike hasLanguageWord: "eng" is not accepted here.
bool isLanguageCode(std::string_view code) {
    for (const Language& l : kLanguages)
        if (trimRight(code) == l.code) return true;
    return false;
}

int chooseLanguage(std::string_view defOptDir, std::string_view baseName) {
    OptionSystemState& state = optionSystemState();
    const std::string stem = trimmedField(defOptDir) + trimmedField(baseName) + ".";
    auto exists = [&](std::string_view code) { return units::fileExists(stem + std::string(trimRight(code))); };

    state.codesFoundCount = 0;
    state.displayList.clear();
    for (const Language& l : kLanguages) {
        if (!exists(l.code)) continue;
        ++state.codesFoundCount;
        // The count is raised first, so the codes stand from index 1 on and element 0 is not used.
        state.codesFound[static_cast<std::size_t>(state.codesFoundCount)] = l.code;
        appendItem(state.displayList, l.displayItem);
        // Each file found overwrites the code: with ENG and GER present, GER is left as the
        // preference.
        state.languageCode = l.code;
    }
    // Leaves languageCode and languagePosition as they were, and keeps the next line from
    // addressing column 0 of an empty list.
    if (state.codesFoundCount == 0) return 0;
    state.displayList.col(state.displayList.trimmed().size()) = ' ';  // the final comma

    // Tells one language from several by length: one item, as in " <e>", has 4 characters and two,
    // as in " <e>, <d>", have 9. With a single file, neither the option nor the command line is
    // consulted.
    if (state.displayList.trimmed().size() > 6) {
        // The option names a file: only a language code is taken.
        Text<256> option;
        GETOPT("LANGUAGE", option);
        // A code whose file is absent is ignored, so the default found above stays in force.
        if (isLanguageCode(option.view()) && exists(option.view())) state.languageCode = option.trimmed();
        // A language word of the command line beats the option; a later
        // word of this order beats an earlier one.
        const std::string commandLine = GETCMDARG();
        // The place of a word on the command line does not matter: "ger eng" and "eng ger" both
        // end with ENG when its file exists.
        for (std::string_view code : {"GER", "FRN", "ITL", "ENG"})
            if (hasLanguageWord(commandLine, code) && exists(code)) state.languageCode = code;
    }

    // The position counts only the codes found: with ITL, ENG and GER present and ENG chosen, it
    // is 2.
    state.languagePosition = state.codesFoundCount;
    for (int i = 1; i <= state.codesFoundCount; ++i)
        if (state.codesFound[static_cast<std::size_t>(i)] == state.languageCode) {
            state.languagePosition = i;
            break;
        }
    return state.codesFoundCount;
}

void askLanguage() {
    OptionSystemState& state = optionSystemState();
    const std::string_view list = state.displayList.trimmed();
    Text<32> answer;
    for (;;) {
        CURPOS(21, 1);
        CLREOL();
        const Language& l = questionLanguage(state.languageCode.view());
        const std::string question = std::string(l.question) + std::string(list) + std::string(l.tail);
        PUTTEXT(question, static_cast<int>(question.size()));
        // Puts the cursor on the default letter between > and <, the 6th character of the tail.
        // For the 9-character list " <e>, <d>" that is column 16 + 9 + 6 = 31.
        CURPOS(21, static_cast<int>(list.size()) + 22);
        int n = 0;
        if (!GETLINE(answer, n)) stopOptionSystem({" **** Error in Routine INIOPT : End of input"});
        // Lower case is needed for the search in the display list, whose letters are lower case;
        // the switch after the loop needs upper case, hence the second conversion.
        CNVCASE(2, answer);
        LJUST(answer);
        if (answer.blank()) break;
        // The list holds the letters of only those languages whose file was found, so the letter
        // of another language brings the question again.
        if (state.displayList.view().find(answer[0]) != std::string_view::npos) break;
    }
    CNVCASE(1, answer);
    switch (answer[0]) {
        case 'D': state.languageCode = "GER"; break;
        case 'E': state.languageCode = "ENG"; break;
        case 'F': state.languageCode = "FRN"; break;
        case 'I': state.languageCode = "ITL"; break;
        // RETURN alone arrives here with a blank first character, and the code keeps its value.
        default: break;
    }
}

void setInterfaceTexts(std::string_view languageCode, InterfaceTexts& texts) {
    const std::string_view code = trimRight(languageCode);
    // Only trailing blanks are ignored and case counts, so "eng" gets the German texts.
    const TextSet& set = code == "ENG" ? kEnglish : code == "FRN" ? kFrench : code == "ITL" ? kItalian : kGerman;
    for (std::size_t i = 0; i < set.size(); ++i) texts.text(static_cast<int>(i) + 1) = set[i];
}

}  // namespace zelo
