/*
 * Prepares the data behind the 3D relief view and keeps its drawing out of here. For a surface,
 * the working relief is resampled into a fine and a coarse quad file, and the fine extent gives
 * the view cube. A height grid laid over such a cube then takes the turned quads, highest value
 * per cell. ReverseGridRows has to run between rasterising and shading, because the first writes
 * row 0 as the lowest y while the second measures y down from row 0. Shading overwrites the
 * heights with brightness, so each new angle needs a fresh grid.
 */
#include "relief_tools/ReliefView3DModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefTransforms.h"
#include "relief/TriangleRaster.h"

namespace quor {

namespace {
constexpr f32 kQuadFarLimit = 1.0e7f;  // mm
}  // namespace

i16 View3DMode = 0;
u8 View3DModelStale = 0;
TRecordBuffer View3DVectors;

void InitReliefView3DModel() {
    View3DMode = 0;
    View3DModelStale = 0;
    FreeRecordBuffer(View3DVectors);
}

TView3DRecord ReadView3DRecord() {
    TView3DRecord r{};
    ReadParamRecord(kView3DRecord, &r, i32(sizeof r));
    return r;
}

void WriteView3DRecord(const TView3DRecord& r) { WriteParamRecord(kView3DRecord, &r, i32(sizeof r)); }

// Both limits are valid themselves: 400 and 1600 are kept, while 399 or 1601 falls back to the
// default instead of being moved to the nearer limit.
i16 CheckedView3DResolution(i16 value) {
    return value < 400 || value > 1600 ? kView3DDefaultResolution : value;
}

// The thresholds lie halfway between the listed resolutions, so any value snaps to a near one: 850
// gives index 3, which View3DResolutionOfIndex turns into 800. The listed values 400, 600 and so
// on to 1600 survive the round trip unchanged.
i32 View3DResolutionIndex(i16 resolution) {
    if (resolution <= 500) return 1;
    if (resolution <= 700) return 2;
    if (resolution <= 900) return 3;
    if (resolution <= 1100) return 4;
    if (resolution <= 1300) return 5;
    if (resolution <= 1500) return 6;
    return 7;
}

i16 View3DResolutionOfIndex(i32 index) { return i16(200 + 200 * std::clamp(index, 1, 7)); }

// ---- The vector model --------------------------------------------------------------

void LoadModelVectors(const std::string& name, TRecordBuffer& b) {
    // The old model goes first, so a name that yields no records leaves the buffer freed instead
    // of showing the previous model.
    FreeRecordBuffer(b);
    std::vector<std::string> files;
    if (name == "WLayer") {
        for (int n = 0; n <= 15; ++n) files.push_back(WLayerTmpName(n));
    } else if (name == "PLayer") {
        for (int n = 15; n >= 0; --n) files.push_back(PLayerTmpName(n));
    } else {
        files.push_back(name);
    }
    // Records are gathered here first because the total is known only after the last file; the
    // target buffer is then allocated once at its exact size.
    std::vector<TVectorRecord> all;
    for (const std::string& f : files) {
        TRecordBuffer one;
        LoadVectorFile(f, one);
        if (one.count > 0) all.insert(all.end(), one.records, one.records + one.count);
        FreeRecordBuffer(one);
    }
    if (all.empty()) return;
    AllocRecordBufferN(b, i32(all.size()));
    if (b.records == nullptr) return;
    std::copy(all.begin(), all.end(), b.records);
    b.count = i32(all.size());
}

// Walks the records in order, since a kind-156 record sets the depth for the kind 10 and 11
// records after it. That depth also carries over from one joined file to the next, so the loading
// order matters. A depth of 3 gives z = -3.
void VectorModelExtent(const TRecordBuffer& b, TExtent3D& extent) {
    InitExtent3D(extent);
    extent.min.value = kEmptyExtentMin;
    extent.max.value = kEmptyExtentMax;
    f32 depth = 0;
    for (i32 k = 0; k < b.count && b.records != nullptr; ++k) {
        const TVectorRecord& v = b.records[k];
        // This test comes before the kind is looked at, so a kind-156 record with a broken
        // coordinate is skipped too and the earlier depth stays in force.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.value)) continue;
        if (v.kind == 156) depth = v.value;
        if (v.kind < 10 || v.kind > 12) continue;
        WidenExtent3D(extent, v.x, v.y, -(v.kind == 12 ? v.value : depth));
    }
}

void ViewCubeOfExtent(const TExtent3D& extent, TExtent3D& cube) {
    f64 cx = 0, cy = 0, cz = 0, r = 0;
    const TVectorRecord& a = extent.min;
    const TVectorRecord& b = extent.max;
    // Comparisons with NaN are false, but infinities could pass them, hence the separate finite
    // tests. An unusable extent leaves centre and radius at 0.
    const bool usable = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.value) && std::isfinite(b.x) &&
                        std::isfinite(b.y) && std::isfinite(b.value) && a.x <= b.x && a.y <= b.y &&
                        a.value <= b.value;
    if (usable) {
        cx = (f64(a.x) + b.x) / 2;
        cy = (f64(a.y) + b.y) / 2;
        cz = (f64(a.value) + b.value) / 2;
        const f64 hx = (f64(b.x) - a.x) / 2, hy = (f64(b.y) - a.y) / 2, hz = (f64(b.value) - a.value) / 2;
        // Half the space diagonal is the farthest a corner can get from the centre when turned. An
        // extent of 30 x 40 x 0 mm has halves 15, 20 and 0, a half diagonal of 25 and so r = 25.5.
        r = 1.02 * std::sqrt(hx * hx + hy * hy + hz * hz);
    }
    cube.min = {1, f32(cx - r), f32(cy - r), f32(cz - r)};
    cube.max = {5, f32(cx + r), f32(cy + r), f32(cz + r)};
}

