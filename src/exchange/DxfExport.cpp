#include "exchange/DxfExport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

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

bool DxfFits(f64 v) { return std::isfinite(v) && std::fabs(v) <= kDxfLargestValue; }

i16 DxfLayerOf(f64 v) {
    const f64 r = std::round(v);
    return i16(std::clamp(r, f64(std::numeric_limits<i16>::min()), f64(std::numeric_limits<i16>::max())));
}

bool DxfFileSink(void* context, const char* bytes, i32 n) {
    auto* f = static_cast<TFile*>(context);
    i64 done = 0;
    sys::BlockWrite(*f, bytes, n, &done);
    return IOResult() == 0 && done == n;
}

}  // namespace

std::string DxfNumber(f64 v, int decimals) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.*f", std::clamp(decimals, 0, 8), v);
    std::string s(text.data());
    // A value that rounds to zero is written without its sign.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    // No more than 20 characters; the writers refuse larger values first.
    if (s.size() > 20) s.resize(20);
    return s;
}

void TDxfWriter::Begin(int entityMode, int decimalPlaces, f64 factor, i16 startLayer) {
    mode = entityMode;
    decimals = std::clamp(decimalPlaces, 0, 8);
    arcDecimals = std::max(decimals, 4);
    scale = factor;
    layer = startLayer;
    prevX = prevY = 0;
    afterArc = false;
    lastKind = 0;
    skipped = 0;
    fill = 0;
    writeError = false;
    Put("  0\r\nSECTION\r\n");
    Put("  2\r\nENTITIES\r\n");
}

void TDxfWriter::Flush() {
    if (fill == 0) return;
    if (!writeError && sink != nullptr && !sink(context, buffer.data(), fill)) writeError = true;
    fill = 0;
}

void TDxfWriter::Put(const std::string& text) {
    const i32 n = i32(text.size());
    if (fill >= kDxfBufferSize - n) Flush();
    if (n > kDxfBufferSize) {
        if (!writeError && sink != nullptr && !sink(context, text.data(), n)) writeError = true;
        return;
    }
    std::memcpy(buffer.data() + fill, text.data(), std::size_t(n));
    fill += n;
}

void TDxfWriter::Record(const TVectorRecord& r) {
    const f64 x = r.x, y = r.y, v = r.value;
    const std::string lay = std::to_string(layer);
    auto group = [this](const char* code, const std::string& value) {
        Put(code);
        Put("\r\n");
        Put(value);
        Put("\r\n");
    };
    auto vertex = [&](f64 vx, f64 vy, const std::string& z) {
        Put("  0\r\nVERTEX\r\n  8\r\n" + lay + "\r\n");
        group(" 10", DxfNumber(vx * scale, decimals));
        group(" 20", DxfNumber(vy * scale, decimals));
        group(" 30", z);
    };
    switch (r.kind) {
    case 128:
        if (!std::isfinite(x)) {
            ++skipped;
            return;
        }
        layer = DxfLayerOf(x);
        return;
    case 157:
        if (!std::isfinite(v)) {
            ++skipped;
            return;
        }
        layer = DxfLayerOf(v);
        return;
    default: break;
    }
    if (mode == kDxfPolylines) {
        if (r.kind == 11) {
            if (!DxfFits(x * scale) || !DxfFits(y * scale)) {
                ++skipped;
                return;
            }
            if (lastKind == 10) Put("  0\r\nSEQEND\r\n  8\r\n" + lay + "\r\n");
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
                Put("  0\r\nPOLYLINE\r\n  8\r\n" + lay + "\r\n");
                group(" 66", "1");
                group(" 10", "0.0");
                group(" 20", "0.0");
                group(" 30", "0.0");
                vertex(prevX, prevY, "0.0");
            }
            vertex(x, y, DxfNumber(v * scale, decimals));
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
        if (afterArc) {
            afterArc = false;
            // The arc's own end point: no line, the job's point goes on.
            if (std::fabs(x - prevX) <= kDxfArcJoin && std::fabs(y - prevY) <= kDxfArcJoin) {
                prevX = x;
                prevY = y;
                return;
            }
        }
        Put("  0\r\nLINE\r\n  8\r\n" + lay + "\r\n");
        group(" 10", DxfNumber(prevX * scale, decimals));
        group(" 20", DxfNumber(prevY * scale, decimals));
        group(" 11", DxfNumber(x * scale, decimals));
        group(" 21", DxfNumber(y * scale, decimals));
        prevX = x;
        prevY = y;
        return;
    }
    case 13: {
        const f64 radius = x, a = y, w = v;
        if (!std::isfinite(radius) || !std::isfinite(a) || !std::isfinite(w)) {
            ++skipped;
            return;
        }
        // No arc: nothing is drawn and the current point stays.
        if (!(radius > 0) || w == 0) return;
        const f64 cx = prevX - radius * std::cos(a), cy = prevY - radius * std::sin(a);
        f64 start = a / kDegToRad, end = (a + w) / kDegToRad;
        if (start > end) std::swap(start, end);
        if (start >= 360 || end > 360) {
            start -= 360;
            end -= 360;
        }
        if (!DxfFits(cx * scale) || !DxfFits(cy * scale) || !DxfFits(radius * scale) || !DxfFits(start) ||
            !DxfFits(end)) {
            ++skipped;
            return;
        }
        Put("  0\r\nARC\r\n  8\r\n" + lay + "\r\n");
        group(" 10", DxfNumber(cx * scale, arcDecimals));
        group(" 20", DxfNumber(cy * scale, arcDecimals));
        group(" 30", "0.0");
        group(" 40", DxfNumber(radius * scale, arcDecimals));
        group(" 50", DxfNumber(start, arcDecimals));
        group(" 51", DxfNumber(end, arcDecimals));
        prevX = cx + radius * std::cos(a + w);
        prevY = cy + radius * std::sin(a + w);
        afterArc = true;
        return;
    }
    default: return;
    }
}

