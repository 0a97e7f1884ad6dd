#include "platform/ImageFiles.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "platform/FileReplace.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

u32 Le32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
u16 Le16(const u8* p) { return u16(p[0] | (p[1] << 8)); }
void Put32(std::vector<u8>& v, u32 x) { for (int k = 0; k < 4; ++k) v.push_back(u8(x >> (8 * k))); }
void Put16(std::vector<u8>& v, u16 x) { v.push_back(u8(x)); v.push_back(u8(x >> 8)); }

// File and information header of an uncompressed bottom-up BMP.
void PutBmpHeaders(std::vector<u8>& d, i32 w, i32 h, u16 bpp, u32 offBits, u32 imageSize, u32 coloursUsed) {
    d.push_back('B');
    d.push_back('M');
    Put32(d, offBits + imageSize);
    Put32(d, 0);
    Put32(d, offBits);
    Put32(d, 40);
    Put32(d, u32(w));
    Put32(d, u32(h));
    Put16(d, 1);
    Put16(d, bpp);
    Put32(d, 0);
    Put32(d, imageSize);
    Put32(d, 2835);
    Put32(d, 2835);
    Put32(d, coloursUsed);
    Put32(d, 0);
}

// The whole file; false on a folder, a missing file or a read error (the
// stream iterators of the library throw on those instead).
bool ReadFile(const std::string& path, std::vector<u8>& data) {
    data.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    // The bytes go straight into a vector of the file's size, not through a
    // block copied on into a vector that grows by copying; a file that grew
    // since its size was taken is read on to its end.
    struct stat st {};
    const std::size_t size = fstat(fileno(f), &st) == 0 && st.st_size > 0 ? std::size_t(st.st_size) : 0;
    data.resize(size);
    const std::size_t got = size > 0 ? std::fread(data.data(), 1, size, f) : 0;
    data.resize(got);
    if (got == size) {
        u8 block[65536];
        std::size_t n = 0;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0) data.insert(data.end(), block, block + n);
    }
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    if (!ok) data.clear();
    return ok;
}

// A decoder's refusal: out stays empty but for why.
bool Refused(DecodedImage& out, TPictureFault fault, i64 width = 0, i64 height = 0) {
    out = DecodedImage();
    out.fault = fault;
    out.declaredWidth = width;
    out.declaredHeight = height;
    return false;
}

}  // namespace

bool PictureFitsMemory(i64 width, i64 height) {
    // A failed query (0) refuses nothing.
    const i64 free = sys::FreeMemory();
    return free <= 0 || width * height <= free / kPictureBytesPerPixel;
}

bool PictureSizeTaken(i64 width, i64 height) {
    return width >= 1 && height >= 1 && width <= kPictureMaxSide && height <= kPictureMaxSide &&
           width * height <= kPictureMaxPixels && PictureFitsMemory(width, height);
}

