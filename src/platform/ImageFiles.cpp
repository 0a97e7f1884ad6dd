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

}  // namespace

bool DecodeBmp(const std::string& path, DecodedImage& out, bool rgbOfIndexed) {
    out = DecodedImage();
    std::vector<u8> d;
    if (!ReadFile(path, d) || d.size() < 54 || d[0] != 'B' || d[1] != 'M') return false;
    u32 offBits = Le32(&d[10]), hdr = Le32(&d[14]);
    if (hdr < 40 || 14 + u64(hdr) > d.size()) return false;
    i32 w = i32(Le32(&d[18])), h = i32(Le32(&d[22]));
    u16 bpp = Le16(&d[28]);
    u32 comp = Le32(&d[30]), used = Le32(&d[46]);
    bool topDown = h < 0;
    if (topDown && h < -32768) return false;  // negating the most negative height would overflow
    if (topDown) h = -h;
    if (w <= 0 || h <= 0 || w > 32768 || h > 32768) return false;
    u8 bits = 0;
    switch (bpp) {
    case 1: case 4: case 8: case 24:
        if (comp != 0) return false;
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
            else return false;
        } else return false;
        break;
    case 32:
        if (comp != 0 && comp != 3) return false;
        bits = 32;
        break;
    default: return false;
    }
    std::vector<u32> pal;
    if (bpp <= 8) {
        u32 n = used ? used : (1u << bpp);
        if (n > 256) return false;
        std::size_t p0 = 14 + hdr;
        if (p0 + 4 * std::size_t(n) > d.size()) return false;
        for (u32 k = 0; k < n; ++k) pal.push_back(Le32(&d[p0 + 4 * k]) & 0xFFFFFF);
    }
    std::size_t stride = ((std::size_t(w) * bpp + 31) / 32) * 4;
    if (u64(offBits) + u64(stride) * u64(h) > d.size()) return false;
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

// Pictures are written under a second name (path + "$") and put in place
// when whole: a failed write leaves no part of a picture, and an older
// file keeps its bytes.
std::string AsideName(const std::string& path) { return path + "$"; }

bool PutInPlace(const std::string& aside, const std::string& path, bool written) {
    if (written) written = std::rename(aside.c_str(), path.c_str()) == 0;
    if (!written) std::remove(aside.c_str());
    return written;
}

bool WriteBytesInPlace(const std::string& path, const std::vector<u8>& d) {
    const std::string aside = AsideName(path);
    std::ofstream o(aside, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
    o.close();
    return PutInPlace(aside, path, !o.fail());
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
};

void JpegErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErr*>(cinfo->err)->jb, 1);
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
    if (!ReadFile(path, data) || data.empty()) return false;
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
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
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
    if (cinfo.output_width > 32768 || cinfo.output_height > 32768 || cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        delete img;
        delete row;
        return false;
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

bool DecodeGif(const std::string& path, DecodedImage& out) {
    out = DecodedImage();
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return false;
    bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 && gif->SWidth > 0 && gif->SHeight > 0 &&
              gif->SWidth <= 32768 && gif->SHeight <= 32768;
    if (ok) {
        const SavedImage& si = gif->SavedImages[0];
        ColorMapObject* cm = si.ImageDesc.ColorMap ? si.ImageDesc.ColorMap : gif->SColorMap;
        int transparent = -1;
        GraphicsControlBlock gcb;
        if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
        // Pixels outside the frame hold the background index; transparent
        // pixels keep their index but show the background.
        const int bgIndex = cm && gif->SBackGroundColor < cm->ColorCount ? gif->SBackGroundColor : 0;
        std::vector<u32> pal;
        for (int k = 0; cm && k < cm->ColorCount && k < 256; ++k)
            pal.push_back((u32(cm->Colors[k].Red) << 16) | (u32(cm->Colors[k].Green) << 8) | cm->Colors[k].Blue);
        const u32 bg = std::size_t(bgIndex) < pal.size() ? pal[std::size_t(bgIndex)] : 0;
        Image img(gif->SWidth, gif->SHeight, bg);
        std::vector<u16> values(std::size_t(img.w) * std::size_t(img.h), u16(bgIndex));
        const GifImageDesc& id = si.ImageDesc;
        for (int y = 0; y < id.Height && cm; ++y)
            for (int x = 0; x < id.Width; ++x) {
                int px = id.Left + x, py = id.Top + y;
                int ci = si.RasterBits[std::size_t(y) * std::size_t(id.Width) + std::size_t(x)];
                if (!img.Inside(px, py)) continue;
                values[std::size_t(py) * std::size_t(img.w) + std::size_t(px)] = u16(ci);
                if (ci == transparent || std::size_t(ci) >= pal.size()) continue;
                img.Row(py)[px] = pal[std::size_t(ci)];
            }
        out.bits = 8;
        out.palette = std::move(pal);
        out.values = std::move(values);
        out.rgb = std::move(img);
    }
    DGifCloseFile(gif, &error);
    return ok;
}

bool LoadGif(const std::string& path, Image& out) {
    DecodedImage d;
    const bool ok = DecodeGif(path, d);
    out = std::move(d.rgb);
    return ok;
}

bool LoadPng(const std::string& path, Image& out) {
    out = Image();
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&pi, path.c_str())) return false;
    pi.format = PNG_FORMAT_BGRA;
    if (pi.width == 0 || pi.height == 0 || pi.width > 32768 || pi.height > 32768) {
        png_image_free(&pi);
        return false;
    }
    Image img(i32(pi.width), i32(pi.height));
    if (!png_image_finish_read(&pi, nullptr, img.px.data(), 0, nullptr)) {
        png_image_free(&pi);
        return false;
    }
    for (u32& p : img.px) p &= 0xFFFFFF;  // BGRA in memory is 0xAARRGGBB little-endian
    out = std::move(img);
    return true;
}

