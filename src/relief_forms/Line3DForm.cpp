/*
 * Sweeps a height profile along the selected contours into a relief layer, with the line's height
 * carried by the contour records themselves. The selection file is the shared state:
 * NormaliseLine3D and ApplyLineZRamp each read it, change the list and write it back, and
 * FillLine3DLayer reads it again. The ramp therefore has to be in the file before the fill, which
 * takes z from the records and ignores z0 and z1. SweepLine3DRecords walks the records and lets an
 * L3dSweep raise the cells. WriteBackObjectRecords returns edited contours to the object layer by
 * their tag.
 */
#include "relief_forms/Line3DForm.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "commands/SelectionCopies.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "platform/PascalFile.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormFrame.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

namespace {

constexpr f64 kL3dSamePoint = 0.001, kL3dWriteAbove = 0.0005;
constexpr f32 kL3dPenUp = -10000.0f;

bool L3dNear(const TVectorRecord& a, const TVectorRecord& b) {
    return std::fabs(f64(a.x) - b.x) < kL3dSamePoint && std::fabs(f64(a.y) - b.y) < kL3dSamePoint;
}

bool L3dFinite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value); }

f64 L3dDistance(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(f64(b.x) - a.x, f64(b.y) - a.y);
}

// A grid index kept within -1..count (a bound outside the grid stays
// outside it; not a number gives an empty range).
i32 L3dIndex(f64 v, i32 count) {
    if (!(v >= -1.0)) return v > 0 ? count : -1;
    return i32(std::min(v, f64(count)));
}

// The height a profile value gives with the line's height z.
f64 L3dHeight(f64 profile, f64 z, f64 top, i16 variant) {
    // Raise puts the profile's highest value at the line's height: with top 5, profile 3 and z 10
    // the result is 8, and the peak gives 10. Scale gives 30 for the same values, the plain sum
    // 13.
    if (variant == kLine3DRaise) return profile + z - top;
    if (variant == kLine3DScale) return profile * z;
    return profile + z;
}

// One sweep over an open layer. The caller has to set top before the first stamp, because the
// raise variant subtracts it; rowIndex is carried from cell to cell for SelectLayerRow.
struct L3dSweep {
    TReliefRaster& layer;
    const TProfileCurve& curve;
    i16 variant;
    f64 top = 0;
    i32 rowIndex = 0;

