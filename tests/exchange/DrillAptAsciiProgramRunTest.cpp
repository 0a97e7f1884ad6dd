// Drill files, APT and the ASCII format from the menus in scripted runs of
// the whole program. Run 1: an Excellon file of three tools read through the
// Import menu onto three layers, one undo, and the file read again: the
// layers hold the holes gerbv draws exactly once (the undo removed every
// layer's holes of the first read). Run 2: a job of three tools goes out
// through "Export paths" and the export menu's ASCII entry, comes back
// through the Import menu into an empty layer, and an APT file follows as a
// path block.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "DrillSupport.h"
#include "NciSupport.h"
#include "exchange/FormatMenus.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

// The start functions take no arguments, so each test stores its run directory here before calling
// Run.
std::string gTextRunDir;
// The layer that is current when an import starts. The Excellon holes must leave it empty, since
// they go to layers 0 to 2 by tool, while the ASCII contours and the APT block must land in it.
constexpr u8 kTextRunLayer = 5;

// Three holes for T1, two for T2 and one for T3. A line with only X or only Y keeps the other
// coordinate of the hole before, and the numbers come both as bare digits and with a decimal
// point.
const char* const kRunExcellon =
    "M48\r\nMETRIC,LZ\r\nT1C0.800\r\nT2C1.000\r\nT3C1.500\r\n%\r\nT1\r\nX010000Y010000\r\nX020000\r\nY020000\r\n"
    "T2\r\nX-05Y0125\r\nX30.5Y-4.25\r\nT3\r\nX050000Y050000\r\nM30\r\n";

// The Import menu's entry of code.
std::string TextImportEntry(i16 code) { return test::ImportMenuEntry(code); }

// Types the full path into the dialog's name field and confirms it. The long wait at the end gives
// the import time to finish before the script goes on.
std::string TextOpenFile(const std::string& name) {
    return test::TapCentre(FileDialogLayout().nameField) + "text " + sys::FromOsPath(gTextRunDir + name) +
           "\nwait 20\nkey Enter\nwait 1500\n";
}

// Runs inside the program once its window is up. The second import is the real check of the undo:
// holes that it left on any layer would then be there twice.
void StartDrillRun() {
    CurrentLayer = kTextRunLayer;
    CountAllLayerRecords();
    std::string script = "wait 500\n" + TextImportEntry(3023) + TextOpenFile("BOARD.NCD") + "png " + gTextRunDir +
                         "drill-imported.png\n" + test::kUndo + "wait 500\n";
    script += TextImportEntry(3023) + TextOpenFile("BOARD.NCD") + "quit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

// The Excellon file cut before its program end, from the Import menu: the
// notice is answered, the holes read stay.
void StartCutDrillRun() {
    CurrentLayer = kTextRunLayer;
    CountAllLayerRecords();
    // The picture is taken before the answer, while the notice is still on the screen.
    EXPECT_TRUE(test::RunningBackend->AddScript("wait 500\n" + TextImportEntry(3023) + TextOpenFile("CUT.NCD") +
                                                "png " + gTextRunDir + "drill-cut.png\nanswer ok\nwait 300\nquit\n"));
}

void StartAsciiAptRun() {
    // The job is in its layer file before the records are counted, so the program starts with
    // counts that include it.
    test::WriteRecordFile("Layer0.TMP", test::NciThreeToolJob());
    CurrentLayer = kTextRunLayer;
    CountAllLayerRecords();
    std::array<u8, 51> layers{};
    // Only the first of the 51 entries is set, matching the job's place in Layer0.TMP.
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    // The tap position comes from the program's own layout function, so it follows the button when
    // the layout or the screen size changes.
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" +
                         test::Tap(ax, ay) + "wait 800\n" + test::ExportMenuEntry(3105, ax, ay) + "wait 800\n";
    // The name is typed without an extension; the import below and the test both open JOB.TXT.
    script += test::TapCentre(FileDialogLayout().nameField) + "text JOB\nwait 20\nkey Enter\nwait 1500\n";
    script += "key Esc\nwait 500\nkey Esc\nwait 500\n";
    // The ASCII file has to come first: the test looks for the contours at the beginning of the
    // layer and for the APT block behind them.
    script += TextImportEntry(3016) + TextOpenFile("JOB.TXT") + "png " + gTextRunDir + "ascii-imported.png\n";
    script += TextImportEntry(3028) + TextOpenFile("PART.APT") + "png " + gTextRunDir + "apt-imported.png\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class TextFormatsRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
    }
};

