// What every relief form and pattern tool shares beyond the common pattern
// of the relief tools (relief_tools/ReliefToolPatternMenu.h): the one store
// through which a tool writes a height into a layer cell, and the span walk
// that visits the grid points inside closed contours and asks the tool for
// each point's height. A form tool module gives its descriptor (op, values,
// side-menu entries, reader and writer of its line) and a per-cell height;
// docs/relief-forms.md shows the whole shape.
#pragma once

#include <functional>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"

namespace quor {

// Layer values: unset cells, and the range a set height is kept within.
constexpr i16 kFormUnsetValue = -32767, kFormLowestValue = -32766, kFormHighestValue = 32767;

// The layer value of a height in mm: round(h / dz) with ties to the even
// value, saturated to -32766..32767; kFormUnsetValue for a height or a dz
// that is not a number (or a dz that is not positive).
i16 FormHeightValue(f64 heightMm, f64 dz);
// The one write of a form tool into a layer row: the value of the height
// (FormHeightValue) into row[column]; nothing for a column outside
// 0..columns-1 or a height that gives no value. With keepLarger the cell
// only ever grows. True when the cell was written.
bool StoreFormHeight(i16* row, i32 column, i32 columns, f64 heightMm, f64 dz, bool keepLarger);

// The height a tool gives the grid point (x, y) in mm; not a number leaves
// the cell as it is.
using TFormCellHeight = std::function<f64(f64 x, f64 y)>;

// The span walk over closed contours: scan lines from the row nearest to
// the contours' top (plus a tenth of dy) down to a tenth of dy below their
// bottom, within the grid; the crossings of each line (a line through a
// vertex, or with an odd count, moved down by dy / 20, at most ten times)
// paired from the right; each span's columns (rounded, kept within the
// row) get cell(x, y) through StoreFormHeight. Polls Esc once a line
// (CamError 1 ends the walk). The records' kind-10 records with z <= -10000
// count as moves.
void WalkContourSpans(std::vector<TVectorRecord> records, TReliefRaster& layer, i32& rowIndex,
                      const TFormCellHeight& cell, bool keepLarger);

// One span of the walk: the current layer row, its first and last column
// (rounded, kept within the row; first <= last), the crossings' x at its
// left and right end, the scan line's y and the grid row's own y.
struct TFormSpan {
    i16* row;
    i32 first, last;
    f64 xLeft, xRight, scanY, rowY;
};
// The same walk handing out whole spans (tools that interpolate across a
// span or compute only some of its columns).
void WalkContourSpanRanges(std::vector<TVectorRecord> records, TReliefRaster& layer, i32& rowIndex,
                           const std::function<void(const TFormSpan&)>& span);

// The contours of the tool's selection (VekAR1.TMP) walked as above.
void WalkSelectionSpans(TReliefRaster& layer, i32& rowIndex, const TFormCellHeight& cell, bool keepLarger);

}  // namespace quor
