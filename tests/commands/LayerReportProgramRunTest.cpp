// Scripted runs of the whole program: the layer contents listing from the
// View menu (options dialog, report in the text viewer, typed into and
// saved there), the row of the whole drawing and the grid of the current
// layer from the layout functions with their text lines and serial
// numbers, each undone in one step; a disk too full for the copies refuses
// them.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/ExportJob.h"
#include "drawing/LayoutFunctionsMenu.h"
#include "drawing/LayoutTransforms.h"
#include "drawing/SelectionState.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"
#include "shell/MainLoop.h"
#include "shell/ProgramInfo.h"
#include "shell/ProgramStart.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

using test::HeldTap;
using test::kProbe;
using test::kRest;
using test::kUndo;
using test::Pack;
using test::ReadRecords;
using test::Records;
using test::TypedField;
using test::WriteRecords;
using test::operator+;

// What one probe saw of the running program: the records of both layers, the text lines in slot
// order and the 11 option bytes of parameter record 47. The tests compare these after the run has
// ended, when the program's own state has moved on.
struct ReportSnapshot {
    Records layer0, layer1;
    std::vector<std::string> texts;
    std::array<u8, 11> options{};
};
// One entry for each kProbe of the script, in order: 0 is the untouched drawing, 1 the state after
// the command, 2 the state after the undo where the script has one.
std::vector<ReportSnapshot> gReportProbes;
// Called by ArrangeReport inside the started program, not when a test assigns it. This and the two
// settings below must therefore be set before RunIt.
std::string (*gReportScript)() = nullptr;
bool gReportDiskFull = false;
u8 gReportAllLayers = 1;

// A closed rectangle from 30,40 to 130,90: one move (kind 11) and four cuts (kind 10). Copies at
// steps of 150 and 100 do not overlap it.
const Records kReportLayer0 = {MakeRecord(11, 30, 40), MakeRecord(10, 130, 40), MakeRecord(10, 130, 90),
                               MakeRecord(10, 30, 90), MakeRecord(10, 30, 40)};
const Records kReportLayer1 = {MakeRecord(11, 50, 50), MakeRecord(10, 60, 60)};

// Reads slots 1 to lineCount and stops at the first short read, so a truncated store shows up as
// missing lines. The coordinates are cut to whole numbers, giving entries such as "Schild @40,80".
std::vector<std::string> ReportTexts() {
    TTextBlockHeader h{};
    ReadTextBlockHeader(h);
    std::vector<std::string> out;
    for (int n = 1; n <= h.lineCount; ++n) {
        TTextLine line;
        if (ReadStoredTextLine(kTextStoreName, n, line) < kTextLineSize) break;
        out.push_back(line.text.Str() + " @" + std::to_string(int(line.x)) + "," + std::to_string(int(line.y)));
    }
    return out;
}

void ProbeReport() {
    ReportSnapshot s{ReadRecords("Layer0.TMP"), ReadRecords("Layer1.TMP"), ReportTexts(), {}};
    ReadParamRecord(47, s.options.data(), 11);
    gReportProbes.push_back(s);
}

// Stores one line in slot n, counted from 1. InitTextLine comes first because only the text, layer
// and position are set here.
void ReportText(int n, int layer, const std::string& text, f32 x, f32 y) {
    TTextLine line;
    InitTextLine(line);
    line.text = text;
    line.layer = u16(layer);
    line.x = x;
    line.y = y;
    WriteTextLine(n, line);
}

// Runs as the program's startWindow service and lays out the drawing before any scripted input.
// The files are written before CountAllLayerRecords, which has to run again once layer 1 has
// grown.
void ArrangeReport() {
    // The highest layer number, not the number of layers: layers 0 and 1 are both in use.
    LayerCount = 1;
    CurrentLayer = 0;
    AllLayersMode = gReportAllLayers;
    WriteRecords("Layer0.TMP", kReportLayer0);
    WriteRecords("Layer1.TMP", kReportLayer1);
    WriteRecords("VekAR1.TMP", {});
    SelectionPresent = 0;
    CountAllLayerRecords();
    ResetTextStore();
    ReportText(1, 0, std::string("Nr. ") + kSerialMarker + "1", 40, 60);
    ReportText(2, 1, "Schild", 40, 80);
    if (gReportDiskFull) {
        // 100,000 more records on layer 1: three places need 3.9 MB, and
        // 2 MB are free (enough for the main loop's own check of the
        // current layer). Counting records instead of bytes would pass.
        Records many = kReportLayer1;
        // Integer division makes rows of 100 points: record 12345 lies at 45,123.
        for (int i = 0; i < 100000; ++i) many.push_back(MakeRecord(10, f32(i % 100), f32(i / 100)));
        WriteRecords("Layer1.TMP", many);
        CountAllLayerRecords();
        faults::SetFakeDiskFree(2000000);
    }
    // The first probe goes in ahead of the test's own script, so entry 0 is there for every test.
    // The closing quit gives the exit code that RunIt expects.
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + kRest + kProbe + gReportScript() + "quit\n"));
}

