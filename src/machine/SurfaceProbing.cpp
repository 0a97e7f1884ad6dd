#include "machine/SurfaceProbing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/WorkFileNames.h"
#include "machine/ComPort.h"
#include "machine/MachineOps.h"
#include "machine/MachinePositions.h"
#include "relief/ReliefGrid.h"

namespace quor {

namespace {

// Writes the 15 header values at the start of the open heights file.
bool SurfWriteHeader(TFile& f, const TProbeLimits& limits) {
    Seek(f, 0);
    u16 done = 0;
    BlockWrite(f, &limits, u16(kProbeHeaderValues), done);
    return done == u16(kProbeHeaderValues);
}

// The end of a scan: header with counts and heights, file closed, the last
// point visited and the machine parked while the line works. The error that
// ended the scan stays in MachineErrorState.
void SurfFinishScan(TMachineSetup& setup, TProbeLimits& limits, TFile& f, f32 x, f32 y) {
    SurfWriteHeader(f, limits);
    Close(f);
    const u16 error = MachineErrorState;
    if (ComPortWorks()) {
        ComError = 0;
        MachineVisitThenPark(setup, x, y);
    }
    if (error != 0) MachineErrorState = error;
}

}  // namespace

TGridAxis GridAxisCount(f32 a, f32 b, f32 resolution) {
    TGridAxis axis;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(resolution) || !(resolution > 0)) return axis;
    const f64 lo = std::min(a, b), hi = std::max(a, b);
    const f64 exact = (hi - lo) / f64(resolution);
    if (exact > 4e18) return axis;
    i64 count = std::llround(exact);
    if (f64(count) < exact) ++count;
    axis.count = count;
    axis.first = f32(lo);
    axis.step = resolution;
    return axis;
}

TProbeGridCheck CheckProbeGrid(i64 columns, i64 rows) {
    if (columns <= 0 || rows <= 0) return TProbeGridCheck::Empty;
    if (columns > kProbeGridMaxColumns) return TProbeGridCheck::TooManyColumns;
    if (rows > kProbeGridMaxRows) return TProbeGridCheck::TooManyRows;
    if (columns > kProbeGridMaxCells / rows) return TProbeGridCheck::TooManyCells;
    return TProbeGridCheck::Ok;
}

f32 AdaptProbeStart(f32 start, f32 travel, f32 minPath, f32 maxPath) {
    if (travel < minPath) return start - (minPath - travel);
    if (travel > maxPath) return start + (travel - maxPath);
    return start;
}

f32 RecordProbeHeight(TProbeScanState& state, f32 x, f32 y, f32 travel, const TProbeScanView& view) {
    TProbeLimits& l = *state.limits;
    const f32 z = travel + (state.start - state.firstStart);
    if (view.showPoint) view.showPoint(x, y, z);
    state.start = AdaptProbeStart(state.start, travel, l.MinPath, l.MaxPath);
    if (state.file) {
        u16 done = 0;
        BlockWrite(*state.file, &z, 1, done);
    }
    if (state.recorded == 0) {
        l.LowDepth = z;
        l.HighDepth = z;
    } else {
        l.LowDepth = std::min(f32(l.LowDepth), z);
        l.HighDepth = std::max(f32(l.HighDepth), z);
    }
    ++state.recorded;
    return z;
}

TProbeScanEnd ScanProbeGrid(TMachineSetup& setup, TProbeLimits& limits, const TProbeScanView& view) {
    if (view.showField) view.showField(limits);
    const TGridAxis ax = GridAxisCount(limits.LeftX, limits.RightX, limits.ResolutionX);
    const TGridAxis ay = GridAxisCount(limits.BottomY, limits.TopY, limits.ResolutionY);
    limits.PointsPerRow = f32(ax.count);
    limits.RowCount = f32(ay.count);
    const TProbeGridCheck check = CheckProbeGrid(ax.count, ay.count);
    if (check == TProbeGridCheck::Empty) return TProbeScanEnd::EmptyField;
    if (check != TProbeGridCheck::Ok) return TProbeScanEnd::GridTooLarge;

    TProbeScanState state;
    state.limits = &limits;
    state.firstStart = std::min(f32(limits.LowDepth), f32(limits.HighDepth));
    if (!std::isfinite(state.firstStart)) state.firstStart = 0;
    state.start = state.firstStart;

    const i32 errorBefore = CamError;
    CamError = 0;
    TFile f;
    Assign(f, kProbeHeightsFile);
    Rewrite(f, 4);
    const bool opened = f.IsOpen() && CamError <= 0 && SurfWriteHeader(f, limits);
    CamError = errorBefore;
    if (!opened) {
        if (f.IsOpen()) Close(f);
        return TProbeScanEnd::FileFailed;
    }
    state.file = &f;

    f32 x = ax.first, y = ay.first;
    MachineRapidTo(setup, x, y, 0);
    TProbeScanEnd end = MachineErrorState != 0 ? TProbeScanEnd::MachineError : TProbeScanEnd::Completed;
    for (i64 row = 0; row < ay.count && end == TProbeScanEnd::Completed; ++row) {
        y = f32(f64(ay.first) + f64(row) * f64(ay.step));
        for (i64 k = 0; k < ax.count; ++k) {
            const i64 column = (row % 2 == 0) ? k : ax.count - 1 - k;
            x = f32(f64(ax.first) + f64(column) * f64(ax.step));
            const f32 travel = MachineProbeAtPoint(setup, x, y, state.start);
            // A failed probe is no height: it would shift every start after it.
            if (MachineErrorState == 0 && !(travel >= 0)) MachineErrorState = kMachineErrorProbe;
            if (MachineErrorState != 0) {
                end = TProbeScanEnd::MachineError;
                break;
            }
            RecordProbeHeight(state, x, y, travel, view);
            if (KernelEscPressed()) {
                end = TProbeScanEnd::Escaped;
                break;
            }
        }
    }
    SurfFinishScan(setup, limits, f, x, y);
    return end;
}

