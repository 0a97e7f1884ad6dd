#include "nc/NcHeaderPieces.h"

#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DialectTraits.h"
#include "nc/NcMachineWords.h"
#include "nc/NcOutput.h"
#include "nc/NcToolWords.h"
#include "nc/NcWords.h"

namespace quor {

namespace {

constexpr f32 kNotSetBelow = -9999.0f;   // a start coordinate at or below it is not set
constexpr i16 kDiameterLabelMax = 29;

std::string NcHeaderPiecesTrimmedRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

void RawLine(std::string_view text, TNcExportContext& ctx) {
    std::string line(text);
    // A short string: what lies beyond 255 characters is lost, the line end is not.
    if (line.size() > std::size_t(kNcMaxLine)) line.resize(std::size_t(kNcMaxLine));
    AppendNcText(line, ctx);
    AppendNcText("\r\n", ctx);
}

std::string NcHeaderPiecesCoord(double v, const TNcExportContext& ctx) { return FormatNcCoordinate(v, ctx); }

}  // namespace

bool NcStartPositionSet(const TNcExportContext& ctx) {
    const TDinIsoSettings& s = ctx.DinIsoSettings;
    return s.StartPosX > kNotSetBelow && s.StartPosY > kNotSetBelow;
}

void WriteNcSnippetFile(std::string_view fileName, TNcExportContext& ctx) {
    if (!FileExistsWild(fileName)) return;
    TTextFile f;
    Assign(f, fileName);
    if (!ResetTX(f)) return;
    // Every line takes at least one byte: a read that keeps failing cannot
    // hold the loop longer than the file is long.
    const i64 guard = FileSizeOf(fileName) + 1;
    for (i64 k = 0; k < guard; ++k) {
        std::string line;
        ReadLn(f, line, 255);
        WriteNcLine(line, ctx);
        if (Eof(f)) break;
    }
    Close(f);
}

void WriteStartToolLine(std::string_view a, std::string_view b, TNcExportContext& ctx) {
    ctx.CurrentTool = i32(u16(ctx.FirstToolNumber));
    ctx.SpindleSpeed = ctx.FirstSpindleSpeed;
    std::string line = NcToolCallWord(ctx);
    line += a;
    line += NcSpindleWord(ctx);
    line += b;
    WriteNcLine(line, ctx);
    ctx.CoolantPending = 1;
}

void WriteFirstMoveApproach(const TNcApproachLine& line, TNcExportContext& ctx) {
    const f32 x = ctx.FirstPoint.x, y = ctx.FirstPoint.y;
    WriteNcLine(line(x, y), ctx);
    // Rounded in locals: the record's fields are packed.
    f32 rx = x, ry = y;
    RoundToNcResolution(rx, ctx);
    RoundToNcResolution(ry, ctx);
    ctx.LastWritten.x = rx;
    ctx.LastWritten.y = ry;
}

void WriteStartApproach(const TNcApproachLine& line, TNcExportContext& ctx) {
    if (!NcStartPositionSet(ctx)) {
        WriteFirstMoveApproach(line, ctx);
        return;
    }
    WriteNcLine(line(ctx.DinIsoSettings.StartPosX, ctx.DinIsoSettings.StartPosY), ctx);
}

bool NcStandingMouldStart(const TNcExportContext& ctx) { return NcMultiAxisWords >= 3 && NcStartPositionSet(ctx); }

std::string NcStartXWord(const TNcExportContext& ctx) {
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    std::string_view letter = tr.XLetter;
    while (!letter.empty() && letter.front() == ' ') letter.remove_prefix(1);
    return std::string(letter) + NcHeaderPiecesCoord(double(ctx.DinIsoSettings.StartPosX) * tr.XFactor, ctx);
}

void WriteStartPosition(int mode, TNcExportContext& ctx) {
    const std::string z = "G0 Z" + NcHeaderPiecesCoord(ctx.DinIsoSettings.SafetyHeight, ctx);
    if (mode == 1) WriteNcLine(z, ctx);
    WriteStartApproach(
        [&ctx](f64 x, f64 y) { return "G0 X" + NcHeaderPiecesCoord(x, ctx) + " Y" + NcHeaderPiecesCoord(y, ctx); },
        ctx);
    if (mode == 2) WriteNcLine(z, ctx);
}

std::string NcDialectNameQuoted(const TNcExportContext& ctx) {
    return "\"" + NcHeaderPiecesTrimmedRight(DinIsoDialectName(ctx.DinIsoSettings, ctx.Dialect)) + "\"  ";
}

void WriteToolDataComment(std::string_view prefix, std::string_view suffix, bool numbered, TNcExportContext& ctx) {
    if (!ctx.JobTools) return;
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    const TDinIsoSettings& s = ctx.DinIsoSettings;
    const bool variables = tr.ToolVariableWords && DialectOptionsOf(s, StoredDinIsoDialect(s)).BesGravOption == 1;
    const auto put = [&](std::string_view pre, const std::string& text, std::string_view post) {
        std::string line(pre);
        // A parenthesis inside a parenthesised comment would end it early (or
        // nest it), which readers of the program refuse: brackets instead.
        std::string inner = text;
        if (post == ")")
            for (char& ch : inner) {
                if (ch == '(') ch = '[';
                else if (ch == ')') ch = ']';
            }
        line += inner;
        line += post;
        if (numbered) WriteNcLine(line, ctx);
        else RawLine(line, ctx);
    };
    for (i32 i = 0; i < ctx.JobToolCount; ++i) {
        TToolRecord& tool = ctx.JobTools[i];
        const std::string radius = tool.FrK > 0.0f ? " FrK=" + FormatReal(0, 3, tool.FrK) : std::string();
        tool.Nam = NcHeaderPiecesTrimmedRight(tool.Nam.View());
        std::string text = "T" + std::to_string(u16(tool.WSt)) + " FrS=" + FormatReal(0, 3, tool.FrS) + radius +
                           " FWi=" + FormatReal(0, 3, tool.FWi) + " SnR=" + FormatReal(0, 3, tool.SnR) +
                           " FEt=" + FormatReal(0, 3, tool.FEt) + "  " + tool.Nam.Str();
        if (tr.UpperCaseToolComment) UpperCaseUml(text);
        put(prefix, text, suffix);
        if (!variables) continue;
        const std::string k = std::to_string(i + 1);
        put("", ".VorschubXY" + k + " = " + FormatNcInteger(double(tool.VXY) * 1000.0), "");
        put("", ".VorschubZ_" + k + " = " + FormatNcInteger(double(tool.EVZ) * 1000.0), "");
        put("", ".SpdDrehz__" + k + " = " + FormatNcInteger(double(tool.Spd)), "");
    }
}

std::string NcCylinderDiameterText(const TNcExportContext& ctx) {
    return MessageText(kMsgNcCylinderDiameter, -kDiameterLabelMax) + FormatReal(8, 3, ctx.DinIsoSettings.CylinderDiameter);
}

void WriteDiameterComment(std::string_view prefix, std::string_view suffix, TNcExportContext& ctx) {
    if (!ctx.WrapActive && !NcDialectTraits(ctx.Dialect).DiameterCommentAlways) return;
    std::string line(prefix);
    line += NcCylinderDiameterText(ctx);
    line += suffix;
    RawLine(line, ctx);
}

void WriteNcNoteLines(TNcExportContext& ctx) {
    // The stored lines, which the dialog offers for editing; without a
    // dialog (headless) they are written as stored.
    TNcHeaderLines lines{};
    ReadParamRecord(kNcHeaderLinesRecord, lines.data(), i32(sizeof lines));
    for (auto& l : lines) l.SetLength(l.Length());
    NcWriterServices.editHeaderLines(NcHeaderPiecesTrimmedRight(DinIsoDialectName(ctx.DinIsoSettings, ctx.Dialect)),
                                     lines);
    for (const auto& line : lines)
        if (!line.Empty()) RawLine(line.View(), ctx);
}

void WriteWorkpiecePathHeader(TNcExportContext& ctx) {
    std::string folder, name, extension;
    SplitFileName(ctx.NcFileName.View(), folder, 255, name, 255, extension, 255);
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    RawLine("%_N_" + name + "_" + extension, ctx);
    RawLine(";$PATH=/_N_WKS_DIR/_N_" + folder + "_WPD", ctx);
}

void WriteUpperCaseLine(std::string_view text, TNcExportContext& ctx) {
    std::string line(text);
    UpperCaseUml(line);
    WriteNcLine(line, ctx);
}

}  // namespace quor
