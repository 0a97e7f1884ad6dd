/*
 * Traces the borders of black areas in a one-bit raster file and writes them as vector records,
 * drawing the points on the way if asked to. A shared core pages the raster and a bitmap of
 * visited pixels in blocks, scans the rows for changes between white and black, and walks the
 * borders it finds, handing the steps to a sink. One sink turns steps into edge corners, thins
 * them by a tolerance and buffers the records; the other gathers whole contours in output units,
 * offsets and smooths them, and writes each in one go. The core creates the sink's output file but
 * leaves it open, so a caller needs Run, then Finish to push out the last contour, then Close. A
 * failure inside a sink is seen through Aborted, not through the status that Run returns.
 */
#include "pictures/scan/ContourTracers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "pictures/scan/ScanPictures.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGuardedIo.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

// Rows counted downwards: direction 2 is up on the picture.
constexpr std::array<i32, 8> kTraceDx = {1, 1, 0, -1, -1, -1, 0, 1};
// Directions run 0 right, 2 up, 4 left, 6 down, with the diagonals between them. Adding 4 modulo 8
// therefore reverses a step, and counting down turns clockwise on the picture; Follow relies on
// both.
constexpr std::array<i32, 8> kTraceDy = {0, -1, -1, -1, 0, 1, 1, 1};
// Lies outside 0..7, so it equals no real step and must not be used as an index into the two
// tables above.
constexpr u8 kTraceNoDir = 8;
constexpr u8 kTraceMove = 11, kTraceLine = 10, kTraceCorner = 18;
// Divided by 8 this is 65535, the most bytes a block can have. A width of 2400 gives 218 rows of
// 300 bytes, so blocks of 65400 bytes.
constexpr i32 kTraceBlockPixels = 524280;
constexpr i64 kTraceMemoryReserve = 10000;

// ---- File access: the program's guarded wrappers (CamError) or the relief
// kernel's (ReliefIoState).
class TTraceFile {
public:
    explicit TTraceFile(bool relief) : relief_(relief) {}
    ~TTraceFile() { Close(); }
    TTraceFile(const TTraceFile&) = delete;
    TTraceFile& operator=(const TTraceFile&) = delete;
    // The size is taken once here and then kept by the class: ReadAt uses it to decide what lies
    // beyond the end, and WriteAt raises it as the file grows.
    bool OpenExisting(const std::string& name) {
        if (relief_) {
            GuardedReset(f_, name, 1, 2);
        } else {
            Assign(f_, name);
            Reset(f_, 1, 2);
        }
        size_ = f_.IsOpen() ? i64(relief_ ? sys::FileSize(f_) : FileSize(f_)) : 0;
        return f_.IsOpen();
    }
    bool Create(const std::string& name) {
        if (relief_) {
            GuardedRewrite(f_, name, 1);
        } else {
            Assign(f_, name);
            Rewrite(f_, 1);
        }
        size_ = 0;
        return f_.IsOpen();
    }
    i64 Size() const { return size_; }
    // Bytes read at offset; what lies beyond the end of the file reads 0.
    void ReadAt(i64 offset, u8* buffer, i32 count) {
        // Only the part inside the file is requested. With a size of 1000, an offset of 900 and a
        // count of 300, 100 bytes are read and 200 are zeroed; an offset past the end reads
        // nothing.
        i32 have = i32(std::clamp<i64>(size_ - offset, 0, count));
        if (have > 0) {
            i32 done = 0;
            if (relief_) {
                sys::Seek(f_, offset);
                (void)IOResult();
                GuardedBlockRead(f_, buffer, have, done);
            } else {
                Seek(f_, i32(offset));
                BlockRdL(f_, buffer, have, done);
            }
            // A short read lowers the count, so the bytes that did not arrive are zeroed too and
            // the caller gets white pixels instead of old buffer contents.
            have = std::max(done, 0);
        }
        if (have < count) std::memset(buffer + have, 0, std::size_t(count - have));
    }
    bool WriteAt(i64 offset, const u8* buffer, i32 count) {
        // Nothing to write counts as success and leaves the file alone. Prepare gets here when a
        // border row lies wholly beyond the end of the source.
        if (count <= 0) return true;
        i32 done = 0;
        if (relief_) {
            sys::Seek(f_, offset);
            (void)IOResult();
            GuardedBlockWrite(f_, buffer, count, done);
        } else {
            Seek(f_, i32(offset));
            BlockWrL(f_, buffer, count, done);
        }
        size_ = std::max(size_, offset + done);
        // A partly written buffer is a failure, although size_ already includes the bytes that did
        // arrive.
        return done == count;
    }
    void Close() {
        // The destructor also comes through here after an explicit Close, so a file that is not
        // open is passed over.
        if (!f_.IsOpen()) return;
        if (relief_)
            GuardedClose(f_);
        else
            quor::Close(f_);
    }

private:
    TFile f_;
    bool relief_;
    i64 size_ = 0;
};

// ---- What the follower's points go to.
class TTracePointSink {
public:
    virtual ~TTracePointSink() = default;
    // dir: the step that reached the point; before: the step before
    // (kTraceNoDir at a move-to).
    virtual void FollowerPoint(u8 kind, i32 x, i32 y, u8 dir, u8 before) = 0;
    // Polled by the row scan and before each further step of a walk; once it returns true no new
    // border is started.
    virtual bool Aborted() const = 0;
};

// ---- The core: block cache, frame, row scan and boundary follower.
class TTraceCore {
public:
    enum class Status : u8 { Done, DiskFull, FileFailed, Aborted };

    TTraceCore(i32 width, i32 height, bool reliefIo) : width_(width), height_(height), relief_(reliefIo),
                                                        source_(reliefIo), marks_(reliefIo) {}

    // The output file belongs to the caller. It is created here but not closed, because the sink
    // may still hold points that Finish has to write.
    Status Run(const std::string& sourceName, const std::string& markName, bool strokes, TTracePointSink& sink,
               const std::string& outputName, TTraceFile& output);

private:
    bool Prepare(const std::string& sourceName, const std::string& markName, Status& status,
                 const std::string& outputName, TTraceFile& output);
    void LoadBlock(i32 b, i32 slot, bool readMarks);
    void PageIn(i32 b);
    // The pointer holds only until the next PageIn, which may give the same slot to another block.
    // Callers therefore fetch the row again instead of keeping it across calls that touch other
    // rows.
    u8* Row(i32 y) {
        if (!rasterRows_[std::size_t(y)]) PageIn(y / rowsPerBlock_);
        return rasterRows_[std::size_t(y)];
    }
    bool Set(i32 x, i32 y) {
        // Everything outside the picture counts as white, so the follower can test all eight
        // neighbours without checking the borders itself.
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
        // The leftmost pixel is the highest bit: x = 10 is byte 1 with mask 0x20.
        return (Row(y)[x >> 3] & (0x80 >> (x & 7))) != 0;
    }
    bool Marked(i32 x, i32 y) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
        // Called for its effect: it brings in the block, and with it the mark row read next.
        Row(y);
        return (markRows_[std::size_t(y)][x >> 3] & (0x80 >> (x & 7))) != 0;
    }
    void Mark(i32 x, i32 y) {
        Row(y);
        markRows_[std::size_t(y)][x >> 3] |= u8(0x80 >> (x & 7));
    }
    void Follow(i32 sx, i32 sy, u8 d0, bool strokes, TTracePointSink& sink);

    i32 width_, height_;
    bool relief_;
    i32 rowBytes_ = 0, rowsPerBlock_ = 1, blockSize_ = 0, blockCount_ = 0, resident_ = 0;
    // The block paged in last, from which PageIn tells in which direction the work is moving.
    i32 lastBlock_ = -1;
    TTraceFile source_, marks_;
    // One raster and one mark buffer per slot. Their sizes must not change after Prepare, since
    // the row tables point into them.
    std::vector<std::vector<u8>> rasterSlots_, markSlots_;
    // Two inverse tables: block to slot, with -1 for a block not in memory, and slot to block.
    std::vector<i32> slotOf_, blockInSlot_;
    // One pointer per picture row, null while its block is out. Both tables are set and cleared
    // together, so testing the raster pointer is enough for the marks as well.
    std::vector<u8*> rasterRows_, markRows_;
};

