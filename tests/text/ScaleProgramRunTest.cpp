// The scale workspace (Workspaces, "Scale workspace") in scripted runs of
// the whole program: length and tick class 1 edited, the labels numbered
// 0, 5, ..., 50, the scale saved and found again on the next visit; a
// damaged .SKA refused with the current scale kept; a circular file
// loaded (menu set 13); placing beyond the plate stops at its edge and written into the current layer with one undo
// level, its records those the generator gives for the file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fonts/TextStore.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/RecordBuilders.h"
#include "text/ScaleWorkspace.h"
#include "text/Scales.h"
#include "platform/ImageFiles.h"
#include "platform/Raster.h"
#include "ui/FileDialog.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

struct TScaleLook {
    std::string work;   // HS07.TMP
    std::string layer;  // the current layer file
    f32 limitMaxX = 0, limitMinY = 0;
};
std::vector<TScaleLook> gScaleLooks;
std::string (*gScaleScript)() = nullptr;

void ScaleLookProbe() {
    TScaleLook l;
    l.limitMaxX = LayoutLimits.max.x;
    l.limitMinY = LayoutLimits.min.y;
    ReadScaleFileBytes(ScaleWorkFileName(), l.work);
    const std::string layer = CurrentLayerFile();
    l.layer.resize(std::size_t(std::max<i64>(0, i64(FileRecordCount(layer)) * 13)));
    if (!l.layer.empty()) {
        TFile f;
        Assign(f, layer);
        Reset(f, 1, 0);
        i32 done = 0;
        BlockRdL(f, l.layer.data(), i32(l.layer.size()), done);
        Close(f);
        l.layer.resize(std::size_t(done));
    }
    gScaleLooks.push_back(l);
}

std::string ScaleTap(const TButtonRec& r) {
    const std::string at = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) + "\n";
    return "down left " + at + "polls 3\nup left " + at + "wait 80\n";
}

// The file dialog's name field: the name typed, Enter.
std::string ScaleFileName(const std::string& name) {
    std::string s = ScaleTap(FileDialogLayout().nameField) + "key End\n";
    for (int i = 0; i < 60; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 300\n";
}

// The OK button of an own window of the scale workspace at its first place.
TButtonRec ScaleWindowOk(i32 top, i32 right) { return ButtonRec(1, right - 48, top + 4, right - 26, top + 26); }

// Dark pixels (the preview's and the texts' ink) in a box of a screenshot.
int ScaleDarkPixels(const Image& img, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const u32 c = img.At(x, y);
            n += ((c >> 16) & 0xFF) < 80 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80;
        }
    return n;
}

std::string ScaleEntry(i16 set, TCommandCode code) { return test::MenuListEntry(set, code) + "wait 300\n"; }
std::string ScaleEnter() { return test::BarMenuEntry('K', 37, 9912) + "wait 500\n"; }
const std::string kScaleProbe = "key Alt+F\nwait 50\nkey O\nwait 100\n";

// A circular scale of 90 degrees with ticks every 15 and labels every 45.
TScale RoundScale() {
    TScale s;
    s.p = DefaultScaleParams();
    s.kind = kScaleCircular;
    s.p.x0 = 60;
    s.p.y0 = 50;
    s.p.radius = 30;
    s.p.startAngle = 90;
    s.p.endAngle = 0;
    s.p.classes[0] = {45, 6, 0, kTickLine, 'J'};
    s.p.classes[1] = {15, 3, 2, kTickRectangle, 'N'};
    s.p.classes[2].interval = 0;
    s.p.orientation = 'K';
    InitScaleTextBuffer(s);
    TScaleOutput o;
    GenerateScale(s, o);
    for (int k = 0; k < ScaleLineCount(s); ++k) s.text->lines[k].text = std::to_string(45 * k);
    return s;
}

class ScaleRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[std::size_t(ParamRecordOffset(3) + 87)] = 1;  // no save question on quitting
        WriteAll(RunPath("QUOR.PAR"), par);
        gScaleLooks.clear();
        RegisterCommandHandler(3011, 3011, ScaleLookProbe);
        ShellServices.startWindow = [] {
            ShortString<255> folder;
            folder = WorkDir;
            WriteParamRecord(kScaleFolderRecord, &folder, 256);
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + gScaleScript()));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

