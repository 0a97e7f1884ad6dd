// Layer machining of the working relief: the relief is reduced, replaced
// by the surface the cutter tip follows (RELAR1.TMR, by way of RELAR1.BAK)
// and cut into horizontal layers whose areas are cleared (command 1760) or
// whose outlines only are traced (command 1761) into the finishing stage's
// path file PLayer0.TMP. The layer engine is the Z-level roughing of
// relief/LevelRoughing; the settings are the first stage block of record
// 25 (ReliefMilling.h) and two fields of record 0. docs/relief-milling.md.
#pragma once

#include <string>

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"
#include "relief_workspace/ReliefMilling.h"

namespace quor {

// Limits of the layer dialogs (and of the values as loaded).
constexpr i16 kLayerToolMax = 199, kLayerStepMin = 1, kLayerStepMax = 999;
constexpr i16 kLayerCountMin = 1, kLayerCountMax = 1000;
constexpr f32 kLayerAngleLimit = 360.0f, kLayerAllowanceMax = 1000.0f;
constexpr f32 kLayerSlopeMin = 10.0f, kLayerSlopeMax = 90.0f, kLayerSlopeDefault = 30.0f;
constexpr i16 kLayerResolutionMin = 1, kLayerResolutionMax = 6, kLayerResolutionDefault = 3;
// Record 0: the slope angle (f32 at 67) and the resolution choice (i16 at 89).
constexpr i32 kLayerSlopeByte = 67, kLayerResolutionByte = 89;

constexpr const char* kLayerReliefFile = "RELAR1.TMR";
constexpr const char* kLayerBackupFile = "RELAR1.BAK";

// The first stage block as the layer dialogs edit it: a tool outside
// 0..199 stays as it is (the dialogs refuse it on OK), the numbers are
// clamped into the dialog limits, an angle or allowance that is no number
// becomes 0 or 0.5, a switch other than J/N its default.
void BoundLayerStage(TReliefStage& stage);
// Record 0's slope angle and resolution choice, clamped into their limits
// (no number: the defaults).
f32 LayerSlopeAngle();
i16 LayerResolutionChoice();
void SaveLayerOptions(f32 slope, i16 resolution);

// The tool a layer command may use: a slot 0..199 whose tool has a size
// (FrS or FrK above 0), both feeds and a station.
bool LayerToolUsable(i16 slot, const TToolRecord& tool);

// The side allowance the tip widens by: a up to 0.2 mm, beyond that a
// quarter of the rest, 0.2 + (a - 0.2) / 4.
f32 LayerSideAllowance(f32 allowance);
// The calculation cell of the reduced relief for a resolution choice 1..6:
// 0 (unreduced) for 1; for roughing the step s over 32, 16, 10, 6, 4, for
// outlines over 64, 32, 16, 8, 4.
f32 LayerCellSize(i16 choice, f32 step, bool outlines);

// The tool of an envelope on a grid of these steps: FrS and SnR grow by
// one cell, max(dx, dy) (tool kind 2).
void WidenToolByCell(TToolRecord& tool, f32 dx, f32 dy);
// RELAR1.TMR becomes RELAR1.BAK (ReliefIoState on failure).
void BackUpMillingRelief();

// The layer engine: n layers (at most 1000) over the extent's depth range
// (min the top depth, a positive top taken as 0; max the bottom), layer i
// at top + i (bottom - top) / n, the last at the bottom; mode 'N' parallel
// lines at the line angle (degrees), 'J' contour-parallel passes, 'S' the
// outlines only; outline adds each layer's outline to the clearing passes.
// Each layer's area is taken from the cut allowance below it (at most the
// bottom); with halfwayLastCut the last cut lies halfway to the bottom, at
// least one height step of the header above it. The slices are taken of
// RELAR1.TMR. Depths count from Z 0 (absolute, the display's Z mode) or
// from topHeight, the relief's top; the passes are appended to the output
// at the layer depths (the stage files' values, positive downwards). Record 0's slope angle a ramps between the layers
// (step / tan a). Returns the CamError that ended the run (0 done; 1 also
// for Esc between layers).
i32 ClearReliefInLayers(const std::string& output, bool outline, char mode, const TReliefHeader& header,
                        const TExtent3D& extent, i32 layers, f32 allowance, f32 lineAngle, f32 stepover,
                        bool absolute, f32 topHeight, bool halfwayLastCut = false);
// The outline entry: the outlines only, no allowance, the last cut halfway.
i32 OutlineReliefByLayers(const std::string& output, f32 stepover, f32 lineAngle, const TReliefHeader& header,
                          const TExtent3D& extent, i32 layers, bool absolute, f32 topHeight);

// One run of command 1760 (outlines false) or 1761 (true) after its dialog.
struct TLayerJob {
    bool outlines = false;
    i16 toolSlot = 0;
    TToolRecord tool{};
    TReliefStage stage{};   // the first stage block, bounded
    i16 resolution = kLayerResolutionDefault;
    TExtent3D extent{};     // the working relief's; z the top and bottom depths
    f32 topZ = 0;           // the bottom of the Z range for SetMillingTopZ
    bool absolute = false;  // the display's Z mode
    f32 topHeight = 0;      // the relief's top height (without z0)
};
// The Z range of the working relief for the layer commands: with the Z mode
// top = -(max z), bottom = -(min z); otherwise top 0, bottom max z - min z.
void LayerZRange(TExtent3D& extent, bool zMode);

// Reduces the relief, builds the envelope and writes PLayer0.TMP. The
// result: 0 done (the paths are marked relief-made with SetMillingTopZ);
// otherwise PLayer0.TMP is deleted and the mark cleared: the envelope's
// failure (TakeReliefResult's code, reported), or the CamError that
// stopped the layers (Esc, a tracer's error).
i32 RunLayerJob(const TLayerJob& job);

}  // namespace quor
