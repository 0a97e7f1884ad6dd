// The .AST interpreter with fake step services: keywords, the counted loop,
// numbered exports, faults of the script and Esc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "nc/NcFileNames.h"
#include "shell/AutoSequence.h"
#include "shell/ShellToolServices.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor {
namespace {

std::vector<std::string> Calls;
int EscAtCall = -1;

bool Note(const std::string& what) {
    Calls.push_back(what);
    if (int(Calls.size()) == EscAtCall) PushKey(27);
    return true;
}

class AutoSequence : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Calls.clear();
        EscAtCall = -1;
        TShellToolServices& s = ShellToolServices;
        s.autoDeepCut = [] { return Note("deep"); };
        s.autoCorrection = [] { return Note("corr"); };
        s.correctedDepthPasses = [](i16 mode) { return Note("passes" + std::to_string(mode)); };
        s.projectLayersOntoRelief = [](i16 mode) { return Note("project" + std::to_string(mode)); };
        s.exportDinIsoFile = [](const std::string& source, const std::string& target, i16 dialect) {
            return Note(source + ">" + target + "@" + std::to_string(dialect));
        };
        // A step whose service is not in the program answers false.
        s.gatherWorkLayerExportData = [] { return false; };
    }
    // Runs a script given as lines; returns the boxes shown.
    std::vector<std::string> RunScript(const std::string& text, i32 answer = kIdOk) {
        WriteAll(RunPath("TEST.AST"), text);
        test::BoxRecorder boxes(answer);
        RunAutoSequence("TEST.AST");
        return boxes.Texts();
    }
};

TEST_F(AutoSequence, KeywordsLinesAndLoopsAsTheScriptSays) {
    struct Case {
        const char* what;
        const char* script;
        std::vector<std::string> calls;
    } cases[] = {
        {"no % lines", "#0001 note\nAUTOTIEFESCHNEIDE\n  text\n", {}},
        {"leading blanks, CR LF", "   %AUTOTIEFESCHNEIDE\r\n%AUTOAKORRBERECHN extra\r\n", {"deep", "corr"}},
        {"lower case and umlaut-free keywords", "%autotiefeschneide\n%projAktLayRelief\n", {"deep", "project0"}},
        {"one-character keyword", "%A\n%X 3\n%AUTOTIEFESCHNEIDE\n", {"deep"}},
        {"unknown keyword", "%NOSUCHSTEP\n%AUTOAKORRSPANTIEF\n", {"passes0"}},
        {"ende stops", "%AUTOTIEFESCHNEIDE\n%ende\n%AUTOAKORRBERECHN\n", {"deep"}},
        {"SETNUM 1 REPEAT UNTIL 5", "%SETNUM 1\n%REPEAT\n%AUTOTIEFESCHNEIDE\n%UNTIL 5\n",
         {"deep", "deep", "deep", "deep", "deep"}},
        {"without SETNUM the first turn is 1", "%REPEAT\n%AUTOTIEFESCHNEIDE\n%UNTIL 2\n", {"deep", "deep"}},
        {"UNTIL 3 at counter 3", "%SETNUM 3\n%REPEAT\n%AUTOTIEFESCHNEIDE\n%UNTIL 3\n%AUTOAKORRBERECHN\n",
         {"deep", "corr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls.clear();
        const std::vector<std::string> boxes = RunScript(c.script);
        EXPECT_EQ(Calls, c.calls);
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(AutoSequence, ExportsInALoopAreNumberedWithTheDialectsExtension) {
    RunScript("%SETNUM 1\n%REPEAT\n%EXPORTISO53 PART\n%UNTIL 3\n%EXPORTISO64 END\n");
    const std::string ext53 = NcFileExtension(53), ext64 = NcFileExtension(64);
    EXPECT_EQ(Calls, (std::vector<std::string>{"VekAR1.TMP>PART1" + ext53 + "@53", "VekAR1.TMP>PART2" + ext53 + "@53",
                                              "VekAR1.TMP>PART3" + ext53 + "@53", "VekAR1.TMP>END3" + ext64 + "@64"}));
}

TEST_F(AutoSequence, ScriptFaultsStopTheRunWithAMessage) {
    struct Case {
        const char* what;
        const char* script;
        i16 message;
        std::vector<std::string> calls;
    } cases[] = {
        {"empty export name", "%EXPORTISO63\n%AUTOTIEFESCHNEIDE\n", kMsgExportNameMissing, {}},
        {"UNTIL without REPEAT", "%AUTOTIEFESCHNEIDE\n%UNTIL 5\n%AUTOAKORRBERECHN\n", kMsgAstUntilWithoutRepeat,
         {"deep"}},
        {"missing step service", "%GETWLAYEREXPDATEN\n%AUTOTIEFESCHNEIDE\n", kMsgAstStepMissing, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls.clear();
        const std::vector<std::string> boxes = RunScript(c.script);
        EXPECT_EQ(Calls, c.calls);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(MessageText(c.message, -kMessageTextLength)), std::string::npos) << boxes[0];
        EXPECT_EQ(CamError, 1);
    }
    // The empty name's box shows the line first.
    Calls.clear();
    const std::vector<std::string> boxes = RunScript("  %EXPORTISO53   \n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("%EXPORTISO53", 0), 0u) << boxes[0];
}

TEST_F(AutoSequence, MissingScriptShowsMessage49AndEscStopsALongLoop) {
    test::BoxRecorder boxes(kIdOk);
    RunAutoSequence("NOSUCH.AST");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgScriptMissing, -kMessageTextLength));

    EscAtCall = 3;
    RunScript("%REPEAT\n%AUTOTIEFESCHNEIDE\n%UNTIL 1000000\n", kIdYes);
    EXPECT_EQ(Calls.size(), 3u);
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(AstLoopCounter(), 3);
}

}  // namespace
}  // namespace quor
