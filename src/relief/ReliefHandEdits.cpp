/*
 * Holds the arithmetic and file rewriting behind hand edits of the relief, a file of 16-bit
 * heights stored row by row after a header. Small edits go through TReliefCellChannel, which seeks
 * to single cells or spans in the open file. Whole-relief edits pass a row rule to HeRewriteFile,
 * which streams the old relief through it into a second file and swaps that in after the last
 * write has succeeded. The levelling functions yield only rises in raw units, and AddReliefRamp is
 * what turns rises into new heights. Callers in this file read the header and check their limits
 * first, then push the undo level, then rewrite.
 */
#include "relief/ReliefHandEdits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBase.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

// Cells below this limit carry no height, so rules that compute from the old value and all range
// searches must skip them.
bool HeUnset(i32 v) { return v < kReliefUnsetBelow; }
// The lower bound is the lowest value that still counts as set, so a very low result cannot turn a
// cell into an unset one.
i16 HeSetValue(i64 v) { return i16(std::clamp<i64>(v, kReliefUnsetBelow, 32767)); }
// As in Pascal, reading IOResult also clears it, so each operation gets one test. The bare
// IOResult() calls elsewhere drop a leftover error that would otherwise be blamed on the next
// operation.
bool HeIoOk() { return IOResult() == 0; }

}  // namespace

// ---- Point and line editing ----------------------------------------------------

bool PointEditValue(TPointEditMode mode, i32 v, i32 reference, i32 zmax, i16& out) {
    // Modes 0 to 2 compare without asking whether the cell is set. Raising to 100 therefore fills
    // an unset cell with 100, while lowering to 100 leaves it unset because it already lies below.
    switch (mode) {
    case 0:
        if (v == reference) return false;
        out = ClampI16(reference);
        return true;
    case 1:
        if (reference <= v) return false;
        out = ClampI16(reference);
        return true;
    case 2:
        if (reference >= v) return false;
        out = ClampI16(reference);
        return true;
    default: break;
    }
    // The remaining modes compute from the old value, which means nothing for an unset cell.
    if (mode >= kPointEditModes || HeUnset(v)) return false;
    // Widened to 64 bits so that sums and differences cannot overflow before they are clamped.
    const i64 w = v, r = reference, top = zmax;
    // With v 100 and zmax 600, mode 5 gives 100 + 500 / 5 = 200 and mode 6 gives 100 - 20 = 80.
    // The division truncates, so a cell less than 5 units from its goal keeps its value although
    // true is returned.
    switch (mode) {
    case 3: out = HeSetValue(std::min(w + r, top)); break;
    case 4: out = HeSetValue(std::max<i64>(w - r, 0)); break;
    case 5: out = HeSetValue(w + (top - w) / 5); break;
    default: out = HeSetValue(w - w / 5); break;
    }
    return true;
}

std::vector<THeightLineCell> HeightLineCells(i32 c1, i32 r1, i32 z1, i32 c2, i32 r2, i32 z2) {
    std::vector<THeightLineCell> cells;
    // The signed distance along the longer axis sets the number of steps, so the line has no gaps.
    // Equal distances take the row axis.
    const i32 n = std::abs(c2 - c1) > std::abs(r2 - r1) ? c2 - c1 : r2 - r1;
    if (std::abs(n) <= 1) {
        cells.push_back(THeightLineCell{c2, r2, ClampI16(z2)});
        return cells;
    }
    const i32 s = n > 0 ? 1 : -1;
    // Both ends are left out. From (0, 0) at 100 to (4, 2) at 200, n is 4 and k runs 1 to 3; k = 2
    // gives t = 0.5 and the cell (2, 1) at 150. For a negative n, k is negative too, so t still
    // lies between 0 and 1.
    for (i32 k = s; k != n; k += s) {
        const f64 t = f64(k) / f64(n);
        cells.push_back(THeightLineCell{Round(f64(c1) + t * f64(c2 - c1)), Round(f64(r1) + t * f64(r2 - r1)),
                                        ClampI16(Round(f64(z1) + t * f64(z2 - z1)))});
    }
    return cells;
}

