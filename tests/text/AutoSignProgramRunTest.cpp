// "Auto sign" (command 1319) from the Draw more menu in a scripted run of
// the whole program: the menu opens with the plate and text-list entries
// not yet offered (a PNG of it), and a right click closes it again. The
// whole road: the sign size, a single sign, a plate of four of them with
// cutting lines, and the options, with PNGs of the plate preview and the
// menu after; the store then holds the sign's lines once a place and the
// cutting lines are in their layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fonts/TextStore.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "text/AutoSignMenu.h"
#include "text/SignDialog.h"
#include "text/SignPlate.h"
#include "text/SignSets.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

class AutoSignRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
    }
};

TEST_F(AutoSignRun, MenuFromDrawMore) {
    ShellServices.startWindow = [] {
        ShellServices.redrawScreen(2);
        ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + test::BarMenuEntry('R', 9, 1319) +
                                                    "wait 500\npng auto-sign-menu.png\nclick right 600 500\n"
                                                    "wait 300\nquit\n"));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#1319"), std::string::npos) << log;
    EXPECT_TRUE(Exists(RunPath("auto-sign-menu.png")));
}

// The y of the Draw more menu's line of command 1319 (where the cursor
// stays when the auto-sign menu opens).
i32 DrawMoreLineY() {
    const auto lines = ReadMenuRecord(9);
    for (int i = 0; i < kMenuRecordLines; ++i)
        if (lines[std::size_t(i)].Number() == 1319) return MenuListRect.top + 17 * (i + 1) + 8;
    ADD_FAILURE() << "no entry 1319";
    return 0;
}

// The tap on entry k of the auto-sign menu opened with the cursor at y;
// y becomes the tap's.
std::string AutoSignEntry(TSignLayoutFlags flags, int k, i32& y) {
    const i32 savedY = CursorPosY;
    CursorPosY = y;
    TMenuList m = AutoSignMenuList(flags);
    CursorPosY = savedY;
    const TButtonRec r = LayoutMenuList(m, 21, 2, 0).entries[std::size_t(k - 1)];
    y = (r.top + r.bottom) / 2;
    return test::MoveTap(r.right - 8, y);
}

// The plate dialog's last entry (generate): its menu stands at the right
// edge below the top of the view with 13 entries.
std::string PlateGenerateEntry(i32& y) {
    TMenuList m;
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = i16(ViewTop + 16);
    m.Title = "plate";
    for (int k = 0; k < 13; ++k) m.Captions[std::size_t(k)] = "entry";
    const TButtonRec r = LayoutMenuList(m, 21, 2, 0).entries[12];
    y = (r.top + r.bottom) / 2;
    return test::MoveTap(r.right - 8, y);
}

std::vector<TTextLine> RunStoreLines(const std::string& b) {
    TTextBlockHeader h{};
    if (b.size() < std::size_t(kTextHeaderSize)) return {};
    std::memcpy(&h, b.data(), kTextHeaderSize);
    std::vector<TTextLine> out;
    for (int i = 0; i < h.lineCount; ++i) {
        TTextLine l{};
        const std::size_t at = std::size_t(kTextHeaderSize) + std::size_t(i) * kTextSlotSize;
        if (b.size() < at + sizeof l) break;
        std::memcpy(&l, b.data() + at, sizeof l);
        out.push_back(l);
    }
    return out;
}

struct PlateRunState {
    std::vector<TTextLine> store;
    std::string layer;
    TSignSetParams params{};
} gPlate;

// After the menu: the sign-set record as the run left it.
void PlateRunProbe() { gPlate.params = ReadSignSetParams(); }

