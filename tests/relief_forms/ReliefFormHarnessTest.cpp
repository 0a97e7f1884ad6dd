// Every relief form tool through the steps of the common frame, one row a
// tool: cancelling after three previews leaves the relief byte for byte as
// it was and stores nothing; applying stores one object (one tagged start,
// its line, its layer); a re-edit replaces only its own line and drops only
// its own layer; the rebuild gives the relief of a fresh apply, from the
// stored layer and computed anew; an inactive object is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "relief/ReliefGrid.h"
#include "relief_forms/RelEllip.h"
#include "relief_forms/RelEllipMenu.h"
#include "relief_forms/RelGitt.h"
#include "relief_forms/RelKette.h"
#include "relief_forms/RelMauer.h"
#include "relief_forms/RelRand.h"
#include "relief_forms/RelSand.h"
#include "foundation/base/RandomGenerator.h"
#include "relief_forms/RelGittMenu.h"
#include "relief_forms/RelKetteMenu.h"
#include "relief_forms/RelMauerMenu.h"
#include "relief_forms/RelRandMenu.h"
#include "relief_forms/RelSandMenu.h"
#include "relief_forms/RelLine3D.h"
#include "relief_forms/RelLine3DMenu.h"
#include "relief_forms/RelSurfDirMenu.h"
#include "relief_forms/RelSurfMenu.h"
#include "relief_forms/RelKoZylMenu.h"
#include "relief_forms/RelLinGrMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_forms/CharProjectionFormMenu.h"
#include "relief_forms/ContourCourseFormMenu.h"
#include "relief_forms/LineEqualiseFormMenu.h"
#include "relief_forms/SlopeFormMenu.h"
#include "relief_tools/PatternTool.h"
#include "relief_tools/PatternToolMenu.h"
#include "relief_tools/PatternLine.h"
#include "relief_tools/PatternLineMenu.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

struct FormHarnessRow {
    const char* name;
    void (*registerTool)();
    void (*tool)(u8 flag);
    // The contours the user gives the tool (in the contour pool); none for
    // a form placed by its point.
    std::vector<TVectorRecord> pool;
    int previewEntry, applyEntry;
    // Keys that set the values of a new object before it is applied, and
    // keys that change a value in a re-edit.
    std::string setUp, change;
    // Object n's line rewritten with the inactive bit (its contours in
    // VekAR1.TMP).
    void (*makeInactive)(i32 n);
    // 1: the tool raises the relief; -1: a new object cuts into it.
    int sign = 1;
    // Script lines after each preview (a long one polls the keys).
    std::string afterPreview = "";
};

std::string Keys(const std::vector<int>& entries, const std::string& between = "") {
    std::string s;
    for (int e : entries) {
        s += "move 10 600\nwait 50\n";
        for (int k = 0; k < e; ++k) s += "key Down\nwait 20\n";
        s += "key Enter\nwait 200\n" + between;
    }
    return s;
}

// The ellipse: Z typed as 5 (a cap on R = Q = 10), Q typed as 12 in a
// re-edit.
std::string EllipseTyped(int entry, const char* value) {
    return Keys({entry}) + "wait 100\ntext " + value + "\nkey Enter\nwait 200\n";
}

void EllipseInactive(i32 n) {
    f32 h = 0, q = 0, r = 0;
    TCombineMode mode = 0;
    ReadEllipsProps(n, h, q, r, mode);
    WriteEllipsProps(kObjectSelectionFile, TCombineMode(mode | kCombineInactive), r, q, h);
}

// A descriptor tool's line made inactive through its own reader and writer.
template <const TReliefToolDescriptor& (*Tool)()>
void ToolInactive(i32 n) {
    TReliefToolValues v;
    Tool().defaults(v);
    Tool().read(n, v);
    v.mode = TCombineMode(v.mode | kCombineInactive);
    Tool().write(kObjectSelectionFile, v);
}

// A value typed into the stepper an entry opens.
std::string Typed(int entry, const char* value) {
    return Keys({entry}) + "wait 100\ntext " + value + "\nkey Enter\nwait 200\n";
}

void DiscInactive(i32 n) {
    TReliefToolValues v;
    test::DiscRead(n, v);
    v.mode = TCombineMode(v.mode | kCombineInactive);
    test::DiscWrite(kObjectSelectionFile, v);
}

