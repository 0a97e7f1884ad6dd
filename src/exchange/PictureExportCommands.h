// Export command 3133: the job drawn into a picture of a chosen size with
// one of the three renderings of the printout, saved as a BMP, GIF or JPEG
// file by the extension of the chosen name.
#pragma once

#include <string>

#include "exchange/PrintSettings.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kPictureExportCommand = 3133;
constexpr u8 kPictureFileKind = 21;
constexpr i16 kMsgPictureTitle = 3476, kMsgPictureWidth = 3477, kMsgPictureHeight = 3478, kMsgPictureQuality = 3479,
              kMsgPictureTooLarge = 3488, kMsgPictureExport = 193;

// The picture settings of record 3 asked (rendering, line width, width,
// height and, for a ".JPG" target only, the JPEG quality), read before and
// written back after OK. False when cancelled.
bool PictureSettingsDialog(TPrintSettings& settings, const std::string& target);

// The vector file (as a rule the export job) saved as a picture; nothing
// for a file of at most one record, a cancelled choice or dialog, or an
// extension other than ".BMP", ".GIF" and ".JPG". A picture too large for
// the memory is refused with a message; a failed write sets CamError 102.
void ExportPicture(const std::string& fileName);

// The drawing of ExportPicture without the dialogs: the vector file drawn
// with the settings into a picture saved as target. False when the picture
// could not be made (CamError untouched) or written (CamError 102).
bool DrawPictureFile(const std::string& fileName, const std::string& target, const TPrintSettings& settings);

}  // namespace quor
