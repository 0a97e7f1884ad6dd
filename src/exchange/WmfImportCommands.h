// Windows metafiles (.WMF) read as outlines: polylines, polygons and
// poly-polygons become contours (a move, then line-tos) of the current
// layer, polygons closed on their first point as the format draws them;
// MOVETO and LINETO lines become contours as well (LINETOs in a row make
// one). Pens, brushes, text, mapping and every other record are skipped by
// their sizes.
//
// Coordinates: a placeable header's units per inch give the scale
// (25.4 / units per inch mm a unit; 0 is taken as 600), a file without one
// is read at 600 units per inch. Metafile y grows downwards, so y is turned
// round at the placeable header's bottom, or at the largest y of the file's
// points when it has none, and the picture stands upright.
//
// A record shorter than its 6-byte head or reaching past the end of the
// file ends the reading with message 2388 (what was read stays); a poly
// record whose counts do not fit into the record is skipped and noticed
// once with message 9082; an enhanced metafile (EMF) is refused with 9083.
//
// Import command 3018.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kWmfImportCommand = 3018;
constexpr const char* kWmfExtension = ".WMF";
constexpr u16 kWmfUnitsPerInch = 600;     // without a placeable header
constexpr u16 kMsgWmfBadRecord = 2388;    // the reading ends there
constexpr u16 kMsgWmfSkipped = 9082;      // poly records that do not hold their points
constexpr u16 kMsgWmfNotMetafile = 9083;  // EMF, or too short for a header

struct TWmfRead {
    std::vector<TVectorRecord> records;  // kinds 11 and 10, z 0
    f64 scale = 25.4 / kWmfUnitsPerInch;  // mm a metafile unit
    bool placeable = false;
    i32 skipped = 0;      // poly records skipped for their counts
    u16 error = 0;        // 0, kMsgWmfBadRecord or kMsgWmfNotMetafile
    bool cancelled = false;  // Esc: records hold what was read before
};

// The outlines of the metafile's bytes.
void WmfBytesToRecords(std::string_view bytes, TWmfRead& out);

// Reads the metafile and appends its outlines to the target, drawing them.
// Messages for a damaged file; false when nothing could be read or written.
bool ReadWmfFile(const std::string& wmfFile, const std::string& target);

// Command 3018: the metafile chosen in the import folder into the target
// (the current layer's file when empty).
void ImportWmf(const std::string& target);

}  // namespace quor
