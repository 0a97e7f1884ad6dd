/*
 * Turns a job of vector records into a DXF text that holds a single ENTITIES section, drawn as
 * polylines or as lines and arcs. WriteDxfFile may first have arcs fitted, then reads the job
 * block by block and hands each record to a TDxfWriter. The writer needs Begin first and End last;
 * between them Record keeps the current point and layer, and Put collects text that Flush passes
 * to the sink. The text grows in a file beside the output, which is put in place after the whole
 * job was read, written and closed without an error.
 */
#include "exchange/DxfExport.h"

#include <algorithm>
#include <charconv>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "exchange/ExchangeServices.h"
#include "exchange/ExportSettings.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"

namespace quor {

bool (*DxfEscPressed)() = KernelEscPressed;

namespace {

constexpr TParamRecord kDxfArcRecord = 0;
constexpr i32 kDxfArcToleranceAt = 27;
constexpr u8 kDxfArcRecordsMode = 0;  // the fitter's mode that writes kind-13 arcs
constexpr f32 kDxfArcMaxRadius = 10000.0f;
constexpr u16 kMsgDxfWriteError = 8;
constexpr i32 kDxfFileErrorBase = 10000;  // error box: the file error's number
constexpr f64 kDxfArcJoin = 0.001;  // a line this close after an arc's end is its end point again

i32 gDxfSkipped = 0;

// Callers pass the value after scaling, since that is the number written. NaN and infinity fail
// too.
bool DxfFits(f64 v) { return std::isfinite(v) && std::fabs(v) <= kDxfLargestValue; }

// Rounds halves away from zero and clamps to 16 bits: 2.5 gives 3, 40000 gives 32767. NaN would
// pass through the clamp into an undefined conversion, so callers test for finite values first.
i16 DxfLayerOf(f64 v) {
    const f64 r = std::round(v);
    return i16(std::clamp(r, f64(std::numeric_limits<i16>::min()), f64(std::numeric_limits<i16>::max())));
}

// A short write without an I/O error, as on a full disk, also counts as failed.
bool DxfFileSink(void* context, const char* bytes, i32 n) {
    auto* f = static_cast<TFile*>(context);
    i64 done = 0;
    sys::BlockWrite(*f, bytes, n, &done);
    return IOResult() == 0 && done == n;
}

}  // namespace

// Returns the length; the text has no guaranteed terminating zero, so callers must use the count.
// size must be at least 1. to_chars writes a point as decimal sign whatever the locale; snprintf
// steps in when the buffer is too small and may cut the text. With 3 decimals, -0.0004 becomes
// "-0.000" and leaves as "0.000".
std::size_t DxfFormatNumber(char* out, std::size_t size, f64 v, int decimals) {
    const int d = std::clamp(decimals, 0, 8);
    auto [end, ec] = std::to_chars(out, out + size, v, std::chars_format::fixed, d);
    std::size_t n = ec == std::errc() ? std::size_t(end - out)
                                      : std::size_t(std::max(0, std::snprintf(out, size, "%.*f", d, v)));
    n = std::min(n, size - 1);
    // A value that rounds to zero is written without its sign.
    if (n > 1 && out[0] == '-' && std::string_view(out, n).find_first_not_of("-0.") == std::string_view::npos) {
        std::memmove(out, out + 1, n - 1);
        --n;
    }
    // No more than 20 characters; the writers refuse larger values first.
    return std::min<std::size_t>(n, 20);
}

std::string DxfNumber(f64 v, int decimals) {
    // Even the largest f64 fits: 309 digits, sign, point and 8 decimals make 319 characters.
    std::array<char, 400> text{};
    return std::string(text.data(), DxfFormatNumber(text.data(), text.size(), v, decimals));
}

// Resets the state of an earlier run but leaves sink and context, which the caller sets. The
// current point starts at the origin, so a line before any move begins there.
void TDxfWriter::Begin(int entityMode, int decimalPlaces, f64 factor, i16 startLayer) {
    mode = entityMode;
    decimals = std::clamp(decimalPlaces, 0, 8);
    // An arc's ends follow from its radius and angles, so coarse angles move them: at radius 1000,
    // two decimals allow an error of 0.005 degrees, about 0.09 units; four decimals allow about
    // 0.0009.
    arcDecimals = std::max(decimals, 4);
    scale = factor;
    SetLayer(startLayer);
    prevX = prevY = 0;
    afterArc = false;
    lastKind = 0;
    skipped = 0;
    fill = 0;
    writeError = false;
    Put("  0\r\nSECTION\r\n");
    Put("  2\r\nENTITIES\r\n");
}

// After a failed write the buffer is still emptied but the sink is not called again, so callers
// may go on putting text; writeError stays set until the next Begin.
void TDxfWriter::Flush() {
    if (fill == 0) return;
    if (!writeError && sink != nullptr && !sink(context, buffer.data(), fill)) writeError = true;
    fill = 0;
}

void TDxfWriter::SetLayer(i16 l) {
    layer = l;
    layerText = std::to_string(l);
}

void TDxfWriter::PutNumber(f64 v, int places) {
    std::array<char, 64> text{};
    Put(std::string_view(text.data(), DxfFormatNumber(text.data(), text.size(), v, places)));
}

void TDxfWriter::Put(std::string_view text) {
    const i32 n = i32(text.size());
    // Flushing first keeps the order of the text, also for a piece larger than the buffer, which
    // goes straight to the sink below.
    if (fill >= kDxfBufferSize - n) Flush();
    if (n > kDxfBufferSize) {
        if (!writeError && sink != nullptr && !sink(context, text.data(), n)) writeError = true;
        return;
    }
    std::memcpy(buffer.data() + fill, text.data(), std::size_t(n));
    fill += n;
}

// The current point is kept in unscaled job units and scale is applied on writing. Limits are
// tested before an entity's first group goes out, so a refused record leaves no half entity and
// the current point unchanged.
void TDxfWriter::Record(const TVectorRecord& r) {
    const f64 x = r.x, y = r.y, v = r.value;
    auto head = [this](std::string_view entity) {
        Put("  0\r\n");
        Put(entity);
        Put("\r\n  8\r\n");
        Put(layerText);
        Put("\r\n");
    };
    auto group = [this](std::string_view code, std::string_view value) {
        Put(code);
        Put("\r\n");
        Put(value);
        Put("\r\n");
    };
    auto number = [this](std::string_view code, f64 value, int places) {
        Put(code);
        Put("\r\n");
        PutNumber(value, places);
        Put("\r\n");
    };
    auto vertex = [&](f64 vx, f64 vy, f64 z, bool atZero) {
        head("VERTEX");
        number(" 10", vx * scale, decimals);
        number(" 20", vy * scale, decimals);
        if (atZero) group(" 30", "0.0");
        else number(" 30", z * scale, decimals);
    };
    // Layer switches count in every mode, so they are handled before the modes part: kind 128
    // carries the layer in x, kind 157 in value.
    switch (r.kind) {
    case 128:
        if (!std::isfinite(x)) {
            ++skipped;
            return;
        }
        SetLayer(DxfLayerOf(x));
        return;
    case 157:
        if (!std::isfinite(v)) {
            ++skipped;
            return;
        }
        SetLayer(DxfLayerOf(v));
        return;
    default: break;
    }
    if (mode == kDxfPolylines) {
        if (r.kind == 11) {
            if (!DxfFits(x * scale) || !DxfFits(y * scale)) {
                ++skipped;
                return;
            }
            // lastKind 10 means a polyline is open. A move closes it but writes nothing itself, so
            // several moves in a row give no empty polylines.
            if (lastKind == 10) head("SEQEND");
            lastKind = 11;
            prevX = x;
            prevY = y;
        } else if (r.kind == 10 || r.kind == 12) {
            if (!DxfFits(x * scale) || !DxfFits(y * scale) || !DxfFits(v * scale)) {
                ++skipped;
                return;
            }
            // A line before any move starts its polyline at the current
            // point too: a vertex outside a polyline is no valid entity.
            if (lastKind != 10) {
                head("POLYLINE");
                group(" 66", "1");
                group(" 10", "0.0");
                group(" 20", "0.0");
                group(" 30", "0.0");
                vertex(prevX, prevY, 0, true);
            }
            vertex(x, y, v, false);
            // Kind 12 is stored as 10 as well, so both kinds continue the same polyline.
            lastKind = 10;
            prevX = x;
            prevY = y;
        }
        return;
    }
    if (mode != kDxfLinesArcs && mode != kDxfLinesArcsLayerOne) return;
    switch (r.kind) {
    case 11:
        if (!DxfFits(x * scale) || !DxfFits(y * scale)) {
            ++skipped;
            return;
        }
        prevX = x;
        prevY = y;
        return;
    case 10:
    case 12: {
        if (!DxfFits(x * scale) || !DxfFits(y * scale)) {
            ++skipped;
            return;
        }
        // The first accepted line after an arc uses up the flag, whether it is dropped or drawn.
        // The distance is compared in job units, before scaling.
        if (afterArc) {
            afterArc = false;
            // The arc's own end point: no line, the job's point goes on.
            if (std::fabs(x - prevX) <= kDxfArcJoin && std::fabs(y - prevY) <= kDxfArcJoin) {
                prevX = x;
                prevY = y;
                return;
            }
        }
        head("LINE");
        number(" 10", prevX * scale, decimals);
        number(" 20", prevY * scale, decimals);
        number(" 11", x * scale, decimals);
        number(" 21", y * scale, decimals);
        prevX = x;
        prevY = y;
        return;
    }
    case 13: {
        // An arc record holds the radius, the start angle and the signed sweep, both in radians.
        const f64 radius = x, a = y, w = v;
        if (!std::isfinite(radius) || !std::isfinite(a) || !std::isfinite(w)) {
            ++skipped;
            return;
        }
        // No arc: nothing is drawn and the current point stays.
        if (!(radius > 0) || w == 0) return;
        // The current point lies on the arc at angle a, which gives the centre: from (10, 0) with
        // radius 10, a = 0 and a sweep of a quarter turn, the centre is (0, 0) and the arc runs
        // from 0 to 90 degrees.
        const f64 cx = prevX - radius * std::cos(a), cy = prevY - radius * std::sin(a);
        f64 start = a / kDegToRad, end = (a + w) / kDegToRad;
        // DXF arcs run counterclockwise from start to end, so a negative sweep has its angles
        // exchanged.
        if (start > end) std::swap(start, end);
        // Takes off one turn: 270 to 450 becomes -90 to 90, while a full circle from 0 to 360
        // stays as it is.
        if (start >= 360 || end > 360) {
            start -= 360;
            end -= 360;
        }
        if (!DxfFits(cx * scale) || !DxfFits(cy * scale) || !DxfFits(radius * scale) || !DxfFits(start) ||
            !DxfFits(end)) {
            ++skipped;
            return;
        }
        head("ARC");
        number(" 10", cx * scale, arcDecimals);
        number(" 20", cy * scale, arcDecimals);
        group(" 30", "0.0");
        number(" 40", radius * scale, arcDecimals);
        number(" 50", start, arcDecimals);
        number(" 51", end, arcDecimals);
        // Uses the signed sweep, not the exchanged angles, so a clockwise arc also leaves the
        // current point at its true end.
        prevX = cx + radius * std::cos(a + w);
        prevY = cy + radius * std::sin(a + w);
        afterArc = true;
        return;
    }
    default: return;
    }
}

// Closes a polyline still open at the job's end. The last Flush can itself fail, so writeError
// must be tested after this call.
void TDxfWriter::End() {
    if (mode == kDxfPolylines && lastKind == 10) {
        Put("  0\r\nSEQEND\r\n  8\r\n");
        Put(layerText);
        Put("\r\n");
        lastKind = 11;
    }
    Put("  0\r\nENDSEC\r\n");
    Put("  0\r\nEOF\r\n");
    Flush();
}

i32 LastDxfSkippedRecords() { return gDxfSkipped; }

bool WriteDxfFile(const std::string& input, const std::string& output, int decimals, f64 scale, int mode) {
    gDxfSkipped = 0;
    if (output.empty()) return false;
    std::string job = input;
    if (mode == kDxfLinesArcs || mode == kDxfLinesArcsLayerOne) {
        std::array<u8, kDxfArcToleranceAt + 4> rec{};
        ReadParamRecord(kDxfArcRecord, rec.data(), i32(rec.size()));
        f32 tolerance = 0;
        std::memcpy(&tolerance, rec.data() + kDxfArcToleranceAt, 4);
        if (tolerance > 0 && std::isfinite(tolerance)) {
            // Emptied first so that records of an earlier fitting cannot be taken for this one's;
            // CamError is cleared for the same reason.
            CreateEmptyFile(kDxfFittedJob);
            CamError = 0;
            ExchangeServices.reduceAndFitArcs(job, kDxfFittedJob, kDxfArcRecordsMode, kDxfArcMaxRadius, tolerance,
                                              f32(kTwoPi));
            // A fitting that failed or was cancelled writes nothing; its error stays pending.
            if (CamError > 0) return false;
            // An empty fitting result leaves the unfitted job as the source.
            if (CountVectorRecords(kDxfFittedJob) > 0) job = kDxfFittedJob;
        }
    }
    const i16 startLayer = mode == kDxfLinesArcsLayerOne ? i16(1) : i16(CurrentLayer);

    const i32 total = CountVectorRecords(job);
    i32 ch = 0;
    OpenChannel(job, 1, ch, 0);
    // The channel has shown why it could not open the job.
    if (ch == 0) return false;
    TFile file;
    sys::Assign(file, sys::BesideName(output));
    sys::Rewrite(file, 1);
    if (IOResult() != 0 || !file.IsOpen()) {
        CloseChannel(ch);
        ShowErrorNumber(kMsgDxfWriteError);
        return false;
    }
    // The record buffer is shared: it is released below only if it was allocated here, so a
    // caller's own buffer survives.
    const bool ownBuffers = VectorBuf13 == nullptr;
    if (ownBuffers) VectorBuffers(1, true);
    auto writer = std::make_unique<TDxfWriter>();
    writer->sink = DxfFileSink;
    writer->context = &file;
    writer->Begin(mode, decimals, scale, startLayer);
    KernelProgressBeginPart(std::max(total, 1));
    bool escaped = false;
    i32 readError = 0;
    i32 read = 0;
    for (;;) {
        i32 n = 0;
        ReadChannel(ch, kDxfReadBlock, n);
        // A job that cannot be read to its end gives no drawing that looks whole.
        readError = IOResult();
        if (readError != 0) break;
        if (n < 0) n = 0;
        read += n;
        KernelProgressShow(read);
        // Esc is tested once per block, before the block's records are written.
        if (DxfEscPressed()) {
            escaped = true;
            break;
        }
        for (i32 i = 0; i < n && !writer->writeError; ++i) writer->Record(VectorBuf13[i]);
        // A short block marks the job's end; a job of exactly whole blocks takes one more read
        // that gives 0 records.
        if (n < kDxfReadBlock || writer->writeError) break;
    }
    if (!escaped && readError == 0) writer->End();
    CloseChannel(ch);
    if (ownBuffers) VectorBuffers(1, false);
    sys::Close(file);
    const bool closed = IOResult() == 0;
    gDxfSkipped = writer->skipped;
    if (escaped) {
        sys::PlaceBeside(output, false);
        // Tells the caller of the cancellation without a message box.
        CamError = 1;
        return false;
    }
    if (readError != 0) {
        sys::PlaceBeside(output, false);
        ShowErrorNumber(u16(kDxfFileErrorBase + std::clamp(readError, 1, 9999)));
        return false;
    }
    if (writer->writeError || !closed) {
        sys::PlaceBeside(output, false);
        ShowErrorNumber(kMsgDxfWriteError);
        return false;
    }
    if (!sys::PlaceBeside(output, true)) {
        // Clears the pending I/O error so that a later check does not take it for its own.
        IOResult();
        ShowErrorNumber(kMsgDxfWriteError);
        return false;
    }
    if (gDxfSkipped > 0)
        LogTimestamped("DXF export: " + std::to_string(gDxfSkipped) + " records with invalid or too large numbers skipped");
    return true;
}

bool ExportDxfWithSettings(const std::string& jobFile, const std::string& dxfFile) {
    std::array<u8, kExportSettingsSize> rec{};
    ReadParamRecord(kExportSettingsRecord, rec.data(), kExportSettingsSize);
    // The stored byte is clamped, so a damaged settings record still gives a usable number of
    // decimals.
    const int decimals = std::clamp<int>(rec[kDxfDecimalsAt], kDxfDecimalsMin, kDxfDecimalsMax);
    return WriteDxfFile(jobFile, dxfFile, decimals, 1.0, rec[kDxfModeAt]);
}

}  // namespace quor
