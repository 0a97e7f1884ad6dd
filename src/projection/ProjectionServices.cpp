/*
 * Reads and writes the record files that projections work on. A result file gets a tool header,
 * and the Z offset is worked into a file by streaming it in blocks through a record rewrite into a
 * scratch file, which replaces the original only on success. The rest finds a path file's tool,
 * tests which files exist and computes the slope correction and arc sine.
 */
#include "projection/ProjectionServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ToolDefaults.h"
#include "relief/ProfilePaths.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

// Files are opened in units of one record, so FileSize and the block counts are in records, while
// FileSizeOf is compared in bytes.
constexpr i32 kResultRecordBytes = i32(sizeof(TVectorRecord));
constexpr i32 kDepthOffsetBlock = 5000;
constexpr i32 kPathToolSearch = 50;

}  // namespace

void WriteProjectionHeader(i16 slot, bool newFile, const std::string& fileName, f32 bodyCode, f32 depth,
                           f32 value46, f32 radius) {
    TToolRecord tool{};
    GetTool(tool, slot);
    if (tool.Nam.len == 0) tool.Nam = kProjectionToolName;
    tool.FEt = depth;
    tool.Off = value46;
    tool.FrK = radius;
    TPathHeader header;
    BuildPathHeader(u16(slot), tool, header, bodyCode);
    TFile f;
    Assign(f, fileName);
    if (newFile) {
        Rewrite(f, kResultRecordBytes);
    } else {
        Reset(f, kResultRecordBytes, 2);
        // A file just opened stands at its first record, so appending needs the seek.
        if (f.IsOpen()) Seek(f, FileSize(f));
    }
    if (!f.IsOpen()) return;
    i32 done = 0;
    BlockWrL(f, &header, kPathHeaderRecords, done);
    Close(f);
}

// With travel -5, a kind-156 record with y 2 sets the depth to 2. A move to (0,0) right after it
// is copied, as no contour has ended. A line to (10,0) then gives points (0,0) and (10,0) at 2. A
// following move to (20,0) gives the lift at (10,0) and the traverse to (20,0), both at -5; the
// next line plunges at (20,0).
void DepthOffsetRecords(TDepthOffsetState& st, const TVectorRecord* in, i32 count, std::vector<TVectorRecord>& out) {
    for (i32 i = 0; i < count; ++i) {
        TVectorRecord r = in[i];
        const TVectorRecord prev = st.previous;
        switch (r.kind) {
        case 10:
            if (prev.kind == 11) out.push_back(MakeRecord(12, prev.x, prev.y, st.depth));
            out.push_back(MakeRecord(12, r.x, r.y, st.depth));
            break;
        case 11:
            if (prev.kind == 10 || prev.kind == 12) {
                out.push_back(MakeRecord(12, prev.x, prev.y, st.travel));
                out.push_back(MakeRecord(12, r.x, r.y, st.travel));
            } else {
                out.push_back(r);
            }
            break;
        case 156:
            st.depth = r.y;
            out.push_back(r);
            break;
        default: out.push_back(r); break;
        }
        // The input record is kept, not what was written for it, and the state outlives the call,
        // so a contour split between two blocks continues unbroken.
        st.previous = in[i];
    }
}

bool ApplyDepthOffsetToFile(const std::string& fileName, f32 travel, f32 start) {
    if (FileSizeOf(fileName) < 14) return false;
    TFile src, dst;
    Assign(src, fileName);
    Reset(src, kResultRecordBytes, 0);
    if (!src.IsOpen()) return false;
    Assign(dst, kDepthOffsetScratch);
    Rewrite(dst, kResultRecordBytes);
    if (!dst.IsOpen()) {
        Close(src);
        return false;
    }
    TDepthOffsetState st;
    // Holds until the first kind-156 record sets another depth.
    st.depth = start;
    st.travel = travel;
    std::vector<TVectorRecord> block(static_cast<std::size_t>(kDepthOffsetBlock));
    std::vector<TVectorRecord> out;
    bool ok = true;
    const i32 total = FileSize(src);
    // Bounded by the file's length: every pass reads a block or fails.
    for (i32 done = 0; done < total && ok;) {
        const i32 want = std::min(kDepthOffsetBlock, total - done);
        i32 got = 0;
        BlockRdL(src, block.data(), want, got);
        if (got != want || CamError != 0) {
            ok = false;
            break;
        }
        done += got;
        out.clear();
        DepthOffsetRecords(st, block.data(), got, out);
        i32 written = 0;
        BlockWrL(dst, out.data(), i32(out.size()), written);
        ok = written == i32(out.size()) && CamError == 0;
    }
    Close(src);
    Close(dst);
    if (!ok) {
        // The source stays whole; the scratch goes.
        EraseIfExists(kDepthOffsetScratch);
        return false;
    }
    ReplaceFile(kDepthOffsetScratch, fileName);
    return CamError == 0;
}

