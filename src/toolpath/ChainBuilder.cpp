#include "toolpath/ChainBuilder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/VectorRecords.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

constexpr i32 kChainBuilderReadBlock = 5000;
constexpr i32 kChainBuilderWriteBlock = 5000;
constexpr i32 kMaxCompleted = kMaxPieces - 1;  // the last entry is kept for the piece open at the end
constexpr f64 kNoCandidate = 10000.0;
constexpr f32 kClosedInItself = 0.001f;
constexpr i32 kErrNoData = 100;
constexpr i32 kErrTooManyPieces = 101;
constexpr i32 kErrPieceLeft = 102;
constexpr u8 kFree = 0;
constexpr u8 kTentative = 1;
constexpr u8 kChainBuilderWritten = 255;

struct P2 {
    f32 x, y;
};

// Loops and spikes of a chain smaller than this are cut out. Where two
// paths meet at a gap the tool just fits, or pieces of a collapsing arc
// overlap by a few microns (the core's tolerances meet the rounding of the
// input), the chain would cross itself or run out and back.
constexpr f64 kTinyLoop = 0.02;
// A chain whose ends lie this near is a ring (a piece closed in itself).
constexpr f64 kClosing = 0.001;
// A turn this close to a full reversal makes a spike.
constexpr f64 kSpikeSine = 0.0175;  // sin 1 degree

struct Q2 {
    f64 x, y;
};

// Whether segments a-b and c-d cross at a point inside both (x).
bool SegmentsCross(Q2 a, Q2 b, Q2 c, Q2 d, Q2& x) {
    const f64 rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const f64 den = rx * sy - ry * sx;
    if (den == 0.0) return false;
    const f64 ex = c.x - a.x, ey = c.y - a.y;
    const f64 t = (ex * sy - ey * sx) / den;
    const f64 u = (ex * ry - ey * rx) / den;
    if (!(t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0)) return false;
    x = {a.x + t * rx, a.y + t * ry};
    return true;
}

