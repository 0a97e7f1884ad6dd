// Two clean-up passes over vector files: duplicate contours removed, and
// collinear overlapping segments trimmed or deleted with the rest written
// back as polylines.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr u16 kMsgDataFaultsCleaned = 278;
constexpr i32 kMaxIndexedContours = 65535;
constexpr const char* kDuplicateBackup = "VekAR1.BAK";

// Rewrites the file without the contours that repeat an earlier contour
// record for record (all 13 bytes: kinds, points and values). Lone moves
// are dropped. The input waits in VekAR1.BAK while the file is written.
// More than 65535 contours, or a failed rename, leave the file unchanged.
// Returns the number removed (-1 when nothing was done); a positive number
// is shown with message 278.
i32 RemoveDuplicateContours(const std::string& file);

// Reworks the file into segments: curve records are flattened first,
// collinear segments that overlap are trimmed (the later one) or deleted
// (the one lying inside the other), and the rest is written back as
// polylines. Point contours (zero-length segments) take no part and are
// written back as they were. Files of fewer than two records stay.
// False when a file failed.
bool MergeCollinearSegments(const std::string& file);

}  // namespace quor
