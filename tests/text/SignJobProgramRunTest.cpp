// "New sign" (command 37) from the Draw more menu in scripted runs of the
// whole program, over a drawing that holds a square: the save question
// answered "delete", the plate set in the layout-limits dialog, a line
// typed in the text workspace, the layer's tool given station 3 in the
// tool table, and the export to a DIN/ISO file, which LinuxCNC's
// interpreter reads back as the typed text laid out from its Hershey
// source. A cancel at the save question leaves every file as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "drawing/DrawingFixture.h"
#include "drawing/LayoutLimits.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoSettings.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/SaveQuestion.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

namespace fs = std::filesystem;
using test::Records;

constexpr const char* kFutural = "/usr/share/hershey-fonts/futural.jhf";
const Records kSquare = {MakeRecord(11, 10, 10), MakeRecord(10, 30, 10), MakeRecord(10, 30, 30),
                         MakeRecord(10, 10, 30), MakeRecord(10, 10, 10)};

// The files of the run directory with their contents (the session log
// left out: every command writes to it).
using TFiles = std::map<std::string, std::string>;
TFiles FilesHere() {
    TFiles out;
    for (const auto& e : fs::recursive_directory_iterator("."))
        if (e.is_regular_file() && e.path().filename() != "MENUREC.TXT") {
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().string()] = std::string((std::istreambuf_iterator<char>(in)), {});
        }
    return out;
}

struct TLook {
    TFiles files;
    TExtent2D limits{};
};
std::vector<TLook> gLooks;
void Look() { gLooks.push_back({FilesHere(), LayoutLimits}); }

// The centre of button k (0 save, 1 delete, 2 cancel) of the save question
// on a drawing with layer data only.
std::string SaveBoxButton(std::size_t k) {
    const BoxSpec spec = ButtonMessageBoxSpec("QUOR", SaveKindsText(1) + "\r\n" + MessageText(kMsgSaveFirst, -39),
                                              MessageText(100, -16), "SpeichUnter", MessageText(101, -16),
                                              "LOESCHEN", MessageText(609, -16), "Abbruch");
    i32 l = 0, t = 0, r = 0, b = 0;
    BoxButtonRect(spec, k, l, t, r, b);
    return "move " + std::to_string((l + r) / 2) + " " + std::to_string((t + b) / 2) + "\nwait 50\n" +
           test::Tap((l + r) / 2, (t + b) / 2);
}

const std::string kNewSign = "key Alt+R\nwait 100\nkey N\nwait 300\n";
const std::string kLook = "key Alt+F\nwait 50\nkey O\nwait 100\n";
// The layout-limits dialog at (0, 48): the zero point bottom left, the
// width 120, OK.
const std::string kPlate = test::Tap(371, 277) + "key Ctrl+Y\nwait 20\ntext 120\nwait 20\nkey Enter\nwait 50\n" +
                           test::Tap(460, 59) + "wait 300\n";
// One line typed, the workspace left with Back.
const std::string kType = "wait 300\ntext T\nwait 200\nkey Esc\nwait 100\nkey B\nwait 500\n";
// The tool table at the layer's tool (a fresh one after the new drawing):
// Enter down to the plunge depth (field 14), 0.2, on to the station (field
// 20), 3, and F1 for OK.
std::string DepthAndStation() {
    std::string s = "wait 300\n";
    for (int field = 9; field < 14; ++field) s += "key Enter\nwait 20\n";
    s += "text 0.2\nwait 20\n";
    for (int field = 14; field < 20; ++field) s += "key Enter\nwait 20\n";
    return s + "text 3\nwait 20\nkey F1\nwait 500\n";
}

std::string (*gScript)() = nullptr;

class SignJobRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        // No save question on quitting: its "no" would clear what the runs
        // leave to be checked.
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[std::size_t(ParamRecordOffset(3) + 87)] = 1;
        WriteAll(RunPath("QUOR.PAR"), par);
        gLooks.clear();
        RegisterCommandHandler(3011, 3011, Look);
        ShellServices.startWindow = [] {
            test::WriteRecords("Layer0.TMP", kSquare);
            CountAllLayerRecords();
            // Plain DIN/ISO, read by the interpreter as it is.
            TDinIsoSettings s{};
            ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
            s.CurrentDialect = 0;
            s.NumberingMode = 1;
            WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
            test::SetArcTolerance(0.01f);
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + gScript()));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    std::string Program(const std::string& stem) {
        for (const auto& e : fs::recursive_directory_iterator(RunDir()))
            if (e.is_regular_file() && e.path().stem() == stem) return ReadAll(e.path().string());
        return std::string();
    }
    TToolRecord SavedTool(int slot) {
        const std::string par = ReadAll(RunPath("QUOR.PAR"));
        TToolRecord t{};
        const std::size_t at = std::size_t(ParamRecordOffset(kToolTableRecord)) + std::size_t(slot) * sizeof t;
        if (par.size() >= at + sizeof t) std::memcpy(static_cast<void*>(&t), par.data() + at, sizeof t);
        return t;
    }
};

