// The placement view and the project view of the dental workspace in the
// headless backend: F3 to F6 turn the outline by the step or a fifth of
// it, typed coordinates win over the mouse, a right click cancels, the
// allowance contour is drawn; the move (3505) and copy (3506) commands
// store what the view gives; the preview caches are built per object
// number (the milled object's without its sign), a damaged relief file
// takes its contour with it and is built again, a view wider than 1000 mm
// shows no preview, and the preview's greys are numpy's lighting of the
// relief (tests/dental/oracles/preview_shade_oracle.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "DentalProjectSupport.h"
#include "DentalTestSupport.h"
#include "dental/DentalPlacementCommands.h"
#include "dental/DentalProject.h"
#include "dental/DentalProjectDisplay.h"
#include "dental/DentalRenderCaches.h"
#include "dental/DentalWorkspace.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "support/Headless.h"
#include "support/OraclePython.h"
#include "support/MenuScript.h"
#include "ui/FileDialog.h"
#include "dental/DentalObjectMeshes.h"
#include "dental/DentalMeshDisplay.h"
#include "foundation/files/MessageTexts.h"

namespace quor {
namespace {

constexpr f64 kDptDegree = 0.0174532925199433;

class DentalPlacement : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ViewLeft = 0;
        ViewTop = 0;
        ViewRight = i16(ScreenWidth - 200);
        ViewBottom = ScreenHeight;
        NewParamBlock();
        DefaultAllParams();
        QuietMode = true;
        DentalLoop.job = test::FactoryDentalJob();
        InitDentalProject(DentalLoop.job);
        CamError = 0;
        TExtent2D box;
        box.min = TQ2RRecord{1, -20, -15};
        box.max = TQ2RRecord{5, 20, 15};
        ZoomToBox(box);
        ResetView();
        QuietMode = false;
        RedrawRequest = 0;
        GridShown = 0;
    }
    // The view of the tests (the workspace's redraw lays out its own).
    void ResetView() {
        ViewLeft = 0;
        ViewTop = 0;
        ViewRight = i16(ScreenWidth - 200);
        ViewBottom = ScreenHeight;
        TExtent2D box;
        box.min = TQ2RRecord{1, -20, -15};
        box.max = TQ2RRecord{5, 20, 15};
        ZoomToBox(box);
        GridShown = 0;  // clicks land where they are made, not on the grid
    }
    void TearDown() override {
        DentalProjectTable.reset();
        QuietMode = true;
        HeadlessTest::TearDown();
    }
    std::string At(f32 x, f32 y) {
        i16 sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        return std::to_string(sx) + " " + std::to_string(sy);
    }
    std::string Click(const std::string& button, f32 x, f32 y) {
        const std::string at = At(x, y);
        return "move " + at + "\nwait 30\ndown " + button + " " + at + "\npolls 3\nup " + button + " " + at +
               "\nwait 60\n";
    }
    void Done() {
        test::Drain(Backend());
        WaitMouseRelease();
        ButtonCode = 0;
    }
    void LoadThree() {
        ASSERT_TRUE(test::PackQpr(RunDir(), test::ThreeObjects(), "three.QPR"));
        ASSERT_EQ(ReadDentalProjectFile(WorkDir + "three.QPR"), TDentalProjectResult::Taken);
    }
};

TRecordBuffer DptSquare(f32 half) {
    TRecordBuffer b;
    const std::vector<TVectorRecord> square = test::QprSquare(half);
    AllocRecordBufferN(b, i32(square.size()));
    for (std::size_t k = 0; k < square.size(); ++k) b.records[k] = square[k];
    return b;
}

