// ZEI projects and TDriver projects from the menus in scripted runs of the
// whole program. Run 1: a job of three tools goes out
// through "Export paths" and the export menu's ZEI project entry, and comes
// back through the Import menu into an empty layer as three path blocks.
// Run 2: the same job written by the export menu's TDriver entry to the
// stored TDP path.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "NciSupport.h"
#include "exchange/TdpExportCommands.h"
#include "exchange/ZeiExchangeCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

std::string gZeiRunDir;
constexpr u8 kZeiRunLayer = 6;

// The job of three tools (path blocks numbered 1 to 3) on layer 0, and
// "Export paths" of that layer.
std::string ZeiRunExportStart(i16 code) {
    test::WriteRecordFile("Layer0.TMP", test::NciThreeToolJob());
    CurrentLayer = kZeiRunLayer;
    CountAllLayerRecords();
    std::array<u8, 51> flags{};
    flags[0] = 1;
    WriteParamRecord(19, flags.data(), 51);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    return "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" + test::Tap(ax, ay) +
           "wait 800\n" + test::ExportMenuEntry(code, ax, ay) + "wait 800\n";
}

std::string ZeiRunName(const std::string& name) {
    return test::TapCentre(FileDialogLayout().nameField) + "text " + sys::FromOsPath(gZeiRunDir + name) +
           "\nwait 20\nkey Enter\nwait 1500\n";
}

void StartZeiRun() {
    std::string script = ZeiRunExportStart(kZeiProjectExportCommand) + ZeiRunName("RUNJOB.ZEI");
    script += "key Esc\nwait 500\nkey Esc\nwait 500\n";
    script += test::ImportMenuEntry(kZeiProjectImportCommand) + ZeiRunName("RUNJO201.ZEI") + "quit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

void StartZeiCharacterRun() {
    std::string script = ZeiRunExportStart(kZeiDrawingExportCommand) + ZeiRunName("DRAWING.ZEI");
    script += "key Esc\nwait 500\nkey Esc\nwait 500\n";
    // The character chooser opens on "A": taken with Enter.
    script += test::ImportMenuEntry(kZeiCharacterImportCommand) + ZeiRunName("DRAWIN01.ZEI") + "key Enter\nwait 800\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

void StartTdpRun() {
    ShortString<255> stored(sys::FromOsPath(gZeiRunDir + "STORED.TDP"));
    WriteParamRecord(kTdpPathRecord, &stored, 256);
    // The TDP menu opens under the pointer: its second entry, the stored path.
    std::string script = ZeiRunExportStart(kTdpExportCommand) + "key Down\nwait 100\nkey Down\nwait 100\nkey Enter\nwait 1500\n";
    script += "key Esc\nwait 500\nkey Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class ZeiTdpRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
    }
};

TEST_F(ZeiTdpRun, ProjectOutAndBackAsPathBlocks) {
    gZeiRunDir = RunDir();
    ShellServices.startWindow = StartZeiRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(LogHas("#3127", "not available")) << log;
    EXPECT_FALSE(LogHas("#3003", "not available")) << log;
    // Blocks 1 to 3 as the groups 2, 3 and 4 (the name cut to five characters).
    for (const char* name : {"RUNJO201.ZEI", "RUNJO301.ZEI", "RUNJO401.ZEI"}) EXPECT_TRUE(Exists(RunPath(name))) << name << log;
    // Read back in the order 4, 3, 2 as the blocks of layers 0, 1 and 2.
    const auto recs = test::ReadRecordFile(RunPath("Layer" + std::to_string(kZeiRunLayer) + ".TMP"));
    std::vector<int> layers;
    for (const TVectorRecord& r : recs)
        if (r.kind == 7) layers.push_back(RecordInt(r));
    EXPECT_EQ(layers, (std::vector<int>{0, 1, 2})) << log;
    EXPECT_EQ(test::CountKind(recs, 9), 3);
}

// The drawing out as character "A" of DRAWIN01.ZEI and back through the
// character import: the same extent within the encoding's hundredths.
TEST_F(ZeiTdpRun, DrawingOutAndCharacterIn) {
    gZeiRunDir = RunDir();
    ShellServices.startWindow = StartZeiCharacterRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(LogHas("#3101", "not available")) << log;
    EXPECT_FALSE(LogHas("#3002", "not available")) << log;
    ASSERT_TRUE(Exists(RunPath("DRAWIN01.ZEI"))) << log;
    const auto recs = test::ReadRecordFile(RunPath("Layer" + std::to_string(kZeiRunLayer) + ".TMP"));
    ASSERT_FALSE(recs.empty()) << log;
    EXPECT_EQ(+recs[0].kind, 11);
    auto extent = [](const std::vector<TVectorRecord>& r, f32* e) {
        e[0] = e[1] = 1e9f;
        e[2] = e[3] = -1e9f;
        for (const TVectorRecord& q : r) {
            if (q.kind != 10 && q.kind != 11 && q.kind != 12) continue;
            e[0] = std::min(e[0], f32(q.x));
            e[1] = std::min(e[1], f32(q.y));
            e[2] = std::max(e[2], f32(q.x));
            e[3] = std::max(e[3], f32(q.y));
        }
    };
    f32 ours[4], job[4];
    extent(recs, ours);
    extent(test::NciThreeToolJob(), job);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(ours[k], job[k], 0.011) << k;
}

TEST_F(ZeiTdpRun, TdpToTheStoredPath) {
    gZeiRunDir = RunDir();
    ShellServices.startWindow = StartTdpRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(LogHas("#3130", "not available")) << log;
    const std::string bytes = ReadAll(RunPath("STORED.TDP"));
    ASSERT_GT(bytes.size(), 58u) << log;
    EXPECT_EQ(bytes.substr(1, 21), "TDRIVER-Projekt-Datei");
    EXPECT_EQ(u8(bytes[36]), 3);  // three path blocks
    EXPECT_EQ(bytes.substr(41, 10), "STORED.TDP");
}

}  // namespace
}  // namespace quor