// ---- The surface model ---------------------------------------------------------------

namespace {

// The working relief resampled by f into a quad file; the extent of the
// quads written. False when the relief could not be read or the file not
// written.
bool View3DQuadsOf(const std::string& relief, f32 fraction, const char* file, TExtent3D& extent) {
    TReliefRaster raster;
    LoadReliefRecord(relief, raster);
    if (raster.Rows() == 0) return false;
    // Only a fraction strictly between 0 and 1 resamples; 0, 1, anything beyond and NaN keep the
    // relief at its full resolution.
    if (fraction > 0.0f && fraction < 1.0f) {
        // Resampling may change the shared I/O state, which is put back so that callers still see
        // the state left by loading the relief.
        const i16 state = ReliefIoState;
        ResampleFloatRelief(raster, fraction);
        ReliefIoState = state;
    }
    return WriteReliefQuadFile(raster, file, extent, kQuadFlatTolerance);
}

}  // namespace

void RegenerateSurfaceModel(TView3DRecord& r) {
    UpdateViewPointFractions();
    // The record is read again after the update because r was read before it and may hold old
    // fractions. Only the two fractions are taken over; the other fields of r stay as the caller
    // passed them.
    const TView3DRecord fresh = ReadView3DRecord();
    r.fraction1 = fresh.fraction1;
    r.fraction2 = fresh.fraction2;
    std::string relief;
    WorkReliefName(relief);
    TExtent3D fine{}, coarse{};
    // The coarse file is not attempted when the fine one fails. Its extent is not used afterwards:
    // box, centre and model state all come from the fine quads.
    const bool ok = View3DQuadsOf(relief, r.fraction1, kQuadFileFine, fine) &&
                    View3DQuadsOf(relief, r.fraction2, kQuadFileCoarse, coarse);
    r.extentMin = fine.min;
    r.extentMax = fine.max;
    // The model turns about its middle; its box is the view cube.
    TExtent3D cube{};
    ViewCubeOfExtent(fine, cube);
    r.centre = {0, (cube.min.x + cube.max.x) / 2, (cube.min.y + cube.max.y) / 2, (cube.min.value + cube.max.value) / 2};
    r.boxMin = cube.min;
    r.boxMax = cube.max;
    // A relief that gives no quads (all flat) is no model: nothing turns and
    // the view shows its background.
    r.modelState = ok && fine.min.value <= fine.max.value ? kView3DQuadModel : kView3DNoModel;
    r.wixy = r.wiyz = r.wixz = 0;
    WriteView3DRecord(r);
}

