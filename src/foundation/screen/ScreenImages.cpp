/*
 * Copies palette changes into a grey table, draws pixel images through a temporary top-down
 * picture, and saves and puts back screen areas. Palette entry n colours grey value n + 10, so an
 * 8-bit image can show palette colours beside plain greys. Saved areas are held as bitmaps behind
 * handles, and their storage is passed on to later saves. For the dimmed background, DimSave and
 * DimOwner together decide which caller puts the screen back.
 */
#include "foundation/screen/ScreenImages.h"

#include <algorithm>
#include <utility>

#include "foundation/screen/ScreenState.h"

namespace quor {

u32 GreyTable[256];
bool GreyHeaderBuilt = false;
HBitmap DimSave = 0;
bool DimOwner = false;
i32 WindowsVersionCode = 1002;  // reported as version 10.0 of the NT platform

namespace {

void ScreenImagesGreyRamp() {
    for (u32 n = 0; n < 256; ++n) GreyTable[n] = n * 0x010101u;
}

u32 EntryPixel(const TPaletteEntry& e) { return (u32(e.r) << 16) | (u32(e.g) << 8) | e.b; }

// The storage of the last screen saved under a dim, kept for the next: a
// screen-sized picture is fresh memory (page faults) every time otherwise.
Image ScreenImagesDimSpare;
// The same for the areas saved under windows, menus and boxes: the largest
// storage given back, taken by the next area saved.
Image ScreenImagesRectSpare;

// Keeps whichever storage has the greater capacity, so giving back a small menu's area does not
// push out that of a large window.
void ScreenImagesKeepRect(HBitmap saved) {
    Image img = TakeBitmapPixels(saved);
    if (img.px.capacity() > ScreenImagesRectSpare.px.capacity()) ScreenImagesRectSpare = std::move(img);
}

// A context on the whole client area, without the view port's origin and clip.
gfx::Context WholeClient() {
    gfx::Context c;
    if (DrawDC) c.target = DrawDC->target;
    return c;
}

}  // namespace

void InitScreenImages() {
    ScreenImagesGreyRamp();
    GreyHeaderBuilt = false;
    DimSave = 0;
    DimOwner = false;
    WindowsVersionCode = 1002;
}

// A negative index skips its triple but still counts it: with first = -2 the third triple lands in
// entry 0. The buffer is not grown, so an entry beyond its size reaches only the grey table, and
// indexes from 246 up have no grey slot.
void SetPaletteEntries(const u8* rgb, i16 first, i16 count) {
    if (!rgb) return;
    for (i32 k = 0; k < count; ++k) {
        i32 n = first + k;
        if (n < 0) continue;
        TPaletteEntry e{rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2], kPaletteReserved};
        if (std::size_t(n) < PaletteBuffer.size()) PaletteBuffer[std::size_t(n)] = e;
        if (n + 10 < 256) GreyTable[n + 10] = EntryPixel(e);
    }
}

void GetPaletteRgb(i16 index, i16& r, i16& g, i16& b) {
    r = g = b = 0;
    if (index < 0 || std::size_t(index) >= PaletteBuffer.size()) return;
    const TPaletteEntry& e = PaletteBuffer[std::size_t(index)];
    r = e.r;
    g = e.g;
    b = e.b;
}

void GetOwnPaletteEntries(i16 start, i16 count, TPaletteEntry* entries) {
    if (!entries) return;
    for (i32 k = 0; k < count; ++k) {
        i32 n = start + k;
        entries[k] = (n >= 0 && std::size_t(n) < PaletteBuffer.size()) ? PaletteBuffer[std::size_t(n)] : TPaletteEntry();
    }
}

void GetPaletteEntriesOf(i32, i16 start, i16 count, TPaletteEntry* entries) {
    GetOwnPaletteEntries(start, count, entries);
}

