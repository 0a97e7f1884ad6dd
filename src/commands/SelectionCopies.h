// The computations behind the copies and drags of the selection: the
// geometry of a polar array, the offsets and limits of rows and grids, the
// plane maps of the drag transform for a cursor point or typed numbers, the
// distance readout, and the copy loop that appends mapped copies of a
// vector file to another. Only records that hold a point (RecordHoldsPoint)
// are mapped; every other record is copied byte for byte.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "drawing/SelectionTransform.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// ---- Polar array ----------------------------------------------------------------------------

// Parameter record 31: count, total angle in degrees, 'J' or 'N'.
#pragma pack(push, 1)
struct TPolarRecord {
    i16 count = 4;
    f32 total = 360.0f;
    char rotate = 'J';
};
#pragma pack(pop)
static_assert(sizeof(TPolarRecord) == 7);
constexpr int kPolarRecord = 31;

struct TPolarGeometry {
    f64 cx = 0, cy = 0;      // centre C
    f64 mx = 0, my = 0;      // selection centre M
    i32 count = 1;
    f64 total = 360, step = 0;  // degrees
    bool rotate = true;
    f64 radius = 0, startAngle = 0;  // |M - C|, direction of M from C in degrees
};

// Direction of (dx, dy) in degrees, 0..360 for dx not 0; +90 or -90 for dx 0.
f64 PolarStartAngle(f64 dx, f64 dy);
// total / count for count >= 2, else 0.
f64 PolarStep(i32 count, f64 total);
// Radius and start angle from C and M.
void ComputePolarGeometry(TPolarGeometry& g);
// Copy k (1-based): turned about M by (k - 1) step when rotating, then moved
// from M to C + radius (cos a_k, sin a_k).
TAffine2D PolarCopyMap(const TPolarGeometry& g, i32 k);

// ---- Rows and grids -------------------------------------------------------------------------

constexpr u8 kArrayRow = 0, kArrayGrid = 1;
// Accepted: a step not 0, a count above 1, |step x columns| and |step y
// rows| below 10000.
bool ArrayLayoutAccepted(f64 stepX, f64 stepY, i32 columns, i32 rows);
// The offsets of the copies in writing order: a row i = 0..columns-1 at
// (i sx, i sy); a grid row by row, odd rows right to left.
std::vector<std::pair<f64, f64>> ArrayOffsets(u8 mode, f64 stepX, f64 stepY, i32 columns, i32 rows);
// The copies' bytes stay below the free bytes.
bool ArrayFitsDisk(i64 records, i64 copies, i64 freeBytes);

// ---- Drag transform -------------------------------------------------------------------------

constexpr u8 kDragMove = 1, kDragScale = 2, kDragScaleX = 3, kDragScaleY = 4, kDragShear = 5, kDragRotate = 6,
             kDragMoveX = 7, kDragMoveY = 8;
constexpr u8 kDragAbsolute = 16;

struct TDragFrame {
    f64 rx = 0, ry = 0;      // reference point
    f64 w = 1, h = 1;        // reference sizes
    f64 height = 0;          // extent height (shear)
};
// The values a drag ends with: offsets, factors, shear factor, angle.
struct TDragValues {
    f64 dx = 0, dy = 0, sx = 1, sy = 1, k = 0, degrees = 0;
};
// The values for the cursor at (ex, ey); mode is the low four bits.
TDragValues DragValuesAt(u8 mode, const TDragFrame& f, f64 ex, f64 ey);
// The values from typed numbers; false when the count is not the one the
// mode expects (two for mode 1, one for the others).
bool DragValuesTyped(u8 mode, bool absolute, const TDragFrame& f, const f64* numbers, i32 count, TDragValues& v);
TAffine2D DragMap(u8 mode, const TDragFrame& f, const TDragValues& v);
// Direction of the end point from the reference in degrees.
f64 DragAngle(f64 dx, f64 dy);

// "dx=" dx "  dy=" dy "  R=" distance "  Wi=" direction, 4 decimals.
std::string FormatDistanceReadout(const TQ2RRecord& from, const TQ2RRecord& to);
// The state word of the guarded relief and contour file operations.
i16 LastOpStatus();
void ClearLastOpStatus();

// ---- The copy loop --------------------------------------------------------------------------

// Appends copies 1..copies of the source to the end of the target (created
// when missing), copy k with map(k) on its point records; each written
// record goes to draw. After each copy abort() is asked; true ends the
// copies. Returns the copies written, -1 when a file failed.
using TCopyMap = std::function<TAffine2D(i32 k)>;
i32 AppendMappedCopies(const std::string& source, const std::string& target, i32 copies, const TCopyMap& map,
                       const std::function<void(const TVectorRecord&)>& draw, const std::function<bool()>& abort);
// Appends the whole source to the target (created when missing), every
// record as it is: kind-0 records, which close splines, included. False when
// a file failed.
bool AppendVectorFile(const std::string& source, const std::string& target);
// A whole vector file into memory and back; false when a file failed.
bool ReadVectorRecords(const std::string& name, std::vector<TVectorRecord>& out);
bool WriteVectorRecords(const std::string& name, const std::vector<TVectorRecord>& records);
// Rewrites the file with map on its point records; false when it failed.
bool MapVectorFile(const std::string& file, const TAffine2D& map);

}  // namespace quor