TEST_F(ScaleRun, BuildSaveReloadAndWrite) {
    {
        TScale round = RoundScale();
        WriteAll(RunPath("ROUND.SKA"), ScaleFileBytes(round));
        std::string bad = ScaleFileBytes(round);
        i16 count = 400;
        std::memcpy(&bad[121 + 35], &count, 2);
        WriteAll(RunPath("BAD.SKA"), bad);
    }
    gScaleScript = [] {
        std::string s = ScaleEnter();
        // Length 50, class 1 every 5 mm: eleven labels.
        s += ScaleEntry(12, 1511) + "key Ctrl+Y\nwait 20\ntext 50\nwait 20\nkey Enter\nwait 300\n";
        // Tick class 1 in its window: every 5 mm, a triangle on its base
        // (the preview beside the shape row before and after), 6 mm long.
        s += ScaleEntry(12, 1517) + test::TypedField("5") + "png scale-tick-line.png\n" + test::TypedField("4") +
             "wait 50\npng scale-tick-class.png\n" + test::TypedField("6") + ScaleTap(ScaleWindowOk(0, kTickWindowRight));
        // Placed at a typed point beyond the plate: on its edge.
        s += ScaleEntry(12, 1510) + "text 5000 -300\nwait 20\nkey Enter\nwait 300\n";
        // Numbering from 0 in steps of 5.
        // The last number follows the step as it is typed.
        s += ScaleEntry(12, 9914) + ScaleEntry(14, 1530) + test::TypedField("0") +
             "key Ctrl+Y\nwait 20\ntext 3\nwait 50\npng scale-number-3.png\nkey Back\ntext 5\nwait 50\n"
             "png scale-number-5.png\nkey Enter\nwait 20\n" +
             ScaleTap(ScaleWindowOk(kNumberWindowTop, kNumberWindowRight)) + ScaleEntry(14, 9900);
        s += ScaleEntry(12, 1526) + ScaleFileName("STRAIGHT.SKA");
        s += "png scale-straight.png\n" + ScaleEntry(12, 9900) + kScaleProbe;
        // The next visit finds the scale; a damaged file changes nothing.
        s += ScaleEnter() + ScaleEntry(12, 1525) + ScaleFileName("BAD.SKA") + "answer ok\nwait 200\n" +
             ScaleEntry(12, 9900) + kScaleProbe;
        // The circular file, written into the layer, then undone.
        s += ScaleEnter() + ScaleEntry(12, 1525) + ScaleFileName("ROUND.SKA") + "png scale-circular.png\n" +
             ScaleEntry(13, 1529) + "wait 300\n" + kScaleProbe + test::kUndo + "wait 300\n" + kScaleProbe;
        return s + "quit\n";
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gScaleLooks.size(), 4u) << log;
    // First visit: length, class 1, numbering, saved as a file too.
    TScale first;
    ASSERT_TRUE(TakeScaleFileBytes(gScaleLooks[0].work, first)) << gScaleLooks[0].work.size();
    EXPECT_FLOAT_EQ(first.p.length, 50.0f);
    EXPECT_FLOAT_EQ(first.p.classes[0].interval, 5.0f);
    EXPECT_EQ(+first.p.classes[0].shape, +kTickTriangleBase);
    EXPECT_FLOAT_EQ(first.p.classes[0].length, 6.0f);
    EXPECT_EQ(+first.p.numberStart, 0);
    EXPECT_EQ(+first.p.numberStep, 5);
    EXPECT_FLOAT_EQ(first.p.x0, gScaleLooks[0].limitMaxX);
    EXPECT_FLOAT_EQ(first.p.y0, gScaleLooks[0].limitMinY);
    ASSERT_EQ(ScaleLineCount(first), 11);
    for (int k = 0; k < 11; ++k) EXPECT_EQ(first.text->lines[k].text.Str(), std::to_string(5 * k)) << k;
    EXPECT_EQ(ReadAll(RunPath("STRAIGHT.SKA")), gScaleLooks[0].work);
    // The damaged file left the scale as it was.
    EXPECT_EQ(gScaleLooks[1].work, gScaleLooks[0].work);
    EXPECT_TRUE(gScaleLooks[1].layer.empty());
    // The circular scale in the layer: the generator's ticks for the file,
    // then the laid-out labels; undo takes them away.
    TScale round = RoundScale();
    TScaleOutput ticks;
    GenerateScale(round, ticks);
    const std::string& layer = gScaleLooks[2].layer;
    ASSERT_GT(layer.size(), ticks.records.size() * 13) << log;
    EXPECT_EQ(layer.substr(0, ticks.records.size() * 13),
              std::string(reinterpret_cast<const char*>(ticks.records.data()), ticks.records.size() * 13));
    EXPECT_TRUE(gScaleLooks[3].layer.empty());
    // Straight back to menu set 13 before writing: the PNGs are there.
    // The tick-class window: the preview beside the shape row (16 x 16 from
    // cell 40 of row 4) shows a line, then a triangle standing on its base.
    Image line, triangle;
    ASSERT_TRUE(LoadPng(RunPath("scale-tick-line.png"), line));
    ASSERT_TRUE(LoadPng(RunPath("scale-tick-class.png"), triangle));
    const int px = 320, py = 64;
    const int lineInk = ScaleDarkPixels(line, px, py, px + 15, py + 15);
    EXPECT_GE(lineInk, 12);
    EXPECT_LE(lineInk, 20);
    EXPECT_GT(ScaleDarkPixels(triangle, px, py, px + 15, py + 15), lineInk + 10);
    EXPECT_GT(ScaleDarkPixels(triangle, px, py + 12, px + 15, py + 15), ScaleDarkPixels(triangle, px, py, px + 15, py + 3));
    // The numbering window: the last number (row 9 from cell 24) changed
    // with the typed step before the field was left.
    Image three, five;
    ASSERT_TRUE(LoadPng(RunPath("scale-number-3.png"), three));
    ASSERT_TRUE(LoadPng(RunPath("scale-number-5.png"), five));
    const Image lastThree = gfx::CopyOut(three, 192, 144, 80, 16), lastFive = gfx::CopyOut(five, 192, 144, 80, 16);
    EXPECT_GT(ScaleDarkPixels(lastThree, 0, 0, 79, 15), 10);
    EXPECT_NE(lastThree.px, lastFive.px);
    EXPECT_TRUE(Exists(RunPath("scale-circular.png")));
}

}  // namespace
}  // namespace quor