// Ties the globals above to one program run. They outlive a test, so SetUp resets the probes and
// settings before hooking in ProbeReport and ArrangeReport, and TearDown takes back the disk size
// and the command handler.
class LayerReportSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gReportProbes.clear();
        gReportDiskFull = false;
        gReportAllLayers = 1;
        RegisterCommandHandler(3011, 3011, ProbeReport);
        ShellServices.startWindow = ArrangeReport;
    }
    void TearDown() override {
        faults::SetFakeDiskFree(-1);
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    void RunIt(const char* png) {
        // An EXPECT rather than an ASSERT, so the last screen is still saved as a picture when the
        // exit code is wrong.
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        SavePng(RunPath(png), lastScreen_);
    }
};

// The options dialog: layout limits off, totals kept, empty layers on,
// then OK; in the viewer a "Z" typed at the end and saved on leaving.
std::string ListingScript() {
    // N clears flag 0, two Enters pass over flag 1 to flag 2, and Y sets that one. From the
    // defaults 1,1,0,1... this makes 0,1,1,1..., which the test finds in record 47.
    return test::BarMenuEntry('W', 28, 8915) + "wait 300\nkey N\nwait 20\nkey Enter\nwait 20\nkey Enter\nwait 20\n" +
           "key Y\nwait 20\nkey F1\nwait 800\nkey Ctrl+End\nwait 50\ntext Z\nwait 50\nkey Esc\nwait 100\n" +
           "answer yes\nwait 500\n" + kRest + kProbe;
}

TEST_F(LayerReportSession, LayerContentsFromTheViewMenuInTheTextViewer) {
    gReportScript = ListingScript;
    RunIt("layer-listing.png");
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gReportProbes.size(), 2u) << log;
    EXPECT_EQ(gReportProbes[1].options, (std::array<u8, 11>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    const std::string report = ReadAll(RunPath("LAYERINH.TXT"));
    // A result of 0 from rfind with start position 0 means that the report begins with the program
    // title.
    EXPECT_EQ(report.rfind(ProgramTitle() + " - [", 0), 0u) << report;
    EXPECT_NE(report.find(MessageText(1511, -39) + "  0    " + MessageText(1774, -39)), std::string::npos) << report;
    EXPECT_NE(report.find(MessageText(1780, -39) + "        5"), std::string::npos) << report;
    EXPECT_NE(report.find(MessageText(1781, -39) + "        1"), std::string::npos) << report;
    // Without the layout limits the header goes straight to the rule.
    EXPECT_NE(report.find(MessageText(3008, -39) + "\r\n" + std::string(61, '-')), std::string::npos) << report;
    EXPECT_NE(report.find(MessageText(1783, -39) + "\r\n"), std::string::npos) << report;
    // The viewer had the report: what was typed there was saved into it.
    EXPECT_EQ(report.substr(report.size() - 3), "\r\nZ") << report;
}

// The layout functions' row entry opens the list of the two layouts; its
// row (entry 1) or grid (entry 2) asks for the counts and the steps.
std::string ReportLayout(int entry, const std::vector<std::string>& fields) {
    // The menu lines are fetched under the mode the run uses, then the mode is put back so that
    // building a script changes no program state.
    const u8 saved = AllLayersMode;
    AllLayersMode = gReportAllLayers;
    const std::array<ShortString<39>, 11> lines = LayoutFunctionsTextLines();
    TMenuList functions;
    FillLayoutFunctionsList(functions, lines.data());
    AllLayersMode = saved;
    functions.X = 1000;
    functions.Y = 900 - 32;
    // Both lists are laid out with the program's own LayoutMenuList to find the click points, so
    // the script holds no fixed entry positions. The second list is placed at the point clicked in
    // the first, with the same 32 taken off its y.
    const TButtonRec e = LayoutMenuList(functions, 21, 2, 0).entries[12];
    const int x = (e.left + e.right) / 2, y = (e.top + e.bottom) / 2;
    TMenuList layouts;
    InitMenuList(layouts);
    layouts.X = i16(x);
    layouts.Y = i16(y - 32);
    layouts.Title = MessageText(579, -39);
    layouts.Captions[0] = MessageText(1722, -39);
    layouts.Keywords[0] = "REIHE";
    layouts.Captions[1] = MessageText(574, -39);
    layouts.Keywords[1] = "SCHMulti";
    const TButtonRec b = LayoutMenuList(layouts, 21, 2, 0).entries[std::size_t(entry - 1)];
    std::string s = "key Alt+A\nwait 50\nkey F\nwait 300\n" + HeldTap(x, y) +
                    HeldTap((b.left + b.right) / 2, (b.top + b.bottom) / 2) + "wait 300\n";
    // All fields but the last go through TypedField; the last is typed separately because F1 then
    // confirms the dialog. With 3, 150, 0 the 0 is the one typed before F1. The list must not be
    // empty, since back() is taken.
    for (std::size_t k = 0; k + 1 < fields.size(); ++k) s += TypedField(fields[k]);
    return s + "key Ctrl+Y\nwait 20\ntext " + fields.back() + "\nwait 20\nkey F1\nwait 500\n";
}

// Three places including the original, so two copies, 150 apart in x and level in y.
std::string ReportRow() { return ReportLayout(1, {"3", "150", "0"}); }

std::string RowScript() { return ReportRow() + "wait 200\nkey Esc\nwait 100\n" + kRest + kProbe + kUndo + kProbe; }

Records ReportMoved(const Records& r, f32 dx) {
    Records out = r;
    for (TVectorRecord& x : out) x.x += dx;
    return out;
}

TEST_F(LayerReportSession, RowOfTheWholeDrawingWithSerialTextsUndoneOnce) {
    gReportScript = RowScript;
    RunIt("layer-row.png");
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gReportProbes.size(), 3u) << log;
    const ReportSnapshot& done = gReportProbes[1];
    // Copies are appended behind the original in the same layer file, place by place: the first x
    // of 30 comes back as 180 and then 330, and 5 records become 15.
    EXPECT_EQ(Pack(done.layer0), Pack(kReportLayer0 + ReportMoved(kReportLayer0, 150) + ReportMoved(kReportLayer0, 300)));
    EXPECT_EQ(Pack(done.layer1), Pack(kReportLayer1 + ReportMoved(kReportLayer1, 150) + ReportMoved(kReportLayer1, 300)));
    const std::string nr = std::string("Nr. ") + kSerialMarker;
    // Both lines of one place come before those of the next. Only the line with the serial marker
    // counts up; "Schild" is repeated as it is.
    const std::vector<std::string> texts = {nr + "1 @40,60",  "Schild @40,80", nr + "2 @190,60",
                                            "Schild @190,80", nr + "3 @340,60", "Schild @340,80"};
    EXPECT_EQ(done.texts, texts);
    const ReportSnapshot& undone = gReportProbes[2];
    EXPECT_EQ(Pack(undone.layer0), Pack(kReportLayer0));
    EXPECT_EQ(Pack(undone.layer1), Pack(kReportLayer1));
    EXPECT_EQ(undone.texts, gReportProbes[0].texts);
    EXPECT_TRUE(LogHas("#0026 : Row of copies")) << log;
}

