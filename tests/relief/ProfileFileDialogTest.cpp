// The profile file dialog driven by script: kind 2 opens nothing; OK with a
// bare name writes the project-folder copy; Abbruch after a save under a
// new name hands that name back (an older file of the name replaced only by
// the whole new profile); 95 typed into value 4 of a kind-0 dialog is
// refused, in the field and in its stepper (F2), whose Esc restores it;
// opening a profile whose header carries the course of the other kind
// shows the message and ends with result 1. The preview's polyline lies on
// the curve of de Casteljau in numpy (tests/relief/oracles/
// casteljau_oracle.py) placed by the fit the preview is specified with.
// PNGs of the dialog are kept in the run directory of a failing run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProfileFileHeader.h"
#include "relief/ProfileMenu.h"
#include "relief/ReliefToolKit.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "support/Headless.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

bool PdEndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class ProfileFileDialogRun : public test::HeadlessTest {
protected:
    void SetUp() override {
        test::HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        std::filesystem::create_directories(RunPath("PROJECT"));
        LayOutProfileDialog(layout_, i16(ViewTop + 15));
    }
    void TearDown() override {
        CamError = 0;
        ReliefIoState = 0;
        test::HeadlessTest::TearDown();
    }
    std::string Click(i32 button) const {
        const TButtonRec& b = layout_.buttons[std::size_t(button)];
        const std::string at = std::to_string((b.left + b.right) / 2) + " " + std::to_string((b.top + b.bottom) / 2);
        return "wait 100\nmove " + at + "\nwait 30\nclick left " + at + "\nwait 200\n";
    }
    // Typed into the file dialog: the name field cleared, the name, Enter.
    static std::string FileName(const std::string& name) {
        const TButtonRec f = FileDialogLayout().nameField;
        const std::string at =
            std::to_string((f.left + f.right) / 2) + " " + std::to_string((f.top + f.bottom) / 2) + "\n";
        std::string s = "wait 300\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at +
                        "wait 100\nkey End\n";
        for (int i = 0; i < 30; ++i) s += "key Back\n";
        return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
    }
    i16 RunDialog(std::string& name, TProfileValues& values, u8 kind) {
        const i16 result = ProfileFileDialog(name, values, kind);
        test::Drain(Backend());
        return result;
    }
    ProfileDialogState layout_;
};

TEST_F(ProfileFileDialogRun, KindTwoReturnsAtOnce) {
    std::string name = "KEEP.PLI";
    TScreenWindow none;
    ChooseProfileFile(name, 255, none, 2);
    EXPECT_EQ(name, "KEEP.PLI");
    EXPECT_EQ(ActiveProfileDialog, nullptr);
}

TEST_F(ProfileFileDialogRun, OkWithABareNameWritesTheProjectCopy) {
    std::string name = "BARE.PLI";
    TProfileValues v = DefaultProfileValues(0);
    Script(Click(kPdOk));
    EXPECT_EQ(RunDialog(name, v, 0), 2);
    EXPECT_EQ(name, ReliefProjectFolder() + "BARE.PLI");
    const std::string file = ReadAll(RunPath("PROJECT/BARE.PLI"));
    ASSERT_GT(file.size(), 36u);
    EXPECT_EQ(file[0], char(135));
    EXPECT_FALSE(Exists(RunPath("BARE.PLI")));
}

TEST_F(ProfileFileDialogRun, CancelAfterSaveAsHandsBackTheNewName) {
    WriteAll(RunPath("PROJECT/NEW.PLI"), "an older profile");
    std::string name = ReliefProjectFolder() + "FIRST.PLI";
    TProfileValues v = DefaultProfileValues(1);
    Script(Click(kPdSaveAs) + FileName("NEW.PLI") + "answer yes\nwait 200\n" + "png profile-dialog.png\n" +
           Click(kPdCancel));
    EXPECT_EQ(RunDialog(name, v, 1), 3);
    EXPECT_TRUE(PdEndsWith(name, "NEW.PLI")) << name;
    const std::string file = ReadAll(RunPath("PROJECT/NEW.PLI"));
    ASSERT_GT(file.size(), 36u);
    EXPECT_EQ(file[0], char(135));
    EXPECT_FALSE(Exists(RunPath("PROJECT/FIRST.PLI")));
}

