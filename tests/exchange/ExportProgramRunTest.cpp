// Exports from the menus in scripted runs of the whole program: a line of
// text typed and placed in the text workspace goes out through "Export
// paths" (layer range 1-3, the export menu's DIN/ISO entry, the settings
// screen, the file named) in nine dialects, WABECO picked on the screen for
// the last, and is read by LinuxCNC's interpreter; the direct export then
// repeats the format asking only the file name; 3189 hands a layer's paths
// to the control program of routes 7 and 2; the import menu and the export
// menu's page of all formats; an arc fitting that fails sends nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "../fonts/TextLayoutSupport.h"
#include "../nc/DinIsoJob.h"
#include "../nc/NcSafety.h"
#include "../nc/Record14.h"
#include "support/MenuScript.h"
#include "../toolpath/PathRecordFiles.h"
#include "drawing/ExportJob.h"
#include "exchange/ExchangeServices.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/FileExchangeServices.h"
#include "exchange/FormatMenus.h"
#include "exchange/NcHandoffCommand.h"
#include "exchange/TextPathExportCommands.h"
#include "fonts/TextStore.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoDialectWindow.h"
#include "nc/DinIsoExportCommands.h"
#include "nc/DinIsoSettings.h"
#include "nc/DinIsoWriter.h"
#include "nc/NcFileNames.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "text/TextMoveCommands.h"
#include "text/TextWorkspace.h"
#include "support/ExportScript.h"
#include "toolpath/ToolTable.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"
#include "ui/PromptStrip.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

namespace fs = std::filesystem;
using Recs = std::vector<TVectorRecord>;

// The DIN/ISO entry as wired, with a copy of each job it is given
// (JOB1.TMP, JOB2.TMP, ... in each run).
int gJobCopies = 0;
void WatchDinIsoEntry() {
    gJobCopies = 0;
    RegisterExportWriter(3107, [](const std::string& job, bool direct) {
        CopyFileBlocks(job, "JOB" + std::to_string(++gJobCopies) + ".TMP", false);
        const bool ran = direct ? ExportDinIsoStoredDialect(job) : ExportDinIsoPickDialect(job);
        return ran && LastDinIsoProgramComplete();
    });
}

std::string NameField() { return test::TapCentre(FileDialogLayout().nameField); }

// The WABECO row (dialect 17) of the picker and OK, then OK on the screen.
std::string PickWabeco() {
    TDinIsoEditorState st;
    LayoutDinIsoEditor(st);
    const TDinIsoPickerLayout p = LayoutDinIsoPicker();
    return test::TapCentre(st.buttons[kEdDialect]) + "wait 500\n" + test::TapCentre(p.rows[17]) + "wait 100\n" +
           test::TapCentre(p.ok) + "wait 500\n" + test::TapCentre(st.buttons[kEdOk]) + "wait 300\n";
}

// Tool 3 path blocks: a 20 mm square on layer 0.
Recs SquareLayer() {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FEt = 1.0f;
    t.FrS = 0.5f;
    t.WSt = 3;
    t.VXY = 1.2f;
    t.EVZ = 0.3f;
    TPathHeader h{};
    BuildPathHeader(0, t, h, kPathKindMilling);
    Recs r(&h[0], &h[0] + kPathHeaderRecords);
    const f32 pts[][2] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}};
    for (int i = 0; i < 5; ++i) r.push_back(MakeRecord(i == 0 ? 11 : 10, pts[i][0], pts[i][1]));
    r.push_back(h[12]);
    return r;
}

std::string Found(const std::string& dir, const std::string& stem) {
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().stem() == stem) return e.path().string();
    return std::string();
}

class ExportRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        WatchDinIsoEntry();
    }
    static Recs Records(const std::string& bytes) {
        Recs r(bytes.size() / sizeof(TVectorRecord));
        if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), bytes.data(), r.size() * sizeof(TVectorRecord));
        return r;
    }
    // A 16-bit number of the parameter file the run saved.
    i16 SavedI16(int record, int offset) {
        const std::string par = ReadAll(RunPath("QUOR.PAR"));
        i16 v = -1;
        const std::size_t at = std::size_t(ParamRecordOffset(TParamRecord(record)) + offset);
        if (par.size() >= at + 2) std::memcpy(&v, par.data() + at, 2);
        return v;
    }
    bool Interpret(const std::string& program, std::string& calls) {
        return test::InterpretWithRs274(RunDir(), program, "T1 P1 D1.0 Z0 ;a\nT3 P3 D1.0 Z0 ;b\n", calls,
                                        test::Rs274MachineParams());
    }
};

std::string gShots;

// Road A: the line is typed in the text workspace and placed by typed
// absolute values; "Export paths" (range 1-3) writes it in each dialect.
// The probe (3011) stores the next dialect in record 14 before each export
// but the last, where WABECO (17) is picked on the settings screen; the
// direct export (3196) then writes it again in 17 asking only the name.
const std::string kRoadText = "QUOR 42";
constexpr f32 kTypedX = 52.0f, kTypedY = 30.0f;
constexpr TDinIsoDialect kRoadDialects[] = {0, 15, 50, 94, 95, 96, 110, 125, 17};
std::size_t gNextDialect = 0;

f32 gRoadSafetyHeight = 0;

// Numbered blocks, so that the safety check finds each canonical call's block.
void StoreNextDialect() {
    TDinIsoSettings s = test::StoredRecord14();
    s.CurrentDialect = u16(kRoadDialects[gNextDialect++]);
    s.NumberingMode = 1;
    test::StoreRecord14(s);
    gRoadSafetyHeight = s.SafetyHeight;
}

std::string RoadStem(TDinIsoDialect d) { return "D" + std::to_string(d); }

// The line laid out from the Hershey futural strokes the default font is
// made from (an independent layout), at the typed position.
test::TPolylines HersheyLine(const std::string& runDir, const TTextLine& l) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g %d %.9g %c %.9g ", double(kTypedX), double(kTypedY),
                  double(l.height), int(l.alignment), double(l.angle), l.direction, double(l.spacing));
    std::ofstream(runDir + "road-line.txt", std::ios::binary) << buf << l.text.Str() << "\n";
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/fonts/oracles/hershey_layout.py' /usr/share/hershey-fonts/futural.jhf '" + runDir +
                            "road-line.txt' '" + runDir + "road-line.out'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    test::TPolylines out;
    std::ifstream in(runDir + "road-line.out");
    std::string word;
    while (in >> word) {
        if (word == "line") {
            in >> word;
            continue;
        }
        test::TCanonPoint p;
        in >> p.x >> p.y;
        if (word == "11" || out.empty()) out.emplace_back();
        out.back().push_back(p);
    }
    return out;
}

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(u8(c)));
    return s;
}

struct TBox {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};
TBox ExtentOf(const test::TPolylines& lines) {
    TBox b;
    for (const auto& l : lines)
        for (const test::TCanonPoint& p : l) {
            b.x0 = std::min(b.x0, p.x);
            b.y0 = std::min(b.y0, p.y);
            b.x1 = std::max(b.x1, p.x);
            b.y1 = std::max(b.y1, p.y);
        }
    return b;
}

