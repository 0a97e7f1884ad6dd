// Command 699 in scripted runs of the whole program, from the Draw more
// menu. The editor's Bezier form with typed values saves a .PLI in the
// project folder: read back by a Python reader of 9-byte records it is the
// shape of the parametric profiles and its curve that of de Casteljau in
// numpy; a slope with neither start flat nor angle gets a start flat of
// 0.01 and message 1610, and its cancelled save leaves shape code 0; the
// parabola (its control point (-5, h + 3) stored as (0, h)), both arcs and
// the circle segment (through the arc dialog) are their shapes too; the
// rest of record 45 is written back with the same bytes. A hand-drawn
// profile drawn from right to left is exported after its reversal and
// loaded back into the selection; a descending one is refused on import; an
// open contour is refused as frame and a closed one becomes RAHMEN.TMP,
// reversed and on the 0.001 grid. PNGs are kept.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cycles/HelpLineRecord.h"
#include "drawing/SelectionState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/ProfileMenu.h"
#include "relief/ReliefLayerTestSupport.h"
#include "shell/MainLoop.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

using PrRecs = std::vector<TVectorRecord>;

PrRecs PrRead(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(f)), {});
    PrRecs r(b.size() / 13);
    if (!r.empty()) std::memcpy(r.data(), b.data(), r.size() * 13);
    return r;
}

void PrWrite(const std::string& path, const PrRecs& r) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * 13));
}

