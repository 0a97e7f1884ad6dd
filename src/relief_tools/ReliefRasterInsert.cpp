/*
 * Places a stored height grid into a layer by inverse mapping: for grid points inside the placed
 * frame it computes the matching form point and reads a height there. RasterReliefFileInOutline
 * walks the layer rows from the top down and cuts each with the frame polygon, FillPlacedSpans
 * turns and scales the points between paired crossings back into the form, and
 * SampleReliefBilinear interpolates from two cached file rows. The sampler carries the open file,
 * the cache and a read failure through that chain.
 */
#include "relief_tools/ReliefRasterInsert.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief/ContourFill.h"
#include "relief/QRL_Pack.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRotateMirror.h"

namespace quor {

i32 OutlineRecordCount = 0;

namespace {

bool SameTextNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

void ShowFormRefused(std::string_view name) {
    ShowError(MessageText(kMsgReliefFormRefused, -1) + " " + DisplayPath(name));
}

bool PlacementFinite(const TVectorRecord& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value);
}

// One file row (0 the top) into the buffer, less zmin; unset heights
// become a value below 0.
void ReadFormRow(TReliefFormSampler& form, i32 row, std::vector<i32>& into) {
    const i32 columns = form.header.columns;
    // The buffer starts out unset so that a short read leaves no stray heights; readFailed then
    // ends the raster after the current scan line.
    std::vector<i16> raw(std::size_t(columns), kReliefUnset);
    i32 done = 0;
    sys::Seek(form.file, i64(row) * columns + kReliefHeaderRecords);
    GuardedBlockRead(form.file, raw.data(), columns, done);
    if (done != columns) form.readFailed = true;
    const i32 zmin = form.header.zmin;
    for (i32 k = 0; k < columns; ++k) {
        const i16 h = raw[std::size_t(k)];
        // With zmin -200 a stored -150 becomes 50 and the lowest height 0, which leaves negative
        // numbers free to mark unset points.
        into[std::size_t(k)] = h < kReliefUnsetBelow ? -1 : i32(h) - zmin;
    }
}

// The crossings of the polygon paired from the right and each span filled
// with the form's samples (the row selected).
void FillPlacedSpans(const TReliefRaster& layer, i16* row, TReliefFormSampler& form, TCrossingList& crossings,
                     i32 n, f64 y, const TVectorRecord& p, const TVectorRecord& s, f64 angle, i32 offset) {
    const TReliefHeader& h = layer.header;
    const i32 columns = layer.Columns();
    // Points go back by the negative angle. At 90 degrees a point 10 mm above P meets c = 0 and sn
    // = -1 and lands 10 mm along the form's x axis.
    const f64 c = std::cos(-angle), sn = std::sin(-angle);
    for (;;) {
        i32 right = n, left = n;
        // A cleared flag takes a crossing out of the search, so the second call finds the next one
        // to the left. An index still at n means none remains.
        MaxCrossingIndex(crossings, n, right);
        if (right >= n) break;
        crossings[std::size_t(right)].flag = 0;
        MaxCrossingIndex(crossings, n, left);
        if (left >= n) break;
        crossings[std::size_t(left)].flag = 0;
        const f64 xl = crossings[std::size_t(left)].coordinate, xr = crossings[std::size_t(right)].coordinate;
        // With x0 = 10 and dx = 0.5 a span from 12.3 to 14.2 gives 4.6 and 8.4, hence columns 5 to
        // 8.
        const i32 first = std::max(0, Round((xl - f64(h.x0)) / f64(h.dx)));
        const i32 last = std::min(columns - 1, Round((xr - f64(h.x0)) / f64(h.dx)));
        if (first >= columns || last < 0) continue;
        for (i32 i = first; i <= last; ++i) {
            f64 x = f64(i) * f64(h.dx) + f64(h.x0), yy = y;
            if (angle != 0) {
                const f64 ox = x - f64(p.x), oy = yy - f64(p.y);
                x = f64(p.x) + ox * c - oy * sn;
                yy = f64(p.y) + ox * sn + oy * c;
            }
            // The caller has refused scales near 0. A negative one mirrors the form about P: with
            // S.x = -1 a point 10 mm left of P reads u = 10.
            const f64 u = (x - f64(p.x)) / f64(s.x), v = (yy - f64(p.y)) / f64(s.y);
            const i32 sample = SampleReliefBilinear(form, u, v);
            // Besides the -1 for no height this drops 0, so the form's lowest level leaves the
            // layer as it is.
            if (sample <= 0) continue;
            // Beyond 16 bits the height saturates; it never becomes unset.
            const i16 value = i16(std::clamp(i64(sample) + offset, i64(kReliefUnsetBelow), i64(32767)));
            if (value > row[i]) row[i] = value;
        }
    }
}

}  // namespace

