// Tools typed through the relief milling dialogs, in scripted runs of the
// whole program as a user takes them. Into the relief workspace from the
// Work menu; Milling › Three-stage mill, or Rough and finish and Finishing
// only; in a dialog a stage's tool number typed and Tab pressed, or Enter
// and a click on the tool's profile, either of which opens the tool table
// on that tool; its values typed there (name, radii, depth, speed, station)
// and the table left with F1; the dialog left with OK, the stages milled.
// Then X back to the drawing and File › Quit (the question answered yes),
// the program started again in the same folder, File › New drawing, and
// the dialogs opened again: the stages hold the typed tool numbers and the
// tool table the typed values. A new drawing in the same session keeps them
// too, unless the drawing held data and the program setting that resets the
// tools of layers 0..49 with the drawing is on (the default): then the
// stages keep their numbers and those tools are empty again, as every
// layer tool is. Each milling command also notes the stored stages and
// tools right after its dialog, so that a failure says whether the typing
// or what came after lost them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "drawing/ClearWorkData.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefMilling.h"
#include "relief_workspace/ReliefMillingCommands.h"
#include "relief_workspace/ReliefMillingDialog.h"
#include "relief_workspace/ReliefMillingTestSupport.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using test::ScriptAt;

// The tools as the user types them: a 3 mm flat end mill for stage 1 in
// slot 5 and a 1 mm ball for stage 3 in slot 6, each at its own station.
constexpr i16 kTkrFlatSlot = 5, kTkrBallSlot = 6;

struct TTkrProbe {
    TReliefStages stages{};
    TToolRecord flat{}, ball{};
};

struct TTkrSeen {
    std::string runDir;
    // The first `typing` milling commands are noted after their dialogs
    // (the tools typed), every later one before its dialog opens (the
    // tools found).
    std::size_t typing = 1;
    std::vector<TTkrProbe> typed, found;
    std::vector<std::uintmax_t> paths;  // the stage path file of each milling
    std::string script;                 // the session's script, laid out at its start
};
TTkrSeen TkrNow;

TTkrProbe TkrProbeNow() {
    TTkrProbe p;
    LoadReliefStages(p.stages);
    GetTool(p.flat, kTkrFlatSlot);
    GetTool(p.ball, kTkrBallSlot);
    return p;
}

// A milling command as the workspace runs it, noted.
template <void (*Command)(), int PathFile>
void TkrNoted() {
    if (TkrNow.typed.size() >= TkrNow.typing) {
        TkrNow.found.push_back(TkrProbeNow());
        Command();
        return;
    }
    Command();
    TkrNow.typed.push_back(TkrProbeNow());
    std::error_code ec;
    const auto size = std::filesystem::file_size(TkrNow.runDir + "PLayer" + std::to_string(PathFile) + ".TMP", ec);
    TkrNow.paths.push_back(ec ? 0 : size);
}

void TkrSession() {
    RegisterReliefWorkspaceCommand(1757, 1757, TkrNoted<ReliefStagedMilling, 0>);
    RegisterReliefWorkspaceCommand(1788, 1788, TkrNoted<ReliefClearingCommand, 2>);
    RegisterReliefWorkspaceCommand(1787, 1787, TkrNoted<ReliefFinishingCommand, 0>);
    ASSERT_TRUE(test::RunningBackend->AddScript(TkrNow.script));
}

// The tool table's fields from the name on, each typed or kept with
// Enter, the station typed last and the table left with F1 on this tool.
std::string TkrToolValues(const std::string& name, const std::string& shaftRadius, const std::string& tipRadius,
                          const std::string& ballRadius, i16 station) {
    const std::string n = std::to_string(station);
    std::string s = "wait 300\npng tool-table-" + n + ".png\n";
    s += "text " + name + "\nkey Enter\nwait 20\n";                         // name
    s += "text " + shaftRadius + "\nkey Enter\nwait 20\n";                  // SnR
    s += "text " + tipRadius + "\nkey Enter\nwait 20\n";                    // FrS
    s += "key Enter\nwait 20\n";                                             // FWi as it is (0)
    s += "text " + ballRadius + "\nkey Enter\nwait 20\n";                   // FrK
    s += "text 1\nkey Enter\nwait 20\n";                                     // FEt
    s += "key Enter\nwait 20\nkey Enter\nwait 20\nkey Enter\nwait 20\n";     // Off, VXY, EVZ as they are
    s += "text 18000\nkey Enter\nwait 20\n";                                 // Spd
    s += "key Enter\nwait 20\n";                                             // StZ
    return s + "text " + n + "\nwait 20\npng tool-typed-" + n + ".png\nkey F1\nwait 300\n";
}
std::string TkrFlatValues() { return TkrToolValues("FLAT3", "1.5", "1.5", "0", kTkrFlatSlot); }
std::string TkrBallValues() { return TkrToolValues("BALL1", "0.5", "0", "0.5", kTkrBallSlot); }

// Needs the menu file: laid out once the program runs.
std::string TkrRelief() { return test::BarMenuEntry('K', 37, 9944) + "wait 1500\n"; }

