// Relief grid files and the working relief. Every relief file of the
// system (the working relief RELAR0.TMR, its backups and undo copies, the
// stored layers of relief objects, the exchange file .QRL) is a 128-byte
// TReliefHeader followed by rows x columns little-endian i16 heights, the
// top row first. This module holds the header, its checks and repairs, the
// geometry derived from it, and the operations that create, clear, measure
// and normalise relief files. docs/relief-files.md describes the format.
//
// Sections: the header; reading and checking; geometry; creating and
// clearing; height ranges; names, presence and backups.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// ---- The header --------------------------------------------------------------

// Kinds of relief grid (byte 0): i16 heights, f32 heights in mm, and i16
// heights of a raster written whole (the tool envelope relief).
using TReliefKind = u8;
constexpr TReliefKind kReliefKindI16 = 2;
constexpr TReliefKind kReliefKindFloat = 10;
constexpr TReliefKind kReliefKindWhole = 255;
// Sub-kind 255: the z range was repaired on reading.
constexpr u8 kReliefZRangeRepaired = 255;

// The unset height; every value below kReliefUnsetBelow counts as unset.
constexpr i16 kReliefUnset = -32767;
constexpr i16 kReliefUnsetBelow = -32766;

constexpr i32 kReliefHeaderSize = 128;
constexpr i32 kReliefHeaderRecords = 64;   // the header in 2-byte records
constexpr i32 kReliefMaxColumns = 65534;
constexpr i32 kReliefMaxRows = 65535;
// The most points a relief raster holds: two bytes a point below 1 GiB
// (kReliefRasterByteLimit of ReliefLayers).
constexpr i64 kReliefMaxPoints = 536870911;
// Whether a grid of columns x rows can be a relief: within the header's
// limits and the raster's.
constexpr bool ReliefGridHolds(i64 columns, i64 rows) {
    return columns >= 1 && rows >= 1 && columns <= kReliefMaxColumns && rows <= kReliefMaxRows &&
           columns * rows <= kReliefMaxPoints;
}
constexpr i32 kReliefRowBufferValues = 65535;
// The float working relief is switched off: the working relief is always
// the i16 grid.
constexpr bool SReliefMode = false;

#pragma pack(push, 1)
struct TReliefHeader {
    u8 kind;            // TReliefKind
    u8 subKind;         // 0; 255 z range repaired; 10 float grids
    u16 rows;           // y direction
    u16 columns;        // values per row
    i16 zmin, zmax;     // raw height range
    f32 dx, dy, dz;     // column step, row step (mm), mm per height unit
    f32 x0, y0;         // column 0, bottom row (mm)
    f32 z0;             // height of value v: z0 + dz * v
    f32 zminMm, zmaxMm; // dz * zmin, dz * zmax (z0 not added)
    u8 reserved[9];     // written as zeros
    u8 rowTable[4];     // a raster's row-table pointer in memory; 0 in files
    ShortString<8> label;
    ShortString<63> name;
};
#pragma pack(pop)
static_assert(sizeof(TReliefHeader) == 128);
static_assert(offsetof(TReliefHeader, rows) == 2);
static_assert(offsetof(TReliefHeader, columns) == 4);
static_assert(offsetof(TReliefHeader, zmin) == 6);
static_assert(offsetof(TReliefHeader, zmax) == 8);
static_assert(offsetof(TReliefHeader, dx) == 10);
static_assert(offsetof(TReliefHeader, dy) == 14);
static_assert(offsetof(TReliefHeader, dz) == 18);
static_assert(offsetof(TReliefHeader, x0) == 22);
static_assert(offsetof(TReliefHeader, y0) == 26);
static_assert(offsetof(TReliefHeader, z0) == 30);
static_assert(offsetof(TReliefHeader, zminMm) == 34);
static_assert(offsetof(TReliefHeader, zmaxMm) == 38);
static_assert(offsetof(TReliefHeader, reserved) == 42);
static_assert(offsetof(TReliefHeader, rowTable) == 51);
static_assert(offsetof(TReliefHeader, label) == 55);
static_assert(offsetof(TReliefHeader, name) == 64);
static_assert(std::is_trivially_copyable_v<TReliefHeader>);

// The 128 bytes of a header as they go into a file: the row-table bytes
// are zero.
void ReliefHeaderFileBytes(const TReliefHeader& header, u8 out[kReliefHeaderSize]);

// Byte offset of file row j of a relief with the given columns.
inline i64 ReliefRowOffset(i32 columns, i32 row) { return kReliefHeaderSize + 2 * i64(columns) * i64(row); }

// Routines that stream rows give the shared row buffer (ReliefRowBuffer,
// 65535 values) a block of their own for their lifetime and put back what
// it pointed to before.
class TReliefRowScope {
public:
    TReliefRowScope();
    ~TReliefRowScope();
    TReliefRowScope(const TReliefRowScope&) = delete;
    TReliefRowScope& operator=(const TReliefRowScope&) = delete;
    i16* Values() { return block_; }

private:
    i16* block_;
    i16* previous_;
};

// ---- Reading and checking ------------------------------------------------------

