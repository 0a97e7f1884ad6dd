// The DXF import's passes on the work files: line types cut into dashes,
// line pieces joined per layer, texts appended to the text store, and the
// import's reports of damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DxfImportSupport.h"
#include "exchange/DxfImportCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"

namespace quor {
namespace {

using test::DxfReadStructs;

// Drives the import's passes through their work files: a test writes records as raw bytes into the
// run directory, calls one pass, then reads the same file or the text store back. The small
// builders make points, line type patterns, lines and flattened arcs, so each case can be given as
// plain coordinates. The last tests run a whole import and judge it by the boxes it raises and the
// lines it stores. Global state such as WorkDir and LayerCount is changed for a test and put back
// afterwards.
TVectorRecord DxfR(u8 kind, f32 x, f32 y, f32 v = 0) { return TVectorRecord{kind, x, y, v}; }

std::string DxfRecordBytes(const std::vector<TVectorRecord>& v) {
    // Copies the structs byte for byte, so the file has exactly their memory layout.
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(TVectorRecord));
}

// In the cases below a positive element is a dash, a negative one a gap and 0 a dot; elements not
// given stay 0.
TDxfLineTypeRecord DxfPattern(u8 index, f32 length, std::vector<f32> elements) {
    TDxfLineTypeRecord r{};
    r.index = index;
    r.elementCount = u8(elements.size());
    r.patternLength = length;
    for (std::size_t k = 0; k < elements.size() && k < 12; ++k) r.elements[k] = elements[k];
    return r;
}

class DxfImportCommandTest : public test::DxfImportTest {
protected:
    void SetUp() override {
        DxfImportTest::SetUp();
        savedWorkDir_ = WorkDir;
        // Sends the passes to the directory where RunPath places the files of this test.
        WorkDir = RunDir();
    }
    void TearDown() override {
        WorkDir = savedWorkDir_;
        DxfImportTest::TearDown();
    }
    void PutLineTypes(const std::vector<TDxfLineTypeRecord>& v) {
        WriteAll(RunPath(kDxfLineTypeFile),
                 std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(TDxfLineTypeRecord)));
    }
    std::string savedWorkDir_;
};

TEST_F(DxfImportCommandTest, LineTypesCutLinesIntoDashes) {
    const std::vector<TDxfLineTypeRecord> dashed = {DxfPattern(0, 1, {}), DxfPattern(1, 0.75f, {0.5f, -0.25f})};
    struct Case {
        const char* what;
        std::vector<TDxfLineTypeRecord> types;
        std::vector<TVectorRecord> in, want;
    };
    // The kind 22 record selects line type 1 through its x and is gone once the pass has cut the
    // line. With a period of 0.75, dashes start at 0, 0.75 and 1.5, and the last one ends exactly
    // at 2.
    const std::vector<TVectorRecord> line = {DxfR(22, 1, 0), DxfR(11, 0, 0), DxfR(10, 2, 0)};
    // In the corner case the first leg of 0.6 takes the 0.5 dash and 0.1 of the gap. The other
    // 0.15 of the gap falls on the second leg, so dashes run there from y 0.15 to 0.65 and from
    // 0.9 to the end at 1.
    const std::vector<Case> cases = {
        {"0.5 dash, 0.25 gap on 2 mm",
         dashed,
         line,
         {DxfR(11, 0, 0), DxfR(10, 0.5f, 0), DxfR(11, 0.75f, 0), DxfR(10, 1.25f, 0), DxfR(11, 1.5f, 0),
          DxfR(10, 2, 0)}},
        {"only one line type: nothing changes", {DxfPattern(0, 1, {0.5f, -0.25f})}, line, line},
        {"pattern length 0 is solid", {DxfPattern(0, 1, {}), DxfPattern(1, 0, {0.5f, -0.25f})}, line,
         {DxfR(11, 0, 0), DxfR(10, 2, 0)}},
        {"dots only are solid", {DxfPattern(0, 1, {}), DxfPattern(1, 1, {0, 0, 0})}, line,
         {DxfR(11, 0, 0), DxfR(10, 2, 0)}},
        {"the pattern runs on across a corner",
         dashed,
         {DxfR(22, 1, 0), DxfR(11, 0, 0), DxfR(10, 0.6f, 0), DxfR(10, 0.6f, 1)},
         {DxfR(11, 0, 0), DxfR(10, 0.5f, 0), DxfR(11, 0.6f, 0.15f), DxfR(10, 0.6f, 0.65f), DxfR(11, 0.6f, 0.9f),
          DxfR(10, 0.6f, 1)}},
    };
    for (const Case& c : cases) {
        PutLineTypes(c.types);
        WriteAll(RunPath(kDxfJoinedFile), DxfRecordBytes(c.in));
        ApplyDxfLineTypes();
        const auto got = DxfReadStructs<TVectorRecord>(RunPath(kDxfJoinedFile));
        // Must stop here on a mismatch, since the loop indexes both lists by the size of one.
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].kind, c.want[k].kind) << c.what << " " << k;
            EXPECT_NEAR(got[k].x, c.want[k].x, 1e-5) << c.what << " " << k;
            EXPECT_NEAR(got[k].y, c.want[k].y, 1e-5) << c.what << " " << k;
        }
        // The pass uses up the line type file, even when it leaves the lines unchanged.
        EXPECT_FALSE(Exists(RunPath(kDxfLineTypeFile))) << c.what;
    }
}

