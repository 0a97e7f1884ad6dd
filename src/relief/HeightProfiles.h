// Height profiles: curves that give a height for a horizontal distance (the
// cross-section of a chamfer, a rounded edge, a cove, a stamp flank).
// Profiles come from profile files (vector files .TM1/.TMP, contour files
// .Q2R/.PLI) or are generated from a parametric shape, and are resampled
// into 2000 equidistant samples. Beside them: the five standard profiles
// "#Rad001.000" .. "#Rad005.000" written on demand into "Standard.TM1", and
// point lists along the drawn segments of a path at a bounded spacing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i32 kProfileSampleCount = 2000;
constexpr i32 kProfilePointsMax = 2000;           // point arrays hold room for 2001
constexpr i32 kProfileShapeRecordsMax = 5000;     // shape record arrays hold room for 5001
constexpr f32 kProfileMinEndHeight = 0.001f;
// A profile file that ends inside a record (data/messages/side-files.txt,
// damaged-files.txt).
constexpr i16 kMsgProfileRecordCut = 31507, kMsgProfileReadKept = 27643;
constexpr const char* kStandardProfileFile = "Standard.TM1";
constexpr const char* kDefaultStandardProfile = "#Rad001.000";

// A resampled profile: sample k is the height at x = k * step; sample 0 is a
// copy of sample 1. The empty profile: length 0, step 1, end height 0.001,
// every sample 0.
struct TProfileCurve {
    f32 length = 0;
    f32 step = 1;
    f32 endHeight = kProfileMinEndHeight;
    f32 samples[kProfileSampleCount] = {};
};

// A profile point is the first 9 bytes of a vector record: kind, x, height.
using TProfilePoint = TQ2RRecord;

enum TProfileShapeCode : u8 {
    kProfileFlat = 0,
    kProfileSlope = 1,
    kProfileArcSide = 2,
    kProfileArcTop = 3,
    kProfileQuadBezier = 4,
    kProfileCubicBezier = 5,
    kProfileFromFile = 6,
    kProfileCircleSegment = 7,
};

#pragma pack(push, 1)
// A parametric profile (also the first 332 bytes of parameter record 45).
struct TProfileShape {
    TExtent2D extent;   // drawing area of the free-hand editor
    f32 height;         // h
    f32 startFlat;      // x0
    f32 angle;          // a, degrees
    f32 endFlat;        // w
    f32 endX;           // e
    f32 quadX, quadY;   // quadratic control point
    f32 cubic1X, cubic1Y, cubic2X, cubic2Y;
    f32 radius;         // r (circle segment)
    f32 depth;          // d (circle segment)
    f32 heightFactor;   // f (circle segment)
    u8 mirror;          // 1 = mirror (h - y)
    ShortString<255> fileName;
    u8 code;            // TProfileShapeCode
};
#pragma pack(pop)
static_assert(sizeof(TProfileShape) == 332);

// A point of a path point list.
struct TPathPoint {
    f32 x, y, weight;
};
constexpr i32 kPathPointsPerBlock = 2000;
constexpr i32 kPathPointBlocksMax = 1001;
constexpr i32 kPathFileRecordsMax = 200000;
// The point lists: up to 1001 blocks of 2000 points. The caller starts the
// block index at -1 and the count in the block at 2000, so that the first
// point opens block 0, and frees the blocks with FreePointerArray.
struct TPointLists {
    TPathPoint* blocks[kPathPointBlocksMax] = {};
    i32 blockIndex = -1;
    i32 countInBlock = kPathPointsPerBlock;
    i32 total = 0;
};

// Kinds 135 to 139: header records of profile files, not points.
bool IsProfileHeaderKind(u8 kind);

// The rule of every profile reader for a file whose length is not whole
// records: it ends inside its last one, the whole records read are kept and
// the user is told (a box and the session log). A file longer than the
// records read was cut by the reader's own limit, not short: nothing said.
void TellProfileRecordCut(std::string_view fileName, i32 recordSize, i64 recordsRead);

