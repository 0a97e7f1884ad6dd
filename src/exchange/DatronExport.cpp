/*
 * Turns a prepared job of vector records into the text of a DATRON milling program and keeps its
 * settings in a parameter record. WriteDatronFile gathers the job, tool lines and workpiece size,
 * replaces chords by fitted arcs when a tolerance is set, and opens the output only after
 * BuildDatronProgram has the whole text in memory. There a TDatronWriter takes the records in
 * order and carries position, depth, feed, spindle speed and tool station along. A record that
 * sets one of these must therefore come before the geometry it applies to.
 */
#include "exchange/DatronExport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drawing/VectorExtents.h"
#include "exchange/ExchangeServices.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/ToolLibrary.h"
#include "toolpath/ToolTable.h"

namespace quor {

// Asked once after each block of 5000 records; true ends the build.
bool (*DatronEscPressed)() = KernelEscPressed;

namespace {

constexpr TParamRecord kDatronSettingsRecord = 2;
constexpr i32 kDatronSettingsBytes = 846;
constexpr TParamRecord kDatronArcRecord = 0;
// Byte offset of an f32 that need not be aligned, hence the memcpy where it is read.
constexpr i32 kDatronArcToleranceAt = 27;
constexpr f32 kDatronArcMaxRadius = 10000.0f;
constexpr f32 kDatronFullTurn = 6.2831855f;
// Sets both how often Esc is asked and how far the search for the first drawing point goes.
constexpr std::size_t kDatronBlock = 5000;
constexpr std::size_t kDatronPositionMax = 40;
constexpr f32 kDatronNoEnd = -9999.999f;
// kDatronNoEnd lies below this limit, so an end position holding it fails the test and no move is
// written.
constexpr f64 kDatronEndAbove = -9999.0;
constexpr f64 kDatronRadToDeg = 180.0 / kPi;
constexpr const char* kDatronEol = "\r\n";

bool DatronFits(f64 v) { return std::isfinite(v) && std::fabs(v) <= kDatronLargestValue; }

// False for a record whose numbers cannot go into the program.
bool DatronRecordFits(const TVectorRecord& r) {
    switch (r.kind) {
    case 10:
    case 11:
    case 12: return DatronFits(r.x) && DatronFits(r.y) && DatronFits(r.value);
    case 13: return DatronFits(r.x) && DatronFits(r.y) && DatronFits(r.value);
    case 155:
    case 156:
    case 157: return DatronFits(r.x) && DatronFits(r.y) && DatronFits(r.value);
    default: return true;
    }
}

// Copies bytes because the offset may be unaligned. The result is held to the range the dialog
// accepts, and what is no number becomes 0.
f32 DatronF32At(const std::array<u8, kDatronSettingsBytes>& rec, i32 at) {
    f32 v = 0;
    std::memcpy(&v, rec.data() + at, sizeof v);
    return std::isfinite(v) ? std::clamp(v, -9999.999f, 9999.999f) : 0.0f;
}

void DatronPutF32(std::array<u8, kDatronSettingsBytes>& rec, i32 at, f32 v) { std::memcpy(rec.data() + at, &v, sizeof v); }

// The writer's state while it walks the job.
struct TDatronWriter {
    const TDatronView& view;
    std::string& out;
    bool toolChanger = false;
    f64 zr = 0;                     // Z reference (safe height)
    // Where the tool stands after the last motion; lastZ 0 means that it is at the safe height.
    f32 lastX = 0, lastY = 0, lastZ = 0;  // z is a depth: the output Z is zr - z
    f32 startX = 0, startY = 0, startZ = 0;
    // Set by a move and cleared by BeginContour, so the approach is written only when something is
    // cut.
    bool startPending = false;
    // dc is the depth used for lines and arcs; dz is added to the depth of each kind-12 point.
    f64 dc = 0, dz = 0;
    f64 v = 1.0, ve = 1.0;
    // This flag and spindleFlag start true so that the first cutting move states both feed and
    // speed.
    bool feedFlag = true;
    f64 s = 30000;
    bool spindleFlag = true;
    f64 station = 0;
    TVectorRecord geometry{};
    // True just after an arc, so that a line-to back to its end point can be left out.
    bool arcEnded = false;

