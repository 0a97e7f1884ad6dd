// Paths drawn in three colours by depth, split at two levels the user sets
// in the level dialog; for single path files and for the W-layers.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMsgLevelCaption = 1736;
constexpr i16 kLevelOk = 2, kLevelCancelled = 3;
constexpr f32 kLevelStep = 0.1f;
// The window in the right column.
constexpr i32 kLevelWindowWidth = 152, kLevelWindowTop = 80, kLevelWindowBottom = 254;
constexpr i32 kLevelStepperWidth = 144, kLevelStepper1 = 88, kLevelStepper2 = 136;

// Result 2 (OK) writes both levels back; 3 cancelled. Level 1 never steps
// above level 2 nor level 2 below level 1.
void LevelDialog(f32& level1, f32& level2, i16 minColour, i16& result, i16 maxColour, f32 minimum, f32 maximum);
// Draws the file's segments: below level 1 in colour1, between the levels
// in colour2, from level 2 on in colour3.
void DrawFileByLevels(const std::string& file, i16 colour1, i16 colour2, i16 colour3, f32 level1, f32 level2);

// A path file by levels: mode 1 asks the levels (level 1 half the largest
// z, level 2 the largest z), mode 0 takes both as the largest z - 0.001.
void FileLevelsDisplay(const std::string& file, u8 mode);
// The W-layers in use (parameter record 7) over the background VekARH0.TMP:
// mode 1 asks one pair of levels over their united depth range, mode 0
// takes each W-layer's largest z - 0.001.
void WLayerLevelsDisplay(u8 mode);

}  // namespace quor
