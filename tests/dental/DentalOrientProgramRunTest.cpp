// The orientation dialog from the dental workspace's menu in a scripted run
// of the whole program: a project of one numpy-made crown, "Orientation"
// (3507) chosen three times, the object clicked each time. First the handle
// left of the extent box clicked (the YZ stepper becomes active) and the
// wheel turned ten notches (10 degrees at the fine step 1), a PNG of the
// dialog with both section strips, OK: the record holds YZ 10 degrees, the
// other two unchanged, and the turned crown's extent. Then values typed
// into the steppers' boxes: "abc" into YZ (refused: YZ stays 10), 500 into
// XY (360 stored, clamped), 1e40 into XZ (clamped to 15), and OK right
// after the last Enter; at the third visit "-0" into YZ stores 0. Then,
// from the menu too, a connector drawn (3516) and removed (3517).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "DentalMenuSupport.h"
#include "DentalProjectSupport.h"
#include "DentalTestSupport.h"
#include "dental/DentalJobRecord.h"
#include "dental/DentalOrientationDialog.h"
#include "dental/DentalProject.h"
#include "dental/DentalWorkspace.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/Fixture.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

constexpr int kOprVisits = 3;

struct OprSeen {
    int oriented = 0;
    TVectorRecord before{}, after[kOprVisits]{};
    TExtent3D extent{};
    i32 count = 0;
    TCommandHandler enter = nullptr, orient = nullptr;
};
OprSeen OprLook;

// A value typed into a stepper's box and confirmed with Enter.
std::string OprTyped(int stepper, const std::string& keys) {
    return test::TapCentre(OrientStepperValueBox(stepper)) + "wait 100\n" + keys + "key Enter\nwait 200\n";
}

// What each visit of the dialog does after the object is clicked; all end
// with one click on OK.
std::string OprVisitScript(int visit, const TDentalObject& o) {
    std::string s;
    if (visit == 0) {
        i32 hx = 0, hy = 0;
        test::DentalOrientHandlePoint(o, hx, hy);
        s = test::MoveTap(hx, hy) + "wait 300\nwheel 1200\nwait 800\npng dental-orient.png\n";
    } else if (visit == 1) {
        // "abc" does not convert: the field opens again and Esc leaves it.
        s = OprTyped(1, "key Ctrl+A\ntext abc\n") + "key Esc\nwait 200\n" + OprTyped(0, "text 500\n") +
            OprTyped(2, "text 1e40\n");
    } else {
        s = OprTyped(1, "text -0\n");
    }
    TButtonRec cancel, ok;
    OrientDialogButtons(cancel, ok);
    return s + test::MoveTap((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2) + "wait 800\n";
}

void OprSession() {
    test::LeaveProjectInWorkFiles("crown.QPR");
    OprLook.enter = CommandHandlerOf(3498);
    RegisterCommandHandler(3498, 3498, [] {
        test::RunningBackend->AddScript("wait 800\n" + test::DentalMenuEntry(3507));
        OprLook.enter();
    });
    OprLook.orient = DentalHandlerOf(3507);
    RegisterDentalCommand(3507, [] {
        const int visit = OprLook.oriented;
        const TDentalObject o = DentalProjectTable->objects.back();
        if (visit == 0) OprLook.before = o.orientation;
        i16 ox = 0, oy = 0;
        WorldToScreen(0.0f, 0.0f, ox, oy);
        test::RunningBackend->AddScript("wait 300\n" + test::MoveTap(ox, oy) + "wait 800\n" +
                                        OprVisitScript(visit, o));
        OprLook.orient();
        ++OprLook.oriented;
        OprLook.count = DentalProjectTable->Count();
        if (OprLook.count > 0) {
            OprLook.after[visit] = DentalProjectTable->objects.back().orientation;
            if (visit == 0) OprLook.extent = DentalProjectTable->objects.back().extent;
        }
        if (OprLook.oriented < kOprVisits && OprLook.count == 1)
            test::RunningBackend->AddScript(test::DentalMenuEntry(3507));
        else test::RunningBackend->AddScript(test::DentalMenuEntry(9900) + "answer no\nwait 400\nquit\n");
    });
    test::RunningBackend->AddScript("wait 2500\n" + test::BarMenuEntry('K', 37, 3498));
}

// The connectors from the menu: 3516 selects the object first (a click
// into it), then the line from the blank's rim to the crown's centre; 3517
// clicks the connector near its outer end and answers yes.
struct OcrSeen {
    int added = 0, removed = 0;
    i32 countAfterAdd = -1, countAfterDelete = -1;
    TCommandHandler add = nullptr, remove = nullptr;
};
OcrSeen OcrLook;

std::string OcrTapAt(f32 x, f32 y) {
    i16 sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    return test::MoveTap(sx, sy);
}

i32 OcrConnectorCount() {
    if (!DentalProjectTable || DentalProjectTable->Count() == 0) return -1;
    return DentalProjectTable->objects[0].connectorCount;
}

void OcrSession() {
    test::LeaveProjectInWorkFiles("crown.QPR");
    OprLook.enter = CommandHandlerOf(3498);
    RegisterCommandHandler(3498, 3498, [] {
        test::RunningBackend->AddScript("wait 800\n" + test::DentalMenuEntry(3516));
        OprLook.enter();
    });
    OcrLook.add = DentalHandlerOf(3516);
    RegisterDentalCommand(3516, [] {
        test::RunningBackend->AddScript("wait 300\n" + OcrTapAt(0, 0) + "wait 300\n" + OcrTapAt(-14, 0.5f) +
                                        "wait 200\n" + OcrTapAt(0, 0.5f) + "wait 300\npng dental-connector.png\n");
        OcrLook.add();
        ++OcrLook.added;
        OcrLook.countAfterAdd = OcrConnectorCount();
        test::RunningBackend->AddScript(test::DentalMenuEntry(3517));
    });
    OcrLook.remove = DentalHandlerOf(3517);
    RegisterDentalCommand(3517, [] {
        test::RunningBackend->AddScript("wait 300\n" + OcrTapAt(-13.6f, 0.5f) + "answer yes\nwait 300\n");
        OcrLook.remove();
        ++OcrLook.removed;
        OcrLook.countAfterDelete = OcrConnectorCount();
        test::RunningBackend->AddScript(test::DentalMenuEntry(9900) + "answer no\nwait 400\nquit\n");
    });
    test::RunningBackend->AddScript("wait 2500\n" + test::BarMenuEntry('K', 37, 3498));
}

class DentalOrientProgramRun : public test::ProgramRun {
protected:
    // A project of one numpy-made crown and record 75 with blank 1.
    void ArrangeCrown() {
        WriteParams(1, 0);
        std::filesystem::create_directories(RunPath("QDental"));
        test::CrownOracle(RunDir(), "make crown crown.TMP");
        ASSERT_TRUE(test::PackCrownProject(RunDir(), 1, "crown.QPR", test::ReadVectorRecords, -2.75f));
        TDentalJobParams job = test::FactoryDentalJob();
        job.BLANKNR = 1;
        job.TURNSTEP = 15;
        job.CONNSEGS = 8;
        job.CONNDIAM = 1.5f;
        WriteAll(RunPath("QUOR.PAR"), test::WithDentalJob(ReadAll(RunPath("QUOR.PAR")), job, true));
    }
};

TEST_F(DentalOrientProgramRun, ConnectorDrawnAndRemovedFromTheMenu) {
    ArrangeCrown();
    OprLook = OprSeen{};
    OcrLook = OcrSeen{};
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = OcrSession; }, false), kExitQuitMessage);
    ASSERT_EQ(OcrLook.added, 1) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(OcrLook.countAfterAdd, 8 * 2 * 3);
    ASSERT_EQ(OcrLook.removed, 1);
    EXPECT_EQ(OcrLook.countAfterDelete, 0);
    EXPECT_TRUE(Exists(RunPath("dental-connector.png")));
}