    void Line(const std::string& text) { out += text + kDatronEol; }

    // Also records the point as the current position, so call it only for a move that is written.
    // With zr 5, a depth of 7 gives the output Z -2.
    std::string Position(f32 x, f32 y, f32 z) {
        std::string p = FormatDatronNumber(x) + "," + FormatDatronNumber(y) + "," +
                        FormatDatronNumber(zr - f64(z)) + ",0,0";
        if (p.size() > kDatronPositionMax) p.resize(kDatronPositionMax);
        lastX = x;
        lastY = y;
        lastZ = z;
        return p;
    }
    void Rapid(f32 x, f32 y, f32 z) { Line("Axyz 1," + Position(x, y, z) + ";"); }
    // The speed goes out in whole thousands: 24600 becomes 25.
    void SpindleLine() {
        Line("Drehzahl 3, " + FormatDatronNumber(std::round(s / 1000.0)) + ", 0, 0;");
        spindleFlag = false;
    }
    // Changed feed and speed lines are written just before the move that first needs them, and not
    // repeated until they change again.
    void Feed(f32 x, f32 y, f32 z) {
        if (feedFlag) {
            Line("Vorschub " + FormatDatronNumber(v) + ", " + FormatDatronNumber(ve) + ", " + FormatDatronNumber(v) +
                 ", " + FormatDatronNumber(v) + ";");
            feedFlag = false;
        }
        if (spindleFlag) SpindleLine();
        Line("Axyz 0," + Position(x, y, z) + ";");
    }
    // Lifts straight up at the current x and y; at depth 0 there is nothing to do.
    void Retract() {
        if (lastZ != 0) Rapid(lastX, lastY, 0);
    }
    // Carries out the approach a move has announced: lift, travel to the start at the safe height,
    // then feed down to depth t. With t = 0 the tool stays up and the caller's own point brings it
    // down. Without a pending start it does nothing.
    void BeginContour(f64 t) {
        if (!startPending) return;
        Retract();
        if (spindleFlag) SpindleLine();
        startZ = 0;
        Rapid(startX, startY, 0);
        if (t > 0) {
            startZ = f32(t);
            Feed(startX, startY, startZ);
        }
        startPending = false;
    }
    // The lift comes first so that the tool is not changed at depth. The second line prints twice
    // the y of the latest kind-150 record, 3 for a y of 1.5, so that record must precede the kind
    // 157 that triggers the change.
    void ToolChange() {
        Retract();
        const f64 n = toolChanger ? station : 0.0;
        Line("Werkzeug " + FormatDatronNumber(n) + ", 0, 0, 1;");
        Line("Fdurch " + FormatDatronNumber(2.0 * f64(geometry.y)) + ", 0.2, 1;");
    }

