// Stripping the records a command cannot handle from a vector file, in
// place: the records of path blocks, and 3D points. Changing the current
// layer file pushes an undo level for it first.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Removes the path-block records (kinds 1, 5, 6, 7, 9 and 150-157). False
// when a read or write failed (the file is then not cut).
bool StripPathRecords(const std::string& file);
// Turns every 3D point (kind 12) into a line to the same point (kind 10,
// value 0). Other records keep their values: pen-up links and the marks of
// construction commands stay what they are.
bool Flatten3DRecords(const std::string& file);
// Turns every 3D point (kind 12) into a line record (kind 10) and gives
// every line record the value 0: a path becomes plain flat contours.
bool FlattenLineRecords(const std::string& file);
// Whether a name is that of the current layer's file.
bool IsCurrentLayerFile(const std::string& file);

}  // namespace quor
