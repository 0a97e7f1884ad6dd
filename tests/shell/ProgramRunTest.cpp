// Whole program runs in the headless backend: start-up on a fresh run
// directory, scripted sessions through the menus, the quit question and the
// exit procedure with its verified parameter save.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/Modules.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/HeadlessBackend.h"
#include "platform/PascalFile.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ProgramRun.h"
#include "support/Recorders.h"
#include "support/ViewSetup.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/PathParams.h"
#include "ui/ParamDialog.h"
#include "ui/PointInput.h"
#include "ui/Steppers.h"

namespace quor {
namespace {

using test::ProgramRun;
using test::RunningBackend;

TEST_F(ProgramRun, FreshDirectoryStartsAndTheScriptEndSavesTheParameters) {
    ASSERT_FALSE(Exists(RunPath("QUOR.PAR")));
    // A fresh start meets the start window: "continue the last drawing".
    const int code = Run(std::string() + "wait 3000\nclick left 600 480\nwait 300\nmove 600 400\n");
    EXPECT_EQ(code, kExitQuitMessage);

    for (const char* f : {"VekAR1.TMP", "VekAR2.TMP", "RELAR0.TMR", "EIGENSCH.TMP", "RAHMEN.TMP", "HS01.TMP",
                          "HS07.TMP", "VekArZw.TMP", "VekArZwC.TMP", "Layer0.TMP", "RELAR0.BAK"})
        EXPECT_TRUE(Exists(RunPath(f))) << f;
    for (int n = 0; n <= LayerCount; ++n) EXPECT_TRUE(Exists(RunPath("Layer" + std::to_string(n) + ".TMP"))) << n;
    EXPECT_TRUE(std::filesystem::is_directory(RunPath("PROJECT")));
    EXPECT_FALSE(Exists(RunPath("QR-TestNam.bak")));

    // The start block, in its order, then the end line of the exit procedure.
    const std::vector<std::string> expected{"#0000 : ----------", "#0000 : Start Ver.: 8.204.6", "#0000 : AktVerz=\\",
                                            "#9800 : EPar KA=", "#9801 : EPar FR=", "#9802 : FPar LF=",
                                            "#1090 : ", "#0000 : Comp: ", "#0000 : Ende: "};
    const std::vector<std::string> log = LogLines();
    std::size_t at = 0;
    for (const std::string& l : log)
        if (at < expected.size() && l.rfind(expected[at], 0) == 0) ++at;
    EXPECT_EQ(at, expected.size()) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(LogHas("#0000 : Comp: ", ";  Mail: -;"));

    // The verified save: a full QUOR.PAR, no backup left over.
    EXPECT_EQ(ReadAll(RunPath("QUOR.PAR")).size(), std::size_t(kParamBlockSize));
    EXPECT_FALSE(Exists(RunPath("QUORBak.PAR")));
    EXPECT_EQ(ParamBlock, nullptr);
}

// The start removes the beside-files that killed saves left in the
// program's own folders: the project and dental folders whole, the run
// directory's work files and shipped data. A file of the user's that only
// ends the same way stays, and so does a folder.
TEST_F(ProgramRun, StartRemovesTheBesideFilesOfKilledSaves) {
    std::filesystem::create_directories(RunPath("PROJECT"));
    std::filesystem::create_directories(RunPath("QDental"));
    std::filesystem::create_directories(RunPath("Layer4.TMP.part"));
    const std::vector<std::string> left = {"RELAR0.TMR.part", "Layer3.TMP.part", "QUOR.TXT.part",
                                           "PROJECT/ERG.LZH.part", "QDental/CROWN.PAT.part"};
    const std::vector<std::string> kept = {"song.mp3.part", "notes.txt.part", "RELAR0.TMR.PART", "PROJECT/ERG.LZH"};
    for (const std::string& f : left) WriteAll(RunPath(f), "cut short");
    for (const std::string& f : kept) WriteAll(RunPath(f), "the user's");
    ASSERT_EQ(Run(std::string() + "wait 2500\n"), kExitQuitMessage);
    for (const std::string& f : left) EXPECT_FALSE(Exists(RunPath(f))) << f;
    for (const std::string& f : kept) EXPECT_EQ(ReadAll(RunPath(f)), "the user's") << f;
    EXPECT_TRUE(std::filesystem::is_directory(RunPath("Layer4.TMP.part")));
}

TEST_F(ProgramRun, SecondStartKeepsTheWorkOfTheLastSession) {
    ASSERT_EQ(Run(std::string() + "wait 2500\n"), kExitQuitMessage);
    // The text store of the last session, with a note of its own.
    std::string hs01 = ReadAll(RunPath("HS01.TMP"));
    ASSERT_GE(hs01.size(), 379u);
    const std::string note = "last session";
    hs01[175] = char(note.size());
    hs01.replace(176, note.size(), note);
    WriteAll(RunPath("HS01.TMP"), hs01);
    WriteAll(RunPath("EIGENSCH.TMP"), std::string(13, 'x'));
    ASSERT_EQ(Run(std::string() + "wait 2500\n"), kExitQuitMessage);
    EXPECT_EQ(ReadAll(RunPath("HS01.TMP")), hs01);
    EXPECT_EQ(ReadAll(RunPath("EIGENSCH.TMP")), std::string(13, 'x'));
    // Two start blocks, two end lines.
    int starts = 0, ends = 0;
    for (const std::string& l : LogLines()) {
        starts += l.rfind("#0000 : Start ", 0) == 0;
        ends += l.rfind("#0000 : Ende: ", 0) == 0;
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(ends, 2);
}

TEST_F(ProgramRun, FailedWriteTestEndsWithCodeThreeAndWritesNoParameters) {
    testing::internal::CaptureStderr();
    const int code = Run("answer ok\n", [] { faults::FailOperation("QR-TestNam.bak", 1, EACCES, faults::Op::Open); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, kExitWriteTestFailed);
    EXPECT_NE(err.find("cannot be written"), std::string::npos) << err;
    EXPECT_FALSE(Exists(RunPath("QUOR.PAR")));
    EXPECT_FALSE(Exists(RunPath("Layer0.TMP")));
    EXPECT_FALSE(Exists(RunPath("QR-TestNam.bak")));
}

TEST_F(ProgramRun, ScriptedSessionPicksCommandsSwitchesLayerZoomsAndQuits) {
    WriteParams(1, 1);
    const std::string script = std::string() +
                               "wait 2500\n"
                               // the Photo menu by its bar hot key, then Photo cut by its list hot key;
                               // Esc closes its picture dialog
                               "key Alt+H\nwait 50\nkey P\nwait 500\nkey Esc\nwait 300\n"
                               // zoom in at the cursor
                               "move 600 400\nwait 50\nkey +\nwait 50\n"
                               // layer 3 in the layer column
                               "down left 8 121\nwait 50\nup left 8 121\nwait 50\n"
                               // quit through the File menu: no, then yes
                               "key Alt+F\nwait 50\nkey Q\nanswer no\nwait 50\n"
                               "key Alt+F\nwait 50\nkey Q\nanswer yes\n";
    const int code = Run(script);
    EXPECT_EQ(code, kExitNormal);
    EXPECT_TRUE(LogHas("#1791 : ", "Photo cut")) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(LogHas("#7927 : "));
    EXPECT_TRUE(LogHas("#7927 : AktLayer# 3"));
    EXPECT_TRUE(LogHas("#9999 : "));
    EXPECT_EQ(CurrentLayer, 3);
    EXPECT_EQ(ReadAll(RunPath("QUOR.PAR")).size(), std::size_t(kParamBlockSize));
    EXPECT_FALSE(Exists(RunPath("QUORBak.PAR")));
}

TEST_F(ProgramRun, QuitAnsweredNoKeepsTheProgramRunning) {
    WriteParams(1, 0);
    const std::string script = std::string() + "wait 2500\nkey Alt+F\nwait 50\nkey Q\nanswer no\nwait 50\n";
    const int code = Run(script);
    // The program ran on after "no" until the script ended.
    EXPECT_EQ(code, kExitQuitMessage);
    EXPECT_TRUE(LogHas("#9999 : "));
    EXPECT_EQ(ReadAll(RunPath("QUOR.PAR")).size(), std::size_t(kParamBlockSize));
}

// A workspace command that leaves 9998 and then one that leaves 9999: the
// first does not end the main loop, the second ends it without the
// question. The session's run time is taken into whole seconds at exit.
int WorkspaceRuns = 0;
void LeavingWorkspace() {
    ++WorkspaceRuns;
    if (WorkspaceRuns == 1) {
        CurrentCommand = 9998;
        return;
    }
    u8* r0 = ParamBlock + ParamRecordOffset(0);
    const i32 ms = 1999, total = 5;
    std::memcpy(r0 + 48, &ms, 4);
    std::memcpy(r0 + 52, &total, 4);
    CurrentCommand = 9999;
}

TEST_F(ProgramRun, WorkspaceCodesEndTheLoopOnlyWith9999) {
    WriteParams(1, 0);
    WorkspaceRuns = 0;
    RegisterCommandHandler(3011, 3011, LeavingWorkspace);
    const int code = Run(std::string() +
                         "wait 2500\nkey Alt+F\nwait 50\nkey O\nwait 50\nkey O\nwait 50\nkey O\nwait 50\n");
    RegisterCommandHandler(3011, 3011, nullptr);
    EXPECT_EQ(code, kExitNormal);
    EXPECT_EQ(WorkspaceRuns, 2);
    const std::string par = ReadAll(RunPath("QUOR.PAR"));
    ASSERT_EQ(par.size(), std::size_t(kParamBlockSize));
    i32 ms, total;
    std::memcpy(&ms, par.data() + ParamRecordOffset(0) + 48, 4);
    std::memcpy(&total, par.data() + ParamRecordOffset(0) + 52, 4);
    EXPECT_EQ(ms, 0);
    EXPECT_EQ(total, 6);
}

// In the default display mode (icon panel only) the quit command is the
// File tab's icon: found once the panel is built, then clicked.
void ClickQuitIcon() {
    ASSERT_TRUE(PanelEntries);
    for (int slot = 7; slot <= kPanelSlots; ++slot) {
        if ((*PanelEntries)[slot].code != 9999) continue;
        const TButtonRec& r = PanelSlots[std::size_t(slot - 1)];
        const std::string at = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
        ASSERT_TRUE(RunningBackend->AddScript("wait 2500\nmove " + at + "\nwait 50\ndown left " + at +
                                              "\nwait 50\nup left " + at + "\nwait 50\nanswer yes\nquit\n"));
        return;
    }
    ADD_FAILURE() << "no quit icon in the panel";
}

TEST_F(ProgramRun, DefaultDisplayQuitsThroughTheIconPanel) {
    ShellServices.startWindow = ClickQuitIcon;
    EXPECT_EQ(Run("", nullptr, false), kExitNormal);
    EXPECT_EQ(DisplayMode, 2);
    EXPECT_TRUE(LogHas("#9999 : "));
    EXPECT_EQ(ReadAll(RunPath("QUOR.PAR")).size(), std::size_t(kParamBlockSize));
}

std::vector<f32> ScalesSeen;
void RecordScale() { ScalesSeen.push_back(ViewScaleX); }

TEST_F(ProgramRun, ZoomKeyZoomsInAtTheCursor) {
    // The start window runs after the prologue's zoom to the work area.
    ScalesSeen.clear();
    ShellServices.startWindow = RecordScale;
    EXPECT_EQ(Run(std::string() + "wait 2500\nmove 500 500\nwait 50\nkey +\nwait 50\n"),
              kExitQuitMessage);
    ASSERT_EQ(ScalesSeen.size(), 1u);
    EXPECT_GT(ViewScaleX, ScalesSeen[0] * 1.4f);
}

// A command that asks for a point and then a value, as the drawing and
// relief commands do: the point typed, the value taken from the pocket
// calculator opened with Alt+R in the stepper's number field.
TPointInput SessionPoint;
f32 SessionValue = 0;
u8 SessionResult = 0;
void PointAndValueCommand() {
    SessionPoint = TPointInput{};
    InputPoint("Point", SessionPoint);
    SessionValue = 5;
    StepperDialog("Value", 2, SessionValue, 0, 100, 1, SessionResult);
}

TEST_F(ProgramRun, TypedPointAndACalculatedValueInTheProgram) {
    WriteParams(1, 0);
    RegisterCommandHandler(3011, 3011, PointAndValueCommand);
    const int code = Run(std::string() + "wait 2500\nkey Alt+F\nwait 50\nkey O\nwait 100\n" +
                         "text 10 20\nkey Enter\nwait 300\n" +
                         "key Alt+R\nwait 50\ntext 2*3=\nkey F1\nwait 100\nkey Enter\nwait 100\n");
    RegisterCommandHandler(3011, 3011, nullptr);
    EXPECT_EQ(code, kExitQuitMessage);
    EXPECT_EQ(SessionPoint.kind, 10);
    EXPECT_FLOAT_EQ(SessionPoint.x, 10);
    EXPECT_FLOAT_EQ(SessionPoint.y, 20);
    EXPECT_EQ(SessionResult, 2);
    EXPECT_FLOAT_EQ(SessionValue, 6);
}

// A command that ends on a failed file operation: the next pass of the main
// loop shows the error's box and logs it before the code is cleared.
void CommandWithFailedFile() { CamError = 1001; }

TEST_F(ProgramRun, PendingFileErrorOfACommandIsShownAndLogged) {
    WriteParams(1, 0);
    RegisterCommandHandler(3011, 3011, CommandWithFailedFile);
    test::BoxRecorder boxes;
    const int code = Run(std::string() + "wait 2500\nkey Alt+F\nwait 50\nkey O\nwait 50\n");
    EXPECT_EQ(code, kExitQuitMessage);
    const std::vector<std::string> texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("1001"), std::string::npos) << texts[0];
    EXPECT_TRUE(LogHas("#0000 : ", "IOFehler 1001")) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(CamError, 0);
}

// A cutter-radius correction run from a command of the running program
// draws into the view: the thinned input in its colour code, the tool path
// one code lower, each where the view puts its points. The program has no
// palette of its own yet (every code would show black), so the command
// loads the test palette first.
struct CorrectionRun {
    std::vector<TVectorRecord> path;
    std::vector<std::pair<i32, i32>> input, output;  // screen points
    Image before, after;
    i32 error = -1;
} Correction;

void CorrectionInTheView() {
    test::LoadTestPalette();
    // A square in the middle of the visible window.
    const f32 cx = (ViewOriginX + ViewMaxX) / 2, cy = (ViewOriginY + ViewMaxY) / 2;
    const f32 h = (ViewMaxY - ViewOriginY) / 4;
    const std::vector<TVectorRecord> square{MakeRecord(11, cx - h, cy - h), MakeRecord(10, cx + h, cy - h),
                                            MakeRecord(10, cx + h, cy + h), MakeRecord(10, cx - h, cy + h),
                                            MakeRecord(10, cx - h, cy - h)};
    std::ofstream("SQ.TMP", std::ios::binary).write(reinterpret_cast<const char*>(square.data()), 5 * 13);
    TPathParams params = ReadPathParams();
    params.GL = 0;
    Correction.before = RunningBackend->Screen();
    CamError = 0;
    CorrectAndBuildPath("SQ.TMP", "PATH.TMP", 12, h / 5, h / 5, params);
    Correction.error = CamError;
    Correction.after = RunningBackend->Screen();
    std::ostringstream in;
    in << std::ifstream("PATH.TMP", std::ios::binary).rdbuf();
    const std::string bytes = in.str();
    Correction.path.resize(bytes.size() / 13);
    if (!Correction.path.empty()) std::memcpy(Correction.path.data(), bytes.data(), Correction.path.size() * 13);
    auto screen = [](const TVectorRecord& r) {
        i32 x, y;
        WorldToScreen32(r.x, r.y, x, y);
        return std::pair<i32, i32>{x, y};
    };
    for (const TVectorRecord& r : square) Correction.input.push_back(screen(r));
    for (const TVectorRecord& r : Correction.path) Correction.output.push_back(screen(r));
}

TEST_F(ProgramRun, CorrectionDrawsItsPathInTheView) {
    WriteParams(1, 0);
    Correction = CorrectionRun{};
    RegisterCommandHandler(3011, 3011, CorrectionInTheView);
    EXPECT_EQ(Run(std::string() + "wait 2500\nkey Alt+F\nwait 50\nkey O\nwait 50\n"), kExitQuitMessage);
    ASSERT_EQ(Correction.error, 0);
    ASSERT_GE(Correction.path.size(), 5u);
    for (const auto& [points, code] : {std::pair{&Correction.input, 12}, std::pair{&Correction.output, 11}}) {
        SCOPED_TRACE(code);
        for (const auto& [x, y] : *points) {
            ASSERT_TRUE(x > ViewLeft && x < ViewRight && y > ViewTop && y < ViewBottom) << x << "," << y;
            EXPECT_NE(Correction.before.At(x, y), test::TestPaletteColour(code)) << x << "," << y;
            EXPECT_EQ(Correction.after.At(x, y), test::TestPaletteColour(code)) << x << "," << y;
        }
    }
}

// The stored sound mode is the one the beeps follow: a start with a data
// file missing beeps before its box, unless the user chose silence.
TEST_F(ProgramRun, StoredSoundModeSilencesTheBeeps) {
    std::filesystem::remove(RunPath("TKSBiPrg.DAT"));
    for (const u8 mode : {u8(2), u8(3)}) {
        SCOPED_TRACE(int(mode));
        WriteParams(1, 0);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[std::size_t(ParamRecordOffset(3) + 13)] = char(mode);
        WriteAll(RunPath("QUOR.PAR"), par);
        EXPECT_EQ(Run(std::string() + "answer ok\nwait 2500\n"), kExitQuitMessage);
        EXPECT_EQ(lastBeeps_, mode == 3 ? std::vector<i32>{} : std::vector<i32>{4});
    }
}

// The layer chooser in the running program, through its own wiring: F2 in
// the layer field of a parameter dialog picks layer 48 and leaves the
// current layer; F2 again and the chooser's Esc button keep the field. No
// command on the menus opens a dialog with a layer field yet, so a command
// of the test's own asks for a layer in its place; it also ticks layers
// 48-50 of the visibility table, and a cancelled tick changes nothing.
struct LayerChooserRun {
    std::vector<f32> values;       // the field after each dialog
    std::vector<u8> dialogResults;
    std::vector<bool> tickResults;
    std::vector<std::vector<int>> visible;  // hidden layers after each tick run
    u8 currentBefore = 255, currentAfter = 255;
} ChooserRun;

std::string ClickAt(const TButtonRec& r) {
    const std::string at = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    return "down left " + at + "\nwait 50\nup left " + at + "\nwait 50\n";
}

std::vector<int> HiddenLayers() {
    std::vector<int> out;
    for (int n = 0; n < kMaxLayers; ++n)
        if (LayerVisible[n] == 0) out.push_back(n);
    return out;
}

void AskLayerCommand() {
    LayerChooserRun& r = ChooserRun;
    r.currentBefore = CurrentLayer;
    const TLayerChoiceLayout pick = LayoutLayerChoice(4, LayerCount, 0, ScreenWidth, ScreenHeight);
    const TLayerChoiceLayout tick = LayoutLayerChoice(12, LayerCount, 0, ScreenWidth, ScreenHeight);
    for (const std::string& choose : {ClickAt(pick.entries[48]), ClickAt(pick.escButton)}) {
        ASSERT_TRUE(RunningBackend->AddScript("wait 50\nkey F2\nwait 50\n" + choose + "key Enter\nwait 50\n"));
        std::array<TParamField, kParamOutputRecord> fields{};
        fields[0].Kind = 'L';
        fields[0].Label = "Layer:";
        fields[0].Value = f32(r.values.empty() ? 3 : 7);
        fields[0].Width = 8;
        fields[0].Min = 0;
        fields[0].Max = 50;
        r.dialogResults.push_back(ParamDialogPlain("Layer", fields, 1));
        r.values.push_back(fields[0].Value);
    }
    // As the visibility command runs it: a confirmed tick is taken over.
    const std::string ticks = ClickAt(tick.entries[48]) + ClickAt(tick.entries[49]) + ClickAt(tick.entries[50]);
    for (const std::string& end : {ClickAt(tick.actionButton), ClickAt(tick.entries[10]) + ClickAt(tick.escButton)}) {
        ASSERT_TRUE(RunningBackend->AddScript("wait 50\n" + (r.tickResults.empty() ? ticks : std::string()) + end));
        TLayerChoiceFlags flags;
        std::memcpy(flags.flag, LayerVisible, sizeof flags.flag);
        const bool confirmed = RunLayerChoiceSimple(12, flags);
        if (confirmed) std::memcpy(LayerVisible, flags.flag, sizeof flags.flag);
        r.tickResults.push_back(confirmed);
        r.visible.push_back(HiddenLayers());
    }
    r.currentAfter = CurrentLayer;
    ASSERT_TRUE(RunningBackend->AddScript("wait 100\nquit\n"));
}

TEST_F(ProgramRun, LayerFieldF2OpensTheLayerChooser) {
    WriteParams(1, 0);
    std::string par = ReadAll(RunPath("QUOR.PAR"));
    par[std::size_t(ParamRecordOffset(3) + 60)] = char(kMaxLayers);  // layers 0..50
    WriteAll(RunPath("QUOR.PAR"), par);
    ChooserRun = LayerChooserRun{};
    RegisterCommandHandler(3011, 3011, AskLayerCommand);
    const int code = Run(std::string() + "wait 2500\nkey Alt+F\nwait 50\nkey O\nwait 50\n", nullptr, false);
    RegisterCommandHandler(3011, 3011, nullptr);
    EXPECT_EQ(code, kExitQuitMessage);
    EXPECT_EQ(ChooserRun.dialogResults, (std::vector<u8>{2, 2}));
    EXPECT_EQ(ChooserRun.values, (std::vector<f32>{48, 7}));
    EXPECT_EQ(ChooserRun.currentAfter, ChooserRun.currentBefore);
    EXPECT_EQ(ChooserRun.tickResults, (std::vector<bool>{true, false}));
    // All layers shown at start: the ticks hide 48-50; the cancel keeps them so.
    EXPECT_EQ(ChooserRun.visible, (std::vector<std::vector<int>>{{48, 49, 50}, {48, 49, 50}}));
    EXPECT_TRUE(LogHas("#3011 : "));
}

}  // namespace
}  // namespace quor
