// Multi-axis engraving in a scripted run of the whole program: a grey
// picture PIL made becomes the working relief (the relief body of the
// projection workspace, 1755); in the multi-axis workspace (9915) the
// current layer is projected with tilts (8729; the distortion menu of the
// probe offset is left with Esc), then the multi-axis output (8850) converts the result
// twice, for the lying mould (XYZB, turned by 30 degrees, travel height 5)
// and for the standing mould on the left (XYZBC, L 100, travel height 5),
// each exported as a DIN/ISO program; then it copies the standing mould's
// axes into an empty layer picked in the layer chooser and opens its help
// document, and a second projection is distorted by the measured probe
// angles (the menu's OK) in the same visit and exported for the lying
// mould again. LinuxCNC's interpreter reads the three programs without
// error; the b (and c) of every feed move is a B (and C) that the
// machine's rule gives for the tilts of the result, which numpy holds
// against the relief's slopes; every traverse stands at the travel height
// or farther from the work. Back in the drawing, entries 6 and 5 of the
// clearing-pattern menu (855) write their spirals into an empty layer,
// and command 9 measures two crossing segments.
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../exchange/ExchangeArgv.h"
#include "../nc/DinIsoJob.h"
#include "cycles/ClearingPatterns.h"
#include "cycles/ClearingSpirals.h"
#include "drawing/LayerCommands.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoWriter.h"
#include "projection/MultiAxisPaths.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionSettings.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/SegmentIntersectionCommand.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/MenuFile.h"
#include "shell/ShellServices.h"
#include "support/ChildProcess.h"
#include "support/ExportReadBack.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/ToolTable.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

using test::PutRecords;
using test::Rec;
using test::ScriptAt;

struct TMultiAxisRun {
    std::string dir;
    std::vector<std::string> boxes;
    TMessageBoxHooks original{};
    int probes = 0;
    bool storedDialect = false;
    bool intersectionWired = false;
    i64 copiedCount = -1;
    TExtent2D limits{};
};
TMultiAxisRun gMaxRun;

i32 MaxRunBox(std::string_view caption, std::string_view text, u16 flags) {
    gMaxRun.boxes.emplace_back(text);
    return gMaxRun.original.show(caption, text, flags);
}

std::string MaxEntry(i16 set, TCommandCode code) { return test::MenuListEntry(set, code) + "wait 300\n"; }

std::string MaxListEntry(int n) {
    std::string s = "move 10 " + std::to_string(ScreenHeight - 10) + "\nwait 60\n";
    for (int k = 0; k < n; ++k) s += "key Down\nwait 20\n";
    return s + "key Enter\nwait 400\n";
}

std::string MaxFileName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = ScriptAt((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 24; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 600\n";
}

// The layer the output menu's copy goes to (empty until then).
constexpr i16 kMaxCopyLayer = 6;

// 1714 in the multi-axis workspace, three times. First the result and the
// relief kept, two crossing segments on layer 4 measured by command 9, the
// source layer current again; then, behind the output menu's copy, the
// copied axes and the layer's record count; last the distorted result
// kept, the segments measured again and the layer for the spirals made
// current.
void MaxProbe() {
    namespace fs = std::filesystem;
    const auto keep = [](const char* from, const char* to) {
        fs::copy_file(gMaxRun.dir + from, gMaxRun.dir + to, fs::copy_options::overwrite_existing);
    };
    ++gMaxRun.probes;
    if (gMaxRun.probes == 2) {
        gMaxRun.copiedCount = LayerRecordCounts[kMaxCopyLayer];
        keep("VekAR1.TMP", "axes.ref");
        return;
    }
    keep("PLayer0.TMP", gMaxRun.probes == 1 ? "result.ref" : "distorted.ref");
    keep("RELAR0.TMR", "relief.ref");
    gMaxRun.limits = LayoutLimits;
    PutRecords(gMaxRun.dir + "Layer4.TMP", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 5, -5), Rec(10, 5, 5)});
    CountLayerRecordsOf(4);
    MakeLayerCurrent(4);
    gMaxRun.intersectionWired = CommandHandlerOf(kSegmentIntersectionCommand) == SegmentIntersectionCommand;
    CommandHandlerOf(kSegmentIntersectionCommand)();
    MakeLayerCurrent(gMaxRun.probes == 1 ? 1 : 3);
}

