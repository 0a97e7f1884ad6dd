/*
 * Builds, writes and finds blocks of path records that open with a tool header. BeginPathBlock
 * writes the header with placeholder counts, the caller adds its path records, and EndPathBlock
 * goes back to fill in extent and count and then writes the end record. The caller therefore keeps
 * the header and the start position between the two calls. Other functions replace the tool data
 * of a stored header or recognise headers and block limits by their record kinds.
 */
#include "toolpath/PathBlocks.h"

#include <cstring>

#include "foundation/base/CamState.h"
#include "foundation/base/ColorConversion.h"
#include "foundation/files/GuardedFiles.h"
#include "toolpath/CamFiles.h"
#include "toolpath/ToolHeaderRecords.h"

namespace quor {

namespace {

// Kind 152/153: a string[11] from byte 1: length 11, ten name characters
// (blank-padded) and a 0 as the eleventh.
void PutNameHalf(TVectorRecord& r, u8 kind, const char* ten) {
    u8 bytes[12];
    bytes[0] = 11;
    std::memcpy(bytes + 1, ten, kPathNameHalf);
    bytes[11] = 0;
    r.kind = kind;
    // The twelve bytes fill everything after the kind byte of the 13-byte record, where other
    // kinds hold x, y and value.
    std::memcpy(reinterpret_cast<u8*>(&r) + 1, bytes, sizeof bytes);
}

}  // namespace

TExtent2D EmptyPathExtent() {
    TExtent2D e;
    e.min = TQ2RRecord{kKindExtentMin, kEmptyExtentMin, kEmptyExtentMin};
    e.max = TQ2RRecord{kKindExtentMax, kEmptyExtentMax, kEmptyExtentMax};
    return e;
}

void WidenExtent(TExtent2D& e, f32 x, f32 y) {
    // Four separate tests and no else branches: starting from the inverted empty extent, a first
    // point (5,7) must set minimum and maximum alike.
    if (x < e.min.x) e.min.x = x;
    if (y < e.min.y) e.min.y = y;
    if (x > e.max.x) e.max.x = x;
    if (y > e.max.y) e.max.y = y;
}

void BuildPathHeader(u16 blockNumber, const TToolRecord& tool, TPathHeader& h, f32 pathKind) {
    std::memset(&h, 0, sizeof h);
    h[0] = MakeRecord(kKindExtentMin, 0.0f, 0.0f);
    SetRecordInt(h[0], 1);
    h[1] = MakeRecord(kKindExtentMax, 0.0f, 0.0f, 0.0f);
    h[2] = MakeRecord(kKindHeader6, 1.0f, 0.0f, 0.0f);
    h[3] = MakeRecord(kKindHeader7, 1.0f, 0.0f);
    SetRecordInt(h[3], i32(blockNumber));
    h[4] = MakeRecord(kKindToolShape, tool.SnR, tool.FrS, tool.FWi);
    h[5] = MakeRecord(kKindToolColour, tool.FrK, 0.0f);
    SetRecordInt(h[5], DosColorToRgb(tool.colour));

    // The name cut or blank-padded to 20 characters, in two halves.
    char name[2 * kPathNameHalf];
    std::memset(name, ' ', sizeof name);
    // The stored length is limited to the string's capacity before it is used. A 13-character name
    // puts ten in the first half and three plus seven blanks in the second.
    const int len = tool.Nam.len < ShortString<40>::Capacity() ? tool.Nam.len : ShortString<40>::Capacity();
    std::memcpy(name, tool.Nam.chars, std::size_t(len < 20 ? len : 20));
    PutNameHalf(h[6], kKindToolName1, name);
    PutNameHalf(h[7], kKindToolName2, name + kPathNameHalf);

    h[8] = MakeRecord(kKindToolSpare, 0.0f, 0.0f, 0.0f);
    h[9] = MakeRecord(kKindToolFeedKind, pathKind, 0.0f, tool.EVZ);
    h[10] = MakeRecord(kKindToolFeed, tool.VXY, tool.FEt, tool.Off);
    h[11] = MakeRecord(kKindToolLast, tool.Spd, tool.StZ, f32(tool.WSt));
    h[12] = MakeRecord(kKindBlockEnd, 0.0f, 0.0f, 0.0f);
}

void FillToolHeaderRecords(TVectorRecord* eight, const TToolRecord& tool) {
    TPathHeader h;
    // eight[5] is the kind-155 record, whose x holds the path kind, which the tool record does not
    // supply. Block number 0 has no effect because h[3] is not copied. The y fields of kinds 151
    // and 155 become 0.
    BuildPathHeader(0, tool, h, eight[5].x);
    std::memcpy(eight, &h[4], 8 * sizeof(TVectorRecord));
}

bool WriteToolHeaderRecords(TFile& file, i32 position, const TToolRecord& tool) {
    TVectorRecord eight[8];
    i32 done = 0;
    CamError = 0;
    Seek(file, position);
    BlockRdL(file, eight, 8, done);
    if (CamError != 0 || done != 8) return false;
    FillToolHeaderRecords(eight, tool);
    // Reading moved the file position, so it is set back to overwrite the same eight records.
    Seek(file, position);
    BlockWrL(file, eight, 8, done);
    return CamError == 0 && done == 8;
}

void CompletePathHeader(TPathHeader& h, const TExtent2D& extent, i32 startPos, i32 endPos) {
    h[0].x = extent.min.x;
    h[0].y = extent.min.y;
    // Positions are record indices inside one file, so the difference fits.
    SetRecordInt(h[0], i32(i64(endPos) - i64(startPos) + 1));
    h[1].x = extent.max.x;
    h[1].y = extent.max.y;
    h[1].value = extent.min.x;
    h[3].y = extent.min.y;
}

void BeginPathBlock(u16 blockNumber, i32 channel, const TToolRecord& tool, f32 pathKind,
                    TPathHeader& header, i32& startPos, i32& startPos2) {
    const i32 pos = ChannelFilePos(channel);
    startPos = pos;
    startPos2 = pos;
    BuildPathHeader(blockNumber, tool, header, pathKind);
    ChannelBlockWrite(channel, &header[0], kPathHeaderRecords);
}

void EndPathBlock(i32 channel, const TExtent2D& extent, TPathHeader& header, i32 startPos, i32 endPos) {
    CompletePathHeader(header, extent, startPos, endPos);
    ChannelSeek(channel, startPos);
    // Completion changed just records 0, 1 and 3, so four records are rewritten and the tool data
    // behind them stays.
    ChannelBlockWrite(channel, &header[0], 4);
    ChannelSeek(channel, endPos);
    ChannelBlockWrite(channel, &header[12], 1);
}

bool RecordsHaveToolHeader(const TVectorRecord* recs, int count) {
    constexpr u8 kWanted[7] = {kKindExtentMin, kKindExtentMax, kKindHeader6, kKindHeader7,
                               kKindToolShape, kKindToolColour, kKindToolName1};
    const int base = (count > 0 && recs[0].kind == 132) ? 1 : 0;
    for (int i = 0; i <= 4; ++i) {
        bool all = true;
        for (int k = 0; k < 7 && all; ++k) {
            // The highest index tested is 1 + 4 + 6 = 11, just within the twelve records
            // HasToolHeader reads.
            const int at = base + i + k;
            // Records past the end of the file never match.
            all = at < count && recs[at].kind == kWanted[k];
        }
        if (all) return true;
    }
    return false;
}

bool HasToolHeader(const std::string& fileName) {
    TVectorRecord recs[kPathHeaderRecords];
    const int n = ReadFirstRecords(fileName, recs, kPathHeaderRecords);
    return RecordsHaveToolHeader(recs, n);
}

bool ExtractPathBlockAt(const TVectorRecord* r, i32 count, i32 at, i32& first, i32& last) {
    first = last = -1;
    if (at < 0 || at >= count) return false;
    // A header starts with kinds 1, 5, 6, 7; contour records never carry
    // kind 6 or 7, so the nearest such run before the record opens its block.
    for (i32 k = at; k >= 0; --k) {
        // An end record met on the way back means the record lies between blocks; k < at lets an
        // end record itself belong to its block.
        if (r[k].kind == kKindBlockEnd && k < at) return false;
        if (k + 3 < count && r[k].kind == kKindExtentMin && r[k + 1].kind == kKindExtentMax &&
            r[k + 2].kind == kKindHeader6 && r[k + 3].kind == kKindHeader7) {
            first = k;
            break;
        }
    }
    if (first < 0) return false;
    for (i32 k = at; k < count; ++k)
        if (r[k].kind == kKindBlockEnd) {
            last = k;
            return true;
        }
    // Without an end record first is reset too, so a false result leaves both at -1.
    first = -1;
    return false;
}

}  // namespace quor
