// Robustness of the readers of the user's files: random bytes and random
// mutations of a valid run file, coordinate file and measurement file,
// read job by job through the control cards, the point cards and the
// measurement file with small tables (so that full tables are reached
// too). Nothing may crash or write past a table (the sanitizer build
// checks that), and the tables must stay consistent afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "input/reader_tables_fixture.h"

namespace zelo::test {
namespace {

// Empty accuracy and group arguments are still handed on as fields, so a record that leaves them
// out has the same list of fields as a full one.
std::string st(std::string_view station, std::string_view accuracy = "", std::string_view group = "") {
    return record("ST", station, {right(42, accuracy), {43, group}, right(52, "1.6"), right(90, "2")});
}
std::string obs(std::string_view type, std::string_view target, std::string_view value,
                std::string_view accuracy = "", std::string_view group = "") {
    return record(type, target, {right(36, value), {37, accuracy}, {43, group}, right(52, "1.5"), right(58, "1.2")});
}

// The vector is built on the first call and lives until the program ends. Callers rely on getting
// the same object each time: they take begin() from one call and end() from another.
const std::vector<std::string>& coordinateRecords() {
    static const std::vector<std::string> r{
        point("S1", "100.0", "200.0", "10.0"),
        point("S2", "150.0", "250.0", "12.0"),
        planeRecord("T1", "73", "300.000", "400.000", "30.0", "1.5", "2.0", "3.0", "TEXT OF T1"),
        point("T2"),
        ";COMMENT",
        point("T3", "320.0", "410.0", "31.0"),
        point("T1        E1", "300.001", "400.001", "30.0"),
    };
    return r;
}

// The order matters as much as the content. LY comes before LX for T1 and after it for T2, epoch
// E1 is taken up again after E2, and E9 is an epoch that no card 25 of the run file names.
const std::vector<std::string>& measurementRecords() {
    static const std::vector<std::string> r{
        record("**", "COMMENT"),
        record("EP", "E1", {{7, "FIRST EPOCH"}}),
        st("S1", "3.0", "   2"),
        obs("RI", "T1", "12.34560", "1.50"),
        obs("RI", "T2", "112.34560", "F2.0"),
        obs("RA", "T3", "12.3000"),
        obs("DS", "T1", "123.4567", "", "A"),
        obs("DS", "T2", "223.4567", "9999.0"),
        obs("HW", "T1", "1.2345", "", "   1"),
        obs("ZD", "T2", "95.0"),
        obs("DH", "T3", "1.234"),
        obs("XX", "T3", "410.0"),
        obs("YY", "T3", "320.0"),
        record("SL", "S1", {right(42, "5.0"), {43, "GRP1"}}),
        obs("LY", "T1", "1.0"),
        obs("LX", "T1", "2.0"),
        obs("LH", "T1", "3.0"),
        obs("LX", "T2", "2.0"),
        obs("LY", "T2", "1.0"),
        record("EP", "E2", {{7, "SECOND EPOCH"}}),
        st("S2"),
        obs("AZ", "T1", "50.0", "2.0", "   1"),
        obs("DP", "T2", "10.0"),
        obs("DY", "T3", "1.0"),
        obs("DX", "T3", "1.0"),
        record("EP", "E9"),
        st("S1"),
        record("EP", "E1"),
        obs("EE", "T1", "7"),
        record("GR", "T1"),
        obs("DW", "T1", "1.0"),
        obs("QQ", "T1", "1.0"),
        obs("HH", "T2", "400.0"),
    };
    return r;
}

// The run file: two jobs, the first with cards 01 to 24 and every kind of
// point card, the second a short one that ends the run.
std::string runFileText(const std::string& kooPath, const std::string& mesPath) {
    const std::vector<std::string> all{
        "IF " + kooPath + " " + mesPath,
        "OF out",
        "00FIRST TITLE",
        "00SECOND TITLE",
        card("01KOORD", {right(17, "3"), right(33, "20.0"), {71, "E1"}, {76, "E1"}}),
        card("01KAT", {right(17, "2"), right(29, "3")}),
        card("01RUNDUNG", {right(17, "3")}),
        card("02LAGEITER", {right(17, "5")}),
        card("04LAGE ABB", {right(21, "20.0")}),
        card("06EDM", {right(17, "1"), right(29, "12"), right(45, "3.0"), {50, "DISTOMAT"}, right(63, "2.0")}),
        card("06EDM", {right(17, "100"), right(29, "12"), right(45, "1.0001"), right(63, "0.5")}),
        card("06RI", {right(17, "A"), right(33, "5.0")}),
        card("06AZI", {right(17, "1"), right(29, "2"), right(45, "1.0")}),
        card("06GPS", {{14, "GRP1"}, {26, "   +"}, {38, "   +"}, {56, "   ="}, {80, "+"}}),
        card("07MF RI+AZ", {right(21, "7.0"), right(33, "2.0")}),
        card("08DIST.RED", {right(21, "5.0"), right(29, "1"), {50, "EDM"}}),
        card("13", {right(21, "1.732"), right(41, "2")}),
        card("14PLOT", {right(17, "3"), right(33, "50000.0"), right(45, "10.0")}),
        card("14KOO.VERZ", {right(17, "1"), right(29, "1"), right(41, "1")}),
        card("15MATRIZEN", {right(17, "0"), right(29, "0")}),
        card("16PRAEANA.", {right(17, "0")}),
        card("17ROBUST", {right(21, "2.5"), right(33, "2.5")}),
        card("17PROGVERS", {right(17, "4"), right(29, "0"), right(41, "0"), right(59, "62")}),
        card("18FIAB", {right(17, "2"), right(33, "1.0")}),
        card("18I.ZUVERL", {right(21, "25.0"), right(33, "3.5"), right(45, "5.0")}),
        card("21P21", {right(21, "1000000"), right(33, "2000000"), right(45, "4000000")}),
        card("21P22", {right(21, "1100000"), right(33, "2100000")}),
        "25E1",
        "25E2",
        "30S1",
        "30T1",
        "30T3        E2",
        "35T2",
        "35",
        card("40S1", {{11, "BUCH"}, right(32, "3.0"), {33, "2"}, {54, "1"}, right(74, "1.6")}),
        card("45S1", {{11, "T1"}, right(26, "1234560"), right(32, "1.5"), right(42, "1234567"), right(62, "123")}),
        card("46S1", {{11, "T2"}, right(26, "2234560"), right(42, "2234567"), right(53, "90.00"), right(74, "1.6"),
                      right(80, "1.2")}),
        card("47S2", {{11, "T3"}, right(26, "-1000000"), right(42, "3234567"), {54, "2"}, right(62, "77")}),
        card("43S2", {{11, "T1"}, right(26, "12345"), {27, "F 2.00"}}),
        columnsLine({{1, "50S1"}, {17, "T1"}}),
        columnsLine({{1, "55S2"}, {17, "T2"}}),
        columnsLine({{1, "60S1"}, {17, "NOSUCH"}}),
        "94",
        "00JOB TWO",
        card("17ELLIPSOI", {right(17, "0"), {49, "LV03"}}),
        "30S2",
        "97",
    };
    return lines(all);
}

// Adds small tables, a restart between rounds and a consistency check to the reader fixture. A
// round calls freshRound, then runFile, then readJobs, which checks the tables after each job it
// reads to the end.
class ReaderFuzzTest : public ReaderTablesTest {
protected:
    // Small tables, so that mutated files fill them.
    void smallTables() {
        // This is a reference to the shared limits, not a copy. The limits must be set before the
        // allocations below, and expectConsistentTables later reads the same values back as its
        // bounds.
        CapacityLimits& caps = capacityLimits();
        caps.MaxPoints = 20;
        caps.MaxNewPoints = 6;
        caps.MaxListB = 4;
        caps.MaxUnknowns = 24;
        caps.MaxStations = 24;
        caps.MaxObservations = 40;
        caps.MaxLTypeRows = 3;
        caps.MaxEpochs = 4;
        lists.allocate(caps);
        pairs.allocate(caps.MaxPoints);
        epochs.allocate(caps.MaxEpochs);
        stations.allocate(caps.MaxStations);
        observations.allocate(caps.MaxObservations);
        lTypes.allocate(caps.MaxLTypeRows);
        parameters.allocate(caps);
        points.setJobDefaults(caps.MaxPoints);
    }

    // Closes what the last round opened and starts from fresh blocks (as
    // the fixture's set-up does, without its full-size point table).
    void freshRound() {
        // The unit numbers are looked up while they still belong to the last round. After
        // resetRunState they need not name the files that are open, so closing has to come first.
        units::close(unitNumbers().runFile);
        units::close(unitNumbers().coordinates);
        units::close(unitNumbers().measurements);
        units::close(unitNumbers().listing);
        resetRunState();
        SETUNITS(true);
        // The tables are sized after the reset, so that the small limits are the ones in force
        // when the round starts.
        smallTables();
        freshGroupsAndListing();
    }

    // Every job of the run file, as the job loop reads them.
    void readJobs() {
        ScreenCapture screen;
        // The valid run file has two jobs, but a mutation can repeat or remove the lines that end
        // a job. The bound of four keeps a round short whatever the file says; jobStatus 5 ends
        // the loop earlier.
        for (int job = 0; job < 4 && jobStatus < 5; ++job) {
            if (!RDCTLCARD(title, groups, accuracy, points, jobStatus)) break;
            // Leaving here skips the point cards, the measurement file and also the table check
            // for this job, since its tables have not been filled in full.
            if (controlParameters().CoordSystem == "QQ" || jobStatus > 4) break;
            RDPTCARD(points, lists, pairs, epochs, stations, observations, accuracy, jobStatus);
            // Must follow RDPTCARD, as both work on the same points, lists, pairs and epochs, and
            // the measurements refer to rows of the point table.
            mesCounts = RDMESFILE(points, lists, pairs, epochs, stations, observations, lTypes, groups, accuracy,
                                  parameters);
            expectConsistentTables();
        }
    }

