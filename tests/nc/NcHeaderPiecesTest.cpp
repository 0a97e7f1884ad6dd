// The small writers of the program head on the fixture job (tool 1
// "Engraver 30": tip 0.2, no radius; tool 3 "Cutter 3mm": tip and radius
// 1.5): the cutting-data comment, the cylinder comment, the header lines,
// the workpiece path lines, the quoted dialect name, the upper-case line,
// the snippet file, the first tool line and the approach block.
#include <gtest/gtest.h>

#include <string>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "nc/NcHeaderPieces.h"
#include "nc/NcOutput.h"
#include "NcJobFixture.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::Buffered;
using test::MakeNcJobContext;

class NcHeaderPieces : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
    }
};

constexpr const char* kTool1 = "T1 FrS=0.2 FWi=30 SnR=0.1 FEt=0.5  Engraver 30";
constexpr const char* kTool3 = "T3 FrS=1.5 FrK=1.5 FWi=30 SnR=0.1 FEt=1.5  Cutter 3mm";

TEST_F(NcHeaderPieces, ToolDataCommentNumberedAndRaw) {
    // Numbered: the dialect's block number and line end.
    auto numbered = MakeNcJobContext(1, 1, true);
    WriteToolDataComment("(", ")", true, *numbered);
    EXPECT_EQ(Buffered(*numbered), std::string("N1 (") + kTool1 + ") *\r\nN2 (" + kTool3 + ") *\r\n");

    // Raw: no block number, and CR LF also where the dialect ends lines
    // otherwise.
    for (TDinIsoDialect d : {0, 1, 24, 119}) {
        auto raw = MakeNcJobContext(d, 1, true);
        WriteToolDataComment(";(", ")", false, *raw);
        EXPECT_EQ(Buffered(*raw), std::string(";(") + kTool1 + ")\r\n;(" + kTool3 + ")\r\n") << d;
    }

    // No tool in the job: nothing.
    auto none = MakeNcJobContext(0, 1, true);
    none->JobToolCount = 0;
    WriteToolDataComment("(", ")", true, *none);
    EXPECT_EQ(Buffered(*none), "");
}

TEST_F(NcHeaderPieces, ToolDataCommentTrimsNamesInPlaceAndUpperCasesFor102And103) {
    for (TDinIsoDialect d : {0, 102, 103}) {
        auto ctx = MakeNcJobContext(d, 0, true);
        ctx->JobToolCount = 1;
        ctx->JobTools[0].Nam = "Fr\xE4ser \xF6l   ";  // Windows-1252 umlauts
        ctx->JobTools[0].FWi = 0.0f;
        ctx->JobTools[0].WSt = 65535;
        WriteToolDataComment("(", ")", false, *ctx);
        EXPECT_EQ(ctx->JobTools[0].Nam.Str(), "Fr\xE4ser \xF6l");
        const std::string want = d == 0 ? "(T65535 FrS=0.2 FWi=0 SnR=0.1 FEt=0.5  Fr\xE4ser \xF6l)\r\n"
                                        : "(T65535 FRS=0.2 FWI=0 SNR=0.1 FET=0.5  FR\xC4SER \xD6L)\r\n";
        EXPECT_EQ(Buffered(*ctx), want) << d;
    }
}

// Dialect 37 with its option set adds the feed and speed variables of each
// tool, counted from 1, after the tool's comment.
TEST_F(NcHeaderPieces, ToolVariablesOfDialect37) {
    auto ctx = MakeNcJobContext(37, 0, true);
    ctx->DinIsoSettings.CurrentDialect = 37;
    ctx->DinIsoSettings.DialectOptions[37].BesGravOption = 1;
    WriteToolDataComment("(", ")", false, *ctx);
    EXPECT_EQ(Buffered(*ctx), std::string("(") + kTool1 +
                                  ")\r\n.VorschubXY1 = 1200\r\n.VorschubZ_1 = 300\r\n.SpdDrehz__1 = 18000\r\n(" +
                                  kTool3 + ")\r\n.VorschubXY2 = 1200\r\n.VorschubZ_2 = 300\r\n.SpdDrehz__2 = 12000\r\n");

    // The option of the stored dialect decides; other dialects never write them.
    auto off = MakeNcJobContext(37, 0, true);
    off->DinIsoSettings.CurrentDialect = 0;
    off->DinIsoSettings.DialectOptions[37].BesGravOption = 1;
    WriteToolDataComment("(", ")", false, *off);
    EXPECT_EQ(Buffered(*off).find("Vorschub"), std::string::npos);
    auto other = MakeNcJobContext(33, 0, true);
    other->DinIsoSettings.CurrentDialect = 33;
    other->DinIsoSettings.DialectOptions[33].BesGravOption = 1;
    WriteToolDataComment("(", ")", false, *other);
    EXPECT_EQ(Buffered(*other).find("Vorschub"), std::string::npos);
}

