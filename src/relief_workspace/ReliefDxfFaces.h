// Reliefs as DXF files of 3DFACE entities: the reader that takes the
// faces of any DXF file into a face work file (see relief/ReliefFaceRaster.h
// for their scan conversion into a layer) and the full-grid writer that
// writes one face per grid cell. The adaptive writer (one face per flat
// block) is format 1 of WriteReliefFacetFile (ReliefMeshes.h).
//
// Written DXF: lines ended by CR LF, comments (group 999), only the
// ENTITIES section, per face "0"/"3DFACE", "8"/"Relief" and the four
// corners (groups 10..13, 20..23, 30..33) with 4 decimals.
#pragma once

#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The face work file of the import.
constexpr const char* kDxfFaceWorkFile = "VekAR2.TMP";
// Coordinates beyond this (mm) are no relief: such a face is dropped.
constexpr f64 kDxfFaceCoordinateLimit = 1.0e6;

// How a read of a DXF file ended.
enum class TDxfFaceStatus : u8 {
    Ok = 0,     // read to the "EOF" entity
    Missing,    // no file, or fewer than 2 bytes
    Damaged,    // a group code line that is no integer
    Truncated,  // the file ended before "0"/"EOF"
    Cancelled,  // Esc confirmed
};
const char* DxfFaceStatusName(TDxfFaceStatus status);

struct TDxfFaceRead {
    TDxfFaceStatus status = TDxfFaceStatus::Missing;
    i32 faces = 0;    // faces stored in the work file
    i32 dropped = 0;  // faces with a value that is no number, far, or no layer
    i64 line = 0;     // the line where a damaged or cut file ended
};

// Shows the text of a comment (group 999) while the file is read.
using TDxfCommentShow = void (*)(const std::string& text);

// Reads the 3DFACE entities of the DXF file into the face work file and
// widens the extent (emptied first) over their corners. Code and value
// lines are read strictly in pairs; a face ends at the next group 0 (given
// three corners the fourth is the third); a face whose corner value is no
// number, not finite or beyond the coordinate limit, or whose layer is
// empty, is dropped. The work file is written even when the read fails.
TDxfFaceRead ParseDxf3DFaces(std::string_view dxfName, std::string_view workName, TExtent3D& extent,
                             TDxfCommentShow comment);

// The two texts the full-grid writer's comments carry beside the relief's.
struct TDxfWriterTexts {
    std::string program;   // program title " / " version
    std::string dateTime;  // the current date and time
};

// The full-grid writer: one face per grid cell of the relief file, read
// two rows at a time; row r at y = (rows - 1 - r) dy + y0, as the adaptive
// writer and the STL export place it. Unset points are written at the
// lowest set height. The section end and "EOF" are written also after Esc
// or a short read. False (nothing written) when CheckReliefFile refuses
// the relief file, and when the file could not be written whole (the one
// that was there stays, ReliefIoState raised); faces written in faces.
bool WriteReliefDxf3DFace(std::string_view reliefName, std::string_view dxfName, const TDxfWriterTexts& texts,
                          i32& faces);

}  // namespace quor
