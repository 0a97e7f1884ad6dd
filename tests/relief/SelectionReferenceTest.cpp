// Saving the selection with a reference point: the file kind and prompt
// text by the selection's content, a selection without width and height
// refused with message 42, the raster point picked by the mouse, typed
// coordinates in both modes, the whole command with the bottom-left raster
// point saving a contour file whose extent starts at (0, 0) (read back with
// shapely), and a cancelled file dialog that changes no file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/SelectionReferenceCommand.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "support/ViewSetup.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

using SrRecs = std::vector<TVectorRecord>;

// Gives the records' raw memory as a string, so selection files can be written and compared byte
// for byte. The square's five records of 13 bytes make 65 bytes.
std::string SrBytes(const SrRecs& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord));
}

class SelectionReference : public test::HeadlessTest {
protected:
    SelectionReference() : HeadlessTest(1024, 768) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        test::OpenMainWindow();
        test::LoadTestPalette();
        // The view rectangle is 940 by 640 pixels and shows 235 by 160 units, so one unit is 4
        // pixels in both directions. At() relies on this scale.
        test::PlaceView({40, 60, 980, 700, 235.0f, 160.0f, 200.0f, 150.0f});
    }
    void TearDown() override {
        // SelectionPresent is a global that outlives the fixture; without the reset a later test
        // would start with a selection it never made.
        SelectionPresent = 0;
        HeadlessTest::TearDown();
    }
    // Turns world coordinates into the script's pixel text. Screen y grows downwards, so y is
    // subtracted from the view's bottom edge: (21, 11) gives 40 + 84 = 124 and 700 - 44 = 656. The
    // constants must change together with PlaceView in SetUp.
    static std::string At(f32 x, f32 y) { return std::to_string(i32(40 + 4 * x)) + " " + std::to_string(i32(700 - 4 * y)); }
    static std::string Click(const std::string& at) {
        return "move " + at + "\npolls 5\ndown left " + at + "\npolls 3\nup left " + at + "\npolls 3\n";
    }
    // The selection consists of the file and the flag, so both are set together.
    void Select(const SrRecs& r) {
        WriteAll(RunPath(kSelectionFile), SrBytes(r));
        SelectionPresent = 1;
    }
    // The square (20, 10) - (60, 40) as a contour.
    static SrRecs Square() {
        return {MakeRecord(11, 20, 10), MakeRecord(10, 60, 10), MakeRecord(10, 60, 40), MakeRecord(10, 20, 40),
                MakeRecord(10, 20, 10)};
    }
    // Clicks on menu entry k of the reference menu opened at the point.
    static std::string MenuEntry(const std::string& at, int k) {
        i16 x = 0, y = 0;
        std::sscanf(at.c_str(), "%hd %hd", &x, &y);
        TMenuList list;
        BuildReferenceMenu(list, x, y);
        const TButtonRec e = LayoutMenuList(list, 21, 2, 0).entries[std::size_t(k - 1)];
        return "wait 100\n" + Click(std::to_string((e.left + e.right) / 2) + " " + std::to_string((e.top + e.bottom) / 2));
    }
    static std::string DialogName(const std::string& name) {
        const TButtonRec f = FileDialogLayout().nameField;
        const std::string at = std::to_string((f.left + f.right) / 2) + " " + std::to_string((f.top + f.bottom) / 2);
        std::string s = "wait 200\n" + Click(at) + "key End\n";
        // Empties the name field from its end, so the typed name replaces what stood there; this
        // is enough for up to 40 characters.
        for (int i = 0; i < 40; ++i) s += "key Back\n";
        return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
    }
};

