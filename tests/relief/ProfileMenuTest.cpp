// The kernels of the profile menu: profile files converted into work files
// (every extension in any letter case, header records, damaged files of 0,
// 8 and 9 x 2001 bytes, numbers that are none), the ascending check over
// the whole file, parameter record 45 (layout, damaged values), control
// points, closed selections; and the fuzz test of the converter, the check
// and the selection cut over mutated seeds.
// QUOR_PROFILE_FUZZ_CASES sets the number of fuzz cases (default 300).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/HeightProfiles.h"
#include "relief/ProfileMenu.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using PmRecs = std::vector<TVectorRecord>;
using PmPoints = std::vector<TQ2RRecord>;
constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// The records go to disk as their memory image, so R has to be trivially copyable and free of
// padding. The tests count on 13 bytes for a TVectorRecord and 9 for a TQ2RRecord.
template <class R>
std::string PmBytes(const std::vector<R>& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(R));
}

class ProfileMenu : public test::RunDirTest {
protected:
    // The parameter block is created before the defaults go into it, and both follow the base
    // set-up. The test of record 45 reads these defaults back.
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
    }
    // ReliefIoState and CamError outlive a single test, so an error left behind by a damaged file
    // would reach the next one without this reset.
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
    // The integer division drops a tail shorter than a record: 30 bytes give two records and the
    // last 4 bytes vanish. A test that cares about a torn tail has to compare the file size as
    // well.
    PmRecs Work() {
        const std::string b = ReadAll(RunPath("OUT.TMP"));
        PmRecs r(b.size() / sizeof(TVectorRecord));
        // data() of an empty vector may be null, which memcpy does not accept even for zero bytes.
        if (!r.empty()) std::memcpy(r.data(), b.data(), r.size() * sizeof(TVectorRecord));
        return r;
    }
};
// The test on this fixture answers a message box by script and drains the backend, both taken from
// HeadlessTest.
class ProfileMenuBoxes : public test::HeadlessTest {};

TEST_F(ProfileMenu, ProfileFilesToWorkFiles) {
    // Both headers go, even the 136 behind the move, and kind 16 comes out as 10: five records
    // become three with x = 0, 1 and 3.
    const PmPoints pli = {{135, 7, 1}, {11, 0, 2}, {136, 9, 9}, {16, 1, 1.5f}, {10, 3, 0.5f}};
    // Here the 135 before the move goes but the 137 behind it stays, so four records become three.
    const PmRecs tm1 = {MakeRecord(135, 7, 1), MakeRecord(11, 0, 2, 4), MakeRecord(137, 9, 9),
                        MakeRecord(10, 2, 1, 0)};
    // 2001 points of 9 bytes make 18009 bytes. None of them is a move, yet the file counts as
    // converted and no point may get lost.
    PmPoints many(2001, TQ2RRecord{10, 1, 1});
    for (std::size_t k = 0; k < many.size(); ++k) many[k].x = f32(k);
    // One bad coordinate costs the whole record, be it x or y, while the neighbours stay: four
    // records become two.
    PmPoints odd = {{11, 0, 2}, {10, kNaN, 1}, {10, 2, std::numeric_limits<f32>::infinity()}, {10, 3, 0}};
    struct Case {
        std::string name, bytes;
        std::vector<std::pair<u8, f32>> want;  // kind and x of each record; count only when empty x list
        std::size_t count;
        bool converted;
    };
    // EIGHT.PLI is one byte short of a record and HEADERS.PLI holds nothing but headers; both
    // leave no record, so the result is false and the target empty. A.DXF holds good contour
    // bytes, so its extension alone turns it down. The bytes "-" mark a file that is not written.
    const Case cases[] = {
        {"A.PLI", PmBytes(pli), {{11, 0}, {10, 1}, {10, 3}}, 3, true},
        {"a.pli", PmBytes(pli), {{11, 0}, {10, 1}, {10, 3}}, 3, true},
        {"A.Q2r", PmBytes(pli), {{11, 0}, {10, 1}, {10, 3}}, 3, true},
        {"A.TM1", PmBytes(tm1), {{11, 0}, {137, 9}, {10, 2}}, 3, true},
        {"a.tmp", PmBytes(tm1), {{11, 0}, {137, 9}, {10, 2}}, 3, true},
        {"EMPTY.PLI", "", {}, 0, false},
        {"EIGHT.PLI", std::string(8, '\x0a'), {}, 0, false},
        {"HEADERS.PLI", PmBytes(PmPoints{{135, 7, 1}, {139, 1, 1}}), {}, 0, false},
        {"MANY.PLI", PmBytes(many), {}, 2001, true},
        {"ODD.PLI", PmBytes(odd), {{11, 0}, {10, 3}}, 2, true},
        {"A.DXF", PmBytes(pli), {}, 0, false},
        {"MISSING.PLI", "-", {}, 0, false},
    };
    for (const Case& c : cases) {
        if (c.bytes != "-") WriteAll(RunPath(c.name), c.bytes);
        // The old content shows up a target that was left alone: Work() would read these 5 bytes
        // as 0 records, and the size test would then compare 5 with 0.
        WriteAll(RunPath("OUT.TMP"), "stale");
        EXPECT_EQ(ProfileFileToWork(c.name, "OUT.TMP"), c.converted) << c.name;
        const PmRecs got = Work();
        EXPECT_EQ(ReadAll(RunPath("OUT.TMP")).size(), got.size() * 13) << c.name;
        // Fatal, because the loop below indexes got by the wanted list.
        ASSERT_EQ(got.size(), c.count) << c.name;
        for (std::size_t k = 0; k < c.want.size(); ++k) {
            // The unary plus makes a temporary, so the macro binds no reference to a field inside
            // the 13-byte record. It also turns the u8 kind into an int, which prints as a number.
            EXPECT_EQ(+(got[k].kind), c.want[k].first) << c.name << " " << k;
            EXPECT_EQ(+(got[k].x), c.want[k].second) << c.name << " " << k;
        }
        for (const TVectorRecord& r : got) {
            EXPECT_TRUE(std::isfinite(+(r.x)) && std::isfinite(+(r.y))) << c.name;
            // A 9-byte contour record has room for the kind and two coordinates only, so the value
            // in the work file has no source and must be 0.
            if (c.name.find("PLI") != std::string::npos || c.name.find("pli") != std::string::npos) {
                EXPECT_EQ(+(r.value), 0.0f);
            }
        }
    }
    EXPECT_EQ(Work().size(), 0u);
}

