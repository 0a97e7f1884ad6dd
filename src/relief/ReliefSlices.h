// A relief cut at one height into the scan raster's layout (for the
// tracers), and traced level contours turned into tagged pass records.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Writes the 1-bit cut of the relief at the level into the bitmap file in
// Scan0.TMP's layout and sets ScanWidth (8 x bytes per row, room for one
// white column each side) and ScanHeight (rows + 2, a white row above and
// below): pixel i + 1 of bitmap row j + 1 is set where value i of file row
// j is at or above the slice value. level is the negated cut height:
// absolute, minus z0 + dz v; otherwise minus the depth below the top,
// (v - zmax) dz. The slice value lies at least two steps above zmin and
// at most at zmax. Result 1 written (also after Esc, with fewer rows), -1
// the relief's header was not readable (nothing written).
// A relief wider than 16382 columns or higher than 32765 rows is refused
// (-1, nothing written), as is one whose header was not readable.
i16 SliceReliefToBitmap(const std::string& reliefName, const std::string& bitmapName, bool absolute, f32 level);
constexpr i32 kSliceMaxColumns = 16382, kSliceMaxRows = 32765;

// The user's scan raster (Scan0.TMP, Scan1.TMP) and the scanner settings in
// memory, put aside while slices use the raster files and put back when the
// keeper ends; the tracing options are 2 and 2 meanwhile. Record 8 is never
// written, so a loaded scan picture and its settings survive every slice.
class TScanRasterKeep {
public:
    TScanRasterKeep();
    ~TScanRasterKeep();
    TScanRasterKeep(const TScanRasterKeep&) = delete;
    TScanRasterKeep& operator=(const TScanRasterKeep&) = delete;

private:
    i32 width_ = 0, height_ = 0;
    u8 quality_ = 0, method_ = 0;
    bool had0_ = false, had1_ = false;
};

// Writes 13-byte records to a file, rewritten or (append) added at its end
// (created when missing); false on a failed write (ReliefIoState).
bool WriteContourRecords(const std::string& name, const std::vector<TVectorRecord>& recs, bool append);

// Copies the contours of a 13-byte vector file as tagged pass records into
// the target (created when newFile, else appended to): a move-to becomes a
// move-to (value 0) and a point (kind 12, value = value) at its place, a
// line-to a point with the value; other records are dropped. Each written
// record is drawn in the colour. False when a file failed (ReliefIoState).
bool CopyContoursTagged(const std::string& sourceName, const std::string& targetName, bool newFile, i16 colour,
                        f32 value);

}  // namespace quor