TEST_F(ExportRun, TypedLineThroughExportPathsInEveryDialect) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    gShots = RunDir();
    gNextDialect = 0;
    RegisterCommandHandler(3011, 3011, StoreNextDialect);
    ShellServices.startWindow = [] {
        CurrentLayer = 1;
        test::SetArcTolerance(0.005f);
        // Layer 1's tool at station 3, so that preparation asks nothing.
        TToolRecord t{};
        GetTool(t, 1);
        t.WSt = 3;
        t.FEt = 0.2f;
        t.VXY = 1.2f;
        t.EVZ = 0.3f;
        PutTool(t, 1);
        TMenuList modes;
        MoveModeMenu(modes);
        const TMenuListLayout lay = LayoutMenuList(modes, 21, 2, 0);
        // Typed, then placed by "Absolute values" (its first mode) away from
        // where a new line starts; the line editor ended with Esc, Back.
        std::string s = "wait 300\nkey Alt+K\nwait 200\nkey A\nwait 500\ntext " + kRoadText +
                        "\nwait 200\nkey Esc\nwait 100\n" + test::MenuListEntry(kTextMenuSet, 1334) + "wait 300\n" +
                        test::TapCentre(lay.entries[0]) + "wait 300\ntext " + std::to_string(int(kTypedX)) + " " +
                        std::to_string(int(kTypedY)) +
                        "\nwait 50\nkey Enter\nwait 300\nkey Esc\nwait 100\nkey B\nwait 500\n";
        // The layer dialog keeps the range typed the first time.
        for (TDinIsoDialect d : kRoadDialects) {
            const std::string range = d == kRoadDialects[0] ? "1-3" : "";
            s += d == 17 ? test::ExportPathsScript(RoadStem(d), range, PickWabeco())
                         : test::kProbe + test::ExportPathsScript(RoadStem(d), range);
        }
        s += "png " + gShots + "after-export.png\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3196) +
             "wait 800\n" + NameField() + "text ROADB\nwait 20\nkey Enter\nwait 800\nquit\n";
        EXPECT_TRUE(test::RunningBackend->AddScript(s));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_EQ(SavedI16(kDinIsoSettingsRecord, 37), 17);
    EXPECT_EQ(gJobCopies, 10) << ReadAll(RunPath("MENUREC.TXT"));

    // The line as typed and placed.
    const std::string store = ReadAll(RunPath(kTextStoreName));
    ASSERT_GE(store.size(), std::size_t(kTextHeaderSize + kTextLineSize));
    TTextLine line{};
    std::memcpy(&line, store.data() + kTextHeaderSize, kTextLineSize);
    EXPECT_EQ(line.text.Str(), kRoadText);
    EXPECT_EQ(+line.x, kTypedX);
    EXPECT_EQ(+line.y, kTypedY);
    EXPECT_EQ(TextLineFontName(line), "G1500010.QZE");
    const test::TPolylines hershey = HersheyLine(RunDir(), line);
    ASSERT_FALSE(hershey.empty());
    const TBox placed = ExtentOf(hershey);

    std::vector<std::pair<std::string, TDinIsoDialect>> programs;
    for (TDinIsoDialect d : kRoadDialects) programs.emplace_back(RoadStem(d), d);
    programs.emplace_back("ROADB", 17);
    // Per program: its cuts against the job and against the typed line.
    std::vector<std::pair<test::TPolylines, test::TPolylines>> pairs;
    for (std::size_t k = 0; k < programs.size(); ++k) {
        const auto& [stem, d] = programs[k];
        SCOPED_TRACE(stem);
        const std::string path = Found(RunDir(), stem);
        ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
        // Written in the dialect asked for: its file extension (dialect 0
        // takes the user's own from record 14).
        if (d != 0) {
            EXPECT_EQ(Upper(fs::path(path).extension().string()), Upper(NcFileExtension(d)));
        }
        std::string program = ReadAll(path);
        if (d == 17) {
            EXPECT_NE(program.find("WABECO"), std::string::npos) << program;
        }
        if (d == 15 || d == 17 || d == 50) program = "G90.1\n" + program;
        std::string calls;
        ASSERT_TRUE(Interpret(program, calls)) << program << ReadAll(RunPath("rs274.log"));
        // The dialects the probe stored leave the machine safe: the tool
        // lifted to the safety height before the first rapid in X and Y,
        // no such rapid at or below the material top, the tool at or above
        // the safety height at the end, spindle and coolant stopped.
        if (d != 17) {
            EXPECT_EQ(test::JoinedFaults(test::SafetyFaults(test::StepsOfCanonCalls(calls, program), gRoadSafetyHeight)),
                      "")
                << program;
        }
        const test::TPolylines cut = test::RunLines(test::CutRuns(test::CanonMoves(calls)));
        ASSERT_FALSE(cut.empty()) << program;
        const Recs job = Records(ReadAll(RunPath("JOB" + std::to_string(k + 1) + ".TMP")));
        ASSERT_FALSE(job.empty());
        pairs.emplace_back(cut, test::JobContours(job));
        pairs.emplace_back(cut, hershey);
        // The line lands where it was placed: the extent of its cuts is
        // that of the text laid out at the typed position.
        const TBox e = ExtentOf(cut);
        EXPECT_NEAR(e.x0, placed.x0, 0.01);
        EXPECT_NEAR(e.y0, placed.y0, 0.01);
        EXPECT_NEAR(e.x1, placed.x1, 0.01);
        EXPECT_NEAR(e.y1, placed.y1, 0.01);
    }
    // The cuts follow the job as preparation laid the text out, and every
    // stroke of the typed line, at its place, within 0.01 mm both ways.
    const std::vector<double> d = test::ShapelyHausdorff(RunDir(), pairs);
    for (std::size_t k = 0; k < programs.size(); ++k) {
        SCOPED_TRACE(programs[k].first);
        EXPECT_LE(d[2 * k], 0.01) << "from the job";
        EXPECT_LE(d[2 * k + 1], 0.01) << "from the typed line";
    }
    // The job file is emptied.
    EXPECT_EQ(fs::file_size(RunPath("VekAR1.TMP")), 0u);
}