// Fills a slot and points the rows of block b into it. Without readMarks the marks start at zero,
// which the first load needs because the mark file has no contents yet.
void TTraceCore::LoadBlock(i32 b, i32 slot, bool readMarks) {
    std::vector<u8>& r = rasterSlots_[std::size_t(slot)];
    std::vector<u8>& m = markSlots_[std::size_t(slot)];
    source_.ReadAt(i64(b) * blockSize_, r.data(), blockSize_);
    if (readMarks)
        marks_.ReadAt(i64(b) * blockSize_, m.data(), blockSize_);
    else
        std::fill(m.begin(), m.end(), u8(0));
    const i32 first = b * rowsPerBlock_;
    // The last block may be short: 500 rows at 218 per block make three blocks, the last with 64
    // rows.
    const i32 rows = std::min(rowsPerBlock_, height_ - first);
    for (i32 k = 0; k < rows; ++k) {
        u8* row = r.data() + std::size_t(k) * std::size_t(rowBytes_);
        // With white at both ends, the scan starts each row outside black and finds the right
        // border of the last run before the row ends. It is applied in memory on every load, as
        // the raster blocks are not written back.
        row[0] &= 0x7F;  // the white frame: first and last pixel of each row
        row[rowBytes_ - 1] &= 0xFE;
        rasterRows_[std::size_t(first + k)] = row;
        markRows_[std::size_t(first + k)] = m.data() + std::size_t(k) * std::size_t(rowBytes_);
    }
    slotOf_[std::size_t(b)] = slot;
    blockInSlot_[std::size_t(slot)] = b;
}

// Exchanges one resident block for block b. It is reached only when some blocks do not fit in
// memory, and then the mark file holds the marks of those that are out.
void TTraceCore::PageIn(i32 b) {
    // The resident blocks form a run; the block at the far end of the run
    // from the one wanted leaves.
    i32 victim = lastBlock_ < b ? b - resident_ : b + resident_;
    // With blocks 0, 1 and 2 resident, asking for 3 drops 0; asking for 0 after that drops 3. The
    // guess fails when b does not adjoin the run, and then the resident blocks are searched.
    if (victim < 0 || victim >= blockCount_ || slotOf_[std::size_t(victim)] < 0) {
        victim = -1;  // not a neighbour of the run: the farthest resident block
        for (i32 s = 0; s < resident_; ++s) {
            const i32 c = blockInSlot_[std::size_t(s)];
            if (victim < 0 || std::abs(c - b) > std::abs(victim - b)) victim = c;
        }
    }
    const i32 slot = slotOf_[std::size_t(victim)];
    // The marks must reach the file before the slot is reused, or borders already walked would be
    // traced again. The raster has not changed and is simply dropped.
    marks_.WriteAt(i64(victim) * blockSize_, markSlots_[std::size_t(slot)].data(), blockSize_);
    const i32 first = victim * rowsPerBlock_;
    const i32 rows = std::min(rowsPerBlock_, height_ - first);
    for (i32 k = 0; k < rows; ++k) {
        rasterRows_[std::size_t(first + k)] = nullptr;
        markRows_[std::size_t(first + k)] = nullptr;
    }
    slotOf_[std::size_t(victim)] = -1;
    LoadBlock(b, slot, true);
    lastBlock_ = b;
}

// Checks the source and the disk space before creating anything, so a run refused for lack of
// space leaves no mark or output file. The row tables and slots must be sized before the first
// LoadBlock.
bool TTraceCore::Prepare(const std::string& sourceName, const std::string& markName, Status& status,
                         const std::string& outputName, TTraceFile& output) {
    rowBytes_ = width_ / 8;
    // Needs a width from 8 to kTraceBlockPixels: less makes rowBytes_ 0 and more makes
    // rowsPerBlock_ 0, and both are divided by, directly or through blockSize_. The callers test
    // the size before they build the core.
    rowsPerBlock_ = kTraceBlockPixels / width_;
    blockSize_ = rowsPerBlock_ * rowBytes_;
    blockCount_ = (height_ + rowsPerBlock_ - 1) / rowsPerBlock_;
    if (!source_.OpenExisting(sourceName)) {
        status = Status::FileFailed;
        return false;
    }
    const i64 cap = relief_ ? i64(INT32_MAX) : INT64_MAX;
    // Room for the marks and for an output of about the same size. The kernel path counts twice
    // the file, the other only whole blocks: with 65400-byte blocks a source of 150000 bytes needs
    // 300000 or 261600.
    const i64 need = relief_ ? 2 * source_.Size() : 2 * (source_.Size() / blockSize_) * i64(blockSize_);
    const i64 free = std::min(sys::DiskFreeAt(markName), cap);
    if (need >= free) {
        status = Status::DiskFull;
        return false;
    }
    if (!marks_.Create(markName) || !output.Create(outputName)) {
        status = Status::FileFailed;
        return false;
    }
    // The top and the bottom row become white in the file itself.
    std::vector<u8> zero(std::size_t(rowBytes_), 0);
    // This changes the source file and has to precede LoadBlock, so that the blocks are read with
    // the cleared rows. The count is cut to what the file holds, so a short source does not grow.
    if (height_ > 0) {
        for (const i32 y : {height_ - 1, 0}) {
            const i64 at = i64(y) * rowBytes_;
            const i64 inFile = std::clamp<i64>(source_.Size() - at, 0, rowBytes_);
            source_.WriteAt(at, zero.data(), i32(inFile));
        }
    }
    // Resident blocks: block 0 and, while memory allows, the next ones.
    const i64 freeMemory = std::min(sys::FreeMemory(), cap);
    i32 resident = std::min(1, blockCount_);
    // Each further block costs a raster and a mark buffer. With 400000 bytes free and blocks of
    // 65400, the second fits (259200 left, 130800 needed) and the third does not (128400 left).
    // One block is taken however little memory there is.
    while (resident < blockCount_ &&
           freeMemory - 2 * i64(blockSize_) * resident - kTraceMemoryReserve > 2 * i64(blockSize_))
        ++resident;
    resident_ = resident;
    rasterSlots_.assign(std::size_t(resident), std::vector<u8>(std::size_t(blockSize_)));
    markSlots_.assign(std::size_t(resident), std::vector<u8>(std::size_t(blockSize_)));
    slotOf_.assign(std::size_t(blockCount_), -1);
    blockInSlot_.assign(std::size_t(resident), -1);
    rasterRows_.assign(std::size_t(height_), nullptr);
    markRows_.assign(std::size_t(height_), nullptr);
    for (i32 b = 0; b < resident; ++b) LoadBlock(b, b, false);
    // Only a run that will page needs the mark file filled. When every block is resident PageIn is
    // not reached and the marks stay in memory.
    if (resident < blockCount_) {
        std::vector<u8> zeroBlock(std::size_t(blockSize_), 0);
        for (i32 b = 0; b < blockCount_; ++b) marks_.WriteAt(i64(b) * blockSize_, zeroBlock.data(), blockSize_);
    }
    return true;
}

