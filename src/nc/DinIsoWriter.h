// The DIN/ISO writer: one export job file becomes one NC program in one of
// the 127 controller dialects. It owns the export's working record, gives
// it its start values, asks the dialect's questions, writes the header,
// the body and the end, and cleans up. Also the readers of the stored
// dialect and NC file name that the export entries share.
#pragma once

#include <string>

#include "nc/NcContext.h"

namespace quor {

constexpr i16 kMsgNcCompQuestion1 = 1247;
constexpr i16 kMsgNcCompQuestion2 = 1248;
constexpr i16 kMsgNcScaleAxesQuestion = 2432;
constexpr i16 kMsgNcWriteError = 8;
constexpr i16 kMsgNcAxisCWarning = 20200;

// Writes the program beside its name (sys::BesideName): a program of that
// name is replaced only by a whole one. QuietExport skips the turret dialog. Failures come
// as boxes and CamError (1008 an NC file that cannot be created); a
// confirmed Esc in the body leaves no file and CamError 1.
void WriteDinIsoProgram(const std::string& JobFile, const std::string& NcFileName, const std::string& ProgramName,
                        bool QuietExport, i32 Dialect);
// True when the last WriteDinIsoProgram wrote its program whole (a short
// write shows its box but leaves CamError alone).
bool LastDinIsoProgramComplete();

// The rotary factor and switches of step two: from the cylinder diameter
// (settings +8) in the form of the dialect.
void SetUpWrapFactor(TNcExportContext& ctx);

// The stored dialect of record 14 (-1 none) and its name (empty for none).
i16 ReadStoredDialect(std::string& name);
// The stored dialect (-1 none) and, for a stored dialect, the stored NC
// file name (else empty).
i16 ReadStoredDialectAndFile(std::string& ncFile);

}  // namespace quor
