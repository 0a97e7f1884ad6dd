// Export code 3124 and import code 3017: Generic CADD macro files named in
// the save or open dialog (in the folder of the last export or import).
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// False when nothing or no complete file was written (fewer than 2 records,
// no name, the job not readable, a failed write, Esc confirmed).
bool ExportCaddMcr(const std::string& jobFile);
// The job as an MCR file, written beside the output name: the name is
// replaced only by a whole file; after a failed write or Esc it keeps what
// it held and nothing is left beside it.
bool WriteCaddMcrFile(const std::string& output, const std::string& vectorFile);
void ImportMcr(const std::string& layerFile);
// The file's lines, points, circles and arcs appended to layerFile; false
// when it could not be read or written, or a number was out of range.
bool ReadMcrFile(const std::string& mcrFile, const std::string& layerFile);

// Esc after a block of the export, answered yes (the question is asked);
// replaceable by tests.
extern bool (*McrExportAborted)();

}  // namespace quor