// Walks one border from (sx, sy), keeping white on the left of the direction of travel, so outer
// borders run clockwise on the picture and holes the other way. d0 points at the white pixel
// beside the start: 4 from a left border, 0 from a right one.
void TTraceCore::Follow(i32 sx, i32 sy, u8 d0, bool strokes, TTracePointSink& sink) {
    // First step: the first set and unmarked neighbour turning clockwise
    // from the start direction.
    u8 d = kTraceNoDir;
    for (i32 k = 1; k <= 7; ++k) {
        // From d0 = 4 the order is 3, 2, 1, 0, 7, 6, 5. Direction d0 itself is left out, being
        // known to be white.
        const u8 c = u8((d0 - k + 8) & 7);
        if (Set(sx + kTraceDx[c], sy + kTraceDy[c]) && !Marked(sx + kTraceDx[c], sy + kTraceDy[c])) {
            d = c;
            break;
        }
    }
    // A lone pixel, or one whose black neighbours are all marked, gives no points and stays
    // unmarked.
    if (d == kTraceNoDir) return;
    sink.FollowerPoint(kTraceMove, sx, sy, kTraceNoDir, kTraceNoDir);
    // The start pixel is not marked here; that happens when the walk comes back to it.
    i32 px = sx + kTraceDx[d], py = sy + kTraceDy[d];
    Mark(px, py);
    sink.FollowerPoint(kTraceLine, px, py, d, kTraceNoDir);
    // A boundary passes its start at most four times; the guard only keeps
    // a pathological walk finite.
    i32 startVisits = 0;
    // Eight steps for each pixel, one for each direction it can be entered from, plus a margin.
    // The product is formed in 64 bits because large pictures exceed 32.
    const i64 maxSteps = 8 * i64(width_) * i64(height_) + 16;
    for (i64 step = 0; step < maxSteps && !sink.Aborted(); ++step) {
        // Being back at the start does not end the walk by itself, since a border can pass through
        // a narrow start pixel more than once. It ends when no unvisited black neighbour remains,
        // or when two are marked, the way out and the way back.
        if (px == sx && py == sy) {
            i32 markedSet = 0;
            bool unmarkedSet = false;
            for (u8 c = 0; c < 8; ++c) {
                const i32 nx = sx + kTraceDx[c], ny = sy + kTraceDy[c];
                if (!Set(nx, ny)) continue;
                if (Marked(nx, ny))
                    ++markedSet;
                else
                    unmarkedSet = true;
            }
            if (!unmarkedSet || markedSet >= 2 || ++startVisits > 8) return;
        }
        // Points back to the pixel just left; the search begins one turn clockwise from there.
        // After a step to the right (0) the order is 3, 2, 1, 0, 7, 6, 5, 4, so the way back comes
        // last and a dead end makes the walk return along itself.
        u8 c = u8((d + 4) & 7);
        for (i32 k = 0; k < 8; ++k) {
            c = u8((c + 7) & 7);
            if (Set(px + kTraceDx[c], py + kTraceDy[c])) break;
        }
        px += kTraceDx[c];
        py += kTraceDy[c];
        // In stroke mode a pixel already visited only moves the pen, so no stretch is drawn twice.
        // Unlike the opening move-to, this one carries real step directions.
        if (strokes && Marked(px, py)) {
            sink.FollowerPoint(kTraceMove, px, py, c, d);
        } else {
            Mark(px, py);
            sink.FollowerPoint(kTraceLine, px, py, c, d);
        }
        d = c;
    }
}

TTraceCore::Status TTraceCore::Run(const std::string& sourceName, const std::string& markName, bool strokes,
                                   TTracePointSink& sink, const std::string& outputName, TTraceFile& output) {
    Status status = Status::Done;
    if (!Prepare(sourceName, markName, status, outputName, output)) return status;
    bool aborted = false;
    // Rows 0 and height_ - 1 were cleared by Prepare and hold no borders.
    for (i32 y = 1; y <= height_ - 2; ++y) {
        // Escape is polled once per row. The kernel path leaves the loop at once; the other stops
        // polling and passes over the remaining rows.
        if (relief_) {
            if (ReliefEscPressed()) {
                aborted = true;
                break;
            }
        } else if (!aborted && KernelEscPressed()) {
            aborted = true;
        }
        if (aborted || sink.Aborted()) continue;
        bool inside = false;
        for (i32 k = 0; k < rowBytes_ && !sink.Aborted(); ++k) {
            const u8 byte = Row(y)[k];
            // A white byte outside black or a full byte inside it holds no change, so its eight
            // pixels are skipped.
            if ((!inside && byte == 0) || (inside && byte == 255)) continue;
            for (i32 bit = 0; bit < 8; ++bit) {
                const i32 x = 8 * k + bit;
                // The row is fetched again for each bit because Follow may have paged its block
                // out in the meantime.
                const bool set = (Row(y)[k] & (0x80 >> bit)) != 0;
                if (!inside && set) {
                    // A marked pixel belongs to a border already walked, from this row or an
                    // earlier one, so each run of black starts at most one walk at either end.
                    if (!Marked(x, y)) Follow(x, y, 4, strokes, sink);
                    inside = true;
                } else if (inside && !set) {
                    // The border pixel is the last black one, which may lie in the byte before: a
                    // change at x = 8 starts from x = 7.
                    if (!Marked(x - 1, y)) Follow(x - 1, y, 0, strokes, sink);
                    inside = false;
                }
            }
        }
    }
    // Both work files are closed before the caller finishes the output.
    source_.Close();
    marks_.Close();
    // A sink that gave up still yields Done here, so callers have to look at the sink's own state
    // as well.
    return aborted ? Status::Aborted : Status::Done;
}

// ---- The output of the edge and stroke tracers: buffered records, drawn.
struct TTraceMapping {
    // Scales and offsets lead from pixels to output units; height turns the rows counted downwards
    // into a y that grows upwards. n is the zoom of the drawing, 0 for none, and reduce makes it a
    // divisor instead of a factor.
    f32 xScale = 1, yScale = 1, xOffset = 0, yOffset = 0;
    i32 height = 0;
    i32 n = 0, rowOffset = 0;
    bool reduce = false;
};

// The row offset is taken off before scaling, so it counts picture rows. With n = 4, x = 10 is
// drawn at 40, or at 2 with reduce and truncation.
void TraceDrawPoint(const TTraceMapping& m, u8 kind, f64 x, f64 y, bool round) {
    if (m.n <= 0) return;
    f64 sx, sy;
    if (m.reduce) {
        sx = x / m.n;
        sy = (y - m.rowOffset) / m.n;
    } else {
        sx = x * m.n;
        sy = (y - m.rowOffset) * m.n;
    }
    const i32 ix = round ? Round(sx) : Trunc(sx), iy = round ? Round(sy) : Trunc(sy);
    if (kind == kTraceMove)
        ReliefViewServices.penMoveTo(ix, iy);
    else
        ReliefViewServices.penLineTo(ix, iy);
}

class TTraceOutputBuffer {
public:
    TTraceOutputBuffer(const TTraceMapping& m, i32 capacity, bool roundDisplay)
        : map_(m), capacity_(capacity), round_(roundDisplay) {
        records_.reserve(std::size_t(capacity));
    }
    TTraceFile file{false};
    bool failed = false;
    // Draws the point in pixels and stores it in output units. With height 100, y = 30, yScale 0.1
    // and yOffset 5 the record gets y = 12.
    void Put(u8 kind, f64 x, f64 y) {
        if (failed) return;
        TraceDrawPoint(map_, kind, x, y, round_);
        records_.push_back(TVectorRecord{kind, f32(x * map_.xScale + map_.xOffset),
                                         f32((map_.height - y) * map_.yScale + map_.yOffset), 0.0f});
        if (i32(records_.size()) >= capacity_) Write();
    }
    // Appends the buffer at written_. A failure is permanent: Put and Write do nothing from then
    // on, and the core sees it through the sink's Aborted.
    void Write() {
        if (failed || records_.empty()) return;
        const i32 bytes = i32(records_.size() * sizeof(TVectorRecord));
        if (!file.WriteAt(written_, reinterpret_cast<const u8*>(records_.data()), bytes)) failed = true;
        written_ += bytes;
        records_.clear();
    }

private:
    TTraceMapping map_;
    i32 capacity_;
    bool round_;
    i64 written_ = 0;
    std::vector<TVectorRecord> records_;
};
// The records go to the file as raw memory, so this size is the file format: one byte for the kind
// and three four-byte floats, without padding.
static_assert(sizeof(TVectorRecord) == 13);