TEST_F(DentalPlacement, KeysTurnTypedPointsWinAndRightCancels) {
    struct Case {
        const char* name;
        std::string script;  // before the final click
        const char* button;
        u8 result;
        f64 degrees;
        f32 x, y;
    } cases[] = {
        {"F3 three times", "key F3\nwait 20\nkey F3\nwait 20\nkey F3\nwait 20\n", "left", 2, 45, 2, 1},
        {"F4 once", "key F4\nwait 20\n", "left", 2, -15, 2, 1},
        {"F5 a fifth", "key F5\nwait 20\n", "left", 2, 3, 2, 1},
        {"F6 a fifth back", "key F6\nwait 20\n", "left", 2, -3, 2, 1},
        {"typed 10 20", "text 10 20\nwait 20\n", "left", 2, 0, 10, 20},
        {"right click", "key F3\nwait 20\n", "right", 3, 0, 2, 1},
    };
    TRecordBuffer square = DptSquare(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVectorRecord orientation = MakeRecord(87, 0, 0, 0), position = MakeRecord(88, 0, 0, 0);
        Script("polls 5\n" + c.script + Click(c.button, 2, 1));
        u8 result = 0;
        MoveTurnOutline(square, result, 1, 15, 0, orientation, position);
        Done();
        EXPECT_EQ(result, c.result);
        const f32 angle = orientation.value, px = position.x, py = position.y;
        EXPECT_NEAR(angle, c.degrees * kDptDegree, 1e-5);
        if (c.result == 2) {
            EXPECT_NEAR(px, c.x, 0.1f);
            EXPECT_NEAR(py, c.y, 0.1f);
        }
    }
    // An outline of one record: nothing happens.
    TRecordBuffer one;
    AllocRecordBufferN(one, 1);
    TVectorRecord orientation = MakeRecord(87, 0, 0, 0.5f), position = MakeRecord(88, 1, 1, 0);
    u8 result = 9;
    MoveTurnOutline(one, result, 1, 15, 0, orientation, position);
    EXPECT_EQ(result, 0);
    const f32 angle = orientation.value, px = position.x;
    EXPECT_FLOAT_EQ(angle, 0.5f);
    EXPECT_FLOAT_EQ(px, 1);
    FreeRecordBuffer(one);
    FreeRecordBuffer(square);
}

// With the allowance the second contour, 0.5 mm outside, is drawn too.
TEST_F(DentalPlacement, TheAllowanceDrawsASecondContour) {
    TRecordBuffer square = DptSquare(3);
    const u32 outline = ColorRefToPixel(u32(ColorCodeToRgb(274)));
    for (const f32 allowance : {0.0f, 0.5f}) {
        SCOPED_TRACE(allowance);
        ClearScreen(0xFFFFFFu);
        TVectorRecord orientation = MakeRecord(87, 0, 0, 0), position = MakeRecord(88, 0, 0, 0);
        Script("polls 5\n" + Click("left", 0, 0));
        u8 result = 0;
        MoveTurnOutline(square, result, 0, 15, allowance, orientation, position);
        Done();
        ASSERT_EQ(result, 2);
        // Pixels of the outline colour on the line x = 3.5 (between the rows of y = +-2).
        i16 x = 0, y1 = 0, y2 = 0;
        WorldToScreen(3.5f, 2.0f, x, y1);
        WorldToScreen(3.5f, -2.0f, x, y2);
        const int found = CountPixels(outline, x - 1, y1, x + 1, y2);
        if (allowance > 0) {
            EXPECT_GT(found, (y2 - y1) / 2);
        } else {
            EXPECT_EQ(found, 0);
        }
    }
    FreeRecordBuffer(square);
}

// 3505 moves the open first object to the typed point and keeps its
// record; 3506 copies the milled third object (copies are allowed) with
// its file names.
TEST_F(DentalPlacement, MoveAndCopyStoreWhatThePlacementGives) {
    LoadThree();
    Script("polls 5\n" + Click("left", -10, 1) + "polls 5\ntext 5 6\nwait 20\nkey Enter\nwait 60\n");
    MoveDentalObjectCommand();
    Done();
    ASSERT_EQ(LoadProjectTable(), TDentalProjectResult::Taken);
    TVectorRecord p = DentalProjectTable->objects[0].position;
    EXPECT_FLOAT_EQ(p.x, 5);
    EXPECT_FLOAT_EQ(p.y, 6);

    ResetView();
    Script("polls 5\n" + Click("left", 10, 5) + "polls 5\nkey F3\nwait 20\n" + Click("left", 0, -10));
    test::DentalBoxRecorder boxes;
    CopyDentalObjectCommand();
    Done();
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0];
    ASSERT_EQ(LoadProjectTable(), TDentalProjectResult::Taken);
    ASSERT_EQ(DentalProjectTable->Count(), 4);
    const TDentalObject copy = DentalProjectTable->objects[3];
    p = copy.position;
    EXPECT_NEAR(p.x, 0, 0.1f);
    EXPECT_NEAR(p.y, -10, 0.1f);
    const f32 turn = copy.orientation.value;
    EXPECT_NEAR(turn, DentalProjectTable->turnStep * kDptDegree, 1e-5);
    EXPECT_EQ(copy.crownName.Str(), DentalProjectTable->objects[2].crownName.Str());
    EXPECT_GT(copy.number, 0);
}

