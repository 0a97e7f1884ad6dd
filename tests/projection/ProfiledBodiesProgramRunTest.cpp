// Engraving on profiled bodies in scripted runs of the whole program:
// "TEST" typed in the text workspace (the layer's tool 0.3 deep, no corner
// radius), the projection workspace (9931), the body chosen from its menu,
// its axis turned to X (and its position typed through the text's centre),
// the body's own values, the shaded preview (8717), the projection (8718);
// back, and the results exported (9926) as a DIN/ISO program in dialect 0.
// rs274 reads it without an error, and every cutting point, raised by the
// tool's 0.3, lies at the body's local radius from its axis:
// - the lying cone (9937): the first end R 40, h 5 and the second R 50, h 8
//   typed in the arc dialog; the axis R - h above the top;
// - the polyradius trough (9939): a radius profile from 30 at x -100 to 45
//   at x 200 in the body profile file; the axis on the top;
// - the polyline profile body (9938), its direction turned to X: a groove
//   profile across y about the text's centre, loaded from a contour file
//   of the project folder (8761); the depth is the profile's at y,
//   whatever x;
// - the two-profile body (9940) with OR: the same groove across y and a
//   slope across x; the depth is the deeper of the two; and with ADD
//   chosen from the combination list (8616), the groove loaded as the Y
//   profile (8612): the depth is the sum of the two;
// - the polyring (9942): a circle of radius 30 drawn before the text, the
//   centre typed at its centre (8785), a torus groove P 30, R 5, H 2 made
//   in the torus dialog (8783); every
//   point in the groove lies 5 from the section circle's centre (30 from
//   the ring's centre, 3 above the top) within the profile's chord sag,
//   every other on the top.
// The run's pictures: the sketch with its panels, the shaded preview and
// the projected paths (<body>-*.png in the run directory).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../exchange/ExchangeArgv.h"
#include "../nc/DinIsoJob.h"
#include "../nc/Record14.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "projection/BodyProjection.h"
#include "projection/ConeBody.h"
#include "projection/ConeBodyWorkspace.h"
#include "projection/PolyRadiusBody.h"
#include "projection/PolyRadiusWorkspace.h"
#include "projection/PolylineBody.h"
#include "projection/PolylineBodyWorkspace.h"
#include "projection/PolyringBody.h"
#include "projection/PolyringWorkspace.h"
#include "projection/BodyProfiles.h"
#include "projection/ProfilePairBody.h"
#include "projection/ProfilePairWorkspace.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/ProjectionWorkspace.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ArcTolerance.h"
#include "support/EngravingTool.h"
#include "support/ExportReadBack.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/OraclePython.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

struct TProfiledRun {
    std::string dir;
    std::string name;       // the run's file names
    i16 set = 0;            // the body's menu set
    TCommandCode code = 0;  // its code in the workspace's menu
    // The body's steps from the axis flip on, the axis typed at centre.
    std::string (*steps)(const char* centre) = nullptr;
    // Files the body reads, laid out about the text's centre.
    void (*before)(f32 centre) = nullptr;
    void (*module)(TProjectionSettings&) = nullptr;
    i32 axisAt = 0;  // the axis byte, set to Y before the run
    f32 centre = 0, centreX = 0;
    bool circle = false;          // a circle of radius 30 drawn first
    f32 circleX = 0, circleY = 0;  // its centre
    f64 tolerance = 0.01;  // of a cutting point off the body's surface
    bool bodyRan = false;
    TProjectionSettings after{};
    TExtent2D layout{};
    std::vector<TVectorRecord> result;  // PLayer0.TMP as the body left it
};
TProfiledRun gProfiled;

// Where the menu list shows the entry of code in set.
std::string ProfiledPng(const std::string& name) { return "png " + gProfiled.dir + gProfiled.name + name + "\n"; }

// The arc dialogs of the cone's two ends: the mode list kept, R and h,
// recessed: OK.
std::string ConeRunSteps(const char* centre) {
    return test::MenuListEntry(137, 8751) + "wait 300\n" + test::MenuListEntry(137, 8752) + "wait 200\n" +
           test::TypedField(centre) + "wait 300\n" + test::MenuListEntry(137, 8755) + "wait 300\nkey Enter\nwait 100\n" + test::TypedField("40") +
           test::TypedField("5") + "wait 100\nkey F1\nwait 500\n" + test::MenuListEntry(137, 8756) +
           "wait 300\nkey Enter\nwait 100\n" + test::TypedField("50") + test::TypedField("8") +
           "wait 100\nkey F1\nwait 500\n";
}

std::string PolyRadiusRunSteps(const char* centre) {
    return test::MenuListEntry(139, 8721) + "wait 300\n" + test::MenuListEntry(139, 8722) + "wait 200\n" +
           test::TypedField(centre) + "wait 300\n";
}

std::string PolylineRunSteps(const char*) { return test::MenuListEntry(138, 8764) + "wait 300\n"; }

std::string ProfilePairRunSteps(const char*) { return "wait 300\n"; }

// A profile file of the project folder chosen in the file dialog.
std::string ProfiledOpenSteps(i16 set, TCommandCode code, const char* name) {
    return test::MenuListEntry(set, code) + "wait 500\n" + test::TapCentre(FileDialogLayout().nameField) + "text " +
           name + "\nwait 20\nkey Enter\nwait 800\n";
}

std::string PolylineOpenRunSteps(const char* centre) {
    return ProfiledOpenSteps(138, 8761, "GROOVE.PLI") + PolylineRunSteps(centre);
}

// The combination list opens at the pointer, its title just above it;
// ADD is its third row, 47 pixels below the pointer.
std::string ProfilePairAddRunSteps(const char*) {
    i32 x = 0, y = 0;
    test::MenuListEntryPlace(140, 8616, x, y);
    return ProfiledOpenSteps(140, 8612, "GROOVE.PLI") + test::MenuListEntry(140, 8616) + "wait 300\n" +
           ProfiledPng("-list.png") + test::Tap(x + 60, y + 47) + "wait 300\n";
}

std::string PolyringRunSteps(const char* centre) {
    char at[64];
    (void)centre;
    std::snprintf(at, sizeof at, "%.3f %.3f", double(gProfiled.circleX), double(gProfiled.circleY));
    return test::MenuListEntry(142, 8785) + "wait 300\ntext " + at + "\nwait 50\nkey Enter\nwait 300\n" +
           test::MenuListEntry(142, 8783) + "wait 300\n" + test::TypedField("30") + test::TypedField("5") +
           test::TypedField("2") + "wait 100\n" + ProfiledPng("-torus.png") + "key F1\nwait 500\n";
}

// A groove across y: 6 deep at the text's centre, its flanks rising to the
// top 40 mm off it, a step of 1 at centre + 20.
constexpr f32 kGrooveDepth = 6, kGrooveHalf = 40;
// The groove's height at v = y - centre: the top is 0.
f64 GrooveHeight(f64 v) {
    if (v <= 0) return -kGrooveDepth * (v + kGrooveHalf) / kGrooveHalf;
    if (v <= 20) return -kGrooveDepth + kGrooveDepth / 2 * v / 20;
    return (-kGrooveDepth / 2 + 1) * (kGrooveHalf - v) / (kGrooveHalf - 20);
}

// The pair: the groove across y, and across x a slope from the top at
// x -100 down to 4 at x 300.
void ProfilePairRunProfiles(f32 centre) {
    test::PutRecords(gProfiled.dir + "ProjAr07.TMP",
                     {test::Rec(11, centre - kGrooveHalf, 0), test::Rec(10, centre, -kGrooveDepth),
                      test::Rec(10, centre + 20, -kGrooveDepth / 2), test::Rec(10, centre + 20, -kGrooveDepth / 2 + 1),
                      test::Rec(10, centre + kGrooveHalf, 0)});
    test::PutRecords(gProfiled.dir + "ProjAr08.TMP", {test::Rec(11, -100, 0), test::Rec(10, 300, -4)});
}

// The groove as a contour file of the project folder (9-byte point
// records: kind, x, y).
void PutGrooveContourFile(f32 centre) {
    const struct {
        u8 kind;
        f32 x, y;
    } points[] = {{11, centre - kGrooveHalf, 0},
                  {10, centre, -kGrooveDepth},
                  {10, centre + 20, -kGrooveDepth / 2},
                  {10, centre + 20, -kGrooveDepth / 2 + 1},
                  {10, centre + kGrooveHalf, 0}};
    std::filesystem::create_directories(gProfiled.dir + "PROJECT");
    std::ofstream out(gProfiled.dir + "PROJECT/GROOVE.PLI", std::ios::binary);
    for (const auto& p : points) {
        out.put(char(p.kind));
        out.write(reinterpret_cast<const char*>(&p.x), 4);
        out.write(reinterpret_cast<const char*>(&p.y), 4);
    }
}

void PolylineRunProfile(f32 centre) {
    test::PutRecords(gProfiled.dir + "ProjAr08.TMP", {test::Rec(11, -100, 7), test::Rec(10, 300, 7)});
    PutGrooveContourFile(centre);
}

// The slope across x as the X profile, the Y profile a flat stand-in that
// the contour file replaces.
void ProfilePairAddRunProfiles(f32 centre) {
    test::PutRecords(gProfiled.dir + "ProjAr07.TMP", {test::Rec(11, -100, 0), test::Rec(10, 300, 0)});
    test::PutRecords(gProfiled.dir + "ProjAr08.TMP", {test::Rec(11, -100, 0), test::Rec(10, 300, -4)});
    PutGrooveContourFile(centre);
}

// The torus groove's height at the distance d from the ring's centre:
// the section circle (30 from the centre, 3 above the top, radius 5)
// where it dips below the top (the groove 8 wide), else the top.
f64 TorusGrooveHeight(f64 d) {
    const f64 u = d - 30;
    return std::fabs(u) < 4 ? 3 - std::sqrt(25 - u * u) : 0.0;
}

// The largest gap between the torus profile's chords and its circle.
f64 TorusChordSag(const std::vector<TVectorRecord>& profile) {
    f64 sag = 0;
    for (std::size_t k = 1; k < profile.size(); ++k) {
        const f64 mx = (f64(profile[k - 1].x) + profile[k].x) / 2, my = (f64(profile[k - 1].y) + profile[k].y) / 2;
        const f64 r = std::hypot(mx - 30, my - 3);
        if (r > 1 && r < 5) sag = std::max(sag, 5 - r);
    }
    return sag;
}

// The body module as the workspace runs it, with the body's script laid
// out once the text's centre is known.
void ProfiledRunBody(TProjectionSettings& s) {
    TProfiledRun& g = gProfiled;
    g.bodyRan = true;
    const auto recs = test::GetRecords(g.dir + "VekAR2.TMP");
    f32 lo = 1e9f, hi = -1e9f, left = 1e9f, right = -1e9f;
    for (const TVectorRecord& r : recs)
        if (r.kind == 10 || r.kind == 11) {
            const f32 x = r.x, y = r.y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    g.centre = std::round((lo + hi) / 2 * 1000) / 1000;
    g.centreX = std::round((left + right) / 2 * 1000) / 1000;
    char centre[32];
    std::snprintf(centre, sizeof centre, "%.3f", double(g.centre));
    if (g.before) g.before(g.centre);
    std::string b = "wait 500\n" + ProfiledPng("-entered.png");
    b += g.steps(centre) + ProfiledPng("-sketch.png");
    b += test::MenuListEntry(g.set, 8717) + "wait 800\n" + ProfiledPng("-shaded.png");
    b += test::MenuListEntry(g.set, 8718) + "wait 300\n" + ProfiledPng("-tool.png") + "key F1\nwait 1500\n" +
         ProfiledPng("-projected.png");
    b += test::MenuListEntry(g.set, 9900) + "wait 500\n";
    b += test::MenuListExportScript(31, 9926, g.name, ProfiledPng("-exported.png"));
    b += test::MenuListEntry(31, 9998) + "wait 800\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(b));
    g.module(s);
    g.after = s;
    g.layout = LayoutLimits;
    g.result = test::GetRecords(g.dir + "PLayer0.TMP");
}

void ArrangeProfiledRun() {
    // The layer's tool: 0.3 deep, no corner radius.
    test::PutEngravingTool(CurrentLayer, 0.3f);
    TProjectionSettings s{};
    ReadProjectionSettings(s);
    s.source = kSourceGraphic;
    s.stepX = s.stepY = 0.05f;
    s.toolAngle = 0;
    // The axis along Y: the menu turns it.
    if (gProfiled.axisAt > 0) SetProjectionFieldByte(s, gProfiled.axisAt, 0);
    SetProjectionFieldByte(s, kPolyRadiusSignAt, 1);
    StoreProjectionSettings(s);
    TDinIsoSettings nc = test::StoredRecord14();
    nc.CurrentDialect = 0;
    test::StoreRecord14(nc);
    test::SetArcTolerance(0.0f);
    if (gProfiled.circle) {
        f32 wx = 0, wy = 0;
        ScreenToWorld(400, 600, wx, wy);
        gProfiled.circleX = std::round(wx * 1000) / 1000;
        gProfiled.circleY = std::round(wy * 1000) / 1000;
        std::vector<TVectorRecord> recs;
        for (int k = 0; k <= 360; ++k) {
            const f64 a = 3.14159265358979323846 * k / 180;
            recs.push_back(test::Rec(k == 0 ? 11 : 10, f32(gProfiled.circleX + 30 * std::cos(a)),
                                     f32(gProfiled.circleY + 30 * std::sin(a))));
        }
        test::PutRecords(gProfiled.dir + "Layer0.TMP", recs);
        CountAllLayerRecords();
        ShellServices.redrawScreen(2);
    }
    ProjectionServices.lyingConeBody = ProfiledRunBody;
    ProjectionServices.polyRadiusBody = ProfiledRunBody;
    ProjectionServices.polylineBody = ProfiledRunBody;
    ProjectionServices.twoProfileBody = ProfiledRunBody;
    ProjectionServices.polyringBody = ProfiledRunBody;
    const std::string type = "wait 2500\nkey Alt+K\nwait 200\nkey A\nwait 500\ntext TEST\nwait 200\nkey Esc\n"
                             "wait 100\nkey B\nwait 800\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(type + test::BarMenuEntry('K', 37, 9931) + "wait 1000\n" +
                                                ProfiledPng("-text.png") + test::MenuListEntry(31, gProfiled.code) +
                                                "wait 300\n"));
}

class ProfiledBodiesRun : public test::ProgramRun {
protected:
    // The run, the result's body code and the exported program read by
    // rs274: the largest deviation of a cutting point (raised by the
    // tool's 0.3) from the body's surface (u: x along the layout, 0 .. 1;
    // c: the text's centre).
    void RunAndCheck(f32 bodyCode, f64 (*deviation)(f64 x, f64 y, f64 z, f64 u, f64 c)) {
        ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
            << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
        WriteParams(1, 0);
        gProfiled.dir = RunDir();
        EXPECT_EQ(Run("", [] { ShellServices.startWindow = ArrangeProfiledRun; }, false), kExitQuitMessage);
        const std::string log = ReadAll(RunPath("MENUREC.TXT"));
        ASSERT_TRUE(gProfiled.bodyRan) << log;
        const TProfiledRun& g = gProfiled;
        if (g.axisAt > 0) {
            EXPECT_EQ(ProjectionFieldByte(g.after, g.axisAt), 1) << log;
        }
        if (g.set == 137 || g.set == 139) {
            const i32 positionAt = g.set == 137 ? kConeAxisPosAt : kPolyRadiusAxisPosAt;
            EXPECT_NEAR(ProjectionFieldF32(g.after, positionAt), g.centre, 1e-3) << log;
        }
        bool coded = false;
        for (const TVectorRecord& r : g.result)
            if (r.kind == 155 && r.x == bodyCode) coded = true;
        EXPECT_TRUE(coded);
        const f64 x0 = g.layout.min.x, length = g.layout.max.x - g.layout.min.x;
        ASSERT_GT(length, 1.0);
        std::string calls;
        ASSERT_NO_FATAL_FAILURE(test::ReadExportWithRs274(RunDir(), g.name, "T1 P1 D0.2 Z0 ;engraver\n", calls, log));
        int feeds = 0;
        f64 worst = 0;
        for (const test::TCanonMove& mv : test::CanonMoves(calls)) {
            // The feed down to the top before each plunge cuts nothing.
            if (mv.kind != 'F' || mv.to.z > -1e-6) continue;
            ++feeds;
            const f64 x = mv.to.x, y = mv.to.y;
            worst = std::max(worst, deviation(x, y, mv.to.z + 0.3, (x - x0) / length, g.centre));
        }
        EXPECT_GT(feeds, 50);
        EXPECT_LT(worst, g.tolerance) << calls.substr(0, 2000);
    }
};

TEST_F(ProfiledBodiesRun, TextOnALyingConeExportedAndReadByRs274) {
    gProfiled = TProfiledRun{};
    gProfiled.name = "CONE";
    gProfiled.set = 137;
    gProfiled.code = 9937;
    gProfiled.steps = ConeRunSteps;
    gProfiled.module = ConeBodyModule;
    gProfiled.axisAt = kConeAxisAt;
    // The axis lies R - h above the top.
    RunAndCheck(28, [](f64, f64 y, f64 z, f64 u, f64 c) {
        const f64 radius = 40 + 10 * u, axisHeight = radius - (5 + 3 * u);
        return std::fabs(std::hypot(y - c, z - axisHeight) - radius);
    });
    const TProjectionSettings& s = gProfiled.after;
    EXPECT_NEAR(ProjectionFieldF32(s, kConeRadius1At), 40, 1e-4);
    EXPECT_NEAR(ProjectionFieldF32(s, kConeHeight1At), 5, 1e-4);
    EXPECT_NEAR(ProjectionFieldF32(s, kConeRadius2At), 50, 1e-4);
    EXPECT_NEAR(ProjectionFieldF32(s, kConeHeight2At), 8, 1e-4);
}

TEST_F(ProfiledBodiesRun, TextOnAPolyRadiusTroughExportedAndReadByRs274) {
    gProfiled = TProfiledRun{};
    gProfiled.name = "PRAD";
    gProfiled.set = 139;
    gProfiled.code = 9939;
    gProfiled.steps = PolyRadiusRunSteps;
    gProfiled.module = PolyRadiusModule;
    gProfiled.axisAt = kPolyRadiusAxisAt;
    test::PutRecords(RunPath(kPolyRadiusProfileFile), {test::Rec(11, -100, 30), test::Rec(10, 200, 45)});
    // The axis lies on the top.
    RunAndCheck(24, [](f64 x, f64 y, f64 z, f64, f64 c) {
        return std::fabs(std::hypot(y - c, z) - (30 + 15 * (x + 100) / 300));
    });
}