// Typed into the file dialog: the name field cleared, the name, Enter.
std::string PrDialogName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = std::to_string((f.left + f.right) / 2) + " " + std::to_string((f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 300\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 30; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
}

// Menu 699 from the Draw more menu, entry n taken by keys with the pointer
// away from the menu (Down n times outlines entry n).
std::string PrMenu(int entry) {
    std::string s = test::BarMenuEntry('R', 9, kProfileMenuCommand) + "wait 300\nmove 60 900\nwait 50\n";
    for (int k = 0; k < entry; ++k) s += "key Down\nwait 20\n";
    return s + "key Enter\nwait 300\n";
}

std::string PrTapButton(i32 button) {
    const TButtonRec b = ProfileEditorButtonRect(0, button);
    return test::MoveTap((b.left + b.right) / 2, (b.top + b.bottom) / 2);
}

std::vector<PrRecs> gPrProbes;
bool gPrParabolaPreset = false;
std::vector<TProfileDialogRecord> gPrRecords;
THelpLineTable gPrHelpLines{}, gPrHelpCopy{};
PrRecs gPrNextSelection;

void PrProbe() {
    gPrProbes.push_back(PrRead("VekAR1.TMP"));
    TProfileDialogRecord r{};
    ReadParamRecord(kProfileDialogRecord, &r, kProfileDialogBytes);
    gPrRecords.push_back(r);
    ReadHelpLineTable(gPrHelpLines);
    ReadParamRecord(kHelpLinesCopyRecord, &gPrHelpCopy, kHelpLineRecordBytes);
    if (!gPrNextSelection.empty()) {
        PrWrite("VekAR1.TMP", gPrNextSelection);
        SelectionPresent = 1;
        gPrNextSelection.clear();
    }
}

class ProfileMenuRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gPrProbes.clear();
        gPrRecords.clear();
        gPrNextSelection.clear();
        RegisterCommandHandler(3011, 3011, PrProbe);
    }
    void TearDown() override {
        gPrParabolaPreset = false;
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

// Builds the script once the program runs (the menu file is open then).
std::string (*gPrScript)() = nullptr;
PrRecs gPrStartSelection;

void PrStart() {
    if (gPrParabolaPreset) {
        // A control point outside the curve's box: (-5, h + 3).
        TProfileDialogRecord r{};
        ReadParamRecord(kProfileDialogRecord, &r, kProfileDialogBytes);
        r.shape.height = 4;
        r.shape.startFlat = 0.5f;
        r.shape.endX = 6;
        r.shape.quadX = -5;
        r.shape.quadY = 7;
        r.shape.mirror = 1;
        WriteParamRecord(kProfileDialogRecord, &r, kProfileDialogBytes);
    }
    CurrentLayer = 0;
    LayoutLimits = MakeBox(0, 0, 200, 100);
    ShortString<255> folder(ProgramDir + "PROJECT\\");
    WriteParamRecord(kProfileExportFolderRecord, &folder, 256);
    if (!gPrStartSelection.empty()) {
        PrWrite("VekAR1.TMP", gPrStartSelection);
        SelectionPresent = 1;
    }
    ShellServices.redrawWithView(LayoutLimits, 2);
    ASSERT_TRUE(test::RunningBackend->AddScript(gPrScript()));
}

std::string PrEditorScript() {
    // Bezier: h 4, start flat 1, end x 6, control points (2, 4) and (4, 0).
    std::string s = "wait 2500\n" + test::kProbe + PrMenu(1) + "png profile-editor.png\n" + PrTapButton(7) +
                    "wait 300\npng bezier-dialog.png\n";
    for (const char* v : {"4", "1", "6", "2", "4", "4", "0"}) s += test::TypedField(v);
    s += "key F1\nwait 500\npng bezier-preview.png\n" + PrDialogName("BEZ.PLI") + test::kProbe;
    // Slope with neither start flat nor angle: message 1610; the save cancelled.
    s += PrMenu(1) + PrTapButton(2) + "wait 300\n";
    for (const char* v : {"2", "0", "0"}) s += test::TypedField(v);
    s += "key F1\nwait 300\nanswer ok\nwait 500\nkey Esc\nwait 400\n" + test::kProbe + "quit\n";
    return s;
}

TEST_F(ProfileMenuRun, EditorFormsSaveProfilesInTheProjectFolder) {
    gPrScript = PrEditorScript;
    gPrStartSelection.clear();
    ShellServices.startWindow = PrStart;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gPrProbes.size(), 3u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Exists(RunPath("profile-editor.png")));
    EXPECT_TRUE(Exists(RunPath("bezier-preview.png")));

    const std::string pli = RunPath("PROJECT/BEZ.PLI");
    ASSERT_TRUE(Exists(pli));
    const TProfileDialogRecord& saved = gPrRecords[1];
    EXPECT_EQ(+(saved.shape.code), kProfileCubicBezier);
    EXPECT_NE(std::string(saved.shape.fileName.Str()).find("BEZ.PLI"), std::string::npos);
    EXPECT_EQ(std::memcmp(saved.fileDialogValues, gPrRecords[0].fileDialogValues, 60 + 28), 0);

    // The file read by Python, against the shape and against numpy.
    TProfileShape shape = saved.shape;
    PrRecs want(kProfileShapeRecordsMax + 1);
    i32 n = 0;
    GenerateProfileShape(shape, want.data(), n, std::max<i32>(CurveSegmentCount, 1));
    ASSERT_TRUE(test::RunReliefOracle("pli_reader.py", "'" + pli + "' '" + RunPath("bez.txt") + "'"));
    std::ifstream in(RunPath("bez.txt"));
    std::vector<std::array<f64, 3>> got;
    for (f64 k, x, y; in >> k >> x >> y;) got.push_back({k, x, y});
    ASSERT_EQ(got.size(), std::size_t(n));
    for (i32 k = 0; k < n; ++k) {
        EXPECT_EQ(got[std::size_t(k)][0], +(want[std::size_t(k)].kind)) << k;
        EXPECT_NEAR(got[std::size_t(k)][1], +(want[std::size_t(k)].x), 1e-4) << k;
        EXPECT_NEAR(got[std::size_t(k)][2], +(want[std::size_t(k)].y), 1e-4) << k;
    }
    const i32 segments = n - 2;
    ASSERT_GT(segments, 0);
    ASSERT_TRUE(test::RunReliefOracle("casteljau_oracle.py", "'" + RunPath("casteljau.txt") + "' " +
                                                             std::to_string(segments) + " 1 4 3 4 5 0 7 0"));
    std::ifstream curve(RunPath("casteljau.txt"));
    for (i32 k = 0; k < segments; ++k) {
        f64 x = 0, y = 0;
        curve >> x >> y;
        EXPECT_NEAR(got[std::size_t(2 + k)][1], x, 1e-4) << k;
        EXPECT_NEAR(got[std::size_t(2 + k)][2], y, 1e-4) << k;
    }

    // The slope: start flat raised, save cancelled.
    const TProfileDialogRecord& slope = gPrRecords[2];
    EXPECT_EQ(+(slope.shape.code), 0);
    EXPECT_FLOAT_EQ(+(slope.shape.startFlat), 0.01f);
    EXPECT_EQ(slope.shape.fileName.Str(), "");
    EXPECT_EQ(std::memcmp(slope.fileDialogValues, gPrRecords[0].fileDialogValues, 60 + 28), 0);
}

