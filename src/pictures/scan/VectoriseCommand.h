// The vectorise command of the scanner workspace: the scan raster becomes
// contours of the current layer, as outlines of the black areas (8002) or
// as strokes along one-pixel lines (8003), traced, smoothed, optionally
// fitted with arcs and thinned of needless points. Its settings live in
// parameter record 8 beside the raster's size.
#pragma once

#include <array>
#include <string>

#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/SystemBoxes.h"
#include "platform/Pascal.h"

namespace quor {

enum : i16 { kVectoriseOutlines = 10, kVectoriseStrokes = 11 };

// The index lists of the smoothing dialog (index 1..10).
constexpr std::array<f32, 10> kSmoothLengthTable = {10.0f, 4.0f, 2.0f, 1.2f, 0.9f, 0.75f, 0.7f, 0.65f, 0.6f, 0.5f};
constexpr std::array<f32, 10> kCornerLevelTable = {2.0f, 1.0f, 0.7f, 0.6f, 0.55f, 0.5f, 0.45f, 0.4f, 0.3f, 0.2f};
constexpr std::array<f32, 10> kAccuracyTable = {200, 150, 100, 75, 60, 50, 40, 30, 20, 10};
// The resolutions the list of the dialog offers.
constexpr std::array<i32, 10> kVectoriseResolutions = {50, 100, 150, 200, 300, 600, 1200, 2400, 4800, 9600};

// Message texts.
constexpr u16 kMsgVectoriseNoRaster = 42;
constexpr u16 kMsgVectoriseLayerCaption = 2080, kMsgVectoriseLayerHolds = 2081, kMsgVectoriseLayerAsk = 2082;
constexpr u16 kMsgVectoriseAppend = 2083, kMsgVectoriseReplace = 2084, kMsgVectoriseCancel = 609;
constexpr u16 kMsgVectoriseCaption = 295, kMsgVectoriseResolution = 292, kMsgVectoriseMethod = 294;
// The resolution's hint that F2 (or the middle button) opens its list.
constexpr u16 kMsgVectoriseListHint = 31030;
constexpr u16 kMsgVectoriseArcs = 1908, kMsgVectoriseQuality = 293;
constexpr u16 kMsgVectoriseMethods = 1896;  // 1896..1900
constexpr u16 kMsgVectoriseQualities = 1902;  // 1902..1906
constexpr u16 kMsgSmoothingTitle = 3441;      // 3442..3445 its fields

// The smoothing tracer's settings as the dialog gives them.
struct TSmoothingChoice {
    i32 strength = 100;
    f32 smoothingFactor = 0.75f;
    f32 cornerFactor = 0.5f;
    f32 accuracyDivisor = 50;
};

// 8002 (mode 10) and 8003 (mode 11): the layer question, the dialog, the
// run; CurrentCommand 9998 after an accepted dialog.
void VectoriseCommand(i16 mode);
// The dialog of resolution, method, arcs and quality; true when accepted
// (the values then in ScanDpi, ScanMethod, ScanQuality, the arc answer and
// record 8).
bool VectoriseDialog();
// The question about a current layer that holds data: 1 add to it, 2
// replace it, 3 (or 0) stop.
i16 AskVectoriseLayer();
BoxSpec VectoriseLayerBoxSpec();
// Where the dialog's OK and cancel buttons lie on the screen.
void VectoriseDialogButtons(TButtonRec& ok, TButtonRec& cancel);
// Entry 1..10 of the smoothing dialog's index lists, 8 characters.
std::string SmoothingIndexEntry(int index);
// The smoothing tracer's dialog (method 0); true when accepted, the values
// stored in record 8 and mapped through the index lists.
bool SmoothingDialog(TSmoothingChoice& choice);
// The tracing and post-processing; the current layer is emptied before the
// contours are added when emptyLayerFirst, after its undo level and only
// once every dialog was accepted.
void VectoriseRaster(i16 mode, bool emptyLayerFirst = false);
// The outline and stroke routes' common end (count value c).
void PostProcessVectors(i16 mode, i16 count, bool emptyLayerFirst);

// The arc answer ('J' or 'N') the dialog holds.
extern char ScanFitArcs;

}  // namespace quor
