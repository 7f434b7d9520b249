/*
 * Compares the insertion of epoch copies into the point table with rows worked out by hand and
 * with a slow reference. The fixture fills the table so that y tells a row's origin, passes the
 * lists, stations, observations and pairs as pointers, and inserts through ADDEPOCHPT, after which
 * stored numbers at or behind the new row must be one higher. The last test collects many copies
 * in EpochCopies, whose numbers become final with finish, and compares them with insertion one by
 * one. Epochs have to be declared before a copy is asked for, since an undeclared code ends in
 * ProgramStop.
 */
#include "input/epoch_copies.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/run_state.h"
#include "runtime/program_stop.h"
#include "test_support.h"

namespace zelo::test {
namespace {

// The insertion of epoch copies done literally on plain columns, row by
// row: the reference the reader's insertion is compared with.
struct ReferenceTable {
    std::vector<std::string> keys{""};  // row 0 unused
    std::vector<double> y{0.0};
    std::vector<std::vector<int>> stored;  // columns of point rows

    int count() const { return static_cast<int>(keys.size()) - 1; }
    // A key holds the name in columns 1 to 10 and the epoch code in 11 to 14; trimmed, a blank
    // code is an empty string.
    static std::string name(const std::string& k) { return Text<10>(Text<14>(k).sub(1, 10)).trimmedStr(); }
    static std::string code(const std::string& k) { return Text<4>(Text<14>(k).sub(11, 14)).trimmedStr(); }

    // The rank of an epoch code: 0 for blank, the 1-based place if declared, one past the last
    // place if not. With E1 and E2 declared, E3 ranks 3.
    static int index(const std::vector<std::string>& declared, const std::string& c) {
        if (c.empty()) return 0;
        for (std::size_t e = 0; e < declared.size(); ++e)
            if (declared[e] == c) return static_cast<int>(e) + 1;
        return static_cast<int>(declared.size()) + 1;
    }

    // Returns the new row. The scan stops at the first row of the name that ranks at or above the
    // new code or ends a run of rows of that name. The last row of a run puts the copy behind
    // itself even if it ranks higher: with P1, P1 E2, Q the copy P1 E1 goes to row 3, not 2.
    // Without a row of the name it goes to n + 1.
    int insert(const std::vector<std::string>& declared, int base, const std::string& key) {
        const int e = index(declared, code(key));
        const int n = count();
        int at = n + 1;
        for (int r = 1; r <= n; ++r) {
            if (name(keys[static_cast<std::size_t>(r)]) != name(key)) continue;
            const bool nextOther = r + 1 > n || name(keys[static_cast<std::size_t>(r + 1)]) != name(key);
            if (index(declared, code(keys[static_cast<std::size_t>(r)])) >= e || nextOther) {
                at = nextOther ? r + 1 : r;
                break;
            }
        }
        // A number equal to the insertion row moves too, because the row that stood there is
        // pushed down. 0 and negative marks lie below row 1 and stay.
        for (auto& column : stored)
            for (int& v : column)
                if (v >= at) ++v;
        // The value is taken before the columns shift; afterwards base would name another row if
        // the copy lands at or in front of it.
        const double value = y[static_cast<std::size_t>(base)];
        keys.insert(keys.begin() + at, key);
        y.insert(y.begin() + at, value);
        return at;
    }
};

std::string key(const std::string& name, const std::string& code = "") {
    Text<14> k(name);
    k.put(11, code);
    return k.str();
}

class EpochCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        capacityLimits().set();
        runState().reset();
        SETUNITS(true);
        points.setJobDefaults(50);
        epochs.allocate(100);
        lists.allocate(capacityLimits());
        stations.allocate(20);
        observations.allocate(20);
        pairs.allocate(20);
    }
    void TearDown() override { runState().reset(); }

    // Row r gets y = 100 r, so a value found later tells which row it came from.
    void table(const std::vector<std::string>& keys) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            points.setKey(r, Text<14>(keys[i]));
            points.y[static_cast<std::size_t>(r)] = 100.0 * r;
        }
        points.setCount(static_cast<int>(keys.size()));
    }
    void declare(const std::vector<std::string>& codes) {
        for (const std::string& c : codes) epochs.declare(Text<4>(c));
    }
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (int r = 1; r <= points.count(); ++r) out.push_back(points.key(r).str());
        return out;
    }
    PointRowTables tables() {
        PointRowTables t;
        t.lists = &lists;
        t.stations = &stations;
        t.observations = &observations;
        t.pairs = &pairs;
        return t;
    }
    // Returns the row of the copy, or 0 if the table is full. The base must have a row, as its
    // number is passed straight on.
    int add(const std::string& base, const std::string& newKey) {
        return ADDEPOCHPT(epochs, FINDPT(points, Text<14>(base)), Text<14>(newKey), points, tables());
    }

    PointTable points;
    EpochTable epochs;
    PointLists lists;
    StationTable stations;
    ObservationTable observations;
    PointPairLists pairs;
};

