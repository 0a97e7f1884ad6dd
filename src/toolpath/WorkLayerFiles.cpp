/*
 * Writes the temporary layer files of the tool rows and filters short pieces out of a layer's
 * records. WriteRowHeaders and WriteSingleToolHeader empty the layers first, then turn tools into
 * 12-record path headers that go through WriteWorkLayerRecords. Since that call replaces the whole
 * file, writing a header discards whatever the layer held. RemoveLooseShortPieces touches no file:
 * it edits a record list in memory and skips the header at its front.
 */
#include "toolpath/WorkLayerFiles.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CamFiles.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

constexpr u8 kWorkLayerMoveKind = 11, kWorkLayerPointKind = 12, kWorkLayerLineKind = 10;
constexpr f32 kShortPieceTolerance = 0.001f;

// The axes are compared separately, so points 0.0009 apart in both x and y still count as the
// same.
bool NearPoint(f32 ax, f32 ay, f32 bx, f32 by) {
    return std::fabs(ax - bx) <= kShortPieceTolerance && std::fabs(ay - by) <= kShortPieceTolerance;
}

void EmptyWorkLayers() {
    for (int n = 0; n < kWorkLayerFiles; ++n) CreateEmptyFile(WLayerTmpName(n));
}

}  // namespace

// A count of 0 leaves an empty file; when the file can't be opened, nothing is written and
// CamError is left for the caller.
void WriteWorkLayerRecords(int n, const TVectorRecord* recs, i32 count) {
    TFile f;
    Assign(f, WLayerTmpName(n));
    Rewrite(f, 13);
    if (CamError != 0 || !f.IsOpen()) return;
    i32 done = 0;
    if (count > 0) BlockWrL(f, recs, count, done);
    Close(f);
}

void WriteWorkLayerHeader(int n, const TToolRecord& tool) {
    TPathHeader header;
    BuildPathHeader(u16(n), tool, header, 10.0f);
    WriteWorkLayerRecords(n, header.rec, kWorkLayerHeaderRecords);
}

void WriteRowHeaders(const TCorrectionToolRow (&rows)[10], u8 extraRow) {
    auto table = std::make_unique<TToolTable>();
    ReadParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    EmptyWorkLayers();
    for (int r = 0; r < 10; ++r) {
        // A negative slot ends the rows, while a slot past the table only leaves its own layer
        // empty and the loop goes on.
        const i16 slot = rows[r].slot;
        if (slot < 0) break;
        if (slot < kToolSlots) WriteWorkLayerHeader(r, table->slots[slot]);
    }
    if (extraRow < 10) {
        const i16 slot = rows[extraRow].slot;
        if (slot >= 0 && slot < kToolSlots) WriteWorkLayerHeader(10, table->slots[slot]);
    }
}

void WriteSingleToolHeader(int slot) {
    EmptyWorkLayers();
    TToolRecord tool;
    GetTool(tool, std::clamp(slot, 0, kToolSlots - 1));
    WriteWorkLayerHeader(0, tool);
}

std::vector<TQ2RRecord> RemoveLooseShortPieces(std::vector<TVectorRecord>& recs) {
    std::vector<TQ2RRecord> starts;
    const std::size_t first = kWorkLayerHeaderRecords;
    if (recs.size() <= first) return starts;
    std::vector<TShortPieceEntry> list;
    // Judges the records from one move-to up to the next; only exactly move, point, line is short
    // enough to be listed.
    auto judge = [&](std::size_t move, std::size_t end) {
        if (end - move != 3 || recs[move + 1].kind != kWorkLayerPointKind || recs[move + 2].kind != kWorkLayerLineKind)
            return;
        const TVectorRecord& a = recs[move];
        const TVectorRecord& b = recs[move + 2];
        // Equality includes the direction. A matching pair leaves the list but stays in recs, and
        // a third copy is listed anew.
        for (TShortPieceEntry& e : list) {
            if (e.inUse && NearPoint(e.startX, e.startY, a.x, a.y) && NearPoint(e.endX, e.endY, b.x, b.y)) {
                e.inUse = 0;
                return;
            }
        }
        const TShortPieceEntry entry{i32(move), a.x, a.y, b.x, b.y, 1};
        auto freeEntry = std::find_if(list.begin(), list.end(), [](const TShortPieceEntry& e) { return !e.inUse; });
        // Entries freed by cancelled pairs are reused, so the list isn't in file order; once it is
        // full, further pieces stay in recs unjudged.
        if (freeEntry != list.end()) *freeEntry = entry;
        else if (list.size() < std::size_t(kShortPieceEntries)) list.push_back(entry);
    };
    std::size_t move = recs.size();
    for (std::size_t i = first; i < recs.size(); ++i) {
        if (recs[i].kind != kWorkLayerMoveKind) continue;
        if (move < recs.size()) judge(move, i);
        move = i;
    }
    if (move < recs.size()) judge(move, recs.size());

    // A piece is connected when some move-to starts at its end or some piece ends at its start.
    // The scan includes the piece itself, so one whose start and end coincide counts as connected.
    auto connected = [&](const TShortPieceEntry& e) {
        for (std::size_t i = first; i < recs.size(); ++i) {
            if (recs[i].kind != kWorkLayerMoveKind) continue;
            if (NearPoint(recs[i].x, recs[i].y, e.endX, e.endY)) return true;
            const TVectorRecord& before = recs[i - 1];
            if (i > first && (before.kind == kWorkLayerLineKind || before.kind == kWorkLayerPointKind) &&
                NearPoint(before.x, before.y, e.startX, e.startY))
                return true;
        }
        // No move-to follows the last piece, so its end is tested here.
        const TVectorRecord& last = recs.back();
        return NearPoint(last.x, last.y, e.startX, e.startY);
    };
    // Only the loose pieces go: a short piece that joins another one is
    // part of a path.
    bool removed = false;
    for (const TShortPieceEntry& e : list) {
        if (!e.inUse || connected(e)) continue;
        starts.push_back(TQ2RRecord{0, e.startX, e.startY});
        std::size_t i = std::size_t(e.index);
        // Records are only marked with kind 0 here, because erasing them now would shift the
        // indices held by the other entries.
        recs[i].kind = 0;
        for (std::size_t k = 1; k <= 2 && i + k < recs.size() && recs[i + k].kind != kWorkLayerMoveKind; ++k)
            recs[i + k].kind = 0;
        removed = true;
    }
    if (removed) {
        std::vector<TVectorRecord> kept(recs.begin(), recs.begin() + std::ptrdiff_t(first));
        for (std::size_t i = first; i < recs.size(); ++i)
            if (recs[i].kind != 0) kept.push_back(recs[i]);
        recs.swap(kept);
    }
    return starts;
}

}  // namespace quor