void ArrangeMaxRun() {
    if (GetMessageBoxHooks().show != MaxRunBox) gMaxRun.original = GetMessageBoxHooks();
    TMessageBoxHooks hooks = gMaxRun.original;
    hooks.show = MaxRunBox;
    SetMessageBoxHooks(hooks);
    ProjectionServices.showReliefCursorHeight = MaxProbe;
    ShortString<255> folder(WorkDir + "pics\\");
    WriteParamRecord(10, &folder, 256);
    // The current layer: a few strokes.
    PutRecords(gMaxRun.dir + "Layer1.TMP", {Rec(11, 30, 30), Rec(10, 60, 30), Rec(10, 60, 50), Rec(11, 40, 60),
                                            Rec(10, 80, 40), Rec(11, 90, 20), Rec(10, 100, 25)});
    CountLayerRecordsOf(1);
    MakeLayerCurrent(1);
    EnsureReliefStartTool(1);
    TToolRecord tool{};
    GetTool(tool, 1);
    tool.WSt = 1;
    PutTool(tool, 1);
    // The multi-axis settings: open limits, no probe offset, the moulds.
    TProjectionSettings ps{};
    ReadProjectionSettings(ps);
    ps.stepX = ps.stepY = kProjStepMin;
    ps.source = kSourceGraphic;
    ps.xSlopeMax = ps.ySlopeMax = f32(kPi / 2);
    ps.xSlopeMin = ps.ySlopeMin = f32(-kPi / 2);
    ps.xSlopeAdd = ps.ySlopeAdd = 0;
    ps.tiltChange = 0;
    ps.retract = 0;
    ps.depthDirection = 1;
    ps.contourExtent = 0;
    ps.contourSpread = 0;
    ps.probeX = ps.probeY = 0;
    ps.mouldTurn = f32(30 * kDegToRad);
    ps.travelHeight = 5;
    ps.mouldDistance = 100;
    ps.bMax = f32(kPi / 2);
    ps.bMin = f32(-kPi / 2);
    ps.cMax = f32(kPi / 2);
    ps.cMin = f32(-kPi / 2);
    StoreProjectionSettings(ps);
    // The spirals: the rounded one clockwise from the left side.
    TClearingSettings cs = ReadClearingSettings();
    cs.direction = 'S';
    cs.margin = 0;
    cs.step = 10;
    cs.cornerRadius = 15;
    WriteClearingSettings(cs);
    std::string name;
    gMaxRun.storedDialect = ReadStoredDialect(name) >= 0;
    const std::string dialect = gMaxRun.storedDialect ? std::string() : test::DinIsoSettingsOk();
    const std::string png = "png " + gMaxRun.dir;
    // The relief from the picture, 5 mm high, in the projection workspace's
    // relief body.
    std::string s = "wait 2500\n" + test::BarMenuEntry('K', 37, 9931) + "wait 1000\n";
    s += MaxEntry(31, 9943) + "wait 300\n";
    // The size dialog with the proportions kept: the width typed first
    // scales the length and the height with it (the picture's 239 steps of
    // 1000 / 3780 mm, its grey range 120 steps of 0.02 mm, made 5 mm high),
    // then the height typed as 5 mm leaves the plan alone.
    std::string clear = "key End\n";
    for (int k = 0; k < 12; ++k) clear += "key Back\n";
    s += MaxEntry(143, 1755) + MaxFileName("relief.BMP") + "wait 300\nkey Enter\nwait 50\n" + clear +
         "text 131.724\nkey Enter\nwait 50\nkey Enter\nwait 50\n" + clear;
    s += "text 5\nkey Enter\nwait 50\nkey F1\nwait 600\n" + png + "relief-made.png\n";
    s += MaxEntry(143, 9900) + "wait 500\n" + MaxEntry(31, 9998) + "wait 800\n";
    // The multi-axis workspace: the projection (its dialog, the tool
    // dialog, the steps raised to the relief's).
    s += test::BarMenuEntry('K', 37, 9915) + "wait 1000\n" + png + "multi-axis.png\n";
    // The probe offset lives only while the workspace runs: typed into the
    // dialog (its tenth field), 6 mm to the right.
    std::string probeOffset;
    for (int k = 0; k < 9; ++k) probeOffset += "key Enter\nwait 20\n";
    probeOffset += "key Ctrl+Y\ntext 6\nkey Enter\nwait 50\nkey F1\nwait 300\nkey F1\nwait 300\n";
    s += MaxEntry(15, 8729) + "wait 300\n" + probeOffset + "answer yes\nwait 1500\n" + png +
         "distortion-menu.png\nkey Esc\nwait 500\n" + png + "multi-axis-projected.png\n";
    s += MaxEntry(15, 1714);
    // The lying mould (entry 2, the dialog's OK), exported (entry 5).
    s += MaxEntry(15, 8850) + MaxListEntry(2) + "key F1\nwait 300\n" + MaxListEntry(5) + dialect +
         MaxFileName("LYING") + "wait 500\n" + png + "lying-exported.png\n";
    // The standing mould on the left (entry 3), exported.
    // Far from the origin, the layer's points turned by their X-slope tilt
    // rise above the travel height: the collision notice comes first.
    s += MaxEntry(15, 8850) + MaxListEntry(3) + "key F1\nwait 300\n" + MaxListEntry(5) + "answer ok\nwait 300\n" +
         dialect +
         MaxFileName("STANDING") + "wait 500\n";
    // The same axes copied into an empty layer (entry 6, the chooser's
    // layer clicked; the collision notice again), then the help document
    // (entry 7; the menu shows again and is left with Esc).
    const TLayerChoiceLayout chooser = LayoutLayerChoice(4, LayerCount, 0, ScreenWidth, ScreenHeight);
    s += MaxEntry(15, 8850) + MaxListEntry(6) + "answer ok\nwait 300\n" +
         test::TapCentre(chooser.entries[std::size_t(kMaxCopyLayer)]) + "wait 500\n" + png + "copied.png\n" +
         MaxEntry(15, 1714);
    s += MaxEntry(15, 8850) + MaxListEntry(7) + "wait 300\nkey Esc\nwait 300\n";
    // The projection once more in the same visit, after the exports (the
    // source, VekAR2.TMP, is no writer's scratch), its result distorted by
    // the measured angles: the menu's OK. Then exported once more, for the
    // lying mould.
    s += MaxEntry(15, 8729) + "wait 300\n" + probeOffset + "wait 1500\n" + MaxListEntry(3) + "wait 500\n" +
         png + "distorted.png\n";
    s += MaxEntry(15, 1714) + "wait 300\n" + png + "intersection.png\n";
    s += MaxEntry(15, 8850) + MaxListEntry(2) + "key F1\nwait 300\n" + MaxListEntry(5) + dialect +
         MaxFileName("DISTORTED") + "wait 500\n";
    s += MaxEntry(15, 9998) + "wait 1000\n";
    // The spirals into layer 3: the proportional one (entry 6, it replaces
    // the layer), then the rounded one (entry 5, appended: the question).
    s += test::BarMenuEntry('M', 8, 855) + MaxListEntry(6) + "key F1\nwait 800\n" + png + "spiral-smooth.png\n";
    s += test::BarMenuEntry('M', 8, 855) + "answer yes\nwait 300\n" + MaxListEntry(5) + "key F1\nwait 800\n" + png +
         "spiral-rounded.png\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s + "quit\n"));
}

class MultiAxisRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gMaxRun = TMultiAxisRun{};
        gMaxRun.dir = RunDir();
        ShellServices.startWindow = ArrangeMaxRun;
    }
    void TearDown() override {
        if (gMaxRun.original.show) SetMessageBoxHooks(gMaxRun.original);
        ProgramRun::TearDown();
    }
};

struct TAxisMove {
    char kind = 'T';
    f64 x = 0, y = 0, z = 0, a = 0, b = 0, c = 0;
};

std::vector<TAxisMove> AxisMoves(const std::string& calls) {
    std::vector<TAxisMove> out;
    std::istringstream in(calls);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t p;
        TAxisMove m;
        if ((p = line.find("STRAIGHT_TRAVERSE(")) != std::string::npos) {
            m.kind = 'T';
            if (std::sscanf(line.c_str() + p, "STRAIGHT_TRAVERSE(%lf, %lf, %lf, %lf, %lf, %lf", &m.x, &m.y, &m.z, &m.a,
                            &m.b, &m.c) == 6)
                out.push_back(m);
        } else if ((p = line.find("STRAIGHT_FEED(")) != std::string::npos) {
            m.kind = 'F';
            if (std::sscanf(line.c_str() + p, "STRAIGHT_FEED(%lf, %lf, %lf, %lf, %lf, %lf", &m.x, &m.y, &m.z, &m.a,
                            &m.b, &m.c) == 6)
                out.push_back(m);
        }
    }
    return out;
}