TEST_F(TextFormatsRun, ExcellonOntoThreeLayersAndOneUndo) {
    // gerbv supplies the reference holes, so without it there is nothing to compare with.
    if (!test::GerbvInstalled()) GTEST_SKIP() << "gerbv not installed";
    gTextRunDir = RunDir();
    WriteAll(RunPath("BOARD.NCD"), kRunExcellon);
    ShellServices.startWindow = StartDrillRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(LogHas("#3023", "not available")) << log;
    EXPECT_TRUE(LogHas("#0632", "UnDo")) << log;
    std::string err;
    const auto circles = test::GerbvCircles(RunDir(), "BOARD.NCD", err);
    ASSERT_EQ(circles.size(), 6u) << err;
    const auto tools = test::DrillToolDiameters(kRunExcellon);
    std::array<std::vector<TVectorRecord>, 4> layer;
    for (int n = 0; n < 4; ++n) layer[std::size_t(n)] = test::ReadRecordFile(RunPath("Layer" + std::to_string(n) + ".TMP"));
    EXPECT_TRUE(layer[3].empty());
    EXPECT_TRUE(test::ReadRecordFile(RunPath("Layer" + std::to_string(kTextRunLayer) + ".TMP")).empty());
    std::size_t holes = 0;
    for (int n = 0; n < 3; ++n) {
        const auto& recs = layer[std::size_t(n)];
        // A hole is stored as a pair, a kind 11 record followed by a kind 10, hence the step of
        // two. The k + 1 bound keeps an odd last record from being read as a pair.
        for (std::size_t k = 0; k + 1 < recs.size(); k += 2) {
            ASSERT_EQ(recs[k].kind, 11) << "layer " << n << ": " << log;
            ASSERT_EQ(recs[k + 1].kind, 10);
            ++holes;
        }
    }
    // Each of gerbv's holes once, on the layer of its tool.
    EXPECT_EQ(holes, circles.size()) << log;
    for (const test::GerbvCircle& c : circles) {
        // gerbv reports diameters, not tool numbers, so the tool is the one whose diameter lies
        // nearest.
        int tool = 0;
        double best = 1e9;
        for (const auto& [n, d] : tools)
            if (std::fabs(d - c.diameter) < best) best = std::fabs(d - c.diameter), tool = n;
        // T1 belongs to layer 0, T2 to layer 1 and T3 to layer 2.
        const auto& recs = layer[std::size_t(tool - 1)];
        int found = 0;
        for (std::size_t k = 0; k < recs.size(); k += 2)
            if (std::hypot(recs[k].x - c.x, recs[k].y - c.y) <= 0.001) ++found;
        // 0 would mean a lost hole or one on the wrong layer, 2 a hole that outlived the undo.
        EXPECT_EQ(found, 1) << "tool " << tool << " hole " << c.x << ", " << c.y;
    }
}

TEST_F(TextFormatsRun, CutExcellonFileIsToldAndKeepsItsHoles) {
    gTextRunDir = RunDir();
    const std::string whole = kRunExcellon;
    // The search finds the line that selects T3, not its definition in the head, where a C follows
    // the 3. Thirteen lines remain, the number expected in the notice, with the three holes of T1
    // and the two of T2.
    WriteAll(RunPath("CUT.NCD"), whole.substr(0, whole.find("T3\r\n")));
    ShellServices.startWindow = StartCutDrillRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(LogHas("", "Cut file read in part (line 13)")) << log;
    EXPECT_NE(log.find("CUT.NCD"), std::string::npos) << log;
    std::size_t holes = 0;
    for (int n = 0; n < 2; ++n)
        for (const TVectorRecord& r : test::ReadRecordFile(RunPath("Layer" + std::to_string(n) + ".TMP")))
            holes += r.kind == 11;
    EXPECT_EQ(holes, 5u) << log;
}

