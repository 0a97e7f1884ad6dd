// Contour milling and layer milling in scripted runs of the whole program:
// an L-shaped contour with a rectangular hole (or a rectangle) in layer 1,
// milled from the Paths menu (701 in both forms, 702 with depth passes), the
// passes of command 83, and the program that "Export paths" writes read back
// by LinuxCNC's interpreter and laid beside the shape by shapely.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../nc/NcSafety.h"
#include "../nc/Record14.h"
#include "support/MenuScript.h"
#include "../toolpath/PathRecordFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoSettings.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/ExportScript.h"
#include "support/ProgramRun.h"
#include "toolpath/CamCycleSettings.h"
#include "toolpath/CorrectionGuard.h"
#include "toolpath/DepthPasses.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using Recs = std::vector<TVectorRecord>;
using Ring = std::vector<std::pair<double, double>>;

// The drawings milled: an L with a rectangular hole (both drawn
// counter-clockwise) and a plain rectangle drawn clockwise. The contours
// stand raised (side 1): the tool runs outside the L and inside its hole.
const std::vector<Ring> kLWithHole = {
    {{10, 10}, {50, 10}, {50, 26}, {26, 26}, {26, 50}, {10, 50}},  // L
    {{14, 14}, {20, 14}, {20, 40}, {14, 40}},                       // hole
};
const std::vector<Ring> kRectangle = {{{10, 10}, {10, 35}, {45, 35}, {45, 10}}};
// A plain rectangle with a hole of seven vertices, one edge of them
// 0.00027 mm long (the correction once cut 1.08 mm into the rectangle's
// corner beside such a hole), and a thin part (16.4 x 1.6 mm, one edge of
// 0.0069 mm) into which no tool of radius 1.5 fits.
const std::vector<Ring> kPlateWithMicronHole = {
    {{10, 10}, {30, 10}, {30, 24}, {10, 24}},
    {{22.2900594, 14.2708135}, {18.7814848, 13.6521571}, {16.4914254, 16.3813436}, {17.7098372, 19.7290998},
     {17.710044, 19.7292733}, {21.2185152, 20.3478429}, {23.5085746, 17.6186564}},
};
// An outline whose top is an arc bulging 5 mm over a chord of 35 mm (64
// chords of a degree), with a rectangular hole: convex corners of 58 and 90
// degrees round which the tool turns on arcs, and the hole's corners.
// The bulge: an arc from (45, 30) to (10, 30) rising 5 mm, drawn as chords
// of about a degree.
constexpr double kBulgeHalf = 17.5, kBulgeSag = 5.0;
constexpr double kBulgeRadius = (kBulgeHalf * kBulgeHalf + kBulgeSag * kBulgeSag) / (2 * kBulgeSag);
constexpr double kBulgeCx = 27.5, kBulgeCy = 30 + kBulgeSag - kBulgeRadius;

