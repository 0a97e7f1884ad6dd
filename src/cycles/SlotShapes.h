// Outlines typed by their sizes: straight and arc slots for elongated holes,
// rectangles with four equal shaped corners, the ellipse and the rhombus in
// a reference box. Each routine writes a closed contour into the caller's
// array from index 0 (a move-to, then line-to records, all values 0, the
// last record exactly on the first); the geometry input takes it over like
// any drawn contour. Slots and shaped rectangles run clockwise, the ellipse
// counter-clockwise.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "platform/Pascal.h"

namespace quor {

// The caller's array holds this many records; the slots use at most 4001.
constexpr int kShapeRecordsMax = 5000;

constexpr TParamRecord kSlotParamRecord = 57;
constexpr TParamRecord kRectShapeParamRecord = 59;

#pragma pack(push, 1)
// The slot settings, shared by both kinds.
struct TSlotParams {
    u8 reference;      // 0: arc slot: 1 the position is the arc's centre, 2 the middle of the centre line
    f32 x;             // 1: position (straight slot: its centre)
    f32 y;             // 5
    f32 length;        // 9: straight slot end to end; arc slot: arc length (extent mode 2)
    f32 width;         // 13
    f32 angle;         // 17: straight slot, degrees
    f32 radius;        // 21: arc slot: radius of the centre line
    u8 extentMode;     // 25: arc slot 1..4
    f32 middleAngle;   // 26: modes 1, 2 (degrees)
    f32 sweep;         // 30: modes 1, 3
    f32 startAngle;    // 34: modes 3, 4
    f32 endAngle;      // 38: mode 4
};
// The shaped rectangle, ellipse and rhombus settings.
struct TRectShapeParams {
    f32 width;      // 0
    f32 height;     // 4
    f32 corner;     // 8: corner radius, cut or notch size
    u8 position;    // 12: reference position 1..9
    f32 x;          // 13: reference point
    f32 y;          // 17
    f32 angle;      // 21: degrees, about the reference point
};
#pragma pack(pop)
static_assert(sizeof(TSlotParams) == 42);
static_assert(sizeof(TRectShapeParams) == 25);

TSlotParams ReadSlotParams();
void WriteSlotParams(const TSlotParams& p);
TRectShapeParams ReadRectShapeParams();
void WriteRectShapeParams(const TRectShapeParams& p);

// The straight slot: centre (x, y), length end to end, width, angle in
// radians. Nothing (count 0) unless length > width > 0.
void LinearSlotContour(TVectorRecord* records, i16& count, f32 x, f32 y, f32 length, f32 width, f64 angle);

// Middle angle and sweep (degrees) of an arc slot from its extent mode;
// mode 2 turns the arc length end to end into the sweep.
struct TArcSlotSpan {
    f64 middle = 0, sweep = 0;
};
TArcSlotSpan ArcSlotSpan(const TSlotParams& p);
// Whether the arc slot can be built: the radius larger than half the width,
// in mode 2 half the arc length less half the width below the radius, and a
// sweep longer than the caps take (else the outline would cross itself).
bool ArcSlotFits(const TSlotParams& p);
// The arc slot of the record (count 0 when it does not fit).
void ArcSlotContour(const TSlotParams& p, TVectorRecord* records, i16& count);
// The outline: sweep s and middle angle m in radians, width, radius of the
// centre line, centre. Count 0 when the radius is not above half the width.
void ArcSlotOutline(TVectorRecord* records, i16& count, f64 sweep, f64 middle, f32 width, f32 radius, f32 centreY,
                    f32 centreX);

// The lower left corner of the w x h reference box whose reference
// position (1..9, as a telephone keypad from the top left) lies at (x, y);
// (0, 0) for any other position.
void ReferenceBoxCorner(u8 position, f32 x, f32 y, f32 w, f32 h, f32& x0, f32& y0);
// Whether the corners fit: 2 C below the width and the height.
bool CornerShapeFits(const TRectShapeParams& p);
// Shapes 1 rounded outwards, 2 rounded inwards, 3 cut off, 4 notched.
void CornerShapeContour(const TRectShapeParams& p, u8 shape, TVectorRecord* records, i16& count);
void EllipseContour(const TRectShapeParams& p, TVectorRecord* records, i16& count);
void RhombusContour(const TRectShapeParams& p, TVectorRecord* records, i16& count);

}  // namespace quor
