/*
 * Tests INIOPT, which settles the options at program start: it names the local option file,
 * creates it from the defaults if it is missing, chooses the language and records it there. The
 * fixture gives a test a home directory with DEF_OPT and an empty working directory, where the
 * local file appears. Results are read from the global option state, the bytes of the option file
 * and the log. Of the two numbers before the flag, -1 in the first asks for the option file and -1
 * in the second for the language, while 0 leaves the question out.
 */
#include "options/option_startup.h"

#include <gtest/gtest.h>

#include <string>

#include "common/sysserv.h"
#include "common/words.h"
#include "options/language_file.h"
#include "options/option_store.h"
#include "options/option_system.h"
#include "options/option_test_support.h"

namespace zelo {
namespace {

using test::crlf;

std::string full(const std::string& name, const std::string& value) {
    // The name takes 20 columns and the value follows; the record is then padded to 256
    // characters, the form it has after the language was recorded. A name longer than 20
    // characters would make the subtraction wrap.
    std::string r = name + std::string(20 - name.size(), ' ') + value;
    r.resize(256, ' ');
    return r;
}

// Returns the path so that the folder can be created while a member is initialised.
std::filesystem::path makeDirectory(const std::filesystem::path& p) {
    std::filesystem::create_directories(p);
    return p;
}

class OptionStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        optionSystemState().reset();
        setCommandLine("\"zelo\" -f run.dat");
        std::filesystem::create_directories(home_.path() / "DEF_OPT");
    }
    void TearDown() override {
        optionSystemState().reset();
        setCommandLine(std::string());
    }
    std::string defOptDir() const { return (home_.path() / "DEF_OPT").string() + "/"; }
    void defaults(const std::string& bytes) const { test::spit(defOptDir() + "zelo11.DEF", bytes); }
    void languageFile(const std::string& code) const {
        // Entry 71 names the language, so a loaded text shows which file was read.
        test::spit(defOptDir() + "zelo11." + code, crlf({"$TEXT", "       71text of " + code, "$E$"}));
    }
    std::string local() const { return test::slurp((work_ / "zelo11.OPT").string()); }
    void batchStart() {
        int flag = 0;
        INIOPT("2026.1.0 - WINDOWS/LINUX", defOptDir(), "zelo11  ", 0, 0, flag);
    }

    test::ScratchDir home_;
    // The order of these members matters: work_ lies inside home_ and must exist before cd_ enters
    // it. Destruction runs backwards, so cd_ goes before home_.
    const std::filesystem::path work_ = makeDirectory(home_.path() / "work");
    test::WorkingDirectory cd_{work_};
    // A FILENAME from the environment of the test run could name another local option file, so it
    // is removed.
    test::EnvironmentVariable filename_{"FILENAME", std::nullopt};
    test::LogCapture log_{home_};
};

TEST_F(OptionStartupTest, BatchStartCreatesTheLocalFileAndRecordsTheLanguage) {
    defaults(crlf({"KA10                1.0   ", "LANGUAGE            ENG"}));
    languageFile("GER");
    languageFile("ENG");
    batchStart();
    const OptionSystemState& s = optionSystemState();
    EXPECT_EQ(s.languageCode.trimmed(), "ENG");  // the default option file says ENG
    EXPECT_EQ(s.languageFilePath.trimmed(), defOptDir() + "zelo11.ENG");
    EXPECT_EQ(s.localOptionFile.trimmed(), "zelo11.OPT");
    EXPECT_EQ(s.defaultOptionFile.trimmed(), defOptDir() + "zelo11.DEF");
    EXPECT_EQ(s.screenHeader.trimmed(), "zelo11 2026.1.0 - WINDOWS/LINUX");
    EXPECT_EQ(s.languageFileUnit, 97);
    EXPECT_EQ(s.optionFileUnit, 98);
    EXPECT_EQ(s.interfaceTexts.text(2).trimmed(), " Select :");
    // Recording the language rewrites the whole file, so KA10 is padded to 256 characters as well,
    // although the defaults hold it as a short line.
    EXPECT_EQ(local(), crlf({full("KA10", "1.0"), full("LANGUAGE", "ENG")}));
    EXPECT_EQ(log_.text(), "");  // nothing shown

    // GETEXT needs no further setup, since it reads the file whose path INIOPT has left in the
    // state.
    GETEXT(200, textTable(), 160);
    EXPECT_EQ(textTable().entry(71).trimmed(), "text of ENG");
}

