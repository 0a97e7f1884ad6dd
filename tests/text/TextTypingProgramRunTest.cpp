// Typing engraving text in a scripted run of the whole program on an empty
// work directory: "Sign and text" from the menus, ABC, Enter, 123, the
// height 12.5 (1322), a second font (1320), the tool type of the layer's
// slot (944) and back to the drawing (9900).
// The store, the default line and the screen are checked against an
// independent layout of the Hershey font the second font is made from.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "drawing/DrawingFixture.h"
#include "fonts/QzeFont.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextPicking.h"
#include "fonts/TextStore.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "shell/ProgramStart.h"
#include "support/MenuScript.h"
#include "support/Pixels.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "toolpath/ToolTypeWindow.h"
#include "toolpath/ToolTypes.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::MoveClick;
using test::Rgb;

constexpr const char* kHersheySet = "/usr/share/hershey-fonts/rowmans.jhf";
constexpr const char* kSecondFont = "ZROMAN.QZE";

// The second font: the Hershey set scaled as the default font is (capitals
// 10 units high on the baseline), codes 32..126.
std::string HersheyFontBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TQzeFontBuilder b;
    InitFontBuilder(b, "Zroman");
    const double k = 10.0 / 21.0;
    auto hundredths = [](double v) { return std::round(v * 100) / 100; };
    std::size_t i = 0;
    for (int code = 32; code <= 126; ++code) {
        while (i < all.size() && (all[i] == '\n' || all[i] == '\r')) ++i;
        if (i + 8 > all.size()) break;
        const int count = std::atoi(all.substr(i + 5, 3).c_str());
        i += 8;
        std::vector<std::pair<int, int>> pairs;
        while (int(pairs.size()) < count && i + 1 < all.size()) {
            while (i < all.size() && (all[i] == '\n' || all[i] == '\r')) ++i;
            pairs.emplace_back(all[i] - 'R', all[i + 1] - 'R');
            i += 2;
        }
        const int left = pairs[0].first, right = pairs[0].second;
        BuilderSetAdvance(b, code, hundredths((right - left) * k));
        std::vector<std::vector<std::pair<int, int>>> strokes(1);
        for (std::size_t p = 1; p < pairs.size(); ++p) {
            if (pairs[p].first == ' ' - 'R' && pairs[p].second == 0) strokes.emplace_back();
            else strokes.back().push_back(pairs[p]);
        }
        for (const auto& s : strokes) {
            if (s.size() < 2) continue;
            for (std::size_t q = 0; q < s.size(); ++q) {
                const double x = hundredths((s[q].first - left) * k), y = hundredths((9 - s[q].second) * k);
                if (q == 0) BuilderMove(b, code, x, y);
                else BuilderLine(b, code, x, y);
            }
        }
    }
    return FontImage(b);
}

// The Hershey oracle's strokes for the lines, one list per line.
std::vector<std::vector<TVectorRecord>> OracleStrokes(const std::string& runDir, const std::vector<TTextLine>& lines) {
    std::ofstream spec(runDir + "typing-lines.txt", std::ios::binary);
    char buf[160];
    for (const TTextLine& l : lines) {
        std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g %d %.9g %c %.9g ", double(l.x), double(l.y), double(l.height),
                      int(l.alignment), double(l.angle), l.direction, double(l.spacing));
        spec << buf << l.text.Str() << "\n";
    }
    spec.close();
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/fonts/oracles/hershey_layout.py' " + kHersheySet + " '" + runDir +
                            "typing-lines.txt' '" + runDir + "typing-out.txt'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<std::vector<TVectorRecord>> out;
    std::ifstream in(runDir + "typing-out.txt");
    std::string word;
    while (in >> word) {
        if (word == "line") {
            int n = 0;
            in >> n;
            out.emplace_back();
            continue;
        }
        double x = 0, y = 0;
        in >> x >> y;
        out.back().push_back(MakeRecord(u8(std::stoi(word)), f32(x), f32(y)));
    }
    return out;
}

