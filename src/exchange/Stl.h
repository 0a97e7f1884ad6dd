// STL meshes (ASCII and binary) read into a work file of triangles: 39-byte
// records of three kind-12 corners (x, y, z in the file's units), which is
// also a 13-byte vector file. The relief import, the 3D relief view and the
// file previews read meshes through it. Failures are kept in CorrIoState
// (the relief family's state): 0 done, 1 aborted with Esc, 1001 open,
// 1008 create, 1011 block read or write, 1004 close.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Triangles held in memory before they are written.
constexpr i32 kStlTriangleBuffer = 10000;
// A binary STL file: an 80-byte header, a 4-byte count, 50 bytes a facet.
constexpr i32 kStlHeaderBytes = 80;
constexpr i32 kStlFacetBytes = 50;
// The extent a file without triangles returns: min (1e5, 1e5, 1e6), max
// (-1e5, -1e5, -1e6).
void InitStlExtent(TExtent3D& extent);

// Reads the STL file into the target (created or rewritten): every facet
// whose corners are all finite becomes one triangle record, and its
// corners widen the extent. The description (cut to maxText characters)
// is "STL - ASCII " + the solid line, or "STL - " + the word for binary
// (message text kMsgStlBinary) + " " + the facet count + " Faces " + the
// header text, empty when neither form was found; facets
// left out for coordinates that are not finite are counted at its end.
// A file is binary when its size is exactly 84 + 50 x its facet count, or
// when its first two lines are not "solid" and "facet normal" (upper case
// compared). A binary file gives at most as many facets as its count says
// and as whole facets it holds. Returns the number of triangles written.
constexpr i16 kMsgStlBinary = 32645;
i32 ReadStlFile(const std::string& stlFile, const std::string& target, TExtent3D& extent, i32 maxText,
                std::string& description);

// How the last ReadStlFile ended: cut for an ASCII file without its
// "endsolid" line and for a binary file that holds fewer whole facets than
// its count says (what was read is kept); lastRead is the last line (ASCII)
// or the bytes (binary) read.
struct TStlReadEnd {
    bool cut = false;
    bool ascii = false;
    i64 lastRead = 0;
};
TStlReadEnd LastStlReadEnd();

// Multiplies x, y and the value of every 13-byte record of the file by the
// factor and writes it back; the file changes only when it was read and
// written whole (CorrIoState set otherwise).
void ScaleRecordFile(const std::string& name, f32 factor);

// The file previews' conversion: true when the STL gave at least one
// triangle without a failure.
bool StlToTriangleFile(const std::string& stlFile, const std::string& target);

}  // namespace quor
