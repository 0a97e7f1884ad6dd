// The relief raster info window: a small own screen window with the grid
// data of a relief file (file size, grid points, size in mm, the lower-left
// and upper-right corners, the steps). The relief workspace offers it as a
// command; dialogs of the relief tools open it beside themselves while they
// run. Also the two painters that show the relief tools' selected contours
// (VekAR1.TMP) over the relief view, and the z sign mode the corners follow.
#pragma once

#include <array>
#include <string>

#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"
#include "ui/ScreenWindows.h"

namespace quor {

// Texts: caption, absolute / relative z, the row labels, no data.
constexpr i16 kMsgRriCaption = 1803, kMsgRriZAbsolute = 336, kMsgRriZRelative = 337, kMsgRriNoData = 42;
constexpr i16 kMsgRriSize = 1222, kMsgRriPoints = 1223, kMsgRriDimensions = 1224, kMsgRriLowerLeft = 1804,
              kMsgRriUpperRight = 1805, kMsgRriResolution = 1226;

// Heights shown with the relief's origin z added (absolute z) when set;
// parameter record 3 byte 81. It is the start-up setting itself, so every
// start of the program takes the stored mode, not one left from before.
extern u8& ZSignMode;
constexpr i32 kZSignModeRecord = 3, kZSignModeByte = 81;
void LoadZSignMode();
void SetZSignMode(u8 mode);
// Before milling in the Z sign mode: a relief whose extent (z origin
// added) reaches above Z 0 cannot be milled from the top down. False after
// an information box with texts 2047-2050 when ZSignMode is on and the
// extent's minimum or maximum z lies above 0; true otherwise.
bool ReliefZRangeWarning(const TExtent3D& extent);
constexpr i16 kMsgZRangeFirst = 2047, kMsgZRangeLast = 2050;

struct TReliefRasterInfo {
    TScreenWindow window;
    std::string name;
    u8 closeButton = 0;
};
// The open window (one at a time), or null.
extern TReliefRasterInfo* ReliefRasterInfoWindow;

void ShowReliefRasterInfo(bool closeButton);
void ShowReliefRasterInfoFor(const std::string& name, bool closeButton);
void CloseReliefRasterInfo();
void OpenReliefRasterInfo(const std::string& name, bool closeButton);
// Paints the open window (also its repaint callback).
void PaintReliefRasterInfo();
// The command: the window over the dimmed view until the close button or
// the right mouse button; message 42 without a usable working relief.
void ReliefRasterInfoCommand();

// The value columns of the window (x, y, z per row; the size row has x
// alone): what PaintReliefRasterInfo writes, for a header.
struct TReliefRasterInfoRows {
    std::array<std::array<std::string, 3>, 6> cells;
};
TReliefRasterInfoRows ReliefRasterInfoValues(const TReliefHeader& header);

// The selected contours in pure red, resp. in colour code 13 (XOR-free copy
// pen, the file's own flags 8).
void DrawSelectionRed();
void DrawSelection();
// A vector file in a colour: 11 light blue, 12 red, 13 magenta, any other
// value that colour code. Lines to points whose z is at least -999; a lower
// z moves instead.
void DrawVectorFileRgb(const std::string& name, i16 colour);

}  // namespace quor
