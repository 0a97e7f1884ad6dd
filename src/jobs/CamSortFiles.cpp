/*
 * Reads, checks and writes the CAM-sort record and text files as whole byte arrays. Reads go
 * through CsfReadBytes and writes through CsfWriteBytesAside; both report through CsfFail, which
 * leaves the reason in CamError. LoadArrangement checks the bytes in memory before it touches the
 * work file and sets the caller's limits last, so a refusal changes neither. Object blocks are
 * recognised by their seven header kinds and followed by means of the record count in the third
 * header record.
 */
#include "jobs/CamSortFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/base/CamState.h"
#include "foundation/files/GuardedFiles.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

constexpr i64 kCsfRecordBytes = i64(sizeof(TVectorRecord));

// A failed operation as the guarded wrappers report it: the wrapper's code
// in CamError and the operation's label in the session log.
void CsfFail(TIoErrorCode code, const std::string& label) {
    (void)IOResult();
    CamError = code;
    LogCommand(0, "\"" + label);
}

// The file written whole beside its target and put in its place in one
// step, so that a failed write leaves the old file.
bool CsfWriteBytesAside(const std::string& file, const void* data, i64 bytes) {
    (void)IOResult();
    const std::string aside = sys::BesideName(file);
    TFile f;
    sys::Assign(f, aside);
    sys::Rewrite(f, 1);
    if (!f.IsOpen()) {
        CsfFail(kErrRewrite, "Rewrite " + aside);
        return false;
    }
    if (bytes > 0) sys::BlockWrite(f, data, bytes);
    // Taken before Close and looked at again after it, since closing can fail as well; either
    // failure gives up the side file and leaves the target alone.
    const bool written = PendingIOResult() == 0;
    sys::Close(f);
    if (!written || PendingIOResult() != 0) {
        CsfFail(kErrBlock, "BlockWrite " + aside);
        sys::PlaceBeside(file, false);
        (void)IOResult();
        return false;
    }
    if (!sys::PlaceBeside(file, true, false)) {
        CsfFail(kErrRename, "Rename " + aside);
        return false;
    }
    return true;
}

bool CsfReadBytes(const std::string& file, std::vector<u8>& bytes, bool missingIsEmpty) {
    bytes.clear();
    (void)IOResult();
    if (!sys::FileExists(file)) {
        if (missingIsEmpty) return true;
        CsfFail(kErrReset, "Reset " + file);
        return false;
    }
    TFile f;
    sys::Assign(f, file);
    // FileMode is global: 0 makes Reset open for reading only, so a write-protected file can be
    // read, and the caller's mode is put back at once.
    const u8 mode = FileMode;
    FileMode = 0;
    sys::Reset(f, 1);
    FileMode = mode;
    if (!f.IsOpen()) {
        CsfFail(kErrReset, "Reset " + file);
        return false;
    }
    const i64 size = sys::FileSize(f);
    bytes.resize(std::size_t(std::max<i64>(size, 0)));
    if (size > 0) sys::BlockRead(f, bytes.data(), size);
    sys::Close(f);
    if (PendingIOResult() != 0) {
        CsfFail(kErrBlock, "BlockRead " + file);
        bytes.clear();
        return false;
    }
    return true;
}

bool CsfFinite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y); }

}  // namespace

i32 CamSortObjectCount(const TVectorRecord& r) {
    i32 v;
    // The integer starts at byte 1, behind the kind byte, and is not aligned, hence memcpy.
    std::memcpy(&v, reinterpret_cast<const char*>(&r) + 1, 4);
    return v;
}

// Joins 12 bytes from each of records 3 to 5 and stops at the first zero byte, or takes all 36
// when there is none. Other kinds in those places give an empty name. At least six records must be
// readable at h.
std::string CamSortObjectName(const TVectorRecord* h) {
    if (h[3].kind != 95 || h[4].kind != 94 || h[5].kind != 93) return std::string();
    char s[36];
    for (int k = 0; k < 3; ++k) std::memcpy(s + 12 * k, reinterpret_cast<const char*>(&h[3 + k]) + 1, 12);
    const char* end = static_cast<const char*>(std::memchr(s, 0, sizeof s));
    return std::string(s, end ? std::size_t(end - s) : sizeof s);
}

bool CamSortFileHasObjects(const std::string& file) {
    if (!sys::FileExists(file)) return false;
    TFile f;
    sys::Assign(f, file);
    const u8 mode = FileMode;
    FileMode = 0;
    sys::Reset(f, 1);
    FileMode = mode;
    if (!f.IsOpen()) {
        (void)IOResult();
        return false;
    }
    const i64 size = sys::FileSize(f);
    sys::Close(f);
    (void)IOResult();
    return size > kCamSortEmptyBytes;
}

bool ReadCamSortRecords(const std::string& file, std::vector<TVectorRecord>& recs) {
    std::vector<u8> bytes;
    recs.clear();
    if (!CsfReadBytes(file, bytes, true)) return false;
    // Whole records only: 40 bytes give 3 records and the last byte is dropped.
    recs.resize(bytes.size() / std::size_t(kCsfRecordBytes));
    if (!recs.empty()) std::memcpy(static_cast<void*>(recs.data()), bytes.data(), recs.size() * sizeof(TVectorRecord));
    return true;
}