void RegenerateModel3D() {
    if (View3DModelStale == 0) return;
    TView3DRecord r = ReadView3DRecord();
    if (r.source == 1) RegenerateSurfaceModel(r);
    // Cleared for every source and also after a failed surface, so nothing is retried until the
    // flag is set again.
    View3DModelStale = 0;
}

// ---- Rotation by the mouse ----------------------------------------------------------------

f32 WrapView3DAngle(f32 degrees) {
    if (!std::isfinite(degrees)) return 0;
    // Shifting by 180 lets one fmod do the wrapping: 190 becomes 370, then 10, then -170. fmod
    // keeps the sign of its input, so -190 leaves -10 and needs the added 360 to end at 170.
    // Exactly 180 comes out as -180.
    f64 a = std::fmod(f64(degrees) + 180.0, 360.0);
    if (a < 0) a += 360.0;
    return f32(a - 180.0);
}

// Splits one drag into tilt and turn by where the cursor is. Up to 0.8 of the radius it is all
// tilt, at the rim and beyond all turn, with a linear change between: at 0.9 of the radius u is
// 0.1 and each share is one half.
void RotationDragStep(TView3DAngles& a, f32 dx, f32 dy, f32 x, f32 y, f32 cx, f32 cy, f32 radius) {
    if (!(radius > 0)) return;
    const f64 R = radius;
    auto u = [&](f64 d) { return std::max(std::min(d / R, 1.0) - 0.8, 0.0); };
    auto w = [&](f64 d) { return 1.0 - u(d) / 0.2; };
    // The weight uses the distance across the drag direction, so a horizontal drag loses its tilt
    // near the top or bottom. With radius 100, a 10 mm drag through the centre changes the angle
    // by 10 * 30 / 100 = 3 degrees.
    a.wixz = f32(std::clamp(f64(a.wixz) - dx * w(std::fabs(f64(y) - cy)) * 30.0 / R, -90.0, 90.0));
    a.wiyz = f32(std::clamp(f64(a.wiyz) - dy * w(std::fabs(f64(x) - cx)) * 30.0 / R, -90.0, 90.0));
    f64 s;
    // The larger component alone decides the sense of the turn, and a tie counts as vertical. A
    // drag to the right lowers the angle above the centre and raises it below, so the turn follows
    // the cursor around the rim.
    if (std::fabs(dx) > std::fabs(dy)) {
        const bool above = y > cy;
        s = dx > 0 ? (above ? -1.0 : 1.0) : (above ? 1.0 : -1.0);
    } else {
        const bool right = x > cx;
        s = dy > 0 ? (right ? 1.0 : -1.0) : (right ? -1.0 : 1.0);
    }
    const f64 r = std::hypot(f64(x) - cx, f64(y) - cy);
    a.wixy = WrapView3DAngle(f32(a.wixy + s * std::hypot(f64(dx), f64(dy)) * (u(r) / 0.2) * 30.0 / R));
}

// ---- The surface grid ----------------------------------------------------------------------

