/*
 * Turns measuring files into work files of move and point records. The MES, IBL and MF readers
 * each supply a parser for one line, while SprReadPoints does the shared work of opening, looping,
 * dropping repeated points, starting rows and closing. A reader first calls SprSourceUsable, which
 * clears CamError, and then returns a TSupportReadResult whose status tells how it ended.
 * ThinDxfPoints and DetectGridSteps work on record files instead of text: the first chains DXF
 * points into rows, the second finds the usual spacing. Depths are stored with the sign turned, or
 * for MES as the reference height minus Z.
 */
#include "projection/SupportPointReaders.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefPathFiles.h"

namespace quor {

namespace {

constexpr u8 kSprMove = 11, kSprPoint = 12, kSprLine = 10;

// The number run of a field: signs and digits, and "." when reals are
// taken.
bool SprNumberChar(char c, bool real) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || (real && c == '.');
}

// Takes one number off the front of the line, so repeated calls walk through its fields. With
// "X1500 Y200" and real false the run is "1500", and "Y200" is left because the blank goes with
// the number.
f64 SprTakeField(std::string& line, bool real) {
    std::size_t start = 0;
    while (start < line.size() && !SprNumberChar(line[start], real)) ++start;
    if (start == line.size()) {
        line.clear();
        return 0;
    }
    std::size_t end = start;
    while (end < line.size() && SprNumberChar(line[end], real)) ++end;
    i32 error = 0;
    f64 v = ReliefParseFloat(std::string_view(line).substr(start, end - start), error);
    if (error != 0) v = 0;
    line.erase(0, std::min(end + 1, line.size()));
    return v;
}

// NaN and infinity fail as well as values beyond the limit, so whatever passes can be narrowed to
// f32 and stay finite.
bool SprCoordinateOk(f64 v) { return std::isfinite(v) && std::fabs(v) <= kSupportCoordinateLimit; }

// What one source line is to the common loop.
enum class TSprLineKind : u8 { kSkip, kRowMark, kPoint, kRefused };

struct TSprPoint {
    f64 x = 0, y = 0, z = 0;
    bool newRow = false;  // a point that starts a row whether it moved or not
};

// The previous point as the line parsers see it.
struct TSprPrevious {
    // False until the first point is taken; x and y mean nothing before that.
    bool any = false;
    f64 x = 0, y = 0;
};

// The parser is called in two forms, told apart by their arguments: with a line number for the
// header, with the previous point for data. rowAtStart makes the first point open a row even when
// the parser does not ask for one.
template <typename TParse>
TSupportReadResult SprReadPoints(std::string_view source, std::string_view output, f64 tolerance, bool rowAtStart,
                                 bool headerLine, TSupportReadResult result, TParse parse) {
    TTextFile text;
    if (!ResetTextGuarded(text, source)) {
        ReliefIoState = 0;
        CamError = 1;
        result.status = TSupportRead::kNoSource;
        return result;
    }
    const i64 size = FileSizeOf(source);
    std::string line;
    bool afterCr = false;
    i32 lineNumber = 0;
    if (headerLine) {
        ++lineNumber;
        // The header is checked before the output is opened, so a refused header leaves an
        // existing work file untouched. A status already set by the parser is kept; otherwise the
        // refusal counts as an empty header.
        if (!ReadPointListLine(text, line, afterCr) || line.empty() || !parse(line, lineNumber, result)) {
            sys::Close(text);
            IOResult();
            CamError = 1;
            if (result.status == TSupportRead::kOk) result.status = TSupportRead::kEmptyHeader;
            ReliefIoState = 0;
            return result;
        }
    }
    TFile vectors;
    GuardedRewrite(vectors, output, i32(sizeof(TVectorRecord)));
    if (ReliefIoState != 0) {
        sys::Close(text);
        IOResult();
        ReliefIoState = 0;
        CamError = 1;
        result.status = TSupportRead::kWriteFailed;
        return result;
    }
    ReliefProgressBegin(i32(std::min<i64>(size, 0x7FFFFFFF)));
    TPointRecordOutput out;
    out.file = &vectors;
    i64 position = 0;
    bool rowDue = rowAtStart;
    TSprPrevious previous;
    while (ReliefIoState == 0 && ReadPointListLine(text, line, afterCr)) {
        ++lineNumber;
        // Counted before parsing, because the parsers eat the line away. The 2 stands for CR and
        // LF; the sum feeds only the progress display.
        position += i64(line.size()) + 2;
        ReliefProgressShow(i32(std::min<i64>(position, 0x7FFFFFFF)));
        if (!line.empty()) {
            TSprPoint p;
            const TSprLineKind kind = parse(line, previous, p);
            if (kind == TSprLineKind::kRefused) {
                result.status = TSupportRead::kBadCoordinate;
                result.line = lineNumber;
                break;
            }
            // Only a flag is set, so several marks in a row, or a mark at the end of the source,
            // write no empty row.
            if (kind == TSprLineKind::kRowMark) rowDue = true;
            if (kind == TSprLineKind::kPoint) {
                const bool moved = !previous.any || std::fabs(p.x - previous.x) > tolerance ||
                                   std::fabs(p.y - previous.y) > tolerance;
                // A row opens with a move and a point at the same place, even if the position
                // equals the previous one. Within a row only x and y decide: a point that differs
                // from the last in z alone is not written.
                if (rowDue || p.newRow) {
                    AppendPointRecord(out, kSprMove, f32(p.x), f32(p.y), 0.0f);
                    AppendPointRecord(out, kSprPoint, f32(p.x), f32(p.y), f32(p.z));
                    rowDue = false;
                } else if (moved) {
                    AppendPointRecord(out, kSprPoint, f32(p.x), f32(p.y), f32(p.z));
                }
                // Updated for dropped points too, so the tolerance is measured from the last point
                // read and not from the last one written.
                previous = TSprPrevious{true, p.x, p.y};
            }
        }
        if (ReliefEscPressed()) ReliefIoState = kReliefIoAborted;
    }
    // Esc is set aside here so that an error of the flush or the close can be told from it. It is
    // put back afterwards, with the status still kOk if those steps succeeded, and the points read
    // so far remain in the file.
    const i16 readState = ReliefIoState;
    ReliefIoState = 0;
    FlushPointRecords(out);
    GuardedClose(vectors);
    sys::Close(text);
    IOResult();
    if (ReliefIoState != 0 && result.status == TSupportRead::kOk) result.status = TSupportRead::kWriteFailed;
    ReliefIoState = readState == kReliefIoAborted ? kReliefIoAborted : 0;
    result.records = out.written;
    if (result.status != TSupportRead::kOk) CamError = 1;
    return result;
}

// A source of at most one byte is no measuring file.
bool SprSourceUsable(std::string_view source, TSupportReadResult& result) {
    CamError = 0;
    if (FileSizeOf(source) > 1) return true;
    CamError = 1;
    result.status = TSupportRead::kNoSource;
    return false;
}

// The x, y, z fields of a Kuhlmann line; false when one is refused.
bool SprKuhlmannFields(std::string& line, TSprPoint& p) {
    SkipLeadingBlanks(line);
    p.x = TakeRealField(line);
    SkipLeadingBlanks(line);
    p.y = TakeRealField(line);
    SkipLeadingBlanks(line);
    // Heights in the source become depths: a z of -0.25 is stored as 0.25. The "m" or "d" of an MF
    // line needs no removal, since TakeRealField passes over it while looking for the first
    // number.
    p.z = -TakeRealField(line);
    return SprCoordinateOk(p.x) && SprCoordinateOk(p.y) && SprCoordinateOk(p.z);
}

}  // namespace

