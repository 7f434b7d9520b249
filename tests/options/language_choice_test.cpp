/*
 * Tests how the language is chosen from command line words, the LANGUAGE option and a preference
 * among the language files that exist, and how the user is asked for it. A case lays out files,
 * option and command line in a scratch directory and then reads the result from the global option
 * state. That state and the command line outlive a test, so the fixture resets both. The question
 * works on the list of languages that chooseLanguage leaves in the state, so the choice has to run
 * first.
 */
#include "options/language_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/words.h"
#include "options/option_system.h"
#include "options/option_test_support.h"

namespace zelo {
namespace {

using test::crlf;

TEST(LanguageWords, CountOnlyAsWholeWords) {
    struct Case {
        const char* line;
        const char* code;
        bool expected;
    };
    // A code counts when blanks or the ends of the line enclose it and it is wholly in upper or
    // wholly in lower case: GER and ger match, Ger does not. Letters inside a path, a longer word
    // or a switch such as -lGER do not count.
    const std::vector<Case> cases = {
        {"-f run.dat GER", "GER", true},
        {"-f run.dat ger", "GER", true},
        {"GER -f run.dat", "GER", true},
        {"-f run.dat  eng  ", "ENG", true},
        {"-f burger.dat", "GER", false},
        {"-f /data/GER/run.dat", "GER", false},
        {"-f run.dat Ger", "GER", false},
        {"-f run.dat GERMAN", "GER", false},
        {"-f run.dat -lGER", "GER", false},
        {"-f frn.dat", "FRN", false},
        {"-f run.dat FRN ITL", "ITL", true},
        {"", "ENG", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hasLanguageWord(c.line, c.code), c.expected) << c.line << " / " << c.code;
}

class LanguageChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        optionSystemState().reset();
        optionSystemState().localOptionFile = dir_.file("zelo11.OPT");
        // GETOPT ends the program when the option file is missing, so an empty one is put in
        // place.
        test::spit(dir_.file("zelo11.OPT"), "");
        std::filesystem::create_directories(dir_.path() / "DEF_OPT");
        setCommandLine("\"zelo\" -f run.dat");
    }
    void TearDown() override {
        optionSystemState().reset();
        setCommandLine(std::string());
    }
    // Ends in a slash because file names are appended to it directly.
    std::string defOptDir() const { return (dir_.path() / "DEF_OPT").string() + "/"; }
    void languageFiles(const std::vector<std::string>& codes) const {
        // No test here loads the texts, so an empty text section is enough.
        for (const std::string& c : codes) test::spit(defOptDir() + "zelo11." + c, "$TEXT\r\n$E$\r\n");
    }
    void option(const std::string& value) const {
        // The name fills 20 columns, so the value starts in column 21. An empty value leaves a
        // blank option, which counts as no choice.
        test::spit(dir_.file("zelo11.OPT"), "LANGUAGE            " + value + "\r\n");
    }
    std::string choose() const {
        // The program name has trailing blanks here and none in the other tests; both must lead to
        // the same file names.
        chooseLanguage(defOptDir(), "zelo11  ");
        return optionSystemState().languageCode.trimmedStr();
    }

    // Declared before log_, which is built on it, because members are constructed in this order.
    test::ScratchDir dir_;
    test::LogCapture log_{dir_};
};

TEST_F(LanguageChoiceTest, CommandLineThenOptionThenPreference) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string option;
        std::string commandLine;
        std::string expected;
    };
    // A single file leaves no choice: ENG is taken although option and word both say GER. With
    // several files a word comes first, then the option, then the preference, which puts GER first
    // and FRN before ENG and ITL. A word or option without its file is passed over.
    const std::vector<Case> cases = {
        {"GER preferred to ENG", {"GER", "ENG"}, "", "-f run.dat", "GER"},
        {"FRN preferred to ENG and ITL", {"ITL", "ENG", "FRN"}, "", "-f run.dat", "FRN"},
        {"a single file", {"ENG"}, "GER", "-f run.dat GER", "ENG"},
        {"the option", {"GER", "FRN", "ITL", "ENG"}, "ITL", "-f run.dat", "ITL"},
        {"a word beats the option", {"GER", "FRN", "ITL", "ENG"}, "FRN", "-f run.dat GER", "GER"},
        {"ENG beats GER", {"GER", "FRN", "ITL", "ENG"}, "FRN", "-f run.dat GER eng", "ENG"},
        {"a word without its file", {"GER", "ENG"}, "", "-f run.dat itl", "GER"},
        {"a file name is no word", {"GER", "ENG"}, "ENG", "-f burger.dat", "ENG"},
        {"option without its file", {"GER", "ENG"}, "ITL", "-f run.dat", "GER"},
        // The option becomes part of a file name: only a language code.
        {"option not a language code", {"GER", "ENG", "BAK"}, "BAK", "-f run.dat", "GER"},
        {"option in lower case", {"GER", "ENG"}, "eng", "-f run.dat", "GER"},
    };
    for (const Case& c : cases) {
        // Files left from the previous case would be found again and change the choice.
        std::filesystem::remove_all(dir_.path() / "DEF_OPT");
        std::filesystem::create_directories(dir_.path() / "DEF_OPT");
        languageFiles(c.files);
        option(c.option);
        setCommandLine("\"zelo\" " + c.commandLine);
        EXPECT_EQ(choose(), c.expected) << c.what;
    }
}