bool WriteCamSortRecords(const std::string& file, const std::vector<TVectorRecord>& recs) {
    return CsfWriteBytesAside(file, recs.data(), i64(recs.size()) * kCsfRecordBytes);
}

bool ReadCamSortText(const std::string& file, std::vector<std::string>& lines) {
    lines.clear();
    std::vector<u8> bytes;
    // A missing text file is an ordinary false, tested first so that CsfReadBytes does not set
    // CamError for it.
    if (!sys::FileExists(file) || !CsfReadBytes(file, bytes, false)) return false;
    std::string line;
    for (u8 c : bytes) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(char(c));
        }
    }
    // Keeps a last line that has no line end; after a final newline there is nothing left, so no
    // extra empty line appears.
    if (!line.empty()) {
        if (line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

bool WriteCamSortText(const std::string& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return CsfWriteBytesAside(file, text.data(), i64(text.size()));
}

const char* ArrangementCheckName(TArrangementCheck c) {
    switch (c) {
    case TArrangementCheck::Ok: return "ok";
    case TArrangementCheck::Missing: return "cannot be read";
    case TArrangementCheck::NotRecords: return "size not a multiple of 13";
    case TArrangementCheck::TooShort: return "fewer than two records";
    case TArrangementCheck::BadLimits: return "limits not finite or inverted";
    case TArrangementCheck::BadObjects: return "object blocks do not parse";
    }
    return "?";
}

TArrangementCheck CheckArrangementBytes(const std::vector<u8>& bytes) {
    if (bytes.size() % std::size_t(kCsfRecordBytes) != 0) return TArrangementCheck::NotRecords;
    const i64 n = i64(bytes.size()) / kCsfRecordBytes;
    // An empty file passes the multiple test with n = 0 and is caught here; below this line
    // records 0 and 1 exist.
    if (n < 2) return TArrangementCheck::TooShort;
    auto at = [&](i64 k) {
        TVectorRecord r;
        std::memcpy(&r, bytes.data() + k * kCsfRecordBytes, sizeof r);
        return r;
    };
    const TVectorRecord lo = at(0), hi = at(1);
    // Finite is tested first because comparisons with NaN are false and would let it through.
    // Equal limits pass.
    if (!CsfFinite(lo) || !CsfFinite(hi) || lo.x > hi.x || lo.y > hi.y) return TArrangementCheck::BadLimits;
    // The objects follow one another: each a whole seven-record header with
    // its count of records inside the file.
    i64 p = 2;
    while (p < n) {
        if (p + kCamSortObjectHeader > n) return TArrangementCheck::BadObjects;
        for (int k = 0; k < kCamSortObjectHeader; ++k)
            if (at(p + k).kind != kCamSortHeaderKinds[k]) return TArrangementCheck::BadObjects;
        const i64 count = CamSortObjectCount(at(p + 2));
        // Compared with what is left, in 64 bits, so a huge count cannot overflow. With n = 12 an
        // object at p = 2 has 12 - 2 - 7 = 3 records left: count 3 passes and ends the walk at 12,
        // count 4 is refused.
        if (count < 0 || count > n - p - kCamSortObjectHeader) return TArrangementCheck::BadObjects;
        p += kCamSortObjectHeader + count;
    }
    return TArrangementCheck::Ok;
}

bool SaveArrangement(const std::string& camSortFile, const std::string& fprFile, const TExtent2D& limits) {
    std::vector<TVectorRecord> recs;
    // A missing work file reads as empty, which saves an arrangement of just the two limit
    // records.
    if (!ReadCamSortRecords(camSortFile, recs)) return false;
    std::vector<TVectorRecord> out;
    out.reserve(recs.size() + 2);
    out.push_back(MakeRecord(limits.min.kind, limits.min.x, limits.min.y, 0.0f));
    out.push_back(MakeRecord(limits.max.kind, limits.max.x, limits.max.y, 0.0f));
    out.insert(out.end(), recs.begin(), recs.end());
    return WriteCamSortRecords(fprFile, out);
}

TArrangementCheck LoadArrangement(const std::string& fprFile, const std::string& camSortFile, TExtent2D& limits) {
    std::vector<u8> bytes;
    const i32 before = CamError;
    if (!CsfReadBytes(fprFile, bytes, false)) {
        // An unreadable arrangement is reported by the return value alone, so the earlier CamError
        // comes back.
        CamError = before;
        (void)IOResult();
        return TArrangementCheck::Missing;
    }
    const TArrangementCheck c = CheckArrangementBytes(bytes);
    if (c != TArrangementCheck::Ok) return c;
    const std::size_t head = 2 * std::size_t(kCsfRecordBytes);
    // The check has made sure of at least 26 bytes, so head is not past the end. The write comes
    // before the limits are set: if it fails, limits stays as it was.
    if (!CsfWriteBytesAside(camSortFile, bytes.data() + head, i64(bytes.size() - head))) return TArrangementCheck::Missing;
    TVectorRecord lo, hi;
    std::memcpy(&lo, bytes.data(), sizeof lo);
    std::memcpy(&hi, bytes.data() + kCsfRecordBytes, sizeof hi);
    limits.min.kind = lo.kind;
    limits.min.x = lo.x;
    limits.min.y = lo.y;
    limits.max.kind = hi.kind;
    limits.max.x = hi.x;
    limits.max.y = hi.y;
    return TArrangementCheck::Ok;
}

}  // namespace quor
