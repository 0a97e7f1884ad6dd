// The document commands in scripted runs of the whole program, the file
// dialog answered by the script: a document opened from the File menu, saved
// under another name, annotated in the file note, saved again with Ctrl+S
// and the first one reopened from the recent menu; a part named on the
// command line is opened at start-up and becomes the document.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "drawing/ClearWorkData.h"
#include "drawing/DocumentCommands.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingFixture.h"
#include "fonts/TextStore.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

using test::Pack;
using test::ReadRecords;
using test::Records;
using test::WriteRecords;

struct Session {
    std::string docs, fixture, copy;
    std::string fixtureBytes;
    Records drawing;
} S;

std::string DocClick(i32 x, i32 y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
    return "down left " + at + "polls 3\nup left " + at + "wait 80\n";
}
std::string DocClick(const TButtonRec& r) { return DocClick((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The file dialog's name field cleared and a name typed into it.
std::string TypeDocName(const std::string& name) {
    std::string s = DocClick(FileDialogLayout().nameField) + "key End\n";
    for (int i = 0; i < 12; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 300\n";
}

// A string[255] of the parameter file the program left.
std::string ParString(const std::string& par, int record, int index = 0) {
    const std::size_t at = std::size_t(ParamRecordOffset(TParamRecord(record)) + index * 256);
    return par.substr(at + 1, u8(par[at]));
}

// Once the program is up: a document in the docs folder, the drawing empty,
// and the session.
void ArrangeDocuments() {
    S.docs = WorkDir + "docs\\";
    MakeDir(WorkDir + "docs");
    S.fixture = S.docs + "fix.SLD";
    S.copy = S.docs + "copy.SLD";
    S.drawing = {MakeRecord(11, 20, 20), MakeRecord(10, 120, 20), MakeRecord(10, 120, 80), MakeRecord(10, 20, 20)};
    WriteRecords("Layer0.TMP", S.drawing);
    CountAllLayerRecords();
    ASSERT_TRUE(WriteDrawingDocument("", S.fixture, kDocumentAll));
    ClearWorkFiles(kClearEverything);
    CountAllLayerRecords();
    ShortString<255> folder(S.docs);
    WriteParamRecord(kFolderRecord, &folder, 256);
    ShellServices.redrawScreen(2);

    // The recent menu as it will open: the copy first, then the fixture.
    MouseX = 300;
    MouseY = 300;
    TRecentList recent{};
    recent[0] = S.copy;
    recent[1] = S.fixture;
    TMenuList menu = RecentMenu(recent);
    const TMenuListLayout L = LayoutMenuList(menu, 21, 2, 0);
    std::string script = "wait 300\nmove 300 300\nwait 50\n";
    // File, Open drawing
    script += "key Alt+F\nwait 80\nkey O\nwait 300\n" + TypeDocName("fix.SLD") + "png open.png\n";
    // File, Save as
    script += "key Alt+F\nwait 80\nkey A\nwait 300\n" + TypeDocName("copy.SLD");
    // File, File note: line 1 typed, OK (F1)
    script += "key Alt+F\nwait 80\nkey F\nwait 300\nkey End\ntext Door sign\nwait 20\nkey F1\nwait 200\n";
    // Ctrl+S writes the copy again
    script += "key Ctrl+S\nwait 400\n";
    // File, Open drawing 2: the recent menu; the fixture chosen, the save
    // question answered no
    script += "move 300 300\nwait 50\nkey Alt+F\nwait 80\nkey D\nwait 300\npng recent.png\n" + DocClick(L.entries[1]) +
              "answer no\nwait 400\npng reopened.png\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script + "quit\n"));
}

class DocumentCommandsRun : public test::ProgramRun {};

TEST_F(DocumentCommandsRun, OpenSaveAsNoteCtrlSAndReopenFromTheRecentMenu) {
    WriteParams(1, 0);
    S = Session{};
    const int code = Run(
        "",
        [] {
            ShellServices.startWindow = ArrangeDocuments;
            ShellServices.saveQuestion = [](i16, i16) {};  // the drawing stays for the checks
        },
        false);
    EXPECT_EQ(code, kExitQuitMessage);
    for (const char* c : {"#3011 : ", "#3114 : ", "#1311 : ", "#3012 : "}) {
        EXPECT_TRUE(LogHas(c)) << c;
        EXPECT_FALSE(LogHas(c, "not available")) << c;
    }
    const std::string fixture = ReadAll(RunPath("docs/fix.SLD"));
    const std::string copy = ReadAll(RunPath("docs/copy.SLD"));
    ASSERT_GT(copy.size(), std::size_t(kTextHeaderSize));
    // The note went into the copy by Ctrl+S; the fixture is as it was.
    EXPECT_EQ(copy.substr(175, 10), std::string("\x09" "Door sign"));
    EXPECT_NE(fixture.substr(175, 10), copy.substr(175, 10));
    const std::string par = ReadAll(RunPath("QUOR.PAR"));
    EXPECT_EQ(ParString(par, kDocumentNameRecord), S.fixture);
    EXPECT_EQ(ParString(par, kRecentRecord, 0), S.fixture);
    EXPECT_EQ(ParString(par, kRecentRecord, 1), S.copy);
    EXPECT_EQ(ParString(par, kRecentRecord, 2), "");
    EXPECT_EQ(Pack(ReadRecords(RunPath("Layer0.TMP"))), Pack(S.drawing)) << ReadAll(RunPath("MENUREC.TXT"));
    for (const char* png : {"open.png", "recent.png", "reopened.png"}) EXPECT_TRUE(Exists(RunPath(png))) << png;
}

TEST_F(DocumentCommandsRun, PartNamedOnTheCommandLineOpensAtStartUp) {
    WriteParams(1, 0);
    const Records part = {MakeRecord(11, 5, 5), MakeRecord(10, 50, 5), MakeRecord(10, 50, 40)};
    WriteRecords(RunPath("START.TM1"), part);
    S = Session{};
    const int code = Run("wait 2500\n", [] {
        CommandLineDocument = sys::GetCurrentDir() + "\\START.TM1";
        ShellServices.saveQuestion = [](i16, i16) {};
    });
    EXPECT_EQ(code, kExitQuitMessage);
    EXPECT_EQ(ParString(ReadAll(RunPath("QUOR.PAR")), kDocumentNameRecord), sys::GetCurrentDir() + "\\START.TM1");
    EXPECT_EQ(Pack(ReadRecords(RunPath("Layer0.TMP"))), Pack(part));
}

// A document cut short, opened from the File menu: a box says what was
// lost, the drawing opens untitled (the next Ctrl+S cannot write the part
// over the file) and the file stays as it was.
void ArrangeCutDocument() {
    S.docs = WorkDir + "docs\\";
    MakeDir(WorkDir + "docs");
    S.fixture = S.docs + "fix.SLD";
    WriteRecords("Layer0.TMP", {MakeRecord(11, 20, 20), MakeRecord(10, 120, 20), MakeRecord(10, 120, 80)});
    CountAllLayerRecords();
    ASSERT_TRUE(WriteDrawingDocument("", S.fixture, kDocumentAll));
    ClearWorkFiles(kClearEverything);
    CountAllLayerRecords();
    ShortString<255> folder(S.docs);
    WriteParamRecord(kFolderRecord, &folder, 256);
    std::string path;
    ASSERT_EQ(sys::ToOsPath(S.fixture, false, path), 0);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1000);
    std::ifstream cut(path, std::ios::binary);
    S.fixtureBytes.assign(std::istreambuf_iterator<char>(cut), std::istreambuf_iterator<char>());
    ShellServices.redrawScreen(2);
    const std::string script = "wait 300\nmove 300 300\nwait 50\nkey Alt+F\nwait 80\nkey O\nwait 300\n" +
                               TypeDocName("fix.SLD") + "answer ok\nwait 300\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script + "quit\n"));
}

TEST_F(DocumentCommandsRun, ACutDocumentTellsWhatWasLostAndOpensUntitled) {
    WriteParams(1, 0);
    S = Session{};
    const int code = Run(
        "",
        [] {
            ShellServices.startWindow = ArrangeCutDocument;
            ShellServices.saveQuestion = [](i16, i16) {};
        },
        false);
    EXPECT_EQ(code, kExitQuitMessage);
    EXPECT_TRUE(LogHas("", "Damaged file read in part")) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(ParString(ReadAll(RunPath("QUOR.PAR")), kDocumentNameRecord), "");
    EXPECT_EQ(ReadAll(RunPath("docs/fix.SLD")), S.fixtureBytes);
}

}  // namespace
}  // namespace quor
