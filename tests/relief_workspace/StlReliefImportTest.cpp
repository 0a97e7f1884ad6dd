// STL models into reliefs: the orientation arithmetic (wrap, wheel, the
// display flags, the preview thinning of large meshes, the large-model
// factor, the zero-shift name), the import of numpy-made models (cube,
// sphere of 48 segments, stepped prisms; binary, binary whose header begins
// "solid", ASCII by admesh) compared with numpy's highest z over each grid
// point at 0 and 90 degrees about each axis, the orientation dialog in a
// scripted run (typed, short presses, Enter, wheel, OK, Esc) and damaged
// files that leave the working relief byte for byte as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "relief_workspace/StlImportCommands.h"
#include "relief_workspace/StlReliefImport.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "ReliefDialogScripts.h"
#include "support/OraclePython.h"
#include "support/Recorders.h"
#include "ui/FileDialog.h"

namespace quor::test {
namespace {

using TOracleAnswer = std::map<std::string, std::string>;

TOracleAnswer StlOracle(std::vector<std::string> args) {
    std::vector<std::string> argv = {OraclePython(),
                                     std::string(QUOR_SOURCE_DIR) + "/tests/relief_workspace/oracles/stl_oracle.py"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ArgvResult r = RunArgv(argv);
    EXPECT_EQ(r.code, 0) << r.err;
    TOracleAnswer out;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t sp = line.find(' ');
        if (sp != std::string::npos) out[line.substr(0, sp)] = line.substr(sp + 1);
    }
    return out;
}

double OracleReal(const TOracleAnswer& a, const std::string& key) {
    const auto it = a.find(key);
    return it == a.end() ? NAN : std::stod(it->second);
}

// ---- The arithmetic ----------------------------------------------------------------

TEST(StlOrientation, AnglesWrapAndTheWheelTurnsByFiveDegrees) {
    const struct {
        f32 in, out;
    } wraps[] = {{270, -90}, {-270, 90}, {180, 180}, {-180, -180}, {360, 0}, {-360, 0}, {181, -179}, {45, 45}};
    for (const auto& c : wraps) EXPECT_FLOAT_EQ(StlWrapAngle(c.in), c.out) << c.in;
    EXPECT_FLOAT_EQ(StlWheelTurn(0, 120), 5);
    EXPECT_FLOAT_EQ(StlWheelTurn(0, -240), -10);
    EXPECT_FLOAT_EQ(StlWheelTurn(178, 120), -177);
}

TEST(StlOrientation, DisplayMenuChoicesKeepOneViewAndExcludeGreyAndLight) {
    const struct {
        u8 flags;
        i32 entry;
        u8 out;
    } cases[] = {
        {1, 1, 4},  // the wire view alone switched off: the lit relief
        {5, 1, 4}, {4, 1, 5}, {5, 2, 3}, {3, 2, 1}, {2, 2, 1}, {1, 3, 5}, {5, 3, 1}, {4, 3, 1}, {3, 3, 5}, {6, 0, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StlPreviewDisplayChoice(c.flags, c.entry), c.out) << int(c.flags) << " entry " << c.entry;
}

TEST(StlOrientation, BoundingCubeLargeModelFactorAndZeroShiftName) {
    TExtent3D e{};
    e.min.x = 0, e.min.y = 0, e.min.value = 0;
    e.max.x = 12000, e.max.y = 600, e.max.value = 80;
    EXPECT_FLOAT_EQ(StlLargeModelFactor(e), 1000.0f / 12000.0f);
    ScaleStlExtent(e, StlLargeModelFactor(e));
    EXPECT_NEAR(f32(e.max.x), 1000, 1e-3);
    TVectorRecord centre{};
    TExtent3D cube{};
    StlBoundingCube(e, centre, cube);
    EXPECT_NEAR(f32(centre.x), 500, 1e-3);
    EXPECT_NEAR(f32(centre.y), 25, 1e-3);
    const f64 r = 1.04 * std::sqrt(500.0 * 500 + 25.0 * 25 + (40.0 / 12) * (40.0 / 12));
    EXPECT_NEAR(cube.max.x - centre.x, r, 1e-2);
    EXPECT_NEAR(centre.value - cube.min.value, r, 1e-2);
    e.max.x = 9999;
    e.min.x = 0;
    e.max.y = 9999;
    EXPECT_FLOAT_EQ(StlLargeModelFactor(e), 1);
    EXPECT_EQ(StlZeroShiftName(10), "STL #ZKORR 10.0000");
    EXPECT_EQ(StlZeroShiftName(-2.5f), "STL #ZKORR -2.5000");
}

class StlPreviewFiles : public RunDirTest {};

// Sparse triangle files: 600,000 triangles are thinned to every 3rd, more
// than 4,500,000 records are previewed from the file.
TEST_F(StlPreviewFiles, LargeMeshesAreThinnedOrPreviewedFromTheFile) {
    const struct {
        i64 triangles;
        i32 step, count;
    } cases[] = {{200000, 1, 200000}, {200001, 2, 100001}, {600000, 3, 200000}, {1000001, 4, 250001}, {1600000, 4, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(StlPreviewStep(c.triangles), c.step) << c.triangles;
        WriteAll(RunPath("t.tmp"), "");
        std::filesystem::resize_file(RunPath("t.tmp"), std::uintmax_t(c.triangles) * 39);
        std::vector<TTriangleRecord> buffer;
        EXPECT_EQ(LoadStlPreviewTriangles(RunPath("t.tmp"), buffer), c.count) << c.triangles;
    }
}

// ---- Imports of numpy-made models -------------------------------------------------------

class StlReliefImport : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        CamError = 0;
        ReliefIoState = 0;
        zSign_ = ZSignMode;
        rightColumn_ = RightColumnLeft;
        menuTop_ = MenuListRect.top;
        flags_ = StlPreviewDisplayFlags;
        limits_ = LayoutLimits;
        ZSignMode = 1;
        // The right column as the program lays it out.
        RightColumnLeft = i16(ScreenWidth - 180);
        MenuListRect.top = 60;
        // The wire preview: quick to draw between the turns of the wheel.
        StlPreviewDisplayFlags = 1;
        WriteAll(RunPath("RELAR0.TMR"),
                 ReliefFileBytes(ReliefSpec{.rows = 3, .columns = 4}, std::vector<i16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        before_ = ReadAll(RunPath("RELAR0.TMR"));
    }
    void TearDown() override {
        ZSignMode = zSign_;
        RightColumnLeft = rightColumn_;
        MenuListRect.top = menuTop_;
        StlPreviewDisplayFlags = flags_;
        LayoutLimits = limits_;
        HeadlessTest::TearDown();
    }
    std::string before_;
    u8 zSign_ = 0, flags_ = 5;
    i16 rightColumn_ = 0, menuTop_ = 0;
    TExtent2D limits_{};
    TOracleAnswer Make(const std::string& kind, const std::string& name, const std::string& form) {
        return StlOracle({"make", kind, RunPath(name), form});
    }
};

// Each grid point of the relief is numpy's highest z over it within a
// height step (and the slope's share of the scan's offsets); nothing that
// the model covers inside is left unset.
TEST_F(StlReliefImport, ModelsBecomeTheirHeightFields) {
    const struct {
        const char* kind;
        const char* form;
        f32 xy, yz, xz;
    } cases[] = {
        {"cube", "binary", 0, 0, 0},   {"sphere", "solid", 0, 0, 0},  {"steps", "ascii", 0, 0, 0},
        {"steps", "binary", 90, 0, 0}, {"steps", "binary", 0, 90, 0}, {"steps", "binary", 0, 0, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.form + " " + std::to_string(c.xy) + "/" + std::to_string(c.yz) +
                     "/" + std::to_string(c.xz));
        Make(c.kind, "m.stl", c.form);
        TStlImport run;
        run.fileName = RunPath("m.stl");
        {
            // The steps are three prisms that touch: their shared edges are
            // warned of, the cube and the sphere are closed.
            BoxRecorder boxes;
            ASSERT_TRUE(ReadStlForImport(run));
            EXPECT_EQ(boxes.Texts().size(), std::string(c.kind) == "steps" ? 1u : 0u);
        }
        run.angleXY = c.xy;
        run.angleYZ = c.yz;
        run.angleXZ = c.xz;
        Script(AcceptGridAtStep005());
        ASSERT_TRUE(RasterizeStlToRelief(run));
        TReliefHeader h{};
        ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), h));
        EXPECT_EQ(h.name.Str(), "STL #ZKORR 0.0");
        const TOracleAnswer a = StlOracle({"compare", RunPath("m.stl"), RunPath("RELAR0.TMR"), std::to_string(c.xy),
                                           std::to_string(c.yz), std::to_string(c.xz)});
        EXPECT_GT(OracleReal(a, "checked"), 1000);
        EXPECT_EQ(OracleReal(a, "bad"), 0) << "worst " << a.at("worst") << " step " << a.at("step");
        EXPECT_EQ(OracleReal(a, "unset"), 0);
    }
}

// The grid dialog cancelled: the working relief as it was and no undo copy
// left behind.
TEST_F(StlReliefImport, CancelledGridLeavesTheRelief) {
    Make("cube", "m.stl", "binary");
    TStlImport run;
    run.fileName = RunPath("m.stl");
    ASSERT_TRUE(ReadStlForImport(run));
    Script("wait 200\nkey Esc\nwait 100\n");
    EXPECT_FALSE(RasterizeStlToRelief(run));
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before_);
    EXPECT_FALSE(Exists(RunPath(ReliefUndoSlotName(0))));
}

