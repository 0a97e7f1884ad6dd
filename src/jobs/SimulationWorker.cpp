/*
 * Mills a batch of path points into relief rows in memory on a second thread, copies the cut cells
 * into a relief file, and separately turns a relief raster into shade values. BeginSimulation
 * joins a running worker before it changes SimulationBlock and starts the next one; the caller
 * joins again before it reads the rows, bounds or written. No lock guards the block, so this order
 * is its only protection. ShadeMaximum carries over from one ShadeRelief call to the next, which
 * gives successive pictures a common scale.
 */
#include "jobs/SimulationWorker.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/PascalFile.h"
#include "relief/PathMilling.h"
#include "relief/ReliefGrid.h"

namespace quor {

TSimulationBlock SimulationBlock;
u16 ShadeMaximum = 0;

namespace {

constexpr f64 kSimShadeScale = 16000.0;
constexpr f64 kSimShadeNormalMin = 0.0001;

}  // namespace

// Each visited row is read, changed where it was cut and written back whole, so file columns
// beyond the memory width keep their values.
bool WriteSimulationRelief(const TReliefRaster& relief, const std::string& fileName, f64 yLow, f64 yHigh) {
    // A file variable of this thread: the pending I/O result is per thread,
    // and nothing here logs or reports.
    TFile f;
    sys::Assign(f, fileName);
    sys::Reset(f, 2);
    if (PendingIOResult() != 0) {
        // Taking the result clears the pending error, which would otherwise show up at a later
        // file operation of this thread.
        IOResult();
        return false;
    }
    TReliefHeader h{};
    i64 got = 0;
    sys::BlockRead(f, &h, kReliefHeaderRecords, &got);
    if (IOResult() != 0 || got != kReliefHeaderRecords) {
        sys::Close(f);
        IOResult();
        return false;
    }
    const i32 width = h.columns, rows = h.rows;
    const i32 memRows = relief.Rows(), memColumns = std::min(relief.Columns(), width);
    std::vector<i16> line(std::size_t(std::max(width, 1)));
    bool whole = width > 0 && rows > 0;
    // Only the file rows of memory rows between the two heights can have
    // changed (the rows beyond them are written by the frames that cut
    // them); an empty or damaged range means every row.
    i32 jFirst = 0, jLast = rows - 1;
    const f64 dy = relief.header.dy, y0 = relief.header.y0;
    if (std::isfinite(yLow) && std::isfinite(yHigh) && yLow <= yHigh && dy > 0 && memRows > 0) {
        // One row is added on each side against rounding. With y0 0, dy 0.5, 100 memory rows and
        // heights 2 to 3, memory rows 3 to 7 are taken, which are file rows 92 to 96.
        const f64 rLow = std::floor((yLow - y0) / dy) - 1, rHigh = std::ceil((yHigh - y0) / dy) + 1;
        const i32 lo = i32(std::clamp(rLow, 0.0, f64(memRows - 1))), hi = i32(std::clamp(rHigh, 0.0, f64(memRows - 1)));
        jFirst = std::max(0, memRows - 1 - hi);
        jLast = std::min(rows - 1, memRows - 1 - lo);
        // Clamping pins a range wholly outside the grid to an edge row; this makes the loop empty
        // instead, and the call still returns true.
        if (rHigh < 0 || rLow > memRows - 1) jLast = jFirst - 1;  // nothing of the grid
    }
    for (i32 j = jFirst; j <= jLast && whole; ++j) {
        // Positions count 2-byte records, the size given to Reset, so a cell is one record and the
        // header is skipped in the same unit.
        const i64 at = kReliefHeaderRecords + i64(j) * width;
        sys::Seek(f, at);
        sys::BlockRead(f, line.data(), width, &got);
        if (IOResult() != 0 || got != width) {
            whole = false;
            break;
        }
        const i32 source = memRows - 1 - j;
        if (source < 0) continue;  // the file has more rows than memory: left as they are
        const i16* src = relief.Row(source);
        // A cut depth of 120 is stored as -120; cells below kReliefUnsetBelow count as uncut.
        for (i32 k = 0; k < memColumns; ++k)
            if (src[k] >= kReliefUnsetBelow) line[std::size_t(k)] = i16(-src[k]);
        sys::Seek(f, at);
        i64 put = 0;
        sys::BlockWrite(f, line.data(), width, &put);
        if (IOResult() != 0 || put != width) whole = false;
    }
    sys::Close(f);
    IOResult();
    return whole;
}

void SimulationWorker(TSimulationBlock& block) {
    TExtent2D b{};
    InitExtent2D(b);
    f32 x1 = b.min.x, y1 = b.min.y, x2 = b.max.x, y2 = b.max.y;
    for (i32 k = 0; k < block.count; ++k) {
        const f32 x = block.points[k].x, y = block.points[k].y;
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    }
    b.min.x = x1 - block.margin;
    b.min.y = y1 - block.margin;
    b.max.x = x2 + block.margin;
    b.max.y = y2 + block.margin;
    block.bounds = b;
    block.written = false;
    // A frame that runs out of memory leaves the relief as the frames
    // before it left it; the main thread still joins and goes on.
    try {
        StampAlongPath3D(block.points, block.count, block.profile, block.profileMaximum, block.stampStep,
                         block.relief);
        // y1 and y2 are still the bare bounds of the points, but the tool cuts beyond them. Margin
        // 3, profile length 5 and dy 0.1 give a reach of 5.1 mm; too small a reach would leave cut
        // rows out of the file.
        const f64 reach = std::max(f64(block.margin), f64(block.profile.length)) + std::fabs(f64(block.relief.header.dy));
        block.written = WriteSimulationRelief(block.relief, block.reliefFile, f64(y1) - reach, f64(y2) + reach);
    } catch (const std::bad_alloc&) {
        // The exception has to end here, since one that leaves a thread's function terminates the
        // program.
        block.written = false;
    }
}

void StartSimulationThread() {
    JoinSimulationThread();  // never two at once
    // Assigning to a std::thread that is still joinable would terminate the program, hence the
    // join before it.
    SimulationBlock.thread = std::thread([] { SimulationWorker(SimulationBlock); });
}

void BeginSimulation(const TVectorRecord* batch, i32 count) {
    JoinSimulationThread();
    // Only the pointer is kept, so the batch must stay alive and unchanged until the join.
    SimulationBlock.points = batch;
    SimulationBlock.count = count;
    StartSimulationThread();
}

bool JoinSimulationThread() {
    // Also false after an earlier join, so a guard may join again without harm.
    if (!SimulationBlock.thread.joinable()) return false;
    SimulationBlock.thread.join();
    return true;
}

bool LoadShadeRaster(const std::string& fileName, TReliefRaster& raster) {
    FreeLayer(raster);
    ReadReliefRecord(fileName, raster);
    return raster.Rows() > 0 && raster.Columns() > 0;
}

void ShadeRelief(TReliefRaster& raster, f32 lightX, f32 lightY, f32 lightZ, bool& unchanged) {
    const i32 R = raster.Rows(), C = raster.Columns();
    unchanged = true;
    if (R == 0 || C == 0) return;
    const TReliefHeader& h = raster.header;
    const f64 dx = h.dx, dy = h.dy, dz = h.dz;
    std::vector<std::vector<i16>> shade(std::size_t(R), std::vector<i16>(std::size_t(C), 0));
    // The light is moved into the raster's own frame, where y runs down from the top edge. With
    // 100 rows of 0.5 mm, y0 0 and lightY 5000, ly is -4950: the light lies beyond the top row.
    const f64 lx = f64(lightX) - h.x0, ly = f64(R) * dy + h.y0 - lightY, lz = f64(lightZ) - h.z0;
    i32 top = 0;
    auto height = [&](i32 i, i32 j) { return f64(raster.Row(j)[i]) * dz; };
    for (i32 j = 0; j + 1 < R; ++j) {
        i16* out = shade[std::size_t(j)].data();
        for (i32 i = 0; i + 1 < C; ++i) {
            const f64 hij = height(i, j);
            const f64 vx = lx - i * dx, vy = ly - j * dy, vz = lz - hij;
            const f64 nx = hij - height(i + 1, j), ny = hij - height(i, j + 1), nz = dx + dy;
            const f64 l2 = vx * vx + vy * vy + vz * vz;
            // The lower limit keeps the division below from meeting a zero normal when the grid
            // steps are 0.
            const f64 n2 = std::max(nx * nx + ny * ny + nz * nz, kSimShadeNormalMin);
            // Scales the normal to the length of the light vector, so dividing the difference by
            // that length gives the distance between the two unit vectors.
            const f64 k = std::sqrt(l2 / n2);
            const f64 ex = k * nx - vx, ey = k * ny - vy, ez = k * nz - vz;
            const f64 e = l2 > 0 ? std::sqrt((ex * ex + ey * ey + ez * ez) / l2) : std::sqrt(2.0);
            // A cell facing the light has e 0 and gets 22627, which still fits an i16; at 60
            // degrees e is 1 and the value 6627. From a right angle on, e reaches sqrt 2 or more
            // and the shade stays 0.
            const f64 s = std::max(std::sqrt(2.0) - e, 0.0);
            const i32 v = i32(std::lround(s * kSimShadeScale));
            top = std::max(top, v);
            out[i] = i16(v);
        }
        // The loop needs a right and a lower neighbour, so the last column and row have no value
        // of their own; a single column stays 0.
        out[C - 1] = C > 1 ? out[C - 2] : out[0];
    }
    if (R > 1) shade[std::size_t(R - 1)] = shade[std::size_t(R - 2)];
    for (i32 j = 0; j < R; ++j) std::copy(shade[std::size_t(j)].begin(), shade[std::size_t(j)].end(), raster.Row(j));
    if (i32(ShadeMaximum) >= top) {
        unchanged = true;
    } else {
        // Tells the caller that rows drawn earlier used a smaller scale and no longer match.
        unchanged = false;
        ShadeMaximum = u16(top);
    }
    raster.header.zmin = 0;
    raster.header.zmax = i16(std::min<i32>(ShadeMaximum, 32767));
}

}  // namespace quor