struct TTracePoint {
    u8 kind = kTraceMove;
    f64 x = 0, y = 0;
};

// Exact comparison suffices, as the points tested here are whole pixel coordinates. The kind is
// ignored.
bool TracePointsEqual(const TTracePoint& a, const TTracePoint& b) { return a.x == b.x && a.y == b.y; }

// The edge tracers' corner of three pixel points: A next, B vertex, C
// previous; both segments moved half a pixel to the side away from black.
TTracePoint TraceEdgeCorner(const TTracePoint& A, const TTracePoint& B, const TTracePoint& C, bool rightAngles) {
    // The border turns back on itself at B, so there is no side to move to and the vertex stays
    // where it is.
    if (TracePointsEqual(A, C)) return TTracePoint{kTraceLine, B.x, B.y};
    TTracePoint R = B;
    // Four patterns of a straight step followed by a diagonal one become a right angle. For C
    // (0,0), B (0,1), A (1,2) the vertex moves to (0,2), and the second segment then runs level to
    // A.
    if (rightAngles) {
        const f64 ux = B.x - C.x, uy = B.y - C.y, wx = A.x - C.x, wy = A.y - C.y;
        if ((ux == 0 && uy == 1 && wx == 1 && wy == 2) || (ux == 0 && uy == -1 && wx == -1 && wy == -2)) {
            R.x = B.x;
            R.y = A.y;
        } else if ((ux == -1 && uy == 0 && wx == -2 && wy == 1) || (ux == 1 && uy == 0 && wx == 2 && wy == -1)) {
            R.x = A.x;
            R.y = B.y;
        }
    }
    const f64 d1x = B.x - C.x, d1y = B.y - C.y, d2x = A.x - R.x, d2y = A.y - R.y;
    const f64 l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
    if (l1 == 0 || l2 == 0) return TTracePoint{kTraceLine, B.x, B.y};
    const f64 s1x = 0.5 * d1y / l1, s1y = -0.5 * d1x / l1;
    const f64 s2x = 0.5 * d2y / l2, s2y = -0.5 * d2x / l2;
    const f64 p1x = C.x + s1x, p1y = C.y + s1y, p2x = R.x + s2x, p2y = R.y + s2y;
    // The corner is where the two moved lines cross. For C (0,0), B (1,0), A (1,1) they are y =
    // -0.5 and x = 1.5; t is 1.5 and the corner (1.5, -0.5), the outer corner of pixel B.
    const f64 det = d1x * d2y - d1y * d2x;
    // On a straight run the lines do not cross, so the vertex takes the shift of the first
    // segment.
    if (det == 0) return TTracePoint{kTraceLine, B.x + s1x, B.y + s1y};
    const f64 t = ((p2x - p1x) * d2y - (p2y - p1y) * d2x) / det;
    return TTracePoint{kTraceLine, p1x + t * d1x, p1y + t * d1y};
}

// ---- The edge stage: corners from the last follower points.
class TTraceEdgeStage {
public:
    // Holds the second point of the contour in p_[2] throughout and the latest two in p_[3] and
    // p_[4]. Each corner comes out one point late, because it needs the point after it.
    explicit TTraceEdgeStage(bool rightAngles) : rightAngles_(rightAngles) {}
    template <class Emit>
    void Point(const TTracePoint& q, Emit&& emit) {
        if (q.kind == kTraceMove) {
            // A move-to closes the contour before it: the corner at the last point is formed with
            // the second point as its successor, then the first corner is repeated as a line. It
            // is left out if the contour only ran out and back.
            if (count_ > 3) {
                if (!TracePointsEqual(p_[2], p_[3])) emit(TraceEdgeCorner(p_[2], p_[4], p_[3], rightAngles_));
                emit(TTracePoint{kTraceLine, first_.x, first_.y});
            }
            p_[1] = q;
            count_ = 1;
            return;
        }
        if (count_ == 0) return;
        // A repeated point would give a segment without length, so it is dropped; the index picks
        // the latest point stored.
        if (TracePointsEqual(q, p_[std::min(count_, 4)])) return;
        switch (count_) {
        case 1: p_[2] = q; count_ = 2; break;
        // The first corner lies at the second point. It opens the contour as a move-to and is kept
        // in first_ for closing it.
        case 2: {
            p_[3] = q;
            count_ = 3;
            TTracePoint c = TraceEdgeCorner(p_[3], p_[2], p_[1], rightAngles_);
            c.kind = kTraceMove;
            first_ = c;
            emit(c);
            break;
        }
        case 3: p_[4] = q; count_ = 4; emit(TraceEdgeCorner(p_[4], p_[3], p_[2], rightAngles_)); break;
        // p_[2] is left out of the shift because the closing corner still needs it.
        default:
            p_[5] = q;
            emit(TraceEdgeCorner(p_[5], p_[4], p_[3], rightAngles_));
            p_[3] = p_[4];
            p_[4] = p_[5];
            break;
        }
    }
    i32 Count() const { return count_; }

private:
    bool rightAngles_;
    std::array<TTracePoint, 6> p_{};
    i32 count_ = 0;
    TTracePoint first_{};
};