// Reads the header of a relief file (channel mode 11, read-only) and
// repairs it (ValidateReliefHeader). A missing file or one shorter than a
// header leaves the header all zero and gives false.
bool ReadReliefHeaderFile(std::string_view name, TReliefHeader& header);
bool ReadWorkReliefHeader(TReliefHeader& header);
// Writes the header over the start of an existing file (never truncated);
// nothing when the file does not exist.
void WriteReliefHeaderFile(std::string_view name, const TReliefHeader& header);
// Repairs an implausible origin, zero or non-finite steps and a z range
// upside down (announced with texts 697 and 58, sub-kind 255); in memory.
void ValidateReliefHeader(TReliefHeader& header);

// The structure of a relief file, before anything trusts its header.
enum class TReliefCheck : u8 {
    Ok = 0,
    Missing,        // no such file, or it cannot be opened
    TooShort,       // shorter than a header and one value
    BadKind,        // kind neither 2 nor 255
    BadRows,        // rows 0
    BadColumns,     // columns 0 or above 65534
    BadSteps,       // dx, dy or dz zero or not finite
    SizeMismatch,   // size is not 128 + 2 * rows * columns
};
// Checks kind, counts, steps and that the file holds exactly its grid (a
// longer file only for kind 255, a raster written whole). Opens the file
// read-only without the logging wrappers: a refused file leaves no error.
TReliefCheck CheckReliefFile(std::string_view name);
// A short English name of a check result for logs and test output.
const char* ReliefCheckName(TReliefCheck check);

// ---- Geometry ----------------------------------------------------------------

// The grid's extent: min (x0, y0, dz * zmin), max (x0 + dx (columns - 1),
// y0 + dy (rows - 1), dz * zmax), z0 added to both z with addZ0. The kind of
// the minimum is 10, or 0 when a span was too small and widened (x, y by
// 0.1, z by 0.005).
void ReliefHeaderExtent(const TReliefHeader& header, TExtent3D& extent, bool addZ0);
void WorkReliefExtent(TExtent3D& extent, bool addZ0);
void ReliefHeaderExtentOf(std::string_view name, TExtent3D& extent, bool addZ0);

// ---- Creating and clearing ------------------------------------------------------

// Fills an i16 header; more than 65534 columns are capped with dx scaled so
// that the width stays. Rows beyond 65535 are capped at 65535.
void InitReliefHeader(TReliefHeader& header, i32 rows, i32 columns, i16 zmin, i16 zmax, f32 dx, f32 dy, f32 dz,
                      f32 x0, f32 y0, f32 z0, std::string_view name);
// Writes rows rows of columns copies of the value through the channel from
// ReliefRowBuffer (the caller owns both). Stops at a short write; true when
// every row was written.
bool WriteRowsOfValue(const TReliefHeader& header, i32 channel, i16 value);
// Writes the working relief as a flat grid of the value behind the header
// (channel mode 12). True when the file was written whole.
bool CreateFlatRelief(const TReliefHeader& header, i16 value);
// The working relief "DEFREL" over an extent (min first), with steps from
// the drawing view's pixel size times the factor. An extent with a zero,
// negative or non-finite x or y span, or a grid of more than 65535 rows,
// is refused with CamError 1 and nothing is written.
void NewReliefFromExtent(const TExtent3D& extent, f32 factor);
// Every height of the working relief becomes 0; the header stays. A file
// that CheckReliefFile refuses is left alone.
void ZeroWorkRelief();
// The height step for a height range in mm (the table of steps that keeps
// range / step near 30000).
f32 HeightStepForRange(f32 range);

// ---- Height ranges ------------------------------------------------------------

// Rescales a relief whose height range does not fit 15 bits to 0..32767
// (unset values stay unset). Anything but an intact file is left alone and
// its check result returned.
TReliefCheck NormaliseReliefHeights(std::string_view name);
// The placing tools' name for it: an unset mm range (min <= -1000 and max
// >= 1000) repaired, a range beyond 15 bits rescaled.
inline TReliefCheck NormaliseReliefRange(std::string_view name) { return NormaliseReliefHeights(name); }
// Sets zmin, zmax and their mm fields from the heights stored, unset
// values left out (a grid without a set value gets 0 and 0). A file that
// CheckReliefFile refuses is left alone and its result returned.
TReliefCheck RescanReliefRange(std::string_view name);

// ---- Names, presence and backups ---------------------------------------------------

// True when the working relief is larger than a header; otherwise shows
// text 3178 in an information box.
bool CheckReliefPresent();
// True when the file is larger than a header (the cheap test).
bool ReliefFileUsable(std::string_view name);
void WorkReliefName(std::string& name);
void WorkReliefBakName(std::string& name);
constexpr const char* kWorkReliefBakFile = "RELAR0.BAK";
// Rename the working relief to "RELAR0.BAK" when it exists (an old backup
// is replaced).
void MoveReliefToBak();
void MoveWorkReliefToBak();

// Texts of this module.
constexpr i16 kMsgNoWorkRelief = 3178, kMsgReliefWord = 697, kMsgRangeRepaired = 58;

}  // namespace quor
