#include "foundation/base/PlatformHelpers.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "foundation/files/GuardedFiles.h"
#include "platform/Cp1252.h"

namespace quor {

u8 DosTextMode = 1;

namespace {

std::string Two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
}

std::tm LocalNow(int* hundredths) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    std::time_t t = tv.tv_sec;
    std::tm tm{};
    localtime_r(&t, &tm);
    if (hundredths) *hundredths = int(tv.tv_usec / 10000);
    return tm;
}

}  // namespace

u8 AnsiCharToDos(u8 ch) { return AnsiPairToDos(ch); }
u8 DosToAnsiAlways(u8 ch) { return DosPairToAnsi(ch); }

u8 DosCharToAnsi(u8 ch) { return DosTextMode ? DosToAnsiAlways(ch) : ch; }

void DosStrToAnsi(std::string& s) {
    if (!DosTextMode) return;
    for (char& c : s) c = char(DosToAnsiAlways(u8(c)));
}

void DosStrToAnsi(ShortStr& s) {
    if (!DosTextMode) return;
    for (int i = 0; i < s.len; ++i) s.chars[i] = char(DosToAnsiAlways(u8(s.chars[i])));
}

void GetTimeHms(u16& hour, u16& minute, u16& second, u16& hundredths) {
    int hs = 0;
    std::tm tm = LocalNow(&hs);
    hour = u16(tm.tm_hour);
    minute = u16(tm.tm_min);
    second = u16(tm.tm_sec);
    hundredths = u16(hs);
}

void GetHundredths(u16& hundredths) {
    int hs = 0;
    LocalNow(&hs);
    hundredths = u16(hs);
}

void GetDateParts(u16& year, u16& month, u16& day, u16& dayOfWeek) {
    std::tm tm = LocalNow(nullptr);
    year = u16(tm.tm_year + 1900);
    month = u16(tm.tm_mon + 1);
    day = u16(tm.tm_mday);
    dayOfWeek = u16(tm.tm_wday);
}

std::string FormatTimeText(int hour, int minute, int second) {
    return Two(hour) + ":" + Two(minute) + ":" + Two(second) + " h ";
}

std::string FormatDateText(int day, int month, int year) {
    return Two(day) + "." + Two(month) + "." + Two(year % 100) + "  ";
}

std::string TimeText() {
    std::tm tm = LocalNow(nullptr);
    return FormatTimeText(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string DateText() {
    std::tm tm = LocalNow(nullptr);
    return FormatDateText(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
}

// ---- C strings -------------------------------------------------------------------

std::string ToCStringDos(std::string_view s) {
    std::string t(s.substr(0, 255));
    DosStrToAnsi(t);
    return t;
}

std::string ToCString(std::string_view s) { return std::string(s.substr(0, 255)); }

ShortStr CStringToShort(const char* p) {
    if (!p) return ShortStr();
    std::size_t n = 0;
    while (n < 255 && p[n]) ++n;
    return ShortStr(std::string_view(p, n));
}

// ---- Short strings -------------------------------------------------------------------

namespace {
TextWidthHook gTextWidthHook = nullptr;
TClipboardHooks gClipboard;

i32 SmallTextWidth(std::string_view s) {
    return gTextWidthHook ? gTextWidthHook(s) : i32(s.size()) * 8;
}
}  // namespace

void SetStrLength(ShortStr& s, int n) { s.SetLength(n); }
std::string CopyStr(std::string_view s, int index, int count) { return PCopy(s, index, count); }
std::string CopyLongStr(std::string_view s, int index, int count) { return PCopy(s, index, count); }
std::string Blanks(int n) { return std::string(std::size_t(n > 0 ? n : 0), ' '); }

std::string PadRight(std::string_view s, int n) {
    std::string t(s);
    if (int(t.size()) < n) t.append(std::size_t(n) - t.size(), ' ');
    return t;
}

std::string PadLeft(std::string_view s, int n) {
    std::string t(s);
    if (int(t.size()) < n) t.insert(0, std::size_t(n) - t.size(), ' ');
    return t;
}

std::string TrimLeftStr(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return std::string(s.substr(i));
}

void SetSmallTextWidthHook(TextWidthHook hook) { gTextWidthHook = hook; }
TextWidthHook GetSmallTextWidthHook() { return gTextWidthHook; }

void CutToPixelWidth(std::string& s, i32 width) {
    if (width < 0) return;
    while (!s.empty() && SmallTextWidth(s) > width) s.pop_back();
}

void CutToPixelWidthLeft(std::string& s, i32 width) {
    if (width < 0) return;
    while (!s.empty() && SmallTextWidth(s) > width) s.erase(0, 1);
}

void UpperCaseUml(std::string& s) {
    for (char& c : s) {
        u8 b = u8(c);
        if (b == 228) b = 196;
        else if (b == 246) b = 214;
        else if (b == 252) b = 220;
        else if (b >= 'a' && b <= 'z') b = u8(b - 32);
        c = char(b);
    }
}

int LastPosOfChar(char ch, std::string_view s) {
    if (s.empty()) return 0;
    for (int i = int(s.size()); i >= 2; --i)
        if (s[std::size_t(i - 1)] == ch) return i;
    return 1;
}

// ---- Numbers -------------------------------------------------------------------

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Integer conversion as Val does it: leading blanks, a sign, "$" or "0x" for
// hexadecimal; limit is the largest magnitude allowed for the sign.
i64 ValInteger(std::string_view s, i32& errorPos, i64 maxPos, u64 maxNegMag) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    u64 limit = neg ? maxNegMag : u64(maxPos);
    u64 v = 0;
    std::size_t digits = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d;
        if (IsDigit(c)) d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        if (v > (limit - u64(d)) / u64(base)) {
            errorPos = i32(i + 1);
            return 0;
        }
        v = v * u64(base) + u64(d);
        ++digits;
    }
    if (i < s.size() || digits == 0) {
        errorPos = i32(i + 1);
        return 0;
    }
    errorPos = 0;
    if (neg) return v == u64(1) << 63 ? INT64_MIN : -i64(v);
    return i64(v);
}

}  // namespace

