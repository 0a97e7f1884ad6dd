// Every relief form tool through the steps of the common frame, one row a
// tool: cancelling after three previews leaves the relief byte for byte as
// it was and stores nothing; applying stores one object (one tagged start,
// its line, its layer); a re-edit replaces only its own line and drops only
// its own layer; the rebuild gives the relief of a fresh apply, from the
// stored layer and computed anew; an inactive object is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/view/View.h"
#include "relief/ReliefGrid.h"
#include "relief_forms/Body3DFormMenu.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/EllipseForm.h"
#include "relief_forms/EllipseFormMenu.h"
#include "relief_forms/LatticeForm.h"
#include "relief_forms/ChainForm.h"
#include "relief_forms/WallForm.h"
#include "relief_forms/EdgePlaneForm.h"
#include "relief_forms/SandForm.h"
#include "foundation/base/RandomGenerator.h"
#include "relief_forms/LatticeFormMenu.h"
#include "relief_forms/ChainFormMenu.h"
#include "relief_forms/WallFormMenu.h"
#include "relief_forms/EdgePlaneFormMenu.h"
#include "relief_forms/SandFormMenu.h"
#include "relief_forms/Line3DForm.h"
#include "relief_forms/Line3DFormMenu.h"
#include "relief_forms/PolyEqualiseFormMenu.h"
#include "relief_forms/PolyRadiusFormMenu.h"
#include "relief_forms/MirrorVertexFormMenu.h"
#include "relief_forms/DirectionSurfaceFormMenu.h"
#include "relief_forms/SupportPointSurfaceFormMenu.h"
#include "relief_forms/CylinderContourFormMenu.h"
#include "relief_forms/LineGradientFormMenu.h"
// The cord, the ball surface and the point pattern.
#include "relief_forms/OrnamentPointsFormMenu.h"
#include "relief_forms/BallSurfaceFormMenu.h"
#include "relief_forms/TwistedCordFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_forms/CharProjectionFormMenu.h"
#include "relief_forms/ContourCourseFormMenu.h"
#include "relief_forms/LineEqualiseFormMenu.h"
#include "relief_forms/SlopeFormMenu.h"
#include "relief_tools/MirrorSurfaceMenu.h"
#include "relief_tools/PatternTool.h"
#include "relief_tools/PatternToolMenu.h"
#include "relief_tools/TwistedBandMenu.h"
#include "relief_tools/SpiralPatternMenu.h"
#include "relief_tools/WaveToolMenu.h"
#include "relief_tools/WeaveToolMenu.h"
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
    // Script lines after the right button that cancels (a question).
    std::string afterCancel = "";
    // A curve the tool picks from the contour pool after its area: the
    // area then comes through a parked file of its own, the curve alone
    // lies in the pool, and pickCurve gives the script of the pick (made
    // when the test runs, in its view).
    std::vector<TVectorRecord> curve = {};
    std::string (*pickCurve)() = nullptr;
    // Script lines after a new object's apply (a point typed and the input
    // ended).
    std::string afterApply = "";
};

// A click on a world point of the view.
std::string ClickAt(f32 x, f32 y) {
    i16 a = 0, b = 0;
    WorldToScreen(x, y, a, b);
    const std::string at = std::to_string(a) + " " + std::to_string(b);
    return "wait 100\nmove " + at + "\nwait 30\nclick left " + at + "\nwait 300\n";
}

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

// The polyline equalisation: one ridge curve typed across the second
// square (its heights 0.5), the curve loop ended by the right button.
std::string RidgeCurveTyped() {
    return Keys({kPolyEqEntryAdd}) +
           "wait 100\ntext 11 13\nkey Enter\nwait 200\ntext 15 13\nkey Enter\nwait 200\n"
           "text 12 14\nkey Enter\nwait 200\ntext 14 14\nkey Enter\nwait 200\n"
           "move 10 600\nwait 50\nclick right 10 600\nwait 200\n";
}

void PolyEqualiseInactive(i32 n) {
    TReliefToolValues v;
    ReadPOLYLAObject(n, v);
    const TPolyEqualise p = PolyEqualiseOf(v);
    WritePolylaProps(kObjectSelectionFile, 0, TCombineMode(p.mode | kCombineInactive), p.baseHeight, p.rule,
                     p.cellStep, p.smoothing, p.choice);
}

// The point pattern's line made inactive through its reader and writer.
void PointPatternInactive(i32 n) {
    f32 size = 0, base = 0;
    i16 form = 0;
    TCombineMode mode = 0;
    std::string name;
    ReadOrnpktProps(n, size, form, mode, name, base);
    WriteOrnpktProps(kObjectSelectionFile, form, TCombineMode(mode | kCombineInactive), size, name, base);
}

