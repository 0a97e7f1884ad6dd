/*
 * Reads the 3DFACE entities of a DXF text into a work file of vector records, and writes a relief
 * out as such faces. Reading takes lines in pairs of group code and value, gathers one face at a
 * time and stores it when the next group 0 closes it; stored faces collect in a buffer and widen
 * the extent. Writing keeps two relief rows in memory and makes one four-cornered face of each
 * grid cell, in a file beside the target that is put in place at the end. Both show progress and
 * stop on Esc.
 */
#include "relief_workspace/ReliefDxfFaces.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/files/FileChannels.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_workspace/ReliefMeshes.h"

namespace quor {

namespace {

constexpr std::size_t kDxfLineKept = 255;
constexpr std::size_t kDxfReadChunk = 1 << 16;
// A face takes five records, so this is 999 whole faces, and a flush falls between two faces.
constexpr i32 kDxfPendingRecords = 4995;
constexpr i32 kDxfEscEveryLines = 20000;
constexpr u8 kDxfFaceStart = 11, kDxfFacePoint = 12;

// Lines of a file: a line feed ends a line, carriage returns are dropped,
// at most 255 characters are kept (the rest of a longer line is skipped).
class TDxfLines {
public:
    explicit TDxfLines(TFile& f) : f_(f) {}
    // False only when no byte was left. An empty line is true with empty text, and a last line
    // without a line feed is still delivered.
    bool Next(std::string& line) {
        line.clear();
        bool any = false;
        for (;;) {
            if (pos_ >= buf_.size()) {
                if (!Fill()) return any;
            }
            const char c = buf_[pos_++];
            any = true;
            if (c == '\n') break;
            if (c == '\r') continue;
            if (line.size() < kDxfLineKept) line.push_back(c);
        }
        ++number_;
        return true;
    }
    i64 Number() const { return number_; }
    i64 BytesRead() const { return read_; }

private:
    // Shrinks the buffer to the bytes really read, since Next takes its size as the end of the
    // data. The first IOResult clears an older error, the second takes the one of this read; a
    // read that brings nothing counts as the end of the input.
    bool Fill() {
        buf_.resize(kDxfReadChunk);
        i64 n = 0;
        IOResult();
        sys::BlockRead(f_, buf_.data(), i64(buf_.size()), &n);
        IOResult();
        if (n <= 0) {
            buf_.clear();
            pos_ = 0;
            return false;
        }
        buf_.resize(std::size_t(n));
        pos_ = 0;
        read_ += n;
        return true;
    }
    // Only referred to, so the file must stay open for as long as lines are read.
    TFile& f_;
    std::string buf_;
    std::size_t pos_ = 0;
    i64 number_ = 0, read_ = 0;
};

// A value line: leading characters outside 33..122 and trailing blanks
// removed.
std::string DxfTrimValue(const std::string& s) {
    std::size_t a = 0;
    while (a < s.size() && (u8(s[a]) < 33 || u8(s[a]) > 122)) ++a;
    std::size_t b = s.size();
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// A group code: an integer with optional blanks around it.
bool DxfCode(const std::string& s, i32& code) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    // std::from_chars takes no leading plus sign, so it is skipped by hand.
    if (a < b && s[a] == '+') ++a;
    if (a == b) return false;
    const auto r = std::from_chars(s.data() + a, s.data() + b, code);
    // The whole text must be used up: "10" passes, while "10x" and "1.0" are refused, as is a
    // number too large for an i32.
    return r.ec == std::errc() && r.ptr == s.data() + b;
}

bool DxfReal(const std::string& s, f64& v) {
    const std::string t = DxfTrimValue(s);
    std::size_t a = 0;
    if (a < t.size() && t[a] == '+') ++a;
    if (a == t.size()) return false;
    const auto r = std::from_chars(t.data() + a, t.data() + t.size(), v);
    // from_chars also reads "inf" and "nan", hence the test for a finite value. "1.5E+2" gives
    // 150; "1,5" is refused because reading stops at the comma.
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v) &&
           std::fabs(v) <= kDxfFaceCoordinateLimit;
}

// The face being read: corner values and which of them were given.
struct TDxfFace {
    // Starts at 0, which is the height of a corner whose z group is missing.
    f64 v[4][3] = {};
    // Corner 2, axis 1 (its y) is bit 7.
    u32 given = 0;  // bit 3 corner + axis
    bool dropped = false;
    bool Has(i32 corner, i32 axis) const { return (given >> (3 * corner + axis)) & 1u; }
    // Three corners need their x and y. The z values and the fourth corner may be missing.
    bool Storable() const {
        for (i32 c = 0; c < 3; ++c)
            if (!Has(c, 0) || !Has(c, 1)) return false;
        return !dropped;
    }
};

// Nothing is written on destruction: Flush must be called before the file is closed, or the last
// records are lost.
struct TDxfWork {
    TFile file{};
    std::vector<TVectorRecord> pending;
    void Flush() {
        if (pending.empty()) return;
        i32 done = 0;
        GuardedBlockWrite(file, pending.data(), i32(pending.size()), done);
        pending.clear();
    }
};

void DxfStore(TDxfWork& work, TDxfFace& face, TExtent3D& extent) {
    // A face without a fourth corner is a triangle; the third corner is doubled so that each
    // stored face has the same number of records.
    if (!face.Has(3, 0) && !face.Has(3, 1)) {
        for (i32 a = 0; a < 3; ++a) face.v[3][a] = face.v[2][a];
    }
    if (i32(work.pending.size()) >= kDxfPendingRecords) work.Flush();
    for (i32 c = 0; c < 4; ++c) {
        // Narrowed to f32 before the comparison, so the extent fits the stored values exactly.
        const f32 x = f32(face.v[c][0]), y = f32(face.v[c][1]), z = f32(face.v[c][2]);
        // Packed records: their fields are read by value.
        if (x < extent.min.x) extent.min.x = x;
        if (y < extent.min.y) extent.min.y = y;
        if (z < extent.min.value) extent.min.value = z;
        if (x > extent.max.x) extent.max.x = x;
        if (y > extent.max.y) extent.max.y = y;
        if (z > extent.max.value) extent.max.value = z;
        // The first corner has its own record kind, which marks where a new face begins among the
        // records.
        work.pending.push_back(MakeRecord(c == 0 ? kDxfFaceStart : kDxfFacePoint, x, y, z));
    }
    // The first corner again, which closes the outline.
    work.pending.push_back(MakeRecord(kDxfFacePoint, f32(face.v[0][0]), f32(face.v[0][1]), f32(face.v[0][2])));
}

}  // namespace

