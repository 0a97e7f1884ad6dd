/*
 * Reads an ASCII or binary STL mesh into a work file of triangles and gathers the mesh's extent on
 * the way. ReadStlFile creates the target, decides the form with StlIsAscii, then opens the source
 * afresh and passes it with one StlSink to the reader for that form. Facets go through
 * StlSink::Add, which drops, measures and buffers them; Finish has to run before Written is asked,
 * as the last triangles are counted when they are flushed. Failures are left in CorrIoState and
 * the way the read ended in gStlEnd, both global and reset by ReadStlFile.
 */
#include "exchange/Stl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "foundation/files/MessageTexts.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

constexpr i32 kStlLineMax = 255;
constexpr i32 kStlReadBlock = 65536;
// Esc is asked every this many lines or facets.
constexpr i32 kStlEscEvery = 64;

struct StlTriangle {
    TVectorRecord corners[3];
};
// Flush writes the buffer as raw memory in 39-byte records, so the three 13-byte corners must lie
// without padding; a gap would shift the data in the file.
static_assert(sizeof(StlTriangle) == 39);

// The target, the buffered triangles and the extent of one reading.
class StlSink {
public:
    StlSink(const std::string& target, TExtent3D& extent) : out_(target, 39, CorrIoFamily::Guarded), extent_(extent) {
        buffer_.reserve(kStlTriangleBuffer);
        ok_ = out_.Rewrite();
    }
    bool Ok() const { return ok_; }
    void Add(const f32 xyz[9]) {
        // All nine values are checked before the extent is touched, so a facet with one infinite
        // or NaN coordinate leaves no trace but the skipped count.
        for (int i = 0; i < 9; ++i) {
            if (!std::isfinite(xyz[i])) {
                ++skipped_;
                return;
            }
        }
        StlTriangle t;
        for (int c = 0; c < 3; ++c) {
            t.corners[c] = MakeRecord(12, xyz[3 * c], xyz[3 * c + 1], xyz[3 * c + 2]);
            Grow(xyz[3 * c], xyz[3 * c + 1], xyz[3 * c + 2]);
        }
        if (i32(buffer_.size()) >= kStlTriangleBuffer) Flush();
        buffer_.push_back(t);
    }
    void Finish() {
        Flush();
        if (!out_.Close() && CorrIoState == 0) CorrIoState = 1004;
    }
    i32 Written() const { return written_; }
    i32 Skipped() const { return skipped_; }

private:
    // Lower and upper bounds are tested independently because the extent starts inverted: with x
    // bounds of 100000 and -100000, a first corner at x = 5 has to set both.
    void Grow(f32 x, f32 y, f32 z) {
        TVectorRecord& lo = extent_.min;
        TVectorRecord& hi = extent_.max;
        if (x < lo.x) lo.x = x;
        if (y < lo.y) lo.y = y;
        if (z < lo.value) lo.value = z;
        if (x > hi.x) hi.x = x;
        if (y > hi.y) hi.y = y;
        if (z > hi.value) hi.value = z;
    }
    // After a failed or short write ok_ stays false: later triangles are dropped unwritten and the
    // failed block is not counted, so Written covers blocks that went out whole.
    void Flush() {
        if (buffer_.empty()) return;
        if (ok_) {
            const i32 n = i32(buffer_.size());
            if (out_.BlockWrite(buffer_.data(), n) == n) written_ += n;
            else ok_ = false;
        }
        buffer_.clear();
    }
    WorkFile out_;
    TExtent3D& extent_;
    std::vector<StlTriangle> buffer_;
    bool ok_ = false;
    i32 written_ = 0;
    i32 skipped_ = 0;
};

// The STL file read sequentially in blocks, as bytes or as lines.
class StlInput {
public:
    explicit StlInput(const std::string& name) {
        // The first IOResult clears an error left pending, which would otherwise be taken for this
        // open's. FileMode is a global of the Pascal runtime; 0 opens read-only, and the old value
        // is put back for later opens.
        IOResult();
        const u8 mode = FileMode;
        FileMode = 0;
        sys::Assign(f_, name);
        sys::Reset(f_, 1);
        FileMode = mode;
        open_ = IOResult() == 0;
        if (open_) {
            size_ = sys::FileSize(f_);
            if (IOResult() != 0) size_ = 0;
        }
    }
    ~StlInput() {
        if (open_) {
            sys::Close(f_);
            IOResult();
        }
    }
    bool Open() const { return open_; }
    i64 Size() const { return size_; }
    bool Failed() const { return failed_; }
    // Up to n bytes; fewer only at the end of the file or after a failure.
    i64 Read(void* to, i64 n) {
        // Loops because a request may straddle two blocks: after the 84-byte header the first
        // 65536 bytes hold 1309 facets and 2 bytes of the next, whose other 48 come from the
        // second block.
        u8* p = static_cast<u8*>(to);
        i64 done = 0;
        while (done < n && Fill()) {
            const i64 k = std::min<i64>(n - done, i64(buf_.size() - pos_));
            std::memcpy(p + done, buf_.data() + pos_, std::size_t(k));
            pos_ += std::size_t(k);
            done += k;
        }
        return done;
    }
    // One line: up to a line feed, carriage returns dropped, characters
    // beyond 255 dropped. False at the end of the file.
    bool Line(std::string& line) {
        line.clear();
        bool any = false;
        while (Fill()) {
            any = true;
            const u8 c = buf_[pos_++];
            if (c == '\n') return true;
            if (c != '\r' && line.size() < std::size_t(kStlLineMax)) line.push_back(char(c));
        }
        return any;
    }

private:
    // True when at least one unread byte is in the buffer. A block shorter than asked for marks
    // the end, and a failed read counts as length 0, so neither is followed by another read;
    // failed_ tells the two apart.
    bool Fill() {
        if (pos_ < buf_.size()) return true;
        if (!open_ || eof_) return false;
        buf_.resize(kStlReadBlock);
        IOResult();
        i64 got = 0;
        sys::BlockRead(f_, buf_.data(), kStlReadBlock, &got);
        if (IOResult() != 0) {
            failed_ = true;
            got = 0;
        }
        buf_.resize(std::size_t(std::max<i64>(got, 0)));
        pos_ = 0;
        if (got < kStlReadBlock) eof_ = true;
        return !buf_.empty();
    }
    TFile f_;
    bool open_ = false;
    bool eof_ = false;
    bool failed_ = false;
    i64 size_ = 0;
    std::vector<u8> buf_;
    std::size_t pos_ = 0;
};

