#include "clearing/ToolLoad.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "drawing/ContourEdits.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "relief/HeightProfiles.h"
#include "relief/PathMilling.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

// Keepers alive: the outermost one keeps the user's relief aside.
int gToolLoadKeepers = 0;
bool gToolLoadHadRelief = false;

constexpr f64 kToolLoadMinDepth = 0.0005;
constexpr f32 kToolLoadHeightStep = 0.001f;
constexpr i32 kToolLoadHeightMax = 32767;
// The largest grid side of the step table (5000 mm at 0.5 mm).
constexpr f64 kToolLoadMaxSize = 5000.0;

bool ToolLoadKindIsPoint(u8 k) { return k == 10 || k == 11 || k == 12 || k == 17 || k == 18; }

std::string ToolLoadWorkPath(const char* name) { return WorkDir + name; }

void ToolLoadControlBlockAt(TVectorRecord* records, i32 count, const TToolRecord& toolIn,
                            const std::vector<TVectorRecord>* header, const std::vector<TVectorRecord>* end);

}  // namespace

TToolLoadSettings ReadToolLoadSettings() {
    TToolLoadSettings s{};
    ReadParamRecord(kToolLoadRecord, &s, kToolLoadRecordSize);
    return s;
}

void WriteToolLoadSettings(const TToolLoadSettings& settings) {
    WriteParamRecord(kToolLoadRecord, &settings, kToolLoadRecordSize);
}

f32 FeedByAngle(i32 angle, f32 vxy, const TToolLoadSettings& s) {
    // In double, so that 1.0 at 60 % is the nearest single of 0.6.
    if (f32(angle) < s.lowerAngle) return f32(f64(vxy) * s.feedBelow / 100.0);
    if (f32(angle) > s.upperAngle) return f32(f64(vxy) * s.feedAbove / 100.0);
    return vxy;
}

f32 StockGridStep(i32 n) {
    if (n < 0) return 0.0f;
    if (n <= 100) return 0.015f;
    if (n <= 200) return 0.02f;
    if (n <= 500) return 0.05f;
    if (n <= 1000) return 0.1f;
    if (n <= 2000) return 0.2f;
    if (n <= 5000) return 0.5f;
    return 0.0f;
}

// ---- The user's relief kept aside -----------------------------------------------------------

TToolLoadReliefKeeper::TToolLoadReliefKeeper() : outer_(gToolLoadKeepers++ == 0) {
    if (!outer_) return;
    gToolLoadHadRelief = FileExistsWild(CurrentReliefFile);
    if (gToolLoadHadRelief)
        RenameIfExists(CurrentReliefFile, kToolLoadReliefKeep);
    else
        DeleteFileIfExists(kToolLoadReliefKeep);
}

TToolLoadReliefKeeper::~TToolLoadReliefKeeper() {
    --gToolLoadKeepers;
    if (!outer_) return;
    // The last stock grid goes; the user's relief (or its absence) comes back.
    DeleteFileIfExists(CurrentReliefFile);
    if (gToolLoadHadRelief) RenameIfExists(kToolLoadReliefKeep, CurrentReliefFile);
}

// ---- The stock grid ---------------------------------------------------------------------