TEST_F(DentalPlacement, CachesAreBuiltPerNumberCheckedAndBuiltAgain) {
    // One crown of the oracle: the preview has something to show.
    test::CrownOracle(RunDir(), "make crown crown.TMP");
    ASSERT_TRUE(test::PackCrownProject(RunDir(), -12, "crown.QPR", test::ReadVectorRecords));
    ASSERT_EQ(ReadDentalProjectFile(WorkDir + "crown.QPR"), TDentalProjectResult::Taken);
    DentalProjectTable->previewCell = 0.1f;
    std::string relief, contour;
    RenderCacheName(kRenderReliefPrefix, -12, relief);
    RenderCacheName(kRenderContourPrefix, -12, contour);
    EXPECT_NE(relief.find("_RelRenderRe0012.TMP"), std::string::npos);
    ASSERT_TRUE(RenderCacheMissing(12));

    ClearScreen(0xFFFFFFu);
    DrawProjectObjects(0);
    ASSERT_FALSE(RenderCacheMissing(12));
    EXPECT_EQ(CamError, 0);
    const Image shown = Screen();
    // The milled object's fill is grey 150 where the preview does not cover it.
    EXPECT_GT(CountPixels(0x969696u, ViewLeft, ViewTop, ViewRight, ViewBottom), 0);
    // Preview pixels: greys other than the fill inside the outline.
    i16 sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    WorldToScreen(-5.5f, 5.5f, sx1, sy1);
    WorldToScreen(5.5f, -5.5f, sx2, sy2);
    int greys = 0;
    for (i32 y = sy1; y <= sy2; ++y)
        for (i32 x = sx1; x <= sx2; ++x) {
            const u32 p = Pixel(x, y);
            const u32 r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            greys += r == g && g == b && p != 0x969696u && p != 0xFFFFFFu;
        }
    EXPECT_GT(greys, 100);

    // The same previews from the cache: the picture is the same.
    ClearScreen(0xFFFFFFu);
    DrawProjectObjects(0);
    EXPECT_TRUE(Screen().px == shown.px);

    // A view wider than 1000 mm: no preview.
    TExtent2D wide;
    wide.min = TQ2RRecord{1, -800, -600};
    wide.max = TQ2RRecord{5, 800, 600};
    ZoomToBox(wide);
    ClearScreen(0xFFFFFFu);
    DrawRenderCache(relief, contour, 0, 0);
    EXPECT_EQ(CountPixels(0xFFFFFFu, ViewLeft, ViewTop, ViewRight, ViewBottom),
              (ViewRight - ViewLeft + 1) * (ViewBottom - ViewTop + 1));

    // A damaged relief file: both files go, the next redraw builds them again.
    TExtent2D box;
    box.min = TQ2RRecord{1, -20, -15};
    box.max = TQ2RRecord{5, 20, 15};
    ZoomToBox(box);
    const std::string reliefFile = RunPath("_RelRenderRe0012.TMP"), contourFile = RunPath("_RelRenderKo0012.TMP");
    const std::string bytes = ReadAll(reliefFile);
    ASSERT_GT(bytes.size(), 200u);
    std::string damaged = bytes;
    damaged.resize(bytes.size() - 7);
    WriteAll(reliefFile, damaged);
    DrawRenderCache(relief, contour, 0, 0);
    EXPECT_FALSE(Exists(reliefFile));
    EXPECT_FALSE(Exists(contourFile));
    DrawProjectObjects(0);
    EXPECT_EQ(ReadAll(reliefFile), bytes);

    // The underside: another relief.
    DeleteRenderCaches();
    EXPECT_FALSE(Exists(reliefFile));
    DrawProjectObjects(1);
    EXPECT_NE(ReadAll(reliefFile), bytes);
}

