// A DXF drawing imported from the menus in a scripted run of the whole
// program: Import DXF in the Import / Export list, the file typed into the
// file dialog, the join question answered yes and the tool-name question
// no. The layers then hold ezdxf's geometry layer by layer, the three lines
// of one layer form one contour, and the text store holds the TEXT entity.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DxfImportSupport.h"
#include "drawing/SelectionState.h"
#include "exchange/DxfImportCommands.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "platform/PascalFile.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

std::string gDxfRunDir;
std::string gDxfRunFile = "run.dxf";
bool gDxfRunQuitAtJoin = false;  // the quit message instead of an answer to the join question

void StartDxfImportRun() {
    std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, kDxfImportCommand) + "wait 800\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text " + sys::FromOsPath(gDxfRunDir + gDxfRunFile) +
              "\nwait 20\nkey Enter\n";
    // A file of a later release first shows the release warning.
    if (gDxfRunFile != "run.dxf") script += "answer ok\n";
    if (gDxfRunQuitAtJoin) script += "wait 1500\nquit\n";
    // The texts' style "Standard" has no font here: one notice says so.
    else script += "answer yes\nanswer no\nanswer ok\nwait 1500\npng " + gDxfRunDir + "dxf-import.png\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

// A drawing with its outline on layer "OUT" only, imported, then straight
// away Select all and the probe (File, Open), which notes what is
// selected: the import made the layer it filled current, so the selection
// a command such as Correction 2D works on holds the outline.
i32 gDxfRunSelected = -1;

void StartDxfThenSelectAll() {
    std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, kDxfImportCommand) + "wait 800\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text " + sys::FromOsPath(gDxfRunDir + "outline.dxf") +
              "\nwait 20\nkey Enter\nanswer yes\nanswer no\nwait 1500\n";
    script += "key Alt+S\nwait 300\n" + test::MenuListEntry(16, 43) + "wait 300\n" + test::kProbe + "wait 300\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

// The layers after a run against ezdxf's reading of the file (scaled to mm):
// the Hausdorff distance of every layer, and the contours of each layer
// with the number of closed ones.
struct DxfRunLayers {
    std::map<std::string, double> distance;
    std::map<std::string, std::pair<int, int>> contours;  // all, closed
    std::string said;
};

DxfRunLayers JudgeDxfRunLayers(const std::string& dir, const std::string& file, const std::string& scale) {
    DxfRunLayers out;
    TDxfInfoFlags flags = 0;
    TDxfReadError error = kDxfOk;
    ReadDxfFile(dir + file, dir + "v.tmp", dir + "t.tmp", dir + "l.tmp", flags, error);
    EXPECT_EQ(error, kDxfOk);
    const auto recs = test::DxfReadStructs<TVectorRecord>(dir + "v.tmp");
    std::map<int, std::string> names;
    for (std::size_t k = 0; k + 2 < recs.size(); ++k)
        if (recs[k].kind == 128) names[int(recs[k].x)] = test::DxfLayerName(recs[k + 1], recs[k + 2]);
    std::ostringstream ours;
    ours.precision(10);
    for (const auto& [layer, name] : names) {
        const auto back = test::DxfReadStructs<TVectorRecord>(dir + "Layer" + std::to_string(layer) + ".TMP");
        ours << "L " << name << "\n";
        std::vector<TVectorRecord> c;
        std::pair<int, int>& counts = out.contours[name];
        auto finish = [&c, &counts] {
            if (c.size() < 2) return;
            ++counts.first;
            counts.second += c.front().x == c.back().x && c.front().y == c.back().y;
        };
        for (const TVectorRecord& r : back) {
            if (r.kind == 11) {
                finish();
                c.clear();
                ours << "M " << r.x << " " << r.y << "\n";
            } else if (r.kind == 10 || r.kind == 12) {
                ours << "D " << r.x << " " << r.y << "\n";
            } else {
                continue;
            }
            c.push_back(r);
        }
        finish();
    }
    std::ofstream(dir + "ours.txt", std::ios::binary) << ours.str();
    out.said = test::DxfRunCommand(quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                   "/tests/exchange/dxf_import_oracle.py' '" + dir + file + "' '" + dir +
                                   "ours.txt' " + scale + " 2>&1");
    std::istringstream in(out.said);
    for (std::string word; in >> word;) {
        if (word != "H") {
            std::string rest;
            std::getline(in, rest);
            continue;
        }
        std::string layer;
        double d = 0;
        in >> layer >> d;
        out.distance[layer] = d;
    }
    return out;
}

class DxfImportRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gDxfRunFile = "run.dxf";
        gDxfRunQuitAtJoin = false;
    }
    void WriteFixtures() {
        const std::string said = test::DxfRunCommand(quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                                     "/tests/exchange/dxf_import_fixtures.py' '" + RunDir() + "' 2>&1");
        ASSERT_TRUE(said.empty()) << said;
    }
};

// An R2000 drawing in inches (LWPOLYLINE with bulges, ELLIPSE, SPLINE and
// blocks of them scaled, turned and mirrored), joined: every layer at its
// size in mm (within 0.002 of ezdxf's geometry times 25.4), the closed
// outlines closed, the open ones open and whole.
TEST_F(DxfImportRun, LaterReleaseInInchesJoinedAtItsSize) {
    gDxfRunDir = RunDir();
    gDxfRunFile = "later_in.dxf";
    WriteFixtures();
    ShellServices.startWindow = StartDxfImportRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const DxfRunLayers got = JudgeDxfRunLayers(RunDir(), "later_in.dxf", "25.4");
    for (const char* layer : {"0", "LWOPEN", "LWCLOSED", "ELLFULL", "ELLPART", "ELLMIRROR", "SPLINE", "RSPLINE"}) {
        ASSERT_TRUE(got.distance.count(layer)) << layer << "\n" << got.said;
        EXPECT_GE(got.distance.at(layer), 0.0) << layer << "\n" << got.said;
        EXPECT_LE(got.distance.at(layer), 0.002) << layer;
    }
    const std::map<std::string, std::pair<int, int>> want = {
        {"LWOPEN", {1, 0}},  {"LWCLOSED", {1, 1}}, {"ELLFULL", {1, 1}}, {"ELLPART", {1, 0}},
        {"ELLMIRROR", {1, 0}}, {"SPLINE", {1, 0}},   {"RSPLINE", {1, 0}}};
    for (const auto& [layer, counts] : want) {
        const std::pair<int, int> seen = got.contours.count(layer) ? got.contours.at(layer) : std::pair<int, int>();
        EXPECT_EQ(seen, counts) << layer;
    }
}

// The quit message while the join question is open: the program ends, and
// what was read is in the layers all the same.
TEST_F(DxfImportRun, QuitAtTheJoinQuestionKeepsTheDrawing) {
    gDxfRunDir = RunDir();
    gDxfRunQuitAtJoin = true;
    WriteFixtures();
    ShellServices.startWindow = StartDxfImportRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const DxfRunLayers got = JudgeDxfRunLayers(RunDir(), "run.dxf", "1");
    EXPECT_EQ(got.distance.size(), 4u) << got.said;
    for (const auto& [layer, d] : got.distance) {
        EXPECT_GE(d, 0.0) << layer << "\n" << got.said;
        EXPECT_LE(d, 0.002) << layer;
    }
}