bool PrepareReliefWorkCopy(std::string& name, i32 maxLength) {
    std::string extension;
    ReliefFileNamePart(name, 'E', extension);
    const std::string source = name;
    // A packed file is let through unchecked here; its unpacked result is checked below.
    if (CheckReliefFile(source) != TReliefCheck::Ok && !SameTextNoCase(extension, ".QRP")) {
        ShowFormRefused(source);
        name.clear();
        return false;
    }
    bool made = true;
    // The work copy named again is normalised where it is.
    if (!SameTextNoCase(source, kReliefWorkCopyFile)) {
        // The old copy goes first so that a failed copy cannot leave the previous form to be taken
        // for the new one.
        EraseIfExists(kReliefWorkCopyFile);
        if (SameTextNoCase(extension, ".QRP")) made = UnpackReliefFile(source, kReliefWorkCopyFile);
        else made = !CopyReliefFile(source, kReliefWorkCopyFile);
    }
    // The order matters: only a copy that was made is normalised, and the check comes last because
    // it has to judge the normalised file.
    if (!made || NormaliseReliefRange(kReliefWorkCopyFile) != TReliefCheck::Ok ||
        CheckReliefFile(kReliefWorkCopyFile) != TReliefCheck::Ok) {
        EraseIfExists(kReliefWorkCopyFile);
        ShowFormRefused(source);
        name.clear();
        return false;
    }
    name = std::string(kReliefWorkCopyFile).substr(0, std::size_t(std::max(0, maxLength)));
    return true;
}

// Runs the chosen steps one after another on the same file, so flags 5 first inverts the heights,
// then reverses every row. After several steps the .BAK holds the state before the last one, not
// the state before the call.
void MirrorReliefFile(const std::string& name, u8 flags) {
    static constexpr struct {
        u8 bit;
        TTransformMode mode;
    } kSteps[] = {{1, kInvertHeights}, {2, kMirrorTopBottom}, {4, kMirrorLeftRight}};
    std::string backup;
    BackupFileName(name, backup);
    for (const auto& step : kSteps) {
        if ((flags & step.bit) == 0) continue;
        if (CheckReliefFile(name) != TReliefCheck::Ok) return;
        EraseIfExists(backup);
        RenameIfExists(name, backup);
        TransformReliefRows(backup, name, step.mode);
        if (CheckReliefFile(name) != TReliefCheck::Ok) {
            // The transform did not arrive whole: the previous state returns.
            EraseIfExists(name);
            RenameIfExists(backup, name);
            return;
        }
        if (step.bit == 4) RescanReliefRange(name);
    }
}

void ReliefFileExtentAtOrigin(const std::string& name, TExtent3D& extent) {
    TReliefHeader h{};
    ReadReliefHeaderFile(name, h);
    h.x0 = h.y0 = h.z0 = 0;
    ReliefHeaderExtent(h, extent, false);
}

void ReliefPlacementOutline(const TVectorRecord& p, const TVectorRecord& s, const TExtent3D& formExtent,
                            bool withContour, i32& count, TPlacementOutline& outline, f32 angle) {
    const f32 x0 = p.x + formExtent.min.x, y0 = p.y + formExtent.min.y;
    const f32 x1 = x0 + (formExtent.max.x - formExtent.min.x) * s.x;
    const f32 y1 = y0 + (formExtent.max.y - formExtent.min.y) * s.y;
    TReliefViewTransform view;
    ReliefViewServices.viewTransform(view);
    // One screen pixel in mm: at scaleX = 4 the frames are inset by 0, 0.25 and 0.5 mm. Without a
    // positive scale the three frames coincide.
    const f32 pixel = view.scaleX > 0 ? 1.0f / view.scaleX : 0.0f;
    for (i32 frame = 0; frame < 3; ++frame) {
        const f32 d = pixel * f32(frame);
        const f32 xs[5] = {x0 + d, x1 - d, x1 - d, x0 + d, x0 + d};
        const f32 ys[5] = {y0 + d, y0 + d, y1 - d, y1 - d, y0 + d};
        // The fifth point repeats the first to close the frame. Frame 0 has no inset, so its five
        // records can serve as the fill polygon.
        for (i32 k = 0; k < 5; ++k) outline[std::size_t(frame * 5 + k)] = {u8(k == 0 ? 11 : 10), xs[k], ys[k], 0};
    }
    count = kOutlineFrameRecords;
    if (withContour) {
        TFile f;
        i32 done = 0;
        if (ReliefFileExists(kFormContourFile)) {
            GuardedReset(f, kFormContourFile, 13, 0);
            if (f.IsOpen()) {
                GuardedBlockRead(f, &outline[kOutlineFrameRecords], kOutlineContourMax, done);
                GuardedClose(f);
            }
        }
        for (i32 k = 0; k < done; ++k) {
            TVectorRecord& r = outline[std::size_t(kOutlineFrameRecords + k)];
            // With a form minimum of 2, scale 0.5 and P.x = 100 a contour x of 12 becomes (12 - 2)
            // * 0.5 + 100 = 105.
            r.x = (r.x - formExtent.min.x) * s.x + p.x;
            r.y = (r.y - formExtent.min.y) * s.y + p.y;
        }
        count += std::max(0, done);
    }
    // An angle of exactly 0 leaves the points as they are.
    // The records are packed: the coordinates turn in locals.
    if (angle != 0)
        for (i32 k = 0; k < count; ++k) {
            TVectorRecord& r = outline[std::size_t(k)];
            f32 x = r.x, y = r.y;
            RotateAbout(x, y, p, angle);
            r.x = x;
            r.y = y;
        }
}

