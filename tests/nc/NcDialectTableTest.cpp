// Every dialect number run through the word and line writers (numbering,
// numbers, axis and move words, tool, spindle, feed and coolant words,
// arcs, approach and rotary rapid)
// over one fixed set of inputs; the texts are compared with
// tests/golden/nc_dialects.txt, one line per dialect, whose sections are
// appended as writers come. Set QUOR_UPDATE_GOLDEN to rewrite the file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "nc/NcApproach.h"
#include "nc/NcArcBlocks.h"
#include "nc/NcMachineWords.h"
#include "nc/NcOutput.h"
#include "nc/NcToolWords.h"
#include "nc/NcWords.h"
#include "NcTestSupport.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::Buffered;
using test::MakeNcContext;

// A text in double quotes; control bytes, bytes above 126, quotes and
// backslashes escaped, so one dialect stays on one line of the file.
std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '"' || c == '\\') out += std::string("\\") + ch;
        else if (c < 32 || c > 126) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string Num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

std::string Rec(const TVectorRecord& r) { return "@" + Num(r.x) + "," + Num(r.y) + "," + Num(r.value); }

// Option block defaults and the dialect's default name.
std::string Defaults(TDinIsoDialect d) {
    auto ctx = MakeNcContext(d);
    const TDinIsoDialectOptions& o = DialectOptionsOf(ctx->DinIsoSettings, d);
    return "name=" + Quoted(DefaultDinIsoDialectName(d)) + " options=" + std::to_string(o.ToolChangeCode) + "," +
           std::to_string(o.RotaryAxis) + "," + std::to_string(o.RotaryAlong) + "," + std::to_string(o.NoRotary);
}

// Numbering start values and three lines in each numbering mode (both
// one-shot flags raised after the first), then the counter at its maximum
// and at a negative value, and a line too long for the buffer line.
std::string Numbering(TDinIsoDialect d) {
    std::string out;
    for (int mode : {0, 1, 2, 3, 4, 7}) {
        auto ctx = MakeNcContext(d, mode);
        out += " m" + std::to_string(mode) + "=" + std::to_string(ctx->DinIsoSettings.NumberingMode) + "," +
               std::to_string(ctx->BlockNumber) + "," + std::to_string(ctx->BlockNumberMax) + ":";
        WriteNcLine("A", *ctx);
        ctx->NumberingFlags[0] = ctx->NumberingFlags[1] = true;
        WriteNcLine(" B", *ctx);
        WriteNcLine("C", *ctx);
        out += Quoted(Buffered(*ctx)) + "," + std::to_string(ctx->BlockNumber);
    }
    for (int mode : {1, 3}) {
        auto ctx = MakeNcContext(d, mode);
        ctx->BlockNumber = ctx->BlockNumberMax;
        WriteNcLine("A", *ctx);
        WriteNcLine("B", *ctx);
        ctx->BlockNumber = -5;
        out += " max" + std::to_string(mode) + "=" + Quoted(NcLinePrefix(*ctx));
        out += "," + Quoted(Buffered(*ctx));
    }
    auto ctx = MakeNcContext(d, 1);
    ctx->BlockNumber = 123;
    WriteNcLine(std::string(300, 'X'), *ctx);
    const std::string line = Buffered(*ctx);
    out += " long=" + std::to_string(line.size()) + ":" + Quoted(line.substr(0, 8)) + "," +
           Quoted(line.substr(line.size() - 6));
    out += " end=" + Quoted(NcLineEnd(*ctx));
    return out;
}

// Number format and output resolution.
std::string Numbers(TDinIsoDialect d) {
    auto ctx = MakeNcContext(d);
    const double values[] = {0.0,       -0.0,   12.0,   12.5,          12.125,          -0.125,
                             -0.0004,   0.0004, 12.0625, double(2.0005f), double(123456.789f),
                             double(-12345.678f), 1e12, 0.1 + 0.2, double(25.4f), -1e-9, 99999.9999, -7.77777};
    std::string out = " fmt=";
    for (double v : values) out += Quoted(FormatNcCoordinate(v, *ctx)) + ",";
    out += Quoted(FormatNcCoordinateNeg(2.0, *ctx)) + ",";
    out += Quoted(FormatNcCoordinateNeg(0.0, *ctx));
    out += " res=";
    for (float v : {2.0625f, 2.1875f, 1.00005f, 2.03125f, 2.125f, 2.375f, -0.0004f, 123.45678f, -7.77777f}) {
        float r = v;
        RoundToNcResolution(r, *ctx);
        out += Num(r) + ",";
    }
    return out;
}