const char* DxfFaceStatusName(TDxfFaceStatus status) {
    switch (status) {
        case TDxfFaceStatus::Ok: return "ok";
        case TDxfFaceStatus::Missing: return "missing or empty";
        case TDxfFaceStatus::Damaged: return "group code is no integer";
        case TDxfFaceStatus::Truncated: return "ends before EOF";
        case TDxfFaceStatus::Cancelled: return "cancelled";
    }
    return "?";
}

// The work file is created before the input is looked at, so an older one does not survive a
// missing DXF. After a stop on the way, the faces finished until then are still written and
// counted, and the status tells why reading ended.
TDxfFaceRead ParseDxf3DFaces(std::string_view dxfName, std::string_view workName, TExtent3D& extent,
                             TDxfCommentShow comment) {
    TDxfFaceRead result;
    InitExtent3D(extent);
    // The height range stays at these marks when no face is stored.
    extent.min.value = kEmptyExtentMin;
    extent.max.value = kEmptyExtentMax;
    TDxfWork work;
    GuardedRewrite(work.file, workName, i32(sizeof(TVectorRecord)));
    const i64 size = sys::FileExists(dxfName) ? FileSizeOf(dxfName) : 0;
    if (size < 2) {
        GuardedClose(work.file);
        return result;
    }
    TFile in;
    GuardedReset(in, dxfName, 1, 0);
    if (!in.IsOpen()) {
        GuardedClose(work.file);
        return result;
    }
    ReliefProgressBegin(i32(std::min<i64>(size, 2147483647)));
    TDxfLines lines(in);
    std::string codeLine, value;
    TDxfFace face;
    bool inFace = false;
    // Assumed until the EOF entry is met, so running out of lines at either half of a pair needs
    // no handling of its own.
    result.status = TDxfFaceStatus::Truncated;
    for (;;) {
        if (!lines.Next(codeLine)) break;
        i32 code = 0;
        // A code that is no integer means codes and values may be out of step, so nothing after it
        // can be relied on.
        if (!DxfCode(codeLine, code)) {
            result.status = TDxfFaceStatus::Damaged;
            break;
        }
        if (!lines.Next(value)) break;
        if (lines.Number() % kDxfEscEveryLines == 0) {
            ReliefProgressShow(i32(std::min<i64>(lines.BytesRead(), 2147483647)));
            if (ReliefEscPressed()) {
                result.status = TDxfFaceStatus::Cancelled;
                break;
            }
        }
        // Handled before the other codes, so a comment inside a face does not end it.
        if (code == 999) {
            if (comment) comment(value);
            continue;
        }
        if (code == 0) {
            // A group 0 of whatever kind ends the open face. Only now is it judged, because its
            // groups may come in any order.
            if (inFace) {
                if (face.Storable()) {
                    DxfStore(work, face, extent);
                    ++result.faces;
                } else {
                    ++result.dropped;
                }
                inFace = false;
            }
            const std::string word = DxfTrimValue(value);
            if (word == "3DFACE") {
                // A fresh face, so that no corner or drop mark of the last one carries over.
                face = TDxfFace{};
                inFace = true;
            } else if (word == "EOF") {
                result.status = TDxfFaceStatus::Ok;
                break;
            }
            continue;
        }
        if (!inFace) continue;
        if (code == 8) {
            // A face with a blank layer name is not stored.
            if (DxfTrimValue(value).empty()) face.dropped = true;
        } else if ((code >= 10 && code <= 13) || (code >= 20 && code <= 23) || (code >= 30 && code <= 33)) {
            // The last digit is the corner, the tens digit the axis: 21 gives corner 1, axis 1
            // (y), and 33 gives corner 3, axis 2 (z).
            const i32 corner = code % 10, axis = code / 10 - 1;
            f64 v = 0;
            if (!DxfReal(value, v)) {
                // One unreadable coordinate drops the whole face, but reading goes on with the
                // next group.
                face.dropped = true;
            } else {
                face.v[corner][axis] = v;
                face.given |= 1u << (3 * corner + axis);
            }
        }
    }
    if (result.status != TDxfFaceStatus::Ok) result.line = lines.Number();
    // Must come before the close, as up to 999 faces may still be waiting.
    work.Flush();
    GuardedClose(work.file);
    GuardedClose(in);
    return result;
}

