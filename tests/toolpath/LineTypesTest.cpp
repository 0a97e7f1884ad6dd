// Line types, dots along contours and symbols: the dash generator on known
// contours and on random ones (every dash on its contour, the drawn share of
// the fitted pattern), contours longer than any fixed buffer, damaged
// record-18 types, the dot merge with its question, and the symbols.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "drawing/RecordBlocks.h"
#include "drawing/SelectionState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/LineTypes.h"
#include "toolpath/ToolpathFixture.h"

namespace quor::fake {
namespace {

constexpr u8 kKindLineTo = 10, kKindMoveTo = 11;

TVectorRecord Move(f32 x, f32 y) { return MakeRecord(kKindMoveTo, x, y); }
TVectorRecord Line(f32 x, f32 y) { return MakeRecord(kKindLineTo, x, y); }

std::vector<TVectorRecord> Square10() {
    return {Move(0, 0), Line(10, 0), Line(10, 10), Line(0, 10), Line(0, 0)};
}

void WriteFile(const std::string& name, const std::vector<TVectorRecord>& records) {
    TRecordWriter w;
    ASSERT_TRUE(w.Open(name, false));
    for (const TVectorRecord& r : records) w.Put(r);
    ASSERT_TRUE(w.Close());
}

std::vector<TVectorRecord> ReadFile(const std::string& name) {
    std::vector<TVectorRecord> out;
    ReadRecordBlocks(name, 5000, 0, [&](const TVectorRecord* r, i32 n) {
        out.insert(out.end(), r, r + n);
        return true;
    });
    return out;
}

// The dots of a file: a move followed by a line-to at the same point.
std::vector<TVectorRecord> Dots(const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> dots;
    for (std::size_t i = 0; i + 1 < records.size(); ++i)
        if (records[i].kind == kKindMoveTo && records[i + 1].kind == kKindLineTo && records[i].x == records[i + 1].x &&
            records[i].y == records[i + 1].y)
            dots.push_back(records[i]);
    return dots;
}

TLineType Type(std::initializer_list<f32> dashes) {
    TLineType t{};
    int i = 0;
    for (f32 d : dashes) t.dashes[i++] = d;
    t.count = u8(i);
    t.length = f32(LineTypePatternLength(t));
    return t;
}

class LineTypesTest : public ToolpathTest {
protected:
    void SetUp() override {
        ToolpathTest::SetUp();
        ResetParamsToDefaults();
    }
    void Select(const std::vector<TVectorRecord>& records) {
        WriteFile(kSelectionFile, records);
        SelectionPresent = 1;
    }
};

TEST_F(LineTypesTest, DefaultTypesOfRecord18) {
    const TLineTypeSettings s = ReadLineTypeSettings();
    EXPECT_EQ(ChosenLineTypeNumber(s), 1);
    const f32 lengths[] = {1.0f, 2.0f, 1.0f, 2.1f};
    const int counts[] = {2, 2, 4, 4};
    for (int i = 0; i < kLineTypeCount; ++i) {
        EXPECT_EQ(+s.types[i].count, counts[i]);
        EXPECT_FLOAT_EQ(+s.types[i].length, lengths[i]);
        EXPECT_NEAR(LineTypePatternLength(s.types[i]), lengths[i], 1e-6);
        EXPECT_TRUE(LineTypeCuts(s.types[i]));
    }
}

TEST_F(LineTypesTest, ASquareAtSpacing3GetsThirteenDotsFromItsStart) {
    Select(Square10());
    ASSERT_TRUE(DotSelectionFile(3.0f));
    const std::vector<TVectorRecord> out = ReadFile(kSelectionFile);
    const std::vector<TVectorRecord> dots = Dots(out);
    ASSERT_EQ(dots.size(), 13u);
    EXPECT_EQ(out.size(), 26u);  // nothing but the pairs
    const f64 step = 40.0 / 13.0;
    for (std::size_t k = 0; k < dots.size(); ++k) {
        // The point at distance k * step along the square from (0, 0).
        f64 d = f64(k) * step, x = 0, y = 0;
        if (d <= 10) x = d;
        else if (d <= 20) x = 10, y = d - 10;
        else if (d <= 30) x = 30 - d, y = 10;
        else y = 40 - d;
        EXPECT_NEAR(dots[k].x, x, 1e-4) << k;
        EXPECT_NEAR(dots[k].y, y, 1e-4) << k;
    }
}

TEST_F(LineTypesTest, KnownPatterns) {
    // A line of 1.4 is shorter than 1.5 patterns of type 1: cut unscaled.
    std::vector<TVectorRecord> out;
    const std::vector<TVectorRecord> shortLine = {Move(0, 0), Line(1.4f, 0)};
    const TLineType type1 = ReadLineTypeSettings().types[0];
    DashContours(shortLine.data(), 2, out, true, type1);
    const std::vector<TVectorRecord> expected = {Move(0, 0), Line(0.75f, 0), Move(1.0f, 0), Line(1.4f, 0)};
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].kind, expected[i].kind) << i;
        EXPECT_NEAR(out[i].x, expected[i].x, 1e-6) << i;
    }
    // Type 3 sets a dot in the middle of every gap pair: at 0.75, 1.75, 2.75.
    out.clear();
    const std::vector<TVectorRecord> line3 = {Move(0, 0), Line(3, 0)};
    DashContours(line3.data(), 2, out, true, ReadLineTypeSettings().types[2]);
    const std::vector<TVectorRecord> dots = Dots(out);
    ASSERT_EQ(dots.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(dots[std::size_t(k)].x, 0.75 + k, 1e-5);
    // Kinds that are neither moves nor points are passed over.
    out.clear();
    const std::vector<TVectorRecord> withHeader = {MakeRecord(151, 1, 2, 3), Move(0, 0), Line(1, 0)};
    DashContours(withHeader.data(), 3, out, false, Type({5, -1}));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, kKindMoveTo);
}