// The import menu (9925) and the export menu's page of all formats: both
// shown, a format not built says so, the export menu stays open until Esc.
TEST_F(ExportRun, FormatMenusOnTheScreen) {
    gShots = RunDir();
    ShellServices.startWindow = [] {
        test::WriteRecordFile("Layer0.TMP", SquareLayer());
        CountAllLayerRecords();
        std::array<u8, 51> layers{};
        layers[0] = 1;
        WriteParamRecord(19, layers.data(), 51);
        TMenuList m;
        BuildImportMenu(ReadImportFavourites(), m);
        const TMenuListLayout imp = LayoutMenuList(m, 21, 2, 0);
        const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
        const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
                  ay = (c.actionButton.top + c.actionButton.bottom) / 2;
        // Import: the favourites page, Esc. Export: DXF from the page of all
        // formats, its file dialog left with Esc, then the menu with Esc.
        std::string s = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 9925) + "wait 500\npng " + gShots +
                        "import-menu.png\nkey Esc\nwait 300\n";
        (void)imp;
        s += "key Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" + test::Tap(ax, ay) + "wait 800\npng " +
             gShots + "export-menu.png\n" + test::ExportMenuEntry(3104, ax, ay) + "wait 500\npng " + gShots +
             "export-all.png\nkey Esc\nwait 300\nkey Esc\nwait 500\nquit\n";
        EXPECT_TRUE(test::RunningBackend->AddScript(s));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    for (const char* png : {"import-menu.png", "export-menu.png", "export-all.png"}) EXPECT_TRUE(Exists(RunPath(png))) << png;
    EXPECT_FALSE(LogHas("#3104", "not available")) << ReadAll(RunPath("MENUREC.TXT"));
    // DXF became the first export favourite; the job file is emptied.
    EXPECT_EQ(SavedI16(21, 291), 3104);
    EXPECT_EQ(fs::file_size(RunPath("VekAR1.TMP")), 0u);
}

// "Export paths" onto a full disk: the square goes out as FULL, then again
// under the same name while the disk is full (probe 3011 between the two).
// The previous program stays byte for byte, the write error is reported in
// its box, and nothing is left beside the program.
std::string gFullBefore;
void FillTheDiskUnderFull() {
    const std::string path = Found(gShots, "FULL");
    std::ifstream in(path, std::ios::binary);
    gFullBefore.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    faults::FailOperation(sys::BesideName(fs::path(path).filename().string()), 1, ENOSPC, faults::Op::Write);
}