TEST_F(ProfiledBodiesRun, TextInAPolylineGrooveExportedAndReadByRs274) {
    gProfiled = TProfiledRun{};
    gProfiled.name = "PLIN";
    gProfiled.set = 138;
    gProfiled.code = 9938;
    gProfiled.steps = PolylineOpenRunSteps;
    gProfiled.before = PolylineRunProfile;
    gProfiled.module = PolylineBodyModule;
    gProfiled.axisAt = kPolylineDirectionAt;
    // The groove's surface at y, whatever x: the top is 0.
    RunAndCheck(29, [](f64, f64 y, f64 z, f64, f64 c) { return std::fabs(z - GrooveHeight(y - c)); });
}

TEST_F(ProfiledBodiesRun, TextOnTwoProfilesExportedAndReadByRs274) {
    gProfiled = TProfiledRun{};
    gProfiled.name = "PAIR";
    gProfiled.set = 140;
    gProfiled.code = 9940;
    gProfiled.steps = ProfilePairRunSteps;
    gProfiled.before = ProfilePairRunProfiles;
    gProfiled.module = ProfilePairBodyModule;
    gProfiled.axisAt = 0;
    // OR: the deeper of the slope across x and the groove across y, both
    // below the common top 0.
    RunAndCheck(30, [](f64 x, f64 y, f64 z, f64, f64 c) {
        const f64 u = 4 * (x + 100) / 400, w = -GrooveHeight(y - c);
        return std::fabs(z + std::max(u, w));
    });
}

TEST_F(ProfiledBodiesRun, TextOnTwoProfilesAddedExportedAndReadByRs274) {
    gProfiled = TProfiledRun{};
    gProfiled.name = "PADD";
    gProfiled.set = 140;
    gProfiled.code = 9940;
    gProfiled.steps = ProfilePairAddRunSteps;
    gProfiled.before = ProfilePairAddRunProfiles;
    gProfiled.module = ProfilePairBodyModule;
    gProfiled.axisAt = 0;
    // ADD: the slope across x and the groove across y summed.
    RunAndCheck(30, [](f64 x, f64 y, f64 z, f64, f64 c) {
        const f64 u = 4 * (x + 100) / 400, w = -GrooveHeight(y - c);
        return std::fabs(z + u + w);
    });
    EXPECT_EQ(ProjectionFieldByte(gProfiled.after, kProfilePairCombinationAt), u8(kProfilesAdd));
}

TEST_F(ProfiledBodiesRun, TextOnATorusGrooveOfAPolyringExportedAndReadByRs274) {
    gProfiled = TProfiledRun{};
    gProfiled.name = "RING";
    gProfiled.set = 142;
    gProfiled.code = 9942;
    gProfiled.steps = PolyringRunSteps;
    gProfiled.circle = true;
    gProfiled.module = PolyringBodyModule;
    gProfiled.axisAt = 0;
    // The sag of the profile the dialog writes (P 30, R 5, H 2).
    TProjectionSettings torus{};
    SetProjectionFieldF32(torus, kTorusRingAt, 30);
    SetProjectionFieldF32(torus, kTorusRadiusAt, 5);
    SetProjectionFieldF32(torus, kTorusHeightAt, 2);
    SetProjectionFieldF32(torus, kTorusWidthAt, 8);
    gProfiled.tolerance = 0.01 + TorusChordSag(TorusProfile(torus));
    RunAndCheck(32, [](f64 x, f64 y, f64 z, f64, f64) {
        return std::fabs(z - TorusGrooveHeight(std::hypot(x - gProfiled.circleX, y - gProfiled.circleY)));
    });
    const TProjectionSettings& s = gProfiled.after;
    EXPECT_NEAR(ProjectionFieldF32(s, kRingCentreXAt), gProfiled.circleX, 1e-3);
    EXPECT_NEAR(ProjectionFieldF32(s, kRingCentreYAt), gProfiled.circleY, 1e-3);
    EXPECT_NEAR(ProjectionFieldF32(s, kTorusHeightAt), 2, 1e-4);
    EXPECT_NEAR(ProjectionFieldF32(s, kTorusWidthAt), 8, 1e-3);
}

}  // namespace
}  // namespace quor
