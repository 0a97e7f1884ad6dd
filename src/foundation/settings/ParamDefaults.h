// Factory contents of the parameter records. A fresh installation writes
// exactly these bytes at its first exit.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr int kTextLineSize = 160;  // a TTextLine

// Writes the defaults of every record into ParamBlock, the layout limits
// first (records 5, 24 and 33 are computed from them).
void DefaultAllParams();

// The default lettering line (a 160-byte TTextLine).
void InitTextParams(u8* line);
// Record 38: the default lettering line with an empty text.
void ResetTextParams();
// Records 1 and 44: no help lines.
void ClearHelpLines();
// Record 37: all zero.
void ClearCrossingMarks();
// Record 8: the scan settings.
void DefaultScanSettings();
// Record 27: the raster-photo settings (layout: pictures/raster_photo/
// RasterPhotoRecord); bytes 29..283 behind the empty picture name stay zero.
void DefaultRasterPhotoParams();
// Record 80: the CAM settings of every layer.
void DefaultLayerCamSettings();
// The factory contents of record 75 (the dental job), without storing them.
std::vector<u8> DentalJobDefaults();

// Folder of the sign sets below the current directory (record 73).
constexpr const char* kSignFolderName = "Schilder";
// Text editor used for plain text files (record 34): the system's default
// editor, when it is installed.
constexpr const char* kTextEditorFolder = "\\usr\\bin\\";
constexpr const char* kTextEditorName = "editor";

}  // namespace quor