TEST_F(MultiAxisRun, PictureReliefProjectedWithTiltsAndExportedForTwoMachines) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "rs274 is missing";
    std::filesystem::create_directories(RunPath("pics"));
    const std::string make =
        "from PIL import Image\nimport math,sys\nw,h=240,180\nim=Image.new('L',(w,h))\n"
        "im.putdata([int(60+120*math.exp(-((x-120)**2+(y-90)**2)/4000.0)) for y in range(h) for x in range(w)])\n"
        "im.save(sys.argv[1])\n";
    const test::ArgvResult made = test::RunArgv({test::OraclePython(), "-c", make, RunPath("pics/relief.BMP")});
    ASSERT_EQ(made.code, 0) << made.err;
    // The help document in the program folder, opened by a document
    // handler that notes what it was given.
    WriteAll(RunPath("MAchsen.rtf"), "{\\rtf1 }");
    const test::FakeDocumentHandler handler(RunDir());
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    std::string boxes;
    for (const std::string& b : gMaxRun.boxes) boxes += b + "\n";
    ASSERT_EQ(gMaxRun.probes, 3) << log << boxes;
    EXPECT_TRUE(gMaxRun.intersectionWired);
    for (const char* png : {"relief-made.png", "multi-axis-projected.png", "lying-exported.png", "intersection.png",
                            "spiral-smooth.png", "spiral-rounded.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
    // The distortion probe: its path and its projection; Esc in the menu
    // left the result undistorted, its tilts those of the relief's slopes.
    EXPECT_EQ(test::GetRecords(RunPath("VekAR4.TMP")).size(), 4u);
    int probeTilts = 0;
    for (const TVectorRecord& r : test::GetRecords(RunPath("VekAR5.TMP"))) probeTilts += r.kind == kTiltRecordKind;
    EXPECT_GE(probeTilts, 4);
    // The result: tilted points, their axes by the tilt rule on the relief.
    const auto tilts = test::AskRecordOracle(RunDir(), {"tilts:relief.ref:result.ref:0:1:none:1"}, "multi_axis.py");
    ASSERT_EQ(tilts.size(), 1u);
    std::istringstream t(tilts[0].at(0));
    f64 normal = 0, rule = 0;
    t >> normal >> rule;
    EXPECT_LE(rule, 0.1) << boxes;

    struct Machine {
        const char* stem;
        int kind;
        const char* theta;
        const char* result;
    } machines[] = {{"LYING", 2, "30", "result.ref"},
                    {"STANDING", 3, "0", "result.ref"},
                    {"DISTORTED", 2, "30", "distorted.ref"}};
    for (const Machine& m : machines) {
        SCOPED_TRACE(m.stem);
        std::string calls;
        ASSERT_NO_FATAL_FAILURE(
            test::ReadExportWithRs274(RunDir(), m.stem, "T1 P1 D1.0 Z0 ;engraver\n", calls, log + boxes));
        std::ofstream points(RunPath(std::string(m.stem) + ".bc"));
        int feeds = 0, traverses = 0;
        for (const TAxisMove& mv : AxisMoves(calls)) {
            // The standing mould's program goes out in X to the park point
            // first: its very first move is a traverse there.
            if (m.kind == 3 && traverses == 0 && feeds == 0) {
                EXPECT_EQ(mv.kind, 'T');
                EXPECT_NEAR(mv.x, -100, 1e-3);
            }
            traverses += mv.kind == 'T';
            if (mv.kind == 'F') {
                points << mv.b << " " << mv.c << "\n";
                ++feeds;
            } else if (m.kind == 2) {
                // Every traverse at the travel height or above it.
                EXPECT_GE(mv.z, 5 - 1e-3) << mv.x << " " << mv.y;
            } else {
                // The standing mould: traverses off the work, X at -5 or beyond.
                EXPECT_LE(mv.x, -5 + 1e-3) << mv.y << " " << mv.z;
            }
        }
        points.close();
        EXPECT_GT(feeds, 10);
        const auto nc = test::AskRecordOracle(
            RunDir(), {"nc:relief.ref:" + std::string(m.result) + ":" + std::string(m.stem) + ".bc:" +
                       std::to_string(m.kind) + ":" + m.theta + ":-90:90"},
            "multi_axis.py");
        ASSERT_EQ(nc.size(), 1u);
        std::istringstream in(nc[0].at(0));
        f64 worstB = 0, worstC = 0;
        int met = 0;
        in >> worstB >> worstC >> met;
        EXPECT_LE(worstB, 0.01);
        EXPECT_LE(worstC, 0.01);
        EXPECT_GT(met, 10);
    }

    // Entry 6: the standing mould's axes (VekAR1.TMP) copied into the
    // empty layer picked, its record count refreshed.
    const std::vector<TVectorRecord> axes = test::GetRecords(RunPath("axes.ref"));
    const std::vector<TVectorRecord> copied = test::GetRecords(RunPath("Layer6.TMP"));
    ASSERT_GT(axes.size(), 10u);
    ASSERT_EQ(copied.size(), axes.size()) << log << boxes;
    EXPECT_EQ(gMaxRun.copiedCount, i64(axes.size()));
    int tiltsCopied = 0;
    for (std::size_t k = 0; k < axes.size(); ++k) {
        if (axes[k].kind == 151) continue;  // the layer's colour
        EXPECT_EQ(std::memcmp(&copied[k], &axes[k], sizeof(TVectorRecord)), 0) << k;
        tiltsCopied += copied[k].kind == kTiltRecordKind;
    }
    EXPECT_GT(tiltsCopied, 10);
    // Entry 7: the help document handed to the document handler.
    const std::string opened = handler.Opened();
    EXPECT_NE(opened.find("MAchsen.rtf"), std::string::npos) << opened;
    // The distortion's OK: the second result is the first one turned by the
    // angles measured on the probe path, its tilts raised by them.
    const auto turned =
        test::AskRecordOracle(RunDir(), {"distort:result.ref:VekAR5.TMP:distorted.ref"}, "multi_axis.py");
    ASSERT_EQ(turned.size(), 1u);
    ASSERT_FALSE(turned[0].empty());
    std::istringstream dt(turned[0].at(0));
    int sameKinds = 0, written = 0;
    f64 worstPoint = 1, worstTilt = 1, angles = 0;
    dt >> sameKinds >> written >> worstPoint >> worstTilt >> angles;
    EXPECT_EQ(sameKinds, 1) << turned[0].at(0);
    EXPECT_GT(written, 10);
    EXPECT_LE(worstPoint, 1e-3);
    EXPECT_LE(worstTilt, 1e-5);
    EXPECT_GT(angles, 1e-4);  // the probe measured a tilt change

    // The spirals in layer 3: the proportional spiral, then the rounded one
    // appended behind its own move, both inside the work area.
    const std::vector<TVectorRecord> layer = test::GetRecords(RunPath("Layer3.TMP"));
    const std::vector<TVectorRecord> smooth = SmoothSpiralRecords(gMaxRun.limits, 'U', 10);
    // The proportional spiral's window stored 'U' (it offers no 'S'), which
    // the rounded spiral then runs with.
    const std::vector<TVectorRecord> rounded = RoundedRectSpiralRecords(gMaxRun.limits, 'U', 15, 0, 10);
    ASSERT_FALSE(smooth.empty());
    ASSERT_EQ(layer.size(), smooth.size() + rounded.size()) << log << boxes;
    EXPECT_EQ(layer[smooth.size()].kind, 11);
}

}  // namespace
}  // namespace quor