f64 TakeIntField(std::string& line) { return SprTakeField(line, false); }

f64 TakeRealField(std::string& line) { return SprTakeField(line, true); }

void SkipLeadingBlanks(std::string& line) {
    std::size_t n = 0;
    while (n < line.size() && line[n] == ' ') ++n;
    line.erase(0, n);
}

TSupportReadResult ReadMesFile(std::string_view source, std::string_view output) {
    TSupportReadResult result;
    if (!SprSourceUsable(source, result)) return result;
    f64 reference = 0, stepX = 0, stepY = 0;
    // These outlive a single line, so a word left out keeps its last value: "X2000" after "X1000
    // Y500 Z0" is a point at x 2, y 0.5 with the same depth. A line without such words repeats the
    // point and is then dropped as not moved.
    f64 x = 0, y = 0, z = 0;
    auto parseHeader = [&](std::string& line, i32, TSupportReadResult& r) {
        f64 v[9] = {};
        // All nine fields are taken in order, though only the last three are used, because each
        // call moves the line on to the next number.
        for (f64& value : v) value = TakeIntField(line);
        stepX = v[6] * 0.001;
        stepY = v[7] * 0.001;
        reference = v[8] * 0.001;
        if (!SprCoordinateOk(stepX) || !SprCoordinateOk(stepY) || !SprCoordinateOk(reference)) {
            r.status = TSupportRead::kBadCoordinate;
            r.line = 1;
            return false;
        }
        r.stepX = f32(stepX);
        r.stepY = f32(stepY);
        return true;
    };
    auto parse = [&](std::string& line, const TSprPrevious& previous, TSprPoint& p) {
        SkipLeadingBlanks(line);
        while (!line.empty()) {
            const char c = line[0];
            if (c == 'X') x = TakeIntField(line) * 0.001;
            else if (c == 'Y') y = TakeIntField(line) * 0.001;
            else if (c == 'Z') z = reference - TakeIntField(line) * 0.001;
            else {
                // A word of any other kind is passed over up to the next blank.
                const std::size_t blank = line.find(' ');
                line.erase(0, blank == std::string::npos ? line.size() : blank);
            }
            SkipLeadingBlanks(line);
        }
        if (!SprCoordinateOk(x) || !SprCoordinateOk(y) || !SprCoordinateOk(z)) return TSprLineKind::kRefused;
        p.x = x;
        p.y = y;
        p.z = z;
        const f64 dx = std::fabs(x - previous.x), dy = std::fabs(y - previous.y);
        // With a step of 0.5 mm the threshold is 0.95: a neighbour at 0.5 stays in the row and a
        // jump of 1.0 starts a new one. The tolerance test keeps a step of 0 from turning tiny
        // differences into rows.
        p.newRow = previous.any && (dx > kMesTolerance || dy > kMesTolerance) && (dx > 1.9 * stepX || dy > 1.9 * stepY);
        return TSprLineKind::kPoint;
    };
    // Joins both lambdas into one parser. It holds references, so copies handed on still share the
    // steps, the reference and the running x, y, z of this call; both lambdas must outlive
    // SprReadPoints.
    struct TSprMesParse {
        decltype(parseHeader)& head;
        decltype(parse)& data;
        bool operator()(std::string& line, i32 n, TSupportReadResult& r) { return head(line, n, r); }
        TSprLineKind operator()(std::string& line, const TSprPrevious& previous, TSprPoint& p) {
            return data(line, previous, p);
        }
    };
    return SprReadPoints(source, output, kMesTolerance, true, true, result, TSprMesParse{parseHeader, parse});
}

