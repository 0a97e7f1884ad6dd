// The turning dialog of the 3D views in a scripted run of the whole program,
// opened from a command the main loop runs (as the 3D path and projection
// views open it), once by the menu's key and once by a click on the menu
// entry: the preview variant turned by its pad and confirmed, then
// the live variant driven by a caller that redraws after every step and
// closes it with OK. Each variant leaves a PNG; the angles and the stored
// settings are checked after the run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drawing/TurnViewDialog.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

using test::kProbe;

struct TurnRunResult {
    u8 result = 0;
    f32 turn = 0, tilt = 0;
    int liveSteps = 0;  // live: the returns with changed angles
    f32 storedTurn = 0, storedTilt = 0;  // the settings after the dialog
    u8 heldOnEntry = 0;  // the button state the dialog found when opened
};

std::vector<TurnRunResult> gTurnRuns;
std::string gTurnRunDir;

void SetTurnSettings(f32 turn, f32 tilt, i16 variant) {
    u8* r = ParamBlock + ParamRecordOffset(kViewSettingsRecord);
    std::memcpy(r + kTurnTiltOffset, &tilt, 4);
    std::memcpy(r + kTurnTurnOffset, &turn, 4);
    std::memcpy(r + kTurnVariantOffset, &variant, 2);
}

f32 StoredTurnField(i32 offset) {
    f32 v;
    std::memcpy(&v, ParamBlock + ParamRecordOffset(kViewSettingsRecord) + offset, 4);
    return v;
}

// The command: the first call opens the preview variant, the second the live
// one, whose caller loops as long as the dialog stays open.
void TurnViewCommand() {
    TurnRunResult r;
    r.heldOnEntry = ButtonCode;
    const bool live = !gTurnRuns.empty();
    SetTurnSettings(live ? -30.0f : 20.0f, live ? 10.0f : 80.0f, live ? 0 : 1);
    i16 kind = 0;
    u8 option = 0;
    for (int guard = 0; guard < 100; ++guard) {
        TurnViewDialog(r.turn, r.tilt, kind, r.result, option);
        if (r.result != kTurnViewChanged && r.result != kTurnViewGoneLive) break;
        if (r.result == kTurnViewChanged) ++r.liveSteps;
    }
    CloseTurnViewDialog();
    r.storedTurn = StoredTurnField(kTurnTurnOffset);
    r.storedTilt = StoredTurnField(kTurnTiltOffset);
    gTurnRuns.push_back(r);
}

std::string TurnButtonAt(int n, bool live) {
    const TButtonRec b = TurnViewButtonRect(n, live, false);
    return test::ScriptAt((b.left + b.right) / 2, (b.top + b.bottom) / 2);
}

std::string TurnClick(int n, bool live) { return "click left " + TurnButtonAt(n, live) + "\nwait 100\n"; }

void ArrangeTurnRun() {
    const std::string png = "png " + gTurnRunDir;
    // Pad buttons: 4 tilts up, 6 turns left, 8 turns right; 12 is OK.
    const std::string script =
        // Preview: tilt 80 -> 85 -> 89.99 (clamped), turn 20 -> 15, OK.
        kProbe + TurnClick(4, false) + TurnClick(4, false) + TurnClick(6, false) + png + "turn-preview.png\n" +
        TurnClick(12, false) +
        // Live, opened by a click on the File menu's entry: turn -30 -> -25
        // -> -20, tilt 10 -> 15, OK.
        "key Alt+F\nwait 300\n" + test::MenuListEntry(2, 3011) + TurnClick(8, true) + TurnClick(8, true) + TurnClick(4, true) + png + "turn-live.png\n" +
        TurnClick(12, true);
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + script + "wait 200\nquit\n"));
}

class TurnViewSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 1);
        gTurnRuns.clear();
        gTurnRunDir = RunDir();
        RegisterCommandHandler(3011, 3011, TurnViewCommand);
        ShellServices.startWindow = ArrangeTurnRun;
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

TEST_F(TurnViewSession, BothVariantsTurnFromACommand) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gTurnRuns.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    const TurnRunResult& preview = gTurnRuns[0];
    EXPECT_EQ(preview.result, kTurnViewConfirmed);
    EXPECT_FLOAT_EQ(preview.tilt, kTurnMaxAngle);
    EXPECT_FLOAT_EQ(preview.turn, 15.0f);
    const TurnRunResult& live = gTurnRuns[1];
    EXPECT_EQ(live.result, kTurnViewLiveOk);
    EXPECT_FLOAT_EQ(live.turn, -20.0f);
    EXPECT_FLOAT_EQ(live.tilt, 15.0f);
    EXPECT_EQ(live.liveSteps, 4) << "the opening return and one per pad click";
    // OK stored the angles in the settings; nothing stays allocated.
    EXPECT_FLOAT_EQ(preview.storedTurn, 15.0f);
    EXPECT_FLOAT_EQ(preview.storedTilt, kTurnMaxAngle);
    EXPECT_FLOAT_EQ(live.storedTurn, -20.0f);
    EXPECT_FLOAT_EQ(live.storedTilt, 15.0f);
    EXPECT_EQ(ViewRotationState, nullptr);
    for (const char* png : {"turn-preview.png", "turn-live.png"}) EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor
