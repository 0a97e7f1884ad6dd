#include "exchange/SorExport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "exchange/CircleContours.h"
#include "exchange/ExchangeServices.h"
#include "exchange/FileExchangeServices.h"
#include "exchange/SorFormat.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CorrFiles.h"

namespace quor {

bool (*SorEscPressed)() = KernelEscPressed;

namespace {

constexpr TParamRecord kSorArcRecord = 0;
constexpr i32 kSorArcToleranceAt = 27;
constexpr u8 kSorArcRecordsMode = 0;  // the fitter's mode that writes kind-13 arcs
constexpr f32 kSorArcMaxRadius = 10000.0f;
constexpr f32 kSorFullTurn = 6.2831855f;
constexpr f64 kSorNear = 0.002;       // a line-to this close to the last point is left out
constexpr f64 kSorSamePoint = 0.001;  // a 2D point this close to its move is the move's point
constexpr f64 kSorLargestRadius = 9999.999;
constexpr f64 kSorRadToDeg = 180.0 / kPi;

f32 SorRound3(f32 v) { return f32(std::round(f64(v) * 1000.0) / 1000.0); }

bool SorFits(f64 v) { return std::isfinite(v) && std::fabs(v) <= kSorLargestValue; }

// False for a record whose values the program cannot carry.
bool SorRecordFits(const TVectorRecord& r) {
    switch (r.kind) {
    case 10:
    case 11:
    case 12: return SorFits(r.x) && SorFits(r.y) && SorFits(r.value);
    case 13: return SorFits(r.x) && std::isfinite(r.y) && std::isfinite(r.value) && r.x > 0;
    case 128: return SorFits(r.x);
    case 156: return SorFits(r.y) && SorFits(r.value);
    case 157: return SorFits(r.value);
    default: return true;
    }
}

bool SorAsideSink(void* context, const char* bytes, i32 n) {
    auto* f = static_cast<AsideFile*>(context);
    f->Write(bytes, n);
    return !f->Failed();
}

i32 SorRoundInt(f64 v) { return i32(std::lround(std::clamp(v, -2.0e9, 2.0e9))); }

}  // namespace

void TSorWriter::Flush() {
    if (fill <= 0) return;
    const bool ok = sink != nullptr && sink(context, buffer.data(), fill);
    lastWriteFailed = !ok;
    if (!ok) stopped = true;
    fill = 0;
}

void TSorWriter::PutBytes(const char* text, i32 n) {
    if (fill >= kSorBufferSize - n) Flush();
    const i32 take = std::min(n, kSorBufferSize - fill);
    std::memcpy(buffer.data() + fill, text, std::size_t(take));
    fill += take;
}

void TSorWriter::Put(const std::string& text) { PutBytes(text.data(), i32(text.size())); }

void TSorWriter::Line(const char* keyword, std::initializer_list<f64> numbers) {
    std::array<char, 80> text{};
    std::size_t n = std::strlen(keyword);
    std::memcpy(text.data(), keyword, n);
    for (const f64 v : numbers) {
        if (n + 1 + kSorNumberMax + 2 > text.size()) break;
        text[n++] = ' ';
        n += FormatSorNumberTo(text.data() + n, v);
    }
    text[n++] = '\r';
    text[n++] = '\n';
    PutBytes(text.data(), i32(n));
}

void TSorWriter::Begin() {
    lastKind = 11;
    lastX = lastY = lastZ = 0;
    raised = true;
    toolDepth = depthOffset = 0;
    lastTool = 0;
    skipped = 0;
    fill = 0;
    lastWriteFailed = stopped = false;
    Put(std::string("PR ") + kSorMainName + kSorLineEnd);
    if (reRa) Put(std::string("RE") + kSorLineEnd);
}

void TSorWriter::WriteSorToolLine(i32 n) {
    if (n < 1) n = 1;
    if (n == lastTool) return;
    Put("WZ " + std::to_string(n) + kSorLineEnd);
    lastTool = n;
}

void TSorWriter::Retract() { Line("D3A", {lastX, lastY, 0.0}); }

void TSorWriter::Plunge() { Line("D3A", {lastX, lastY, (toolDepth + depthOffset) * zFactor}); }

// The "OB" line of an arc that begins at the current point, which then moves
// to the arc's end; nothing for a sweep that rounds to 0 at 1/1000 radian.
void TSorWriter::Arc(TVectorRecord& r, bool moveFirst) {
    const f64 sweep = r.value;
    if (std::lround(sweep * 1000.0) == 0) return;
    const f64 start = r.y;
    f64 radius = r.x = SorRound3(r.x);
    if (moveFirst) Line("M", {lastX, lastY});
    radius = std::min(radius, kSorLargestRadius);
    Put("OB " + FormatSorAngle(start * kSorRadToDeg) + " " + FormatSorNumber(sweep * kSorRadToDeg) + " " +
        FormatSorNumber(radius) + kSorLineEnd);
    const f64 cx = lastX - radius * std::cos(start), cy = lastY - radius * std::sin(start);
    lastX = cx + radius * std::cos(start + sweep);
    lastY = cy + radius * std::sin(start + sweep);
}

void TSorWriter::Record3D(TVectorRecord& r) {
    switch (r.kind) {
    case 11:
        r.x = SorRound3(r.x);
        r.y = SorRound3(r.y);
        if (!raised) Retract();
        Line("M", {r.x, r.y});
        raised = false;
        break;
    case 10: {
        r.x = SorRound3(r.x);
        r.y = SorRound3(r.y);
        if (lastKind == 11 || lastKind == 12) Plunge();
        if (std::hypot(r.x - lastX, r.y - lastY) >= kSorNear) Line("D", {r.x, r.y});
        break;
    }
    case 12:
        r.x = SorRound3(r.x);
        r.y = SorRound3(r.y);
        if (lastKind == 11 || f64(r.value) != lastZ) Line("D3A", {r.x, r.y, (f64(r.value) + depthOffset) * zFactor});
        else if (std::hypot(r.x - lastX, r.y - lastY) >= kSorNear) Line("D", {r.x, r.y});
        break;
    case 13:
        if (lastKind == 11) Plunge();
        Arc(r, false);
        lastKind = 13;
        return;
    case 156:
        toolDepth = r.y;
        depthOffset = r.value;
        return;
    case 157:
        if (!raised) Retract();
        WriteSorToolLine(SorRoundInt(r.value));
        raised = true;
        return;
    default: return;
    }
    lastKind = r.kind;
    lastX = r.x;
    lastY = r.y;
    lastZ = r.value;
}

void TSorWriter::Record2D(std::vector<TVectorRecord>& job, std::size_t i) {
    TVectorRecord& r = job[i];
    switch (r.kind) {
    case 11:
        r.x = SorRound3(r.x);
        r.y = SorRound3(r.y);
        break;
    case 10:
    case 12:
        r.x = SorRound3(r.x);
        r.y = SorRound3(r.y);
        if (lastKind == 11) {
            if (std::hypot(r.x - lastX, r.y - lastY) < kSorSamePoint) {
                const bool last = i + 1 >= job.size();
                const u8 next = last ? 0 : job[i + 1].kind;
                // A contour that goes on keeps its move pending.
                if (!last && (next == 10 || next == 12 || next == 13)) return;
                Line("PIK", {r.x, r.y});
            } else {
                Line("M", {lastX, lastY});
                Line("D", {r.x, r.y});
            }
        } else {
            if (std::hypot(r.x - lastX, r.y - lastY) < kSorNear) return;
            Line("D", {r.x, r.y});
        }
        break;
    case 13:
        if (std::lround(f64(r.value) * 1000.0) == 0) return;
        Arc(r, lastKind == 11);
        lastKind = 13;
        return;
    case 128:
        if (zFactor != 0) WriteSorToolLine(SorRoundInt(f64(r.x)) + 1);
        return;
    default: return;
    }
    lastKind = r.kind;
    lastX = r.x;
    lastY = r.y;
    lastZ = r.value;
}

void TSorWriter::Record(std::vector<TVectorRecord>& job, std::size_t i) {
    if (!SorRecordFits(job[i])) {
        ++skipped;
        return;
    }
    if (Is3D()) Record3D(job[i]);
    else Record2D(job, i);
}

void TSorWriter::End() {
    if (stopped) return;
    if (Is3D() && !raised && (lastKind == 10 || lastKind == 12)) Retract();
    if (reRa) Put(std::string("RA") + kSorLineEnd);
    Put(std::string("END") + kSorLineEnd);
    Flush();
}

bool WriteSorProgram(const std::string& jobFile, const std::string& output, bool reRa, i16 zFactor,
                     bool& threeD) {
    const bool mode = threeD;
    threeD = true;  // stopped until the program is whole
    if (output.empty()) return false;
    std::string input = jobFile;
    std::array<u8, kSorArcToleranceAt + 4> arcRecord{};
    ReadParamRecord(kSorArcRecord, arcRecord.data(), i32(arcRecord.size()));
    f32 tolerance = 0;
    std::memcpy(&tolerance, arcRecord.data() + kSorArcToleranceAt, 4);
    if (tolerance > 0 && std::isfinite(tolerance)) {
        CreateEmptyFile(kSorFittedJob);
        CamError = 0;
        ExchangeServices.reduceAndFitArcs(jobFile, kSorFittedJob, kSorArcRecordsMode, kSorArcMaxRadius, tolerance,
                                          kSorFullTurn);
        // A fitting that failed or was cancelled writes nothing; its error stays pending.
        if (CamError > 0) return false;
        if (CountVectorRecords(kSorFittedJob) > 0) {
            if (reRa) MergeCircleContours(kSorFittedJob, tolerance);
            input = kSorFittedJob;
        }
    }
    std::vector<TVectorRecord> job;
    if (!ReadWholeFile(input, job)) {
        ShowErrorNumber(u16(kMsgSorWriteError));
        return false;
    }
    AsideFile file(output, 1);
    if (!file.Open()) {
        ShowErrorNumber(u16(kMsgSorWriteError));
        return false;
    }
    auto writer = std::make_unique<TSorWriter>();
    writer->threeD = mode;
    writer->reRa = reRa;
    writer->zFactor = zFactor;
    writer->sink = SorAsideSink;
    writer->context = &file;
    writer->Begin();
    KernelProgressBeginPart(std::max<i32>(i32(job.size()), 1));
    bool escaped = false;
    for (std::size_t i = 0; i < job.size(); ++i) {
        if ((i & 255) == 0) KernelProgressShow(i32(i));
        writer->Record(job, i);
        if (SorEscPressed()) {
            escaped = true;
            break;
        }
    }
    if (escaped) {
        writer->stopped = true;
    } else {
        writer->End();
    }
    if (escaped) return false;  // the aside file goes, the old program stays
    if (writer->stopped || !file.Commit()) {
        ShowErrorNumber(u16(kMsgSorWriteError));
        return false;
    }
    threeD = false;
    return true;
}

bool JobHasDepthData(const std::string& jobFile) {
    std::vector<TVectorRecord> job;
    if (!ReadWholeFile(jobFile, job)) return false;
    for (const TVectorRecord& r : job) {
        if (r.kind >= 150 && r.kind <= 157) return true;
        if ((r.kind == 10 || r.kind == 12) && r.value > 0 && r.value != 1.0f) return true;
    }
    return false;
}

}  // namespace quor
