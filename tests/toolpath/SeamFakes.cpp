// Recording stand-ins for the file runtime, boxes and layer services, used
// until those modules are on the branch.
#include "toolpath/SeamFakes.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "foundation/CamState.h"
#include "toolpath/ToolpathSeam.h"

namespace quor {

u16 CurrentCommand = 0;
u8 CurrentLayer = 0;
i32 LayerRecordCounts[51] = {};

namespace fake {
std::vector<Box> boxes;
i32 freeDiskResult = 0;
std::vector<u8> param7(107, 0);
std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::FILE* f = std::fopen("MENUREC.TXT", "rb");
    if (!f) return lines;
    std::string all;
    char b[4096];
    for (std::size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) all.append(b, n);
    std::fclose(f);
    std::size_t at = 0;
    for (std::size_t nl; (nl = all.find("\r\n", at)) != std::string::npos; at = nl + 2)
        lines.push_back(all.substr(at, nl - at));
    return lines;
}
void Reset() {
    std::remove("MENUREC.TXT");
    boxes.clear();
    freeDiskResult = 0;
    std::memset(LayerRecordCounts, 0, sizeof LayerRecordCounts);
    param7.assign(107, 0);
}
}  // namespace fake

namespace {
struct Chan {
    std::FILE* f = nullptr;
};
Chan chans[9];
TVectorRecord buf13[5001];
}  // namespace
TVectorRecord* VectorBuf13 = buf13;
namespace {

std::string Os(const std::string& name) {
    std::string s = name;
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}
}  // namespace

void ShowError(std::string_view text) { fake::boxes.push_back({"Error", std::string(text)}); }
void ShowInfo(std::string_view text) { fake::boxes.push_back({"QUOR", std::string(text)}); }
void ShowErrorNumber(u16 n) {
    if (n > 10000) {
        char b[64];
        std::snprintf(b, sizeof b, " File-Error IOResult=%3u", unsigned(n - 10000));
        fake::boxes.push_back({"Error", b});
    } else {
        fake::boxes.push_back({"Error", "#" + std::to_string(n)});
    }
}
std::string MessageText(i16 n, i16) { return "#" + std::to_string(n); }
i32 DosColorToRgb(i16 code) {
    static const i32 t[15] = {0,        0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x000080, 0xC0C0C0,
                              0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF};
    if (code >= 1 && code <= 14) return t[code];
    if (code >= 15 && code <= 28) return t[code - 14];
    if (code >= 29 && code <= 31) return t[code - 28];
    return 0;
}
i16 RgbToDosColor(u32 rgb) {
    for (u16 c = 1; c <= 14; ++c)
        if (c != 4 && u32(DosColorToRgb(i16(c))) == rgb) return i16(c);
    return rgb == 0 ? 0 : 15;
}

bool FileExistsWild(const std::string& name) { return std::filesystem::exists(Os(name)); }
i64 FileSizeOf(const std::string& name) {
    std::error_code ec;
    auto s = std::filesystem::file_size(Os(name), ec);
    return ec ? 0 : i64(s);
}
i32 FileRecordCount(const std::string& name) { return i32(FileSizeOf(name) / 13); }
i32 CheckFreeDiskSpace(i64) {
    if (fake::freeDiskResult) ShowError("Disk space too small!");
    return fake::freeDiskResult;
}
void OpenChannel(const std::string& name, u8 mode, u16& channel, u8 access) {
    channel = 0;
    for (u16 c = 1; c <= 8; ++c) {
        if (chans[c].f) continue;
        std::FILE* f = std::fopen(Os(name).c_str(), mode == 2 ? "w+b" : (access == 0 ? "rb" : "r+b"));
        if (!f) {
            CamError = 1;
            return;
        }
        std::setvbuf(f, nullptr, _IONBF, 0);
        chans[c].f = f;
        channel = c;
        return;
    }
}
void CloseChannel(u16 c) {
    if (c >= 1 && c <= 8 && chans[c].f) std::fclose(chans[c].f);
    if (c <= 8) chans[c].f = nullptr;
}
void SeekChannelEnd(u16 c) { std::fseek(chans[c].f, 0, SEEK_END); }
void ReadChannel(u16 c, i32 n, i32& count) { count = i32(std::fread(buf13, 13, std::size_t(n), chans[c].f)); }
void WriteChannel(u16 c, i32 n, i32& count) { count = i32(std::fwrite(buf13, 13, std::size_t(n), chans[c].f)); }

void ReadParamRecord(i16 record, void* dest, i32 bytes) {
    if (record == 7) std::memcpy(dest, fake::param7.data(), std::size_t(bytes < 107 ? bytes : 107));
}
std::string LayerTmpName(int n) { return "Layer" + std::to_string(n) + ".TMP"; }
std::string WLayerTmpName(int n) { return "WLayer" + std::to_string(n) + ".TMP"; }
std::string PLayerTmpName(int n) { return "PLayer" + std::to_string(n) + ".TMP"; }
u8 LayerColor(i16 n) { return u8(n % 14 + 1); }
bool AnyLayerFileUsed(int family) {
    for (int n = 0; n < 16; ++n)
        if (FileRecordCount(family == 1 ? WLayerTmpName(n) : PLayerTmpName(n)) > 0) return true;
    return false;
}

i32 ChannelFilePos(u16 c) { return i32(std::ftell(chans[c].f) / 13); }
void ChannelSeek(u16 c, i32 record) { std::fseek(chans[c].f, long(record) * 13, SEEK_SET); }
i32 ChannelBlockWrite(u16 c, const TVectorRecord* recs, i32 n) {
    i32 done = i32(std::fwrite(recs, 13, std::size_t(n), chans[c].f));
    if (done != n) {
        CamError = 1011;
        return 0;
    }
    return done;
}
}  // namespace quor