struct Box {
    f64 x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    void Add(Q2 p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    bool Tiny() const { return x1 - x0 <= kTinyLoop && y1 - y0 <= kTinyLoop; }
};

// The points of a chain as a list that can lose nodes, read round in a
// ring when the chain is closed.
class ChainRing {
public:
    explicit ChainRing(const std::vector<TVectorRecord>& c, bool ring) : ring_(ring) {
        for (const TVectorRecord& r : c) pt_.push_back({r.x, r.y});
        if (ring_ && pt_.size() > 1 && pt_.back().x == pt_.front().x && pt_.back().y == pt_.front().y) pt_.pop_back();
        const i32 n = i32(pt_.size());
        next_.resize(std::size_t(n));
        prev_.resize(std::size_t(n));
        for (i32 i = 0; i < n; ++i) {
            next_[std::size_t(i)] = i + 1 < n ? i + 1 : (ring_ ? 0 : -1);
            prev_[std::size_t(i)] = i > 0 ? i - 1 : (ring_ ? n - 1 : -1);
        }
        alive_.assign(std::size_t(n), true);
        count_ = n;
    }
    // Cuts until nothing changes; false when nothing was cut.
    bool Clean() {
        bool any = false;
        for (bool changed = true; changed && count_ > 3;) {
            changed = false;
            for (i32 i = 0; i < i32(pt_.size()) && count_ > 3; ++i) {
                if (!alive_[std::size_t(i)]) continue;
                if (CutSpike(i) || CutLoop(i)) changed = any = true;
            }
        }
        return any;
    }
    // The cleaned chain, from its first point still there.
    void Write(std::vector<TVectorRecord>& c, bool closeExactly) const {
        i32 s = 0;
        while (!alive_[std::size_t(s)]) ++s;
        std::vector<TVectorRecord> out;
        for (i32 i = s, k = 0; k < count_; i = next_[std::size_t(i)], ++k)
            out.push_back(MakeRecord(10, f32(pt_[std::size_t(i)].x), f32(pt_[std::size_t(i)].y), 0.0f));
        out.front().kind = 11;
        if (closeExactly) out.push_back(MakeRecord(10, out.front().x, out.front().y, 0.0f));
        c.swap(out);
    }

private:
    void Remove(i32 i) {
        const i32 p = prev_[std::size_t(i)], n = next_[std::size_t(i)];
        if (p >= 0) next_[std::size_t(p)] = n;
        if (n >= 0) prev_[std::size_t(n)] = p;
        alive_[std::size_t(i)] = false;
        --count_;
    }
    // The path runs to i and straight back past where it came from.
    bool CutSpike(i32 i) {
        const i32 p = prev_[std::size_t(i)], n = next_[std::size_t(i)];
        if (p < 0 || n < 0) return false;
        const Q2 a = pt_[std::size_t(p)], b = pt_[std::size_t(i)], c = pt_[std::size_t(n)];
        const f64 ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
        // Both steps clearly longer than a tiny loop (their squares above it
        // by far more than the rounding of a square and of hypot): no spike,
        // and no hypot taken for nearly every point of a chain.
        constexpr f64 kLongStep2 = kTinyLoop * kTinyLoop * 1.001;
        if (ux * ux + uy * uy > kLongStep2 && vx * vx + vy * vy > kLongStep2) return false;
        const f64 lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        if (lu == 0.0 || lv == 0.0 || std::min(lu, lv) > kTinyLoop) return false;
        if (ux * vx + uy * vy >= 0.0 || std::fabs(ux * vy - uy * vx) > kSpikeSine * lu * lv) return false;
        // At the chain's start the point before it goes, so the start stays.
        Remove(i == 0 && ring_ ? p : i);
        return true;
    }
    // The segment from i crosses a segment a little further on.
    bool CutLoop(i32 i) {
        const i32 i1 = next_[std::size_t(i)];
        if (i1 < 0) return false;
        Box box;
        box.Add(pt_[std::size_t(i1)]);
        for (i32 j = next_[std::size_t(i1)], k = 0; j >= 0 && k + 3 < count_; j = next_[std::size_t(j)], ++k) {
            const i32 j1 = next_[std::size_t(j)];
            if (j1 < 0 || j1 == i) return false;
            box.Add(pt_[std::size_t(j)]);
            if (!box.Tiny()) return false;
            Q2 x;
            if (!SegmentsCross(pt_[std::size_t(i)], pt_[std::size_t(i1)], pt_[std::size_t(j)], pt_[std::size_t(j1)], x))
                continue;
            // i, x, j1: the nodes from i1 to j go, i1 comes back as x.
            for (i32 m = next_[std::size_t(i1)]; m != j1;) {
                const i32 nx = next_[std::size_t(m)];
                Remove(m);
                m = nx;
            }
            pt_[std::size_t(i1)] = x;
            return true;
        }
        return false;
    }