i32 ValInt(std::string_view s, i32& errorPos) {
    return i32(ValInteger(s, errorPos, INT32_MAX, u64(INT32_MAX) + 1));
}

i64 ValInt64(std::string_view s, i32& errorPos) {
    return ValInteger(s, errorPos, INT64_MAX, u64(1) << 63);
}

double ValFloat(std::string_view s, i32& errorPos) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) {
        errorPos = i32(i + 1);
        return 0.0;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) {
            errorPos = i32(i + 1);
            return 0.0;
        }
    }
    if (i < s.size()) {
        errorPos = i32(i + 1);
        return 0.0;
    }
    std::string t(s.substr(start, i - start));
    double v = std::strtod(t.c_str(), nullptr);
    if (!std::isfinite(v)) {
        errorPos = i32(i);
        return 0.0;
    }
    errorPos = 0;
    return v;
}

f32 CylinderDiameter = 0.0f;

f32 EvalNumberExpr(std::string_view s, i32& errorCode) {
    enum Op { Add, Sub, Mul, Div };
    double total = 0.0;
    Op pending = Add;
    bool taken = false;
    bool angle = false;
    errorCode = 255;
    std::string number;  // characters collected since the mark
    auto endNumber = [&]() {
        if (!number.empty()) {
            i32 pos = 0;
            double v = ValFloat(number, pos);
            errorCode = pos;
            if (pos == 0) {
                switch (pending) {
                    case Add: total += v; break;
                    case Sub: total -= v; break;
                    case Mul: total = taken ? total * v : v; break;
                    case Div:
                        if (!taken) total = v;
                        else if (v != 0.0) total /= v;
                        else errorCode = 1;  // a zero divisor is refused
                        break;
                }
            }
            if (angle) total = total * std::fabs(double(CylinderDiameter)) * M_PI / 360.0;
            taken = true;
        }
        number.clear();
    };
    for (char c : s) {
        if (IsDigit(c) || c == '.' || c == 'E' || c == 'e') {
            number += c;
        } else if (c == ',') {
            number += '.';
        } else if (c == '+' || c == '-' || c == '*' || c == 'x' || c == '/' || c == ':') {
            endNumber();
            pending = c == '+' ? Add : c == '-' ? Sub : (c == '*' || c == 'x') ? Mul : Div;
        } else if (c == 'W' || c == 'w') {
            endNumber();
            angle = true;
        } else {
            number.clear();  // dropped without being applied
        }
    }
    endNumber();
    return f32(total);
}

i64 MulLong(i32 a, i32 b) { return i64(a) * i64(b); }

u32 ShadeRgb(u32 rgb, i32 delta) {
    u32 out = 0;
    for (int k = 0; k < 3; ++k) {
        i32 c = i32((rgb >> (8 * k)) & 0xFF) + delta;
        c = c < 0 ? 0 : c > 255 ? 255 : c;
        out |= u32(c) << (8 * k);
    }
    return out;
}

// ---- File names and folders ---------------------------------------------------------

bool FileExistsStr(std::string_view name) { return sys::FileExists(name); }
bool DirExists(std::string_view name) { return sys::DirectoryExists(name); }

void MakeDir(std::string_view name) {
    if (!sys::CreateDir(name)) CheckIOResult();
}

