// Command 863: trochoidal (swirl) milling. One menu offers a track along the
// selected contours, a channel of a given width along centre lines, a
// break-out inside a closed contour, contour milling around it, a pocket, a
// spiral contour, a spiral pocket and the dialog of common settings. Each
// form asks for its values in a parameter dialog (records 32 and 35) and
// writes its path into the chosen layer, inside a path block with the
// chosen tool.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string>

#include "clearing/TrochoidSettings.h"
#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"

namespace quor {

constexpr TCommandCode kTrochoidCommand = 863;
constexpr i32 kTrochoidMenuEntries = 8;
// Menu result that shows the menu again (a cancelled dialog).
constexpr i16 kTrochoidMenuAgain = 99;

// Message texts of the command.
constexpr i16 kMsgTrochStartHelix = 4115, kMsgTrochContourPass = 4116, kMsgTrochStrategy = 4117;
constexpr i16 kMsgTrochRounding = 4118, kMsgTrochStoreTool = 4119, kMsgTrochOverlap = 4120;
constexpr i16 kMsgTrochHatchAngle = 4121, kMsgTrochFinishOffset = 4122, kMsgTrochRadiusFactor = 4123;
constexpr i16 kMsgTrochHPitch = 4124, kMsgTrochVPitch = 4125;
constexpr i16 kMsgTrochTrack = 4128, kMsgTrochBreakOut = 4129, kMsgTrochContour = 4130, kMsgTrochPocket = 4131;
constexpr i16 kMsgTrochSpiralPocket = 4132, kMsgTrochSettings = 4133;
constexpr i16 kMsgTrochCircleLinks = 4236, kMsgTrochChannel = 4237, kMsgTrochSpiralContour = 4238;
constexpr i16 kMsgTrochMethod = 1529, kMsgTrochWidthTail = 2154;
constexpr i16 kMsgTrochLoopForm = 4270, kMsgTrochFormFirst = 4271;  // 4271..4274: the four loop forms
constexpr i16 kMsgTrochChannelWidth = 4275, kMsgTrochCornerFinish = 4276, kMsgTrochSpiralPitch = 4277;
constexpr i16 kMsgTrochConvFeed = 4278;
constexpr i16 kMsgTrochNarrow = 4279, kMsgTrochNarrow2 = 4280, kMsgTrochNarrow3 = 4281;
constexpr i16 kMsgTrochTitle = 757;
constexpr i16 kMsgTrochTool = 682, kMsgTrochLayer = 2183, kMsgTrochDirection = 2988;
constexpr i16 kMsgTrochClimb = 1472, kMsgTrochConventional = 1473, kMsgTrochLines2 = 2897;

// Entry states of the menu (1 normal, 3 greyed) for the contour kinds of
// the selection (bit 1 closed, 2 point, 4 open) and its single-contour
// check (1 one contour, 2 two records of one contour).
std::array<i16, kTrochoidMenuEntries> TrochoidMenuStates(i32 flags, i32 single);
// The menu: title, captions, keywords and states.
void BuildTrochoidMenu(TMenuList& list, i32 flags, i32 single);

// The stored settings brought into the dialogs' ranges: a value outside its
// range is clamped to it, one that is not a number takes its default; yes/no
// fields other than 'J' count as 'N'.
void ClampTrochoidSettings(TCamCycleParams& cycle, TCycleExtraSettings& extra);
// Records 32 and 35 read and clamped as above, and written back.
void ReadTrochoidSettings(TCamCycleParams& cycle, TCycleExtraSettings& extra);
void WriteTrochoidSettings(const TCamCycleParams& cycle, const TCycleExtraSettings& extra);
// A yes/no field's value as stored: 1 gives 'J', anything else 'N'.
char TrochoidYesNo(f32 value);

// The channel check: the loop radius R = (W - 2 w - 2 w s / 100) / 2 must
// reach 0.15 w and at least 0.5 mm; minWidth is the narrowest channel that
// passes, 2 (that radius + w + w s / 100) + 0.001, and a width below it is
// refused (false).
bool ChannelLoopRadius(f32 width, f32 w, f32 s, f32& radius, f32& minWidth);
// The same, showing the information box with the minimum width on failure.
bool CheckChannelWidth(f32 width, f32 w, f32 s, f32& radius);

void TrochoidTrackDialog();
void TrochoidChannelDialog();
void TrochoidBreakOutDialog();
void TrochoidContourDialog();
void TrochoidPocketDialog();
void SpiralContourDialog();
void SpiralPocketDialog();
void TrochoidSettingsDialog();

// The dialog of the loop settings (records 32 and 35): milling sense,
// rounding angle, store with tool, overlap, hatch angle, finishing offset,
// loop radius factor, horizontal and vertical pitch; extended adds the
// conventional feed and the circle links. False when cancelled (nothing
// stored).
bool RunTrochoidSettingsDialog(const std::string& title, bool extended);
// Dialog fields shared by the loop cycles: the tool slot and target layer
// as f[0] and f[1], a yes/no field, and a list of entries (8 characters
// each, right-aligned) for the values 1..n.
void TrochoidToolAndLayerFields(std::span<TParamField> f, i16 slot, i16 layer, const char* toolPicture, i16 pw,
                                i16 ph);
void TrochoidYesNoField(TParamField& f, const std::string& label, char value, const char* picture, i16 pw, i16 ph);
void TrochoidListField(TParamField& f, const std::string& label, i16 value, std::initializer_list<std::string> entries,
                       const char* picture, i16 pw, i16 ph);

void TrochoidalMillingCommand();

}  // namespace quor