TReliefCellChannel::TReliefCellChannel(std::string_view name) {
    if (CheckReliefFile(name) != TReliefCheck::Ok) return;
    sys::Assign(file_, name);
    // Reset takes its access mode from the global FileMode. It is set to 2, read and write, for
    // this one call and put back at once so that other files open as before.
    const u8 mode = FileMode;
    FileMode = 2;
    sys::Reset(file_, 1);
    FileMode = mode;
    if (!HeIoOk()) return;
    // Kept apart from ok_ so that the destructor also closes a file whose header could not be
    // read.
    open_ = true;
    i64 done = 0;
    sys::BlockRead(file_, &header_, kReliefHeaderSize, &done);
    if (!HeIoOk() || done != kReliefHeaderSize) return;
    ok_ = header_.rows > 0 && header_.columns > 0;
}

TReliefCellChannel::~TReliefCellChannel() {
    if (!open_) return;
    sys::Close(file_);
    IOResult();
}

// Bounding the span by the row's end matters because the rows lie back to back: a longer span
// would run on into the next row.
bool TReliefCellChannel::Inside(i32 column, i32 row, i32 count) const {
    return ok_ && count >= 0 && column >= 0 && row >= 0 && row < header_.rows && column + count <= header_.columns;
}

bool TReliefCellChannel::ReadSpan(i32 column, i32 row, i32 count, i16* values) {
    if (!Inside(column, row, count)) return false;
    // Each height takes two bytes, hence the doubled column on top of the row's offset.
    sys::Seek(file_, ReliefRowOffset(header_.columns, row) + 2 * i64(column));
    i64 done = 0;
    sys::BlockRead(file_, values, 2 * i64(count), &done);
    return HeIoOk() && done == 2 * i64(count);
}

// Only the cells are written. The height range in the file's header stays as it was, so a caller
// that changes heights has to bring it up to date.
bool TReliefCellChannel::WriteSpan(i32 column, i32 row, i32 count, const i16* values) {
    if (!Inside(column, row, count)) return false;
    sys::Seek(file_, ReliefRowOffset(header_.columns, row) + 2 * i64(column));
    i64 done = 0;
    sys::BlockWrite(file_, values, 2 * i64(count), &done);
    return HeIoOk() && done == 2 * i64(count);
}

bool TReliefCellChannel::Read(i32 column, i32 row, i16& value) { return ReadSpan(column, row, 1, &value); }
bool TReliefCellChannel::Write(i32 column, i32 row, i16 value) { return WriteSpan(column, row, 1, &value); }

// ---- Whole-relief rewrites ------------------------------------------------------------

