// Band outlines and the linear depth ramp on the road to the machine, in a
// scripted run of the whole program: an open polyline becomes a band of
// width 2 with round corners (56 from the Tool paths menu), the band is
// milled inside by 701 with a tool of radius 0.5 into layer 17, a second
// open polyline gets the ramp from 0 to 2 (707, entry 3); both layers are
// exported (3198, dialect 0) and LinuxCNC's interpreter reads the program:
// the cut runs 0.5 inside the band's outline (shapely) and the ramp's depth
// falls linearly along its path. Beside it the zigzag band (11) on three
// circles keeps all three.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../toolpath/PathRecordFiles.h"
#include "commands/OperationsMenu.h"
#include "drawing/BandCommands.h"
#include "drawing/RecordScans.h"
#include "drawing/Selection.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/view/View.h"
#include "nc/DinIsoSettings.h"
#include "shell/DialogFields.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/CamCycleSettings.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

// Each start hook sets this from screen pixel (400, 600) before it builds any record. BpMm adds
// offsets to it and the checks subtract it again, so the coordinates written in the tests are
// millimetres from this point, wherever the view lies.
TVectorRecord gBpOrigin;
// Snapshots of the layer files, three per probe in the order layer 0, 1, 17. In the two-probe test
// index 0 is layer 0 and index 2 is layer 17 at the first probe, and index 4 is layer 1 at the
// second. SetUp empties it, so the size checks count one test's probes only.
std::vector<std::vector<TVectorRecord>> gBpLooks;

// Probe: the selection merged back, layers 0, 1 and 17; then layer 1
// becomes current (the ramp's).
void BpProbe() {
    // The first probe finds layer 0 current, reads the files as the commands left them and merges
    // afterwards. It then makes layer 1 current, so the second probe merges first and its reading
    // of Layer1.TMP includes what was selected.
    if (CurrentLayer == 1) MergeSelection();
    gBpLooks.push_back(test::ReadRecordFile("Layer0.TMP"));
    gBpLooks.push_back(test::ReadRecordFile("Layer1.TMP"));
    gBpLooks.push_back(test::ReadRecordFile("Layer17.TMP"));
    if (CurrentLayer != 1) MergeSelection();
    CurrentLayer = 1;
}

TVectorRecord BpMm(u8 kind, f32 x, f32 y) { return MakeRecord(kind, gBpOrigin.x + x, gBpOrigin.y + y); }

// Lays out two L-shaped polylines: 20 + 10 mm in layer 0 for the band and 12 + 8 = 20 mm in layer
// 1 for the ramp. The second starts 30 mm higher, which lets the checks tell the two cuts apart by
// y alone. The files are written directly, so the record counts must be taken again before the
// redraw.
void BpStart() {
    f32 wx = 0, wy = 0;
    ScreenToWorld(400, 600, wx, wy);
    gBpOrigin = MakeRecord(11, wx, wy);
    test::WriteRecordFile("Layer0.TMP", {BpMm(11, 0, 0), BpMm(10, 20, 0), BpMm(10, 20, 10)});
    test::WriteRecordFile("Layer1.TMP", {BpMm(11, 0, 30), BpMm(10, 12, 30), BpMm(10, 12, 38)});
    // Layer 17 starts empty, so whatever the snapshot of it shows was put there during the run.
    test::WriteRecordFile("Layer17.TMP", {});
    LayerCount = 17;
    CountAllLayerRecords();
    CheckPathRecords = 0;
    Check3DRecords = 0;
    CurrentLayer = 0;
    ShellServices.redrawScreen(2);
}

// The script answers 701 and 707 with F1 alone, so the values they work with have to be in the
// parameter records before it starts.
void BpArrange() {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FrS = 0.5f;
    t.FEt = 1.0f;
    t.SnR = 2.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.Spd = 18000.0f;
    t.WSt = 1;
    PutTool(t, 1);
    TCamCycleParams p{};
    // The record is read first and written back whole, so the fields not set here keep their
    // stored values. The export settings below are handled in the same way.
    ReadParamRecord(32, &p, sizeof p);
    p.toolSlot = 1;
    p.targetLayer = 17;
    p.orientation = 2;
    p.sideCode = 1;
    p.areaClearing = 4;
    p.roundingAngle = 5.0f;
    p.deleteSource = 'N';
    p.storeWithTool = 'J';
    p.formKind = 1;
    WriteParamRecord(32, &p, sizeof p);
    ParamPut<f32>(0, kBandWidthAt, 2.0f);
    ParamPut<u8>(0, kBandRoundAt, 1);
    ParamPut<f32>(kRampRecord, kRampStartAt, 0.0f);
    ParamPut<f32>(kRampRecord, kRampEndAt, 2.0f);
    // One byte per layer number. Only 1 and 17 are set, so the program gets the ramp and the
    // milled path, while the band's outline in layer 0 stays out of it.
    std::array<u8, 51> layers{};
    layers[1] = 1;
    layers[17] = 1;
    WriteParamRecord(19, layers.data(), 51);
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    s.CurrentDialect = 0;
    s.NumberingMode = 1;
    WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    test::SetArcTolerance(0.0f);
}

