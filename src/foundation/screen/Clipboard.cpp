#include "foundation/screen/Clipboard.h"

#include <vector>

#include "foundation/screen/DrawLayer.h"
#include "foundation/base/PlatformHelpers.h"
#include "platform/Backend.h"
#include "platform/Cp1252.h"

namespace quor {

namespace {

std::vector<TPaletteEntry> gSavedPalette;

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
    for (u32& p : out.pixels) p &= 0xFFFFFF;
    return true;
}

void SavePalette() { gSavedPalette = PaletteBuffer; }

void RestorePalette() {
    if (gSavedPalette.size() == PaletteBuffer.size()) PaletteBuffer = gSavedPalette;
}

}  // namespace

void InitClipboard() {
    gSavedPalette.clear();
    if (GetClipboardHooks().getText) return;
    TClipboardHooks h;
    h.hasBitmap = HasBitmap;
    h.setText = SetText;
    h.getText = GetText;
    h.getBitmap = GetBitmap;
    h.savePalette = SavePalette;
    h.restorePalette = RestorePalette;
    SetClipboardHooks(h);
}

}  // namespace quor