namespace {

// The IBL and MF readers have no header line.
template <typename TData>
struct TSprNoHeader {
    TData data;
    bool operator()(std::string&, i32, TSupportReadResult&) { return true; }
    TSprLineKind operator()(std::string& line, const TSprPrevious& previous, TSprPoint& p) {
        return data(line, previous, p);
    }
};
// Lets the type be deduced from the braces, as the type of a lambda cannot be written out.
template <typename TData>
TSprNoHeader(TData) -> TSprNoHeader<TData>;

}  // namespace

TSupportReadResult ReadIblFile(std::string_view source, std::string_view output) {
    TSupportReadResult result;
    if (!SprSourceUsable(source, result)) return result;
    auto parse = [](std::string& line, const TSprPrevious&, TSprPoint& p) {
        const char c = line[0];
        // A blank is no number character either, so an indented line of coordinates counts as a
        // row mark.
        if (!SprNumberChar(c, true)) return TSprLineKind::kRowMark;
        return SprKuhlmannFields(line, p) ? TSprLineKind::kPoint : TSprLineKind::kRefused;
    };
    return SprReadPoints(source, output, kKuhlmannTolerance, true, false, result, TSprNoHeader{parse});
}

TSupportReadResult ReadMfFile(std::string_view source, std::string_view output) {
    TSupportReadResult result;
    if (!SprSourceUsable(source, result)) return result;
    // "m" starts a row, "d" continues it; any other line is passed over.
    auto parse = [](std::string& line, const TSprPrevious&, TSprPoint& p) {
        const char c = line[0];
        if (c != 'm' && c != 'd') return TSprLineKind::kSkip;
        if (!SprKuhlmannFields(line, p)) return TSprLineKind::kRefused;
        p.newRow = c == 'm';
        return TSprLineKind::kPoint;
    };
    // No row is due at the start, because the "m" lines ask for theirs through newRow.
    return SprReadPoints(source, output, kKuhlmannTolerance, false, false, result, TSprNoHeader{parse});
}