// Picks the entry with the least squared RGB distance to the pixel; on a tie the lower index wins,
// because only a smaller distance replaces the best. A bestD of -1 means nothing has been compared
// yet.
i16 PixelPaletteIndex(i16 x, i16 y) {
    if (!DrawDC || !DrawDC->target || PaletteBuffer.empty()) return 0;
    u32 p = DrawDC->target->At(x + DrawDC->orgX, y + DrawDC->orgY);
    i32 best = 0;
    i64 bestD = -1;
    for (std::size_t n = 0; n < PaletteBuffer.size(); ++n) {
        const TPaletteEntry& e = PaletteBuffer[n];
        i64 dr = i64((p >> 16) & 0xFF) - e.r, dg = i64((p >> 8) & 0xFF) - e.g, db = i64(p & 0xFF) - e.b;
        i64 d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i32(n);
        }
    }
    return i16(best);
}

// Starts again from the plain ramp, then lays over it only the entries flagged kPaletteReserved,
// as SetPaletteEntries marks them.
void BuildGreyDibHeader() {
    ScreenImagesGreyRamp();
    for (std::size_t n = 0; n < PaletteBuffer.size() && n + 10 < 256; ++n)
        if (PaletteBuffer[n].flags & kPaletteReserved) GreyTable[n + 10] = EntryPixel(PaletteBuffer[n]);
    GreyHeaderBuilt = true;
}

void FreeGreyDibHeader() { GreyHeaderBuilt = false; }

void DrawGreyImage(i32 x, i32 y, const TGreyImage& image) {
    if (!DrawDC || !image.pixels || image.width == 0 || image.height == 0) return;
    std::size_t stride = (std::size_t(image.width) + 3) & ~std::size_t(3);
    Image img(image.width, image.height);
    for (i32 row = 0; row < image.height; ++row) {
        // Source rows run bottom first and are padded: at width 5 and height 3 the stride is 8,
        // and the top row is read from offset 16.
        const u8* src = image.pixels + stride * std::size_t(image.height - 1 - row);
        u32* dst = img.Row(row);
        for (i32 i = 0; i < image.width; ++i) dst[i] = GreyTable[src[i]];
    }
    gfx::Blit(*DrawDC, x, y, img, 0, 0, img.w, img.h);
}

void DrawRgbImage(i32 x, i32 y, const TRgbBlock& block) {
    if (!DrawDC || block.width == 0 || block.height == 0) return;
    // The copy reads width * height pixels, with no row padding here, so a shorter vector is
    // refused.
    if (block.pixels.size() < std::size_t(block.width) * block.height) return;
    Image img(block.width, block.height);
    for (i32 row = 0; row < block.height; ++row) {
        const u32* src = block.pixels.data() + std::size_t(block.width) * std::size_t(block.height - 1 - row);
        u32* dst = img.Row(row);
        for (i32 i = 0; i < block.width; ++i) dst[i] = src[i] & 0xFFFFFF;
    }
    gfx::Blit(*DrawDC, x, y, img, 0, 0, img.w, img.h);
}

void DrawGreyPixel(i32 x, i32 y, u8 g) {
    if (!DrawDC) return;
    TRgbBlock b;
    b.width = b.height = 1;
    b.pixels.assign(1, u32(g) * 0x010101u);
    DrawRgbImage(x, y, b);
}

void SetPixelIndex(i32 x, i32 y, i16 code) {
    if (!DrawDC) return;
    // The pixel must replace what is there whatever raster operation is set, so copy mode is
    // forced for this call and the caller's mode put back.
    i32 rop = DrawDC->rop;
    DrawDC->rop = gfx::kRopCopyPen;
    gfx::SetPixel(*DrawDC, x, y, ColorRefToPixel(u32(ColorCodeToRgb(code))));
    DrawDC->rop = rop;
}

void AllocRgbRow(TRgbBlock*& block, u16 width) {
    block = new TRgbBlock();
    block->width = width;
    block->height = 1;
    block->pixels.assign(width, 0);
}

void FreeRgbRow(TRgbBlock*& block) {
    delete block;
    block = nullptr;
}