std::vector<Ring> BulgeOutlineWithHole() {
    Ring outline = {{10, 10}, {45, 10}, {45, 30}};
    const double radius = kBulgeRadius, cx = kBulgeCx, cy = kBulgeCy;
    const double a0 = std::atan2(30 - cy, 45 - cx), a1 = std::atan2(30 - cy, 10 - cx);
    for (int i = 1; i < 64; ++i) {
        const double a = a0 + (a1 - a0) * i / 64;
        outline.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    outline.push_back({10, 30});
    return {outline, {{20, 15}, {28, 15}, {28, 22}, {20, 22}}};
}
const std::vector<Ring> kBulgeOutlineWithHole = BulgeOutlineWithHole();
// A pocket with an island of seven vertices, two pairs of them 0.003 and
// 0.0003 mm apart, milled by a tool of radius 0.4806 at a rounding angle of
// 20 degrees: the correction once refused it (error 13) and cut nothing.
const std::vector<Ring> kPocketWithMicronIsland = {
    {{-30.5430756, 27.4953671}, {-35.1284409, 13.5962582}, {-26.8709602, 10.8720856}, {-22.2855949, 24.7711945}},
    {{-32.2950745, 19.9006786}, {-29.7709522, 22.2515392}, {-26.0088825, 20.4823151}, {-26.0075588, 20.4795609},
     {-25.6549397, 17.5139027}, {-30.017498, 16.1199455}, {-30.0177402, 16.1200485}},
};
const std::vector<Ring> kThinPart = {{{10, 10}, {26.4, 10}, {26.4, 10.0069}, {10.7432, 11.6}, {10, 11.55}}};
const std::vector<Ring>* gShape = &kLWithHole;
i16 gOrientation = 1;  // 1 raised (the tool outside), 2 recessed
f32 gArcTolerance = 0.005f;
f32 gToolRadius = 1.5f, gRoundingAngle = 5.0f;

Recs ShapeRecords() {
    Recs r;
    for (const Ring& ring : *gShape)
        for (std::size_t i = 0; i <= ring.size(); ++i)
            r.push_back(MakeRecord(i == 0 ? 11 : 10, f32(ring[i % ring.size()].first), f32(ring[i % ring.size()].second)));
    return r;
}

double DistanceToShape(double x, double y) {
    double best = 1e300;
    for (const Ring& r : *gShape)
        for (std::size_t i = 0; i < r.size(); ++i) {
            const test::TCanonPoint p{x, y, 0}, a{r[i].first, r[i].second, 0},
                b{r[(i + 1) % r.size()].first, r[(i + 1) % r.size()].second, 0};
            best = std::min(best, test::SegmentDistance(p, a, b));
        }
    return best;
}

std::vector<Recs> gProbes;
std::string (*gScriptMaker)() = nullptr;
u8 gForm = 1;

i16 gStoredTarget = -2;

// The dialects the exports of a run write in, one per probe: each probe
// stores the next in record 14 (numbered blocks), so that the export after
// it writes in that dialect.
std::vector<TDinIsoDialect> gExportDialects;
std::size_t gNextExport = 0;
f32 gSafetyHeight = 0;

// Layer 17 and the stored target of layer 1's entry.
void TakeProbe() {
    if (gNextExport < gExportDialects.size()) {
        TDinIsoSettings s = test::StoredRecord14();
        s.CurrentDialect = u16(gExportDialects[gNextExport++]);
        s.NumberingMode = 1;
        test::StoreRecord14(s);
        gSafetyHeight = s.SafetyHeight;
    }
    gProbes.push_back(test::ReadRecordFile("Layer17.TMP"));
    std::vector<TLayerCamSettings> e(kLayerCamEntries);
    ReadParamRecord(80, e.data(), i32(e.size() * sizeof(TLayerCamSettings)));
    gStoredTarget = e[1].targetLayer;
}

using test::kProbe;
using test::MenuListEntry;
using test::Tap;

// Everything the session starts from: the drawing in layer 1 (current),
// tool 1 (cylindrical, radius 1.5, 3 mm deep), record 32 with target 17,
// raised side, no clearing, rounding angle 5 degrees; layer 1's entry of
// record 80 with depth passes of 1 mm at 90 degrees; layer 17 the only one
// in record 19's export list, dialect 0, arc tolerance 0.005.
void ArrangeMilling() {
    LayerCount = 17;
    CurrentLayer = 1;
    test::WriteRecordFile("Layer1.TMP", ShapeRecords());
    test::WriteRecordFile("Layer17.TMP", {});
    CountAllLayerRecords();
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FrS = gToolRadius;
    t.FEt = 3.0f;
    t.SnR = 3.0f;
    t.FWi = 0.0f;
    t.FrK = 0.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.Spd = 18000.0f;
    t.WSt = 1;
    PutTool(t, 1);
    TCamCycleParams p{};
    ReadParamRecord(32, &p, sizeof p);
    p.toolSlot = 1;
    p.targetLayer = 17;
    p.orientation = gOrientation;
    p.sideCode = 1;
    p.areaClearing = 4;
    p.roundingAngle = gRoundingAngle;
    p.deleteSource = 'N';
    p.storeWithTool = 'J';
    p.formKind = gForm;
    WriteParamRecord(32, &p, sizeof p);
    std::vector<TLayerCamSettings> e(kLayerCamEntries);
    ReadParamRecord(80, e.data(), i32(e.size() * sizeof(TLayerCamSettings)));
    e[1].targetLayer = -1;
    e[1].orientation = gOrientation;
    e[1].sideCode = 1;
    e[1].areaClearing = 4;
    e[1].roundingAngle = gRoundingAngle;
    e[1].depthPasses = 'J';
    e[1].mirrorDepth = 0.0f;
    e[1].passDepth = 1.0f;
    e[1].rampAngle = 90.0f;
    WriteParamRecord(80, e.data(), i32(e.size() * sizeof(TLayerCamSettings)));
    TParamRecord0 r0 = ReadRecord0();
    TDepthPassParams d = DepthPassFields(r0);
    d.mirrorDepth = 0.0f;
    d.passDepth = 1.0f;
    d.rampAngle = 90.0f;
    PutDepthPassFields(r0, d);
    WriteParamRecord(0, r0.data(), kRecord0Size);
    // The export flags of record 19: layer 17 only.
    std::array<u8, 51> layers{};
    layers[17] = 1;
    WriteParamRecord(19, layers.data(), 51);
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    s.CurrentDialect = 0;
    s.NumberingMode = 1;
    WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    test::SetArcTolerance(gArcTolerance);
}

class ContourMillingSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        // The left strip holds the layer bar.
        WriteParams(1, 1);
        gProbes.clear();
        gExportDialects.clear();
        gNextExport = 0;
        gForm = 1;
        gShape = &kLWithHole;
        gOrientation = 1;
        gArcTolerance = 0.005f;
        gToolRadius = 1.5f;
        gRoundingAngle = 5.0f;
        RegisterCommandHandler(3011, 3011, TakeProbe);
        ShellServices.startWindow = [] {
            ArrangeMilling();
            ShellServices.redrawScreen(2);
            EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + gScriptMaker() + "quit\n"));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    std::string WrittenProgram() {
        for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
            if (e.is_regular_file() && e.path().stem() == "PROG") return e.path().string();
        return std::string();
    }
    // The exported program read back: cuts at exactly the levels, no
    // traverse below the surface, and at every level the tool centre goes
    // all the way round the shape outside the material (round the L and
    // inside its hole), the tool radius from its edge.
    void CheckProgram(const std::set<double>& levels) {
        ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
            << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
        const std::string path = WrittenProgram();
        ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
        const std::string program = ReadAll(path);
        std::string calls;
        ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D3.0 Z0 ;cutter\n", calls))
            << program << ReadAll(RunPath("rs274.log"));
        const auto moves = test::CanonMoves(calls);
        lastMoves_ = moves;
        for (const test::TCanonMove& m : moves) {
            if (m.kind != 'T') continue;
            const bool sideways = std::hypot(m.to.x - m.from.x, m.to.y - m.from.y) > 1e-6;
            EXPECT_FALSE(sideways && (m.from.z < -1e-6 || m.to.z < -1e-6)) << m.to.x << " " << m.to.y;
        }
        const std::vector<test::TCutRun> runs = test::CutRuns(moves, 0.01);
        std::set<double> cutLevels;
        for (const test::TCutRun& r : runs) cutLevels.insert(std::round(r.z * 1000) / 1000);
        EXPECT_EQ(cutLevels, levels) << program;
        // Each ring is cut in one closed run per level.
        for (const test::TCutRun& r : runs) {
            const test::TCanonPoint &a = r.points.front(), &b = r.points.back();
            EXPECT_LE(std::hypot(b.x - a.x, b.y - a.y), 0.01) << "a run at Z " << r.z << " ends open";
        }
        EXPECT_EQ(runs.size(), levels.size() * gShape->size()) << program;
        // Per level (shapely): no point in the material, every point the
        // tool radius from its edge, and the level's cuts and the outline
        // grown by the radius within 0.01 mm of each other both ways, so
        // that no stretch of any ring is left out.
        test::TPolylines material;
        for (const Ring& ring : *gShape) {
            auto& l = material.emplace_back();
            for (const auto& [x, y] : ring) l.push_back({x, y, 0});
        }
        const double r = gToolRadius;
        const std::vector<test::TLevelFit> fits = test::ShapelyOffsetFit(RunDir(), material, runs, r, gOrientation == 2);
        ASSERT_EQ(fits.size(), cutLevels.size()) << ReadAll(RunPath("offset.txt.out"));
        for (const test::TLevelFit& f : fits) {
            SCOPED_TRACE("Z " + std::to_string(f.z));
            EXPECT_GT(f.points, 0);
            EXPECT_EQ(f.inside, 0);
            EXPECT_NEAR(f.nearest, r, 0.01);
            EXPECT_NEAR(f.farthest, r, 0.01);
            EXPECT_LE(f.hausdorff, 0.01);
        }
    }
    std::vector<test::TCanonMove> lastMoves_;
    void RemovePrograms() {
        for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
            if (e.is_regular_file() && e.path().stem() == "PROG") std::filesystem::remove(e.path());
    }
};