bool DecodeBmp(const std::string& path, DecodedImage& out, bool rgbOfIndexed) {
    out = DecodedImage();
    std::vector<u8> d;
    using F = TPictureFault;
    if (!ReadFile(path, d) || d.size() < 2 || d[0] != 'B' || d[1] != 'M') return Refused(out, F::Unsupported);
    if (d.size() < 54) return Refused(out, F::Cut);
    u32 offBits = Le32(&d[10]), hdr = Le32(&d[14]);
    if (hdr < 40) return Refused(out, F::Unsupported);
    if (14 + u64(hdr) > d.size()) return Refused(out, F::Cut);
    const i64 width = i32(Le32(&d[18])), rawHeight = i32(Le32(&d[22]));
    u16 bpp = Le16(&d[28]);
    u32 comp = Le32(&d[30]), used = Le32(&d[46]);
    const bool topDown = rawHeight < 0;
    const i64 height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0) return Refused(out, F::Damaged);
    if (!PictureSizeTaken(width, height)) return Refused(out, F::TooLarge, width, height);
    const i32 w = i32(width), h = i32(height);
    u8 bits = 0;
    switch (bpp) {
    case 1: case 4: case 8: case 24:
        if (comp != 0) return Refused(out, F::Unsupported);
        bits = u8(bpp);
        break;
    case 16:
        // Without bit fields 5-5-5; with them only the masks of 5-5-5 and
        // 5-6-5 (they follow the 40-byte header, or stand in a longer one).
        if (comp == 0) bits = 15;
        else if (comp == 3 && d.size() >= 66) {
            const u32 r = Le32(&d[54]), g = Le32(&d[58]), b = Le32(&d[62]);
            if (r == 0x7C00 && g == 0x03E0 && b == 0x001F) bits = 15;
            else if (r == 0xF800 && g == 0x07E0 && b == 0x001F) bits = 16;
            else return Refused(out, F::Unsupported);
        } else return Refused(out, comp == 3 ? F::Cut : F::Unsupported);
        break;
    case 32:
        if (comp != 0 && comp != 3) return Refused(out, F::Unsupported);
        bits = 32;
        break;
    default: return Refused(out, F::Unsupported);
    }
    std::vector<u32> pal;
    if (bpp <= 8) {
        u32 n = used ? used : (1u << bpp);
        if (n > 256) return Refused(out, F::Damaged);
        std::size_t p0 = 14 + hdr;
        if (p0 + 4 * std::size_t(n) > d.size()) return Refused(out, F::Cut);
        for (u32 k = 0; k < n; ++k) pal.push_back(Le32(&d[p0 + 4 * k]) & 0xFFFFFF);
    }
    std::size_t stride = ((std::size_t(w) * bpp + 31) / 32) * 4;
    // The rows the header names must be in the file: a file that ends
    // before them was cut.
    if (u64(offBits) + u64(stride) * u64(h) > d.size()) return Refused(out, F::Cut);
    // Without the colours of an indexed picture only its size is kept in
    // rgb: the indices and the palette hold it.
    const bool indicesOnly = !rgbOfIndexed && bits <= 8;
    Image img;
    if (indicesOnly) {
        img.w = w;
        img.h = h;
    } else {
        img.Resize(w, h);
    }
    std::vector<u16> values;
    if (indicesOnly && bits == 8) {
        // The indices row by row as they come: no zeroed array first.
        values.reserve(std::size_t(w) * std::size_t(h));
        for (i32 y = 0; y < h; ++y) {
            const u8* row = &d[offBits + stride * std::size_t(topDown ? y : h - 1 - y)];
            values.insert(values.end(), row, row + w);
        }
    } else if (bits <= 16) {
        values.assign(std::size_t(w) * std::size_t(h), 0);
    }
    for (i32 y = 0; y < h && !(indicesOnly && bits == 8); ++y) {
        const u8* row = &d[offBits + stride * std::size_t(topDown ? y : h - 1 - y)];
        u16* val = bits <= 16 ? &values[std::size_t(y) * std::size_t(w)] : nullptr;
        if (indicesOnly) {
            for (i32 x = 0; x < w; ++x)
                val[x] = u16(bits == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : (row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
            continue;
        }
        u32* dst = img.Row(y);
        for (i32 x = 0; x < w; ++x) {
            u32 v = 0;
            switch (bits) {
            case 1: case 4: case 8: {
                const u32 i = bits == 1 ? (row[x / 8] >> (7 - x % 8)) & 1
                              : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15 : row[x];
                val[x] = u16(i);
                v = i < pal.size() ? pal[i] : 0;
                break;
            }
            case 15: case 16: {
                const u32 word = Le16(row + 2 * x);
                val[x] = u16(word);
                const u32 b5 = word & 31;
                const u32 g = bits == 15 ? ((word >> 5) & 31) << 3 : ((word >> 5) & 63) << 2;
                const u32 r5 = bits == 15 ? (word >> 10) & 31 : (word >> 11) & 31;
                v = (((r5 << 3) | (r5 >> 2)) << 16) | ((g | (g >> (bits == 15 ? 5 : 6))) << 8) | (b5 << 3) | (b5 >> 2);
                break;
            }
            case 24: v = u32(row[3 * x]) | (u32(row[3 * x + 1]) << 8) | (u32(row[3 * x + 2]) << 16); break;
            default: v = Le32(row + 4 * x) & 0xFFFFFF; break;
            }
            dst[x] = v;
        }
    }
    out.bits = bits;
    out.palette = std::move(pal);
    out.values = std::move(values);
    out.rgb = std::move(img);
    return true;
}

bool LoadBmp(const std::string& path, Image& out) {
    DecodedImage d;
    const bool ok = DecodeBmp(path, d);
    out = std::move(d.rgb);
    return ok;
}

namespace {

// Pictures are written beside their name (sys::BesideName) and put in
// place when whole: a failed write leaves no part of a picture, and an
// older file keeps its bytes.
bool PutInPlace(const std::string& path, bool written) { return sys::PlaceBesideAt(path, written) == 0; }

bool WriteBytesInPlace(const std::string& path, const std::vector<u8>& d) {
    std::ofstream o(sys::BesideName(path), std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
    o.close();
    return PutInPlace(path, !o.fail());
}

}  // namespace

bool SaveBmp(const std::string& path, const Image& img) {
    if (img.w <= 0 || img.h <= 0) return false;
    std::size_t stride = ((std::size_t(img.w) * 24 + 31) / 32) * 4;
    std::vector<u8> d;
    PutBmpHeaders(d, img.w, img.h, 24, 54, u32(stride * std::size_t(img.h)), 0);
    for (i32 y = img.h - 1; y >= 0; --y) {
        const u32* row = img.Row(y);
        std::size_t start = d.size();
        for (i32 x = 0; x < img.w; ++x) {
            d.push_back(u8(row[x]));
            d.push_back(u8(row[x] >> 8));
            d.push_back(u8(row[x] >> 16));
        }
        while (d.size() - start < stride) d.push_back(0);
    }
    return WriteBytesInPlace(path, d);
}

namespace {

struct JpegErr {
    jpeg_error_mgr mgr;
    std::jmp_buf jb;
    bool cut = false;  // the data ended before the end marker
    // Why the decoder gave up, and the size the frame header named.
    TPictureFault fault = TPictureFault::None;
    i64 width = 0, height = 0;
};

void JpegErrorExit(j_common_ptr cinfo) {
    JpegErr* err = reinterpret_cast<JpegErr*>(cinfo->err);
    switch (cinfo->err->msg_code) {
    case JERR_NO_SOI:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_ARITH_NOTIMPL: err->fault = TPictureFault::Unsupported; break;
    case JERR_IMAGE_TOO_BIG: err->fault = TPictureFault::TooLarge; break;
    default: err->fault = err->cut ? TPictureFault::Cut : TPictureFault::Damaged; break;
    }
    if (cinfo->is_decompressor) {
        const j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
        err->width = d->image_width;
        err->height = d->image_height;
        // A frame header that names a picture beyond the limits says so
        // first, whatever stopped the decoder after it.
        if (err->width > 0 && err->height > 0 && !PictureSizeTaken(err->width, err->height))
            err->fault = TPictureFault::TooLarge;
    }
    std::longjmp(err->jb, 1);
}

// Warnings are not shown; the one of data that end early is kept.
void JpegWarning(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegErr*>(cinfo->err)->cut = true;
}

}  // namespace

bool DecodeJpeg(const std::string& path, DecodedImage& out) { return DecodeJpegReduced(path, 0, 0, out); }

bool DecodeJpegReduced(const std::string& path, i32 minWidth, i32 minHeight, DecodedImage& out) {
    out = DecodedImage();
    std::vector<u8> data;
    if (!ReadFile(path, data) || data.empty()) return Refused(out, TPictureFault::Unsupported);
    jpeg_decompress_struct cinfo;
    JpegErr err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegWarning;
    // Allocated before setjmp: a longjmp out of the decoder skips destructors.
    Image* img = new Image();
    std::vector<u8>* row = new std::vector<u8>();
    if (setjmp(err.jb)) {
        jpeg_destroy_decompress(&cinfo);
        delete img;
        delete row;
        return Refused(out, err.fault, err.width, err.height);
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    // The whole picture is decoded also for a reduced one: its full size
    // counts, before the decoder allocates anything for it.
    if (!PictureSizeTaken(cinfo.image_width, cinfo.image_height)) {
        const i64 width = cinfo.image_width, height = cinfo.image_height;
        jpeg_destroy_decompress(&cinfo);
        delete img;
        delete row;
        return Refused(out, TPictureFault::TooLarge, width, height);
    }
    cinfo.out_color_space = JCS_RGB;
    // The decoder's own reduction: the largest that still covers the size asked.
    for (unsigned d : {8u, 4u, 2u})
        if (minWidth > 0 && minHeight > 0 && (cinfo.image_width + d - 1) / d >= unsigned(minWidth) &&
            (cinfo.image_height + d - 1) / d >= unsigned(minHeight)) {
            cinfo.scale_num = 1;
            cinfo.scale_denom = d;
            break;
        }
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        delete img;
        delete row;
        return Refused(out, TPictureFault::Unsupported);
    }
    img->Resize(i32(cinfo.output_width), i32(cinfo.output_height));
    row->resize(std::size_t(cinfo.output_width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        i32 y = i32(cinfo.output_scanline);
        JSAMPROW rp = row->data();
        jpeg_read_scanlines(&cinfo, &rp, 1);
        u32* dst = img->Row(y);
        const u8* src = row->data();
        for (i32 x = 0; x < img->w; ++x)
            dst[x] = (u32(src[3 * x]) << 16) | (u32(src[3 * x + 1]) << 8) | src[3 * x + 2];
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    out.cut = err.cut;
    out.bits = 24;
    out.rgb = std::move(*img);
    delete img;
    delete row;
    return true;
}

bool LoadJpeg(const std::string& path, Image& out) {
    DecodedImage d;
    const bool ok = DecodeJpeg(path, d);
    out = std::move(d.rgb);
    return ok;
}

namespace {

// The rows of an interlaced frame: four passes, each from its first row on
// by its step.
constexpr int kGifPassOffset[4] = {0, 4, 2, 1}, kGifPassJump[4] = {8, 8, 4, 2};

TPictureFault GifFault(int error) {
    switch (error) {
    case D_GIF_ERR_OPEN_FAILED:
    case D_GIF_ERR_NOT_GIF_FILE:
    case D_GIF_ERR_NOT_READABLE: return TPictureFault::Unsupported;
    // giflib gives no error when the screen or its colours were cut short.
    case 0:
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_NO_SCRN_DSCR: return TPictureFault::Cut;
    default: return TPictureFault::Damaged;
    }
}

// The records after the first frame, read as far as the trailer without
// decoding a frame: false when the file ends first.
bool GifRestWhole(GifFileType* gif) {
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return gif->Error != D_GIF_ERR_READ_FAILED;
        GifByteType* block = nullptr;
        int code = 0;
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
            if (DGifGetImageDesc(gif) == GIF_ERROR || DGifGetCode(gif, &code, &block) == GIF_ERROR)
                return gif->Error != D_GIF_ERR_READ_FAILED;
            while (block != nullptr)
                if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return gif->Error != D_GIF_ERR_READ_FAILED;
            break;
        case EXTENSION_RECORD_TYPE:
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return gif->Error != D_GIF_ERR_READ_FAILED;
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return gif->Error != D_GIF_ERR_READ_FAILED;
            break;
        case TERMINATE_RECORD_TYPE: return true;
        default: return true;
        }
    }
}

// The first frame into the screen's picture: transparency from the graphic
// control block before it, pixels outside the frame the background index.
// The frame is checked by its descriptor before a row is decoded, and its
// rows are decoded one at a time into the screen.
bool GifFirstFrame(GifFileType* gif, DecodedImage& out) {
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return Refused(out, GifFault(gif->Error));
        if (type == TERMINATE_RECORD_TYPE) return Refused(out, TPictureFault::Damaged);  // no frame
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return Refused(out, GifFault(gif->Error));
            bool first = true;
            while (block != nullptr) {
                GraphicsControlBlock gcb;
                if (first && code == GRAPHICS_EXT_FUNC_CODE && transparent < 0 &&
                    DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                    transparent = gcb.TransparentColor;
                first = false;
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return Refused(out, GifFault(gif->Error));
            }
            continue;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        return Refused(out, TPictureFault::Damaged);
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) return Refused(out, GifFault(gif->Error));
    const GifImageDesc id = gif->Image;
    if (id.Width <= 0 || id.Height <= 0) return Refused(out, TPictureFault::Damaged);
    if (!PictureSizeTaken(id.Width, id.Height)) return Refused(out, TPictureFault::TooLarge, id.Width, id.Height);
    // Without a colour map the indices are kept and every pixel shows black.
    ColorMapObject* cm = id.ColorMap ? id.ColorMap : gif->SColorMap;
    // Pixels outside the frame hold the background index; transparent
    // pixels keep their index but show the background.
    const int bgIndex = cm && gif->SBackGroundColor < cm->ColorCount ? gif->SBackGroundColor : 0;
    std::vector<u32> pal;
    for (int k = 0; cm && k < cm->ColorCount && k < 256; ++k)
        pal.push_back((u32(cm->Colors[k].Red) << 16) | (u32(cm->Colors[k].Green) << 8) | cm->Colors[k].Blue);
    const u32 bg = std::size_t(bgIndex) < pal.size() ? pal[std::size_t(bgIndex)] : 0;
    Image img(gif->SWidth, gif->SHeight, bg);
    std::vector<u16> values(std::size_t(img.w) * std::size_t(img.h), u16(bgIndex));
    std::vector<GifPixelType> line(static_cast<std::size_t>(id.Width));
    auto putRow = [&](int y) {
        const int py = id.Top + y;
        if (py >= img.h) return;
        for (int x = 0; x < id.Width; ++x) {
            const int px = id.Left + x;
            if (px >= img.w) break;
            const int ci = line[std::size_t(x)];
            values[std::size_t(py) * std::size_t(img.w) + std::size_t(px)] = u16(ci);
            if (ci == transparent || std::size_t(ci) >= pal.size()) continue;
            img.Row(py)[px] = pal[std::size_t(ci)];
        }
    };
    // Interlaced rows come in four passes.
    const int passes = id.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = id.Interlace ? kGifPassOffset[pass] : 0; y < id.Height; y += id.Interlace ? kGifPassJump[pass] : 1) {
            if (DGifGetLine(gif, line.data(), id.Width) == GIF_ERROR) return Refused(out, GifFault(gif->Error));
            putRow(y);
        }
    out.bits = 8;
    out.palette = std::move(pal);
    out.values = std::move(values);
    out.rgb = std::move(img);
    return true;
}

}  // namespace

bool DecodeGif(const std::string& path, DecodedImage& out) {
    out = DecodedImage();
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return Refused(out, GifFault(error));
    bool ok = false;
    if (gif->SWidth <= 0 || gif->SHeight <= 0) Refused(out, TPictureFault::Damaged);
    else if (!PictureSizeTaken(gif->SWidth, gif->SHeight)) Refused(out, TPictureFault::TooLarge, gif->SWidth, gif->SHeight);
    else ok = GifFirstFrame(gif, out);
    // A file that ends among the later frames keeps the first one.
    if (ok && !GifRestWhole(gif)) out.cut = true;
    DGifCloseFile(gif, &error);
    return ok;
}

bool LoadGif(const std::string& path, Image& out) {
    DecodedImage d;
    const bool ok = DecodeGif(path, d);
    out = std::move(d.rgb);
    return ok;
}

namespace {

// libpng reports through these: a fault jumps back to the reader's setjmp,
// warnings are dropped.
[[noreturn]] void PngReadFault(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngReadWarning(png_structp, png_const_charp) {}

// What the reading got to: the header's size, how far the rows came, and
// whether the file ended early.
struct TPngLayout {
    u32 w = 0, h = 0;
    int colorType = 0, depth = 0;
    std::size_t stride = 0;  // bytes a row after the transformations
    bool headerRead = false, ended = false, finished = false;
    bool interlaced = false;
    bool tooLarge = false;  // refused by its header's size
    u64 rowsWanted = 0, rowsCame = 0;  // rows with pixels, over every pass
    bool RowsRead() const { return headerRead && rowsCame >= rowsWanted; }
};

// The reading's state for libpng's callbacks.
struct TPngProgress {
    TPngLayout layout;
    std::vector<u8>* data = nullptr;
    std::vector<u32>* palette = nullptr;
};

// The header and the chunks before the data: the size is checked before
// anything is allocated, the transformations leave one byte per index or
// grey sample, two (big-endian) per 16-bit grey sample, three or six per
// colour pixel.
void PngInfoCame(png_structp png, png_infop info) {
    TPngProgress& p = *static_cast<TPngProgress*>(png_get_progressive_ptr(png));
    TPngLayout& layout = p.layout;
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    layout.w = w;
    layout.h = h;
    layout.colorType = type;
    layout.depth = depth;
    layout.headerRead = true;
    if (!PictureSizeTaken(w, h)) {
        layout.tooLarge = true;
        png_error(png, "too large");
    }
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(png);
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) == 0) png_error(png, "no palette");
        for (int k = 0; k < count && k < 256; ++k)
            p.palette->push_back((u32(entries[k].red) << 16) | (u32(entries[k].green) << 8) | entries[k].blue);
    } else if ((type & PNG_COLOR_MASK_COLOR) == 0) {
        if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    }
    if (type & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    layout.interlaced = png_set_interlace_handling(png) > 1;
    png_read_update_info(png, info);
    layout.stride = png_get_rowbytes(png, info);
    layout.rowsWanted = 0;
    if (!layout.interlaced) layout.rowsWanted = h;
    else
        for (int pass = 0; pass < 7; ++pass)
            if (PNG_PASS_COLS(w, pass) > 0) layout.rowsWanted += PNG_PASS_ROWS(h, pass);
    // Every pass reaches every row: an interlaced picture takes its memory
    // at once, one that is not row by row as its rows come.
    if (layout.interlaced) p.data->resize(layout.stride * std::size_t(h));
}

void PngRowCame(png_structp png, png_bytep row, png_uint_32 y, int) {
    TPngProgress& p = *static_cast<TPngProgress*>(png_get_progressive_ptr(png));
    TPngLayout& layout = p.layout;
    if (row == nullptr || y >= layout.h) return;
    const std::size_t at = layout.stride * std::size_t(y);
    if (layout.interlaced) {
        png_progressive_combine_row(png, p.data->data() + at, row);
    } else {
        if (p.data->size() < at + layout.stride) p.data->resize(at + layout.stride);
        std::memcpy(p.data->data() + at, row, layout.stride);
    }
    ++layout.rowsCame;
}

void PngEndCame(png_structp png, png_infop) {
    static_cast<TPngProgress*>(png_get_progressive_ptr(png))->layout.finished = true;
}

// The file handed to libpng's reader a block at a time until its end chunk.
// The reader inflates no more of the data than the rows the header names
// (the rest of a longer deflate stream is passed over unread). libpng's
// error handler jumps back here, so nothing that this function creates
// lives across the jump (the buffers and the state are the caller's).
bool FeedPng(png_structp png, png_infop info, std::FILE* f, TPngProgress& progress, std::vector<u8>& block) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_progressive_read_fn(png, &progress, PngInfoCame, PngRowCame, PngEndCame);
    std::rewind(f);  // the signature read again, by the reader
    while (!progress.layout.finished) {
        const std::size_t n = std::fread(block.data(), 1, block.size(), f);
        if (n == 0) {
            progress.layout.ended = true;
            return false;
        }
        png_process_data(png, info, block.data(), n);
    }
    return progress.layout.RowsRead();
}

}  // namespace

