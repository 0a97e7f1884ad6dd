/*
 * Paints the standing parts of the dental workspace: status texts, the about window, the strips
 * beside the graphic view and the blank inside it. Positions come from the shared screen and view
 * globals, so the layout has to be set before these functions run. The blank is the one drawing in
 * world coordinates, and it sets the zoom before anything is placed through WorldToScreen.
 */
#include "dental/DentalScreenDisplay.h"

#include <algorithm>
#include <string>

#include "dental/DentalWorkLog.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "shell/ProgramInfo.h"
#include "ui/Frames.h"
#include "ui/HelpPictures.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

// The about box's line under the workspace's name.
constexpr i16 kMsgDentalAboutLine = 32135;

}  // namespace

void StatusText(u8 column, u8 row, std::string_view text, i16 colour1, i16 colour2) {
    AppendWorkLog(text);
    CellText(column, row, std::string(text), colour1, colour2, false);
}

void DentalAboutScreen() {
    constexpr i16 kWidth = 262, kHeight = 95;
    TScreenWindow w;
    w.left = i16((ScreenWidth - 264) / 2);
    w.top = i16((ScreenHeight - kHeight) / 2);
    w.right = i16(w.left + kWidth);
    w.bottom = i16(w.top + kHeight);
    w.rows = 6;
    // Opening and closing take the same window record, so w has to live unchanged in between,
    // across the wait for input.
    OpenScreenWindow(w);
    GdiFillRect(w.left, w.top, w.right, w.bottom, ButtonFaceColor);
    FillGradientRect(w.left + 4, w.top + 4, w.right - 4, w.bottom - 4);
    DrawSunkenFrame(w.left + 4, w.top + 4, w.right - 4, w.bottom - 4);
    DrawHelpPicture(w.left + 4, w.top + 4, w.right - 4, -1, 60, 80, 1.5, kDentalLogo, w.bottom - 4);
    SetDrawMode(kRopCopy, 1);
    const i32 x = w.left + 16;
    TextOutSmall(x, w.top + 20, "Dental CAM");
    TextOutSmall(x, w.top + 34, MessageText(kMsgDentalAboutLine, -39));
    TextOutSmall(x, w.top + 48, VersionText());
    WaitForInput();
    CloseScreenWindow(w);
}

void DrawDentalScreenFrame() {
    i32 stripBottom = ViewTop;
    const TButtonRec& bar = ToolBarButtons[kTbHelp];
    // With the help button shown, the strip ends two pixels above it and does not paint over it;
    // otherwise it reaches down to the view.
    if (ToolBarKind != 0 && bar.visible) stripBottom = bar.top - 2;
    GdiFillRect(0, 0, ScreenWidth, stripBottom, TopStripColor);
    GdiFillRect(ViewRight, 0, ScreenWidth, ScreenHeight, TopStripColor);
    CodeLine(274, 0, TopStripHeight - 1, ScreenWidth, TopStripHeight - 1);
}

namespace {

// A world rectangle filled in screen pixels, its corners at least one
// pixel inside the view's frame.
void FillWorldBox(f32 x1, f32 y1, f32 x2, f32 y2, i32 rgb) {
    i16 sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    WorldToScreen(x1, y1, sx1, sy1);
    WorldToScreen(x2, y2, sx2, sy2);
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp does
    // not allow. With ViewLeft 100 and ViewRight 101 both bounds become 101.
    const auto inX = [](i32 v) { return std::clamp<i32>(v, ViewLeft + 1, std::max<i32>(ViewLeft + 1, ViewRight - 1)); };
    const auto inY = [](i32 v) { return std::clamp<i32>(v, ViewTop + 1, std::max<i32>(ViewTop + 1, ViewBottom - 1)); };
    // Min and max put the corners in order after the mapping, so callers may pass y from high to
    // low, as the usable area does.
    GdiFillRect(inX(std::min(sx1, sx2)), inY(std::min(sy1, sy2)), inX(std::max(sx1, sx2)), inY(std::max(sy1, sy2)),
                rgb);
}

}  // namespace

void DrawDentalBlank(const TDentalJobParams& job) {
    DrawViewBackground();
    TExtent2D box;
    // The blank is centred on the world origin: a MATX of 100 spans -50 to 50.
    box.min = TQ2RRecord{1, -job.MATX / 2, -job.MATY / 2};
    box.max = TQ2RRecord{5, job.MATX / 2, job.MATY / 2};
    ZoomToBox(box);
    FillWorldBox(-job.MATX / 2, -job.MATY / 2, job.MATX / 2, job.MATY / 2, kDentalBlankFill);
    FillWorldBox(job.RMMAT.min.x, job.RMMAT.max.y, job.RMMAT.max.x, job.RMMAT.min.y, kDentalUsableFill);
    // Drawn last so that it lies over both fills; a file shorter than 40 bytes is skipped.
    if (FileSizeOf(kDentalStagePreview) > 39) DrawVectorFile(kDentalStagePreview, kRopCopy, 15, 64);
}

}  // namespace quor
