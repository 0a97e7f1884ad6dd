// An SVG drawing imported from the Import menu in a scripted run of the
// whole program: "Import SVG", the file typed into the file dialog, the
// box about the text element answered (the mouse then rests on the menu
// column, so no cross-hair crosses the drawing). The screen then shows what
// rsvg-convert renders of the same file at the same scale, and one undo
// gives the layer back as it was before the import.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "exchange/SvgImport.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/view/View.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "SvgSupport.h"

namespace quor {
namespace {

std::string gSvgRunDir;
std::string gSvgRunFile = "drawing.svg";
bool gSvgRunUndo = true;
bool gSvgRunByHotKey = false;  // the entry chosen by its hot key V, not tapped

const std::vector<TVectorRecord> kSvgRunLayer = {MakeRecord(11, 2, 2), MakeRecord(10, 30, 2), MakeRecord(10, 30, 9)};

void StartSvgImportRun() {
    test::WriteRecordFile("Layer0.TMP", kSvgRunLayer);
    CountAllLayerRecords();
    std::string script = "wait 500\nkey Alt+I\nwait 300\n" +
                         (gSvgRunByHotKey ? std::string("text V\n") : test::MenuListEntry(32, kImportSvgCommand)) +
                         "wait 800\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text " + sys::FromOsPath(gSvgRunDir + gSvgRunFile) +
              "\nwait 20\nkey Enter\nanswer ok\nwait 1500\nmove 1200 900\nwait 300\npng " + gSvgRunDir +
              "svg-import.png\n" + (gSvgRunUndo ? test::kUndo : std::string()) + "wait 800\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

// Ink pixels of a picture inside a box: the dark ones (the screen draws
// the layer black on white, its grid light grey, the layout frame red).
std::vector<u8> SvgInk(const Image& img, i32 x0, i32 y0, i32 w, i32 h) {
    std::vector<u8> ink(std::size_t(w) * std::size_t(h));
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x) {
            const u32 p = img.At(x0 + x, y0 + y);
            ink[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96;
        }
    return ink;
}

// The share of a's ink pixels with no ink of b within r pixels.
double SvgInkMissed(const std::vector<u8>& a, const std::vector<u8>& b, i32 w, i32 h, i32 r, int& inked) {
    int missed = 0;
    inked = 0;
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x) {
            if (!a[std::size_t(y) * std::size_t(w) + std::size_t(x)]) continue;
            ++inked;
            bool near = false;
            for (i32 dy = -r; dy <= r && !near; ++dy)
                for (i32 dx = -r; dx <= r && !near; ++dx) {
                    const i32 xx = x + dx, yy = y + dy;
                    near = xx >= 0 && yy >= 0 && xx < w && yy < h && b[std::size_t(yy) * std::size_t(w) + std::size_t(xx)];
                }
            missed += !near;
        }
    return inked == 0 ? 1.0 : double(missed) / inked;
}

class SvgImportRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gSvgRunFile = "drawing.svg";
        gSvgRunUndo = true;
        gSvgRunByHotKey = false;
    }
};

// The hot key V of the entry in the Import menu (the drawing workspace's V
// otherwise opens the relief tools) starts the same import.
TEST_F(SvgImportRun, HotKeyVStartsTheImport) {
    gSvgRunDir = RunDir();
    gSvgRunByHotKey = true;
    gSvgRunUndo = false;
    WriteAll(RunPath("drawing.svg"), test::InkscapeStyleSvg());
    ShellServices.startWindow = StartSvgImportRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_GT(test::ReadRecordFile(RunPath("Layer0.TMP")).size(), kSvgRunLayer.size() + 10) << log;
}

TEST_F(SvgImportRun, DrawingFromTheImportMenuLooksAsRenderedAndUndoes) {
    gSvgRunDir = RunDir();
    const std::string svg = test::InkscapeStyleSvg();
    WriteAll(RunPath("drawing.svg"), svg);
    ShellServices.startWindow = StartSvgImportRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(Exists(RunPath("svg-import.png"))) << log;
    // One undo: the layer as it was.
    EXPECT_EQ(test::BytesOfRecords(test::ReadRecordFile(RunPath("Layer0.TMP"))), test::BytesOfRecords(kSvgRunLayer))
        << log;

    // The view the import set: the drawing's 160 x 100 mm fill it.
    const f32 scale = ViewScaleX;
    ASSERT_GT(scale, 1.0f);
    EXPECT_NEAR(ViewScaleY, scale, 1e-4);
    i32 ox = 0, oy = 0, ex = 0, ey = 0;
    WorldToScreen32(0, 100, ox, oy);
    WorldToScreen32(160, 0, ex, ey);
    const i32 w = ex - ox, h = ey - oy;
    ASSERT_GT(w, 200);
    ASSERT_GT(h, 100);

    // rsvg-convert's rendering of the same drawing at the same scale: thin
    // strokes as the screen draws, without the text the import leaves out.
    std::string plain = svg;
    for (std::size_t at = 0; (at = plain.find(";stroke-width:1", at)) != std::string::npos;) plain.erase(at, 15);
    for (std::size_t at = 0; (at = plain.find("stroke:#000000", at)) != std::string::npos; at += 14)
        plain.insert(at + 14, ";stroke-width:0.5");
    const std::size_t text = plain.find("<text");
    plain.erase(text, plain.find("</text>") + 7 - text);
    WriteAll(RunPath("plain.svg"), plain);
    const std::string dpi = std::to_string(scale * 25.4);
    ASSERT_EQ(std::system(("rsvg-convert -b white -d " + dpi + " -p " + dpi + " -o '" + RunPath("rsvg.png") + "' '" +
                           RunPath("plain.svg") + "'").c_str()),
              0);
    Image ours, theirs;
    ASSERT_TRUE(LoadPng(RunPath("svg-import.png"), ours));
    ASSERT_TRUE(LoadPng(RunPath("rsvg.png"), theirs));
    EXPECT_NEAR(theirs.w, w, 2);
    EXPECT_NEAR(theirs.h, h, 2);
    // Inside the drawing, clear of its edge where the screen draws the layout frame.
    const i32 m = 4, cw = std::min(w, theirs.w) - 2 * m, ch = std::min(h, theirs.h) - 2 * m;
    const std::vector<u8> a = SvgInk(ours, ox + m, oy + m, cw, ch);
    const std::vector<u8> b = SvgInk(theirs, m, m, cw, ch);
    int oursInk = 0, theirsInk = 0;
    const double oursMissed = SvgInkMissed(a, b, cw, ch, 2, oursInk);
    const double theirsMissed = SvgInkMissed(b, a, cw, ch, 2, theirsInk);
    EXPECT_GT(oursInk, 1000);
    EXPECT_GT(theirsInk, 1000);
    EXPECT_LT(oursMissed, 0.01) << oursInk;
    EXPECT_LT(theirsMissed, 0.01) << theirsInk;
}

// A damaged file: its box (answered, else the script would stall) and the
// layer as it was, with no undo needed.
TEST_F(SvgImportRun, DamagedFileLeavesTheLayer) {
    gSvgRunDir = RunDir();
    gSvgRunFile = "cut.svg";
    gSvgRunUndo = false;
    const std::string svg = test::InkscapeStyleSvg();
    WriteAll(RunPath("cut.svg"), svg.substr(0, svg.size() / 2));
    ShellServices.startWindow = StartSvgImportRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_EQ(test::BytesOfRecords(test::ReadRecordFile(RunPath("Layer0.TMP"))), test::BytesOfRecords(kSvgRunLayer))
        << ReadAll(RunPath("MENUREC.TXT"));
}

}  // namespace
}  // namespace quor
