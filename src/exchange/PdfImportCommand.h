// The PDF import command: runs the import window and appends the records
// the user took over to the target vector file (as a rule the current
// layer's file), drawing each as it goes.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Records read from the result file in one block.
constexpr i32 kPdfReadBlock = 5000;

// The reader of import code 3007.
void RunPdfImport(const std::string& target);
// Appends the move and draw records of the result file to the target;
// returns the number of records written. Records of other codes and
// points that are not finite are skipped.
i32 ReadPdfVectors(const std::string& resultFile, const std::string& target);

}  // namespace quor
