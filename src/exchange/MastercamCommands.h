// The Mastercam commands: export code 3125 writes the prepared job as an NCI
// file after asking for the file and the end position; import code 3019
// opens the menu of the NCI import (3D with the tools, or 2D contours) and
// the .DOC and .FIA point lists. The formats are in NciExport.h,
// NciImport.h and PointLists.h.
#pragma once

#include <array>
#include <string>

#include "platform/Pascal.h"

namespace quor {

struct TMenuList;

// The export dialog: the end position of parameter record 14, asked and
// stored back; false when cancelled.
bool AskNciEndPosition(std::array<f32, 3>& endPosition);

// Asks the end position and writes the job file as an NCI file, drawing the
// moves; true when the whole file is in place.
bool WriteNciFile(const std::string& jobFile, const std::string& output);

// Export command 3125 on the job file.
bool ExportNciFile(const std::string& jobFile);

// Reads the NCI file into the output file (created anew, empty first of
// all), draws the paths and shows the notices in the prompt strip. False
// (CamError 1003) when the file cannot be read.
bool ReadNciFile(const std::string& nciFile, const std::string& outputFile, int mode);

// Asks for the file and appends what it gives to the layer file; nothing is
// appended when the file cannot be read.
void ImportNciFile(const std::string& layerFile, int mode);

// Ask for the point list (name: the chosen one, cut to maxLength) and read
// it into the layer file; true when a file was chosen.
bool ImportPointsDoc(std::string& name, i32 maxLength, const std::string& layerFile, f64 tolerance);
bool ImportPointsFia(std::string& name, i32 maxLength, const std::string& layerFile, f64 tolerance);

// The menu of import command 3019 at the mouse: "*.NCI (3D)", "*.NCI (2D)",
// "ASCII-Pt. *.DOC", "ASCII-Pt. *.FIA".
void BuildMastercamMenu(TMenuList& m);

// Import command 3019.
void ImportMastercamMenu(const std::string& layerFile);

}  // namespace quor