// Damaged and degenerate files: false, the working relief byte for byte
// as it was, and no dialog opened.
TEST_F(StlReliefImport, DamagedFilesLeaveTheWorkingRelief) {
    Make("cube", "good.stl", "binary");
    const std::string good = ReadAll(RunPath("good.stl"));
    std::string nan = good;
    const f32 bad = std::nanf("");
    for (std::size_t f = 0; f < 12; ++f)
        for (int k = 0; k < 9; ++k) std::memcpy(nan.data() + 84 + 50 * f + 12 + 4 * std::size_t(k), &bad, 4);
    // All corners on one line along z: no extent in x or y.
    std::string line = "solid l\n";
    for (int k = 0; k < 3; ++k)
        line += "facet normal 0 0 1\nouter loop\nvertex 1 1 0\nvertex 1 1 " + std::to_string(k + 1) +
                "\nvertex 1 1 5\nendloop\nendfacet\n";
    line += "endsolid l\n";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""}, {"cut header", good.substr(0, 40)}, {"nan corners", nan}, {"in a line", line},
        {"text", "this is no mesh at all\n"}, {"solid without facets", "solid x\nendsolid x\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath("bad.stl"), c.bytes);
        // Each says why in a box: no usable facet (a file cut short in its
        // header also that it ends early), or the line's open edges.
        BoxRecorder boxes;
        EXPECT_FALSE(ImportStlRelief(RunPath("bad.stl")));
        EXPECT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before_);
    }
    EXPECT_FALSE(ImportStlRelief(RunPath("missing.stl")));
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before_);
}

