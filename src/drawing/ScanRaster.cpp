#include "drawing/ScanRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "drawing/Redraw.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/settings/ParamStore.h"
#include "platform/FileReplace.h"

namespace quor {

i32 ScanDpi = 300;
u8 ScanQuality = 0, ScanMethod = 0;
i32 ScanZoomFactor = 1;
bool ScanZoomReduces = false;

namespace {

constexpr i32 kScanDefaultDpi = 300;
constexpr f64 kScanMinScale = 0.0071425;
constexpr i32 kScanMaxMagnify = 8;
// Bytes of record 8 this module reads and writes.
constexpr i32 kScanSettingsBytes = 14;

std::string ScanRasterFile() { return WorkDir + kScanFile; }

}  // namespace

f32 ScanMmPerPixel() {
    const i32 dpi = ScanDpi >= 1 ? ScanDpi : kScanDefaultDpi;
    return f32(std::round(25.4 / dpi * 16384.0) / 16384.0);
}

void LoadScanSettings() {
    u8 r[kScanSettingsBytes] = {};
    ReadParamRecord(kScanSettingsRecord, r, kScanSettingsBytes);
    std::memcpy(&ScanWidth, r, 4);
    std::memcpy(&ScanHeight, r + 4, 4);
    std::memcpy(&ScanDpi, r + 8, 4);
    ScanQuality = r[12];
    ScanMethod = r[13];
    if (ScanWidth == 0) EraseIfExists(ScanRasterFile());
}

void StoreScanSettings() {
    u8 r[kScanSettingsBytes] = {};
    ReadParamRecord(kScanSettingsRecord, r, kScanSettingsBytes);
    std::memcpy(r, &ScanWidth, 4);
    std::memcpy(r + 4, &ScanHeight, 4);
    std::memcpy(r + 8, &ScanDpi, 4);
    r[12] = ScanQuality;
    r[13] = ScanMethod;
    WriteParamRecord(kScanSettingsRecord, r, kScanSettingsBytes);
}

bool ScanDataPresent() { return FileSizeOf(ScanRasterFile()) > 3 && ScanWidth > 4 && ScanHeight > 4; }

i32 ExpandScanRow(const u8* row, i32 rowPixels, i32 firstPixel, i32 n, bool reduces, u8* out, i32 count) {
    if (firstPixel < 0 || n < 1) return 0;
    i32 written = 0;
    if (reduces) {
        for (i64 px = firstPixel; written < count && px < rowPixels; px += n)
            out[written++] = (row[px >> 3] & (0x80 >> (px & 7))) ? kScanBlackPixel : kScanWhitePixel;
        return written;
    }
    if (n == 1) {
        // Whole bytes: eight pixels at once from a table.
        static const auto table = [] {
            std::array<std::array<u8, 8>, 256> t{};
            for (int b = 0; b < 256; ++b)
                for (int k = 0; k < 8; ++k) t[std::size_t(b)][std::size_t(k)] = (b & (0x80 >> k)) ? kScanBlackPixel : kScanWhitePixel;
            return t;
        }();
        i32 px = firstPixel;
        for (; written < count && px < rowPixels && (px & 7) != 0; ++px)
            out[written++] = (row[px >> 3] & (0x80 >> (px & 7))) ? kScanBlackPixel : kScanWhitePixel;
        for (; written + 8 <= count && px + 8 <= rowPixels; px += 8, written += 8)
            std::memcpy(out + written, table[row[px >> 3]].data(), 8);
        for (; written < count && px < rowPixels; ++px)
            out[written++] = (row[px >> 3] & (0x80 >> (px & 7))) ? kScanBlackPixel : kScanWhitePixel;
        return written;
    }
    for (i32 px = firstPixel; written < count && px < rowPixels; ++px) {
        const u8 v = (row[px >> 3] & (0x80 >> (px & 7))) ? kScanBlackPixel : kScanWhitePixel;
        const i32 m = std::min(n, count - written);
        std::memset(out + written, v, static_cast<std::size_t>(m));
        written += m;
    }
    return written;
}

void ScanZoomStep(f64 s, i32& n, bool& reduces) {
    if (!(s > 0)) s = kScanMinScale;  // no picture to fit: the smallest step
    if (s >= 1) {
        reduces = false;
        n = std::min(Round(s), kScanMaxMagnify);
        if (n == 7) n = 6;
        return;
    }
    reduces = true;
    s = std::max(s, kScanMinScale);
    n = Trunc(1.0 / s) + 1;
}

void ScanExtent(TExtent2D& extent) {
    if (!ScanDataPresent()) return;
    const f32 mm = ScanMmPerPixel();
    extent.min = TQ2RRecord{10, 0, 0};
    extent.max = TQ2RRecord{10, f32(ScanWidth) * mm, f32(ScanHeight) * mm};
}

bool ScanToPcxFile(const std::string& fileName, i32 width, i32 height) {
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
    const i32 rowBytes = width / 8;
    u8 header[128] = {};
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = 1;
    header[4] = 1;
    header[6] = 1;
    header[8] = u8(width);
    header[9] = u8(width >> 8);
    header[10] = u8(height);
    header[11] = u8(height >> 8);
    for (int k = 19; k <= 23; ++k) header[k] = 255;
    header[65] = 1;
    header[66] = u8(rowBytes);
    header[67] = u8(rowBytes >> 8);
    TFile in, out;
    Assign(in, ScanRasterFile());
    Reset(in, 1, 0);
    if (!in.IsOpen()) return false;
    // Written beside the target and put in its place when whole, so a failed
    // export leaves an earlier picture of that name as it was.
    Assign(out, sys::BesideName(fileName));
    Rewrite(out, 1);
    if (!out.IsOpen()) {
        Close(in);
        return false;
    }
    i32 done = 0;
    BlockWrL(out, header, 128, done);
    bool ok = done == 128;
    std::vector<u8> row(static_cast<std::size_t>(rowBytes));
    std::vector<u8> coded;
    coded.reserve(row.size() * 2);
    for (i32 y = 0; ok && y < height; ++y) {
        BlockRdL(in, row.data(), rowBytes, done);
        if (done != rowBytes) {
            ok = false;
            break;
        }
        coded.clear();
        for (i32 k = 0; k < rowBytes;) {
            i32 run = 1;
            while (k + run < rowBytes && run < 63 && row[std::size_t(k + run)] == row[std::size_t(k)]) ++run;
            const u8 v = u8(~row[std::size_t(k)]);
            if (run > 1 || v >= 0xC0) coded.push_back(u8(0xC0 + run));
            coded.push_back(v);
            k += run;
        }
        BlockWrL(out, coded.data(), i32(coded.size()), done);
        ok = done == i32(coded.size());
    }
    Close(in);
    Close(out);
    return PlaceBeside(fileName, ok);
}

}  // namespace quor