TEST_F(LanguageChoiceTest, DisplayListAndPosition) {
    languageFiles({"GER", "FRN", "ITL", "ENG"});
    EXPECT_EQ(chooseLanguage(defOptDir(), "zelo11"), 4);
    // A reference to the shared state, so the checks after the second call see its new values.
    const OptionSystemState& s = optionSystemState();
    EXPECT_EQ(s.displayList.view(), Text<32>(" <i>, <e>, <f>, <d>").view());
    // Positions count from 1 and follow the displayed order, so the preferred GER comes last, at
    // 4. With FRN and ITL removed, two entries remain.
    EXPECT_EQ(s.codesFound[1], "ITL");
    EXPECT_EQ(s.codesFound[4], "GER");
    EXPECT_EQ(s.languagePosition, 4);

    std::filesystem::remove(defOptDir() + "zelo11.FRN");
    std::filesystem::remove(defOptDir() + "zelo11.ITL");
    EXPECT_EQ(chooseLanguage(defOptDir(), "zelo11"), 2);
    EXPECT_EQ(s.displayList.trimmed(), " <e>, <d>");

    std::filesystem::remove(defOptDir() + "zelo11.GER");
    std::filesystem::remove(defOptDir() + "zelo11.ENG");
    // Finding no file is reported by the result 0 alone; the caller has to deal with it.
    EXPECT_EQ(chooseLanguage(defOptDir(), "zelo11"), 0);
}

TEST_F(LanguageChoiceTest, LanguageQuestion) {
    languageFiles({"GER", "FRN", "ITL", "ENG"});
    chooseLanguage(defOptDir(), "zelo11");
    struct Case {
        std::string answers;
        std::string expected;
        int questions;
    };
    // The first letter after any blanks decides, in either case. The unknown x brings the question
    // a second time, and an empty line keeps the current language.
    const std::vector<Case> cases = {
        {"x\nf\n", "FRN", 2},
        {"  Italiano\n", "ITL", 1},
        {"E\n", "ENG", 1},
        {"\n", "GER", 1},
    };
    for (const Case& c : cases) {
        // The current language sets both the wording of the question and its default, and the
        // previous case has changed it.
        optionSystemState().languageCode = "GER";
        test::ScreenCapture keyboard(c.answers);
        const std::string before = log_.text();
        askLanguage();
        EXPECT_EQ(optionSystemState().languageCode.trimmed(), c.expected) << c.answers;
        std::string expected;
        for (int i = 0; i < c.questions; ++i) expected += " welche Sprache  <i>, <e>, <f>, <d> ?  >d<";
        EXPECT_EQ(log_.text().substr(before.size()), expected) << c.answers;
    }
    optionSystemState().languageCode = "FRN";
    test::ScreenCapture keyboard("");
    // Unlike an empty line, exhausted input does not take the default but stops with status 2.
    EXPECT_EQ(test::stopStatus([] { askLanguage(); }), 2);  // end of input
    EXPECT_NE(log_.text().find(" quelle langue   <i>, <e>, <f>, <d> ?  >f<"), std::string::npos);
}

TEST(InterfaceTexts, ChosenByTheLanguageCode) {
    InterfaceTexts texts;
    setInterfaceTexts("ENG", texts);
    EXPECT_EQ(texts.text(2).trimmed(), " Select :");
    EXPECT_EQ(texts.text(13).trimmed(), " Name of local Option File (without extension) ?");
    EXPECT_TRUE(texts.text(15).blank());
    // The same object is filled again, so a text left over from the previous language would show.
    setInterfaceTexts("FRN", texts);
    EXPECT_EQ(texts.text(7).trimmed(), " !!!! Fichier existe d\x82j\x85");
    setInterfaceTexts("ITL", texts);
    EXPECT_EQ(texts.text(4).trimmed(), " **** Questa opzione non \x8A disponibile !!!");
    setInterfaceTexts("eng", texts);  // exact comparison: German
    EXPECT_EQ(texts.text(1).trimmed(), " Optionen definitiv oder provis. (<d>, <p>) ?   >d<");
    // An unknown code gets the German texts too.
    setInterfaceTexts("BAK", texts);
    EXPECT_EQ(texts.text(12).view(), Text<128>("====>>  weiter mit").view());
}

}  // namespace
}  // namespace zelo