// ---- The tolerance reducer.
class TTraceReducer {
public:
    // B_[0] is the last point settled, followed by the points still in doubt up to B_[n_ - 1].
    // Anchor does not output its point; the caller writes it.
    TTraceReducer(f64 tolerance, i32 mode) : T_(tolerance), mode_(mode) {}
    void Anchor(const TTracePoint& m) {
        B_[0] = m;
        n_ = 1;
    }
    template <class Out>
    void Add(const TTracePoint& P, Out&& out) {
        B_[std::size_t(n_)] = P;
        if (n_ <= 1) {
            ++n_;
            return;
        }
        bool exceeded = false;
        // Cuts the run before an index could leave dist_. The distances used below are then those
        // of the previous call.
        if (n_ >= 127) {
            exceeded = true;
        } else {
            const f64 dx = P.x - B_[0].x, dy = P.y - B_[0].y;
            // The new point is back on the anchor, so there is no chord to measure against and the
            // run is cut.
            if (dx == 0 && dy == 0) {
                exceeded = true;
                dist_[std::size_t(n_ - 1)] = T_;
            } else {
                const f64 L = std::hypot(dx, dy);
                for (i32 i = 1; i <= n_ - 1; ++i) {
                    // Distance of each point in doubt from the chord between anchor and new point.
                    // For anchor (0,0), (5,1) and new point (10,0) it is 10 / 10 = 1, so a
                    // tolerance of 0.5 cuts the run.
                    const f64 d = std::fabs((B_[std::size_t(i)].x - B_[0].x) * dy - (B_[std::size_t(i)].y - B_[0].y) * dx) / L;
                    dist_[std::size_t(i)] = d;
                    if (d > T_) exceeded = true;
                }
            }
        }
        if (!exceeded) {
            ++n_;
            return;
        }
        // Mode 0 outputs the middle point of the run and its last point, which becomes the anchor;
        // with n_ = 5 these are B_[2] and B_[4].
        if (mode_ == 0) {
            if (n_ > 2) out(B_[std::size_t(n_ / 2)]);
            B_[0] = B_[std::size_t(n_ - 1)];
            B_[1] = P;
            out(B_[0]);
            n_ = 2;
        } else if (mode_ == 1) {
            // Mode 1 makes the first point at or over the tolerance the new anchor, or the last
            // one if there is none. With n_ = 5 and i = 2, B_[2] to B_[5] move to the front and n_
            // becomes 4, the new point included.
            i32 i = n_ - 1;
            for (i32 k = 1; k <= n_ - 2; ++k)
                if (dist_[std::size_t(k)] >= T_) {
                    i = k;
                    break;
                }
            for (i32 k = 0; k + i <= n_; ++k) B_[std::size_t(k)] = B_[std::size_t(k + i)];
            n_ -= i;
            out(B_[0]);
            ++n_;
        } else if (n_ > 3) {
            // Mode 2 outputs the points next to both ends of the run and goes on with its last two
            // points and the new one. Shorter runs are handled below.
            out(B_[1]);
            B_[0] = B_[std::size_t(n_ - 2)];
            B_[1] = B_[std::size_t(n_ - 1)];
            B_[2] = P;
            out(B_[0]);
            n_ = 3;
        } else {
            if (n_ == 3) out(B_[1]);
            B_[0] = B_[std::size_t(n_ - 1)];
            B_[1] = P;
            out(B_[0]);
            n_ = 2;
        }
    }
    template <class Out>
    void Flush(Out&& out) {
        if (mode_ != 1) {
            // Ends the contour with the last two points of the run, or with one if only one
            // follows the anchor.
            if (n_ >= 2) {
                if (n_ > 2) out(B_[std::size_t(n_ - 2)]);
                out(B_[std::size_t(n_ - 1)]);
            }
        } else {
            i32 j = 0;
            // Mode 1 splits what is left from the front: the first point farther than the
            // tolerance from the chord to the end is output and starts the next chord. i is larger
            // than j in every round, so the loop ends.
            while (n_ - j > 2) {
                const TTracePoint& a = B_[std::size_t(j)];
                const TTracePoint& e = B_[std::size_t(n_ - 1)];
                const f64 dx = e.x - a.x, dy = e.y - a.y, L = std::hypot(dx, dy);
                i32 i = n_ - 1;
                if (L == 0) {
                    // Start and end coincide, so there is no chord; the next point is taken and
                    // the rest tried from there.
                    i = j + 1;
                } else {
                    for (i32 k = j + 1; k < n_ - 1; ++k)
                        if (std::fabs((B_[std::size_t(k)].x - a.x) * dy - (B_[std::size_t(k)].y - a.y) * dx) / L > T_) {
                            i = k;
                            break;
                        }
                }
                out(B_[std::size_t(i)]);
                j = i;
            }
            if (j < n_ - 1) out(B_[std::size_t(n_ - 1)]);
        }
        n_ = 0;
    }

private:
    f64 T_;
    i32 mode_;
    i32 n_ = 0;
    std::array<TTracePoint, 1024> B_{};
    std::array<f64, 128> dist_{};
};

// The first six points of a contour are held; a contour that ends before
// its seventh is dropped.
class TTraceShortFilter {
public:
    template <class Pass>
    void Point(const TTracePoint& q, u8 dir, u8 before, Pass&& pass) {
        // held_ counts the points kept back, and -1 means that the contour is long enough and
        // passes straight through. A move-to resets it, which discards the points of a contour
        // that stayed short.
        if (q.kind == kTraceMove) held_ = 0;
        if (held_ < 0) {
            pass(q, dir, before);
            return;
        }
        if (held_ < 6) {
            hold_[std::size_t(held_++)] = {q, dir, before};
            return;
        }
        for (const Held& h : hold_) pass(h.p, h.dir, h.before);
        pass(q, dir, before);
        held_ = -1;
    }

private:
    struct Held {
        TTracePoint p;
        u8 dir, before;
    };
    std::array<Held, 6> hold_{};
    i32 held_ = 0;
};

// ---- TraceScanContours, TracePolygonContours, TraceStrokeLines.
enum class TEdgeTracer : u8 { Edges, Polygons, Strokes };

class TTracePipeline final : public TTracePointSink {
public:
    // ScanQuality and ScanMethod are read once here, so they must be set before the tracer is
    // built. A quality of 2 means a tolerance of half a pixel.
    TTracePipeline(TEdgeTracer kind, const TTraceMapping& m, bool strokes)
        : out(m, kind == TEdgeTracer::Polygons ? 1000 : 500, kind != TEdgeTracer::Strokes), kind_(kind),
          strokes_(strokes), edges_(kind == TEdgeTracer::Polygons),
          reducer_(ScanQuality / 4.0, ScanMethod == 0 ? 0 : (ScanMethod <= 3 ? 1 : 2)), methodFlag_(ScanMethod <= 3) {}

    TTraceOutputBuffer out;
    auto Emit() {
        return [this](const TTracePoint& p) { out.Put(p.kind, p.x, p.y); };
    }

    void FollowerPoint(u8 kind, i32 x, i32 y, u8 dir, u8 before) override {
        const TTracePoint q{kind, f64(x), f64(y)};
        // Stroke pieces may be short by nature, so they bypass the length filter.
        if (kind_ == TEdgeTracer::Strokes && strokes_) {
            Stage(q, dir, before);
            return;
        }
        shortFilter_.Point(q, dir, before, [this](const TTracePoint& p, u8 d, u8 b) { Stage(p, d, b); });
    }
    bool Aborted() const override { return out.failed; }