const char* ProbeReliefEndName(TProbeReliefEnd end) {
    switch (end) {
    case TProbeReliefEnd::Built: return "built";
    case TProbeReliefEnd::Missing: return "missing";
    case TProbeReliefEnd::ShortFile: return "short file";
    case TProbeReliefEnd::BadHeader: return "bad header";
    case TProbeReliefEnd::BadHeight: return "bad height";
    case TProbeReliefEnd::WriteFailed: return "write failed";
    }
    return "?";
}

TProbeReliefEnd ProbeGridToRelief() {
    if (!FileExistsWild(kProbeHeightsFile)) return TProbeReliefEnd::Missing;
    const i64 size = FileSizeOf(kProbeHeightsFile);
    if (size < i64(sizeof(TProbeLimits))) return TProbeReliefEnd::ShortFile;
    TProbeLimits l{};
    if (!ReadFileHead(kProbeHeightsFile, &l, i32(sizeof l))) return TProbeReliefEnd::ShortFile;
    const f32 values[] = {l.LeftX, l.BottomY, l.RightX, l.TopY, l.ResolutionX, l.ResolutionY,
                          l.LowDepth, l.HighDepth, l.PointsPerRow, l.RowCount};
    for (f32 v : values)
        if (!std::isfinite(v)) return TProbeReliefEnd::BadHeader;
    if (!(l.ResolutionX > 0) || !(l.ResolutionY > 0) || l.HighDepth < l.LowDepth) return TProbeReliefEnd::BadHeader;
    if (l.PointsPerRow > f32(kProbeGridMaxCells) || l.RowCount > f32(kProbeGridMaxCells))
        return TProbeReliefEnd::BadHeader;
    const i64 columns = std::llround(l.PointsPerRow), rows = std::llround(l.RowCount);
    if (CheckProbeGrid(columns, rows) != TProbeGridCheck::Ok) return TProbeReliefEnd::BadHeader;
    const i64 stored = (size - i64(sizeof l)) / 4;
    const i64 wholeRows = std::min<i64>(rows, stored / columns);
    if (wholeRows < 1) return TProbeReliefEnd::ShortFile;

    // The heights of the whole rows, read once (at most a million values).
    std::vector<f32> heights(std::size_t(wholeRows * columns));
    {
        const i32 errorBefore = CamError;
        CamError = 0;
        TFile f;
        Assign(f, kProbeHeightsFile);
        Reset(f, 4, 0);
        i32 got = 0;
        if (f.IsOpen()) {
            Seek(f, kProbeHeaderValues);
            BlockRdL(f, heights.data(), i32(heights.size()), got);
            Close(f);
        }
        CamError = errorBefore;
        if (got != i32(heights.size())) return TProbeReliefEnd::ShortFile;
    }
    for (f32 z : heights)
        if (!std::isfinite(z)) return TProbeReliefEnd::BadHeight;

    const f32 lowest = l.LowDepth, range = l.HighDepth - l.LowDepth;
    const f32 dz = HeightStepForRange(range);
    const i16 top = i16(std::clamp<i64>(std::llround(range / dz), 0, 32767));
    TReliefHeader h{};
    InitReliefHeader(h, i32(rows), i32(columns), 0, top, l.ResolutionX, l.ResolutionY, dz,
                     std::min(f32(l.LeftX), f32(l.RightX)), std::min(f32(l.BottomY), f32(l.TopY)), lowest, kProbeReliefName);

    // Memory row r is grid row r (r = 0 at the smaller Y); the file takes
    // the top row first.
    std::vector<i16> grid(std::size_t(rows * columns), 0);
    for (i64 r = 0; r < wholeRows; ++r) {
        if (KernelEscPressed()) break;
        for (i64 k = 0; k < columns; ++k) {
            const i64 column = (r % 2 == 0) ? k : columns - 1 - k;
            const f32 z = heights[std::size_t(r * columns + k)];
            grid[std::size_t(r * columns + column)] = i16(std::clamp<i64>(std::llround((z - lowest) / dz), 0, top));
        }
    }

    MoveWorkReliefToBak();
    const i32 errorBefore = CamError;
    CamError = 0;
    TFile out;
    Assign(out, CurrentReliefFile);
    Rewrite(out, 1);
    bool whole = out.IsOpen() && CamError <= 0;
    if (whole) {
        u8 head[kReliefHeaderSize];
        ReliefHeaderFileBytes(h, head);
        i32 done = 0;
        BlockWrL(out, head, kReliefHeaderSize, done);
        whole = done == kReliefHeaderSize;
        for (i64 r = rows - 1; whole && r >= 0; --r) {
            BlockWrL(out, &grid[std::size_t(r * columns)], i32(columns * 2), done);
            whole = done == i32(columns * 2);
        }
        Close(out);
    }
    whole = whole && CamError <= 0;
    CamError = errorBefore;
    return whole ? TProbeReliefEnd::Built : TProbeReliefEnd::WriteFailed;
}

}  // namespace quor
