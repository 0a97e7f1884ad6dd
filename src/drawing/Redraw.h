// What the redraw of the view decides without the screen: whether a view
// window was chosen, which background picture replaces a requested redraw
// mode, the extent a zoom to extents takes for a mode, the windows of the
// zoom factors, of zooming out and of a pan step, the W-layer marks of
// parameter record 7, and the guard that keeps a command's pending error
// code over a drawing that uses CamError as its abort flag.
#pragma once

#include <string>

#include "foundation/base/CamState.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Set by the first RedrawView; while clear, redraws show LayoutLimits. The
// window itself is the view's ViewBox (the box ZoomToBox was last given).
extern u8 ViewWindowSet;
// Set by every redraw that drew the selection: the grip handles must be
// drawn again.
extern u8 GripsNeedRefresh;
// 132 while a background palette (relief or picture) is in use, else 0.
extern u8 BackgroundPaletteState;
constexpr u8 kBackgroundPaletteInUse = 132;

// Display option bits (parameter record 3 byte 10, kept in ViewOptions).
enum : u8 { kShowRelief = 0x02, kShowScan = 0x04, kShowPicture = 0x08, kShowDirections = 0x20 };

// Redraw modes the dispatcher and the zooms name.
enum : u8 {
    kModeLayers = 0, kModeFile = 1, kModeDrawing = 2, kModeWLayers = 3, kModeWTracks = 4, kModeRelief = 5,
    kModeReliefSet = 7, kModeScan = 12, kModeTrack = 13, kModePicture = 14, kModeNoBackground = 0x80
};

constexpr const char* kReliefFile = "RELAR0.TMR";
constexpr const char* kScanFile = "Scan0.TMP";
constexpr const char* kPictureFile = "Hintergr.TMH";
constexpr const char* kWLayerBackFile = "VekARH0.TMP";
constexpr const char* kScratchFile = "VekAR2.TMP";

// Sizes of the three background files (0 when missing) and the colours of
// the grey palette.
struct TBackgroundFiles {
    i64 relief = 0, scan = 0, picture = 0;
    i32 paletteColours = 0;
};
TBackgroundFiles FindBackgroundFiles(i32 paletteColours);

enum class TBackground : u8 { None, Relief, Scan, Picture };
// The first background that is wanted by the options and present: the
// relief (file above 128 bytes, more than 30 colours), the scan raster
// (above 4 bytes), the picture (above 128 bytes, more than 30 colours).
TBackground ChooseBackground(u8 options, const TBackgroundFiles& files);
// The mode a background takes (5, 12, 14); without one the mode's low 5
// bits.
u8 BackgroundMode(u8 mode, TBackground background);

// Both bounds of the extent span a width: the view may zoom to it.
bool ExtentUsable(const TExtent2D& e);
// The extent a zoom to extents takes for the mode's low 7 bits (the empty
// extent for modes without one); selection: VekAR1.TMP holds the selection.
void ExtentForMode(const std::string& file, u8 mode, bool selection, TExtent2D& extent);
// The centre of the limits plus and minus factor times their width and
// height.
TExtent2D FactorWindow(const TExtent2D& limits, f32 factor);
// Three times as wide and as high around the centre of the visible window.
TExtent2D ZoomOutWindow(const TExtent2D& visible);
// Pan directions: 1 up-left, 2 up, 3 up-right, 4 left, 6 right, 7 down-left,
// 8 down, 9 down-right. The window moves by 0.7 of the visible width and
// height, in each axis only while its edge on that side is not yet past the
// limits' edge. True when it moved.
bool PanWindow(TExtent2D& window, const TExtent2D& visible, const TExtent2D& limits, u8 direction);

// Parameter record 7: the W-layer files to draw, their order and the flags
// of their track display.
struct TWLayerMarks {
    u8 used[16] = {};
    bool descending = false;
    u8 trackFlags = 0;
};
constexpr int kWLayerTrackFlagsByte = 52, kWLayerOrderByte = 53, kWLayerUsedByte = 54;
TWLayerMarks ReadWLayerMarks();
// The W-layer drawn k-th (0..15).
inline int WLayerInOrder(const TWLayerMarks& m, int k) { return m.descending ? 15 - k : k; }

// The drawing flags byte of parameter record 0 (byte 113).
u8 RecordZeroDrawFlags();

// A drawing loop stops while CamError is positive. The guard takes a code a
// command left for the main loop's report out of the way for the drawing
// and puts it back at the end, so a redraw never loses it; without a
// pending code an Esc abort stays set.
class TKeepPendingError {
public:
    TKeepPendingError() : pending_(CamError) { CamError = 0; }
    ~TKeepPendingError() {
        if (pending_ != 0) CamError = pending_;
    }
    TKeepPendingError(const TKeepPendingError&) = delete;
    TKeepPendingError& operator=(const TKeepPendingError&) = delete;
    i32 Pending() const { return pending_; }

private:
    i32 pending_;
};

// Drawing stopped by a confirmed Esc.
inline bool DrawingAborted() { return CamError > 0; }

void InitRedraw();

}  // namespace quor