// X and Y words plain and with each rotary substitution.
std::string AxisWords(TDinIsoDialect d) {
    auto ctx = MakeNcContext(d);
    ctx->WrapFactor = -2.0f;
    std::string out = " xy=";
    for (double v : {10.0, -2.5, 0.0004, 0.0}) {
        out += Quoted(NcXWord(v, *ctx));
        out += Quoted(NcYWord(v, *ctx)) + ",";
    }
    ctx->WrapActive = true;
    ctx->WrapFactor = 3.8197f;
    struct Wrap { u8 axis; u8 letter; };
    for (Wrap w : {Wrap{1, 1}, Wrap{1, 2}, Wrap{1, 3}, Wrap{1, 4}, Wrap{2, 1}, Wrap{2, 2}, Wrap{2, 3}, Wrap{2, 0},
                   Wrap{0, 1}}) {
        ctx->WrapAxis = w.axis;
        ctx->RotaryLetter = w.letter;
        out += " w" + std::to_string(w.axis) + std::to_string(w.letter) + "=" + Quoted(NcXWord(10, *ctx));
        out += Quoted(NcYWord(-5, *ctx));
    }
    return out;
}

struct MoveStep {
    float x, y, z;
};

std::string Moves(TNcExportContext& ctx, std::initializer_list<MoveStep> steps) {
    std::string out;
    for (const MoveStep& s : steps) {
        TVectorRecord r{11, s.x, s.y, s.z};
        out += Quoted(NcMoveWords(r, ctx));
        out += Rec(r) + ",";
    }
    return out + "last" + Rec(ctx.LastWritten);
}

// Modal move words: from nothing written, repeats, changes below and at
// the resolution, one axis at a time, values rounding to zero, a block
// longer than 40 characters, the power word range; then with rotary output
// on each axis, without a letter and on the turret.
std::string MoveWordsOf(TDinIsoDialect d) {
    const std::initializer_list<MoveStep> plain = {
        {10, 20, 2},          {10, 20, 2},         {10.0004f, 20.0004f, 2.0004f}, {10.00005f, 20, 2},
        {10, 25, 2},          {10, 25, 0.5f},      {-3.5f, 25, 0.5f},             {-0.0004f, -0.0004f, -0.0004f},
        {0, 0, 0},            {0, 0, -1.5f},       {12.125f, 7.0625f, 0.25f},
        {-1234567.125f, -1234567.125f, -1234567.125f}};
    std::string out = " move=";
    {
        auto ctx = MakeNcContext(d);
        ctx->CurrentTool = 5;
        ctx->DinIsoSettings.CylinderDiameter = 30.0f;
        ctx->WrapFactor = 1.5f;
        out += Moves(*ctx, plain);
    }
    struct Wrap { u8 axis; u8 letter; };
    for (Wrap w : {Wrap{2, 1}, Wrap{1, 3}, Wrap{2, 0}}) {
        auto ctx = MakeNcContext(d);
        ctx->WrapActive = true;
        ctx->WrapAxis = w.axis;
        ctx->RotaryLetter = w.letter;
        ctx->WrapFactor = 2.0f;
        ctx->LastWritten = {0, 0, 0, 0};
        out += " wrap" + std::to_string(w.axis) + std::to_string(w.letter) + "=" +
               Moves(*ctx, {{1, 2, 3}, {1, 2, 3}, {1, 4, 3}, {1, 4, 5}, {2, 4, 5}});
    }
    auto turret = MakeNcContext(d);
    turret->WrapActive = true;
    turret->TurretWrap = true;
    turret->WrapFactor = 2.0f;
    turret->LastWritten = {0, 0, 5, 0};
    out += " turret=" + Moves(*turret, {{3, 15, 1}, {3, 15, 1}, {3, 15.0004f, 1}, {3, 16.5f, 2}});
    return out;
}

