// A run directory with the generated data and the foundation state the font
// tests start from, and helpers to write small fonts.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "fonts/GlyphDecode.h"
#include "fonts/QzeFont.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor::test {

// Default parameters, layer 0 and a shown 100 x 100 mm work area without
// margins, as the goldens expect.
inline void ResetFontTestState() {
    ResetParamsToDefaults();
    CurrentLayer = 0;
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 100, 100};
    std::memset(LayoutOptions, 0, sizeof LayoutOptions);
}

class FontTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        ResetFontTestState();
        VectorBuffers(1, true);
    }
    void TearDown() override {
        VectorBuffers(1, false);
        RunDirTest::TearDown();
    }
    std::vector<std::string> Boxes() const { return boxes_.Texts(); }
    void AnswerNo() { boxes_.SetAnswer(kIdNo); }
    void AnswerYes() { boxes_.SetAnswer(kIdYes); }
    void ClearBoxes() { boxes_.Clear(); }
    // Decodes a glyph of the loaded font onto a channel over a new file and
    // gives the records written.
    std::vector<TVectorRecord> DecodeToRecords(TGlyphPlacement p) {
        i32 ch = 0;
        OpenChannel("GLYPH.TMP", 2, ch, 2);
        EXPECT_NE(ch, 0);
        p.channel = u16(ch);
        DecodeGlyph(p);
        CloseChannel(ch);
        std::string bytes = ReadAll(RunPath("GLYPH.TMP"));
        std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
        if (!out.empty()) std::memcpy(static_cast<void*>(out.data()), bytes.data(), out.size() * sizeof(TVectorRecord));
        return out;
    }

private:
    BoxRecorder boxes_{kIdYes};
};

// Glyph op bytes.
struct Ops {
    std::vector<u8> b;
    Ops& Code(u8 c) { b.push_back(c); return *this; }
    Ops& I16(double v) {
        i16 n = i16(Round(v * 100));
        b.push_back(u8(u16(n) & 0xFF));
        b.push_back(u8(u16(n) >> 8));
        return *this;
    }
    Ops& U16(double v) {
        u16 n = u16(Round(v * 100));
        b.push_back(u8(n & 0xFF));
        b.push_back(u8(n >> 8));
        return *this;
    }
    Ops& F32(float v) {
        u8 t[4];
        std::memcpy(t, &v, 4);
        b.insert(b.end(), t, t + 4);
        return *this;
    }
    Ops& P(u8 c, double x, double y) { return Code(c).I16(x).I16(y); }
    Ops& PF(u8 c, float x, float y) { return Code(c).F32(x).F32(y); }
};

// Bytes of a font whose only glyph is code `code`.
inline std::string OneGlyphFont(int code, const std::vector<u8>& ops, double advance = 10.0) {
    TQzeHeader h;
    InitFontHeader(h);
    i32 len = i32(ops.size());
    for (int c = code + 1; c <= 256; ++c) std::memcpy(&GlyphEntry(h, c)->offset, &len, 4);
    u16 adv = u16(Round(advance * 100));
    std::memcpy(&GlyphEntry(h, code)->advance, &adv, 2);
    std::string s(reinterpret_cast<const char*>(&h), sizeof h);
    s.append(reinterpret_cast<const char*>(ops.data()), ops.size());
    return s;
}

}  // namespace quor::test
