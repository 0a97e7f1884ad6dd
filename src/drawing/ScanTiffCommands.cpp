// Reading 1-bit TIFF pictures into the scan raster through libtiff, which
// takes both byte orders, strips wherever the directory puts them and the
// usual compressions; its messages become result codes.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "drawing/Redraw.h"
#include "drawing/ScanViewCommands.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/PictureRasters.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "ui/NumberFields.h"

namespace quor {

namespace {

// The first message libtiff reports while a file is read.
thread_local std::string* gTiffFirstError = nullptr;

void ScanTiffErrorHandler(const char*, const char* fmt, va_list ap) {
    if (!gTiffFirstError || !gTiffFirstError->empty()) return;
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    *gTiffFirstError = buf[0] ? buf : "error";
}

void ScanTiffWarningHandler(const char*, const char*, va_list) {}

// libtiff's handlers are process-wide: ours while one file is read.
class TiffMessagesCaught {
public:
    explicit TiffMessagesCaught(std::string& first) {
        gTiffFirstError = &first;
        oldError_ = TIFFSetErrorHandler(ScanTiffErrorHandler);
        oldWarning_ = TIFFSetWarningHandler(ScanTiffWarningHandler);
    }
    ~TiffMessagesCaught() {
        TIFFSetErrorHandler(oldError_);
        TIFFSetWarningHandler(oldWarning_);
        gTiffFirstError = nullptr;
    }
    TiffMessagesCaught(const TiffMessagesCaught&) = delete;
    TiffMessagesCaught& operator=(const TiffMessagesCaught&) = delete;

private:
    TIFFErrorHandler oldError_ = nullptr;
    TIFFErrorHandler oldWarning_ = nullptr;
};

// A damaged code word of the CCITT decoders, else a row that does not fit
// or data that end early.
i16 TiffDecodeResult(const std::string& message) {
    return message.find("code word") != std::string::npos || message.find("codeword") != std::string::npos
               ? i16(kTiffCodeWord)
               : i16(kTiffWrongLength);
}

// Rows are shown while they come: reduced by n so that the picture fits the
// view, from screen row first.
struct TiffRowDisplay {
    i32 n = 1;
    i32 first = 0;
    std::vector<u8> line;

    TiffRowDisplay(u32 height, i32 rowBytes, bool placeAtBottom) {
        const i32 viewRows = std::max(ViewBottom - ViewTop + 1, 1);
        const i32 viewBytes = std::max((ViewRight - ViewLeft + 1) / 8, 1);
        n = i32(height / u32(viewRows));
        if (n != 0) ++n;
        n = std::max(n, (rowBytes + viewBytes - 1) / viewBytes);
        if (n <= 1) n = 1;
        ScanZoomFactor = n;
        ScanZoomReduces = n > 1;
        const i32 shown = i32((height + u32(n) - 1) / u32(n));
        first = placeAtBottom ? std::max(viewRows - shown, 0) : 0;
        line.assign((std::size_t(std::max(ViewRight - ViewLeft + 1, 1)) + 3) & ~std::size_t(3), 0);
    }

    void Show(const u8* row, i32 rowPixels, i32 r) {
        if (r % n != 0) return;
        const i32 y = ViewTop + first + r / n;
        if (y > ViewBottom) return;
        const i32 w = ExpandScanRow(row, rowPixels, 0, n, n > 1, line.data(), i32(line.size()));
        if (w > 0) DrawGreyImage(ViewLeft, y, TGreyImage{u16(w), 1, line.data()});
    }
};

}  // namespace

i32 ReadTiffToScan(const std::string& fileName, bool placeAtBottom, i16& result, TScanPictureSize* named) {
    result = kTiffNotOneBit;
    std::string firstError;
    TiffMessagesCaught caught(firstError);
    // Closed on every way out, also when a file error or the end of the
    // program unwinds the reading.
    // libtiff opens by the Linux path of the system-form name.
    const std::string osName = FileExistsStr(fileName) ? OsPathOf(fileName, false) : std::string();
    const std::unique_ptr<TIFF, void (*)(TIFF*)> handle(
        !osName.empty() ? TIFFOpen(osName.c_str(), "rm") : nullptr, [](TIFF* t) {
            if (t) TIFFClose(t);
        });
    TIFF* tif = handle.get();
    if (!tif) return ScanWidth;
    u32 width = 0, height = 0;
    u16 bits = 1, samples = 1, compression = COMPRESSION_NONE, photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    // Refused before Scan0.TMP is touched: the current scan stays.
    if (width > kScanMaxSide || height > kScanMaxSide) {
        result = kTiffTooLarge;
        if (named) *named = TScanPictureSize{width, height};
        return ScanWidth;
    }
    if (bits != 1 || samples != 1 || width == 0 || height == 0 || TIFFIsTiled(tif)) return ScanWidth;
    if (!TIFFIsCODECConfigured(compression)) {
        if (compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4 ||
            compression == COMPRESSION_LZW)
            result = i16(compression);
        return ScanWidth;
    }
    const i32 rowBytes = i32((width + 7) / 8);
    const u8 lastMask = u8(0xFF << ((8 - width % 8) % 8));
    const bool invert = photometric != PHOTOMETRIC_MINISWHITE;
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    std::vector<u8> row(static_cast<std::size_t>(std::max<tmsize_t>(lineSize, rowBytes)));

    TFile out;
    Assign(out, WorkDir + kScanFile);
    Rewrite(out, 1);
    if (!out.IsOpen()) return ScanWidth;
    ScanWidth = rowBytes * 8;
    ScanHeight = 0;
    TiffRowDisplay display(height, rowBytes, placeAtBottom);
    result = kTiffDone;
    for (u32 r = 0; r < height; ++r) {
        firstError.clear();
        if (TIFFReadScanline(tif, row.data(), r, 0) < 0 || !firstError.empty()) {
            result = TiffDecodeResult(firstError);
            break;
        }
        if (invert)
            for (i32 k = 0; k < rowBytes; ++k) row[std::size_t(k)] = u8(~row[std::size_t(k)]);
        row[std::size_t(rowBytes - 1)] &= lastMask;
        i32 done = 0;
        BlockWrL(out, row.data(), rowBytes, done);
        if (done != rowBytes) break;
        ++ScanHeight;
        display.Show(row.data(), rowBytes * 8, i32(r));
        if (EscPressed()) break;
    }
    Close(out);
    StoreScanSettings();
    return ScanWidth;
}

}  // namespace quor
