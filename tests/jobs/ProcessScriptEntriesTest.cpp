// The entries of the process-script menu that stand in the drawing's menus
// as commands of their own, run through the drawing workspace's handlers
// with the file dialogs answered by script: 2920 gives a one-line script
// the lines that load a part (and opens it in the editor), 2910 then runs
// it, and the part's records land in the current layer.
#include <gtest/gtest.h>

#include <string>

#include "TrackFiles.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "jobs/ProcessScriptCommands.h"
#include "shell/MainLoop.h"
#include "ui/FileDialog.h"
#include "ui/UiFixture.h"

namespace quor {
namespace {

class ProcessScriptEntries : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        LayerCount = 1;
        CurrentLayer = 0;
        for (int k = 0; k <= 1; ++k) WriteAll(RunPath(LayerTmpName(k)), "");
        // The scripts and the parts are looked for in the run directory.
        ShortString<255> folder(WorkDir);
        WriteParamRecord(TParamRecord(kScriptFolderRecord), &folder, 256);
        WriteParamRecord(TParamRecord(kScriptPartFolderRecord), &folder, 256);
    }
    // The file dialog answered with a typed name.
    static std::string Open(const std::string& name) {
        return "wait 300\n" + ClickOn(FileDialogLayout().nameField) + "wait 50\ntext " + name +
               "\nwait 20\nkey Enter\nwait 300\n";
    }
    void Run(TCommandCode code, const std::string& script) {
        Script(script);
        CurrentCommand = code;
        const TCommandHandler h = CommandHandlerOf(code);
        ASSERT_TRUE(h != nullptr && h != CommandNotAvailable) << code;
        h();
        EXPECT_TRUE(Backend().ScriptEmpty()) << code;
    }
};

TEST_F(ProcessScriptEntries, LoadLinesAddedThenTheScriptRunsThePartIntoTheLayer) {
    WriteAll(RunPath("ONE.TMA"), "LAYER 0\r\n");
    const test::TrackRecs part = test::TrackPolygon({{100, 10}, {120, 10}, {110, 20}});
    test::WriteTrackFile(RunPath("PART.TM1"), part);
    // The script, the part, Esc for no second part, Esc closing the editor.
    Run(kCmdScriptAddLoadLines, Open("ONE.TMA") + Open("PART.TM1") + "key Esc\nwait 300\nkey Esc\nwait 300\n");
    const std::string script = ReadAll(RunPath("ONE.TMA"));
    EXPECT_EQ(script.rfind("LAYER 0\r\nPOSITION2 0 0 A\r\nLOAD ", 0), 0u) << script;
    EXPECT_NE(script.find("PART.TM1\r\n"), std::string::npos) << script;
    EXPECT_TRUE(test::ReadTrackFile(RunPath("Layer0.TMP")).empty());

    Run(kCmdScriptRun, Open("ONE.TMA"));
    // The move to the script's position, then the part's records.
    const test::TrackRecs layer = test::ReadTrackFile(RunPath("Layer0.TMP"));
    ASSERT_EQ(layer.size(), part.size() + 1);
    EXPECT_EQ(+layer[0].kind, 11);
    for (std::size_t k = 0; k < part.size(); ++k) {
        EXPECT_EQ(+layer[k + 1].kind, +part[k].kind) << k;
        EXPECT_NEAR(+layer[k + 1].x, +part[k].x, 1e-3) << k;
        EXPECT_NEAR(+layer[k + 1].y, +part[k].y, 1e-3) << k;
    }
}

}  // namespace
}  // namespace quor