TEST_F(TextFormatsRun, AsciiOutAndBackThenAptAsAPathBlock) {
    gTextRunDir = RunDir();
    // The $ continues a statement on the next line, so "GOTO/120,$" and "110,48" are one point.
    WriteAll(RunPath("PART.APT"), "PARTNO RUN\r\nCUTTER/3.0\r\nFROM/0,0,50\r\nFEDRAT/1200\r\nSPINDL/16000\r\n"
                                  "GOTO/100,100,50\r\nGOTO/100,100,48\r\nGOTO/120,100,48\r\nGOTO/120,$\r\n110,48\r\n"
                                  "GOTO/120,110,50\r\nFINI\r\n");
    ShellServices.startWindow = StartAsciiAptRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    for (const char* code : {"#3105", "#3016", "#3028"}) EXPECT_FALSE(LogHas(code, "not available")) << log;
    const std::string text = ReadAll(RunPath("JOB.TXT"));
    ASSERT_NE(text.find("W3 "), std::string::npos) << log;
    const auto back = test::ReadRecordFile(RunPath("Layer" + std::to_string(kTextRunLayer) + ".TMP"));
    // The job's contours, headers left out, then the APT block.
    std::size_t aptStart = 0;
    while (aptStart < back.size() && back[aptStart].kind != 1) ++aptStart;
    // Without a kind 1 record there is no block, and the pointer into back taken below would have
    // nothing to point at.
    ASSERT_LT(aptStart, back.size()) << log;
    std::vector<TVectorRecord> points(back.begin(), back.begin() + std::ptrdiff_t(aptStart));
    for (const TVectorRecord& r : points) EXPECT_TRUE(r.kind == 10 || r.kind == 11) << int(r.kind);
    const double d = test::SorHausdorff(RunDir(), test::NciAsContours(test::NciThreeToolJob()), points);
    // A negative distance would pass the upper bound below, so it is ruled out first.
    EXPECT_GE(d, 0);
    EXPECT_LE(d, 0.01) << log;
    // The block is twelve header records, six path points (FROM and five GOTO) and one closing
    // record.
    ASSERT_EQ(back.size(), aptStart + 12 + 6 + 1) << log;
    const TVectorRecord* apt = &back[aptStart];
    EXPECT_FLOAT_EQ(f32(apt[0].x), 0.0f);
    EXPECT_FLOAT_EQ(f32(apt[1].x), 120.0f);
    EXPECT_FLOAT_EQ(f32(apt[1].y), 110.0f);
    // The feed of 1200 from the file is stored as 1.2, while the spindle speed keeps its number.
    EXPECT_FLOAT_EQ(f32(apt[10].x), 1.2f);
    EXPECT_FLOAT_EQ(f32(apt[11].x), 16000.0f);
    const u8 kinds[] = {11, 11, 12, 12, 12, 11};
    // Depths count from the file's upper height of 50, so 50 becomes 0 and 48 becomes -2. Points
    // at the upper height are kind 11, those below it kind 12.
    const f32 zs[] = {0, 0, -2, -2, -2, 0};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(apt[12 + k].kind, kinds[k]) << k;
        EXPECT_FLOAT_EQ(f32(apt[12 + k].value), zs[k]) << k;
    }
    // Index 16 is the fifth path point, the one written across two lines with $.
    EXPECT_FLOAT_EQ(f32(apt[16].x), 120.0f);
    EXPECT_FLOAT_EQ(f32(apt[16].y), 110.0f);
    EXPECT_EQ(apt[18].kind, 9);
}

}  // namespace
}  // namespace quor
