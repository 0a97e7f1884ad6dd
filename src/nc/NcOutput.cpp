#include "nc/NcOutput.h"

#include <cstring>

#include "foundation/base/KernelSignals.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ToolDefaults.h"
#include "nc/DialectTraits.h"

namespace quor {

TNcWriterServices NcWriterServices;

namespace {

// Decimal digits of a non-negative v, right-aligned and zero-padded to
// width (a wider number is not cut). Gives the length written.
int PutDigits(char* out, i64 v, int width) {
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 20);
    int len = 0;
    for (int i = n; i < width; ++i) out[len++] = '0';
    while (n > 0) out[len++] = tmp[--n];
    return len;
}

// The prefix of the next line into out (at most 24 characters).
int MakePrefix(TNcExportContext& ctx, char* out) {
    const i16 mode = ctx.DinIsoSettings.NumberingMode;
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    if (mode < 1 || mode > 4) return 0;
    if (mode == 2) {
        if (!ctx.NumberingFlags[0]) return 0;
        ctx.NumberingFlags[0] = false;
    } else if (mode == 4) {
        if (!ctx.NumberingFlags[1]) return 0;
        ctx.NumberingFlags[1] = false;
    }

    // The number; the counter goes in a wider type so that ten times the
    // largest counter cannot overflow.
    char num[24];
    int numLen = 0;
    i64 value = mode == 3 ? i64(ctx.BlockNumber) * 10 : i64(ctx.BlockNumber);
    bool made = true;
    switch (tr.BlockNumber) {
        case TNcBlockNumberForm::Plain:
            break;
        case TNcBlockNumberForm::FourDigits:
            numLen = value < 0 ? 0 : PutDigits(num, value, 4);
            break;
        case TNcBlockNumberForm::SixDigitsMode1:
            if (mode == 1) numLen = value < 0 ? 0 : PutDigits(num, value, 6);
            break;
        case TNcBlockNumberForm::UncountedMode1:
            made = mode != 1;
            break;
    }
    if (made && numLen == 0) {
        if (value < 0) {
            num[0] = '-';
            numLen = 1 + PutDigits(num + 1, -value, 0);
        } else {
            numLen = PutDigits(num, value, 0);
        }
    }
    if (made) ctx.BlockNumber = ctx.BlockNumber < 2147483647 ? ctx.BlockNumber + 1 : 1;

    int len = 0;
    switch (tr.LinePrefix) {
        case TNcLinePrefixForm::None:
            break;
        case TNcLinePrefixForm::Bare:
            std::memcpy(out, num, std::size_t(numLen));
            len = numLen;
            out[len++] = ' ';
            break;
        case TNcLinePrefixForm::Colon:
            out[len++] = ':';
            std::memcpy(out + len, num, std::size_t(numLen));
            len += numLen;
            if (mode != 3) out[len++] = '0';
            out[len++] = ' ';
            break;
        case TNcLinePrefixForm::LetterN:
            out[len++] = 'N';
            std::memcpy(out + len, num, std::size_t(numLen));
            len += numLen;
            out[len++] = ' ';
            break;
    }
    if (ctx.BlockNumber > ctx.BlockNumberMax) ctx.BlockNumber = 1;
    return len;
}

}  // namespace

void FlushNcBuffer(TNcExportContext& ctx) {
    const u16 count = ctx.OutBufferUsed;
    u16 written = 0;
    BlockWrite(ctx.NcFile, ctx.OutBuffer, count, written);
    // Once a flush came up short the program is incomplete, whatever later
    // flushes manage.
    if (written < count) ctx.WriteFailed = true;
    ctx.OutBufferUsed = 0;
}

void AppendNcText(std::string_view text, TNcExportContext& ctx) {
    // Callers pass short strings; a longer text is cut like one.
    std::size_t n = text.size() > std::size_t(kNcMaxLine) ? std::size_t(kNcMaxLine) : text.size();
    if (int(ctx.OutBufferUsed) >= kNcBufferSize - int(n)) FlushNcBuffer(ctx);
    std::memcpy(ctx.OutBuffer + ctx.OutBufferUsed, text.data(), n);
    ctx.OutBufferUsed = u16(ctx.OutBufferUsed + n);
    ctx.BytesWritten += i32(n);
}

std::string_view NcLineEnd(const TNcExportContext& ctx) { return NcDialectTraits(ctx.Dialect).LineEnd; }

std::string NcLinePrefix(TNcExportContext& ctx) {
    char buf[32];
    int n = MakePrefix(ctx, buf);
    return std::string(buf, std::size_t(n));
}

void BeginJobScan(TNcExportContext& ctx, TJobScanState& st) {
    if (!ctx.JobTools) ctx.JobTools = std::make_unique<TToolRecord[]>(kNcJobToolSlots);
    for (int i = 0; i < kNcJobToolSlots; ++i) InitToolRecord(ctx.JobTools[i], LayerColor(i));
    ctx.JobToolCount = 0;
    ctx.JobExtent.min = MakeRecord(1, 10000.0f, 10000.0f, 0.0f);
    ctx.JobExtent.max = MakeRecord(5, -10000.0f, -10000.0f, 0.0f);
    st = TJobScanState{};
    ctx.PointPlungeZ = 0.0f;
    ctx.FirstRetract = 0.0f;
    ctx.FirstSpindleSpeed = ctx.SpindleSpeed;
    ctx.FirstToolNumber = i16(ctx.CurrentTool);
    ctx.HasAuxAxes = false;
}