// Random polylines and patterns: every cut point lies on the contour, and
// the drawn length is the contour's length times the drawn share of the
// fitted pattern (the pattern fits a whole number of times).
TEST_F(LineTypesTest, DashesLieOnTheContourAndDrawTheFittedShare) {
    std::mt19937 rng(4711);
    std::uniform_real_distribution<f32> coord(-50, 50), dash(0.2f, 3.0f);
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(run);
        const f32 x0 = coord(rng);
        const f32 y0 = coord(rng);
        std::vector<TVectorRecord> contour = {Move(x0, y0)};
        const int n = 2 + int(rng() % 8);
        for (int i = 0; i < n; ++i) {
            const f32 x = coord(rng);
            const f32 y = coord(rng);
            contour.push_back(Line(x, y));
        }
        f64 length = 0;
        for (std::size_t i = 1; i < contour.size(); ++i)
            length += std::hypot(f64(contour[i].x) - contour[i - 1].x, f64(contour[i].y) - contour[i - 1].y);
        TLineType t{};
        t.count = u8(2 + 2 * (rng() % 3));
        for (int i = 0; i < t.count; ++i) t.dashes[i] = (i % 2 == 0 ? 1.0f : -1.0f) * dash(rng);
        t.length = f32(LineTypePatternLength(t));
        const TLineType fitted = FitDashPattern(t, length, true);
        if (std::nearbyint(length / t.length) <= 1) continue;
        f64 share = 0;
        for (int i = 0; i < t.count; i += 2) share += fitted.dashes[i];
        share /= LineTypePatternLength(fitted);

        std::vector<TVectorRecord> out;
        DashContours(contour.data(), i64(contour.size()), out, true, t);
        f64 drawn = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            // On some segment of the contour.
            f64 best = 1e9;
            for (std::size_t s = 1; s < contour.size(); ++s) {
                const f64 ax = contour[s - 1].x, ay = contour[s - 1].y, bx = contour[s].x, by = contour[s].y;
                const f64 dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
                f64 u = l2 > 0 ? ((out[i].x - ax) * dx + (out[i].y - ay) * dy) / l2 : 0;
                u = std::clamp(u, 0.0, 1.0);
                best = std::min(best, std::hypot(out[i].x - (ax + u * dx), out[i].y - (ay + u * dy)));
            }
            EXPECT_LT(best, 1e-4) << i;
            if (i > 0 && out[i].kind == kKindLineTo)
                drawn += std::hypot(f64(out[i].x) - out[i - 1].x, f64(out[i].y) - out[i - 1].y);
        }
        EXPECT_NEAR(drawn, length * share, 1e-3 * std::max(1.0, length / 100));
    }
}