TEST_F(ProfileFileDialogRun, AngleOutsideItsLimitsIsRefusedInTheFieldAndTheStepper) {
    // Kind 0: value 4 within 0..90. 95 beeps and the field asks again; 45
    // is taken and Enter moves on to value 5, whose Esc ends the dialog.
    std::string name = ReliefProjectFolder() + "A.PLI";
    TProfileValues v = DefaultProfileValues(0);
    Script(Click(kPdFirstValue + 3) + "text 95\nkey Enter\nwait 100\ntext 45\nkey Enter\nwait 100\nkey Esc\n");
    EXPECT_EQ(RunDialog(name, v, 0), 3);
    EXPECT_FLOAT_EQ(v[3], 45.0f);
    EXPECT_FLOAT_EQ(v[4], 0.0f);

    // F2 opens the stepper on the value: 95 typed there is refused as
    // well, 89.5 is taken (and the dialog's field moves on to value 5).
    v = DefaultProfileValues(0);
    v[3] = 88.0f;
    Script(Click(kPdFirstValue + 3) + "key F2\nwait 200\ntext 95\nkey Enter\nwait 100\npng stepper.png\n"
                                      "text 89.5\nkey Enter\nwait 200\nkey Esc\n");
    EXPECT_EQ(RunDialog(name, v, 0), 3);
    EXPECT_FLOAT_EQ(v[3], 89.5f);
    EXPECT_FLOAT_EQ(v[4], 0.0f);

    // Esc in the stepper restores the value from before it.
    v[3] = 88.0f;
    Script(Click(kPdFirstValue + 3) + "key F2\nwait 200\ntext 12\nkey Esc\nwait 200\nkey Esc\n");
    EXPECT_EQ(RunDialog(name, v, 0), 3);
    EXPECT_FLOAT_EQ(v[3], 88.0f);
}

TEST_F(ProfileFileDialogRun, OpeningAProfileOfTheOtherCourseEndsWithResultOne) {
    // A kind-1 profile (course 2.0) opened in a kind-0 dialog.
    ASSERT_TRUE(WriteProfileFile(DefaultProfileValues(1), 1, true, ReliefProjectFolder() + "OTHER.PLI"));
    std::string name = ReliefProjectFolder() + "A.PLI";
    TProfileValues v = DefaultProfileValues(0);
    Script(Click(kPdOpen) + FileName("OTHER.PLI") + "answer ok\nwait 200\n");
    EXPECT_EQ(RunDialog(name, v, 0), 1);
    EXPECT_TRUE(PdEndsWith(name, "OTHER.PLI")) << name;
    EXPECT_EQ(v, DefaultProfileValues(0));
}

// The profile editor's stored-profile button (mode 1): the chosen profile
// of the project folder loaded into the editor's file, its name and the
// stored-profile code in record 45.
TEST_F(ProfileFileDialogRun, EditorStoredProfileButtonLoadsAProjectProfile) {
    ASSERT_TRUE(WriteProfileFile(DefaultProfileValues(0), 0, true, ReliefProjectFolder() + "DISK.PLI"));
    const TButtonRec b = ProfileEditorButtonRect(1, 8);
    const std::string at = std::to_string((b.left + b.right) / 2) + " " + std::to_string((b.top + b.bottom) / 2);
    Script("wait 100\nmove " + at + "\nwait 30\nclick left " + at + "\nwait 200\n" + FileName("DISK.PLI"));
    PolylineProfileEditor(1);
    test::Drain(Backend());
    TProfileDialogRecord record{};
    ReadParamRecord(kProfileDialogRecord, &record, kProfileDialogBytes);
    EXPECT_EQ(record.shape.code, kProfileFromFile);
    EXPECT_TRUE(PdEndsWith(record.shape.fileName.Str(), "DISK.PLI")) << record.shape.fileName.Str();
    const std::string work = ReadAll(RunPath(kProfileEditorFile));
    std::vector<TVectorRecord> shape;
    ASSERT_TRUE(ProfileShapeOfValues(DefaultProfileValues(0), 0, shape));
    // The header records are dropped; the curve's records stay.
    EXPECT_EQ(work.size(), shape.size() * 13);
}

