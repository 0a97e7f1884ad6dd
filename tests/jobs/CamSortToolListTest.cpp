// The CAM-sort tool list on work files: stations of equal tools, claimed
// and free stations, the text reordering the list (and refused when its
// numbers do not make a reordering), the sort keys, the write-back into
// the path headers, the job read by an independent reader, and the reader
// of the work file under mutated input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "CamSortFixture.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "jobs/CamSortFiles.h"
#include "jobs/CamSortToolList.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::CsObject;
using test::CsRecs;
using test::CsSquare;
using test::TCsBlock;

// Fixture for tests that go through the work file CAMSortDat.TM1. Write puts it at its path in the
// run directory while Read names it without a path, so both reach the same file only while that
// directory is the current one.
class CamSortToolList : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        QuietMode = true;
        // CamError is a global that failing reads and job builds set. It starts at zero so that a
        // test looking at it afterwards sees a code from its own calls.
        CamError = 0;
    }
    // QuietMode is global too and is switched back before the base class takes the run directory
    // down, so it does not carry over into tests of other fixtures.
    void TearDown() override {
        QuietMode = false;
        RunDirTest::TearDown();
    }
    void Write(const CsRecs& r) { WriteAll(RunPath("CAMSortDat.TM1"), test::CsBytes(r)); }
    TToolList Read() {
        TToolList l;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot stand in a function returning a list. After a failed read the test goes on with
        // whatever the list holds.
        EXPECT_TRUE(ReadToolList("CAMSortDat.TM1", l));
        return l;
    }
    // A block with a 10 by 10 square at the object's origin. Sequence 0 means it has no number
    // yet; tests that depend on the order pass their own or call NumberToolList.
    static TCsBlock Block(const char* tool, f32 frs, u16 station, f32 seq = 0, bool on = true) {
        TCsBlock b;
        b.tool = tool;
        b.frs = frs;
        b.station = station;
        b.sequence = seq;
        b.on = on;
        b.path = CsSquare(0, 0, 10);
        return b;
    }
};

TEST_F(CamSortToolList, ReadsEveryBlockWithItsObjectToolAndState) {
    CsRecs file = CsObject("Plate", 100, 50, {Block("A", 0.5f, 3, 2), Block("B", 1.0f, 4, 1, false)});
    const CsRecs second = CsObject("Disc", 0, 0, {Block("C", 1.5f, 5)});
    file.insert(file.end(), second.begin(), second.end());
    Write(file);
    const TToolList l = Read();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].headerIndex, 7);
    EXPECT_EQ(l[0].blockLength, 18);
    // The amount counts objects from 1 and the sign carries the switch: A and B both belong to
    // object 1, B being off reads -1, and C in the next object reads 2.
    EXPECT_EQ(l[0].objectNumber, 1);
    EXPECT_EQ(l[1].objectNumber, -1) << "switched off";
    EXPECT_EQ(l[2].objectNumber, 2);
    EXPECT_EQ(l[0].sequence, 2);
    EXPECT_EQ(l[1].tool.Nam.Str().substr(0, 1), "B");
    EXPECT_EQ(l[2].objectName, "Disc");
    // The unary plus makes a plain value of the record field, since the macro takes its arguments
    // by reference.
    EXPECT_EQ(+l[1].tool.WSt, 4);
}