    bool ring_;
    std::vector<Q2> pt_;
    std::vector<i32> next_, prev_;
    std::vector<bool> alive_;
    i32 count_ = 0;
};

// A chain of fewer than three distinct points that stays within a tiny
// box: a plunge where the tool fits to within microns, at the end of a
// collapsing gap. It is left out.
bool IsTinyPlunge(const std::vector<TVectorRecord>& c) {
    Box box;
    std::vector<Q2> distinct;
    for (const TVectorRecord& r : c) {
        const Q2 p{r.x, r.y};
        box.Add(p);
        if (!box.Tiny()) return false;
        bool seen = false;
        for (const Q2& q : distinct) seen = seen || (std::fabs(q.x - p.x) <= 1e-6 && std::fabs(q.y - p.y) <= 1e-6);
        if (!seen) distinct.push_back(p);
        if (distinct.size() >= 3) return false;
    }
    return true;
}

// Cuts the tiny loops and spikes out of a chain (first record the
// move-to). A chain that ends where it starts (within the closing gap) is
// read round its start too, and after a cut it ends exactly at its start;
// a loop cut there moves the start to the next point that stays.
void CutTinyLoops(std::vector<TVectorRecord>& c) {
    if (c.size() < 4) return;
    const bool ring = std::fabs(c.front().x - c.back().x) < kClosing && std::fabs(c.front().y - c.back().y) < kClosing;
    ChainRing r(c, ring);
    if (r.Clean()) r.Write(c, ring);
}

inline f64 ChainBuilderDist2(P2 a, P2 b) {
    f64 dx = f64(a.x) - f64(b.x), dy = f64(a.y) - f64(b.y);
    return dx * dx + dy * dy;
}

// Piece starts by cell, so that the nearest free start is found without
// visiting every piece. Written pieces leave their cell.
class StartGrid {
public:
    void Build(const std::vector<P2>& starts, const std::vector<P2>& ends, const std::vector<TPieceEntry>& table) {
        f64 x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const auto* v : {&starts, &ends})
            for (P2 p : *v) {
                x0 = std::min(x0, f64(p.x));
                y0 = std::min(y0, f64(p.y));
                x1 = std::max(x1, f64(p.x));
                y1 = std::max(y1, f64(p.y));
            }
        i32 n = i32(starts.size());
        i32 g = std::clamp(i32(std::sqrt(f64(n))), 1, 256);
        f64 span = std::max(x1 - x0, y1 - y0);
        cell_ = span > 0.0 ? span / g : 1.0;
        x0_ = x0;
        y0_ = y0;
        nx_ = std::clamp(i32((x1 - x0) / cell_) + 1, 1, g + 1);
        ny_ = std::clamp(i32((y1 - y0) / cell_) + 1, 1, g + 1);
        cells_.assign(std::size_t(nx_) * std::size_t(ny_), {});
        for (i32 i = 0; i < n; ++i)
            if (table[std::size_t(i)].state == kFree) cells_[CellOf(starts[std::size_t(i)])].push_back(i);
    }
    void Remove(i32 piece, P2 start) {
        auto& c = cells_[CellOf(start)];
        auto it = std::find(c.begin(), c.end(), piece);
        if (it != c.end()) {
            *it = c.back();
            c.pop_back();
        }
    }
    // The nearest free start of a piece after `after`, strictly nearer than
    // best2 (squared) or as near with a lower index than bestPiece.
    void Nearest(P2 q, i32 after, const std::vector<P2>& starts, const std::vector<TPieceEntry>& table, f64& best2,
                 i32& bestPiece) const {
        i32 cx, cy;
        CellXY(q, cx, cy);
        i32 rings = std::max(nx_, ny_);
        for (i32 r = 0; r <= rings; ++r) {
            if (r > 0) {
                f64 lb = f64(r - 1) * cell_;
                if (lb * lb > best2) break;
            }
            for (i32 dy = -r; dy <= r; ++dy) {
                i32 y = cy + dy;
                if (y < 0 || y >= ny_) continue;
                bool edge = dy == -r || dy == r;
                i32 step = edge ? 1 : std::max(2 * r, 1);
                for (i32 dx = -r; dx <= r; dx += step) {
                    i32 x = cx + dx;
                    if (x < 0 || x >= nx_) continue;
                    for (i32 j : cells_[std::size_t(y) * std::size_t(nx_) + std::size_t(x)]) {
                        if (j <= after || table[std::size_t(j)].state != kFree) continue;
                        f64 d2 = ChainBuilderDist2(q, starts[std::size_t(j)]);
                        if (d2 < best2 || (d2 == best2 && bestPiece >= 0 && j < bestPiece)) {
                            best2 = d2;
                            bestPiece = j;
                        }
                    }
                }
            }
        }
    }

private:
    void CellXY(P2 p, i32& cx, i32& cy) const {
        cx = std::clamp(i32((f64(p.x) - x0_) / cell_), 0, nx_ - 1);
        cy = std::clamp(i32((f64(p.y) - y0_) / cell_), 0, ny_ - 1);
    }
    std::size_t CellOf(P2 p) const {
        i32 cx, cy;
        CellXY(p, cx, cy);
        return std::size_t(cy) * std::size_t(nx_) + std::size_t(cx);
    }
    f64 x0_ = 0, y0_ = 0, cell_ = 1;
    i32 nx_ = 1, ny_ = 1;
    std::vector<std::vector<i32>> cells_;
};

// The pieces of an input: a move-to and the records after it. With keep
// set the scan keeps every record it read in records, so that the pieces
// are copied from memory rather than read a second time.
struct PieceScan {
    std::vector<TPieceEntry> table;
    std::vector<P2> starts, ends;
    bool keep = false;
    std::vector<TVectorRecord> records;
};

enum class ScanResult : u8 { Ok, Error, IoFailed };