// A value typed into the slider an entry opens.
std::string SliderTyped(int entry, const char* value) {
    return Keys({entry}) + "wait 100\ntext " + value + "\nkey Enter\nwait 200\n";
}

void SlopeInactive(i32 n) {
    TSlopePoints p{};
    TCombineMode mode = 0;
    char letter = 'a';
    ReadSchragProps(n, p, mode, letter);
    WriteSchragProps(kObjectSelectionFile, p, TCombineMode(mode | kCombineInactive), letter);
}

void LineEqualInactive(i32 n) {
    TCombineMode mode = 0;
    TGuidePoints g{};
    u8 step = 1;
    i16 type = 0;
    f32 level = 0;
    ReadLineEqualisationObject(n, mode, g, step, type, level);
    WriteLinieaProps(kObjectSelectionFile, TCombineMode(mode | kCombineInactive), step, type, level, g);
}

void CourseInactive(i32 n) {
    std::string name;
    u8 corner = 0, side = 0;
    f32 base = 0;
    TCombineMode mode = 0;
    ReadKonturProps(n, name, corner, base, mode, side);
    WriteKonturProps(kObjectSelectionFile, name, corner, base, TCombineMode(mode | kCombineInactive), side);
}

void CharProjectionInactive(i32 n) {
    std::string name;
    u8 reserved = 0, fill = 0;
    f32 base = 0;
    TCombineMode mode = 0;
    ReadStrekaProps(n, name, reserved, base, fill, mode);
    WriteStrekaProps(kObjectSelectionFile, name, reserved, base, fill, TCombineMode(mode | kCombineInactive));
}

void Line3DInactive(i32 n) {
    const TLine3DParams p = ReadLine3DObject(n);
    WriteLine3dProps(kObjectSelectionFile, p.profile, p.endType, p.z0, p.z1, TCombineMode(p.mode | kCombineInactive),
                     p.variant);
}

void DirectionSurfaceInactive(i32 n) {
    TReliefToolValues v;
    ReadSURFARObject(n, v);
    v.mode = TCombineMode(v.mode | kCombineInactive);
    WriteSURFARObject(kObjectSelectionFile, v);
}

void SurfaceInactive(i32 n) {
    TReliefToolValues v;
    ReadSURFASObject(n, v);
    v.mode = TCombineMode(v.mode | kCombineInactive);
    WriteSurfasProps(kObjectSelectionFile, i16(v.numbers[kSurfNx]), i16(v.numbers[kSurfNy]), v.mode,
                     SurfaceValuesOf(v).interpolation, SurfaceValuesOf(v).baseHeight);
}

// The cylinder contour: an axis typed as two points.
std::string CylinderAxisTyped(const char* start, const char* end) {
    return Keys({kCylinderEntryDrawAxis}) + "wait 100\ntext " + start + "\nkey Enter\nwait 200\ntext " + end +
           "\nkey Enter\nwait 200\n";
}

void CylinderInactive(i32 n) {
    TReliefToolValues v;
    ReadKOZYLIObject(n, v);
    v.mode = TCombineMode(v.mode | kCombineInactive);
    WriteKOZYLIObject(kObjectSelectionFile, v);
}

void LineGradientInactive(i32 n) {
    TReliefToolValues v;
    ReadLINVERObject(n, v);
    v.mode = TCombineMode(v.mode | kCombineInactive);
    WriteLINVERObject(kObjectSelectionFile, v);
}

// The pattern tool: library form 46 (a solid form, no profile) picked
// with the form picker's "next" entry from form 1, then OK.
std::string PatternSolidFormPicked() {
    std::string s = Keys({2});
    for (int k = 1; k < 46; ++k) s += Keys({1});
    // Distances of 3 mm: forms inside both squares.
    return s + Keys({3}) + Typed(4, "3") + Typed(5, "3");
}
constexpr int kPatternEntryInvert = 9, kPatternEntryPreview = 11, kPatternEntryApply = 12;

