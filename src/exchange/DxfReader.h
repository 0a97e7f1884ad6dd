// DXF reader: an ASCII DXF file (group-code/value line pairs, release 12
// structure; later releases are read the same way after a warning) turned
// into the system's work data: 13-byte vector records, 160-byte text lines
// for the TEXT entities, and one dash pattern per LTYPE table entry.
//
// Tables LTYPE, LAYER and STYLE, blocks with nested inserts (expanded when
// an INSERT of the ENTITIES section is written), the header variables
// $EXTMIN, $EXTMAX, $LTSCALE, $DWGCODEPAGE and $ACADVER, and the entities
// LINE, 3DLINE, POINT, CIRCLE, ARC, SOLID, TRACE, TEXT, POLYLINE with VERTEX
// and SEQEND (bulges become arcs) and INSERT; of later releases LWPOLYLINE,
// ELLIPSE, SPLINE and MTEXT (its first line, as a TEXT). Every other entity
// is skipped. $INSUNITS (or $MEASUREMENT 0: inches) scales the drawing to
// millimetres.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

// Work files of the DXF import.
constexpr const char* kDxfVectorFile = "VekAR3.TMP";
constexpr const char* kDxfTextFile = "VekAR2.TMP";
constexpr const char* kDxfLineTypeFile = "Linetype.TMP";

constexpr u16 kDxfNoLineType = 0xFFFF;  // an entity or layer naming none
constexpr int kDxfNameMax = 31;         // names are cut to this
constexpr int kDxfLineMax = 255;        // characters of a line that are read
constexpr int kDxfPatternMax = 12;      // dash elements of a line type kept
constexpr int kDxfTextMax = 100;        // characters of a text line

// Info flags (or-ed together).
using TDxfInfoFlags = u8;
constexpr TDxfInfoFlags kDxfUnknownBlock = 1;
constexpr TDxfInfoFlags kDxfUnknownLayer = 2;
constexpr TDxfInfoFlags kDxfUnknownStyle = 4;
constexpr TDxfInfoFlags kDxfSolidMet = 8;       // 3DLINE, SOLID or TRACE
constexpr TDxfInfoFlags kDxfLineTypeMissing = 0x10;
constexpr TDxfInfoFlags kDxfNestingRefused = 0x20;  // too deep, or a block inserting itself
constexpr TDxfInfoFlags kDxfRecordsCapped = 0x40;   // the import reached its record bound
constexpr TDxfInfoFlags kDxfValueRefused = 0x80;    // no number, or an arc far too fine to flatten

// Errors.
enum TDxfReadError : u8 {
    kDxfOk = 0,
    kDxfCannotRead = 1,
    kDxfCannotCreate = 2,
    kDxfCancelled = 3,
    kDxfWriteFailed = 4,
    kDxfBadGroupCode = 5,
};

// The bounds of one import. A deeper nesting, or more records (vector
// records written plus entities held in blocks), is refused with an info
// flag; an arc that would need more segments is not written.
struct TDxfLimits {
    int nesting = 16;
    i64 records = 10'000'000;
    i64 arcSegments = 100'000;
};
extern TDxfLimits DxfReadLimits;

// Polled after every group; true stops the reading (error 3).
extern std::function<bool()> DxfReaderEscPressed;

// The line of the file (1-based) whose group code was not an integer, after
// error 5.
extern i64 DxfErrorLine;
// After a read without error: -1 when the file ended with "0 EOF", else
// the last line read (0 for an empty file): the file is cut short.
extern i64 DxfCutLine;
// The digits of $ACADVER of the last file read (0 when none).
extern int DxfFileVersion;

struct TDxfLayer {
    std::string name;
    u16 index = 0;
    u16 lineType = kDxfNoLineType;
};

struct TDxfLineType {
    std::string name;
    u16 index = 0;
    u8 elementCount = 0;
    f32 patternLength = 0;
    u8 elementsRead = 0;
    std::array<f32, kDxfPatternMax> elements{};
};

struct TDxfStyle {
    std::string name;
    u16 index = 0;
};

// Entity kinds.
constexpr u8 kDxfPoint = 1, kDxfLine = 2, kDxfCircle = 3, kDxfArc = 4, kDxfInsert = 5, kDxfText = 6,
             kDxfSegment = 7, kDxfSolid = 8;
// An ellipse arc: centre X1/Y1, conjugate semi-axes (X2, Y2) and (X3, Y3),
// parameters X4 to Y4 (radians, Y4 > X4). Written as lines within 0.001.
constexpr u8 kDxfEllipse = 9;
// Entities of later releases while their groups are read; each becomes
// entities of the kinds above when it is finished.
constexpr u8 kDxfLwPolyline = 10, kDxfSpline = 11, kDxfMText = 12;
// A chain of points, one figure of lines: a SPLINE's control points with
// its degree, knots and weights (flattened within 0.001 when written, after
// every map), or its fit points alone.
constexpr u8 kDxfChain = 13;

// The unit of the drawing: the $INSUNITS code the reading used (0 when the
// file names none and $MEASUREMENT is not 0) and its millimetres per unit.
// Codes other than 0, 1 (inch), 2 (foot), 4 (mm), 5 (cm) and 6 (m) are read
// as millimetres.
extern int DxfFileUnits;
f64 DxfUnitFactor(int insUnits);

