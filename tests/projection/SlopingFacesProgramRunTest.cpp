// Engraving on sloping faces, a saddle and a dome in a scripted run of the
// whole program. Two drawing layers hold text strokes; in the projection
// workspace (9931) layer 1's text goes onto a saddle (9935), an elliptic
// dome (9936) and an inclined plane (9933), each result held against
// numpy's closed form; then the planes per layer (9932) get their points
// and depths typed, layer 1's and, after the layer choice (7926), layer
// 2's; the planes are saved as a .PSP file and loaded back, the two layers
// projected (8718: the layer chooser's OK, the tool dialog's OK) and the
// results exported (9926) as a DIN/ISO program, which rs274 reads without
// an error: every cutting point lies on its layer's plane plus the tool
// depth (numpy). The run's pictures: the planes' marks, the sketches and
// the shaded previews (slopes-*.png in the run directory).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../exchange/ExchangeArgv.h"
#include "../nc/DinIsoJob.h"
#include "../nc/Record14.h"
#include "drawing/LayerCommands.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "projection/BodyProjection.h"
#include "projection/EllipseBody.h"
#include "projection/EllipseBodyWorkspace.h"
#include "projection/InclinedPlaneWorkspace.h"
#include "projection/LayerPlanes.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/SaddleBody.h"
#include "projection/SaddleBodyWorkspace.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ArcTolerance.h"
#include "support/EngravingTool.h"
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

struct TSlopesRun {
    std::string dir;
    bool saddleRan = false, ellipseRan = false, inclinedRan = false;
    TProjectionSettings saddle{}, ellipse{}, inclined{};
};
TSlopesRun gSlopes;

std::string SlopesPng(const std::string& name) { return "png " + gSlopes.dir + "slopes-" + name + ".png\n"; }

