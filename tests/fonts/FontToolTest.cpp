// The font conversion by tool path below its window: the proposed names,
// the settings record 36, the corner choice in the local path settings,
// the tool widths behind the width fields, the report and a glyph too
// small to convert.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "FontFixture.h"
#include "fonts/FontToolCommands.h"
#include "fonts/FontToolConversion.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "toolpath/PathParams.h"

namespace quor::test {
namespace {

class FontToolTest : public FontTest {};

void FontToolWriteRecords(const std::string& path, const std::vector<TVectorRecord>& r) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * sizeof(TVectorRecord)));
}

TEST_F(FontToolTest, ProposedNames) {
    const struct {
        const char* source;
        const char* proposed;
    } cases[] = {
        {"G1500010.QZE", "K1500010.QZE"}, {"K1500010.QZE", "Z1500010.QZE"}, {"Z1500010.QZE", "K1500010.QZE"},
        {"\\FONTS\\KANT.QZE", "ZANT.QZE"},  {"", "KeinName.QZE"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProposedToolFontName(c.source), c.proposed) << c.source;
    // The source can never be the target, however it is spelled.
    EXPECT_TRUE(SameFontFile("G1500010.QZE", "g1500010.qze"));
    EXPECT_TRUE(SameFontFile("G1500010.QZE", FullPathName("G1500010.QZE")));
    EXPECT_FALSE(SameFontFile("G1500010.QZE", "K1500010.QZE"));
}

// Record 36: the store's defaults, values written back whole (12 bytes:
// width, tip width, corner choice, strategy, path display, low byte of the
// pace) and values out of range left at the dialog's own.
TEST_F(FontToolTest, SettingsRecord) {
    EXPECT_EQ(ParamRecordSize(kFontToolRecord), kFontToolRecordBytes);
    TFontToolParams p;
    LoadFontToolParams(p);
    EXPECT_FLOAT_EQ(p.width, 0.15f);
    EXPECT_FLOAT_EQ(p.tipWidth, 0.1f);
    EXPECT_EQ(p.cornerChoice, 1);
    EXPECT_EQ(p.strategy, 'D');

    p.width = 0.5f;
    p.tipWidth = 0.0f;
    p.cornerChoice = 0;
    p.strategy = 'C';
    p.pathDisplay = 1;
    p.pace = 2;
    StoreFontToolParams(p);
    u8 r[kFontToolRecordBytes] = {};
    ReadParamRecord(kFontToolRecord, r, kFontToolRecordBytes);
    f32 w = 0;
    std::memcpy(&w, r, 4);
    EXPECT_FLOAT_EQ(w, 0.5f);
    EXPECT_EQ(r[9], 'C');
    EXPECT_EQ(r[10], 1);
    EXPECT_EQ(r[11], 2);
    TFontToolParams back;
    LoadFontToolParams(back);
    EXPECT_FLOAT_EQ(back.width, 0.5f);
    EXPECT_EQ(back.strategy, 'C');
    EXPECT_EQ(back.pace, 2);

    const f32 bad = 50.0f;
    std::memcpy(r, &bad, 4);
    r[9] = 'X';
    r[11] = 7;
    WriteParamRecord(kFontToolRecord, r, kFontToolRecordBytes);
    TFontToolParams fallback;
    LoadFontToolParams(fallback);
    EXPECT_FLOAT_EQ(fallback.width, 0.1f);
    EXPECT_EQ(fallback.strategy, 'E');
    EXPECT_EQ(fallback.pace, 0);
}

// Corner choice 1 puts 20.0 into the first two values of the local record
// 7, choice 0 150.0; every other byte is the stored record's.
TEST_F(FontToolTest, CornerChoiceInTheLocalPathSettings) {
    const TPathParams stored = ReadPathParams();
    for (const auto& [choice, angle] : {std::pair<u8, f32>{1, 20.0f}, std::pair<u8, f32>{0, 150.0f}}) {
        const TPathParams local = FontToolPathParams(choice);
        EXPECT_EQ(local.A2, angle);
        EXPECT_EQ(local.A3, angle);
        EXPECT_EQ(std::memcmp(reinterpret_cast<const u8*>(&local) + 8, reinterpret_cast<const u8*>(&stored) + 8,
                              sizeof(TPathParams) - 8),
                  0);
    }
}

TEST_F(FontToolTest, WidthsOfAChosenTool) {
    const struct {
        f32 depth, tip, angle;
        bool taken;
        f32 line, tipWidth;
    } cases[] = {
        {1.0f, 0.2f, 45.0f, true, 1.2f, 0.2f},
        {0.5f, 0.0f, 30.0f, true, 0.288675f, 0.0f},
        {0.0f, 0.2f, 45.0f, false, 0, 0},
        {1.0f, 0.0f, 0.0f, false, 0, 0},
    };
    for (const auto& c : cases) {
        TToolRecord t{};
        t.FEt = c.depth;
        t.FrS = c.tip;
        t.FWi = c.angle;
        f32 line = -1, tip = -1;
        EXPECT_EQ(FontToolWidthOfTool(t, true, line), c.taken);
        EXPECT_EQ(FontToolWidthOfTool(t, false, tip), c.taken);
        if (!c.taken) {
            EXPECT_EQ(line, -1.0f);
            continue;
        }
        EXPECT_NEAR(line, c.line, 1e-5);
        EXPECT_NEAR(tip, c.tipWidth, 1e-6);
    }
}

TEST_F(FontToolTest, Report) {
    const std::string done = FontToolReport(5, "", false);
    EXPECT_EQ(done.rfind("5 " + MessageText(kMsgFontToolConverted, -39), 0), 0u) << done;
    EXPECT_NE(done.find(MessageText(kMsgFontToolNone, -39)), std::string::npos);
    EXPECT_NE(done.find(MessageText(kMsgFontToolCheck, -39)), std::string::npos);
    const std::string stopped = FontToolReport(2, "A,B,C,D,E,F,G,H,I,J,K,L", true);
    EXPECT_NE(stopped.find(MessageText(kMsgFontToolFailedList, -39) + " A,B,C,D,E,F,G,H,I,J,.."), std::string::npos)
        << stopped;
    EXPECT_NE(stopped.find(MessageText(kMsgFontToolAborted, -39)), std::string::npos);
    EXPECT_EQ(stopped.find(MessageText(kMsgFontToolCheck, -39)), std::string::npos);
}

// A glyph of three records is nothing to convert (result 1, not a
// failure); the output file stays as it was.
TEST_F(FontToolTest, ThreeRecordGlyphIsNothingToConvert) {
    FontToolWriteRecords(RunPath("VekAR3.TMP"), {MakeRecord(11, 0, 0), MakeRecord(10, 2, 0), MakeRecord(10, 2, 2)});
    FontToolWriteRecords(RunPath("VekAR2.TMP"), {MakeRecord(11, 7, 7)});
    TFontToolParams p;
    p.width = 0.5f;
    for (char s : {'C', 'D', 'E'}) {
        p.strategy = s;
        p.tipWidth = s == 'E' ? 0.0f : 0.2f;
        EXPECT_EQ(ConvertGlyphByTool("VekAR3.TMP", "VekAR2.TMP", p, FontToolPathParams(0), 0.01f), kFontToolNothing)
            << s;
        EXPECT_EQ(ReadAll(RunPath("VekAR2.TMP")).size(), 13u);
    }
}

// A closed ring of a glyph (a square of side 6) by each strategy: the
// outline at the line width and, with a tip width, passes inside it; all
// of it as plain lines within the outline's reach.
TEST_F(FontToolTest, StrategiesOnAClosedContour) {
    const std::vector<TVectorRecord> square = {MakeRecord(11, 0, 0), MakeRecord(10, 6, 0), MakeRecord(10, 6, 6),
                                               MakeRecord(10, 0, 6), MakeRecord(10, 0, 0)};
    const struct {
        char strategy;
        f32 tip;
        bool passes;
    } cases[] = {{'E', 0.0f, false}, {'C', 0.3f, true}, {'D', 0.3f, true}};
    std::size_t outlineSize = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strategy);
        FontToolWriteRecords(RunPath("VekAR3.TMP"), square);
        TFontToolParams p;
        p.width = 0.5f;
        p.tipWidth = c.tip;
        p.strategy = c.strategy;
        ASSERT_EQ(ConvertGlyphByTool("VekAR3.TMP", "VekAR2.TMP", p, FontToolPathParams(0), 0.0f), kFontToolConverted)
            << CamError;
        const std::string bytes = ReadAll(RunPath("VekAR2.TMP"));
        std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
        if (!out.empty()) std::memcpy(static_cast<void*>(out.data()), bytes.data(), out.size() * sizeof(TVectorRecord));
        ASSERT_GE(out.size(), 4u);
        for (const TVectorRecord& r : out) {
            EXPECT_TRUE(r.kind == 10 || r.kind == 11) << int(r.kind);
            EXPECT_TRUE(r.x >= -0.51f && r.x <= 6.51f && r.y >= -0.51f && r.y <= 6.51f) << r.x << " " << r.y;
            // Snapped to 0.001.
            EXPECT_NEAR(r.x * 1000.0f, std::round(r.x * 1000.0f), 0.02f);
        }
        if (!c.passes) outlineSize = out.size();
        else EXPECT_GT(out.size(), outlineSize);
    }
}

}  // namespace
}  // namespace quor::test
