// Module state of the fonts, the glyph decoder and the text store, with the
// init routines that reset it.
#include <cstring>

#include "fonts/GlyphDecode.h"
#include "fonts/QzeFont.h"
#include "fonts/TextStore.h"

namespace quor {

ShortString<16> CurrentFontName;
TQzeHeader FontHeader{};
std::vector<u8> GlyphData;
bool GlyphDataLoaded = false;
std::vector<TKerningTable> KerningTable;

int GlyphOutputCount = 0;
TGlyphDecodeState GlyphDecodeState;

TTextBlockHeader TextBlockHeader{};
TTextLine CurrentTextLine{};
u8 CurrentTextFrame[kTextExtraSize] = {};
i16 CurrentTextLineNo = 1;

void InitFontCache() {
    CurrentFontName = "";
    InitFontHeader(FontHeader);
    GlyphData.clear();
    GlyphData.shrink_to_fit();
    GlyphDataLoaded = false;
    KerningTable.clear();
}

void FreeFontCache() { InitFontCache(); }

void InitGlyphDecode() {
    GlyphOutputCount = 0;
    GlyphDecodeState = TGlyphDecodeState{};
}

void InitTextStore() {
    TextBlockHeader = TTextBlockHeader{};
    CurrentTextLine = TTextLine{};
    std::memset(CurrentTextFrame, 0, sizeof CurrentTextFrame);
    CurrentTextLineNo = 1;
}

}  // namespace quor
