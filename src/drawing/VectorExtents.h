// Extents of vector files and record buffers, and their union. The rules by
// record kind: lines, moves and spline points (10, 11, 17, 18) widen x and
// y; 3D points (12) widen x, y and the z range by their value; the tool
// values of a path header (156) raise the maximum z to their y, the cutting
// depth; every other kind is ignored. A file whose first two records are of
// kinds 1 and 5 starts with its own stored extent. Files are read in blocks
// through a buffer of the call's own, never through the shared channel
// buffers, so a caller's VectorBuf13 is never touched.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The 2D extent over kinds 10, 11, 12 and 27 (z ignored); a file without
// such records (or missing) gives the empty extent.
void FileExtent2D(const std::string& file, TExtent2D& extent);
// An empty or missing file gives all zero bytes. A stored extent is returned
// as it is unless recompute is set; otherwise the extent is computed over
// the records (after the stored ones when there are some).
void FileExtentByMode(const std::string& file, bool recompute, TExtent3D& extent);
// Always computed, over every record.
void FileExtentFull(const std::string& file, TExtent3D& extent);
// FileExtentByMode reduced to kind, x and y of both records.
void FileExtent(const std::string& file, bool recompute, TExtent2D& extent);
// The same; callers that do not hold the shared buffer use these names.
void FileExtentBusy(const std::string& file, bool recompute, TExtent2D& extent);
void FileExtent3D(const std::string& file, bool recompute, TExtent3D& extent);

// The rules over the records in use of a buffer, starting from the empty
// extent.
void MemoryExtent3D(const TRecordBuffer& buffer, TExtent3D& extent);
void MemoryExtent2D(const TRecordBuffer& buffer, TExtent2D& extent);
// Widens by one point (kind ignored).
void GrowExtent2D(const TVectorRecord& point, TExtent2D& extent);
// Widens by one record by the rules above.
void GrowExtent3D(const TVectorRecord& record, TExtent3D& extent);

// Smaller minimum and larger maximum of each bound (z too for 3D; on equal
// values b's is taken). The minimum's kind byte comes from a; the maximum's
// kind byte of out is left as it is. out may be a or b.
void UnionExtent2D(const TExtent2D& a, const TExtent2D& b, TExtent2D& out);
void UnionExtent3D(const TExtent3D& a, const TExtent3D& b, TExtent3D& out);

// The 2D form of a 3D extent: kind, x and y of both records.
TExtent2D ExtentTo2D(const TExtent3D& extent);

}  // namespace quor