// The dialog turns the model 90 degrees about Z: -330 typed into XY (30
// once brought within +-180), one step up by a press that one read of the
// input sees and one by Enter over the plus box (40), the wheel ten
// notches (XY is the wheel target at the start); YZ up and down again the
// same two ways. OK takes it; the relief is made of the turned model, and
// the zero shift puts its top at Z = 0.
TEST_F(StlReliefImport, OrientationDialogTurnsTheModelAndTheZeroShiftFollows) {
    Make("steps", "m.stl", "solid");
    TStepperField xy, yz;
    PlaceStlAngleStepper(0, xy);
    PlaceStlAngleStepper(1, yz);
    // First the warning on the prisms' shared edges, then the dialog.
    std::string s = "wait 200\nkey Enter\nwait 200\nwait 400\npng " + RunPath("orient-0.png") + "\n" + QuickTapCentre(xy.valueBox) +
                    "text -330\nkey Enter\nwait 1000\n" + QuickTapCentre(xy.plusBox) + EnterOver(xy.plusBox);
    for (int k = 0; k < 10; ++k) s += "wheel 120\nwait 1000\n";
    s += QuickTapCentre(yz.plusBox) + EnterOver(yz.minusBox);
    s += "wait 200\npng " + RunPath("orient-90.png") + "\n" + QuickTapCentre(StlOrientationButtons().ok) +
         AcceptGridAtStep005();
    Script(s);
    ASSERT_TRUE(ImportStlRelief(RunPath("m.stl")));
    EXPECT_TRUE(Exists(RunPath("orient-0.png")));
    EXPECT_TRUE(Exists(RunPath("orient-90.png")));
    EXPECT_NE(ReadAll(RunPath("orient-0.png")), ReadAll(RunPath("orient-90.png")));
    // The preview never touched the working relief's name.
    EXPECT_FALSE(Exists(RunPath("RELAR00.BAK")));
    EXPECT_FALSE(Exists(RunPath(kStlPreviewRelief)));
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), h));
    // The prisms 9 x 6 mm turned by 90 degrees: 6 wide, 9 deep (5 % more
    // on each side of the larger half, as the grid dialog fits its steps).
    const f64 width = f64(h.columns - 1) * h.dx, depth = f64(h.rows - 1) * h.dy;
    EXPECT_LT(width, depth);
    const TOracleAnswer a = StlOracle({"compare", RunPath("m.stl"), RunPath("RELAR0.TMR"), "90", "0", "0"});
    EXPECT_EQ(OracleReal(a, "bad"), 0) << "worst " << a.at("worst");

    ApplyStlZeroShift(true);
    TReliefHeader z{};
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), z));
    EXPECT_NEAR(f64(z.zmax) * z.dz + z.z0, 0, 1e-4);
    EXPECT_EQ(z.name.Str(), StlZeroShiftName(h.z0 + f32(h.zmax) * h.dz));
}

