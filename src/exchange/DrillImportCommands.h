// Import commands 3009 (fixed-digit drill files) and 3023 (Excellon): the
// file is chosen, read (DrillFiles.h) and its holes appended to the layers
// of their tools, each hole shown as a small cross in the view.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Import folder: parameter record 50 (256 bytes), written back after a choice.
constexpr i16 kDrillFolderRecord = 50;
constexpr const char* kDrillScratchFile = "VekAR2.TMP";

// The cross of a hole: at the pixel of (x, y), a horizontal and a vertical
// line of three pixels in the current drawing colour.
void DrawDrillMark(f32 x, f32 y);

// Command 3009: the dispatcher's target is not used (the holes go to the
// layers of their tools). Nothing happens when no file is chosen.
void ImportGerberDrill(const std::string& target);
// Reads a fixed-digit drill file into the layer files; false when the file
// could not be read, the holes could not be written, or the file ends
// without its program end (the holes read are kept, a notice says so).
bool ReadGerberDrillFile(const std::string& fileName);

// Command 3023: holes before the first tool change go to the current layer.
void ImportExcellon(const std::string& target);
bool ReadExcellonFile(const std::string& fileName);

}  // namespace quor