TEST_F(ExportRun, FullDiskKeepsThePreviousProgram) {
    gShots = RunDir();
    gFullBefore.clear();
    RegisterCommandHandler(3011, 3011, FillTheDiskUnderFull);
    ShellServices.startWindow = [] {
        test::WriteRecordFile("Layer0.TMP", SquareLayer());
        CountAllLayerRecords();
        std::array<u8, 51> layers{};
        layers[0] = 1;
        WriteParamRecord(19, layers.data(), 51);
        std::string script = "wait 500\n" + test::ExportPathsScript("FULL") + test::kProbe;
        script += test::ExportPathsScript("FULL", "", "", "answer ok\nwait 300\n") + "quit\n";
        EXPECT_TRUE(test::RunningBackend->AddScript(script));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    faults::ClearFaults();
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(gJobCopies, 2) << log;
    ASSERT_NE(gFullBefore.find("M30"), std::string::npos) << log;
    const std::string path = Found(RunDir(), "FULL");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(ReadAll(path), gFullBefore);
    EXPECT_FALSE(Exists(sys::BesideName(path)));
    EXPECT_TRUE(LogHas("#", MessageText(kMsgNcWriteError, -kMessageTextLength).substr(0, 12))) << log;
}

// 3186 with five copies of a square (layer 0) and the text "N" with
// serial number 01, step 1 (layer 1). Esc during copy `escIn` (0: none).
const std::string kSerialText = std::string("N") + kSerialMarker;
int gEscIn = 0;
bool gEscSeen = false;

std::string StoredText() {
    TTextLine l{};
    ReadStoredTextLine(kTextStoreName, 1, l);
    return l.text.Str();
}

void StartMultipleExport() {
    test::WriteRecordFile("Layer0.TMP", SquareLayer());
    CountAllLayerRecords();
    std::array<u8, 51> layers{};
    layers[0] = 1;
    layers[1] = 1;
    WriteParamRecord(19, layers.data(), 51);
    // The text on layer 1, whose tool sits at station 3 (asks nothing).
    TToolRecord t{};
    GetTool(t, 1);
    t.WSt = 3;
    t.FEt = 0.2f;
    PutTool(t, 1);
    TTextLine line = test::TestLine(kSerialText + "01", 76, 40, 0);
    line.font = "G1500010.QZE";
    std::ofstream(kTextStoreName, std::ios::binary) << test::StoreBytes(test::TestHeader(), {line});
    // Each copy counts the number up once its text is laid into the job:
    // Esc as copy k's text is done reads number k + 1.
    if (gEscIn > 0)
        KernelSignals.escPressed = [] {
            char want[16];
            std::snprintf(want, sizeof want, "%02d", gEscIn + 1);
            if (StoredText() != kSerialText + want) return false;
            gEscSeen = true;
            return true;
        };
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    // With Esc the export menu must not come: its DIN/ISO entry and the
    // file name then fall on the drawing.
    EXPECT_TRUE(test::RunningBackend->AddScript(
        "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3186) + "wait 500\n" + test::Tap(ax, ay) +
        "wait 500\ntext 5\nwait 50\nkey Enter\nwait 1500\n" + test::ExportMenuEntry(3107, ax, ay) + "wait 500\n" +
        test::DinIsoSettingsOk() + NameField() + "text COPIES\nwait 20\nkey Enter\nwait 800\nkey Esc\nwait 500\nquit\n"));
}

// Five blocks, each between a start and an end marker, with counting
// serial numbers, written through the export menu; the numbers stay
// counted on.
TEST_F(ExportRun, MultipleExportFramesEveryCopy) {
    gEscIn = 0;
    ShellServices.startWindow = StartMultipleExport;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const Recs job = Records(ReadAll(RunPath("JOB1.TMP")));
    std::vector<int> markers;
    std::vector<Recs> copies;
    for (const TVectorRecord& r : job) {
        if (r.kind == 128 && r.x == 0.0f) {
            markers.push_back(int(r.y));
            if (r.y == 1.0f) copies.emplace_back();
        } else if (!copies.empty()) {
            copies.back().push_back(r);
        }
    }
    EXPECT_EQ(markers, (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2, 1, 2})) << ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_FALSE(job.empty());
    EXPECT_EQ(+job.front().kind, 128);
    EXPECT_EQ(+job.back().kind, 128);
    // Every copy carries its own number: no two copies are alike.
    ASSERT_EQ(copies.size(), 5u);
    for (std::size_t a = 0; a < copies.size(); ++a)
        for (std::size_t b = a + 1; b < copies.size(); ++b)
            EXPECT_FALSE(copies[a].size() == copies[b].size() &&
                         std::memcmp(copies[a].data(), copies[b].data(), copies[a].size() * sizeof(TVectorRecord)) == 0)
                << a + 1 << " and " << b + 1;
    EXPECT_EQ(StoredText(), kSerialText + "06");
    EXPECT_FALSE(Found(RunDir(), "COPIES").empty());
    EXPECT_EQ(fs::file_size(RunPath("VekAR1.TMP")), 0u);
}

