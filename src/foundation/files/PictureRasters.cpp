/*
 * Turns decoded pictures into rows of 16-bit values, either grey levels or palette indices, and
 * converts between a few picture formats. A file name goes through PictureRastersLoadFile, which
 * decodes it, notes the outcome in two file-level variables and hands the image to LoadPictureGrey
 * or LoadPictureIndexed. The three grey weights are shared global state: a caller sets them just
 * before a raster conversion, which puts the standard weights back when it ends. A load whose
 * decoding fails leaves the weights as they were.
 */
#include "foundation/files/PictureRasters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/CamState.h"
#include "platform/PascalFile.h"

namespace quor {

f32 GreyWeightRed = 0.3f, GreyWeightGreen = 0.59f, GreyWeightBlue = 0.11f;

namespace {

enum class TPictureRastersDecoder { Bmp, Gif, Jpeg, Png };

// Both variables are overwritten by the next file load, so read them before loading another
// picture. Calling LoadPictureGrey or LoadPictureIndexed directly leaves them alone.
bool gLastPictureCut = false;
TPictureReadFault gLastPictureFault;

// rgbOfIndexed false: an indexed BMP keeps its indices and palette only
// (the rasters below read nothing else of it).
bool Decode(TPictureRastersDecoder kind, std::string_view fileName, DecodedImage& bitmap, bool rgbOfIndexed = true) {
    const std::string os = OsPathOf(fileName, false);
    // No decoder has run in this case, so if bitmap.fault is still None, PictureRastersLoadFile
    // reports Unsupported.
    if (os.empty()) return false;
    switch (kind) {
    case TPictureRastersDecoder::Bmp: return DecodeBmp(os, bitmap, rgbOfIndexed);
    case TPictureRastersDecoder::Gif: return DecodeGif(os, bitmap);
    case TPictureRastersDecoder::Png: return DecodePng(os, bitmap, rgbOfIndexed);
    default: return DecodeJpeg(os, bitmap);
    }
}

// The weighted sum of three channels of any depth.
f64 WeightedChannels(f64 red, f64 green, f64 blue) {
    // The f32 weights are widened before the products, so white gives about 254.999996 with the
    // standard weights: WeightedGrey cuts that to 254, ReliefGreyLevel rounds it to 255.
    return red * f64(GreyWeightRed) + green * f64(GreyWeightGreen) + blue * f64(GreyWeightBlue);
}

f64 WeightedRgb(u32 rgb) { return WeightedChannels(f64((rgb >> 16) & 0xFF), f64((rgb >> 8) & 0xFF), f64(rgb & 0xFF)); }

// The weighted grey of a pixel 0x00RRGGBB, scaled before it is cut.
i32 WeightedGrey(u32 rgb, f64 scale) { return i32(std::trunc(WeightedRgb(rgb) * scale)); }

// The pixel 0x00RRGGBB of a picture whose rgb may hold its size alone: a
// 16-bit colour picture gives its high bytes.
u32 PictureRgbAt(const DecodedImage& bitmap, i32 x, i32 y) {
    if (!bitmap.rgb.px.empty()) return bitmap.rgb.Row(y)[x];
    if (bitmap.deepRgb.empty()) return 0;
    // Three samples per pixel, row after row: in a picture 10 wide, pixel (2, 1) starts at sample
    // 3 * (1 * 10 + 2) = 36.
    const u16* s = &bitmap.deepRgb[3 * (std::size_t(y) * std::size_t(bitmap.Width()) + std::size_t(x))];
    return (u32(s[0] >> 8) << 16) | (u32(s[1] >> 8) << 8) | u32(s[2] >> 8);
}

// 15- and 16-bit words: 100 times the grey with the fixed weights.
i32 WordGrey(u16 word, u8 bits) {
    const i32 b = (word & 31) * 8;
    // 15-bit words give each channel five bits, 16-bit words give green six; the factors 8 and 4
    // bring both near the 8-bit range. A 16-bit white gives 11 * 248 + 59 * 252 + 30 * 248 =
    // 25036, which still fits an i16.
    const i32 g = bits == 15 ? ((word >> 5) & 31) * 8 : ((word >> 5) & 63) * 4;
    const i32 r = bits == 15 ? ((word >> 10) & 31) * 8 : ((word >> 11) & 31) * 8;
    return 11 * b + 59 * g + 30 * r;
}

u32 PaletteRgb(const DecodedImage& bitmap, u16 index) {
    return index < bitmap.palette.size() ? bitmap.palette[index] : 0;
}

// Shares rest between the two other weights of a change.
void Rebalance(f32& changed, f32& a, f32& b, f32 x) {
    x = std::clamp(x, 0.0f, 1.0f);
    const f32 old = changed;
    changed = x;
    // With an old weight of 1 the other two have no proportion left to keep, and the division
    // below would be by zero.
    if (old == 1.0f) {
        a = (1.0f - x) / 2.0f;
        b = (1.0f - x) / 2.0f;
    } else {
        // Red going from 0.3 to 0.65 gives f = 0.35 / 0.7 = 0.5, so green falls from 0.59 to 0.295
        // and blue from 0.11 to 0.055.
        const f32 f = (1.0f - x) / (1.0f - old);
        a *= f;
        b *= f;
    }
    // Rounding in f32 can lift the sum past 1; the larger of the two other weights is then set to
    // what the rest leaves.
    if (x + a + b > 1.0f) {
        if (a > b) a = 1.0f - x - b;
        else b = 1.0f - x - a;
    }
}

// Decodes a file and converts it; a file that cannot be read as its kind
// gives an empty raster and CamError 200.
template <typename Convert>
void PictureRastersLoadFile(TPictureRastersDecoder kind, std::string_view fileName, i32& width, i32& height,
                            TRasterRows& rows, Convert convert) {
    DecodedImage bitmap;
    gLastPictureCut = false;
    gLastPictureFault = TPictureReadFault{};
    // Both conversions read an indexed picture by its indices alone.
    if (Decode(kind, fileName, bitmap, false)) {
        gLastPictureCut = bitmap.cut;
        convert(bitmap);
        return;
    }
    gLastPictureFault = TPictureReadFault{bitmap.fault, bitmap.declaredWidth, bitmap.declaredHeight};
    // A failure without a stated reason must not look like a success, for which None stands.
    if (gLastPictureFault.fault == TPictureFault::None) gLastPictureFault.fault = TPictureFault::Unsupported;
    width = height = 0;
    FreeRaster(rows);
    // CamError is set on failure but not cleared on success, so a caller that tests it has to
    // clear it before the load.
    CamError = kErrPictureFormat;
}

}  // namespace

i32 ReliefGreyLevel(u32 rgb, f64 scale) { return i32(std::lround(WeightedRgb(rgb) * scale)); }

i32 ReliefDeepGreyLevel(u16 red, u16 green, u16 blue) {
    // 257 maps the 16-bit range onto the 8-bit one (65535 / 257 = 255), so white gives 25500, as
    // ReliefGreyLevel does with the scale 100.
    return i32(std::lround(WeightedChannels(red, green, blue) * 100.0 / 257.0));
}

std::string OsPathOf(std::string_view name, bool forCreate) {
    std::string os;
    if (sys::ToOsPath(name, forCreate, os) != 0) return std::string();
    return os;
}

void InitPictureRasters() {
    StandardWeights();
    gLastPictureCut = false;
    gLastPictureFault = TPictureReadFault{};
}

bool LastPictureCut() { return gLastPictureCut; }
TPictureReadFault LastPictureFault() { return gLastPictureFault; }

void StandardWeights() {
    GreyWeightRed = 0.3f;
    GreyWeightGreen = 0.59f;
    GreyWeightBlue = 0.11f;
}

// The changed weight goes first; the order of the other two does not matter.
void SetRedWeight(f32 x) { Rebalance(GreyWeightRed, GreyWeightGreen, GreyWeightBlue, x); }
void SetGreenWeight(f32 x) { Rebalance(GreyWeightGreen, GreyWeightRed, GreyWeightBlue, x); }
void SetBlueWeight(f32 x) { Rebalance(GreyWeightBlue, GreyWeightRed, GreyWeightGreen, x); }

void AllocRaster(i32 width, i32 height, TRasterRows& rows) {
    // Negative sizes count as 0, and earlier rows are replaced by zeros.
    rows.assign(std::size_t(std::max(height, 0)), std::vector<i16>(std::size_t(std::max(width, 0)), 0));
}

// Swapping with an empty temporary gives the memory back, which clear() would not promise.
void FreeRaster(TRasterRows& rows) { TRasterRows().swap(rows); }

void LoadPictureGrey(const DecodedImage& bitmap, bool percent, i32& width, i32& height, TRasterRows& rows) {
    width = height = 0;
    FreeRaster(rows);
    // The weights are reset on this refusal too, so that a weight set for this picture does not
    // reach the next one.
    if (bitmap.bits == 32 || bitmap.bits == 0) {
        CamError = kErrPictureFormat;
        StandardWeights();
        return;
    }
    const i32 w = bitmap.Width(), h = bitmap.Height();
    AllocRaster(w, h, rows);
    // The grey of each palette entry is taken once, not at every pixel; an
    // index past the palette is black, as PaletteRgb gives it.
    const bool indexed = !bitmap.deepGrey && (bitmap.bits == 4 || bitmap.bits == 8);
    std::vector<i16> paletteGrey;
    if (indexed) {
        // The table covers every u16 value, so the pixel loop needs no range check; entries from
        // 256 up stay 0.
        paletteGrey.assign(65536, 0);
        for (u16 k = 0; k < 256; ++k) {
            const u32 rgb = PaletteRgb(bitmap, k);
            // For palette pictures the percent flag changes the rounding, not the scale: a white
            // entry gives 255 with it and 254 without, under the standard weights.
            paletteGrey[k] = i16(percent ? ReliefGreyLevel(rgb, 1.0) : WeightedGrey(rgb, 1.0));
        }
    }
    for (i32 y = 0; y < h; ++y) {
        std::vector<i16>& row = rows[std::size_t(y)];
        if (indexed) {
            const u16* index = &bitmap.values[std::size_t(y) * std::size_t(w)];
            for (i32 x = 0; x < w; ++x) row[std::size_t(x)] = paletteGrey[index[x]];
            continue;
        }
        for (i32 x = 0; x < w; ++x) {
            i32 v = 0;
            if (bitmap.deepGrey) {
                // A 16-bit grey sample s is the grey s / 257: 100 times it,
                // rounded, keeps its finer steps.
                const i32 sample = bitmap.Value(x, y);
                // Sample 300 gives round(116.73) = 117 with the percent flag and 300 / 257 = 1
                // without it.
                row[std::size_t(x)] = i16(percent ? std::lround(f64(sample) * 100.0 / 257.0) : sample / 257);
                continue;
            }
            // Without the percent flag a 16-bit colour picture goes on to the switch below.
            if (percent && !bitmap.deepRgb.empty()) {
                const u16* s = &bitmap.deepRgb[3 * (std::size_t(y) * std::size_t(w) + std::size_t(x))];
                row[std::size_t(x)] = i16(ReliefDeepGreyLevel(s[0], s[1], s[2]));
                continue;
            }
            switch (bitmap.bits) {
            case 1: v = bitmap.Value(x, y) ? 255 : 0; break;
            case 15: case 16: v = WordGrey(bitmap.Value(x, y), bitmap.bits); break;
            // With the standard weights the colour 0x0A141E has the grey 18.1: 1810 with the
            // percent flag, 18 without. The largest value, 25500, fits an i16.
            default: v = percent ? ReliefGreyLevel(PictureRgbAt(bitmap, x, y), 100.0) : WeightedGrey(PictureRgbAt(bitmap, x, y), 1.0); break;
            }
            row[std::size_t(x)] = i16(v);
        }
    }
    width = w;
    height = h;
    // The reset has to follow the pixel loop, which reads the weights for each colour pixel.
    StandardWeights();
}

void LoadJpegGrey(std::string_view fileName, bool percent, i32& width, i32& height, TRasterRows& rows) {
    // The lambda captures the same width, height and rows that are passed along, so success and
    // failure both write the caller's variables.
    PictureRastersLoadFile(TPictureRastersDecoder::Jpeg, fileName, width, height, rows,
             [&](const DecodedImage& b) { LoadPictureGrey(b, percent, width, height, rows); });
}

void LoadGifGrey(std::string_view fileName, bool percent, i32& width, i32& height, TRasterRows& rows) {
    PictureRastersLoadFile(TPictureRastersDecoder::Gif, fileName, width, height, rows,
             [&](const DecodedImage& b) { LoadPictureGrey(b, percent, width, height, rows); });
}

void LoadPngGrey(std::string_view fileName, bool percent, i32& width, i32& height, TRasterRows& rows) {
    PictureRastersLoadFile(TPictureRastersDecoder::Png, fileName, width, height, rows,
             [&](const DecodedImage& b) { LoadPictureGrey(b, percent, width, height, rows); });
}

void LoadBmpGrey(std::string_view fileName, bool percent, i32& width, i32& height, TRasterRows& rows) {
    PictureRastersLoadFile(TPictureRastersDecoder::Bmp, fileName, width, height, rows,
             [&](const DecodedImage& b) { LoadPictureGrey(b, percent, width, height, rows); });
}

void LoadPictureIndexed(const DecodedImage& bitmap, i32& width, i32& height, TRasterRows& rows,
                        TRasterPalette& palette) {
    const i32 w = bitmap.Width(), h = bitmap.Height();
    const bool indexed = bitmap.bits == 4 || bitmap.bits == 8;
    for (std::size_t k = 0; k < palette.size(); ++k) {
        // The multiplication repeats the byte in all three channels: 128 becomes 0x808080. For an
        // indexed picture, entries past its own palette become black.
        const u32 c = indexed ? PaletteRgb(bitmap, u16(k)) : u32(k) * 0x010101u;
        palette[k] = TRgbTriple{u8(c >> 16), u8(c >> 8), u8(c)};
    }
    AllocRaster(w, h, rows);
    for (i32 y = 0; y < h; ++y) {
        std::vector<i16>& row = rows[std::size_t(y)];
        for (i32 x = 0; x < w; ++x) {
            i32 v = 0;
            // Indices are stored as they are; the grey weights play no part for 4- and 8-bit
            // pictures.
            if (indexed) v = bitmap.Value(x, y);
            else if (bitmap.bits == 1) v = bitmap.Value(x, y) ? 255 : 0;
            else v = WeightedGrey(PictureRgbAt(bitmap, x, y), 1.0);
            row[std::size_t(x)] = i16(v);
        }
    }
    width = w;
    height = h;
    StandardWeights();
}

void LoadGifIndexed(std::string_view fileName, i32& width, i32& height, TRasterRows& rows, TRasterPalette& palette) {
    PictureRastersLoadFile(TPictureRastersDecoder::Gif, fileName, width, height, rows,
             [&](const DecodedImage& b) { LoadPictureIndexed(b, width, height, rows, palette); });
}

void LoadBmpIndexed(std::string_view fileName, i32& width, i32& height, TRasterRows& rows, TRasterPalette& palette) {
    PictureRastersLoadFile(TPictureRastersDecoder::Bmp, fileName, width, height, rows,
             [&](const DecodedImage& b) { LoadPictureIndexed(b, width, height, rows, palette); });
}

bool BmpToJpeg(std::string_view bmpFile, std::string_view jpegFile, i32 quality) {
    DecodedImage bitmap;
    const std::string target = OsPathOf(jpegFile, true);
    // Decode runs with rgbOfIndexed at its default of true, because SaveJpeg takes the rgb pixels,
    // of an indexed BMP as well.
    return Decode(TPictureRastersDecoder::Bmp, bmpFile, bitmap) && !target.empty() &&
           SaveJpeg(target, bitmap.rgb, quality);
}

bool GifToBmp(std::string_view gifFile, std::string_view bmpFile) {
    DecodedImage bitmap;
    const std::string target = OsPathOf(bmpFile, true);
    if (!Decode(TPictureRastersDecoder::Gif, gifFile, bitmap) || target.empty()) return false;
    std::vector<u8> indices(bitmap.values.size());
    // GIF indices have at most 8 bits, so the narrowing to a byte loses nothing.
    std::transform(bitmap.values.begin(), bitmap.values.end(), indices.begin(), [](u16 v) { return u8(v); });
    return SaveBmp8(target, bitmap.Width(), bitmap.Height(), indices, bitmap.palette);
}

}  // namespace quor
