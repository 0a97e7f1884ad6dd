// The zero-point form in scripted runs of the whole program. No menu opens
// it (the raster and photo output calls it before writing); the probe
// command stands in for that caller with a data file of its own. The form
// opens on the point of the box at the origin, "mm" and OK centre the
// data, "ext" takes a typed minimum corner, Esc leaves the file alone, and
// a flat drawing still gets a preview of at least 144 x 144 pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "nc/ZeroPoint.h"
#include "nc/ZeroPointWindow.h"
#include "drawing/VectorExtents.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using ZpRecs = std::vector<TVectorRecord>;

std::string gZpRunDir;
std::vector<ZpRecs> gZpInputs;   // the data file of each call
std::vector<ZpRecs> gZpOutputs;  // the file after each call
std::vector<u8> gZpCodes;

void ZpCallForm() {
    const std::size_t k = gZpOutputs.size();
    if (k >= gZpInputs.size()) return;
    const std::string file = gZpRunDir + "VekAR1.TMP";
    test::WriteRecordFile(file, gZpInputs[k]);
    ChooseZeroPoint(file);
    gZpOutputs.push_back(test::ReadRecordFile(file));
    gZpCodes.push_back(ZeroPointCode);
}

ZpRecs ZpRectangle(f32 x0, f32 y0, f32 x1, f32 y1) {
    return {MakeRecord(11, x0, y0), MakeRecord(10, x1, y0), MakeRecord(10, x1, y1), MakeRecord(10, x0, y1),
            MakeRecord(10, x0, y0)};
}

// The form as it opens over the data.
TFrNullp ZpLayout(const ZpRecs& recs) {
    TExtent2D e;
    InitExtent2D(e);
    for (const TVectorRecord& r : recs) GrowExtent2D(r, e);
    TFrNullp f;
    LayoutZeroPointForm(f);
    f.preview = LayoutZeroPointPreview(e);
    LayoutZeroPointPreviewBox(f);
    return f;
}

class ZeroPointRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gZpInputs.clear();
        gZpOutputs.clear();
        gZpCodes.clear();
        gZpRunDir = RunDir();
        RegisterCommandHandler(3011, 3011, ZpCallForm);
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

TEST_F(ZeroPointRun, NinePointsTypedPointAndEsc) {
    const ZpRecs box = ZpRectangle(0, 0, 100, 50);
    gZpInputs = {box, box, box, box, ZpRectangle(10, 20, 60, 30)};
    ShellServices.startWindow = [] {
        const TFrNullp f = ZpLayout(gZpInputs[0]);
        const std::string shot = gZpRunDir + "zero-";
        std::string s = "wait 500\n";
        // 1: OK on the point that opens marked ("ul", at the origin already).
        s += test::kProbe + "wait 300\npng " + shot + "open.png\n" + test::TapCentre(f.buttons[11]) + "wait 300\n";
        // 2: "mm", OK.
        s += test::kProbe + "wait 300\n" + test::TapCentre(f.buttons[4]) + "wait 200\npng " + shot + "mm.png\n" +
             test::TapCentre(f.buttons[11]) + "wait 300\n";
        // 3: "ext", the point 10, 20 typed, the panel's OK, OK.
        s += test::kProbe + "wait 300\n" + test::TapCentre(f.buttons[9]) + "wait 200\n" + test::TapCentre(f.Edit1Box) +
             "wait 100\ntext 10\nwait 50\nkey Enter\nwait 100\n" + test::TapCentre(f.Edit2Box) +
             "wait 100\ntext 20\nwait 50\nkey Enter\nwait 100\npng " + shot + "ext.png\n" + test::TapCentre(f.buttons[13]) +
             "wait 200\n" + test::TapCentre(f.buttons[11]) + "wait 300\n";
        // 4: "mm", then "Esc".
        s += test::kProbe + "wait 300\n" + test::TapCentre(f.buttons[4]) + "wait 200\n" + test::TapCentre(f.buttons[10]) +
             "wait 300\n";
        // 5: data off every point of its box opens on "ext"; OK keeps it.
        const TFrNullp g = ZpLayout(gZpInputs[4]);
        s += test::kProbe + "wait 300\n" + test::TapCentre(g.buttons[11]) + "wait 300\n";
        EXPECT_TRUE(test::RunningBackend->AddScript(s + "wait 300\nquit\n"));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gZpOutputs.size(), 5u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Exists(RunPath("zero-open.png")));
    const std::vector<u8> codes = {76, 154, 0, 255, 0};
    EXPECT_EQ(gZpCodes, codes);
    EXPECT_EQ(test::BytesOfRecords(gZpOutputs[0]), test::BytesOfRecords(gZpInputs[0])) << "no move below 0.001";
    const auto corner = [](const ZpRecs& r, std::size_t i, f32 x, f32 y) {
        ASSERT_GT(r.size(), i);
        EXPECT_FLOAT_EQ(f32(r[i].x), x);
        EXPECT_FLOAT_EQ(f32(r[i].y), y);
    };
    corner(gZpOutputs[1], 0, -50, -25);
    corner(gZpOutputs[1], 2, 50, 25);
    corner(gZpOutputs[2], 0, 10, 20);
    corner(gZpOutputs[2], 2, 110, 70);
    EXPECT_EQ(test::BytesOfRecords(gZpOutputs[3]), test::BytesOfRecords(gZpInputs[3])) << "Esc moves nothing";
    EXPECT_EQ(test::BytesOfRecords(gZpOutputs[4]), test::BytesOfRecords(gZpInputs[4]));
}

// The blue frame of the preview on the screen: a flat drawing and a
// single point get 360 x 144 and 144 x 144 pixels (the point has no scale:
// the form opens and closes without drawing it).
TEST_F(ZeroPointRun, FlatAndPointPreviews) {
    gZpInputs = {ZpRectangle(0, 0, 100, 0.01f), {MakeRecord(11, 5, 5), MakeRecord(10, 5, 5)}};
    ShellServices.startWindow = [] {
        std::string s = "wait 500\n";
        for (std::size_t k = 0; k < gZpInputs.size(); ++k) {
            const TFrNullp f = ZpLayout(gZpInputs[k]);
            s += test::kProbe + "wait 300\npng " + gZpRunDir + "zero-" + std::to_string(k) + ".png\n" +
                 test::TapCentre(f.buttons[10]) + "wait 300\n";
        }
        EXPECT_TRUE(test::RunningBackend->AddScript(s + "wait 300\nquit\n"));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gZpOutputs.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    const char* const expected[] = {"360 144", "144 144"};
    for (std::size_t k = 0; k < 2; ++k) {
        // The bounding box of the pure blue pixels.
        const std::string cmd =
            quor::test::OraclePython() + " -c \"import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
            "w,h=im.size\npx=im.load()\nb=[(x,y) for y in range(h) for x in range(w) if px[x,y]==(0,0,255)]\n"
            "x0=min(p[0] for p in b);x1=max(p[0] for p in b);y0=min(p[1] for p in b);y1=max(p[1] for p in b)\n"
            "print(x1-x0+1,y1-y0+1)\" " +
            RunPath("zero-" + std::to_string(k) + ".png");
        FILE* pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buf[64] = {};
        ASSERT_NE(std::fgets(buf, sizeof buf, pipe), nullptr) << cmd;
        pclose(pipe);
        std::string got(buf);
        while (!got.empty() && (got.back() == '\n' || got.back() == '\r')) got.pop_back();
        EXPECT_EQ(got, expected[k]);
    }
    EXPECT_EQ(gZpCodes[1], 255);
}

}  // namespace
}  // namespace quor