// The contour path of layer 17: one block, every vertex 1.5 mm from the
// shape, two runs (the L and the hole).
void CheckContourBlock(const Recs& layer) {
    ASSERT_GT(layer.size(), std::size_t(kPathBlockRecords));
    EXPECT_TRUE(RecordsHaveToolHeader(layer.data(), int(layer.size())));
    EXPECT_EQ(layer.back().kind, kKindBlockEnd);
    int runs = 0;
    for (std::size_t i = kPathHeaderRecords; i + 1 < layer.size(); ++i) {
        runs += layer[i].kind == 11;
        if (layer[i].kind == 10 || layer[i].kind == 11) {
            EXPECT_NEAR(DistanceToShape(+layer[i].x, +layer[i].y), gToolRadius, 0.012);
        }
    }
    EXPECT_EQ(runs, int(gShape->size()));
}

std::string SelectAllAndMill(TCommandCode code) {
    return "key Alt+S\nwait 300\n" + MenuListEntry(16, 43) + "wait 300\nkey Alt+P\nwait 300\n" + MenuListEntry(7, code) +
           "wait 500\n";
}

TEST_F(ContourMillingSession, MillsTheSelectionInBothFormsFromThePathsMenu) {
    for (u8 form : {1, 2}) {
        SCOPED_TRACE(form == 1 ? "short form" : "full form");
        gProbes.clear();
        gForm = form;
        static std::string png;
        png = RunPath(form == 1 ? "review-contour-milling-short.png" : "review-contour-milling-full.png");
        gScriptMaker = [] { return SelectAllAndMill(701) + "png " + png + "\nkey F1\nwait 800\n" + kProbe; };
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        ASSERT_EQ(gProbes.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
        CheckContourBlock(gProbes[0]);
        // The source contours are back in layer 1, unchanged.
        EXPECT_EQ(test::BytesOfRecords(test::ReadRecordFile(RunPath("Layer1.TMP"))), test::BytesOfRecords(ShapeRecords()));
        EXPECT_TRUE(std::filesystem::exists(RunPath("CAMEdQDat001.TMP")));
    }
}

// The road from the drawing to the machine: 701 into layer 17, layer 17
// made current from the layer bar, split into 1 mm passes by command 83
// (ramp angle 90), exported; for the L with its hole and for a rectangle.
TEST_F(ContourMillingSession, ContourMillingDepthPassesAndExport) {
    gScriptMaker = [] {
        const int row17 = LayerListRect.top + 17 * 20 + 5;
        return SelectAllAndMill(701) + "key F1\nwait 800\n" + kProbe + "down left 8 " + std::to_string(row17) +
               "\nwait 50\nup left 8 " + std::to_string(row17) + "\nwait 300\nmove 900 800\nwait 50\n" +
               "key Alt+M\nwait 300\n" + MenuListEntry(8, 83) + "wait 300\nkey Enter\nwait 50\ntext 1\nwait 50\n" +
               "key F1\nwait 800\n" + kProbe + test::ExportPathsScript("PROG");
    };
    for (const auto* shape : {&kLWithHole, &kRectangle, &kPlateWithMicronHole}) {
        SCOPED_TRACE(shape == &kRectangle ? "rectangle" : shape == &kLWithHole ? "L with a hole" : "micron hole");
        gShape = shape;
        gProbes.clear();
        RemovePrograms();
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        ASSERT_EQ(gProbes.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
        CheckContourBlock(gProbes[0]);
        CheckProgram({-1.0, -2.0, -3.0});
    }
}

// The road with arc fitting at 0.001: every point of the program's cuts
// round the outline's corners, along its lines and round the hole lies
// within 0.001 mm of the tool radius from the outline (corner arcs round
// the fans' own centres once put it 1.4994-1.5017 mm away), and along the
// bulge within 0.001 mm of the tool radius from the arc its chords stand
// for: the program's arcs follow that arc, not the chords (their middles lie
// 0.0013 inside it, and the arc fitting lets a chord's middle lie 1.5 times
// its tolerance from the circle at these radii).
TEST_F(ContourMillingSession, CornerArcsKeepTheToolRadiusAfterArcFitting) {
    gScriptMaker = [] {
        const int row17 = LayerListRect.top + 17 * 20 + 5;
        return SelectAllAndMill(701) + "key F1\nwait 800\n" + kProbe + "down left 8 " + std::to_string(row17) +
               "\nwait 50\nup left 8 " + std::to_string(row17) + "\nwait 300\nmove 900 800\nwait 50\n" +
               "key Alt+M\nwait 300\n" + MenuListEntry(8, 83) + "wait 300\nkey Enter\nwait 50\ntext 1\nwait 50\n" +
               "key F1\nwait 800\n" + kProbe + test::ExportPathsScript("PROG");
    };
    gShape = &kBulgeOutlineWithHole;
    gArcTolerance = 0.001f;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gProbes.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    CheckProgram({-1.0, -2.0, -3.0});
    // The corners: the outline's points where it turns by more than 30
    // degrees; a cut point is round one where that corner is the nearest
    // point of the outline to it (the arc round it).
    const Ring& outline = (*gShape)[0];
    std::vector<test::TCanonPoint> corners;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const auto& [ax, ay] = outline[(i + outline.size() - 1) % outline.size()];
        const auto& [bx, by] = outline[i];
        const auto& [cx, cy] = outline[(i + 1) % outline.size()];
        const double turn = std::fabs(std::remainder(std::atan2(cy - by, cx - bx) - std::atan2(by - ay, bx - ax), 2 * M_PI));
        if (turn > M_PI / 6) corners.push_back({bx, by, 0});
    }
    ASSERT_EQ(corners.size(), 4u);
    struct Band {
        int points = 0;
        double nearest = 1e300, farthest = 0;
        test::TCanonPoint atNearest{}, atFarthest{};
        void Take(double d, const test::TCanonPoint& p) {
            ++points;
            if (d < nearest) nearest = d, atNearest = p;
            if (d > farthest) farthest = d, atFarthest = p;
        }
    } round, bulge, along, bulgeArc;
    for (const auto& cut : test::CutTrace(lastMoves_, 0.005))
        for (const test::TCanonPoint& p : cut) {
            const double d = DistanceToShape(p.x, p.y);
            bool atCorner = false;
            for (const test::TCanonPoint& c : corners) atCorner = atCorner || std::hypot(p.x - c.x, p.y - c.y) < d + 1e-9;
            // Above y 30 and beside no corner: the offset of the bulge's
            // chords of a degree.
            Band& b = atCorner ? round : p.y > 30 ? bulge : along;
            b.Take(d, p);
            if (&b == &bulge) bulgeArc.Take(std::fabs(std::hypot(p.x - kBulgeCx, p.y - kBulgeCy) - kBulgeRadius), p);
        }
    EXPECT_GT(round.points, 100);
    EXPECT_GT(along.points, 100);
    EXPECT_GT(bulge.points, 100);
    std::printf("tool centre round the corners %.5f-%.5f, along the lines and the hole %.5f-%.5f, along the bulge "
                "%.5f-%.5f from its chords, %.5f-%.5f from its arc\n",
                round.nearest, round.farthest, along.nearest, along.farthest, bulge.nearest, bulge.farthest,
                bulgeArc.nearest, bulgeArc.farthest);
    for (const Band* b : {&round, &along, &bulgeArc}) {
        EXPECT_GE(b->nearest, 1.5 - 0.001) << b->atNearest.x << " " << b->atNearest.y;
        EXPECT_LE(b->farthest, 1.5 + 0.001) << b->atFarthest.x << " " << b->atFarthest.y;
    }
    int arcs = 0;
    for (const test::TCanonMove& m : lastMoves_) arcs += m.kind == 'A' && m.to.z < 0;
    EXPECT_GT(arcs, 0) << "no arcs fitted";
}

// A pocket with a micron-edged island through the whole road: a path round
// both, every level cut, the tool radius from the walls all the way round.
TEST_F(ContourMillingSession, MicronEdgedIslandGivesAPath) {
    gScriptMaker = [] {
        const int row17 = LayerListRect.top + 17 * 20 + 5;
        return SelectAllAndMill(701) + "key F1\nwait 800\n" + kProbe + "down left 8 " + std::to_string(row17) +
               "\nwait 50\nup left 8 " + std::to_string(row17) + "\nwait 300\nmove 900 800\nwait 50\n" +
               "key Alt+M\nwait 300\n" + MenuListEntry(8, 83) + "wait 300\nkey Enter\nwait 50\ntext 1\nwait 50\n" +
               "key F1\nwait 800\n" + kProbe + test::ExportPathsScript("PROG");
    };
    gShape = &kPocketWithMicronIsland;
    gOrientation = 2;
    gToolRadius = 0.4806432f;
    gRoundingAngle = 20.0f;
    const i32 refusals = CorrectionGuardTally.refusals;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    std::printf("core refusals answered by the buffer: %d\n", CorrectionGuardTally.refusals - refusals);
    ASSERT_EQ(gProbes.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(ReadAll(RunPath("MENUREC.TXT")).find("Fehler"), std::string::npos) << ReadAll(RunPath("MENUREC.TXT"));
    CheckContourBlock(gProbes[0]);
    CheckProgram({-1.0, -2.0, -3.0});
}

// A thin part milled on its inside, where no tool of radius 1.5 fits: no
// path and nothing cut (the correction once went round the part's outside,
// 0.55 mm from it: a cut 0.95 mm into the part).
TEST_F(ContourMillingSession, NoPathInsideAPartTheToolDoesNotFit) {
    gShape = &kThinPart;
    gOrientation = 2;
    // The run ends with the box of error 100 ("no data"), closed by Enter.
    gScriptMaker = [] { return SelectAllAndMill(701) + "key F1\nwait 800\nkey Enter\nwait 300\n" + kProbe; };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gProbes.size(), 1u) << log;
    EXPECT_NE(log.find("Fehler 100"), std::string::npos) << log;
    for (const TVectorRecord& r : gProbes[0]) EXPECT_NE(r.kind, 10) << +r.x << " " << +r.y;
}

// Road B in the dialects of the safety pass: the contour milled by 701,
// split into passes by 83 and exported by "Export paths" once per dialect.
// Each program reads in rs274 and leaves the machine safe: the tool lifted
// to the safety height before the first rapid in X and Y, no rapid in X
// and Y at or below the material top, the tool at or above the safety
// height at the end, the spindle and the coolant stopped.
TEST_F(ContourMillingSession, ContourExportsLeaveTheMachineSafeInEveryDialectOfTheRoad) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    gExportDialects = {0, 50, 94, 95, 96, 125};
    gScriptMaker = [] {
        const int row17 = LayerListRect.top + 17 * 20 + 5;
        std::string s = SelectAllAndMill(701) + "key F1\nwait 800\n" + "down left 8 " + std::to_string(row17) +
                        "\nwait 50\nup left 8 " + std::to_string(row17) + "\nwait 300\nmove 900 800\nwait 50\n" +
                        "key Alt+M\nwait 300\n" + MenuListEntry(8, 83) + "wait 300\nkey Enter\nwait 50\ntext 1\nwait 50\n" +
                        "key F1\nwait 800\n";
        for (TDinIsoDialect d : gExportDialects) s += kProbe + test::ExportPathsScript("B" + std::to_string(d));
        return s;
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gNextExport, gExportDialects.size()) << ReadAll(RunPath("MENUREC.TXT"));
    for (TDinIsoDialect d : gExportDialects) {
        SCOPED_TRACE("dialect " + std::to_string(d));
        std::string path;
        for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
            if (e.is_regular_file() && e.path().stem() == "B" + std::to_string(d)) path = e.path().string();
        ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
        std::string program = ReadAll(path);
        // Dialect 50's arcs give absolute centres.
        if (d == 50) program = "G90.1\n" + program;
        std::string calls;
        ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D3.0 Z0 ;cutter\n", calls,
                                             test::Rs274MachineParams()))
            << program << ReadAll(RunPath("rs274.log"));
        EXPECT_EQ(test::JoinedFaults(test::SafetyFaults(test::StepsOfCanonCalls(calls, program), gSafetyHeight)), "")
            << program;
        // The contour was cut: three levels.
        std::set<double> levels;
        for (const test::TCutRun& r : test::CutRuns(test::CanonMoves(calls), 0.01))
            levels.insert(std::round(r.z * 1000) / 1000);
        EXPECT_EQ(levels, (std::set<double>{-1.0, -2.0, -3.0})) << program;
    }
}

// Command 702 on layer 1: the proposed target 17, depth passes of 1 mm.
TEST_F(ContourMillingSession, LayerMillingWithDepthPassesAndExport) {
    static std::string png;
    png = RunPath("review-layer-milling.png");
    gScriptMaker = [] {
        return "key Alt+P\nwait 300\n" + MenuListEntry(7, 702) + "wait 500\npng " + png + "\nkey F1\nwait 1000\n" +
               kProbe + test::ExportPathsScript("PROG");
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gProbes.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    std::set<f32> depths;
    for (const TVectorRecord& r : gProbes[0])
        if (r.kind == 12) depths.insert(+r.value);
    EXPECT_EQ(depths, (std::set<f32>{1.0f, 2.0f, 3.0f}));
    // The entry keeps the proposed target.
    EXPECT_EQ(gStoredTarget, 17);
    CheckProgram({-1.0, -2.0, -3.0});
}

}  // namespace
}  // namespace quor
