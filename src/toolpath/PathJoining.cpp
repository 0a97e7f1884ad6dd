#include "toolpath/PathJoining.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cycles/ContourDirection.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "toolpath/CamErrors.h"
#include "toolpath/ChainBuilder.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

const std::string kJoinIn = "VekAR2.TMP";
const std::string kJoinOut = "VekAR3.TMP";
const std::string kSpill = "VekAR5.TMP";
constexpr f32 kRoundsBelow = 0.0005f;
constexpr f32 kFirstRound = 0.01f;
constexpr f32 kLargestRound = 40.0f;
constexpr f32 kQuietLargest = 1.0f;
constexpr i16 kReverseColour = 12;
constexpr i16 kPathJoiningOpenColour = 14;
constexpr i32 kPathJoiningErrWrite = 102;
// Text under the count of open chains (it belongs to the drawing core's
// duplicate removal, which shows it too).
constexpr i16 kOpenChainsText = 672;

// Closed chains of VekAR2.TMP appended to the file, oriented.
void SplitAndOrient(const std::string& name, bool progress) {
    SplitClosedContours(kJoinOut, kJoinIn, name, progress ? 1 : 0);
    if (CamError < 1) AppendContoursOriented(kJoinIn, name, 0, progress ? 1 : 0, 0);
}

}  // namespace

void JoinInRounds(const std::string& name, u8 fineGap, u8 drawing, f32 largestGap, f32 firstGap) {
    f32 gap = firstGap;
    std::string from = name;
    for (;;) {
        i32 open = 0;
        BuildContourChains(from, kJoinOut, fineGap, drawing, open, gap);
        if (open == 0 || CamError > 0) return;
        // A single chain of three records or less has nothing left to join;
        // another round would refuse it as too short and lose this one.
        std::error_code sizeError;
        const auto chainBytes = std::filesystem::file_size(kJoinOut, sizeError);
        if (!sizeError && chainBytes < 4 * sizeof(TVectorRecord)) return;
        CopyFileBlocks(kJoinOut, kJoinIn, false);
        ReverseContours(kJoinIn, drawing ? kReverseColour : -1);
        from = kJoinIn;
        gap *= 4.0f;
        if (gap > largestGap) return;
    }
}

void JoinPathPieces(const std::string& name, u16 flags, u8 drawing, f32 distance) {
    CamError = 0;
    i32 open = 0;
    const u8 fine = (flags & kJoinFineGap) ? 1 : 0;
    if (distance < kRoundsBelow || (flags & kJoinInRounds)) {
        JoinInRounds(name, fine, drawing, kLargestRound, (flags & kJoinInRounds) ? distance : kFirstRound);
    } else {
        BuildContourChains(name, kJoinOut, fine, drawing, open, distance);
        if (open > 0 && CamError <= 0) {
            TransferVectorFile(kJoinOut, kJoinIn, kTransferReplace, 0);
            ReverseContours(kJoinIn, kReverseColour);
            open = 0;
            BuildContourChains(kJoinIn, kJoinOut, fine, drawing, open, distance);
        }
    }
    if (!(flags & kJoinQuiet) && open > 0)
        ShowInfo(std::to_string(open) + "\r\n" + MessageText(kOpenChainsText, -39));
    if (CamError < 1) SplitAndOrient(name, true);
    if (CamError > 0) ReportCamError();
    CamError = 0;
}

namespace {

struct TPieceEnds {
    f32 x0, y0, x1, y1;
};

// The open pieces of a file by their two ends.
std::vector<TPieceEnds> OpenPieceEnds(const std::vector<TVectorRecord>& recs) {
    std::vector<TPieceEnds> out;
    for (std::size_t k = 0; k < recs.size(); ++k) {
        if (recs[k].kind != 11) continue;
        std::size_t last = k;
        while (last + 1 < recs.size() && recs[last + 1].kind != 11) ++last;
        if (last > k && (recs[k].x != recs[last].x || recs[k].y != recs[last].y))
            out.push_back({recs[k].x, recs[k].y, recs[last].x, recs[last].y});
        k = last;
    }
    return out;
}

// Closes the open chains of the file whose ends lie within gap and that are
// not one of the pieces given (a chain joined in an earlier round is one
// piece to the builder's next round, which keeps such a piece open).
void CloseJoinedChains(const std::string& file, const std::vector<TPieceEnds>& pieces, f32 gap) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(file, recs)) return;
    std::vector<TVectorRecord> out;
    out.reserve(recs.size());
    bool changed = false;
    for (std::size_t k = 0; k < recs.size(); ++k) {
        std::size_t last = k;
        while (last + 1 < recs.size() && recs[last + 1].kind != 11) ++last;
        out.insert(out.end(), recs.begin() + std::ptrdiff_t(k), recs.begin() + std::ptrdiff_t(last) + 1);
        const TVectorRecord& a = recs[k];
        const TVectorRecord& b = recs[last];
        const f64 d = std::hypot(f64(a.x) - b.x, f64(a.y) - b.y);
        if (a.kind == 11 && last > k && d > 0 && d <= f64(gap)) {
            bool original = false;
            for (const TPieceEnds& p : pieces)
                original = original || (p.x0 == a.x && p.y0 == a.y && p.x1 == b.x && p.y1 == b.y) ||
                           (p.x0 == b.x && p.y0 == b.y && p.x1 == a.x && p.y1 == a.y);
            if (!original) {
                TVectorRecord c = a;
                c.kind = b.kind == 12 ? 12 : 10;
                out.push_back(c);
                changed = true;
            }
        }
        k = last;
    }
    if (changed) WriteRecordsAside(file, 13, out.data(), i64(out.size()), false);
}

}  // namespace

