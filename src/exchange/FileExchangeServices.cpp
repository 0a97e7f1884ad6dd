#include "exchange/FileExchangeServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "drawing/VectorExtents.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/FileChannels.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

constexpr i32 kFileExchangeServicesCopyBlockBytes = 65535;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Opens a file read-only with the plain runtime; false (CorrIoState 1001)
// when it cannot be opened.
bool OpenReadOnly(TFile& f, const std::string& name, i32 recordSize) {
    IOResult();
    const u8 mode = FileMode;
    FileMode = 0;
    sys::Assign(f, name);
    sys::Reset(f, recordSize);
    FileMode = mode;
    if (IOResult() == 0) return true;
    CorrIoState = 1001;
    return false;
}

void CloseQuietly(TFile& f) {
    if (!f.IsOpen()) return;
    sys::Close(f);
    IOResult();
}

}  // namespace

i32 FileSizeByName(std::string_view name) {
    return i32(std::min<i64>(FileSizeOf(name), std::numeric_limits<i32>::max()));
}

i32 DeleteFileIfExists(std::string_view name) {
    if (name.empty() || !sys::FileExists(name)) return 0;
    IOResult();
    TFile f;
    sys::Assign(f, name);
    sys::Erase(f);
    return IOResult();
}

i32 CountVectorRecords(const std::string& name) {
    CorrIoState = 0;
    TFile f;
    if (!OpenReadOnly(f, name, i32(sizeof(TVectorRecord)))) return 0;
    const i64 n = sys::FileSize(f);
    const bool sized = IOResult() == 0;
    CloseQuietly(f);
    if (!sized) {
        CorrIoState = 1011;
        return 0;
    }
    return i32(std::min<i64>(n, std::numeric_limits<i32>::max()));
}

void UnionExtent(const TExtent2D& a, const TExtent2D& b, TExtent2D& out) {
    UnionExtent2D(a, b, out);
    out.min.kind = 1;
    out.max.kind = 5;
}

bool ReadWholeFile(const std::string& name, i32 recordSize, std::vector<u8>& bytes) {
    bytes.clear();
    TFile f;
    if (!OpenReadOnly(f, name, recordSize)) return false;
    // Blocks of about 64 KiB, read until a short block: the size is never
    // trusted, so a file that changes under us is still read consistently.
    const i64 block = std::max<i64>(1, kFileExchangeServicesCopyBlockBytes / recordSize);
    // The size at open is only a hint for the storage (the reads decide),
    // so the blocks are not moved each time the buffer grows.
    IOResult();
    const i64 records = sys::FileSize(f);
    if (IOResult() == 0 && records > 0) bytes.reserve(std::size_t(records + block) * std::size_t(recordSize));
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + std::size_t(block * recordSize));
        i64 done = 0;
        IOResult();
        sys::BlockRead(f, bytes.data() + at, block, &done);
        if (IOResult() != 0) {
            CloseQuietly(f);
            bytes.clear();
            CorrIoState = 1011;
            return false;
        }
        bytes.resize(at + std::size_t(done * recordSize));
        if (done < block) break;
    }
    IOResult();
    sys::Close(f);
    if (IOResult() != 0) {
        bytes.clear();
        CorrIoState = 1004;
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& name, std::vector<TVectorRecord>& recs) {
    std::vector<u8> bytes;
    const bool ok = ReadWholeFile(name, i32(sizeof(TVectorRecord)), bytes);
    recs.resize(bytes.size() / sizeof(TVectorRecord));
    if (!recs.empty()) std::memcpy(recs.data(), bytes.data(), recs.size() * sizeof(TVectorRecord));
    return ok;
}

bool WriteRecordsAside(const std::string& target, i32 recordSize, const void* records, i64 count, bool append) {
    std::vector<u8> present;
    if (append && !ReadWholeFile(target, 1, present)) return false;
    AsideFile out(target, 1);
    if (!out.Open()) return false;
    out.Write(present.data(), i32(present.size()));
    present = {};
    // Writes in pieces that a 32-bit count holds.
    const u8* p = static_cast<const u8*>(records);
    i64 left = count * i64(recordSize);
    while (left > 0 && !out.Failed()) {
        const i32 n = i32(std::min<i64>(left, 1 << 30));
        out.Write(p, n);
        p += n;
        left -= n;
    }
    return out.Commit();
}

bool SameFileName(std::string_view a, std::string_view b) {
    std::string pa, pb;
    if (sys::ToOsPath(a, true, pa) != 0 || sys::ToOsPath(b, true, pb) != 0) return false;
    return SameIgnoringCase(pa, pb);
}

