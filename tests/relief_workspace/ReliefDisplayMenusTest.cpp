// The display mode menu (1116) and the display settings list (1115) driven
// by scripted clicks: what each leaves in parameter record 58, the overlay
// switches, the result of the list and the session log; a damaged record
// (a mode outside the table, a contrast outside 1..5) is drawn as the grey
// picture with the nearest contrast and stored valid by the menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/CommandState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefDisplayMenus.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "ui/MenuLists.h"

namespace quor::test {
namespace {

// One step of a script: an entry of the menu that is open, Esc, or Enter
// (the stepper of the contrast).
struct Step {
    bool modeMenu;  // the side menu of 1116, else the list of 1115
    int entry;      // 1-based; 0 Esc; -1 Enter
};

class ReliefDisplayMenus : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Backend().SetWatchdog(3600000);
        NewParamBlock();
        ResetParamsToDefaults();
        CurrentReliefFile = "RELAR0.TMR";
        WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(ReliefSpec{.rows = 4, .columns = 5, .zmax = 19},
                                                        std::vector<i16>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                                         13, 14, 15, 16, 17, 18, 19}));
        WriteAll(RunPath("MENUREC.TXT"), "");
        CurrentCommand = 1115;
        CurrentLayer = 3;
        SetLayerContourSwitch(3, 1);
        ReliefShowParkedContours = 1;
    }
    void SetRecord(u8 mode, u8 contrast) {
        u8 r[kReliefDisplayRecordBytes] = {};
        ReadParamRecord(kReliefDisplayRecord, r, kReliefDisplayRecordBytes);
        r[kReliefDisplayModeByte] = mode;
        r[kReliefSlopeContrastByte] = contrast;
        WriteParamRecord(kReliefDisplayRecord, r, kReliefDisplayRecordBytes);
    }
    // The clicks of the steps; each menu opens where the click before it
    // left the mouse.
    std::string ScriptOf(const std::vector<Step>& steps) {
        i16 x = 500, y = 300;
        Script("move 500 300\n");
        Drain(Backend());
        std::string s;
        for (const Step& st : steps) {
            if (st.entry == 0) {
                s += "wait 50\nkey Esc\nwait 50\n";
                continue;
            }
            if (st.entry < 0) {
                s += "wait 100\nkey Enter\nwait 50\n";
                continue;
            }
            TMenuList list;
            TMenuListLayout l;
            if (st.modeMenu) {
                BuildReliefDisplayModeMenu(list, x, y);
                l = LayoutMenuList(list, 32, 176, 2);
            } else {
                BuildReliefDisplaySettingsList(list, x, y);
                l = LayoutMenuList(list, 21, 2, 0);
            }
            const TButtonRec& e = l.entries[std::size_t(st.entry - 1)];
            x = i16(e.left + 12);
            y = i16((e.top + e.bottom) / 2);
            const std::string at = std::to_string(x) + " " + std::to_string(y);
            s += "wait 50\nmove " + at + "\nwait 30\nclick left " + at + "\nwait 50\n";
        }
        return s;
    }
    int LogLines(const std::string& label) {
        const std::string log = ReadAll(RunPath("MENUREC.TXT"));
        int n = 0;
        for (std::size_t at = log.find(" " + label); at != std::string::npos; at = log.find(" " + label, at + 1)) ++n;
        return n;
    }
};