// E1 ranks before E2, yet the copy goes behind P1 E2, the last row of P1. Q moves from row 3 to 4,
// and with it the list entry, the station and the target that name it.
TEST_F(EpochCopiesTest, BehindTheLastRowOfTheName) {
    declare({"E1", "E2"});
    table({key("P1"), key("P1", "E2"), key("Q")});
    lists.listA[1] = 3;  // Q
    lists.listA[2] = 1;
    lists.listALength = 2;
    stations.stationPoint[1] = 3;
    stations.stationPoint[2] = -1;
    stations.setCount(2);
    observations.target[1] = 2;
    observations.target[2] = 3;
    observations.setCount(2);
    EXPECT_EQ(add(key("P1"), key("P1", "E1")), 3);
    EXPECT_EQ(keys(), (std::vector<std::string>{key("P1"), key("P1", "E2"), key("P1", "E1"), key("Q")}));
    EXPECT_EQ(points.count(), 4);
    EXPECT_EQ(points.y[3], 100.0);  // the values of the base row
    EXPECT_EQ(lists.listA[1], 4);
    EXPECT_EQ(lists.listA[2], 1);
    EXPECT_EQ(stations.stationPoint[1], 4);
    EXPECT_EQ(stations.stationPoint[2], -1);
    EXPECT_EQ(observations.target[1], 2);
    EXPECT_EQ(observations.target[2], 4);
    EXPECT_EQ(FINDPT(points, Text<14>(key("Q"))), 4);
    EXPECT_EQ(FINDPT(points, Text<14>(key("P1", "E1"))), 3);
}

// P1 E2 ranks above E1 and is not the last P1 row, so the copy takes its row 2. Without the E3 row
// behind it, the copy would go behind E2 instead.
TEST_F(EpochCopiesTest, InFrontOfALaterEpoch) {
    declare({"E1", "E2"});
    table({key("P1"), key("P1", "E2"), key("P1", "E3")});  // E3 is not declared: it comes last
    EXPECT_EQ(add(key("P1"), key("P1", "E1")), 2);
    EXPECT_EQ(keys(), (std::vector<std::string>{key("P1"), key("P1", "E1"), key("P1", "E2"), key("P1", "E3")}));
}

// The base stands at row 2 with y 200 and is pushed to row 3. Reading row 2 after the shift would
// give 100, the value of P1 E2.
TEST_F(EpochCopiesTest, AtTheFirstRowTakingTheBaseFromItsNewPlace) {
    declare({"E1", "E2"});
    table({key("P1", "E2"), key("P1")});
    EXPECT_EQ(add(key("P1"), key("P1", "E1")), 1);
    EXPECT_EQ(keys(), (std::vector<std::string>{key("P1", "E1"), key("P1", "E2"), key("P1")}));
    EXPECT_EQ(points.y[1], 200.0);
    EXPECT_EQ(points.y[3], 200.0);
}

TEST_F(EpochCopiesTest, PairsRenumberEachRow) {
    declare({"E1"});
    std::vector<std::string> rows;
    for (int i = 1; i <= 9; ++i) rows.push_back(key("N" + std::to_string(i)));
    table(rows);
    pairs.plan1.append({3, 7});
    pairs.height2.append({3, 7});
    // A copy of N4 goes to row 5: the second row moves, the first stays.
    EXPECT_EQ(add(key("N4"), key("N4", "E1")), 5);
    EXPECT_EQ(pairs.plan1[1], (PointPair{3, 8}));
    EXPECT_EQ(pairs.height2[1], (PointPair{3, 8}));
    // A copy of N2 goes to row 3: both move.
    EXPECT_EQ(add(key("N2"), key("N2", "E1")), 3);
    EXPECT_EQ(pairs.plan1[1], (PointPair{4, 9}));
}