i32 ThinDxfPoints(std::string_view dxfVectors, std::string_view output, f64 limit) {
    TRecordBuffer in;
    LoadVectorFile(dxfVectors, in);
    std::vector<TVectorRecord> out;
    auto put = [&out](u8 kind, f32 x, f32 y, f32 value) { out.push_back(TVectorRecord{kind, x, y, value}); };
    // With a limit of 3 and points at x 0, 2, 4, 10 and 11, the rows are 0-2-4 and 10-11. A row's
    // first point is held in previous and written only when a near neighbour follows, so a point
    // with none is left out.
    bool afterMove = false, rowDue = true, havePrevious = false;
    TVectorRecord previous{};
    for (i32 k = 0; k < in.count; ++k) {
        const TVectorRecord r = in.records[k];
        if (r.kind == kSprMove) {
            afterMove = true;
            continue;
        }
        if (!afterMove || (r.kind != kSprLine && r.kind != kSprPoint)) continue;
        // Cleared before the finite test, so a move whose first point is unusable gives no point
        // at all instead of its second one.
        afterMove = false;
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.value)) continue;
        if (havePrevious) {
            const f64 distance = std::hypot(f64(r.x) - f64(previous.x), f64(r.y) - f64(previous.y));
            if (distance >= limit) {
                rowDue = true;
            } else {
                if (rowDue) {
                    put(kSprMove, previous.x, previous.y, 0.0f);
                    put(kSprPoint, previous.x, previous.y, -previous.value);
                    rowDue = false;
                }
                put(kSprPoint, r.x, r.y, -r.value);
            }
        }
        previous = r;
        havePrevious = true;
    }
    FreeRecordBuffer(in);
    i32 written = 0;
    SaveVectorFile(output, RecordBufferOver(out), written);
    return written;
}

namespace {

struct TSprDistance {
    f64 distance = 0;
    i32 count = 0;
};
// Once the table is full, new distances are ignored while those already in it go on counting.
constexpr std::size_t kSprHistogramMax = 100;

void SprCountDistance(std::vector<TSprDistance>& histogram, f64 d) {
    // A distance of 0 is no step. It arises at each move with its point, and in y along a row
    // parallel to x, and would otherwise outnumber the real steps.
    if (d <= 0) return;
    for (TSprDistance& e : histogram)
        if (std::fabs(e.distance - d) <= 0.001) {
            ++e.count;
            return;
        }
    if (histogram.size() < kSprHistogramMax) histogram.push_back(TSprDistance{d, 1});
}

f32 SprCommonest(const std::vector<TSprDistance>& histogram) {
    const TSprDistance* best = nullptr;
    // On equal counts the distance met first wins.
    for (const TSprDistance& e : histogram)
        if (best == nullptr || e.count > best->count) best = &e;
    return best == nullptr ? 0.0f : f32(best->distance);
}

// Takes out the noise of f32 positions, so equal steps give equal distances.
f64 SprRound3(f32 v) { return std::round(f64(v) * 1000.0) / 1000.0; }

}  // namespace

void DetectGridSteps(std::string_view pointFile, f32& stepX, f32& stepY) {
    stepX = 0;
    stepY = 0;
    TRecordBuffer b;
    LoadVectorFile(pointFile, b);
    std::vector<TSprDistance> hx, hy;
    if (b.count > 0) {
        f64 px = SprRound3(b.records[0].x), py = SprRound3(b.records[0].y);
        for (i32 k = 1; k < b.count; ++k) {
            const TVectorRecord r = b.records[k];
            if (r.kind != kSprLine && r.kind != kSprMove && r.kind != kSprPoint) continue;
            if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
            const f64 x = SprRound3(r.x), y = SprRound3(r.y);
            SprCountDistance(hx, std::fabs(x - px));
            SprCountDistance(hy, std::fabs(y - py));
            // Moved on only by records that were used, so a skipped record does not split a
            // distance in two.
            px = x;
            py = y;
        }
    }
    FreeRecordBuffer(b);
    stepX = SprCommonest(hx);
    stepY = SprCommonest(hy);
}

}  // namespace quor
