// A scripted run of the whole program through the stamp menu: the entry
// the stamp run calls opens the correction dialog, tools 1 and 2 are typed
// into the rows and the set is saved from the correction-set menu; after
// the table, record 7 and the rows changed, the set loads back with the
// same rows and record 7. The rows' headers start the work layers, the
// square depth path of the first tool is sharpened into WLayer0.TMP and
// written as a DIN/ISO program that rs274 reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../nc/Record14.h"
#include "PathRecordFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "nc/DinIsoWriter.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/PictureStore.h"
#include "shell/ProgramStart.h"
#include "fonts/TextStore.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/CorrectionDialog.h"
#include "toolpath/CorrectionSetMenus.h"
#include "toolpath/EngravingCorners.h"
#include "toolpath/PathParams.h"
#include "toolpath/WorkLayerFiles.h"

namespace quor {
namespace {

std::string gCsrDir;        // the run directory
std::string gCsrAkv;        // the set's file
std::string CsrPath(const std::string& name) { return gCsrDir + name; }
std::string gCsrScript;     // made once the menu file is open
TCorrectionRows gCsrRows[2];
bool gCsrAccepted[2] = {false, false};
TPathParams gCsrPath[2];
std::unique_ptr<TToolTable> gCsrTable[2];

void CsrFileDialog(const std::string&, const std::string&, u8, u8 mode, std::string& name) {
    if (mode == 1) TextBlockHeader.FileNote[0] = "stamp set";
    name = gCsrAkv;
}

TToolRecord CsrTool(const char* name, f32 tip, u16 station) {
    TToolRecord t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    InitToolRecord(t, 4);
    t.Nam = name;
    t.FEt = 1.0f;
    t.FrS = tip;
    t.FWi = 30.0f;
    t.SnR = 3.0f;
    t.VXY = 1.2f;
    t.EVZ = 0.3f;
    t.Spd = 18000;
    t.WSt = station;
    return t;
}

std::unique_ptr<TToolTable> StoredTable() {
    auto t = std::make_unique<TToolTable>();
    ReadParamRecord(kToolTableRecord, t.get(), kToolTableSize);
    return t;
}

// The square of side 10 at (20, 20), depth 1, counter-clockwise.
std::vector<TVectorRecord> CsrSquare() {
    return {{11, 20, 20, 1}, {12, 30, 20, 1}, {12, 30, 30, 1}, {12, 20, 30, 1}, {12, 20, 20, 1}};
}

// What the stamp run does with the dialog: here twice, with the table,
// record 7 and the rows changed in between; then the work layers and the
// program of layer 0.
void CsrStampRun() {
    f32 angle = 0, limit = 0, width = 0, tip = 0;
    char method = 0, ground = 0, direction = 0;
    gCsrAccepted[0] = EditCorrectionSettings(gCsrRows[0], angle, limit, width, tip, method, ground, direction, false);
    gCsrPath[0] = ReadPathParams();
    gCsrTable[0] = StoredTable();
    auto changed = StoredTable();
    changed->slots[1] = CsrTool("Other 1", 0.9f, 5);
    changed->slots[2] = CsrTool("Other 2", 0.1f, 6);
    WriteParamRecord(kToolTableRecord, changed.get(), kToolTableSize);
    TPathParams p = gCsrPath[0];
    p.A2 = p.A2 == 90.0f ? 45.0f : 90.0f;
    WriteParamRecord(kPathParamsRecord, &p, i32(sizeof p));
    TCorrectionSettings s = ReadCorrectionSettings();
    s.rows[0].slot = 7;
    s.rows[1].slot = -1;
    WriteCorrectionSettings(s);
    gCsrAccepted[1] = EditCorrectionSettings(gCsrRows[1], angle, limit, width, tip, method, ground, direction, false);
    gCsrPath[1] = ReadPathParams();
    gCsrTable[1] = StoredTable();
    if (!gCsrAccepted[1]) return;

    TCorrectionToolRow rows[10];
    for (int r = 0; r < 10; ++r) rows[r] = gCsrRows[1][std::size_t(r)];
    WriteRowHeaders(rows, 1);
    test::WriteRecordFile(CsrPath("SQUARE.TMP"), CsrSquare());
    SharpenDepthCorners(CsrPath("SQUARE.TMP"), WLayerTmpName(0), 0, rows[0]);
    auto layer = test::ReadRecordFile(WLayerTmpName(0));
    layer.push_back(TVectorRecord{9, 0, 0, 0});
    test::WriteRecordFile(WLayerTmpName(0), layer);
    TDinIsoSettings d = test::StoredRecord14();
    d.CurrentDialect = 0;
    test::StoreRecord14(d);
    WriteDinIsoProgram(WLayerTmpName(0), CsrPath("STAMP.NC"), "STAMP", true, 0);
}

using test::MenuListEntry;
using test::TapCentre;

class CorrectionSetRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gCsrDir = RunPath("");
        gCsrAkv = RunPath("STAMP1.AKV");
        RegisterCommandHandler(9929, 9929, [] { SelectMenu(29); });
        RegisterCommandHandler(2010, 2010, CsrStampRun);
        ShellServices.startWindow = [] {
            SelectFileHook = CsrFileDialog;
            auto t = StoredTable();
            t->slots[1] = CsrTool("Engraver 1", 0.2f, 1);
            t->slots[2] = CsrTool("Engraver 2", 0.5f, 2);
            WriteParamRecord(kToolTableRecord, t.get(), kToolTableSize);
            WriteCorrectionSettings(DefaultCorrectionSettings());
            const TCorrectionDialogLayout lay = CorrectionDialogLayout();
            TMenuList sets = CorrectionSetMenuList();
            const TMenuListLayout menu = LayoutMenuList(sets, 21, 2, 0);
            const std::string open = "key Alt+H\nwait 300\n" + MenuListEntry(30, 9929) + "wait 300\n" +
                                     MenuListEntry(29, 2010) + "wait 300\n";
            // Rows 1 and 2 take tools 1 and 2; the set is saved; OK.
            const std::string first = "text 1\nkey Enter\nwait 50\nkey Tab\nwait 50\ntext 2\nkey Enter\nwait 50\n"
                                      "key Tab\nwait 50\npng " + CsrPath("review-correction-rows.png") + "\n" +
                                      TapCentre(lay.correctionSets) + "wait 300\n" + TapCentre(menu.entries[1]) +
                                      "wait 300\nkey F1\nwait 300\n";
            // The second dialog: the set loaded back; OK.
            const std::string second = TapCentre(lay.correctionSets) + "wait 300\n" + TapCentre(menu.entries[0]) +
                                       "wait 300\npng " + CsrPath("review-correction-loaded.png") +
                                       "\nkey F1\nwait 500\n";
            EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + open + first + second + "quit\n"));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(9929, 9929, nullptr);
        RegisterCommandHandler(2010, 2010, nullptr);
        ProgramRun::TearDown();
    }
};