bool WriteReliefDxf3DFace(std::string_view reliefName, std::string_view dxfName, const TDxfWriterTexts& texts,
                          i32& faces) {
    faces = 0;
    if (CheckReliefFile(reliefName) != TReliefCheck::Ok) return false;
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(reliefName, h)) return false;
    const i32 rows = h.rows, cols = h.columns;
    TFile in;
    GuardedReset(in, reliefName, 1, 0);
    if (!in.IsOpen()) return false;
    std::vector<i16> upper(std::size_t(cols), 0), lower(std::size_t(cols), 0);
    auto readRow = [&](std::vector<i16>& row) {
        i32 done = 0;
        GuardedBlockRead(in, row.data(), 2 * cols, done);
        return done == 2 * cols;
    };
    // The lowest set height, for the unset points.
    i32 low = 32768;
    // A first pass over all rows: the lowest height must be known before the first face is
    // written. The file is wound back for the second pass.
    sys::Seek(in, kReliefHeaderSize);
    for (i32 r = 0; r < rows && readRow(upper); ++r)
        for (const i16 v : upper)
            if (v >= kReliefUnsetBelow && v < low) low = v;
    // 32768 lies above the i16 range and so means that no set point was found; unset points then
    // count as height 0.
    const i16 lowest = low == 32768 ? i16(0) : i16(low);
    TFile out;
    // Noted before the output is opened, so that errors of the writing can be told from older ones
    // at the end.
    const i16 stateBefore = ReliefIoState;
    GuardedRewrite(out, sys::BesideName(dxfName), 1);
    std::string text;
    auto flush = [&] {
        i32 done = 0;
        if (!text.empty()) GuardedBlockWrite(out, text.data(), i32(text.size()), done);
        text.clear();
    };
    auto group = [&](std::string_view code, std::string_view v) {
        text.append(code).append("\r\n").append(v).append("\r\n");
        // Written out in pieces of about 64 KB, so the text of a large relief is never held whole.
        if (text.size() >= (1u << 16)) flush();
    };
    group("999", texts.program);
    group("999", "\"" + h.label.Str() + "\" / " + OsFormPath(h.name.Str()) + " / " + texts.dateTime);
    group("999", ReliefCountsLine(h));
    group("0", "SECTION");
    group("2", "ENTITIES");
    // With lowest -200, dz 0.01 and z0 5, an unset point is written at height 3.
    auto z = [&](i16 v) { return DxfFaceNumber(f32(f64(v < kReliefUnsetBelow ? lowest : v) * h.dz + h.z0)); };
    ReliefProgressBegin(rows);
    sys::Seek(in, kReliefHeaderSize);
    if (readRow(upper)) {
        for (i32 k = 0; k + 1 < rows; ++k) {
            if (!readRow(lower)) break;
            // Row k at y = (rows - 1 - k) dy + y0, where the adaptive DXF and the
            // STL export place it.
            const f64 yu = f64(rows - 1 - k) * h.dy + h.y0, yl = yu - h.dy;
            // With 3 rows, dy 0.5 and y0 10, row 0 lies at 11 and the row below it at 10.5.
            const std::string su = DxfFaceNumber(f32(yu)), sl = DxfFaceNumber(f32(yl));
            // One face per cell, so 4 rows by 3 columns give 3 * 2 = 6 faces; a single row or
            // column gives none.
            for (i32 i = 0; i + 1 < cols; ++i) {
                const std::string xa = DxfFaceNumber(f32(f64(i) * h.dx + h.x0));
                const std::string xb = DxfFaceNumber(f32(f64(i + 1) * h.dx + h.x0));
                group("0", "3DFACE");
                group("8", "Relief");
                // With positive steps the corners run from lower left to upper left, upper right
                // and lower right, clockwise seen from above. The corner order must stay the same
                // in all three axes.
                group("10", xa), group("20", sl), group("30", z(lower[std::size_t(i)]));
                group("11", xa), group("21", su), group("31", z(upper[std::size_t(i)]));
                group("12", xb), group("22", su), group("32", z(upper[std::size_t(i + 1)]));
                group("13", xb), group("23", sl), group("33", z(lower[std::size_t(i + 1)]));
                ++faces;
            }
            ReliefProgressShow(k + 1);
            // The lower row becomes the upper one of the next strip, so each row is read only once
            // in this pass.
            std::swap(upper, lower);
            // Leaves the loop only: the section and the file are still ended below, with the
            // strips written so far.
            if (ReliefEscPressed()) break;
        }
    }
    group("0", "ENDSEC");
    group("0", "EOF");
    flush();
    GuardedClose(out);
    GuardedClose(in);
    // Both files are closed first, and the text still held was flushed before that, so the
    // finished file is what takes the place of the target.
    PutBesideInPlace(dxfName, stateBefore);
    return ReliefIoState == stateBefore;
}

}  // namespace quor
