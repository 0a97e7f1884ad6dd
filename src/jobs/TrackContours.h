// The computation behind the milling-track display: the track options of
// parameter record 0, the width of a tool's track, the working copy of the
// tool table that keeps each layer's width once computed, and the contour
// buffer that gathers one contour of a drawing layer at a time (kept in
// memory up to a block, the rest in VekAR2.TMP) together with the reader
// that splits a layer file into such contours. No drawing happens here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/ToolTable.h"

namespace quor {

// The scratch files of the track display.
constexpr const char* kTrackContourFile = "VekAR2.TMP";
constexpr const char* kTrackThinFile = "VekAR9.TMP";
constexpr const char* kTrackOffsetFile = "VekAR10.TMP";
constexpr const char* kTrackSecondOffsetFile = "VekAR11.TMP";

// The bytes of parameter record 0 the options are read from.
constexpr i32 kTrackOptionBytes = 165;
// Records of a contour held in memory before they go to VekAR2.TMP.
constexpr i32 kTrackContourBlock = 5000;
// Records read at a time from a drawing layer and from a path file.
constexpr i32 kTrackLayerBlock = 1000;
constexpr i32 kTrackPathBlock = 5000;
// Widths up to this draw no track (the area fill still runs).
constexpr f32 kTrackNoWidth = 0.0011f;
// Side offsets and pockets need at least this width.
constexpr f32 kTrackOffsetWidth = 0.01f;
// The side marks of a contour's move-to (its z).
constexpr f32 kTrackMarkLeft = -1.0f;
constexpr f32 kTrackMarkRight = -2.0f;

struct TTrackOptions {
    bool widthAtDepth = false;     // byte 114 bit 2: width at depth; path files drawn by depth
    bool exactOffsets = false;     // byte 114 bit 3: side offsets by cutter-radius correction
    bool fillAreas = false;        // byte 114 bit 4: closed contours filled first
    bool keepLayerColour = false;  // byte 113 bit 3: colour records of paths ignored; tip overlay
};
TTrackOptions TrackOptionsOf(u8 byte113, u8 byte114);
TTrackOptions ReadTrackOptions();

// The width (from the tool axis, like FrS) of a tool's track: 0 for a tool
// without station, else FrS, or with widthAtDepth the width at its depth.
// The tool is not changed.
f32 TrackWidth(const TToolRecord& tool, const TTrackOptions& options);

// The tool table as the track display works on it: a copy read once per
// command, where a slot whose width was computed keeps it in its SnR and
// 255 in its first byte.
struct TTrackToolTable {
    TToolTable table{};
    void Load();
    // The slot's width, computed on the first call.
    f32 WidthOf(int slot, const TTrackOptions& options);
    bool Marked(int slot) const { return table.slots[slot].version == 255; }
};

// One contour on its way through the display: up to kTrackContourBlock
// records in memory, the rest already in the file. count counts all its
// records; extent grows with every record appended.
struct TContourBuffer {
    std::string file = kTrackContourFile;
    std::vector<TVectorRecord> held;
    i32 count = 0;
    TExtent2D extent{};
    TVectorRecord start{};     // its move-to
    TVectorRecord previous{};  // the last record handled
    bool failed = false;       // a write to the file came up short
};
// Empties the file (created anew) and the counters.
void ResetContourBuffer(TContourBuffer& b);
// Appends the held records to the file; false when the write came short.
bool FlushContourBuffer(TContourBuffer& b);
// A move-to replaces a contour of a single move-to; anything else is
// appended (the held records go to the file when the block is full).
void AppendContourRecord(TContourBuffer& b, const TVectorRecord& r);
// The whole contour (flushed first).
std::vector<TVectorRecord> ContourRecords(TContourBuffer& b);
// The contour's move-to z: its side mark or property link.
inline f32 ContourMark(const TContourBuffer& b) { return b.start.kind == 11 ? f32(b.start.value) : 0.0f; }
// First and last point within 0.001 mm.
bool ContourClosed(TContourBuffer& b);

// Reads a drawing layer in blocks and hands every contour of more than one
// record to finish (the buffer flushed is up to the callee; it is reset
// afterwards). Line records (10, 12) and points of smoothed curves (17 at
// the ends, 18 inside) are appended, a move-to starts the next contour,
// other kinds are skipped. Before each block esc() is asked: true sets
// CamError 1 and ends the reading. False when the file could not be read.
bool ReadTrackContours(const std::string& file, TContourBuffer& b, const std::function<void(TContourBuffer&)>& finish,
                       const std::function<bool()>& esc);

}  // namespace quor
