/*
 * Rewrites a relief row by row into a scratch beside it and swaps the scratch in only when
 * everything succeeded. Both operations follow one path: check the headers, construct a TBdRun,
 * open the inputs past their headers, write a provisional header, process the rows, then call
 * Finish. An early return after the run was constructed lets its destructor drop the scratch.
 * Success is judged by comparing ReliefIoState with its value at construction, so the run must
 * exist before the first channel is opened.
 */
#include "relief/BackgroundDifference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/WorkFileNames.h"
#include "platform/PascalFile.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

// The channels of one run; the scratch beside the target goes unless the
// run put it in place.
struct TBdRun {
    TFile in, second, out;
    std::string target;
    i16 stateBefore = 0;
    bool placed = false;

    explicit TBdRun(std::string_view name) : target(name), stateBefore(ReliefIoState) {}
    ~TBdRun() {
        // The channels are closed first, as the scratch may still be open for writing when an
        // early return gets here.
        CloseAll();
        if (!placed) sys::PlaceBeside(target, false);
    }
    void CloseAll() {
        if (in.IsOpen()) GuardedClose(in);
        if (second.IsOpen()) GuardedClose(second);
        if (out.IsOpen()) GuardedClose(out);
    }
    bool WriteHeader(const TReliefHeader& h) {
        u8 bytes[kReliefHeaderSize];
        ReliefHeaderFileBytes(h, bytes);
        i32 done = 0;
        GuardedBlockWrite(out, bytes, kReliefHeaderRecords, done);
        return done == kReliefHeaderRecords;
    }
    // Closes, writes the final header over the scratch's start and puts the
    // scratch in place when nothing failed on the way.
    bool Finish(const TReliefHeader& h) {
        // Closing comes before the check so that a state changed by closing counts too, and before
        // the swap because the combined relief is both input and target.
        CloseAll();
        if (ReliefIoState != stateBefore) return false;
        WriteReliefHeaderFile(sys::BesideName(target), h);
        PutBesideInPlace(target, stateBefore);
        placed = ReliefIoState == stateBefore;
        return placed;
    }
};

bool BdOpenRead(TFile& f, std::string_view name) {
    GuardedReset(f, name, 2, 0);
    if (!f.IsOpen()) return false;
    // The channel counts 2-byte records, so the header is skipped in units of one height.
    sys::Seek(f, kReliefHeaderRecords);
    return IOResult() == 0;
}

bool BdSameGrid(const TReliefHeader& a, const TReliefHeader& b) {
    // Copies: the header is packed.
    const f32 ax = a.x0, ay = a.y0, bx = b.x0, by = b.y0;
    return a.kind == b.kind && a.subKind == b.subKind && a.rows == b.rows && a.columns == b.columns && ax == bx &&
           ay == by;
}

}  // namespace

i16 CombineBackgroundHeight(i16 a, f32 z0A, f32 dzA, i16 b, f32 z0B, f32 dzB, TBackgroundOp op) {
    if (a < kReliefUnsetBelow || b < kReliefUnsetBelow) return kReliefUnset;
    const f32 va = z0A + dzA * f32(a);
    const f32 vb = z0B + dzB * f32(b);
    f32 l = va - vb;
    if (op == TBackgroundOp::Sum)
        l = va + vb;
    else if (op == TBackgroundOp::TwiceMinus)
        l = va + va - vb;
    // The result goes back into the relief's own units. With both z0 at 0, dzA = 0.01, dzB = 0.02,
    // a = 500 and b = 200, the heights are 5 mm and 4 mm and give raw 100 as the difference, 900
    // as the sum and 600 as twice minus.
    const f64 m = std::nearbyint(f64((l - z0A) / dzA));
    // A dzA of 0 ends here as well, since the division then gives no finite number.
    if (!std::isfinite(m)) return kReliefUnset;
    // The lower bound is the smallest height that still counts as set, so a very low result does
    // not turn into an unset one.
    return i16(std::clamp(m, f64(kReliefUnsetBelow), 32767.0));
}

bool CombineWithBackground(std::string_view background, TBackgroundOp op) {
    const std::string relief = CurrentReliefFile;
    PushReliefUndo();
    if (CheckReliefFile(relief) != TReliefCheck::Ok || CheckReliefFile(background) != TReliefCheck::Ok) return false;
    TReliefHeader ha{}, hb{};
    if (!ReadReliefHeaderFile(relief, ha) || !ReadReliefHeaderFile(background, hb)) return false;
    if (!BdSameGrid(ha, hb)) return false;
    TBdRun run(relief);
    if (!BdOpenRead(run.in, relief) || !BdOpenRead(run.second, background)) return false;
    GuardedRewrite(run.out, sys::BesideName(relief), 2);
    if (!run.out.IsOpen() || !run.WriteHeader(ha)) return false;
    const f32 z0A = ha.z0, dzA = ha.dz, z0B = hb.z0, dzB = hb.dz;
    const i32 rows = ha.rows, columns = ha.columns;
    std::vector<i16> a(static_cast<std::size_t>(columns)), b(static_cast<std::size_t>(columns));
    // Crossed limits mean that no set height was seen; if they are still crossed after the loop,
    // both become 0.
    i32 zmin = 32767, zmax = -32768;
    ReliefProgressBegin(rows);
    for (i32 i = 0; i < rows; ++i) {
        ReliefProgressShow(i + 1);
        i32 done = 0;
        GuardedBlockRead(run.in, a.data(), columns, done);
        if (done != columns) return false;
        GuardedBlockRead(run.second, b.data(), columns, done);
        if (done != columns) return false;
        for (i32 j = 0; j < columns; ++j) {
            const i16 m = CombineBackgroundHeight(a[std::size_t(j)], z0A, dzA, b[std::size_t(j)], z0B, dzB, op);
            a[std::size_t(j)] = m;
            if (m < kReliefUnsetBelow) continue;
            zmin = std::min<i32>(zmin, m);
            zmax = std::max<i32>(zmax, m);
        }
        GuardedBlockWrite(run.out, a.data(), columns, done);
        if (done != columns) return false;
        if (ReliefEscPressed()) return false;
    }
    if (zmin > zmax) zmin = zmax = 0;
    ha.zmin = i16(zmin);
    ha.zmax = i16(zmax);
    ha.zminMm = dzA * f32(zmin);
    ha.zmaxMm = dzA * f32(zmax);
    return run.Finish(ha);
}

bool ShiftReliefCopy(std::string_view source, std::string_view target, i32 c, i32 r) {
    PushReliefUndo();
    if ((c == 0 && r == 0) || c < 0 || r < 0) return false;
    if (CheckReliefFile(source) != TReliefCheck::Ok) return false;
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(source, h)) return false;
    const i32 rows = h.rows, columns = h.columns;
    if (r >= rows || c >= columns) return false;
    TBdRun run(target);
    if (!BdOpenRead(run.in, source)) return false;
    // Reading starts at row r, so the read in pass i delivers source row i + r. The i64 keeps r *
    // columns from overflowing.
    sys::Seek(run.in, kReliefHeaderRecords + i64(r) * columns);
    if (IOResult() != 0) return false;
    GuardedRewrite(run.out, sys::BesideName(target), 2);
    if (!run.out.IsOpen() || !run.WriteHeader(h)) return false;
    std::vector<i16> row(static_cast<std::size_t>(columns));
    ReliefProgressBegin(rows);
    for (i32 i = 0; i < rows; ++i) {
        ReliefProgressShow(i + 1);
        i32 done = 0;
        if (i + r < rows) {
            GuardedBlockRead(run.in, row.data(), columns, done);
            if (done != columns) return false;
            // The ranges can overlap, hence memmove, and the zeros come afterwards or they would
            // overwrite values still to be moved: with c = 2, a row 5 6 7 8 9 becomes 0 0 5 6 7.
            std::memmove(row.data() + c, row.data(), std::size_t(columns - c) * sizeof(i16));
            std::fill(row.begin(), row.begin() + c, i16(0));
        } else {
            std::fill(row.begin(), row.end(), i16(0));
        }
        GuardedBlockWrite(run.out, row.data(), columns, done);
        if (done != columns) return false;
        if (ReliefEscPressed()) return false;
    }
    return run.Finish(h);
}

}  // namespace quor
