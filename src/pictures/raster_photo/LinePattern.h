// The flat line pattern of the line cut: parallel straight lines or waves
// of five forms at an angle, or concentric circles about one of nine
// centres, optionally doubled crosswise, clipped to the picture rectangle
// (0, 0)-(xmax, ymax). Every record is a move-to (kind 11) or a line-to
// (kind 10) with value 0. The line cut samples the pattern over the picture
// relief; its preview draws it over the picture.
#pragma once

#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"

namespace quor {

// The pattern kind of record 27 (PatternKind); other values make no pattern.
enum class TLinePatternKind : i16 {
    Straight = 1,     // used whenever the amplitude is below 0.1
    Zigzag = 2,
    Trapezoid = 3,
    CircularArc = 4,
    QuadCurve = 5,
    SCurve = 6,
    CircleTopLeft = 10,
    CircleTopMiddle = 11,
    CircleTopRight = 12,
    CircleMiddleLeft = 13,
    CircleCentre = 14,
    CircleMiddleRight = 15,
    CircleBottomLeft = 16,
    CircleBottomMiddle = 17,
    CircleBottomRight = 18,
};

struct TLinePatternKindInfo {
    TLinePatternKind kind;
    const char* keyword;  // menu icon (empty: the straight line has none)
    const char* what;     // plain words
};
inline constexpr TLinePatternKindInfo kLinePatternKinds[] = {
    {TLinePatternKind::Straight, "", "straight lines"},
    {TLinePatternKind::Zigzag, "_LCWSPITZ", "zigzag wave"},
    {TLinePatternKind::Trapezoid, "_LCWTRAPEZ", "trapezoid wave"},
    {TLinePatternKind::CircularArc, "_LCWKREISBOG", "circular-arc wave"},
    {TLinePatternKind::QuadCurve, "_LCWSPLINE", "quadratic curve wave"},
    {TLinePatternKind::SCurve, "_LCWSPLINE", "cubic S-curve wave"},
    {TLinePatternKind::CircleTopLeft, "_LCKREISLIOB", "circles about the top-left corner"},
    {TLinePatternKind::CircleTopMiddle, "_LCKREISMIOB", "circles about the middle of the top edge"},
    {TLinePatternKind::CircleTopRight, "_LCKREISREOB", "circles about the top-right corner"},
    {TLinePatternKind::CircleMiddleLeft, "_LCKREISLIMI", "circles about the middle of the left edge"},
    {TLinePatternKind::CircleCentre, "_LCKREISMIMI", "circles about the centre"},
    {TLinePatternKind::CircleMiddleRight, "_LCKREISREMI", "circles about the middle of the right edge"},
    {TLinePatternKind::CircleBottomLeft, "_LCKREISLIUN", "circles about the bottom-left corner"},
    {TLinePatternKind::CircleBottomMiddle, "_LCKREISMIUN", "circles about the middle of the bottom edge"},
    {TLinePatternKind::CircleBottomRight, "_LCKREISREUN", "circles about the bottom-right corner"},
};

// Capacities: the whole pattern, the first set when a crossing set follows,
// one wave line, the points of one circle.
constexpr i64 kLinePatternCapacity = 16000000;
constexpr i64 kLinePatternCrossLimit = 8000000;
constexpr i64 kLineTemplateCapacity = 200000;
constexpr i32 kPatternCirclePointsMax = 1000;
// Circle points computed per set at most (a pattern of real pictures needs
// a few million).
constexpr i64 kPatternCirclePointBudget = 4 * kLinePatternCapacity;

// The pattern for the rectangle (0, 0)-(xmax, ymax) into out (replaced).
// preview takes the coarse circle resolution. False when the memory for the
// pattern could not be had (out is then empty); a kind outside 1-6 and
// 10-18 gives true and an empty pattern.
bool BuildLinePattern(const TRasterPhotoParams& params, f32 xmax, f32 ymax, bool preview,
                      std::vector<TVectorRecord>& out);

// The records as the whole content of the named work file (13-byte records,
// no header) through the guarded wrappers; false when a write failed.
bool WritePatternFile(std::string_view file, const std::vector<TVectorRecord>& records);

}  // namespace quor