// The entity being read. By kind: X1/Y1 first point (centre, insertion
// point), X2/Y2 second point (radius and y radius, text height), Z1/Z2 the z
// of the two points, X3/Y3/Z3 third corner or the INSERT scales (TEXT:
// width factor and alignment point x in X3/Y3, alignment y in Z3), X4/Y4
// fourth corner, or angles in radians (ARC start/end, INSERT and TEXT
// rotation, TEXT oblique), the bulge of a polyline segment in X4.
struct TDxfEntity {
    u8 kind = 0;
    u16 layer = 0;
    std::string layerName;
    u16 lineType = kDxfNoLineType;
    f64 X1 = 0, X2 = 0, Y1 = 0, Y2 = 0, Z1 = 0, Z2 = 0, X3 = 1, Y3 = 1, Z3 = 1, X4 = 0, Y4 = 0;
    u8 halign = 0, valign = 0;                 // TEXT alignment codes (groups 72, 73 reduced)
    u16 style = 0;                             // TEXT style index
    f64 nx = 0, ny = 0, nz = 1;                // extrusion direction (groups 210, 220, 230)
    std::string reference;                     // the block name of an INSERT, the string of a TEXT
    std::vector<std::array<f64, 2>> points;    // the points of a chain
    std::vector<f64> knots, weights;           // a chain that is a spline: its knots (none: straight lines)
    int degree = 0;
    bool hasText = false;
    bool finite = true;                        // false once a value was no finite number
};

struct TDxfBlock {
    std::string name;
    std::vector<TDxfEntity> entities;
    f64 baseX = 0, baseY = 0, baseZ = 0;
};

#pragma pack(push, 1)
// One record of the line-type file per LTYPE entry, record n for index n.
struct TDxfLineTypeRecord {
    u8 index;             // low byte of the index; the record's position is the index
    u8 elementCount;
    f32 patternLength;    // times $LTSCALE
    f32 elements[kDxfPatternMax];
};
#pragma pack(pop)
static_assert(sizeof(TDxfLineTypeRecord) == 54);
static_assert(offsetof(TDxfLineTypeRecord, patternLength) == 2);
static_assert(offsetof(TDxfLineTypeRecord, elements) == 6);

// The 2D affine map of a transform: p' = (a p.x + b p.y + e, c p.x + d p.y + f).
struct TDxfAffine {
    f64 a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// The map of an INSERT: rotation r (radians), scales sx, sy, insertion
// point (ix, iy), block base (bx, by).
TDxfAffine DxfInsertMap(f64 r, f64 sx, f64 sy, f64 ix, f64 iy, f64 bx, f64 by);
// The map from an entity's own coordinate system (extrusion n) to the
// drawing, projected on the drawing plane; elevation is the entity's z.
TDxfAffine DxfOcsMap(f64 nx, f64 ny, f64 nz, f64 elevation);
TDxfAffine DxfCompose(const TDxfAffine& outer, const TDxfAffine& inner);

// The points of a B-spline (rational with weights) of the degree over the
// control points and knots, flattened within tolerance; false (nothing in
// out) when degree, knots, weights and points do not fit together.
bool DxfSplinePoints(int degree, const std::vector<f64>& knots, const std::vector<f64>& weights,
                     const std::vector<std::array<f64, 2>>& control, f64 tolerance, i64 maxPoints,
                     std::vector<std::array<f64, 2>>& out);

// The first line of an MTEXT string (its chunks joined) without the
// formatting codes: \P ends the line, {} and \X...; codes are dropped, \\, \{
// and \} give the character.
std::string DxfMTextFirstLine(const std::string& s);

// Turns a polyline segment into a LINE, or into an ARC when it has a bulge.
void DxfBulgeToArc(TDxfEntity& e);

// Applies the map to a copy of the entity: points moved, circles and arcs
// kept as circles (mirrored ones with their sense reversed) or as
// axis-parallel ellipses where the map allows, otherwise flattened into
// LINE entities. Entities whose values are no finite numbers give nothing
// (flags |= kDxfValueRefused); so does an arc needing more segments than
// maxSegments.
void TransformDxfEntity(const TDxfEntity& e, const TDxfAffine& m, std::vector<TDxfEntity>& out, TDxfInfoFlags& flags,
                        i64 maxSegments);

// Code page conversion of a TEXT string to the text store's page: mode 0
// keeps the bytes (DOS pages), 1 converts Windows-1252, 2 decodes UTF-8 with
// \U+XXXX escapes.
std::string DxfTextToStorePage(const std::string& s, int mode);

// Reads one group: its code and value (trimmed), the value also as a number
// for codes 10..999 except 310. False at the end of the file or after an
// error (error 5 for a code line that is no integer).
class TDxfLineSource;
bool ReadDxfGroup(TDxfLineSource& in, int& code, std::string& value, f64& number, TDxfReadError& error);

// The reader: creates the three output files and fills them.
void ReadDxfFile(const std::string& dxfName, const std::string& vectorName, const std::string& textName,
                 const std::string& lineTypeName, TDxfInfoFlags& flags, TDxfReadError& error);

}  // namespace quor
