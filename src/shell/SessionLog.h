// The block every start writes into the session log MENUREC.TXT: the log is
// first cut to its last 1000 lines, then a separator, start time and
// version, work directory, the engraving, milling, correction and text
// settings, the computer and the user.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i32 kSessionLogKeptLines = 1000;

void StartSessionLog();
// Keeps the last 1000 lines of the log (a shorter log stays untouched).
void TrimSessionLog();
// The two "EPar" lines (9800, 9801) and the "FPar" line (9802).
void LogEngravingParams();
void LogMillingParams();
// The texts of those lines, each cut to 80 characters.
std::string EngravingParamLine1();
std::string EngravingParamLine2();
std::string MillingParamLine();

}  // namespace quor