i32 SampleReliefBilinear(TReliefFormSampler& form, f64 u, f64 v) {
    const TReliefHeader& h = form.header;
    const i32 rows = h.rows, columns = h.columns;
    // The small shift puts a point on the last grid line into the last cell: with 11 columns and
    // dx = 0.5, u = 5 gives 9.999 and so column 9, not 10, which has no right neighbour.
    const f64 tu = u / f64(h.dx) - 0.001, tv = v / f64(h.dy) - 0.001;
    // Truncation toward zero: a column in 0 .. columns - 2 comes from
    // -1 < tu < columns - 1 (tested before the cast, so no value overflows).
    if (!(tu > -1.0 && tu < f64(columns - 1)) || !(tv > -1.0 && tv < f64(rows - 1))) return -1;
    const i32 a = i32(tu), j = i32(tv);
    // v grows upward but file row 0 is the top: with 100 rows, j = 0 lies between file rows 98 and
    // 99. The range test keeps b at 1 or more, so row b - 1 exists.
    const i32 b = rows - 1 - j;
    // cachedRow is the file row held in lower; upper holds the row above it. A move by one row
    // keeps the shared row through the swap and reads only the other.
    if (form.cachedRow != b) {
        if (form.cachedRow == b - 1) {
            std::swap(form.upper, form.lower);
            ReadFormRow(form, b, form.lower);
        } else if (form.cachedRow == b + 1) {
            std::swap(form.upper, form.lower);
            ReadFormRow(form, b - 1, form.upper);
        } else {
            ReadFormRow(form, b - 1, form.upper);
            ReadFormRow(form, b, form.lower);
        }
        form.cachedRow = b;
    }
    const i32 a0 = form.upper[std::size_t(a)], a1 = form.upper[std::size_t(a + 1)];
    const i32 b0 = form.lower[std::size_t(a)], b1 = form.lower[std::size_t(a + 1)];
    if (a0 < 0 || a1 < 0 || b0 < 0 || b1 < 0) return -1;
    const f64 fx = u / f64(h.dx) - f64(a), fy = v / f64(h.dy) - f64(j);
    const f64 lo = b0 + (b1 - b0) * fx, hi = a0 + (a1 - a0) * fx;
    return Round((lo + (hi - lo) * fy) * form.factor);
}

