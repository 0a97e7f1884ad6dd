// Small services the projection workspace, its body modules and its
// projection commands share: the work files of a projection, the path
// header of a result file, the Z offset written into the source or result
// files, the ball cutter's slope correction, the guarded arc sine and the
// tool of a path file.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "projection/ProjectionSettings.h"

namespace quor {

// Work files: the graphic source, the export gathering and the Z offset's
// rewrite (the body profiles are relief/ProfilePaths.h's).
constexpr const char* kGraphicSourceFile = "VekAR2.TMP";
constexpr const char* kProjectionExportFile = "VekAR1.TMP";
constexpr const char* kDepthOffsetScratch = "VekAR3.TMP";
// Source and result layers: WLayer0..15 and PLayer0..15.
constexpr int kLastProjectionLayer = 15;
// A path file's name when its tool has none.
constexpr const char* kProjectionToolName = "QProjekt";

// The header of a result file: the tool of the slot (the current layer)
// with the depth, the value at offset 46 and the corner radius given, its
// name "QProjekt" when it has none, the body code in the x of the kind-155
// record. The first twelve records are written as a new file or appended.
void WriteProjectionHeader(i16 slot, bool newFile, const std::string& fileName, f32 bodyCode, f32 depth,
                           f32 value46, f32 radius);

// The Z offset rewrite of one file, record by record: every move between
// contours becomes a lift to the travel depth at the contour's end, a
// traverse at it and a plunge at the next contour's start; lines become
// points at the current depth, which a kind-156 header sets.
struct TDepthOffsetState {
    TVectorRecord previous{};
    f32 depth = 0;   // the current depth
    f32 travel = 0;  // the travel depth, -(Z offset)
};
void DepthOffsetRecords(TDepthOffsetState& state, const TVectorRecord* in, i32 count,
                        std::vector<TVectorRecord>& out);
// The rewrite of a file in blocks of 5000 records into VekAR3.TMP, which
// then takes the file's place; a file under 14 bytes stays as it is, and so
// does the file when the rewrite fails. True when the file was rewritten.
bool ApplyDepthOffsetToFile(const std::string& fileName, f32 travel, f32 start);
// With the Z offset switched on: the source files (mode 0) or the result
// files (mode 1) of the source kind rewritten, then the applied flag set.
void ApplyDepthOffset(TProjectionSettings& s, u8 mode);

// How much deeper a ball cutter of the record's corner radius goes where
// the surface rises by slope over run.
f32 SlopeRadiusCorrection(const TProjectionSettings& s, f32 slope);
// The arc sine as arctan(x / sqrt(1 - x x)), 0.999 taken for x near 1.
f64 ArcSinGuarded(f64 x);
// The depth hook of a body that has none.
void EmptyBodyHook(f32 depth, f32 value);
// The tool of the first path header among the first 50 records of a file;
// the initial tool when there is none.
void ReadPathTool(const std::string& fileName, TToolRecord& tool);
// Mode 1: a result file exists; mode 0: the source of the kind exists
// (VekAR2.TMP for 'H', a W-layer file for 'W').
bool ProjectionSourceExists(u8 mode, char kind);
// After a projection of the graphic source into PLayer0: the results of
// an earlier run in PLayer1..15 would be exported and copied with it.
void DeleteStaleResultFiles();

}  // namespace quor
