// The roads into the DIN/ISO writer: they choose the dialect and the NC
// file name in different ways (the settings screen, a fixed dialect, the
// stored dialect, the stored dialect and file, everything given) and then
// write the program. Each returns true when the writer ran; false when the
// road was cancelled or had nothing to write.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMsgExport = 193;
constexpr i16 kMsgNcAutoFile = 1675;
constexpr const char* kExportJobFile = "VekAR1.TMP";
// Longest NC file name the entries accept.
constexpr int kNcFileNameMax = 255;

bool ExportDinIsoPickDialect(const std::string& JobFile);
// n < 0 takes the picker road.
bool ExportDinIsoWithDialect(const std::string& JobFile, i16 n);
// The stored dialect; none stored takes the picker road.
bool ExportDinIsoStoredDialect(const std::string& JobFile);
// The stored dialect and NC file, without questions.
bool ExportDinIsoAuto(const std::string& JobFile);
// Everything given (the scripts); nothing for n < 1 or an empty name.
bool ExportDinIsoToFile(const std::string& JobFile, const std::string& NcFileName, i16 n);

}  // namespace quor