// The key of a pair must give back both rows above 10000 as well. If the second row had just four
// decimal digits in it, {3, 12346} would be packed as 42346 and come back as {4, 2346}.
TEST_F(EpochCopiesTest, PairsBeyondTenThousandRowsStayApart) {
    points.setJobDefaults(20000);
    declare({"E1"});
    std::vector<std::string> rows;
    for (int i = 1; i <= 12346; ++i) rows.push_back(key("N" + std::to_string(i)));
    table(rows);
    pairs.plan1.append({2, 12345});
    EXPECT_EQ(add(key("N1"), key("N1", "E1")), 2);
    EXPECT_EQ(pairs.plan1[1], (PointPair{3, 12346}));
    EXPECT_EQ(pointPairFromKey(pointPairKey(pairs.plan1[1])), (PointPair{3, 12346}));
}

TEST_F(EpochCopiesTest, FullTableGivesMessage201) {
    // Three rows fill the capacity of 3. The refused copy has to leave the keys and the count as
    // they were.
    points.setJobDefaults(3);
    declare({"E1"});
    table({key("P1"), key("Q"), key("R")});
    ScreenCapture screen;
    EXPECT_EQ(add(key("P1"), key("P1", "E1")), 0);
    EXPECT_EQ(points.count(), 3);
    EXPECT_EQ(runState().messageCount, 1);
    EXPECT_NE(screen.text().find("  201  "), std::string::npos);
    EXPECT_EQ(keys(), (std::vector<std::string>{key("P1"), key("Q"), key("R")}));
}

TEST_F(EpochCopiesTest, UndeclaredEpochStopsTheProgram) {
    declare({"E1"});
    table({key("P1")});
    ScreenCapture screen;
    try {
        add(key("P1"), key("P1", "E9"));
        FAIL() << "no stop";
    } catch (const ProgramStop& stop) {
        EXPECT_EQ(stop.status, kExitFatal);
    }
    // The line is a list-directed record (a blank, the text and the code),
    // which the screen shows behind its own leading blank.
    EXPECT_EQ(screen.text(), "  EPOQUE INCONNUE : E9\n");
}

// Rows 1 and 3 carry E1. From list A (1, 2, 1, 3, 2) the first 1 and the 3 go and the second 1
// stays, which leaves 2, 1, 2; the entries behind the new length have to be zero.
TEST_F(EpochCopiesTest, DelepoptRemovesTheFirstEntryOnly) {
    table({key("P1", "E1"), key("Q", "E2"), key("R", "E1")});
    const std::vector<int> a{0, 1, 2, 1, 3, 2};
    const std::vector<int> b{0, 3, 2};
    std::copy(a.begin(), a.end(), lists.listA.begin());
    std::copy(b.begin(), b.end(), lists.listB.begin());
    lists.listALength = 5;
    lists.listBLength = 2;
    DELEPOPT(points, Text<4>("E1"), lists);
    EXPECT_EQ(lists.listALength, 3);
    EXPECT_EQ(lists.listA[1], 2);
    EXPECT_EQ(lists.listA[2], 1);
    EXPECT_EQ(lists.listA[3], 2);
    EXPECT_EQ(lists.listA[4], 0);
    EXPECT_EQ(lists.listA[5], 0);
    EXPECT_EQ(lists.listBLength, 1);
    EXPECT_EQ(lists.listB[1], 2);
    EXPECT_EQ(lists.listB[2], 0);
}