void CopyFileBlocks(const std::string& source, const std::string& dest, bool append) {
    if (!append && SameFileName(source, dest)) return;
    WorkFile in(source, 1, CorrIoFamily::Guarded);
    if (!in.Reset()) return;
    // The size is taken first, so a copy appended to its own source ends.
    i64 remaining = in.Size();
    WorkFile out(dest, 1, CorrIoFamily::Guarded);
    // A copy over an older one is written over it and cut where it ends: a
    // file cut to nothing first is sent to the disk as soon as it is closed.
    const bool opened = append && sys::FileExists(dest) ? out.Reset() && out.Seek(out.Size()) : out.RewriteOver();
    if (!opened) {
        if (CorrIoState == 0) CorrIoState = 1001;
        return;
    }
    std::vector<u8> block(kFileExchangeServicesCopyBlockBytes);
    while (remaining > 0) {
        const i32 want = i32(std::min<i64>(remaining, kFileExchangeServicesCopyBlockBytes));
        const i32 got = in.BlockRead(block.data(), want);
        if (got <= 0) {
            if (CorrIoState == 0) CorrIoState = 1011;
            break;
        }
        if (out.BlockWrite(block.data(), got) != got) {
            if (CorrIoState == 0) CorrIoState = 1011;
            break;
        }
        remaining -= got;
    }
    in.Close();
    out.Close();
}

AsideFile::AsideFile(std::string target, i32 recordSize)
    : target_(std::move(target)), file_(sys::BesideName(target_), recordSize, CorrIoFamily::Guarded) {}

AsideFile::~AsideFile() {
    if (open_) Discard();
}

bool AsideFile::Open() {
    failed_ = !file_.Rewrite();
    open_ = true;
    return !failed_;
}

void AsideFile::Write(const void* records, i32 count) {
    if (failed_ || count <= 0) return;
    if (file_.BlockWrite(records, count) != count) {
        failed_ = true;
        if (CorrIoState == 0) CorrIoState = 1011;
    }
}

bool AsideFile::Commit() {
    if (!open_) return false;
    if (!failed_ && !file_.Close()) failed_ = true;
    if (failed_) {
        Discard();
        return false;
    }
    open_ = false;
    IOResult();
    if (!sys::PlaceBeside(target_, true, false)) {
        IOResult();
        CorrIoState = kIoRenameFailed;
        return false;
    }
    return true;
}

void AsideFile::Discard() {
    open_ = false;
    EraseQuietly(file_);
}

namespace {

// Records converted per block.
constexpr i32 kFileExchangeConvertBlock = 2000;
// 13-byte records read per block by the extent and box tests.
constexpr i32 kFileExchangeScanBlock = 5000;

bool NameHolds(std::string_view upper, std::string_view part) { return upper.find(part) != std::string_view::npos; }

// Reads the source block by block (record size From), converts each block
// into records of size To and writes them to the target: through the aside
// file when rewriting, at the end of the target when appending. The number
// of records is taken before the first read, so the copy ends whatever
// happens to the file meanwhile.
template <typename From, typename To, typename Convert>
void ConvertRecordWidth(const std::string& source, const std::string& target, bool append, Convert convert) {
    if (SameFileName(source, target)) {
        CorrIoState = 1;
        return;
    }
    TFile in;
    if (!OpenReadOnly(in, source, i32(sizeof(From)))) return;
    IOResult();
    i64 remaining = sys::FileSize(in);
    if (IOResult() != 0) {
        CloseQuietly(in);
        CorrIoState = 1011;
        return;
    }
    std::vector<From> from(kFileExchangeConvertBlock);
    std::vector<To> to(kFileExchangeConvertBlock);
    // One writer for both modes: the aside file or the target itself.
    AsideFile aside(target, i32(sizeof(To)));
    WorkFile direct(target, i32(sizeof(To)), CorrIoFamily::Guarded);
    bool ok;
    if (append) {
        ok = sys::FileExists(target) ? direct.Reset() && direct.Seek(direct.Size()) : direct.Rewrite();
    } else {
        ok = aside.Open();
    }
    while (ok && remaining > 0) {
        const i32 want = i32(std::min<i64>(remaining, kFileExchangeConvertBlock));
        IOResult();
        i64 got = 0;
        sys::BlockRead(in, from.data(), want, &got);
        if (IOResult() != 0 || got <= 0) {
            CorrIoState = 1011;
            ok = false;
            break;
        }
        for (i64 i = 0; i < got; ++i) convert(from[std::size_t(i)], to[std::size_t(i)]);
        if (append) {
            if (direct.BlockWrite(to.data(), i32(got)) != i32(got)) {
                if (CorrIoState == 0) CorrIoState = 1011;
                ok = false;
            }
        } else {
            aside.Write(to.data(), i32(got));
            ok = !aside.Failed();
        }
        remaining -= got;
    }
    CloseQuietly(in);
    if (append) {
        direct.Close();
    } else if (ok) {
        aside.Commit();
    }
    // A failed rewrite leaves the target as it was: the aside file goes
    // with the AsideFile.
}

void NarrowOne(const TVectorRecord& r, TQ2RRecord& out) {
    out.kind = r.kind;
    out.x = r.x;
    out.y = r.y;
}

void WidenOne(const TQ2RRecord& r, TVectorRecord& out) { WidenPointRecord(out, r); }

// Calls visit(record) for every 13-byte record of the file, block by block,
// until it returns false. False when the file could not be opened.
template <typename Visit>
void ScanRecordFile(const std::string& name, Visit visit) {
    TFile f;
    if (!OpenReadOnly(f, name, i32(sizeof(TVectorRecord)))) return;
    std::vector<TVectorRecord> block(kFileExchangeScanBlock);
    for (;;) {
        IOResult();
        i64 got = 0;
        sys::BlockRead(f, block.data(), kFileExchangeScanBlock, &got);
        if (IOResult() != 0) {
            CorrIoState = 1011;
            break;
        }
        bool more = true;
        for (i64 i = 0; i < got && more; ++i) more = visit(block[std::size_t(i)]);
        if (!more || got < kFileExchangeScanBlock) break;
    }
    CloseQuietly(f);
}

bool IsPointKind(u8 k) { return k >= 10 && k <= 12; }

}  // namespace