namespace {

// libpng reports through these: a fault jumps back to the reader's setjmp,
// warnings are dropped.
[[noreturn]] void PngReadFault(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngReadWarning(png_structp, png_const_charp) {}

struct TPngLayout {
    u32 w = 0, h = 0;
    int colorType = 0, depth = 0;
};

// The rows of a PNG after the transformations that leave one byte per
// index or grey sample (two, big-endian, for 16-bit grey) or three per
// colour pixel; libpng's error handler jumps back here, so nothing that
// this function creates lives across the jump (the buffers come sized by
// the caller's objects).
bool ReadPngRows(png_structp png, png_infop info, std::FILE* f, TPngLayout& layout, std::vector<u8>& data,
                 std::vector<png_bytep>& rows, std::vector<u32>& palette) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
    if (w == 0 || h == 0 || w > 32768 || h > 32768) return false;
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(png);
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) == 0) return false;
        for (int k = 0; k < count && k < 256; ++k)
            palette.push_back((u32(entries[k].red) << 16) | (u32(entries[k].green) << 8) | entries[k].blue);
    } else if ((type & PNG_COLOR_MASK_COLOR) == 0) {
        if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    } else {
        png_set_strip_16(png);
    }
    if (type & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t stride = png_get_rowbytes(png, info);
    data.resize(stride * h);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = data.data() + stride * y;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    layout.w = w;
    layout.h = h;
    layout.colorType = type;
    layout.depth = depth;
    return true;
}

}  // namespace

bool DecodePng(const std::string& path, DecodedImage& out) {
    out = DecodedImage();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    u8 sig[8] = {};
    if (std::fread(sig, 1, 8, f) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        std::fclose(f);
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngReadFault, PngReadWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    TPngLayout layout;
    std::vector<u8> data;
    std::vector<png_bytep> rows;
    std::vector<u32> palette;
    const bool ok = info && ReadPngRows(png, info, f, layout, data, rows, palette);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    if (!ok) return false;
    const i32 w = i32(layout.w), h = i32(layout.h);
    Image img(w, h);
    std::vector<u16> values(std::size_t(w) * std::size_t(h), 0);
    const bool indexed = layout.colorType == PNG_COLOR_TYPE_PALETTE;
    const bool grey = (layout.colorType & PNG_COLOR_MASK_COLOR) == 0;
    if (grey && layout.depth < 16) {
        for (u32 k = 0; k < 256; ++k) palette.push_back(k * 0x010101u);
    }
    for (i32 y = 0; y < h; ++y) {
        const u8* row = rows[std::size_t(y)];
        u32* px = img.Row(y);
        u16* v = values.data() + std::size_t(y) * std::size_t(w);
        for (i32 x = 0; x < w; ++x) {
            if (indexed || (grey && layout.depth < 16)) {
                v[x] = row[x];
                px[x] = v[x] < palette.size() ? palette[v[x]] : 0;
            } else if (grey) {
                v[x] = u16((row[2 * x] << 8) | row[2 * x + 1]);
                px[x] = u32(v[x] / 257) * 0x010101u;
            } else {
                px[x] = (u32(row[3 * x]) << 16) | (u32(row[3 * x + 1]) << 8) | row[3 * x + 2];
            }
        }
    }
    if (indexed || (grey && layout.depth < 16)) {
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
    const std::string aside = AsideName(path);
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
    return PutInPlace(aside, path, ok);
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
    default: out = DecodedImage(); return false;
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
    const std::string aside = AsideName(path);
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
        std::remove(aside.c_str());
        return false;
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
    return PutInPlace(aside, path, std::fclose(f) == 0);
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
    const std::string aside = AsideName(path);
    const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    GifFileType* gif = fd >= 0 ? EGifOpenFileHandle(fd, &error) : nullptr;
    if (!gif) {
        if (fd >= 0) close(fd);
        std::remove(aside.c_str());
        GifFreeMapObject(cm);
        return false;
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
    return PutInPlace(aside, path, ok);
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
