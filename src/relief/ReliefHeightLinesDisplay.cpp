/*
 * Draws the working relief as contour lines in one pass over its file, holding the band numbers of
 * two neighbouring file rows at a time. A pixel turns dark where its band differs from the pixel
 * to its left or from the next file row. The lines collect in an off-screen grey raster that
 * reaches the screen in one copy. Esc or a short read ends the pass early, and the lines found so
 * far are still shown.
 */
#include "relief/ReliefHeightLinesDisplay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/PascalFile.h"
#include "relief/GreyReliefWindow.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

ViewRaster::ViewRaster() {
    const i32 w = ViewRight - ViewLeft - 4, h = ViewBottom - ViewTop - 4;
    if (w <= 0 || h <= 0) return;
    w_ = w;
    h_ = h;
    pixels_.assign(std::size_t(w) * std::size_t(h), kViewRasterBackground);
}

void ViewRaster::Show() const {
    if (w_ <= 0 || h_ <= 0) return;
    // One image, rows bottom first and padded to four bytes.
    const std::size_t stride = std::size_t(w_ + 3) / 4 * 4;
    std::vector<u8> image(stride * std::size_t(h_), kViewRasterBackground);
    for (i32 y = 0; y < h_; ++y)
        std::copy_n(pixels_.data() + std::size_t(y) * std::size_t(w_), std::size_t(w_),
                    image.data() + std::size_t(h_ - 1 - y) * stride);
    TGreyImage g;
    g.width = u16(std::min(w_, 65535));
    g.height = u16(std::min(h_, 65535));
    g.pixels = image.data();
    DrawGreyImage(ViewLeft + 2, ViewTop + 2, g);
}

namespace {

// The band numbers of one relief row at the mapped columns.
void HlBands(const std::vector<i16>& row, const TColumnMap& map, i32 n, i32 zmin, f64 scale, std::vector<u8>& out) {
    for (i32 k = 0; k <= n; ++k) {
        // With zmin 0 and zmax 1000 the scale is 0.05, so height 100 gives band 5 and 1000 gives
        // band 50. Rounding puts the borders halfway between these steps. Heights below zmin, such
        // as unset points, are held at 0.
        const i32 band = Round((f64(row[map[std::size_t(k)]]) - zmin) * scale);
        out[std::size_t(k)] = u8(std::clamp(band, 0, 255));
    }
}

}  // namespace

void DrawReliefHeightLines() {
    HideMouseCursor();
    DrawViewBackground();
    const std::string name = CurrentReliefFile;
    if (CheckReliefFile(name) != TReliefCheck::Ok) return;
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(name, h)) return;
    const i32 rows = h.rows, columns = h.columns, zmin = h.zmin, zmax = h.zmax;
    if (rows == 0 || columns == 0 || zmin >= zmax) return;
    const f64 scale = f64(kHeightLineBands) / f64(zmax - zmin);
    ViewRaster raster;
    if (raster.Width() == 0) return;
    // The tighter direction sets the scale: 500 columns by 400 rows in an 800 x 600 raster give
    // min(1.6, 1.5) = 1.5, and n, the last pixel column, is 749 unless kReliefPixelRunMax is
    // smaller.
    const f64 s = std::min(f64(raster.Width()) / columns, f64(raster.Height()) / rows);
    const i32 n = std::min(Trunc(columns * s) - 1, kReliefPixelRunMax);
    if (n < 0) return;
    TColumnMap map{};
    BuildScaledColumnMap(n, columns, map, f32(s));
    TFile in;
    GuardedReset(in, name, 2, 0);
    if (!in.IsOpen()) return;
    sys::Seek(in, kReliefHeaderRecords);
    (void)IOResult();
    std::vector<i16> row(static_cast<std::size_t>(columns));
    std::vector<u8> a(static_cast<std::size_t>(n) + 1), b(static_cast<std::size_t>(n) + 1);
    i32 done = 0;
    GuardedBlockRead(in, row.data(), columns, done);
    bool whole = done == columns;
    if (whole) HlBands(row, map, n, zmin, scale, a);
    i32 o = -1;
    for (i32 i = 0; whole && i + 1 < rows; ++i) {
        if (ReliefEscPressed()) {
            whole = false;
            break;
        }
        GuardedBlockRead(in, row.data(), columns, done);
        if (done != columns) {
            whole = false;
            break;
        }
        HlBands(row, map, n, zmin, scale, b);
        // o is the last pixel row drawn. With s = 3, file row 1 fills pixel rows 1 to 3; with s =
        // 0.4, rows 0 and 1 both end at 0, so the else branch adds row 1's borders to pixel row 0.
        const i32 end = Round(i * s);
        if (end > o) {
            for (i32 r = o + 1; r <= end; ++r) {
                if (r == end && a[0] != b[0]) raster.Set(0, r, kHeightLineGrey);
                for (i32 k = 1; k <= n; ++k)
                    if (a[std::size_t(k - 1)] != a[std::size_t(k)] || (r == end && a[std::size_t(k)] != b[std::size_t(k)]))
                        raster.Set(k, r, kHeightLineGrey);
            }
            o = end;
        } else {
            for (i32 k = 1; k <= n; ++k)
                if (a[std::size_t(k - 1)] != a[std::size_t(k)]) raster.Set(k, o, kHeightLineGrey);
        }
        a.swap(b);
    }
    // The last file row has no successor to compare with, so only its borders between columns are
    // drawn; Set drops them if o + 1 lies below the raster.
    if (whole)
        for (i32 k = 1; k <= n; ++k)
            if (a[std::size_t(k - 1)] != a[std::size_t(k)]) raster.Set(k, o + 1, kHeightLineGrey);
    GuardedClose(in);
    raster.Show();
}

}  // namespace quor
