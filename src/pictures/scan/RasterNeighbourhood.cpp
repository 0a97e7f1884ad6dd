/*
 * Rewrites the 1-bit scan raster by rules on small pixel neighbourhoods: growing, shrinking,
 * outlining, thinning, smoothing corners and doubling the size. The operations that keep the size
 * hand a row function to RunScanRowOperation, which slides a window of input rows down the raster,
 * writes each output row to a result file and puts that file in the raster's place when no step
 * failed. Doubling has its own loop, because its rows grow and are written twice. In every row the
 * high bit of a byte is its leftmost pixel.
 */
#include "pictures/scan/RasterNeighbourhood.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "pictures/scan/ScanPictures.h"

namespace quor {

namespace {

// Neighbourhoods as three groups of three characters (row above, own row,
// row below; # black, . white, X the pixel).
constexpr std::array<std::string_view, 54> kSkelDeleteAlways = {
    "... .X. ...", "... .X. ..#", "... .X. .#.", "... .X. .##", "... .X. #..", "... .X. ##.", "... .X. ###",
    "... .X# ...", "... .X# ..#", "... .X# .#.", "... .X# .##", "... .X# ##.", "... .X# ###", "... #X. ...",
    "... #X. .#.", "... #X. #..", "... #X. ##.", "... #X. ###", "... #X# ###", "..# .X. ...", "..# .X# ...",
    "..# .X# ..#", "..# .X# .#.", "..# .X# .##", "..# .X# ##.", "..# .X# ###", "..# #X# ###", ".#. .X. ...",
    ".#. .X# ...", ".#. .X# ..#", ".#. .X# .##", ".#. .X# ###", ".#. #X. ...", ".## .X. ...", ".## .X# ...",
    ".## .X# ..#", ".## .X# .##", ".## .X# ###", "#.. .X. ...", "#.. #X. ...", "#.. #X. #..", "##. .X. ...",
    "##. .X# ...", "##. .X# ..#", "##. .X# .#.", "##. .X# .##", "##. .X# ##.", "##. .X# ###", "##. #X. ...",
    "### .X. ...", "### .X# ...", "### .X# ..#", "### .X# .##", "### .X# ###"};

// The order matters: SkeletonScanPass gathers the farther pixels just for rules greater than
// kSkelDelete, so a rule that needs them must come after it.
enum : u8 {
    kSkelKeep = 0,
    kSkelDelete,
    kSkelIfCm2White,
    kSkelIfCm2Black,
    kSkelIfUAllWhite,
    kSkelIfCm2AndAnyU,
    kSkelIfU0AndLeftWhite,
    kSkelIfU0Cm2NotCp2,
    kSkelIfU0OrUp1,
    kSkelIfUAll,
    kSkelIfUAllCm2NotCp2,
    kSkelIfU0,
    kSkelIfU0AndCp2,
    kSkelIfUAllAndCm2,
};

struct TSkelConditional {
    std::string_view pattern;
    u8 rule;
};
constexpr std::array<TSkelConditional, 28> kSkelDeleteIf = {{
    {"..# #X# .#.", kSkelIfCm2White}, {"..# #X# .##", kSkelIfCm2White}, {".#. #X# ...", kSkelIfCm2White},
    {".#. #X# ..#", kSkelIfCm2White}, {".## #X# ...", kSkelIfCm2White}, {".## #X# ..#", kSkelIfCm2White},
    {"#.. #X. .#.", kSkelIfCm2Black}, {"#.. #X. ##.", kSkelIfCm2Black}, {"#.. #X. ###", kSkelIfCm2Black},
    {"#.. #X# ###", kSkelIfCm2Black}, {"#.# #X# .#.", kSkelIfCm2Black}, {"#.# #X# .##", kSkelIfCm2Black},
    {"#.# #X# ##.", kSkelIfCm2Black}, {"#.# #X# ###", kSkelIfCm2Black}, {"##. #X. #..", kSkelIfCm2Black},
    {"##. #X. ##.", kSkelIfCm2Black}, {"### #X. #..", kSkelIfCm2Black}, {".#. #X. ##.", kSkelIfUAllWhite},
    {".#. #X# #..", kSkelIfCm2AndAnyU}, {".## #X. ...", kSkelIfU0AndLeftWhite}, {"##. #X. ###", kSkelIfU0Cm2NotCp2},
    {"##. #X# ...", kSkelIfU0OrUp1}, {"### #X. ...", kSkelIfUAll}, {"### #X. ##.", kSkelIfUAllCm2NotCp2},
    {"### #X. ###", kSkelIfUAllCm2NotCp2}, {"### #X# ...", kSkelIfU0}, {"### #X# ..#", kSkelIfU0AndCp2},
    {"### #X# #..", kSkelIfUAllAndCm2},
}};

constexpr u8 SkelIndex(std::string_view p) {
    // Characters 0-2 the row above, 4 and 6 left and right, 8-10 below.
    constexpr std::array<std::size_t, 8> at = {0, 1, 2, 4, 6, 8, 9, 10};
    // Gives the same bit order as nb in SkeletonScanPass, from the top left in bit 7 to the bottom
    // right in bit 0; the two must change together. For example "... .X# .##" sets 0x08, 0x02 and
    // 0x01, index 11.
    u8 v = 0;
    for (std::size_t k = 0; k < 8; ++k)
        if (p[at[k]] == '#') v |= u8(0x80 >> k);
    return v;
}

// Neighbourhoods in neither list stay 0, which is kSkelKeep; the fully black one (index 255) is
// such a case, so the inside of an area is not hollowed out. A pattern in both lists would take
// its conditional rule, as that is written last.
constexpr std::array<u8, 256> MakeSkelRules() {
    std::array<u8, 256> t{};
    for (std::string_view p : kSkelDeleteAlways) t[SkelIndex(p)] = kSkelDelete;
    for (const TSkelConditional& c : kSkelDeleteIf) t[SkelIndex(c.pattern)] = c.rule;
    return t;
}
constexpr std::array<u8, 256> kSkelRules = MakeSkelRules();

// The sliding rows of Scan0.TMP: rows above and below the current one,
// white outside the raster and beyond the end of the file.
class TScanRowWindow {
public:
    TScanRowWindow(TFile& in, i64 available, i32 rowBytes, i32 height, i32 above, i32 below)
        : in_(in), available_(available), rowBytes_(rowBytes), height_(height), above_(above), below_(below),
          rows_(std::size_t(above + below + 1)) {
        for (auto& r : rows_) r.assign(std::size_t(rowBytes) + 2, 0);  // a white byte each side
    }
    // Moves to row y (called for y = 0, 1, ... in order).
    void Advance(i32 y) {
        // Reads are sequential without a seek, so nothing else may move the file position while
        // the window is in use. With one row below, the call for y = 0 loads rows 0 and 1 and
        // later calls load one row each. The oldest buffer is reused for the new row, so pointers
        // from Row hold only until the next call.
        while (lastRow_ < y + below_) {
            std::rotate(rows_.begin(), rows_.begin() + 1, rows_.end());
            std::vector<u8>& r = rows_.back();
            std::fill(r.begin(), r.end(), u8(0));
            ++lastRow_;
            if (lastRow_ < height_) {
                const i64 at = i64(lastRow_) * rowBytes_;
                // A file that ends inside a row still gives its first bytes: with 100 bytes a row
                // and 250 available, row 2 gets 50 bytes and the rest stays white, and row 3 reads
                // nothing.
                const i32 have = i32(std::clamp<i64>(available_ - at, 0, rowBytes_));
                if (have > 0) {
                    i32 done = 0;
                    BlockRdL(in_, r.data() + 1, have, done);
                }
            }
        }
    }
    // Row y + dy (dy from -above to below), with a white byte at index -1
    // and at rowBytes.
    const u8* Row(i32 dy) const { return rows_[std::size_t(above_ + dy)].data() + 1; }

private:
    TFile& in_;
    i64 available_;
    i32 rowBytes_, height_, above_, below_;
    std::vector<std::vector<u8>> rows_;
    i32 lastRow_ = -1;
};

inline bool RasterPixel(const u8* row, i32 rowBytes, i32 x) {
    if (x < 0 || x >= 8 * rowBytes) return false;
    return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

// Runs a row operation over the raster: make(y, window, out) fills output
// row y. progress: report the bytes read.
template <class Make>
bool RunScanRowOperation(i32 above, i32 below, bool progress, Make&& make) {
    if (!ScanDataPresent() || ScanWidth < 8 || ScanWidth % 8 != 0) return false;
    const i32 rowBytes = ScanWidth / 8, height = ScanHeight;
    TFile in, out;
    Assign(in, ScanRasterPath());
    Reset(in, 1, 0);
    if (!in.IsOpen()) return false;
    Assign(out, ScanResultPath());
    Rewrite(out, 1);
    if (!out.IsOpen()) {
        Close(in);
        return false;
    }
    // Cleared so that the check after the loop sees just the errors of this run. The earlier value
    // returns on success; after a failure the new one stays for the caller.
    const i32 pending = CamError;
    CamError = 0;
    if (progress) KernelProgressBeginPart(height);
    TScanRowWindow window(in, i64(FileSize(in)), rowBytes, height, above, below);
    std::vector<u8> row(static_cast<std::size_t>(rowBytes));
    bool ok = true;
    for (i32 y = 0; y < height && ok; ++y) {
        window.Advance(y);
        std::fill(row.begin(), row.end(), u8(0));
        make(y, window, row.data());
        i32 done = 0;
        BlockWrL(out, row.data(), rowBytes, done);
        ok = done == rowBytes;
        if (progress) KernelProgressShow(y + 1);
    }
    Close(in);
    Close(out);
    ok = ok && CamError == 0;
    // The raster is replaced only after both files are closed and every row was written in full;
    // until then the old raster is intact, and a failure just drops the result file.
    if (ok) ok = ReplaceScanRasterByResult();
    if (!ok) EraseIfExists(ScanResultPath());
    if (ok) CamError = pending;
    return ok;
}

// Byte k of a row shifted one pixel to the right (pixel x takes x - 1) and
// to the left (x takes x + 1); the white bytes at -1 and rowBytes feed in.
inline u8 ShiftedRight(const u8* r, i32 k) { return u8((r[k] >> 1) | (r[k - 1] << 7)); }
// The neighbour byte supplies the pixel that crosses the byte border: r[k] = 0x01 and r[k + 1] =
// 0x80 give 0x03.
inline u8 ShiftedLeft(const u8* r, i32 k) { return u8((r[k] << 1) | (r[k + 1] >> 7)); }

void ClearRowEnds(u8* out, i32 rowBytes) {
    out[0] &= 0x7F;
    out[rowBytes - 1] &= 0xFE;
}

}  // namespace

// Decides from the eight neighbours, and for some patterns from pixels two steps away, whether a
// black pixel goes. The farther pixels keep thin lines alive, since both sides of a line are
// judged on the same unchanged raster. In a bar two rows thick the upper row is always deleted,
// while the lower row ("### #X# ...") goes only if the pixel two rows up is black; it is white, so
// one row remains. In a bar three rows thick it is black, so both outer rows go and the middle
// stays.
bool SkeletonDeletes(u8 nb, u8 far) {
    const bool cm2 = far & kSkelCm2, cp2 = far & kSkelCp2, am2 = far & kSkelAm2, bm2 = far & kSkelBm2;
    const bool um1 = far & kSkelUm1, u0 = far & kSkelU0, up1 = far & kSkelUp1;
    switch (kSkelRules[nb]) {
    case kSkelDelete: return true;
    case kSkelIfCm2White: return !cm2;
    case kSkelIfCm2Black: return cm2;
    case kSkelIfUAllWhite: return !um1 && !u0 && !up1;
    case kSkelIfCm2AndAnyU: return cm2 && (um1 || u0 || up1);
    case kSkelIfU0AndLeftWhite: return u0 && !am2 && !cm2 && !bm2;
    case kSkelIfU0Cm2NotCp2: return u0 && cm2 && !cp2;
    case kSkelIfU0OrUp1: return u0 || up1;
    case kSkelIfUAll: return um1 && u0 && up1;
    case kSkelIfUAllCm2NotCp2: return um1 && u0 && up1 && cm2 && !cp2;
    case kSkelIfU0: return u0;
    case kSkelIfU0AndCp2: return u0 && cp2;
    case kSkelIfUAllAndCm2: return um1 && u0 && up1 && cm2;
    default: return false;
    }
}

// A pixel stays black only if its whole 3 x 3 block is black, so a black 3 x 3 square leaves its
// centre. The three rows are joined by AND first, then that byte is joined with itself shifted one
// pixel each way, which settles eight pixels at once.
bool ShrinkScanRaster() {
    const i32 rb = ScanWidth / 8, h = ScanHeight;
    return RunScanRowOperation(1, 1, true, [&](i32 y, const TScanRowWindow& w, u8* out) {
        if (y == 0 || y == h - 1) return;
        const u8 *a = w.Row(-1), *c = w.Row(0), *b = w.Row(1);
        for (i32 k = 0; k < rb; ++k) {
            const u8 v = u8(a[k] & c[k] & b[k]);
            u8 t[3] = {u8(a[k - 1] & c[k - 1] & b[k - 1]), v, u8(a[k + 1] & c[k + 1] & b[k + 1])};
            const u8 lr = u8((v >> 1) | (t[0] << 7)), rl = u8((v << 1) | (t[2] >> 7));
            out[k] = u8(v & lr & rl);
        }
        ClearRowEnds(out, rb);
    });
}

// Here the black areas grow and the white ones shrink: a pixel becomes black if any pixel of its 3
// x 3 block is, so a lone black pixel away from the border becomes a 3 x 3 square. The outermost
// rows and columns come out white, but their black pixels still spread inwards.
bool ErodeScanBitmap() {
    const i32 rb = ScanWidth / 8, h = ScanHeight;
    return RunScanRowOperation(1, 1, false, [&](i32 y, const TScanRowWindow& w, u8* out) {
        if (y == 0 || y == h - 1) return;
        const u8 *a = w.Row(-1), *c = w.Row(0), *b = w.Row(1);
        for (i32 k = 0; k < rb; ++k) {
            const u8 v = u8(a[k] | c[k] | b[k]);
            const u8 left = u8(a[k - 1] | c[k - 1] | b[k - 1]), right = u8(a[k + 1] | c[k + 1] | b[k + 1]);
            out[k] = u8(v | (v >> 1) | (left << 7) | (v << 1) | (right >> 7));
        }
        ClearRowEnds(out, rb);
    });
}

// Removes black pixels whose four direct neighbours are black too; diagonals do not count. A 3 x 3
// square loses just its centre. The first and last row come out white, so an area touching them
// has no outline pixels there, while the first and last column keep theirs because outside counts
// as white.
bool OutlineScanRaster() {
    const i32 rb = ScanWidth / 8, h = ScanHeight;
    return RunScanRowOperation(1, 1, true, [&](i32 y, const TScanRowWindow& w, u8* out) {
        if (y == 0 || y == h - 1) return;
        const u8 *a = w.Row(-1), *c = w.Row(0), *b = w.Row(1);
        for (i32 k = 0; k < rb; ++k) {
            const u8 interior = u8(c[k] & a[k] & b[k] & ShiftedRight(c, k) & ShiftedLeft(c, k));
            out[k] = u8(c[k] & ~interior);
        }
    });
}

// One thinning pass. Each decision reads the input rows and never the output, so pixels deleted in
// this pass do not influence their neighbours. The result tells whether the files were handled,
// not whether a pixel was deleted, so it cannot serve as a sign that thinning is complete.
bool SkeletonScanPass() {
    const i32 rb = ScanWidth / 8, h = ScanHeight, wpx = 8 * rb;
    return RunScanRowOperation(2, 1, false, [&](i32 y, const TScanRowWindow& w, u8* out) {
        if (y == 0 || y == h - 1) return;
        const u8 *u = w.Row(-2), *a = w.Row(-1), *c = w.Row(0), *b = w.Row(1);
        for (i32 k = 0; k < rb; ++k) {
            if (c[k] == 0) continue;
            for (i32 bit = 0; bit < 8; ++bit) {
                const i32 x = 8 * k + bit;
                // Black pixels in the first and last column are skipped before the output bit is
                // set, so they turn white like the first and last row.
                if (!RasterPixel(c, rb, x) || x < 1 || x > wpx - 2) continue;
                const u8 nb = u8((RasterPixel(a, rb, x - 1) << 7) | (RasterPixel(a, rb, x) << 6) |
                                 (RasterPixel(a, rb, x + 1) << 5) | (RasterPixel(c, rb, x - 1) << 4) |
                                 (RasterPixel(c, rb, x + 1) << 3) | (RasterPixel(b, rb, x - 1) << 2) |
                                 (RasterPixel(b, rb, x) << 1) | u8(RasterPixel(b, rb, x + 1)));
                u8 far = 0;
                if (kSkelRules[nb] > kSkelDelete) {
                    const bool up = y >= 2;
                    far = u8((RasterPixel(c, rb, x - 2) ? kSkelCm2 : 0) | (RasterPixel(c, rb, x + 2) ? kSkelCp2 : 0) |
                             (RasterPixel(a, rb, x - 2) ? kSkelAm2 : 0) | (RasterPixel(b, rb, x - 2) ? kSkelBm2 : 0) |
                             (up && RasterPixel(u, rb, x - 1) ? kSkelUm1 : 0) | (up && RasterPixel(u, rb, x) ? kSkelU0 : 0) |
                             (up && RasterPixel(u, rb, x + 1) ? kSkelUp1 : 0));
                }
                if (!SkeletonDeletes(nb, far)) out[k] |= u8(0x80 >> bit);
            }
        }
    });
}

bool SmoothRasterCorners() {
    const i32 rb = ScanWidth / 8, h = ScanHeight, wpx = 8 * rb;
    // 9-bit neighbourhoods (row above, own row, row below; bit 8 the top
    // left) that fill a white pixel or clear a black one.
    std::array<u8, 512> action{};  // 1 fill, 2 clear
    // Unlike SkelIndex this includes the pixel itself (character 5, bit 4), so one table can hold
    // fills of white pixels and clears of black ones. "..# ..# ###" gives 0x4F.
    auto index9 = [](std::string_view p) {
        constexpr std::array<std::size_t, 9> at = {0, 1, 2, 4, 5, 6, 8, 9, 10};
        i32 v = 0;
        for (std::size_t k = 0; k < 9; ++k)
            if (p[at[k]] == '#') v |= 0x100 >> k;
        return std::size_t(v);
    };
    for (std::string_view p : {"..# ..# ###", "#.. #.. ###", "### ..# ..#", "### #.. #.."}) action[index9(p)] = 1;
    for (std::string_view p : {"... .## .#.", "... .## .##", "... ##. .#.", "... ##. ##.", ".#. .## ...", ".#. ##. ...",
                               ".## .## ...", "##. .## ..."})
        action[index9(p)] = 2;
    // The finished row above, kept from one call to the next; it starts white for row 0. This is
    // why the window asks for no rows above and why the rows must come in order.
    std::vector<u8> above(std::size_t(rb) + 2, 0);
    return RunScanRowOperation(0, 1, false, [&](i32 y, const TScanRowWindow& w, u8* out) {
        const u8 *c = w.Row(0), *b = w.Row(1);
        std::memcpy(out, c, std::size_t(rb));
        if (y < h - 1) {
            // The row above and the left neighbour are taken as already smoothed, the other pixels
            // as read. In a lone black 2 x 2 square the top left pixel is cleared first; the top
            // right one then sees white on its left, matches no pattern and stays, though it would
            // be cleared on the unchanged raster.
            for (i32 x = 1; x < wpx; ++x) {
                const u8* r = above.data() + 1;
                const i32 v = (RasterPixel(r, rb, x - 1) << 8) | (RasterPixel(r, rb, x) << 7) |
                              (RasterPixel(r, rb, x + 1) << 6) | (RasterPixel(out, rb, x - 1) << 5) |
                              (RasterPixel(c, rb, x) << 4) | (RasterPixel(c, rb, x + 1) << 3) |
                              (RasterPixel(b, rb, x - 1) << 2) | (RasterPixel(b, rb, x) << 1) |
                              i32(RasterPixel(b, rb, x + 1));
                const u8 act = action[std::size_t(v)];
                if (act == 1) out[x >> 3] |= u8(0x80 >> (x & 7));
                if (act == 2) out[x >> 3] &= u8(~(0x80 >> (x & 7)));
            }
        }
        std::memcpy(above.data() + 1, out, std::size_t(rb));
    });
}

bool DoubleRasterBitmap() {
    if (!ScanDataPresent() || ScanWidth % 8 != 0) return false;
    const i32 rb = ScanWidth / 8, height = ScanHeight;
    if (i64(ScanWidth) * 2 > kScanMaxTraceWidth || i64(height) * 2 > (i64(1) << 30)) return false;
    // Each pixel bit becomes two: 0xA0 gives 0xCC00, whose high byte is the left one of the output
    // pair.
    std::array<u16, 256> twice{};
    for (i32 v = 0; v < 256; ++v)
        for (i32 k = 0; k < 8; ++k)
            if (v & (0x80 >> k)) twice[std::size_t(v)] |= u16(0xC000 >> (2 * k));
    TFile in, out;
    Assign(in, ScanRasterPath());
    Reset(in, 1, 0);
    if (!in.IsOpen()) return false;
    Assign(out, ScanResultPath());
    Rewrite(out, 1);
    if (!out.IsOpen()) {
        Close(in);
        return false;
    }
    const i32 pending = CamError;
    CamError = 0;
    std::vector<u8> row(static_cast<std::size_t>(rb)), wide(static_cast<std::size_t>(2 * rb));
    bool ok = true, shortRead = false;
    const i64 available = FileSize(in);
    for (i32 y = 0; y < height && ok; ++y) {
        std::fill(row.begin(), row.end(), u8(0));
        // Only complete rows are read here; a last row cut short by the end of the file comes out
        // white, as do the rows after it.
        if (!shortRead && i64(y + 1) * rb <= available) {
            i32 done = 0;
            BlockRdL(in, row.data(), rb, done);
        } else {
            shortRead = true;
        }
        for (i32 k = 0; k < rb; ++k) {
            wide[std::size_t(2 * k)] = u8(twice[row[std::size_t(k)]] >> 8);
            wide[std::size_t(2 * k + 1)] = u8(twice[row[std::size_t(k)]]);
        }
        for (int t = 0; t < 2 && ok; ++t) {
            i32 done = 0;
            BlockWrL(out, wide.data(), 2 * rb, done);
            ok = done == 2 * rb;
        }
    }
    Close(in);
    Close(out);
    ok = ok && CamError == 0 && ReplaceScanRasterByResult();
    if (!ok) {
        EraseIfExists(ScanResultPath());
        return false;
    }
    CamError = pending;
    // The size changes only once the doubled file is in place, so a failure leaves the old raster
    // with its matching width and height.
    ScanWidth *= 2;
    ScanHeight *= 2;
    PutScanSettings();
    return true;
}

}  // namespace quor
