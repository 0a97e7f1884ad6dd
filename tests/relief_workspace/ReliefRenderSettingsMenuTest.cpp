// The render settings menu (1781) driven by scripted clicks: a cancelled
// view rotation renders the plan view although record 5 keeps its angles,
// the light dialog's angle stops at 90 and a cancel stores nothing, the
// contrast entry is greyed in the plan view, and every way out leaves the
// working relief, its display mode and the overlays as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefRenderSettingsMenu.h"
#include "relief/ReliefRendering.h"
#include "relief/ReliefTestFiles.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor::test {
namespace {

class RenderSettingsMenu : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Backend().SetWatchdog(3600000);
        NewParamBlock();
        ResetParamsToDefaults();
        CurrentReliefFile = "RELAR0.TMR";
        std::vector<i16> h(30 * 40);
        for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16((k % 40) * 20 + (k / 40) * 3);
        relief_ = ReliefFileBytes(ReliefSpec{.rows = 30, .columns = 40, .zmax = 867, .dx = 0.5f, .dy = 0.5f}, h);
        WriteAll(RunPath("RELAR0.TMR"), relief_);
        ShortString<255> folder(WorkDir);
        WriteParamRecord(10, &folder, 256);
        SetReliefDisplayMode(kReliefModeLit);
        ReliefObjectLayerVisible = 1;
        ReliefShowParkedContours = 1;
    }
    void SetAngles(f32 tilt, f32 turn) {
        std::vector<u8> r(static_cast<std::size_t>(kRenderRecordBytes));
        ReadParamRecord(kRenderRecord, r.data(), kRenderRecordBytes);
        std::memcpy(r.data() + kRenderTiltByte, &tilt, 4);
        std::memcpy(r.data() + kRenderTurnByte, &turn, 4);
        WriteParamRecord(kRenderRecord, r.data(), kRenderRecordBytes);
    }
    f32 RecordF32(i32 at) {
        std::vector<u8> r(static_cast<std::size_t>(kRenderRecordBytes));
        ReadParamRecord(kRenderRecord, r.data(), kRenderRecordBytes);
        f32 v = 0;
        std::memcpy(&v, r.data() + at, 4);
        return v;
    }
    static std::string At(i32 x, i32 y) { return std::to_string(x) + " " + std::to_string(y); }
    static std::string Click(i32 x, i32 y) {
        return "wait 50\nmove " + At(x, y) + "\nwait 30\nclick left " + At(x, y) + "\nwait 100\n";
    }
    // Entry k of the menu opened with the mouse at y = 400.
    static std::string Entry(int k) {
        TMenuList list;
        BuildReliefViewSettingsMenu(list, 400, 1, 1, 2, false);
        const TButtonRec e = LayoutMenuList(list, 32, 176, 2).entries[std::size_t(k - 1)];
        return Click(e.left + 12, (e.top + e.bottom) / 2);
    }
    static std::string Pad(int k) {
        return Click(ScreenWidth - 296 + 172 + 40 * (k % 3) + 20, ViewTop + 32 + 80 + 40 * (k / 3) + 20);
    }
    static std::string LightOk() { return Click(ScreenWidth - 296 + 202, ViewTop + 32 + 220); }
    static std::string LightCancel() { return Click(ScreenWidth - 296 + 262, ViewTop + 32 + 220); }
    static std::string FileName(const std::string& name) {
        const TButtonRec f = FileDialogLayout().nameField;
        const std::string at = At((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "\n";
        std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
        for (int i = 0; i < 40; ++i) s += "key Back\n";
        return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
    }
    void Run(const std::string& script) {
        Script("move 600 400\nwait 50\n" + script + "wait 100\nkey Esc\nwait 100\n");
        ReliefViewSettingsMenu();
        Drain(Backend());
        // Every way out: the relief, the display mode and the overlays back.
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief_);
        EXPECT_FALSE(Exists(RunPath("RELAR0.BAK")));
        EXPECT_EQ(ReliefDisplayMode(), kReliefModeLit);
        EXPECT_EQ(ReliefObjectLayerVisible, 1);
        EXPECT_EQ(ReliefShowParkedContours, 1);
    }
    std::string relief_;
};

TEST_F(RenderSettingsMenu, ACancelledRotationRendersThePlanView) {
    SetAngles(30, -30);
    // The tilted picture exported first, then the rotation dialog cancelled
    // (Esc) and the plan view exported.
    Run("wait 2000\n" + Entry(7) + FileName("tilted.BMP") + "wait 500\n" + Entry(1) + "wait 300\nkey Esc\nwait 300\n" + Entry(8) +
        FileName("plan.JPG") + "wait 500\n");
    const std::string tilted = ReadAll(RunPath("tilted.BMP"));
    ASSERT_GE(tilted.size(), 54u);
    EXPECT_GE(GetLe<i32>(tilted, 18), 500);
    ASSERT_TRUE(Exists(RunPath("plan.JPG")));
    // The plan view: the relief's own size (JPEG frame header).
    const std::string jpg = ReadAll(RunPath("plan.JPG"));
    const std::size_t sof = jpg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    EXPECT_EQ((u8(jpg[sof + 5]) << 8) | u8(jpg[sof + 6]), 30);
    EXPECT_EQ((u8(jpg[sof + 7]) << 8) | u8(jpg[sof + 8]), 40);
    // Record 5 keeps the angles.
    EXPECT_FLOAT_EQ(RecordF32(kRenderTiltByte), 30.0f);
    EXPECT_FLOAT_EQ(RecordF32(kRenderTurnByte), -30.0f);
}

TEST_F(RenderSettingsMenu, TheLightStopsAt90AndACancelStoresNothing) {
    std::string s = Entry(2) + "wait 300\n";
    for (int k = 0; k < 8; ++k) s += Pad(3);
    s += LightOk() + Entry(2) + "wait 300\n" + Pad(1) + Pad(1) + LightCancel();
    Run(s);
    EXPECT_FLOAT_EQ(RecordF32(kLightAngleXByte), 90.0f);
    EXPECT_FLOAT_EQ(RecordF32(kLightAngleYByte), -30.0f);
    EXPECT_FLOAT_EQ(RecordF32(kLightDistanceByte), 9999.0f);
}

TEST_F(RenderSettingsMenu, OptionsAreStoredWhenTheMenuEndsAndContrastIsGreyedInThePlanView) {
    Run(Entry(3) + Entry(4) + Entry(4) + Entry(5) + Entry(5) + Entry(5));
    std::vector<u8> r(static_cast<std::size_t>(kRenderRecordBytes));
    ReadParamRecord(kRenderRecord, r.data(), kRenderRecordBytes);
    EXPECT_EQ(r[kRenderDetailByte], 2);
    EXPECT_EQ(r[kRenderSmoothingByte], 3);
    EXPECT_EQ(r[kRenderContrastByte], 1);
    TMenuList list;
    BuildReliefViewSettingsMenu(list, 400, 1, 1, 2, false);
    EXPECT_EQ(list.States[4], kRenderEntryGreyed);
    BuildReliefViewSettingsMenu(list, 400, 1, 1, 2, true);
    EXPECT_EQ(list.States[4], kRenderEntryActive);
    // A relief that is not there: text 42 and nothing else.
    std::remove(RunPath("RELAR0.TMR").c_str());
    Script("answer ok\n");
    ReliefViewSettingsMenu();
    Drain(Backend());
    EXPECT_FALSE(Exists(RunPath("RELAR0.BAK")));
}

}  // namespace
}  // namespace quor::test