// The tap on entry n of a list the command opens at the menu entry just
// tapped (code in menu set 7).
std::string BpListEntry(TCommandCode code, int n, TMenuList& list) {
    const auto lines = ReadMenuRecord(7);
    // Ends as the zero-based line of the code in menu set 7; the code must be in that menu, as the
    // tap position is worked out from this index.
    std::size_t k = 0;
    while (k < lines.size() && TCommandCode(lines[k].Number()) != code) ++k;
    // The cursor globals take the place of the coming tap only while the list is laid out. They
    // are put back because this function just builds script text and nothing has been tapped yet.
    const i16 savedX = CursorPosX, savedY = CursorPosY;
    CursorPosX = i16((MenuListRect.left + MenuListRect.right) / 2);
    // Rows are 17 pixels high, one row is skipped above the first entry, and 8 more pixels reach
    // the middle of the row: k = 2 gives top + 51 + 8 = top + 59.
    CursorPosY = i16(MenuListRect.top + 17 * i32(k + 1) + 8);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    CursorPosX = savedX;
    CursorPosY = savedY;
    // n counts from 1, so n = 3 taps entries[2]. The first tap opens the list, and the wait gives
    // it time to appear before the second.
    return test::MenuListEntry(7, code) + "wait 300\n" + test::TapCentre(lay.entries[std::size_t(n - 1)]) + "wait 300\n";
}

class BandSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gBpLooks.clear();
        // The probe steps of the script reach BpProbe through this command number. TearDown sets
        // the handler back to null so that it doesn't outlast the fixture.
        RegisterCommandHandler(3011, 3011, BpProbe);
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

// Searches by stem, so the extension and the subfolder of the exported program don't matter. An
// empty result means no such file was found, and the caller turns that into a failure.
std::string BpProgram(const std::string& dir) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().stem() == "PROG") return e.path().string();
    return std::string();
}

TEST_F(BandSession, BandMilledAndRampExportedAndReadBack) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    // The geometry and the tap positions depend on the screen mapping and the menu layout, so they
    // are worked out in this hook and not before Run. It captures nothing; its results reach the
    // test body through gBpOrigin and gBpLooks.
    ShellServices.startWindow = [] {
        BpStart();
        BpArrange();
        const std::string selectAll = "key Alt+S\nwait 300\n" + test::MenuListEntry(16, 43) + "wait 300\n";
        // A copy of the list that 56 opens, needed only to find where its entries lie. The
        // caption's 2.000 mm matches the width BpArrange stored.
        TMenuList band;
        InitMenuList(band);
        band.Title = MessageText(1435, -39);
        band.Captions[0] = MessageText(13, -39) + "   2.000 mm";
        band.Captions[1] = MessageText(1727, -39);
        band.Captions[2] = MessageText(1731, -39);
        TMenuList course;
        std::array<ShortString<39>, 11> lines;
        BuildCourseList3D(course, lines);
        std::string s = selectAll + "key Alt+P\nwait 300\n" + BpListEntry(56, 3, band) + "wait 500\n";
        s += selectAll + "key Alt+P\nwait 300\n" + test::MenuListEntry(7, 701) + "wait 500\nkey F1\nwait 800\n" +
             test::kProbe;
        // Selecting all now takes the polyline of layer 1, because the probe just before made that
        // layer current. Without that probe the ramp would be applied to the wrong layer.
        s += selectAll + "key Alt+P\nwait 300\n" + BpListEntry(707, 3, course) + "wait 300\nkey F1\nwait 500\n" +
             test::kProbe;
        s += test::ExportPathsScript("PROG");
        EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "wait 300\nquit\n"));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    // Two probes with three layers each. This must stop the test on failure, since the indexes 2
    // and 4 used below would not exist.
    ASSERT_EQ(gBpLooks.size(), 6u) << ReadAll(RunPath("MENUREC.TXT"));
    const std::vector<TVectorRecord>& outline = gBpLooks[0];
    ASSERT_GT(outline.size(), 8u) << "56 made no band";
    EXPECT_GT(gBpLooks[2].size(), 14u) << "701 wrote no path block";
    const std::vector<TVectorRecord>& ramp = gBpLooks[4];
    ASSERT_GE(ramp.size(), 3u);

    const std::string path = BpProgram(RunDir());
    ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    const std::string program = ReadAll(path);
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D1.0 Z0 ;cutter\n", calls))
        << program.substr(0, 2000) << ReadAll(RunPath("rs274.log"));
    const std::vector<test::TCanonMove> moves = test::CanonMoves(calls);
    // The band's cut: 0.5 inside its outline.
    test::TPolylines material(1);
    // All points go into one polyline, so the outline is taken as a single contour; records of
    // other kinds are left out.
    for (const TVectorRecord& r : outline)
        if (r.kind == 10 || r.kind == 11 || r.kind == 12) material[0].push_back({r.x, r.y, 0});
    std::vector<test::TCutRun> bandRuns, rampRuns;
    for (const test::TCutRun& r : test::CutRuns(moves, 0.01)) {
        // A run counts as the band's only if every point is less than 20 mm above the origin. The
        // band's source ends at 10 and the ramp begins at 30, so the limit lies well between them.
        bool onBand = true;
        for (const test::TCanonPoint& p : r.points) onBand = onBand && p.y - gBpOrigin.y < 20;
        (onBand ? bandRuns : rampRuns).push_back(r);
    }
    ASSERT_FALSE(bandRuns.empty()) << program.substr(0, 1500);
    const std::vector<test::TLevelFit> fits = test::ShapelyOffsetFit(RunDir(), material, bandRuns, 0.5);
    ASSERT_FALSE(fits.empty()) << ReadAll(RunPath("offset.txt.out"));
    for (const test::TLevelFit& f : fits) {
        SCOPED_TRACE("Z " + std::to_string(f.z));
        // Nearest and farthest together show that the whole cut keeps its distance; the nearest
        // alone would also pass for a path that comes to 0.5 at one spot and strays elsewhere.
        EXPECT_NEAR(f.nearest, 0.5, 0.01);
        EXPECT_NEAR(f.farthest, 0.5, 0.01);
    }
    // The ramp: Z = -2 x distance along / length at every traced point.
    const double length = 20.0;
    int traced = 0;
    for (const test::TCanonMove& m : moves) {
        if (m.kind == 'T') continue;
        const double x = m.to.x - gBpOrigin.x, y = m.to.y - gBpOrigin.y;
        if (y < 29.99) continue;
        // On the first leg y stays at 30 and the distance is x; on the second it is the 12 mm
        // behind plus the climb. At (12, 34) that gives 16, so the expected Z is -2 x 16 / 20 =
        // -1.6.
        const double along = std::fabs(y - 30.0) < 1e-3 ? x : 12.0 + (y - 30.0);
        if (m.to.z > 0.5) continue;  // the lift above the work
        ++traced;
        EXPECT_NEAR(m.to.z, -2.0 * along / length, 0.002) << x << "," << y;
    }
    // Guards against an empty pass: if the filters above skipped every move, no depth would have
    // been compared.
    EXPECT_GE(traced, 2) << program.substr(0, 2000);
}

TEST_F(BandSession, ZigzagFromTheMenuKeepsThreeCircles) {
    ShellServices.startWindow = [] {
        f32 wx = 0, wy = 0;
        ScreenToWorld(400, 600, wx, wy);
        gBpOrigin = MakeRecord(11, wx, wy);
        std::vector<TVectorRecord> recs;
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i <= 72; ++i) {
                // Steps of 5 degrees, so i = 72 comes back to the start and closes the circle. The
                // centres are 15 mm apart and the radius is 5, which leaves 5 mm between
                // neighbours.
                const double a = i * test::kPiD / 36.0;
                recs.push_back(BpMm(i == 0 ? 11 : 10, f32(15 * c + 5 * std::cos(a)), f32(5 * std::sin(a))));
            }
        test::WriteRecordFile("Layer0.TMP", recs);
        LayerCount = 17;
        CountAllLayerRecords();
        CurrentLayer = 0;
        ShellServices.redrawScreen(2);
        const std::string s = "key Alt+S\nwait 300\n" + test::MenuListEntry(16, 43) + "wait 300\nkey Alt+P\nwait 300\n" +
                              test::MenuListEntry(7, 11) + "wait 1500\n" + test::kProbe;
        EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "wait 300\nquit\n"));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gBpLooks.size(), 3u) << ReadAll(RunPath("MENUREC.TXT"));
    // Before the probe merged the selection back: one zigzag per circle in
    // the layer; after it the three circles are back beside them.
    auto count = [](const std::vector<TVectorRecord>& recs) {
        std::array<int, 3> perCircle{};
        for (const TVectorRecord& r : recs) {
            if (r.kind != 11) continue;
            // Rounds to the nearest centre: a contour starting at x = 20 gives 20 / 15 = 1.33 and
            // so circle 1. Starts up to about 7.5 mm either side of a centre are counted for it.
            const long c = std::lround((r.x - gBpOrigin.x) / 15.0);
            if (c >= 0 && c < 3) {
                ++perCircle[std::size_t(c)];
            } else {
                ADD_FAILURE() << "a contour off the circles";
            }
        }
        return perCircle;
    };
    EXPECT_EQ(count(gBpLooks[0]), (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(count(test::ReadRecordFile(RunPath("Layer0.TMP"))), (std::array<int, 3>{2, 2, 2}));
}

}  // namespace
}  // namespace quor