// A profile cut at every byte, through both readers of profile files (the
// points of the relief tools and the work file of the profile menus): each
// keeps the whole records before the cut, and each tells a cut inside a
// record with the same box, never a cut between records.
TEST_F(ProfileMenu, CutProfilesAreToldByBothReaders) {
    OpenMessageFile();
    PmPoints pli = {{135, 7, 1}, {11, 0, 2}};
    for (i32 k = 1; k < 6; ++k) pli.push_back(TQ2RRecord{10, f32(k), f32(k % 3)});
    PmRecs tm1 = {MakeRecord(11, 0, 0)};
    for (i32 k = 1; k < 5; ++k) tm1.push_back(MakeRecord(10, f32(k), f32(k) * 0.5f));
    const struct {
        const char* name;
        std::string bytes;
        std::size_t size;
        std::size_t headers;  // leading header records, dropped by both
    } profiles[] = {{"CUT.PLI", PmBytes(pli), sizeof(TQ2RRecord), 1}, {"CUT.TM1", PmBytes(tm1), sizeof(TVectorRecord), 0}};
    const std::string told = MessageText(kMsgProfileRecordCut, -39);
    // An empty text would be a prefix of every box, and the comparison below would then pass for
    // any wording.
    ASSERT_FALSE(told.empty());
    for (const auto& p : profiles) {
        // Lengths stop one byte short of the full file. CUT.PLI has 7 records, 63 bytes: cut to 20
        // it holds 2 whole records, less one header leaves 1 point, and 20 % 9 = 2 puts the cut
        // inside a record.
        for (std::size_t length = 1; length < p.bytes.size(); ++length) {
            SCOPED_TRACE(std::string(p.name) + " cut to " + std::to_string(length));
            WriteAll(RunPath(p.name), p.bytes.substr(0, length));
            const std::size_t whole = length / p.size;
            // The sizes are unsigned: with 0 whole records and 1 header a plain subtraction would
            // wrap to a huge number.
            const std::size_t points = whole > p.headers ? whole - p.headers : 0;
            const bool inside = length % p.size != 0;
            // A new recorder for each length, in place before either reader runs. By the order of
            // the calls texts[0] comes from LoadProfilePoints and texts[1] from ProfileFileToWork.
            test::BoxRecorder boxes;
            std::vector<TProfilePoint> read(kProfilePointsMax + 1);
            i32 count = 0;
            LoadProfilePoints(p.name, read.data(), count);
            EXPECT_EQ(std::size_t(count), points);
            WriteAll(RunPath("OUT.TMP"), "stale");
            ProfileFileToWork(p.name, "OUT.TMP");
            EXPECT_EQ(Work().size(), points);
            const std::vector<std::string> texts = boxes.Texts();
            ASSERT_EQ(texts.size(), inside ? 2u : 0u);
            for (const std::string& t : texts) {
                // Searching backwards from position 0 can match only at the start, so this tests a
                // prefix; the file name may stand anywhere.
                EXPECT_EQ(t.rfind(told, 0), 0u) << t;
                EXPECT_NE(t.find(p.name), std::string::npos) << t;
            }
            if (inside) {
                EXPECT_EQ(texts[0], texts[1]);  // one rule, one box
            }
        }
    }
}

TEST_F(ProfileMenu, AscendingCheckReadsTheWholeProfile) {
    PmRecs rising;
    rising.push_back(MakeRecord(11, 0, 0));
    for (i32 k = 1; k < 6000; ++k) rising.push_back(MakeRecord(10, f32(k) * 0.01f, 1));
    struct Case {
        const char* what;
        PmRecs recs;
        i32 bad;
    };
    PmRecs lateStep = rising;
    // x falls from 55.0 to 54.5 behind a neighbour at 54.99. The record lies 71500 bytes into the
    // file, out of reach of a check that reads only its beginning.
    lateStep[5500].x -= 0.5f;
    PmRecs smallStep = rising;
    // A step back of 0.0009 lies within the tolerance of the check and is not reported.
    smallStep[10].x = smallStep[9].x - 0.0009f;
    PmRecs pointKind = rising;
    // x still rises at record 3, so the kind alone makes the check report it.
    pointKind[3].kind = 12;
    PmRecs notANumber = rising;
    // Ordered comparisons with NaN are false, so a plain test for a falling x would pass over this
    // record.
    notANumber[7].x = kNaN;
    const Case cases[] = {
        {"rising", rising, -1},         {"step at 5500", lateStep, 5500}, {"small step", smallStep, -1},
        {"point record", pointKind, 3}, {"no number", notANumber, 7},     {"empty", {}, -1},
    };
    for (const Case& c : cases) {
        WriteAll(RunPath("P.TMP"), PmBytes(c.recs));
        EXPECT_EQ(FirstDescendingRecord("P.TMP"), c.bad) << c.what;
    }
    // The same in a contour file: kind 16 counts as a line.
    WriteAll(RunPath("P.PLI"), PmBytes(PmPoints{{11, 0, 0}, {16, 1, 0}, {10, 0.5f, 0}}));
    // Were kind 16 refused as a point record, the answer would be 1; the fall from 1 to 0.5 comes
    // at record 2.
    EXPECT_EQ(FirstDescendingRecord("P.PLI"), 2);
}

TEST_F(ProfileMenu, Record45LayoutAndDamagedValues) {
    TProfileDialogRecord fresh{};
    ReadParamRecord(kProfileDialogRecord, &fresh, kProfileDialogBytes);
    EXPECT_EQ(+(fresh.shape.code), 1);
    const f32 dialog[15] = {1, 0, 2, 90, 0, 0.5f, 0, 1.5f, -90, 0, 1, 0, 2, 0, 90};
    // The 15 values lie as three rows of five: k = 7 is row 1, column 2, with 1.5.
    for (i32 k = 0; k < 15; ++k) EXPECT_EQ(+(fresh.fileDialogValues[k / 5][k % 5]), dialog[k]) << k;

    TProfileDialogRecord r = fresh;
    r.shape.height = kNaN;
    r.shape.angle = 120;
    r.shape.startFlat = -3;
    r.shape.quadY = std::numeric_limits<f32>::infinity();
    r.shape.radius = kNaN;
    r.shape.extent.max.x = kNaN;
    r.shape.mirror = 7;
    r.shape.code = 99;
    // These bytes have to come back as they were written, since the repair of the shape values
    // must not touch the rest of the record.
    for (u8& b : r.others) b = 0xA5;
    WriteParamRecord(kProfileDialogRecord, &r, kProfileDialogBytes);
    TProfileDialogRecord got{};
    ReadProfileDialogRecord(got);
    // A finite or infinite value out of range goes to its nearest limit: angle 120 to 89.99,
    // startFlat -3 to 0, mirror 7 to 1. NaN has no nearest limit and is replaced by a fixed value,
    // 1 for the height and 10 for the radius. Code 99 becomes 0, not the default 1.
    EXPECT_EQ(+(got.shape.height), 1.0f);
    EXPECT_EQ(+(got.shape.angle), 89.99f);
    EXPECT_EQ(+(got.shape.startFlat), 0.0f);
    EXPECT_EQ(+(got.shape.quadY), 9999.99f);
    EXPECT_EQ(+(got.shape.radius), 10.0f);
    EXPECT_EQ(+(got.shape.extent.max.x), 10.0f);
    EXPECT_EQ(+(got.shape.mirror), 1);
    EXPECT_EQ(+(got.shape.code), 0);
    for (u8 b : got.others) EXPECT_EQ(b, 0xA5);
    EXPECT_EQ(std::memcmp(got.fileDialogValues, fresh.fileDialogValues, sizeof got.fileDialogValues), 0);

    f32 x = -5, y = 1 + 3;
    // The point is held to 0..6 in x and 0..1 in y. The two calls together meet each of the four
    // limits once.
    ClampControlPoint(x, y, 6, 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
    x = 9, y = -2;
    ClampControlPoint(x, y, 6, 1);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 0);
}