bool MakeSurfaceGrid(TReliefRaster& grid, i32 n, const TExtent3D& cube, f32 minRange) {
    n = std::clamp(n, 2, 1600);
    // The lower bound keeps the cell size above zero for the cube of an empty model, as later
    // steps divide by it.
    const f64 width = std::max(f64(cube.max.x) - cube.min.x, 1e-6);
    const f64 height = std::max(f64(cube.max.y) - cube.min.y, 1e-6);
    f64 range = f64(cube.max.value) - cube.min.value;
    // Written as a negated comparison so that a NaN range also takes the replacement.
    if (!(range >= minRange)) range = std::max(f64(minRange), 1e-6);
    const f64 mid = (f64(cube.max.value) + cube.min.value) / 2;
    TReliefHeader& h = grid.header;
    // Raw 0 stands for the middle height and 65534 steps span the range, so 65.534 mm gives steps
    // of 0.001 mm. The cell size is width / n, which puts the last column one cell short of the
    // cube's far side.
    InitReliefHeader(h, n, n, kReliefUnset, kReliefUnset, f32(width / n), f32(height / n), f32(range / 65534.0),
                     cube.min.x, cube.min.y, std::isfinite(mid) ? f32(mid) : 0.0f, "Surf");
    if (!AllocRaster(grid)) return false;
    FillRaster(grid, kReliefUnset);
    // ShadeSurfaceGrid reads zmin as the mark of an untouched cell, so it must equal the fill
    // value.
    h.zmin = h.zmax = kReliefUnset;
    return true;
}

namespace {

// The turn of RotatePoint3D as sines and cosines taken once per frame: the
// x/y plane, then y/z, then x/z, a zero angle skipped.
struct TRv3Turn {
    f64 cx = 0, cy = 0, cz = 0;
    f64 ca = 1, sa = 0, cb = 1, sb = 0, cc = 1, sc = 0;
    bool a = false, b = false, c = false;

    // The angles go straight into cos and sin and so must be in radians, unlike the degrees of
    // RotationDragStep.
    TRv3Turn(const TVectorRecord& centre, f32 wixy, f32 wiyz, f32 wixz)
        : cx(centre.x), cy(centre.y), cz(centre.value), a(wixy != 0), b(wiyz != 0), c(wixz != 0) {
        ca = std::cos(f64(wixy));
        sa = std::sin(f64(wixy));
        cb = std::cos(f64(wiyz));
        sb = std::sin(f64(wiyz));
        cc = std::cos(f64(wixz));
        sc = std::sin(f64(wixz));
    }
    void Apply(f64& x, f64& y, f64& z) const {
        x -= cx;
        y -= cy;
        z -= cz;
        if (a) {
            // The new x waits in u because the next line still needs the old one. The three turns
            // do not commute, so their order is part of what the angles mean.
            const f64 u = x * ca - y * sa;
            y = x * sa + y * ca;
            x = u;
        }
        if (b) {
            const f64 u = y * cb - z * sb;
            z = y * sb + z * cb;
            y = u;
        }
        if (c) {
            const f64 u = x * cc - z * sc;
            z = x * sc + z * cc;
            x = u;
        }
        x += cx;
        y += cy;
        z += cz;
    }
};

// Scan-converts one quad: for each grid row it covers, the edges are cut at the row's y, the cuts
// are sorted by x and each pair is filled as a span.
void Rv3RasteriseTurned(TReliefRaster& grid, const TQuadRecord& quad, const TRv3Turn& turn) {
    struct P {
        f64 x, y, z;
    } p[4];
    for (int k = 0; k < 4; ++k) {
        f64 x = quad.corner[k].x, y = quad.corner[k].y, z = quad.corner[k].value;
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
        turn.Apply(x, y, z);
        // Far beyond any plate (a damaged file): no cell of the view.
        if (!(std::fabs(x) < kQuadFarLimit && std::fabs(y) < kQuadFarLimit && std::fabs(z) < kQuadFarLimit)) return;
        p[k] = {x, y, z};
    }
    const TReliefHeader& h = grid.header;
    const i32 rows = grid.Rows();
    f64 top = p[0].y, bottom = top;
    for (const P& q : p) {
        top = std::max(top, q.y);
        bottom = std::min(bottom, q.y);
    }
    // Only rows whose y lies within the quad are visited. With y0 = 0 and dy = 0.5, a quad from
    // 1.2 to 2.6 gives rows 5 down to 3; one that fits between two rows gives first below last and
    // no pass.
    const f64 rTop = std::floor((top - h.y0) / h.dy), rBottom = std::ceil((bottom - h.y0) / h.dy);
    const i32 first = i32(std::min(rTop, f64(rows - 1)));
    const i32 last = i32(std::max(rBottom, 0.0));
    const f64 nudge = f64(h.dy) / 20.0;
    for (i32 r = first; r >= last; --r) {
        f64 y = f64(h.y0) + f64(r) * h.dy;
        // A scan line through a corner is moved down by a twentieth of a row and tried again, at
        // most half a row in all. The result is still written to row r; if no attempt succeeds,
        // the row gets nothing from this quad.
        for (int attempt = 0; attempt < 11; ++attempt, y -= nudge) {
            std::array<std::pair<f64, f64>, 4> cross{};
            int count = 0;
            bool corner = false;
            for (int k = 0; k < 4; ++k) {
                const P& a = p[k];
                const P& b = p[(k + 1) % 4];
                if (a.y == y) corner = true;
                // An edge counts only when exactly one end lies below the line, which also drops
                // horizontal edges before the division by b.y - a.y.
                if ((a.y < y) == (b.y < y)) continue;
                const f64 t = (y - a.y) / (b.y - a.y);
                cross[std::size_t(count++)] = {a.x + t * (b.x - a.x), a.z + t * (b.z - a.z)};
            }
            if (corner || (count & 1)) continue;
            // At most four crossings: sorted by x in place.
            for (int i = 1; i < count; ++i)
                for (int j = i; j > 0 && cross[std::size_t(j)].first < cross[std::size_t(j - 1)].first; --j)
                    std::swap(cross[std::size_t(j)], cross[std::size_t(j - 1)]);
            // A quad folded by its turn can be cut four times, which gives two separate spans.
            for (int k = 0; k + 1 < count; k += 2)
                FillTriangleSpan(grid, grid.Row(r), f32(cross[std::size_t(k)].first),
                                 f32(cross[std::size_t(k + 1)].first), f32(cross[std::size_t(k)].second),
                                 f32(cross[std::size_t(k + 1)].second));
            break;
        }
    }
}

}  // namespace