// The menus' edge cases: the steps, then record 58, the list's result, the
// overlay switches and the log.
TEST_F(ReliefDisplayMenus, EachChoiceLeavesRecord58TheSwitchesAndTheLogAsTheMenusSay) {
    struct Case {
        const char* name;
        u8 mode, contrast;  // record 58 before
        bool modeMenu;
        std::vector<Step> steps;
        u8 wantMode, wantContrast;
        bool wantResult;
        u8 wantObjects, wantClipboard;
        const char* logged;
        int logCount;
    } cases[] = {
        {"side menu entry 9: slope view with contrast 3", 1, 1, true, {{true, 9}}, 2, 3, false, 1, 1, "", 0},
        {"side menu entry 5", 1, 2, true, {{true, 5}}, 10, 2, false, 1, 1, "", 0},
        {"side menu cancelled at once", 3, 4, true, {{true, 0}}, 3, 4, false, 1, 1, "", 0},
        {"a damaged record stored valid by the side menu", 7, 9, true, {{true, 4}}, 1, 5, false, 1, 1, "", 0},
        {"list: the stepper cancelled", 1, 4, false, {{false, 2}, {false, 0}, {false, 7}}, 1, 4, false, 1, 1,
         "Kontrast dz-Grafik", 0},
        {"list: the stepper confirmed", 1, 4, false, {{false, 2}, {false, -1}, {false, 7}}, 2, 4, true, 1, 1,
         "Kontrast dz-Grafik", 1},
        {"list: relief objects twice", 1, 2, false, {{false, 4}, {false, 4}, {false, 7}}, 1, 2, true, 1, 1,
         "Relief Objekte", 2},
        {"list: clipboard once", 1, 2, false, {{false, 5}, {false, 7}}, 1, 2, true, 1, 0, "Zwischenablage", 1},
        {"list: shaded view, then cancelled", 1, 2, false, {{false, 3}, {false, 0}}, 3, 2, false, 1, 1, "Rendern", 1},
        {"list: grey picture over a damaged record", 30, 0, false, {{false, 1}, {false, 7}}, 1, 1, true, 1, 1,
         "Standard Graubild", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRecord(c.mode, c.contrast);
        SetLayerContourSwitch(3, 1);
        ReliefShowParkedContours = 1;
        WriteAll(RunPath("MENUREC.TXT"), "");
        Script(ScriptOf(c.steps));
        bool result = false;
        if (c.modeMenu) {
            CurrentCommand = 1116;
            ReliefDisplayModeMenu();
        } else {
            CurrentCommand = 1115;
            result = ReliefDisplaySettingsMenu();
        }
        const TReliefDisplaySetting s = ReadReliefDisplaySetting();
        EXPECT_EQ(s.mode, c.wantMode);
        EXPECT_EQ(s.contrast, c.wantContrast);
        EXPECT_EQ(result, c.wantResult);
        EXPECT_EQ(LayerContourSwitch(3), c.wantObjects);
        EXPECT_EQ(ReliefObjectLayerVisible, c.wantObjects);
        EXPECT_EQ(ReliefShowParkedContours, c.wantClipboard);
        if (*c.logged) {
            EXPECT_EQ(LogLines(c.logged), c.logCount) << ReadAll(RunPath("MENUREC.TXT"));
        }
    }
    // After entry 9 of the side menu the list shows the contrast 3.
    SetRecord(2, 3);
    EXPECT_EQ(ReliefDisplaySettingsCaptions()[1], "Slope contrast = 3");
    SetRecord(2, 0);
    EXPECT_EQ(ReliefDisplaySettingsCaptions()[1], "Slope contrast = 1");
}

// A mode outside the table draws the grey picture; a contrast above 5
// draws as 5.
TEST_F(ReliefDisplayMenus, ADamagedRecordDrawsAsTheNearestValidSetting) {
    PlaceView(kView640);
    std::vector<i16> h(30 * 40);
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16(((k % 40) * (k % 40) + (k / 40) * 7) % 200);
    WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(ReliefSpec{.rows = 30, .columns = 40, .zmax = 199, .dx = 2,
                                                                .dy = 2, .x0 = 10, .y0 = 10},
                                                     h));
    ReliefObjectLayerVisible = 0;
    ReliefShowParkedContours = 0;
    const auto drawn = [&](u8 mode, u8 contrast) {
        SetRecord(mode, contrast);
        ClearScreen(0x123456);
        DrawRelief();
        return Screen().px;
    };
    EXPECT_EQ(drawn(7, 1), drawn(1, 1));
    EXPECT_EQ(drawn(200, 1), drawn(1, 1));
    EXPECT_NE(drawn(1, 1), drawn(2, 1));
    EXPECT_EQ(drawn(2, 9), drawn(2, 5));
    EXPECT_EQ(drawn(2, 0), drawn(2, 1));
    EXPECT_NE(drawn(2, 5), drawn(2, 1));
}

}  // namespace
}  // namespace quor::test