// Esc in the third copy: nothing is written, every copy's number is put
// back.
TEST_F(ExportRun, EscInAMultipleExportWritesNothing) {
    gEscIn = 3;
    gEscSeen = false;
    ShellServices.startWindow = StartMultipleExport;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    gEscIn = 0;
    EXPECT_TRUE(gEscSeen);
    EXPECT_TRUE(Found(RunDir(), "COPIES").empty());
    EXPECT_EQ(gJobCopies, 0) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(StoredText(), kSerialText + "01");
    EXPECT_EQ(fs::file_size(RunPath("VekAR1.TMP")), 0u);
}

// The direct export (3196) with the arc option of record 42 on: the job
// is fitted before it goes out. The fitting runs as wired; the test
// watches it and makes it fail for real. Esc: the key counts as pressed at
// the fitting's second poll, the question box comes and the script answers
// yes, so the fitting stops with a part written to VekAR2.TMP. Disk full:
// the write of VekAR2.TMP fails. Neither the part nor the unfitted job
// goes out, and the session log says why.
enum class TFitFailure : u8 { None, EscAnsweredYes, DiskFull };
TFitFailure gFitFailure = TFitFailure::None;
decltype(ExchangeServices.reduceAndFitArcs) gWiredFit = nullptr;
bool (*gWiredEsc)() = nullptr;
int gFits = 0, gFitPolls = 0;
bool gFitting = false;
std::uintmax_t gFittedBytes = 0;  // VekAR2.TMP as the fitting left it

void WatchedFit(const std::string& source, const std::string& target, u8 flags, f32 maxRadius, f32 tolerance,
                f32 maxSweep) {
    ++gFits;
    gFitPolls = 0;
    if (gFitFailure == TFitFailure::DiskFull) faults::FailOperation(kFittedJobFile, 1, ENOSPC, faults::Op::Write);
    gFitting = true;
    gWiredFit(source, target, flags, maxRadius, tolerance, maxSweep);
    gFitting = false;
    faults::ClearFaults();
    std::error_code ec;
    gFittedBytes = fs::file_size(target, ec);
}

bool EscInTheFitting() {
    if (gFitting && gFitFailure == TFitFailure::EscAnsweredYes) return ++gFitPolls == 2 && ConfirmEscAbort();
    return gWiredEsc();
}

