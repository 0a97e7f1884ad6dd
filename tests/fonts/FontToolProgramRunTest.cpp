// The font by tool path in a scripted run of the whole program: in the font
// editor, command 8978 opens its window, the line width 0.5 and the tip
// width 0 are typed (which runs the outline strategy whatever was chosen)
// and the window is accepted; the new font's converted glyphs are held
// against shapely, a glyph of three records stays as it was and the report
// box counts what was converted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "fonts/FontEditorWorkspace.h"
#include "fonts/FontToolCommands.h"
#include "fonts/GlyphDecode.h"
#include "fonts/GlyphExchange.h"
#include "fonts/QzeFont.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "shell/MainLoop.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/Recorders.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::ReadRecords;
using test::Records;
using test::WriteRecords;

constexpr const char* kFtSource = "TOOLSRC.QZE";
constexpr const char* kFtTarget = "KOOLSRC.QZE";
const Records kFtDot = {MakeRecord(11, 0, 0), MakeRecord(10, 1, 0), MakeRecord(10, 1, 1)};
std::string gFtSourceKinds;

// A font of three glyphs: "O" and "L" of the default font and a "." of
// three records.
void FtWriteSourceFont() {
    FreeFontCache();
    LoadFont("G1500010");
    TQzeFontBuilder b;
    InitFontBuilder(b, "TOOLSRC");
    gFtSourceKinds.clear();
    for (int c : {'O', 'L'}) {
        ExportGlyph("FTGLYPH.TMP", c);
        for (const TVectorRecord& r : ReadRecords("FTGLYPH.TMP")) {
            if (r.kind == 11) BuilderMove(b, c, r.x, r.y);
            else if (r.kind == 10 || r.kind == 12) BuilderLine(b, c, r.x, r.y);
            else gFtSourceKinds += std::to_string(r.kind) + " ";
        }
        BuilderSetAdvance(b, c, GlyphAdvance(c));
    }
    for (const TVectorRecord& r : kFtDot) {
        if (r.kind == 11) BuilderMove(b, '.', r.x, r.y);
        else BuilderLine(b, '.', r.x, r.y);
    }
    BuilderSetAdvance(b, '.', 2.0);
    const std::string image = FontImage(b);
    std::ofstream(kFtSource, std::ios::binary) << image;
    FreeFontCache();
}

void ArrangeFontTool() {
    FtWriteSourceFont();
    TargetFont.name = kFtSource;
    TargetFont.state = 1;
    TargetFont.current = 65;
    auto field = [](const std::string& value) {
        std::string s = "key End\nwait 30\n";
        for (int k = 0; k < 10; ++k) s += "key Back\nwait 20\n";
        return s + "text " + value + "\nwait 50\nkey Enter\nwait 200\n";
    };
    const std::string script = "wait 1500\n" + test::BarMenuEntry('K', 37, 9911) + "wait 500\n" +
                               test::MenuListEntry(kFontEditorMenuSet, kCmdConvertFontByTool) + "wait 500\n" +
                               field("0.5") + field("0") + "png font-tool-dialog.png\n" +
                               "key Enter\nwait 200\nkey Enter\nwait 200\nkey F1\nwait 3000\n" +
                               "png font-tool-done.png\n" + test::MenuListEntry(kFontEditorMenuSet, 9900) +
                               "wait 500\nquit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script));
}

class FontToolRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        ShellServices.startWindow = ArrangeFontTool;
    }
};

// The glyph of the loaded font decoded (curves flattened) into a file.
void FtDecode(const std::string& file, int code) {
    std::vector<TVectorRecord> own(kSharedBufferRecords);
    TVectorRecord* const saved = VectorBuf13;
    VectorBuf13 = own.data();
    i32 ch = 0;
    OpenChannel(file, 2, ch, 2);
    ASSERT_NE(ch, 0);
    TGlyphPlacement p{};
    p.channel = u16(ch);
    p.code = u16(code);
    p.scale = 1;
    p.widthFactor = 1;
    DecodeGlyph(p);
    CloseChannel(ch);
    VectorBuf13 = saved;
}