std::vector<FormHarnessRow> FormHarnessRows() {
    std::vector<TVectorRecord> two = test::Square(2, 2, 5);
    for (const TVectorRecord& r : test::Square(10, 10, 6)) two.push_back(r);
    const std::vector<TVectorRecord> lines = {MakeRecord(11, 3, 10), MakeRecord(10, 17, 12), MakeRecord(11, 3, 4),
                                              MakeRecord(10, 10, 4), MakeRecord(10, 16, 6)};
    return {
        {"Line3D",
         [] {
             RegisterReliefObjectType(ptLine3d,
                                      {.tool = ReliefTool3DLine, .reEdit = nullptr, .reapply = Reapply3DLineObject});
         },
         ReliefTool3DLine, lines, kLine3DEntryPreview, kLine3DEntryApply, Keys({kLine3DEntryMode, 1}),
         Keys({kLine3DEntryEnds}), Line3DInactive},
        {"Ellipse",
         [] {
             RegisterReliefObjectType(ptEllips, {.tool = EllipseFormTool, .reEdit = EditEllipseForm,
                                                 .reapply = ReapplyEllipseObject});
         },
         EllipseFormTool, {}, kEllipseEntryPreview, kEllipseEntryApply, EllipseTyped(kEllipseEntryZ, "5"),
         EllipseTyped(kEllipseEntryQ, "12"), EllipseInactive},
        {"SpanDisc",
         [] {
             RegisterReliefObjectType(ptKozyli,
                                      {.tool = test::SpanDiscTool, .reEdit = nullptr, .reapply = test::SpanDiscReapply});
         },
         test::SpanDiscTool, two, test::kDiscPreview, test::kDiscApply, Keys({test::kDiscHeight}),
         Keys({test::kDiscHeight}), DiscInactive},
        {"EdgePlane",
         [] {
             RegisterReliefObjectType(ptRandfl, {.tool = ReliefToolEdgePlane, .reEdit = nullptr,
                                                 .reapply = ReapplyEdgePlaneObject});
         },
         ReliefToolEdgePlane, two, kEdgePlaneEntryPreview, kEdgePlaneEntryApply, "", Keys({kEdgePlaneEntrySurround}),
         ToolInactive<EdgePlaneTool>},
        {"Sand",
         [] {
             FixRandomSeed(4711);
             RegisterReliefObjectType(ptSand,
                                      {.tool = ReliefToolSand, .reEdit = nullptr, .reapply = ReapplySandObject});
         },
         ReliefToolSand, two, kSandEntryPreview, kSandEntryApply, "", Typed(kSandEntryDensity, "1"),
         ToolInactive<SandTool>},
        {"Lattice",
         [] {
             RegisterReliefObjectType(ptGitter, {.tool = ReliefToolLattice, .reEdit = nullptr,
                                                 .reapply = ReapplyLatticeObject});
         },
         ReliefToolLattice, two, kLatticeEntryPreview, kLatticeEntryApply, "", Keys({kLatticeEntryEnds}),
         ToolInactive<LatticeTool>},
        {"Pattern",
         [] {
             RegisterReliefObjectType(kPatternOp, {.tool = ReliefToolPattern, .reEdit = nullptr,
                                                   .reapply = ReapplyPatternObject});
         },
         ReliefToolPattern, two, kPatternEntryPreview, kPatternEntryApply, PatternSolidFormPicked(),
         Keys({kPatternEntryInvert}), ToolInactive<PatternTool>, 1, "wait 3000\n"},
        // The pattern along a line: solid form 1 (no profile) every 3 mm
        // along the open lines; the size factor typed as 2 in a re-edit;
        // entries 12 preview, 13 apply.
        {"PatternLine",
         [] {
             RegisterReliefObjectType(kPatternLineOp, {.tool = ReliefToolPatternLine, .reEdit = nullptr,
                                                       .reapply = ReapplyPatternLineObject});
         },
         ReliefToolPatternLine, lines, 12, 13, Typed(4, "3"), Typed(9, "2"), ToolInactive<PatternLineTool>},
        {"Wall",
         [] {
             RegisterReliefObjectType(ptRmauer,
                                      {.tool = ReliefToolWall, .reEdit = nullptr, .reapply = ReapplyWallObject});
         },
         ReliefToolWall, two, kWallEntryPreview, kWallEntryApply, "", Keys({kWallEntryEnds}), ToolInactive<WallTool>,
         -1},
        {"Chain",
         [] {
             RegisterReliefObjectType(ptRkette,
                                      {.tool = ReliefToolChain, .reEdit = nullptr, .reapply = ReapplyChainObject});
         },
         ReliefToolChain, two, kChainEntryPreview, kChainEntryApply, "", Keys({kChainEntryV}),
         ToolInactive<ChainTool>, 1, "wait 3000\n"},
        // The slope: Z3 typed as 2 (a plane falling to the top), Z2 as 1 in
        // a re-edit; entries 12 preview, 13 apply.
        {"Slope",
         [] { RegisterReliefObjectType(ptSchraeg, {.tool = SlopeFormTool, .reEdit = nullptr, .reapply = ReapplySlopeObject}); },
         SlopeFormTool, two, 12, 13, SliderTyped(6, "2"), SliderTyped(4, "1"), SlopeInactive},
        // The line equalisation: the defaults (height 1 towards (0, 0)); the
        // profile cycled in a re-edit; 6 preview, 7 apply.
        {"LineEqualise",
         [] {
             RegisterReliefObjectType(ptLiniea, {.tool = ReliefToolLineEqualise, .reEdit = nullptr,
                                                 .reapply = ReapplyLineEqualisationObject});
         },
         ReliefToolLineEqualise, two, 6, 7, "", Keys({3}), LineEqualInactive},
        // The contour course: the standard profile; the corners toggled in a
        // re-edit; 6 preview, 7 apply.
        {"ContourCourse",
         [] {
             RegisterReliefObjectType(ptKontur, {.tool = ReliefToolContourCourse, .reEdit = nullptr,
                                                 .reapply = ReapplyContourCourseObject});
         },
         ReliefToolContourCourse, two, 6, 7, "", Keys({2}), CourseInactive},
        // The character projection: the standard profile; the fill toggled
        // in a re-edit; no combine mode: 4 preview, 5 apply.
        {"CharProjection",
         [] {
             RegisterReliefObjectType(ptStreka, {.tool = ReliefToolCharProjection, .reEdit = nullptr,
                                                 .reapply = ReapplyCharProjectionObject});
         },
         ReliefToolCharProjection, two, 4, 5, "", Keys({2}), CharProjectionInactive},
        {"DirectionSurface",
         [] {
             RegisterReliefObjectType(ptSurfar, {.tool = ReliefToolDirectionSurface, .reEdit = nullptr,
                                                 .reapply = ReapplyDirectionSurfaceObject});
         },
         ReliefToolDirectionSurface, two, kDirSurfEntryPreview, kDirSurfEntryApply, Keys({kDirSurfEntrySmoothing}),
         Keys({kDirSurfEntrySmoothing}), DirectionSurfaceInactive},
        // The surface: the grid dialog taken as it opens (heights from the
        // relief), a base height of 2 typed; the interpolation toggled in a
        // re-edit.
        {"Surface",
         [] {
             RegisterReliefObjectType(ptSurfas,
                                      {.tool = ReliefToolSurface, .reEdit = nullptr,
                                       .reapply = ReapplySurfaceObject});
         },
         ReliefToolSurface, two, kSurfaceEntryPreview, kSurfaceEntryApply,
         "wait 100\nkey F1\nwait 300\n" + EllipseTyped(kSurfaceEntryBase, "2"),
         Keys({kSurfaceEntryInterpolation}), SurfaceInactive},
        {"CylinderContour",
         [] {
             RegisterReliefObjectType(ptKozyli, {.tool = ReliefToolCylinderContour, .reEdit = nullptr,
                                                 .reapply = ReapplyCylinderContourObject});
         },
         ReliefToolCylinderContour, two, kCylinderEntryPreview, kCylinderEntryApply, CylinderAxisTyped("3 4", "15 14"),
         CylinderAxisTyped("4 4", "14 16"), CylinderInactive},
        {"LineGradient",
         [] {
             RegisterReliefObjectType(ptLinver, {.tool = ReliefToolLineGradient, .reEdit = nullptr,
                                                 .reapply = ReapplyLineGradientObject});
         },
         ReliefToolLineGradient, {test::Rec(11, 3, 10), test::Rec(10, 17, 10)}, kLineGradientEntryPreview,
         kLineGradientEntryApply, "", Keys({kLineGradientEntryMode, 2}), LineGradientInactive},
    };
}