bool CreateStockRelief(const TExtent3D& extent, f32 w, TStockGrid& grid) {
    grid = TStockGrid{};
    const f64 grow = 1.5 * f64(w);
    const f64 x0 = f64(extent.min.x) - grow, y0 = f64(extent.min.y) - grow;
    const f64 width = f64(extent.max.x) + grow - x0, height = f64(extent.max.y) + grow - y0;
    const f64 zlow = extent.min.value;
    f64 zhigh = extent.max.value;
    zhigh += 0.1 * (zhigh - zlow);
    const f64 size = std::max(width, height);
    if (!std::isfinite(size) || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(zlow) ||
        !std::isfinite(zhigh) || size > 2 * kToolLoadMaxSize) {
        CamError = kCamErrToolLoadBlockTooLarge;
        return false;
    }
    const f32 step = StockGridStep(i32(std::lround(size)));
    if (step <= 0) {
        CamError = kCamErrToolLoadBlockTooLarge;
        return false;
    }
    const f64 dz = zhigh - zlow;
    f32 hstep = kToolLoadHeightStep;
    if (std::trunc(dz / kToolLoadHeightStep) > kToolLoadHeightMax) hstep = f32(dz / kToolLoadHeightMax);
    grid.x0 = f32(x0);
    grid.y0 = f32(y0);
    grid.step = step;
    grid.heightStep = hstep;
    grid.columns = i32(std::trunc(std::max(width, 0.0) / step)) + 1;
    grid.rows = i32(std::trunc(std::max(height, 0.0) / step)) + 1;

    // The previous block's grid is not kept: the backup of the user's
    // relief stays as it is.
    DeleteFileIfExists(CurrentReliefFile);
    TReliefHeader h{};
    const i16 zmax = i16(std::clamp(std::trunc(dz / hstep), 0.0, f64(kToolLoadHeightMax)));
    InitReliefHeader(h, grid.rows, grid.columns, 0, zmax, step, step, hstep, f32(x0), f32(y0),
                     zlow < 0 ? f32(-zlow) : 0.0f, "DEFREL");
    CreateFlatRelief(h, 0);
    grid.cells.assign(std::size_t(grid.columns) * std::size_t(grid.rows), 0);
    return true;
}

// ---- Samples -------------------------------------------------------------------------

void SampleBlockPath(const TVectorRecord* records, i32 count, f32 spacing, std::vector<TToolLoadSample>& samples) {
    samples.clear();
    if (!(spacing > 0)) return;
    bool havePrev = false;
    f64 px = 0, py = 0, pz = 0, carried = 0;
    bool firstAfterMove = false;
    auto add = [&](u8 mark, f64 x, f64 y, f64 z, f64 dir, i32 source) {
        TToolLoadSample s{};
        s.mark = mark;
        s.kind = 10;
        s.x = f32(x);
        s.y = f32(y);
        s.z = f32(z);
        s.direction = f32(dir);
        s.source = source;
        samples.push_back(s);
    };
    for (i32 i = 0; i < count; ++i) {
        if (i32(samples.size()) > kToolLoadSampleLimit) return;
        const TVectorRecord& r = records[i];
        if (r.kind == 11) {
            carried = 0;
            px = r.x;
            py = r.y;
            pz = 0;
            havePrev = true;
            add(1, px, py, 0.0, 0.0, i);
            firstAfterMove = true;
            continue;
        }
        if (r.kind != 10 && r.kind != 12) continue;
        if (!havePrev) {
            px = r.x;
            py = r.y;
            pz = r.value;
            havePrev = true;
            continue;
        }
        const f64 ex = f64(r.x) - px, ey = f64(r.y) - py, ez = f64(r.value) - pz;
        const f64 length = std::hypot(ex, ey);
        f64 dir = AngleOfVector(ex, ey);
        if (dir < 0) dir += kTwoPi;
        f64 done = 0;  // of this segment
        while (carried + (length - done) >= spacing && i32(samples.size()) <= kToolLoadSampleLimit) {
            done += spacing - carried;
            const f64 t = done / length;
            add(firstAfterMove ? 1 : 2, px + t * ex, py + t * ey, pz + t * ez, dir, i);
            firstAfterMove = false;
            carried = 0;
        }
        carried += length - done;
        px = r.x;
        py = r.y;
        pz = r.value;
    }
}

// ---- Engagement and removal ------------------------------------------------------------------

void BuildDirectionTable(f64 radiusCells, TToolLoadDirections& table) {
    for (i32 k = 0; k < kToolLoadDirections; ++k) {
        const f64 a = 3.0 * k * kDegToRad;
        table.angle[k] = 3 * k;
        table.dx[k] = i32(std::lround(std::cos(a) * radiusCells));
        table.dy[k] = i32(std::lround(std::sin(a) * radiusCells));
    }
}

