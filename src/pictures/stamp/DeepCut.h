// The special deep cut: the stamp contours engraved with one conical tool in
// Z levels down to a cutting height. Per level the distance the path keeps
// from the contours follows from the cone's cutting angle, the tool's tip
// and corner radius; each level's contour path (and, by the settings, its
// clearing) goes into WLayer0.TMP, with or without ramps between levels.
//
// The settings are the deep-cut block of the path settings (record 7, bytes
// 75-106); the record is read and written whole. Outcome in CamError and
// WLayer0.TMP.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "pictures/stamp/StampClearing.h"
#include "platform/Pascal.h"
#include "toolpath/PathParams.h"

namespace quor {

// The deep-cut block of record 7 under its meanings.
struct TDeepCutSettings {
    i16 slot = 0;             // byte 75, 0..199
    f32 height = 10.0f;       // byte 77, cutting height, 0.001..999.999
    f32 angle = 10.0f;        // byte 81, degrees against the vertical, 0..79.999
    f32 zStep = 2.5f;         // byte 85, 0.01..99.999
    i16 count = 4;            // byte 89, 2..99
    f32 tipOffset = 1.0f;     // byte 91, derived, at least 0.01
    f32 extraTip = 0.0f;      // byte 95, -(tipOffset - 0.01)..99.999
    f32 rampAngle = 90.0f;    // byte 99, 10..90; above 89 no ramps
    char method = 'Z';        // byte 103: 'Z', 'Y', 'C', 'D', 'K'
    u8 levels = 2;            // byte 104: 1 every level, 2 last level only
    u8 leading = 1;           // byte 105: 1 Z step leads, 2 count leads
    char raised = 'V';        // byte 106: 'E' raised, 'V' recessed
};
TDeepCutSettings DeepCutSettingsOf(const TPathParams& record);
void PutDeepCutSettings(TPathParams& record, const TDeepCutSettings& s);
// Every field brought within its dialog limits (a value that is no number,
// or a letter outside its set, takes its default), so that a damaged record
// can neither stall the level loop nor reach past the tool table.
void ClampDeepCutSettings(TDeepCutSettings& s);

// At most this many levels are cut, whatever the settings say.
constexpr i32 kDeepCutMaxLevels = 99;
// The depths of the levels: P + step up to the height, the last one the
// height itself; at most kDeepCutMaxLevels.
std::vector<f32> DeepCutLevels(f32 height, f32 zStep);
// The count of levels for a Z step: trunc(height / step), one more when
// the rest is above 0.001.
i32 DeepCutCountForStep(f32 height, f32 zStep);

// The dialog's value rules. A new Z step leads and, when it changed,
// derives the count; a new count (rounded, 2..99) leads and, when it
// changed, gives Z step := height / count; a new height (or angle) keeps
// the leading value and derives the other.
void DeepCutTakeZStep(TDeepCutSettings& s, f32 zStep);
void DeepCutTakeCount(TDeepCutSettings& s, f32 count);
void DeepCutTakeHeight(TDeepCutSettings& s, f32 height, f32 angle);
// The message that keeps the dialog open on OK (0: accepted): 3220 a
// cutting angle below the tool's flank angle, 3221 a tip offset below 0.01
// (set to 0.01), 508 a tool lacking a field of mask 30.
constexpr u16 kMsgDeepCutAngle = 3220, kMsgDeepCutTipOffset = 3221, kMsgDeepCutToolIncomplete = 508;
u16 DeepCutRefusal(TDeepCutSettings& s, const TToolRecord& tool);

// min(g + a, max(g + 0.01, 1.05 g)).
f32 ToleranceFor(f32 a, f32 g);
// The tip offset T of a tool: tip width + cos(flank angle) x corner radius
// with a corner radius, else the tip width.
f32 DeepCutTipOffset(const TToolRecord& tool);

// The level tool at depth D for the cutting angle alpha (degrees) and T:
// reach a = D - (1 - sin alpha) R with a radius R, else D; half width W =
// tan alpha x a + T; tip width max(0, W - tan alpha x D) with a radius,
// else the tool's. The entry holds the slot, colour, depth D, byte 46, that
// tip width, the flank angle, R, W and kind '3'.
TStampTool DeepCutLevelTool(const TToolRecord& tool, i16 slot, f32 depth, f32 alpha, f32 tipOffset);

// The run over the settings and the source extent; frame is the frame file
// of the view (empty for none). An error is reported at the end and left in
// CamError; the caller marks the crossings of the new paths on success.
void DeepCutRun(const TPathParams& settings, const TExtent2D& extent, const std::string& frame = {});

}  // namespace quor
