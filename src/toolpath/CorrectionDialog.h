// The correction and tool parameter dialog of the stamp workspace: ten tool
// rows with their strategies and the six settings of the automatic
// correction (parameter record 17), with the tool table, the path
// parameters, tool blocks and correction sets one button away.
#pragma once

#include "platform/Pascal.h"
#include "toolpath/CorrectionRows.h"
#include "toolpath/CorrectionSettings.h"
#include "ui/OwnButtons.h"

namespace quor {

constexpr u8 kCorrectionAccepted = 8, kCorrectionCancelled = 3;

// Where the dialog puts its window and boxes (character cells of 8 x 16).
struct TCorrectionDialogLayout {
    i32 left = 0, top = 0, right = 0, bottom = 0;
    TButtonRec ok{}, cancel{}, profile{};
    TButtonRec parameters{}, toolBlocks{}, correctionSets{};
    i32 slotColumn = 0, strategyColumn = 0, valueColumn = 0;
    i32 firstRow = 0;      // character row of tool row 1
    i32 settingsRow = 0;   // character row of the first setting
    i32 helpRow = 0;
};
TCorrectionDialogLayout CorrectionDialogLayout();

// The character row of a setting field (31, 32, 33, 34, 37, 40).
i32 CorrectionSettingRow(const TCorrectionDialogLayout& lay, int field);

// Edits the settings in place; rows get the checked rows on OK. result is
// kCorrectionAccepted or kCorrectionCancelled.
void CorrectionDialog(TCorrectionSettings& settings, TCorrectionRows& rows, bool twoStrategies, u8& result);

// Record 17 through the dialog and back (unless cancelled). The angle comes
// back in radians, the other settings as stored. False when cancelled.
bool EditCorrectionSettings(TCorrectionRows& rows, f32& angle, f32& widthLimit, f32& clearingWidth, f32& tipOffset,
                            char& method, char& groundMode, char& direction, bool twoStrategies);

}  // namespace quor
