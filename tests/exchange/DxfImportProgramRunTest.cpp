// A DXF drawing imported from the menus in a scripted run of the whole
// program: Import DXF in the Import / Export list, the file typed into the
// file dialog, the join question answered yes and the tool-name question
// no. The layers then hold ezdxf's geometry layer by layer, the three lines
// of one layer form one contour, and the text store holds the TEXT entity.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DxfImportSupport.h"
#include "exchange/DxfImportCommands.h"
#include "foundation/files/LayerFiles.h"
#include "platform/PascalFile.h"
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

void StartDxfImportRun() {
    std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, kDxfImportCommand) + "wait 800\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text " + sys::FromOsPath(gDxfRunDir + "run.dxf") +
              "\nwait 20\nkey Enter\nanswer yes\nanswer no\nwait 1500\npng " + gDxfRunDir + "dxf-import.png\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class DxfImportRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
    }
};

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

}  // namespace
}  // namespace quor