TEST_F(CorrectionSetRun, SetSavedAndLoadedBackThenSharpenedLayerReadByRs274) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(gCsrAccepted[0]) << log;
    ASSERT_TRUE(gCsrAccepted[1]) << log;
    EXPECT_EQ(ReadAll(gCsrAkv).size(), sizeof(TCorrectionSetFile));
    EXPECT_EQ(+gCsrRows[0][0].slot, 1);
    EXPECT_EQ(+gCsrRows[0][1].slot, 2);
    EXPECT_EQ(+gCsrRows[0][2].slot, -1);
    EXPECT_EQ(std::memcmp(&gCsrRows[1], &gCsrRows[0], sizeof(TCorrectionRows)), 0);
    EXPECT_EQ(std::memcmp(&gCsrPath[1], &gCsrPath[0], sizeof(TPathParams)), 0);
    for (int slot : {1, 2})
        EXPECT_EQ(std::memcmp(&gCsrTable[1]->slots[slot], &gCsrTable[0]->slots[slot], sizeof(TToolRecord)), 0) << slot;

    // The work layers: headers of rows 1 and 2; layer 0 with the sharpened square.
    EXPECT_EQ(test::ReadRecordFile(RunPath("WLayer1.TMP")).size(), 12u);
    const std::string program = ReadAll(RunPath("STAMP.NC"));
    ASSERT_FALSE(program.empty()) << log;
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D0.4 Z0 ;e1\nT2 P2 D1.0 Z0 ;e2\n", calls))
        << program << ReadAll(RunPath("rs274.log"));
    const auto moves = test::CanonMoves(calls);
    double deepest = 0;
    for (const auto& m : moves) deepest = std::min(deepest, m.to.z);
    EXPECT_NEAR(deepest, -1.0, 0.001) << program;
    // Each corner's excursion reaches Z 0 where the two cut edges of the
    // 30-degree cone at depth 1 meet: tan(30) outwards along both normals.
    const double t = std::tan(30.0 * test::kPiD / 180.0);
    const double corners[4][4] = {{30, 20, 1, -1}, {30, 30, 1, 1}, {20, 30, -1, 1}, {20, 20, -1, -1}};
    for (const auto& c : corners) {
        bool reached = false;
        for (const auto& m : moves)
            if (m.kind == 'F' && std::fabs(m.to.z) < 0.001 && std::fabs(m.to.x - (c[0] + t * c[2])) <= 0.005 &&
                std::fabs(m.to.y - (c[1] + t * c[3])) <= 0.005)
                reached = true;
        EXPECT_TRUE(reached) << c[0] << " " << c[1] << "\n" << program;
    }
}

}  // namespace
}  // namespace quor