bool DecodePng(const std::string& path, DecodedImage& out, bool rgbOfIndexed) {
    out = DecodedImage();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Refused(out, TPictureFault::Unsupported);
    u8 sig[8] = {};
    if (std::fread(sig, 1, 8, f) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        std::fclose(f);
        return Refused(out, TPictureFault::Unsupported);
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngReadFault, PngReadWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<u8> data, block(65536);
    std::vector<u32> palette;
    TPngProgress progress;
    progress.data = &data;
    progress.palette = &palette;
    const TPngLayout& layout = progress.layout;
    const bool created = info != nullptr;
    const bool read = created && FeedPng(png, info, f, progress, block);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    if (!read) {
        if (!created) return Refused(out, TPictureFault::Unsupported);
        if (layout.tooLarge)
            return Refused(out, TPictureFault::TooLarge, layout.w, layout.h);
        // Every row came and only the end is missing: the picture is kept
        // as one that was cut. Rows that did not come, a check sum or
        // deflate data that do not hold: no picture.
        if (!layout.RowsRead() || !layout.ended)
            return Refused(out, layout.ended ? TPictureFault::Cut : TPictureFault::Damaged);
        out.cut = true;
    }
    const i32 w = i32(layout.w), h = i32(layout.h);
    const bool indexed = layout.colorType == PNG_COLOR_TYPE_PALETTE;
    const bool grey = (layout.colorType & PNG_COLOR_MASK_COLOR) == 0;
    const bool deep = layout.depth == 16 && !indexed;
    const bool byValues = indexed || grey || deep;
    if (grey && layout.depth < 16) {
        palette.clear();
        for (u32 k = 0; k < 256; ++k) palette.push_back(k * 0x010101u);
    }
    // The rgb pixels only where they are wanted or nothing else holds them.
    Image img;
    if (rgbOfIndexed || !byValues) {
        img.Resize(w, h);
    } else {
        img.w = w;
        img.h = h;
    }
    std::vector<u16> values;
    if (indexed || grey) values.resize(std::size_t(w) * std::size_t(h));
    if (deep && !grey) out.deepRgb.resize(3 * std::size_t(w) * std::size_t(h));
    for (i32 y = 0; y < h; ++y) {
        const u8* row = data.data() + layout.stride * std::size_t(y);
        u32* px = img.px.empty() ? nullptr : img.Row(y);
        u16* v = values.empty() ? nullptr : values.data() + std::size_t(y) * std::size_t(w);
        u16* c = out.deepRgb.empty() ? nullptr : out.deepRgb.data() + 3 * std::size_t(y) * std::size_t(w);
        for (i32 x = 0; x < w; ++x) {
            u32 rgb = 0;
            if (indexed || (grey && !deep)) {
                v[x] = row[x];
                rgb = v[x] < palette.size() ? palette[v[x]] : 0;
            } else if (grey) {
                v[x] = u16((row[2 * x] << 8) | row[2 * x + 1]);
                rgb = u32(v[x] / 257) * 0x010101u;
            } else if (deep) {
                const u8* s = row + 6 * x;
                for (int k = 0; k < 3; ++k) c[3 * x + k] = u16((s[2 * k] << 8) | s[2 * k + 1]);
                rgb = (u32(s[0]) << 16) | (u32(s[2]) << 8) | s[4];
            } else {
                rgb = (u32(row[3 * x]) << 16) | (u32(row[3 * x + 1]) << 8) | row[3 * x + 2];
            }
            if (px) px[x] = rgb;
        }
    }
    if (indexed || (grey && !deep)) {
        out.bits = 8;
        out.palette = std::move(palette);
        out.values = std::move(values);
    } else {
        out.bits = 24;
        out.deepGrey = grey;
        if (grey) out.values = std::move(values);
    }
    out.rgb = std::move(img);
    return true;
}

bool LoadPng(const std::string& path, Image& out) {
    DecodedImage d;
    const bool ok = DecodePng(path, d) && !d.cut;
    out = ok ? std::move(d.rgb) : Image();
    return ok;
}

namespace {

// The rows of a screen dump: libpng's error handler jumps back here, so
// nothing that this function changes lives across the jump.
bool WritePngRows(png_structp png, png_infop info, std::FILE* f, const Image& img, u32* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(img.w), png_uint_32(img.h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Screen dumps are written often (every "png" step of a script) and
    // read back by programs, never shipped: the fastest compression with
    // each row taken against the one above writes a 1280 x 1024 screen in
    // about a quarter of the time of the default, in a file less than twice
    // the size.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    png_set_bgr(png);  // BGRA in memory is 0xAARRGGBB little-endian
    for (i32 y = 0; y < img.h; ++y) {
        const u32* src = img.px.data() + std::size_t(y) * std::size_t(img.w);
        for (i32 x = 0; x < img.w; ++x) row[x] = src[x] | 0xFF000000u;
        png_write_row(png, reinterpret_cast<png_bytep>(row));
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

bool SavePng(const std::string& path, const Image& img) {
    if (img.w <= 0 || img.h <= 0) return false;
    const std::string aside = sys::BesideName(path);
    std::FILE* f = std::fopen(aside.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One row at a time: a copy of the whole screen cost more than the
    // compression.
    std::vector<u32> row(std::size_t(img.w));
    bool ok = info && WritePngRows(png, info, f, img, row.data());
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) ok = false;
    return PutInPlace(path, ok);
}

namespace {

enum class FileKind { Unknown, Bmp, Jpeg, Gif, Png };

FileKind KindOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    u8 m[8] = {};
    in.read(reinterpret_cast<char*>(m), 8);
    if (m[0] == 'B' && m[1] == 'M') return FileKind::Bmp;
    if (m[0] == 0xFF && m[1] == 0xD8) return FileKind::Jpeg;
    if (m[0] == 'G' && m[1] == 'I' && m[2] == 'F') return FileKind::Gif;
    if (m[0] == 0x89 && m[1] == 'P' && m[2] == 'N' && m[3] == 'G') return FileKind::Png;
    return FileKind::Unknown;
}

}  // namespace

bool DecodePictureFile(const std::string& path, DecodedImage& out) {
    switch (KindOfFile(path)) {
    case FileKind::Bmp: return DecodeBmp(path, out);
    case FileKind::Jpeg: return DecodeJpeg(path, out);
    case FileKind::Gif: return DecodeGif(path, out);
    default: return Refused(out, TPictureFault::Unsupported);
    }
}

bool LoadImageFile(const std::string& path, Image& out) {
    switch (KindOfFile(path)) {
    case FileKind::Bmp: return LoadBmp(path, out);
    case FileKind::Jpeg: return LoadJpeg(path, out);
    case FileKind::Gif: return LoadGif(path, out);
    case FileKind::Png: return LoadPng(path, out);
    default: out = Image(); return false;
    }
}

bool SaveJpeg(const std::string& path, const Image& img, i32 quality) {
    if (img.w <= 0 || img.h <= 0) return false;
    const std::string aside = sys::BesideName(path);
    std::FILE* f = std::fopen(aside.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct cinfo;
    JpegErr err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegWarning;
    // Allocated before setjmp: a longjmp out of the encoder skips destructors.
    std::vector<u8>* row = new std::vector<u8>(std::size_t(img.w) * 3);
    if (setjmp(err.jb)) {
        jpeg_destroy_compress(&cinfo);
        delete row;
        std::fclose(f);
        return PutInPlace(path, false);
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(img.w);
    cinfo.image_height = JDIMENSION(img.h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const u32* src = img.Row(i32(cinfo.next_scanline));
        u8* dst = row->data();
        for (i32 x = 0; x < img.w; ++x) {
            dst[3 * x] = u8(src[x] >> 16);
            dst[3 * x + 1] = u8(src[x] >> 8);
            dst[3 * x + 2] = u8(src[x]);
        }
        JSAMPROW rp = row->data();
        jpeg_write_scanlines(&cinfo, &rp, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    delete row;
    return PutInPlace(path, std::fclose(f) == 0);
}

namespace {

bool WriteGif(const std::string& path, i32 w, i32 h, const std::vector<u8>& indices, const std::vector<u32>& palette) {
    int bits = 1;
    while ((std::size_t(1) << bits) < palette.size()) ++bits;
    ColorMapObject* cm = GifMakeMapObject(1 << bits, nullptr);
    if (!cm) return false;
    for (int k = 0; k < cm->ColorCount; ++k) {
        const u32 c = std::size_t(k) < palette.size() ? palette[std::size_t(k)] : 0;
        cm->Colors[k] = GifColorType{u8(c >> 16), u8(c >> 8), u8(c)};
    }
    int error = 0;
    // Opened here so that the file gets the usual permissions.
    const std::string aside = sys::BesideName(path);
    const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    GifFileType* gif = fd >= 0 ? EGifOpenFileHandle(fd, &error) : nullptr;
    if (!gif) {
        if (fd >= 0) close(fd);
        GifFreeMapObject(cm);
        return PutInPlace(path, false);
    }
    bool ok = EGifPutScreenDesc(gif, w, h, bits, 0, cm) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<std::size_t>(w));
    for (i32 y = 0; y < h && ok; ++y) {
        std::copy_n(indices.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(w)), w, line.begin());
        ok = EGifPutLine(gif, line.data(), w) == GIF_OK;
    }
    GifFreeMapObject(cm);
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    return PutInPlace(path, ok);
}

}  // namespace

bool IndexImage(const Image& img, std::vector<u8>& indices, std::vector<u32>& palette) {
    palette.assign(img.px.begin(), img.px.end());
    for (u32& c : palette) c &= 0xFFFFFF;
    std::sort(palette.begin(), palette.end());
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
    if (palette.size() > 256) return false;
    indices.resize(img.px.size());
    for (std::size_t k = 0; k < img.px.size(); ++k)
        indices[k] = u8(std::lower_bound(palette.begin(), palette.end(), img.px[k] & 0xFFFFFF) - palette.begin());
    return true;
}

bool SaveGif(const std::string& path, const Image& img) {
    if (img.w <= 0 || img.h <= 0) return false;
    std::vector<u8> indices;
    std::vector<u32> colours;
    if (IndexImage(img, indices, colours)) return WriteGif(path, img.w, img.h, indices, colours);
    indices.resize(img.px.size());
    // More colours than a GIF holds: the nearest of a 6 x 7 x 6 cube.
    std::vector<u32> cube;
    for (u32 r = 0; r < 6; ++r)
        for (u32 g = 0; g < 7; ++g)
            for (u32 b = 0; b < 6; ++b) cube.push_back(((r * 51) << 16) | ((g * 255 / 6) << 8) | (b * 51));
    for (std::size_t k = 0; k < img.px.size(); ++k) {
        const u32 p = img.px[k];
        const u32 r = (((p >> 16) & 0xFF) * 5 + 127) / 255, g = (((p >> 8) & 0xFF) * 6 + 127) / 255,
                  b = ((p & 0xFF) * 5 + 127) / 255;
        indices[k] = u8((r * 7 + g) * 6 + b);
    }
    return WriteGif(path, img.w, img.h, indices, cube);
}

bool SaveBmp8(const std::string& path, i32 w, i32 h, const std::vector<u8>& indices, const std::vector<u32>& palette) {
    if (w <= 0 || h <= 0 || indices.size() < std::size_t(w) * std::size_t(h)) return false;
    const std::size_t stride = (std::size_t(w) + 3) & ~std::size_t(3);
    std::vector<u8> d;
    PutBmpHeaders(d, w, h, 8, 1078, u32(stride * std::size_t(h)), 256);
    for (std::size_t k = 0; k < 256; ++k) Put32(d, k < palette.size() ? palette[k] & 0xFFFFFF : 0);
    for (i32 y = h - 1; y >= 0; --y) {
        const u8* row = indices.data() + std::size_t(y) * std::size_t(w);
        d.insert(d.end(), row, row + w);
        d.resize(d.size() + stride - std::size_t(w), 0);
    }
    return WriteBytesInPlace(path, d);
}

}  // namespace quor