TEST_F(ProfileMenu, ClosedSelections) {
    // The last point misses the start by 0.0005 and still counts as closed.
    const PmRecs square = {MakeRecord(11, 0, 0), MakeRecord(10, 5, 0), MakeRecord(10, 5, 5), MakeRecord(10, 0, 5),
                           MakeRecord(10, 0, 0.0005f)};
    PmRecs open = square;
    open.back().y = 1;
    PmRecs two = square;
    two.insert(two.end(), square.begin(), square.end());
    // A move without lines behind it is no open contour and does not spoil the result.
    PmRecs lone = {MakeRecord(11, 9, 9)};
    lone.insert(lone.end(), square.begin(), square.end());
    PmRecs openFirst = open;
    openFirst.insert(openFirst.end(), square.begin(), square.end());
    PmRecs arc = square;
    // The ends still meet, so it is the kind 12 that makes the selection count as not closed.
    arc[2].kind = 12;
    struct Case {
        const char* what;
        PmRecs recs;
        bool closed;
    };
    const Case cases[] = {{"square", square, true},          {"open", open, false},
                          {"two squares", two, true},        {"a lone move first", lone, true},
                          {"open then closed", openFirst, false}, {"a point record", arc, false},
                          {"empty", {}, false}};
    for (const Case& c : cases) {
        // SelectionIsClosed takes no name: the selection has to lie in VekAR1.TMP of the run
        // directory. One open contour is enough for false, even with a closed one behind it.
        WriteAll(RunPath("VekAR1.TMP"), PmBytes(c.recs));
        EXPECT_EQ(SelectionIsClosed(), c.closed) << c.what;
    }
}

TEST_F(ProfileMenu, FrameEntryDisabledWhileTheFrameIsEmpty) {
    TMenuList menu;
    FillProfileMenu(menu);
    // State 3 is the disabled one. The missing file and the empty file give the same state; one
    // record is enough to lift it. The list is filled anew after each change of the file.
    EXPECT_EQ(menu.States[3], 3);
    EXPECT_EQ(menu.Keywords[0].Str(), "GRENZEN");
    WriteAll(RunPath("RAHMEN.TMP"), "");
    FillProfileMenu(menu);
    EXPECT_EQ(menu.States[3], 3);
    WriteAll(RunPath("RAHMEN.TMP"), PmBytes(PmRecs{MakeRecord(11, 0, 0)}));
    FillProfileMenu(menu);
    EXPECT_NE(menu.States[3], 3);
}

TEST_F(ProfileMenuBoxes, WrongTargetIsEmptiedWithAMessage) {
    WriteAll(RunPath("A.PLI"), PmBytes(PmPoints{{11, 0, 0}, {10, 1, 1}}));
    WriteAll(RunPath("OUT.PLI"), "keep me");
    // The answer has to be scripted before the call that opens the box. The source is good, so the
    // refusal comes from the target.
    Script("answer ok\n");
    EXPECT_FALSE(ProfileFileToWork("A.PLI", "OUT.PLI"));
    EXPECT_EQ(ReadAll(RunPath("OUT.PLI")), "");
    test::Drain(Backend());
}