class FormHarness : public test::FormToolTest, public ::testing::WithParamInterface<FormHarnessRow> {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        GetParam().registerTool();
    }
    void TearDown() override {
        ReleaseRandomSeed();
        test::FormToolTest::TearDown();
    }
    void Run(u8 flag, const std::string& script) {
        Script(script);
        GetParam().tool(flag);
        test::Drain(Backend());
    }
    void ApplyNew() {
        if (!GetParam().pool.empty()) WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(GetParam().pool));
        Run(1, GetParam().setUp + Keys({GetParam().applyEntry}));
    }
    std::vector<i16> Heights() { return test::ReliefHeights(Relief()); }
};

TEST_P(FormHarness, CancelAfterThreePreviewsLeavesTheReliefByteIdenticalAndStoresNothing) {
    std::vector<i16> h(1600);
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16(k % 41);
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::FormReliefSpec(), h));
    const std::string before = Relief();
    if (!GetParam().pool.empty()) WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(GetParam().pool));
    const int p = GetParam().previewEntry;
    Run(1, GetParam().setUp + Keys({p, p, p}, GetParam().afterPreview) + "png three-previews.png\n" + RightClick());
    EXPECT_EQ(Relief(), before);
    EXPECT_EQ(Objects(), "");
    EXPECT_EQ(Store(), "");
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
    EXPECT_FALSE(Exists(RunPath("RELAR00.BAK")));
    EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), test::RecordBytes(GetParam().pool));
}