namespace {

// Refused means the source failed its structure check before anything was opened, and Aborted
// means Esc was pressed. ReadShort and WriteShort are kept apart because StaggerReliefRows reports
// them with different texts.
enum class THeRewrite : u8 { Done, Refused, ReadShort, WriteShort, Aborted };

// Makes the new row (newColumns values) of file row i from the old one.
using THeRowRule = std::function<void(i32 row, const i16* in, i16* out)>;

// Reads the source relief row by row and writes the rows the rule makes
// beside the target, the header with the new width first and with the
// range of the set values at the end. Only a whole new relief takes the
// target's place (the working relief's former one becomes "RELAR0.BAK").
THeRewrite HeRewriteFile(std::string_view source, std::string_view target, i32 newColumns, bool escTest,
                         const THeRowRule& rule) {
    if (CheckReliefFile(source) != TReliefCheck::Ok) return THeRewrite::Refused;
    // Drops an error left by earlier work, which the test after Reset would otherwise take for its
    // own.
    IOResult();
    TFile in;
    sys::Assign(in, source);
    const u8 mode = FileMode;
    FileMode = 0;
    sys::Reset(in, 1);
    FileMode = mode;
    if (!HeIoOk()) return THeRewrite::ReadShort;
    TReliefHeader h{};
    i64 done = 0;
    sys::BlockRead(in, &h, kReliefHeaderSize, &done);
    if (!HeIoOk() || done != kReliefHeaderSize) {
        sys::Close(in);
        IOResult();
        return THeRewrite::ReadShort;
    }
    const i32 rows = h.rows, columns = h.columns;
    const std::string beside = sys::BesideName(target);
    TFile out;
    sys::Assign(out, beside);
    sys::Rewrite(out, 1);
    if (!HeIoOk()) {
        sys::Close(in);
        IOResult();
        return THeRewrite::WriteShort;
    }
    TReliefHeader nh = h;
    nh.columns = u16(newColumns);
    u8 bytes[kReliefHeaderSize];
    ReliefHeaderFileBytes(nh, bytes);
    sys::BlockWrite(out, bytes, kReliefHeaderSize, &done);
    // This first header holds the place in front of the rows and still carries the old range,
    // since the new one is known only after the last row.
    THeRewrite result = HeIoOk() && done == kReliefHeaderSize ? THeRewrite::Done : THeRewrite::WriteShort;
    std::vector<i16> oldRow(std::size_t(std::max(columns, 1))), newRow(std::size_t(std::max(newColumns, 1)));
    i32 lo = 32767, hi = -32768;
    bool any = false;
    ReliefProgressBegin(rows);
    for (i32 i = 0; i < rows && result == THeRewrite::Done; ++i) {
        sys::BlockRead(in, oldRow.data(), 2 * i64(columns), &done);
        if (!HeIoOk() || done != 2 * i64(columns)) {
            result = THeRewrite::ReadShort;
            break;
        }
        rule(i, oldRow.data(), newRow.data());
        for (i32 k = 0; k < newColumns; ++k) {
            const i32 v = newRow[std::size_t(k)];
            // Unset cells would otherwise pull the minimum down to their marker value.
            if (HeUnset(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            any = true;
        }
        sys::BlockWrite(out, newRow.data(), 2 * i64(newColumns), &done);
        if (!HeIoOk() || done != 2 * i64(newColumns)) result = THeRewrite::WriteShort;
        ReliefProgressShow(i + 1);
        // Esc is tested after the row is written, including the last one, so even then the old
        // relief can stay in place.
        if (escTest && result == THeRewrite::Done && ReliefEscPressed()) result = THeRewrite::Aborted;
    }
    if (result == THeRewrite::Done) {
        // A relief without a set cell gets the range 0 to 0 rather than the start values of lo and
        // hi.
        nh.zmin = i16(any ? lo : 0);
        nh.zmax = i16(any ? hi : 0);
        nh.zminMm = f32(nh.zmin) * nh.dz;
        nh.zmaxMm = f32(nh.zmax) * nh.dz;
        ReliefHeaderFileBytes(nh, bytes);
        sys::Seek(out, 0);
        sys::BlockWrite(out, bytes, kReliefHeaderSize, &done);
        if (!HeIoOk() || done != kReliefHeaderSize) result = THeRewrite::WriteShort;
    }
    sys::Close(in);
    IOResult();
    // The output is closed before it is put in place, and a failing close counts as a short write.
    sys::Close(out);
    if (!HeIoOk() && result == THeRewrite::Done) result = THeRewrite::WriteShort;
    if (result != THeRewrite::Done) {
        sys::PlaceBeside(target, false);
        IOResult();
        return result;
    }
    // The former relief has to leave its name before the new file takes it. Other targets, such as
    // those handed over by RegridReliefBase, get no such backup here.
    if (target == std::string_view(CurrentReliefFile)) MoveReliefToBak();
    IOResult();
    PlaceBeside(target, true, false);
    IOResult();
    return result;
}

THeRewrite HeRewrite(i32 newColumns, bool escTest, const THeRowRule& rule) {
    return HeRewriteFile(CurrentReliefFile, CurrentReliefFile, newColumns, escTest, rule);
}

// A stagger's row: every second row (the odd ones, or the even ones)
// moves half a point to the right, the first point repeated before it; the
// others get the last point again after them.
THeRowRule HeStaggerRule(i32 columns, bool odd) {
    // The output needs columns + 1 places. A row 5 6 7 becomes 5 5 6 7 when shifted and 5 6 7 7
    // when not. With odd set, file rows 1, 3, 5 are shifted, otherwise rows 0, 2, 4.
    return [columns, odd](i32 row, const i16* in, i16* out) {
        const bool shifted = (row % 2 == 1) == odd;
        if (shifted) {
            out[0] = in[0];
            std::copy(in, in + columns, out + 1);
        } else {
            std::copy(in, in + columns, out);
            out[columns] = in[columns - 1];
        }
    };
}

// Reads every row of the working relief.
bool HeEachRow(const std::function<void(i32 row, const i16* values, i32 columns)>& visit) {
    // The channel closes on return, so the relief is no longer held open when a rewrite follows.
    // On a failed read the visitor has already seen the earlier rows, so its results count only if
    // true is returned.
    TReliefCellChannel file(CurrentReliefFile);
    if (!file.Ok()) return false;
    const i32 rows = file.Header().rows, columns = file.Header().columns;
    std::vector<i16> row(static_cast<std::size_t>(columns));
    for (i32 i = 0; i < rows; ++i) {
        if (!file.ReadSpan(0, i, columns, row.data())) return false;
        visit(i, row.data(), columns);
    }
    return true;
}

}  // namespace

bool ReplaceReliefRange(i32 lo, i32 hi, i32 value) {
    TReliefHeader h{};
    if (hi < lo || !ReadWorkReliefHeader(h) || h.rows == 0 || h.columns == 0) return false;
    // The replacement is clamped to a set height, so this edit cannot clear cells.
    const i16 v = HeSetValue(value);
    const i32 columns = h.columns;
    PushReliefUndo();
    return HeRewrite(columns, false, [=](i32, const i16* in, i16* out) {
               // Unset cells get no exception here: a range that reaches down to their marker
               // values gives them the new height as well.
               for (i32 c = 0; c < columns; ++c) out[c] = in[c] >= lo && in[c] <= hi ? v : in[c];
           }) == THeRewrite::Done;
}

bool AddReliefRamp(i32 rx, i32 ry) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h) || h.rows == 0 || h.columns == 0) return false;
    // With 101 columns and rx 200 the step is 2, so column 50 gains 100 and the last column the
    // full 200. The test avoids dividing by zero on an axis of one cell.
    const f32 gx = h.columns > 1 ? f32(rx) / f32(h.columns - 1) : 0.0f;
    const f32 gy = h.rows > 1 ? f32(ry) / f32(h.rows - 1) : 0.0f;
    // Both passes use this one function, so the range checked in the first is exactly the range
    // written in the second. The row and column shares are rounded separately; rounding their sum
    // instead could differ by one unit.
    auto ramped = [gx, gy](i32 row, i32 column, i32 v) {
        return i64(v) + i64(std::nearbyint(f32(row) * gy)) + i64(std::nearbyint(f32(column) * gx));
    };
    i64 m = 0, top = 0;
    bool any = false;
    const bool read = HeEachRow([&](i32 row, const i16* values, i32 columns) {
        for (i32 c = 0; c < columns; ++c) {
            if (HeUnset(values[c])) continue;
            const i64 w = ramped(row, c, values[c]);
            m = any ? std::min(m, w) : w;
            top = any ? std::max(top, w) : w;
            any = true;
        }
    });
    if (!read) return false;
    // Only the span counts, because the minimum is subtracted afterwards. Ramped heights of 40000
    // to 50000 pass and are written as 0 to 10000. The check comes before the undo push, so a
    // refusal leaves no extra level.
    if (top - m > 32767) {
        ShowError(MessageText(kMsgTiltOutOfRange, -39));
        return false;
    }
    PushReliefUndo();
    const i32 columns = h.columns;
    // After the check above the difference lies within 0..32767, so the cast loses nothing.
    return HeRewrite(columns, false, [&](i32 row, const i16* in, i16* out) {
               for (i32 c = 0; c < columns; ++c)
                   out[c] = HeUnset(in[c]) ? in[c] : i16(ramped(row, c, in[c]) - m);
           }) == THeRewrite::Done;
}

void TiltAngleRises(const TReliefHeader& h, f64 angle, f64 direction, i32& rx, i32& ry) {
    const f64 a = angle * std::numbers::pi / 180.0, b = direction * std::numbers::pi / 180.0;
    // The angle itself is split along the two axes, not its tangent. At 45 degrees towards 0, with
    // 101 columns, dx 1 and dz 0.1, ax stays 45 degrees and rx becomes 1 * 100 / 0.1 = 1000, while
    // ry is 0.
    const f64 ax = a * std::cos(b), ay = a * std::sin(b);
    // The span the ramp runs over: from the first to the last column (row).
    const f64 spanX = f64(std::max<i32>(h.columns - 1, 0)) * h.dx, spanY = f64(std::max<i32>(h.rows - 1, 0)) * h.dy;
    // Beyond 65535 no ramp fits the height range: AddReliefRamp refuses it.
    rx = i32(std::clamp(Round64(std::tan(ax) * spanX / h.dz), i64(-65535), i64(65535)));
    ry = i32(std::clamp(Round64(-std::tan(ay) * spanY / h.dz), i64(-65535), i64(65535)));
}

bool LevelTwoPointsRamp(bool alongX, i32 c1, i32 r1, i32 z1, i32 c2, i32 r2, i32 z2, i32 columns, i32 rows, i32& rx,
                        i32& ry) {
    rx = ry = 0;
    if (alongX) {
        if (c1 == c2 || columns < 2) return false;
        // Taking the difference in grid order makes the result independent of which point was
        // picked first. Heights 300 at column 10 and 200 at column 60 in 101 columns give 100 / 50
        // * 100 = 200, a step of 2 per column. The ramp adds 20 and 120, and both points reach
        // 320.
        const i32 d = c1 < c2 ? z1 - z2 : z2 - z1;
        rx = Round(f64(d) / f64(std::abs(c2 - c1)) * f64(columns - 1));
    } else {
        if (r1 == r2 || rows < 2) return false;
        const i32 d = r1 < r2 ? z1 - z2 : z2 - z1;
        ry = Round(f64(d) / f64(std::abs(r2 - r1)) * f64(rows - 1));
    }
    return true;
}

bool PlaneHeightAt(const TGridPick p[3], f64 column, f64 row, f64& height) {
    // The plane is expressed by two edge vectors from the first pick, and its slopes per column
    // and per row follow from a two by two linear system.
    const f64 ac = f64(p[1].column - p[0].column), ar = f64(p[1].row - p[0].row);
    const f64 bc = f64(p[2].column - p[0].column), br = f64(p[2].row - p[0].row);
    const f64 az = f64(p[1].value - p[0].value), bz = f64(p[2].value - p[0].value);
    const f64 det = ac * br - bc * ar;
    // The determinant is zero when the picks lie on one line or two of them coincide; no single
    // plane is defined then.
    if (det == 0) return false;
    // Picks (0, 0) at 10, (10, 0) at 30 and (0, 5) at 20 give det 50 and both slopes 2, so the
    // height at (5, 5) is 10 + 10 + 10 = 30.
    const f64 slopeC = (az * br - bz * ar) / det, slopeR = (ac * bz - bc * az) / det;
    height = f64(p[0].value) + slopeC * (column - p[0].column) + slopeR * (row - p[0].row);
    return true;
}

bool LevelThreePointsRamp(const TGridPick p[3], i32 columns, i32 rows, i32& rx, i32& ry) {
    rx = ry = 0;
    const bool oneColumn = p[0].column == p[1].column && p[1].column == p[2].column;
    const bool oneRow = p[0].row == p[1].row && p[1].row == p[2].row;
    // Ruling out a single column or row keeps maxC - minC and maxR - minR above zero for the
    // divisions below. Slanting lines and other coinciding picks fail in PlaneHeightAt.
    if (oneColumn || oneRow || (p[0].column == p[1].column && p[0].row == p[1].row)) return false;
    const i32 minC = std::min({p[0].column, p[1].column, p[2].column});
    const i32 maxC = std::max({p[0].column, p[1].column, p[2].column});
    const i32 minR = std::min({p[0].row, p[1].row, p[2].row});
    const i32 maxR = std::max({p[0].row, p[1].row, p[2].row});
    f64 g1 = 0, g2 = 0, g3 = 0;
    // The plane is sampled at the upper left, upper right and lower right corners of the box
    // around the picks, so each rise comes from a pair that differs along one axis only.
    if (!PlaneHeightAt(p, minC, minR, g1) || !PlaneHeightAt(p, maxC, minR, g2) || !PlaneHeightAt(p, maxC, maxR, g3))
        return false;
    // The drop across the box is stretched to the whole relief. Corner heights 10, 30 and 40 over
    // a box 10 columns by 5 rows, in 101 columns and 51 rows, give rx = -20 * 100 / 10 = -200 and
    // ry = -10 * 50 / 5 = -100, which cancels a slope of 2 on each axis.
    rx = Round((g1 - g2) * f64(std::max(columns - 1, 0)) / f64(maxC - minC));
    ry = Round((g2 - g3) * f64(std::max(rows - 1, 0)) / f64(maxR - minR));
    return true;
}

bool StaggerReliefRows(bool odd) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h) || h.rows == 0 || h.columns == 0) return false;
    const i32 columns = h.columns;
    if (columns + 1 > kReliefMaxColumns) {
        ShowError(MessageText(kMsgStaggerTooWide, -60));
        return false;
    }
    PushReliefUndo();
    const THeRewrite r = HeRewrite(columns + 1, true, HeStaggerRule(columns, odd));
    // A refused source or Esc ends without a message from here.
    if (r == THeRewrite::ReadShort) ShowError(MessageText(kMsgStaggerRead, -60));
    else if (r == THeRewrite::WriteShort) ShowErrorNumber(kMsgStaggerWrite);
    if (r != THeRewrite::Done) return false;
    // The base gets the same stagger only after the working relief has been replaced, with h still
    // describing the relief before widening. Its own column count sets its new width, and Esc is
    // not tested, so the key cannot stop this second step.
    RegridReliefBase(h, [odd](std::string_view source, std::string_view target) {
        TReliefHeader b{};
        return ReadReliefHeaderFile(source, b) && b.columns + 1 <= kReliefMaxColumns &&
               HeRewriteFile(source, target, b.columns + 1, false, HeStaggerRule(b.columns, odd)) ==
                   THeRewrite::Done;
    });
    return true;
}

// ---- The brush --------------------------------------------------------------------

void BrushBlock(i32 column, i32 row, i32 n, i32 columns, i32 rows, i32& firstColumn, i32& firstRow, i32& width,
                i32& height) {
    // The size is settled first because the start depends on it. With n 3 on 100 columns, column
    // 99 would start at 98 but is moved to 97, and column 0 starts at 0 instead of -1.
    width = std::clamp(n, 0, std::max(columns, 0));
    height = std::clamp(n, 0, std::max(rows, 0));
    firstColumn = std::clamp(column - 1, 0, std::max(columns - width, 0));
    firstRow = std::clamp(row - 1, 0, std::max(rows - height, 0));
}

bool BrushBlockValue(u8 mode, const i16* values, i32 count, i16& value) {
    i32 sum = 0, n = 0, lo = 32767, hi = -32768;
    for (i32 k = 0; k < count; ++k) {
        const i32 v = values[k];
        if (HeUnset(v)) continue;
        sum += v;
        ++n;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (n == 0) return false;
    // Each result lies between the lowest and highest value read, so the casts fit. An unknown
    // mode returns false and leaves value untouched.
    switch (mode) {
    case kBrushMean: value = i16(sum / n); return true;
    case kBrushMax: value = i16(hi); return true;
    case kBrushMin: value = i16(lo); return true;
    default: return false;
    }
}

// ---- Height sections ----------------------------------------------------------------

void SectionLineRecords(const TReliefHeader& h, const i16* row, std::vector<TVectorRecord>& records) {
    // New records are appended and those already in the vector are kept, so several rows can be
    // gathered in one list.
    const i32 columns = h.columns;
    i32 k = 0;
    while (k < columns) {
        while (k < columns && HeUnset(row[k])) ++k;
        i32 end = k;
        while (end < columns && !HeUnset(row[end])) ++end;
        // The run is k up to but not including end. A row 5, 7, unset, 9, unset, 4, 4 gives two
        // polylines of two points each; the lone 9 is dropped because one point makes no line.
        if (end - k >= 2) {
            for (i32 i = k; i < end; ++i) {
                // Computed in f64 and narrowed once at the end, so that no rounding builds up
                // along a long row.
                const f32 x = f32(f64(h.x0) + f64(i) * h.dx), y = f32(f64(h.y0) + f64(row[i]) * h.dz);
                records.push_back(TVectorRecord{u8(i == k ? 11 : 10), x, y, 0.0f});
            }
        }
        k = end;
    }
}

}  // namespace quor
