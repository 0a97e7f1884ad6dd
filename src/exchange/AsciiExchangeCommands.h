// Export command 3105 and import command 3016: the ASCII record format
// (AsciiExchange.h) out of the export job file and back into the drawing.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kAsciiExportFolderRecord = 11;  // 256 bytes each
constexpr i16 kAsciiImportFolderRecord = 50;
constexpr const char* kAsciiFittedJob = "VekAR2.TMP";
constexpr const char* kAsciiReadScratch = "VekAR2.TMP";
constexpr const char* kAsciiFlatScratch = "VekAR3.TMP";

// Nothing happens for a job of fewer than 2 records or a cancelled choice
// (false). Otherwise WriteAsciiFile.
bool ExportAscii(const std::string& jobFile);
// Writes the job (first passed through the arc fitting when the arc
// tolerance of parameter record 0 is above 0). The file is written beside
// the target and replaces it only when it was written whole; a failed write
// shows message 8. False when nothing was written.
bool WriteAsciiFile(const std::string& jobFile, const std::string& textFile);

// An empty target is the current layer's file.
void ImportAscii(const std::string& target);
// Reads the file into VekAR2.TMP, flattens its curves into VekAR3.TMP in the
// current layer's colour and appends that to the target without header
// records. A failed write of the scratch file shows message 28 and appends
// nothing. False when nothing was appended.
bool ReadAsciiFile(const std::string& textFile, const std::string& target);

}  // namespace quor
