// The clipboard: text as Windows-1252 bytes and pictures, through hooks that
// the window backend serves (UTF-8 at the backend); a picture on the
// clipboard can become the scan file of the picture commands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/ScanRasterSize.h"
#include "platform/Pascal.h"

namespace quor {

struct TClipboardBitmap {
    i32 width = 0;
    i32 height = 0;
    u8 bitsPerPixel = 24;         // 1, 8, 16, 24 or 32
    std::vector<u32> pixels;      // top row first; 1-bit: the raw bit, others: the pixel value (0 black)
};
struct TClipboardHooks {
    bool (*hasBitmap)() = nullptr;
    void (*setText)(std::string_view text) = nullptr;
    std::string (*getText)() = nullptr;
    bool (*getBitmap)(TClipboardBitmap& out) = nullptr;
    void (*savePalette)() = nullptr;     // before the transfer
    void (*restorePalette)() = nullptr;  // put back, re-created and realised
};
void SetClipboardHooks(const TClipboardHooks& hooks);
const TClipboardHooks& GetClipboardHooks();
bool ClipboardHasBitmap();
void TextToClipboard(std::string_view s);
std::string ClipboardText();
bool ClipboardBitmapToScanFile();

// The hooks served by the active window backend.
TClipboardHooks BackendClipboardHooks();

void InitClipboard();

}  // namespace quor