TEST_P(FormHarness, ApplyStoresOneObjectWithItsLineAndItsLayer) {
    ApplyNew();
    const std::vector<TVectorRecord> stored = test::RecordsOf(Objects());
    ASSERT_FALSE(stored.empty());
    int tagged = 0;
    for (const TVectorRecord& r : stored) tagged += r.kind == 11 ? 1 : 0;
    EXPECT_EQ(tagged, 1);
    EXPECT_EQ(f32(stored[0].value), -1001.0f);
    EXPECT_EQ(Store().substr(0, 9), "#000001\r\n");
    EXPECT_EQ(Store().find("#000002"), std::string::npos);
    EXPECT_TRUE(Exists(Cache(1)));
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
    const std::vector<i16> h = Heights();
    if (GetParam().sign > 0) EXPECT_GT(*std::max_element(h.begin(), h.end()), 0);
    else EXPECT_LT(*std::min_element(h.begin(), h.end()), 0);
}

TEST_P(FormHarness, ReEditReplacesOnlyItsLineAndDropsOnlyItsLayer) {
    ApplyNew();
    ApplyNew();
    const std::string store = Store();
    const std::string second = store.substr(store.find("#000002"));
    const std::string cache2 = ReadAll(Cache(2));
    PickObject(1);
    Run(0, GetParam().change + Keys({GetParam().applyEntry}));
    const std::string after = Store();
    ASSERT_NE(after.find("#000002"), std::string::npos);
    EXPECT_NE(after.substr(0, after.find("#000002")), store.substr(0, store.find("#000002")));
    EXPECT_EQ(after.substr(after.find("#000002")), second);
    EXPECT_FALSE(Exists(Cache(1)));
    EXPECT_EQ(ReadAll(Cache(2)), cache2);
    // Still two objects of two tags.
    int tagged = 0;
    for (const TVectorRecord& r : test::RecordsOf(Objects())) tagged += r.kind == 11 ? 1 : 0;
    EXPECT_EQ(tagged, 2);
}

TEST_P(FormHarness, TheRebuildGivesTheReliefOfAFreshApplyCachedOrComputed) {
    ApplyNew();
    const std::string fresh = Relief();
    const std::string cache = ReadAll(Cache(1));
    RebuildReliefFromObjects(1);
    EXPECT_EQ(Relief(), fresh);
    // Without its layer the object is computed again, and its layer comes
    // back the same.
    EraseIfExists(Cache(1));
    RebuildReliefFromObjects(1);
    EXPECT_EQ(Relief(), fresh);
    // (Its header copies the relief's range of the moment.)
    EXPECT_EQ(test::ReliefHeights(ReadAll(Cache(1))), test::ReliefHeights(cache));
}

TEST_P(FormHarness, AnInactiveObjectIsSkippedByTheRebuild) {
    ApplyNew();
    PickObject(1);
    GetParam().makeInactive(1);
    RebuildReliefFromObjects(1);
    for (i16 v : Heights()) ASSERT_EQ(v, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, FormHarness, ::testing::ValuesIn(FormHarnessRows()),
                         [](const ::testing::TestParamInfo<FormHarnessRow>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace quor