// Milling › Three-stage mill over the stored stages (every stage off in a
// fresh installation: the selection is on stage 3's tool): PgUp twice to
// stage 1's tool, its number typed and Tab; back in the dialog PgDn twice
// to stage 3's tool, its number and Tab; OK with F1.
std::string TkrStagesTyped() {
    std::string s = test::BarMenuEntry('M', 47, 1757) + "wait 400\npng stages-open.png\nkey PgUp\nwait 50\n" +
                    "key PgUp\nwait 50\ntext " + std::to_string(kTkrFlatSlot) + "\nwait 20\nkey Tab\n" +
                    TkrFlatValues();
    s += "wait 200\npng stage-one-typed.png\nkey PgDn\nwait 50\nkey PgDn\nwait 50\n";
    s += "text " + std::to_string(kTkrBallSlot) + "\nwait 20\nkey Tab\n" + TkrBallValues();
    return s + "wait 200\npng stages-typed.png\nkey F1\nwait 1000\n";
}

// Milling › Rough and finish: stage 1's number typed and Enter, a click on
// the tool's profile opens the tool table; OK. Milling › Finishing only:
// stage 3 (given the finishing defaults, tool 199) takes its number
// typed and Tab; OK.
std::string TkrSingleStagesTyped() {
    const TButtonRec p = StageDialogLayout(1).profile[0];
    std::string s = test::BarMenuEntry('M', 47, 1788) + "wait 400\npng roughing-open.png\ntext " +
                    std::to_string(kTkrFlatSlot) + "\nwait 20\nkey Enter\nwait 100\n" +
                    test::ScriptClick((p.left + p.right) / 2, (p.top + p.bottom) / 2) + TkrFlatValues() +
                    "wait 200\npng roughing-typed.png\nkey F1\nwait 1000\n";
    s += test::BarMenuEntry('M', 47, 1787) + "wait 400\npng finishing-open.png\ntext " +
         std::to_string(kTkrBallSlot) + "\nwait 20\nkey Tab\n" + TkrBallValues() +
         "wait 200\npng finishing-typed.png\nkey F1\nwait 1000\n";
    return s;
}

// The dialogs opened again and left with Esc.
std::string TkrStagesAgain() {
    return test::BarMenuEntry('M', 47, 1757) + "wait 400\npng stages-again.png\nkey Esc\nwait 500\n";
}
std::string TkrSingleStagesAgain() {
    return test::BarMenuEntry('M', 47, 1788) + "wait 400\npng roughing-again.png\nkey Esc\nwait 500\n" +
           test::BarMenuEntry('M', 47, 1787) + "wait 400\npng finishing-again.png\nkey Esc\nwait 500\n";
}

// X leaves the relief workspace; File › Quit, the question answered yes.
const std::string kTkrToDrawing = "key X\nwait 1000\n";
std::string TkrQuit() { return test::BarMenuEntry('F', 2, 9999) + "wait 300\nanswer yes\nwait 500\n"; }
std::string TkrNewDrawing() { return test::BarMenuEntry('F', 2, 38) + "wait 500\npng new-drawing.png\n"; }

// A relief of the last session in the work files: a dome 4 mm high on a
// grid of 41 x 31 points 0.25 mm apart.
std::string TkrReliefFile() {
    test::ReliefSpec spec;
    spec.rows = 31;
    spec.columns = 41;
    spec.dx = spec.dy = 0.25f;
    spec.dz = 0.01f;
    std::vector<i16> h;
    for (int r = 0; r < spec.rows; ++r)
        for (int c = 0; c < spec.columns; ++c) {
            const f64 x = (c - 20) / 20.0, y = (r - 15) / 15.0;
            const f64 d = 1.0 - x * x - y * y;
            h.push_back(i16(d > 0 ? 400.0 * d : 0.0));
        }
    spec.zmin = 0;
    spec.zmax = 400;
    return test::ReliefFileBytes(spec, h);
}

void ExpectStageTools(const TTkrProbe& p) {
    EXPECT_EQ(test::Val(p.stages.stage[0].tool), kTkrFlatSlot);
    EXPECT_EQ(test::Val(p.stages.stage[1].tool), -1);
    EXPECT_EQ(test::Val(p.stages.stage[2].tool), kTkrBallSlot);
}

void ExpectTypedTools(const TTkrProbe& p, const char* when) {
    SCOPED_TRACE(when);
    ExpectStageTools(p);
    EXPECT_EQ(p.flat.Nam.Str(), "FLAT3");
    EXPECT_FLOAT_EQ(+p.flat.FrS, 1.5f);
    EXPECT_FLOAT_EQ(+p.flat.FrK, 0.0f);
    EXPECT_FLOAT_EQ(+p.flat.SnR, 1.5f);
    EXPECT_FLOAT_EQ(+p.flat.FEt, 1.0f);
    EXPECT_FLOAT_EQ(+p.flat.Spd, 18000.0f);
    EXPECT_EQ(+p.flat.WSt, kTkrFlatSlot);
    EXPECT_EQ(p.ball.Nam.Str(), "BALL1");
    EXPECT_FLOAT_EQ(+p.ball.FrS, 0.0f);
    EXPECT_FLOAT_EQ(+p.ball.FrK, 0.5f);
    EXPECT_FLOAT_EQ(+p.ball.SnR, 0.5f);
    EXPECT_FLOAT_EQ(+p.ball.Spd, 18000.0f);
    EXPECT_EQ(+p.ball.WSt, kTkrBallSlot);
}

class ReliefMillingToolsRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 1);
        WriteAll(RunPath("RELAR0.TMR"), TkrReliefFile());
        TkrNow = TTkrSeen{};
        TkrNow.runDir = RunDir();
    }

    // A session laid out by script() once the program runs.
    int Session(std::string (*script)(), int expectedExit = kExitNormal) {
        static std::string (*layout)() = nullptr;
        layout = script;
        const int code = Run("", [] {
            ShellServices.startWindow = [] {
                TkrNow.script = layout();
                TkrSession();
            };
        }, false);
        EXPECT_EQ(code, expectedExit);
        return code;
    }

    // The typed tools after the first run, and again after the restart
    // and the new drawing.
    void ExpectKeptOverRestart(std::string (*typing)(), std::string (*again)(), std::size_t dialogs) {
        static std::string (*first)() = nullptr;
        static std::string (*second)() = nullptr;
        first = typing;
        second = again;
        TkrNow.typing = dialogs;
        Session([] { return "wait 1500\n" + TkrRelief() + first() + kTkrToDrawing + TkrQuit(); });
        std::string log = ReadAll(RunPath("MENUREC.TXT"));
        ASSERT_EQ(TkrNow.typed.size(), dialogs) << log;
        ExpectTypedTools(TkrNow.typed.back(), "after the dialogs");
        // The stages were milled with them.
        for (std::uintmax_t size : TkrNow.paths) EXPECT_GT(size, 1000u) << log;

        Session([] { return "wait 1500\n" + TkrNewDrawing() + TkrRelief() + second() + kTkrToDrawing + TkrQuit(); });
        log = ReadAll(RunPath("MENUREC.TXT"));
        ASSERT_EQ(TkrNow.found.size(), dialogs) << log;
        for (const TTkrProbe& p : TkrNow.found) ExpectTypedTools(p, "after the restart and the new drawing");
    }
};

TEST_F(ReliefMillingToolsRun, ToolsTypedInTheStagesDialogOutlastQuitRestartAndNewDrawing) {
    ExpectKeptOverRestart(TkrStagesTyped, TkrStagesAgain, 1);
}

TEST_F(ReliefMillingToolsRun, ToolsTypedInTheSingleStageDialogsOutlastQuitRestartAndNewDrawing) {
    ExpectKeptOverRestart(TkrSingleStagesTyped, TkrSingleStagesAgain, 2);
}

// OK, back to the drawing and File › New drawing in the same session. With
// a contour in layer 1 the save question comes, answered No (F1), and the
// layout limits follow (left with Esc).
TEST_F(ReliefMillingToolsRun, NewDrawingInTheSameSessionKeepsThemAsTheToolTableKeepsItsTools) {
    const struct {
        const char* name;
        bool contour;
        u8 resetSetting;  // record 0 byte 118
        bool kept;
    } cases[] = {
        {"empty drawing", false, 1, true},
        {"drawing with a contour, not saved, layer tools reset with it", true, 1, false},
        {"drawing with a contour, not saved, layer tools kept", true, 0, true},
    };
    static bool contour = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteParams(1, 1);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[std::size_t(ParamRecordOffset(0) + kToolResetSettingByte)] = char(c.resetSetting);
        WriteAll(RunPath("QUOR.PAR"), par);
        TkrNow = TTkrSeen{};
        TkrNow.runDir = RunDir();
        contour = c.contour;
        Session(
            [] {
                if (contour) {
                    WriteVectorRecords(LayerTmpName(1),
                                       {MakeRecord(11, 20, 20), MakeRecord(10, 40, 20), MakeRecord(10, 40, 40)});
                    CountLayerRecordsOf(1);
                }
                std::string s = "wait 1500\n" + TkrRelief() + TkrStagesTyped() + kTkrToDrawing + TkrNewDrawing();
                if (contour) s += "key F1\nwait 800\npng limits.png\nkey Esc\nwait 800\n";
                return s + TkrRelief() + TkrStagesAgain() + kTkrToDrawing + "quit\n";
            },
            kExitQuitMessage);
        const std::string log = ReadAll(RunPath("MENUREC.TXT"));
        ASSERT_EQ(TkrNow.typed.size(), 1u) << log;
        ExpectTypedTools(TkrNow.typed[0], "after the dialog");
        ASSERT_EQ(TkrNow.found.size(), 1u) << log;
        const TTkrProbe& found = TkrNow.found[0];
        if (c.kept) {
            ExpectTypedTools(found, "after the new drawing");
        } else {
            // The stages keep their numbers; their tools are empty slots
            // again, as every tool of layers 0..49 is.
            ExpectStageTools(found);
            EXPECT_TRUE(ToolIsEmpty(found.flat));
            EXPECT_TRUE(ToolIsEmpty(found.ball));
        }
    }
}

}  // namespace
}  // namespace quor
