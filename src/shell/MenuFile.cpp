#include "shell/MenuFile.h"

#include <algorithm>
#include <utility>

#include "foundation/base/CommandState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/GuardedFiles.h"

namespace quor {

TFile MenuFile;

namespace {

std::string MenuFileTrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Pascal Val of a short decimal field: leading blanks, an optional sign and
// digits; anything else fails and gives 0.
i32 ValOf(std::string_view s, bool& ok) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    ok = i < s.size();
    i32 v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') {
            ok = false;
            break;
        }
        v = v * 10 + (s[i] - '0');
    }
    if (!ok) return 0;
    return neg ? -v : v;
}

// The menu texts in memory. The file is read whole when OpenMenuFile opens
// it: the menus, the icon panel and the command log read it a line at a
// time, and a command's text is looked up from the file's start, so every
// line cost a read of the file. The file is only replaced while it is
// closed (the language switch closes it first); a file opened by other
// means is read from the disk as before.
struct TMenuTextsHeld {
    std::string bytes;
    i64 pos = 0;
    bool held = false;
    u64 dev = 0, ino = 0;
};
TMenuTextsHeld gMenuTexts;

bool MenuTextsHeld() {
    return gMenuTexts.held && MenuFile.IsOpen() && MenuFile.dev == gMenuTexts.dev && MenuFile.ino == gMenuTexts.ino;
}

void HoldMenuTexts() {
    gMenuTexts = TMenuTextsHeld{};
    if (!MenuFile.IsOpen()) return;
    const i32 pending = IOResult();
    const i64 size = sys::FileSize(MenuFile);
    std::string bytes(std::size_t(std::max<i64>(size, 0)), '\0');
    i64 got = 0;
    if (IOResult() == 0 && size > 0) sys::BlockRead(MenuFile, bytes.data(), size, &got);
    const bool whole = IOResult() == 0 && got == size;
    sys::Seek(MenuFile, 0);
    if (IOResult() == 0 && whole) {
        gMenuTexts.bytes = std::move(bytes);
        gMenuTexts.held = true;
        gMenuTexts.dev = MenuFile.dev;
        gMenuTexts.ino = MenuFile.ino;
    }
    if (pending != 0) SetIOResult(pending);
}

void MenuFileSeek(i32 byte) {
    if (MenuTextsHeld() && byte >= 0) {
        gMenuTexts.pos = byte;
        return;
    }
    Seek(MenuFile, byte);
}

// Reads one raw line; done is the number of bytes that arrived.
std::string ReadRawLine(u16& done) {
    done = 0;
    if (MenuTextsHeld()) {
        const i64 size = i64(gMenuTexts.bytes.size());
        if (gMenuTexts.pos >= size) return std::string();
        done = u16(std::min<i64>(kMenuLineSize, size - gMenuTexts.pos));
        const std::size_t at = std::size_t(gMenuTexts.pos);
        gMenuTexts.pos += done;
        return gMenuTexts.bytes.substr(at, done);
    }
    char buf[kMenuLineSize];
    BlockRead(MenuFile, buf, kMenuLineSize, done);
    return std::string(buf, done);
}

// Fixed log texts of commands that mostly have no menu line of their own.
struct TFixedLogText {
    i16 code;
    const char* text;
};
const TFixedLogText kFixedLogTexts[] = {
    {40, "MarkPos"},
    {41, "markieren"},
    {45, "markieren-SecMenu"},
    {632, "UnDo"},
    {636, "ReDo"},
    {945, "Layer- (3D-) Werkzeug"},
    {1092, "CAD-Parameter"},
    {1093, "CAD-Parameter"},
    {1101, "Grafik einstellen"},
    {1102, "Grafik Neu"},
    {1105, "Grafik NORM"},
    {1106, "Grafik ZOOM-"},
    {1107, "Grafik ZOOM+"},
    {1111, "Grafik Alles"},
    {1113, "Grafik Hintergrund"},
    {1115, "Reliefgrafik-Einstellung [N]"},
    {1306, "Fr\xE4serSpur"},
    {3189, "direct mill auto"},
    {3190, "direct mill einricht."},
    {7927, "SetAktLayer"},
    {9945, "Relief Datei:"},
    {9946, "Relief Edit:"},
    {9947, "Relief Autokorr:"},
    {9948, "Relief VAZ:"},
};

}  // namespace

std::string TMenuLine::Caption(int count) const { return MenuFileTrimRight(text.substr(0, std::size_t(count))); }

char TMenuLine::HotKey() const {
    char c = At(36);
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

i32 TMenuLine::Number(bool* ok) const {
    bool good = false;
    i32 v = ValOf(std::string_view(text).substr(36, 4), good);
    if (ok) *ok = good;
    return v;
}

TMenuLine MenuLineOf(std::string_view bytes) {
    TMenuLine line;
    if (bytes.size() < std::size_t(kMenuLineChars)) line.text.assign(kMenuLineChars, ' ');
    else line.text.assign(bytes.substr(0, kMenuLineChars));
    return line;
}

void OpenMenuFile() {
    Assign(MenuFile, ProgramDir + "QUOR.TXT");
    Reset(MenuFile, 1, 0);
    HoldMenuTexts();
}

void CloseMenuFile() {
    if (MenuFile.IsOpen()) Close(MenuFile);
    gMenuTexts = TMenuTextsHeld{};
}

void SeekMenuRecord(i16 n) { MenuFileSeek(i32(n) * kMenuRecordSize); }

TMenuLine ReadMenuLine() {
    u16 done = 0;
    std::string raw = ReadRawLine(done);
    return MenuLineOf(raw);
}

std::array<TMenuLine, kMenuRecordLines> ReadMenuRecord(i16 n) {
    std::array<TMenuLine, kMenuRecordLines> lines;
    SeekMenuRecord(n);
    for (TMenuLine& l : lines) l = ReadMenuLine();
    return lines;
}

std::string MenuTextByNumber(i16 n) {
    MenuFileSeek(0);
    // Bounded by the file: every round reads a line or reaches its end.
    for (;;) {
        u16 done = 0;
        std::string raw = ReadRawLine(done);
        if (done == 0) return std::string();
        TMenuLine line = MenuLineOf(raw);
        if (line.Number() == n) return line.text.substr(0, 19);
        if (done < kMenuLineSize) return std::string();
    }
}

std::string ChosenCommandLogText(TCommandCode code) {
    for (const TFixedLogText& f : kFixedLogTexts)
        if (f.code == code) return f.text;
    MenuFileSeek(0);
    for (;;) {
        u16 done = 0;
        std::string raw = ReadRawLine(done);
        if (done < kMenuLineSize) return std::string();
        bool ok = false;
        TMenuLine line = MenuLineOf(raw);
        i32 number = line.Number(&ok);
        if (!ok) return std::string();
        if (number == code) return MenuFileTrimRight(line.text.substr(0, 19));
    }
}

void LogCommandWithTime(i16 code, std::string_view text) {
    LogCommand(u16(code), DateText() + TimeText() + " " + std::string(text));
}

void LogChosenCommand() {
    TCommandCode code = CurrentCommand;
    if (code == 0 || code == 7926) return;
    LogCommandWithTime(code, ChosenCommandLogText(code));
}

void InitMenuFile() {
    if (MenuFile.IsOpen()) sys::Close(MenuFile);
    MenuFile.name.clear();
    gMenuTexts = TMenuTextsHeld{};
}

}  // namespace quor