// Reads the input in blocks and lists its pieces. Error: CamError 100 (fewer
// than 4 records) or 101 (more pieces than the table holds). A lone move-to
// at the end is no piece.
ScanResult ScanPieces(WorkFile& in, PieceScan& s) {
    s.table.clear();
    s.starts.clear();
    s.ends.clear();
    s.records.clear();
    std::vector<TVectorRecord> rbuf(static_cast<std::size_t>(kChainBuilderReadBlock));
    if (!in.Reset()) return ScanResult::IoFailed;
    i64 r = 0;
    bool open = false;
    i32 first = 0;
    P2 start{}, lastPt{};
    i32 count = 0;
    for (;;) {
        i32 n = in.BlockRead(rbuf.data(), kChainBuilderReadBlock);
        if (n == 0 && CorrIoState != 0) return ScanResult::IoFailed;
        if (r == 0 && n < 4) {
            // A short block is the end of the file: fewer than 4 records.
            CamError = kErrNoData;
            return ScanResult::Error;
        }
        if (s.keep) s.records.insert(s.records.end(), rbuf.begin(), rbuf.begin() + n);
        for (i32 k = 0; k < n; ++k, ++r) {
            const TVectorRecord& rec = rbuf[std::size_t(k)];
            if (rec.kind != 11) {
                lastPt = {rec.x, rec.y};
                continue;
            }
            if (open && first < r - 1) {
                // A completed piece: it has at least one segment.
                if (count >= kMaxCompleted) {
                    CamError = kErrTooManyPieces;
                    return ScanResult::Error;
                }
                s.table.push_back({first, i32(r - 1), kFree});
                s.starts.push_back(start);
                s.ends.push_back(lastPt);
                ++count;
            }
            open = true;
            first = i32(r);
            start = {rec.x, rec.y};
            lastPt = start;
        }
        if (n < kChainBuilderReadBlock) break;
    }
    // The piece open at the end, unless it is a lone move-to.
    if (open && first < r - 1) {
        s.table.push_back({first, i32(r - 1), kFree});
        s.starts.push_back(start);
        s.ends.push_back(lastPt);
    }
    return ScanResult::Ok;
}

class ChainRun {
public:
    ChainRun(const std::string& in, const std::string& out)
        : in_(in, 13, CorrIoFamily::Guarded), out_(out, 13, CorrIoFamily::Guarded) {}

    void Run(f32 maxGap);

private:
    bool Scan();
    // Appends a piece to the chain in hand; EmitChain writes that chain.
    void CopyPiece(i32 piece, bool whole);
    void EmitChain();
    void Put(const TVectorRecord& r);
    void Flush();
    void Fail() {
        if (failure_ == 0) failure_ = CorrIoState != 0 ? CorrIoState : 1011;
    }
    // Grows a chain from piece i; the pieces it takes are marked tentative.
    // Returns whether it closed (its own start nearest, below the limit).
    bool Grow(i32 i, f64 limit, std::vector<i32>& chain, f64& closeDist);
    void WriteChain(const std::vector<i32>& chain, f64 closeDist);

    WorkFile in_, out_;
    PieceScan scan_;
    std::vector<TPieceEntry>& table_ = scan_.table;
    std::vector<P2>& starts_ = scan_.starts;
    std::vector<P2>& ends_ = scan_.ends;
    std::vector<TVectorRecord> wbuf_, chainRecs_;
    StartGrid grid_;
    i32 pieces_ = 0;
    i64 written_ = 0;
    i16 failure_ = 0;
};

bool ChainRun::Scan() {
    scan_.keep = true;
    const ScanResult r = ScanPieces(in_, scan_);
    if (r == ScanResult::IoFailed) Fail();
    pieces_ = i32(scan_.table.size());
    return r == ScanResult::Ok;
}

void ChainRun::Put(const TVectorRecord& r) {
    wbuf_.push_back(r);
    if (i32(wbuf_.size()) >= kChainBuilderWriteBlock) Flush();
}

void ChainRun::Flush() {
    i32 n = i32(wbuf_.size());
    if (n > 0 && failure_ == 0) {
        if (out_.BlockWrite(wbuf_.data(), n) < n) Fail();
        else written_ += n;
    }
    wbuf_.clear();
}

void ChainRun::CopyPiece(i32 piece, bool whole) {
    const TPieceEntry& e = table_[std::size_t(piece)];
    const i32 from = whole ? e.first : e.first + 1;
    if (failure_ != 0) return;
    // The scan kept every record it listed.
    const std::vector<TVectorRecord>& all = scan_.records;
    if (e.last >= i32(all.size())) { Fail(); return; }
    for (i32 at = from; at <= e.last; ++at) {
        TVectorRecord rec = all[std::size_t(at)];
        rec.value = 0.0f;
        if (at == from && whole) rec.kind = 11;
        chainRecs_.push_back(rec);
    }
}