// A layer file as the program reads it (layer files may live in memory).
std::vector<TVectorRecord> LayerRecords(const std::string& name) {
    std::vector<TVectorRecord> out;
    i32 ch = 0;
    OpenChannel(name, 1, ch, 0);
    if (ch == 0) return out;
    for (;;) {
        i32 count = 0;
        ReadChannel(ch, kChannelBlock, count);
        if (count <= 0) break;
        out.insert(out.end(), VectorBuf13, VectorBuf13 + count);
        if (count < kChannelBlock) break;
    }
    CloseChannel(ch);
    return out;
}

std::string gLayerBefore;
std::string FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
i16 gLayer = 0;
u32 gColour = 0;
TToolRecord gType{};  // taken while the program's texts are open

class TextTypingRun : public test::ProgramRun {};

TEST_F(TextTypingRun, TypedLinesReachTheStoreTheDefaultLineAndTheScreen) {
    WriteParams(1, 0);
    WriteAll(RunPath(kSecondFont), HersheyFontBytes(kHersheySet));
    EraseIfExists("QUORQZE.PAR");
    ShellServices.startWindow = [] {
        gLayer = CurrentLayer;
        gColour = Rgb(ColorCodeToRgb(i16(LayerColor(gLayer))));
        gType = ToolTypeTemplate(2, 1);
        gLayerBefore = FileBytes(LayerTmpName(gLayer));
    };
    const std::string open = "wait 2500\nkey Alt+K\nwait 200\nkey A\nwait 500\n";
    const std::string type = "text ABC\nwait 100\nkey Enter\nwait 200\ntext 123\nwait 200\n";
    const std::string height = "key Esc\nwait 100\nkey H\nwait 300\ntext 12.5\nwait 100\nkey Enter\nwait 300\n";
    const std::string font = "key Esc\nwait 100\nkey F\nwait 500\nkey PgDn\nwait 100\nkey Enter\nwait 500\n";
    // 944: the tool dialog of the layer's slot, its type button, the tile of
    // group 2, size 1, then OK.
    const TButtonRec tile = ToolTypeTile(154, 8, 2, 1);
    const std::string tool = "key Esc\nwait 100\nkey T\nwait 500\n" + MoveClick(452, 299) + "wait 300\n" +
                             MoveClick((tile.left + tile.right) / 2, (tile.top + tile.bottom) / 2) + "wait 300\n" +
                             MoveClick(602, 14) + "wait 300\n";
    const std::string leave = "key Esc\nwait 100\nkey B\nwait 500\npng " + RunPath("typed.png") + "\n";
    ASSERT_EQ(Run(open + type + height + font + tool + leave), kExitQuitMessage);

    // The store: two lines in the layer, 12.5 high in the second font, the
    // second at its stacking place below the first (18.75 mm).
    const std::string store = ReadAll(RunPath(kTextStoreName));
    ASSERT_GE(store.size(), std::size_t(kTextHeaderSize + 2 * kTextSlotSize));
    TTextBlockHeader h{};
    std::memcpy(&h, store.data(), kTextHeaderSize);
    ASSERT_EQ(+h.lineCount, 2);
    TTextLine lines[2];
    for (int n = 0; n < 2; ++n)
        std::memcpy(&lines[n], store.data() + kTextHeaderSize + n * kTextSlotSize, kTextLineSize);
    EXPECT_EQ(lines[0].text.Str(), "ABC");
    EXPECT_EQ(lines[1].text.Str(), "123");
    for (const TTextLine& l : lines) {
        EXPECT_EQ(+l.layer, +gLayer);
        EXPECT_FLOAT_EQ(+l.height, 12.5f);
        EXPECT_EQ(TextLineFontName(l), kSecondFont);
    }
    f32 x = 0, y = 0;
    NextLinePosition(lines[0], lines[1], x, y);
    EXPECT_FLOAT_EQ(+lines[1].x, x);
    EXPECT_FLOAT_EQ(+lines[1].y, y);
    EXPECT_NEAR(lines[0].y - lines[1].y, 18.75f, 1e-4);

    // Record 38 holds line 1's settings; the layer file is as it was.
    const std::string par = ReadAll(RunPath("QUOR.PAR"));
    ASSERT_GE(par.size(), std::size_t(ParamRecordOffset(38) + kTextLineSize));
    TTextLine def{};
    std::memcpy(&def, par.data() + ParamRecordOffset(38), kTextLineSize);
    EXPECT_FLOAT_EQ(+def.height, 12.5f);
    EXPECT_EQ(TextLineFontName(def), kSecondFont);
    EXPECT_EQ(def.text.len, 0);
    EXPECT_FLOAT_EQ(+def.x, 0);
    EXPECT_EQ(ReadAll(RunPath(LayerTmpName(gLayer))), gLayerBefore);
    // The layer's slot of the tool table holds the type (its colour kept).
    auto table = std::make_unique<TToolTable>();
    std::memcpy(static_cast<void*>(table.get()), par.data() + ParamRecordOffset(kToolTableRecord), kToolTableSize);
    TToolRecord picked = gType;
    const TToolRecord& slot = table->slots[std::size_t(gLayer)];
    picked.colour = slot.colour;
    EXPECT_EQ(std::memcmp(&slot, &picked, sizeof picked), 0) << slot.Nam.Str() << " / " << picked.Nam.Str();

    // The oracle's strokes: in the screen taken after leaving, on pixels of
    // the layer's colour within a pixel.
    const auto oracle = OracleStrokes(RunDir(), {lines[0], lines[1]});
    ASSERT_EQ(oracle.size(), 2u);
    const u32 colour = gColour;
    int checked = 0;
    for (const auto& strokes : oracle) {
        ASSERT_GT(strokes.size(), 10u);
        for (std::size_t k = 1; k < strokes.size(); ++k) {
            if (strokes[k].kind != 10) continue;
            for (int step = 0; step <= 4; ++step) {
                const f32 wx = strokes[k - 1].x + (strokes[k].x - strokes[k - 1].x) * f32(step) / 4;
                const f32 wy = strokes[k - 1].y + (strokes[k].y - strokes[k - 1].y) * f32(step) / 4;
                i32 sx = 0, sy = 0;
                WorldToScreenPlain(wx, wy, sx, sy);
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        near = (lastScreen_.At(sx + dx, sy + dy) & 0xFFFFFF) == colour;
                ASSERT_TRUE(near) << "stroke point " << wx << ", " << wy << " at " << sx << ", " << sy;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 50);

    // The lines converted into the layer file give exactly the oracle's
    // strokes, every point within 0.01 mm.
    ASSERT_EQ(::chdir(RunDir().c_str()), 0);
    InitModules();
    LoadTextBlockHeader();
    FreeFontCache();
    VectorBuffers(1, true);
    EXPECT_EQ(TextLinesToLayers(false), 2);
    std::vector<TVectorRecord> got = LayerRecords(LayerTmpName(gLayer));
    VectorBuffers(1, false);
    ASSERT_GE(got.size(), gLayerBefore.size() / sizeof(TVectorRecord));
    got.erase(got.begin(), got.begin() + std::ptrdiff_t(gLayerBefore.size() / sizeof(TVectorRecord)));
    std::vector<TVectorRecord> want;
    for (const auto& s : oracle) want.insert(want.end(), s.begin(), s.end());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(+got[i].kind, +want[i].kind) << i;
        ASSERT_NEAR(got[i].x, want[i].x, 0.01) << i;
        ASSERT_NEAR(got[i].y, want[i].y, 0.01) << i;
    }
}

}  // namespace
}  // namespace quor
