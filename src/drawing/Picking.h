// Moving picked objects out of a vector file: the contour at a click (by
// point or by segment, within 20 pixels), the contour whose start or end
// lies nearest, the path block at a click, and the window selection.
//
// A contour, as a pick moves it, is a kind-11 record and the records of
// kinds 10, 12, 17, 18 and 255 after it. Contours and path blocks of any
// length are copied in chunks of at most kCopyChunk records.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Flags of SelectContourAt, MoveContourNearEnd and SelectPathBlockAt.
constexpr u8 kPickBySegment = 1;  // else by point
constexpr u8 kPickDraw = 2;       // draw the moved records red
constexpr u8 kPickRemove = 4;     // remove them from the source
constexpr u8 kPickErase = 8;      // draw them in the view's background colour
// Flags of SelectInWindow.
constexpr u8 kWindowCrossing = 1;  // a group with one point inside, else every point
constexpr u8 kWindowCopy = 4;      // the source keeps what was selected
constexpr u8 kWindowErase = 8;     // draw in the view's background colour, else red

// Records a copy holds before it writes them out.
constexpr i32 kCopyChunk = 200001;
// Records of a window group held in memory before the group spills to
// kGroupSpillFile.
constexpr i32 kGroupBlock = 5000;
constexpr const char* kGroupSpillFile = "VekARSel.TMP";

// The path block's header records given back by SelectPathBlockAt (the
// first 12 filled, the 13th clear).
using TPathHeaderRecords = TVectorRecord[13];

// Appends the contour at the point to VekAR1.TMP; found when one was taken
// (the caller sets SelectionPresent from it). A failed write leaves the
// source and the selection as they were and shows message 8.
void SelectContourAt(const std::string& file, const TQ2RRecord& point, u8 flags, bool& found);
// Writes the contour whose start or last point lies nearest to the point
// (|dx| + |dy|, no tolerance) into a new destination file. kind: 11 when
// the start was nearest, else the kind of the last point record; 0 when no
// contour was found.
void MoveContourNearEnd(const std::string& source, const std::string& destination, const TQ2RRecord& point,
                        u8& kind, u8 flags);
// The path block (a kind-1 record and what follows it) whose segment lies
// nearest to the point within the pick tolerance: its first 12 records go
// to header, its path records (kinds 10, 11, 12, 17, 18, 255 after them) to
// a new destination file; kPickRemove removes the block with the record that
// ended it.
void SelectPathBlockAt(const std::string& source, const std::string& destination, TPathHeaderRecords& header,
                       bool& found, u8 flags, const TQ2RRecord& point);
// Moves (or with kWindowCopy copies) the groups of the file inside the
// rectangle to the end of VekAR1.TMP; the rest replaces the file (through
// VekAR2.TMP). Every record of a kind other than 10 and 12 opens a group;
// a group goes whole to one side, decided at its end.
void SelectInWindow(const std::string& file, const TExtent2D& rect, u8 flags, bool& found);

// Records drawn into the view in a colour code (through the view's part of
// the drawing copy; nothing without a view).
void DrawRecordsInColour(const TVectorRecord* records, i32 n, i16 colour);

}  // namespace quor