// Abbruch in the dialog: false, the working relief and the view box as
// they were.
TEST_F(StlReliefImport, CancelInTheDialogRestoresTheViewBox) {
    Make("cube", "m.stl", "binary");
    const TExtent2D limits = LayoutLimits;
    Script("wait 400\nwheel 120\nwait 1000\n" + ClickButton(StlOrientationButtons().cancel) + "wait 200\n");
    EXPECT_FALSE(ImportStlRelief(RunPath("m.stl")));
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before_);
    EXPECT_EQ(f32(LayoutLimits.min.x), f32(limits.min.x));
    EXPECT_EQ(f32(LayoutLimits.max.y), f32(limits.max.y));
}

// The zero shift of a worked example: raw zmax 1000, dz 0.01, z0 0.
TEST_F(StlReliefImport, ZeroShiftNamesTheOffset) {
    WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 2, .zmin = 0, .zmax = 1000},
                                                    std::vector<i16>{0, 1000, 500, 20}));
    ApplyStlZeroShift(true);
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), h));
    EXPECT_EQ(h.name.Str(), "STL #ZKORR 10.0000");
    EXPECT_FLOAT_EQ(f32(h.z0), -10);
    ApplyStlZeroShift(false);
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), h));
    EXPECT_EQ(h.name.Str(), "STL #ZKORR 0.0");
}

// The converter of the IGES/VDA import is started as [program, file]: a
// program and a file whose paths hold blanks arrive whole, and the STL it
// wrote is then chosen in the STL file dialog (the dialog cancelled here).
TEST_F(StlReliefImport, ConverterGetsThePathAsOneArgument) {
    std::filesystem::create_directories(RunPath("conv dir"));
    const std::string program = RunPath("conv dir/my converter");
    WriteAll(program,
             "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/args.txt\"\n"
             "cp \"$(dirname \"$0\")/model.stl\" \"$(dirname \"$0\")/converted.stl\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    Make("cube", "conv dir/model.stl", "binary");
    WriteAll(RunPath("conv dir/part a.IGS"), "IGES");
    SetConverterProgramPath(program);
    EXPECT_EQ(ConverterProgramPath(), program);
    Script(TypeFileName(RunPath("conv dir/part a.IGS")) + "wait 1500\n" + TypeFileName(RunPath("conv dir/converted.stl")) +
           "wait 500\nkey Esc\nwait 300\n");
    WriteAll(RunPath("RELAR1.TMR"), "scratch");
    ConvertAndImportMesh(".IGS");
    const std::string args = ReadAll(RunPath("conv dir/args.txt"));
    EXPECT_EQ(args.substr(0, 2), "1\n") << args;
    EXPECT_NE(args.find("conv dir/part a.IGS"), std::string::npos) << args;
    EXPECT_TRUE(Exists(RunPath("conv dir/converted.stl")));
    EXPECT_EQ(ReadAll(RunPath("RELAR1.TMR")), "");
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before_);
    EXPECT_EQ(ConverterArguments("/a b/c", "x").size(), 2u);
}

}  // namespace
}  // namespace quor::test