TEST_F(DxfImportRun, DrawingIntoTheLayersFromTheMenu) {
    gDxfRunDir = RunDir();
    const std::string said = test::DxfRunCommand(quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                                 "/tests/exchange/dxf_import_fixtures.py' '" + RunDir() + "' 2>&1");
    ASSERT_TRUE(said.empty()) << said;
    ShellServices.startWindow = StartDxfImportRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(LogHas("#3026", "not available")) << log;
    EXPECT_TRUE(Exists(RunPath("dxf-import.png")));

    // The layer of every DXF layer name, as the reader numbers them.
    TDxfInfoFlags flags = 0;
    TDxfReadError error = kDxfOk;
    ReadDxfFile(RunPath("run.dxf"), RunPath("v.tmp"), RunPath("t.tmp"), RunPath("l.tmp"), flags, error);
    ASSERT_EQ(error, kDxfOk);
    const auto recs = test::DxfReadStructs<TVectorRecord>(RunPath("v.tmp"));
    std::map<int, std::string> names;
    for (std::size_t k = 0; k + 2 < recs.size(); ++k)
        if (recs[k].kind == 128) names[int(recs[k].x)] = test::DxfLayerName(recs[k + 1], recs[k + 2]);
    ASSERT_GE(names.size(), 4u);

    std::ostringstream ours;
    ours.precision(10);
    int edgeMoves = -1;
    for (const auto& [layer, name] : names) {
        const auto back = test::DxfReadStructs<TVectorRecord>(RunPath("Layer" + std::to_string(layer) + ".TMP"));
        ours << "L " << name << "\n";
        int moves = 0;
        for (const TVectorRecord& r : back) {
            if (r.kind == 11) ours << "M " << r.x << " " << r.y << "\n", ++moves;
            else if (r.kind == 10 || r.kind == 12) ours << "D " << r.x << " " << r.y << "\n";
        }
        if (name == "EDGE") edgeMoves = moves;
    }
    EXPECT_EQ(edgeMoves, 1) << "the three touching lines are one contour";
    WriteAll(RunPath("ours.txt"), ours.str());
    const std::string judged = test::DxfRunCommand(quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                                   "/tests/exchange/dxf_import_oracle.py' '" + RunPath("run.dxf") +
                                                   "' '" + RunPath("ours.txt") + "' 2>&1");
    std::istringstream in(judged);
    std::string word;
    int layers = 0;
    while (in >> word) {
        if (word != "H") {
            std::string rest;
            std::getline(in, rest);
            continue;
        }
        std::string layer;
        double d = 0;
        in >> layer >> d;
        ++layers;
        EXPECT_GE(d, 0.0) << layer << "\n" << judged;
        EXPECT_LE(d, 0.002) << layer;
    }
    EXPECT_EQ(layers, 4) << judged;

    // The text store: one line, the TEXT entity's.
    const std::string store = ReadAll(RunPath(kTextStoreName));
    ASSERT_GE(store.size(), std::size_t(kTextHeaderSize + kTextLineSize));
    TTextBlockHeader h{};
    std::memcpy(&h, store.data(), sizeof h);
    EXPECT_EQ(int{h.lineCount}, 1);
    TTextLine t{};
    std::memcpy(&t, store.data() + kTextHeaderSize, sizeof t);
    EXPECT_EQ(t.text.Str(), "LABEL");
    EXPECT_FLOAT_EQ(f32{t.x}, 50.0f);
    EXPECT_FLOAT_EQ(f32{t.height}, 5.0f);
}

TEST_F(DxfImportRun, SelectAllStraightAfterTheImportTakesTheOutline) {
    gDxfRunDir = RunDir();
    WriteFixtures();
    gDxfRunSelected = -1;
    RegisterCommandHandler(3011, 3011, [] { gDxfRunSelected = SelectionPresent ? FileRecordCount(kSelectionFile) : 0; });
    ShellServices.startWindow = StartDxfThenSelectAll;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    RegisterCommandHandler(3011, 3011, nullptr);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    // The outline's layer: the one layer file that holds its five records.
    int outline = -1;
    for (int n = 0; n <= 50 && outline < 0; ++n)
        if (test::DxfReadStructs<TVectorRecord>(RunPath("Layer" + std::to_string(n) + ".TMP")).size() == 5) outline = n;
    ASSERT_GT(outline, 0) << "the outline is not on the layer current at the start\n" << log;
    EXPECT_TRUE(LogHas("#3026", "AktLayer# " + std::to_string(outline))) << log;
    EXPECT_EQ(gDxfRunSelected, 5) << log;
}

}  // namespace
}  // namespace quor