    // To be called once after an undisturbed run. Every stage holds points back, so without it the
    // end of the last contour would be missing.
    void Finish() {
        if (out.failed) return;
        if (kind_ == TEdgeTracer::Polygons) {
            // A made-up move-to closes the last contour in the edge stage; its coordinates are not
            // output. The contour must then be flushed here, as no further corner will do it.
            if (edges_.Count() >= 4) Edge(TTracePoint{kTraceMove, 0, 0});
            FlushContour();
        } else {
            // The last contour is closed as every other one: its corner at the
            // start pixel and its first corner come through the filter.
            if (kind_ == TEdgeTracer::Edges && edges_.Count() > 3) Edge(TTracePoint{kTraceMove, 0, 0});
            reducer_.Flush(Emit());
            // Filter stays one point behind, so its last line point is written after the reducer
            // has been emptied.
            if (prev_.kind == kTraceLine) out.Put(prev_.kind, prev_.x, prev_.y);
        }
        out.Write();
    }

private:
    void Stage(const TTracePoint& q, u8 dir, u8 before) {
        dir_ = dir;
        before_ = before;
        if (kind_ == TEdgeTracer::Strokes)
            Filter(q);
        else
            Edge(q);
    }
    void Edge(const TTracePoint& q) {
        edges_.Point(q, [this](const TTracePoint& c) {
            if (kind_ == TEdgeTracer::Polygons)
                Collect(c);
            else
                Filter(c);
        });
    }
    void Filter(const TTracePoint& q) {
        if (q.kind == kTraceMove) {
            // The pending point goes to the reducer, but the reducer is only emptied when the next
            // contour has left its start.
            if (prev_.kind == kTraceLine) reducer_.Add(prev_, Emit());
            prev_ = q;
            return;
        }
        if (prev_.kind == kTraceMove) {
            // Points within one pixel of the start are passed over: from (10,10), (11,10) is
            // ignored and (12,10) accepted. A contour that stays this close writes nothing, not
            // even its move-to.
            if (std::fabs(q.x - prev_.x) <= 1 && std::fabs(q.y - prev_.y) <= 1) return;
            reducer_.Flush(Emit());
            reducer_.Anchor(prev_);
            out.Put(prev_.kind, prev_.x, prev_.y);
            prev_ = q;
            return;
        }
        // With ScanMethod above 3 a point reaches the reducer only if the latest step changed
        // direction; points in the middle of straight runs are skipped.
        if (methodFlag_ || dir_ != before_) reducer_.Add(prev_, Emit());
        prev_ = q;
    }
    // The polygon tracer's contour buffer.
    void Collect(const TTracePoint& c) {
        // Besides a new contour, 5000 points force a flush, so the corners of a very long contour
        // are judged piece by piece.
        if ((c.kind == kTraceMove && !contour_.empty()) || i32(contour_.size()) >= 5000) FlushContour();
        contour_.push_back(c);
    }
    static bool Collinear(const TTracePoint& a, const TTracePoint& b, const TTracePoint& c) {
        // The cross product is twice the area of the triangle, so coinciding points count as
        // collinear too.
        return std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) < 0.001;
    }
    void FlushContour() {
        std::vector<TTracePoint>& P = contour_;
        const i32 n = i32(P.size());
        // Marks right corners first and then drops points on straight runs. (0,0), (1,0), (2,0),
        // (2,1), (2,2) becomes (0,0), (2,0) as kTraceCorner, and (2,2).
        if (n > 2) {
            std::vector<u8> marked(std::size_t(n), 0);
            if (n >= 5)
                for (i32 a = 2; a <= n - 3; ++a)
                    if (!Collinear(P[std::size_t(a - 1)], P[std::size_t(a)], P[std::size_t(a + 1)]) &&
                        Collinear(P[std::size_t(a - 2)], P[std::size_t(a - 1)], P[std::size_t(a)]) &&
                        Collinear(P[std::size_t(a)], P[std::size_t(a + 1)], P[std::size_t(a + 2)]))
                        marked[std::size_t(a)] = 1;
            std::vector<u8> keep(std::size_t(n), 1);
            std::size_t K = 0;
            for (i32 a = 1; a <= n - 2; ++a) {
                // Measured from the last point kept, K, not from the previous one. The first and
                // the last point stay whatever they are.
                if (!marked[std::size_t(a)] && Collinear(P[K], P[std::size_t(a)], P[std::size_t(a + 1)]))
                    keep[std::size_t(a)] = 0;
                else
                    K = std::size_t(a);
            }
            for (i32 a = 0; a < n; ++a)
                if (keep[std::size_t(a)]) out.Put(marked[std::size_t(a)] ? kTraceCorner : P[std::size_t(a)].kind, P[std::size_t(a)].x, P[std::size_t(a)].y);
        } else {
            for (const TTracePoint& p : P) out.Put(p.kind, p.x, p.y);
        }
        P.clear();
    }

    TEdgeTracer kind_;
    bool strokes_;
    TTraceShortFilter shortFilter_;
    TTraceEdgeStage edges_;
    TTraceReducer reducer_;
    bool methodFlag_;
    TTracePoint prev_{kTraceMove, 0, 0};
    u8 dir_ = kTraceNoDir, before_ = kTraceNoDir;
    std::vector<TTracePoint> contour_;
};

void RunEdgeTracer(TEdgeTracer kind, i32 n, i32 rowOffset, bool reduce, f32 xs, f32 ys, f32 xo, f32 yo, bool strokes,
                   const std::string& fileName) {
    if (!ScanTraceSizeOk(ScanWidth, ScanHeight)) {
        CamError = 1;
        return;
    }
    TTraceMapping m{xs, ys, xo, yo, ScanHeight, n, rowOffset, reduce};
    if (n > 0) ReliefSetDrawMode(kDrawModeCopy, 1);  // the points drawn with the copy pen in colour 1
    TTracePipeline pipe(kind, m, strokes);
    TTraceCore core(ScanWidth, ScanHeight, false);
    const TTraceCore::Status s = core.Run(ScanRasterPath(), ScanResultPath(), strokes, pipe, fileName, pipe.out.file);
    if (s == TTraceCore::Status::DiskFull) {
        // The polygon tracer reports only through its own code in CamError; the other two show the
        // message and set 1.
        if (kind == TEdgeTracer::Polygons) {
            CamError = kTraceErrorDisk;
        } else {
            ShowErrorNumber(kMsgTraceDiskFull);
            CamError = 1;
        }
        return;
    }
    if (s == TTraceCore::Status::FileFailed) {
        // An error code already in CamError is kept, as it says more than 1.
        if (CamError == 0) CamError = 1;
        return;
    }
    // After Escape the buffered records are not written, but what full buffers already put into
    // the file remains there.
    if (s == TTraceCore::Status::Done && !pipe.out.failed) pipe.Finish();
    pipe.out.file.Close();
    if (pipe.out.failed) {
        if (kind == TEdgeTracer::Polygons) {
            CamError = kTraceErrorWrite;
        } else {
            ShowErrorNumber(kMsgTraceWriteFailed);
            CamError = 1;
        }
        return;
    }
    if (s == TTraceCore::Status::Aborted) CamError = 1;
}

// ---- The smoothing tracer.
struct TSmoothPoint {
    u8 kind;
    f64 x, y, value;
};

// Replaces each point by a weighted mean of its neighbours, read from a copy so that points
// already smoothed do not feed into later ones. An open piece starts and ends where it did; a
// cyclic one wraps round.
void SmoothWithWindow(std::vector<TSmoothPoint>& pts, i32 first, i32 m, i32 window, bool cyclic) {
    static constexpr std::array<std::array<i32, 11>, 5> kW = {{{1, 2, 1},
                                                               {1, 4, 6, 4, 1},
                                                               {1, 8, 12, 22, 12, 8, 1},
                                                               {1, 10, 20, 50, 94, 50, 20, 10, 1},
                                                               {1, 25, 53, 93, 182, 316, 182, 93, 53, 25, 1}}};
    static constexpr std::array<f64, 5> kSum = {4, 16, 64, 256, 1024};
    if (m <= 0) return;
    std::vector<TSmoothPoint> src(pts.begin() + first, pts.begin() + first + m);
    for (i32 i = 0; i < m; ++i) {
        i32 w = window;
        // The window shrinks towards the ends. With window 10, point 0 gets 1 and stays fixed, and
        // point 3 gets 4, so it uses points 1 to 5.
        if (!cyclic) w = std::min({i + 1, m - i, window});
        if (w < 2 || w > 10) continue;
        // Two windows share a row: 2 and 3 take three weights, 4 and 5 take five, and 10 takes
        // eleven. Each row adds up to its entry in kSum.
        const i32 row = (w - 2) / 2, r = row + 1;
        f64 sx = 0, sy = 0;
        for (i32 j = -r; j <= r; ++j) {
            i32 k = i + j;
            // The remainder of a negative index is negative, hence the second step: k = -2 with m
            // = 10 gives 8.
            if (cyclic) k = ((k % m) + m) % m;
            else k = std::clamp(k, 0, m - 1);
            sx += kW[std::size_t(row)][std::size_t(j + r)] * src[std::size_t(k)].x;
            sy += kW[std::size_t(row)][std::size_t(j + r)] * src[std::size_t(k)].y;
        }
        TSmoothPoint& p = pts[std::size_t(first + i)];
        p.x = sx / kSum[std::size_t(row)];
        p.y = sy / kSum[std::size_t(row)];
        p.value = 0;
    }
}

// The passes build on one another. A strength without windows leaves the points as they are.
void SmoothByStrength(std::vector<TSmoothPoint>& pts, i32 first, i32 m, i32 strength, bool cyclic) {
    i32 windows[20];
    const i32 count = SmoothingPassWindows(strength, windows);
    for (i32 k = 0; k < count; ++k) SmoothWithWindow(pts, first, m, windows[k], cyclic);
}

