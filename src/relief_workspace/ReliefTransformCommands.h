// Whole-relief transforms of the relief workspace: command 1813, the side
// menu over the transform settings of record 66 that tilts the working
// relief when the tilt is the chosen transform; command 1756, the working
// relief replaced by the surface a chosen cutter's tip follows over it;
// command 1802, the list of projection bodies.
#pragma once

#include <array>

#include "foundation/settings/ParamStore.h"
#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"
#include "relief_workspace/ReliefMilling.h"
#include "ui/MenuLists.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

constexpr TParamRecord kReliefTransformRecord = 66;

#pragma pack(push, 1)
struct TReliefTransforms {
    f32 scaleX, scaleY, scaleZ;  // 1.0 = 100 %
    f32 reduction;               // 1.0 = 100 %
    f32 tiltX, tiltY;            // degrees
    u8 runMark;                  // 0 after every run of the menu
    u8 transform;                // 1 scale, 3 reduce, 5..10 entries 3..8, 11 tilt
};
#pragma pack(pop)
static_assert(sizeof(TReliefTransforms) == 26);

constexpr u8 kTransformScale = 1, kTransformReduce = 3, kTransformTilt = 11;
constexpr f32 kScalePercentMin = 1.0f, kScalePercentMax = 10000.0f, kTiltLimit = 90.0f;

// Record 66, every value kept within the dialogs' limits (values that are
// no number take their defaults).
void LoadReliefTransforms(TReliefTransforms& t);
void SaveReliefTransforms(const TReliefTransforms& t);

// Proportional scaling: percentage changed went from before to
// percent[changed]; the other two follow by the same ratio, each kept
// within 1..10000.
void ScaleProportionally(std::array<f32, 3>& percent, int changed, f32 before);

// The side menu of command 1813 over the settings, at the right edge.
void BuildReliefTransformMenu(TMenuList& menu, const TReliefTransforms& t, bool withTilt);
// Command 1813 (withTilt: the workspace's call, the tilt applied and the
// last entry "Calculate").
void ReliefTransformMenu(bool withTilt);
// Dialogs; true when confirmed (the settings then changed).
bool ScaleFactorsDialog(TReliefTransforms& t);
bool ReductionDialog(TReliefTransforms& t);
// Dialogs on their own windows: the scale percentages follow one another
// as each is typed while proportional is J; the reduction starts at 100.
// The tilt: one window with the live preview of the leaned relief and two
// steppers (angle X, angle Y; -90..90 by 5 degrees).
bool TiltPreviewDialog(TReliefTransforms& t);
// Where the tilt dialog stands: its window over the graphic view, and the
// boxes of angle stepper k (0 X, 1 Y) at its right edge.
TScreenWindow TiltDialogWindow();
constexpr i32 kTiltStepperWidth = 176;
void PlaceTiltStepper(std::size_t k, TStepperField& stepper);
// The preview copy of the tilt (the working relief reduced to the view).
constexpr const char* kTiltPreviewFile = "RELAR1.TMR";
// The preview: the copy (top row first) leaned into shown (allocated to
// the copy's size when it differs) as the tilt leans the working relief.
void TiltPreviewRaster(const TReliefRaster& copy, TReliefRaster& shown, f32 angleX, f32 angleY);
// The working relief leaned by the angles (degrees) as a shear: every
// height keeps its value, its column top moves by h sin a / step cells.
void ApplyReliefTilt(f32 angleX, f32 angleY);
// The working relief as a raster, the bottom row first.
void ReadWorkReliefRaster(TReliefRaster& raster);

// Command 1756 and its dialog over the first stage block of record 25
// (tool with its side profile, cutter kind 2 or 3, full resolution J/N;
// key 9 opens the tool table, the kind menu or the question); 8
// confirmed, 3 cancelled.
void ReliefToolEnvelope();
u8 ToolEnvelopeDialog(TReliefStage& stage);
// Cutter kind chooser: 2 exact shape, 3 tip; kind unchanged on cancel.
void CutterKindMenu(u8& kind);

// Command 1802: the chosen row 1..6, or the list's result for none.
i16 ReliefBodyChooser();

// Texts.
constexpr i16 kMsgRtfScaleTitle = 1749, kMsgScaleProportional = 1063, kMsgScaleX = 1745, kMsgScaleY = 1746,
              kMsgScaleZ = 1747, kMsgRtfReduceLine1 = 461, kMsgRtfReduceLine2 = 462, kMsgReducePercent = 463,
              kMsgTransformRotate = 784, kMsgTransformMirrorX = 785, kMsgTransformMirrorY = 786,
              kMsgTransformInvert = 1210, kMsgTransformMirrorInvert = 2454, kMsgTransformCalculate = 1950,
              kMsgTransformEnd = 787, kMsgEnvelopeTitle = 681, kMsgEnvelopeTool = 682, kMsgEnvelopeKind = 683,
              kMsgEnvelopeFull = 673, kMsgKindTitle = 1737, kMsgKindExact = 1741, kMsgKindTip = 1728;
// Own numbers: the quoted wording of the menus and dialogs.
constexpr i16 kMsgRtfMenuTitle = 18710, kMsgTransformScale = 18711, kMsgTransformReduce = 18712,
              kMsgTransformTilt = 18713, kMsgTiltAngleX = 18715, kMsgTiltAngleY = 18716,
              kMsgBodiesTitle = 18717, kMsgBodiesLine1 = 18718, kMsgBodiesLine2 = 18719, kMsgBodyFirst = 18720,
              kMsgRtfTiltTitle = 18714, kMsgEnvelopeFullQuestion = 18703;

}  // namespace quor