void RasteriseQuad(TReliefRaster& grid, TQuadRecord quad, const TVectorRecord& centre, f32 wixy, f32 wiyz,
                   f32 wixz) {
    Rv3RasteriseTurned(grid, quad, TRv3Turn(centre, wixy, wiyz, wixz));
}

bool RasteriseQuadFile(std::string_view fileName, TReliefRaster& grid, const TVectorRecord& centre, f32 wixy,
                       f32 wiyz, f32 wixz) {
    TFile f;
    // Reading IOResult clears it, so an older error is not mistaken for a failed open; it is put
    // back if the open does fail.
    const i32 pending = IOResult();
    sys::Assign(f, fileName);
    const u8 mode = FileMode;
    // Mode 0 opens for reading only. FileMode is global and is restored right after the open.
    FileMode = 0;
    sys::Reset(f, 1);
    FileMode = mode;
    if (IOResult() != 0) {
        if (pending != 0) SetIOResult(pending);
        // A file that cannot be opened counts as no quads, not as a stop; false is kept for Esc.
        return true;
    }
    const TRv3Turn turn(centre, wixy, wiyz, wixz);
    std::vector<TQuadRecord> block(std::size_t(kQuadBufferQuads / 4));
    // The buffer is indexed as TQuadRecord but sized with kQuadRecordBytes, so the two sizes have
    // to agree.
    const i64 blockBytes = i64(block.size()) * kQuadRecordBytes;
    bool stopped = false;
    for (;;) {
        i64 done = 0;
        sys::BlockRead(f, block.data(), blockBytes, &done);
        if (IOResult() != 0) break;
        const i64 quads = done / kQuadRecordBytes;  // a cut record at the end is left
        for (i64 q = 0; q < quads; ++q) Rv3RasteriseTurned(grid, block[std::size_t(q)], turn);
        if (done < blockBytes) break;
        if (KernelEscPressed()) {
            stopped = true;
            CamError = 1;
            break;
        }
    }
    sys::Close(f);
    IOResult();
    return !stopped;
}