class TSmoothTracer final : public TTracePointSink {
public:
    struct Settings {
        i32 minPoints;
        f64 offset;
        i32 strength;
        f64 smoothingFactor, cornerThreshold;
        i32 maxPoints;
    };
    TSmoothTracer(const TTraceMapping& m, const Settings& s) : map_(m), s_(s) {}
    TTraceFile file{true};
    i32 result = 0;

    // Holds a contour back until it has more than minPoints points. A shorter one vanishes without
    // reaching Intake, so the contour collected before it is not disturbed.
    void FollowerPoint(u8 kind, i32 x, i32 y, u8, u8) override {
        if (result != 0) return;
        const TTracePoint q{kind, f64(x), f64(y)};
        if (kind == kTraceMove) held_.clear();
        if (passing_ && kind != kTraceMove) {
            Intake(q);
            return;
        }
        passing_ = false;
        held_.push_back(q);
        if (i32(held_.size()) > s_.minPoints) {
            for (const TTracePoint& p : held_) Intake(p);
            held_.clear();
            passing_ = true;
        }
    }
    bool Aborted() const override { return result != 0; }
    void Finish() {
        // The made-up move-to makes Intake process the last contour. It then stays alone in the
        // buffer and is not written.
        if (result == 0) Intake(TTracePoint{kTraceMove, 0, 0});
    }

private:
    void Intake(const TTracePoint& q) {
        TraceDrawPoint(map_, q.kind, q.x, q.y, false);
        // From here on coordinates are in output units with y growing upwards, which reverses the
        // sense of the normals compared with TraceEdgeCorner.
        const TSmoothPoint p{q.kind, q.x * map_.xScale + map_.xOffset, (map_.height - q.y) * map_.yScale + map_.yOffset, 0};
        if (q.kind == kTraceMove) {
            if (i32(contour_.size()) >= s_.minPoints) Process();
            contour_.clear();
            overflow_ = false;
        }
        // Points beyond maxPoints are dropped and only remembered by the flag.
        if (i32(contour_.size()) < s_.maxPoints)
            contour_.push_back(p);
        else
            overflow_ = true;
    }
    void Process() {
        std::vector<TSmoothPoint>& c = contour_;
        // The later steps treat the last point as a repeat of the first. A contour cut short has
        // lost its return to the start, so its last stored point is replaced by the start.
        if (overflow_) c.back() = TSmoothPoint{kTraceLine, c.front().x, c.front().y, 0};
        const i32 N = i32(c.size());
        if (N < 3) return;
        if (s_.offset > 0.01) OffsetContour(c);
        if (s_.strength > 1) SmoothKeepingCorners(c);
        std::vector<TVectorRecord> recs;
        recs.reserve(c.size());
        for (const TSmoothPoint& p : c) recs.push_back(TVectorRecord{p.kind, f32(p.x), f32(p.y), f32(p.value)});
        const i32 bytes = i32(recs.size() * sizeof(TVectorRecord));
        if (!file.WriteAt(written_, reinterpret_cast<const u8*>(recs.data()), bytes)) result = kTraceErrorWrite;
        written_ += bytes;
    }
    // Moves the contour outwards from black by s_.offset. The ring has N - 1 points; the first and
    // the last one get the same neighbours, so they move alike and the contour stays closed.
    void OffsetContour(std::vector<TSmoothPoint>& c) {
        const i32 N = i32(c.size()), ring = N - 1;
        const f64 dist = s_.offset;
        std::vector<TSmoothPoint> src = c;
        for (i32 i = 0; i < N; ++i) {
            const TSmoothPoint& C = src[std::size_t(i == 0 ? N - 2 : (i - 1 + ring) % ring)];
            const TSmoothPoint& B = src[std::size_t(i)];
            const TSmoothPoint& A = src[std::size_t(i == N - 1 ? 1 : (i + 1) % ring)];
            // The right-angle rule, its patterns tested on the millimetre
            // differences: it only acts where the steps measure 1 and 2 mm,
            // so pixel staircases are offset as they are and a traced circle
            // shows no corners.
            f64 rx = B.x, ry = B.y;
            const f64 ux = B.x - C.x, uy = B.y - C.y, wx = A.x - C.x, wy = A.y - C.y;
            if ((ux == 0 && uy == 1 && wx == 1 && wy == 2) || (ux == 0 && uy == -1 && wx == -1 && wy == -2)) {
                ry = A.y;
            } else if ((ux == -1 && uy == 0 && wx == -2 && wy == 1) || (ux == 1 && uy == 0 && wx == 2 && wy == -1)) {
                rx = A.x;
            }
            const f64 d1x = B.x - C.x, d1y = B.y - C.y, d2x = A.x - rx, d2y = A.y - ry;
            const f64 l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
            // Without a direction for one of the segments the point keeps its place.
            if (l1 == 0 || l2 == 0) continue;
            // The left-hand normal with y upwards: a segment running right moves up by dist, to
            // the white side.
            const f64 s1x = -d1y * dist / l1, s1y = d1x * dist / l1, s2x = -d2y * dist / l2, s2y = d2x * dist / l2;
            const f64 det = d1x * d2y - d1y * d2x;
            // Nearly parallel segments would cross far away, so the point is just shifted by the
            // first normal.
            if (std::fabs(det) <= 0.00001) {
                c[std::size_t(i)].x = B.x + s1x;
                c[std::size_t(i)].y = B.y + s1y;
                continue;
            }
            const f64 p1x = C.x + s1x, p1y = C.y + s1y, p2x = rx + s2x, p2y = ry + s2y;
            const f64 t = ((p2x - p1x) * d2y - (p2y - p1y) * d2x) / det;
            c[std::size_t(i)].x = p1x + t * d1x;
            c[std::size_t(i)].y = p1y + t * d1y;
        }
    }
    void SmoothKeepingCorners(std::vector<TSmoothPoint>& c) {
        const i32 N = i32(c.size()), ring = N - 1;
        const f64 th = s_.cornerThreshold;
        std::vector<f64> dev(std::size_t(N), 0);
        i32 corners = 0;
        // A trial smoothing shows the corners: points it moves farther than the threshold are
        // candidates. A threshold of 0 skips the search, and the whole ring is smoothed.
        if (th > 0) {
            std::vector<TSmoothPoint> copy = c;
            SmoothWithWindow(copy, 0, ring, 10, true);
            copy[std::size_t(N - 1)] = copy[0];
            for (i32 i = 0; i < N; ++i)
                dev[std::size_t(i)] = std::hypot(c[std::size_t(i)].x - copy[std::size_t(i)].x, c[std::size_t(i)].y - copy[std::size_t(i)].y);
            for (i32 i = 0; i < N; ++i) {
                const std::size_t pv = std::size_t(i == 0 ? N - 2 : (i - 1 + ring) % ring);
                const std::size_t nx = std::size_t(i == N - 1 ? 1 : (i + 1) % ring);
                f64& d = dev[std::size_t(i)];
                // Keeps only the peak of neighbouring candidates. With a threshold of 0.5 the
                // deviations 0.2, 0.6, 0.9, 0.7, 0.1 leave 0.9 alone: 0.6 yields to its successor,
                // and 0.9 clears 0.7.
                if (d > th && dev[pv] < d) {
                    dev[pv] = 0;
                    if (dev[nx] < d)
                        dev[nx] = 0;
                    else
                        d = 0;
                } else {
                    d = 0;
                }
            }
            // First and last entry are the same point, so a corner found at the end is moved to
            // the start and counted once.
            if (dev[std::size_t(N - 1)] > 0 && dev[0] <= 0) dev[0] = dev[std::size_t(N - 1)];
            dev[std::size_t(N - 1)] = 0;
            for (i32 i = 0; i < ring; ++i) corners += dev[std::size_t(i)] > 0;
        }
        if (corners == 0) {
            // Short contours are smoothed less: 40 points at a factor of 0.75 allow strength 30,
            // three passes instead of the four for strength 40.
            const i32 strength = std::min(s_.strength, Round(N * s_.smoothingFactor));
            SmoothByStrength(c, 0, ring, strength, true);
            // Only the ring was smoothed, so the closing point is copied again; the copy brings
            // the move-to kind with it, which must become a line.
            c[std::size_t(N - 1)] = c[0];
            c[std::size_t(N - 1)].kind = kTraceLine;
            return;
        }
        // Rotate the ring so that the first corner starts it, then smooth
        // each piece between corners with its ends fixed.
        i32 start = 0;
        while (dev[std::size_t(start)] <= 0) ++start;
        std::vector<TSmoothPoint> r;
        r.reserve(std::size_t(N));
        for (i32 k = 0; k < ring; ++k) {
            TSmoothPoint p = c[std::size_t((start + k) % ring)];
            // The deviation travels with the corner into the value field of its record; other
            // points carry 0.
            p.value = dev[std::size_t((start + k) % ring)];
            p.kind = kTraceLine;
            r.push_back(p);
        }
        r.push_back(r[0]);
        r[0].kind = kTraceMove;
        i32 from = 0;
        // Neighbouring pieces share their corner. The closing point ends the last piece, so a
        // single corner makes one piece of the whole ring.
        for (i32 k = 1; k <= ring; ++k) {
            if (k < ring && r[std::size_t(k)].value <= 0) continue;
            const f64 keepA = r[std::size_t(from)].value, keepB = r[std::size_t(k)].value;
            SmoothByStrength(r, from, k - from + 1, s_.strength, false);
            r[std::size_t(from)].value = keepA;
            r[std::size_t(k)].value = keepB;
            from = k;
        }
        r[std::size_t(ring)].kind = kTraceLine;
        c = std::move(r);
    }

