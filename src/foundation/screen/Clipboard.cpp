/*
 * Routes clipboard access through one installed table of function pointers, gClipboard; a function
 * whose hook is null does nothing or returns false or an empty text. BackendClipboardHooks only
 * builds a table that forwards to the active backend, and it takes effect once it is passed to
 * SetClipboardHooks. The longest path is ClipboardBitmapToScanFile, which saves the palette,
 * fetches the picture, packs it to one bit per pixel into a file and restores the palette.
 */
#include "foundation/screen/Clipboard.h"

#include <algorithm>
#include <vector>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "platform/Backend.h"
#include "platform/Cp1252.h"

namespace quor {

namespace {

std::vector<TPaletteEntry> gSavedPalette;
TClipboardHooks gClipboard;

bool HasBitmap() {
    Image img;
    return ActiveBackend() && ActiveBackend()->ClipboardImage(img);
}

void SetText(std::string_view text) {
    if (Backend* b = ActiveBackend()) b->SetClipboardText(Cp1252ToUtf8(text));
}

std::string GetText() {
    Backend* b = ActiveBackend();
    return b ? Utf8ToCp1252(b->ClipboardText()) : std::string();
}

bool GetBitmap(TClipboardBitmap& out) {
    Image img;
    if (!ActiveBackend() || !ActiveBackend()->ClipboardImage(img)) return false;
    out.width = img.w;
    out.height = img.h;
    out.bitsPerPixel = 32;
    out.pixels.assign(img.px.begin(), img.px.end());
    // The top byte is cleared because black is recognised later by comparing the whole value with
    // 0; 0xFF000000 would otherwise count as not black.
    for (u32& p : out.pixels) p &= 0xFFFFFF;
    return true;
}

void SavePalette() { gSavedPalette = PaletteBuffer; }

void RestorePalette() {
    // A saved copy whose size differs from the present palette is not put back.
    if (gSavedPalette.size() == PaletteBuffer.size()) PaletteBuffer = gSavedPalette;
}

}  // namespace

i32 ScanWidth = 0;
i32 ScanHeight = 0;

void SetClipboardHooks(const TClipboardHooks& hooks) { gClipboard = hooks; }
const TClipboardHooks& GetClipboardHooks() { return gClipboard; }

bool ClipboardHasBitmap() { return gClipboard.hasBitmap && gClipboard.hasBitmap(); }

void TextToClipboard(std::string_view s) {
    if (gClipboard.setText) gClipboard.setText(s);
}

std::string ClipboardText() {
    std::string t = gClipboard.getText ? gClipboard.getText() : std::string();
    if (t.size() > 255) t.resize(255);
    return t;
}

bool ClipboardBitmapToScanFile() {
    if (!ClipboardHasBitmap() || !gClipboard.getBitmap) return false;
    if (gClipboard.savePalette) gClipboard.savePalette();
    TClipboardBitmap bm;
    bool ok = gClipboard.getBitmap(bm) && bm.width > 0 && bm.height > 0 &&
              bm.pixels.size() == std::size_t(bm.width) * std::size_t(bm.height);
    if (ok) {
        // Rows are padded to whole bytes and ScanWidth takes the padded width: 10 pixels give 2
        // bytes and a width of 16, and the 6 added pixels stay 0.
        i32 bytesPerRow = (bm.width + 7) / 8;
        ScanWidth = bytesPerRow * 8;
        ScanHeight = bm.height;
        TFile f;
        i32 before = CamError;
        // Zeroed so that an earlier error is not taken for a failed Rewrite; the old value returns
        // below unless a new error arose.
        CamError = 0;
        Assign(f, "Scan0.TMP");
        Rewrite(f, 1);
        ok = CamError == 0;
        std::vector<u8> row(static_cast<std::size_t>(bytesPerRow));
        for (i32 y = 0; ok && y < bm.height; ++y) {
            std::fill(row.begin(), row.end(), u8(0));
            for (i32 x = 0; x < bm.width; ++x) {
                u32 px = bm.pixels[std::size_t(y) * std::size_t(bm.width) + std::size_t(x)];
                // 1-bit rows are inverted (a 0 bit is black); deeper pixels are black at 0.
                bool black = bm.bitsPerPixel == 1 ? (px & 1) == 0 : px == 0;
                // The leftmost pixel is the highest bit: x = 9 sets 0x40 in byte 1.
                if (black) row[std::size_t(x / 8)] |= u8(0x80 >> (x % 8));
            }
            i32 done = 0;
            BlockWrL(f, row.data(), bytesPerRow, done);
            ok = done == bytesPerRow;
        }
        if (f.IsOpen()) Close(f);
        if (CamError == 0) CamError = before;
    }
    // Reached after a failure too, so each save is paired with a restore.
    if (gClipboard.restorePalette) gClipboard.restorePalette();
    return ok;
}

TClipboardHooks BackendClipboardHooks() {
    TClipboardHooks h;
    h.hasBitmap = HasBitmap;
    h.setText = SetText;
    h.getText = GetText;
    h.getBitmap = GetBitmap;
    h.savePalette = SavePalette;
    h.restorePalette = RestorePalette;
    return h;
}

void InitClipboard() {
    gSavedPalette.clear();
    ScanWidth = 0;
    ScanHeight = 0;
}

}  // namespace quor