// Reads the points of a profile file by its extension (".TM1"/".TMP" 13-byte
// records, header records dropped wherever they stand; ".Q2R"/".PLI" 9-byte
// records, leading header records dropped; any other extension nothing).
// points has room for 2001; count 0 when nothing was read. Points with a
// coordinate that is not a number or infinite are dropped. A file that ends
// inside a record keeps its whole records and is told in a box.
void LoadProfilePoints(std::string_view fileName, TProfilePoint* points, i32& count);
// The 2000 samples of count points (ascending x) with the scales applied.
void ResampleProfile(const TProfilePoint* points, i32 count, TProfileCurve& curve, f32 xScale, f32 zScale);
void LoadProfileSamples(std::string_view fileName, TProfileCurve& curve, f32 xScale, f32 zScale);
// LoadProfileSamples with scales 1; samples has room for 2000 values.
void LoadProfileCurve(std::string_view fileName, f32* samples, f32& length, f32& step, f32& endHeight);
// The same with the end height before the step (the order the offset and
// band tools read them in).
inline void LoadProfileCurveParts(std::string_view fileName, f32* samples, f32& length, f32& endHeight, f32& step) {
    LoadProfileCurve(fileName, samples, length, step, endHeight);
}
void ProfileMaxHeight(const TProfileCurve& curve, f32& maximum);
// True when one of samples 1..1999 exceeds sample 0 + 0.002 (the sum in f32).
bool ProfileRisesAboveStart(const TProfileCurve& curve);
// Sample k := end height - sample k.
void InvertProfileCurve(TProfileCurve& curve);

// The records of a shape (move first, then line-to, z 0); records has room
// for 5001; segments is the number of Bezier segments.
void GenerateProfileShape(TProfileShape& shape, TVectorRecord* records, i32& count, i32 segments);
// Fills the shape for a kind number; other kinds leave it unchanged.
void SetProfileShapeKind(i32 kind, TProfileShape& shape, f32 size, f32 extension);
void ProfileShapeRecords(i32 kind, TVectorRecord* records, i32& count, f32 size, f32 extension);
void WriteProfileShape(i32 kind, std::string_view fileName, f32 size, f32 extension);
void ProfileShapeCurve(i32 kind, TProfileCurve& curve, f32 size, f32 extension, f32 xScale, f32 zScale);
void WriteStandardProfile(std::string_view fileName, u8 mirror, u8 code, f32 height, f32 startFlat, f32 angle,
                          f32 endFlat, f32 endX, f32 controlX, f32 controlY, f32 control2X, f32 control2Y,
                          i32 segments);
// An empty name becomes "#Rad001.000"; the five standard names are written
// into "Standard.TM1" in the work directory and the name becomes that file.
void ResolveStandardProfile(std::string& name, i32 maximumLength, i32 segments);

// Points along the drawn segments of a vector file (at most 200000 records)
// or of records in memory, at most step apart (step at least 0.01).
void PathToPointLists(std::string_view fileName, i32& blockIndex, i32& countInBlock, TPathPoint** blocks,
                      i32& total, f32 step, f32 weight);
void RecordsToPointLists(const TVectorRecord* records, i32 recordCount, i32& blockIndex, i32& countInBlock,
                         TPathPoint** blocks, i32& total, f32 step, f32 weight);
// The same into a list that grows with the points (no block limit), and
// of a whole vector file.
void RecordsToPointVector(const TVectorRecord* records, i32 recordCount, std::vector<TPathPoint>& points, f32 step,
                          f32 weight);
void PathToPointVector(const std::string& fileName, std::vector<TPathPoint>& points, f32 step, f32 weight);
// The points of the drawn segments of contour records (RecordsToPointVector
// with the value as weight); the status: 0 when it went through, else the
// ReliefIoState that stopped it (Esc).
i32 SampleContourPoints(const TVectorRecord* records, i32 n, std::vector<TPathPoint>& points, f32 value, f32 step);
// Frees blocks 0..n (nothing for n = -1) and clears their pointers.
void FreePointerArray(i32 n, TPathPoint** blocks);

}  // namespace quor
