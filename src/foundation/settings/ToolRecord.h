// The 140-byte tool record. The same bytes are stored in the parameter file,
// tool libraries, correction sets and drawings, so the offsets are a format.
// Beside it, the tool's cutting width at its depth.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
struct TToolRecord {
    u8 version;              // layout version, current 53
    ShortString<40> Nam;     // tool name
    f32 FEt;                 // plunge depth, mm
    f32 Off;                 // clearance height, mm
    f32 FrS;                 // tip radius, mm
    f32 FWi;                 // flank angle, degrees (0 = cylindrical)
    f32 FrK;                 // ball (corner) radius, mm
    f32 SnR;                 // shaft radius, mm
    f32 VXY;                 // feed in X/Y, m/min
    f32 EVZ;                 // plunge feed, m/min
    f32 Spd;                 // spindle speed, rpm
    f32 StZ;                 // tool life as path length, mm
    u16 WSt;                 // tool-change station, 0 = none
    i16 colour;              // colour code of the tool
    f32 depth[5];            // explicit chip depths, mm
    u8 depthFlags;           // bit k-1: depth k switched on
    u8 reserved107;
    f32 shownCount;          // shown greyed beside the tool-life row
    f32 Smx;                 // maximum depth per pass or peck, mm
    f32 BrZ;                 // second drilling value
    f32 Sof;                 // third drilling value, 0..99
    f32 Etw;                 // entry angle, 0..90 degrees
    u32 reserved128;
    u8 pathKind;             // operation that made a path (from a path header)
    u8 pathOption;           // 1 = made with chip depths
    u8 reserved134[4];
    u8 reserved138;
    u8 usedMark;             // 255 = already written by the tool sort
};
#pragma pack(pop)

static_assert(sizeof(TToolRecord) == 140);
static_assert(offsetof(TToolRecord, Nam) == 1);
static_assert(offsetof(TToolRecord, FEt) == 42);
static_assert(offsetof(TToolRecord, Off) == 46);
static_assert(offsetof(TToolRecord, FrS) == 50);
static_assert(offsetof(TToolRecord, FWi) == 54);
static_assert(offsetof(TToolRecord, FrK) == 58);
static_assert(offsetof(TToolRecord, SnR) == 62);
static_assert(offsetof(TToolRecord, VXY) == 66);
static_assert(offsetof(TToolRecord, EVZ) == 70);
static_assert(offsetof(TToolRecord, Spd) == 74);
static_assert(offsetof(TToolRecord, StZ) == 78);
static_assert(offsetof(TToolRecord, WSt) == 82);
static_assert(offsetof(TToolRecord, colour) == 84);
static_assert(offsetof(TToolRecord, depth) == 86);
static_assert(offsetof(TToolRecord, depthFlags) == 106);
static_assert(offsetof(TToolRecord, shownCount) == 108);
static_assert(offsetof(TToolRecord, Smx) == 112);
static_assert(offsetof(TToolRecord, BrZ) == 116);
static_assert(offsetof(TToolRecord, Sof) == 120);
static_assert(offsetof(TToolRecord, Etw) == 124);
static_assert(offsetof(TToolRecord, reserved128) == 128);
static_assert(offsetof(TToolRecord, pathKind) == 132);
static_assert(offsetof(TToolRecord, pathOption) == 133);
static_assert(offsetof(TToolRecord, usedMark) == 139);
static_assert(std::is_trivially_copyable_v<TToolRecord>);

constexpr int kToolSlots = 200;

// Cutting width at the tool's depth; sets the limit flag (the record's last
// byte) to 1 when the width had to be cut to the shaft, else 0.
f32 ToolWidthAtDepth(TToolRecord& tool);

}  // namespace quor