TEST_F(NcHeaderPieces, DiameterCommentWithRotaryOutputAndAlwaysFor74) {
    auto off = MakeNcJobContext(0, 1, true);
    off->DinIsoSettings.CylinderDiameter = 30.0f;
    WriteDiameterComment("(", ")", *off);
    EXPECT_EQ(Buffered(*off), "");

    auto on = MakeNcJobContext(0, 1, true);
    on->DinIsoSettings.CylinderDiameter = 30.0f;
    on->WrapActive = true;
    WriteDiameterComment("(", ")", *on);
    EXPECT_EQ(Buffered(*on), "(Cylinder diameter:  30.000)\r\n");

    auto d74 = MakeNcJobContext(74, 1, true);
    d74->DinIsoSettings.CylinderDiameter = 123.25f;
    WriteDiameterComment(";", "", *d74);
    EXPECT_EQ(Buffered(*d74), ";Cylinder diameter: 123.250\r\n");
}

TEST_F(NcHeaderPieces, NoteLinesAreTheEditedLinesThatAreNotEmpty) {
    TNcHeaderLines stored{};
    stored[0] = "Stored one";
    stored[2] = "Stored three";
    WriteParamRecord(kNcHeaderLinesRecord, stored.data(), i32(sizeof stored));

    // Without the dialog the stored lines are written.
    auto plain = MakeNcJobContext(0, 1, true);
    WriteNcNoteLines(*plain);
    EXPECT_EQ(Buffered(*plain), "Stored one\r\nStored three\r\n");

    // The dialog gets the stored lines and the dialect's name without its
    // blanks; what it gives back is written, raw.
    static std::string caption;
    static TNcHeaderLines offered;
    NcWriterServices.editHeaderLines = [](const std::string& c, TNcHeaderLines& lines) {
        caption = c;
        offered = lines;
        lines[0] = "";
        lines[1] = "Second";
        lines[3] = std::string(50, 'x');
    };
    auto ctx = MakeNcJobContext(1, 1, true);
    ctx->DinIsoSettings.DinIsoDialectNames[1] = "HEIDENHAIN DIN/ISO   ";
    WriteNcNoteLines(*ctx);
    EXPECT_EQ(caption, "HEIDENHAIN DIN/ISO");
    EXPECT_EQ(offered[0].Str(), "Stored one");
    EXPECT_EQ(offered[2].Str(), "Stored three");
    EXPECT_EQ(Buffered(*ctx), "Second\r\nStored three\r\n" + std::string(50, 'x') + "\r\n");
}

// The directory is written as the program holds it, backslashes included.
TEST_F(NcHeaderPieces, WorkpiecePathLines) {
    const struct {
        const char* file;
        const char* want;
    } cases[] = {
        {"C:\\NC\\PART1.MPF", "%_N_PART1_MPF\r\n;$PATH=/_N_WKS_DIR/_N_C:\\NC\\_WPD\r\n"},
        {"\\work\\nc\\PART1.MPF", "%_N_PART1_MPF\r\n;$PATH=/_N_WKS_DIR/_N_\\work\\nc\\_WPD\r\n"},
        {"PROG", "%_N_PROG_\r\n;$PATH=/_N_WKS_DIR/_N__WPD\r\n"},
    };
    for (const auto& c : cases) {
        auto ctx = MakeNcJobContext(1, 1, true);
        ctx->NcFileName = c.file;
        WriteWorkpiecePathHeader(*ctx);
        EXPECT_EQ(Buffered(*ctx), c.want) << c.file;
    }
}

TEST_F(NcHeaderPieces, QuotedDialectNameAndUpperCaseLine) {
    auto ctx = MakeNcJobContext(16, 1, true);
    EXPECT_EQ(NcDialectNameQuoted(*ctx), "\"M\xE9" "canum\xE9" "ric\"  ");
    ctx->DinIsoSettings.DinIsoDialectNames[16] = "My mill              ";
    EXPECT_EQ(NcDialectNameQuoted(*ctx), "\"My mill\"  ");

    WriteUpperCaseLine("(Me\xDF" "dose f\xFCr \xE4\xF6\xFC)", *ctx);
    EXPECT_EQ(Buffered(*ctx), "N1 (ME\xDF" "DOSE F\xDCR \xC4\xD6\xDC)\r\n");
}

