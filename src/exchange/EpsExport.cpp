/*
 * Turns a job of vector records into an EPS file in two passes over one channel: the first gathers
 * the extent for the header, the second feeds the records to a TEpsWriter. The writer only
 * remembers a move; the next line or curve paints the path before it and starts the new one, so a
 * move with nothing drawn after it writes no path. Lines collect in the buffer and reach the file
 * through the sink, and after a failed write further lines are dropped. The calls must run Header,
 * Begin, Record, End, because End closes the group and the dictionary opened by the first two.
 */
#include "exchange/EpsExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "exchange/FileExchangeServices.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "platform/PascalFile.h"

namespace quor {

bool (*EpsEscPressed)() = KernelEscPressed;

namespace {

constexpr f64 kEpsPointsPerMm = 72.0 / 25.4;
// In millimetres the upper limit lies near 11559.47: 32767 x 25.4 / 72.
constexpr f64 kEpsLowest = -32768.0, kEpsHighest = 32767.0;
constexpr f64 kEpsThinnest = 0.215;  // points
constexpr u16 kMsgEpsWriteError = 8;

std::string EpsPoints(f64 p) {
    // A value that is no number goes out as 0 rather than as "nan".
    if (std::isnan(p)) p = 0;
    // Infinities are caught here, but std::clamp hands a NaN back unchanged, which is why it is
    // replaced first.
    p = std::clamp(p, kEpsLowest, kEpsHighest);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%10.3f", p);
    std::string s(text, std::size_t(std::clamp(n, 0, int(sizeof text) - 1)));
    const std::size_t first = s.find_first_not_of(' ');
    // The format pads to ten characters: 25.4 mm becomes 72 points, printed as "    72.000" and
    // returned as "72.000".
    return first == std::string::npos ? s : s.substr(first);
}

// The sink of WriteEpsFile: context is its AsideFile, and false makes the writer set writeError.
bool EpsFileSink(void* context, const char* bytes, i32 n) {
    auto* f = static_cast<AsideFile*>(context);
    f->Write(bytes, n);
    return !f->Failed();
}

// Compares exactly and leaves z out, so a path ending a rounding error away from its start counts
// as open.
bool EpsSamePoint(const TVectorRecord& a, const TVectorRecord& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

std::string EpsNumber(f64 mm) { return EpsPoints(mm * kEpsPointsPerMm); }

std::string EpsWidthLine(f64 mm) {
    f64 p = mm * kEpsPointsPerMm;
    // Written as a negated comparison so that a NaN width gets the thinnest line too. A width of
    // 0.05 mm is 0.142 points and is raised to 0.215; 0.1 mm passes as 0.283.
    if (!(p >= kEpsThinnest)) p = kEpsThinnest;
    return EpsPoints(p) + " w";
}

// The buffer is emptied whether or not the sink took the bytes, so a failure is kept in writeError
// alone and is never retried. Without a sink the text is discarded.
void TEpsWriter::Flush() {
    if (fill > 0 && !writeError && sink != nullptr && !sink(context, buffer.data(), fill)) writeError = true;
    fill = 0;
}

void TEpsWriter::Line(std::string_view text) {
    if (writeError) return;
    const i32 n = i32(text.size()) + 2;
    // Flushes before the line would fill the buffer: with 98 characters, n is 100 and the flush
    // comes once fill has reached 9900. A line with n equal to 10000 flushes first and then fits
    // exactly.
    if (!(fill < kEpsBufferSize - n)) Flush();
    if (n > kEpsBufferSize) {
        // Never reached by the writer's own lines; kept whole all the same.
        const std::string whole = std::string(text) + "\r\n";
        if (sink != nullptr && !sink(context, whole.data(), i32(whole.size()))) writeError = true;
        return;
    }
    std::copy(text.begin(), text.end(), buffer.begin() + fill);
    fill += i32(text.size());
    buffer[std::size_t(fill++)] = '\r';
    buffer[std::size_t(fill++)] = '\n';
}

void TEpsWriter::Header(const TExtent3D& e) {
    const std::string box = EpsNumber(e.min.x) + " " + EpsNumber(e.min.y) + " " + EpsNumber(e.max.x) + " " +
                            EpsNumber(e.max.y);
    Line("%!PS-Adobe-2.0");
    Line("%%Creator: Adobe Illustrator compatible");
    Line("%%Title:         Tekvol  EPS-Export aus TM1");
    Line("%%BoundingBox:   " + box);
    Line("%%CreationDate:  0");
    Line("%%DocumentFonts: 0");
    Line("%%ColorUsage:    0");
    Line("%%TileBox:       " + box);
    Line("%%EndComments");
    // The operators of the notation for PostScript readers: the procedure
    // set's name and the "end" after it, and "_E end" of the trailer, leave
    // the stacks as they found them.
    Line("%%BeginProlog");
    Line("/Adobe_Streamline_1.0 16 dict def");
    Line("Adobe_Streamline_1.0 begin");
    Line("/u {} def /U {} def /K {setcmykcolor} bind def /w {setlinewidth} bind def");
    Line("/m {moveto} bind def /L {lineto} bind def /c {curveto} bind def");
    Line("/s {closepath stroke} bind def /S {stroke} bind def");
    Line("/b {closepath gsave fill grestore stroke} bind def /B {gsave fill grestore stroke} bind def");
    Line("/_E {pop} bind def");
    Line("end");
    // Opened twice on purpose: the "end" below closes one level, the other stays open so that the
    // drawing operators resolve, until "_E end" in the trailer pops the pushed name and closes it.
    Line("Adobe_Streamline_1.0 begin Adobe_Streamline_1.0 begin");
    Line("%%BeginProcSets:");
    Line("/Adobe_Streamline_1.0");
    Line("end");
    Line("%%EndProcSet");
    Line("%%EndProlog");
    Line("%%BeginSetup");
    Line("%%EndSetup");
}

// Opens the group that the "U" in End closes, selects pure black (CMYK 0 0 0 1) and sets the
// thinnest width, which holds until a kind 150 record changes it.
void TEpsWriter::Begin() {
    Line("u");
    Line("0.000 0.000 0.000 1.000 K");
    Line(EpsWidthLine(0));
}

// Uses the closed flag set beforehand by Record or End. The first move of a job finds no open
// path, so nothing is painted for it.
void TEpsWriter::FinishPath() {
    if (!pathOpen) return;
    pathOpen = false;
    if (variant == kEpsStroke) Line(closed ? "s" : "S");
    else if (variant == kEpsFillStroke) Line(closed ? "b" : "B");
}

// Appends "x y" with a blank between pairs, so three calls on one string give the six numbers a
// curve needs.
void TEpsWriter::Point(std::string& text, const TVectorRecord& r) {
    if (!text.empty()) text += ' ';
    text += EpsNumber(r.x);
    text += ' ';
    text += EpsNumber(r.y);
}

void TEpsWriter::Record(const TVectorRecord& r) {
    switch (r.kind) {
    // Here last is the end of the path drawn so far and move still its start, so the comparison
    // has to come before move is overwritten.
    case 11:
        // A path cut after 1000 segments stays open whatever comes next.
        if (!split) closed = EpsSamePoint(last, move);
        move = r;
        pendingMove = true;
        return;
    case 10:
    case 12:
    case 16: {
        if (pendingMove) {
            FinishPath();
            std::string m;
            Point(m, move);
            Line(m + " m");
            pendingMove = false;
            split = false;
            pathOpen = true;
            segments = 0;
        }
        std::string s;
        // A curve takes three records: kinds 14 and 15 leave the control points, and kind 16
        // brings the end point and writes the line. The start is the current point of the path.
        if (r.kind == 16) {
            Point(s, control1);
            Point(s, control2);
            Point(s, r);
            Line(s + " c");
        } else {
            Point(s, r);
            Line(s + " L");
        }
        // The end point is needed twice: for the closing test and as the start of a continued
        // path.
        last = r;
        // The cut comes with segment 1001. The continuation is only a pending move, so if no
        // further segment follows, no empty path is written; closed is cleared because the painted
        // piece must not be joined back to its start.
        if (++segments > kEpsPathSegments) {
            move = r;
            pendingMove = true;
            closed = false;
            split = true;
        }
        return;
    }
    case 14: control1 = r; return;
    case 15: control2 = r; return;
    // The record's y is half the width: 0.25 gives 0.5 mm, written as "1.417 w".
    case 150: Line(EpsWidthLine(2.0 * f64(r.y))); return;
    default: return;
    }
}

// The last path has no following move to settle whether it is closed, so the test is made here.
// The final Flush brings out what is still in the buffer.
void TEpsWriter::End() {
    if (!split) closed = EpsSamePoint(last, move);
    FinishPath();
    Line("U");
    Line("%%Trailer");
    Line("_E end");
    Line("showpage");
    Line("%%EOF");
    Flush();
}

bool WriteEpsFile(const std::string& input, const std::string& output, int variant) {
    const i32 total = FileRecordCount(input);
    if (total <= 0 || output.empty()) return false;
    i32 ch = 0;
    OpenChannel(input, 1, ch, 0);
    if (ch == 0) return false;
    // Written beside the chosen name: only a whole file takes its place.
    AsideFile file(output, 1);
    if (!file.Open()) {
        CloseChannel(ch);
        ShowErrorNumber(kMsgEpsWriteError);
        return false;
    }
    // The extent is read through the record buffers as well.
    const bool ownBuffers = VectorBuf13 == nullptr;
    if (ownBuffers) VectorBuffers(1, true);
    // The box of what is drawn: the layout's extent records are no part of it.
    TExtent3D extent{};
    InitExtent3D(extent);
    for (;;) {
        i32 n = 0;
        ReadChannel(ch, kEpsReadBlock, n);
        if (IOResult() != 0 || n < 0) n = 0;
        for (i32 i = 0; i < n; ++i) {
            const u8 kind = VectorBuf13[i].kind;
            // Control points count as well. A Bezier curve stays within the hull of its four
            // points, so the box may be larger than the curve but does not cut it.
            if (kind != 10 && kind != 11 && kind != 12 && (kind < 14 || kind > 16)) continue;
            const f32 x = VectorBuf13[i].x, y = VectorBuf13[i].y, x0 = extent.min.x, y0 = extent.min.y,
                      x1 = extent.max.x, y1 = extent.max.y;
            // The order of the arguments matters: with the old limit first, a NaN coordinate
            // compares false and the limit stays as it was.
            extent.min.x = std::min(x0, x), extent.min.y = std::min(y0, y);
            extent.max.x = std::max(x1, x), extent.max.y = std::max(y1, y);
        }
        // A short block is the last one: 12000 records come as 5000, 5000 and 2000, while 10000
        // need a third, empty read.
        if (n < kEpsReadBlock) break;
    }
    // Without a drawing record the minimum is still above the maximum, and the box is written as
    // four zeros.
    if (extent.min.x > extent.max.x) extent.min.x = extent.min.y = extent.max.x = extent.max.y = 0;
    SeekChannel(ch, 0);
    auto writer = std::make_unique<TEpsWriter>();
    writer->variant = variant;
    writer->sink = EpsFileSink;
    writer->context = &file;
    writer->Header(extent);
    KernelProgressBeginPart(std::max(total, 1));
    bool begun = false, escaped = false;
    i32 read = 0;
    for (;;) {
        i32 n = 0;
        ReadChannel(ch, kEpsReadBlock, n);
        if (IOResult() != 0 || n < 0) n = 0;
        if (n > 0 && !begun) {
            writer->Begin();
            begun = true;
        }
        for (i32 i = 0; i < n && !writer->writeError; ++i) writer->Record(VectorBuf13[i]);
        read += n;
        KernelProgressShow(read);
        if (n < kEpsReadBlock || writer->writeError) break;
        // Esc is polled after full blocks only, so a job below 5000 records runs through without
        // being asked.
        if (EpsEscPressed()) {
            escaped = true;
            break;
        }
    }
    if (!writer->writeError) writer->End();
    writer->Flush();
    CloseChannel(ch);
    if (ownBuffers) VectorBuffers(1, false);
    // After Esc the aside file goes and the chosen file keeps what it held.
    if (escaped && !writer->writeError) return false;
    if (writer->writeError || !file.Commit()) {
        ShowErrorNumber(kMsgEpsWriteError);
        return false;
    }
    return true;
}

}  // namespace quor