    // The ASSERT macros need a function returning void, and a failure leaves only this function.
    // readJobs would go on with the next job, so the calling test has to ask HasFatalFailure
    // itself.
    void expectConsistentTables() {
        const CapacityLimits& caps = capacityLimits();
        ASSERT_GE(points.count(), 0);
        ASSERT_LE(points.count(), caps.MaxPoints);
        ASSERT_LE(stations.count(), caps.MaxStations);
        ASSERT_LE(observations.count(), caps.MaxObservations);
        ASSERT_LE(lists.listALength, caps.MaxNewPoints);
        // List B is bounded by MaxUnknowns, not by MaxListB, while list A is bounded by
        // MaxNewPoints.
        ASSERT_LE(lists.listBLength, caps.MaxUnknowns);
        // Entries count from 1 and hold row numbers of the point table, so an entry of 0 or one
        // beyond points.count() would index a row that is not in use.
        for (int p = 1; p <= lists.listALength; ++p) {
            const int v = lists.listA[static_cast<std::size_t>(p)];
            ASSERT_TRUE(v >= 1 && v <= points.count()) << "list A entry " << p << ": " << v;
        }
        for (int p = 1; p <= lists.listBLength; ++p) {
            const int v = lists.listB[static_cast<std::size_t>(p)];
            ASSERT_TRUE(v >= 1 && v <= points.count()) << "list B entry " << p << ": " << v;
        }
        // Element 0 is a fixed start, so that set k covers the observations from rangeEnd[k - 1] +
        // 1 to rangeEnd[k]. With ends 0, 3, 3, 7 the first set has observations 1 to 3, the second
        // is empty and the third has 4 to 7.
        ASSERT_EQ(stations.rangeEnd[0], 0);
        for (int k = 1; k <= stations.count(); ++k) {
            const auto r = static_cast<std::size_t>(k);
            ASSERT_LE(stations.rangeEnd[r - 1], stations.rangeEnd[r]) << "set " << k;
            // Both -1 and 0 are accepted here and neither is a row, so code that indexes with
            // stationPoint must test it first. An observation's target has no such exception.
            ASSERT_GE(stations.stationPoint[r], -1);
            ASSERT_LE(stations.stationPoint[r], points.count());
        }
        // The last end must equal the number of observations, so none lies outside a set. Without
        // any station set, element 0 demands that there are no observations either.
        ASSERT_EQ(stations.rangeEnd[static_cast<std::size_t>(stations.count())], observations.count());
        for (int i = 1; i <= observations.count(); ++i) {
            const auto r = static_cast<std::size_t>(i);
            ASSERT_TRUE(observations.target[r] >= 1 && observations.target[r] <= points.count())
                << "observation " << i << ": " << observations.target[r];
            // Group 0 is allowed, so valid values run from 0 to MaxGroups inclusive.
            ASSERT_GE(observations.group[r], 0);
            ASSERT_LE(observations.group[r], caps.MaxGroups);
        }
        for (PointPairList* list : pairs.all()) {
            for (int i = 1; i <= list->count; ++i) {
                ASSERT_TRUE((*list)[i].first >= 1 && (*list)[i].first <= points.count());
                ASSERT_TRUE((*list)[i].second >= 1 && (*list)[i].second <= points.count());
            }
        }
        // The index names the first row of every key in use.
        for (int r = 1; r <= points.count(); ++r) {
            // Equal keys in several rows are allowed. If rows 2 and 4 share a key, both must find
            // row 2; a result of 0 or a row behind r means the index has lost step with the keys.
            const int found = FINDPT(points, points.key(r));
            ASSERT_TRUE(found >= 1 && found <= r) << "row " << r;
            ASSERT_TRUE(points.key(found) == points.key(r));
        }
    }
};

// One random change of the bytes.
void mutate(std::string& s, std::mt19937& rng) {
    // Gives an index from 0 to n - 1. For n of 0 the bound would wrap round to the largest size_t,
    // hence the separate case.
    auto pick = [&](std::size_t n) { return n == 0 ? std::size_t{0} : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    // Drawn as int because the standard distribution does not accept char as its type.
    auto byte = [&] { return static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng)); };
    // Bytes a fixed-column file is sensitive to.
    static constexpr char kSpecial[] = " \r\n\t;.-+F*=0123456789EeDd\x1a";
    // The ten kinds are equally likely. Some leave the text as it was, for instance when it is
    // empty or when the new byte equals the old one.
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
        case 0:  // a random byte
            if (!s.empty()) s[pick(s.size())] = byte();
            break;
        case 1:  // a byte that matters to the layouts
            // The subtraction leaves out the terminating null of the literal.
            if (!s.empty()) s[pick(s.size())] = kSpecial[pick(sizeof kSpecial - 1)];
            break;
        case 2:  // bytes inserted
            // Inserts one random byte repeated 1 to 8 times, not a mix. The + 1 lets the place be
            // the very end, which also makes this work on an empty text.
            s.insert(pick(s.size() + 1), std::string(1 + pick(8), byte()));
            break;
        case 3: {  // a range deleted
            if (s.empty()) break;
            const std::size_t at = pick(s.size());
            // The length is 1 to 40; erase stops at the end of the text by itself if fewer bytes
            // remain.
            s.erase(at, 1 + pick(40));
            break;
        }
        case 4:  // cut short
            // The new size lies between 0 and the old size, so resize can only shorten.
            s.resize(pick(s.size() + 1));
            break;
        case 5: {  // a very long line
            const std::size_t at = pick(s.size() + 1);
            s.insert(at, "\n" + std::string(10000 + pick(5000), kSpecial[pick(sizeof kSpecial - 1)]) + "\n");
            break;
        }
        case 6: {  // a line repeated many times (fills the tables)
            // Looks back for the line end at or before a random place; the line starts behind it,
            // or at 0 if there is none. In "ab\ncd\n" place 4 finds the line end at 2, so the line
            // is "cd\n". Place 6 finds the one at 5 and gives an empty line, which adds nothing.
            const std::size_t from = s.rfind('\n', pick(s.size() + 1));
            const std::size_t start = from == std::string::npos ? 0 : from + 1;
            const std::size_t end = s.find('\n', start);
            // The line end is copied along, so the copies stay separate lines. A last line without
            // one is repeated as a single long line.
            const std::string line = s.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
            std::string copies;
            // Makes 0 to 29 copies, more than enough to overrun several of the small tables.
            for (std::size_t n = pick(30); n > 0; --n) copies += line;
            s.insert(start, copies);
            break;
        }
        case 7: {  // two lines exchanged
            std::vector<std::string> ls;
            std::size_t start = 0;
            while (start < s.size()) {
                std::size_t end = s.find('\n', start);
                // A last line without a line end is taken up to the final byte, which also ends
                // the loop. When such a line is moved forward it runs into its neighbour: "a\nb"
                // becomes "ba\n".
                if (end == std::string::npos) end = s.size() - 1;
                ls.push_back(s.substr(start, end - start + 1));
                start = end + 1;
            }
            // Both picks may hit the same line, and then the text stays as it was.
            if (ls.size() >= 2) std::swap(ls[pick(ls.size())], ls[pick(ls.size())]);
            s.clear();
            for (const std::string& l : ls) s += l;
            break;
        }
        case 8:  // LF line ends become CR LF
            // After the insertion the line feed sits at at + 1, so the step of 2 passes it; a
            // smaller step would find the same one again without end. A line that already ended in
            // CR LF gets a second CR.
            for (std::size_t at = 0; (at = s.find('\n', at)) != std::string::npos; at += 2) s.insert(at, "\r");
            break;
        default:  // a digit changed
            // The limit of 20 tries ends the search in a text with few digits or none.
            for (std::size_t tries = 0; tries < 20 && !s.empty(); ++tries) {
                const std::size_t at = pick(s.size());
                if (s[at] >= '0' && s[at] <= '9') {
                    s[at] = static_cast<char>('0' + pick(10));
                    break;
                }
            }
            break;
    }
}