// Many copies in one reading, against the literal row-by-row insertion:
// the same rows in the same order, the same values, the same renumbered
// lists, targets and pairs, whatever the order of the table.
TEST_F(EpochCopiesTest, ManyCopiesAsOneByOne) {
    // The fixed seed repeats the same draws, so a failing round can be run again.
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        runState().reset();
        points.setJobDefaults(400);
        epochs.allocate(100);
        const std::vector<std::string> declared{"E1", "E2", "E3", "E4"};
        declare(declared);
        const std::vector<std::string> codes{"", "E1", "E2", "E3", "E4", "X9"};
        const std::vector<std::string> names{"A", "B", "C", "D", "E", "F"};
        std::uniform_int_distribution<std::size_t> pickName(0, names.size() - 1), pickCode(0, codes.size() - 1);

        // A table of names in any order, each name with a blank epoch
        // somewhere, some with other epochs (also an undeclared one).
        ReferenceTable ref;
        std::vector<std::string> start;
        // A blank-epoch row for each name guarantees a base for the copies drawn below.
        for (const std::string& n : names) start.push_back(key(n));
        for (int i = 0; i < 12; ++i) {
            const std::string k = key(names[pickName(rng)], codes[pickCode(rng)]);
            if (std::find(start.begin(), start.end(), k) == start.end()) start.push_back(k);
        }
        // After the shuffle the rows of a name may stand apart, so the end of a run matters as
        // well as the rank.
        std::shuffle(start.begin(), start.end(), rng);
        table(start);
        for (std::size_t i = 0; i < start.size(); ++i) {
            ref.keys.push_back(start[i]);
            ref.y.push_back(100.0 * static_cast<double>(i + 1));
        }
        const int n0 = ref.count();
        std::uniform_int_distribution<int> pickRow(1, n0);
        std::vector<int> targetRef, targetOurs, listRef, listOurs;
        // targetRef is renumbered at each insertion; targetOurs keeps the old numbers until
        // finish.
        for (int i = 0; i < 10; ++i) {
            const int r = pickRow(rng);
            targetRef.push_back(r);
            targetOurs.push_back(r);
        }
        pairs.clear();
        std::vector<PointPair> pairRef;
        for (int i = 0; i < 5; ++i) {
            const PointPair p{pickRow(rng), pickRow(rng)};
            pairs.plan2.append(p);
            pairRef.push_back(p);
        }

        EpochCopies copies(points, epochs);
        for (int i = 0; i < 30; ++i) {
            const std::string n = names[pickName(rng)];
            // The modulo folds the draws 0 to 5 onto the four declared codes (4 gives E1, 5 gives
            // E2), so no blank or undeclared code is asked for.
            const std::string c = declared[pickCode(rng) % declared.size()];
            const std::string k = key(n, c);
            if (FINDPT(points, Text<14>(k)) != 0) continue;
            const int base = FINDPT(points, Text<14>(key(n)));
            ASSERT_GT(base, 0);
            // Loaded afresh for each insertion in a fixed order, targets, list, first and second
            // pair members, and read back by the same indices.
            ref.stored = {targetRef, listRef};
            std::vector<int> firsts, seconds;
            for (const PointPair& p : pairRef) {
                firsts.push_back(p.first);
                seconds.push_back(p.second);
            }
            ref.stored.push_back(firsts);
            ref.stored.push_back(seconds);
            // The reference base row is where the base point now stands there.
            int refBase = 0;
            for (int r = 1; r <= ref.count(); ++r)
                if (ref.keys[static_cast<std::size_t>(r)] == key(n)) {
                    refBase = r;
                    break;
                }
            const int refRow = ref.insert(declared, refBase, k);
            targetRef = ref.stored[0];
            listRef = ref.stored[1];
            for (std::size_t p = 0; p < pairRef.size(); ++p)
                pairRef[p] = {ref.stored[2][p], ref.stored[3][p]};
            // The new row is added after the read-back. It is already right, and its own insertion
            // would move it if it were in the column before.
            listRef.push_back(refRow);
            listOurs.push_back(copies.insert(base, Text<14>(k), 14));
        }
        // The old numbers and the results of insert must stand in the tables before finish, which
        // renumbers them together. Entry 0 is unused.
        std::copy(targetOurs.begin(), targetOurs.end(), observations.target.begin() + 1);
        observations.setCount(static_cast<int>(targetOurs.size()));
        std::copy(listOurs.begin(), listOurs.end(), lists.listB.begin() + 1);
        lists.listBLength = static_cast<int>(listOurs.size());
        copies.finish(tables());

        ASSERT_EQ(points.count(), ref.count()) << round;
        for (int r = 1; r <= ref.count(); ++r) {
            EXPECT_EQ(points.key(r).str(), ref.keys[static_cast<std::size_t>(r)]) << round << " row " << r;
            EXPECT_EQ(points.y[static_cast<std::size_t>(r)], ref.y[static_cast<std::size_t>(r)]) << round;
            // The lookup must have followed the moved rows; a stale entry would return the row a
            // key had before.
            EXPECT_EQ(FINDPT(points, points.key(r)), r);
        }
        for (std::size_t i = 0; i < targetRef.size(); ++i)
            EXPECT_EQ(observations.target[i + 1], targetRef[i]) << round;
        for (std::size_t i = 0; i < listRef.size(); ++i) EXPECT_EQ(lists.listB[i + 1], listRef[i]) << round;
        for (std::size_t p = 0; p < pairRef.size(); ++p)
            EXPECT_EQ(pairs.plan2[static_cast<int>(p) + 1], pairRef[p]) << round;
    }
}

}  // namespace
}  // namespace zelo::test
