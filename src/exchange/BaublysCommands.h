// The Baublys commands: export codes 3126 (TK3), 3122 (DIG) and 3128 (".3",
// DC or SMAT command set) write the prepared job after asking for the file;
// import codes 3024 (TK3) and 3021 (DIG) read a chosen file into the layers.
// The formats themselves are in BaublysFormats.
#pragma once

#include <string>

#include "exchange/BaublysFormats.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kTk3ExportCommand = 3126, kDigExportCommand = 3122, kBaublys3ExportCommand = 3128;
constexpr i16 kTk3ImportCommand = 3024, kDigImportCommand = 3021;
constexpr i16 kMsgTk3Plain = 557, kMsgTk3Tools = 558;
constexpr i16 kMsgBaublysDiskFull = 59, kMsgBaublysWriteError = 8, kMsgBaublysJobUnreadable = 28;
constexpr i16 kMsgBaublys3Title = 1891, kMsgDigHeightsLost = 2485;
constexpr i16 kMsgBaublysSkipped = 27312, kMsgBaublysTrailing = 27313;
constexpr const char* kTk3Extension = ".TK3";
constexpr const char* kDigExtension = ".DIG";
constexpr const char* kBaublys3Extension = ".3";
constexpr const char* kTk3ImportScratch = "VekAR2.TMP";

// Export commands on the job file; true when the whole file was written.
bool ExportTk3(const std::string& jobFile);
bool ExportDig(const std::string& jobFile);
bool Export3(const std::string& jobFile);

// Import commands; layerFile is the file the dispatcher names (the current
// layer's).
void ImportTk3(const std::string& layerFile);
void ImportDig(const std::string& layerFile);

// The file-level steps behind the commands, without file dialogs. The
// writers check the free disk space (message 59, nothing written) and write
// through a second name (message 8 when that fails); skipped counts the
// points left out. The readers append to the layers and name what they
// left out in a box (records left out, bytes after the last whole record);
// false when a file failed.
bool WriteTk3File(const std::string& jobFile, const std::string& output, i32& skipped);
bool WriteDigFile(const std::string& jobFile, const std::string& output, i32& skipped);
bool Write3File(const std::string& jobFile, const std::string& output, TBaublys3Set set, i32& skipped);
bool LoadTk3File(const std::string& tk3File, const std::string& layerFile, TBaublysReadReport& report);
bool LoadDigFile(const std::string& digFile, const std::string& layerFile, TBaublysReadReport& report);

}  // namespace quor
