// A font made by machining every glyph of another: the glyph's contours
// are offset by a line width and, by the chosen strategy, cleared with
// passes of a tool ("C" contour-parallel, "D" stepwise rings) or replaced
// by their outline ("E"); the paths become the new glyph. Here: the
// settings record, the proposed name of the new font and the conversion
// of one glyph file. The run over a whole font, with its dialog, is in
// FontToolCommands.
#pragma once

#include <string>

#include "foundation/settings/ParamStore.h"
#include "platform/Pascal.h"
#include "toolpath/PathParams.h"

namespace quor {

constexpr TParamRecord kFontToolRecord = 36;
constexpr i32 kFontToolRecordBytes = 12;

// Results of ConvertGlyphByTool and of the dialog.
constexpr u8 kFontToolFailed = 0, kFontToolNothing = 1, kFontToolConverted = 2, kFontToolEsc = 3;
constexpr u8 kFontToolOk = 2, kFontToolCancelled = 3;
// Limits of the widths.
constexpr f32 kFontToolWidthMin = 0.01f, kFontToolWidthMax = 10.0f;
constexpr f32 kFontToolTipMax = 10.0f;

// The dialog record.
struct TFontToolParams {
    ShortString<255> target;  // file name of the new font
    f32 width = 0.1f;         // line width
    f32 tipWidth = 0.0f;      // width of the clearing tool
    u8 cornerChoice = 0;      // 0 or 1
    char strategy = 'E';      // 'C', 'D' or 'E'
    u8 pathDisplay = 0;       // 1 draws the paths with the tool width
    i16 pace = 0;             // 0 none, 1 a second per glyph, 2 wait for a key
    u8 result = 0;            // 2 OK, 3 cancelled
};

// Record 36 into the dialog values (width, tip width, corner choice,
// strategy, path display, pace); values out of range fall back to the
// record's defaults' limits. And the values back into record 36.
void LoadFontToolParams(TFontToolParams& p);
void StoreFontToolParams(const TFontToolParams& p);

// The proposed name of the new font: the source's name with its first
// character made Z when it is K, else K; "KeinName.QZE" for an empty name.
std::string ProposedToolFontName(const std::string& source);

// Whether two names are the same font file (names resolve without case):
// the new font is written over a copy of the source, so the source can
// never be the target.
bool SameFontFile(const std::string& a, const std::string& b);

// Record 7 as the conversion uses it: its first two values (the rounding
// angles) 150.0 for corner choice 0, 20.0 for corner choice 1.
TPathParams FontToolPathParams(u8 cornerChoice);
// The arc-fitting tolerance of the font setting (record 0, byte 27).
f32 FontToolArcTolerance();

// Converts the glyph file (font units) into the output file through the
// scratch files VekAR1.TMP, VekAR10.TMP, VekAR11.TMP and VekAR3.TMP (the
// glyph file is read before VekAR3.TMP is reused; the drawing's selection
// is cleared). The settings of record 7 come in local. Returns 2
// converted, 3 Esc, 1 nothing to convert, 0 failed (CamError tells why).
u8 ConvertGlyphByTool(const std::string& glyph, const std::string& output, const TFontToolParams& p,
                      const TPathParams& local, f32 arcTolerance);

}  // namespace quor
