// DATRON and Baublys files from the menus in scripted runs of the whole
// program: a milled rectangle goes out through "Export paths" and the export
// menu's DATRON, TK3, DIG and ".3" entries (file named, the DATRON settings
// confirmed, the ".3" command set chosen), each file as the independent
// reader lists it; TK3 and DIG files come back through the import menu into
// an empty drawing, and one undo takes the TK3 import away again.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "BaublysSupport.h"
#include "exchange/BaublysCommands.h"
#include "exchange/DatronExport.h"
#include "exchange/FormatMenus.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/LayerChooserDialog.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

std::string gBaublysRunDir;
i16 gBaublysRunCode = 0;
std::string gBaublysRunName, gBaublysRunAfter;

const std::vector<std::pair<f32, f32>> kBaublysRunSquare = {{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}};

// The import menu opened from the Import / Export list, and the entry of code
// on its page of all formats (or among the favourites).
std::string BaublysImportMenuEntry(i16 code) {
    const auto lines = ReadMenuRecord(3);
    std::size_t k = 0;
    while (k < lines.size() && lines[k].Number() != 9925) ++k;
    const i32 x = (MenuListRect.left + MenuListRect.right) / 2, y = MenuListRect.top + 17 * i32(k + 1) + 8;
    std::string s = "key Alt+O\nwait 300\n" + test::MenuListEntry(3, 9925) + "wait 500\n";
    const i16 savedX = MouseX, savedY = MouseY;
    MouseX = i16(x);
    MouseY = i16(y);
    const TFormatFavourites f = ReadImportFavourites();
    TMenuList m;
    BuildImportMenu(f, m);
    TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    int fav = 0;
    while (fav < 3 && f[std::size_t(fav)] != code) ++fav;
    if (fav < 3) {
        s += test::TapCentre(lay.entries[std::size_t(fav)]);
    } else {
        const TButtonRec all = lay.entries[3];
        s += test::TapCentre(all) + "wait 300\n";
        MouseX = i16((all.left + all.right) / 2);
        MouseY = i16((all.top + all.bottom) / 2);
        BuildImportMenuAll(m);
        lay = LayoutMenuList(m, 21, 2, 0);
        int row = 1;
        while (row < kImportRows && FormatEntryCode(ImportRow(row)) != code) ++row;
        s += test::TapCentre(lay.entries[std::size_t(row - 1)]);
    }
    MouseX = savedX;
    MouseY = savedY;
    return s;
}

// "Export paths" on layer 0, the export menu's entry, the file named, then
// what the format asks after the name; the export menu closed.
void StartBaublysExportRun() {
    std::array<u8, 51> layers{};
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" +
                         test::Tap(ax, ay) + "wait 800\n" + test::ExportMenuEntry(gBaublysRunCode, ax, ay) +
                         "wait 800\n";
    if (gBaublysRunCode == kBaublys3ExportCommand) script += "png " + gBaublysRunDir + "dot3-list.png\nkey Down\nwait 50\nkey Enter\nwait 500\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text " + gBaublysRunName + "\nwait 20\nkey Enter\nwait 800\n";
    script += gBaublysRunAfter + "wait 1500\npng " + gBaublysRunDir + "export.png\nkey Esc\nwait 500\nkey Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

void StartBaublysImportRun() {
    std::string script = "wait 500\n" + BaublysImportMenuEntry(gBaublysRunCode) + "wait 800\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text " +
              sys::FromOsPath(gBaublysRunDir + gBaublysRunName) + "\nwait 20\nkey Enter\nwait 1500\npng " +
              gBaublysRunDir + "import.png\n" + gBaublysRunAfter + "quit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class BaublysRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gBaublysRunDir = RunDir();
        gBaublysRunAfter.clear();
    }
    std::string Export(i16 code, const std::string& name, const std::string& after = std::string()) {
        test::WriteRecordFile("Layer0.TMP", test::TestMillingBlock(kBaublysRunSquare));
        gBaublysRunCode = code;
        gBaublysRunName = name;
        gBaublysRunAfter = after;
        ShellServices.startWindow = StartBaublysExportRun;
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        EXPECT_FALSE(LogHas("#" + std::to_string(code), "not available"));
        return RunPath(name);
    }
    // Imports the file made of the milled rectangle by the format's writer.
    std::vector<TVectorRecord> Import(i16 code, const std::string& name, const std::string& after = std::string()) {
        test::WriteRecordFile(RunPath("JOB.TMP"), test::TestMillingBlock(kBaublysRunSquare));
        test::WriteRecordFile(RunPath("Layer0.TMP"), {});
        gBaublysRunCode = code;
        gBaublysRunName = name;
        gBaublysRunAfter = after;
        ShellServices.startWindow = StartBaublysImportRun;
        EXPECT_EQ(Run("", [] {
            i32 skipped = 0;
            const bool tk3 = gBaublysRunCode == kTk3ImportCommand;
            EXPECT_TRUE(tk3 ? WriteTk3File("JOB.TMP", gBaublysRunName, skipped)
                            : WriteDigFile("JOB.TMP", gBaublysRunName, skipped));
        }, false), kExitQuitMessage);
        EXPECT_FALSE(LogHas("#" + std::to_string(code), "not available"));
        return test::ReadRecordFile(RunPath("Layer0.TMP"));
    }
};

