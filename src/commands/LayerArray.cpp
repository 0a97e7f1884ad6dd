/*
 * Repeats the records of a layer file and the lines of the text store at a list of offsets. Entry
 * 0 of the list is the place of the original: its records are already in the file, so the record
 * copies begin at entry 1, whereas the text store is rebuilt completely and begins at entry 0.
 * Records are appended to the file itself; texts go through a scratch copy and a new store that
 * replaces the live one at the end. Both ask for an abort only between whole copies.
 */
#include "commands/LayerArray.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "drawing/ExportJob.h"
#include "drawing/RecordBlocks.h"
#include "fonts/ByteFile.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"

namespace quor {

namespace {

constexpr i32 kLayerArrayBlock = 5000;
constexpr int kLayerArrayWorkLast = 15;

// One stored line with its extra bytes. The line changes during the run, as its serial number
// advances from copy to copy.
struct TLayerArraySlot {
    TTextLine line{};
    std::array<u8, kTextExtraSize> extra{};
    bool repeated = false;
};

// Writes in blocks, so 12000 records go out as 5000, 5000 and 2000; a short write ends it with
// false.
bool LayerArrayWriteRecords(TFile& out, const std::vector<TVectorRecord>& records) {
    for (std::size_t at = 0; at < records.size(); at += kLayerArrayBlock) {
        const i32 n = i32(std::min<std::size_t>(kLayerArrayBlock, records.size() - at));
        i32 done = 0;
        BlockWrL(out, records.data() + at, n * i32(sizeof(TVectorRecord)), done);
        if (done != n * i32(sizeof(TVectorRecord))) return false;
    }
    return true;
}

}  // namespace

std::string LayerArrayFile(u8 family, int n) {
    switch (family) {
        case 1: return WLayerTmpName(n);
        case 2: return PLayerTmpName(n);
        default: return LayerTmpName(n);
    }
}

int LayerArrayLastLayer(u8 family) { return family == 0 ? int(LayerCount) : kLayerArrayWorkLast; }

// The text part counts both files that exist side by side: the scratch copy with storeBytes and
// the new store. With 10 other lines, 5 repeated ones and 4 places the new store needs 10 + 5 * 4
// = 30 slots, capped at kMaxTextLines.
i64 LayerArrayBytes(i64 records, i64 places, i64 storeBytes, i64 repeatedLines, i64 otherLines) {
    i64 bytes = std::max<i64>(records, 0) * i64(sizeof(TVectorRecord)) * std::max<i64>(places, 1);
    if (storeBytes > 0) {
        const i64 lines = std::min<i64>(otherLines + repeatedLines * std::max<i64>(places, 1), kMaxTextLines);
        bytes += storeBytes + kTextHeaderSize + lines * kTextSlotSize;
    }
    return bytes;
}

bool LayerArrayFitsDisk(i64 bytes, i64 freeBytes) { return bytes < freeBytes - kLayerArrayDiskReserve; }

// Records that hold no point stay as they are, except kinds 1 and 5, which move too. The sum is
// formed in f64 and rounded once.
void MoveLayerArrayRecord(TVectorRecord& r, f64 dx, f64 dy) {
    if (!RecordHoldsPoint(r) && r.kind != 1 && r.kind != 5) return;
    r.x = f32(r.x + dx);
    r.y = f32(r.y + dy);
}

// The whole source is read before the file is opened for writing, so appended copies are never
// copied again. The first skip records are left out. Returns the number of copies, or -1 when the
// file cannot be opened or a write falls short; what was written by then stays in the file.
i32 AppendLayerArrayCopies(const std::string& file, int skip, const TLayerArrayOffsets& offsets,
                           const std::function<void(const TVectorRecord&)>& draw,
                           const std::function<bool()>& abort, bool& stopped) {
    stopped = false;
    std::vector<TVectorRecord> source;
    i32 index = 0;
    ReadRecordBlocks(file, kLayerArrayBlock, 0, [&source, &index, skip](const TVectorRecord* r, i32 n) {
        for (i32 i = 0; i < n; ++i, ++index)
            if (index >= skip) source.push_back(r[i]);
        return true;
    });
    if (source.empty() || offsets.size() < 2) return 0;
    TFile out;
    Assign(out, file);
    Reset(out, 1, 2);
    if (!out.IsOpen()) return -1;
    // Whole records only: a torn tail is not continued.
    Seek(out, FileSize(out) / i32(sizeof(TVectorRecord)) * i32(sizeof(TVectorRecord)));
    i32 done = 0;
    std::vector<TVectorRecord> copy;
    for (std::size_t k = 1; k < offsets.size(); ++k) {
        // Each copy starts from the source, because the offsets are measured from the original and
        // rounding must not add up.
        copy = source;
        for (TVectorRecord& r : copy) {
            MoveLayerArrayRecord(r, offsets[k].first, offsets[k].second);
            if (draw) draw(r);
        }
        if (!LayerArrayWriteRecords(out, copy)) {
            Close(out);
            return -1;
        }
        ++done;
        // Not asked after the last copy, so stopped is set only when copies are really left out.
        if (k + 1 < offsets.size() && abort && abort()) {
            stopped = true;
            break;
        }
    }
    Close(out);
    return done;
}

// A negative layer takes the lines of all layers. The result has ran set only once the new store
// has taken the place of the live one; on the earlier returns the live store has not been
// replaced.
TTextRepeatResult RepeatLayerArrayTexts(const TLayerArrayOffsets& offsets, int layer,
                                        const std::function<void(const TTextBlockHeader&, const TTextLine&)>& draw,
                                        const std::function<bool()>& abort) {
    TTextRepeatResult result;
    if (offsets.empty() || !bytefile::Exists(kTextStoreName)) return result;
    if (!CopyTextStore(kTextStoreName, kLayerArrayTextCopy)) return result;
    TTextBlockHeader header{};
    if (bytefile::ReadAt(kLayerArrayTextCopy, 0, &header, kTextHeaderSize) != kTextHeaderSize) return result;
    const int count = std::clamp<int>(header.lineCount, 0, kMaxTextLines);
    std::vector<TLayerArraySlot> slots;
    slots.reserve(std::size_t(count));
    int repeatedCount = 0;
    for (int n = 1; n <= count; ++n) {
        TLayerArraySlot s;
        const int got = ReadStoredTextLine(kLayerArrayTextCopy, n, s.line, s.extra.data());
        // The line count of the header is only an upper limit: the first line that cannot be read
        // ends the list.
        if (got <= 0) break;
        // ClampTextLength gets a copy, so the line is written back with its text as read. A line
        // that is too short or fails this test is kept but not repeated.
        ShortString<100> text = s.line.text;
        s.repeated = got >= kTextLineSize && ClampTextLength(text) && (layer < 0 || s.line.layer == layer);
        repeatedCount += s.repeated ? 1 : 0;
        slots.push_back(s);
    }
    if (!bytefile::Create(kLayerArrayTextNew, &header, kTextHeaderSize)) return result;
    // The serial step of the live header advances the numbers.
    LoadTextBlockHeader();
    ValidateTextBlockHeader(TextBlockHeader);
    bool writeFailed = false;
    // The slot follows from the lines written so far, so the third line goes two slots behind the
    // header. After a failure the count still rises, but the whole new store is dropped then.
    auto append = [&result, &writeFailed](const TTextLine& line, const u8* extra) {
        const i64 at = kTextHeaderSize + i64(result.linesWritten) * kTextSlotSize;
        if (!bytefile::WriteAt(kLayerArrayTextNew, at, &line, kTextLineSize) ||
            !bytefile::WriteAt(kLayerArrayTextNew, at + kTextLineSize, extra, kTextExtraSize))
            writeFailed = true;
        ++result.linesWritten;
    };
    // The lines that are not repeated first, so that neither Esc nor the
    // limit can lose one.
    for (const TLayerArraySlot& s : slots)
        if (!s.repeated) append(s.line, s.extra.data());
    const std::array<u8, kTextExtraSize> noFrame{};
    for (std::size_t k = 0; k < offsets.size() && !writeFailed; ++k) {
        // Room is checked for a complete copy, so no copy is cut in the middle. Entry 0 is exempt,
        // as it carries the originals.
        if (k > 0 && result.linesWritten + repeatedCount > kLayerArrayTextLimit) {
            result.limitReached = true;
            break;
        }
        for (std::size_t n = 0; n < slots.size(); ++n) {
            TLayerArraySlot& s = slots[n];
            if (!s.repeated) continue;
            // The offset goes into a copy; moving s.line itself would add the offsets up from
            // place to place.
            TTextLine copy = s.line;
            copy.x = f32(copy.x + offsets[k].first);
            copy.y = f32(copy.y + offsets[k].second);
            // The original keeps its frame; a moved copy gets a fresh one
            // when it is next laid out.
            append(copy, k == 0 && offsets[k].first == 0 && offsets[k].second == 0 ? s.extra.data() : noFrame.data());
            if (draw) draw(header, copy);
            // The next copy reads the advanced number (the scratch copy
            // keeps it; the new store has the number of each copy).
            IncrementSerialNumber(kLayerArrayTextCopy, s.line, int(n) + 1);
        }
        if (k > 0) ++result.copies;
        if (k + 1 < offsets.size() && abort && abort()) {
            result.stopped = true;
            break;
        }
    }
    // The numbers counted up here belong to the scratch copy: nothing for an
    // export to put back.
    KeepSerialNumbers();
    if (writeFailed) {
        // Empties the unfinished store; the live one is left in place and ran stays false.
        bytefile::Create(kLayerArrayTextNew, nullptr, 0);
        return result;
    }
    // The new store was created with the old line count, so the final one is written before the
    // files are exchanged.
    header.lineCount = i16(result.linesWritten);
    if (!bytefile::WriteAt(kLayerArrayTextNew, 0, &header, kTextHeaderSize)) return result;
    ReplaceFile(kLayerArrayTextNew, kTextStoreName);
    // Success is read from the new file having gone from its own name.
    result.ran = !bytefile::Exists(kLayerArrayTextNew);
    // The header in memory still has the old line count and has to follow the new store.
    LoadTextBlockHeader();
    return result;
}

}  // namespace quor