void ScanJobRecords(TNcExportContext& ctx, TJobScanState& st, const TVectorRecord* recs, int count) {
    for (int i = 0; i < count; ++i) {
        const TVectorRecord r = recs[i];
        TToolRecord& slot = ctx.JobTools[ctx.JobToolCount];
        switch (r.kind) {
            case 10: case 11: case 12: case 27: case 28:
                if (r.x < ctx.JobExtent.min.x) ctx.JobExtent.min.x = r.x;
                if (r.y < ctx.JobExtent.min.y) ctx.JobExtent.min.y = r.y;
                if (r.x > ctx.JobExtent.max.x) ctx.JobExtent.max.x = r.x;
                if (r.y > ctx.JobExtent.max.y) ctx.JobExtent.max.y = r.y;
                if (r.value > st.greatestDepth) st.greatestDepth = r.value;
                if (st.firstMove && (r.kind == 11 || r.kind == 27 || r.kind == 28)) {
                    ctx.FirstPoint = r;
                    st.firstMove = false;
                }
                break;
            case 131:
                ctx.HasAuxAxes = true;
                break;
            case 150:
                slot.SnR = r.x;
                slot.FrS = r.y;
                slot.FWi = r.value;
                break;
            case 151:
                slot.FrK = r.x;
                break;
            case 152:
                slot.Nam = RecordNamePiece(r);
                break;
            case 153: {
                std::string name = slot.Nam.Str();
                name += RecordNamePiece(r);
                slot.Nam = name;  // capacity 40 cuts it
                break;
            }
            case 155:
                slot.EVZ = r.value;
                break;
            case 156:
                slot.VXY = r.x;
                slot.FEt = r.y;
                slot.Off = r.value;
                if (st.firstTool) {
                    ctx.PointPlungeZ = r.y;
                    ctx.FirstRetract = r.value;
                }
                if (r.y > st.greatestDepth) st.greatestDepth = r.y;
                break;
            case 157:
                slot.Spd = r.x;
                slot.StZ = r.y;
                slot.WSt = u16(Round(r.value));
                if (st.firstTool) {
                    ctx.FirstSpindleSpeed = r.x;
                    ctx.FirstToolNumber = i16(Round(r.value));
                    ctx.ToolName = slot.Nam;
                    st.firstTool = false;
                }
                if (ctx.JobToolCount < kNcJobToolSlots - 1) ++ctx.JobToolCount;
                break;
            case 158:
                ctx.HeaderExtra = r.value;
                break;
            default:
                break;
        }
    }
}

void EndJobScan(TNcExportContext& ctx, TJobScanState& st) {
    if (st.firstMove) {
        ctx.FirstPoint.x = 0.0f;
        ctx.FirstPoint.y = 0.0f;
        ctx.FirstPoint.value = 0.0f;
    }
    if (ctx.PointPlungeZ > st.greatestDepth) st.greatestDepth = ctx.PointPlungeZ;
    ctx.JobExtent.min.value = -st.greatestDepth;
    ctx.JobExtent.max.value = 0.0f;
}

void ScanJobFile(TNcExportContext& ctx) {
    TJobScanState st;
    BeginJobScan(ctx, st);
    TFile f;
    Assign(f, ctx.JobFile.View());
    if (!ctx.JobFile.Empty()) Reset(f, i32(sizeof(TVectorRecord)), 0);
    if (f.IsOpen()) {
        // A file that cannot be opened is seen as one without records.
        constexpr u16 kBlock = 5000;
        std::unique_ptr<TVectorRecord[]> buf = std::make_unique<TVectorRecord[]>(kBlock);
        u16 got = 0;
        do {
            BlockRead(f, buf.get(), kBlock, got);
            ScanJobRecords(ctx, st, buf.get(), got);
        } while (got == kBlock);
        Close(f);
    }
    EndJobScan(ctx, st);
}

void WriteNcLine(std::string_view text, TNcExportContext& ctx) {
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return;
    char line[kNcMaxLine + 32];
    int len = MakePrefix(ctx, line);
    const std::string_view end = NcLineEnd(ctx);
    // Cut the text, never the line end: a line that lost its end would fuse
    // with the next block.
    std::size_t room = std::size_t(kNcMaxLine) - std::size_t(len) - end.size();
    if (text.size() > room) text = text.substr(0, room);
    std::memcpy(line + len, text.data(), text.size());
    len += int(text.size());
    std::memcpy(line + len, end.data(), end.size());
    len += int(end.size());
    AppendNcText(std::string_view(line, std::size_t(len)), ctx);
}

bool NcAbortRequested() {
    if (!KernelEscKeyTaken()) return false;
    ShowErrorNumber(29);
    return NcWriterServices.askAbortYesNo();
}

}  // namespace quor
