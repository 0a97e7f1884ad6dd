#include "platform/ImageFiles.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace quor {

namespace {

u32 Le32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
u16 Le16(const u8* p) { return u16(p[0] | (p[1] << 8)); }
void Put32(std::vector<u8>& v, u32 x) { for (int k = 0; k < 4; ++k) v.push_back(u8(x >> (8 * k))); }
void Put16(std::vector<u8>& v, u16 x) { v.push_back(u8(x)); v.push_back(u8(x >> 8)); }

bool ReadFile(const std::string& path, std::vector<u8>& data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

bool LoadBmp(const std::string& path, Image& out) {
    out = Image();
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
    if (!(comp == 0 || (comp == 3 && bpp == 32))) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    std::vector<u32> pal;
    if (bpp <= 8) {
        u32 n = used ? used : (1u << bpp);
        if (n > 256) return false;
        std::size_t p0 = 14 + hdr;
        if (p0 + 4 * std::size_t(n) > d.size()) return false;
        for (u32 k = 0; k < n; ++k) pal.push_back(Le32(&d[p0 + 4 * k]) & 0xFFFFFF);
    }
    std::size_t stride = ((std::size_t(w) * bpp + 31) / 32) * 4;
    if (offBits + stride * std::size_t(h) > d.size()) return false;
    Image img(w, h);
    for (i32 y = 0; y < h; ++y) {
        const u8* row = &d[offBits + stride * std::size_t(topDown ? y : h - 1 - y)];
        u32* dst = img.Row(y);
        for (i32 x = 0; x < w; ++x) {
            u32 v = 0;
            switch (bpp) {
            case 1: { u32 i = (row[x / 8] >> (7 - x % 8)) & 1; v = i < pal.size() ? pal[i] : 0; break; }
            case 4: { u32 i = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15; v = i < pal.size() ? pal[i] : 0; break; }
            case 8: { u32 i = row[x]; v = i < pal.size() ? pal[i] : 0; break; }
            case 24: v = u32(row[3 * x]) | (u32(row[3 * x + 1]) << 8) | (u32(row[3 * x + 2]) << 16); break;
            default: v = Le32(row + 4 * x) & 0xFFFFFF; break;
            }
            dst[x] = v;
        }
    }
    out = std::move(img);
    return true;
}

bool SaveBmp(const std::string& path, const Image& img) {
    if (img.w <= 0 || img.h <= 0) return false;
    std::size_t stride = ((std::size_t(img.w) * 24 + 31) / 32) * 4;
    std::vector<u8> d;
    d.push_back('B');
    d.push_back('M');
    Put32(d, u32(54 + stride * std::size_t(img.h)));
    Put32(d, 0);
    Put32(d, 54);
    Put32(d, 40);
    Put32(d, u32(img.w));
    Put32(d, u32(img.h));
    Put16(d, 1);
    Put16(d, 24);
    Put32(d, 0);
    Put32(d, u32(stride * std::size_t(img.h)));
    Put32(d, 2835);
    Put32(d, 2835);
    Put32(d, 0);
    Put32(d, 0);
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
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
    return bool(o);
}

namespace {

struct JpegErr {
    jpeg_error_mgr mgr;
    std::jmp_buf jb;
};

void JpegErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErr*>(cinfo->err)->jb, 1);
}

void JpegSilence(j_common_ptr, int) {}

}  // namespace

bool LoadJpeg(const std::string& path, Image& out) {
    out = Image();
    std::vector<u8> data;
    if (!ReadFile(path, data) || data.empty()) return false;
    jpeg_decompress_struct cinfo;
    JpegErr err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilence;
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
    out = std::move(*img);
    delete img;
    delete row;
    return true;
}

bool LoadGif(const std::string& path, Image& out) {
    out = Image();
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
        u32 bg = 0;
        if (cm && gif->SBackGroundColor < cm->ColorCount) {
            const GifColorType& c = cm->Colors[gif->SBackGroundColor];
            bg = (u32(c.Red) << 16) | (u32(c.Green) << 8) | c.Blue;
        }
        Image img(gif->SWidth, gif->SHeight, bg);
        const GifImageDesc& id = si.ImageDesc;
        for (int y = 0; y < id.Height && cm; ++y)
            for (int x = 0; x < id.Width; ++x) {
                int px = id.Left + x, py = id.Top + y;
                int ci = si.RasterBits[std::size_t(y) * std::size_t(id.Width) + std::size_t(x)];
                if (ci == transparent || ci >= cm->ColorCount || !img.Inside(px, py)) continue;
                const GifColorType& c = cm->Colors[ci];
                img.Row(py)[px] = (u32(c.Red) << 16) | (u32(c.Green) << 8) | c.Blue;
            }
        out = std::move(img);
    }
    DGifCloseFile(gif, &error);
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

bool SavePng(const std::string& path, const Image& img) {
    if (img.w <= 0 || img.h <= 0) return false;
    std::vector<u32> px(img.px);
    for (u32& p : px) p |= 0xFF000000u;
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    pi.width = u32(img.w);
    pi.height = u32(img.h);
    pi.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&pi, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}

bool LoadImageFile(const std::string& path, Image& out) {
    std::ifstream in(path, std::ios::binary);
    u8 m[8] = {};
    in.read(reinterpret_cast<char*>(m), 8);
    if (m[0] == 'B' && m[1] == 'M') return LoadBmp(path, out);
    if (m[0] == 0xFF && m[1] == 0xD8) return LoadJpeg(path, out);
    if (m[0] == 'G' && m[1] == 'I' && m[2] == 'F') return LoadGif(path, out);
    if (m[0] == 0x89 && m[1] == 'P' && m[2] == 'N' && m[3] == 'G') return LoadPng(path, out);
    out = Image();
    return false;
}

}  // namespace quor
