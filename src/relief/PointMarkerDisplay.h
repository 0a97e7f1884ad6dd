// Numbered point markers in the graphic view that can be removed again
// without a redraw (each keeps the screen pixels it covers), the moving of
// one marker point, the lowest and highest point of the path layers
// ("Min=" / "Max="), a two-point distance measurement with a live readout,
// and text boxes in the top strip's character cells.
//
// Other modules use: DrawNumberedMarker / DrawMarker / EraseThreeMarkers
// (the numbered points of slope planes, three-point planes and ellipse
// centres), EditMarkerPoint / TrackMarkerPoint (moving one of them, typed
// coordinates, the snap menu on the middle button), ShowPathZExtremes
// (the projection workspace's command 16), MeasureDistance (command 1776)
// and FreeMarkerList (the shell's exit and pop-up closes).
#pragma once

#include <string>

#include "foundation/base/CommandState.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/screen/Bitmaps.h"
#include "platform/Pascal.h"

namespace quor {

constexpr TCommandCode kMeasureDistanceCommand = 1776;
constexpr i32 kMarkerCount = 4;
// A marker height at or below this is unknown ("?").
constexpr f32 kMarkerUnknownHeight = -9999.0f;

// One marker entry: the saved screen rectangle (x1 or y1 = -1: nothing
// saved) and the bitmap of the pixels under the marker.
struct TMarkerEntry {
    i16 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    HBitmap saved = 0;
};
// The list of 4 entries; null until the first marker is drawn.
extern TMarkerEntry* MarkerList;

// Saves the screen rectangle under a future marker at the point into entry
// max(index, 0). An index above 3 has no entry: nothing is saved.
void SaveMarkerBackground(const TQ2RRecord& point, i16 index);
// Marker index (0..3) at the point in the colour code: a cross, the number
// index + 1 and the height (3 decimals, "?" at -9999 or below). A negative
// index draws the cross only and keeps its background in entry 0. An index
// above 3 has no entry to restore it from and draws nothing.
void DrawNumberedMarker(const TQ2RRecord& point, i16 colour, i16 index, f32 height);
// Removes marker index: the saved pixels go back and the bitmap is freed.
void DrawMarker(i16 index);
void EraseThreeMarkers();
// Frees the list (bitmaps still held are dropped, not restored).
void FreeMarkerList();
// Lets the user move marker index; the record's x and y change only when a
// new point was taken. snapMode -2 or above offers the snap menu on the
// middle button.
void EditMarkerPoint(TVectorRecord& record, u8 index, i16 snapMode);
// The interactive part: point.kind 10 when a new point was taken, else 0.
// With typedDepth, three typed numbers give x, y and the depth (stored
// there); two give x and y.
void TrackMarkerPoint(TQ2RRecord& point, i16 index, i16 snapMode, f32 height, f32* typedDepth = nullptr);
// The same under the name the projection bodies and the dental module use:
// places marker n, kind 10 when a position was taken, 0 when cancelled.
inline void PointInputWithZ(TQ2RRecord& point, i16 n, i16 snapMode, f32 depth) {
    TrackMarkerPoint(point, n, snapMode, depth);
}
// The same where a typed third number is the point's depth: depth changes
// only then.
inline void PointInputWithZ(TQ2RRecord& point, i16 n, i16 snapMode, f32& depth, bool depthTyped) {
    f32 typed = depth;
    TrackMarkerPoint(point, n, snapMode, depth, depthTyped ? &typed : nullptr);
    depth = typed;
}
// The lowest and highest point (kind 12) of the path layers PLayer0..15.
void ShowPathZExtremes();
// A point mark with the label and the record's z (3 decimals) beside it.
void DrawValueLabel(const TVectorRecord& record, i16 colour, const std::string& label);
// "dx=..  dy=..  R=..  Wi=.." with 4 decimals, the angle in degrees.
std::string DistanceReadoutText(f64 dx, f64 dy);
// Two points by mouse with a rubber line and a live readout; the distance
// in mm, 0 when not ended with a left click.
f64 MeasureDistance();
// A text box in the top strip's 8 x 16 character cells; background 260 is
// the theme colour.
void DrawStripText(i32 column, i32 row, const std::string& text, i16 background, i16 textColour);

}  // namespace quor
