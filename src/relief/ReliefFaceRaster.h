// Faces into a relief layer, and the median filter that cleans a layer
// made from them. A face work file holds five 13-byte vector records per
// face (kind 11 with corner 1, kind 12 with corners 2, 3 and 4, kind 12
// with corner 1 again; x, y, z in mm). The DXF 3DFACE import, the STL
// import, the twisted band and the dental crown slicing use them.
#pragma once

#include <string_view>
#include <utility>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"

namespace quor {

// Records of one face in a face work file.
constexpr i32 kFaceRecords = 5;

// Scan-converts every face of the work file into the open layer: along
// each grid row that crosses a face the height runs linearly between the
// face's edge crossings, and a cell keeps the higher of its old and new
// height. A scan line through a corner, or with an odd number of
// crossings, is moved down by dy / 20 (at most 10 times). Faces with a
// corner that is not a finite number are skipped. A confirmed Esc (polled
// every 1000 faces) stops with CamError 1. Returns the faces drawn.
i32 RasterizeFaceFile(std::string_view workName, TReliefRaster& layer);

// How one face is scanned: the file's faces over the rows of GridScanRange
// with both spans of a line that crosses four edges; a swept cell over the
// rows of FloatScanRange with the first span only.
enum class TFaceScan : u8 { GridRangeTwoSpans, FloatRangeFirstSpan };
// One face (five records, the first corner repeated; finite corners) into
// the open layer, keeping the higher height in each cell.
void RasterizeFace(TReliefRaster& layer, const TVectorRecord* face, TFaceScan scan);

// The median-of-three filter in place over an open layer: each inner cell
// of a row becomes the median of itself and its two neighbours in the row,
// then (inner rows) the median of that, the cell above (already filtered)
// and the cell below (not yet). First and last column never change; unset
// cells take part as -32767. Nothing for fewer than 3 columns or when
// CamError is above 0.
void MedianFilterLayer(TReliefRaster& layer);

// The middle value of three.
inline i16 MedianOfThree(i16 a, i16 b, i16 c) {
    if (a > b) std::swap(a, b);
    if (b > c) std::swap(b, c);
    return a > b ? a : b;
}

}  // namespace quor
