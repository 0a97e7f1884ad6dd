/*
 * Cuts a relief at one height into a 1-bit picture and turns traced contours into tagged records.
 * SliceReliefToBitmap writes the picture and sets ScanWidth and ScanHeight to match, which
 * overwrites the user's scan state; a TScanRasterKeep object should therefore live around the
 * slicing, so that its destructor restores files and settings. CopyContoursTagged reads contour
 * records, adds the given value to the points and draws the path as it goes. WriteContourRecords
 * stores records held in memory. The file calls go through the guarded functions, and failures
 * come back as return values.
 */
#include "relief/ReliefSlices.h"

#include <algorithm>
#include <vector>

#include "drawing/ScanRaster.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/VectorRecords.h"
#include "pictures/scan/ScanPictures.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {
constexpr u8 kSliceMoveKind = 11, kSliceLineKind = 10, kSlicePointKind = 12;

std::string KeepPath(const char* name) { return WorkDir + name; }

// True only when the file existed and now stands under the keep name. The destructor relies on
// this to rename back just what was really put aside.
bool PutAside(const std::string& name, const std::string& keep) {
    if (!ReliefFileExists(name)) return false;
    GuardedRename(name, keep);
    return ReliefFileExists(keep);
}

}  // namespace

TScanRasterKeep::TScanRasterKeep() {
    width_ = ScanWidth;
    height_ = ScanHeight;
    quality_ = ScanQuality;
    method_ = ScanMethod;
    // The files go aside before the settings are loaded: a stored width of
    // 0 would erase the raster.
    had0_ = PutAside(ScanRasterPath(), KeepPath("ScanKeep0.TMP"));
    had1_ = PutAside(ScanResultPath(), KeepPath("ScanKeep1.TMP"));
    // Loading overwrites the settings in memory, which is why the four members were filled first.
    // The two tracing options are then set over the loaded ones.
    LoadScanSettings();
    ScanQuality = 2;
    ScanMethod = 2;
}

TScanRasterKeep::~TScanRasterKeep() {
    // The rasters left by the slices go first, so that the names are free for the user's files. A
    // raster that did not exist before is thus gone again afterwards.
    GuardedDeleteFile(ScanRasterPath());
    GuardedDeleteFile(ScanResultPath());
    if (had0_) GuardedRename(KeepPath("ScanKeep0.TMP"), ScanRasterPath());
    if (had1_) GuardedRename(KeepPath("ScanKeep1.TMP"), ScanResultPath());
    ScanWidth = width_;
    ScanHeight = height_;
    ScanQuality = quality_;
    ScanMethod = method_;
}

i16 SliceReliefToBitmap(const std::string& reliefName, const std::string& bitmapName, bool absolute, f32 level) {
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(reliefName, h)) return -1;
    const i32 columns = h.columns, rows = h.rows;
    if (columns > kSliceMaxColumns || rows > kSliceMaxRows) return -1;
    // With zmax = 1000 and dz = 0.01 a relative level of 2.5 lies 250 steps below the top, so L =
    // 750. An absolute level of -5 with z0 = 0 gives 5 / 0.01 = 500.
    i32 L = absolute ? Round((-f64(level) - h.z0) / h.dz) : h.zmax - Round(f64(level) / h.dz);
    if (L <= h.zmin + 1) L = h.zmin + 2;
    // The upper limit is applied last and so wins when the relief has fewer than two steps: the
    // cut then lies at zmax.
    if (L > h.zmax) L = h.zmax;
    // Two extra columns for the white borders, rounded up to whole bytes: 10 columns need 12
    // pixels and take 2 bytes, so ScanWidth becomes 16.
    const i32 B = (columns + 2 + 7) / 8;
    TFile in, out;
    GuardedReset(in, reliefName, 1, 0);
    if (!in.IsOpen()) return -1;
    GuardedRewrite(out, bitmapName, 1);
    if (!out.IsOpen()) {
        GuardedClose(in);
        return -1;
    }
    ScanWidth = 8 * B;
    ScanHeight = rows + 2;
    std::vector<u8> bits(std::size_t(B), 0);
    std::vector<i16> values(std::size_t(std::max(columns, 1)));
    i32 done = 0;
    // The buffer is still zero here, which makes this the white row above the relief.
    GuardedBlockWrite(out, bits.data(), B, done);
    sys::Seek(in, kReliefHeaderSize);
    (void)IOResult();
    for (i32 j = 0; j < rows; ++j) {
        GuardedBlockRead(in, values.data(), 2 * columns, done);
        if (done == 2 * columns) {
            std::fill(bits.begin(), bits.end(), u8(0));
            // Value i goes to pixel i + 1, with the highest bit leftmost: value 0 sets 0x40 in
            // byte 0, value 7 sets 0x80 in byte 1.
            for (i32 i = 0; i < columns; ++i)
                if (values[std::size_t(i)] >= L) bits[std::size_t((i + 1) >> 3)] |= u8(0x80 >> ((i + 1) & 7));
            GuardedBlockWrite(out, bits.data(), B, done);
        }
        if (ReliefEscPressed()) break;
    }
    // The buffer still holds the last relief row and must be cleared for the white row below; this
    // row is written after Esc as well.
    std::fill(bits.begin(), bits.end(), u8(0));
    GuardedBlockWrite(out, bits.data(), B, done);
    GuardedClose(in);
    GuardedClose(out);
    return 1;
}

