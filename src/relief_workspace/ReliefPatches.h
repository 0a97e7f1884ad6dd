// The relief as a VDA-FS 2.0 file of bicubic surface patches (SURF
// entities). The grid is cut into blocks of at most 200 x 200 cells; each
// block gets a 4 x 4 control net sampled from the grid, the net's inner
// points are lowered in up to 21 rounds until the patch stays within the
// tolerance at every grid point, and blocks whose patch does not fit are
// split, down to single cells (whose patch passes through its corners).
// Each patch is written as the power-basis coefficients of its Bezier net.
//
// Every line is 80 columns: the statement text (cut to 71 characters,
// then a blank), the line counter in 7 digits and "0", so the sequence
// field of line n reads n x 10 in 8 digits. Unset grid points count as
// the relief's lowest set height.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"
#include "relief_workspace/ReliefMeshes.h"

namespace quor {

constexpr i32 kPatchBlockMax = 200;
constexpr i32 kPatchFitRounds = 21;
constexpr i32 kVdaStatementColumns = 71;
constexpr i32 kVdaLineColumns = 80;

// The sender of the file: firm and four address lines (empty firm: the
// short header), the program title and the date and time of writing.
struct TVdaSender {
    std::string firm;
    std::array<std::string, 4> address;
    std::string program;
    std::string dateTime;
};

// The sender texts of the user's address file: its first line the firm,
// the next four the address lines ("ADRESSE.TXT" in the current folder,
// the list file the text viewer edits). Lines end at LF, CR or CR LF; each
// keeps its first 255 characters, control characters become blanks and
// trailing blanks go. A missing file or an empty first line gives an empty
// firm (the short header). True when a firm was read.
constexpr const char* kVdaSenderFile = "ADRESSE.TXT";
bool ReadVdaSender(std::string_view name, TVdaSender& sender);

// A control net: 16 points (x, y, z), net row i (along the grid rows,
// from the block's first row), net column j.
using TPatchNet = std::array<std::array<std::array<f64, 3>, 4>, 4>;

// Writes the patch file of the raster (memory row 0 the top row); divisor
// 6 as for the meshes; tolerance in mm. A confirmed Esc stops after the
// current block, and the END line is still written. Returns the patches.
u32 WriteReliefPatchFile(const TReliefRaster& raster, std::string_view name, i32 divisor, const TVdaSender& sender,
                         TFacetCountShow show, f32 tolerance);

// The state of one patch export.
struct TPatchExport;
// Splits the block until its patches fit and writes them; a block of no
// width or height writes nothing.
void SubdividePatchBlock(TPatchExport& run, i32 c0, i32 r0, i32 c1, i32 r1);

// Pieces for the tests and the writer.
// One coefficient as VDA writes it: 16 characters, " 1.2500000E+0001".
std::string VdaCoefficient(f64 v);
// A statement as one 80-column line with its sequence number.
std::string VdaLine(std::string_view statement, u32 lineNumber);
// The power-basis coefficients a(i, j) of one coordinate of a Bezier net.
std::array<std::array<f64, 4>, 4> BezierToPower(const std::array<std::array<f64, 4>, 4>& net);

}  // namespace quor