// A file name typed into the file dialog's name field over what it holds.
std::string SlopesFileName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = test::ScriptAt((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 40; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 500\n";
}

// Text strokes: a few letters' lines in a box.
std::vector<TVectorRecord> SlopesStrokes(f32 x0, f32 y0) {
    return {Rec(11, x0, y0),      Rec(10, x0, y0 + 12),      Rec(10, x0 + 6, y0 + 12), Rec(11, x0, y0 + 6),
            Rec(10, x0 + 5, y0 + 6), Rec(11, x0 + 10, y0),   Rec(10, x0 + 13, y0 + 12), Rec(10, x0 + 16, y0),
            Rec(11, x0 + 20, y0), Rec(10, x0 + 26, y0 + 12), Rec(11, x0 + 20, y0 + 12), Rec(10, x0 + 26, y0)};
}

constexpr f32 kSlopesToolDepth = 0.2f;

// Points and depths of the planes: layer 1, layer 2.
const f32 kSlopesPlanes[2][9] = {{0, 0, 1, 100, 0, 2, 0, 60, 1.5f}, {0, 0, 0.5f, 100, 0, 0.5f, 0, 60, 3}};

std::string SlopesPlaneEntries(int layer) {
    std::string s;
    const f32* p = kSlopesPlanes[layer];
    for (int k = 0; k < 3; ++k) {
        char xy[64], z[32];
        std::snprintf(xy, sizeof xy, "%g %g", double(p[3 * k]), double(p[3 * k + 1]));
        std::snprintf(z, sizeof z, "%g", double(p[3 * k + 2]));
        s += test::MenuListEntry(132, TCommandCode(8701 + k)) + "wait 200\ntext " + xy +
             "\nwait 20\nkey Enter\nwait 200\n";
        s += test::MenuListEntry(132, TCommandCode(8704 + k)) + "wait 200\n" + test::TypedField(z) + "wait 200\n";
    }
    return s;
}

void SlopesSaddle(TProjectionSettings& s) {
    gSlopes.saddleRan = true;
    SaddleBodyModule(s);
    gSlopes.saddle = s;
    std::filesystem::copy_file(gSlopes.dir + "PLayer0.TMP", gSlopes.dir + "saddle.ref",
                               std::filesystem::copy_options::overwrite_existing);
}

void SlopesEllipse(TProjectionSettings& s) {
    gSlopes.ellipseRan = true;
    EllipseBodyModule(s);
    gSlopes.ellipse = s;
    std::filesystem::copy_file(gSlopes.dir + "PLayer0.TMP", gSlopes.dir + "dome.ref",
                               std::filesystem::copy_options::overwrite_existing);
}

void SlopesInclined(TProjectionSettings& s) {
    gSlopes.inclinedRan = true;
    InclinedPlaneModule(s);
    gSlopes.inclined = s;
    std::filesystem::copy_file(gSlopes.dir + "PLayer0.TMP", gSlopes.dir + "inclined.ref",
                               std::filesystem::copy_options::overwrite_existing);
}

// The inclined plane: points and depths.
const f32 kSlopesInclined[9] = {5, 5, 0.5f, 80, 10, 2.5f, 20, 40, 1};

void ArrangeSlopesRun() {
    PutRecords(gSlopes.dir + "Layer1.TMP", SlopesStrokes(10, 10));
    PutRecords(gSlopes.dir + "Layer2.TMP", SlopesStrokes(60, 10));
    if (LayerCount < 2) LayerCount = 2;
    CountLayerRecordsOf(1);
    CountLayerRecordsOf(2);
    MakeLayerCurrent(1);
    for (int n : {1, 2}) test::PutEngravingTool(n, kSlopesToolDepth, u16(n));
    // The export layer choice: layers 1 and 2.
    u8 layers[51] = {};
    layers[1] = layers[2] = 1;
    WriteParamRecord(19, layers, 51);
    ShortString<255> folder(WorkDir);
    WriteParamRecord(11, &folder, 256);
    WriteParamRecord(50, &folder, 256);
    TProjectionSettings s{};
    ReadProjectionSettings(s);
    s.source = kSourceGraphic;
    s.stepX = s.stepY = 0.1f;
    s.toolAngle = 0;
    SetProjectionFieldF32(s, kSaddleAxisAAt, 16);
    SetProjectionFieldF32(s, kSaddleAxisBAt, 25);
    SetProjectionFieldF32(s, kSaddleHeightAAt, 2);
    SetProjectionFieldF32(s, kSaddleHeightBAt, -1);
    SetProjectionFieldF32(s, kSaddleRadiusAAt, 15);
    SetProjectionFieldF32(s, kSaddleRadiusBAt, 30);
    SetProjectionFieldF32(s, kEllipseCentreXAt, 25);
    SetProjectionFieldF32(s, kEllipseCentreYAt, 16);
    SetProjectionFieldF32(s, kEllipseHeightAt, -3);
    SetProjectionFieldF32(s, kEllipseRadiusXAt, 30);
    SetProjectionFieldF32(s, kEllipseRadiusYAt, 15);
    TLayerPlane incl{};
    for (int k = 0; k < 3; ++k) {
        incl.point[k].kind = 10;
        incl.point[k].x = kSlopesInclined[3 * k];
        incl.point[k].y = kSlopesInclined[3 * k + 1];
        incl.depth[k] = kSlopesInclined[3 * k + 2];
    }
    SetInclinedPlane(s, incl);
    StoreProjectionSettings(s);
    TDinIsoSettings nc = test::StoredRecord14();
    nc.CurrentDialect = 0;
    test::StoreRecord14(nc);
    test::SetArcTolerance(0.0f);
    ProjectionServices.saddleBody = SlopesSaddle;
    ProjectionServices.ellipseBody = SlopesEllipse;
    ProjectionServices.inclinedPlane = SlopesInclined;

    const TLayerChoiceLayout pick = LayoutLayerChoice(0, LayerCount, 0, ScreenWidth, ScreenHeight);
    const TLayerChoiceLayout tick = LayoutLayerChoice(7, LayerCount, 0, ScreenWidth, ScreenHeight);
    std::string b = "wait 2500\n" + test::BarMenuEntry('K', 37, 9931) + "wait 1000\n";
    // The saddle and the dome of layer 1's text, sketched and shaded.
    b += test::MenuListEntry(31, 9935) + "wait 500\n" + SlopesPng("saddle-sketch");
    b += test::MenuListEntry(135, 8717) + "wait 800\n" + SlopesPng("saddle-shaded");
    b += test::MenuListEntry(135, 8725) + "wait 300\nkey F1\nwait 1500\n" + SlopesPng("saddle-projected");
    b += test::MenuListEntry(135, 9900) + "wait 500\n";
    b += test::MenuListEntry(31, 9936) + "wait 500\n" + SlopesPng("dome-sketch");
    b += test::MenuListEntry(136, 8717) + "wait 800\n" + SlopesPng("dome-shaded");
    b += test::MenuListEntry(136, 8718) + "wait 300\nkey F1\nwait 1500\n" + SlopesPng("dome-projected");
    b += test::MenuListEntry(136, 9900) + "wait 500\n";
    // The inclined plane through its three stored points.
    b += test::MenuListEntry(31, 9933) + "wait 500\n" + SlopesPng("inclined-sketch");
    b += test::MenuListEntry(133, 8717) + "wait 800\n" + SlopesPng("inclined-shaded");
    b += test::MenuListEntry(133, 8718) + "wait 300\nkey F1\nwait 1500\n" + SlopesPng("inclined-projected");
    b += test::MenuListEntry(133, 9900) + "wait 500\n";
    b += test::MenuListEntry(31, 9932) + "wait 500\n";
    b += SlopesPlaneEntries(0);
    b += test::MenuListEntry(132, 7926) + "wait 300\n" + test::TapCentre(pick.entries[2]) + "wait 300\n";
    b += SlopesPlaneEntries(1) + SlopesPng("planes");
    b += test::MenuListEntry(132, 8602) + SlopesFileName("TWOPLANES");
    b += test::MenuListEntry(132, 8601) + "wait 200\nanswer yes\n" + SlopesFileName("TWOPLANES.PSP");
    b += test::MenuListEntry(132, 8718) + "wait 300\n" + test::TapCentre(tick.actionButton) + "wait 300\n" +
         "key F1\nwait 1500\n" + SlopesPng("planes-projected");
    b += test::MenuListEntry(132, 9900) + "wait 500\n";
    b += test::MenuListExportScript(31, 9926, "SLOPES");
    b += test::MenuListEntry(31, 9998) + "wait 800\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(b));
}

class SlopingFacesRun : public test::ProgramRun {};

TEST_F(SlopingFacesRun, PlanesPerLayerSaddleAndDome) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "rs274 is missing";
    WriteParams(1, 0);
    gSlopes = TSlopesRun{};
    gSlopes.dir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = ArrangeSlopesRun; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Exists(RunPath("TWOPLANES.PSP"))) << log;
    EXPECT_EQ(ReadAll(RunPath("TWOPLANES.PSP")).size(), 2448u) << log;

    // The program: read by rs274; each layer's cutting points on its plane
    // plus the tool depth (layer 1 left of x 50, layer 2 right of it).
    std::string calls;
    ASSERT_NO_FATAL_FAILURE(test::ReadExportWithRs274(
        RunDir(), "SLOPES", "T1 P1 D0.2 Z0 ;engraver\nT2 P2 D0.2 Z0 ;engraver\n", calls, log));
    std::vector<TVectorRecord> cuts[2];
    for (const test::TCanonMove& mv : test::CanonMoves(calls))
        if (mv.kind == 'F' && mv.to.z < 0)
            cuts[mv.to.x < 50 ? 0 : 1].push_back(Rec(12, f32(mv.to.x), f32(mv.to.y), f32(-mv.to.z)));
    for (int k = 0; k < 2; ++k) {
        ASSERT_GT(cuts[k].size(), 10u) << k << calls.substr(0, 2000);
        const std::string file = "cuts" + std::to_string(k) + ".TMP";
        PutRecords(RunPath(file), cuts[k]);
        std::string plane;
        for (int i = 0; i < 9; ++i) plane += (i ? "," : "") + std::to_string(kSlopesPlanes[k][i]);
        const auto a = test::AskRecordOracle(RunDir(), {"plane:" + file + ":" + plane + ":" + std::to_string(kSlopesToolDepth)},
                                             "sloping_faces.py");
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(a[0].size(), 1u);
        EXPECT_LT(std::stod(a[0][0]), 0.01) << "layer " << k + 1;
    }

    // The saddle and the dome: their closed forms (the radii corrected by
    // the corner radius as for the graphic source).
    ASSERT_TRUE(gSlopes.saddleRan && gSlopes.ellipseRan) << log;
    const TProjectionSettings& sa = gSlopes.saddle;
    const f32 r = sa.cornerRadius;
    const std::string saddle = "saddle:saddle.ref:16,25,2,-1," + std::to_string(15 - r) + "," +
                               std::to_string(30 + r) + ":" + std::to_string(sa.depth);
    const TProjectionSettings& el = gSlopes.ellipse;
    const f32 re = el.cornerRadius;
    const std::string dome = "ellipse:dome.ref:25,16,-3," + std::to_string(30 + re) + "," + std::to_string(15 + re) +
                             ":" + std::to_string(el.depth);
    const auto a = test::AskRecordOracle(RunDir(), {saddle, dome}, "sloping_faces.py");
    ASSERT_EQ(a.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(a[std::size_t(k)].size(), 1u);
        f64 worst = 1;
        int n = 0;
        std::sscanf(a[std::size_t(k)][0].c_str(), "%lf %d", &worst, &n);
        EXPECT_GT(n, 20) << k;
        EXPECT_LT(worst, 1e-3) << k;
    }
    // The inclined plane: numpy's plane through its points plus the start
    // depth (no slope correction without a corner radius).
    ASSERT_TRUE(gSlopes.inclinedRan) << log;
    EXPECT_EQ(+gSlopes.inclined.cornerRadius, 0.0f);
    std::string points;
    for (int i = 0; i < 9; ++i) points += (i ? "," : "") + std::to_string(kSlopesInclined[i]);
    const auto ai = test::AskRecordOracle(
        RunDir(), {"plane:inclined.ref:" + points + ":" + std::to_string(gSlopes.inclined.depth)}, "sloping_faces.py");
    ASSERT_EQ(ai.size(), 1u);
    ASSERT_EQ(ai[0].size(), 1u);
    f64 worstPlane = 1;
    int planePoints = 0;
    std::sscanf(ai[0][0].c_str(), "%lf %d", &worstPlane, &planePoints);
    EXPECT_GT(planePoints, 10);
    EXPECT_LT(worstPlane, 1e-4);
    for (const TVectorRecord& r : test::GetRecords(RunPath("inclined.ref"))) {
        if (r.kind == 155) {
            EXPECT_EQ(+r.x, 21.0f);
        }
    }
    for (const char* png : {"planes", "planes-projected", "saddle-sketch", "saddle-shaded", "dome-sketch", "dome-shaded",
                            "inclined-sketch", "inclined-shaded"})
        EXPECT_TRUE(Exists(RunPath(std::string("slopes-") + png + ".png"))) << png;
}

}  // namespace
}  // namespace quor