// Safety move, point words and the two point lines, angle words.
std::string PointWords(TDinIsoDialect d) {
    auto ctx = MakeNcContext(d, 1);
    ctx->CurrentTool = 7;
    TVectorRecord p{11, 1.23449f, -2.5f, 7};
    std::string out = " point=" + Quoted(NcXYWords(p, *ctx));
    out += Rec(p);
    ctx->MoveTarget = {11, 4, 5, 3};
    ctx->DinIsoSettings.SafetyHeight = 12.0f;
    out += " safety=" + Quoted(NcSafetyMoveWords(*ctx));
    out += Rec(ctx->LastWritten);
    TVectorRecord q{11, 4, -5.0005f, 0};
    NcRapidXYLine(q, *ctx);
    NcFmaxXYLine(q, *ctx);
    out += " lines=" + Quoted(Buffered(*ctx));

    ctx->AuxScaleB = -1.0f;
    const TVectorRecord a{131, float(M_PI / 2), float(-M_PI / 4), 0};
    const TVectorRecord b{131, float(M_PI / 2), 0.1f, 0};
    out += " angles=" + Quoted(NcAngleWords(a, *ctx));
    out += Quoted(NcAngleWords(a, *ctx));
    out += Quoted(NcAngleWords(b, *ctx));
    return out;
}

// Tool calls in a row (drill heads and the turret keep state), the
// tool-change word by code, the next tool's word.
std::string ToolWords(TDinIsoDialect d) {
    auto ctx = MakeNcContext(d);
    ctx->ToolName = "Cutter";
    ctx->TurretFlags = 0x15;
    ctx->ToolCallFlag = 0;
    std::string out = " call=";
    for (i32 tool : {5, 12, 1002, 1002, 1003, 7, 300}) {
        ctx->CurrentTool = tool;
        out += Quoted(NcToolCallWord(*ctx)) + ",";
    }
    out += "flag" + std::to_string(ctx->ToolCallFlag);
    out += " change=";
    for (u8 code : {0, 1, 2, 3, 4, 5}) {
        ctx->DinIsoSettings.DialectOptions[d >= 0 && d < kDinIsoDialectSlots ? d : kDinIsoDialectSlots - 1]
            .ToolChangeCode = code;
        out += Quoted(NcToolChangeWord(*ctx));
    }
    ctx->JobTools = std::make_unique<TToolRecord[]>(kNcJobToolSlots);
    for (int i = 0; i < 3; ++i) ctx->JobTools[i].WSt = u16(21 + i);
    ctx->JobToolCount = 3;
    out += " next=";
    for (i16 count : {-1, 0, 2, 3}) {
        ctx->HeaderCount = count;
        out += Quoted(NcNextToolWord(*ctx));
    }
    return out;
}

// Spindle words over a range of speeds (with what is stored of the speed
// and of the asked one), feed words in XY and Z, the coolant words on, off
// and by coolant code, and the cylinder line.
std::string MachineWords(TDinIsoDialect d) {
    auto ctx = MakeNcContext(d);
    ctx->SpindleLimitWarned = 1;  // dialect 5's note is a box
    std::string out = " spindle=";
    for (f32 s : {0.0f, 100.0f, 12000.5f, 27000.0f, 60000.0f, 120000.0f, -50.0f}) {
        ctx->SpindleSpeed = s;
        ctx->RequestedSpindle = s;
        out += Quoted(NcSpindleWord(*ctx));
        out += "@" + Num(ctx->SpindleSpeed) + "/" + Num(ctx->RequestedSpindle) + ",";
    }
    out += " feed=";
    for (f32 f : {0.005f, 0.0101f, 1.2f, 1.0f, 25.0f}) {
        ctx->LastFeed = f;
        ctx->PlungeMove = 0;
        out += Quoted(NcFeedWord(*ctx));
        ctx->PlungeMove = 1;
        out += Quoted(NcFeedWord(*ctx)) + ",";
    }
    out += " coolant=";
    for (u8 code : {1, 2, 3}) {
        ctx->DinIsoSettings.CoolantCode = code;
        for (u8 on : {1, 1, 0, 0}) {
            ctx->DinIsoSettings.CoolantOn = on;
            out += Quoted(NcCoolantWord(*ctx));
        }
        out += ",";
    }
    ctx->DinIsoSettings.CylinderDiameter = 30.5f;
    ctx->WrapActiveAtStart = 1;
    ctx->WrapAxis = 2;
    ctx->RotaryLetter = 1;
    NcCylinderLine(*ctx);
    out += " cylinder=" + Quoted(Buffered(*ctx));
    return out;
}

