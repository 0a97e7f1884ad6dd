// Serial signs in scripted runs of the whole program: "Create sign" (1381)
// from the Draw more menu makes a grid of numbered signs from a three-line
// SERTXT.TXT with frames in the border layer (a PNG of the menu), the
// settings window takes typed values into record 33 and the signs, and
// "Serial sign" (36) with the save question cancelled leaves the drawing
// as it was.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "fonts/TextLineLayout.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/settings/ParamStore.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/SaveQuestion.h"
#include "shell/ShellServices.h"
#include "platform/ImageFiles.h"
#include "support/MenuScript.h"
#include "support/Pixels.h"
#include "support/ProgramRun.h"
#include "text/SerialSignMenu.h"
#include "text/SerialSigns.h"
#include "ui/ButtonBox.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

const test::Records kSerialSquare = {MakeRecord(11, 10, 10), MakeRecord(10, 30, 10), MakeRecord(10, 30, 30),
                                     MakeRecord(10, 10, 30), MakeRecord(10, 10, 10)};

std::string (*gSerialScript)() = nullptr;

class SerialSignRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[std::size_t(ParamRecordOffset(3) + 87)] = 1;  // no save question on quitting
        WriteAll(RunPath("QUOR.PAR"), par);
        WriteAll(RunPath(kSerialTextName), "Sign #7\r\nSign #\r\nSign #\r\n");
        ShellServices.startWindow = [] {
            test::WriteRecords("Layer0.TMP", kSerialSquare);
            CountAllLayerRecords();
            // Four signs across the limits, one short line each, framed in
            // layer 2.
            TSerialSignParams p = ReadSerialSignParams();
            p.width = (LayoutLimits.max.x - LayoutLimits.min.x) / 4;
            p.height = (LayoutLimits.max.y - LayoutLimits.min.y) / 5;
            p.distanceX = p.distanceY = 0;
            p.signCount = 20;
            p.linesPerSign = 1;
            p.borderKind = kSerialBorderFrame;
            p.borderLayer = 2;
            p.line.height = 2;
            p.line.widthMode = 'V';
            p.line.widthFactor = 1;
            p.line.lineWidth = 0;
            p.numberMarker = '#';
            WriteSerialSignParams(p);
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + gSerialScript()));
        };
    }
};

// Entry k of the serial-sign menu.
std::string SerialMenuEntry(int k) {
    std::array<ShortString<39>, 11> help{};
    for (int n = 0; n < 3; ++n) help[std::size_t(n)] = MessageText(i16(2198 + n), -39);
    TMenuList m = SerialSignMenuList(help.data());
    const TButtonRec r = LayoutMenuList(m, 21, 2, 0).entries[std::size_t(k - 1)];
    return test::MoveTap(r.right - 8, (r.top + r.bottom) / 2);
}

std::vector<TTextLine> SerialRunStore(const std::string& b) {
    TTextBlockHeader h{};
    if (b.size() < std::size_t(kTextHeaderSize)) return {};
    std::memcpy(&h, b.data(), kTextHeaderSize);
    std::vector<TTextLine> out;
    for (int i = 0; i < h.lineCount; ++i) {
        TTextLine l{};
        const std::size_t at = std::size_t(kTextHeaderSize) + std::size_t(i) * kTextSlotSize;
        if (b.size() < at + sizeof l) break;
        std::memcpy(&l, b.data() + at, sizeof l);
        out.push_back(l);
    }
    return out;
}

TEST_F(SerialSignRun, CreateSignMakesNumberedFramedSigns) {
    gSerialScript = [] {
        return "key Alt+R\nwait 100\nkey R\nwait 800\npng serial-sign-menu.png\n" + SerialMenuEntry(5) +
               "wait 1500\npng serial-signs.png\nquit\n";
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#1381"), std::string::npos) << log;
    EXPECT_TRUE(Exists(RunPath("serial-sign-menu.png")));
    const std::vector<TTextLine> lines = SerialRunStore(ReadAll(RunPath(kTextStoreName)));
    ASSERT_EQ(lines.size(), 3u) << log;
    const char* want[3] = {"Sign 7", "Sign 8", "Sign 9"};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(lines[k].text.View(), want[k]);
        // Each line lays out to strokes.
        TTextBlockHeader h{};
        ReadTextBlockHeader(h);
        TTextLine l = lines[k];
        TTextFrame f{};
        ComputeTextLineFrame(h, l, f, false, 0, 0);
        EXPECT_GT(f.c1.x - f.c0.x, 0) << want[k];
    }
    EXPECT_LT(lines[0].x, lines[1].x);
    EXPECT_EQ(ReadAll(RunPath("Layer2.TMP")).size(), std::size_t(3 * 5 * 13));
}