std::string PrOtherFormsScript() {
    // The parabola with the values as stored; both arcs with typed values;
    // the circle segment with the arc dialog's values as they stand.
    std::string s = "wait 2500\n" + PrMenu(1) + PrTapButton(6) + "wait 300\nkey F1\nwait 500\n" +
                    PrDialogName("PARA.PLI") + test::kProbe;
    s += PrMenu(1) + PrTapButton(3) + "wait 300\n";
    for (const char* v : {"3", "0.5", "20"}) s += test::TypedField(v);
    s += "key F1\nwait 500\n" + PrDialogName("ARC.PLI") + test::kProbe;
    s += PrMenu(1) + PrTapButton(4) + "wait 300\n";
    for (const char* v : {"2", "0", "30"}) s += test::TypedField(v);
    s += "key F1\nwait 500\n" + PrDialogName("ARCE.PLI") + test::kProbe;
    s += PrMenu(1) + PrTapButton(5) + "wait 300\npng arc-dialog.png\nkey F1\nwait 500\n" + PrDialogName("CIRC.PLI") +
         test::kProbe;
    // Free-hand drawing: an area of 20 x 5.
    s += PrMenu(1) + PrTapButton(8) + "wait 300\n" + test::TypedField("5") + test::TypedField("20") +
         "key F1\nwait 500\n" + test::kProbe;
    return s + "quit\n";
}

// Each saved file, read by Python, is the shape the probe found in record 45.
TEST_F(ProfileMenuRun, OtherFormsMatchTheirShapes) {
    gPrScript = PrOtherFormsScript;
    gPrStartSelection.clear();
    gPrParabolaPreset = true;
    ShellServices.startWindow = PrStart;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gPrProbes.size(), 5u) << ReadAll(RunPath("MENUREC.TXT"));
    const char* files[4] = {"PARA.PLI", "ARC.PLI", "ARCE.PLI", "CIRC.PLI"};
    const u8 codes[4] = {kProfileQuadBezier, kProfileArcSide, kProfileArcTop, kProfileCircleSegment};
    for (int f = 0; f < 4; ++f) {
        TProfileShape shape = gPrRecords[std::size_t(f)].shape;
        EXPECT_EQ(+shape.code, codes[f]) << files[f];
        const std::string pli = RunPath(std::string("PROJECT/") + files[f]);
        ASSERT_TRUE(Exists(pli)) << files[f];
        PrRecs want(kProfileShapeRecordsMax + 1);
        i32 n = 0;
        GenerateProfileShape(shape, want.data(), n, std::max<i32>(CurveSegmentCount, 1));
        ASSERT_TRUE(test::RunReliefOracle("pli_reader.py", "'" + pli + "' '" + RunPath("form.txt") + "'"));
        std::ifstream in(RunPath("form.txt"));
        i32 k = 0;
        for (f64 kind, x, y; in >> kind >> x >> y; ++k) {
            ASSERT_LT(k, n) << files[f];
            EXPECT_EQ(kind, +(want[std::size_t(k)].kind)) << files[f] << " " << k;
            EXPECT_NEAR(x, +(want[std::size_t(k)].x), 1e-4) << files[f] << " " << k;
            EXPECT_NEAR(y, +(want[std::size_t(k)].y), 1e-4) << files[f] << " " << k;
        }
        EXPECT_EQ(k, n) << files[f];
    }
    const TProfileShape para = gPrRecords[0].shape;
    EXPECT_EQ(+para.quadX, 0.0f);
    EXPECT_EQ(+para.quadY, 4.0f);
    const TProfileShape arc = gPrRecords[1].shape;
    EXPECT_FLOAT_EQ(+arc.height, 3);
    EXPECT_FLOAT_EQ(+arc.angle, 20);
    const TProfileShape circle = gPrRecords[3].shape;
    EXPECT_EQ(+circle.startFlat, 0.0f);
    EXPECT_EQ(+circle.mirror, 0);
    EXPECT_GT(+circle.radius, 0.0f);

    // The drawing area and its borders as help lines; the user's lines kept
    // in record 44.
    const TProfileShape area = gPrRecords[4].shape;
    EXPECT_EQ(+area.extent.min.x, 0.0f);
    EXPECT_EQ(+area.extent.max.x, 20.0f);
    EXPECT_EQ(+area.extent.max.y, 5.0f);
    EXPECT_EQ(gPrHelpLines.shown, 1);
    EXPECT_EQ(gPrHelpLines.vertical[0], 0.0f);
    EXPECT_EQ(gPrHelpLines.vertical[1], 20.0f);
    EXPECT_LE(gPrHelpLines.vertical[2], -10000.0f);
    EXPECT_EQ(gPrHelpLines.horizontal[0], 0.0f);
    EXPECT_EQ(gPrHelpLines.horizontal[1], 5.0f);
    EXPECT_EQ(gPrHelpCopy.spare, 1);
}