i32 VectorFileClass(std::string_view name) {
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (NameHolds(upper, ".TM1") || NameHolds(upper, ".TMP")) return 0;
    if (NameHolds(upper, ".Q2R") || NameHolds(upper, ".PLI")) return 1;
    return 2;
}

void ConvertVectorFile(const std::string& source, const std::string& target, u8 mode) {
    CorrIoState = 0;
    const i32 a = VectorFileClass(source), b = VectorFileClass(target);
    if (a == 2 || b == 2 || SameFileName(source, target)) {
        CorrIoState = 1;
        return;
    }
    const bool append = (mode & 1) == 0;
    switch (a + 2 * b) {
        case 1: WidenRecordFile(source, target, append); break;
        case 2: NarrowRecordFile(source, target, append); break;
        default: CopyFileBlocks(source, target, append); break;
    }
}

void WidenRecordFile(const std::string& source, const std::string& target, bool append) {
    ConvertRecordWidth<TQ2RRecord, TVectorRecord>(source, target, append, WidenOne);
}

void NarrowRecordFile(const std::string& source, const std::string& target, bool append) {
    ConvertRecordWidth<TVectorRecord, TQ2RRecord>(source, target, append, NarrowOne);
}

void InflateBoundingBox(TExtent2D& e, f32 margin) {
    e.min.x = e.min.x - margin;
    e.min.y = e.min.y - margin;
    e.max.x = e.max.x + margin;
    e.max.y = e.max.y + margin;
}

void PointFileExtent(const std::string& name, TExtent2D& out) {
    InitExtent2D(out);
    f32 minX = out.min.x, minY = out.min.y, maxX = out.max.x, maxY = out.max.y;
    ScanRecordFile(name, [&](const TVectorRecord& r) {
        if (!IsPointKind(r.kind)) return true;
        const f32 x = r.x, y = r.y;
        if (x < minX) minX = x;
        if (y < minY) minY = y;
        if (x > maxX) maxX = x;
        if (y > maxY) maxY = y;
        return true;
    });
    out.min.x = minX;
    out.min.y = minY;
    out.max.x = maxX;
    out.max.y = maxY;
}

bool VectorFileOutsideBox(const std::string& name, const TExtent2D& box) {
    const f32 minX = box.min.x, minY = box.min.y, maxX = box.max.x, maxY = box.max.y;
    bool outside = false;
    ScanRecordFile(name, [&](const TVectorRecord& r) {
        if (!IsPointKind(r.kind)) return true;
        const f32 x = r.x, y = r.y;
        outside = x < minX || x > maxX || y < minY || y > maxY;
        return !outside;
    });
    return outside;
}

bool FileOrPatternExists(std::string_view name) {
    CheckIOResult();
    return FileExistsWild(name);
}

void WLayerFileName(i16 n, std::string& out) {
    const std::string digits = std::to_string(n);
    out = "WLayer" + digits.substr(0, 2) + ".TMP";
}

void BeginProgressRange(f32& start, f32& factor, f32 startValue, f32 endValue) {
    start = startValue;
    f32 d = endValue - startValue;
    if (std::fabs(d) < 0.001f) d = 1.0f;
    factor = 100.0f / d;
    ReliefProgressBegin(100);
}

i32 ProgressRangePercent(f32 value, f32 start, f32 factor) {
    const f32 p = (value - start) * factor;
    if (std::isnan(p)) return 0;
    if (p >= 100.0f) return 100;
    // Halves to the even neighbour, as the default rounding mode does.
    const f32 lowest = f32(std::numeric_limits<i32>::min());
    if (p <= lowest) return std::numeric_limits<i32>::min();
    return i32(std::nearbyint(p));
}

void ShowProgressValue(f32 value, f32 start, f32 factor) {
    ReliefProgressShow(ProgressRangePercent(value, start, factor));
}

void EraseQuietly(WorkFile& f) {
    const i16 state = CorrIoState;
    f.Erase();
    CorrIoState = state;
}

}  // namespace quor
