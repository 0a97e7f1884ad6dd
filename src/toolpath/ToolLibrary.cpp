/*
 * Saves and loads tool tables as library files, reads the tools out of path files, and reorders a
 * path file's blocks by a tool value. Loading works on a copy of the table, so the caller's table
 * changes only once a usable record was found. Sorting scans the file for block bounds and tools,
 * chooses an order, and copies the blocks to a second file before PlaceBeside is told whether that
 * worked. File steps report failure through the shared CamError, which is checked between them.
 */
#include "toolpath/ToolLibrary.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolDefaults.h"
#include "platform/FileReplace.h"

namespace quor {

namespace {

constexpr i16 kMsgToolLibraryNoPaths = 2625, kMsgOnePath = 2626, kMsgStationAttention = 8001, kMsgStation = 1608,
              kMsgStationShape1 = 1496, kMsgStationShape2 = 1497;
// Records per read or write; a buffer passed to CopyRecords must hold at least this many.
constexpr i32 kBlockChunk = 5000;
// The kind-150 record is record 4 of a header, so a block begins four records before it.
constexpr int kHeaderLead = 4;


// Writes all of count bytes; false on a short write or an error.
bool WriteAll(TFile& f, const void* data, i32 count) {
    i32 done = 0;
    BlockWrL(f, data, count, done);
    return done == count && CamError == 0;
}

// Criteria 3 and 14 are handled by PathBlockOrder itself. An unknown criterion gives 0 for each
// block, so all of them tie.
f64 CriterionValue(const TToolRecord& t, int criterion) {
    switch (criterion) {
    case 1: case 2: return t.WSt;
    case 4: return t.SnR;
    case 5: return t.FrS;
    case 6: return t.FrK;
    case 7: return t.FWi;
    case 8: return t.Off;
    case 9: return t.FEt;
    case 10: return t.VXY;
    case 11: return t.EVZ;
    case 12: return t.Spd;
    case 13: return t.StZ;
    default: return 0;
    }
}

// The first value to beat in a pick. Criterion 2 looks for the largest and starts low; the others
// look for the smallest and start high.
f64 CriterionStart(int criterion) {
    switch (criterion) {
    case 1: return 199;
    case 2: return 0;
    case 12: return 999999;
    case 13: return 100000000;
    default: return 9999;
    }
}

// Copies the records [from, to) of in to out in chunks.
bool CopyRecords(TFile& in, TFile& out, i32 from, i32 to, std::vector<TVectorRecord>& buffer) {
    // Only the input is positioned; output goes on where the last call stopped, so successive
    // calls join their ranges.
    Seek(in, from);
    if (CamError != 0) return false;
    for (i32 at = from; at < to;) {
        const i32 n = std::min(kBlockChunk, to - at);
        i32 done = 0;
        BlockRdL(in, buffer.data(), n, done);
        if (done != n || CamError != 0) return false;
        BlockWrL(out, buffer.data(), n, done);
        if (done != n || CamError != 0) return false;
        at += n;
    }
    return true;
}

}  // namespace

bool WriteToolLibraryFile(const std::string& name, const TToolLibraryNote& note, const TToolTable& table) {
    // A failure already pending writes nothing.
    if (CamError != 0) return false;
    return WriteBeside(name, [&](TFile& out) {
        // ReadToolLibraryFile depends on this layout: the note first, then the table as raw bytes.
        return WriteAll(out, note.data(), kToolLibraryNoteSize) && WriteAll(out, &table, kToolTableSize);
    });
}

TToolLibraryLoad ReadToolLibraryFile(const std::string& name, TToolTable& table) {
    TToolLibraryLoad r;
    TFile in;
    Assign(in, name);
    // A record size of 1 makes the counts below bytes, so a short file can be measured.
    Reset(in, 1, 0);
    if (CamError != 0 || !in.IsOpen()) return r;
    // Lets the caller tell a file that did not open from one without usable tools.
    r.opened = true;
    auto buffer = std::make_unique<TToolTable>();
    TToolLibraryNote note{};
    i32 done = 0;
    BlockRdL(in, &note, kToolLibraryNoteSize, done);
    i32 bytes = 0;
    if (done == kToolLibraryNoteSize) BlockRdL(in, buffer.get(), kToolTableSize, bytes);
    Close(in);
    // A record cut off at the end of the file is dropped by the division; the whole ones before it
    // still load.
    const int whole = std::clamp(bytes, 0, kToolTableSize) / i32(sizeof(TToolRecord));
    // The plausible records go over a copy; a library without one leaves
    // the table as it was.
    auto taken = std::make_unique<TToolTable>(table);
    for (int i = 0; i < whole; ++i) {
        TToolRecord t = buffer->slots[i];
        if (ToolRecordImplausible(t)) {
            ++r.skipped;
            continue;
        }
        // The length byte comes straight from the file, so it is capped before the record is
        // stored.
        t.Nam.len = std::min<u8>(t.Nam.len, 40);
        UpgradeToolRecord(t);
        taken->slots[i] = t;
        ++r.loaded;
    }
    if (r.loaded == 0) return r;
    // Also covers slots the library did not replace. Loaded records pass through twice, so
    // UpgradeToolRecord must tolerate a repeat.
    for (auto& t : taken->slots) UpgradeToolRecord(t);
    table = *taken;
    return r;
}

// Turns the buffers on only if there are none, and mine_ remembers that. Buffers that existed
// before therefore outlive this object.
TVectorBufferHold::TVectorBufferHold() : mine_(VectorBuf13 == nullptr) {
    if (mine_) VectorBuffers(1, true);
}

TVectorBufferHold::~TVectorBufferHold() {
    if (mine_) VectorBuffers(1, false);
}

void ReadPathFileToolsByName(const std::string& fileName, TToolTable& tools, std::array<i32, kToolSlots>& positions,
                             int& count) {
    // The results are reset before the file is opened, so a failed open leaves default tools and a
    // count of 0.
    for (int i = 0; i < kToolSlots; ++i) InitToolRecord(tools.slots[i], LayerColor(i16(i)));
    positions.fill(0);
    count = 0;
    // Must live until the read below is done, hence a named object for the whole function.
    const TVectorBufferHold hold;
    i32 ch = 0;
    OpenChannel(fileName, 1, ch, 0);
    if (ch == 0) return;
    ReadPathFileTools(tools.slots, positions.data(), count, ch);
    CloseChannel(ch);
}

// Comparing each tool with the first is enough. No tools or a single one count as equal, and a
// difference in name alone does not matter.
bool AllToolsEqual(const TToolRecord* tools, int count) {
    for (int i = 1; i < count; ++i) {
        const TToolRecord& a = tools[0];
        const TToolRecord& b = tools[i];
        if (a.SnR != b.SnR || a.FrS != b.FrS || a.FWi != b.FWi || a.FrK != b.FrK || a.FEt != b.FEt ||
            a.Smx != b.Smx || a.Off != b.Off || a.VXY != b.VXY || a.EVZ != b.EVZ || a.Spd != b.Spd || a.WSt != b.WSt)
            return false;
    }
    return true;
}

void WarnStationConflicts(const std::vector<TToolRecord>& tools) {
    // Holds only the latest station reported, which spares a message for each further pair at that
    // station.
    u16 lastReported = 0;
    for (std::size_t i = 0; i < tools.size(); ++i)
        for (std::size_t j = i + 1; j < tools.size(); ++j) {
            const TToolRecord& a = tools[i];
            const TToolRecord& b = tools[j];
            if (a.WSt != b.WSt || a.WSt == lastReported) continue;
            // Tools may share a station when these three values agree.
            if (a.FrS == b.FrS && a.FWi == b.FWi && a.FrK == b.FrK) continue;
            lastReported = a.WSt;
            const std::string crlf = "\r\n";
            ShowInfo(MessageText(kMsgStationAttention, -kMessageTextLength) + crlf +
                     MessageText(kMsgStation, -kMessageTextLength) + " " + std::to_string(a.WSt) + crlf +
                     MessageText(kMsgStationShape1, -kMessageTextLength) + crlf +
                     MessageText(kMsgStationShape2, -kMessageTextLength));
        }
}

TPathBlockScan ScanPathBlocks(const std::string& fileName) {
    TPathBlockScan s;
    TFile in;
    Assign(in, fileName);
    Reset(in, i32(sizeof(TVectorRecord)), 0);
    if (CamError != 0 || !in.IsOpen()) return s;
    std::vector<TVectorRecord> buffer(kBlockChunk);
    // Kept outside the read loop, so a header split across two chunks is still decoded.
    bool inHeader = false;
    for (;;) {
        i32 n = 0;
        BlockRdL(in, buffer.data(), kBlockChunk, n);
        if (CamError != 0) {
            Close(in);
            return s;
        }
        for (i32 i = 0; i < n; ++i) {
            const TVectorRecord& r = buffer[std::size_t(i)];
            // Position in the file, not in the chunk: entry 7 of the second chunk is record 5007.
            const i32 index = s.records + i;
            if (r.kind < 150 || r.kind > 157) continue;
            if (r.kind == 150) {
                TPathBlock b;
                // Keeps starts rising and at least 0 when a header has fewer than four records
                // before it: kind-150 records at 1 and 2 give starts 0 and 1.
                const i32 floor = s.blocks.empty() ? 0 : s.blocks.back().start + 1;
                b.start = std::max(index - kHeaderLead, floor);
                const i16 slot = i16(s.blocks.size() % kToolSlots);
                InitToolRecord(b.tool, LayerColor(slot));
                s.blocks.push_back(b);
                inHeader = true;
            }
            if (inHeader && !s.blocks.empty()) DecodeToolHeaderRecord(r, s.blocks.back().tool);
            // Cleared after decoding, so the kind-157 record itself still counts. Later tool-value
            // records are ignored until the next kind 150.
            if (r.kind == 157) inHeader = false;
        }
        s.records += n;
        if (n < kBlockChunk) break;
    }
    Close(in);
    // Ends are known only after the scan. Each block runs to the next one's start, so no record
    // between blocks is lost.
    for (std::size_t k = 0; k < s.blocks.size(); ++k)
        s.blocks[k].end = k + 1 < s.blocks.size() ? s.blocks[k + 1].start : s.records;
    s.ok = true;
    return s;
}

// Returns each block index exactly once, by repeatedly picking the best unused block. On a tie the
// later block wins: values 5, 3, 3 give the order 2, 1, 0.
std::vector<int> PathBlockOrder(const std::vector<TPathBlock>& blocks, int criterion) {
    const int n = int(blocks.size());
    std::vector<int> order;
    order.reserve(blocks.size());
    if (criterion == 14) {
        for (int i = n - 1; i >= 0; --i) order.push_back(i);
        return order;
    }
    std::vector<u8> used(blocks.size(), 0);
    for (;;) {
        int pick = -1;
        if (criterion == 3) {
            // Names compare as unsigned bytes, so a leading FF ranks above a name starting with
            // any other byte.
            std::string best = std::string(1, '\xFF') + std::string(20, 'Z');
            for (int i = 0; i < n; ++i) {
                if (used[std::size_t(i)]) continue;
                const std::string_view name = blocks[std::size_t(i)].tool.Nam.View();
                if (std::string_view(name).compare(best) <= 0) {
                    best = std::string(name);
                    pick = i;
                }
            }
        } else {
            f64 best = CriterionStart(criterion);
            for (int i = 0; i < n; ++i) {
                if (used[std::size_t(i)]) continue;
                const f64 v = CriterionValue(blocks[std::size_t(i)].tool, criterion);
                const bool take = criterion == 2 ? v >= best : v <= best;
                if (take) {
                    best = v;
                    pick = i;
                }
            }
        }
        if (pick < 0) break;
        used[std::size_t(pick)] = 1;
        order.push_back(pick);
    }
    // Blocks the picks cannot reach (stations above the start value, NaN
    // values) follow in file order.
    for (int i = 0; i < n; ++i)
        if (!used[std::size_t(i)]) order.push_back(i);
    return order;
}

void SortPathBlocksByTool(const std::string& fileName, int criterion) {
    // An old error would otherwise make the scan fail at once.
    CamError = 0;
    const TPathBlockScan scan = ScanPathBlocks(fileName);
    if (!scan.ok) return;
    if (scan.blocks.size() < 2) {
        ShowInfo(MessageText(scan.blocks.empty() ? kMsgToolLibraryNoPaths : kMsgOnePath, -kMessageTextLength));
        return;
    }
    std::vector<TToolRecord> tools;
    for (const TPathBlock& b : scan.blocks) tools.push_back(b.tool);
    // The warning does not stop the sort.
    WarnStationConflicts(tools);

    TFile in, out;
    Assign(in, fileName);
    Reset(in, i32(sizeof(TVectorRecord)), 0);
    if (CamError != 0) return;
    Assign(out, sys::BesideName(fileName));
    Rewrite(out, i32(sizeof(TVectorRecord)));
    bool ok = CamError == 0;
    std::vector<TVectorRecord> buffer(kBlockChunk);
    // Records before the first block stay at the front, whatever the order.
    if (ok) ok = CopyRecords(in, out, 0, scan.blocks.front().start, buffer);
    for (const int k : PathBlockOrder(scan.blocks, criterion)) {
        if (!ok) break;
        const TPathBlock& b = scan.blocks[std::size_t(k)];
        ok = CopyRecords(in, out, b.start, b.end, buffer);
    }
    Close(in);
    if (out.IsOpen()) Close(out);
    // CamError is read after both files are closed, so an error raised by closing counts as a
    // failure too.
    PlaceBeside(fileName, ok && CamError == 0);
}

}  // namespace quor
