// The relief insert (1769, 1829) and sculpting (1821) in a scripted run of
// the whole program: in the relief workspace the user inserts a packed form
// (.QRP) chosen in the file dialog, mirrors it in x twice, moves it 10 mm
// in x by a typed value, widens it to 150 % in the parameter dialog, turns
// it by 30 degrees in the stepper, lifts it to its Z-Max and applies it,
// while a scan raster the scanner workspace left stays as it was; inserts
// a JPEG made by PIL as a picture relief; re-edits the first insert twice
// (applied as it stands, then sized with the mouse) with a rebuild (1731)
// after each; then sculpts along 3D contours with each of the four
// procedures and leaves a fifth run with Esc. Every insert and rebuild
// equals the numpy model of the placed forms cell for cell, the first
// rebuild gives the bytes of the first applies, the point bump (its height
// following the contour's z), the stamped relief file and the cushion equal
// their models over the relief before them, and the cancelled run leaves
// the relief as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/view/View.h"
#include "pictures/scan/ScanPictures.h"
#include "relief/QRL_Pack.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief_tools/ReliefInsertMenu.h"
#include "relief_tools/ReliefRasterInsert.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefWorkspaceRunSupport.h"
#include "relief_tools/Sculpting.h"
#include "relief_tools/SculptingMenu.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/OraclePython.h"
#include "support/PanelClicks.h"
#include "support/ProgramRun.h"
#include "toolpath/PropertyContours.h"
#include "ui/FileDialog.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

// The workspace's script steps (ReliefWorkspaceRunSupport.h) under this run's names.
constexpr auto IsAt = test::ScriptAt;
constexpr auto IsEntry = test::WorkspaceEntry;
constexpr auto IsPress = test::WorkspacePress;
std::string IsFrame(f32 x1, f32 y1, f32 x2, f32 y2) { return test::WorkspaceFrame(x1, y1, x2, y2, 3000); }

constexpr auto IsDialogName = test::FileDialogName;

struct IsSeen {
    std::string runDir;
    bool wired = false;
    int insertRuns = 0, photoRuns = 0, sculptRuns = 0;
    std::string afterInsert, afterPhoto, afterReEdit, rebuilt, store;
    std::string scanBefore, scanAfter, rebuiltAsApplied;
    int reEdits = 0, rebuilds = 0;
    std::array<std::string, 5> afterSculpt{};
};
IsSeen IsRun;