void RasterReliefFileInOutline(TReliefRaster& layer, i32& rowIndex, const TVectorRecord& p,
                               const TVectorRecord& s, f32 angle, const std::string& formFile,
                               const TVectorRecord* polygon) {
    if (!PlacementFinite(p) || !PlacementFinite(s) || !std::isfinite(angle)) return;
    if (std::fabs(s.x) < kPlacementMinScale || std::fabs(s.y) < kPlacementMinScale) return;
    if (layer.Rows() <= 0) return;
    TVectorRecord points[5];
    // Packed records: the extremes are taken in locals.
    f32 x0 = polygon[0].x, y0 = polygon[0].y, x1 = x0, y1 = y0;
    for (i32 k = 0; k < 5; ++k) {
        points[k] = polygon[k];
        points[k].value = 0;
        const f32 x = points[k].x, y = points[k].y;
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    TExtent3D relief{};
    ReliefHeaderExtent(layer.header, relief, false);
    const f32 rx0 = relief.min.x, ry0 = relief.min.y, rx1 = relief.max.x, ry1 = relief.max.y;
    // Only the part of the frame over the relief is scanned; a frame beside it returns before the
    // form file is opened.
    TExtent2D box{{1, std::max(x0, rx0), std::max(y0, ry0)}, {5, std::min(x1, rx1), std::min(y1, ry1)}};
    if (!(box.max.x - box.min.x > 0) || !(box.max.y - box.min.y > 0)) return;

    // The form is trusted only after the check: its columns size the rows
    // read and its rows where they are read.
    const TReliefCheck check = CheckReliefFile(formFile);
    if (check != TReliefCheck::Ok) {
        if (check != TReliefCheck::Missing) ShowFormRefused(formFile);
        return;
    }
    TReliefFormSampler form;
    GuardedReset(form.file, formFile, 2, 0);
    if (!form.file.IsOpen()) return;
    i32 done = 0;
    GuardedBlockRead(form.file, &form.header, kReliefHeaderRecords, done);
    form.header.x0 = form.header.y0 = form.header.z0 = 0;
    ValidateReliefHeader(form.header);
    const TReliefHeader& lh = layer.header;
    // Converts form height steps to layer steps: form dz 0.02, layer dz 0.01 and S.z 1.5 give 3.
    form.factor = f64(form.header.dz) / f64(lh.dz) * f64(s.value);
    // Samples count from zmin, so the scaled minimum is added back to the base height: P.z = 5,
    // zminMm = -2, S.z = 1.5 and a layer dz of 0.01 give 500 - 300 = 200.
    const i32 offset = Round(f64(p.value) / f64(lh.dz)) + Round(f64(form.header.zminMm) * f64(s.value) / f64(lh.dz));
    form.upper.assign(form.header.columns, -1);
    form.lower.assign(form.header.columns, -1);

    TCrossingList crossings;
    f64 yStart = 0, yEnd = 0;
    GridScanRange(yStart, yEnd, lh, box);
    for (i32 line = 0;; ++line) {
        // Computed from the line number, not by repeated subtraction, so rounding errors do not
        // add up.
        const f64 y = yStart - f64(line) * f64(lh.dy);
        if (!(y >= yEnd)) break;
        i32 n = 0;
        ScanLineCrossings(points, 5, crossings, n, f64(lh.dy) / 20.0, y);
        if (n > 0) {
            i16* row = SelectLayerRow(layer, rowIndex, y);
            FillPlacedSpans(layer, row, form, crossings, n, y, p, s, angle, offset);
        }
        // A short read without an I/O state must still give an error, hence the fallback code.
        // Both breaks lead to the close below.
        if (form.readFailed) {
            CamError = ReliefIoState != 0 ? ReliefIoState : kReliefIoBlock;
            break;
        }
        if (ReliefEscPressed()) {
            CamError = 1;
            break;
        }
    }
    GuardedClose(form.file);
}

void RasterReliefFile(TReliefRaster& layer, i32& rowIndex, const TVectorRecord& p, f32 angle,
                      const TVectorRecord& s, const std::string& formFile, const TExtent3D& formExtent, u8) {
    TPlacementOutline outline;
    i32 count = 0;
    ReliefPlacementOutline(p, s, formExtent, false, count, outline, angle);
    RasterReliefFileInOutline(layer, rowIndex, p, s, angle, formFile, outline.data());
}

// Half the scaled size, turned by the angle, is taken off P: a 40 x 20 form at scale 1 and angle 0
// with P (100, 50) moves to (80, 40). A second call with the same variable shifts it again, so the
// centre must be set anew.
void RasterReliefFileCentred(TReliefRaster& layer, i32& rowIndex, TVectorRecord& p, f32 angle,
                             const TVectorRecord& s, const std::string& formFile, const TExtent3D& formExtent,
                             u8 interactive) {
    f32 dx = -(formExtent.max.x - formExtent.min.x) / 2 * s.x;
    f32 dy = -(formExtent.max.y - formExtent.min.y) / 2 * s.y;
    RotateVector(dx, dy, angle);  // locals: the packed P is not bound
    p.x += dx;
    p.y += dy;
    RasterReliefFile(layer, rowIndex, p, angle, s, formFile, formExtent, interactive);
}

// The layer is closed even when the raster placed nothing or stopped early. The outline must hold
// at least five records.
void InsertReliefFileAsLayer(const TVectorRecord& p, const TVectorRecord& s, TCombineMode mode, f32 angle,
                             const std::string& formFile, const TVectorRecord* outline) {
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    RasterReliefFileInOutline(layer, rowIndex, p, s, angle, formFile, outline);
    CloseLayer(layer, 0, mode);
}

}  // namespace quor
