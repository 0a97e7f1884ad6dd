/*
 * Keeps images in a table keyed by handle, with the table and the next handle as shared state.
 * Ordinary bitmaps bring their pixels along, while a placeholder stores only a name and gets its
 * tile when its pixels are first asked for.
 */
#include "foundation/screen/Bitmaps.h"

#include <map>
#include <utility>

#include "foundation/screen/DrawLayer.h"
#include "platform/Cp1252.h"
#include "platform/TextRender.h"

namespace quor {

namespace {

struct TBitmapsEntry {
    Image img;
    bool placeholder = false;
    std::string name;
};

std::map<HBitmap, TBitmapsEntry> gBitmaps;
HBitmap gNext = 1;

HBitmap BitmapsAdd(TBitmapsEntry e) {
    HBitmap h = gNext++;
    // Zero means no bitmap, so the counter skips it when it wraps.
    if (gNext == 0) gNext = 1;
    gBitmaps[h] = std::move(e);
    return h;
}

// Silver face (the icons' key colour), a grey frame and up to two letters.
void MakeTile(TBitmapsEntry& e, i32 w, i32 h) {
    if (w <= 0) w = 32;
    if (h <= 0) h = 32;
    e.img = Image(w, h, 0xC0C0C0);
    gfx::Context c;
    c.target = &e.img;
    c.pen.color = 0x808080;
    c.brush.kind = gfx::BrushKind::Hollow;
    gfx::Rectangle(c, 0, 0, w - 1, h - 1);
    std::string letters;
    // Underscores are passed over: "A_BC" gives "AB".
    for (char ch : e.name) {
        if (ch == '_') continue;
        letters.push_back(ch);
        if (letters.size() == 2) break;
    }
    c.textColor = 0x000000;
    const text::FontKey& f = FontOf(FontSlot::Small);
    text::Metrics m;
    if (text::FontMetrics(f, m))
        text::DrawText(c, f, w / 2, (h - m.height) / 2, text::kCenter, text::kTop, DecodeCp1252(letters));
}

}  // namespace

void InitBitmaps() {
    // Handles from before this call become invalid, and their numbers are given out again.
    gBitmaps.clear();
    gNext = 1;
}

HBitmap NewBitmap(Image img) {
    TBitmapsEntry e;
    e.img = std::move(img);
    return BitmapsAdd(std::move(e));
}

HBitmap NewPlaceholderBitmap(const std::string& name) {
    TBitmapsEntry e;
    e.placeholder = true;
    e.name = name;
    return BitmapsAdd(std::move(e));
}

// The pointer leads into the table entry and ends with it. Asking for a placeholder at another
// size redraws the same image, which changes what earlier pointers to it show.
const Image* BitmapPixels(HBitmap h, i32 w, i32 h2) {
    auto it = gBitmaps.find(h);
    if (it == gBitmaps.end()) return nullptr;
    TBitmapsEntry& e = it->second;
    if (e.placeholder && (e.img.w != w || e.img.h != h2 || e.img.px.empty())) MakeTile(e, w, h2);
    return &e.img;
}

bool BitmapExists(HBitmap h) { return gBitmaps.count(h) != 0; }

void DeleteBitmap(HBitmap h) { gBitmaps.erase(h); }

Image TakeBitmapPixels(HBitmap h) {
    auto it = gBitmaps.find(h);
    if (it == gBitmaps.end()) return Image();
    // The pixels are moved out first, since erasing destroys the entry.
    Image img = std::move(it->second.img);
    gBitmaps.erase(it);
    return img;
}

i32 LiveBitmapCount() { return i32(gBitmaps.size()); }

}  // namespace quor
