/*
 * Keeps planes given by three points as byte blocks inside the settings record and turns them into
 * the depth function that the body projection calls. Computing a plane sets its depth changes and
 * its defined flag; PlaneDepthOf then makes slopes and a constant from them, and must be given the
 * same layout, because the changes are stored per layout width and height. The planes per layer
 * also travel through a binary file and through lines of text. The last functions work on path
 * records: they prepare layer files without a tool header for the projection and split a finished
 * result into one file per tool station.
 */
#include "projection/LayerPlanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/SelectionCopies.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/Geometry2D.h"
#include "projection/ProjectionServices.h"
#include "relief/ReliefGuardedIo.h"
#include "toolpath/PathBlocks.h"

namespace quor {

namespace {

// The scratch copy of a layer file that gets an end record.
constexpr const char* kPlaneScratchFile = "VekAR3.TMP";
constexpr i32 kPlaneStationLast = 15;

// Planes are reached by byte offset and copied out, so a change to the copy reaches the settings
// only through PutPlaneAt.
TLayerPlane PlaneAt(const TProjectionSettings& s, i32 offset) {
    TLayerPlane p;
    std::memcpy(&p, reinterpret_cast<const u8*>(&s) + offset, sizeof p);
    return p;
}

void PutPlaneAt(TProjectionSettings& s, i32 offset, const TLayerPlane& p) {
    std::memcpy(reinterpret_cast<u8*>(&s) + offset, &p, sizeof p);
}

// Covers the two depth changes as well as the points and depths; kind and defined are not looked
// at.
bool PlaneNumbersFinite(const TLayerPlane& p) {
    for (int k = 0; k < 3; ++k) {
        const f32 d = p.depth[k], x = p.point[k].x, y = p.point[k].y;
        if (!std::isfinite(d) || !std::isfinite(x) || !std::isfinite(y)) return false;
    }
    const f32 w = p.widthChange, h = p.heightChange;
    return std::isfinite(w) && std::isfinite(h);
}

// The kind is set to 10 whatever the plane's point carries, so a default point of kind 0 enters
// the slope calculation like a placed one.
TVectorRecord PlanePointRecord(const TLayerPlane& p, int k) {
    const f32 x = p.point[k].x, y = p.point[k].y;
    return MakeRecord(10, x, y);
}

// The plane text's number: width 8, 3 decimals.
std::string PlaneTextNumber(f32 v) { return FormatReal(8, 3, v); }

// A field of the plane text as a number (blanks around it dropped); false
// when it holds none.
bool PlaneTextValue(std::string field, f32& v) {
    while (!field.empty() && field.back() == ' ') field.pop_back();
    const std::size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    i32 error = 0;
    // The text goes through the expression evaluator. v is written even when the field is refused,
    // so callers use it only after a true result.
    v = EvalNumberExpr(std::string_view(field).substr(first), error);
    return error == 0 && std::isfinite(v);
}

}  // namespace

TLayerPlane InclinedPlaneOf(const TProjectionSettings& s) { return PlaneAt(s, kInclinedPlaneAt); }
void SetInclinedPlane(TProjectionSettings& s, const TLayerPlane& p) { PutPlaneAt(s, kInclinedPlaneAt, p); }
// A layer outside 0..50 reads the nearest valid plane, while SetLayerPlane ignores such a layer,
// so a bad index cannot overwrite bytes beside the blocks. Layer 2, for example, starts at byte
// 181 + 2 * 48 = 277.
TLayerPlane LayerPlaneOf(const TProjectionSettings& s, int layer) {
    return PlaneAt(s, kLayerPlanesAt + i32(sizeof(TLayerPlane)) * std::clamp(layer, 0, kLayerPlaneCount - 1));
}
void SetLayerPlane(TProjectionSettings& s, int layer, const TLayerPlane& p) {
    if (layer < 0 || layer >= kLayerPlaneCount) return;
    PutPlaneAt(s, kLayerPlanesAt + i32(sizeof(TLayerPlane)) * layer, p);
}

bool ComputePlane(TLayerPlane& p, const TExtent2D& layout) {
    // Cleared before any test, so every failure leaves the plane not defined. Zeroing the changes
    // also keeps an old value that is not finite from failing PlaneNumbersFinite below.
    p.defined = 0;
    p.widthChange = 0;
    p.heightChange = 0;
    // Subtracted in f64 to keep the precision of the f32 corners. The test !(w > 0) also refuses a
    // NaN width, which w <= 0 would let through.
    const f64 w = f64(layout.max.x) - layout.min.x, h = f64(layout.max.y) - layout.min.y;
    if (!PlaneNumbersFinite(p) || !(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return false;
    bool ok = false;
    f32 yChange = 0, xChange = 0;
    // The y change comes out before the x change; x belongs to widthChange and y to heightChange.
    PlaneSlopeAcrossExtent(PlanePointRecord(p, 0), PlanePointRecord(p, 1), PlanePointRecord(p, 2), ok, yChange,
                           xChange, layout, p.depth[0], p.depth[1], p.depth[2]);
    if (!ok || !std::isfinite(xChange) || !std::isfinite(yChange)) return false;
    p.widthChange = xChange;
    p.heightChange = yChange;
    p.defined = 1;
    return true;
}

// The plane is stored back on failure too, so the settings then hold it as not defined instead of
// keeping outdated changes.
bool ComputeInclinedPlane(TProjectionSettings& s, const TExtent2D& layout) {
    TLayerPlane p = InclinedPlaneOf(s);
    const bool ok = ComputePlane(p, layout);
    SetInclinedPlane(s, p);
    return ok;
}

bool ComputeLayerPlane(TProjectionSettings& s, int layer, const TExtent2D& layout) {
    TLayerPlane p = LayerPlaneOf(s, layer);
    const bool ok = ComputePlane(p, layout);
    SetLayerPlane(s, layer, p);
    return ok;
}

bool PlaneDepthOf(const TLayerPlane& p, const TExtent2D& layout, TPlaneDepth& d) {
    d = TPlaneDepth{};
    const f64 w = f64(layout.max.x) - layout.min.x, h = f64(layout.max.y) - layout.min.y;
    if (p.defined == 0 || !PlaneNumbersFinite(p) || !(w > 0) || !(h > 0)) return false;
    d.sx = f64(p.widthChange) / w;
    d.sy = f64(p.heightChange) / h;
    // The constant is anchored at point 1, so the layout's minimum need not be subtracted. With a
    // width of 200, a width change of 10 and no height change, sx is 0.05; point 1 at x = 40 with
    // depth 5 gives c = 5 - 2 = 3, and x = 100 then has depth 5 + 3 = 8.
    d.c = f64(p.depth[0]) - (f64(p.point[0].x) * d.sx + f64(p.point[0].y) * d.sy);
    return std::isfinite(d.sx) && std::isfinite(d.sy) && std::isfinite(d.c);
}

f64 PlaneDepthAt(const TPlaneDepth& d, f64 x, f64 y, f64 z) { return x * d.sx + y * d.sy + z + d.c; }

// The inclination is split by the direction's cosine and sine into one angle along x and one along
// y. ComputePlane's result is dropped, so the caller has to look at p.defined: an xMax or yMax of
// 0, for instance, puts the three points on one line.
void PlaneFromTwoAngles(TLayerPlane& p, f64 aDegrees, f64 bDegrees, const TExtent2D& layout) {
    const f64 a = aDegrees * kPi / 180, b = bDegrees * kPi / 180;
    const f64 ax = std::cos(a) * b, ay = std::sin(a) * b;
    const f64 xMax = layout.max.x, yMax = layout.max.y;
    const f64 z2 = -std::tan(ax) * xMax, z3 = z2 - std::tan(ay) * yMax;
    f64 z[3] = {0, z2, z3};
    // Lifts all three depths by the same amount, which keeps the slope. For a = 0, b = 45 and xMax
    // = 100 the depths 0, -100, -100 become 100, 0, 0.
    const f64 lowest = std::min({z[0], z[1], z[2]});
    if (lowest < 0)
        for (f64& v : z) v -= lowest;
    const f32 px[3] = {0, f32(xMax), f32(xMax)}, py[3] = {0, 0, f32(yMax)};
    for (int k = 0; k < 3; ++k) {
        p.depth[k] = f32(z[k]);
        p.point[k].kind = 10;
        p.point[k].x = px[k];
        p.point[k].y = py[k];
    }
    ComputePlane(p, layout);
}

f32 SlopeCorrectedStartDepth(const TProjectionSettings& s, const TPlaneDepth& d, bool& tooSteep) {
    // The steepest slope as depth change per unit of length, not as an angle: sx = 0.3 and sy =
    // 0.4 give 0.5.
    const f32 slope = f32(std::sqrt(d.sx * d.sx + d.sy * d.sy));
    const f32 k = SlopeRadiusCorrection(s, slope);
    const f32 first = s.value46;
    tooSteep = k > first;
    // The corrected depth is returned even when tooSteep is set, so the caller must test the flag
    // before using it.
    return s.depth - k;
}

TBodyCore PlaneBodyCore(const TPlaneDepth& d, f32 bodyCode) {
    TBodyCore core;
    // The slopes are captured by value, so the core stays usable after the caller's TPlaneDepth is
    // gone. The point's own depth is passed as 0 here: the function gives the surface alone.
    core.depth = [d](f64 x, f64 y) { return PlaneDepthAt(d, x, y, 0); };
    core.step = 0;
    core.bodyCode = bodyCode;
    core.block = kPlaneCoreBlock;
    core.startPointAlways = false;
    return core;
}

bool ProjectOntoInclinedPlane(const std::string& input, const std::string& output, f32 startDepth,
                              const TPlaneDepth& d, const TBodyRunHooks& hooks, TBodyRunState& run) {
    return ProjectOntoBody(input, output, startDepth, PlaneBodyCore(d, kInclinedPlaneCode), hooks, run);
}

// ---- The planes per layer ----------------------------------------------------------

TLayerPlane DefaultLayerPlane(const TExtent2D& layout) {
    // Starts from all zeros, so the plane is not defined until it is computed.
    TLayerPlane p{};
    const f32 x[3] = {layout.min.x, layout.max.x, layout.min.x}, y[3] = {layout.max.y, layout.max.y, layout.min.y};
    for (int k = 0; k < 3; ++k) {
        p.point[k].kind = 0;
        p.point[k].x = x[k];
        p.point[k].y = y[k];
    }
    return p;
}

// Overwrites all 51 blocks, including planes that were already computed.
void SetDefaultLayerPlanes(TProjectionSettings& s, const TExtent2D& layout) {
    const TLayerPlane p = DefaultLayerPlane(layout);
    for (int n = 0; n < kLayerPlaneCount; ++n) SetLayerPlane(s, n, p);
}

bool ReadPlaneBytes(const std::string& bytes, TProjectionSettings& s, const TExtent2D& layout) {
    SetDefaultLayerPlanes(s, layout);
    const std::size_t block = sizeof(TLayerPlane);
    if (bytes.size() > std::size_t(kPlaneFileBytes) || bytes.size() % block != 0) return false;
    std::vector<TLayerPlane> planes(bytes.size() / block);
    if (!planes.empty()) std::memcpy(planes.data(), bytes.data(), bytes.size());
    // Every block is checked before the first is stored, so a refused image never leaves a mix of
    // its planes and defaults.
    for (const TLayerPlane& p : planes)
        if (!PlaneNumbersFinite(p)) return false;
    // A shorter image is accepted: 96 bytes fill layers 0 and 1 and the rest keep the defaults.
    // The defined flag and the changes are taken as the file has them, not computed again for this
    // layout.
    for (std::size_t n = 0; n < planes.size(); ++n) SetLayerPlane(s, int(n), planes[n]);
    return true;
}

bool LoadPlaneFile(const std::string& fileName, TProjectionSettings& s, const TExtent2D& layout) {
    // Set before the file is touched, so each early return below leaves the defaults.
    SetDefaultLayerPlanes(s, layout);
    const i64 size = FileSizeOf(fileName);
    // A negative size is refused here too. The upper bound also keeps the casts to i32 below
    // within range.
    if (size < 0 || size > kPlaneFileBytes) return false;
    TFile f;
    Assign(f, fileName);
    Reset(f, 1, 0);
    if (!f.IsOpen()) return false;
    std::string bytes(std::size_t(size), '\0');
    i32 done = 0;
    if (size > 0) BlockRdL(f, bytes.data(), i32(size), done);
    Close(f);
    // A short read is refused rather than taken as a smaller image.
    if (done != i32(size)) return false;
    return ReadPlaneBytes(bytes, s, layout);
}

bool SavePlaneFile(const std::string& fileName, const TProjectionSettings& s) {
    // Beside the name first: a full disk or a kill leaves the planes that
    // were there.
    const i16 state = ReliefIoState;
    const bool whole = WriteFileBeside(fileName, reinterpret_cast<const u8*>(&s) + kLayerPlanesAt, kPlaneFileBytes);
    // The shared I/O state is put back, so a failed save shows only in the return value.
    ReliefIoState = state;
    return whole;
}

// A negative highestLayer gives no lines, and one above 50 stops at layer 50.
std::vector<std::string> PlaneTextLines(const TProjectionSettings& s, int highestLayer) {
    std::vector<std::string> lines;
    for (int n = 0; n <= std::min(highestLayer, kLayerPlaneCount - 1); ++n) {
        const TLayerPlane p = LayerPlaneOf(s, n);
        for (int k = 0; k < 3; ++k) {
            const f32 x = p.point[k].x, y = p.point[k].y, z = p.depth[k];
            // The column positions are a contract with ParsePlaneLine, which cuts the line by
            // index: the layer at 1, the point at 4 and the fields at 8, 19 and 30. A change of
            // width here needs the same change there.
            lines.push_back("L" + FormatReal(2, 0, f32(n)) + " P" + std::to_string(k + 1) + ":" + " X=" +
                            PlaneTextNumber(x) + " Y=" + PlaneTextNumber(y) + " Z=" + PlaneTextNumber(z));
        }
    }
    return lines;
}

bool ParsePlaneLine(const std::string& line, TProjectionSettings& s) {
    // Characters 2-3 the layer, 5-6 the point, from 9 on fields of 11:
    // a key of two, a number of eight and a separator.
    if (line.size() < 6) return false;
    f32 layer = 0;
    // The number may be fractional, so 1.5 is refused instead of being cut to layer 1.
    if (!PlaneTextValue(line.substr(1, 2), layer) || layer != std::trunc(layer) || layer < 0 ||
        layer > f32(kLayerPlaneCount - 1))
        return false;
    const std::string which = line.substr(4, 2);
    if (which != "P1" && which != "P2" && which != "P3") return false;
    const int k = which[1] - '1', n = int(layer);
    TLayerPlane p = LayerPlaneOf(s, n);
    // Takes whatever fields the line has, and the last may be shorter than eight characters. A
    // field without a number leaves that coordinate as it was, and an unknown key is passed over.
    for (std::size_t at = 8; at + 2 <= line.size(); at += 11) {
        const std::string key = line.substr(at, 2);
        const std::string number = line.substr(at + 2, std::min<std::size_t>(8, line.size() - at - 2));
        f32 v = 0;
        if (!PlaneTextValue(number, v)) continue;
        if (key == "X=") p.point[k].x = v;
        else if (key == "Y=") p.point[k].y = v;
        else if (key == "Z=") p.depth[k] = v;
    }
    // Only the point is changed; the depth changes and the defined flag still belong to the old
    // points until ComputeLayerPlane runs.
    SetLayerPlane(s, n, p);
    return true;
}

// Both characters must be digits: "07a" gives 7, while "7a" and "51a" give -1.
int PartLayerOfName(const std::string& name) {
    if (name.size() < 2) return -1;
    const char a = name[0], b = name[1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    const int n = (a - '0') * 10 + (b - '0');
    return n < kLayerPlaneCount ? n : -1;
}

TPartsFolderPlan PlanPartsFolder(std::vector<std::string> names) {
    // Sorting makes the result independent of the order in which the names arrive. Two names may
    // read as the same layer; both are then kept, in name order.
    std::sort(names.begin(), names.end());
    TPartsFolderPlan plan;
    for (const std::string& name : names) {
        const int layer = PartLayerOfName(name);
        if (layer < 0) {
            plan.skipped = name;
            ++plan.skippedCount;
        } else {
            plan.loads.emplace_back(name, layer);
        }
    }
    return plan;
}

std::vector<TVectorRecord> CloseGeneratedBlock(std::vector<TVectorRecord> records) {
    const TVectorRecord end = MakeRecord(9, 0, 0, 0);
    // Starts at index 1, so a path header at the very start is not taken for the next one. Kinds
    // 10, 11, 1, 11 become 10, 11, 9, 1, 11; an empty list becomes a single end record.
    for (std::size_t i = 1; i < records.size(); ++i)
        if (records[i].kind == 1) {
            records.insert(records.begin() + std::ptrdiff_t(i), end);
            return records;
        }
    records.push_back(end);
    return records;
}

bool ProjectLayerOntoPlane(const std::string& layerFile, const std::string& output, int layer,
                           const TPlaneDepth& d, const TProjectionSettings& s, const TBodyRunHooks& hooks,
                           TBodyRunState& run) {
    const TBodyCore core = PlaneBodyCore(d, kLayerPlaneCode);
    // A file with its own tool header needs neither the generated header nor the scratch copy.
    if (HasToolHeader(layerFile)) return ProjectOntoBody(layerFile, output, s.depth, core, hooks, run);
    std::vector<TVectorRecord> records;
    if (!ReadVectorRecords(layerFile, records)) return false;
    // Created only when missing, because output may already hold the results of other layers.
    if (!FileExistsStr(output)) CreateEmptyFile(output);
    // The header goes into output before the projected records, which then form the block it
    // opens.
    WriteProjectionHeader(i16(layer), false, output, kLayerPlaneCode, s.depth, s.value46, 0);
    if (!WriteVectorRecords(kPlaneScratchFile, CloseGeneratedBlock(std::move(records)))) return false;
    const bool ok = ProjectOntoBody(kPlaneScratchFile, output, s.depth, core, hooks, run);
    // Erased after a stopped run as well.
    EraseIfExists(kPlaneScratchFile);
    return ok;
}

std::vector<TStationBlock> FindStationBlocks(std::vector<TVectorRecord>& records) {
    std::vector<TStationBlock> blocks;
    const i32 count = i32(records.size());
    i32 open = -1, station = 0;
    // Ends the open block at index last and writes its record count, both ends included: a block
    // from 4 to 10 gets 7. Does nothing when no block is open, so a stray kind-9 record is
    // harmless.
    auto close = [&](i32 last) {
        if (open < 0) return;
        records[std::size_t(open)].value = f32(last - open + 1);
        blocks.push_back({open, last, station});
        open = -1;
    };
    for (i32 i = 0; i < count; ++i) {
        const TVectorRecord& r = records[std::size_t(i)];
        if (r.kind == 1) {
            close(i - 1);
            open = i;
            // Back to 0 for each block, so a block without a kind-157 record does not inherit the
            // station of the one before.
            station = 0;
        } else if (r.kind == 157 && open >= 0) {
            const f32 v = r.value;
            // Clamped before rounding so that a huge value cannot overflow the conversion, then
            // limited to the stations: 3.6 gives 4, 40 gives 15 and -1 gives 0.
            station = std::isfinite(v) ? std::clamp(i32(std::lround(std::clamp(v, -1.0f, 100.0f))), 0,
                                                    kPlaneStationLast)
                                       : 0;
        } else if (r.kind == 9) {
            close(i);
        }
    }
    close(count - 1);
    return blocks;
}

bool DistributeResultByStation(const std::string& file, void (*draw)(const std::vector<TVectorRecord>& block),
                               bool (*escPressed)()) {
    // Deleted before the result is read, so a failed read leaves no station files from an earlier
    // run.
    for (int n = 0; n <= kPlaneStationLast; ++n) EraseIfExists(PLayerTmpName(n));
    std::vector<TVectorRecord> records;
    if (!ReadVectorRecords(file, records)) return false;
    const std::vector<TStationBlock> blocks = FindStationBlocks(records);
    if (blocks.empty()) return true;
    // Writes the counts set by FindStationBlocks back into the result file itself.
    WriteVectorRecords(file, records);
    i32 lo = kPlaneStationLast, hi = 0;
    for (const TStationBlock& b : blocks) {
        lo = std::min(lo, b.station);
        hi = std::max(hi, b.station);
    }
    // One pass per station between the lowest and highest in use, so blocks of one station keep
    // their order from the file.
    for (i32 st = lo; st <= hi; ++st) {
        std::vector<TVectorRecord> out;
        for (const TStationBlock& b : blocks) {
            if (b.station != st) continue;
            // The last index is part of the block, hence the + 1.
            const std::vector<TVectorRecord> block(records.begin() + b.first, records.begin() + b.last + 1);
            if (draw) draw(block);
            out.insert(out.end(), block.begin(), block.end());
            if (escPressed && escPressed()) {
                // On Esc the blocks of this station copied so far are still written; higher
                // stations get no file.
                if (!out.empty()) WriteVectorRecords(PLayerTmpName(st), out);
                return false;
            }
        }
        if (!out.empty() && !WriteVectorRecords(PLayerTmpName(st), out)) return false;
    }
    return true;
}

}  // namespace quor