// The settings window from the menu: values typed into its rows reach
// record 33 and the signs made with it.
TEST_F(SerialSignRun, SettingsWindowTakesTypedValues) {
    gSerialScript = [] {
        const std::string enter = "key Enter\nwait 30\n";
        std::string s = "key Alt+R\nwait 100\nkey R\nwait 800\n" + SerialMenuEntry(1) + "wait 300\n";
        s += enter + enter + test::TypedField("2") + enter;      // rows 2-5: distance 2
        s += enter + enter + enter + enter + enter;               // rows 7-11
        s += test::TypedField("6") + enter + enter + enter;       // rows 13-17: 6 signs
        s += "key PgUp\nwait 30\nkey PgUp\nwait 30\nkey PgDn\nwait 30\n" + enter;  // row 18: layer 3
        s += "key N\nwait 30\n" + enter;                          // rows 20, 21: capitals
        s += test::TypedField("3") + test::TypedField("1.5");     // rows 22, 23
        s += "wait 100\npng serial-settings.png\n";
        const TButtonRec ok = ButtonRec(1, kSerialDialogWidth - 1 - 48, 4, kSerialDialogWidth - 1 - 26, 26);
        s += test::Tap((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2) + "wait 500\n";
        return s + SerialMenuEntry(5) + "wait 1500\nquit\n";
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    std::string par = ReadAll(RunPath("QUOR.PAR"));
    TSerialSignParams p{};
    ASSERT_GE(par.size(), std::size_t(ParamRecordOffset(kSerialSignRecord)) + sizeof p);
    std::memcpy(&p, par.data() + ParamRecordOffset(kSerialSignRecord), sizeof p);
    EXPECT_FLOAT_EQ(p.distanceX, 2.0f);
    EXPECT_EQ(+p.signCount, 6);
    EXPECT_EQ(+p.borderLayer, 3);
    EXPECT_EQ(char(p.line.caseMode), 'G');
    EXPECT_FLOAT_EQ(p.line.height, 3.0f);
    EXPECT_FLOAT_EQ(p.line.widthFactor, 1.5f);
    EXPECT_EQ(char(p.line.widthMode), 'V');
    // The signs took the settings: the template's height, frames in layer 3.
    const std::vector<TTextLine> lines = SerialRunStore(ReadAll(RunPath(kTextStoreName)));
    ASSERT_EQ(lines.size(), 3u) << log;
    for (const TTextLine& l : lines) {
        EXPECT_FLOAT_EQ(l.height, 3.0f);
        EXPECT_EQ(char(l.caseMode), 'G');
    }
    EXPECT_EQ(ReadAll(RunPath("Layer3.TMP")).size(), std::size_t(3 * 5 * 13));
    // The window at the top left corner: white value cells with their
    // digits (row 13, from cell 31) and the labels' ink beside them; the
    // capacity on row 30.
    Image shot;
    ASSERT_TRUE(LoadPng(RunPath("serial-settings.png"), shot));
    const u32 white = 0xFFFFFF;
    auto dark = [&](int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                const u32 c = shot.At(x, y);
                n += ((c >> 16) & 0xFF) < 80 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80;
            }
        return n;
    };
    const int valueX = 8 * kSerialWinValueColumn;
    EXPECT_GT(test::CountColour(shot, white, valueX, 13 * 16 + 4, valueX + 63, 13 * 16 + 15), 200);
    EXPECT_GT(dark(valueX, 13 * 16, valueX + 79, 13 * 16 + 15), 5);
    EXPECT_GT(dark(8, 13 * 16, valueX - 8, 13 * 16 + 15), 20);
    EXPECT_GT(dark(8, kSerialWinCapacityRow * 16, kSerialDialogWidth - 8, kSerialWinCapacityRow * 16 + 15), 20);
    // Right of the window nothing of it.
    EXPECT_EQ(test::CountColour(shot, white, kSerialDialogWidth + 8, 13 * 16 + 4, kSerialDialogWidth + 71,
                                13 * 16 + 15),
              0);
}

// The cancel button of the save question on a drawing with layer data.
std::string SerialCancelButton() {
    const BoxSpec spec = ButtonMessageBoxSpec("QUOR", SaveKindsText(1) + "\r\n" + MessageText(kMsgSaveFirst, -39),
                                              MessageText(100, -16), "SpeichUnter", MessageText(101, -16),
                                              "LOESCHEN", MessageText(609, -16), "Abbruch");
    i32 l = 0, t = 0, r = 0, b = 0;
    BoxButtonRect(spec, 2, l, t, r, b);
    return "move " + std::to_string((l + r) / 2) + " " + std::to_string((t + b) / 2) + "\nwait 50\n" +
           test::Tap((l + r) / 2, (t + b) / 2);
}

TEST_F(SerialSignRun, CancelledSaveQuestionLeavesTheDrawing) {
    const std::string list = ReadAll(RunPath(kSerialTextName));
    gSerialScript = [] { return "key Alt+R\nwait 100\nkey S\nwait 300\n" + SerialCancelButton() + "wait 300\nquit\n"; };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#0036"), std::string::npos) << log;
    EXPECT_EQ(test::Pack(test::ReadRecords(RunPath("Layer0.TMP"))), test::Pack(kSerialSquare));
    EXPECT_TRUE(SerialRunStore(ReadAll(RunPath(kTextStoreName))).size() <= 1u);
    EXPECT_EQ(ReadAll(RunPath(kSerialTextName)), list);
    EXPECT_FALSE(Exists(RunPath("Layer2.TMP")) && !ReadAll(RunPath("Layer2.TMP")).empty());
}

}  // namespace
}  // namespace quor
