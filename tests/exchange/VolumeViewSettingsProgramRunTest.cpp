// The volume view's settings kept in parameter record 5, in scripted runs of
// the whole program: the tool bar's volume button on a layer of paths, the
// limits mode switched and a resolution chosen in the settings menu, the
// menu left without computing; the program ends and writes its parameters.
// At the next start the menu shows them and the computation gets them. A
// layer without paths whose tool cannot mill is told so by its number.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "exchange/ExportAidsServices.h"
#include "exchange/VolumeViewCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/RecordBuilders.h"
#include "support/Recorders.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

// Entry n of the menu list that just opened, by the keys (the pointer off
// the list; the first Down marks entry 1).
std::string VvsEntry(int n) {
    std::string s = "wait 300\nmove 10 1000\nwait 50\n";
    for (int k = 0; k < n; ++k) s += "key Down\nwait 20\n";
    return s + "key Enter\nwait 300\n";
}

struct TVvsSeen {
    std::string script;  // what the settings menu is given
    bool computed = false;
    u8 mode = 255, resolution = 255;
};
TVvsSeen VvsNow;
// The command's own routine, as the wiring gave it.
TCommandHandler VvsOriginal = nullptr;

// A pocket's paths on layer 0 with their tool's header (a 2 mm ball); the
// volume button pressed. The volume's computation is noted, not run.
void VvsSession() {
    TToolRecord ball{};
    ball.FrK = 1.0f;
    ball.SnR = 1.0f;
    ball.FEt = 0.5f;
    ball.WSt = 1;
    TPathHeader header{};
    BuildPathHeader(0, ball, header, 40.0f);
    std::vector<TVectorRecord> paths(header.rec, header.rec + 12);
    for (int k = 0; k <= 4; ++k) {
        paths.push_back(test::R(11, 20, 20.0f + 5.0f * f32(k), 0));
        paths.push_back(test::L(60, 20.0f + 5.0f * f32(k)));
    }
    paths.push_back(test::R(9, 0, 0, 0));
    LayerCount = 0;
    CurrentLayer = 0;
    WriteVectorRecords(LayerTmpName(0), paths);
    CountAllLayerRecords();
    PutTool(ball, 0);
    RegisterCommandHandler(1841, 1841, [] {
        ExportAidsServices.volumeRelief = [](const std::string&, u8 mode, u8 resolution) {
            VvsNow.computed = true;
            VvsNow.mode = mode;
            VvsNow.resolution = resolution;
            return false;
        };
        ASSERT_TRUE(test::RunningBackend->AddScript(VvsNow.script + "wait 500\nquit\n"));
        VvsOriginal();
    });
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + test::TapCentre(StatusButtons[8])));
}

class VolumeViewSettingsRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        VvsOriginal = CommandHandlerOf(1841);
    }
    // Record 5's bytes 127 and 129 in the parameter file the run left.
    std::pair<i16, i16> StoredSettings() {
        const std::string par = ReadAll(RunPath("QUOR.PAR"));
        const std::size_t at = std::size_t(ParamRecordOffset(5));
        i16 mode = -1, resolution = -1;
        if (par.size() >= at + 131) {
            std::memcpy(&mode, par.data() + at + 127, 2);
            std::memcpy(&resolution, par.data() + at + 129, 2);
        }
        return {mode, resolution};
    }
};

TEST_F(VolumeViewSettingsRun, ModeAndResolutionComeBackAtTheNextStart) {
    WriteParams(1, 1);
    // A fresh store: the paths' extent only, resolution 2.
    EXPECT_EQ(StoredSettings(), (std::pair<i16, i16>{1, 2}));
    // The limits mode switched, resolution 4 chosen (entry 5), the menu left
    // with Esc: nothing computed, the settings stored.
    VvsNow = TVvsSeen{};
    VvsNow.script = VvsEntry(1) + VvsEntry(2) + VvsEntry(5) + "wait 300\nkey Esc\nwait 300\n";
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = VvsSession; }, false), kExitQuitMessage);
    EXPECT_FALSE(VvsNow.computed) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(StoredSettings(), (std::pair<i16, i16>{0, 4}));
    // The next start: computed at once with what was stored.
    VvsNow = TVvsSeen{};
    VvsNow.script = VvsEntry(4);
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = VvsSession; }, false), kExitQuitMessage);
    ASSERT_TRUE(VvsNow.computed) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(VvsNow.mode, 0);
    EXPECT_EQ(VvsNow.resolution, 4);
    EXPECT_EQ(StoredSettings(), (std::pair<i16, i16>{0, 4}));
}

// Contours without path headers on layer 3, whose tool has no station: the
// box names the layer and says what to do, in whole sentences.
TEST_F(VolumeViewSettingsRun, ALayerWithoutPathsIsToldByItsNumberWhatToDo) {
    test::BoxRecorder boxes;
    CurrentLayer = 3;
    LayerCount = 31;
    WriteVectorRecords(LayerTmpName(3), {test::R(11, 0, 0, 0), test::L(10, 10)});
    CountAllLayerRecords();
    TToolRecord tool{};
    tool.FrS = 1.0f;
    tool.FEt = 0.5f;
    tool.WSt = 0;
    PutTool(tool, 3);
    VolumeViewCommand();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Layer 3 has no paths to show.\r\nMake them first, or give the layer's\r\n"
                                "tool a station, a depth and a width.");
}

}  // namespace
}  // namespace quor
