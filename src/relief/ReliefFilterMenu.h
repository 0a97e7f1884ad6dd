// The filter menu of the relief workspace (command 1741): spike removal, a
// median filter, two strengths of smoothing, refinement, a ball filter, a
// tool-envelope filter, a cutter-correction filter (what remains when the
// relief is milled with a given cutter: a closing by the cutter shape) and
// an emboss filter (the relief minus its ball-filtered background, scaled
// back to the former height range). Every filter reads "RELAR0.BAK" and
// writes the working relief; a kernel that refuses or is stopped puts the
// relief back.
#pragma once

#include <string_view>

#include "platform/Pascal.h"
#include "relief/ReliefBackups.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kReliefFilterMenuCommand = 1741;
// Texts: the title, the explanation lines, the entries, the spike dialog,
// the count, the correction dialog.
constexpr i16 kMsgFilterTitle = 1347, kMsgFilterLine1 = 2460, kMsgFilterLine2 = 2461, kMsgFilterLine3 = 2462,
              kMsgFilterSpike = 1348, kMsgFilterMedian = 1349, kMsgFilterSmooth = 1350, kMsgFilterStrong = 1047,
              kMsgFilterRefine = 2435, kMsgFilterBall = 1971, kMsgFilterTool = 1976, kMsgSpikeTitle = 470,
              kMsgSpikeLabel = 472, kMsgFilterCount = 476, kMsgCorrRadius = 2456, kMsgCorrSide = 2457,
              kMsgCorrSideOutside = 2458, kMsgCorrSideInside = 2459, kMsgCorrTool = 2340, kMsgCorrToolBall = 1741,
              kMsgCorrToolFlat = 1728;
// The emboss filter's background relief (the correction filter's
// envelopes are kSecondReliefFile and kSecondReliefBakFile).
constexpr const char* kEmbossBackgroundFile = "RELAR2.TMR";

// Parameter record 48 (21 bytes): i16 tool kind at byte 10 (2 or 3), f32
// radius at byte 16, side at byte 20 (0 or 1); the other bytes kept.
constexpr i32 kCorrectionRecord = 48, kCorrectionRecordSize = 21;
struct TCorrectionFilterSettings {
    u8 bytes[kCorrectionRecordSize] = {};
    i16 toolKind = 2;
    f32 radius = 1.0f;
    u8 side = 0;
};
// Record 48 read; a tool kind, radius (0.01..10) or side outside its range
// takes its default (2, 1 mm, 0).
TCorrectionFilterSettings ReadCorrectionFilterSettings();
void WriteCorrectionFilterSettings(const TCorrectionFilterSettings& s);

void ReliefFilterMenuList(TMenuList& list);
void ReliefFilterMenu();

void ReliefSpikeFilterCommand();
void ReliefMedianFilterCommand();
void ReliefSmoothCommand(u8 size);
void ReliefRefineCommand();
// The ball size the stepper's p gives: (p 10 + 2) dx / 2; the tool radius
// (p + 2) dx / 2.
f32 BallFilterSize(f32 p, f32 dx);
f32 ToolFilterRadius(f32 p, f32 dx);
void ReliefBallFilterCommand();
// The ball filter of the working relief through "RELAR0.BAK". True when a
// filtered relief stands; otherwise the relief is back.
bool ReliefBallFilter(f32 size);
void ReliefToolFilterCommand();
void ReliefToolEnvelopeFilter(i16 toolKind, f32 radius);
void ReliefCorrectionFilterCommand();
// The dialog: false when cancelled.
bool CorrectionFilterDialog(f32& radius, i16& toolKind, u8& side);
// The closing by the cutter: border at the lower z, envelope, inverted
// envelope, inverted back, cropped to the relief's place. CamError above 0
// when a step failed ("RELAR0.BAK" then holds the relief).
void ReliefCorrectionFilter(i16 toolKind, u8 side, bool redraw, f32 radius);
// The envelope of input into output for the side (0 FrS r, FrK 0; 1 FrS 0,
// FrK r), SnR r; a failure is reported and sets CamError 10.
void RunToolEnvelope(i16 toolKind, u8 side, std::string_view input, std::string_view output, f32 radius);
void ReliefEmbossCommand();
// dz after an emboss: scaled so the mm range is the former one again; kept
// when the ranges differ by less than 0.0005 mm or the new range is 0.
f32 EmbossHeightStep(f32 dz, f32 before, f32 after);
// The working relief becomes "RELAR0.BAK" minus the working relief (the
// background, kept as "RELAR2.TMR"), each value within -32766..32767,
// unset where either is unset. Written beside and put in place when whole;
// a damaged or mismatched pair or a short read leaves the working relief
// as it was (ReliefIoState 2, 1102 missing).
void SubtractReliefFiles();
// The count and text 476 in the top strip, held for half a second.
void ShowFilterCount(i32 count);

}  // namespace quor