std::string randomBytes(std::mt19937& rng) {
    // The length is 0 to 400 bytes, so an empty file is among the cases.
    std::string s(std::uniform_int_distribution<std::size_t>(0, 400)(rng), ' ');
    for (char& c : s) c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    return s;
}

TEST_F(ReaderFuzzTest, TheValidFilesReadWithoutTableFaults) {
    const std::string koo = file("points.koo", lines([] {
                                     std::vector<std::string> k{"$$PK"};
                                     k.insert(k.end(), coordinateRecords().begin(), coordinateRecords().end());
                                     return k;
                                 }()));
    const std::string mes = file("points.mes", lines([] {
                                     std::vector<std::string> m{"$$ME"};
                                     m.insert(m.end(), measurementRecords().begin(), measurementRecords().end());
                                     return m;
                                 }()));
    freshRound();
    // The run file is set up after freshRound, which closes the run file's unit and resets the
    // unit numbers.
    runFile(runFileText(koo, mes));
    {
        // The first job reaches every part of the readers.
        ScreenCapture screen;
        // The three readers are called here directly instead of through readJobs, because the
        // expectations below look at the first job's tables before the second job replaces them.
        // The block ends this screen capture before readJobs starts its own.
        ASSERT_TRUE(RDCTLCARD(title, groups, accuracy, points, jobStatus));
        RDPTCARD(points, lists, pairs, epochs, stations, observations, accuracy, jobStatus);
        mesCounts = RDMESFILE(points, lists, pairs, epochs, stations, observations, lTypes, groups, accuracy,
                              parameters);
    }
    expectConsistentTables();
    EXPECT_EQ(jobStatus, 4);
    // Only E1 and E2 of cards 25 count; the E9 in the measurement file adds no epoch.
    EXPECT_EQ(epochs.count, 2);
    EXPECT_GT(lists.listALength, 0);
    EXPECT_GT(lists.listBLength, 0);
    EXPECT_EQ(pairs.plan1.count, 1);
    EXPECT_EQ(pairs.height1.count, 1);
    EXPECT_GT(stations.count(), 10);
    EXPECT_GT(observations.count(), 10);
    // The size includes the comment record, so the bound is 7 although only six records are
    // points.
    EXPECT_GT(points.count(), static_cast<int>(coordinateRecords().size()));  // cards 21 and epoch copies
    // The second job starts afresh and ends the run.
    readJobs();
    EXPECT_EQ(jobStatus, 5);
}