TEST_F(DentalOrientProgramRun, TiltedByTheWheelThenTypedIntoTheSteppers) {
    ArrangeCrown();
    OprLook = OprSeen{};
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = OprSession; }, false), kExitQuitMessage);
    // Every visit closed with its one click on OK (a swallowed click would
    // leave the dialog waiting and the run to the watchdog).
    ASSERT_EQ(OprLook.oriented, kOprVisits) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(OprLook.count, 1);
    const f64 degree = 0.0174532925199433;
    const TVectorRecord* a = OprLook.after;
    EXPECT_NEAR(f32(a[0].y), 10 * degree, 1e-6);
    EXPECT_EQ(f32(a[0].x), f32(OprLook.before.x));
    EXPECT_EQ(f32(a[0].value), f32(OprLook.before.value));
    // Tilted in the YZ plane: the turned crown is deeper in y or z than flat.
    const TExtent3D e = OprLook.extent;
    EXPECT_LT(f32(e.min.x), f32(e.max.x));
    EXPECT_TRUE(Exists(RunPath("dental-orient.png")));
    // Typed: 500 clamped to 360 and stored so (not brought to 0), "abc"
    // left YZ at 10, 1e40 clamped to XZ's 15.
    EXPECT_NEAR(f32(a[1].value), 360 * degree, 1e-6);
    EXPECT_NEAR(f32(a[1].y), 10 * degree, 1e-6);
    EXPECT_NEAR(f32(a[1].x), 15 * degree, 1e-6);
    // "-0" stores 0 itself, the other two as they were.
    const f32 yz = a[2].y;
    EXPECT_EQ(yz, 0.0f);
    EXPECT_FALSE(std::signbit(yz));
    EXPECT_EQ(f32(a[2].value), f32(a[1].value));
    EXPECT_EQ(f32(a[2].x), f32(a[1].x));
}

}  // namespace
}  // namespace quor
