// Scripted sessions of the file selection: the note of a selected document,
// saving under a name without extension with the note typed in the dialog,
// the overwrite question, the project and library buttons, and the names
// the selection refuses. Each session leaves PNGs of its screens in the
// run directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fonts/TextStore.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "platform/PascalFile.h"
#include "support/Recorders.h"
#include "ui/FileListDialog.h"
#include "ui/FileSelection.h"
#include "ui/UiFixture.h"

namespace quor {
namespace {

std::vector<Image>* gShots = nullptr;

class SelectFiles : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        L = FileDialogLayout();
        MakeDir("docs");
        for (auto& n : TextBlockHeader.FileNote) n = "";
    }
    static std::string Tap(i32 x, i32 y) { return Click("left", x, y) + "wait 50\n"; }
    static std::string Tap(const TButtonRec& r) { return ClickOn(r) + "wait 50\n"; }
    std::string FileRow(int row) { return Tap(L.files.left + 30, L.files.top + 2 + 16 * row + 8); }
    std::string MemoLine(int k) { return Tap(L.memoColumn * 8 + 24, (L.memoRow + k) * 16 + 8); }
    std::string Type(const std::string& text) { return "text " + text + "\nwait 20\nkey Enter\nwait 50\n"; }
    // Runs SelectFile on the script; F9 in the script takes a shot.
    std::string Select(const std::string& folder, const std::string& ext, TFileKind kind, TFileDialogMode mode,
                       const std::string& script, std::string name = std::string()) {
        Script("wait 300\n" + script);
        gShots = &shots_;
        const auto keptHook = HelpHook;
        const u8 keptChosen = CommandChosen;
        HelpHook = [] { gShots->push_back(ActiveBackend()->Screen()); };
        CommandChosen = 1;
        SelectFile(folder, ext, kind, mode, name);
        HelpHook = keptHook;
        CommandChosen = keptChosen;
        gShots = nullptr;
        return name;
    }
    // Pixels of the memo that are not white.
    int MemoInk(const Image& shot) {
        int n = 0;
        for (i32 y = L.memo.top + 2; y < L.memo.bottom - 1; ++y)
            for (i32 x = L.memo.left + 2; x < L.memo.right - 1; ++x) n += (shot.At(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
    static std::string Document(const std::vector<std::string>& note) {
        std::string d(379, '\0');
        for (std::size_t k = 0; k < note.size(); ++k) {
            d[175 + 51 * k] = char(note[k].size());
            std::memcpy(&d[176 + 51 * k], note[k].data(), note[k].size());
        }
        return d;
    }
    TFileDialogLayout L;
    std::vector<Image> shots_;
};

TEST_F(SelectFiles, OpenShowsTheNoteOfADocumentAndNoneOfOtherFiles) {
    WriteAll(RunPath("docs/a.sld"), Document({"Sign for the door", "brass", "", "2 pieces"}));
    WriteAll(RunPath("docs/b.dxf"), "0\nEOF\n");
    const std::string name = Select(WorkDir + "docs\\", "", 28, 0,
                                    FileRow(0) + "key F9\nwait 20\npng open-sld.png\n" + FileRow(1) +
                                        "key F9\nwait 20\npng open-dxf.png\n" + Tap(L.ok));
    EXPECT_EQ(name, WorkDir + "docs\\b.DXF");
    ASSERT_EQ(shots_.size(), 2u);
    EXPECT_GT(MemoInk(shots_[0]), 50);
    EXPECT_EQ(MemoInk(shots_[1]), 0);
    EXPECT_TRUE(Exists(RunPath("open-sld.png")));
}

TEST_F(SelectFiles, SaveAddsTheExtensionAndKeepsTheTypedNote) {
    const std::string name = Select(WorkDir + "docs\\", ".SLD", 0, 1,
                                    MemoLine(0) + Type("Door sign") + MemoLine(2) + Type("third") +
                                        "png save-note.png\n" + Tap(L.nameField) + Type("drawing"));
    EXPECT_EQ(name, WorkDir + "docs\\drawing.SLD");
    EXPECT_EQ(TextBlockHeader.FileNote[0].Str(), "Door sign");
    EXPECT_EQ(TextBlockHeader.FileNote[1].Str(), "");
    EXPECT_EQ(TextBlockHeader.FileNote[2].Str(), "third");
    EXPECT_FALSE(Exists(RunPath("docs/drawing.SLD")));  // the caller writes it
}

// The note form edits the four lines; OK puts them into the memo.
TEST_F(SelectFiles, NoteFormEditsTheNote) {
    TextBlockHeader.FileNote[0] = "old line";
    const i32 col0 = (100 - 56) / 2, row0 = (37 - 12) / 2;
    const std::string formLine2 = Tap((col0 + 3) * 8 + 20, (row0 + 4) * 16 + 8);
    const std::string formOk = Tap(col0 * 8 + 112 + 40, row0 * 16 + 136 + 12);
    const std::string name = Select(WorkDir + "docs\\", ".SLD", 0, 1,
                                    Tap(L.edit) + "png note-form.png\n" + formLine2 + Type("from the form") + formOk +
                                        Tap(L.nameField) + Type("noted"));
    EXPECT_EQ(name, WorkDir + "docs\\noted.SLD");
    EXPECT_EQ(TextBlockHeader.FileNote[0].Str(), "old line");
    EXPECT_EQ(TextBlockHeader.FileNote[1].Str(), "from the form");
    std::string note = "a\r\n" + std::string(60, 'x');
    EXPECT_FALSE([&] {
        Script("wait 300\nkey Esc\nwait 50\n");
        return RunNoteForm(note, "", "", "", "", "");
    }());
    EXPECT_EQ(note, "a\r\n" + std::string(60, 'x'));
}

TEST_F(SelectFiles, OverwriteAnsweredNoKeepsTheOldFile) {
    WriteAll(RunPath("docs/old.SLD"), "the old document");
    test::BoxRecorder boxes(kIdNo);
    const std::string cancelled = Select(WorkDir + "docs\\", ".SLD", 0, 1,
                                         Tap(L.nameField) + Type("old") + "png overwrite.png\n" +
                                             Tap(L.cancel));
    EXPECT_EQ(cancelled, "");
    EXPECT_EQ(ReadAll(RunPath("docs/old.SLD")), "the old document");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("old.sld"), std::string::npos);
    // Yes takes the name; the save itself is the caller's.
    boxes.SetAnswer(kIdYes);
    const std::string taken = Select(WorkDir + "docs\\", ".SLD", 0, 1, Tap(L.nameField) + Type("old"));
    EXPECT_EQ(taken, WorkDir + "docs\\old.SLD");
}

TEST_F(SelectFiles, ProjectReopensInTheProjectFolder) {
    MakeDir("PROJECT");
    WriteAll(RunPath("PROJECT/p.sld"), Document({"project"}));
    WriteAll(RunPath("docs/d.sld"), Document({"doc"}));
    const std::string name =
        Select(WorkDir + "docs\\", "", 4, 0, Tap(L.project) + "png project.png\n" + FileRow(0) + Tap(L.ok));
    EXPECT_EQ(name, WorkDir + "PROJECT\\p.SLD");
}

TEST_F(SelectFiles, LibraryOnAFolderAndBackToTheDialog) {
    MakeDir("docs\\lib");
    WriteAll(RunPath("docs/lib/x.sld"), Document({"in the library"}));
    const TButtonRec cell = FileListCells(1, TopStripHeight + 1)[0];
    const i32 listTop = TopStripHeight + 1 + 464;
    const std::string libCancel = Tap(772 - 124 + 40, listTop + 14), libOk = Tap(772 - 224 + 40, listTop + 14);
    // The name field names the folder; the click that ends the field is
    // taken by the field, the next one by the button.
    const std::string name = Select(WorkDir + "docs\\", "", 4, 0,
                                    Tap(L.nameField) + "text lib\nwait 20\n" + Tap(L.library) + Tap(L.library) +
                                        "png library.png\n" + libCancel + "png back.png\n" + Tap(L.library) +
                                        Tap(cell) + libOk);
    EXPECT_EQ(name, WorkDir + "docs\\lib\\x.SLD");
}

TEST_F(SelectFiles, RefusedExtensionsAndOverlongPathsGiveNoName) {
    WriteAll(RunPath("docs/c.sld"), Document({}));
    test::BoxRecorder boxes;
    EXPECT_EQ(Select(WorkDir + "docs\\", ".DXF", 0, 0, Tap(L.nameField) + Type("c.sld")), "");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "This file type is not allowed\r\nAllowed endings: .DXF");
    // A path of more than 255 characters is refused whole, not cut.
    const std::string deep = "docs\\" + std::string(120, 'a') + "\\" + std::string(120, 'b');
    ForceDirs(deep);
    WriteAll(RunPath("docs/" + std::string(120, 'a') + "/" + std::string(120, 'b') + "/deep.sld"), Document({}));
    EXPECT_EQ(Select(WorkDir + deep + "\\", "", 4, 0, FileRow(0) + Tap(L.ok)), "");
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_EQ(boxes.Texts()[1], MessageText(kMsgPathTooLong, -39));
}

// A hidden folder (its name starts with a dot) is not listed: the row
// after ".." is the first visible folder.
TEST_F(SelectFiles, HiddenFoldersAreNotListed) {
    MakeDir("docs\\.hidden");
    MakeDir("docs\\sub");
    WriteAll(RunPath("docs/.hidden/h.sld"), Document({}));
    WriteAll(RunPath("docs/sub/s.sld"), Document({}));
    const std::string folderRow1 = Tap(L.folders.left + 30, L.folders.top + 2 + 16 * 1 + 8);
    EXPECT_EQ(Select(WorkDir + "docs\\", "", 4, 0, folderRow1 + FileRow(0) + Tap(L.ok)), WorkDir + "docs\\sub\\s.SLD");
}

// A typed path of 256 characters or more (the field keeps 255): the dialog
// says the path is too long and stays open; Esc then gives no name.
TEST_F(SelectFiles, TypedPathsTooLongAreSaidToBe) {
    test::BoxRecorder boxes;
    for (const std::size_t n : {256u, 300u}) {
        const std::string typed = WorkDir + "docs\\" + std::string(n - WorkDir.size() - 9, 'q') + ".sld";
        ASSERT_EQ(typed.size(), n);
        EXPECT_EQ(Select(WorkDir + "docs\\", ".SLD", 0, 0, Tap(L.nameField) + Type(typed) + "key Esc\nwait 50\n"), "");
    }
    ASSERT_EQ(boxes.Texts().size(), 2u);
    for (const std::string& said : boxes.Texts()) EXPECT_EQ(said, MessageText(kMsgPathTooLong, -39));
}

// The name typed is the name opened, whatever its width against the field's
// 56 cells: every length from 1 to 200 characters, short ones relative to
// the folder (a name without extension gets .SLD), longer ones whole paths.
TEST_F(SelectFiles, TypedNamesOfEveryLengthOpen) {
    const std::string folder = WorkDir + "docs\\";
    for (std::size_t n = 1; n <= 200; ++n) {
        SCOPED_TRACE(n);
        std::string typed, want;
        if (n >= folder.size() + 6) {
            typed = folder + std::string(n - folder.size() - 4, 'p') + ".sld";
            want = folder + std::string(n - folder.size() - 4, 'p') + ".SLD";
        } else if (n >= 5) {
            typed = std::string(n - 4, 'r') + ".sld";
            want = folder + std::string(n - 4, 'r') + ".SLD";
        } else {
            typed = std::string(n, 'e');
            want = folder + typed + ".SLD";
        }
        if (want.size() > 255) continue;
        // The file as the dialog looks for it (the extension as typed).
        const std::string onDisk = want.substr(0, want.size() - 4) + (n >= 5 ? ".sld" : ".SLD");
        std::string os;
        ASSERT_EQ(sys::ToOsPath(onDisk, true, os), 0);
        WriteAll(os, Document({}));
        EXPECT_EQ(Select(folder, ".SLD", 0, 0, Tap(L.nameField) + Type(typed)), want);
    }
}

TEST_F(SelectFiles, RequestsOfferNotesAndPreviewsByKindAndMode) {
    EXPECT_NE(BuildFileDialogRequest("", ".SLD", 0, 1).noteLines, nullptr);
    EXPECT_NE(BuildFileDialogRequest("", "", 17, 1).noteLines, nullptr);
    EXPECT_EQ(BuildFileDialogRequest("", ".SLD", 0, 0).noteLines, nullptr);
    EXPECT_EQ(BuildFileDialogRequest("", ".WZB", 0, 1).noteLines, nullptr);
    EXPECT_EQ(BuildFileDialogRequest("", "", 4, 1).noteLines, nullptr);
    const TFileDialogRequest open = BuildFileDialogRequest("\\w\\", "", 18, 2);
    EXPECT_EQ(open.mode, 0);
    EXPECT_EQ(open.previewAllowed, 1);
    EXPECT_EQ(open.title, FileDialogTitle(2));
    EXPECT_EQ(open.projectFolder, WorkDir + "PROJECT\\");
    EXPECT_EQ(BuildFileDialogRequest("", "", 18, 1).previewAllowed, 0);
    EXPECT_EQ(open.texts[12], "OK");
}

}  // namespace
}  // namespace quor
