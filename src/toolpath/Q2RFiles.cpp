#include "toolpath/Q2RFiles.h"

#include <cstring>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/VectorRecords.h"
#include "platform/FileReplace.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

constexpr i32 kWide = i32(sizeof(TVectorRecord));
constexpr i32 kNarrow = i32(sizeof(TQ2RRecord));
constexpr f32 kNoBoundsMin = 10000.0f;
constexpr f32 kNoBoundsMax = -10000.0f;

struct Bounds {
    f32 minX = kNoBoundsMin, minY = kNoBoundsMin, maxX = kNoBoundsMax, maxY = kNoBoundsMax;
    void Add(f32 x, f32 y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
};

// Reads the whole source, changes the record width (the first 9 bytes are
// kept; a widened record gets value 0) and writes the target. The target is
// touched only after the source was read whole.
void Convert(const std::string& source, i32 fromWidth, const std::string& target, i32 toWidth, bool append,
             Bounds* bounds) {
    CorrIoState = 0;
    std::vector<u8> in;
    if (!ReadWholeFile(source, fromWidth, in)) return;
    const std::size_t n = in.size() / std::size_t(fromWidth);
    if (n == 0 && append) return;
    std::vector<u8> out(n * std::size_t(toWidth), 0);
    for (std::size_t i = 0; i < n; ++i) {
        const u8* r = in.data() + i * std::size_t(fromWidth);
        std::memcpy(out.data() + i * std::size_t(toWidth), r, std::size_t(kNarrow));
        if (bounds && (r[0] == 10 || r[0] == 12)) {
            TQ2RRecord q;
            std::memcpy(&q, r, sizeof q);
            bounds->Add(q.x, q.y);
        }
    }
    in = {};
    if (!WriteRecordsAside(target, toWidth, out.data(), i64(n), append) && bounds) *bounds = Bounds{};
}

// Whether record a stands higher than record b (or as high and further right).
bool Higher(const TVectorRecord& a, const TVectorRecord& b) {
    return a.y > b.y || (a.y == b.y && a.x > b.x);
}

// Copies records [from, to) of the open input channel to the output channel;
// the first record copied becomes a move-to when asked. False when a block
// could not be read or written whole.
bool CopyChannelRange(i32 in, i32 out, i32 from, i32 to, bool firstIsMove) {
    SeekChannel(in, from);
    for (i32 at = from; at < to;) {
        const i32 want = std::min(kChannelBlock, to - at);
        i32 got = 0, written = 0;
        ReadChannel(in, want, got);
        if (got != want || CamError != 0) return false;
        if (firstIsMove && at == from) VectorBuf13[0].kind = 11;
        WriteChannel(out, got, written);
        if (written != got || CamError != 0) return false;
        at += got;
    }
    return true;
}

}  // namespace

void Q2RToVector(const std::string& q2rName, const std::string& vectorName, bool append) {
    Convert(q2rName, kNarrow, vectorName, kWide, append, nullptr);
}

void VectorToQ2R(const std::string& vectorName, const std::string& q2rName, bool append) {
    Convert(vectorName, kWide, q2rName, kNarrow, append, nullptr);
}

void CopyToQ2RWithBounds(const std::string& vectorName, const std::string& q2rName, f32& minX, f32& minY, f32& maxX,
                         f32& maxY) {
    Bounds b;
    Convert(vectorName, kWide, q2rName, kNarrow, false, &b);
    minX = b.minX;
    minY = b.minY;
    maxX = b.maxX;
    maxY = b.maxY;
}

void StartContourAtTop(const std::string& vectorName) {
    const bool ownBuffer = VectorBuf13 == nullptr;
    if (ownBuffer) VectorBuffers(1, true);
    const i32 savedError = CamError;
    CamError = 0;
    i32 in = 0;
    OpenChannel(vectorName, 1, in, 0);
    if (in == 0) {
        if (ownBuffer) VectorBuffers(1, false);
        return;
    }
    // The highest record: record 0 first, later ones only when strictly higher.
    TVectorRecord best{};
    i32 top = 0, total = 0;
    for (;;) {
        i32 got = 0;
        ReadChannel(in, kChannelBlock, got);
        for (i32 i = 0; i < got; ++i) {
            if (total + i == 0 || Higher(VectorBuf13[i], best)) {
                best = VectorBuf13[i];
                top = total + i;
            }
        }
        total += got;
        if (got < kChannelBlock || CamError != 0) break;
    }
    bool done = false;
    if (top > 0 && CamError == 0) {
        i32 out = 0;
        OpenChannel(sys::BesideName(vectorName), 2, out, 2);
        if (out != 0) {
            // From the top to the end, then records 1 .. top: the top record
            // opens and closes the contour, the old first record is dropped.
            done = CopyChannelRange(in, out, top, total, true) && CopyChannelRange(in, out, 1, top + 1, false);
            CloseChannel(out);
            done = done && CamError == 0;
        }
    }
    CloseChannel(in);
    if (ownBuffer) VectorBuffers(1, false);
    if (top == 0 && CamError == 0) {
        CamError = savedError;
        return;
    }
    if (!done) {
        // The file keeps its contents; the failure stays in CamError.
        if (CamError == 0) CamError = kErrBlock;
        sys::PlaceBeside(vectorName, false);
        return;
    }
    IOResult();
    if (!sys::PlaceBeside(vectorName, true, false)) {
        IOResult();
        CamError = kErrRename;
        return;
    }
    CamError = savedError;
}

void PrepareHatchFile(const std::string& vectorName) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(vectorName, recs) || recs.size() < 3) return;
    const TVectorRecord &first = recs.front(), &last = recs.back();
    if (first.kind != 11 || f32(first.x) != f32(last.x) || f32(first.y) != f32(last.y)) return;
    for (std::size_t i = 1; i < recs.size(); ++i)
        if (recs[i].kind == 11) return;
    StartContourAtTop(vectorName);
}

}  // namespace quor