std::string PrExportScript() {
    std::string s = "wait 2500\n";
    // Export: the reversal offered and accepted; saved into the project folder.
    s += PrMenu(3) + "wait 200\npng export-direction.png\nanswer yes\nwait 300\n" + PrDialogName("HAND.PLI");
    // Frame of the open profile: refused (1617).
    s += PrMenu(5) + "answer ok\nwait 300\n";
    // The probe puts a closed square into the selection.
    s += test::kProbe + PrMenu(5) + "wait 300\n" + test::kProbe;
    // Import of the exported profile, then of a descending one (300).
    s += PrMenu(2) + PrDialogName("HAND.PLI") + test::kProbe;
    s += PrMenu(2) + PrDialogName("DESC.PLI") + "answer ok\nwait 300\n" + test::kProbe + "quit\n";
    return s;
}

TEST_F(ProfileMenuRun, ExportImportAndFrame) {
    // Drawn from right to left; after the reversal it starts at (0, 0).
    gPrStartSelection = {MakeRecord(11, 10, 3), MakeRecord(10, 7, 2), MakeRecord(10, 4, 1), MakeRecord(10, 0, 0)};
    std::filesystem::create_directories(RunPath("PROJECT"));
    const std::vector<TQ2RRecord> desc = {{11, 0, 0}, {10, 2, 1}, {10, 1, 2}, {10, 3, 3}};
    WriteAll(RunPath("PROJECT/DESC.PLI"),
             std::string(reinterpret_cast<const char*>(desc.data()), desc.size() * sizeof(TQ2RRecord)));
    gPrScript = PrExportScript;
    // Counter-clockwise; the frame runs the other way round.
    gPrNextSelection = {MakeRecord(11, 20.0004f, 20), MakeRecord(10, 40, 20), MakeRecord(10, 40, 40),
                        MakeRecord(10, 20, 40), MakeRecord(10, 20.0004f, 20)};
    ShellServices.startWindow = PrStart;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gPrProbes.size(), 4u) << ReadAll(RunPath("MENUREC.TXT"));

    // The exported file: left to right from (0, 0).
    const std::string hand = RunPath("PROJECT/HAND.PLI");
    ASSERT_TRUE(Exists(hand));
    ASSERT_TRUE(test::RunReliefOracle("pli_reader.py", "'" + hand + "' '" + RunPath("hand.txt") + "'"));
    std::ifstream in(RunPath("hand.txt"));
    const f64 want[4][3] = {{11, 0, 0}, {10, 4, 1}, {10, 7, 2}, {10, 10, 3}};
    for (const auto& w : want) {
        f64 k = -1, x = -1, y = -1;
        in >> k >> x >> y;
        EXPECT_EQ(k, w[0]);
        EXPECT_NEAR(x, w[1], 1e-6);
        EXPECT_NEAR(y, w[2], 1e-6);
    }

    // The frame: the square reversed, on the 0.001 grid.
    const PrRecs frame = PrRead(RunPath("RAHMEN.TMP"));
    ASSERT_EQ(frame.size(), 5u);
    EXPECT_EQ(+(frame[0].kind), 11);
    f64 area = 0;
    for (std::size_t k = 0; k + 1 < frame.size(); ++k) {
        area += f64(frame[k].x) * frame[k + 1].y - f64(frame[k + 1].x) * frame[k].y;
        for (f32 v : {f32(+(frame[k].x)), f32(+(frame[k].y))}) EXPECT_NEAR(v * 1000, std::round(v * 1000), 1e-3);
    }
    EXPECT_LT(area, 0);  // the counter-clockwise square turned clockwise
    EXPECT_FLOAT_EQ(+(frame[0].x), +(frame[4].x));
    EXPECT_FLOAT_EQ(+(frame[0].x), 20);

    // Imports: the exported profile, then the descending one, loaded and refused.
    const PrRecs& imported = gPrProbes[2];
    ASSERT_EQ(imported.size(), 4u);
    EXPECT_FLOAT_EQ(+(imported[3].x), 10);
    const PrRecs& refused = gPrProbes[3];
    ASSERT_EQ(refused.size(), 4u);
    EXPECT_FLOAT_EQ(+(refused[2].x), 1);
}

}  // namespace
}  // namespace quor