TEST_F(LineTypesTest, ALongContourKeepsEveryRecord) {
    constexpr int kRecords = 250000;
    std::vector<TVectorRecord> contour;
    contour.reserve(kRecords);
    contour.push_back(Move(0, 0));
    for (int i = 1; i < kRecords; ++i) contour.push_back(Line(f32(i) * 0.001f, f32(i % 2) * 0.001f));
    std::vector<TVectorRecord> out;
    DashContours(contour.data(), kRecords, out, false, Type({100000, -1}));
    ASSERT_EQ(out.size(), std::size_t(kRecords));
    EXPECT_EQ(std::memcmp(&out.back(), &contour.back(), sizeof(TVectorRecord)), 0);
    // A pattern that cuts far more often than the input has records.
    out.clear();
    const std::vector<TVectorRecord> line = {Move(0, 0), Line(1000, 0)};
    DashContours(line.data(), 2, out, false, Type({0.05f, -0.05f}));
    EXPECT_NEAR(double(out.size()), 20000.0, 1.0);  // 10000 dashes, each a move and a line-to
}

// Damaged types of record 18 are used as one dash: the records come back
// unchanged, and at once.
TEST_F(LineTypesTest, DamagedTypesCopyTheRecords) {
    TLineType zeroCount = Type({1, -1}), tooMany = Type({1, -1}), allZero = Type({0, 0}), tiny = Type({0.0002f, -0.0002f}),
              notANumber = Type({NAN, -1});
    zeroCount.count = 0;
    tooMany.count = 13;
    allZero.count = 2;
    for (const TLineType& t : {zeroCount, tooMany, allZero, tiny, notANumber}) {
        EXPECT_FALSE(LineTypeCuts(t));
        const std::vector<TVectorRecord> in = Square10();
        std::vector<TVectorRecord> out;
        DashContours(in.data(), i64(in.size()), out, true, t);
        ASSERT_EQ(out.size(), in.size());
        EXPECT_EQ(std::memcmp(out.data(), in.data(), in.size() * sizeof(TVectorRecord)), 0);
        // Fitting leaves them alone (no division by their length).
        const TLineType fitted = FitDashPattern(t, 40, true);
        EXPECT_EQ(std::memcmp(&fitted, &t, sizeof t), 0);
    }
    // A chosen number outside 1..4 counts as 1.
    TLineTypeSettings s = ReadLineTypeSettings();
    for (u8 chosen : {0, 5, 255}) {
        s.chosen = chosen;
        EXPECT_EQ(ChosenLineTypeNumber(s), 1);
    }
}

TEST_F(LineTypesTest, EditedTypesGetTheirCountAndLength) {
    TLineType t{};
    t.dashes[0] = 2;
    t.dashes[1] = -1;
    t.dashes[4] = 0.5f;
    FinishLineType(t);
    EXPECT_EQ(+t.count, 5);
    EXPECT_FLOAT_EQ(+t.length, 3.5f);
    TLineType none{};
    FinishLineType(none);
    EXPECT_EQ(+none.count, 1);
    EXPECT_FLOAT_EQ(+none.length, 0.0f);
}

