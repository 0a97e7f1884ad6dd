// New relief definition: a flat working relief "DEFREL" over the drawing's
// work area (LayoutLimits), its grid steps derived from the area and its
// height step from the wanted depth. The full dialog (origin, size, depth,
// steps), the short dialog (one resolution, the depth, the relief object
// layer), the entry points that other tools call without a dialog, and the
// switch of the relief object layer.
#pragma once

#include <span>
#include <string>

#include "platform/Pascal.h"
#include "ui/ParamDialog.h"

namespace quor {

// Texts: the dialog title and its eight fields, the step question and its
// buttons, the layer field, the two value fields, the refusal of a grid too
// large for the relief file.
constexpr i16 kMsgNewReliefTitle = 1460, kMsgNewReliefFirstField = 1461, kMsgNewReliefStepQuestion1 = 1930,
              kMsgNewReliefStepQuestion2 = 1931, kMsgNewReliefStepQuestion3 = 1932, kMsgNewReliefTakeSteps = 1933,
              kMsgNewReliefKeepSteps = 1934, kMsgNewReliefLayer = 2265, kMsgNewReliefValue1 = 2413,
              kMsgNewReliefValue2 = 2414, kMsgNewReliefTooLarge = 15260;
// The short dialog never makes more than 21844 steps per axis.
constexpr i32 kQuickReliefMaxSteps = 21844;
constexpr i16 kNewReliefHelpTip = 1715;

// The grid a definition gives (before it is written).
struct TNewReliefPlan {
    i32 rows = 0, columns = 0;
    i16 fill = 0, zmax = 0;
    f32 dx = 0, dy = 0, dz = 0, z0 = 0;
};

// The default step for a work area of lx x ly mm: lx / 1500 and ly / 840,
// each fitted to a whole number of steps, the larger of the two.
f32 DefaultReliefStep(f32 lx, f32 ly);
// The full dialog's grid for the final size and steps.
TNewReliefPlan PlanNewRelief(f32 lx, f32 ly, f32 sx, f32 sy, f32 depth, f32 startHeight, bool midHeight);
// The short dialog's grid for one resolution r.
TNewReliefPlan PlanQuickRelief(f32 lx, f32 ly, f32 r, f32 depth, f32 startHeight);

// Reads record 58 and runs the short or the full dialog (byte 8); a
// cancelled dialog leaves CamError 1.
void NewReliefCommand();
// The full dialog; true when a relief was created (CamError 1 otherwise).
// Mode 1 adds the relief object layer field, mode 2 two integer fields
// (value1, value2, 0..1000). Step kind 0 default steps, 1 a quarter of
// them, 2 the given steps.
bool NewReliefDialog(f32& depth, u8 mode, bool midHeight, f32 startHeight, i16 stepKind, f32 givenXStep,
                     f32 givenYStep, i16& value1, i16& value2);
// A new working relief for a mesh or face import: the full dialog over the
// view box (LayoutLimits) for the depth and base height of what is
// imported, the relief at mid-height and a quarter of the default steps.
// A cancel leaves CamError 1 and the working relief as it was; true when
// the flat relief was written.
bool AskNewReliefGrid(f32 depth, f32 zMinimum);
// The short dialog on the image of record 58 (its depth changes); the
// dialog's result (3 cancelled: nothing created).
u8 QuickNewReliefDialog(u8* settings, bool quarter, f32 startHeight);
// No dialog: a relief over LayoutLimits with the given steps.
void NewReliefOverDrawing(f32 startHeight, f32 depth, f32 xStep, f32 yStep);
// Drops the stored relief object layers and writes the flat relief.
void DefineNewRelief(u16 rows, u16 columns, i16 fill, i16 zmax, f32 dx, f32 dy, f32 dz, f32 x0, f32 y0, f32 z0);
// Makes layer n the relief object layer (record 3 bytes 88..89).
void SwitchCurrentLayer(u16 n, bool redraw);
f32 RoundTo3Decimals(f32 x);
// Fills field index (from 1) of a parameter dialog's array.
void SetParamField(std::span<TParamField> fields, i32 index, const std::string& label, f32 value, f32 max, f32 min,
                   char kind, u8 width, u8 decimals);

}  // namespace quor