std::string StlTrimStart(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

bool StlStartsWith(const std::string& line, const char* keyword) {
    const std::size_t n = std::strlen(keyword);
    if (line.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != keyword[i]) return false;
    }
    return true;
}

bool StlNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// The three coordinates of a vertex line after its keyword: each the first
// run of number characters from where the last ended; a run that is not a
// whole decimal number gives 0 and ends the corner.
void StlVertex(const std::string& line, f32 out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    std::size_t at = std::min<std::size_t>(7, line.size());
    for (int k = 0; k < 3; ++k) {
        while (at < line.size() && !StlNumberChar(line[at])) ++at;
        const std::size_t start = at;
        while (at < line.size() && StlNumberChar(line[at])) ++at;
        const char* first = line.data() + start;
        const char* last = line.data() + at;
        if (first < last && *first == '+') ++first;
        double v = 0.0;
        const auto r = std::from_chars(first, last, v);
        // The test for an empty run is needed by itself, since from_chars then also stops at last.
        // A run such as "1.5-2" stops at the inner minus, so this coordinate and the ones after it
        // stay 0.
        if (first == last || r.ptr != last) return;
        // Out of range: too small is 0, too large is infinite (and the facet
        // is left out).
        if (r.ec == std::errc::result_out_of_range) {
            // from_chars leaves v as it was when out of range, so the exponent's sign decides:
            // "1e-400" becomes 0, "-1e400" minus infinity.
            const char* e = std::find_if(first, last, [](char ch) { return ch == 'e' || ch == 'E'; });
            const bool tiny = e != last && e + 1 != last && e[1] == '-';
            v = tiny ? 0.0 : (*first == '-' ? -HUGE_VAL : HUGE_VAL);
        }
        out[k] = f32(v);
    }
}

TStlReadEnd gStlEnd;

// The counter is tested first, so the keyboard is asked on multiples of 64 alone.
bool StlAborted(i32 counter) {
    if (counter % kStlEscEvery != 0 || !ReliefEscPressed()) return false;
    CorrIoState = kReliefIoAborted;
    return true;
}

void ReadStlAscii(StlInput& in, StlSink& sink, std::string& description) {
    f32 corners[9] = {};
    // The corner expected next: 0 outside a loop, 1 to 3 inside, 4 once the facet is complete.
    // Further vertices of a loop are ignored at 4, and a loop that ends early gives no triangle.
    i32 c = 0;
    std::string raw;
    gStlEnd.ascii = true;
    gStlEnd.cut = true;  // until the "endsolid" line
    for (i32 lines = 1; in.Line(raw); ++lines) {
        gStlEnd.lastRead = lines;
        const std::string line = StlTrimStart(raw);
        if (StlStartsWith(line, "OUTER LOOP")) {
            c = 1;
        } else if (StlStartsWith(line, "VERTEX")) {
            if (c >= 1 && c <= 3) {
                StlVertex(line, corners + 3 * (c - 1));
                if (c == 3) sink.Add(corners);
                ++c;
            }
        } else if (StlStartsWith(line, "ENDLOOP")) {
            c = 0;
        } else if (StlStartsWith(line, "ENDSOLID")) {
            gStlEnd.cut = false;
            break;
        } else if (StlStartsWith(line, "SOLID")) {
            description = "STL - ASCII " + line;
        }
        if (StlAborted(lines)) return;
    }
    if (in.Failed()) CorrIoState = kReliefIoBlock;
}

f32 StlFloatAt(const u8* p) {
    f32 v;
    std::memcpy(&v, p, 4);
    return v;
}

