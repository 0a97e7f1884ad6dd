// The kernels of trochoidal and spiral pockets: a contour resampled at a
// fixed step, the chain of small loops that travels along it, the start
// helix phased onto the first loop point, the loop clearance of the pocket
// cycles and a work file loaded into a fixed record buffer. They run
// headless and report through CamError.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"

namespace quor {

// CamError values of these kernels.
constexpr i32 kTrochoidHelixFailed = 120;    // start helix not written
constexpr i32 kTrochoidZeroLength = 121;     // contour of length 0
constexpr i32 kTrochoidTooManyPoints = 122;  // more loop points than can be held
constexpr i32 kTrochoidBufferFull = 123;     // offset result larger than its buffer
constexpr i32 kTrochoidSelectionLarge = 124; // selection too large for the buffers

// Points of one loop of the loop template.
constexpr i32 kTrochoidLoopPoints = 100;
// The largest count of loop points of one contour whose 13-byte records
// stay below 512 MiB.
constexpr i64 kTrochoidMaxPoints = 41297762;

// Copies the move-to records (kind 11) of records[0..count) into dest; along
// every line segment (kinds 10 and 12) emits, from the segment's first
// vertex, a point every step (x, y and z interpolated, the segment's kind)
// while more than one step of the segment remains. Vertices other than the
// move-tos are not emitted. dest is rewritten; outCount its size.
void ResampleContour(const TVectorRecord* records, i32 count, std::vector<TVectorRecord>& dest, f64 step,
                     i32& outCount);

// The helix of radius `radius` around (cx, cy) that descends counter-
// clockwise from a move-to at depth 0 by D per turn to depth d, its start
// angle (1 - frac(d / D)) x 2 pi chosen so that it comes to rest on angle 0.
// False and CamError 120 when it was refused or not written.
bool WriteStartHelix(i16 colour, const std::string& file, f32 d, f32 D, f32 radius, f32 cy, f32 cx);

// Appends the trochoidal loops of every contour of records[0..count) to the
// file (created when missing): the contour resampled at E / templateSize,
// point k plus loop-template point k mod templateSize at depth d. With
// helix 'J' each contour starts with WriteStartHelix of radius F at its
// first point and continues at depth d, otherwise with a move-to at depth 0.
// ccw: the loops turn counter-clockwise. extent is reset and widened by
// every loop point. Contours of length 0 (121) and contours needing more
// than kTrochoidMaxPoints points (122) are skipped with CamError set.
void WriteTrochoidalPath(const TVectorRecord* records, i32 count, i32 templateSize, i16 colour, TExtent3D& extent,
                         const std::string& file, char helix, f32 d, f32 D, bool ccw, f32 E, f32 F);

// Reads the whole vector file into b (count set, capacity kept). CamError
// 123 when the file holds more records than b's capacity: nothing is read.
// A missing file reads as empty.
void LoadFileIntoBuffer(const std::string& file, TRecordBuffer& b);

// Work files of the pocket cycles: the oriented selection, its thinned and
// corrected copy, one offset, and the clearing files.
inline constexpr const char* kTrochoidOriented = "VekArZw.TMP";
inline constexpr const char* kTrochoidInput = "VekAR1.TMP";
inline constexpr const char* kTrochoidOffset = "VekAR8.TMP";
inline constexpr const char* kTrochoidClearLines = "VekAR9.TMP";
inline constexpr const char* kTrochoidClearRings = "VekAR10.TMP";
inline constexpr const char* kTrochoidClearLinked = "VekAR3.TMP";

// The offsets of the pocket cycles from the oriented selection in
// VekArZw.TMP (extent set to its extent): thinned into VekAR1.TMP,
// reversed when the cutting direction equals the side, radius corrected;
// then with outline 'J' the offset by r into p, with loops 'J' the offset by
// o into q, and for clearing methods 1-3 the offset by TrochoidClearance
// into c, which the method's clearing passes replace (1 lines linked
// nearest-first, 2 lines in the boundary, 3 contour-parallel rings). Each
// step runs only while CamError is 0; p and q may be one buffer. frame is
// the frame file that bounds the clearing (FrameFileName), empty for none.
void PrepareTrochoidOffsets(TRecordBuffer& p, TRecordBuffer& q, TRecordBuffer& c, TExtent2D& extent, i16 colour,
                            char loops, f32 o, char outline, f32 r, const TCamCycleParams& params,
                            const std::string& frame);

// The first clearing offset of the trochoidal pocket: the loop clearance o
// plus r x (2 - overlap / 50) for clearing methods 1 and 2, plus
// r x (1 - overlap / 100) for method 3, plus nothing for method 4.
f32 TrochoidClearance(f32 o, f32 r, const TCamCycleParams& params);

}  // namespace quor