    void Store(i32 row, i32 column, f64 g) {
        if (!(g > kL3dWriteAbove)) return;
        i16* cells = SelectLayerRow(layer, rowIndex, layer.header.y0 + row * layer.header.dy);
        if (cells) StoreFormHeight(cells, column, layer.Columns(), g, layer.header.dz, true);
    }
    // Profile sample by index, no interpolation.
    f64 Sample(f64 d) const {
        const i32 k = i32(std::clamp(std::floor(d / curve.step), 0.0, f64(kProfileSampleCount - 1)));
        return curve.samples[k];
    }
    // Profile value interpolated between its two samples; the end height at
    // and beyond the length.
    f64 Interpolated(f64 d) const {
        if (d >= curve.length) return curve.endHeight;
        const f64 u = d / curve.step;
        // Stops one short of the last index so that k + 1 stays inside the table. With step 0.5
        // and d 1.3, k is 2 and w 0.6: 0.4 of sample 2 plus 0.6 of sample 3.
        const i32 k = i32(std::clamp(std::floor(u), 0.0, f64(kProfileSampleCount - 2)));
        const f64 w = std::clamp(u - k, 0.0, 1.0);
        return curve.samples[k] * (1 - w) + curve.samples[k + 1] * w;
    }
    // Rounds inwards, so only columns with x within lo..hi count: with x0 0, dx 0.5, lo 1.2 and hi
    // 2.9 they are 3 to 5. A band beside the layer leaves first above last, and the loops do
    // nothing.
    void Columns(f64 lo, f64 hi, i32& first, i32& last) const {
        const f64 x0 = layer.header.x0, dx = layer.header.dx;
        first = std::max(0, L3dIndex(std::ceil((lo - x0) / dx), layer.Columns()));
        last = std::min(layer.Columns() - 1, L3dIndex(std::floor((hi - x0) / dx), layer.Columns()));
    }
    void Rows(f64 lo, f64 hi, i32& first, i32& last) const {
        const f64 y0 = layer.header.y0, dy = layer.header.dy;
        first = std::max(0, L3dIndex(std::ceil((lo - y0) / dy), i32(layer.header.rows)));
        last = std::min(i32(layer.header.rows) - 1, L3dIndex(std::floor((hi - y0) / dy), i32(layer.header.rows)));
    }
    void Point(const TVectorRecord& p) {
        const f64 L = curve.length, px = p.x, py = p.y, z = p.value;
        i32 c0 = 0, c1 = -1, r0 = 0, r1 = -1;
        Columns(px - L, px + L, c0, c1);
        Rows(py - L, py + L, r0, r1);
        for (i32 j = r0; j <= r1; ++j)
            for (i32 i = c0; i <= c1; ++i) {
                const f64 d = std::hypot(layer.header.x0 + i * layer.header.dx - px,
                                         layer.header.y0 + j * layer.header.dy - py);
                if (d <= L) Store(j, i, L3dHeight(Sample(d), z, top, variant));
            }
    }
    // Projects each cell on the segment: t is the position along it, across the distance from its
    // axis. For a (0, 0) with z 1 and b (10, 0) with z 3, cell (5, 2) has t 0.5 and across 2, so
    // the profile at 2 meets z 2. Cells beyond either end are left to Point.
    void Segment(const TVectorRecord& a, const TVectorRecord& b) {
        const f64 L = curve.length, ax = a.x, ay = a.y, bx = b.x, by = b.y, za = a.value, zb = b.value;
        const f64 ux = bx - ax, uy = by - ay, len2 = ux * ux + uy * uy;
        if (!(len2 > 0)) return;
        i32 c0 = 0, c1 = -1, r0 = 0, r1 = -1;
        Columns(std::min(ax, bx) - L, std::max(ax, bx) + L, c0, c1);
        Rows(std::min(ay, by) - L, std::max(ay, by) + L, r0, r1);
        const f64 len = std::sqrt(len2);
        for (i32 j = r0; j <= r1; ++j)
            for (i32 i = c0; i <= c1; ++i) {
                const f64 x = layer.header.x0 + i * layer.header.dx, y = layer.header.y0 + j * layer.header.dy;
                const f64 t = ((x - ax) * ux + (y - ay) * uy) / len2;
                // The rectangle of half-width L around the segment.
                const f64 across = std::fabs((x - ax) * uy - (y - ay) * ux) / len;
                if (t < 0 || t > 1 || across > L) continue;
                Store(j, i, L3dHeight(Interpolated(across), za + t * (zb - za), top, variant));
            }
    }
};

bool L3dReadSelection(std::vector<TVectorRecord>& records) {
    if (!ReadVectorRecords(kToolSelectionFile, records)) return false;
    if (records.size() > std::size_t(kLine3DRecordsMax)) records.resize(std::size_t(kLine3DRecordsMax));
    return true;
}

}  // namespace

std::vector<TVectorRecord> NormaliseLine3DRecords(const std::vector<TVectorRecord>& in,
                                                  std::vector<TVectorRecord>* ends) {
    std::vector<TVectorRecord> out;
    out.reserve(in.size() + 8);
    for (const TVectorRecord& r : in) {
        if (r.kind == 11 || r.kind == 12) {
            out.push_back(r);
        } else if (r.kind == 10 && r.value <= kL3dPenUp) {
            out.push_back(MakeRecord(11, r.x, r.y, 0.0f));
        } else if (r.kind == 10) {
            TVectorRecord p = r;
            p.kind = 12;
            // Move (0, 0) and draw (10, 0) become move (0, 0), point (0, 0), point (10, 0). The
            // inserted point carries the move's value as its z until the ramp overwrites it.
            if (!out.empty() && out.back().kind == 11) {
                TVectorRecord start = out.back();
                start.kind = 12;
                out.push_back(start);
                // ApplyLineZRampRecords drops a run whose length is not above zero, so a draw that
                // falls on its move is shifted in x.
                if (L3dNear(start, p)) p.x = f32(f64(p.x) + kL3dSamePoint);
            }
            out.push_back(p);
        }
    }
    if (ends != nullptr) {
        ends->clear();
        // A run with a single point enters ends twice, as start and as end. A point heading the
        // list without a move is not a start.
        for (std::size_t k = 0; k < out.size(); ++k) {
            if (out[k].kind != 12) continue;
            if (k > 0 && out[k - 1].kind == 11) ends->push_back(out[k]);
            if (k + 1 == out.size() || out[k + 1].kind == 11) ends->push_back(out[k]);
        }
    }
    return out;
}

