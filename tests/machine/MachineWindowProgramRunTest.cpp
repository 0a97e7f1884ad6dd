// The machine window from the menus in a scripted run of the whole program:
// a rectangle's paths exported with the export menu's "Vestrand" entry open
// the window on menu set 27 with the ZRK type in its first entry; the
// tool-length menu, the length table, station 5 set to 12.5 and a right
// click; Back returns to the drawing, and record 22 holds the length.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "exchange/ExportImportCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "machine/MachineSetupRecord.h"
#include "machine/MachineWindow.h"
#include "machine/ToolStationsDialog.h"
#include "shell/MenuBar.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MachineRunSetup.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/LayerChooserDialog.h"
#include "ui/ButtonPanel.h"

namespace quor {
namespace {

std::string gMachineShots;
// What the window showed, taken while it was open.
std::string gEntryZero;
i16 gMenuSetInWindow = -1;

void StartMachineWindowRun() {
    // The type choice is another module's: here it only notes what the
    // window shows.
    RegisterMachineAction(TMachineAction::TypeChoice, [](TMachineWindow&, i16) {
        gEntryZero = MenuListEntries[0].caption.Str();
        gMenuSetInWindow = CurrentMenuSet;
    });
    test::WriteRecordFile("Layer0.TMP", test::TestMillingBlock({{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}}));
    CountAllLayerRecords();
    std::string script = test::MachineWindowScript();
    script += "png " + gMachineShots + "machine-window.png\n";
    script += test::MenuListEntry(kMachineMenuSet, 3208) + "wait 200\n";
    // The tool-length menu and its second button, the length table.
    script += test::MenuListEntry(kMachineMenuSet, 3210) + "wait 300\n";
    script += "png " + gMachineShots + "tool-length-menu.png\n";
    const std::array<std::string, kButtonPanelButtons> captions = {
        MessageText(kMsgToolMenuProbing, -kMessageTextLength), MessageText(kMsgToolMenuLengths, -kMessageTextLength),
        MessageText(kMsgToolMenuChanger, -kMessageTextLength), "", "", ""};
    script += test::TapCentre(ButtonPanelButtonRect(captions, 1)) + "wait 300\n";
    // Station 5 is the fifth row while the table starts at station 1.
    const TToolStationsFrame f = ToolLengthTableFrame();
    script += test::MoveTap(f.valueColumn * 8 + 24, (f.firstRow + 4) * 16 + 8) + "wait 100\n";
    script += "text 12.5\nwait 50\nkey Enter\nwait 100\n";
    script += "png " + gMachineShots + "length-table.png\n";
    script += test::ScriptClick(f.left + 40, f.bottom - 4, "right") + "wait 200\n";
    // The panel closed with the right button, then Back.
    script += test::ScriptClick(f.left - 40, f.top + 10, "right") + "wait 200\n";
    // Back leads to the export menu the window was chosen from (its page of
    // all formats): Esc twice closes it.
    script += test::MenuListEntry(kMachineMenuSet, 9900) + "wait 500\nkey Esc\nwait 300\nkey Esc\nwait 500\n";
    script += "png " + gMachineShots + "after-back.png\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class MachineWindowRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        test::EditSetupInParFile(RunPath("QUOR.PAR"), [](TMachineSetup& s) {
            s.MachineType = kMachineZrk;
            s.ToolPlaces = 8;
        });
    }
};

TEST_F(MachineWindowRun, ToolLengthFromTheExportMenu) {
    gMachineShots = RunDir();
    gEntryZero.clear();
    gMenuSetInWindow = -1;
    ShellServices.startWindow = StartMachineWindowRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    for (const char* shot : {"machine-window.png", "tool-length-menu.png", "length-table.png", "after-back.png"})
        EXPECT_TRUE(Exists(RunPath(shot))) << shot << "\n" << log;

    EXPECT_EQ(gMenuSetInWindow, kMachineMenuSet);
    EXPECT_EQ(gEntryZero, "Machine:TARM ZRK");
    // Record 22 of the saved parameter file: station 5's length.
    TMachineSetup s;
    ASSERT_TRUE(test::ReadSetupInParFile(RunPath("QUOR.PAR"), s));
    EXPECT_FLOAT_EQ(f32(s.Stations[4].Length), 12.5f) << log;
    EXPECT_EQ(s.MachineType, kMachineZrk);
}

}  // namespace
}  // namespace quor