bool ChainRun::Grow(i32 i, f64 limit, std::vector<i32>& chain, f64& closeDist) {
    chain.assign(1, i);
    table_[std::size_t(i)].state = kTentative;
    const P2 own = starts_[std::size_t(i)];
    P2 end = ends_[std::size_t(i)];
    const f64 limit2 = limit * limit;
    for (i32 guard = 0; guard <= pieces_; ++guard) {
        f64 best2 = kNoCandidate * kNoCandidate;
        i32 best = -2;  // -1 the chain's own start, -2 none
        f64 o2 = ChainBuilderDist2(end, own);
        if (o2 < best2) {
            best2 = o2;
            best = -1;
        }
        if (best2 > 0.0) grid_.Nearest(end, i, starts_, table_, best2, best);
        if (best == -2 || best2 >= limit2) return false;
        if (best == -1) {
            closeDist = std::sqrt(best2);
            return true;
        }
        table_[std::size_t(best)].state = kTentative;
        chain.push_back(best);
        end = ends_[std::size_t(best)];
    }
    return false;
}

void ChainRun::WriteChain(const std::vector<i32>& chain, f64 closeDist) {
    for (std::size_t k = 0; k < chain.size(); ++k) {
        i32 p = chain[k];
        CopyPiece(p, k == 0);
        table_[std::size_t(p)].state = kChainBuilderWritten;
        grid_.Remove(p, starts_[std::size_t(p)]);
    }
    if (closeDist > 0.0) {
        P2 s = starts_[std::size_t(chain.front())];
        chainRecs_.push_back(MakeRecord(10, s.x, s.y, 0.0f));
    }
    EmitChain();
}

void ChainRun::EmitChain() {
    CutTinyLoops(chainRecs_);
    if (!IsTinyPlunge(chainRecs_))
        for (const TVectorRecord& r : chainRecs_) Put(r);
    chainRecs_.clear();
}

void ChainRun::Run(f32 maxGap) {
    CorrIoState = 0;
    bool scanned = Scan();
    if (scanned && !out_.RewriteOver()) {
        Fail();
        scanned = false;
    }
    if (scanned) {
        wbuf_.reserve(std::size_t(kChainBuilderWriteBlock));
        // Pieces closed in themselves first.
        for (i32 i = 0; i < pieces_ && failure_ == 0; ++i) {
            P2 s = starts_[std::size_t(i)], e = ends_[std::size_t(i)];
            if (std::fabs(s.x - e.x) < kClosedInItself && std::fabs(s.y - e.y) < kClosedInItself) {
                CopyPiece(i, true);
                EmitChain();
                table_[std::size_t(i)].state = kChainBuilderWritten;
            }
        }
        grid_.Build(starts_, ends_, table_);
        std::vector<i32> chain;
        chain.reserve(64);
        // Chains that close within the gap.
        for (i32 i = 0; i < pieces_ && failure_ == 0; ++i) {
            if (table_[std::size_t(i)].state != kFree) continue;
            f64 closeDist = 0.0;
            bool closed = Grow(i, f64(maxGap), chain, closeDist);
            for (i32 p : chain) table_[std::size_t(p)].state = kFree;
            if (closed) WriteChain(chain, closeDist);
        }
        // Everything else, joined however far and closed.
        for (i32 i = 0; i < pieces_ && failure_ == 0; ++i) {
            if (table_[std::size_t(i)].state != kFree) continue;
            f64 closeDist = 0.0;
            if (!Grow(i, 1e300, chain, closeDist)) {
                P2 s = starts_[std::size_t(i)];
                P2 e = ends_[std::size_t(chain.back())];
                closeDist = std::sqrt(ChainBuilderDist2(s, e));
            }
            WriteChain(chain, closeDist);
        }
        Flush();
        if (!out_.Close()) Fail();
    }
    in_.Close();
    if (failure_ != 0) {
        if (CamError <= 0) CamError = failure_;
        return;
    }
    if (!scanned) return;
    if (written_ < 4) CamError = kErrNoData;
    else if (std::any_of(table_.begin(), table_.end(),
                         [](const TPieceEntry& e) { return e.state != kChainBuilderWritten; }))
        CamError = kErrPieceLeft;
}