// A graphic view that does not start at the screen's corner: the fill lies
// where the outline is drawn (the view port counts from the view's corner).
TEST_F(DentalPlacement, TheOutlineFillLiesUnderItsOutline) {
    ViewLeft = 40;
    ViewTop = 60;
    TExtent2D box;
    box.min = TQ2RRecord{1, -20, -15};
    box.max = TQ2RRecord{5, 20, 15};
    ZoomToBox(box);
    ClearScreen(0xFFFFFFu);
    TRecordBuffer square = DptSquare(3);
    FillOutline(square, 0x00969696);
    i16 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToScreen(-3, 3, x1, y1);
    WorldToScreen(3, -3, x2, y2);
    const int inside = CountPixels(0x969696u, x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    EXPECT_EQ(inside, (x2 - x1 - 1) * (y2 - y1 - 1));
    EXPECT_EQ(CountPixels(0x969696u, ViewLeft, ViewTop, ViewRight, ViewBottom),
              CountPixels(0x969696u, x1 - 1, y1 - 1, x2 + 1, y2 + 1));
    FreeRecordBuffer(square);
}

// The import of a file the reader refuses shows the reader's named result
// and adds no object.
TEST_F(DentalPlacement, ARefusedStlShowsItsResultAndAddsNothing) {
    const std::string header(80, ' ');
    const u32 none = 0;
    WriteAll(RunPath("empty.stl"), header + std::string(reinterpret_cast<const char*>(&none), 4));
    std::string flat = header;
    const u32 one = 1;
    flat.append(reinterpret_cast<const char*>(&one), 4);
    const f32 facet[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 2, 0, 0};  // normal, then three points on a line
    flat.append(reinterpret_cast<const char*>(facet), 48);
    flat.append(2, '\0');
    WriteAll(RunPath("flat.stl"), flat);
    for (const auto& [name, text] : {std::pair<const char*, i16>{"empty.stl", kMsgStlEmpty},
                                     std::pair<const char*, i16>{"flat.stl", kMsgStlFlat}}) {
        SCOPED_TRACE(name);
        test::DentalBoxRecorder boxes;
        Script("polls 5\n" + test::TapCentre(FileDialogLayout().nameField) + "text " + WorkDir + name +
               "\nwait 20\nkey Enter\nwait 300\n");
        ImportDentalStl(DentalLoop.job, DentalLoop.blankOutline, DentalLoop.innerOutline);
        Done();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_NE(boxes.boxes[0].find(MessageText(text, -39)), std::string::npos) << boxes.boxes[0];
        EXPECT_EQ(DentalProjectTable->Count(), 0);
    }
}

// The preview's pixels against numpy's lighting of the working relief the
// cache was built from, grey within one level of the cell under the pixel
// (or a neighbour: the pixel's own rounding to a column and row).
TEST_F(DentalPlacement, PreviewPixelsAreNumpysShadingOfTheRelief) {
    test::CrownOracle(RunDir(), "make crown crown.TMP");
    ASSERT_TRUE(test::PackCrownProject(RunDir(), 1, "crown.QPR", test::ReadVectorRecords));
    ASSERT_EQ(ReadDentalProjectFile(WorkDir + "crown.QPR"), TDentalProjectResult::Taken);
    DentalProjectTable->previewCell = 0.1f;
    ClearScreen(0xFFFFFFu);
    DrawProjectObjects(0);
    ASSERT_FALSE(RenderCacheMissing(1));
    const u32 outline = ColorRefToPixel(u32(ColorCodeToRgb(274)));
    i16 sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    WorldToScreen(-6.5f, 6.5f, sx1, sy1);
    WorldToScreen(6.5f, -6.5f, sx2, sy2);
    std::vector<f64> pixels;
    for (i32 y = sy1; y <= sy2; ++y)
        for (i32 x = sx1; x <= sx2; ++x) {
            const u32 p = Pixel(x, y);
            const u32 r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            if (r != g || g != b || p == outline || p == 0xFFFFFFu) continue;
            f32 wx = 0, wy = 0;
            ScreenToWorld(x, y, wx, wy);
            pixels.insert(pixels.end(), {f64(wx), f64(wy), f64(r)});
        }
    ASSERT_GT(pixels.size(), 3u * 1000u);
    WriteAll(RunPath("pixels.bin"), std::string(reinterpret_cast<const char*>(pixels.data()), pixels.size() * 8));
    const std::string cmd = "cd '" + RunDir() + "' && " + test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/dental/oracles/preview_shade_oracle.py' RELAR0.TMR pixels.bin -5000 5000 10000";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    long matched = -1, total = -2;
    ASSERT_EQ(std::sscanf(out.c_str(), "%ld %ld", &matched, &total), 2) << out;
    EXPECT_EQ(total, long(pixels.size() / 3));
    EXPECT_EQ(matched, total) << out;
}

}  // namespace
}  // namespace quor