void RunPlateRoad() {
    ShellServices.redrawScreen(2);
    // The sign 40 x 25 (margins 2) and a plate 100 x 100, margins 5,
    // distances 4, four signs with cutting lines into layer 3.
    TSignSetParams p = ReadSignSetParams();
    p.width = 40;
    p.height = 25;
    p.left = p.bottom = p.right = p.top = 2;
    p.lineCount = 4;
    p.plateWidth = p.plateHeight = 100;
    p.plateLeft = p.plateBottom = p.plateRight = p.plateTop = 5;
    p.plateDx = p.plateDy = 4;
    p.signCount = 4;
    p.borderKind = kSignBorderCut;
    p.borderLayer = 3;
    p.numberedList = 0;
    WriteSignSetParams(p);

    i32 left = 0, top = 0;
    SignDialogCorner(left, top);
    const i32 okX = left + kSignDialogWidth - 1 - 48 + 11, okY = top + 4 + 11;
    i32 y = DrawMoreLineY();
    std::string s = "wait 2500\n" + test::BarMenuEntry('R', 9, 1319) + "wait 500\n";
    // The size: confirmed as it stands, through its seven fields.
    s += AutoSignEntry(0, 1, y) + "wait 300\n";
    for (int k = 0; k < 7; ++k) s += "key Enter\nwait 50\n";
    // The single sign, its dialog confirmed, the text list left as it is.
    s += "wait 300\n" + AutoSignEntry(0, 2, y) + "wait 300\n" + test::ScriptClick(okX, okY) + "wait 300\n";
    s += "key Esc\nwait 300\n";
    // The plate: its preview, then generated.
    s += AutoSignEntry(kSignLaidOutS, 4, y) + "wait 300\n" + test::kRest + "png plate-preview.png\n";
    s += PlateGenerateEntry(y) + "wait 300\nkey Esc\nwait 300\n";
    // The options: the numbered text list switched on.
    s += AutoSignEntry(kSignLaidOutS | kSignLaidOutPlate, 10, y) + "wait 300\nkey Y\nwait 50\n";
    for (int k = 0; k < 4; ++k) s += "key Enter\nwait 100\n";
    s += "wait 300\n" + test::kRest + "png auto-sign-plate-menu.png\nclick right 600 500\nwait 300\n" +
         test::kProbe + "wait 100\nquit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s));
}

TEST_F(AutoSignRun, SizeSingleSignPlateAndOptions) {
    gPlate = PlateRunState{};
    RegisterCommandHandler(3011, 3011, PlateRunProbe);
    ShellServices.startWindow = RunPlateRoad;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    gPlate.store = RunStoreLines(ReadAll(RunPath(kTextStoreName)));
    gPlate.layer = ReadAll(RunPath("Layer3.TMP"));
    EXPECT_TRUE(Exists(RunPath("plate-preview.png")));
    EXPECT_TRUE(Exists(RunPath("auto-sign-plate-menu.png")));
    // Four signs of four lines, each sign's lines the first sign's moved
    // to its place.
    const std::vector<TPlateSignPlace> places = PlateSignPlaces(gPlate.params);
    ASSERT_EQ(places.size(), 4u);
    ASSERT_EQ(gPlate.store.size(), 16u);
    for (std::size_t s = 1; s < 4; ++s)
        for (std::size_t j = 0; j < 4; ++j) {
            const TTextLine& a = gPlate.store[j];
            const TTextLine& b = gPlate.store[4 * s + j];
            EXPECT_NEAR(b.x - a.x, places[s].x - places[0].x, 1e-3) << s << " " << j;
            EXPECT_NEAR(b.y - a.y, places[s].y - places[0].y, 1e-3) << s << " " << j;
            EXPECT_NEAR(b.height, a.height, 1e-4) << s << " " << j;
        }
    // The cutting lines of the 2 x 2 plate: three each way.
    ASSERT_EQ(gPlate.layer.size(), 12u * sizeof(TVectorRecord));
    // The first runs 2 above the top row of signs.
    f32 top = 0;
    for (const TPlateSignPlace& q : places) top = std::max(top, q.y + gPlate.params.height);
    TVectorRecord first{};
    std::memcpy(&first, gPlate.layer.data(), sizeof first);
    EXPECT_EQ(+first.kind, 11);
    EXPECT_NEAR(first.y, top + 2, 1e-3);
    // The options were confirmed.
    EXPECT_EQ(+gPlate.params.numberedList, 1);
    EXPECT_EQ(+gPlate.params.signCount, 4);
}

}  // namespace
}  // namespace quor