TEST_F(DxfImportCommandTest, JoiningStaysWithinALayer) {
    WriteAll(RunPath(kDxfTextFile), "texts");
    // The second layer starts at (10, 10), just where the first one ends, so only the kind 128
    // record between them prevents a join.
    WriteAll(RunPath(kDxfJoinedFile),
             DxfRecordBytes({DxfR(128, 0, 0), DxfR(11, 0, 0), DxfR(10, 10, 0), DxfR(11, 10, 0), DxfR(10, 10, 10),
                             DxfR(128, 1, 0), DxfR(11, 10, 10), DxfR(10, 20, 10)}));
    JoinImportedContours();
    const auto got = DxfReadStructs<TVectorRecord>(RunPath(kDxfJoinedFile));
    std::vector<int> movesPerLayer;
    std::vector<int> pointsPerLayer;
    for (const TVectorRecord& r : got) {
        if (r.kind == 128) {
            movesPerLayer.push_back(0);
            pointsPerLayer.push_back(0);
        } else if (!movesPerLayer.empty() && (r.kind == 10 || r.kind == 11)) {
            // Adds 1 for a move. Two joined lines keep one move and three points, because the
            // shared corner is stored once.
            movesPerLayer.back() += r.kind == 11;
            ++pointsPerLayer.back();
        }
    }
    ASSERT_EQ(movesPerLayer.size(), 2u);
    EXPECT_EQ(movesPerLayer[0], 1);
    EXPECT_EQ(pointsPerLayer[0], 3);
    EXPECT_EQ(movesPerLayer[1], 1);
    EXPECT_EQ(pointsPerLayer[1], 2);
    EXPECT_EQ(ReadAll(RunPath(kDxfTextFile)), "texts");
}

// A flattened arc (centre, radius, degrees from a0 to a1 counter-clockwise)
// as one piece.
std::vector<TVectorRecord> DxfArcPiece(f64 cx, f64 cy, f64 r, f64 a0, f64 a1) {
    std::vector<TVectorRecord> v;
    // An arc over 0 degrees is unrolled: 350 to 10 becomes 350 to 370, a sweep of 20.
    if (a1 < a0) a1 += 360;
    // Steps of at most 2 degrees: a sweep of 180 gives 90 steps and 91 points, and 20 gives 11
    // points.
    const int n = int(std::ceil((a1 - a0) / 2));
    for (int k = 0; k <= n; ++k) {
        const f64 a = (a0 + (a1 - a0) * k / n) * 3.14159265358979 / 180;
        v.push_back(DxfR(k == 0 ? 11 : 10, f32(cx + r * std::cos(a)), f32(cy + r * std::sin(a))));
    }
    return v;
}

