/*
 * Names the numbered work files in the work directory, counts their records, and copies,
 * transforms or clears whole files. Vector data moves in blocks through the shared buffers
 * VectorBuf13 and VectorBuf9: a channel read fills a buffer, BlockRecord widens a record to 13
 * bytes, the change is applied and PutBlockRecord stores it for the channel write. File mode 1
 * means 13-byte and 3 means 9-byte records; other modes are refused. Buffers must be requested
 * with VectorBuffers before the first read and released afterwards.
 */
#include "foundation/files/LayerFiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/ParamPaths.h"
#include "platform/PascalFile.h"

namespace quor {

u8 CurrentLayer = 0;
// A highest number, not a quantity: loops run to it inclusively, so 31 covers the 32 files
// Layer0.TMP to Layer31.TMP.
u8 LayerCount = 31;
i64 LayerRecordCounts[kMaxLayers] = {};
u16 ReliefObjectLayer = 15;
std::string ReliefObjectLayerFile = "VekArZw.TMP";
u8 ReliefObjectLayerVisible = 1;
TTransferViewHooks TransferViewHooks;

namespace {

constexpr f64 kHalfTurn = 3.14159265358979323846;

// Names of the plain files matching a pattern.
std::vector<std::string> PlainFiles(const std::string& pattern) {
    std::vector<std::string> names;
    sys::TSearchRec sr;
    for (i32 r = sys::FindFirst(pattern, faAnyFile, sr); r == 0; r = sys::FindNext(sr))
        if ((sr.Attr & (faDirectory | faVolumeID)) == 0) names.push_back(sr.Name);
    sys::FindClose(sr);
    return names;
}

std::string LayerFilesFamilyName(const char* family, int n, const char* ext) {
    return WorkDirPath() + family + std::to_string(n) + ext;
}

}  // namespace

std::string LayerTmpName(int n) { return LayerFilesFamilyName("Layer", n < 0 ? 0 : n, ".TMP"); }
std::string WLayerTmpName(int n) { return LayerFilesFamilyName("WLayer", n, ".TMP"); }
std::string PLayerTmpName(int n) { return LayerFilesFamilyName("PLayer", n, ".TMP"); }

// Clamped at both ends: with LayerCount 31, n = 40 gives RelLay31.TMR and n = -1 gives
// RelLay0.TMR.
std::string RelLayTmrName(int n) {
    if (n < 0) n = 0;
    if (n > LayerCount) n = LayerCount;
    return LayerFilesFamilyName("RelLay", n, ".TMR");
}

std::string CurrentLayerFile() { return LayerTmpName(CurrentLayer); }
i16 CurrentLayerColor() { return LayerColor(CurrentLayer); }

// Kind 0 is dropped for both targets. Header kinds enter a 13-byte file unless kTransferDropHeader
// is set, and a 9-byte file not at all, except 157, which turns into a 128. As 157 is itself a
// header kind, it has to be handled before the general header test.
bool ConvertTransferRecord(TVectorRecord& r, int targetMode, u8 flags) {
    const u8 k = r.kind;
    const bool header = k == 1 || k == 5 || k == 6 || k == 7 || k == 9 || (k >= 150 && k <= 157);
    if (k == 128) return (flags & kTransferDropLayerSwitch) == 0;
    if (targetMode == 1) {
        if (k == 0) return false;
        if (header) return (flags & kTransferDropHeader) == 0;
        return true;
    }
    // 9-byte target: the tool station of a path header becomes a tool change.
    if (k == 157) {
        // A 9-byte record has no value field, so the station is saved before r is overwritten and
        // moves into the new record: 157 with value 3 becomes a 128 built from 3 and 0.
        const f32 station = r.value;
        r = MakeRecord(128, station, 0.0f);
        return true;
    }
    if (k == 0 || header) return false;
    r.value = 0.0f;
    return true;
}

bool IsReliefObjectBackupName(const std::string& fileName) {
    if (fileName.size() < 7) return false;
    std::string ext = fileName.substr(fileName.size() - 4);
    for (char& c : ext) c = char(std::toupper(u8(c)));
    if (ext != ".TMR") return false;
    const std::string stem = fileName.substr(0, fileName.size() - 4);
    if (stem == "ROSICH") return true;
    if (stem.size() < 3 || stem.compare(0, 2, "RO") != 0) return false;
    for (std::size_t i = 2; i < stem.size(); ++i)
        if (stem[i] < '0' || stem[i] > '9') return false;
    return true;
}

// Modes 2 and 3 mirror one coordinate and ignore the centre: with param.x = 100, x = 30 becomes
// 70. Mode 4 scales the distance from the centre: centre 10, factor 2 and x = 15 give 20. Other
// modes leave the point alone.
void ApplyPointTransform(f32& x, f32& y, const TVectorRecord& centre, const TVectorRecord& param,
                         int mode) {
    switch (mode) {
    // Computed in double and stored as f32, as the wide intermediates did.
    case 1:
        x = f32(f64(x) + param.x);
        y = f32(f64(y) + param.y);
        break;
    case 2:
        x = f32(f64(param.x) - x);
        break;
    case 3:
        y = f32(f64(param.y) - y);
        break;
    case 4:
        x = f32(centre.x + f64(param.x) * (f64(x) - centre.x));
        y = f32(centre.y + f64(param.y) * (f64(y) - centre.y));
        break;
    default:
        break;
    }
}

// Works through radius and angle, in radians. atan covers only a quarter turn to either side, so
// points left of the centre get half a turn added: (-1, 0) about the origin has angle pi, and a
// quarter turn more takes it to about (0, -1).
void RotatePointAbout(f32& x, f32& y, const TVectorRecord& centre, f64 angle) {
    const f64 dx = f64(x) - centre.x, dy = f64(y) - centre.y;
    const f64 r = std::sqrt(dx * dx + dy * dy);
    f64 a;
    if (dx == 0.0)
        a = dy > 0.0 ? kHalfTurn / 2.0 : -kHalfTurn / 2.0;
    else {
        a = std::atan(dy / dx);
        if (dx < 0.0) a += kHalfTurn;
    }
    const f32 na = f32(a + angle);
    x = f32(centre.x + r * std::cos(f64(na)));
    y = f32(centre.y + r * std::sin(f64(na)));
}

// Stops at the first file with a record. The existence test comes first so that FileRecordCount is
// not asked about absent files; an unknown family gives false.
bool AnyLayerFileUsed(int family) {
    int last;
    std::string (*name)(int);
    switch (family) {
    case 0: last = LayerCount; name = LayerTmpName; break;
    case 1: last = 15; name = WLayerTmpName; break;
    case 2: last = 15; name = PLayerTmpName; break;
    default: return false;
    }
    for (int n = 0; n <= last; ++n) {
        const std::string file = name(n);
        if (sys::FileExists(file) && FileRecordCount(file) > 0) return true;
    }
    return false;
}

void CountCurrentLayerRecords() {
    if (CurrentLayer < kMaxLayers) CountLayerRecordsOf(CurrentLayer);
}

namespace {

// The records of the channel's block buffer as 13-byte records: a 9-byte
// record gets the value 0.
TVectorRecord BlockRecord(int mode, int i) {
    if (mode == 1) return VectorBuf13[i];
    TVectorRecord r;
    WidenPointRecord(r, VectorBuf9[i]);
    return r;
}

void PutBlockRecord(int mode, int i, const TVectorRecord& r) {
    if (mode == 1) {
        VectorBuf13[i] = r;
    } else {
        VectorBuf9[i].kind = r.kind;
        VectorBuf9[i].x = r.x;
        VectorBuf9[i].y = r.y;
    }
}

bool IsVectorMode(int mode) { return mode == 1 || mode == 3; }

void GrowExtent(TExtent3D& e, f32 x, f32 y) {
    if (x < e.min.x) e.min.x = x;
    if (y < e.min.y) e.min.y = y;
    if (x > e.max.x) e.max.x = x;
    if (y > e.max.y) e.max.y = y;
}

}  // namespace

bool TransferVectorFile(const std::string& source, const std::string& target, u8 flags,
                        i16 colour) {
    const bool draw = (flags & kTransferDraw) != 0;
    const TTransferViewHooks view = TransferViewHooks;
    if (draw && view.begin) view.begin();
    const int srcMode = FileModeOfName(source);
    if (srcMode == 0) return false;
    const int tgtMode = FileModeOfName(target);
    if (tgtMode == 0) return false;
    // Only vector files of 13-byte and 9-byte records are copied.
    if (!IsVectorMode(srcMode) || !IsVectorMode(tgtMode)) return false;
    i32 src = 0;
    OpenChannel(source, u8(srcMode), src, 0);
    if (src == 0) return false;
    // A read that fails looks like the end of the file: the records read
    // are counted against the size.
    const i32 expected = ChannelRecordCount(src);
    i32 readTotal = 0;
    bool shortWrite = false;
    VectorBuffers(u8(srcMode), true);
    if (tgtMode != srcMode) VectorBuffers(u8(tgtMode), true);
    i32 dst = 0;
    // The replace flag is 1 and is added to the mode, so a target opens as 2 or 4 instead of 1 or
    // 3. Without it the copy is appended after the seek to the end below.
    OpenChannel(target, u8(tgtMode + (flags & kTransferReplace)), dst, 2);
    if (dst != 0) {
        i32 got = 0;
        ReadChannel(src, kChannelBlock, got);
        readTotal += got;
        if (got > 0 && (flags & kTransferReplace) == 0) SeekChannelEnd(dst);
        // Bounded by the file: every block but the last holds 5000 records.
        while (got > 0) {
            if (draw && view.blockStyle) view.blockStyle(colour);
            i32 kept = 0;
            for (i32 i = 0; i < got; ++i) {
                TVectorRecord r = BlockRecord(srcMode, i);
                if (draw && view.drawRecord) view.drawRecord(r);
                // kept never exceeds i, so in a shared buffer the records close up over places
                // already read into r: if records 0 and 2 pass and 1 is dropped, they land at 0
                // and 1.
                if (ConvertTransferRecord(r, tgtMode, flags)) PutBlockRecord(tgtMode, kept++, r);
            }
            i32 written = 0;
            WriteChannel(dst, kept, written);
            if (written < kept) {
                shortWrite = true;
                break;
            }
            // A short block is the last: 12000 records arrive as 5000, 5000 and 2000. A file of
            // exactly 5000 needs one more read, which returns 0 and ends the loop.
            if (got < kChannelBlock) break;
            ReadChannel(src, kChannelBlock, got);
            readTotal += got;
        }
        if (shortWrite) ShowErrorNumber(8);
        CloseChannel(dst);
    }
    VectorBuffers(u8(srcMode), false);
    if (tgtMode != srcMode) VectorBuffers(u8(tgtMode), false);
    CloseChannel(src);
    if (draw && view.end) view.end();
    return dst != 0 && !shortWrite && readTotal >= expected;
}

namespace {

// Rewrites a vector file in place block by block; change(record) alters the
// records of one block. False when a write came back short.
template <typename Change>
bool RewriteInPlace(i32 ch, int mode, Change change, bool progress) {
    // Reading and writing share the channel's one position, so both places are kept and sought
    // before each access. As no record is added or dropped, writePos is the start of the block
    // just read.
    i32 readPos = 0, writePos = 0;
    for (;;) {
        SeekChannel(ch, readPos);
        i32 got = 0;
        ReadChannel(ch, kChannelBlock, got);
        readPos += got;
        if (progress) KernelProgressShow(readPos);
        for (i32 i = 0; i < got; ++i) {
            TVectorRecord r = BlockRecord(mode, i);
            change(r);
            PutBlockRecord(mode, i, r);
        }
        SeekChannel(ch, writePos);
        i32 written = 0;
        WriteChannel(ch, got, written);
        writePos += written;
        if (written < got) return false;
        if (got < kChannelBlock) return true;
    }
}

// Opens a vector file read/write with the block buffer of its mode; 0 when
// it is no vector file or does not open.
i32 OpenForRewrite(const std::string& name, int fileMode) {
    if (!IsVectorMode(fileMode)) return 0;
    i32 ch = 0;
    OpenChannel(name, u8(fileMode), ch, 2);
    if (ch != 0) VectorBuffers(u8(fileMode), true);
    return ch;
}

void CloseRewritten(i32 ch, int fileMode) {
    CloseChannel(ch);
    VectorBuffers(u8(fileMode), false);
}

}  // namespace

void TransformVectorFile(const std::string& name, const TVectorRecord& centre,
                         const TVectorRecord& param, int mode) {
    const int fileMode = FileModeOfName(name);
    const i32 ch = OpenForRewrite(name, fileMode);
    if (ch == 0) return;
    KernelProgressBeginPart(FileRecordCount(name));
    const bool extents = mode == 1 || mode == 4;
    // A mirror leaves extent records to the leading pair below, which is
    // mirrored with its minimum and maximum exchanged.
    i32 got = 0;
    ReadChannel(ch, 2, got);
    const bool mirrorPair = (mode == 2 || mode == 3) && got == 2 && BlockRecord(fileMode, 0).kind == 1 &&
                            BlockRecord(fileMode, 1).kind == 5;
    TExtent3D pair{BlockRecord(fileMode, 0), BlockRecord(fileMode, 1)};
    const bool ok = RewriteInPlace(
        ch, fileMode,
        [&](TVectorRecord& r) {
            const u8 k = r.kind;
            if (!RecordHoldsPoint(r) && !(extents && (k == 1 || k == 5))) return;
            f32 x = r.x, y = r.y;  // packed fields: work on copies
            ApplyPointTransform(x, y, centre, param, mode);
            r.x = x;
            r.y = y;
        },
        true);
    if (mirrorPair) {
        f32 minX = pair.min.x, minY = pair.min.y, maxX = pair.max.x, maxY = pair.max.y;
        ApplyPointTransform(minX, minY, centre, param, mode);
        ApplyPointTransform(maxX, maxY, centre, param, mode);
        // Mirroring reverses the order: 10 and 30 mirrored with param.x = 100 become 90 and 70, so
        // 70 is the new minimum. The axis not mirrored comes through unchanged.
        pair.min.x = std::min(minX, maxX);
        pair.max.x = std::max(minX, maxX);
        pair.min.y = std::min(minY, maxY);
        pair.max.y = std::max(minY, maxY);
        WriteFileExtent(pair, u8(fileMode), ch);
    }
    CloseRewritten(ch, fileMode);
    if (!ok) ShowErrorNumber(8);
}

// The exact box around a turned figure cannot be had by turning the old box, so the extent is
// gathered from the rotated points during the rewrite and written over the leading pair
// afterwards.
void RotateVectorFile(const std::string& name, const TVectorRecord& centre, f64 angle) {
    const int fileMode = FileModeOfName(name);
    const i32 ch = OpenForRewrite(name, fileMode);
    if (ch == 0) return;
    i32 got = 0;
    ReadChannel(ch, 2, got);
    const bool leadingExtent =
        got == 2 && BlockRecord(fileMode, 0).kind == 1 && BlockRecord(fileMode, 1).kind == 5;
    TExtent3D extent;
    InitExtent3D(extent);
    RewriteInPlace(
        ch, fileMode,
        [&](TVectorRecord& r) {
            if (!RecordHoldsPoint(r)) return;
            f32 x = r.x, y = r.y;  // packed fields: work on copies
            RotatePointAbout(x, y, centre, angle);
            r.x = x;
            r.y = y;
            GrowExtent(extent, x, y);
        },
        false);
    if (leadingExtent) {
        extent.min.value = 0.0f;
        extent.max.value = 0.0f;
        WriteFileExtent(extent, u8(fileMode), ch);
    }
    CloseRewritten(ch, fileMode);
}

// Layer files hold 13-byte records, so the count is the size divided by 13; a partial tail is not
// counted (40 bytes give 3) and a size of 0 or less gives 0.
void CountLayerRecordsOf(int n) {
    if (n < 0 || n >= kMaxLayers) return;
    const i64 bytes = FileSizeOf(LayerTmpName(n));
    LayerRecordCounts[n] = bytes > 0 ? bytes / 13 : 0;
}

void CountAllLayerRecords() {
    for (int n = 0; n <= LayerCount && n < kMaxLayers; ++n) CountLayerRecordsOf(n);
}

// Adds up the cached counts without measuring, so CountAllLayerRecords has to run first for
// current figures. The sum is 64-bit and is capped at 2147483647 to fit the result.
i32 TotalLayerRecords() {
    i64 sum = 0;
    for (int n = 0; n <= LayerCount && n < kMaxLayers; ++n) sum += LayerRecordCounts[n];
    return i32(sum > 2147483647 ? 2147483647 : sum);
}

// The pattern has no directory, so search and erase both work in the current one. kReliefBaseFile
// matches *.TMR too but is spared by the name test.
void DeleteRoTmrFilesKeepBase() {
    for (const std::string& name : PlainFiles("*.TMR"))
        if (IsReliefObjectBackupName(name)) EraseIfExists(name);
}

void DeleteRoTmrFiles() {
    DeleteRoTmrFilesKeepBase();
    EraseIfExists(kReliefBaseFile);
}

// The search yields bare names, so dir is put in front again for erasing; subdirectories are
// filtered out by PlainFiles and stay.
void DeleteAllFiles(const std::string& dir) {
    for (const std::string& name : PlainFiles(dir + "*.*"))
        EraseIfExists(dir + name);
}

void InitLayerFiles() {
    ReliefObjectLayer = 15;
    ReliefObjectLayerFile = "VekArZw.TMP";
    ReliefObjectLayerVisible = 1;
    CurrentLayer = 0;
    LayerCount = 31;
    std::memset(LayerRecordCounts, 0, sizeof(LayerRecordCounts));
}

}  // namespace quor