std::string GridScript() {
    // Two by two places, 150 apart in x and 100 in y. A single undo stands between the last two
    // probes.
    return ReportLayout(2, {"2", "2", "150", "100"}) + "wait 200\nkey Esc\nwait 100\n" + kRest + kProbe + kUndo + kProbe;
}

Records ReportMovedXY(const Records& r, f32 dx, f32 dy) {
    Records out = r;
    for (TVectorRecord& x : out) {
        x.x += dx;
        x.y += dy;
    }
    return out;
}

TEST_F(LayerReportSession, GridOfTheCurrentLayerKeepsTheOtherLayersAndTheirTexts) {
    // With all-layers mode off the grid applies to CurrentLayer, which ArrangeReport sets to 0.
    gReportAllLayers = 0;
    gReportScript = GridScript;
    RunIt("layer-grid.png");
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gReportProbes.size(), 3u) << log;
    const ReportSnapshot& done = gReportProbes[1];
    // Row 0 left to right, row 1 right to left.
    EXPECT_EQ(Pack(done.layer0), Pack(kReportLayer0 + ReportMovedXY(kReportLayer0, 150, 0) +
                                      ReportMovedXY(kReportLayer0, 150, 100) + ReportMovedXY(kReportLayer0, 0, 100)));
    EXPECT_EQ(Pack(done.layer1), Pack(kReportLayer1));
    const std::string nr = std::string("Nr. ") + kSerialMarker;
    // "Schild" belongs to layer 1, so it stays single and now stands ahead of the layer 0 lines,
    // though it began in slot 2. The numbers follow the path of the copies: 3 is at 190,160 and 4
    // back at 40,160.
    const std::vector<std::string> texts = {"Schild @40,80", nr + "1 @40,60", nr + "2 @190,60", nr + "3 @190,160",
                                            nr + "4 @40,160"};
    EXPECT_EQ(done.texts, texts);
    EXPECT_EQ(Pack(gReportProbes[2].layer0), Pack(kReportLayer0));
    // The comparison includes the slot order, so the undo must also bring "Nr. 1" back in front of
    // "Schild".
    EXPECT_EQ(gReportProbes[2].texts, gReportProbes[0].texts);
}

// The extra "answer ok" acknowledges the refusal. Nothing was copied, so there is no undo and only
// one further probe.
std::string FullDiskScript() { return ReportRow() + "answer ok\nwait 300\nkey Esc\nwait 100\n" + kRest + kProbe; }

TEST_F(LayerReportSession, TooLittleDiskSpaceRefusesTheCopies) {
    gReportDiskFull = true;
    gReportScript = FullDiskScript;
    RunIt("layer-row-disk.png");
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gReportProbes.size(), 2u) << log;
    EXPECT_EQ(Pack(gReportProbes[1].layer0), Pack(kReportLayer0));
    // The 2 original records plus the 100,000 added; three places would have made 300,006.
    EXPECT_EQ(gReportProbes[1].layer1.size(), 100002u);
    EXPECT_EQ(gReportProbes[1].texts, gReportProbes[0].texts);
}

}  // namespace
}  // namespace quor
