// The kit every relief modelling tool stands on, its interactive half: how
// a tool gets its input contours, the icon side menu and side panel in the
// right screen column with the profile preview, the menus that choose a
// combine mode and a gradient type, the tagged store drawn into the view,
// percent progress and a marker for picked points. The computing half is
// relief/ReliefToolKit.
#pragma once

#include <string>

#include "relief/ReliefToolKit.h"
#include "ui/MenuLists.h"
#include "ui/ScreenWindows.h"

namespace quor {

constexpr i32 kSidePanelWidth = 176;
// Prompt while the user picks the tool's contours.
constexpr i16 kMsgPickToolContours = 82;

// Mode 1: the parked selection (or a pick from it, flags 24); modes 2 and 3
// (relief objects) pick from the parked-selection file with flags 20 and 16.
void GetToolSelection(i16 mode);
// GetToolSelection(1) with the help tip of the number while help tips are on.
void SelectToolContours(i16 hint);
void GetToolSelectionMode1();
void GetToolSelectionMode2();
void GetToolSelectionMode3();
// ReplaceTaggedRecords on the parked selection and the selection file, the
// new records drawn.
void StoreSelectionAtTag(f32 tag);

// PercentRange, and the progress bar started for 100.
void BeginPercentProgress(f64& start, f64& factor, f64 first, f64 last);
// Shows PercentOf the value (0..100).
void ShowPercentProgress(f64 value, f64 start, f64 factor);

void OpenSidePanel(i16 row, TScreenWindow& window);
void DrawProfilePreview(const std::string& fileName, const TScreenWindow& window);
void DrawProfileInPanel(const std::string& fileName, const TButtonRec& box);
void InitSideMenu(TMenuList& menu);
void RunSideMenu(TMenuList& menu);

// The side menu CombineModeMenu runs, with the current mode marked.
void FillCombineModeMenu(u16 extras, TCombineMode mode, TMenuList& menu);
void CombineModeMenu(u16 extras, TCombineMode& mode);
void GradientTypeMenu(TGradientType& type);

void DrawRecordMarker(const TVectorRecord& record);

}  // namespace quor
