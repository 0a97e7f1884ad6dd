// Operations that change the extent of a 16-bit relief: cropping to a
// window of rows and columns (the lowest kept height becomes 0), extracting
// the part under closed contours (everything outside becomes -1), and
// enlarging by a border of equal width on all four sides. Results go beside
// the target and replace it only when whole; a failure leaves the target as
// it was (the extraction of the selection is in ReliefReshapeCommands).
// ReliefIoState: 0 done; 1 more than 32768 columns or Esc; 2 a
// damaged source or an empty window; 4 a border too wide; 1102 missing;
// the guarded I/O codes.
#pragma once

#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefRasters.h"

namespace quor {

constexpr i16 kReliefIoBorderTooWide = 4;
// The extraction before its crop.
constexpr const char* kExtractScratchFile = "SRELAR0.BAK";

// Crops the source to the window (firstColumn c0, upperRow r0, lastColumn
// c1, lowerRow r1, file rows from the top, clamped to the grid): columns c0
// .. c1 - 1 and file rows r0 .. r1 - 1. Heights become v - min over the set
// heights kept; unset points become -1 (unsetAsMinus1 exactly 1) or 0, which
// is also the new zmin; z0 grows by min dz. With keepPosition the grid stays
// where it was. True when ReliefIoState is 0.
bool CropReliefFile(std::string_view source, std::string_view target, const TRasterWindow& window,
                    u8 unsetAsMinus1, bool keepPosition);
// The cells of the source inside the closed contours of the records (even-
// odd, scan lines pairing the crossings from the right) are kept, the rest
// unset, and the result cropped to the records' extent with unset as -1.
void ExtractReliefUnderContours(std::string_view source, std::string_view target, const TVectorRecord* records,
                                i32 count, const TExtent3D& extent, bool keepPosition);
// The source enlarged by Round(width / dx) columns and Round(width / dy)
// rows (each at least 1) on every side; mode 'J' continues the edge values,
// any other fills with Round(fill height / dz) kept within zmin..zmax.
void AddReliefBorder(std::string_view source, std::string_view target, char mode, f32 width, f32 fillHeight);

}  // namespace quor
