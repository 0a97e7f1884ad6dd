// Packed relief files (.QRP): a tagged header that carries only the header
// fields that matter, then the rows coded as runs of equal values, runs of
// small differences, literal values, raw rows and repeated rows. The relief
// open and save commands, the file dialog's preview, the pattern library and
// the background picture pack and unpack through here.
// docs/relief-files.md describes the byte layout.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

// Header tags and row codes of the packed stream.
enum class TQrpCode : u8 {
    Kind = 1,  // u16, low byte used
    SubKind = 2,
    Rows = 3,
    Columns = 4,
    Zmin = 5,
    Zmax = 6,
    Dx = 7,
    Dy = 8,
    Dz = 9,
    X0 = 10,
    Y0 = 11,
    Z0 = 12,
    Label = 13,  // length byte + characters (at most 8 kept)
    Name = 14,   // length byte + characters (at most 63 kept)
    HeaderEnd = 60,
    RowStart = 0,      // + i16: value 0 of a coded row
    RawRow = 10,       // + columns i16
    SameRow = 11,      // the row equals the one before
    Literal = 63,      // + i16
    Differences = 64,  // 64 + (n - 1), n signed bytes follow
    Repeats = 128,     // 128 + (n - 1)
    Ignored = 192,     // 192..255: skipped by the reader
};

// Header items must lie within this many bytes from the start.
constexpr i32 kQrpHeaderWindow = 1000;
// The longest run of one difference or repeat code.
constexpr i32 kQrpRunMax = 64;
// A coded row never needs more than this many bytes per column (+ 11).
constexpr std::size_t QrpCodedRowCapacity(i32 columns) { return 3 * std::size_t(columns) + 11; }

// The header items and the end tag of a header (kind written as 2).
std::string QrpHeaderBytes(const TReliefHeader& header);
// Codes one row (code 0 first); out holds QrpCodedRowCapacity(columns)
// bytes. Returns the bytes used.
std::size_t QrpCodeRow(const i16* row, i32 columns, u8* out);

// Packs an i16 relief file. The packed file is written beside its target
// and replaces it only when every row arrived: a source that cannot be
// read, a short source, a failed write or Esc leave the target as it was
// (ReliefIoState 2, or 1 after Esc). True when the packed file is whole.
bool PackReliefFile(std::string_view reliefFile, std::string_view packedFile);

// Why an unpack failed.
enum class TQrpUnpack : u8 {
    Ok = 0,
    Missing,    // no file, or at most one byte
    BadHeader,  // rows 0, columns 0 or above 65534, steps not finite, kind not i16, items past 1000 bytes
    BadData,    // a row ends short, a value before any row, fewer rows than the header
    WriteFailed,
    Aborted,    // Esc
};
// Unpacks into an i16 relief file. The header is checked before anything is
// created; every value written is bounded by the columns and decoding stops
// at the header's rows. The relief is written beside its target and replaces
// it only when it is whole, so a failure leaves the target as it was
// (ReliefIoState 2, or 1 after Esc). A header with sub-kind 255 gets its z
// range from the set values (sub-kind 0).
TQrpUnpack UnpackReliefFileResult(std::string_view packedFile, std::string_view reliefFile);
bool UnpackReliefFile(std::string_view packedFile, std::string_view reliefFile);
const char* QrpUnpackName(TQrpUnpack result);

}  // namespace quor
