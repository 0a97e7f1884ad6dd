// The relief file commands in a scripted run of the whole program: the
// relief workspace's codes (its table) open a packed relief through the
// file dialog, import an .RLF and a .BFF, write the relief as a line
// program and define a new relief with the short dialog (the info panel
// shows its size); at the end the user saves the working relief as .QRP
// when quitting. A damaged file leaves the working relief byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/base/ProgramDirs.h"
#include "shell/ProgramStart.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoJob.h"
#include "relief/QRL_Pack.h"
#include "relief/ReliefFileCommands.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefInfoPanel.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "shell/ShellServices.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

using test::PutLe;
using test::ReliefFileBytes;
using test::ReliefSpec;

// Typed into the open file dialog: the name field cleared, the name, Enter.
std::string RfcDialogName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = std::to_string((f.left + f.right) / 2) + " " + std::to_string((f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 24; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
}

void (*RfcRun(i16 code))() {
    for (const TReliefFileCommandRow& row : ReliefFileCommandTable)
        if (row.code == code) return row.run;
    return nullptr;
}

// What each step left, taken inside the run.
struct RfcSteps {
    std::string afterOpen, afterBadOpen, afterRlf, afterBff, afterNew, afterFull;
    bool panelGreen = false;
    std::string pics;
    bool badStep = false;
};
RfcSteps Steps;

std::string RfcWorking() {
    std::ifstream f("RELAR0.TMR", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void RfcSession() {
    ShortString<255> folder(Steps.pics);
    WriteParamRecord(kReliefFolderRecord, &folder, 256);
    WriteParamRecord(kReliefImportFolderRecord, &folder, 256);
    std::string script = RfcDialogName("in.QRP");
    if (Steps.badStep) script += RfcDialogName("bad.QRP") + "answer ok\nwait 100\n";
    script += RfcDialogName("in.RLF") + RfcDialogName("in.BFF") + RfcDialogName("out.ISO");
    script += "wait 300\npng quick-dialog.png\nkey Enter\nwait 50\nkey Enter\nwait 50\nkey Enter\nwait 400\n";  // the short dialog
    // The full dialog: x step 0.5 typed into field 7, every other field as offered.
    script += "wait 300\npng full-dialog.png\n";
    for (int k = 0; k < 6; ++k) script += "key Enter\nwait 30\n";
    script += "key End\n";
    for (int k = 0; k < 12; ++k) script += "key Back\n";
    script += "text 0.5\nkey Enter\nwait 30\nkey End\n";
    for (int k = 0; k < 12; ++k) script += "key Back\n";
    script += "text 0.5\nkey Enter\nwait 30\nkey Enter\nwait 400\n";
    // Quitting: the save question, the save dialog, no data cleared.
    script += "quit\nanswer yes\n" + RfcDialogName("saved.QRP") + "wait 8000\nkey Esc\nwait 300\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script));
    RfcRun(1751)();
    Steps.afterOpen = RfcWorking();
    if (Steps.badStep) {
        RfcRun(1751)();
        Steps.afterBadOpen = RfcWorking();
    }
    RfcRun(3301)();
    Steps.afterRlf = RfcWorking();
    RfcRun(3305)();
    Steps.afterBff = RfcWorking();
    ExportReliefIsoCommand();
    RfcRun(1715)();
    Steps.afterNew = RfcWorking();
    const i32 rgb = ReliefInfoColour(0);
    const u32 want = u32(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    Steps.panelGreen = test::RunningBackend->Screen().At(ScreenWidth - 100, ScreenHeight - 8) == want;
    test::RunningBackend->DumpPng("new-relief.png");
    std::array<u8, kReliefSettingsBytes> settings{};
    ReadParamRecord(kReliefSettingsRecord, settings.data(), kReliefSettingsBytes);
    settings[kReliefSettingsShortDialog] = 0;
    WriteParamRecord(kReliefSettingsRecord, settings.data(), kReliefSettingsBytes);
    RfcRun(1715)();
    Steps.afterFull = RfcWorking();
}

class ReliefFileCommandsRun : public test::ProgramRun {
protected:
    std::string working_, packedSource_;
    void Arrange(bool bad) {
        WriteParams(1, 1);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[std::size_t(ParamRecordOffset(3) + 87)] = 0;  // ask to save when quitting
        // The grey relief view: the lit one polls Esc on every row, which
        // takes the keys this script types into the dialogs.
        par[std::size_t(ParamRecordOffset(58) + 10)] = 1;
        WriteAll(RunPath("QUOR.PAR"), par);
        std::filesystem::create_directories(RunPath("pics"));
        working_ = ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 2, .zmax = 4, .name = "MINE"}, {1, 2, 3, 4});
        WriteAll(RunPath("RELAR0.TMR"), working_);
        std::vector<i16> h(30 * 40);
        for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16((k % 40) * 10 + (k / 40));
        packedSource_ = ReliefFileBytes(ReliefSpec{.rows = 30, .columns = 40, .zmax = 419, .name = "PACKED"}, h);
        WriteAll(RunPath("pics/src.QRL"), packedSource_);
        ASSERT_TRUE(PackReliefFile(RunPath("pics/src.QRL"), RunPath("pics/in.QRP")));
        WriteAll(RunPath("pics/bad.QRP"), ReadAll(RunPath("pics/in.QRP")).substr(0, 90));
        // An .RLF of 3 x 5 with heights -10..40, 100 units per mm.
        std::string rlf(128, '\0');
        PutLe<u16>(rlf, 9, 3);
        PutLe<u16>(rlf, 11, 5);
        PutLe<f32>(rlf, 25, 0.5f);
        PutLe<i16>(rlf, 29, -10);
        PutLe<i16>(rlf, 31, 40);
        PutLe<f32>(rlf, 33, 100.0f);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 8; ++c) {
                const i16 v = c < 5 ? i16(c * 10 - 10 + r) : 0;
                rlf.append(reinterpret_cast<const char*>(&v), 2);
            }
        WriteAll(RunPath("pics/in.RLF"), rlf);
        std::string bff(128, '\0');
        PutLe<f32>(bff, 13, 1.0f);
        PutLe<f32>(bff, 17, 1.0f);
        PutLe<u16>(bff, 29, 4);
        PutLe<u16>(bff, 33, 2);
        for (int k = 0; k < 8; ++k) {
            const f32 v = f32(k) * 0.5f;
            bff.append(reinterpret_cast<const char*>(&v), 4);
        }
        WriteAll(RunPath("pics/in.BFF"), bff);
        Steps = RfcSteps{};
        Steps.pics = WorkDir + "pics\\";
        Steps.badStep = bad;
    }
};

TEST_F(ReliefFileCommandsRun, OpenImportExportNewAndSaveWhenQuitting) {
    Arrange(true);
    const int code = Run("", [] { ShellServices.startWindow = RfcSession; }, false);
    EXPECT_EQ(code, kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    // 1751: the packed relief unpacked, byte for byte.
    EXPECT_EQ(Steps.afterOpen, packedSource_) << log;
    // A cut packed file: refused, the working relief unchanged.
    EXPECT_EQ(Steps.afterBadOpen, packedSource_);
    EXPECT_TRUE(LogHas("#0000 : Relief refused")) << log;
    // 3301: shifted by +10, zmin 0, zmax 42 (the highest point, 32, shifted).
    ASSERT_GE(Steps.afterRlf.size(), 128u);
    EXPECT_EQ(test::GetLe<u16>(Steps.afterRlf, 4), 5);
    EXPECT_EQ(test::GetLe<i16>(Steps.afterRlf, 8), 42);
    EXPECT_EQ(test::ReliefHeights(Steps.afterRlf)[4], 40);
    // 3305: 2 x 4 from depths 0..3.5, the deepest the lowest.
    ASSERT_GE(Steps.afterBff.size(), 128u);
    EXPECT_EQ(test::GetLe<u16>(Steps.afterBff, 2), 2);
    EXPECT_EQ(test::ReliefHeights(Steps.afterBff).back(), 0);
    EXPECT_EQ(Steps.afterBff.substr(65, u8(Steps.afterBff[64])), "From in.BFF");
    // The point program: the first lift, then per row a rapid move over its
    // first point, the four points and a lift.
    const std::string iso = ReadAll(RunPath("pics/out.ISO"));
    EXPECT_NE(iso.find("(From in.BFF)"), std::string::npos) << iso;
    std::string calls;
    EXPECT_TRUE(test::InterpretWithRs274(RunDir(), iso + "M2\n", "", calls)) << ReadAll(RunPath("rs274.log"));
    EXPECT_EQ(test::CanonMoves(calls).size(), 1u + 2u * (1 + 4 + 1)) << calls;
    // 1715: a flat DEFREL over the work area; the panel on its green background.
    ASSERT_GE(Steps.afterNew.size(), 128u);
    EXPECT_EQ(Steps.afterNew.substr(65, 6), "DEFREL");
    EXPECT_EQ(test::ReliefHeights(Steps.afterNew), std::vector<i16>(841 * 841, 0));
    EXPECT_TRUE(Steps.panelGreen);
    EXPECT_TRUE(Exists(RunPath("new-relief.png")));
    EXPECT_TRUE(Exists(RunPath("quick-dialog.png")));
    EXPECT_TRUE(Exists(RunPath("full-dialog.png")));
    // The full dialog at 0.5 mm over the 100 x 100 work area: 201 x 201.
    ASSERT_GE(Steps.afterFull.size(), 128u);
    EXPECT_EQ(test::GetLe<u16>(Steps.afterFull, 2), 201);
    EXPECT_EQ(test::GetLe<u16>(Steps.afterFull, 4), 201);
    EXPECT_FLOAT_EQ(test::GetLe<f32>(Steps.afterFull, 10), 0.5f);
    // Quitting: saved packed, and the reference codec reads it back.
    ASSERT_TRUE(Exists(RunPath("pics/saved.QRP"))) << log;
    ASSERT_TRUE(test::RunReliefOracle("qrp_codec.py", "unpack '" + RunPath("pics/saved.QRP") + "' '" + RunPath("back.QRL") + "'"));
    EXPECT_EQ(ReadAll(RunPath("back.QRL")), Steps.afterFull);
}

std::array<u8, kReliefSettingsBytes> RfcOptionsAfter{};

void RfcOptionsSession() {
    std::string script = "wait 300\npng options-dialog.png\nkey N\nkey Enter\nwait 30\nkey Y\nkey Enter\nwait 30\nkey End\n";
    for (int k = 0; k < 6; ++k) script += "key Back\n";
    script += "text 5\nkey Enter\nwait 300\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script + "quit\n"));
    ReliefOptionsDialog();
    ReadParamRecord(kReliefSettingsRecord, RfcOptionsAfter.data(), kReliefSettingsBytes);
}

TEST_F(ReliefFileCommandsRun, OptionsDialogStoresTheSaveFormTheDialogAndTheContrast) {
    WriteParams(1, 1);
    const int code = Run("", [] { ShellServices.startWindow = RfcOptionsSession; }, false);
    EXPECT_EQ(code, kExitQuitMessage);
    EXPECT_EQ(RfcOptionsAfter[kReliefSettingsSaveForm], 0);     // not packed
    EXPECT_EQ(RfcOptionsAfter[kReliefSettingsShortDialog], 0);  // the full dialog, stored inverted
    EXPECT_EQ(RfcOptionsAfter[kReliefSettingsContrast], 5);
    EXPECT_TRUE(Exists(RunPath("options-dialog.png")));
}

}  // namespace
}  // namespace quor