i32 EngagementAngle(const TStockGrid& grid, const TToolLoadDirections& table, const TToolLoadSample& sample) {
    const f64 fx = (f64(sample.x) - grid.x0) / grid.step, fy = (f64(sample.y) - grid.y0) / grid.step;
    if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > 1e8 || std::fabs(fy) > 1e8) return 0;
    const i64 cx = std::llround(fx), cy = std::llround(fy);
    const i32 k0 = i32(std::lround((f64(sample.direction) / kDegToRad - 90.0) / 3.0));
    i32 start = 3 * k0, end = 0;
    bool found = false;
    for (i32 j = 0; j <= 60; ++j) {
        const i32 k = ((k0 + j) % kToolLoadDirections + kToolLoadDirections) % kToolLoadDirections;
        const i64 c = cx + table.dx[k], r = cy + table.dy[k];
        const bool material = c >= 0 && r >= 0 && c < grid.columns && r < grid.rows &&
                              grid.At(i32(c), i32(r)) < kToolLoadMaterialBelow;
        const i32 a = 3 * (k0 + j);
        if (material) {
            end = a;
            found = true;
        } else if (!found) {
            start = a;
        }
    }
    if (!found) return 0;
    i32 angle = end - start;
    while (angle < 0) angle += 180;
    // A full half circle is the largest angle the sample record holds.
    return std::min(angle, 179);
}

f32 RemoveStockAt(TStockGrid& grid, const TToolLoadProfile& profile, const TToolLoadSample& sample) {
    const f64 r = profile.length;
    const f64 sx = sample.x, sy = sample.y, z = sample.z;
    if (!(r > 0) || !std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(z)) return 0.0f;
    const f64 d = grid.step;
    const f64 rowLow = std::ceil((sy - r - grid.y0) / d), rowHigh = std::floor((sy + r - grid.y0) / d);
    const i32 r0 = i32(std::clamp(rowLow, 0.0, f64(grid.rows))), r1 = i32(std::clamp(rowHigh, -1.0, f64(grid.rows - 1)));
    f64 flatDepth = 0;
    if (profile.flat) flatDepth = f64(profile.samples.size() > 1 ? profile.samples[1] : 0.0f) + z - profile.tip;
    const i32 flatValue = i32(std::lround(std::clamp(flatDepth / grid.heightStep, 0.0, f64(kToolLoadHeightMax))));
    i64 sum = 0, cellsIn = 0;
    const f64 r2 = r * r;
    const i32 last = i32(profile.samples.size()) - 1;
    for (i32 row = r1; row >= r0; --row) {
        const f64 yc = grid.y0 + row * d, dy = yc - sy;
        const f64 half2 = r2 - dy * dy;
        if (half2 < 0) continue;
        const f64 half = std::sqrt(half2);
        const i32 c0 = std::max(0, i32(std::clamp(std::trunc((sx - half - grid.x0) / d), -1.0, f64(grid.columns))));
        const i32 c1 =
            std::min(grid.columns - 1, i32(std::clamp(std::round((sx + half - grid.x0) / d), -1.0, f64(grid.columns))));
        i16* line = grid.cells.data() + std::size_t(row) * std::size_t(grid.columns);
        for (i32 c = c0; c <= c1; ++c) {
            const f64 dx = grid.x0 + c * d - sx;
            const f64 dist2 = dx * dx + dy * dy;
            if (dist2 > r2) continue;
            ++cellsIn;
            i32 value;
            if (profile.flat) {
                if (flatDepth <= kToolLoadMinDepth) continue;
                value = flatValue;
            } else {
                const i32 k = std::min(last, i32(std::sqrt(dist2) / profile.step));
                const f64 depth = f64(profile.samples[std::size_t(std::max(k, 0))]) + z - profile.tip;
                if (depth <= kToolLoadMinDepth) continue;
                value = i32(std::lround(std::min(depth / grid.heightStep, f64(kToolLoadHeightMax))));
            }
            if (line[c] < value) {
                sum += value - line[c];
                line[c] = i16(value);
            }
        }
    }
    return cellsIn > 0 ? f32(f64(sum) / f64(cellsIn)) : 0.0f;
}

// ---- Writing ---------------------------------------------------------------------------------