// The strokes of the stored lines laid out by the Hershey oracle.
std::vector<std::vector<test::TCanonPoint>> SignOracleStrokes(const std::string& dir, const TTextLine& l) {
    {
        std::ofstream spec(dir + "sign-lines.txt", std::ios::binary);
        char buf[160];
        std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g %d %.9g %c %.9g ", double(l.x), double(l.y), double(l.height),
                      int(l.alignment), double(l.angle), l.direction, double(l.spacing));
        spec << buf << l.text.Str() << "\n";
    }
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/fonts/oracles/hershey_layout.py' " + kFutural + " '" + dir + "sign-lines.txt' '" +
                            dir + "sign-out.txt'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<std::vector<test::TCanonPoint>> out;
    std::ifstream in(dir + "sign-out.txt");
    std::string word;
    while (in >> word) {
        if (word == "line") {
            int n = 0;
            in >> n;
            continue;
        }
        double x = 0, y = 0;
        in >> x >> y;
        if (word == "11") out.emplace_back();
        if (!out.empty()) out.back().push_back({x, y, 0});
    }
    return out;
}

TEST_F(SignJobRun, FromTheSaveQuestionToAnNcProgramOfTheTypedText) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    gScript = [] {
        return kNewSign + SaveBoxButton(1) + "wait 300\n" + kPlate + kType + DepthAndStation() +
               test::ExportRouteScript("SIGN", "0") + kLook + "quit\n";
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gLooks.size(), 1u) << log;
    EXPECT_TRUE(LogHas("#0037")) << log;
    // The square is gone; the plate is the one set in the dialog.
    EXPECT_TRUE(test::ReadRecords(RunPath("Layer0.TMP")).empty());
    EXPECT_FLOAT_EQ(+gLooks[0].limits.min.x, 0.0f);
    EXPECT_FLOAT_EQ(+gLooks[0].limits.min.y, 0.0f);
    EXPECT_FLOAT_EQ(+gLooks[0].limits.max.x, 120.0f);
    // The store holds the one typed line; the station went into record 15.
    TTextBlockHeader h{};
    const std::string store = ReadAll(RunPath(kTextStoreName));
    ASSERT_GE(store.size(), std::size_t(kTextHeaderSize));
    std::memcpy(&h, store.data(), kTextHeaderSize);
    ASSERT_EQ(+h.lineCount, 1);
    TTextLine line{};
    ASSERT_GT(ReadStoredTextLine(RunPath(kTextStoreName), 1, line), 0);
    EXPECT_EQ(line.text.Str(), "T");
    EXPECT_EQ(+line.layer, 0);
    const TToolRecord tool = SavedTool(0);
    EXPECT_EQ(+tool.WSt, 3);
    EXPECT_FLOAT_EQ(+tool.FEt, 0.2f);

    // The program: station 3 and cuts 0.2 deep along the T.
    const std::string program = Program("SIGN");
    ASSERT_FALSE(program.empty()) << log;
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T3 P3 D1.0 Z0 ;engraver\n", calls))
        << program << ReadAll(RunPath("rs274.log"));
    EXPECT_NE(calls.find("SELECT_TOOL(3)"), std::string::npos) << calls;
    const auto moves = test::CanonMoves(calls);
    const auto cut = test::CutTrace(moves);
    ASSERT_FALSE(cut.empty()) << program;
    for (const test::TCanonMove& m : moves) {
        if (m.kind != 'T' && m.from.z < 0) {
            EXPECT_NEAR(m.to.z, -0.2, 1e-6) << program;
        }
    }
    EXPECT_LE(test::TraceHausdorff(cut, SignOracleStrokes(RunDir(), line)), 0.011) << program;
}

TEST_F(SignJobRun, CancelAtTheSaveQuestionWritesNothing) {
    // The cancel button, and Esc (the corner button's answer).
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "cancel button");
        static bool byEsc;
        byEsc = esc;
        gScript = [] {
            return kLook + kNewSign + (byEsc ? std::string("key Esc\nwait 300\n") : SaveBoxButton(2) + "wait 300\n") +
                   kLook + "quit\n";
        };
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        const std::string log = ReadAll(RunPath("MENUREC.TXT"));
        ASSERT_EQ(gLooks.size(), 2u) << "no dialog came after the question\n" << log;
        EXPECT_TRUE(LogHas("#0037")) << log;
        EXPECT_EQ(gLooks[1].files, gLooks[0].files);
        EXPECT_EQ(test::Pack(test::ReadRecords(RunPath("Layer0.TMP"))), test::Pack(kSquare));
        EXPECT_TRUE(Program("SIGN").empty());
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace quor
