// The 3D form surface: the selected contours raised into a body seen at an
// angle and pressed into the relief from above. Every contour segment
// becomes a vertical wall of the wall height (form 0), the contour faces
// are added (form 1), or the relief under the contours takes the walls'
// place (form 2, reached only from stored objects); the body is turned
// about the vertical axis, tilted, optionally levelled by three reference
// points and scaled, then rasterised with each cell taking the highest
// surface over it. Objects are "FLAE3D" lines (op -973).
//
// This file computes; Body3DFormMenu.h is the tool.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 k3DFormCommand = 1805;
// The forms.
constexpr i16 k3DFormWalls = 0, k3DFormFaces = 1, k3DFormRelief = 2;
// Record kinds of the body: the separator before the faces, the reference
// points.
constexpr u8 k3DFormSeparator = 128, k3DFormReference = 27;
// Tries of a scan line (moved down by dy / 20 each).
constexpr i32 k3DFormScanTries = 11;
// The working copy of the relief under the contours (form 2).
constexpr const char* k3DFormReliefCopy = "RELAR2.BAK";

// The values of one 3D form.
struct T3DForm {
    i16 form = k3DFormWalls;
    i16 levelling = 0;
    TCombineMode mode = 0;
    f32 baseHeight = 0;
    f32 heightScale = 0.2f;
    f32 tilt = 35;       // degrees
    f32 turn = 10;       // degrees
    f32 wallHeight = 1;  // or the height factor of form 2
};

// A stored form outside 0..2 reads as 0.
i16 Clamp3DForm(i32 form);

// Pen-up draw records (kind 10, z <= -10000) become moves (kind 11, z 0).
void PenUpDrawsToMoves(std::vector<TVectorRecord>& records);

// Steps 2 to 9 of the contour forms on the records (pen-up draws already
// moves): the walls (and the faces after a separator for form 1), turned
// and tilted about the centre of their extent, z mirrored at the largest z,
// levelled by the reference points when asked, scaled (z · scale + base).
// preview: the walls only, turned and mirrored, reference points removed,
// neither levelled nor scaled. Empty for fewer than 2 records.
std::vector<TVectorRecord> Build3DFormBody(const std::vector<TVectorRecord>& records, i16 form, bool levelling,
                                           f32 heightScale, f32 baseHeight, f32 tilt, f32 turn, f32 wallHeight,
                                           bool preview);

// Rasterises one polygon (set): the records' segments (each ending at a
// record that is not a move), scan lines from the top down in steps of dy,
// crossings paired from the right, z linear across each span; a cell takes
// a value only when it is higher (kept within -32766..32767). Esc after a
// line with crossings sets CamError 1.
void Rasterise3DPolygon(const TVectorRecord* records, i32 count, TReliefRaster& layer, i32& rowIndex);
// The body's polygons: before the separator each run from a move to the
// next, after it all records as one set; runs of more than three records.
void Rasterise3DBody(const std::vector<TVectorRecord>& body, TReliefRaster& layer, i32& rowIndex);

// The relief form into the open layer: the relief under the records copied,
// each cell between four corners a polygon (a corner that is unset in the
// copy is missing and lies at z0; a cell of four missing corners skipped),
// z times the factor, turned about the copy's centre, levelled when asked,
// plus the base height. Nothing for fewer than 4 records.
void Relief3DFormLayer(const std::vector<TVectorRecord>& records, const T3DForm& f, TReliefRaster& layer,
                       i32& rowIndex);
// The outlines of the relief cells under the contours, turned (the angle
// dialog's preview of form 2): from a copy resampled by 0.2.
std::vector<TVectorRecord> Relief3DFormOutlines(const std::vector<TVectorRecord>& records, const T3DForm& f);

// Into the open layer: VekAR1.TMP with its pen-up draws as moves, the
// contour forms or the relief form.
void Form3DLayer(const T3DForm& f, TReliefRaster& layer, i32& rowIndex);
// The whole computation: a layer, the form, the merge with the mode.
void Compute3DForm(i16 form, i16 levelling, TCombineMode mode, f32 baseHeight, f32 heightScale, f32 tilt, f32 turn,
                   f32 wallHeight);

}  // namespace quor