bool NormaliseLine3D(std::vector<TVectorRecord>* ends) {
    std::vector<TVectorRecord> records;
    if (!L3dReadSelection(records)) return false;
    return ReplaceVectorFileWhole(kToolSelectionFile, NormaliseLine3DRecords(records, ends));
}

// Measures the length c of each run, then walks it again and sets heights by the length s so far.
// Pen-up draws are not told apart here, so NormaliseLine3DRecords has to turn them into moves
// first. Applied to its own output it only rewrites the heights, so it can be repeated with other
// values.
std::vector<TVectorRecord> ApplyLineZRampRecords(const std::vector<TVectorRecord>& in, f32 z0, f32 z1) {
    std::vector<TVectorRecord> out;
    out.reserve(in.size() + 8);
    std::size_t k = 0;
    while (k < in.size()) {
        if (in[k].kind != 11) {
            ++k;
            continue;
        }
        std::vector<TVectorRecord> run{in[k]};
        for (++k; k < in.size() && in[k].kind != 11; ++k)
            if (in[k].kind == 10 || in[k].kind == 12) run.push_back(in[k]);
        if (run.size() < 2) continue;
        bool finite = true;
        f64 c = 0;
        for (std::size_t i = 0; i < run.size(); ++i) {
            finite = finite && std::isfinite(run[i].x) && std::isfinite(run[i].y);
            if (i > 0) c += L3dDistance(run[i - 1], run[i]);
        }
        // A run with a point that is no number has no course: dropped as
        // one of no length.
        if (!finite || !(c > 0)) continue;
        // The copy lies on the move, so it adds nothing to c and gets z0 itself.
        if (run[1].kind != 12) {
            TVectorRecord start = run[0];
            start.kind = 12;
            run.insert(run.begin() + 1, start);
        }
        out.push_back(run[0]);
        f64 s = 0;
        for (std::size_t i = 1; i < run.size(); ++i) {
            s += L3dDistance(run[i - 1], run[i]);
            TVectorRecord p = run[i];
            p.kind = 12;
            // With z0 1, z1 3 and c 10, a point 4 along the run gets 1 + 4 * 2 / 10 = 1.8 and the
            // last one 3.
            p.value = f32(f64(z0) + s * (f64(z1) - f64(z0)) / c);
            out.push_back(p);
        }
    }
    return out;
}

bool ApplyLineZRamp(f32 z0, f32 z1) {
    std::vector<TVectorRecord> records;
    if (!L3dReadSelection(records)) return false;
    return ReplaceVectorFileWhole(kToolSelectionFile, ApplyLineZRampRecords(records, z0, z1));
}

void SweepLine3DRecords(const std::vector<TVectorRecord>& records, TReliefRaster& layer, const TProfileCurve& curve,
                        u8 endType, i16 variant) {
    // The negated comparisons also end the call for a length, step or cell size that is not a
    // number.
    if (!(curve.length > 0) || !(curve.step > 0) || layer.Columns() <= 0 || layer.header.rows <= 0) return;
    const f64 dx = layer.header.dx;
    if (!(dx > 0) || !(layer.header.dy > 0) || !(layer.header.dz > 0)) return;
    L3dSweep sweep{layer, curve, variant};
    f32 top = 0;
    ProfileMaxHeight(curve, top);
    sweep.top = top;
    const bool round = endType == 1;
    bool havePrev = false;
    TVectorRecord prev{};
    // prev is the last move or point of the current run. Points are ignored until a move opens a
    // run, and other kinds are passed over without breaking it.
    for (std::size_t k = 0; k < records.size() && CamError <= 0; ++k) {
        const TVectorRecord& r = records[k];
        if (!L3dFinite(r) && (r.kind == 11 || r.kind == 12)) {
            // A record that is no number ends its run.
            havePrev = false;
        } else if (r.kind == 11) {
            prev = r;
            havePrev = true;
        } else if (r.kind == 12 && havePrev) {
            if (prev.kind == 11) {
                // A run's start: its first point, stamped with round ends.
                if (round) sweep.Point(r);
            } else if (L3dDistance(prev, r) <= dx) {
                // A step no longer than one column width is not swept; one stamp at the higher of
                // its two heights stands for it, 2.5 for heights 2 and 2.5.
                if (round) {
                    TVectorRecord p = r;
                    const f32 a = prev.value, b = r.value;
                    p.value = std::max(a, b);
                    sweep.Point(p);
                }
            } else {
                sweep.Segment(prev, r);
                // This stamp rounds the end and also fills the outer wedge where the next segment
                // turns away; flat ends go without it.
                if (round) sweep.Point(r);
            }
            prev = r;
        }
        if (ReliefEscPressed()) CamError = 1;
    }
}