void TDxfWriter::End() {
    if (mode == kDxfPolylines && lastKind == 10) {
        Put("  0\r\nSEQEND\r\n  8\r\n" + std::to_string(layer) + "\r\n");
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
            CreateEmptyFile(kDxfFittedJob);
            CamError = 0;
            ExchangeServices.reduceAndFitArcs(job, kDxfFittedJob, kDxfArcRecordsMode, kDxfArcMaxRadius, tolerance,
                                              f32(kTwoPi));
            // A fitting that failed or was cancelled writes nothing; its error stays pending.
            if (CamError > 0) return false;
            if (CountVectorRecords(kDxfFittedJob) > 0) job = kDxfFittedJob;
        }
    }
    const i16 startLayer = mode == kDxfLinesArcsLayerOne ? i16(1) : i16(CurrentLayer);

    const i32 total = CountVectorRecords(job);
    i32 ch = 0;
    OpenChannel(job, 1, ch, 0);
    // The channel has shown why it could not open the job.
    if (ch == 0) return false;
    const std::string aside = output + ".$$$";
    TFile file;
    sys::Assign(file, aside);
    sys::Rewrite(file, 1);
    if (IOResult() != 0 || !file.IsOpen()) {
        CloseChannel(ch);
        ShowErrorNumber(kMsgDxfWriteError);
        return false;
    }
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
        if (DxfEscPressed()) {
            escaped = true;
            break;
        }
        for (i32 i = 0; i < n && !writer->writeError; ++i) writer->Record(VectorBuf13[i]);
        if (n < kDxfReadBlock || writer->writeError) break;
    }
    if (!escaped && readError == 0) writer->End();
    CloseChannel(ch);
    if (ownBuffers) VectorBuffers(1, false);
    sys::Close(file);
    const bool closed = IOResult() == 0;
    gDxfSkipped = writer->skipped;
    if (escaped) {
        DeleteFileIfExists(aside);
        CamError = 1;
        return false;
    }
    if (readError != 0) {
        DeleteFileIfExists(aside);
        ShowErrorNumber(u16(kDxfFileErrorBase + std::clamp(readError, 1, 9999)));
        return false;
    }
    if (writer->writeError || !closed) {
        DeleteFileIfExists(aside);
        ShowErrorNumber(kMsgDxfWriteError);
        return false;
    }
    sys::ReplaceFile(aside, output);
    if (IOResult() != 0) {
        DeleteFileIfExists(aside);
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
    const int decimals = std::clamp<int>(rec[kDxfDecimalsAt], kDxfDecimalsMin, kDxfDecimalsMax);
    return WriteDxfFile(jobFile, dxfFile, decimals, 1.0, rec[kDxfModeAt]);
}

}  // namespace quor
