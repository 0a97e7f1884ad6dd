// The relief under a path point: the one sampler the relief body, the path
// projection onto a relief, unrolling and the multi-axis projection share.
//
// A world point (x, y) falls into the grid cell of column c = floor((x -
// x0) / dx) and y index j = floor((y - y0) / dy), file row r = rows - 1 - j
// (file rows run top down). It lies inside when c is 0 .. columns - 2 and r
// is 1 .. rows - 1; the raw value v is then bilinear between the cells
// (r, c), (r, c + 1), (r - 1, c), (r - 1, c + 1). A point whose four cells
// are not all set (a value below -32766) counts as outside.
//
// The depth rule: v becomes the depth (zmax - v) dz, the depth below the
// relief's highest point, or with the Z sign mode -z0 - v dz (the depth
// below Z 0; a relief reaching above Z 0 is refused before any run by
// ReliefZRangeWarning).
#pragma once

#include <string_view>
#include <vector>

#include "platform/Pascal.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayers.h"

namespace quor {

struct TReliefDepthRule {
    f64 zmax = 0, dz = 1, z0 = 0;
    bool zSign = false;
};
TReliefDepthRule ReliefDepthRuleOf(const TReliefHeader& header, bool zSign);
inline f64 ReliefDepthOfValue(const TReliefDepthRule& rule, f64 v) {
    return rule.zSign ? -rule.z0 - v * rule.dz : (rule.zmax - v) * rule.dz;
}

// Where a point falls: the cell and the fractions within it.
struct TReliefCellPos {
    i32 column = 0, yIndex = 0, fileRow = 0;
    f64 fx = 0, fy = 0;
};
// False outside the grid (also for a coordinate that is no number).
bool LocateReliefCell(const TReliefHeader& header, f64 x, f64 y, TReliefCellPos& pos);
// The bilinear raw value from the lower row (file row r) and the upper row
// (r - 1); false when one of the four cells is unset.
inline bool BilinearReliefValue(const i16* lower, const i16* upper, const TReliefCellPos& p, f64& v) {
    const i32 c = p.column;
    const i16 a = lower[c], b = lower[c + 1], e = upper[c], f = upper[c + 1];
    if (a < kReliefUnsetBelow || b < kReliefUnsetBelow || e < kReliefUnsetBelow || f < kReliefUnsetBelow)
        return false;
    const f64 l = a + p.fx * (f64(b) - a);
    const f64 u = e + p.fx * (f64(f) - e);
    v = l + p.fy * (u - l);
    return true;
}

// What the sampler found at a point.
enum class TReliefHit : u8 { Outside, Unset, Inside };

// The sampler over a relief raster in memory (rows in file order).
struct TReliefDepthSampler {
    const TReliefRaster* raster = nullptr;
    TReliefDepthRule rule;
    f64 maxDepth = 0;     // the largest depth met inside
    i32 unsetPoints = 0;  // points over unset cells (depth 0)
};
void StartReliefDepthSampler(TReliefDepthSampler& s, const TReliefRaster& raster, bool zSign);
// The depth at (x, y); 0 outside the relief and over unset cells (counted).
f64 ReliefDepthAt(TReliefDepthSampler& s, f64 x, f64 y);

// The relief file read two rows at a time around the point: a run walks
// along its paths, so the pair it needs next is mostly the same or a
// neighbour, of which only the new row is read.
class TReliefRowCache {
public:
    // Opens the file (2-byte records); false when it did not open.
    bool Open(std::string_view name, const TReliefHeader& header, bool zSign);
    void Close();
    ~TReliefRowCache() { Close(); }
    // ReliefFileDepthAt: 0 outside and over unset cells (counted).
    f64 DepthAt(f64 x, f64 y);
    // The raw value where the point is inside; Outside / Unset otherwise.
    TReliefHit ValueAt(f64 x, f64 y, f64& v);
    const TReliefHeader& Header() const { return header_; }
    i32 UnsetPoints() const { return unset_; }
    i64 RowsRead() const { return rowsRead_; }

private:
    void ReadRow(i32 fileRow, std::vector<i16>& into);
    TFile file_;
    TReliefHeader header_{};
    TReliefDepthRule rule_;
    std::vector<i16> upper_, lower_;
    i32 cachedLower_ = -1;  // file row held in lower_ (upper_ holds the row above)
    i32 unset_ = 0;
    i64 rowsRead_ = 0;
};

// The relief height v dz for unrolling: fractions clamped to 0..1 so that
// outside the grid the edge continues flat; false over unset cells (the
// caller keeps its last valid height).
bool ReliefUnrollHeight(const TReliefRaster& raster, f64 x, f64 y, f64& height);

}  // namespace quor
