// The laser output from the menus in scripted runs of the whole program:
// "Export paths", the export menu's laser entry, "Trotec Speedy" in the
// laser menu, and then the command file named or, with the serial route
// set, the stream sent to a recorder on a pseudo-terminal. Both give the
// golden stream.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "../toolpath/PathRecordFiles.h"
#include "exchange/LaserOutputCommands.h"
#include "exchange/PlotterSettings.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/PtyPeer.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

// Plays one menu script against the whole program, once for each route, and compares the laser
// stream with a single golden file. Run calls StartLaserRun through the startWindow hook; it
// prepares the layer and the settings and then queues the taps and keys. The hook takes no
// arguments, so this flag tells it which route to store, and a test must set it before Run. The
// file test checks the golden itself, the serial test expects the same bytes at the peer.
bool gLaserRunSerial = false;

void StartLaserRun() {
    test::WriteRecordFile("Layer0.TMP", test::TestMillingBlock({{0, 0}, {20, 0}, {20, 20}}));
    // The counts are taken from the layer files, so this has to follow the write above.
    CountAllLayerRecords();
    std::array<u8, 51> layers{};
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    s.Route = gLaserRunSerial ? 'N' : 'J';
    s.ComPort = u8(test::kPeerPort);
    s.Handshake = 4;  // a three-wire line: no modem lines to wait for
    WritePlotterSettings(s);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    const std::string entry = test::ExportMenuEntry(3115, ax, ay);
    std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" +
                         test::Tap(ax, ay) + "wait 800\n" + entry + "wait 800\n";
    // The laser menu opens after the last tap of this script piece, so the mouse globals are set
    // to that tap before the menu is laid out. The search text is 10 characters long: in "down
    // left 320 240" the index lands on 320, and the number after the next blank is 240.
    const std::size_t last = entry.rfind("down left ") + 10;
    MouseX = i16(std::atoi(entry.c_str() + last));
    MouseY = i16(std::atoi(entry.c_str() + entry.find(' ', last) + 1));
    // Rebuilds the menu with the title and captions the program is expected to show, so that the
    // layout yields the place of its first entry, the Speedy.
    TMenuList m;
    InitMenuList(m);
    m.Title = MessageText(3271, -kMessageTextLength);
    m.Captions[0] = "Trotec Speedy";
    m.Captions[1] = "Trotec Professional";
    m.Captions[2] = MessageText(3250, -kMessageTextLength);
    m.Captions[3] = MessageText(3269, -kMessageTextLength);
    m.Captions[4] = MessageText(3270, -kMessageTextLength);
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    script += test::TapCentre(lay.entries[0]) + "wait 500\n";
    // Only the file route asks for a name; on the serial route these taps and keys would have no
    // dialog to go to.
    if (!gLaserRunSerial) script += test::TapCentre(FileDialogLayout().nameField) + "text LASER\nwait 20\nkey Enter\n";
    script += "wait 800\nkey Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class LaserRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        peer.MapPort(test::kPeerPort);
        WriteParams(1, 0);
        // Puts back the file route in case the serial test ran earlier in the same process.
        gLaserRunSerial = false;
    }
    test::PtyPeer peer;
};

TEST_F(LaserRun, SpeedyFromTheExportMenuIntoACommandFile) {
    ShellServices.startWindow = StartLaserRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    std::string got;
    // The script types the name without an extension, so any of these spellings is accepted. The
    // serial test checks that none of them exists.
    for (const char* name : {"LASER", "LASER.", "LASER.PLT", "LASER.plt"})
        if (Exists(RunPath(name))) got = ReadAll(RunPath(name));
    ASSERT_FALSE(got.empty()) << log;
    EXPECT_EQ(got.rfind("IN\r\nAP\r\nVL", 0), 0u);
    EXPECT_NE(got.find("PD\r\n"), std::string::npos);
    EXPECT_TRUE(got.ends_with("PU\r\nVS200000\r\nPA0,0\r\nEO3\r\nEO4\r\nEC\r\n")) << got;
    test::ExpectGolden(got, "exchange/laser_speedy_run.txt");
    EXPECT_TRUE(peer.Received().empty());
}

TEST_F(LaserRun, SpeedyFromTheExportMenuOverTheSerialLine) {
    gLaserRunSerial = true;
    ShellServices.startWindow = StartLaserRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string want = ReadAll(test::GoldenPath("exchange/laser_speedy_run.txt"));
    // With an empty golden the wait below would ask for 0 bytes and a run that sent nothing would
    // pass.
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(peer.AwaitReceived(want.size(), 5000)) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(peer.Received(), want);
    for (const char* name : {"LASER", "LASER.", "LASER.PLT", "LASER.plt"}) EXPECT_FALSE(Exists(RunPath(name)));
}

}  // namespace
}  // namespace quor