// A circle of 600 points on layer 0: long enough for several Esc polls of
// the fitting.
Recs CircleLayer() {
    Recs r = SquareLayer();
    const TVectorRecord end = r.back();
    r.resize(kPathHeaderRecords);
    for (int i = 0; i <= 600; ++i) {
        const double a = 2 * std::numbers::pi * i / 600;
        r.push_back(MakeRecord(i == 0 ? 11 : 10, f32(20 + 5 * std::cos(a)), f32(20 + 5 * std::sin(a))));
    }
    r.push_back(end);
    return r;
}

TEST_F(ExportRun, AFailedArcFittingSendsNothing) {
    const struct {
        TFitFailure failure;
        const char* what;
        const char* logged;  // a line of the session log that says why
    } cases[] = {
        {TFitFailure::None, "no failure", nullptr},
        {TFitFailure::EscAnsweredYes, "Esc answered yes", "Abbruch mit Esc-Taste"},
        {TFitFailure::DiskFull, "disk full", "IOResult 101"},
    };
    std::uintmax_t wholeFitting = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gFitFailure = c.failure;
        gFits = 0;
        gFittedBytes = 0;
        gJobCopies = 0;
        fs::remove(RunPath("JOB1.TMP"));
        if (const std::string nc = Found(RunDir(), "ARCS"); !nc.empty()) fs::remove(nc);
        ShellServices.startWindow = [] {
            test::WriteRecordFile("Layer0.TMP", CircleLayer());
            CountAllLayerRecords();
            std::array<u8, 51> layers{};
            layers[0] = 1;
            WriteParamRecord(19, layers.data(), 51);
            std::array<u8, 117> arcs{};
            ReadParamRecord(kArcOptionRecord, arcs.data(), 117);
            arcs[kArcOptionByte] = 1;
            WriteParamRecord(kArcOptionRecord, arcs.data(), 117);
            // The wiring is the test's: a run of the loop finds the watch
            // of the run before it in place.
            if (ExchangeServices.reduceAndFitArcs != WatchedFit) {
                gWiredFit = ExchangeServices.reduceAndFitArcs;
                ExchangeServices.reduceAndFitArcs = WatchedFit;
            }
            if (KernelSignals.escPressed != EscInTheFitting) {
                gWiredEsc = KernelSignals.escPressed;
                KernelSignals.escPressed = EscInTheFitting;
            }
            // 3196 repeats the last format, DIN/ISO, with no question
            // before the job reaches its entry: a job that went out wrongly
            // would be copied there. Only the file name is asked after it.
            TFormatFavourites f = ReadExportFavourites();
            MoveExportFavourite(f, 3107);
            WriteExportFavourites(f);
            std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3196) + "wait 800\n";
            if (gFitFailure == TFitFailure::None)
                script += NameField() + "text ARCS\nwait 20\nkey Enter\nwait 800\n";
            else if (gFitFailure == TFitFailure::EscAnsweredYes)
                script += "answer yes\nwait 1500\n";
            else
                script += "wait 1500\n";
            EXPECT_TRUE(test::RunningBackend->AddScript(script + "quit\n"));
        };
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        const std::string log = ReadAll(RunPath("MENUREC.TXT"));
        EXPECT_EQ(gFits, 1) << log;
        if (c.failure == TFitFailure::None) {
            // The fitted job went out: the writer got what the fitting wrote.
            wholeFitting = gFittedBytes;
            ASSERT_GT(wholeFitting, 0u);
            EXPECT_EQ(gJobCopies, 1) << log;
            EXPECT_EQ(fs::file_size(RunPath("JOB1.TMP")), wholeFitting);
            EXPECT_FALSE(Found(RunDir(), "ARCS").empty()) << log;
        } else {
            EXPECT_EQ(gJobCopies, 0) << log;
            EXPECT_TRUE(Found(RunDir(), "ARCS").empty());
            EXPECT_TRUE(LogHas("#", c.logged)) << log;
        }
        if (c.failure == TFitFailure::EscAnsweredYes) {
            // Esc stopped the fitting part way: what it had was written.
            EXPECT_GT(gFittedBytes, 0u);
            EXPECT_LT(gFittedBytes, wholeFitting);
        }
        EXPECT_EQ(fs::file_size(RunPath(kFittedJobFile)), 0u);
        EXPECT_EQ(fs::file_size(RunPath(kJobFile)), 0u);
    }
    gFitFailure = TFitFailure::None;
}