TEST_F(SelectionReference, FileKindAndPromptByContent) {
    struct Case {
        const char* what;
        SrRecs records;
        bool usable;
        u8 flags, kind;
    };
    // Each variant adds one kind of record to the same square: kind 12 for a point with z, kinds
    // 150 and 157 for headers. `both` should therefore set both flag bits, which is the 3 in its
    // case.
    SrRecs withZ = Square(), withHeader = Square(), both = Square();
    withZ.push_back(MakeRecord(12, 30, 20, -1));
    withHeader.insert(withHeader.begin(), MakeRecord(150, 0, 0));
    both.push_back(MakeRecord(12, 30, 20, -1));
    both.push_back(MakeRecord(157, 0, 0));
    const Case cases[] = {
        {"single point", {MakeRecord(11, 5, 5), MakeRecord(10, 5, 5)}, false, 0, 0},
        {"plain contours", Square(), true, 0, kReferenceContourKind},
        {"points with z", withZ, true, kReferenceHasZPoints, kReferencePartKind},
        {"path headers", withHeader, true, kReferenceHasHeaders, kReferencePartKind},
        {"both", both, true, 3, kReferencePartKind},
        {"a flat line has width", {MakeRecord(11, 0, 5), MakeRecord(10, 9, 5)}, true, 0, kReferenceContourKind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.records);
        ASSERT_EQ(ScanSelectionForReference(), c.usable);
        // A refused selection is checked for its return value alone; the flags and kind in its
        // case mean nothing.
        if (!c.usable) continue;
        EXPECT_EQ(ReferenceState.flags, c.flags);
        EXPECT_EQ(ReferenceState.fileKind, c.kind);
    }
    // The raster: corners, edge middles and centre, top row first.
    Select(Square());
    ASSERT_TRUE(ScanSelectionForReference());
    // With x from 20 to 60 and y from 10 to 40 the middles are 40 and 25. Index 4 is the centre
    // and index 6 the bottom-left point.
    const f32 want[9][2] = {{20, 40}, {40, 40}, {60, 40}, {20, 25}, {40, 25}, {60, 25}, {20, 10}, {40, 10}, {60, 10}};
    for (int k = 0; k < 9; ++k) {
        EXPECT_FLOAT_EQ(+ReferenceState.raster[std::size_t(k)].x, want[k][0]) << k;
        EXPECT_FLOAT_EQ(+ReferenceState.raster[std::size_t(k)].y, want[k][1]) << k;
    }
    // A single point: message 42, nothing saved, the selection kept.
    test::BoxRecorder boxes;
    Select({MakeRecord(11, 5, 5), MakeRecord(10, 5, 5)});
    // No script is queued here, so the refusal has to come before any menu waits for input.
    SaveSelectionWithReference();
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(SelectionPresent, 1);
    EXPECT_FALSE(Exists(RunPath("VekAR2.TMP")));
}

TEST_F(SelectionReference, PickedAndTypedReferencePoints) {
    Select(Square());
    ASSERT_TRUE(ScanSelectionForReference());
    // Raster mode: the click near the bottom-left corner takes it.
    ReferenceState.reference = {10, 40, 25};
    // (23, 13) lies 3 units from the corner (20, 10) on each axis, so the exact corner coordinates
    // below can only come from snapping to the raster.
    Script("polls 3\n" + Click(At(23, 13)));
    PickReferencePoint(1);
    EXPECT_FLOAT_EQ(+ReferenceState.reference.x, 20.0f);
    EXPECT_FLOAT_EQ(+ReferenceState.reference.y, 10.0f);
    // Typed 10 5 in both modes.
    for (u8 mode : {u8(1), u8(0)}) {
        // Back to the centre of the square, so the result of the previous pick cannot satisfy the
        // checks.
        ReferenceState.reference = {10, 40, 25};
        // The mouse rests at (50, 30), away from the typed point. As (10, 5) is no raster point
        // either, mode 1 must take typed coordinates without snapping them.
        Script("polls 3\nmove " + At(50, 30) + "\npolls 3\ntext 10 5\nkey Enter\npolls 3\n");
        PickReferencePoint(mode);
        EXPECT_FLOAT_EQ(+ReferenceState.reference.x, 10.0f) << int(mode);
        EXPECT_FLOAT_EQ(+ReferenceState.reference.y, 5.0f) << int(mode);
    }
    // Esc keeps the point.
    Script("polls 3\nmove " + At(50, 30) + "\npolls 3\nkey Esc\npolls 3\n");
    // The reference still holds (10, 5) from the last pass of the loop, and the mouse at (50, 30)
    // must not replace it.
    PickReferencePoint(0);
    EXPECT_FLOAT_EQ(+ReferenceState.reference.x, 10.0f);
}

