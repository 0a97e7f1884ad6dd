// Relief workspace commands that place, measure and repair the working
// relief: the Z menu (1749), volume and area (1709), the rectangle
// interpolation (1718), the region closing (1783), the apex lines (1778)
// and the demoulding slope (1779). The kernels are ReliefRepairs.
#pragma once

#include <array>
#include <string>

#include "platform/Pascal.h"
#include "relief_workspace/ReliefRepairs.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr u16 kReliefZLevelCommand = 1749, kReliefVolumeCommand = 1709, kReliefRectInterpolationCommand = 1718,
              kReliefCloseRegionCommand = 1783, kReliefApexCommand = 1778, kReliefDemouldCommand = 1779;

// Texts.
constexpr i16 kMsgNoReliefData = 42, kMsgZMenuLine = 2332, kMsgZMenuMove = 777, kMsgZMenuTitle = 2333,
              kMsgZMenuTop = 2334, kMsgZMenuBottom = 2335, kMsgZPointHeight = 2911, kMsgZPointTitle = 2912,
              kMsgVolume = 2348, kMsgArea = 2349, kMsgDemouldTitle = 2337, kMsgDemouldAngle = 2338,
              kMsgDemouldWalls = 2339, kMsgDemouldDepth = 2341, kMsgDemouldSweep = 2342, kMsgDemouldBorder = 2343,
              kMsgDemouldShape = 2344, kMsgDemouldContinue = 15, kMsgDamagedFile = 27200;
// Entry 3 of the Z menu and the apex stepper's caption (2336 and 1901 hold
// other texts).
constexpr i16 kMsgZMenuPoint = 19300, kMsgApexThreshold = 19302;
// The help picture of the demoulding dialog.
constexpr const char* kDemouldHelpPicture = "ENTFSCHRAEGE";

// ---- Z limits and measures ------------------------------------------------------------

// The Z menu as it is shown; lines receives its text lines.
void ReliefZLevelMenuList(TMenuList& list, std::array<ShortString<39>, 11>& lines);
void ReliefZLevelMenu();
// The header's z offset set so that the highest (top) or lowest set height
// lies at Z 0; the range is rescanned first. False when the working
// relief is refused (message 27200) or the header not written.
bool SetReliefZeroAtLimit(bool top);
// The header's z offset moved so that the picked cell's height becomes the
// typed one (unchanged for the same value or a cancel).
void ShiftReliefZAtPoint();
// The new z offset for a picked height h and the typed one.
inline f32 ShiftedZOffset(f32 z0, f32 h, f32 typed) { return z0 + typed - h; }
void ShowReliefVolumeArea();
// The two lines of the volume box.
std::string ReliefVolumeAreaText(f32 volume, f32 area);

// ---- Region filters and apex lines ---------------------------------------------------------

void InterpolateReliefRectangle();
void CloseReliefRegion();
// The closing of a grid box x1..x2, y1..y2 (file rows, ends included) of
// the working relief with the flat 1 mm tool, the relief kept as
// "RELAR0.BAK". CamError 10 after a failed envelope (the relief as it was).
void CloseReliefBox(i32 x1, i32 y1, i32 x2, i32 y2);
// The envelope of the flat tool (FrS 1 mm, SnR 1 mm) of input into output;
// a failure is reported and sets CamError 10.
void FlatToolEnvelope(const std::string& input, const std::string& output);
void ReliefApexLines();
// The apex lines for a threshold: the working relief is parked in
// "RELAR0.BAK", the apex relief sliced and traced into "VekArZw.TMP", the
// relief brought back.
void TraceReliefApexLines(i32 threshold);

// ---- Demoulding slope -------------------------------------------------------------------

// False when it did nothing.
bool ReliefDemouldSlope();
// The walls sloped (the working relief upside down, enveloped by the cone
// of the angle, turned back); CamError 10 when the envelope failed.
void SlopeEnvelope(f32 angle, i16 toolKind);
// The contours of the floor into "VekAR1.TMP"; lowest Z (absolute) out.
void TraceFloorOutline(f32& lowestZ, f32& lowestRelative);
// The work of the command after its dialog (no questions).
void DemouldWork(f32 angle, f32 depth, bool walls, bool sweep, bool border, i16 toolKind);
// The command after its dialog: the relief kept as "RELAR1.BAK", the work,
// that copy renamed "RELAR0.BAK" and put back when CamError is positive.
void DemouldRun(const TDemouldSettings& s);

}  // namespace quor