TEST_F(BaublysRun, DatronProgramFromTheExportMenu) {
    const std::string text = ReadAll(Export(kDatronExportCommand, "PROG.MCR", "png " + RunDir() + "datron-dialog.png\nkey F1\nwait 500\n"));
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("\r\n;!(T3 FrS="), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nWerkzeug "), std::string::npos) << text;
    for (const char* line : {"Axyz 0,40,0,", "Axyz 0,40,20,", "Axyz 0,0,20,", "Axyz 0,0,0,"})
        EXPECT_NE(text.find(std::string("\r\n") + line), std::string::npos) << line << "\n" << text;
    EXPECT_NE(text.find(";!Programmende!\r\n"), std::string::npos) << text;
    const std::size_t body = text.find("\r\nwdef ");
    ASSERT_NE(body, std::string::npos) << text;
    // The stored settings: start at the given (0, 0) at Z 15, tool changer on,
    // end at the given (0, 0); the tool of the block: station 3, depth 2.
    EXPECT_EQ(text.substr(body + 2),
              test::SorLines({"wdef 100, 100, 2.02, 0, 0, 1, 0", "Axyz 1,0,0,15,0,0;", "Werkzeug 3, 0, 0, 1;",
                              "Fdurch 3, 0.2, 1;", "Drehzahl 3, 0, 0, 0;", "Axyz 1,0,0,1,0,0;", "Vorschub 2, 1, 2, 2;",
                              "Axyz 0,0,0,-2,0,0;", "Axyz 0,40,0,-2,0,0;", "Axyz 0,40,20,-2,0,0;",
                              "Axyz 0,0,20,-2,0,0;", "Axyz 0,0,0,-2,0,0;", "Axyz 1,0,0,15,0,0;", "Axyz 1,0,0,15,0,0;",
                              ";!Programmende!"}));
}

TEST_F(BaublysRun, Tk3FromTheExportMenu) {
    // Flag 1 (a path header), the extent, the tool block (tip width 1.5, depth 2
    // and clearance 1, station 3), then the rectangle with the kinds swapped.
    EXPECT_EQ(test::BaublysOracle("tk3", Export(kTk3ExportCommand, "PROG.TK3")),
              "0 1 0 0\n1 0 0 0\n2 40 20 0\n5 1.5 0 0\n3 2 1 0\n4 3 0 0\n10 0 0 0\n11 40 0 0\n11 40 20 0\n"
              "11 0 20 0\n11 0 0 0\n");
}

TEST_F(BaublysRun, DigFromTheExportMenu) {
    EXPECT_EQ(test::BaublysOracle("dig", Export(kDigExportCommand, "PROG.DIG")),
              "G 0 0 1\nG 4000 0 0\nG 4000 2000 0\nG 0 2000 0\nG 0 0 0\n#\n");
}

TEST_F(BaublysRun, Dot3FromTheExportMenu) {
    EXPECT_EQ(test::BaublysOracle("3", Export(kBaublys3ExportCommand, "PROG.3")),
              "name PROG\nEAO 0 0\nDA 0 0 0\nDA 40 0 0\nDA 40 20 0\nDA 0 20 0\nDA 0 0 0\nend\n");
}

// Back into an empty drawing: the contour as the job had it, the tool block
// on its layer; one undo takes the whole import back.
TEST_F(BaublysRun, Tk3IntoAnEmptyDrawingAndUndone) {
    const std::vector<TVectorRecord> back = Import(kTk3ImportCommand, "JOB.TK3");
    std::vector<TVectorRecord> points, tools;
    for (const TVectorRecord& r : back) (r.kind >= 150 ? tools : points).push_back(r);
    std::vector<TVectorRecord> square;
    for (std::size_t k = 0; k < kBaublysRunSquare.size(); ++k)
        square.push_back(test::BaRec(k == 0 ? 11 : 10, kBaublysRunSquare[k].first, kBaublysRunSquare[k].second));
    EXPECT_EQ(test::SorRecordBytes(points), test::SorRecordBytes(square));
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[0].kind, 150);
    EXPECT_EQ(tools[1].kind, 156);
    EXPECT_EQ(f32(tools[1].x), 10.0f);
    EXPECT_EQ(tools[2].kind, 157);
    EXPECT_EQ(f32(tools[2].value), 3.0f);
}

TEST_F(BaublysRun, Tk3ImportUndoneAtOnce) {
    EXPECT_TRUE(Import(kTk3ImportCommand, "JOB.TK3", test::kUndo + "wait 500\n").empty());
    // The import itself is shown by the test above; here the undo ran after it.
    EXPECT_TRUE(LogHas("#0632", "UnDo")) << ReadAll(RunPath("MENUREC.TXT"));
}

TEST_F(BaublysRun, DigIntoAnEmptyDrawing) {
    const std::vector<TVectorRecord> back = Import(kDigImportCommand, "JOB.DIG");
    std::vector<TVectorRecord> square;
    for (std::size_t k = 0; k < kBaublysRunSquare.size(); ++k)
        square.push_back(test::BaRec(k == 0 ? 11 : 10, kBaublysRunSquare[k].first, kBaublysRunSquare[k].second));
    EXPECT_EQ(test::SorRecordBytes(back), test::SorRecordBytes(square));
}

}  // namespace
}  // namespace quor