TEST_F(SelectionReference, BottomLeftRasterPointSavesAFileStartingAtZero) {
    ShortString<255> folder(RunDir());
    // The typed file name has no folder, so the stored folder decides where the file goes. The
    // record is 256 bytes: a length byte and 255 characters.
    WriteParamRecord(kReferenceFolderRecord, &folder, 256);
    Select(Square());
    const std::string start = "300 300";
    // Raster point entry, the bottom-left point, then save under a name.
    Script("polls 3\nmove " + start + "\npolls 5\n");
    // The move has to be played out before the command starts, because the menu opens at the mouse
    // and the entry positions are computed for (300, 300).
    test::Drain(Backend());
    std::string s = MenuEntry(start, 1) + "wait 100\n" + Click(At(21, 11));
    // After the pick the mouse is still at the raster point, so the menu is expected to open again
    // there and its third entry is located from that position.
    s += MenuEntry(At(21, 11), 3) + DialogName("ZERO.Q2R");
    Script(s);
    SaveSelectionWithReference();
    Backend().DumpPng(RunPath("reference-saved.png"));
    ASSERT_TRUE(Exists(RunPath("ZERO.Q2R")));
    // The contour file takes 9 bytes a record against 13 in the selection file, so the square's
    // five records make 45 bytes.
    EXPECT_EQ(ReadAll(RunPath("ZERO.Q2R")).size(), 5u * 9u);
    // The shift to the reference point goes into the saved file alone; the selection keeps its own
    // coordinates.
    EXPECT_EQ(ReadAll(RunPath(kSelectionFile)), SrBytes(Square()));
    EXPECT_EQ(SelectionPresent, 1);
    ASSERT_TRUE(test::RunReliefOracle("stamp_oracle.py",
                                      "extent '" + RunPath("ZERO.Q2R") + "' '" + RunPath("extent.txt") + "'"));
    double x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    ASSERT_EQ(std::sscanf(ReadAll(RunPath("extent.txt")).c_str(), "%lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
    EXPECT_NEAR(x0, 0, 1e-6);
    EXPECT_NEAR(y0, 0, 1e-6);
    // The far corner moves by the reference point as well: 60 - 20 = 40 and 40 - 10 = 30.
    EXPECT_NEAR(x1, 40, 1e-5);
    EXPECT_NEAR(y1, 30, 1e-5);
}

TEST_F(SelectionReference, CancelledDialogChangesNoFile) {
    ShortString<255> folder(RunDir());
    WriteParamRecord(kReferenceFolderRecord, &folder, 256);
    Select(Square());
    // Known content in the temporary file shows whether the command touches it before the dialog
    // is confirmed.
    WriteAll(RunPath("VekAR2.TMP"), "kept");
    const std::string start = "300 300";
    Script("polls 3\nmove " + start + "\npolls 5\n");
    test::Drain(Backend());
    // Entry 3 is chosen at once, without picking a point first, and Esc then closes the file
    // dialog.
    Script(MenuEntry(start, 3) + "wait 400\nkey Esc\nwait 400\n");
    SaveSelectionWithReference();
    EXPECT_EQ(ReadAll(RunPath("VekAR2.TMP")), "kept");
    EXPECT_EQ(ReadAll(RunPath(kSelectionFile)), SrBytes(Square()));
    ShortString<255> after;
    ReadParamRecord(kReferenceFolderRecord, &after, 256);
    // Cancelling must also leave the remembered folder as it was.
    EXPECT_EQ(after.Str(), RunDir());
}

}  // namespace
}  // namespace quor
