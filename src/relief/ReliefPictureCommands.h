// The relief pictures as commands: the working relief exported as PCX, BMP
// (the relief palette of the display) and JPEG, the view or the work area
// saved as an 8-bit BMP (the work frame menu, command 1002), and the dialog
// of the grey weights with which pictures become reliefs.
#pragma once

#include <array>
#include <string>

#include "platform/Pascal.h"

namespace quor {

// Texts: the work frame menu's title and entries.
constexpr i16 kMsgWorkFrameTitle = 3342, kMsgWorkFrameArea = 3343, kMsgWorkFrameView = 3344;
constexpr i16 kWorkFrameMenuCommand = 1002;
// The JPEG export's intermediate BMP, in the work directory.
constexpr const char* kReliefJpegScratch = "RELJPG.TMP";

void ExportReliefPcx();
void ExportReliefBmp();
void ExportReliefJpg();
// The file dialogs of the exports (folder of parameter record 10); an empty
// name when cancelled.
void ChoosePcxFile(std::string& name, bool save);
void ChooseBmpFile(std::string& name, bool save);
void ChooseJpgFile(std::string& name, bool save);
// The relief as an 8-bit BMP in the configured relief palette.
bool ReliefToBmp8(const std::string& relief, const std::string& picture);
inline bool WriteReliefBmp(const std::string& relief, const std::string& picture) {
    return ReliefToBmp8(relief, picture);
}

void WorkFrameMenu();
// Mode 1 the work area (layout limits), 2 the whole view: chosen name, then
// SaveScreenRectAsBmp.
void SaveScreenAreaAsBmp(u8 mode);
// The screen rectangle (kept on the screen) as an 8-bit BMP at 300 dpi in
// the drawing palette, bottom row first. False when nothing was written.
bool SaveScreenRectAsBmp(const std::string& name, i32 left, i32 top, i32 right, i32 bottom);

// The codes of the relief workspace that run the picture commands (its loop
// takes the table): raster info 1750, PCX export 1765, BMP export 1766,
// picture import 3306, grey weights 11.
struct TReliefPictureCommandRow {
    i16 code;
    void (*run)();
};
extern const std::array<TReliefPictureCommandRow, 5> ReliefPictureCommandTable;

// The red, green and blue weights of the next picture conversion, with a
// preview of the shade profile.
void ReliefColourDialog();
// The entries of the weights menu for the present weights and shades.
std::array<std::string, 7> ReliefColourEntries(i32 shadeStart, i32 shadeEnd);

}  // namespace quor