TEST_F(OptionStartupTest, SecondCallDoesNothing) {
    defaults("");
    languageFile("ENG");
    batchStart();
    int flag = -1;
    // A bad directory and both questions switched on would fail or wait for input if they were
    // used. The call has to return before that and leave the flag at -1.
    INIOPT("other", "/nowhere/", "other", -1, -1, flag);
    EXPECT_EQ(optionSystemState().screenHeader.trimmed(), "zelo11 2026.1.0 - WINDOWS/LINUX");
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(local(), crlf({full("LANGUAGE", "ENG")}));
}

TEST_F(OptionStartupTest, CommandLineWordChoosesAndIsRecorded) {
    defaults(crlf({"LANGUAGE            ENG"}));
    for (const char* code : {"GER", "FRN", "ITL", "ENG"}) languageFile(code);
    // The word frn beats the ENG of the defaults, and the letters ger in burger.dat do not count
    // as a word.
    setCommandLine("\"zelo\" -f burger.dat frn");
    batchStart();
    EXPECT_EQ(optionSystemState().languageCode.trimmed(), "FRN");
    // The choice replaces the copied ENG record, so one LANGUAGE record remains.
    EXPECT_EQ(local(), crlf({full("LANGUAGE", "FRN")}));
    EXPECT_EQ(optionSystemState().interfaceTexts.text(2).trimmed(), " Choisissez :");
}

TEST_F(OptionStartupTest, FilenameNamesTheLocalOptionFile) {
    struct Case {
        const char* value;
        const char* local;
    };
    defaults(crlf({"LANGUAGE            ENG"}));
    languageFile("ENG");
    // FILENAME is taken when .OPT in upper case stands once, at the end. Lower case, a second .OPT
    // or a longer ending falls back on the program name.
    for (const Case& c : {Case{"proj.OPT", "proj.OPT"}, Case{"proj.opt", "zelo11.OPT"},
                          Case{"a.OPT.OPT", "zelo11.OPT"}, Case{"proj.OPTX", "zelo11.OPT"}}) {
        // Without the reset INIOPT would take this for a second call and do nothing.
        optionSystemState().reset();
        test::EnvironmentVariable filename("FILENAME", std::string(c.value));
        int flag = 2;  // even: off, and told apart from the 0 that INIOPT sets
        INIOPT("v", defOptDir(), "zelo11", 0, 0, flag);
        EXPECT_EQ(optionSystemState().localOptionFile.trimmed(), c.local) << c.value;
        // The flag is set to 0 when FILENAME supplies the name and otherwise keeps the caller's
        // value, here 2.
        EXPECT_EQ(flag, std::string(c.local) == "proj.OPT" ? 0 : 2) << c.value;
        EXPECT_TRUE(units::fileExists(c.local));
    }
}

TEST_F(OptionStartupTest, WithoutDefaultOptionFile) {
    languageFile("ENG");
    // The defaults are needed because no local option file exists yet; with one in place CPYOPT
    // would not open them.
    EXPECT_EQ(test::stopStatus([&] { batchStart(); }), 2);
    EXPECT_NE(log_.text().find(" **** Error in Routine CPYOPT : Open Default-Option-File not possible"),
              std::string::npos);
}

TEST_F(OptionStartupTest, WithoutLanguageFiles) {
    defaults("");
    EXPECT_EQ(test::stopStatus([&] { batchStart(); }), 2);
    EXPECT_EQ(log_.text(), crlf({" **** Error in Routine INIOPT : No Textfiles found  ",
                                 std::string(31, ' ') + "*.GER, *.FRN etc."}));
    EXPECT_TRUE(units::fileExists("zelo11.OPT"));  // created before the probing
}

TEST_F(OptionStartupTest, LanguageQuestionOffersTheLanguagesFound) {
    defaults("");
    languageFile("ENG");
    languageFile("GER");
    test::ScreenCapture keyboard("f\nd\n");
    int flag = 0;
    INIOPT("v", defOptDir(), "zelo11", 0, -1, flag);
    // f is refused (there is no French file), d chooses German.
    EXPECT_EQ(optionSystemState().languageCode.trimmed(), "GER");
    const std::string shown = log_.text();
    // The question is in German with d as default because GER is preferred among the files found,
    // and it lists the existing languages only.
    const std::string question = " welche Sprache  <e>, <d> ?  >d<";
    const std::size_t first = shown.find(question);
    // Must stop the test on failure: npos + 1 is 0, so the second search would start at the
    // beginning of the log.
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(shown.find(question, first + 1), std::string::npos);
}