// Four seeds of 750 rounds each, so that the runs share the cores.
class ReaderFuzzRoundsTest : public ReaderFuzzTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(ReaderFuzzRoundsTest, MutatedAndRandomFilesNeverBreakTheTables) {
    // The generator runs on through all rounds, so a failing round can be repeated only by
    // starting again from round 0 with the same seed. The sequence may differ between standard
    // libraries, whose distributions are not required to agree.
    std::mt19937 rng(GetParam());
    const std::string kooPath = dir.file("points.koo");
    const std::string mesPath = dir.file("points.mes");
    std::vector<std::string> koo{"$$PK"};
    koo.insert(koo.end(), coordinateRecords().begin(), coordinateRecords().end());
    std::vector<std::string> mes{"$$ME"};
    mes.insert(mes.end(), measurementRecords().begin(), measurementRecords().end());
    const std::string validKoo = lines(koo);
    const std::string validMes = lines(mes);
    const std::string validRun = runFileText(kooPath, mesPath);

    for (int round = 0; round < 750; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string run = validRun, k = validKoo, m = validMes;
        // 0 stands for the run file, 1 for the coordinates, 2 for the measurements and 3 for a
        // mixture chosen anew at each change.
        const int which = std::uniform_int_distribution<int>(0, 3)(rng);
        // True for rounds 24, 49 and so on up to 749, which makes 30 of the 750. Here the values 2
        // and 3 both put the noise into the measurement file.
        if (round % 25 == 24) {
            // Pure noise in one of the files.
            (which == 0 ? run : which == 1 ? k : m) = randomBytes(rng);
            // A valid IF line goes in front of the noise, so the run still names both data files.
            if (which == 0) run = "IF " + kooPath + " " + mesPath + "\n" + run;
        } else {
            // One to four changes are made one upon the other, so a later one works on text
            // already damaged.
            const int changes = 1 + std::uniform_int_distribution<int>(0, 3)(rng);
            for (int c = 0; c < changes; ++c) {
                const int target = which == 3 ? std::uniform_int_distribution<int>(0, 2)(rng) : which;
                // Keep the IF line's file names intact in most rounds.
                if (target == 0) {
                    // Splits behind the first line end, so changes to the run file begin at its
                    // second line, and even a body cut to nothing leaves the IF line whole.
                    const std::size_t head = run.find('\n') + 1;
                    std::string body = run.substr(head);
                    mutate(body, rng);
                    run = run.substr(0, head) + body;
                } else {
                    mutate(target == 1 ? k : m, rng);
                }
            }
        }
        // Has to come before the files are written, since the last round may still have the same
        // two paths open.
        freshRound();
        spit(dir.path() / "points.koo", k);
        spit(dir.path() / "points.mes", m);
        runFile(run);
        readJobs();
        // Stops at the first round with a broken table; otherwise the remaining rounds would run
        // on and bury the first report.
        if (HasFatalFailure()) return;
    }
}

// Fixed seeds make each run repeat the same rounds, and each seed is a test of its own that can be
// run alone.
INSTANTIATE_TEST_SUITE_P(Seeds, ReaderFuzzRoundsTest, ::testing::Values(20240917u, 7u, 31337u, 4242u));

}  // namespace
}  // namespace zelo::test