// Arcs both ways from (10, 10) to (20, 10) about (15, 10), the second with
// a new feed; a contour start at (30, 40) with compensation side 2 and a
// plunge to 2; the rotary rapid to 90 degrees; each section's blocks.
std::string BetweenCuts(TDinIsoDialect d) {
    auto ctx = MakeNcContext(d, 1);
    ctx->CurrentTool = ctx->RequestedTool = 1;
    ctx->CoolantPending = 0;
    ctx->LastWritten = MakeRecord(10, 10.0f, 10.0f, 1.0f);
    ctx->LastFeed = 1.2f;
    WriteArcBlock(MakeRecord(19, 15.0f, 10.0f, 1.0f), MakeRecord(10, 20.0f, 10.0f, 1.0f), 1.2f, *ctx);
    ctx->LastWritten = MakeRecord(10, 10.0f, 10.0f, 1.0f);
    WriteArcBlock(MakeRecord(19, 15.0f, 10.0f, 0.0f), MakeRecord(10, 20.0f, 10.0f, 1.0f), 0.3f, *ctx);
    std::string out = " arcs=" + Quoted(Buffered(*ctx));
    ctx->OutBufferUsed = 0;
    ctx->RetractHeight = 5.0f;
    ctx->MoveTarget = MakeRecord(11, 30.0f, 40.0f, 0.0f);
    ctx->PendingMove = true;
    ctx->RadiusCompSide = 2;
    ctx->Dialect12Comp = true;
    ctx->Feed = 1.2f;
    ctx->PlungeFeed = 0.3f;
    ApproachAndPlunge(2.0f, *ctx);
    out += " approach=" + Quoted(Buffered(*ctx));
    ctx->OutBufferUsed = 0;
    ctx->RotaryLetter = 1;
    WriteRotaryRapid(MakeRecord(132, 90.0f, 0.0f, 0.0f), *ctx);
    out += " rapid=" + Quoted(Buffered(*ctx));
    return out;
}

std::string DialectLine(TDinIsoDialect d) {
    // One section after the other: the operands of + are evaluated in no
    // set order, and a word written changes what the context holds.
    std::string line = std::to_string(d) + " " + Defaults(d);
    line += " |" + Numbering(d);
    line += " |" + Numbers(d);
    line += " |" + AxisWords(d);
    line += " |" + MoveWordsOf(d);
    line += " |" + PointWords(d);
    line += " |" + ToolWords(d);
    line += " |" + MachineWords(d);
    line += " |" + BetweenCuts(d);
    return line;
}

std::vector<TDinIsoDialect> TableDialects() {
    std::vector<TDinIsoDialect> out;
    for (int d = 0; d < kDinIsoDialectSlots; ++d) out.push_back(d);
    out.push_back(kDentalDialect);
    out.push_back(kNoDialect);
    return out;
}

TEST(NcDialectTable, EveryDialectWritesAsTheGoldenFileSays) {
    const std::string path = test::GoldenPath("nc_dialects.txt");
    std::vector<std::string> got;
    for (TDinIsoDialect d : TableDialects()) got.push_back(DialectLine(d));
    if (std::getenv("QUOR_UPDATE_GOLDEN")) {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : got) out << line << "\n";
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> want;
    for (std::string line; std::getline(in, line);) want.push_back(line);
    ASSERT_EQ(want.size(), got.size()) << path;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]);
}

}  // namespace
}  // namespace quor