bool WriteContourRecords(const std::string& name, const std::vector<TVectorRecord>& recs, bool append) {
    TFile out;
    if (append && ReliefFileExists(name)) {
        // The file is opened with a record size of 13, so the seek and the block counts below are
        // in records, not bytes.
        GuardedReset(out, name, 13, 2);
        if (out.IsOpen()) {
            sys::Seek(out, sys::FileSize(out));
            (void)IOResult();
        }
    } else {
        GuardedRewrite(out, name, 13);
    }
    if (!out.IsOpen()) return false;
    bool ok = true;
    constexpr std::size_t kContourWriteBlock = 2000;
    // An empty list skips the loop and still succeeds; the file is then created or left at its
    // length.
    for (std::size_t at = 0; at < recs.size() && ok; at += kContourWriteBlock) {
        const i32 n = i32(std::min(kContourWriteBlock, recs.size() - at));
        i32 done = 0;
        GuardedBlockWrite(out, recs.data() + at, n, done);
        ok = done == n;
    }
    GuardedClose(out);
    return ok;
}

bool CopyContoursTagged(const std::string& sourceName, const std::string& targetName, bool newFile, i16 colour,
                        f32 value) {
    constexpr i32 kTaggedBlock = 500;
    TFile in, out;
    GuardedReset(in, sourceName, 1, 0);
    if (!in.IsOpen()) return false;
    if (newFile || !ReliefFileExists(targetName)) {
        GuardedRewrite(out, targetName, 1);
    } else {
        GuardedReset(out, targetName, 1, 2);
        if (out.IsOpen()) {
            sys::Seek(out, sys::FileSize(out));
            (void)IOResult();
        }
    }
    if (!out.IsOpen()) {
        GuardedClose(in);
        return false;
    }
    ReliefSetDrawMode(kDrawModeCopy, colour);
    std::vector<TVectorRecord> block(kTaggedBlock), tagged;
    // A move-to yields two records, so a block can double in size: 500 moves become 1000 records
    // and are written in two parts.
    tagged.reserve(2 * kTaggedBlock);
    bool ok = true;
    for (;;) {
        i32 done = 0;
        GuardedBlockRead(in, block.data(), kTaggedBlock * i32(sizeof(TVectorRecord)), done);
        // The file is read in bytes; the division drops an incomplete record at the end.
        const i32 count = std::max(done, 0) / i32(sizeof(TVectorRecord));
        if (count <= 0) break;
        tagged.clear();
        for (i32 k = 0; k < count; ++k) {
            const TVectorRecord& r = block[std::size_t(k)];
            if (r.kind == kSliceMoveKind) {
                // The move-to itself carries 0; the point that follows at the same place carries
                // the value, so the start of a contour is tagged like its other points.
                tagged.push_back(TVectorRecord{kSliceMoveKind, r.x, r.y, 0.0f});
                tagged.push_back(TVectorRecord{kSlicePointKind, r.x, r.y, value});
                ReliefMoveTo(r.x, r.y);
            } else if (r.kind == kSliceLineKind) {
                tagged.push_back(TVectorRecord{kSlicePointKind, r.x, r.y, value});
                ReliefLineTo(r.x, r.y);
            }
        }
        // Written in blocks of at most 500 records.
        for (std::size_t at = 0; at < tagged.size() && ok; at += kTaggedBlock) {
            const i32 n = i32(std::min<std::size_t>(kTaggedBlock, tagged.size() - at));
            i32 written = 0;
            GuardedBlockWrite(out, tagged.data() + at, n * i32(sizeof(TVectorRecord)), written);
            ok = written == n * i32(sizeof(TVectorRecord));
        }
        // Fewer records than a full block mean that the source is at its end.
        if (!ok || count < kTaggedBlock) break;
    }
    GuardedClose(in);
    GuardedClose(out);
    return ok;
}

}  // namespace quor
