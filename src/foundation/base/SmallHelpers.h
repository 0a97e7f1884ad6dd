// Independent small helpers: splitting text into fields, 16.16 fixed-point
// glyph points, formatting, a contrast colour, trimming and the exception
// that abandons a file preview.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr int kMaxSplitFields = 21;
// Fields between two separators may be empty; an empty rest gives no field.
void SplitAtChar(std::string_view text, char separator, std::vector<std::string>& fields, i32& count);
// Field n (from 0) of a tab-separated text; only a field followed by a tab counts.
std::string TabField(std::string_view text, i32 n);
void TabField(std::string_view text, i32 n, std::string& field);
i32 TabFieldInt(std::string_view text, i32 n);

// The 16.16 fixed-point point of glyph outlines.
#pragma pack(push, 1)
struct TPointFx {
    u16 xFract;
    i16 xInt;
    u16 yFract;
    i16 yInt;
};
#pragma pack(pop)
static_assert(sizeof(TPointFx) == 8);

f32 PointFxX(const TPointFx& p);
f32 PointFxY(const TPointFx& p);
void PointFxToFloats(const TPointFx& p, f32& x, f32& y);
void FloatsToPointFx(TPointFx& p, f32 x, f32 y);

// " 12.345" for 12345: a blank, then x / 1000 with at least 4 characters and 3 decimals.
void FormatThousandths(std::string& text, i32 x);
// "hh:mm:ss" of whole seconds; every part at least two digits, the hours may
// have more. The toolkit's texts, the layer listing's times, the simulation
// panel and the run window all show their times by it.
std::string SecondsToHms(i64 seconds);
// White (15) on the black view background (274), else dark grey (8); the
// caller passes the view's background colour code (ViewBackColor).
i32 ContrastGreyColor(i32 viewBackColor);
bool ByteToBool(i32 value);
// Length := position of the last non-blank before position (0 when all blank).
void TrimBlanksFrom(ShortStr& s, int position);

// Thrown by the preview drawing callbacks to abandon a preview; the previews catch it.
struct TPreviewAbort {};
[[noreturn]] void AbortPreview();
void EmptyProc();

}  // namespace quor
