// Drilling commands: the hole dialog and the parameter dialogs of record 35,
// the point prompt, the drill-pattern menu (command 801) and the single
// drill with its own feeds (command 805).
#pragma once

#include <span>
#include <string>

#include "cycles/DrillHoles.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr int kDrillPatternEntries = 11;
constexpr i16 kMarkSingleHole = 7, kMarkPatternPoint = 3;

// One point, typed ("x y") or clicked; kind 10 when given, 0 on Esc or the
// right button.
void PickDrillPoint(const std::string& prompt, TQ2RRecord& point);

// A value field of the hole dialog beside the diameter.
struct TDrillExtraField {
    i16 label = 0;
    f32* value = nullptr;
    f32 max = 0.0f, min = 0.0f;
};

// The hole dialog over record 35 (tool, layer, diameter, and up to three
// fields of the caller). Tool and layer come back with the values, also
// when cancelled; 3 cancelled or a tool without station, 8 confirmed.
u8 DrillHoleDialog(const std::string& title, TDrillValues& v, i16& tool, i16& layer,
                   std::span<const TDrillExtraField> extras = {});

// The parameter dialogs of record 35: ten fields; the drill-pattern pair
// (first-plunge feed, drill type); the property-menu five (plunge angle and
// the fields of the property cycles).
void DrillParamDialog();
void DrillPatternParamDialog();
void PropertyParamDialog();

// The row (grid false) or grid dialog; false when cancelled or refused
// (error 27 shown). Counts and spacings start at 1.
struct TRowGrid {
    i32 columns = 1, rows = 1;
    f32 dx = 1.0f, dy = 1.0f;
};
bool RowGridDialog(bool grid, TRowGrid& g);
struct TStaggeredGrid {
    i32 columns = 1, rows = 1;
    f32 dx = 1.0f, dy = 1.0f;
    f32 shiftPercent = 50.0f;
    i32 xOrder = 3, yOrder = 1;
};
bool StaggeredGridDialog(TStaggeredGrid& g);

void BuildDrillPatternMenu(TMenuList& list, std::array<ShortString<39>, 11>& lines);
// Entries 9 (contour starts after the line-type division) and 10 (vertices).
void DrillSelectionPoints(bool vertices);

// Command 801.
void DrillPatternCommand();
// Command 805.
void SingleDrillCommand();

}  // namespace quor
