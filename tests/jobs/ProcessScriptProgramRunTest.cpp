// Command 2903 in a scripted run of the whole program, from the Photo menu:
// a process file is imported (entry 2), its script Ablauf2.TMA opened in the
// editor (entry 4), a LOAD line for a part added (entry 3) and the script
// run (entry 5). The layer holds the rectangle, the holes, the part at its
// place and the engraved text; it is exported as a DIN/ISO program that
// LinuxCNC reads, and undo restores the layer. A damaged process gives a
// note line, the others their scripts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "AblFiles.h"
#include "TrackFiles.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/view/View.h"
#include "jobs/ProcessScriptCommands.h"
#include "jobs/ProcessScripts.h"
#include "nc/DinIsoSettings.h"
#include "shell/MainLoop.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "ui/FileDialog.h"
#include "../nc/DinIsoJob.h"

namespace quor {
namespace {

std::vector<test::TrackRecs> gScriptRunProbes;
void ScriptRunProbe() { gScriptRunProbes.push_back(test::ReadTrackFile("Layer0.TMP")); }

// The process file: process 2 draws a rectangle, two holes and a text;
// process 5 is damaged (a record of length 0), process 6 is whole.
std::vector<u8> ScriptRunAbl() {
    using test::AblPut;
    using test::AblRec;
    auto position = [](f64 x, f64 y) {
        test::AblRecord r = AblRec(2, 9);
        AblPut(r, 2, 4, x);
        AblPut(r, 6, 8, y);
        r[5] = 'A';
        return r;
    };
    test::AblRecord rect = AblRec(22, 10);
    AblPut(rect, 2, 4, 40);
    AblPut(rect, 6, 8, 20);
    rect[9] = 'X';
    test::AblRecord hole = AblRec(21, 6);
    AblPut(hole, 2, 4, 3);
    hole[5] = 'X';
    test::AblRecord height = AblRec(6, 5);
    AblPut(height, 2, 4, 5);
    test::AblRecord broken = position(1, 1);
    broken[0] = 0;
    return test::AblFile({{},
                          {},
                          {position(50, 30), rect, position(20, 30), hole, position(80, 30), hole, position(10, 60),
                           height, test::AblText(5, "QUOR")},
                          {},
                          {},
                          {position(1, 1), broken},
                          {position(2, 2)}});
}

test::TrackRecs ScriptRunPart() { return test::TrackPolygon({{100, 10}, {120, 10}, {110, 20}}); }

std::string ScriptRunOpen(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    std::string s = test::TapCentre(f) + "key End\n";
    for (int k = 0; k < 40; ++k) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 500\n";
}

std::string ScriptRunEntry(i32 x, i32 y, int entry) {
    std::array<ShortString<39>, 11> lines{};
    TMenuList m = ProcessScriptMenu(i16(x), i16(y), lines);
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    return test::TapCentre(lay.entries[std::size_t(entry - 1)]) + "wait 300\n";
}

std::string ScriptRunScript() {
    const auto lines = ReadMenuRecord(30);
    int index = 0;
    for (int i = 0; i < kMenuRecordLines; ++i)
        if (lines[std::size_t(i)].Number() == 2903) index = i;
    const i32 mx = RightColumnLeft + 40, my = MenuListRect.top + 17 * (index + 1) + 8;
    const TButtonRec f = FileDialogLayout().nameField;
    const i32 fx = (f.left + f.right) / 2, fy = (f.top + f.bottom) / 2;
    std::string s = "wait 2500\n" + test::BarMenuEntry('H', 30, 2903) + "wait 500\n";
    // Entry 2: the import options confirmed, the process file chosen.
    s += ScriptRunEntry(mx, my, 2) + "key Enter\nwait 100\nkey Enter\nwait 300\n" + ScriptRunOpen("JOB.ABL");
    // Entry 4: the script in the editor, closed unchanged.
    s += ScriptRunEntry(fx, fy, 4) + ScriptRunOpen("Ablauf2.TMA") + "wait 300\nkey Esc\nwait 300\n";
    // Entry 3: a LOAD line for the part, the choice ended with Esc, the
    // editor closed.
    s += ScriptRunEntry(fx, fy, 3) + ScriptRunOpen("Ablauf2.TMA") + ScriptRunOpen("PART.TM1") +
         "key Esc\nwait 300\nkey Esc\nwait 300\n";
    // Entry 5: the script run; the command ends.
    s += ScriptRunEntry(fx, fy, 5) + ScriptRunOpen("Ablauf2.TMA") + "wait 500\npng script-run.png\n" + test::kProbe;
    s += test::ExportPathsScript("PROG", "0");
    return s + test::kUndo + "wait 300\n" + test::kProbe + "quit\n";
}

class ProcessScriptRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gScriptRunProbes.clear();
        RegisterCommandHandler(3011, 3011, ScriptRunProbe);
        WriteAll(RunPath("JOB.ABL"), test::AblBytesText(ScriptRunAbl()));
        test::WriteTrackFile(RunPath("PART.TM1"), ScriptRunPart());
        ShellServices.startWindow = [] {
            ShortString<255> folder(WorkDir);
            WriteParamRecord(TParamRecord(kScriptFolderRecord), &folder, 256);
            WriteParamRecord(TParamRecord(kScriptPartFolderRecord), &folder, 256);
            CurrentLayer = 0;
            test::WriteTrackFile("Layer0.TMP", {});
            TToolRecord t{};
            InitToolRecord(t, 1);
            t.Nam = "Engraver 30";
            t.FrS = 0.1f;
            t.FWi = 30;
            t.FEt = 0.2f;
            t.VXY = 1;
            t.EVZ = 0.5f;
            t.Spd = 18000;
            t.WSt = 1;
            PutTool(t, 0);
            CountAllLayerRecords();
            LayoutLimits = MakeBox(0, 0, 200, 100);
            TDinIsoSettings s{};
            ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
            s.CurrentDialect = 0;
            s.NumberingMode = 1;
            WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
            test::SetArcTolerance(0.0f);
            ShellServices.redrawWithView(LayoutLimits, 2);
            ASSERT_TRUE(test::RunningBackend->AddScript(ScriptRunScript()));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    std::string WrittenProgram() {
        for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
            if (e.is_regular_file() && e.path().stem() == "PROG") return e.path().string();
        return std::string();
    }
};

// Distance of a point to the polylines of the records.
f64 ScriptRunDistance(const test::TrackRecs& recs, f64 x, f64 y) {
    f64 best = 1e30;
    for (std::size_t k = 0; k < recs.size(); ++k) {
        const TVectorRecord& b = recs[k];
        best = std::min(best, std::hypot(x - b.x, y - b.y));
        if (k == 0 || (b.kind != 10 && b.kind != 12)) continue;
        const TVectorRecord& a = recs[k - 1];
        const f64 dx = f64(b.x) - a.x, dy = f64(b.y) - a.y, l2 = dx * dx + dy * dy;
        if (l2 <= 0) continue;
        const f64 t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l2, 0.0, 1.0);
        best = std::min(best, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
    }
    return best;
}

TEST_F(ProcessScriptRun, ImportedScriptRunsIntoTheDrawingAndExports) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    // The import: process 2's script with the LOAD line added; the damaged
    // process ends with a note, the next one is whole.
    const std::string script = ReadAll(RunPath("Ablauf2.TMA"));
    EXPECT_EQ(script.rfind("ANMERKUNG Ablauf: 2\r\n", 0), 0u) << script;
    EXPECT_NE(script.find("POSITION2 0 0 A\r\nLOAD "), std::string::npos) << script;
    EXPECT_NE(ReadAll(RunPath("Ablauf5.TMA")).find("ANMERKUNG Datensatz bei Byte"), std::string::npos);
    EXPECT_EQ(ReadAll(RunPath("Ablauf6.TMA")).rfind("ANMERKUNG Ablauf: 6", 0), 0u);

