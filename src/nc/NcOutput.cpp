#include "nc/NcOutput.h"

#include <cstring>

#include "foundation/GuardedFiles.h"

namespace quor {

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
    const TDinIsoDialect d = ctx.Dialect;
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
    if (d == 87) {
        numLen = value < 0 ? 0 : PutDigits(num, value, 4);
    } else if ((d == 9 || d == 106) && mode == 1) {
        numLen = value < 0 ? 0 : PutDigits(num, value, 6);
    } else if (d == 48 && mode == 1) {
        made = false;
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
    switch (d) {
        case 48:
            break;
        case 22: case 47: case 54: case 68: case 69: case 70: case 71: case 73:
        case 93: case 99: case 105: case 114:
            std::memcpy(out, num, std::size_t(numLen));
            len = numLen;
            out[len++] = ' ';
            break;
        case 74: case 75:
            out[len++] = ':';
            std::memcpy(out + len, num, std::size_t(numLen));
            len += numLen;
            if (mode != 3) out[len++] = '0';
            out[len++] = ' ';
            break;
        default:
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

std::string_view NcLineEnd(const TNcExportContext& ctx) {
    switch (ctx.Dialect) {
        case 1: return " *\r\n";
        case 24: case 119: return ";\r\n";
        default: return "\r\n";
    }
}

std::string NcLinePrefix(TNcExportContext& ctx) {
    char buf[32];
    int n = MakePrefix(ctx, buf);
    return std::string(buf, std::size_t(n));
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

}  // namespace quor