// 3189 from the tool bar's export button with a square on layer 0: the
// hand-off routes as a table (route 7 writes Mach3's file complete and
// starts nothing; route 2 starts the program with exactly the NC path).
int gRoute = 0;
std::vector<std::vector<std::string>> gStarts;
std::string gStartDir;

TEST_F(ExportRun, DirectMillingHandsTheJobToTheControlProgram) {
    struct Row {
        int route;
        const char* ncName;
        TDinIsoDialect dialect;
        bool starts;
    };
    WriteParams(1, 1);
    for (const Row& r : {Row{7, "mach3 job.tap", 86, false}, Row{2, "r2 $(id).NC", 50, true}}) {
        SCOPED_TRACE(r.route);
        gRoute = r.route;
        gStarts.clear();
        gStartDir = RunDir();
        WriteAll(RunPath("ctl.sh"), "#!/bin/sh\n");  // route 2 wants its program present
        chmod(RunPath("ctl.sh").c_str(), 0755);
        ShellServices.startWindow = [] {
            test::WriteRecordFile("Layer0.TMP", SquareLayer());
            CountAllLayerRecords();
            std::array<u8, 51> layers{};
            layers[0] = 1;
            WriteParamRecord(19, layers.data(), 51);
            TDinIsoSettings s = test::StoredRecord14();
            s.HandoffRoute = i16(gRoute);
            s.Mach3Path = sys::FromOsPath(gStartDir + "mach3 job.tap");
            s.HandoffNcFile = sys::FromOsPath(gStartDir + "r2 $(id).NC");
            s.CharlyRobotPath = sys::FromOsPath(gStartDir + "ctl.sh");
            test::StoreRecord14(s);
            HandoffStart = [](const std::vector<std::string>& argv, const std::string&) {
                gStarts.push_back(argv);
                return true;
            };
            ShellServices.redrawScreen(2);
            const TButtonRec& b = ToolBarButtons[kTbExport];
            const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
            EXPECT_TRUE(test::RunningBackend->AddScript(
                "wait 2500\nmove " + std::to_string((b.left + b.right) / 2) + " " + std::to_string((b.top + b.bottom) / 2) +
                "\nwait 50\n" + test::Tap((b.left + b.right) / 2, (b.top + b.bottom) / 2) + "wait 500\n" +
                test::Tap((c.actionButton.left + c.actionButton.right) / 2,
                          (c.actionButton.top + c.actionButton.bottom) / 2) +
                "wait 1500\nquit\n"));
        };
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        EXPECT_TRUE(LogHas("#3189")) << ReadAll(RunPath("MENUREC.TXT"));
        const std::string nc = RunPath(r.ncName);
        ASSERT_TRUE(Exists(nc)) << ReadAll(RunPath("MENUREC.TXT"));
        EXPECT_FALSE(Exists(nc + ".part"));
        EXPECT_EQ(SavedI16(kDinIsoSettingsRecord, 37), r.dialect);
        // A program with the square in it (its far corner at 20).
        const std::string program = ReadAll(nc);
        EXPECT_NE(program.find("20"), std::string::npos) << program;
        if (r.starts) {
            ASSERT_EQ(gStarts.size(), 1u);
            EXPECT_EQ(gStarts[0], (std::vector<std::string>{sys::FromOsPath(RunPath("ctl.sh")), nc}));
        } else {
            EXPECT_TRUE(gStarts.empty());
        }
        EXPECT_EQ(fs::file_size(RunPath("VekAR1.TMP")), 0u);
    }
}

}  // namespace
}  // namespace quor