TEST_F(NcHeaderPieces, SnippetFileLineByLine) {
    // Missing: nothing, and no error.
    auto missing = MakeNcJobContext(0, 1, true);
    WriteNcSnippetFile("Missing.PGM", *missing);
    EXPECT_EQ(Buffered(*missing), "");
    EXPECT_EQ(CamError, 0);

    // Three lines, the second empty: two numbered lines; one leading blank
    // dropped; a line of more than 255 characters is cut so that the whole
    // line, block number and line end included, keeps to 255.
    WriteAll(RunPath("Snip.PGM"), "M7\r\n\r\n  G55\r\n" + std::string(300, 'a') + "\r\nM8");
    auto ctx = MakeNcJobContext(0, 1, true);
    WriteNcSnippetFile("Snip.PGM", *ctx);
    EXPECT_EQ(Buffered(*ctx), "N1 M7\r\nN2  G55\r\nN3 " + std::string(250, 'a') + "\r\nN4 M8\r\n");
    EXPECT_EQ(CamError, 0);

    // An empty file gives one empty line, which is dropped.
    WriteAll(RunPath("Empty.PGM"), "");
    auto empty = MakeNcJobContext(0, 1, true);
    WriteNcSnippetFile("Empty.PGM", *empty);
    EXPECT_EQ(Buffered(*empty), "");
}

TEST_F(NcHeaderPieces, StartToolLineTakesTheFirstToolUnsigned) {
    auto ctx = MakeNcJobContext(0, 1, true);
    ctx->FirstToolNumber = i16(-2);  // station 65534
    ctx->FirstSpindleSpeed = 9000.0f;
    ctx->CoolantPending = 0;
    WriteStartToolLine(" G17 ", " M3", *ctx);
    EXPECT_EQ(Buffered(*ctx), "N1 T65534 G17 S9000 M3\r\n");
    EXPECT_EQ(ctx->CurrentTool, 65534);
    EXPECT_FLOAT_EQ(ctx->SpindleSpeed, 9000.0f);
    EXPECT_EQ(+ctx->CoolantPending, 1);
}

// Modes 0, 1, 2 with the start position set (the position stays) and not
// set (the first move, the position rounded to the dialect's resolution
// after the line, which carries the value as it was).
TEST_F(NcHeaderPieces, StartPositionModes) {
    const struct {
        int mode;
        bool set;
        const char* want;
    } cases[] = {
        {0, true, "G0 X5 Y6\r\n"},
        {1, true, "G0 Z10\r\nG0 X5 Y6\r\n"},
        {2, true, "G0 X5 Y6\r\nG0 Z10\r\n"},
        {0, false, "G0 X12.5 Y7.25\r\n"},
        {1, false, "G0 Z10\r\nG0 X12.5 Y7.25\r\n"},
        {2, false, "G0 X12.5 Y7.25\r\nG0 Z10\r\n"},
    };
    for (const auto& c : cases) {
        auto ctx = MakeNcJobContext(0, 0, c.set);
        WriteStartPosition(c.mode, *ctx);
        EXPECT_EQ(Buffered(*ctx), c.want) << c.mode << c.set;
        EXPECT_FLOAT_EQ(f32(ctx->LastWritten.x), c.set ? 5.0f : 12.5f);
        EXPECT_FLOAT_EQ(f32(ctx->LastWritten.y), c.set ? 6.0f : 7.25f);
    }

    // Rounding: dialect 0 keeps three decimals.
    auto ctx = MakeNcJobContext(0, 0, false);
    ctx->DinIsoSettings.StartPosX = -9999.0f;  // exactly -9999 is not set either
    ctx->DinIsoSettings.StartPosY = 6.0f;
    ctx->FirstPoint.x = 1.23456f;
    ctx->FirstPoint.y = -2.00049f;
    WriteStartPosition(0, *ctx);
    EXPECT_EQ(Buffered(*ctx), "G0 X1.235 Y-2\r\n");
    EXPECT_FLOAT_EQ(f32(ctx->LastWritten.x), 1.235f);
    EXPECT_FLOAT_EQ(f32(ctx->LastWritten.y), -2.0f);
}

}  // namespace
}  // namespace quor
