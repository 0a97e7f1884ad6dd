// The file selection in a running program: New drawing from the File menu
// with a text in the store asks to save; the save-as (here a stand-in for
// the document save that asks through the file selection) opens the
// dialog, where the user types a note, pages the library and cancels it,
// and saves under a typed name; the work is cleared only then. Delete all
// texts from the View menu asks and empties the store. PNGs of the dialog
// and the library are left in the run directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/TextStore.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "platform/HeadlessBackend.h"
#include "shell/ProgramStart.h"
#include "shell/SaveQuestion.h"
#include "support/ProgramRun.h"
#include "ui/ButtonBox.h"
#include "ui/FileListDialog.h"
#include "ui/FileSelection.h"

namespace quor {
namespace {

struct Seen {
    std::vector<std::string> names;
    std::vector<u16> cleared;
    std::string note;
    std::string rest;  // the script after the dialog
} S;

std::string At(i32 x, i32 y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
    return "down left " + at + "polls 3\nup left " + at + "wait 80\n";
}
std::string At(const TButtonRec& r) { return At((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Save as, as the document save asks: the file selection for a .SLD in
// the documents folder; the script of the dialog follows its real layout.
bool SaveAsThroughTheDialog() {
    const TFileDialogLayout L = FileDialogLayout();
    const i32 listTop = TopStripHeight + 1;
    std::string script = "wait 300\npng dialog.png\n";
    script += At(L.memoColumn * 8 + 24, L.memoRow * 16 + 8) + "text Door sign\nwait 20\nkey Enter\nwait 80\n";
    script += At(L.library) + "wait 300\nwheel -120\nwait 100\npng library.png\n";
    script += At(772 - 124 + 40, listTop + 478) + "wait 300\n";
    script += At(L.nameField) + "text sign\nwait 20\nkey Enter\nwait 300\n";
    test::RunningBackend->AddScript(script + S.rest + "quit\n");
    std::string name;
    SelectFile(WorkDir + "docs\\", ".SLD", 0, 1, name);
    S.names.push_back(name);
    S.note = TextBlockHeader.FileNote[0].Str();
    return !name.empty();
}

class FileSelectionRun : public test::ProgramRun {};

TEST_F(FileSelectionRun, NewDrawingSavesThroughTheDialogThenClears) {
    WriteParams(1, 0);
    MakeDir("docs");
    for (char c = 'a'; c <= 'm'; ++c) WriteAll(RunPath(std::string("docs/") + c + ".SLD"), std::string(400, '\0'));
    S = Seen{};
    // Where the save box puts its save button on the program's screen.
    const BoxSpec spec = [] {
        HeadlessBackend measure;
        SetActiveBackend(&measure);
        const std::string kinds = SaveKindsText(2);
        BoxSpec s = ButtonMessageBoxSpec("QUOR", kinds + "\r\n" + MessageText(kMsgSaveFirst, -39),
                                         MessageText(100, -16), "SpeichUnter", MessageText(101, -16), "LOESCHEN",
                                         MessageText(609, -16), "Abbruch");
        SetActiveBackend(nullptr);
        return s;
    }();
    i32 l = 0, t = 0, r = 0, b = 0;
    {
        HeadlessBackend measure;
        SetActiveBackend(&measure);
        BoxButtonRect(spec, 0, l, t, r, b);
        SetActiveBackend(nullptr);
    }
    // A new drawing ends in the layout-limits dialog: left with Esc.
    S.rest = "key Esc\nwait 300\nkey Alt+W\nwait 80\nkey X\nanswer yes\nwait 300\n";
    // The start-up check repairs the header of the store written above.
    const int code = Run("answer ok\nwait 2500\nkey Alt+F\nwait 80\nkey N\nwait 300\n" + At((l + r) / 2, (t + b) / 2),
                         [] {
                             TTextLine line;
                             InitTextLine(line);
                             line.text = "Door";
                             WriteTextLine(1, line);
                             ShellServices.saveDrawingAs = SaveAsThroughTheDialog;
                             ShellServices.clearWorkData = [](u16 parts) { S.cleared.push_back(parts); };
                         },
                         false);
    EXPECT_EQ(code, kExitQuitMessage);
    EXPECT_EQ(S.names, (std::vector<std::string>{WorkDir + "docs\\sign.SLD"}));
    EXPECT_EQ(S.note, "Door sign");
    EXPECT_EQ(S.cleared, (std::vector<u16>{0xF7FF}));
    EXPECT_EQ(CountTextLines(-1), 0);  // deleted from the View menu; quitting then asks nothing
    EXPECT_TRUE(LogHas("#0038 : "));
    EXPECT_TRUE(LogHas("#7938 : "));
    EXPECT_FALSE(LogHas("#7938 : ", "not available"));
    for (const char* png : {"dialog.png", "library.png"}) EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor
