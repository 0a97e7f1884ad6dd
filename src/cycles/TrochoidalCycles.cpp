/*
 * Turns a selection of contours into milling records appended to a layer file, either as loops
 * that travel along contours or as spirals that grow out to them. RunTrochoidCycle is the way in:
 * one cycle follows the selection directly, the others park the selection file, let
 * PrepareTrochoidOffsets overwrite it and copy it back at the end. The steps hand data on through
 * fixed work files and record buffers, so they depend on their order. CamError is the shared
 * failure state tested between them.
 */
#include "cycles/TrochoidalCycles.h"

#include <algorithm>
#include <vector>

#include "cycles/CentreSpiral.h"
#include "cycles/ContourDirection.h"
#include "cycles/TrochoidalPaths.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "toolpath/CamErrors.h"

namespace quor {

namespace {

// The selection parked while the offsets overwrite its file.
constexpr const char* kTrochoidParkedSelection = "VekAR1P.TMP";
// The largest record buffer of the pocket cycles.
constexpr i32 kTrochoidBufferLimit = 200000;
// Colour of the offsets' preview.
constexpr i16 kTrochoidOffsetColour = 12;

bool TrochoidKeptRecord(u8 k) { return k == 0 || k == 10 || k == 11 || k == 12; }

// Drops the depth of the loop extent. The tags 1 and 5 are fixed for the min and max corner.
void TrochoidExtentOf(const TExtent3D& e, TExtent2D& out) {
    out.min = TQ2RRecord{1, e.min.x, e.min.y};
    out.max = TQ2RRecord{5, e.max.x, e.max.y};
}

// Appends records[0..n) to the file; a short write is an I/O error.
void TrochoidAppend(const std::string& file, TVectorRecord* records, i32 n) {
    if (n <= 0) return;
    // The buffer only borrows the caller's records, so it must not be handed to FreeRecordBuffer
    // here.
    TRecordBuffer b{records, n, n};
    i32 written = 0;
    AppendRecordBuffer(file, b, written);
    // An error that is already set stays, so the first cause is the one reported.
    if (written != n && CamError == 0) CamError = ceIoFirst;
}

// Owns the buffers of one pocket cycle.
struct TTrochoidBuffers {
    // Zero-initialised because the destructor also runs over buffers that were never allocated,
    // for instance after an early return or in the spiral cycle, which allocates q alone.
    TRecordBuffer p{}, q{}, c{};
    ~TTrochoidBuffers() {
        FreeRecordBuffer(p);
        FreeRecordBuffer(q);
        FreeRecordBuffer(c);
    }
};

// Judges success by the capacity that came back. After a failure the buffer still belongs to the
// caller, who must free it.
bool TrochoidAllocate(TRecordBuffer& b, i32 n) {
    AllocRecordBufferN(b, n);
    b.count = 0;
    if (b.capacity < n) {
        CamError = kTrochoidSelectionLarge;
        return false;
    }
    return true;
}

// Entry 1: the loops along the (cleaned) selection itself.
void TrochoidAlongSelection(const TTrochoidCycleValues& v, const std::string& file, i16 colour, TExtent2D& extent) {
    CopyContourRecords(kTrochoidInput, kTrochoidOriented);
    TRecordBuffer b{};
    // An empty selection still asks for one record. It then reaches WriteTrochoidalPath with count
    // 0, which resets the extent and writes no loops.
    if (!TrochoidAllocate(b, std::max<i32>(FileRecordCount(kTrochoidOriented), 1))) {
        FreeRecordBuffer(b);
        return;
    }
    LoadFileIntoBuffer(kTrochoidOriented, b);
    TExtent3D loops{};
    if (CamError == 0)
        WriteTrochoidalPath(b.records, b.count, kTrochoidLoopPoints, colour, loops, file, v.helix, v.d, v.D, v.ccw,
                            v.E, v.F);
    FreeRecordBuffer(b);
    TrochoidExtentOf(loops, extent);
}

// The oriented selection in VekArZw.TMP and the buffer size; false with
// CamError 124 when it does not fit.
bool TrochoidOrientSelection(i32& n) {
    // VekAR3.TMP is only a stopover for the filtered selection; the clearing steps empty and reuse
    // it later.
    CopyContourRecords(kTrochoidInput, kTrochoidClearLinked);
    CreateEmptyFile(kTrochoidOriented);
    AppendContoursOriented(kTrochoidClearLinked, kTrochoidOriented, 0, 0, 1);
    return TrochoidBufferSize(FileRecordCount(kTrochoidOriented), n);
}

// Entries 2-4.
void TrochoidPocketCycle(TCamCycleParams& params, const TTrochoidCycleValues& v, const std::string& file, i16 colour,
                         const std::string& frame, TExtent2D& extent) {
    i32 n = 0;
    if (!TrochoidOrientSelection(n)) return;
    TTrochoidBuffers b;
    // The first failed allocation stops the chain, and the destructor of b releases what was
    // obtained before it.
    if (!TrochoidAllocate(b.p, n) || !TrochoidAllocate(b.q, n) || !TrochoidAllocate(b.c, n + 20000)) return;
    PrepareTrochoidOffsets(b.p, b.q, b.c, extent, kTrochoidOffsetColour, 'J', v.o, v.outline, v.r, params, frame);
    if (CamError != 0) return;
    TExtent3D loops{};
    WriteTrochoidalPath(b.q.records, b.q.count, kTrochoidLoopPoints, colour, loops, file, v.helix, v.d, v.D, v.ccw,
                        v.E, v.F);
    // Without offset records the loop extent has only been reset and encloses nothing, so it is
    // kept out of the union.
    if (b.q.count > 0) {
        TExtent2D l{};
        TrochoidExtentOf(loops, l);
        UnionExtent2D(extent, l, extent);
    }
    // A contour skipped with CamError 121 or 122 also ends the cycle here: loops already written
    // stay, but clearing and outline are not added.
    if (CamError != 0) return;
    // File order is machining order: loops, then clearing, then the outline. With clearing method
    // 4 c is still empty and TrochoidAppend returns at once.
    TrochoidAppend(file, b.c.records, b.c.count);
    if (v.outline == 'J') TrochoidAppend(file, b.p.records, b.p.count);
}

// Entry 5: a spiral from the centre of every offset contour out to it.
void SpiralPocketCycle(TCamCycleParams& params, const TTrochoidCycleValues& v, const std::string& file, i16 colour,
                       const std::string& frame, TExtent2D& extent) {
    i32 n = 0;
    if (!TrochoidOrientSelection(n)) return;
    TTrochoidBuffers b;
    if (!TrochoidAllocate(b.q, n)) return;
    // One buffer can serve as p and q because loops is 'N': only the outline offset by r is built,
    // and it lands in q.
    PrepareTrochoidOffsets(b.q, b.q, b.c, extent, kTrochoidOffsetColour, 'N', v.r, 'J', v.r, params, frame);
    if (CamError != 0) return;
    const bool helix = v.helix == 'J';
    // With r 5 and an overlap of 40 percent the spiral grows by 0.6 x 5 = 3 per turn.
    const f32 stepover = (1.0f - params.overlap / 100.0f) * v.r;
    std::vector<TVectorRecord> contour, out;
    i32 at = 0;
    while (at < b.q.count && CamError == 0) {
        while (at < b.q.count && b.q.records[at].kind != 11) ++at;
        if (at >= b.q.count) break;
        const i32 first = at++;
        while (at < b.q.count && b.q.records[at].kind != 11) ++at;
        // A move-to with at most two further records encloses no area. The scan already stands on
        // the next move-to, so skipping is enough.
        if (at - first <= 3) continue;
        contour.assign(b.q.records + first, b.q.records + at);
        i32 count = 0;
        TVectorRecord seed{};
        SpiralToContour(contour.data(), i32(contour.size()), out, count, seed, helix ? -1 : 1, stepover, 0.1f,
                        helix ? v.r : 0.0f, v.outline == 'J', colour);
        if (count <= 0) continue;
        i32 from = 0;
        if (helix) {
            // WriteStartHelix takes the centre with y before x. Its radius r is the value
            // SpiralToContour was given in place of 0.
            if (!WriteStartHelix(colour, file, v.d, v.D, v.r, seed.y, seed.x)) return;
            // The helix has already brought the tool to depth, so the spiral's first record is
            // left out.
            from = 1;
        }
        // After a helix every record cuts at depth; without one the first
        // record stays the move-to at the surface.
        for (i32 k = helix ? 0 : 1; k < count; ++k) {
            out[std::size_t(k)].kind = 12;
            out[std::size_t(k)].value = v.d;
        }
        TrochoidAppend(file, out.data() + from, count - from);
    }
}

}  // namespace

// Example: r 5, loop radius factor 0.5, horizontal pitch 20, vertical pitch 10 and finishing
// offset 4 give F 2.5, E 1, D 0.5 and o = 5 + 2.5 + 0.2 = 7.7.
TTrochoidCycleValues TrochoidCycleValues(const TToolRecord& tool, const TCycleExtraSettings& extra) {
    TTrochoidCycleValues v;
    v.r = tool.FrS;
    v.d = tool.FEt;
    v.F = v.r * extra.loopRadiusFactor;
    v.E = v.r * extra.horizontalPitch / 100.0f;
    v.D = v.r * extra.verticalPitch / 100.0f;
    v.o = v.r + v.F + v.r * extra.finishOffset / 100.0f;
    v.ccw = extra.loopDirection == 1;
    // Anything other than 'J' becomes 'N', so later code can compare against a single letter.
    v.helix = extra.startHelix == 'J' ? 'J' : 'N';
    v.outline = extra.contourPass == 'J' ? 'J' : 'N';
    return v;
}

bool TrochoidBufferSize(i32 orientedRecords, i32& n) {
    // Computed in 64 bits so that the product cannot overflow. The largest selection that fits has
    // 47500 records: 4 x 47500 + 10000 = 200000.
    const i64 want = 4 * i64(std::max<i32>(orientedRecords, 0)) + 10000;
    n = i32(std::min<i64>(want, kTrochoidBufferLimit));
    if (want <= kTrochoidBufferLimit) return true;
    CamError = kTrochoidSelectionLarge;
    return false;
}

void CopyContourRecords(const std::string& source, const std::string& dest) {
    TRecordBuffer b{};
    LoadVectorFile(source, b);
    i32 kept = 0;
    // Compacts in place: kept never runs ahead of i, so no record is overwritten before it has
    // been read.
    for (i32 i = 0; i < b.count; ++i)
        if (TrochoidKeptRecord(b.records[i].kind)) b.records[kept++] = b.records[i];
    b.count = kept;
    i32 written = 0;
    SaveVectorFile(dest, b, written);
    if (written != kept && CamError == 0) CamError = ceIoFirst;
    FreeRecordBuffer(b);
}

void RunTrochoidCycle(TTrochoidCycle cycle, TCamCycleParams params, const TTrochoidCycleValues& v,
                      const std::string& file, i16 colour, const std::string& frame, TExtent2D& extent) {
    InitExtent2D(extent);
    CreateFileIfMissing(file);
    if (cycle == TTrochoidCycle::AlongContours) {
        TrochoidAlongSelection(v, file, colour, extent);
        return;
    }
    params.roundingAngle = std::clamp(params.roundingAngle, 5.0f, 180.0f);
    // PrepareTrochoidOffsets compares this value with sideCode to decide on reversal, and takes 2
    // as clearing on the inside.
    params.orientation = cycle == TTrochoidCycle::OutsideCut ? 1 : 2;
    // Method 4 switches clearing off: TrochoidClearance adds nothing and PrepareTrochoidOffsets
    // returns before it touches c.
    if (cycle != TTrochoidCycle::Pocket) params.areaClearing = 4;
    // The offsets overwrite the selection file with its corrected copy.
    TransferVectorFile(kTrochoidInput, kTrochoidParkedSelection, kTransferReplace, -1);
    if (cycle == TTrochoidCycle::SpiralPocket) SpiralPocketCycle(params, v, file, colour, frame, extent);
    else TrochoidPocketCycle(params, v, file, colour, frame, extent);
    // The early returns of both pocket functions end up here, so the selection is put back after a
    // failure too. The parked copy may be erased only afterwards.
    TransferVectorFile(kTrochoidParkedSelection, kTrochoidInput, kTransferReplace, -1);
    EraseIfExists(kTrochoidParkedSelection);
}

}  // namespace quor