// A figure-of-eight about the relief's middle (its vertices off the
// crossing).
std::vector<TVectorRecord> BandFigureEight() {
    std::vector<TVectorRecord> r;
    for (int k = 0; k <= 121; ++k) {
        const double t = 1.5707963 + 6.2831853 * k / 121;
        r.push_back(MakeRecord(k == 0 ? 11 : 10, f32(10 + 7 * std::sin(t)), f32(10 + 3.5 * std::sin(2 * t))));
    }
    r.back().x = r.front().x;
    r.back().y = r.front().y;
    return r;
}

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
         Keys({kSurfaceEntryInterpolation}), SurfaceInactive, 1, "", "wait 100\nanswer yes\nwait 200\n"},
        // The mirror vertex: the area a square, the vertex curve across it
        // picked from the pool; the column step cycled in a re-edit.
        {"MirrorVertex",
         [] {
             RegisterReliefObjectType(ptSurfa3, {.tool = ReliefToolMirrorVertex, .reEdit = nullptr,
                                                 .reapply = ReapplyMirrorVertexObject});
         },
         ReliefToolMirrorVertex, test::Square(3, 3, 14), kMirrorEntryPreview, kMirrorEntryApply, "",
         Keys({kMirrorEntryStep}), ToolInactive<MirrorVertexDescriptor>, 1, "", "",
         {test::Rec(11, 1, 10), test::Rec(10, 19, 10)}, [] { return ClickAt(1.5f, 10); }},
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
        // The 3D form: the defaults (walls 1 mm, turned 10, tilted 35); the
        // levelling toggled in a re-edit.
        {"Form3D",
         [] {
             RegisterReliefObjectType(ptFlae3d,
                                      {.tool = ReliefTool3DForm, .reEdit = nullptr, .reapply = Reapply3DFormObject});
         },
         ReliefTool3DForm, two, k3DFormEntryPreview, k3DFormEntryApply, "", Keys({k3DFormEntryLevel}),
         ToolInactive<Form3DDescriptor>},
        // The poly radius: the standard profile along one line; the mode
        // changed in a re-edit.
        {"PolyRadius",
         [] {
             RegisterReliefObjectType(ptPolyra, {.tool = ReliefToolPolyRadius, .reEdit = nullptr,
                                                 .reapply = ReapplyPolyRadiusObject});
         },
         ReliefToolPolyRadius, {test::Rec(11, 3, 10), test::Rec(10, 17, 10)}, kPolyRadiusEntryPreview,
         kPolyRadiusEntryApply, "", Keys({kPolyRadiusEntryMode, 2}), ToolInactive<PolyRadiusDescriptor>},
        // The polyline equalisation: one typed ridge curve; the blend rule
        // cycled in a re-edit.
        {"PolyEqualise",
         [] {
             RegisterReliefObjectType(ptPolyla, {.tool = ReliefToolPolyEqualise, .reEdit = nullptr,
                                                 .reapply = ReapplyPolyEqualiseObject});
         },
         ReliefToolPolyEqualise, two, kPolyEqEntryPreview, kPolyEqEntryApply, RidgeCurveTyped(),
         Keys({kPolyEqEntryRule}), PolyEqualiseInactive},
        // The cord along open lines with its standard cross profile; the
        // bead angle typed in a re-edit.
        {"Cord",
         [] {
             RegisterReliefObjectType(ptKordel,
                                      {.tool = ReliefToolCord, .reEdit = nullptr, .reapply = ReapplyCordObject});
         },
         ReliefToolCord, lines, kCordEntryPreview, kCordEntryApply, "", Typed(kCordEntryAngle, "10"),
         ToolInactive<CordTool>},
        // The ball surface over the two squares; the edge width typed in a
        // re-edit.
        {"BallSurface",
         [] {
             RegisterReliefObjectType(ptBallfl, {.tool = ReliefToolBallSurface, .reEdit = nullptr,
                                                 .reapply = ReapplyBallSurfaceObject});
         },
         ReliefToolBallSurface, two, kBallEntryPreview, kBallEntryApply, "", Typed(kBallEntryWidth, "3"),
         ToolInactive<BallSurfaceTool>},
        // The point pattern: form 1 (the ball) at a typed point, the input
        // ended with Esc; the size typed in a re-edit.
        {"PointPattern",
         [] {
             RegisterReliefObjectType(ptOrnpkt, {.tool = ReliefToolPointPattern, .reEdit = nullptr,
                                                 .reapply = ReapplyPointPatternObject});
         },
         ReliefToolPointPattern, {}, kPointEntryPreview, kPointEntryApply, Typed(kPointEntrySize, "4"),
         Typed(kPointEntrySize, "5"), PointPatternInactive, 1, "", "", {}, nullptr,
         "wait 100\ntext 10 10\nkey Enter\nwait 300\nkey Esc\nwait 200\n"},
        // The mirror surface: the defaults; the direction cycled in a
        // re-edit.
        {"MirrorSurface",
         [] {
             RegisterReliefObjectType(ptSurfa2, {.tool = MirrorSurfaceTool, .reEdit = nullptr,
                                                 .reapply = ReapplySURFA2Object});
         },
         MirrorSurfaceTool, two, kMirrorSurfEntryPreview, kMirrorSurfEntryApply, "",
         Keys({kMirrorSurfEntryDirection}), ToolInactive<MirrorTool>},
        // The twisted band along two lines: the defaults; the next form
        // chosen in a re-edit.
        {"TwistedBand",
         [] {
             RegisterReliefObjectType(ptDrehba, {.tool = ReliefToolTwistedBand, .reEdit = nullptr,
                                                 .reapply = ReapplyTwistedBandObject});
         },
         ReliefToolTwistedBand, lines, kBandEntryPreview, kBandEntryApply, "",
         Keys({kBandEntryForm, kBandPickNext, kBandPickOk}), ToolInactive<TwistedBandTool>, 1, "wait 2000\n"},
        // Bands and spirals: the weave on a figure-of-eight (the crossing
        // order cycled in a re-edit), the wave on one line (the middle
        // height typed), the spiral about the middle of the layout (the end
        // circles cycled); each with the standard profile it offers.
        {"Weave",
         [] {
             RegisterReliefObjectType(kWeaveOp,
                                      {.tool = ReliefToolWeave, .reEdit = nullptr, .reapply = ReapplyWeaveObject});
         },
         ReliefToolWeave, BandFigureEight(), 14, 15, "", Keys({4}), ToolInactive<WeaveTool>, 1, "wait 3000\n"},
        {"Wave",
         [] {
             RegisterReliefObjectType(kWaveOp,
                                      {.tool = ReliefToolWave, .reEdit = nullptr, .reapply = ReapplyWaveObject});
         },
         ReliefToolWave, {MakeRecord(11, 3, 10), MakeRecord(10, 10, 12), MakeRecord(10, 17, 9)}, 11, 12, "",
         Typed(4, "3"), ToolInactive<WaveTool>, 1, "wait 3000\n"},
        {"Spiral",
         [] {
             RegisterReliefObjectType(kSpiralOp, {.tool = SpiralPatternTool, .reEdit = nullptr,
                                                  .reapply = ReapplySpiralPattern});
         },
         SpiralPatternTool, {}, 7, 8, "", Keys({4}), ToolInactive<SpiralTool>, 1, "wait 3000\n"},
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
        ParkedSelectionFile = parked_;
        test::FormToolTest::TearDown();
    }
    void Run(u8 flag, const std::string& script) {
        Script(script);
        GetParam().tool(flag);
        test::Drain(Backend());
    }
    // The tool's input: the pool holds the area, or the curve with the area
    // parked aside.
    void GiveInput() {
        if (GetParam().curve.empty()) {
            if (!GetParam().pool.empty()) WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(GetParam().pool));
            return;
        }
        ParkedSelectionFile = "FHAREA.TMP";
        WriteAll(RunPath(ParkedSelectionFile), test::RecordBytes(GetParam().pool));
        WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(GetParam().curve));
    }
    std::string PickCurve() { return GetParam().pickCurve ? GetParam().pickCurve() : ""; }
    void ApplyNew() {
        GiveInput();
        Run(1, PickCurve() + GetParam().setUp + Keys({GetParam().applyEntry}) + GetParam().afterApply);
    }
    std::string parked_ = ParkedSelectionFile;
    std::vector<i16> Heights() { return test::ReliefHeights(Relief()); }
};

