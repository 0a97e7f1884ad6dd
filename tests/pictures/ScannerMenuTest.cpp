// The scanner menu of the scanner workspace: its entries by what is there
// (clipboard picture, scanner program), a program whose file is gone
// dropped, the result files' order, and a damaged result file refused with
// message 26 and the raster kept.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/ScanTestSupport.h"
#include "pictures/scan/ScanPictures.h"
#include "pictures/scan/ScannerWorkspace.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "support/Recorders.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

class ScannerMenu : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        CamError = 0;
        ScanDpi = 300;
    }
    void SetProgram(const std::string& path) {
        u8 r[kScannerProgramRecordBytes] = {};
        r[0] = u8(path.size());
        std::memcpy(r + 1, path.data(), path.size());
        WriteParamRecord(kScannerProgramRecord, r, kScannerProgramRecordBytes);
    }
    std::string Program(const std::string& body) {
        const std::string path = RunPath("scanner");
        WriteAll(path, "#!/bin/sh\n" + body + "\n");
        chmod(path.c_str(), 0755);
        SetProgram(path);
        return path;
    }
    // Runs the menu and taps its entry k (0-based) at (600, 400).
    void RunEntry(std::size_t k) {
        MouseX = 600;
        MouseY = 400;
        TMenuList m;
        std::array<ShortString<39>, 11> lines{};
        std::array<u8, 3> actions{};
        BuildScannerMenu(m, lines, ScannerProgram(), actions);
        const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
        Script("move 600 400\nwait 50\n" + test::TapCentre(lay.entries[k]) + "wait 200\n");
        RunScanner();
        test::Drain(Backend());
    }
};

TEST_F(ScannerMenu, EntriesFollowClipboardAndProgram) {
    struct Case {
        bool clipboard, program;
        std::vector<u8> actions;
    };
    const Case cases[] = {
        {false, false, {kScannerChoose}},
        {true, false, {kScannerPaste, kScannerChoose}},
        {false, true, {kScannerRun, kScannerChoose}},
        {true, true, {kScannerPaste, kScannerRun, kScannerChoose}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clipboard) + std::to_string(c.program));
        Backend().SetClipboardImage(c.clipboard ? Image(8, 2, 0) : Image());
        SetProgram(c.program ? Program("true") : std::string());
        TMenuList m;
        std::array<ShortString<39>, 11> lines{};
        std::array<u8, 3> actions{};
        const i32 n = BuildScannerMenu(m, lines, ScannerProgram(), actions);
        ASSERT_EQ(n, i32(c.actions.size()));
        for (i32 k = 0; k < n; ++k) EXPECT_EQ(actions[std::size_t(k)], c.actions[std::size_t(k)]) << k;
    }
    // A program whose file is gone is dropped from the record.
    SetProgram(RunPath("gone"));
    EXPECT_EQ(ScannerProgram(), "");
    u8 r[kScannerProgramRecordBytes] = {};
    ReadParamRecord(kScannerProgramRecord, r, kScannerProgramRecordBytes);
    EXPECT_EQ(r[0], 0);
}

TEST_F(ScannerMenu, ResultFilesInTheirOrderAndADamagedOneRefused) {
    const std::string pictures = test::ScanPictureDir();
    // Both a PCX and a BMP: the PCX is loaded.
    Program("cp '" + pictures + "w13.pcx' QSCAN.PCX && cp '" + pictures + "w203.bmp' QSCAN.BMP");
    RunEntry(0);
    EXPECT_EQ(ScanWidth, 16);
    EXPECT_EQ(ReadAll(RunPath("Scan0.TMP")), ReadAll(pictures + "w13.bits"));
    // A damaged PCX: message 26, the raster as it was.
    const std::string before = ReadAll(RunPath("Scan0.TMP"));
    Program("printf '%0200d' 0 > QSCAN.PCX");  // longer than a header, not a PCX
    test::BoxRecorder boxes;
    RunEntry(0);
    bool refused = false;
    for (const std::string& t : boxes.Texts()) refused = refused || t.find(MessageText(26, -39)) != std::string::npos;
    EXPECT_TRUE(refused);
    EXPECT_EQ(ReadAll(RunPath("Scan0.TMP")), before);
    EXPECT_EQ(ScanWidth, 16);
}

}  // namespace
}  // namespace quor
