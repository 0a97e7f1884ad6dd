// The sensor data history: lines of a sensor file older than a cut-off move
// to the history file of the same name in the history folder (appended);
// the sensor file keeps the newer lines. While a file is moved it carries
// the extension ".BAK"; the backup is deleted only when every write
// succeeded, otherwise it becomes the sensor file again and the history
// file is cut back to its old length.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

enum class THistoryMove : u8 {
    Skipped,        // the sensor file is missing or holds at most 100 bytes
    NoHistoryFile,  // "History error - path (2)!" shown
    Moved,          // the sensor file holds the newer lines (absent when none)
    Failed,         // a write failed: the sensor file restored, message shown
};

// Whether a data line is older than the cut-off: the integer before its
// first ";" (0 when it is none) is smaller.
bool HistoryLineOlder(const std::string& line, i64 cutoff);

THistoryMove MoveToHistory(const std::string& name, i64 cutoff, const std::string& measurementFolder);

}  // namespace quor
