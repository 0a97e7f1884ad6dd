/*
 * Walks a job's vector records and turns them into pairs of NCI lines. WriteNciJob optionally has
 * arcs fitted into a temporary job, loads the records and feeds them one by one to a TNciWriter,
 * whose sink passes the text to a file that is committed at the end. The writer is a state
 * machine: setting records change feed, depths and station, a rapid is only remembered, and the
 * next cutting record brings out the approach and the move. Header must come first and End last,
 * since End also flushes the remaining text.
 */
#include "exchange/NciExport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exchange/ExchangeServices.h"
#include "exchange/FileExchangeServices.h"
#include "exchange/SorFormat.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"

namespace quor {

bool (*NciEscPressed)() = KernelEscPressed;

namespace {

constexpr TParamRecord kNciArcRecord = 0;
// Byte offset of an f32 that is not aligned, which is why it is copied out with memcpy.
constexpr i32 kNciArcToleranceAt = 27;
constexpr u8 kNciArcCentreMode = 1;  // the fitter's kind-19 centre records
constexpr f32 kNciArcMaxRadius = 10000.0f;
constexpr f32 kNciFullTurn = 6.2831855f;
constexpr const char* kNciFittedJob = "VekAR2.TMP";

// Line targets are rounded before they are compared with the last position, so a step too small to
// show in the file gives no line: after x = 1, x = 1.0004 becomes 1 again.
f32 NciRound3(f32 v) { return f32(std::round(f64(v) * 1000.0) / 1000.0); }

bool NciFits(f64 v) { return std::isfinite(v) && std::fabs(v) <= kNciLargestValue; }

// False for a record whose values the file cannot carry.
bool NciRecordFits(const TVectorRecord& r) {
    switch (r.kind) {
    case 10:
    case 11:
    case 12:
    case 19: return NciFits(r.x) && NciFits(r.y) && NciFits(r.value);
    // Only value is read from kind 155, and it is tested for being a number but not for size. Kind
    // 157 likewise has nothing in y that Record uses.
    case 155: return std::isfinite(r.value);
    case 156: return NciFits(r.x) && NciFits(r.y) && NciFits(r.value);
    case 157: return NciFits(r.x) && NciFits(r.value);
    default: return true;
    }
}

// The depth of a record as the NCI z (up); never "-0".
f64 NciUp(f64 depth) { return 0.0 - depth; }

bool NciAsideSink(void* context, const std::string& bytes) {
    auto* f = static_cast<AsideFile*>(context);
    f->Write(bytes.data(), i32(bytes.size()));
    return !f->Failed();
}

bool NciStringSink(void* context, const std::string& bytes) {
    *static_cast<std::string*>(context) += bytes;
    return true;
}

}  // namespace

namespace {

// FormatNciReal into out (room for kSorNumberMax + 1 characters); the length.
std::size_t NciRealTo(char* out, f64 v) {
    std::size_t n = FormatSorNumberTo(out, v);
    if (std::memchr(out, '.', n) == nullptr) out[n++] = '.';
    return n;
}

}  // namespace

std::string FormatNciReal(f64 v) {
    std::string s = FormatSorNumber(v);
    if (s.find('.') == std::string::npos) s += '.';
    return s;
}

std::string FormatNciInt(f64 v) {
    // llround has no defined result for NaN or for values outside its range, so numbers that are
    // not finite become 0 and the rest are clamped.
    if (!std::isfinite(v)) v = 0;
    return std::to_string(std::llround(std::clamp(v, -9.0e15, 9.0e15)));
}

void TNciWriter::Flush() {
    if (buffer.empty()) return;
    // A failure stays set and the buffer is emptied all the same; the caller has to look at
    // failed, as no error is returned.
    if (sink == nullptr || !sink(context, buffer)) failed = true;
    buffer.clear();
}

void TNciWriter::Put(const std::string& line) {
    // The 2 is for CR LF. Flushing before the append keeps a line whole within one call of the
    // sink, even a line longer than the buffer.
    if (buffer.size() + line.size() + 2 > std::size_t(kNciOutputBuffer)) Flush();
    buffer += line;
    buffer += "\r\n";
}

std::string TNciWriter::FeedText(f64 f) {
    // The feed is modal: a repeated value goes out as -1. Otherwise the job's value is multiplied
    // by 1000, so 1.5 gives "1500.". Feed has the same rule written out in place, and the two
    // share feedWritten, so they must be changed together.
    if (f == feedWritten) return "-1.";
    feedWritten = f;
    return FormatNciReal(f * 1000.0);
}

void TNciWriter::Header() {
    Put("1011");
    std::string zeros;
    for (int k = 0; k < 10; ++k) zeros += k ? " 0." : "0.";
    Put(zeros);
    Put("1012");
    Put("0 0 1 0 0 0 0 0 0 0");
    Put("1013");
    Put("0 10. 0. 1 0 0 0 0 2 C:\\");
}

// The station fills values 4 to 6, the spindle is value 8 and the feed value 9; the NCI import
// takes number, spindle and feed from values 4, 8 and 9. The feed goes out as the job has it,
// without the factor 1000 of the move lines.
std::string TNciWriter::ToolLine() const {
    const std::string st = FormatNciInt(station);
    return "0 1 1 " + st + " " + st + " " + st + " 0 " + FormatNciInt(spindle) + " " + FormatNciReal(feed) +
           " 0 0. 0. 0. " + FormatNciReal(endPosition[0]) + " " + FormatNciReal(endPosition[1]) + " " +
           FormatNciReal(endPosition[2]) + " 0 1.";
}

// Without a station change this is a plain rapid pair. On a later change the rapid goes out first,
// still under the old tool, followed by 1002 and the tool line. For the first tool, 1001 and its
// tool line are written in place of the move.
void TNciWriter::Rapid(const TVectorRecord& p) {
    const std::string line =
        "0 " + FormatNciReal(p.x) + " " + FormatNciReal(p.y) + " " + FormatNciReal(NciUp(p.value)) + " -2.";
    if (stationWritten == station) {
        Put("0");
        Put(line);
    } else {
        if (firstTool) {
            Put("1001");
            firstTool = false;
        } else {
            Put("0");
            Put(line);
            Put("1002");
        }
        stationWritten = station;
        spindleWritten = spindle;
        Put(ToolLine());
    }
    last = p;
}

void TNciWriter::Feed(const TVectorRecord& p, f64 f) {
    // The hot line of every job: built in place, without string temporaries.
    std::array<char, 8 + 4 * (kSorNumberMax + 2)> line{};
    // The longest text is "1", CR, LF, "0", four times a blank, a number and its point, then CR,
    // LF. That makes 6 + 4 * (kSorNumberMax + 2) characters, two fewer than the array holds.
    std::size_t n = 0;
    line[n++] = '1';
    line[n++] = '\r';
    line[n++] = '\n';
    line[n++] = '0';
    for (const f64 v : {f64(p.x), f64(p.y), NciUp(p.value)}) {
        line[n++] = ' ';
        n += NciRealTo(line.data() + n, v);
    }
    line[n++] = ' ';
    if (f == feedWritten) {
        std::memcpy(line.data() + n, "-1.", 3);
        n += 3;
    } else {
        feedWritten = f;
        n += NciRealTo(line.data() + n, f * 1000.0);
    }
    line[n++] = '\r';
    line[n++] = '\n';
    // Code line and parameter line are appended together, so a flush cannot part them.
    if (buffer.size() + n > std::size_t(kNciOutputBuffer)) Flush();
    buffer.append(line.data(), n);
    last = p;
}

// Brings out the remembered rapid: lift at the last position, cross at clearance height, then
// plunge. Heights are kept as depths, so clearance 5 gives h = -5, written as z 5. With depth 2
// the plunge follows because 2 > -5, and ends at z -2. Nothing happens when no rapid is due.
void TNciWriter::Approach(f64 depth) {
    if (!rapidDue) return;
    const f32 h = f32(NciUp(clearance));
    if (h != last.value) {
        last.value = h;
        Rapid(last);
    }
    target.value = h;
    Rapid(target);
    if (depth > f64(h)) {
        target.value = f32(depth);
        Feed(target, plungeFeed);
    }
    rapidDue = false;
}

// The arc stays at the depth already reached: z comes from last, and the end record's own value is
// not used. A centre value other than 0 means counter-clockwise.
void TNciWriter::ArcOut(const TVectorRecord& p) {
    const char* code = centre.value != 0 ? "3" : "2";
    Put(code);
    std::string line = "0 0 " + FormatNciReal(p.x) + " " + FormatNciReal(p.y) + " " + FormatNciReal(centre.x) + " " +
                       FormatNciReal(centre.y) + " " + FormatNciReal(NciUp(last.value)) + " ";
    line += FeedText(feed);
    Put(line);
    last.x = p.x;
    last.y = p.y;
    if (view.mark) view.mark(p.x, p.y);
    if (view.moveTo) view.moveTo(p.x, p.y);
}

void TNciWriter::Record(TVectorRecord r) {
    if (!NciRecordFits(r)) {
        ++skipped;
        return;
    }
    switch (r.kind) {
    case 11:
        if (view.moveTo) view.moveTo(r.x, r.y);
        target = r;
        target.value = f32(NciUp(clearance));
        // No line is written yet. Of several rapids in a row the last one counts, and setting
        // records that follow can still change tool and clearance before Approach runs.
        rapidDue = true;
        break;
    case 10:
        // A centre record (kind 19) makes the next kind 10 or 12 the end point of an arc. Kind 10
        // cuts at the tool depth of record 156, kind 12 carries its own depth.
        if (arcPending) {
            Approach(toolDepth);
            ArcOut(r);
            arcPending = false;
            break;
        }
        r.x = NciRound3(r.x);
        r.y = NciRound3(r.y);
        if (r.x != last.x || r.y != last.y || f32(toolDepth) != last.value) {
            Approach(toolDepth);
            if (view.lineTo) view.lineTo(r.x, r.y);
            r.value = f32(toolDepth);
            Feed(r, feed);
        }
        break;
    case 12:
        if (arcPending) {
            Approach(target.value);
            ArcOut(r);
            arcPending = false;
            break;
        }
        r.x = NciRound3(r.x);
        r.y = NciRound3(r.y);
        if (r.x != last.x || r.y != last.y || r.value != last.value) {
            // The target lies at clearance height after a kind 11, so with the clearance unchanged
            // no separate plunge comes out here; the record itself leads down.
            Approach(target.value);
            if (r.x != last.x || r.y != last.y) {
                if (view.lineTo) view.lineTo(r.x, r.y);
                Feed(r, feed);
            } else if (r.value != last.value) {
                // A change of depth on the spot is a plunge and takes the plunge feed.
                Feed(r, plungeFeed);
            }
        }
        break;
    case 19:
        centre = r;
        arcPending = true;
        break;
    case 155:
        // A negative value keeps the plunge feed set before.
        if (r.value >= 0) plungeFeed = r.value;
        break;
    case 156:
        feed = r.x;
        toolDepth = r.y;
        clearance = r.value;
        break;
    case 157:
        spindle = r.x;
        station = i32(std::lround(std::clamp(f64(r.value), -2.0e9, 2.0e9)));
        break;
    default: break;
    }
}

void TNciWriter::End() {
    Put("1003");
    Put(FormatNciReal(endPosition[0]) + " " + FormatNciReal(endPosition[1]) + " " + FormatNciReal(endPosition[2]));
    Flush();
}

std::string NciTextOf(const TVectorRecord* job, i32 count, const std::array<f32, 3>& endPosition) {
    std::string text;
    auto w = std::make_unique<TNciWriter>();
    w->endPosition = endPosition;
    w->sink = NciStringSink;
    w->context = &text;
    w->Header();
    for (i32 i = 0; i < count; ++i) w->Record(job[i]);
    w->End();
    return text;
}

bool WriteNciJob(const std::string& jobFile, const std::string& output, const std::array<f32, 3>& endPosition,
                 void (*prepare)(TNciWriter& w)) {
    if (output.empty()) return false;
    std::string input = jobFile;
    std::array<u8, kNciArcToleranceAt + 4> arcRecord{};
    ReadParamRecord(kNciArcRecord, arcRecord.data(), i32(arcRecord.size()));
    f32 tolerance = 0;
    std::memcpy(&tolerance, arcRecord.data() + kNciArcToleranceAt, 4);
    if (tolerance > 0 && std::isfinite(tolerance)) {
        // The fitted job is emptied and CamError cleared first, so that neither an older result
        // nor an older error is taken for this run's.
        CreateEmptyFile(kNciFittedJob);
        CamError = 0;
        ExchangeServices.reduceAndFitArcs(jobFile, kNciFittedJob, kNciArcCentreMode, kNciArcMaxRadius, tolerance,
                                          kNciFullTurn);
        // A fitting that failed or was cancelled writes nothing; its error stays pending.
        if (CamError > 0) return false;
        // An empty result falls back on the job as it was given.
        if (CountVectorRecords(kNciFittedJob) > 0) input = kNciFittedJob;
    }
    std::vector<TVectorRecord> job;
    if (!ReadWholeFile(input, job)) {
        ShowErrorNumber(u16(kMsgNciWriteError));
        return false;
    }
    AsideFile file(output, 1);
    if (!file.Open()) {
        ShowErrorNumber(u16(kMsgNciWriteError));
        return false;
    }
    auto writer = std::make_unique<TNciWriter>();
    writer->endPosition = endPosition;
    writer->sink = NciAsideSink;
    writer->context = &file;
    // Runs before the first line is written, so the drawing callbacks set here see every move.
    if (prepare != nullptr) prepare(*writer);
    writer->Header();
    KernelProgressBeginPart(std::max<i32>(i32(job.size()), 1));
    for (std::size_t i = 0; i < job.size(); ++i) {
        if ((i & 255) == 0) KernelProgressShow(i32(i));
        writer->Record(job[i]);
        if (NciEscPressed()) return false;  // the aside file goes, the old file stays
        if (writer->failed) break;
    }
    // End flushes the rest of the buffer and can itself fail, so failed is tested again before the
    // commit.
    if (!writer->failed) writer->End();
    if (writer->failed || !file.Commit()) {
        ShowErrorNumber(u16(kMsgNciWriteError));
        return false;
    }
    return true;
}

}  // namespace quor