void ReverseGridRows(TReliefRaster& grid) {
    const i32 rows = grid.Rows();
    // Only the row table entries change places, not the cells. The header keeps its y0, so quads
    // rasterised after this would land upside down.
    for (i32 i = 0; i < rows / 2; ++i) std::swap(grid.rowTable[i], grid.rowTable[rows - 1 - i]);
}

bool ShadeSurfaceGrid(TReliefRaster& grid, f32 lightX, f32 lightY, f32 lightZ) {
    TReliefHeader& h = grid.header;
    const i32 rows = grid.Rows(), columns = grid.Columns();
    if (rows < 2 || columns < 2) return true;
    // Taken before the loop because the header's range is replaced at the end.
    const i16 rawMin = h.zmin;
    const f64 dx = h.dx, dy = h.dy, dz = h.dz;
    // The light is moved into the frame of the cells: x from the left edge, y downwards from the
    // top and z from the height of raw 0.
    const f64 lx = f64(lightX) - h.x0, ly = f64(h.y0) + f64(rows) * dy - lightY, lz = f64(lightZ) - h.z0;
    i16 largest = -1;
    for (i32 i = 0; i + 1 < rows; ++i) {
        i16* row = grid.Row(i);
        const i16* below = grid.Row(i + 1);
        for (i32 j = 0; j + 1 < columns; ++j) {
            const i16 v = row[j];
            if (v <= rawMin) {
                row[j] = -1;
                continue;
            }
            const f64 px = j * dx, py = i * dy, pz = v * dz;
            const f64 ex = lx - px, ey = ly - py, ez = lz - pz;
            const f64 d2 = ex * ex + ey * ey + ez * ez;
            // row[j + 1] still holds its height: the row is shaded left to right.
            const f64 nx = dz * (f64(v) - row[j + 1]), ny = dz * (f64(v) - below[j]), nz = dx + dy;
            const f64 n2 = nx * nx + ny * ny + nz * nz;
            i16 value = 0;
            if (d2 > 0 && n2 > 0) {
                // The normal is stretched to the light's distance, so t is the chord between the
                // two directions on a unit circle. Facing the light t is 0 and the value 22627; at
                // 60 degrees t is 1 and the value 6627; from 90 degrees on it is 0.
                const f64 s = std::sqrt(d2 / n2);
                const f64 qx = px + s * nx - lx, qy = py + s * ny - ly, qz = pz + s * nz - lz;
                const f64 t = std::sqrt((qx * qx + qy * qy + qz * qz) / d2);
                value = i16(std::lround(std::max(std::sqrt(2.0) - t, 0.0) * 16000.0));
            }
            row[j] = value;
            largest = std::max(largest, value);
        }
        // The last column has no right neighbour to take a slope from, so it repeats the one
        // before; the last row does the same after the loop.
        row[columns - 1] = row[columns - 2];
        if (KernelEscPressed()) {
            CamError = 1;
            // At this point the upper rows hold brightness, the rest still heights, and the header
            // its old range, so the grid is not fit to be shown.
            return false;
        }
    }
    std::copy(grid.Row(rows - 2), grid.Row(rows - 2) + columns, grid.Row(rows - 1));
    h.zmin = -1;
    h.zmax = largest;
    return true;
}

u32 View3DBackgroundColour(i16 index, u32 configured) {
    switch (index) {
        case 0:
        case 1: return configured;
        case 2: return 0x020202u;
        case 3: return 0x464646u;
        case 4: return 0xB4B4B4u;
        case 5: return 0xFEFEFEu;
        case 6: return 0xFCFF71u;
        case 7: return 0xFFCD71u;
        case 8: return 0x7175FFu;
        default: return 0x128DC2u;
    }
}

}  // namespace quor