i32 PmFuzzCases() {
    const char* env = std::getenv("QUOR_PROFILE_FUZZ_CASES");
    // atoi gives 0 for text that is no number, and max turns that into 1, so at least one case
    // runs.
    return env ? std::max(1, std::atoi(env)) : 300;
}

TEST_F(ProfileMenu, FuzzProfileFilesAndSelectionCuts) {
    PmPoints pli = {{135, 7, 1}, {11, 0, 2}};
    // Every fifth point has kind 16, so the mutations also start from the kind that the converter
    // rewrites.
    for (i32 k = 1; k < 30; ++k) pli.push_back(TQ2RRecord{u8(k % 5 == 0 ? 16 : 10), f32(k) * 0.3f, f32(k % 4)});
    PmRecs tm1 = {MakeRecord(136, 1, 1), MakeRecord(11, 0, 0)};
    for (i32 k = 1; k < 30; ++k) tm1.push_back(MakeRecord(10, f32(k), std::sqrt(f32(k))));
    PmRecs joined = {MakeRecord(11, 0, 0), MakeRecord(10, 1, 0), MakeRecord(10, 2, 2, kJoinMark),
                     MakeRecord(10, 3, 3), MakeRecord(10, 4, 4, kPenUpMark), MakeRecord(10, 5, 5)};
    const std::string seeds[3] = {PmBytes(pli), PmBytes(tm1), PmBytes(joined)};
    const char* names[3] = {"fuzz.PLI", "fuzz.TM1", "fuzz.TMP"};
    const std::size_t sizes[3] = {9, 13, 13};
    // One file through its reader: the profile files into the work file,
    // the selection split.
    auto readBack = [&](int s, const std::string& bytes, i32 n) {
        WriteAll(RunPath(names[s]), bytes);
        if (s < 2) {
            // A file that ends inside a record is never taken without a word.
            test::BoxRecorder boxes;
            ProfileFileToWork(names[s], "OUT.TMP");
            // A box has to appear exactly when bytes are left over behind the last whole record.
            ASSERT_EQ(boxes.Texts().empty(), bytes.size() % sizes[s] == 0) << n;
            const PmRecs got = Work();
            ASSERT_LE(got.size(), bytes.size() / sizes[s]) << n;
            for (const TVectorRecord& r : got) {
                // Only contour files are held to this; a header kind behind the first move may
                // stay in a TM1 file.
                ASSERT_FALSE(IsProfileHeaderKind(+(r.kind)) && s == 0) << n;
                ASSERT_TRUE(std::isfinite(+(r.x)) && std::isfinite(+(r.y))) << n;
            }
            const i32 bad = FirstDescendingRecord("OUT.TMP");
            // The index is -1 or below the record count. The cast keeps the comparison signed, as
            // -1 would otherwise become a huge number.
            ASSERT_LT(bad, i32(got.size())) << n;
            CheckProfileAscending("OUT.TMP");
        } else {
            SplitSelectionFile(names[s], "CUT.TMP");
            const std::size_t kept = ReadAll(RunPath(names[s])).size(), cut = ReadAll(RunPath("CUT.TMP")).size();
            // The split rewrites its source and puts the cut part into CUT.TMP; together they may
            // not hold more whole records than went in.
            ASSERT_LE(kept / 13 + cut / 13, bytes.size() / 13) << n;
            ASSERT_EQ(cut % 13, 0u) << n;
        }
        ReliefIoState = 0;
        CamError = 0;
    };
    // The seeds cut at 10, 50, 75 and 90 %, with 0xFF headers and count
    // bombs (numbered from -1000 down), then the mutations.
    i32 edgeNumber = -1000;
    for (int s = 0; s < 3; ++s)
        for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(seeds[s])) {
            SCOPED_TRACE(edge.what);
            readBack(s, edge.bytes, edgeNumber--);
            // A fatal assertion leaves only the lambda, so the loop has to ask for the failure
            // itself and stop.
            if (HasFatalFailure()) return;
        }
    // The fixed seed repeats the same sequence of numbers in each run. The cases share one
    // generator, so repeating case n means running those before it too.
    std::mt19937 rng(4711);
    for (i32 n = 0; n < PmFuzzCases(); ++n) {
        // The seeds take turns: 300 cases give 100 for each of the three.
        const int s = n % 3;
        readBack(s, test::MutateOutsideBytes(seeds[s], rng, sizes[s]), n);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace quor