// Stations as tables: the tools' stations before, after assigning.
TEST_F(CamSortToolList, StationsOfEqualClaimedAndFreeTools) {
    // Stations wanted, in list order. In the second case the first tool keeps 5, the second loses
    // its claim and takes 1, the third gets 2. In the third, the first tool passes over 1, which
    // the tool after it holds, and takes 2. In the first, the pair shares 1 and the 7 is given up.
    struct Case {
        const char* what;
        std::vector<std::pair<f32, u16>> tools;  // FrS, station
        std::vector<u16> want;
    } cases[] = {
        {"FrS 0.005 apart is the same tool", {{0.5f, 0}, {0.505f, 7}}, {1, 1}},
        {"a claimed station twice is released, then the free numbers", {{0.5f, 5}, {1.0f, 5}, {1.5f, 0}}, {5, 1, 2}},
        {"free numbers pass claimed ones", {{0.5f, 0}, {1.0f, 1}, {1.5f, 0}}, {2, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TToolList l;
        for (const auto& [frs, st] : c.tools) {
            TToolListEntry e;
            // The entries carry only a tool, with no work file behind them; assigning stations is
            // tested here on the list alone.
            e.tool = test::CsTool(Block("T", frs, st));
            l.push_back(e);
        }
        std::vector<TToolRecord> distinct;
        EXPECT_TRUE(PrepareStations(l, false, distinct));
        std::vector<u16> got;
        for (const TToolListEntry& e : l) got.push_back(u16(+e.tool.WSt));
        EXPECT_EQ(got, c.want);
        EXPECT_TRUE(StationsConsistent(l));
    }
}

TEST_F(CamSortToolList, ConsistencyRules) {
    auto list = [](std::vector<std::pair<f32, u16>> tools) {
        TToolList l;
        for (const auto& [frs, st] : tools) {
            TToolListEntry e;
            e.tool = test::CsTool(Block("T", frs, st));
            l.push_back(e);
        }
        return l;
    };
    // An empty list counts as consistent. Otherwise no station may be 0, equal tools must share
    // one station and different tools must not.
    EXPECT_TRUE(StationsConsistent({}));
    EXPECT_TRUE(StationsConsistent(list({{0.5f, 1}, {0.5f, 1}, {1.0f, 2}})));
    EXPECT_FALSE(StationsConsistent(list({{0.5f, 1}, {1.0f, 0}}))) << "station 0";
    EXPECT_FALSE(StationsConsistent(list({{0.5f, 1}, {0.5f, 2}}))) << "equal tools apart";
    EXPECT_FALSE(StationsConsistent(list({{0.5f, 1}, {1.0f, 1}}))) << "different tools together";
}

TEST_F(CamSortToolList, SortKeysAndTheStationWarning) {
    TToolList l;
    // The stations are out of order and include 0 and two high ones. All tools have the same FrS,
    // so only name and station tell them apart.
    const std::pair<const char*, u16> tools[] = {{"A", 3}, {"B", 0}, {"C", 250}, {"D", 1}, {"E", 300}};
    for (const auto& [name, st] : tools) {
        TToolListEntry e;
        e.tool = test::CsTool(Block(name, 1, st));
        l.push_back(e);
    }
    auto names = [](const TToolList& v) {
        std::string s;
        for (const TToolListEntry& e : v) s += e.tool.Nam.Str();
        return s;
    };
    TToolList k1 = l;
    EXPECT_TRUE(SortToolList(k1, 1)) << "station 0 warns";
    // Station 0 first; stations at or above 199 last, in their old order.
    EXPECT_EQ(names(k1), "BDACE");
    // Key 2 runs from the highest station down: 300, 250, 3, 1, 0.
    TToolList k2 = l;
    EXPECT_TRUE(SortToolList(k2, 2));
    EXPECT_EQ(names(k2), "ECADB");
    TToolList rev = l;
    // Adding 256 to a key turns its result round: BDACE becomes ECADB. The station warning is
    // still returned.
    EXPECT_TRUE(SortToolList(rev, 1 + 256));
    EXPECT_EQ(names(rev), "ECADB");
    TToolList flip = l;
    // 271 is 256 + 15 and gives the list back to front whatever the stations. It returns no
    // warning although B is at station 0; key 0 below does not warn either.
    EXPECT_FALSE(SortToolList(flip, 271));
    EXPECT_EQ(names(flip), "EDCBA");
    TToolList none = l;
    EXPECT_FALSE(SortToolList(none, 0));
    EXPECT_EQ(names(none), "ABCDE");
}

TEST_F(CamSortToolList, NumberingKeepsEntriesOutsideTheRange) {
    TToolList l(4);
    const i32 seqs[] = {5, 0, 2, 4000};
    for (int k = 0; k < 4; ++k) {
        // The header index serves as a tag for the original place, so the order wanted below reads
        // as the sequences 2, 5, 0, 4000.
        l[std::size_t(k)].sequence = seqs[k];
        l[std::size_t(k)].headerIndex = k;
    }
    NumberToolList(l);
    // 0 takes 6 (after the largest); 4000 is not lost but goes last.
    std::vector<i32> order, numbers;
    for (const TToolListEntry& e : l) {
        order.push_back(e.headerIndex);
        numbers.push_back(e.sequence);
    }
    EXPECT_EQ(order, (std::vector<i32>{2, 0, 1, 3}));
    EXPECT_EQ(numbers, (std::vector<i32>{1, 2, 3, 4}));
}

TEST_F(CamSortToolList, TextReordersAndRefusesWhatIsNoReordering) {
    Write(CsObject("P", 0, 0, {Block("A", 0.5f, 1), Block("B", 1.0f, 2), Block("C", 1.5f, 3)}));
    const TToolList base = Read();
    struct Case {
        const char* what;
        std::string text;
        std::string order;  // tool names after; empty: refused
        std::vector<int> refused;
    } cases[] = {
        {"002/001 swap", "002 WSt=   9\r\n001\r\n", "BAC", {}},
        {"number past the count", "004\r\n", "", {1}},
        {"number 0", "000\r\n002\r\n001\r\n", "", {1}},
        {"number twice", "002\r\n002\r\n003\r\n", "", {1, 2}},
        {"an unnumbered line whose place is taken", "002\r\nxx\r\n", "", {1, 2}},
        {"line too long", "001" + std::string(1200, ' ') + "\r\n", "", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TToolList l = base;
        // The blocks were all written with sequence 0, so they must be numbered 1 to 3 before the
        // text can refer to them.
        NumberToolList(l);
        WriteAll(RunPath("CAMSortWZ.TXT"), c.text);
        const TToolListTextRead r = ReadToolListText("CAMSortWZ.TXT", l);
        std::string names;
        for (const TToolListEntry& e : l) names += e.tool.Nam.Str().substr(0, 1);
        EXPECT_EQ(r.refused, c.refused);
        EXPECT_EQ(r.taken, c.refused.empty());
        EXPECT_EQ(names, c.order.empty() ? "ABC" : c.order);
        // Holds in both outcomes: a reordered list is numbered afresh and a refused one keeps its
        // numbers.
        for (std::size_t k = 0; k < l.size(); ++k) EXPECT_EQ(l[k].sequence, i32(k + 1));
        if (r.taken) {
            // The 9 was keyed on the line of entry 002, so it belongs to B, which now stands
            // first.
            EXPECT_EQ(+l[0].tool.WSt, 9) << "the keyed value is read back";
        }
    }
}

TEST_F(CamSortToolList, TextColumnsRoundTrip) {
    Write(CsObject("P", 0, 0, {Block("Cutter 3", 1.5f, 4)}));
    TToolList l = Read();
    NumberToolList(l);
    l[0].passDepth = 1.25f;
    // Smx shows the pass depth, Ptr the header index 7 of the file's first block, and the name is
    // filled up to 20 characters.
    const std::string line = ToolListLine(l[0], 0x1 | 0x4 | 0x200 | 0x400 | 0x1000 | 0x4000);
    EXPECT_EQ(line, "  1 FrS= 1.500 WSt=   4 Smx=   1.250 Ptr=0000000007 Nam=Cutter 3            ");
    // Values are found by their labels: columns may be left out, and the name need not be padded.
    WriteAll(RunPath("CAMSortWZ.TXT"), "001 FrS= 2.000 Smx=   0.750 Nam=Engraver\r\n");
    ASSERT_TRUE(ReadToolListText("CAMSortWZ.TXT", l).taken);
    EXPECT_EQ(+l[0].tool.FrS, 2.0f);
    EXPECT_EQ(l[0].passDepth, 0.75f);
    EXPECT_EQ(l[0].tool.Nam.Str(), "Engraver");
}

TEST_F(CamSortToolList, WriteBackKeepsTheBlockHeaderAndZeroesThePathKind) {
    Write(CsObject("P", 10, 10, {Block("A", 0.5f, 1, 1)}));
    const CsRecs before = test::CsFromBytes(ReadAll(RunPath("CAMSortDat.TM1")));
    TToolList l = Read();
    l[0].tool.WSt = 8;
    l[0].sequence = 3;
    l[0].objectNumber = -1;
    l[0].plungeAngle = 20.0f;
    ASSERT_TRUE(WriteToolListBack("CAMSortDat.TM1", l));
    const CsRecs after = test::CsFromBytes(ReadAll(RunPath("CAMSortDat.TM1")));
    // The list is written into the existing records, so the file neither grows nor shrinks.
    // Records 4 to 6 and 11 to 18 are left out of the comparisons below.
    ASSERT_EQ(after.size(), before.size());
    for (int k : {0, 1, 2, 3, 7, 8, 9, 10})
        EXPECT_EQ(test::CsBytes({after[std::size_t(k)]}), test::CsBytes({before[std::size_t(k)]})) << k;
    for (std::size_t k = 19; k < after.size(); ++k)
        EXPECT_EQ(test::CsBytes({after[k]}), test::CsBytes({before[k]})) << "path record " << k;
    const TVectorRecord& r155 = after[7 + 9];
    EXPECT_EQ(r155.kind, 155);
    EXPECT_EQ(+r155.x, 0.0f);
    EXPECT_EQ(+r155.y, 0.0f);
    // Reading the file again shows the values reached it. Sequence 3 stays 3 although there is
    // only one block, since reading does not renumber.
    const TToolList back = Read();
    EXPECT_EQ(+back[0].tool.WSt, 8);
    EXPECT_EQ(back[0].sequence, 3);
    EXPECT_EQ(back[0].objectNumber, -1);
    EXPECT_EQ(back[0].plungeAngle, 20.0f);
}

// The job: every switched-on block once, in sequence order, where its
// object was placed; read by the independent reader.
TEST_F(CamSortToolList, JobHoldsTheSwitchedOnBlocksInSequenceOrder) {
    // By sequence the job is A2 (1), B1 (2), A1 (3), so it changes object twice; B2 is off and
    // drops out. A1 and B1 have the same tool and square and differ only by where their objects
    // are placed.
    std::vector<TCsBlock> a = {Block("A1", 0.5f, 1, 3), Block("A2", 1.0f, 2, 1)};
    std::vector<TCsBlock> b = {Block("B1", 0.5f, 1, 2), Block("B2", 1.5f, 3, 4, false)};
    a[1].path = CsSquare(2, 3, 4);
    CsRecs file = CsObject("A", 100, 20, a);
    const CsRecs second = CsObject("B", -5, 40, b);
    file.insert(file.end(), second.begin(), second.end());
    Write(file);
    ASSERT_TRUE(BuildCamSortJob("CAMSortDat.TM1", "VekAR1.TMP"));
    const std::vector<std::string> got = test::CsReadJob(RunDir(), RunPath("VekAR1.TMP"));
    const std::vector<std::string> want = {test::CsExpectedLine(a[1], 100, 20), test::CsExpectedLine(b[0], -5, 40),
                                           test::CsExpectedLine(a[0], 100, 20)};
    EXPECT_EQ(got, want);
}

TEST_F(CamSortToolList, DepthPassesJoinTheJobAndAnEscStopsItWhole) {
    TCsBlock deep = Block("D", 0.5f, 1, 1);
    // With a depth of 0.5 and passes of 0.2 the levels are 0.2, 0.4 and 0.5, hence at least three
    // records of kind 11 below.
    deep.smx = 0.2f;
    // Long enough for the pass builder to look at Esc.
    for (int k = 1; k <= 1500; ++k) deep.path.push_back(MakeRecord(10, f32(k % 10), 10.0f + f32(k) * 0.01f, 0.5f));
    Write(CsObject("P", 0, 0, {deep, Block("E", 1.0f, 2, 2)}));
    ASSERT_TRUE(BuildCamSortJob("CAMSortDat.TM1", "VekAR1.TMP"));
    const CsRecs job = test::CsFromBytes(ReadAll(RunPath("VekAR1.TMP")));
    int levels = 0;
    for (const TVectorRecord& r : job) levels += r.kind == 11;
    EXPECT_GE(levels, 3) << "the first block in passes of 0.2 down to 0.5";
    // Esc during the passes: no job at all rather than one without the block.
    KernelSignals.escPressed = [] { return true; };
    // EXPECT, so that a failure still reaches the next line, which removes the global hook before
    // other tests run.
    EXPECT_FALSE(BuildCamSortJob("CAMSortDat.TM1", "VekAR1.TMP"));
    KernelSignals.escPressed = nullptr;
    EXPECT_NE(CamError, 0);
    // The first build had filled this file, so an empty one shows that the stopped build did not
    // leave the earlier job behind.
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")).size(), 0u);
}

TEST_F(CamSortToolList, MoreThan4000BlocksStopWithTheirOwnCode) {
    TCsBlock b = Block("A", 0.5f, 1);
    // One path record per block keeps the file of 4001 blocks, one over the limit, small.
    b.path.resize(1);
    Write(CsObject("Many", 0, 0, std::vector<TCsBlock>(4001, b)));
    TToolList l;
    EXPECT_FALSE(ReadToolList("CAMSortDat.TM1", l));
    EXPECT_EQ(CamError, kCamErrorToolListFull);
    EXPECT_NE(CamError, 1) << "not a cancel";
}

// Mutated work files: the reader stays inside the file and every entry's
// block lies inside it.
TEST_F(CamSortToolList, ReaderFuzz) {
    CsRecs seed = CsObject("A", 10, 10, {Block("A1", 0.5f, 1, 1), Block("A2", 1.0f, 2, 2)});
    const CsRecs second = CsObject("B", 50, 10, {Block("B1", 0.5f, 1, 3)});
    seed.insert(seed.end(), second.begin(), second.end());
    const std::string bytes = test::CsBytes(seed);
    int cases = 400;
    // A text that is no number gives 0 and is raised to one case.
    if (const char* env = std::getenv("QUOR_FUZZ_CASES")) cases = std::max(1, std::atoi(env));
    // The fixed seed and the use of raw generator values instead of a distribution give the same
    // cases on each platform.
    std::mt19937 rng(4711);
    for (int c = 0; c < cases; ++c) {
        std::string m = bytes;
        switch (rng() % 4) {
        case 0: {  // drawn in the order the assignment evaluates: the right side first
            const std::size_t from = rng() % m.size();
            const int bit = int(rng() % 8);
            const std::size_t to = rng() % m.size();
            m[to] = char(m[from] ^ (1 << bit));
            break;
        }
        // The new length may be 0 or end in the middle of a 13-byte record.
        case 1: m.resize(rng() % m.size()); break;
        case 2: {  // a huge or negative object count
            // A record is a kind byte and three 4-byte values, so this is the first value of the
            // third record.
            const std::size_t at = 13 * 2 + 1;
            const i32 v = (rng() % 2) ? 0x7FFFFFF0 : -5;
            std::memcpy(m.data() + at, &v, 4);
            break;
        }
        default: {  // a non-finite float somewhere
            const f32 v = (rng() % 2) ? NAN : INFINITY;
            const std::size_t rec = rng() % (m.size() / 13);
            std::memcpy(m.data() + rec * 13 + 1 + 4 * (rng() % 3), &v, 4);
            break;
        }
        }
        WriteAll(RunPath("CAMSortDat.TM1"), m);
        CamError = 0;
        TToolList l;
        // Refusing a damaged file is a correct outcome; the checks below apply to lists that were
        // accepted.
        if (!ReadToolList("CAMSortDat.TM1", l)) continue;
        // Whole records only. The sum below is formed in 64 bits so that a huge header index
        // cannot overflow it.
        const i64 n = i64(m.size() / 13);
        for (const TToolListEntry& e : l) {
            ASSERT_GE(e.headerIndex, 0);
            ASSERT_LE(i64(e.headerIndex) + 13, n);
        }
        // The results are not checked from here on: with damaged values such as NaN in the tools,
        // numbering, stations and the job only have to run to their end.
        NumberToolList(l);
        std::vector<TToolRecord> distinct;
        PrepareStations(l, false, distinct);
        StationsConsistent(l);
        BuildCamSortJob("CAMSortDat.TM1", "VekAR1.TMP");
    }
}

}  // namespace
}  // namespace quor