void ForceDirs(std::string_view name) {
    std::string path(name);
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    if (path.empty() || sys::DirectoryExists(path)) return;
    std::size_t cut = path.find_last_of("\\/");
    if (cut != std::string::npos && cut > 0) ForceDirs(path.substr(0, cut));
    sys::CreateDir(path);
    IOResult();
}

namespace {
bool StatOf(std::string_view name, struct stat& st) {
    std::string os;
    return sys::ToOsPath(name, false, os) == 0 && stat(os.c_str(), &st) == 0;
}
}  // namespace

i32 FileAgeOf(std::string_view name) {
    struct stat st;
    if (!StatOf(name, st) || S_ISDIR(st.st_mode)) return -1;
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    int y = tm.tm_year + 1900 - 1980;
    if (y < 0) y = 0;
    u32 v = (u32(y) << 25) | (u32(tm.tm_mon + 1) << 21) | (u32(tm.tm_mday) << 16) | (u32(tm.tm_hour) << 11) |
            (u32(tm.tm_min) << 5) | u32(tm.tm_sec / 2);
    return i32(v);
}

std::string FileDateText(std::string_view name) {
    struct stat st;
    if (!StatOf(name, st) || S_ISDIR(st.st_mode)) return std::string();
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    char b[40];
    std::snprintf(b, sizeof b, "%02d.%02d.%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return b;
}

std::string FullPathName(std::string_view name) {
    std::string cur = sys::GetCurrentDir();
    if (name.empty()) return cur.back() == '\\' ? cur : cur + "\\";
    std::string full;
    std::string n(name);
    std::replace(n.begin(), n.end(), '/', '\\');
    std::string drive;
    if (n.size() >= 2 && n[1] == ':') {
        drive = n.substr(0, 2);
        n = n.substr(2);
    }
    full = (!n.empty() && n[0] == '\\') ? n : cur + "\\" + n;
    // Fold "." and ".." components.
    std::vector<std::string> parts;
    std::string comp;
    bool trailing = full.back() == '\\';
    for (std::size_t i = 0; i <= full.size(); ++i) {
        if (i == full.size() || full[i] == '\\') {
            if (comp == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!comp.empty() && comp != ".") {
                parts.push_back(comp);
            }
            comp.clear();
        } else {
            comp += full[i];
        }
    }
    std::string out = drive;
    for (const std::string& p : parts) out += "\\" + p;
    if (out == drive || trailing) out += "\\";
    return out;
}

namespace {
// Index after the folder part (the last backslash, slash or colon).
std::size_t NameStart(std::string_view path) {
    std::size_t p = path.find_last_of("\\/:");
    return p == std::string_view::npos ? 0 : p + 1;
}
// Index of the extension's dot within the name, npos when none.
std::size_t ExtStart(std::string_view path) {
    std::size_t ns = NameStart(path);
    std::size_t d = path.find_last_of('.');
    if (d == std::string_view::npos || d < ns) return std::string_view::npos;
    if (d == ns && path.find('.', ns) == d) return std::string_view::npos;  // ".name" keeps its dot
    return d;
}
}  // namespace

std::string FileNameNoExt(std::string_view path) {
    std::size_t ns = NameStart(path), es = ExtStart(path);
    return std::string(es == std::string_view::npos ? path.substr(ns) : path.substr(ns, es - ns));
}

void FileNamePart(std::string_view path, char letter, std::string& out) {
    switch (letter) {
        case 'D': out = std::string(path.substr(0, NameStart(path))); break;
        case 'E': {
            std::size_t es = ExtStart(path);
            out = es == std::string_view::npos ? std::string() : std::string(path.substr(es));
            break;
        }
        case 'N': out = FileNameNoExt(path); break;
        default: break;
    }
}

std::string FileDirOf(std::string_view path) {
    std::string out;
    FileNamePart(path, 'D', out);
    return out;
}

void SplitFileName(std::string_view path, std::string& folder, int folderMax, std::string& name, int nameMax,
                   std::string& extension, int extensionMax) {
    auto cut = [](std::string s, int max) {
        if (max >= 0 && int(s.size()) > max) s.resize(std::size_t(max));
        return s;
    };
    std::string d, e;
    FileNamePart(path, 'D', d);
    FileNamePart(path, 'E', e);
    folder = cut(d, folderMax);
    name = cut(FileNameNoExt(path), nameMax);
    extension = cut(e, extensionMax);
}

i32 FindFirstEntry(std::string_view pattern, u8 attributes, TFindEntry& search) {
    search.active = false;
    i32 r = sys::FindFirst(pattern, attributes, search.rec);
    search.active = r == 0;
    return r;
}

i32 FindNextEntry(TFindEntry& search) {
    if (!search.active) return -1;
    return sys::FindNext(search.rec);
}

void FindCloseEntry(TFindEntry& search) {
    if (!search.active) return;
    sys::FindClose(search.rec);
    search.active = false;
}

void ChangeDir(std::string_view path) { sys::ChangeDir(path); }

// Linux equivalents: installed programs live below /usr, and the folder the
// system's own tools (a text editor) are found in is /usr/bin.
std::string ProgramFilesFolder() { return sys::DirectoryExists("\\usr") ? "\\usr\\" : std::string(); }
std::string WindowsFolder() { return "\\usr\\bin"; }

void ExecutablePath(std::string& s, int maxLength) {
    std::vector<char> buf(4096);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    s = n > 0 ? sys::FromOsPath(std::string_view(buf.data(), std::size_t(n))) : std::string();
    if (s.size() > 1024) s.resize(1024);
    if (maxLength >= 0 && int(s.size()) > maxLength) s.resize(std::size_t(maxLength));
}

// ---- System -------------------------------------------------------------------------
// There is one root: every drive is the file system of the current directory.

i64 DiskSize(u8) { return sys::DiskTotal(); }
i64 DiskFreeBytes(u8) { return sys::DiskFree(); }

i64 DiskFreeOfLetter(u8 letter) {
    int n = int(letter) - 64;
    if (n < 0) n = 0;
    if (n > 26) n = 26;
    return DiskFreeBytes(u8(n));
}

i32 FreePhysMemory() {
    i64 m = sys::FreeMemory();
    return m > INT32_MAX ? INT32_MAX : i32(m < 0 ? 0 : m);
}

std::string UserName() {
    if (passwd* pw = getpwuid(geteuid())) return Utf8ToCp1252(pw->pw_name);
    const char* u = std::getenv("USER");
    return u ? Utf8ToCp1252(u) : std::string();
}

std::string ComputerName() {
    char b[256] = {};
    if (gethostname(b, sizeof b - 1) != 0) return std::string();
    std::string s = Utf8ToCp1252(b);
    if (s.size() > 15) s.resize(15);
    return s;
}

// ---- Clipboard -------------------------------------------------------------------

i16 ScanWidth = 0;
i16 ScanHeight = 0;

void SetClipboardHooks(const TClipboardHooks& hooks) { gClipboard = hooks; }
const TClipboardHooks& GetClipboardHooks() { return gClipboard; }

bool ClipboardHasBitmap() { return gClipboard.hasBitmap && gClipboard.hasBitmap(); }

void TextToClipboard(std::string_view s) {
    if (gClipboard.setText) gClipboard.setText(s);
}

std::string ClipboardText() {
    std::string t = gClipboard.getText ? gClipboard.getText() : std::string();
    if (t.size() > 255) t.resize(255);
    return t;
}

bool ClipboardBitmapToScanFile() {
    if (!ClipboardHasBitmap() || !gClipboard.getBitmap) return false;
    if (gClipboard.savePalette) gClipboard.savePalette();
    TClipboardBitmap bm;
    bool ok = gClipboard.getBitmap(bm) && bm.width > 0 && bm.height > 0 &&
              bm.pixels.size() == std::size_t(bm.width) * std::size_t(bm.height);
    if (ok) {
        i32 bytesPerRow = (bm.width + 7) / 8;
        ScanWidth = ClampI16(i64(bytesPerRow) * 8);
        ScanHeight = ClampI16(bm.height);
        TFile f;
        i32 before = CamError;
        CamError = 0;
        Assign(f, "Scan0.TMP");
        Rewrite(f, 1);
        ok = CamError == 0;
        std::vector<u8> row(static_cast<std::size_t>(bytesPerRow));
        for (i32 y = 0; ok && y < bm.height; ++y) {
            std::fill(row.begin(), row.end(), u8(0));
            for (i32 x = 0; x < bm.width; ++x) {
                u32 px = bm.pixels[std::size_t(y) * std::size_t(bm.width) + std::size_t(x)];
                // 1-bit rows are inverted (a 0 bit is black); deeper pixels are black at 0.
                bool black = bm.bitsPerPixel == 1 ? (px & 1) == 0 : px == 0;
                if (black) row[std::size_t(x / 8)] |= u8(0x80 >> (x % 8));
            }
            i32 done = 0;
            BlockWrL(f, row.data(), bytesPerRow, done);
            ok = done == bytesPerRow;
        }
        if (f.IsOpen()) Close(f);
        if (CamError == 0) CamError = before;
    }
    if (gClipboard.restorePalette) gClipboard.restorePalette();
    return ok;
}

void InitPlatformHelpers() {
    DosTextMode = 1;
    CylinderDiameter = 0.0f;
    ScanWidth = 0;
    ScanHeight = 0;
}

}  // namespace quor