std::vector<TVectorRecord> DxfLinePiece(f32 x0, f32 y0, f32 x1, f32 y1) { return {DxfR(11, x0, y0), DxfR(10, x1, y1)}; }

// Joining on one layer: pieces that meet make contours; a piece that meets
// none stays (never closed onto itself, so no chord is cut); no join across
// more than 1 mm; a layer with a single piece raises no box.
TEST_F(DxfImportCommandTest, JoiningKeepsLonePiecesAndTheJoinDistance) {
    struct Case {
        const char* what;
        std::vector<std::vector<TVectorRecord>> pieces;
        int contours, closed, points;
    };
    // The arc from 5 to 355 leaves a chord of 2 * 5 * sin(5°), about 0.87, which is within the
    // join distance, yet a lone piece must stay open. The added line ends near (4.98, ±0.44),
    // close to the arc's ends but not on them, and must still close the contour. The square counts
    // five points, as its first corner is repeated, plus two for the lone line.
    const std::vector<Case> cases = {
        {"a square of four lines and a lone line",
         {DxfLinePiece(0, 0, 10, 0), DxfLinePiece(10, 0, 10, 10), DxfLinePiece(10, 10, 0, 10),
          DxfLinePiece(0, 10, 0, 0), DxfLinePiece(20, 0, 24, 8)},
         2, 1, 7},
        {"a half circle", {DxfArcPiece(0, 0, 5, 0, 180)}, 1, 0, 91},
        {"an arc from 350 to 10 degrees", {DxfArcPiece(0, 0, 5, 350, 10)}, 1, 0, 11},
        {"an arc leaving a gap of 0.87", {DxfArcPiece(0, 0, 5, 5, 355)}, 1, 0, 176},
        {"an arc and a line", {DxfArcPiece(0, 0, 5, 5, 355), DxfLinePiece(4.98f, -0.44f, 4.98f, 0.44f)}, 1, 1, 0},
        {"two lines 0.9 apart", {DxfLinePiece(0, 0, 10, 0), DxfLinePiece(10.9f, 0, 20, 0)}, 1, 0, 4},
        {"two lines 1.5 apart", {DxfLinePiece(0, 0, 10, 0), DxfLinePiece(11.5f, 0, 20, 0)}, 2, 0, 4},
        {"one line on its own", {DxfLinePiece(0, 0, 10, 0)}, 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TVectorRecord> in = {DxfR(128, 0, 0)};
        for (const auto& p : c.pieces) in.insert(in.end(), p.begin(), p.end());
        WriteAll(RunPath(kDxfJoinedFile), DxfRecordBytes(in));
        test::BoxRecorder boxes;
        JoinImportedContours();
        EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
        std::vector<std::vector<TVectorRecord>> contours;
        for (const TVectorRecord& r : DxfReadStructs<TVectorRecord>(RunPath(kDxfJoinedFile))) {
            if (r.kind == 11) contours.emplace_back();
            if ((r.kind == 10 || r.kind == 11) && !contours.empty()) contours.back().push_back(r);
        }
        int closed = 0, points = 0;
        for (const auto& k : contours) {
            // Closed means that the first and last points are equal to the bit pattern's value,
            // with no tolerance, so a join has to snap the ends together.
            closed += k.size() > 2 && k.front().x == k.back().x && k.front().y == k.back().y;
            points += int(k.size());
        }
        EXPECT_EQ(int(contours.size()), c.contours);
        EXPECT_EQ(closed, c.closed);
        // A points value of 0 leaves the count unchecked, as for the arc with a line.
        if (c.points > 0) { EXPECT_EQ(points, c.points); }
    }
}

TEST_F(DxfImportCommandTest, TextsLandInTheStoreOnTheirLayers) {
    TTextLine line{};
    InitTextLine(line);
    line.text = "ABC";
    line.widthMode = 'V';
    line.widthFactor = 1;
    line.lineWidth = 0;
    std::string bytes;
    // With ten layers, layer 12 is expected to land on 2, the remainder, while 3 stays as it is.
    for (u16 layer : {u16(12), u16(3)}) {
        line.layer = layer;
        bytes += std::string(reinterpret_cast<const char*>(&line), sizeof line);
    }
    const u8 savedCount = LayerCount;
    LayerCount = 10;
    ResetTextStore();
    WriteAll(RunPath(kDxfTextFile), bytes);
    // The result is the number of lines that found no room, so 0 means that both were stored.
    EXPECT_EQ(AppendImportedTextLines(), 0);
    auto stored = [](int n, f32* lineWidth = nullptr) {
        TTextLine back{};
        EXPECT_GE(ReadStoredTextLine(kTextStoreName, n, back), kTextLineSize) << n;
        if (lineWidth) *lineWidth = back.lineWidth;
        return int(back.layer);
    };
    f32 width = 0;
    EXPECT_EQ(stored(1, &width), 2);
    // The width of 0 written above must come back as 1.
    EXPECT_EQ(width, 1.0f);
    EXPECT_EQ(stored(2), 3);
    // With no layers there is no remainder to take; the text must land on layer 0.
    LayerCount = 0;
    WriteAll(RunPath(kDxfTextFile), bytes.substr(0, sizeof line));
    EXPECT_EQ(AppendImportedTextLines(), 0);
    EXPECT_EQ(stored(3), 0);
    // A full store takes what fits and counts the rest.
    TTextBlockHeader h{};
    ReadTextBlockHeader(h);
    // Leaves room for one line, so of the two appended one is stored and one is counted as left
    // over.
    h.lineCount = i16(kMaxTextLines - 1);
    WriteTextBlockHeader(h, 0);
    WriteAll(RunPath(kDxfTextFile), bytes);
    EXPECT_EQ(AppendImportedTextLines(), 1);
    ReadTextBlockHeader(h);
    const int count = h.lineCount;
    EXPECT_EQ(count, kMaxTextLines);
    LayerCount = savedCount;
}

// Texts in styles with no font of their name here (ROMANS, Standard) take
// the default single-line font, and the import says so once, not once per
// text.
TEST_F(DxfImportCommandTest, TextStylesWithoutAFontTakeTheDefaultOnce) {
    ASSERT_TRUE(WriteFixtures());
    ResetTextStore();
    const std::string notice = MessageText(kMsgDxfStyleWithoutFont, -39);
    {
        test::BoxRecorder boxes;
        ImportDxfFile(RunPath("ansi.dxf"), false);
        int notices = 0;
        // Other boxes may appear during the import; only those containing the notice are counted.
        for (const std::string& t : boxes.Texts()) notices += t.find(notice) != std::string::npos;
        EXPECT_EQ(notices, 1);
    }
    TTextBlockHeader h{};
    ReadTextBlockHeader(h);
    // Stops on a wrong count, so the font check below cannot pass by looping over an empty store.
    ASSERT_EQ(int{h.lineCount}, 25);
    for (int n = 1; n <= h.lineCount; ++n) {
        TTextLine back{};
        ASSERT_GE(ReadStoredTextLine(kTextStoreName, n, back), kTextLineSize);
        EXPECT_EQ(TextLineFontName(back), "G1500010.QZE") << n;
    }
}

TEST_F(DxfImportCommandTest, DamagedFilesAreReported) {
    test::BoxRecorder boxes;
    WriteAll(RunPath("bad.dxf"), test::DxfGroups({{0, "SECTION"}, {2, "ENTITIES"}}) + "X1\r\nLINE\r\n");
    ImportDxfFile(RunPath("bad.dxf"), false);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgDxfBadGroupLine, -39) + " 5"), std::string::npos)
        << boxes.Texts()[0];
    boxes.Clear();
    // No test step creates none.dxf, so this import must end in the read error alone.
    ImportDxfFile(RunPath("none.dxf"), false);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgDxfImportReadError, -39));
}

}  // namespace
}  // namespace quor
