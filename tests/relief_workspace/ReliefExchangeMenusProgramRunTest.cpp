// The relief import and export menus in a run of the whole program: chosen
// by their icons in the relief workspace, each shows its picture from the
// program's picture archive (a file, an arrow and a relief: blue into the
// relief, green out of it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/CommandState.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "platform/ImageFiles.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefExchangeMenus.h"
#include "shell/IconPanel.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/IconSlots.h"
#include "support/PanelClicks.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

// One menu under test: the click that opens it, and the layout worked out beforehand, which tells
// the test where to look in the screenshot.
struct RxpMenu {
    TCommandCode code;
    std::string click;
    TMenuListLayout layout;
};
// RxpSession takes no arguments and returns nothing, so it hands its results to the test body
// through this global.
std::vector<RxpMenu> RxpMenus;

// Runs as the start window hook and queues the whole session as one script. It builds the relief
// panel briefly, only to read where the icons are, then puts the former tab back.
void RxpSession() {
    const i16 was = PanelTabType;
    BuildIconPanel(44, false);
    std::string back;
    RxpMenus = {{kReliefImportMenuCode, "", {}}, {kReliefExportMenuCode, "", {}}};
    for (int k = 7; k <= kPanelSlots; ++k) {
        // Slots count from 0 but entries are indexed by k itself, so entry 7 sits in
        // PanelSlots[6].
        const TButtonRec& r = PanelSlots[std::size_t(k - 1)];
        const i32 x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        if ((*PanelEntries)[k].code == 9900) back = test::ScriptClick(x, y);
        for (RxpMenu& m : RxpMenus) {
            if ((*PanelEntries)[k].code != m.code) continue;
            m.click = test::ScriptClick(x, y);
            // The menu opens 32 pixels above the click.
            const i16 mx = MouseX, my = MouseY;
            // The layout is computed with the mouse at the icon's centre, as it will be when the
            // scripted click opens the menu. The real position is restored afterwards.
            MouseX = i16(x);
            MouseY = i16(y);
            TMenuList list;
            if (m.code == kReliefImportMenuCode) BuildReliefImportMenu(list, false);
            else BuildReliefExportMenu(list, false);
            m.layout = LayoutMenuList(list, 21, 2, 0);
            MouseX = mx;
            MouseY = my;
        }
    }
    test::RestorePanel(was);
    const std::string reliefTab = test::ReliefTabClick();
    // A failed assertion returns from this function only, before any script is queued.
    ASSERT_TRUE(!reliefTab.empty() && !back.empty() && !RxpMenus[0].click.empty() && !RxpMenus[1].click.empty());
    std::string s = "wait 2500\n" + reliefTab + "wait 500\n";
    // Each menu is closed with Esc before the next click. The code in the picture's name lets the
    // test find it again.
    for (const RxpMenu& m : RxpMenus)
        s += m.click + "wait 600\npng menu-" + std::to_string(m.code) + ".png\nkey Esc\nwait 400\n";
    test::RunningBackend->AddScript(s + back + "wait 800\nquit\n");
}

class ReliefExchangeMenusRun : public test::ProgramRun {};

TEST_F(ReliefExchangeMenusRun, TheMenusShowTheirPicturesFromTheArchive) {
    WriteParams(2, 0);
    std::string par = ReadAll(RunPath("QUOR.PAR"));
    par[std::size_t(ParamRecordOffset(58) + 10)] = 1;  // the grey view
    WriteAll(RunPath("QUOR.PAR"), par);
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::ReliefSpec{.rows = 4, .columns = 5, .zmax = 19},
                                                         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                                          17, 18, 19}));
    // Starting empty, the list has two entries after the run only if the session hook ran.
    RxpMenus.clear();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = RxpSession; }, false), kExitQuitMessage);
    ASSERT_EQ(RxpMenus.size(), 2u);
    for (const RxpMenu& m : RxpMenus) {
        SCOPED_TRACE(m.code);
        Image shot;
        ASSERT_TRUE(LoadPng(RunPath("menu-" + std::to_string(m.code) + ".png"), shot));
        // The picture area: 60 x 36 at the left of the menu, below its title.
        const i32 left = m.layout.left + 6, top = m.layout.top + 32 - 2;
        int arrow = 0, page = 0;
        // The bounds on shot keep At inside the picture; a screenshot that is too small yields low
        // counts and fails below.
        for (i32 y = top; y < top + 36 && y < shot.h; ++y)
            for (i32 x = left; x < left + 60 && x < shot.w; ++x) {
                const u32 p = shot.At(x, y);
                const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
                // The margins demand a clear tint: 0x0000FF counts as blue, while a grey such as
                // 0xC0C0C0 is neither colour.
                const bool blue = b > r + 80 && b > g + 60, green = g > r + 50 && g > b + 50;
                arrow += m.code == kReliefImportMenuCode ? blue : green;
                // Near-white pixels count as page; with equally bright channels they cannot also
                // count as arrow.
                page += r >= 250 && g >= 250 && b >= 250;
            }
        EXPECT_GT(arrow, 15);
        EXPECT_GT(page, 100);
    }
}

}  // namespace
}  // namespace quor
