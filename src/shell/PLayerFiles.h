// The P-layer files of the milling-stage and projection paths, and layer
// header files: the twelve header records of a path block for a tool, to
// which path records are appended.
#pragma once

#include <array>
#include <string>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kLastPLayerFile = 11;       // the program uses P-layers 0..11
constexpr int kLayerHeaderRecords = 12;   // written; the 13th stays in memory
constexpr f32 kLayerHeaderValue = 40.0f;  // the path kind of a layer header

// "PLayer" n ".TMP" in the work directory.
std::string PLayerFileName(int n);
// Erases those of the P-layer files n..11 that exist.
void DeletePLayerFiles(i16 n);

// The 13 header records of a path block numbered number for the tool; the
// value stands in record 10.
void BuildLayerHeader(u16 number, const TToolRecord& tool, std::array<TVectorRecord, 13>& result, f32 value);
// Writes the first twelve header records (value 40) as the whole file.
void WriteLayerHeader(const TToolRecord& tool, u16 number, const std::string& fileName);

}  // namespace quor
