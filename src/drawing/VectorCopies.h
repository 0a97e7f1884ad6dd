// Whole-file and record-range copies of work files. Each copy reads through
// a buffer of its own (never the shared channel buffers). A failed open,
// read or write gives false; the guarded file operations have then set
// CamError and logged the failure.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

// Byte copy in blocks of 65,535 bytes: append writes at the end of the
// destination (created when missing), otherwise it is created anew. A
// missing source fails and leaves the destination as it was.
bool CopyOrAppendFile(const std::string& source, const std::string& destination, bool append);
// Record copy of a file of 13-byte records in blocks of 5000 records; the
// destination is created anew. A missing source fails and leaves the
// destination as it was.
bool CopyVectorFile(const std::string& source, const std::string& destination);
// Copies records first..last (0-based, inclusive, cut to the file) of a
// source open with 13-byte records to the destination's position, in blocks
// of at most 5000. A newFirstKind other than 0 becomes the kind of the first
// record copied. Nothing to copy (first past last or past the end) is no
// failure.
bool CopyRecordRange(TFile& source, TFile& destination, i32 first, u8 newFirstKind, i32 last);

}  // namespace quor
