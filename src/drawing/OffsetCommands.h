// Offset operations of the operations menu that put offsets of the
// selection into the current layer: repeated parallels (70), the outline in
// steps of 0.01 mm (704), the outlines at the tool's width (71-73) and the
// radius-corrected outline (74), the correction list for closed contours
// (705), the side offset list for open contours (711) and the rounding by
// shrinking and growing (712).
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// The distance stepper (0.1..1000, step 0.1); cancelled gives 0.0001,
// which every caller takes as no value.
void AskOffsetValue(f32& d);

void RepeatedOffsets();
void SteppedOutline();
// The outline of the source at -d reached in steps of 0.01 mm, in
// VekAR2.TMP; steps gives the steps made. False when Esc ended it.
bool OutlineInSteps(const std::string& source, f32 d, i32& steps);
// Flags of the tool-width outline: 1 ask the width, 2 keep the source, 4
// clear the surroundings.
void ToolWidthOutline(u8 flags);
void RadiusCorrectedOutline();
void CorrectionList();
void SideOffsetList();
void RoundByShrinkAndGrow();
// The distance (from 1 mm) for the depth-ratio outline of the selection;
// 0.001 or more runs it to the right with the corner limit.
void AskDepthRatioOutline(f32 cornerLimit);
// The 3D course of the course list: undo level, AskDepthRatioOutline, redraw.
void DepthRatioCourse(f64 cornerLimit);

// Parameter record 32: the offset distance and the three switches.
constexpr i16 kOffsetRecord = 32;
constexpr i32 kOffsetDistanceAt = 35, kOffsetSideAt = 39, kOffsetRoundAt = 40, kOffsetKeepAt = 41;

struct TOffsetSettings {
    f32 distance = 0.0f;
    bool side = false;   // outside (705) or right (711)
    bool round = false;  // 705 only
    bool keep = false;
};
TOffsetSettings ReadOffsetSettings();
// The lists of 705 and 711 for the settings, 32 pixels above the view
// cursor.
void FillCorrectionList(TMenuList& list, const TOffsetSettings& s);
void FillSideOffsetList(TMenuList& list, const TOffsetSettings& s);

}  // namespace quor
