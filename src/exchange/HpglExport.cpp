/*
 * Turns vector records into HP-GL text: PU for moves, PD for draws and SP for pen changes, between
 * start lines and closing lines. Each line passes through HpglOutLine, which sends it to the
 * serial port at once in mode 0 and otherwise collects it in the writer's buffer. THpglWriter
 * carries pen, last move and dot state from record to record, so records must come in drawing
 * order. WriteHpglRecords does not empty the buffer at its end; FlushHpglBuffer has to follow for
 * the rest to reach the sink or file.
 */
#include "exchange/HpglExport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "machine/ComPort.h"

namespace quor {

// Can be pointed at another key test; it must not be null, since WriteHpglRecords calls it
// unchecked.
bool (*HpglEscPressed)() = KernelEscPressed;

namespace {

// Progress and Esc are handled once per block: 12000 records give checks after 5000, 10000 and
// 12000.
constexpr std::size_t kHpglBlockRecords = 5000;

// The offset is added after the division, so it counts in plotter units: x 10 with step 0.5 and
// offset 3 gives 23.
std::string HpglPoint(THpglWriter& w, const char* cmd, f32 x, f32 y) {
    const f64 step = w.settings.StepSize;
    std::string out = cmd;
    out += HpglCoord(f64(x) / step + w.settings.OffsetX, &w.clamped);
    out += w.settings.Separator;
    out += HpglCoord(f64(y) / step + w.settings.OffsetY, &w.clamped);
    out += ';';
    return out;
}

// Clamping comes before the conversion, so a huge value cannot overflow i64. In the default
// rounding mode halves go to the even number: 2.5 gives 2, 3.5 gives 4.
i64 HpglCoordValue(f64 v) {
    if (!std::isfinite(v)) return 0;
    return i64(std::nearbyint(std::clamp(v, -f64(kHpglCoordLimit), f64(kHpglCoordLimit))));
}

// A move and one draw onto its own point: a pen-down line one unit to the
// left, so that the dot leaves a mark.
void HpglDotMark(THpglWriter& w) {
    const f64 step = w.settings.StepSize;
    const i64 mx = HpglCoordValue(f64(w.lastMove.x) / step + w.settings.OffsetX) - 1;
    // No clamp counter is passed here, because the point was counted when its own lines were
    // written.
    HpglOutLine(w, "PD" + std::to_string(mx) + w.settings.Separator +
                       HpglCoord(f64(w.lastMove.y) / step + w.settings.OffsetY) + ";");
    w.dot = 0;
}

// A pending dot mark goes with the dot's own pen, before the change.
void HpglPenChange(THpglWriter& w, i16 n) {
    if (n != w.pen && w.dot == 2) HpglDotMark(w);
    SelectHpglPen(w, n);
}

void HpglRecord(THpglWriter& w, const TVectorRecord& r) {
    switch (r.kind) {
        case 10:
        case 12:
            HpglOutLine(w, HpglPoint(w, "PD", r.x, r.y));
            if (w.drawTo != nullptr) w.drawTo(r.x, r.y);
            // The dot state is 1 after a move and 2 after a first draw onto that same point; any
            // further draw sets it to 0, as the pen has then left a line.
            w.dot = (w.dot == 1 && r.x == w.lastMove.x && r.y == w.lastMove.y) ? 2 : 0;
            break;
        case 11: {
            // The mark is drawn from lastMove, so it must go out before this move overwrites it.
            if (w.dot == 2) HpglDotMark(w);
            w.dot = 1;
            w.lastMove = r;
            if (w.pen == 0) SelectHpglPen(w, 1);
            HpglOutLine(w, HpglPoint(w, "PU", r.x, r.y));
            if (w.moveTo != nullptr) w.moveTo(r.x, r.y);
            break;
        }
        case 128:
            // Kind 128 counts pens from 0 in x, so x 2 selects pen 3; kind 157 holds the pen
            // number itself in value.
            HpglPenChange(w, i16(std::clamp<i64>(HpglCoordValue(r.x) + 1, -32768, 32767)));
            break;
        case 157:
            HpglPenChange(w, i16(std::clamp<i64>(HpglCoordValue(r.value), -32768, 32767)));
            break;
        default:
            break;
    }
}

}  // namespace

void HpglStartLines(THpglWriter& w) {
    HpglOutLine(w, "IN;");
    HpglOutLine(w, "VS" + HpglCoord(w.settings.HpglSpeed) + ";");
}

// The counter goes up only for finite values beyond the limit; a value that is not finite is
// written as 0 and not counted.
std::string HpglCoord(f64 v, i32* clamped) {
    if (clamped != nullptr && std::isfinite(v) && std::fabs(v) > f64(kHpglCoordLimit)) ++*clamped;
    return std::to_string(HpglCoordValue(v));
}

// A sink takes precedence over the file. The buffer is emptied even when nothing could be written,
// so after a failure the remaining text is dropped instead of piling up.
void FlushHpglBuffer(THpglWriter& w) {
    if (w.buffer.empty()) return;
    if (w.sink != nullptr) {
        *w.sink += w.buffer;
    } else if (w.fileOpen && !w.failed) {
        w.file->Write(w.buffer.data(), i32(w.buffer.size()));
        if (w.file->Failed()) w.failed = true;
    }
    w.buffer.clear();
}

void HpglOutLine(THpglWriter& w, const std::string& text) {
    const std::string line = text + "\r\n";
    if (w.mode == 0) {
        for (char c : line) {
            // After a port error the rest of the line is skipped, and so are later lines while
            // ComError stays set.
            if (ComError != 0) break;
            ComWriteByte(u8(c));
        }
        return;
    }
    if (w.buffer.size() + line.size() >= kHpglBufferSize) FlushHpglBuffer(w);
    w.buffer += line;
}

void SelectHpglPen(THpglWriter& w, i16 n) {
    if (n == w.pen) return;
    w.pen = n;
    HpglOutLine(w, "SP" + std::to_string(n) + ";");
}

// False means only that Esc was pressed; file errors show in w.failed and port errors in ComError.
// With one record or none, just the start lines are written.
bool WriteHpglRecords(THpglWriter& w, const TVectorRecord* records, std::size_t count) {
    HpglStartLines(w);
    if (count <= 1) return true;
    KernelProgressBeginPart(i32(count));
    for (std::size_t at = 0; at < count; at += kHpglBlockRecords) {
        const std::size_t end = std::min(count, at + kHpglBlockRecords);
        for (std::size_t k = at; k < end; ++k) HpglRecord(w, records[k]);
        KernelProgressShow(i32(end));
        if (HpglEscPressed()) {
            w.aborted = true;
            ShowErrorNumber(u16(kMsgHpglAborted));
            return false;
        }
    }
    HpglOutLine(w, std::string("PU0") + w.settings.Separator + "0;");
    HpglOutLine(w, "SP0;");
    return true;
}

}  // namespace quor
