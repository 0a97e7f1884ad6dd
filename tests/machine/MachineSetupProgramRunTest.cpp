// Setting up the machine from the machine window in a scripted run of the
// whole program: "Roland 3D" chosen from the type menu (3208), the X travel
// typed in the axes dialog of the set-up panel (3209) with a length factor
// of 25.4, the set-up saved as a .PAM, reset to the defaults, loaded back,
// and a damaged .PAM refused with its box.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "../toolpath/PathRecordFiles.h"
#include "exchange/ExportImportCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "machine/MachineSetupDialog.h"
#include "machine/MachineSetupRecord.h"
#include "machine/MachineWindow.h"
#include "shell/MenuBar.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/LayerChooserDialog.h"
#include "ui/ButtonPanel.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

std::string gMspShots;
std::string gMspEntryZero;

// The point a menu-list entry of the machine window is tapped at.
void MspEntryPoint(TCommandCode code, i32& x, i32& y) {
    const auto lines = ReadMenuRecord(kMachineMenuSet);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (TCommandCode(lines[k].Number()) == code) {
            x = (MenuListRect.left + MenuListRect.right) / 2;
            y = MenuListRect.top + 17 * i32(k + 1) + 8;
            return;
        }
    ADD_FAILURE() << "no entry " << code;
}

std::string MspListEntry(TMenuList m, int entry) {
    const TMenuListLayout l = LayoutMenuList(m, 21, 2, 0);
    return test::TapCentre(l.entries[std::size_t(entry - 1)]) + "wait 300\n";
}

std::string MspFileName(const std::string& name) {
    std::string s = test::TapCentre(FileDialogLayout().nameField) + "key End\n";
    for (int k = 0; k < 60; ++k) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 500\n";
}

std::string MspPanelButton(int k) {
    return test::TapCentre(ButtonPanelButtonRect(MachineSetupPanelCaptions(), k)) + "wait 300\n";
}

void StartMachineSetupRun() {
    // The set-up panel as wired, with a note of what the window's first
    // entry shows when it opens.
    RegisterMachineAction(TMachineAction::SetupMenu, [](TMachineWindow& w, i16) {
        gMspEntryZero = MenuListEntries[0].caption.Str();
        MachineSetupMenu(w);
    });
    test::WriteRecordFile("Layer0.TMP", test::TestMillingBlock({{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}}));
    CountAllLayerRecords();
    std::array<u8, 51> layers{};
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" +
                         test::Tap(ax, ay) + "wait 800\n" + test::ExportMenuEntry(kMachineWindowCommand, ax, ay) +
                         "wait 800\n";
    // The type menu opens at the mouse: entry 6, Roland 3D.
    i32 mx = 0, my = 0;
    MspEntryPoint(3208, mx, my);
    script += test::Tap(mx, my) + "wait 300\npng " + gMspShots + "type-menu.png\n";
    script += MspListEntry(MachineTypeMenu(mx, my), 6);
    // The set-up panel: the axes dialog, X travel 20 (inches) and OK.
    script += test::MenuListEntry(kMachineMenuSet, 3209) + "wait 300\n" + MspPanelButton(1);
    script += "png " + gMspShots + "axes.png\n" + test::TypedField("20") + "key F1\nwait 300\n";
    const TMenuList files = MachineParamFilesMenu(kMachineRoland3D);
    // Saved, reset (yes), loaded back, and the damaged file refused.
    script += MspPanelButton(5) + "png " + gMspShots + "files-menu.png\n" + MspListEntry(files, 2) +
              MspFileName("SET1.PAM");
    script += MspPanelButton(5) + MspListEntry(files, 3) + "answer yes\nwait 300\n";
    script += MspPanelButton(5) + MspListEntry(MachineParamFilesMenu(kMachineZrk), 1) + MspFileName("SET1.PAM");
    script += MspPanelButton(5) + MspListEntry(files, 1) + MspFileName("BAD.PAM") + "answer ok\nwait 300\n";
    script += "png " + gMspShots + "after-refusal.png\n";
    script += test::ScriptClick(20, 20, "right") + "wait 300\n";
    script += test::MenuListEntry(kMachineMenuSet, 9900) + "wait 500\nkey Esc\nwait 300\nkey Esc\nwait 500\n";
    script += "quit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class MachineSetupRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        const std::size_t at = std::size_t(ParamRecordOffset(22));
        par[at + offsetof(TMachineSetup, MachineType)] = char(kMachineZrk);
        const f32 inch = 25.4f;
        std::memcpy(par.data() + at + offsetof(TMachineSetup, SetupValue5), &inch, 4);
        WriteAll(RunPath("QUOR.PAR"), par);
        // A set-up image one byte short.
        WriteAll(RunPath("BAD.PAM"), par.substr(at, sizeof(TMachineSetup) - 1));
    }
};

TEST_F(MachineSetupRun, TypeAxesAndParameterFilesFromTheMenus) {
    gMspShots = RunDir();
    gMspEntryZero.clear();
    ShellServices.startWindow = StartMachineSetupRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    for (const char* shot : {"type-menu.png", "axes.png", "files-menu.png", "after-refusal.png"})
        EXPECT_TRUE(Exists(RunPath(shot))) << shot << "\n" << log;
    EXPECT_EQ(gMspEntryZero, "Machine:Roland 3D");

    const std::string saved = ReadAll(RunPath("SET1.PAM"));
    ASSERT_EQ(saved.size(), sizeof(TMachineSetup)) << log;
    TMachineSetup s;
    std::memcpy(&s, saved.data(), sizeof s);
    EXPECT_EQ(s.MachineType, kMachineRoland3D);
    EXPECT_NEAR(f32(s.Travel[0]), 508.0f, 1e-3f);  // 20 shown x 25.4
    EXPECT_FLOAT_EQ(f32(s.Travel[2]), 42.5f);
    EXPECT_EQ(s.Option344, 'J');
    // Record 22 at the end: the loaded file byte for byte (the damaged one
    // changed nothing).
    const std::string par = ReadAll(RunPath("QUOR.PAR"));
    const std::size_t at = std::size_t(ParamRecordOffset(22));
    ASSERT_GE(par.size(), at + sizeof(TMachineSetup));
    EXPECT_EQ(par.substr(at, sizeof(TMachineSetup)), saved) << log;
}

}  // namespace
}  // namespace quor