    void Record(const TVectorRecord& r) {
        switch (r.kind) {
        case 11:
            if (view.moveTo) view.moveTo(r.x, r.y);
            startX = r.x;
            startY = r.y;
            startPending = true;
            arcEnded = false;
            break;
        case 10: {
            const TVectorRecord last{10, lastX, lastY, 0};
            // A line-to that only returns to the end of the arc before it would be a move of no
            // length. The flag is cleared below in either case, so only the record right after the
            // arc can be dropped.
            if (!(arcEnded && SameRecordPoint(r, last))) {
                BeginContour(dc);
                if (view.lineTo) view.lineTo(r.x, r.y);
                Feed(r.x, r.y, f32(dc));
            }
            arcEnded = false;
            break;
        }
        case 12:
            BeginContour(0);
            if (view.lineTo) view.lineTo(r.x, r.y);
            // As dz equals zr, the output Z is minus the record's value: value 2 with dz 5 gives
            // depth 7 and Z 5 - 7 = -2.
            Feed(r.x, r.y, f32(f64(r.value) + dz));
            arcEnded = false;
            break;
        case 13: {
            // Must come before the end point is worked out, because it brings the current position
            // to the arc's start.
            BeginContour(dc);
            f32 x = 0, y = 0;
            ArcPointFromStart(x, y, lastX, lastY, r.x, r.y, r.value);
            // The circle line does not go through Position, so the end point is stored by hand for
            // the records that follow.
            lastX = x;
            lastY = y;
            if (view.arcEnd) view.arcEnd(x, y);
            const f64 a = f64(r.y) * kDatronRadToDeg, b = f64(r.value) * kDatronRadToDeg;
            // Diameter, then start and end angle in degrees. Radius 5, start 0 and a quarter turn
            // to the left give "Kreis 10,0,0,0,0,90,0,0,2,1,0;"; a sweep that is not positive puts
            // -360 before the angles.
            Line("Kreis " + FormatDatronNumber(2.0 * f64(r.x)) + ",0,0," + (r.value > 0 ? "0," : "-360,") +
                 FormatDatronNumber(a) + "," + FormatDatronNumber(a + b) + ",0,0,2,1,0;");
            arcEnded = true;
            break;
        }
        case 150: geometry = r; break;
        case 155:
            // Zero or a negative value keeps the ve in force.
            if (r.value > 0) ve = r.value;
            break;
        case 156:
            v = r.x;
            feedFlag = true;
            // With y 2 and value 5 the depth is 7 and the reference 5, so contours are cut at Z
            // -2.
            dc = f64(r.y) + f64(r.value);
            zr = r.value;
            dz = r.value;
            break;
        case 157:
            if (f64(r.x) != s) spindleFlag = true;
            s = r.x;
            // The station starts at 0, so a tool change is written only when the value differs
            // from the one in force.
            if (f64(r.value) != station) {
                station = r.value;
                ToolChange();
            }
            break;
        default: break;
        }
    }
};

}  // namespace

void ReadDatronSettings(TDatronSettings& s) {
    std::array<u8, kDatronSettingsBytes> rec{};
    ReadParamRecord(kDatronSettingsRecord, rec.data(), kDatronSettingsBytes);
    s.toolChanger = rec[kDatronToolChangerAt] == 'J' ? 'J' : 'N';
    s.startX = DatronF32At(rec, kDatronStartAt);
    s.startY = DatronF32At(rec, kDatronStartAt + 4);
    s.startZ = DatronF32At(rec, kDatronStartAt + 8);
    s.endX = DatronF32At(rec, kDatronEndAt);
    s.endY = DatronF32At(rec, kDatronEndAt + 4);
    s.endZ = DatronF32At(rec, kDatronEndAt + 8);
    // A byte other than N or J reads as '0', so the settings hold one of the three known letters.
    auto choice = [](u8 c) { return c == 'N' || c == 'J' ? char(c) : '0'; };
    s.startChoice = choice(rec[kDatronStartChoiceAt]);
    s.endChoice = choice(rec[kDatronEndChoiceAt]);
}

void WriteDatronSettings(const TDatronSettings& s) {
    std::array<u8, kDatronSettingsBytes> rec{};
    // The record holds more than these settings; reading it first keeps its other bytes when it is
    // written back.
    ReadParamRecord(kDatronSettingsRecord, rec.data(), kDatronSettingsBytes);
    rec[kDatronToolChangerAt] = u8(s.toolChanger);
    DatronPutF32(rec, kDatronStartAt, s.startX);
    DatronPutF32(rec, kDatronStartAt + 4, s.startY);
    DatronPutF32(rec, kDatronStartAt + 8, s.startZ);
    DatronPutF32(rec, kDatronEndAt, s.endX);
    DatronPutF32(rec, kDatronEndAt + 4, s.endY);
    DatronPutF32(rec, kDatronEndAt + 8, s.endZ);
    rec[kDatronStartChoiceAt] = u8(s.startChoice);
    rec[kDatronEndChoiceAt] = u8(s.endChoice);
    WriteParamRecord(kDatronSettingsRecord, rec.data(), kDatronSettingsBytes);
}

// At most four zeros go, so those before the point stay: 100 prints as "100", 12.5 as "12.5". The
// point goes only when all four decimals were zero.
std::string FormatDatronNumber(f64 v) {
    if (!std::isfinite(v)) v = 0;
    // Four decimals (as "%10.4f" without its leading blanks), then the
    // trailing zeros.
    char buf[400];
    // to_chars ignores the locale, so the decimal sign stays a point and cannot be mixed up with
    // the commas between values. The buffer has room for the largest f64, with 309 digits before
    // the point.
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    std::size_t n = std::size_t(r.ptr - buf);
    for (int k = 0; k < 4 && n > 0 && buf[n - 1] == '0'; ++k) {
        --n;
        if (k == 3 && n > 0 && buf[n - 1] == '.') --n;
    }
    // A tiny negative value such as -0.00001 rounds to "-0.0000" and would otherwise print as
    // "-0".
    if (n == 2 && buf[0] == '-' && buf[1] == '0') return "0";
    return std::string(buf, n);
}

// Writes the heading, the start move, the job and the end in that order. After Esc the text in out
// is incomplete and escaped is set, so callers must look at that flag before using the text.
void BuildDatronProgram(const std::vector<TVectorRecord>& job, const TDatronSettings& s,
                        const std::vector<std::string>& toolLines, const std::string& workpieceLine,
                        const std::string& makerLine, const TDatronView& view, TDatronProgram& out) {
    out = TDatronProgram{};
    TDatronWriter w{view, out.text};
    w.toolChanger = s.toolChanger == 'J';
    w.Line("!" + makerLine + "!");
    // The literal is split because the "c" after \xE4 would be read as another hex digit.
    w.Line("!Bearbeitungsnullpunkt (Z=0) = Materialoberfl\xE4" "che!");
    w.Line(" ");
    w.Line("_sprache 0;");
    w.Line("Dimension 1;");
    w.Line(" ");
    for (const std::string& t : toolLines) w.Line(";!(" + t + ")!");
    w.Line(" ");
    w.Line(workpieceLine);

    // The start position: the job's first drawing point, the given point, or none.
    bool haveStart = false;
    f32 sx = s.startX, sy = s.startY;
    if (s.startChoice == 'J') {
        haveStart = true;
        sx = sy = 0;
        // Only the first block is searched; if it holds no usable point, the start stays at (0,
        // 0).
        const std::size_t n = std::min(job.size(), kDatronBlock);
        for (std::size_t i = 0; i < n; ++i) {
            const TVectorRecord& r = job[i];
            if ((r.kind == 10 || r.kind == 11 || r.kind == 12) && DatronRecordFits(r)) {
                sx = r.x;
                sy = r.y;
                break;
            }
        }
    } else if (s.startChoice == 'N') {
        haveStart = true;
    }
    // Holds until the first kind-156 record sets its own reference.
    w.zr = s.startZ;
    w.lastX = s.startX;
    w.lastY = s.startY;
    w.lastZ = 0;
    // The start and end moves go to the safe height itself (depth 0): the
    // output Z there is the start or end z.
    if (haveStart) w.Rapid(sx, sy, 0);

    for (std::size_t at = 0; at < job.size(); at += kDatronBlock) {
        const std::size_t end = std::min(job.size(), at + kDatronBlock);
        for (std::size_t i = at; i < end; ++i) {
            // A record left out does not touch the writer's state; the next one goes on from the
            // last position written.
            if (!DatronRecordFits(job[i])) {
                ++out.skipped;
                continue;
            }
            w.Record(job[i]);
        }
        if (DatronEscPressed()) {
            out.escaped = true;
            return;
        }
    }

    // With the reference at the end z and depth 0, the first move goes to that height above the
    // last point before any sideways travel.
    w.zr = s.endZ;
    w.lastZ = 0;
    w.Rapid(w.lastX, w.lastY, 0);
    if (s.endChoice == 'N' || s.endChoice == 'J') {
        // Choice J puts the no-end value into both coordinates, so only the move to the end height
        // is written; N goes on to the given point.
        const f32 ex = s.endChoice == 'J' ? kDatronNoEnd : s.endX, ey = s.endChoice == 'J' ? kDatronNoEnd : s.endY;
        if (f64(ex) > kDatronEndAbove && f64(ey) > kDatronEndAbove) w.Rapid(ex, ey, 0);
    } else {
        w.Line("Park");
    }
    w.Line(";!Programmende!");
}

bool WriteDatronFile(const std::string& jobFile, const std::string& output, const TDatronSettings& s,
                     const TDatronView& view, i32& skipped) {
    skipped = 0;
    if (output.empty()) return false;
    std::vector<TVectorRecord> job;
    if (!ReadWholeFile(jobFile, job)) {
        ShowErrorNumber(u16(kMsgDatronWriteError));
        return false;
    }
    // The workpiece depth and the tool list come from the job as prepared.
    TExtent3D extent{};
    FileExtent3D(jobFile, true, extent);
    // The workpiece depth is the largest of the job's greatest value and the FEt of the tools
    // listed.
    f64 dw = std::isfinite(extent.max.value) ? f64(extent.max.value) : 0.0;
    auto tools = std::make_unique<TToolTable>();
    std::array<i32, kToolSlots> positions{};
    int count = 0;
    ReadPathFileToolsByName(jobFile, *tools, positions, count);
    std::vector<std::string> toolLines;
    for (int k = 0; k < std::min(count, kToolSlots); ++k) {
        const TToolRecord& t = tools->slots[k];
        toolLines.push_back(ToolSummaryText(t));
        if (std::isfinite(t.FEt) && f64(t.FEt) > dw) dw = t.FEt;
    }
    // Arcs instead of chords when an arc-fitting tolerance is set.
    std::array<u8, kDatronArcToleranceAt + 4> arcRecord{};
    ReadParamRecord(kDatronArcRecord, arcRecord.data(), i32(arcRecord.size()));
    f32 tolerance = 0;
    std::memcpy(&tolerance, arcRecord.data() + kDatronArcToleranceAt, 4);
    if (tolerance > 0 && std::isfinite(tolerance)) {
        // Emptied first so that the result of an earlier run cannot be taken for this one.
        CreateEmptyFile(kDatronFittedJob);
        // Cleared because the test after the call reads it as the outcome of the fitting alone.
        CamError = 0;
        ExchangeServices.reduceAndFitArcs(jobFile, kDatronFittedJob, 0, kDatronArcMaxRadius, tolerance,
                                          kDatronFullTurn);
        if (CamError > 0) return false;
        std::vector<TVectorRecord> fitted;
        // When the fitting yields no records or they cannot be read, the job goes out with its
        // chords.
        if (CountVectorRecords(kDatronFittedJob) > 0 && ReadWholeFile(kDatronFittedJob, fitted)) job.swap(fitted);
    }
    const TExtent2D& lim = LayoutLimits;
    // Width, height and depth, the depth with one per cent added, then the lower left corner.
    // Limits (10, 20) to (110, 70) and depth 10 give "wdef 100, 50, 10.1, 10, 20, 1, 0".
    const std::string workpiece = "wdef " + FormatDatronNumber(f64(lim.max.x) - lim.min.x) + ", " +
                                  FormatDatronNumber(f64(lim.max.y) - lim.min.y) + ", " +
                                  FormatDatronNumber(dw * 1.01) + ", " + FormatDatronNumber(lim.min.x) + ", " +
                                  FormatDatronNumber(lim.min.y) + ", 1, 0";
    const std::string maker = MessageText(kMsgDatronMaker, -39) + " " + DateText() + TimeText();

    TDatronProgram program;
    BuildDatronProgram(job, s, toolLines, workpiece, maker, view, program);
    // Set before the Esc test so that the caller can report the count even without a file.
    skipped = program.skipped;
    if (program.escaped) return false;  // the old program stays
    AsideFile file(output, 1);
    if (!file.Open()) {
        ShowErrorNumber(u16(kMsgDatronWriteError));
        return false;
    }
    file.Write(program.text.data(), i32(program.text.size()));
    if (!file.Commit()) {
        ShowErrorNumber(u16(kMsgDatronWriteError));
        return false;
    }
    return true;
}

}  // namespace quor