TEST_F(ProfileFileDialogRun, PreviewPolylineIsTheNumpyCurveUnderTheFit) {
    struct Case {
        u8 kind;
        TProfileValues v;
    };
    const Case cases[] = {{0, {1.0f, 0.0f, 2.0f, 90.0f, 0.0f}}, {0, {2.0f, 0.5f, 3.0f, 60.0f, 20.0f}},
                          {1, {1.5f, 0.25f, 2.0f, -30.0f, 70.0f}}};
    // The pixel of colour 1.
    SetRop(kRopCopy);
    SetDrawColor(1);
    GdiLine(0, 2, 6, 2);
    const u32 ink = Pixel(3, 2) & 0xFFFFFF;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        ProfileDialogState s = layout_;
        s.kind = c.kind;
        s.values = c.v;
        DrawProfileShapePreview(s);
        // The control points as the edge profile is specified.
        const f64 T = c.v[0], D = c.v[1], W = c.v[2], a1 = c.v[3] * M_PI / 180, a2 = c.v[4] * M_PI / 180;
        const f64 L = std::sqrt(T * T + W * W) / 3, handle = std::min(L, W), h = std::min(L, T - D);
        f64 p[8];
        if (c.kind == 0) {
            const f64 q[8] = {0, D, std::cos(a1) * handle, D + std::sin(a1) * h, W - std::cos(a2) * handle,
                              T + std::sin(a2) * h, W, T};
            std::copy(q, q + 8, p);
        } else {
            const f64 q[8] = {D, T, D + std::cos(a1) * handle, T + std::sin(a1) * h, W - std::cos(a2) * handle,
                              std::sin(a2) * h, W, 0};
            std::copy(q, q + 8, p);
        }
        char args[512];
        std::snprintf(args, sizeof args, "'%s' 40 %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g",
                      RunPath("curve.txt").c_str(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
        ASSERT_TRUE(test::RunReliefOracle("casteljau_oracle.py", args));
        std::vector<std::pair<f64, f64>> curve;
        std::ifstream in(RunPath("curve.txt"));
        for (f64 x, y; in >> x >> y;) curve.emplace_back(x, y);
        ASSERT_EQ(curve.size(), 40u);
        // The fit: the extent of the curve, its leading records and the
        // half-handle record after it, y from 0; one scale.
        f64 minX = 0, maxX = W + handle / 2, minY = 0, maxY = T;
        for (const auto& [x, y] : curve) {
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        const TButtonRec& box = s.preview;
        const f64 vl = box.left + 6, vt = box.top + 8, vr = box.right - 6, vb = box.bottom - 6;
        const f64 vw = vr - vl, vh = vb - vt;
        const f64 scale = (vh - 5) / std::max(maxY - minY, (maxX - minX) * vh / vw);
        const f64 border = ViewMargin / 2;
        i32 found = 0;
        for (const auto& [x, y] : curve) {
            const i32 sx = i32(std::lround(vl + border + (x - minX) * scale));
            const i32 sy = i32(std::lround(vb - border - (y - minY) * scale));
            bool near = false;
            for (i32 dy = -1; dy <= 1 && !near; ++dy)
                for (i32 dx = -1; dx <= 1 && !near; ++dx) near = (Pixel(sx + dx, sy + dy) & 0xFFFFFF) == ink;
            found += near;
        }
        EXPECT_GE(found, 38) << "curve points with an ink pixel within one pixel";
    }
    Backend().DumpPng(RunPath("profile-preview.png"));
}

}  // namespace
}  // namespace quor