void JoinContourPieces(const std::string& name, u8 drawing) {
    CamError = 0;
    std::vector<TVectorRecord> recs;
    ReadWholeFile(name, recs);
    int pieces = 0;
    for (std::size_t k = 0; k + 1 < recs.size() && pieces < 2; ++k)
        if (recs[k].kind == 11 && recs[k + 1].kind != 11) ++pieces;
    if (pieces < 2) return;
    const std::vector<TPieceEnds> open = OpenPieceEnds(recs);
    recs.clear();
    f32 gap = kFirstRound;
    std::string from = name;
    for (;;) {
        i32 openChains = 0;
        BuildContourChains(from, kJoinOut, 1, drawing, openChains, gap, true);
        if (CamError > 0) {
            // Nothing to join that the builder takes: the file stays as read.
            CamError = 0;
            return;
        }
        if (openChains == 0 || gap >= kImportJoinLargest) break;
        // A single chain of three records or less has nothing left to join
        // (the builder would refuse it as too short).
        std::error_code sizeError;
        const auto chainBytes = std::filesystem::file_size(kJoinOut, sizeError);
        if (!sizeError && chainBytes < 4 * sizeof(TVectorRecord)) break;
        CopyFileBlocks(kJoinOut, kJoinIn, false);
        ReverseContours(kJoinIn, drawing ? kReverseColour : -1);
        from = kJoinIn;
        gap = std::min(gap * 4.0f, kImportJoinLargest);
    }
    CloseJoinedChains(kJoinOut, open, kImportJoinLargest);
    SplitAndOrient(name, drawing != 0);
    CamError = 0;
}

void JoinContoursQuietly(const std::string& name) {
    CamError = 0;
    JoinInRounds(name, 1, 0, kQuietLargest, kFirstRound);
    if (CamError <= 0) SplitAndOrient(name, false);
    if (CamError > 0) CamError = 0;
}

void SplitClosedContours(const std::string& input, const std::string& closedOut, const std::string& openOut,
                         u8 progress) {
    std::vector<u8> bytes;
    ReadWholeFile(input, 13, bytes);
    const i64 n = i64(bytes.size() / 13);
    WorkFile closed(closedOut, 13, CorrIoFamily::Guarded), opened(openOut, 13, CorrIoFamily::Guarded);
    // The contour is held in memory whatever its length; the spill file of
    // long contours is left empty.
    WorkFile spill(kSpill, 13, CorrIoFamily::Guarded);
    if (!closed.Rewrite() || !opened.Rewrite() || !spill.Rewrite()) {
        CamError = kPathJoiningErrWrite;
        return;
    }
    spill.Close();
    if (progress) KernelProgressBeginPart(i32(std::min<i64>(n, 0x7FFFFFFF)));
    std::vector<TVectorRecord> c;
    i64 written = 0;
    bool failed = false;
    auto finish = [&] {
        if (c.size() >= 2) {
            const bool isClosed = c.front().x == c.back().x && c.front().y == c.back().y;
            WorkFile& out = isClosed ? closed : opened;
            if (!isClosed) {
                CorrSetDrawMode(kDrawModeCopy, kPathJoiningOpenColour);
                for (const TVectorRecord& r : c) r.kind == 11 ? CorrMoveTo(r.x, r.y) : CorrLineTo(r.x, r.y);
            }
            for (std::size_t at = 0; at < c.size() && !failed; at += kRecordBlock) {
                const i32 k = i32(std::min<std::size_t>(kRecordBlock, c.size() - at));
                if (out.BlockWrite(&c[at], k) < k) failed = true;
                written += k;
                if (progress) KernelProgressShow(i32(std::min<i64>(written, 0x7FFFFFFF)));
            }
        }
        c.clear();
    };
    for (i64 i = 0; i < n && !failed; ++i) {
        TVectorRecord r;
        std::memcpy(&r, &bytes[std::size_t(i) * 13], 13);
        if (r.kind == 11) {
            finish();
            c.push_back(r);
        } else if ((r.kind == 10 || r.kind == 12) && !c.empty()) {
            c.push_back(r);
        }
    }
    finish();
    if (!closed.Close() || !opened.Close()) failed = true;
    if (failed) CamError = kPathJoiningErrWrite;
}

}  // namespace quor