TEST_F(LineTypesTest, FiveThousandDotsAskFirst) {
    std::vector<TVectorRecord> many;
    for (int i = 0; i < 5000; ++i) {
        many.push_back(Move(f32(i), 0));
        many.push_back(Line(f32(i), 0));
    }
    // No leaves the file as it was.
    Select(many);
    boxes_.SetAnswer(kIdNo);
    EXPECT_FALSE(MergeNearPoints(0.01f));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find("\r\n"), std::string::npos);
    std::vector<TVectorRecord> after = ReadFile(kSelectionFile);
    ASSERT_EQ(after.size(), many.size());
    EXPECT_EQ(std::memcmp(after.data(), many.data(), many.size() * sizeof(TVectorRecord)), 0);
    // Yes goes on with the first 4999.
    boxes_.SetAnswer(kIdYes);
    EXPECT_TRUE(MergeNearPoints(0.01f));
    after = ReadFile(kSelectionFile);
    ASSERT_EQ(Dots(after).size(), 4999u);
    EXPECT_EQ(+after.back().x, 4998.0f);
    // 4999 dots are merged without a question; close ones are dropped.
    boxes_.Clear();
    std::vector<TVectorRecord> close = {Move(0, 0), Line(0, 0), Move(0.005f, 0.005f), Line(0.005f, 0.005f),
                                        Move(1, 0), Line(1, 0), Move(1, 0.5f), Line(1, 0.5f)};
    Select(close);
    EXPECT_TRUE(MergeNearPoints(0.01f));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Dots(ReadFile(kSelectionFile)).size(), 3u);
}

TEST_F(LineTypesTest, SymbolsReplaceTheDots) {
    std::vector<TVectorRecord> rect;
    BuildSymbolShape(2, 2, 1, rect);
    const f32 want[][2] = {{-1, -0.5f}, {1, -0.5f}, {1, 0.5f}, {-1, 0.5f}, {-1, -0.5f}};
    ASSERT_EQ(rect.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rect[std::size_t(i)].kind, i == 0 ? kKindMoveTo : kKindLineTo);
        EXPECT_EQ(+rect[std::size_t(i)].x, want[i][0]);
        EXPECT_EQ(+rect[std::size_t(i)].y, want[i][1]);
    }
    std::vector<TVectorRecord> shape;
    BuildSymbolShape(1, 2, 2, shape);
    EXPECT_EQ(shape.size(), 4u);
    shape.clear();
    BuildSymbolShape(3, 4, 2, shape);
    ASSERT_GT(shape.size(), 10u);
    EXPECT_NEAR(shape.back().x, 2, 1e-4);
    EXPECT_NEAR(shape.back().y, 0, 1e-4);
    for (const TVectorRecord& r : shape) EXPECT_NEAR(r.x * r.x / 4 + r.y * r.y, 1, 1e-3);
    shape.clear();
    BuildSymbolShape(4, 2, 2, shape);
    EXPECT_TRUE(shape.empty());

    // The dot at (5, 5) becomes the rectangle around it; the line stays; a
    // move at the end is dropped.
    const std::string layer = CurrentLayerFile();
    WriteFile(layer, {});
    Select({Move(5, 5), Line(5, 5), Move(0, 0), Line(3, 0), Move(9, 9)});
    ASSERT_TRUE(ReplacePointsBySymbols(2, 2, 1));
    const std::vector<TVectorRecord> got = ReadFile(layer);
    const f32 placed[][2] = {{4, 4.5f}, {6, 4.5f}, {6, 5.5f}, {4, 5.5f}, {4, 4.5f}, {0, 0}, {3, 0}};
    ASSERT_EQ(got.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(+got[std::size_t(i)].x, placed[i][0]) << i;
        EXPECT_EQ(+got[std::size_t(i)].y, placed[i][1]) << i;
    }
    // An unknown shape writes nothing.
    EXPECT_FALSE(ReplacePointsBySymbols(7, 2, 1));
    EXPECT_EQ(ReadFile(layer).size(), 7u);
}

}  // namespace
}  // namespace quor::fake