TEST_F(OptionStartupTest, InteractiveStartShowsTitleAndAsks) {
    defaults("");
    languageFile("ENG");
    // GER is the preferred language, so the title comes from its file; here the title block stands
    // before the text section.
    test::spit(defOptDir() + "zelo11.GER", crlf({"$TIT", "  Titel", "$E$", "$TEXT", "$E$"}));
    // An empty line accepts the default, which is GER.
    test::ScreenCapture keyboard("\n");
    int flag = 0;
    INIOPT("v", defOptDir(), "zelo11", 0, -1, flag);
    const std::string shown = log_.text();
    EXPECT_NE(shown.find("zelo11 v"), std::string::npos);            // menu screen header
    EXPECT_NE(shown.find("INITIALIZE OPTIONS"), std::string::npos);  // its title
    EXPECT_NE(shown.find(std::string(79, '-')), std::string::npos);
    EXPECT_NE(shown.find(Text<80>("  Titel").str()), std::string::npos);
    EXPECT_NE(shown.find(" welche Sprache  <e>, <d> ?  >d<"), std::string::npos);
    EXPECT_EQ(optionSystemState().languageCode.trimmed(), "GER");
    EXPECT_EQ(local(), crlf({full("LANGUAGE", "GER")}));
}

TEST_F(OptionStartupTest, OptionFileQuestionAndProvisionalCopy) {
    defaults(crlf({"KA10                1.0"}));
    languageFile("ENG");
    std::filesystem::create_directories(work_ / "sub");
    // An unusable name is asked again; "sub/proj" is taken with its case.
    test::ScreenCapture keyboard("nodir/x\n  sub/Proj\np\n");
    int flag = -1;
    INIOPT("v", defOptDir(), "zelo11", -1, 0, flag);
    const OptionSystemState& s = optionSystemState();
    EXPECT_EQ(s.localOptionFile.trimmed(), "TPR00");
    // The chosen file was created from the defaults; the provisional copy
    // of it holds the language, and later changes reach the copy only.
    EXPECT_EQ(test::slurp(work_ / "sub/Proj.OPT"), crlf({"KA10                1.0"}));
    EXPECT_EQ(test::slurp(work_ / "TPR00"), crlf({full("KA10", "1.0"), full("LANGUAGE", "ENG")}));
    // MODOPT writes to the file named in the state, which is now TPR00.
    MODOPT("KA10", "2.0");
    EXPECT_EQ(test::slurp(work_ / "TPR00"), crlf({full("KA10", "2.0"), full("LANGUAGE", "ENG")}));
    EXPECT_EQ(test::slurp(work_ / "sub/Proj.OPT"), crlf({"KA10                1.0"}));
    const std::string shown = log_.text();
    EXPECT_NE(shown.find(" Name of local Option File (without extension) ?  >        <"), std::string::npos);
    EXPECT_NE(shown.find(" Options definite (<d>)  or temporary (<p>) ?   >d<"), std::string::npos);
}

TEST_F(OptionStartupTest, EndOfInputAtAQuestionEndsTheProgram) {
    defaults("");
    languageFile("ENG");
    // An empty line would accept the default, but at the end of input no answer can follow, so the
    // program stops instead of asking again.
    test::ScreenCapture keyboard("");
    int flag = 0;
    EXPECT_EQ(test::stopStatus([&] { INIOPT("v", defOptDir(), "zelo11", -1, 0, flag); }), 2);
    EXPECT_NE(log_.text().find(" **** Error in Routine INIOPT : End of input"), std::string::npos);
}

// The build lays out the home directory beside the program's bin folder;
// a start without KAVUNI finds the option and language files there.
TEST_F(OptionStartupTest, BuildTreeHomeDirectory) {
    test::EnvironmentVariable kavuni("KAVUNI", std::nullopt);
    const std::string home = defaultHomeDirectory();
    // Both paths are resolved first, because the same folder can be spelled in different ways.
    EXPECT_EQ(std::filesystem::weakly_canonical(home),
              std::filesystem::weakly_canonical(std::string(ZELO_BINARY_DIR) + "/share/zelo"));
    int flag = 0;
    INIOPT("2026.1.0 - WINDOWS/LINUX", home + "/DEF_OPT/", "zelo11", 0, 0, flag);
    // GER would win by preference and the command line has no language word, so ENG comes from the
    // default option file of the build.
    EXPECT_EQ(optionSystemState().languageCode.trimmed(), "ENG");
    EXPECT_EQ(local(), crlf({full("LANGUAGE", "ENG")}));
    GETEXT(200, textTable(), 160);
    EXPECT_EQ(textTable().entry(85).trimmed(), "Reading the control cards");
}

}  // namespace
}  // namespace zelo
