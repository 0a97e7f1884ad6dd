// The raster-photo workspace (main-loop command 9923, menu set 23): a grey
// picture held as the working relief is turned into engraving paths (raster
// and dither cut, photo cut, dot engraving, hatch engraving, line cut), each
// written into WLayer0.TMP, previewed on the relief and written out through
// the export (9926, 9927). Beside it the short main-loop sequences from a
// picture straight to an NC program (1791, 1794-1797 and 1792), and the
// engravings of the drawing's photo menu (1790, 1793, 1798), which enter the
// workspace and start at once.
#pragma once

#include <string>

#include "foundation/base/CommandState.h"
#include "foundation/screen/ScreenState.h"
#include "platform/Pascal.h"

namespace quor {

constexpr TCommandCode kRasterPhotoWorkspaceCommand = 9923;
constexpr i16 kRasterPhotoMenuSet = 23;
constexpr const char* kRasterPhotoPicture = "M5-RasterPhoto.gif";
constexpr i16 kRasterPhotoWorkspaceCode = 6;
constexpr TCommandCode kRasterOutputCommand = 9926, kRasterOutputCommand2 = 9927;
constexpr TCommandCode kHatchToNcFirst = 1794, kHatchToNcLast = 1797, kHatchToNcWinPc = 1791;
constexpr TCommandCode kPictureDotsToNcCommand = 1792;
constexpr TCommandCode kRasterHatchCommand = 1790, kRasterDitherDotsCommand = 1793, kRasterLineCutCommand = 1798;
// The palette presets of the workspace and of its preview.
constexpr i16 kRasterWorkPalette = 1006, kRasterPreviewPalette = 1007;
// Record 3 byte 50: the palette number; record 7 byte 52: the view
// command's background switch.
constexpr i32 kPaletteNumberByte = 50, kViewBackgroundByte = 52;
// The tool slot the dot engraving's machine variant leaves in record 27.
constexpr i16 kRasterToolSlotMax = 199;
constexpr f32 kRasterResultDepth = 20.0f;

// The view context: which workspace the command reader and the screen
// layout serve (6 while the raster-photo workspace runs).
inline u16& ActiveWorkspaceCode = ViewContext;
// Set while the view command of 1104 runs over a raster or dither result.
extern u8 RasterViewFlag;

// What the result commands left (the workspace's state, alive while its loop runs).
enum : i16 { kResultNone = 0, kResultRaster = 1, kResultDots = 2, kResultLines = 3 };
struct TRasterPhotoState {
    i16 LastResultKind = kResultNone;
    f32 ResultDepth = kRasterResultDepth;
    i16 ResultDisplay = 0;
    i16 ResultPalette = kRasterWorkPalette;
    u8 savedDisplayMode = 0;
    i16 savedPalette = 0;
};
// The state of the running loop (for tests and the commands it dispatches).
extern TRasterPhotoState RasterPhoto;

// The loop; returns when CurrentCommand is 9998 or higher, 9999 left
// pending for the main loop.
void RasterPhotoWorkspaceLoop();
// 9923 in the main loop: the drawing put aside around the loop. The loop
// runs `first` (a code of its table, 0 none) before it reads a command.
void RasterPhotoWorkspaceCommand();
void EnterRasterPhotoWorkspace(TCommandCode first);
// The pattern library's entry after a "RAS" picture became the relief.
void RasterPhotoFromPatternLibrary();
// 1790, 1793 and 1798 of the drawing's photo menu.
void RasterPhotoMenuCommand();
// One command of the workspace's table; false for a code not in it.
bool RasterPhotoDispatch(TCommandCode code);

// The working relief is there and usable.
bool RasterReliefUsable();
// Kind 0 redraws; 1 and 2 preview WLayer0.TMP on the relief in the palette
// (2 with the 3D view); other kinds do nothing.
void ShowRasterResult(i16 kind, i16 palette, f32 depth);
// A tool slot of record 27 outside 0..199 becomes 0 (stored); then the
// raster cut tool is made sure of in the slot.
void CheckRasterToolSlot();
// 1104: the view command over the raster result.
void RasterViewCommand();
// 1705: the next entry previews on the relief.
void SetPreviewDisplay();
// 9926, 9927: the WLayer files into VekAR1.TMP and out through the export.
void RasterOutputCommand();
// Palette number n into record 3 and applied.
void SetWorkspacePalette(i16 n);
void LeaveRasterPhotoWorkspace();
// 1791, 1794..1797: picture, hatch engraving, NC program.
void PictureHatchToNcCommand(TCommandCode command);
// 1792: picture, dots of the machine variant, NC program.
void PictureDotsToNcCommand();
// Variant 2 for 1795 and 1797, 1 for the others.
i16 HatchVariantOfCommand(TCommandCode command);
// The NC dialect of each command: 107 for 1791 and 1795, 111 for 1794,
// 117 for 1796 and 1797.
i16 HatchNcDialectOfCommand(TCommandCode command);

// Texts: no data, the note before the NC question (2214 holds another
// text), the question.
constexpr i16 kMsgPathsWritten = 16716, kMsgRasterNcQuestion = 3926;

}  // namespace quor