void ReadStlBinary(StlInput& in, StlSink& sink, std::string& description) {
    u8 head[kStlHeaderBytes + 4];
    if (const i64 got = in.Read(head, sizeof head); got < i64(sizeof head)) {
        gStlEnd.lastRead = got;
        gStlEnd.cut = true;
        if (in.Failed()) CorrIoState = kReliefIoBlock;
        return;
    }
    u32 count;
    std::memcpy(&count, head + kStlHeaderBytes, 4);
    const std::size_t textLen = std::find(head, head + kStlHeaderBytes, u8(0)) - head;
    description = "STL - " + MessageText(kMsgStlBinary, -kMessageTextLength) + " " + std::to_string(count) +
                  " Faces " + std::string(reinterpret_cast<const char*>(head), textLen);
    u8 facet[kStlFacetBytes];
    gStlEnd.lastRead = i64(sizeof head);
    for (u32 i = 0; i < count; ++i) {
        const i64 got = in.Read(facet, kStlFacetBytes);
        gStlEnd.lastRead += got;
        if (got < kStlFacetBytes) {
            gStlEnd.cut = true;  // the count promised more facets than the file holds
            break;
        }
        f32 corners[9];
        // A facet is 12 bytes of normal, 36 of corners and 2 of attributes; offsets 12 to 47 are
        // read here and the normal is not kept.
        for (int k = 0; k < 9; ++k) corners[k] = StlFloatAt(facet + 12 + 4 * k);
        sink.Add(corners);
        // The modulo keeps the i32 counter positive for any u32 count, and 0x40000000 is a
        // multiple of 64, so the rhythm of the Esc test is unbroken.
        if (StlAborted(i32(i % 0x40000000u) + 1)) return;
    }
    if (in.Failed()) CorrIoState = kReliefIoBlock;
}

// Binary when the size fits the facet count exactly; otherwise ASCII when
// the first line starts with "solid" and the second with "facet normal".
bool StlIsAscii(const std::string& name) {
    StlInput in(name);
    if (!in.Open()) return false;
    u8 head[kStlHeaderBytes + 4];
    if (in.Size() >= i64(sizeof head) && in.Read(head, sizeof head) == i64(sizeof head)) {
        u32 count;
        std::memcpy(&count, head + kStlHeaderBytes, 4);
        // Tested before the text, as binary headers may begin with "solid" too. 12 facets need 84
        // + 600 = 684 bytes exactly; the i64 product cannot overflow for any u32 count.
        if (in.Size() == i64(sizeof head) + i64(kStlFacetBytes) * i64(count)) return false;
    }
    StlInput text(name);
    std::string first, second;
    text.Line(first);
    text.Line(second);
    return StlStartsWith(StlTrimStart(first), "SOLID") && StlStartsWith(StlTrimStart(second), "FACET NORMAL");
}

}  // namespace

void InitStlExtent(TExtent3D& extent) {
    extent.min = MakeRecord(1, 100000.0f, 100000.0f, 1000000.0f);
    extent.max = MakeRecord(5, -100000.0f, -100000.0f, -1000000.0f);
}

i32 ReadStlFile(const std::string& stlFile, const std::string& target, TExtent3D& extent, i32 maxText,
                std::string& description) {
    CorrIoState = 0;
    description.clear();
    gStlEnd = TStlReadEnd{};
    InitStlExtent(extent);
    // The target is rewritten before the source is opened, so an STL that cannot be opened leaves
    // an empty target.
    StlSink sink(target, extent);
    if (!sink.Ok()) return 0;
    const bool ascii = StlIsAscii(stlFile);
    StlInput in(stlFile);
    if (!in.Open()) {
        CorrIoState = kReliefIoReset;
    } else if (ascii) {
        ReadStlAscii(in, sink, description);
    } else {
        ReadStlBinary(in, sink, description);
    }
    sink.Finish();
    if (sink.Skipped() > 0) description += " (" + std::to_string(sink.Skipped()) + " skipped)";
    if (gStlEnd.cut && !description.empty()) description += " (cut)";
    // Cut last, so a long description loses the "skipped" and "(cut)" notes first; a negative
    // maxText sets no limit.
    if (maxText >= 0 && description.size() > std::size_t(maxText)) description.resize(std::size_t(maxText));
    return sink.Written();
}

void ScaleRecordFile(const std::string& name, f32 factor) {
    std::vector<TVectorRecord> recs;
    CorrIoState = 0;
    if (!ReadWholeFile(name, recs)) return;
    for (TVectorRecord& r : recs) {
        r.x = r.x * factor;
        r.y = r.y * factor;
        r.value = r.value * factor;
    }
    WriteRecordsAside(name, i32(sizeof(TVectorRecord)), recs.data(), i64(recs.size()), false);
}

TStlReadEnd LastStlReadEnd() { return gStlEnd; }

bool StlToTriangleFile(const std::string& stlFile, const std::string& target) {
    TExtent3D extent;
    std::string description;
    const i32 n = ReadStlFile(stlFile, target, extent, 255, description);
    // After Esc or a read error some triangles may already be in the target, so the count alone
    // does not tell success.
    return n > 0 && CorrIoState == 0;
}

}  // namespace quor