// --- chains of loose pieces ----------------------------------------------------

constexpr f32 kDropJoint = 0.005f;
constexpr f32 kDropJointFine = 0.001f;
constexpr i32 kReverseBlock = 1000;
constexpr i16 kChainBuilderOpenColour = 14;
constexpr i16 kClosedColour = 13;
constexpr u8 kLoose = 1;
constexpr u8 kTaken = 0;

class LooseChains {
public:
    LooseChains(const std::string& in, const std::string& out, bool fine, bool drawn, bool loneStaysOpen)
        : in_(in, 13, CorrIoFamily::Guarded), out_(out, 13, CorrIoFamily::Guarded), fine_(fine), drawn_(drawn),
          loneStaysOpen_(loneStaysOpen) {}
    void Run(f32 maxGap, i32& openChains);

private:
    // Copies records [from, to] forward (first as a move-to when asked) or
    // backwards as line-tos.
    void Forward(i32 from, i32 to, i32 firstKind);
    void Backward(i32 from, i32 to);
    void Put(TVectorRecord r);
    void Flush();
    void DrawChain(i16 colour);

    WorkFile in_, out_;
    bool fine_, drawn_;
    bool loneStaysOpen_;  // a chain of one open piece is never closed onto itself
    PieceScan scan_;
    std::vector<TVectorRecord> rbuf_, wbuf_, chain_;
    i64 written_ = 0;
    i64 copied_ = 0;
    bool failed_ = false;
};

void LooseChains::Put(TVectorRecord r) {
    if (drawn_) chain_.push_back(r);
    wbuf_.push_back(r);
    if (i32(wbuf_.size()) >= kChainBuilderWriteBlock) Flush();
    ++copied_;
    if (drawn_ && copied_ % kChainBuilderWriteBlock == 0) KernelProgressShow(i32(std::min<i64>(copied_, 0x7FFFFFFF)));
}

void LooseChains::Flush() {
    const i32 n = i32(wbuf_.size());
    if (n > 0 && !failed_) {
        const i32 got = out_.BlockWrite(wbuf_.data(), n);
        written_ += got;
        if (got < n) failed_ = true;
    }
    wbuf_.clear();
}

void LooseChains::Forward(i32 from, i32 to, i32 firstKind) {
    if (failed_ || from > to) return;
    if (!in_.Seek(from)) { failed_ = true; return; }
    bool first = firstKind >= 0;
    for (i32 at = from; at <= to && !failed_;) {
        const i32 want = std::min(kChainBuilderReadBlock, to - at + 1);
        const i32 n = in_.BlockRead(rbuf_.data(), want);
        if (n < want) { failed_ = true; return; }
        for (i32 k = 0; k < n; ++k) {
            TVectorRecord r = rbuf_[std::size_t(k)];
            if (first) r.kind = u8(firstKind);
            first = false;
            Put(r);
        }
        at += n;
    }
}

void LooseChains::Backward(i32 from, i32 to) {
    // Blocks from the end backwards, each written last record first.
    for (i32 hi = to; hi >= from && !failed_;) {
        const i32 lo = std::max(from, hi - kReverseBlock + 1);
        if (!in_.Seek(lo)) { failed_ = true; return; }
        const i32 want = hi - lo + 1;
        if (in_.BlockRead(rbuf_.data(), want) < want) { failed_ = true; return; }
        for (i32 k = want - 1; k >= 0; --k) {
            TVectorRecord r = rbuf_[std::size_t(k)];
            r.kind = 10;
            Put(r);
        }
        hi = lo - 1;
    }
}

void LooseChains::DrawChain(i16 colour) {
    if (chain_.empty()) return;
    CorrSetDrawMode(kDrawModeCopy, colour);
    for (const TVectorRecord& r : chain_) {
        if (r.kind == 11) CorrMoveTo(r.x, r.y);
        else CorrLineTo(r.x, r.y);
    }
    chain_.clear();
}

void LooseChains::Run(f32 maxGap, i32& openChains) {
    CorrIoState = 0;
    const ScanResult scanned = ScanPieces(in_, scan_);
    if (scanned != ScanResult::Ok) {
        if (scanned == ScanResult::IoFailed && CamError <= 0) CamError = CorrIoState;
        in_.Close();
        return;
    }
    std::vector<TPieceEntry>& t = scan_.table;
    const std::vector<P2>& st = scan_.starts;
    const std::vector<P2>& en = scan_.ends;
    for (TPieceEntry& e : t) e.state = kLoose;
    if (drawn_) KernelProgressBeginPart(i32(std::min<i64>(in_.Size(), 0x7FFFFFFF)));
    if (!out_.Rewrite()) {
        CamError = CorrIoState;
        in_.Close();
        return;
    }
    rbuf_.resize(std::size_t(std::max(kChainBuilderReadBlock, kReverseBlock)));
    const i32 n = i32(t.size());
    // Pieces closed in themselves.
    for (i32 i = 0; i < n && !failed_; ++i) {
        if (st[std::size_t(i)].x == en[std::size_t(i)].x && st[std::size_t(i)].y == en[std::size_t(i)].y) {
            Forward(t[std::size_t(i)].first, t[std::size_t(i)].last, 11);
            t[std::size_t(i)].state = kTaken;
            if (drawn_) DrawChain(kClosedColour);
        }
    }
    for (i32 i = 0; i < n && !failed_; ++i) {
        if (t[std::size_t(i)].state != kLoose) continue;
        const P2 own = st[std::size_t(i)];
        P2 end = en[std::size_t(i)];
        Forward(t[std::size_t(i)].first, t[std::size_t(i)].last, 11);
        t[std::size_t(i)].state = kTaken;
        bool open = true;
        bool lone = true;  // the chain holds one piece so far
        while (!failed_) {
            f64 best = kNoCandidate;
            i32 bestPiece = -1;  // -1 the chain's own start
            bool reversed = false;
            const f64 d0 = std::sqrt(ChainBuilderDist2(end, own));
            if (d0 < best && !(lone && loneStaysOpen_)) best = d0;
            for (i32 j = i + 1; j < n && best > 0.0; ++j) {
                if (t[std::size_t(j)].state != kLoose) continue;
                const f64 ds = std::sqrt(ChainBuilderDist2(end, st[std::size_t(j)]));
                if (ds < best) {
                    best = ds;
                    bestPiece = j;
                    reversed = false;
                    if (best == 0.0) break;
                }
                const f64 de = std::sqrt(ChainBuilderDist2(end, en[std::size_t(j)]));
                if (de < best) {
                    best = de;
                    bestPiece = j;
                    reversed = true;
                }
            }
            if (best > f64(maxGap)) break;
            if (bestPiece < 0) {
                if (best > 0.0) Put(MakeRecord(10, own.x, own.y, 0.0f));
                open = false;
                break;
            }
            const TPieceEntry& e = t[std::size_t(bestPiece)];
            if (!reversed) {
                // A joint this near drops the move-to; otherwise it becomes a
                // line across the gap.
                const bool drop = fine_ ? best < kDropJointFine : best <= kDropJoint;
                if (drop) Forward(e.first + 1, e.last, -1);
                else Forward(e.first, e.last, 10);
                end = en[std::size_t(bestPiece)];
            } else {
                const bool keepJoint = fine_ && best >= kDropJointFine;
                Backward(e.first, keepJoint ? e.last : e.last - 1);
                end = st[std::size_t(bestPiece)];
            }
            t[std::size_t(bestPiece)].state = kTaken;
            lone = false;
        }
        if (open) ++openChains;
        if (drawn_) DrawChain(open ? kChainBuilderOpenColour : kClosedColour);
    }
    Flush();
    in_.Close();
    out_.Close();
    if (failed_) {
        if (CamError <= 0) CamError = kErrPieceLeft;
        return;
    }
    if (written_ < 2) CamError = kErrNoData;
}

}  // namespace

void BuildContourChains(const std::string& inName, const std::string& outName, u8 fineGap, u8 drawing,
                        i32& openChains, f32 maxGap, bool loneStaysOpen) {
    LooseChains run(inName, outName, fineGap != 0, drawing != 0, loneStaysOpen);
    run.Run(maxGap, openChains);
}

void BuildCorrectedChains(const std::string& inName, const std::string& outName, u8 unused, f32 maxGap) {
    (void)unused;
    ChainRun run(inName, outName);
    run.Run(maxGap);
}

}  // namespace quor