void ApplyDepthOffset(TProjectionSettings& s, u8 mode) {
    if (s.zOffsetOn == 0) return;
    // A Z offset of 5 gives the travel depth -5, since depths count downward.
    const f32 travel = -s.zOffset;
    const f32 start = s.depth;
    if (s.source == kSourceGraphic) {
        ApplyDepthOffsetToFile(mode == 1 ? PLayerTmpName(0) : std::string(kGraphicSourceFile), travel, start);
    } else {
        for (int n = 0; n <= kLastProjectionLayer; ++n)
            ApplyDepthOffsetToFile(mode == 1 ? PLayerTmpName(n) : WLayerTmpName(n), travel, start);
    }
    s.zOffsetApplied = 1;
}

f32 SlopeRadiusCorrection(const TProjectionSettings& s, f32 slope) {
    const f32 r = s.cornerRadius;
    return BallSlopeLift(r, slope);
}

f64 ArcSinGuarded(f64 x) {
    // At x = 1 the root below would be 0; taking 0.999 gives about 1.526 radians instead of a
    // division by zero.
    if (std::fabs(1.0 - x) < 0.001) x = 0.999;
    return std::atan(x / std::sqrt(1.0 - x * x));
}

void EmptyBodyHook(f32, f32) {}

void ReadPathTool(const std::string& fileName, TToolRecord& tool) {
    InitToolRecord(tool, 0);
    // Room behind the last record read for a header that starts there.
    std::vector<TVectorRecord> recs(static_cast<std::size_t>(kPathToolSearch + kPathBlockRecords));
    if (FileSizeOf(fileName) < kResultRecordBytes) return;
    TFile f;
    Assign(f, fileName);
    Reset(f, kResultRecordBytes, 0);
    if (!f.IsOpen()) return;
    const i32 before = CamError;
    i32 got = 0;
    BlockRdL(f, recs.data(), kPathToolSearch, got);
    // Finding no tool is not an error here, so one raised by asking for 50 records of a shorter
    // file does not reach the caller.
    CamError = before;
    Close(f);
    // The first record of kind 150 to 157 is taken as the header's start; at i = 49 the header
    // reads on into the spare records.
    for (i32 i = 0; i < got; ++i)
        if (recs[std::size_t(i)].kind >= 150 && recs[std::size_t(i)].kind <= 157) {
            ToolFromHeaderRecords(&recs[std::size_t(i)], tool);
            return;
        }
}

// Tests only that a file exists, so an empty one counts, such as those CreateMissingWLayerFiles
// makes. Mode 1 ignores the kind.
bool ProjectionSourceExists(u8 mode, char kind) {
    if (mode == 1) {
        for (int n = 0; n <= kLastProjectionLayer; ++n)
            if (FileExistsStr(PLayerTmpName(n))) return true;
        return false;
    }
    if (kind == kSourceGraphic) return FileExistsStr(kGraphicSourceFile);
    if (kind != kSourceCorrected) return false;
    for (int n = 0; n <= kLastProjectionLayer; ++n)
        if (FileExistsStr(WLayerTmpName(n))) return true;
    return false;
}

void DeleteStaleResultFiles() {
    // Starts at 1 because PLayer0 holds the fresh result.
    for (int n = 1; n <= kLastProjectionLayer; ++n) EraseIfExists(PLayerTmpName(n));
}

}  // namespace quor