struct FtDistances {
    double nearest = 0, farthest = 0, off = 0;
    int contours = 0;
};

bool FtAskShapely(const std::string& dir, const std::string& source, const std::string& converted, double width,
                  FtDistances& d) {
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/fonts/oracles/tool_outline.py' '" + dir + "ftanswer.txt' '" + dir + source +
                            "' '" + dir + converted + "' " + std::to_string(width);
    if (std::system(cmd.c_str()) != 0) return false;
    std::ifstream in(dir + "ftanswer.txt");
    return bool(in >> d.nearest >> d.farthest >> d.off >> d.contours);
}

TEST_F(FontToolRun, OutlineFontFromTheEditor) {
    test::BoxRecorder boxes;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_EQ(gFtSourceKinds, "");
    EXPECT_TRUE(Exists(RunPath("font-tool-dialog.png")));

    // Tip width 0: the outline strategy ran and was stored.
    const std::string par = ReadAll(RunPath("QUOR.PAR"));
    const std::size_t at = std::size_t(ParamRecordOffset(kFontToolRecord));
    ASSERT_GE(par.size(), at + kFontToolRecordBytes);
    const u8* r = reinterpret_cast<const u8*>(par.data()) + at;
    f32 width = 0, tip = 1;
    std::memcpy(&width, r, 4);
    std::memcpy(&tip, r + 4, 4);
    EXPECT_FLOAT_EQ(width, 0.5f);
    EXPECT_EQ(tip, 0.0f);
    EXPECT_EQ(r[9], 'E');

    const std::vector<std::string> texts = boxes.Texts();
    ASSERT_FALSE(texts.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    const std::string& report = texts.back();
    EXPECT_NE(report.find(MessageText(kMsgFontToolConverted, 39)), std::string::npos) << report;
    EXPECT_NE(report.find(MessageText(kMsgFontToolFinished, 39)), std::string::npos) << report;
    // "O" was converted; the glyph of three records and the open strokes
    // of "L" are nothing to convert: neither counted nor listed.
    EXPECT_EQ(report.rfind("1 " + MessageText(kMsgFontToolConverted, -39), 0), 0u) << report;
    EXPECT_NE(report.find(MessageText(kMsgFontToolFailedList, -39) + " " + MessageText(kMsgFontToolNone, -39)),
              std::string::npos)
        << report;

    ASSERT_TRUE(Exists(RunPath(kFtTarget)));
    FreeFontCache();
    LoadFont(kFtSource);
    FtDecode("FTSRCO.TMP", 'O');
    FtDecode("FTSRCL.TMP", 'L');
    ExportGlyph("FTSRCDOT.TMP", '.');
    FreeFontCache();
    LoadFont(kFtTarget);
    FtDecode("FTNEWO.TMP", 'O');
    FtDecode("FTNEWL.TMP", 'L');
    ExportGlyph("FTNEWDOT.TMP", '.');
    EXPECT_EQ(ReadAll(RunPath("FTNEWDOT.TMP")), ReadAll(RunPath("FTSRCDOT.TMP")));

    // The open strokes of "L" kept their old form.
    EXPECT_EQ(ReadAll(RunPath("FTNEWL.TMP")), ReadAll(RunPath("FTSRCL.TMP")));

    FtDistances d;
    ASSERT_TRUE(FtAskShapely(RunDir(), "FTSRCO.TMP", "FTNEWO.TMP", 0.5, d)) << "python3-shapely is needed";
    EXPECT_GE(d.contours, 1);
    EXPECT_NEAR(d.nearest, 0.5, 0.01);
    EXPECT_NEAR(d.farthest, 0.5, 0.01);
    EXPECT_LE(d.off, 0.01);
    EXPECT_TRUE(Exists(RunPath("font-tool-done.png")));
}

}  // namespace
}  // namespace quor