void WriteFeedAdjustedBlock(const TVectorRecord* records, i32 count, const TToolRecord& tool,
                            const std::vector<TToolLoadSample>& samples, const TToolLoadSettings& settings,
                            const std::string& targetFile, const std::vector<TVectorRecord>* header,
                            const std::vector<TVectorRecord>* end) {
    std::vector<TVectorRecord> out;
    out.reserve(std::size_t(count) + samples.size() / 4 + 16);
    if (header) out.insert(out.end(), header->begin(), header->end());
    f32 feed = tool.VXY;
    i32 copied = 0;
    for (const TToolLoadSample& s : samples) {
        if (s.mark != 2) continue;
        const i32 source = s.source;
        const i32 upTo = std::clamp(source, 0, count);
        for (; copied < upTo; ++copied) out.push_back(records[copied]);
        const f32 f = FeedByAngle(s.angle, tool.VXY, settings);
        if (f != feed) {
            // The record carries the block's depth and retract height: the
            // program writers take its y as the cutting depth (-1 would
            // lift the cutter above the work for the rest of the block).
            out.push_back(MakeRecord(kToolLoadFeedKind, f, tool.FEt, tool.Off));
            out.push_back(MakeRecord(10, s.x, s.y, s.z));
            feed = f;
        }
    }
    for (; copied < count; ++copied) out.push_back(records[copied]);
    if (end) out.insert(out.end(), end->begin(), end->end());
    if (!SaveRecordList(targetFile, out, true)) CamError = 1001;
}

namespace {

// The samples with their header record written to the work file and read
// back, as the writer takes them.
void ToolLoadStoreSamples(const std::vector<TToolLoadSample>& samples, f32 lowest, f32 highest) {
    std::vector<TToolLoadSample> file;
    file.reserve(samples.size() + 1);
    TToolLoadSample head{};
    std::memcpy(reinterpret_cast<u8*>(&head) + 2, &lowest, 4);
    std::memcpy(reinterpret_cast<u8*>(&head) + 6, &highest, 4);
    file.push_back(head);
    file.insert(file.end(), samples.begin(), samples.end());
    TFile f;
    GuardedRewrite(f, ToolLoadWorkPath(kToolLoadSampleFile), i32(sizeof(TToolLoadSample)));
    if (!f.IsOpen()) return;
    i32 done = 0;
    GuardedBlockWrite(f, file.data(), i32(file.size()), done);
    GuardedClose(f);
}

bool ToolLoadReadSamples(std::vector<TToolLoadSample>& samples) {
    samples.clear();
    const std::string name = ToolLoadWorkPath(kToolLoadSampleFile);
    if (!FileExistsWild(name)) return false;
    TFile f;
    GuardedReset(f, name, i32(sizeof(TToolLoadSample)), 0);
    if (!f.IsOpen()) return false;
    const i64 n = FileSizeOf(name) / i64(sizeof(TToolLoadSample));
    std::vector<TToolLoadSample> all(std::size_t(std::clamp<i64>(n, 0, kToolLoadSampleLimit + 2)));
    i32 done = 0;
    if (!all.empty()) GuardedBlockRead(f, all.data(), i32(all.size()), done);
    GuardedClose(f);
    if (done > 1) samples.assign(all.begin() + 1, all.begin() + done);
    return true;
}

// The tool's profile through SPVERL.TMP.
bool ToolLoadPrepareProfile(const TToolRecord& tool, TToolLoadProfile& profile) {
    if (!ToolHasShape(tool)) {
        CamError = kCamErrToolLoadNoProfile;
        return false;
    }
    profile.flat = tool.FrS > 0 && tool.FrK == 0 && tool.FWi == 0;
    const std::string file = WorkDir + kCutterProfileFile;
    StoreCutterProfile(tool, file);
    auto curve = std::make_unique<TProfileCurve>();
    LoadProfileCurve(file, curve->samples, curve->length, curve->step, curve->endHeight);
    if (curve->length == 0 || curve->step == 0 || !std::isfinite(curve->length) || !std::isfinite(curve->step)) {
        CamError = 1;
        return false;
    }
    ProfileMaxHeight(*curve, profile.tip);
    profile.length = curve->length;
    profile.step = curve->step;
    profile.samples.assign(curve->samples, curve->samples + kProfileSampleCount);
    return true;
}

}  // namespace

void ToolLoadControlBlock(TVectorRecord* records, i32 count, const TToolRecord& tool) {
    ToolLoadControlBlockAt(records, count, tool, nullptr, nullptr);
}