    ASSERT_EQ(gScriptRunProbes.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    const test::TrackRecs& layer = gScriptRunProbes[0];
    ASSERT_GT(layer.size(), 30u);
    // The rectangle: 40 x 20 around (50, 30), counter-clockwise.
    const TVectorRecord corners[] = {MakeRecord(11, 30, 20), MakeRecord(10, 70, 20), MakeRecord(10, 70, 40),
                                     MakeRecord(10, 30, 40), MakeRecord(10, 30, 20)};
    bool rectangle = false;
    for (std::size_t k = 0; k + 5 <= layer.size() && !rectangle; ++k) {
        rectangle = true;
        for (std::size_t j = 0; j < 5; ++j)
            rectangle = rectangle && layer[k + j].kind == corners[j].kind &&
                        std::fabs(layer[k + j].x - corners[j].x) < 1e-3 && std::fabs(layer[k + j].y - corners[j].y) < 1e-3;
    }
    EXPECT_TRUE(rectangle);
    // The holes: circles of radius 3 around (20, 30) and (80, 30).
    for (const f64 cx : {20.0, 80.0}) {
        int on = 0;
        for (const TVectorRecord& r : layer)
            if (std::fabs(std::hypot(r.x - cx, r.y - 30.0) - 3.0) < 1e-3) ++on;
        EXPECT_GT(on, 8) << cx;
    }
    // The part at its own place, record for record.
    const test::TrackRecs part = ScriptRunPart();
    bool placed = false;
    for (std::size_t k = 0; k + part.size() <= layer.size() && !placed; ++k) {
        placed = true;
        for (std::size_t j = 0; j < part.size(); ++j)
            placed = placed && layer[k + j].kind == part[j].kind && std::fabs(layer[k + j].x - part[j].x) < 1e-3 &&
                     std::fabs(layer[k + j].y - part[j].y) < 1e-3;
    }
    EXPECT_TRUE(placed);
    // The text: strokes above (10, 60), 5 mm high.
    int strokes = 0;
    for (const TVectorRecord& r : layer)
        if (r.x >= 10 && r.x <= 40 && r.y >= 59.9 && r.y <= 66) ++strokes;
    EXPECT_GT(strokes, 10);
    // Undo takes the whole run back.
    EXPECT_TRUE(gScriptRunProbes[1].empty());

    // The exported program, read by LinuxCNC: every cut lies on the drawing.
    const std::string path = WrittenProgram();
    ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), ReadAll(path), "T1 P1 D0.2 Z0 ;engraver\n", calls))
        << ReadAll(path) << ReadAll(RunPath("rs274.log"));
    int feeds = 0;
    for (const test::TCanonMove& m : test::CanonMoves(calls)) {
        if (m.kind == 'T' || m.to.z > 1e-4) continue;
        EXPECT_LE(ScriptRunDistance(layer, m.to.x, m.to.y), 0.01) << m.to.x << " " << m.to.y;
        ++feeds;
    }
    EXPECT_GT(feeds, 30);
}

}  // namespace
}  // namespace quor