// The row index argument is not used, as L3dSweep keeps its own. The curve is loaded from the work
// copy of the profile, so the transfer has to come before the load.
void FillLine3DLayer(const TLine3DParams& p, TReliefRaster& layer, i32&) {
    if (FileSizeOf(p.profile) < 2) {
        ReportMissingFile(p.profile);
        return;
    }
    TransferVectorFile(p.profile, kProfileWorkFile, kTransferReplace, -1);
    std::vector<TVectorRecord> records;
    if (!L3dReadSelection(records) || records.size() < 2) return;
    // A stored object's contours are joined by pen-up links.
    records = NormaliseLine3DRecords(records);
    auto curve = std::make_unique<TProfileCurve>();
    LoadProfileCurve(kProfileWorkFile, curve->samples, curve->length, curve->step, curve->endHeight);
    // A move and a point on the same spot form a dot. It is stamped round whatever the end type,
    // since flat ends write nothing at a run's start.
    if (records.size() == 2 && L3dNear(records[0], records[1])) {
        // A single point: the point stamp at the second record.
        std::vector<TVectorRecord> point{MakeRecord(11, records[1].x, records[1].y),
                                         MakeRecord(12, records[1].x, records[1].y, records[1].value)};
        SweepLine3DRecords(point, layer, *curve, 1, p.variant);
        return;
    }
    SweepLine3DRecords(records, layer, *curve, p.endType, p.variant);
}

void Compute3DLine(const std::string& profile, u8 endType, TCombineMode mode, i16 variant, f32, f32) {
    TLine3DParams p;
    p.profile = profile;
    p.endType = endType;
    p.mode = mode;
    p.variant = variant;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) FillLine3DLayer(p, layer, rowIndex);
    // Called even when opening or filling set CamError, so that the layer opened above is closed
    // on each path.
    CloseLayer(layer, 0, mode);
}

// Moves that repeat the tag stay inside the run: with moves tagged 5, 5 and 7, the run for 5
// covers both contours and end is the index of the third move. Tags are compared exactly.
void FindObjectRun(const std::vector<TVectorRecord>& stored, f32 tag, std::size_t& begin, std::size_t& end) {
    begin = end = stored.size();
    for (std::size_t k = 0; k < stored.size(); ++k)
        if (stored[k].kind == 11 && stored[k].value == tag) {
            begin = k;
            break;
        }
    if (begin == stored.size()) return;
    for (end = begin + 1; end < stored.size(); ++end)
        if (stored[end].kind == 11 && stored[end].value != tag) break;
}

bool ReplaceVectorFileWhole(const std::string& file, const std::vector<TVectorRecord>& records) {
    // A vector-file extension beside the file, so the record writer accepts it.
    const std::string fresh = file + ".TMP";
    // Counting the records in the finished file catches a short write before the old file is
    // erased.
    if (!WriteVectorRecords(fresh, records) || FileRecordCount(fresh) != i32(records.size())) {
        EraseIfExists(fresh);
        return false;
    }
    EraseIfExists(file);
    RenameIfExists(fresh, file);
    return true;
}

bool WriteBackObjectRecords() {
    std::vector<TVectorRecord> line;
    // The first record's value is the tag that names the object's run; it outlives the ramp
    // because that leaves each kept move unchanged.
    if (!ReadVectorRecords(kToolSelectionFile, line) || line.empty()) return false;
    // The stored object contours are the relief object layer's.
    return ReplaceTaggedRecords(ReliefObjectLayerFile, kToolSelectionFile, line.front().value);
}

TLine3DParams ReadLine3DObject(i32 n) {
    TLine3DParams p;
    ReadLine3dProps(n, p.profile, p.z0, p.z1, p.endType, p.mode, p.variant);
    return p;
}

}  // namespace quor
