// The SOR commands: export code 3118 writes the prepared job as a program
// for a Kuhlmann controller after asking for the file, the Z factor and (in
// 2D) the RE/RA brackets; import code 3022 reads a chosen program into the
// layers, one layer per tool. The preview of .SOR files in the file dialog
// reads through the same reader.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kSorImportScratch = "VekAR2.TMP";

// Export command 3118 on the job file; true when a whole program went out.
bool ExportSorProgram(const std::string& jobFile);

// Import command 3022; layerFile is the current layer's file the
// dispatcher names (records before the first tool change go there).
void ImportSorProgram(const std::string& layerFile);

// Reads the program into the scratch file, distributes it to the layers and
// reports (message 284 with the unrecognised words, or the error's text).
// The error code of the read or the distribution.
i16 LoadSorProgram(const std::string& sorFile, const std::string& layerFile);

// Appends the moves, line-tos and points with depth of the record file to the
// layers, starting with the first layer file; a tool change (kind 128) goes
// on in the layer of its tool number modulo LayerCount (layer 0 when
// LayerCount is 0). Records are drawn into the view as they go. A short write
// sets code 5.
void SplitRecordsByTool(const std::string& recordFile, const std::string& firstLayerFile, i16& code);

// The file dialog's preview: the program as vector records; false when the
// program gave none.
bool SorPreviewToVectors(const std::string& sorFile, const std::string& vectorFile);

}  // namespace quor
