// Properties on the contours of a vector work file (normally the selection
// VekAR1.TMP): giving every contour a property line, classifying the
// contours before a property command runs, and the height layers that relief
// tools keep for their objects (ROSICH.TMR and RO + object number + .TMR).
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kReliefLayerFile = "ROSICH.TMR";

// Gives every contour (kind-11 start record) of the file the property line
// code + " " + value: a linked contour keeps its number and its block is
// replaced, unlinked ones get consecutive new numbers from
// NextPropertyNumber. The store is rewritten once; then the links are
// written into the file. With commitLayer, CommitReliefBackup runs for each
// number in file order (the first takes ROSICH.TMR, the following ones'
// layers are erased). Progress from the 10th contour on; a confirmed Esc
// ends the walk after the contour at hand.
// False when nothing or not all was done: numbers past 31999 would be
// needed (refused with message 7300 before anything changes), or a file
// operation failed (CamError).
bool AssignPropertyToContours(std::string_view file, std::string_view code, std::string_view value,
                              bool commitLayer);

// Flags of ScanContourKinds: closed contours, single points (one zero-length
// segment), open contours.
constexpr i32 kContourClosed = 1;
constexpr i32 kContourPoint = 2;
constexpr i32 kContourOpen = 4;

struct TContourKinds {
    i32 flags = 0;
    // A mark (-1, -2, -4) or a block number of the last contour evaluated
    // while the flags were pure, or of the last linked single point; 0 none.
    i32 link = 0;
};
// Classifies the contours of a vector file. In mode 0 a point record
// (kind 12) clears the flags gathered so far; in mode 1 it counts as a
// line-to. A kind-10 record with z <= -10000 starts a contour that is never
// evaluated. Reading stops after a short block or when the flags are
// exactly 3 at the end of a block.
TContourKinds ScanContourKinds(std::string_view file, i32 mode);

// The first drill point (a move-to directly followed by a line-to at exactly
// its x and y, walked as ScanContourKinds walks in mode 0) whose start z
// links a block.
struct TDrillPointLink {
    bool manyRecords = false;  // the file holds more than one record
    i32 link = -1;             // -1 when no drill point is linked
};
TDrillPointLink FindDrillPointLink(std::string_view file);

// Replaces every contour that has a line-to by its drill point: a move-to
// at the centre of the contour's extent (of its move-to and line-to
// records) and a line-to at the same point, both with z 0. Other records
// are dropped. The file is rewritten only when it was read whole; false
// (CamError set) when a read or write failed.
bool ContoursToDrillPoints(std::string_view file);

// Sets the z of every contour start (kind 11) to value: a contour-kind mark
// (-1, -2, -4) or 0. A linked contour loses its link; its block stays.
// False (CamError set) when the file could not be rewritten.
bool SetContourStartValues(std::string_view file, f32 value);

// 1 when the first block of up to 5000 records holds at least 4 records with
// at most one move-to, 2 when it holds exactly 2 records with at most one
// move-to, 0 otherwise.
i32 SingleContourCheck(std::string_view file);

// WorkDir + "RO" + the six-digit object number + ".TMR".
std::string ReliefBackupName(i32 n);
// For n > 0: moves ROSICH.TMR to ReliefBackupName(n) (replacing it) when it
// exists, else erases that file when it exists.
void CommitReliefBackup(i32 n);

}  // namespace quor