void SetRowPixel(TRgbBlock* block, i32 index, u32 rgb) {
    if (block && index >= 0 && std::size_t(index) < block->pixels.size()) block->pixels[std::size_t(index)] = rgb & 0xFFFFFF;
}

void SetRowGrey(TRgbBlock* block, i32 index, u8 g) { SetRowPixel(block, index, u32(g) * 0x010101u); }

void DrawRgbRow(const TRgbBlock* block, i32 x, i32 y) {
    if (block) DrawRgbImage(x, y, *block);
}

void SaveScreenRect(i32 x1, i32 y1, i32 x2, i32 y2, HBitmap& saved) {
    saved = 0;
    if (!DrawDC || !DrawDC->target) return;
    // Both corners belong to the area, hence the + 1: x1 = 10 and x2 = 19 save 10 columns.
    i32 w = std::abs(x2 + 1 - x1), h = std::abs(y2 + 1 - y1);
    // Taking the spare empties it, so an area saved while another is still held gets storage of
    // its own.
    Image area = std::move(ScreenImagesRectSpare);
    gfx::CopyOutInto(area, *DrawDC->target, x1 + DrawDC->orgX, y1 + DrawDC->orgY, w, h);
    saved = NewBitmap(std::move(area));
}

void PutSavedRect(i32 x, i32 y, HBitmap saved) {
    if (!DrawDC) return;
    const Image* img = BitmapPixels(saved);
    if (img) gfx::Blit(*DrawDC, x, y, *img, 0, 0, img->w, img->h);
}

// The handle is spent afterwards; to draw the same saved area more than once, use PutSavedRect.
void RestoreScreenRect(i32 x, i32 y, HBitmap& saved) {
    PutSavedRect(x, y, saved);
    ScreenImagesKeepRect(saved);
    saved = 0;
}

void DiscardSavedRect(HBitmap& saved) {
    if (!DrawDC) return;
    ScreenImagesKeepRect(saved);
    saved = 0;
}

void DeleteSavedBitmap(HBitmap& saved) {
    DeleteBitmap(saved);
    saved = 0;
}

// Only a call that finds DimSave 0 saves and dims. A nested call clears DimOwner, its
// RestoreBackground sets it again and draws nothing, and the outer RestoreBackground then puts the
// picture back. An alpha above 254 leaves DimSave 0, so the matching restore has nothing to do.
void DimBackground(i16 alpha) {
    if (DimSave != 0) {
        DimOwner = false;  // a dim is in effect; the outer call restores
        return;
    }
    DimOwner = true;
    if (alpha > 254 || WindowsVersionCode < 622 || !DrawDC || !DrawDC->target) {
        DimSave = 0;
        return;
    }
    gfx::Context c = WholeClient();
    i32 w = ScreenWidth + 1, h = ScreenHeight + 1;
    Image saved = std::move(ScreenImagesDimSpare);
    gfx::CopyOutInto(saved, *c.target, 0, 0, w, h);
    DimSave = NewBitmap(std::move(saved));
    Image tile(64, 64, 0x505A64);  // RGB (80, 90, 100)
    // Tiles start at every 64th pixel up to the last column: a ScreenWidth of 1023 gives 16
    // across, the last at x = 960.
    for (i32 y = 0; y <= ScreenHeight; y += 64)
        for (i32 x = 0; x <= ScreenWidth; x += 64) gfx::BlendConst(c, x, y, tile, alpha);
}

void RestoreBackground() {
    if (DimOwner) {
        if (DimSave != 0) {
            gfx::Context c = WholeClient();
            if (const Image* img = BitmapPixels(DimSave)) gfx::Blit(c, 0, 0, *img, 0, 0, img->w, img->h);
            ScreenImagesDimSpare = TakeBitmapPixels(DimSave);
            DimSave = 0;
        }
    } else if (DimSave != 0) {
        DimOwner = true;
    }
}

// Leaves the screen as it is; a later RestoreBackground finds DimSave 0 and draws nothing.
void DiscardBackground() {
    DeleteBitmap(DimSave);
    DimSave = 0;
}

}  // namespace quor