std::string IsFile(const std::string& name) {
    std::ifstream f(IsRun.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The sculpting contours: short 3D paths side by side.
std::vector<TVectorRecord> IsPath(int k) {
    // The smoothing cushion (3) runs over the foot of the point bump (0).
    static constexpr f32 kX[] = {3.0f, 14.0f, 20.0f, 7.5f, 25.0f};
    const f32 x = kX[k], y = 18;
    return {test::Rec(11, x, y, 0.5f), test::Rec(10, x + 2, y + 4, 1.5f), test::Rec(10, x + 1, y + 8, 1.0f)};
}

void IsSession() {
    IsRun.wired = ReliefWorkspaceHandlerOf(1769) == InsertReliefNew &&
                  ReliefWorkspaceHandlerOf(1829) == InsertPictureAsRelief &&
                  ReliefWorkspaceHandlerOf(1821) == SculptingCommand;
    SwitchCurrentLayer(3, false);
    std::vector<TVectorRecord> pool;
    for (int k = 0; k < 5; ++k) {
        const std::vector<TVectorRecord> p = IsPath(k);
        pool.insert(pool.end(), p.begin(), p.end());
    }
    std::ofstream(IsRun.runDir + "VekAR1.TMP", std::ios::binary | std::ios::trunc) << test::RecordBytes(pool);
    SelectionPresent = 1;
    RegisterReliefWorkspaceCommand(1769, 1769, [] {
        if (++IsRun.insertRuns > 1) return;
        // Mirrored in x twice, moved 10 mm in x by a typed value; in the
        // parameter dialog the x scale typed as 150 %; turned by 30 degrees
        // typed in the stepper; the Z reference Z-Max applied (base 1 mm).
        std::string dialog = IsEntry(10) + "wait 300\nkey Enter\nkey Enter\nkey Enter\nkey End\n";
        for (int k = 0; k < 12; ++k) dialog += "key Back\n";
        dialog += "text 150\nwait 50\npng insert-parameters.png\nkey F1\nwait 500\n";
        test::RunningBackend->AddScript(IsDialogName(IsRun.runDir + "FORM.QRP") + IsEntry(7) + IsEntry(1) + IsEntry(7) +
                                        IsEntry(1) + IsEntry(2) + "wait 200\ntext 10\nkey Enter\nwait 300\n" + dialog +
                                        IsEntry(6) + "wait 300\ntext 30\npng insert-angle.png\nkey Enter\nwait 300\n" +
                                        IsEntry(8) + IsEntry(3) + "answer yes\nwait 300\npng insert-outline.png\n" +
                                        IsEntry(12) + "wait 500\n" + IsPress(1829));
        // A scan raster the scanner workspace left: the insert's outline
        // tracing must not touch it.
        IsRun.scanBefore = "a scan raster the user loaded " + std::string(300, '\x5A');
        std::ofstream(ScanRasterPath(), std::ios::binary | std::ios::trunc) << IsRun.scanBefore;
        InsertReliefNew();
        IsRun.afterInsert = IsFile("RELAR0.TMR");
        std::ifstream scan(ScanRasterPath(), std::ios::binary);
        IsRun.scanAfter = std::string(std::istreambuf_iterator<char>(scan), {});
    });
    RegisterReliefWorkspaceCommand(1829, 1829, [] {
        if (++IsRun.photoRuns > 1) return;
        test::RunningBackend->AddScript(IsDialogName(IsRun.runDir + "photo.jpg") + IsEntry(12) + "wait 500\n" +
                                        IsPress(1730));
        InsertPictureAsRelief();
        IsRun.afterPhoto = IsFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        // The first re-edit applies the insert as it stands; the second
        // sizes it with the mouse, proportionally: a click up and right of
        // the placement point.
        if (IsRun.reEdits++ == 0) {
            test::RunningBackend->AddScript(IsEntry(12) + "wait 500\n" + IsPress(1731));
        } else {
            i16 x = 0, y = 0;
            WorldToScreen(22.0f, 9.0f, x, y);
            test::RunningBackend->AddScript(IsEntry(4) + "wait 200\nmove " + IsAt(x - 20, y + 20) + "\nwait 50\nmove " +
                                            IsAt(x, y) + "\nwait 100\nclick left " + IsAt(x, y) +
                                            "\nwait 300\npng reedit-sized.png\n" + IsEntry(12) + "wait 500\n" +
                                            IsPress(1731));
        }
        i32 pos = 0, n = 0;
        ReadNextLayerObject(pos, n);
        OpenReliefToolByOp();
        IsRun.afterReEdit = IsFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        const bool first = IsRun.rebuilds++ == 0;
        test::RunningBackend->AddScript(IsPress(first ? 1730 : 1821));
        RebuildReliefCommand();
        (first ? IsRun.rebuiltAsApplied : IsRun.rebuilt) = IsFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1821, 1821, [] {
        const int k = IsRun.sculptRuns++;
        if (k >= 5) return;
        const std::vector<TVectorRecord> p = IsPath(k);
        std::string s = IsFrame(p[0].x - 1, 17, p[0].x + 3.5f, 27);
        if (k == 4) {
            s += "wait 300\nkey Esc\nwait 500\n";
        } else {
            for (int c = 0; c < k; ++c) s += IsEntry(1);
            // The point bump's height follows the path's z (height mode 2).
            if (k == 0) s += IsEntry(4) + IsEntry(4) + "png sculpt-menu.png\n";
            if (k == 1) s += IsEntry(2) + IsDialogName(IsRun.runDir + "FORM.QRL");
            s += IsEntry(16) + "wait 1500\n";
        }
        s += k < 4 ? IsPress(1821) : "wait 300\nquit\n";
        test::RunningBackend->AddScript(s);
        SculptingCommand();
        IsRun.afterSculpt[std::size_t(k)] = IsFile("RELAR0.TMR");
        if (k == 4) IsRun.store = IsFile("EIGENSCH.TMP");
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + IsPress(1769)));
}

class InsertSculptRun : public test::ProgramRun {};

TEST_F(InsertSculptRun, FormsAndPhotosAreInsertedReEditedRebuiltAndSculpted) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    WriteAll(RunPath("RELAR0.TMR"), test::FlatWorkspaceReliefBytes());
    // The form: 16 x 20 points of 0.25 mm, a pyramid up to 1 mm.
    test::ReliefSpec form;
    form.rows = 16;
    form.columns = 20;
    form.dx = form.dy = 0.25f;
    form.dz = 0.01f;
    form.zmax = 100;
    std::vector<i16> h;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 20; ++c) h.push_back(i16(std::max(0, 100 - 10 * std::max(std::abs(2 * r - 15), std::abs(2 * c - 19)) / 2)));
    h[0] = 0;
    WriteAll(RunPath("FORM.QRL"), test::ReliefFileBytes(form, h));
    ASSERT_TRUE(PackReliefFile(RunPath("FORM.QRL"), RunPath("FORM.QRP")));
    const std::string photo = RunPath("photo.jpg");
    const std::string cmd = test::OraclePython() +
                            " -c \"from PIL import Image; im = Image.new('L', (60, 40)); "
                            "im.putdata([(x * 3 + y * 2) % 200 for y in range(40) for x in range(60)]); "
                            "im.save('" + photo + "', quality=95)\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    IsRun = IsSeen{};
    IsRun.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = IsSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(IsRun.wired);
    ASSERT_EQ(IsRun.insertRuns, 1) << log;
    ASSERT_EQ(IsRun.photoRuns, 1) << log;
    ASSERT_EQ(IsRun.sculptRuns, 5) << log;

    // The numpy model of a form placed on the 150 x 150 grid, its rows top
    // first as the relief file keeps them (unset points stay unset).
    auto model = [&](const std::string& form, const std::string& placement, const std::string& out) {
        EXPECT_TRUE(test::RunReliefOracle("../../relief_tools/oracles/raster_insert.py",
                                          "place '150 150 0.2 0.2 0.01 0 0' '" + form + "' '" + placement + "' '" +
                                              RunPath(out) + "'"));
        const std::vector<i16> m = test::FromRawI16(ReadAll(RunPath(out)));
        std::vector<i16> top(22500, kReliefUnset);
        if (m.size() != top.size()) return top;
        for (i32 r = 0; r < 150; ++r)
            for (i32 c = 0; c < 150; ++c) top[std::size_t(r * 150 + c)] = m[std::size_t((149 - r) * 150 + c)];
        return top;
    };
    // A layer added to a relief (ADD) where it is set.
    auto added = [](std::vector<i16> relief, const std::vector<i16>& layer) {
        for (std::size_t k = 0; k < relief.size() && k < layer.size(); ++k)
            if (layer[k] != kReliefUnset) relief[k] = i16(std::clamp(i32(relief[k]) + i32(layer[k]), -32766, 32767));
        return relief;
    };
    auto radians = [](f64 degrees) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", f64(f32(degrees * std::numbers::pi / 180.0)));
        return std::string(text);
    };
    const std::vector<i16> flat(22500, 0);

    // The scan raster the scanner workspace left came through the insert.
    EXPECT_EQ(IsRun.scanAfter, IsRun.scanBefore);
    // The first insert's line as the re-edit left it (the placement point,
    // the base height and the angle as the first apply had them).
    const std::size_t at = IsRun.store.find("FORM.QRP\" ");
    ASSERT_NE(at, std::string::npos);
    std::istringstream line(IsRun.store.substr(at + 10));
    f64 px = 0, py = 0, pz = 0, sx = 0, sy = 0, sz = 0, degrees = 0;
    line >> px >> py >> pz >> sx >> sy >> sz >> degrees;
    EXPECT_EQ(px, 10);
    EXPECT_EQ(py, 0);
    EXPECT_EQ(degrees, 30);
    // The form's Z-Max over its zero point: its highest raw height above
    // the lowest, times dz.
    EXPECT_NEAR(pz, 0.95, 1e-6);
    // The first insert: the form mirrored twice (as it was), moved to x 10,
    // 150 % wide, turned by 30 degrees about its placement point and lifted
    // to Z-Max, added to the flat relief: the model cell for cell.
    std::ostringstream placed;
    placed.precision(9);
    placed << "10,0," << pz << ",1.5,1,1," << radians(30) << ",0;";
    const std::vector<i16> first = model(RunPath("FORM.QRL"), placed.str(), "first.raw");
    const std::vector<i16> got = test::ReliefHeights(IsRun.afterInsert);
    ASSERT_EQ(got.size(), 22500u);
    EXPECT_EQ(got, added(flat, first));
    EXPECT_GT(std::count_if(first.begin(), first.end(), [](i16 v) { return v != kReliefUnset; }), 200);
    // The photo: a picture relief in the project folder (longer side
    // 100 mm, range 1 mm), placed at the start values over the first.
    ASSERT_TRUE(std::filesystem::exists(RunPath("PROJECT/PixRel0001.QRL")));
    const std::vector<i16> photoLayer = model(RunPath("PROJECT/PixRel0001.QRL"), "0,0,0,1,1,1,0,0;", "photo.raw");
    EXPECT_EQ(test::ReliefHeights(IsRun.afterPhoto), added(added(flat, first), photoLayer));
    // The first re-edit, applied as it stood, and the rebuild give the bytes
    // of the first applies.
    EXPECT_EQ(IsRun.reEdits, 2);
    EXPECT_EQ(test::ReliefHeights(IsRun.rebuiltAsApplied), test::ReliefHeights(IsRun.afterPhoto));
    // The second re-edit sized the first insert with the mouse, proportionally:
    // every scale grew by one factor; the rebuild (1731) then gives the
    // model of the stored values under the photo, cell for cell.
    EXPECT_GT(sy, 1.05);
    EXPECT_NEAR(sx / sy, 1.5, 0.01);
    EXPECT_NEAR(sz, sy, 0.002);
    std::ostringstream resized;
    resized.precision(9);
    resized << px << "," << py << "," << pz << "," << sx << "," << sy << "," << sz << "," << radians(degrees) << ",0;";
    const std::vector<i16> again = model(RunPath("FORM.QRL"), resized.str(), "resized.raw");
    EXPECT_EQ(test::ReliefHeights(IsRun.rebuilt), added(added(flat, again), photoLayer));
    // Sculpting: each procedure changed the relief, the Esc run did not.
    std::string before = IsRun.rebuilt;
    for (int k = 0; k < 4; ++k) {
        EXPECT_NE(test::ReliefHeights(IsRun.afterSculpt[std::size_t(k)]), test::ReliefHeights(before)) << k;
        before = IsRun.afterSculpt[std::size_t(k)];
    }
    EXPECT_EQ(IsRun.afterSculpt[4], IsRun.afterSculpt[3]);
    for (const char* line : {"SCULPT 0 \"\" 1 2 ", "SCULPT 1 \"", "SCULPT 2 ", "SCULPT 3 "})
        EXPECT_NE(IsRun.store.find(line), std::string::npos) << line << "\n" << IsRun.store;
    EXPECT_NE(IsRun.store.find("RELIEF \""), std::string::npos) << IsRun.store;
    EXPECT_TRUE(std::filesystem::exists(RunPath("insert-outline.png")));

    // The point bump over the rebuilt relief against the model: the default
    // values (ex 5, ey 3, height 1, linear) at step dx + dy, OR (max), the
    // height of each stamp the path point's |z| times 1 mm (height mode 2).
    auto sculpted = [&](int k, const std::vector<i16>& layer) {
        const std::vector<i16> base = test::ReliefHeights(k == 0 ? IsRun.rebuilt : IsRun.afterSculpt[std::size_t(k - 1)]);
        const std::vector<i16> got = test::ReliefHeights(IsRun.afterSculpt[std::size_t(k)]);
        ASSERT_EQ(got.size(), 22500u);
        ASSERT_EQ(base.size(), 22500u);
        ASSERT_EQ(layer.size(), 22500u);
        i32 raised = 0;
        for (i32 r = 0; r < 150; ++r)
            for (i32 c = 0; c < 150; ++c) {
                const std::size_t at = std::size_t(r * 150 + c);
                const i16 m = layer[std::size_t((149 - r) * 150 + c)];
                EXPECT_EQ(got[at], std::max(base[at], m)) << k << ": " << r << " " << c;
                raised += m > base[at];
            }
        EXPECT_GT(raised, 50) << k;
    };
    auto writeProfile = [&](const std::string& name, const TProfileCurve& profile) {
        std::ofstream f(RunPath(name));
        f.precision(9);
        f << profile.length << " " << profile.step << " " << profile.endHeight << "\n";
        for (f32 v : profile.samples) f << v << "\n";
    };
    {
        std::vector<TSculptPathPoint> points;
        // A new object's tool clears the tag of its selection: the value
        // (z) of the first record becomes 0.
        std::vector<TVectorRecord> path = IsPath(0);
        path[0].value = 0;
        ResamplePathPoints(path.data(), 3, 0.4f, points);
        ASSERT_GT(points.size(), 5u);
        std::ostringstream stamps;
        stamps.precision(9);
        for (std::size_t k = 0; k < points.size(); ++k) {
            const TSculptPathPoint& q = points[k];
            const f64 z = std::max(f64(std::fabs(q.z)), 0.01);
            TProfileCurve profile;
            SculptProfile(profile, 129, 3.0f, 0.0f, f32(1.0 * z));
            const std::string name = "profile" + std::to_string(k) + ".txt";
            writeProfile(name, profile);
            stamps << q.x << " " << q.y << " 5 3 0 " << RunPath(name) << "\n";
        }
        WriteAll(RunPath("stamps.txt"), stamps.str());
        TProfileCurve profile;
        SculptProfile(profile, 129, 3.0f, 0.0f, 1.0f);
        writeProfile("profile.txt", profile);
        ASSERT_TRUE(test::RunReliefOracle("../../relief_tools/oracles/sculpt.py",
                                          "bump '150 150 0.2 0.2 0.01 0 0' '" + RunPath("stamps.txt") + "' '" +
                                              RunPath("profile.txt") + "' '" + RunPath("bump.raw") + "'"));
        sculpted(0, test::FromRawI16(ReadAll(RunPath("bump.raw"))));
    }
    // The relief file (procedure 1, FORM.QRL as its work copy: 2 ex wide,
    // 2 ey deep, Hf high, turned with the path) placed at every path point
    // against the model of the placed form, cell for cell.
    {
        std::string form = RunPath("FORM.QRL");
        ASSERT_TRUE(PrepareReliefWorkCopy(form, 255));
        TExtent3D e{};
        ReliefFileExtentAtOrigin(form, e);
        WriteAll(RunPath("form-copy.TMR"), ReadAll(RunPath(form)));
        const f64 width = f64(e.max.x) - e.min.x, depth = f64(e.max.y) - e.min.y;
        const f64 range = f64(e.max.value) - e.min.value;
        const f64 sx = 2 * 5.0 / width, sy = 2 * 3.0 / depth, sz = 1.0 / range;
        const f64 mx = (f64(e.max.x) + e.min.x) / 2, my = (f64(e.max.y) + e.min.y) / 2;
        std::vector<TSculptPathPoint> points;
        std::vector<TVectorRecord> path = IsPath(1);
        path[0].value = 0;
        ResamplePathPoints(path.data(), 3, 0.4f, points);
        std::ostringstream placements;
        placements.precision(9);
        for (const TSculptPathPoint& q : points) {
            const f64 angle = 0.0 + q.direction;
            f32 px = f32(q.x - sx * mx), py = f32(q.y - sy * my);
            RotateAboutB(px, py, MakeRecord(0, q.x, q.y), angle);
            placements << px << "," << py << ",0," << f32(sx) << "," << f32(sy) << "," << f32(sz) << ","
                       << f32(angle) << ",0;";
        }
        const std::vector<i16> top = model(RunPath("form-copy.TMR"), placements.str(), "file.raw");
        std::vector<i16> bottom(top.size());
        for (std::size_t r = 0; r < 150 && top.size() == 22500; ++r)
            std::copy_n(top.begin() + std::ptrdiff_t(r * 150), 150, bottom.begin() + std::ptrdiff_t((149 - r) * 150));
        sculpted(1, bottom);
    }
    // The cushion (procedure 2, the defaults: ex 5, ey 3, height 1, linear,
    // turned with the path) against the model, cell for cell.
    {
        std::vector<TSculptPathPoint> points;
        const std::vector<TVectorRecord> path = IsPath(2);
        ResamplePathPoints(path.data(), 3, 0.4f, points);
        std::ostringstream stamps;
        stamps.precision(9);
        for (const TSculptPathPoint& q : points) {
            TSculptStamp st;
            st.x = q.x;
            st.y = q.y;
            st.ex = 5;
            st.ey = 3;
            st.angle = 0.0 + q.direction;
            std::vector<TVectorRecord> outline;
            EllipseOutline(st, outline);
            stamps << q.x << " " << q.y << " 5 3 " << st.angle << " 0 0 0 " << outline.size();
            for (const TVectorRecord& r : outline) stamps << " " << r.x << " " << r.y;
            stamps << "\n";
        }
        WriteAll(RunPath("cushion-stamps.txt"), stamps.str());
        TProfileCurve profile;
        SculptProfile(profile, 1, 1.0f, 0.0f, 1.0f);
        writeProfile("cushion-profile.txt", profile);
        ASSERT_TRUE(test::RunReliefOracle("../../relief_tools/oracles/sculpt.py",
                                          "cushion '150 150 0.2 0.2 0.01 0 0' '" + RunPath("cushion-stamps.txt") +
                                              "' '" + RunPath("cushion-profile.txt") + "' '" + RunPath("cushion.raw") +
                                              "'"));
        sculpted(2, test::FromRawI16(ReadAll(RunPath("cushion.raw"))));
    }
}

}  // namespace
}  // namespace quor
