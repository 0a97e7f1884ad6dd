// A picture becomes the working relief with a size in millimetres: the
// file dialog for pictures, the conversion into RELAR0.TMR and a small
// window in which the picture's width and height are set, with or without
// keeping the proportions. The raster-photo engravings to NC (the main-loop
// commands of the photo menu) start with it.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "ui/ButtonBox.h"
#include "ui/ScreenWindows.h"

namespace quor {

// The results of the size window.
constexpr u8 kSizeWindowCancelled = 3, kSizeWindowConfirmed = 8;
// The limits of both values (mm).
constexpr f32 kPictureSizeMin = 0.1f, kPictureSizeMax = 10000.0f;

// The size window while it is open.
struct TSizeWindow {
    TScreenWindow window;     // 280 pixels wide, centred on the screen, 6 rows
    f32 width = 0, height = 0;
    i16 fieldRow = 0;         // character row of the width field
    i16 fieldColumn = 0;      // character column of the value fields
    // 1 cancel, 2 OK, 3 the width row, 4 the height row, 5 the proportion
    // row, 6 the title strip (dragging).
    TButtonRec buttons[6] = {};
    char keepProportions = 'J';
    std::string caption;
};
// The window placed on the screen with its buttons (for the window and for
// scripts that click in it).
void PlaceSizeWindow(TSizeWindow& w);

// The picture file chosen (record 10's folder) and loaded; false when none
// was chosen or loading failed.
bool ChoosePictureAsRelief();
// The picture converted into the working relief, the view fitted, the size
// asked. False for an empty path, a picture the converters refuse (the
// working relief and the relief objects' layers as they were), a picture
// that gives no heights, or a cancelled size window. The relief objects'
// stored layers are deleted once the picture has become the working relief.
bool LoadPictureAsRelief(const std::string& path);
// The size window on the working relief's extent; on OK the relief is
// scaled to it ('M', height factor 1) and redrawn. False when cancelled.
bool AskPictureSize();
// Width and height are written back both ways out; result 3 or 8.
void PictureSizeWindow(const std::string& caption, f32& width, f32& height, u8& result);

// Texts.
constexpr i16 kMsgSizeCaption = 1748, kMsgSizeProportions = 1063, kMsgSizeWidth = 1742, kMsgSizeHeight = 1743;

}  // namespace quor
