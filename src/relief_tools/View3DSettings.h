// Parameter record 58 as the 3D relief view reads and writes it. The record
// holds the relief display settings too (mode, contrast, automatic rebuild);
// the view keeps its angles, resolutions, switches and background here so
// that it opens again as it was left.
#pragma once

#include <cstddef>
#include <type_traits>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kView3DRecord = 58;

#pragma pack(push, 1)
struct TView3DRecord {
    f32 openValue;              // 20.0 while a 3D view is open
    u8 displayBytes[4];         // the relief display's
    u8 openFlag8, openFlag9;    // 1 while a 3D view is open
    u8 displayMode;             // the relief display mode; 3 in a 3D view
    u8 contrast;                // the relief display contrast; 3 in a 3D view
    f32 fraction1;              // resample fraction of the fine model
    f32 fraction2;              // of the coarse model
    i16 resolution1;            // surface grid points along x and y (400..1600)
    i16 resolution2;            // the coarse model's
    u8 drawMode;                // 0 grey, 1 shaded, 2 vector lines
    u8 byte25;
    TVectorRecord extentMin, extentMax;  // model extent
    TVectorRecord boxMin, boxMax;        // view box
    TVectorRecord centre;                // rotation centre
    i16 modelState;             // -1 none, 1 quad files, 2 vector model
    f32 wixy, wiyz, wixz;       // radians
    i16 state105;
    i16 source;                 // 1 the working relief, 0 none (vector view)
    u8 displayBytes109[12];
    u8 showCentre, showBox, showAxes;
    i16 background;             // index of the background colour table
    u8 autoRebuild;             // the relief objects' automatic rebuild
};
#pragma pack(pop)
static_assert(sizeof(TView3DRecord) == 127);
static_assert(offsetof(TView3DRecord, openFlag8) == 8);
static_assert(offsetof(TView3DRecord, displayMode) == 10);
static_assert(offsetof(TView3DRecord, contrast) == 11);
static_assert(offsetof(TView3DRecord, fraction1) == 12);
static_assert(offsetof(TView3DRecord, fraction2) == 16);
static_assert(offsetof(TView3DRecord, resolution1) == 20);
static_assert(offsetof(TView3DRecord, resolution2) == 22);
static_assert(offsetof(TView3DRecord, drawMode) == 24);
static_assert(offsetof(TView3DRecord, extentMin) == 26);
static_assert(offsetof(TView3DRecord, boxMin) == 52);
static_assert(offsetof(TView3DRecord, centre) == 78);
static_assert(offsetof(TView3DRecord, modelState) == 91);
static_assert(offsetof(TView3DRecord, wixy) == 93);
static_assert(offsetof(TView3DRecord, wiyz) == 97);
static_assert(offsetof(TView3DRecord, wixz) == 101);
static_assert(offsetof(TView3DRecord, state105) == 105);
static_assert(offsetof(TView3DRecord, source) == 107);
static_assert(offsetof(TView3DRecord, showCentre) == 121);
static_assert(offsetof(TView3DRecord, showBox) == 122);
static_assert(offsetof(TView3DRecord, showAxes) == 123);
static_assert(offsetof(TView3DRecord, background) == 124);
static_assert(offsetof(TView3DRecord, autoRebuild) == 126);
static_assert(std::is_trivially_copyable_v<TView3DRecord>);

constexpr i16 kView3DNoModel = -1, kView3DQuadModel = 1, kView3DVectorModel = 2;
constexpr u8 kView3DGrey = 0, kView3DShaded = 1, kView3DLines = 2;

}  // namespace quor