void ToolLoadControlBlockInHeader(TVectorRecord* records, i32 count, const TToolRecord& tool,
                                  const std::vector<TVectorRecord>& header, const std::vector<TVectorRecord>& end) {
    ToolLoadControlBlockAt(records, count, tool, &header, &end);
}

namespace {

void ToolLoadControlBlockAt(TVectorRecord* records, i32 count, const TToolRecord& toolIn,
                            const std::vector<TVectorRecord>* header, const std::vector<TVectorRecord>* end) {
    TToolLoadReliefKeeper keeper;
    CamError = 0;
    const TToolLoadSettings settings = ReadToolLoadSettings();
    TToolRecord tool = toolIn;
    if (count <= 0 || records == nullptr) return;

    // 1. The block's extent; a point that is not a finite number has none.
    TExtent3D e{};
    e.min.x = e.min.y = 100000.0f;
    e.max.x = e.max.y = -100000.0f;
    e.min.value = e.max.value = 0.0f;
    bool finite = true;
    for (i32 i = 0; i < count; ++i) {
        const TVectorRecord& r = records[i];
        const f32 x = r.x, y = r.y, v = r.value;
        if (ToolLoadKindIsPoint(r.kind)) {
            if (!std::isfinite(x) || !std::isfinite(y) || (r.kind == 12 && !std::isfinite(v))) finite = false;
            e.min.x = std::min(f32(e.min.x), x);
            e.min.y = std::min(f32(e.min.y), y);
            e.max.x = std::max(f32(e.max.x), x);
            e.max.y = std::max(f32(e.max.y), y);
            if (r.kind == 12) {
                e.min.value = std::min(f32(e.min.value), v);
                e.max.value = std::max(f32(e.max.value), v);
            }
        } else if (r.kind == kToolLoadFeedKind && std::isfinite(y)) {
            e.max.value = std::max(f32(e.max.value), y);
        }
    }
    if (std::isfinite(tool.FEt) && tool.FEt > e.max.value) e.max.value = tool.FEt;
    const f32 w = ToolWidthAtDepth(tool);

    // 2. The profile.
    TToolLoadProfile profile;
    if (!ToolLoadPrepareProfile(tool, profile)) return;
    // 3. Every line-to runs at the tool's depth.
    for (i32 i = 0; i < count; ++i)
        if (records[i].kind == 10) records[i].value = tool.FEt;
    if (!finite || !std::isfinite(w)) {
        CamError = kCamErrToolLoadBlockTooLarge;
        return;
    }

    // 4.-5. The stock.
    TStockGrid grid;
    if (!CreateStockRelief(e, w, grid)) return;

    // 6. Samples.
    std::vector<TToolLoadSample> samples;
    SampleBlockPath(records, count, kToolLoadSampleSteps * grid.step, samples);
    if (i32(samples.size()) > kToolLoadSampleLimit) {
        CamError = kCamErrToolLoadTooManySamples;
        return;
    }

    // 7. Engagement, then removal, sample by sample.
    TToolLoadDirections table;
    BuildDirectionTable(f64(w) / grid.step, table);
    f32 lowest = 1000.0f, highest = 0.0f;
    ReliefProgressBegin(i32(samples.size()));
    for (std::size_t k = 0; k < samples.size(); ++k) {
        if ((k & 1023) == 0) ReliefProgressShow(i32(k));
        TToolLoadSample& s = samples[k];
        s.angle = EngagementAngle(grid, table, s);
        const f32 load = RemoveStockAt(grid, profile, s);
        s.load = load;
        lowest = std::min(lowest, load);
        highest = std::max(highest, load);
    }
    ToolLoadStoreSamples(samples, lowest, highest);

    // 8. The adjusted copy.
    std::vector<TToolLoadSample> stored;
    if (!ToolLoadReadSamples(stored)) stored = samples;
    std::string target = settings.targetFile.Str();
    if (target.empty()) target = LayerTmpName(settings.targetLayer);
    WriteFeedAdjustedBlock(records, count, tool, stored, settings, target, header, end);
    CountLayerRecordsOf(settings.targetLayer);
    DeleteFileIfExists(ToolLoadWorkPath(kToolLoadSampleFile));
}

}  // namespace

}  // namespace quor