    TTraceMapping map_;
    Settings s_;
    std::vector<TTracePoint> held_;
    bool passing_ = false;
    std::vector<TSmoothPoint> contour_;
    bool overflow_ = false;
    i64 written_ = 0;
};

}  // namespace

// Fills in one window per smoothing pass and returns their number, at most 20. Strengths below 2,
// from 11 to 13 and above 200 give none; 7 gives one window of 7, 15 gives 4 and 10, 35 gives
// three of 10, and 80 gives five.
i32 SmoothingPassWindows(i32 strength, i32 windows[20]) {
    i32 count = 0;
    auto tens = [&](i32 k) {
        for (i32 i = 0; i < k; ++i) windows[count++] = 10;
    };
    if (strength < 2 || strength > 200 || (strength >= 11 && strength <= 13)) return 0;
    if (strength <= 10) {
        windows[count++] = strength;
    } else if (strength <= 19) {
        windows[count++] = 4;
        windows[count++] = 10;
    } else if (strength <= 49) {
        tens(strength / 10);
    } else if (strength <= 99) {
        tens(5);
    } else if (strength <= 149) {
        tens(10);
    } else if (strength <= 199) {
        tens(15);
    } else {
        tens(20);
    }
    return count;
}

void TraceScanContours(i32 n, i32 rowOffset, bool reduce, f32 xScale, f32 yScale, f32 xOffset, f32 yOffset,
                       const std::string& fileName) {
    RunEdgeTracer(TEdgeTracer::Edges, n, rowOffset, reduce, xScale, yScale, xOffset, yOffset, false, fileName);
}

void TracePolygonContours(i32 n, i32 rowOffset, bool reduce, f32 xScale, f32 yScale, f32 xOffset, f32 yOffset,
                          const std::string& fileName) {
    RunEdgeTracer(TEdgeTracer::Polygons, n, rowOffset, reduce, xScale, yScale, xOffset, yOffset, false, fileName);
}

// Works on the pixel positions themselves, without moving them to the pixel edge. With strokes
// set, visited pixels split the line and short pieces are kept; otherwise contours of up to six
// points are dropped.
void TraceStrokeLines(i32 n, i32 rowOffset, bool reduce, f32 xScale, f32 yScale, f32 xOffset, f32 yOffset,
                      bool strokes, const std::string& fileName) {
    RunEdgeTracer(TEdgeTracer::Strokes, n, rowOffset, reduce, xScale, yScale, xOffset, yOffset, strokes, fileName);
}

void TraceRasterFile(i32 n, i32 rowOffset, bool reduce, f32 xScale, f32 yScale, f32 xOffset, f32 yOffset,
                     i32 width, i32 height, const std::string& sourceName, const std::string& markName,
                     i32 minPoints, f32 offsetDistance, i32 strength, f32 smoothingFactor, f32 cornerFactor,
                     i32 maxPoints, i32& result, const std::string& outputName) {
    // 0 means success and 1 a bad size or scale, a file that could not be opened, or Escape. Disk
    // space and write failures have codes of their own.
    result = 0;
    // Written as negations so that a scale that is not a number is refused too.
    if (!ScanTraceSizeOk(width, height) || !(xScale > 0) || !(yScale > 0)) {
        result = 1;
        return;
    }
    TSmoothTracer::Settings s{};
    s.minPoints = std::clamp(minPoints, 6, 20);
    // At most two pixel widths: a scale of 0.1 limits the offset to 0.2.
    s.offset = std::min<f64>(offsetDistance, 2.0 * xScale);
    s.strength = std::min(strength, 200);
    s.smoothingFactor = smoothingFactor;
    // The factor counts pixels, so 0.52 at a scale of 0.1 gives 0.052; 2 or more turns the corner
    // search off.
    s.cornerThreshold = cornerFactor >= 2 ? 0.0 : f64(cornerFactor) * xScale;
    s.maxPoints = std::max(maxPoints, 8);
    TTraceMapping m{xScale, yScale, xOffset, yOffset, height, n, rowOffset, reduce};
    if (n > 0) ReliefSetDrawMode(kDrawModeCopy, 1);
    TSmoothTracer tracer(m, s);
    TTraceCore core(width, height, true);
    const TTraceCore::Status st = core.Run(sourceName, markName, false, tracer, outputName, tracer.file);
    if (st == TTraceCore::Status::DiskFull) {
        result = kTraceErrorDisk;
        return;
    }
    if (st == TTraceCore::Status::FileFailed) {
        result = 1;
        return;
    }
    // After Escape the contour in progress is given up, while those already processed stay in the
    // file.
    if (st == TTraceCore::Status::Done) tracer.Finish();
    tracer.file.Close();
    if (tracer.result != 0)
        result = tracer.result;
    else if (st == TTraceCore::Status::Aborted)
        result = 1;
}

void TraceSmoothContours(i32 n, i32 rowOffset, bool reduce, f32 xScale, f32 yScale, f32 xOffset, f32 yOffset,
                         i32 minPoints, f32 offsetDistance, i32 strength, f32 smoothingFactor, f32 cornerFactor,
                         i32 maxPoints, const std::string& outputName) {
    i32 result = 0;
    TraceRasterFile(n, rowOffset, reduce, xScale, yScale, xOffset, yOffset, ScanWidth, ScanHeight, ScanRasterPath(),
                    ScanResultPath(), minPoints, offsetDistance, strength, smoothingFactor, cornerFactor, maxPoints,
                    result, outputName);
    // CamError is overwritten in every case, so success clears an earlier code.
    CamError = result;
}

void TraceSmoothDefault(f32 xScale, f32 yScale, f32 xOffset, f32 yOffset, const std::string& outputName) {
    // Draws nothing, as n is 0. The offset of half a pixel leads from pixel centres to the pixel
    // edge, and strength 40 means four passes with window 10, fewer for short contours without
    // corners.
    TraceSmoothContours(0, 0, false, xScale, yScale, xOffset, yOffset, 6, xScale / 2, 40, 0.75f, 0.52f, 100000,
                        outputName);
}

}  // namespace quor