TEST_P(FormHarness, CancelAfterThreePreviewsLeavesTheReliefByteIdenticalAndStoresNothing) {
    std::vector<i16> h(1600);
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16(k % 41);
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::FormReliefSpec(), h));
    const std::string before = Relief();
    GiveInput();
    const int p = GetParam().previewEntry;
    Run(1, PickCurve() + GetParam().setUp + Keys({p, p, p}, GetParam().afterPreview) + "png three-previews.png\n" +
               RightClick() + GetParam().afterCancel);
    EXPECT_EQ(Relief(), before);
    EXPECT_EQ(Objects(), "");
    EXPECT_EQ(Store(), "");
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
    EXPECT_FALSE(Exists(RunPath("RELAR00.BAK")));
    // The input goes back to the pool (a picked curve first, as its points).
    const std::string pool = ReadAll(RunPath("VekArZw.TMP")), area = test::RecordBytes(GetParam().pool);
    if (GetParam().curve.empty()) {
        EXPECT_EQ(pool, area);
    } else {
        ASSERT_GT(pool.size(), area.size());
        EXPECT_EQ(pool.substr(pool.size() - area.size()), area);
        EXPECT_EQ(ReadAll(RunPath(ParkedSelectionFile)), "");
    }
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
    if (GetParam().sign > 0) {
        EXPECT_GT(*std::max_element(h.begin(), h.end()), 0);
    } else {
        EXPECT_LT(*std::min_element(h.begin(), h.end()), 0);
    }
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
