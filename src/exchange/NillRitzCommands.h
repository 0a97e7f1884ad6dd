// Nill & Ritz LOG files: import command 3029 into the current layer and
// export command 3129 of the prepared job (NillRitzLog.h holds the format).
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kNillRitzImportCommand = 3029;
constexpr i16 kNillRitzExportCommand = 3129;
constexpr const char* kNillRitzExtension = ".LOG";
constexpr i16 kNillRitzImportFolderRecord = 50;
constexpr i16 kNillRitzExportFolderRecord = 11;
constexpr const char* kNillRitzFittedJob = "VekAR2.TMP";
// Messages: the refused scale, the unreadable line, the header's notice
// line; an unknown keyword is said with the shared 1333.
constexpr u16 kMsgNillRitzScale = 3481, kMsgNillRitzUnreadable = 3482, kMsgNillRitzNotice = 3487,
              kMsgNillRitzUnknown = 1333;

// The file chosen (import folder) is read into the current layer's file;
// nothing happens when no file is chosen.
void ImportNillRitzFile();
// Appends the LOG file's records to the existing 13-byte target, drawing
// them. False when the source cannot be opened or its scale is refused
// (nothing appended); unknown and unreadable lines are shown and skipped.
bool ReadNillRitzLog(const std::string& source, const std::string& target);

// Command 3129: the target chosen (export folder), the job's extent taken,
// the arc fitting run when its tolerance is set, then WriteNillRitzLog.
bool ExportNillRitzFile(const std::string& jobFile);
// The file the export writes: the job, or its arc-fitted copy when the
// arc-fitting tolerance (record 0, byte 27) is above 0; empty when the
// fitting failed or was cancelled (its error stays pending).
std::string NillRitzExportInput(const std::string& jobFile);
// Writes the 13-byte source as a LOG file with the extent in its SIZE line.
// A failed write leaves no file behind (CamError set by the checked write).
bool WriteNillRitzLog(const std::string& source, const std::string& target, const TExtent3D& extent);

}  // namespace quor
