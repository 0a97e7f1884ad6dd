/*
 * Builds the main window's caption as one string from the current settings and hands it to the
 * window. WindowTitleText picks one of two layouts by ViewContext: in context 1 the size and name
 * come from the header of the working relief on disk, otherwise from parameter records and
 * LayoutLimits. Parameter reads go through ParamBytes, which gives zeros where nothing can be
 * read, so the helpers fall back to an empty suffix or a standard text instead of failing.
 */
#include "foundation/view/WindowTitle.h"

#include <cstdio>
#include <cstring>

#include "foundation/base/DisplayText.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProductName.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "foundation/view/View.h"

namespace quor {

namespace {

constexpr const char* kWorkingRelief = "RELAR0.TMR";

// A number with 3 decimals, at most 10 characters.
std::string Size3(f64 v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    // Cuts and does not round: 1234567.125 prints as 11 characters and becomes 1234567.12.
    if (s.size() > 10) s.resize(10);
    return s;
}

std::string WindowTitleVersionText(f32 version) {
    char buf[64];
    // The number holds thousandths, so 8204 gives 8.204.
    std::snprintf(buf, sizeof buf, " %.3f", f64(version) / 1000.0);
    return buf;
}

// Bytes of a parameter record from an offset; zeros without a block.
void ParamBytes(TParamRecord n, i32 offset, void* out, i32 count) {
    std::memset(out, 0, std::size_t(count));
    // All or nothing: a request reaching past the record's end copies no bytes, so a caller sees
    // zeros and not half a value.
    if (!ParamBlock || offset < 0 || offset + count > ParamRecordSize(n)) return;
    std::memcpy(out, ParamBlock + ParamRecordOffset(n) + offset, std::size_t(count));
}

std::string WindowTitleQuoted(const std::string& s) { return " - \"" + s + "\""; }

}  // namespace

void LayoutKindSuffix(std::string& text) {
    i16 kind = 0;
    // Kind 2 gives text 6052 in brackets; 0, which is also what a missing parameter block reads
    // as, gives an empty suffix.
    ParamBytes(3, 108, &kind, 2);
    // Message texts 6051-6057 name the kinds.
    text = kind >= 1 && kind <= 7 ? " (" + MessageText(i16(6050 + kind), -39) + ")" : std::string();
}

void ToolTitleText(std::string& text) {
    text.clear();
    TToolRecord tool;
    // Record 15 is indexed by layer, one TToolRecord each. A layer past its end reads as zeros and
    // so gets text 6050 below.
    ParamBytes(15, i32(CurrentLayer) * i32(sizeof(TToolRecord)), &tool, i32(sizeof tool));
    const u16 station = tool.WSt;
    const f32 depth = tool.FEt;
    std::string name;
    if (station == 0 && depth == 0) {
        name = MessageText(6050, -39);
    } else {
        name = tool.Nam.Str().substr(0, 30);
        while (!name.empty() && name.back() == ' ') name.pop_back();
    }
    if (name.empty()) return;
    text = WindowTitleQuoted(name).substr(0, 30);
}

void ReliefTitleInfo(std::string& text, std::string& width, std::string& height) {
    text.clear();
    width = height = "0.0";
    if (!FileExistsStr(kWorkingRelief)) return;
    u8 head[128] = {};
    TFile f;
    Assign(f, kWorkingRelief);
    Reset(f, 2, 0);
    if (!f.IsOpen()) return;
    u16 words = 0;
    // Counted in 2-byte words, as Reset was given record size 2: 64 words fill the 128-byte head,
    // and a shorter file keeps the defaults.
    BlockRead(f, head, 64, words);
    Close(f);
    if (words < 64) return;
    u16 rows, columns;
    f32 xStep, yStep;
    std::memcpy(&rows, head + 2, 2);
    std::memcpy(&columns, head + 4, 2);
    std::memcpy(&xStep, head + 10, 4);
    std::memcpy(&yStep, head + 14, 4);
    ShortString<8> kind;
    ShortString<63> name;
    std::memcpy(&kind, head + 55, sizeof kind);
    std::memcpy(&name, head + 64, sizeof name);
    std::string t = kind.Str();
    if (!t.empty()) t += " : ";
    t += name.Str();
    if (!t.empty()) text = WindowTitleQuoted(t);
    // n columns span n - 1 steps: 101 columns at 0.5 give 50.000. Zero columns count as width 0.
    const f64 usedColumns = columns == 0 ? 0.0 : f64(columns) - 1.0;
    width = Size3(usedColumns * f64(xStep));
    height = Size3((f64(rows) - 1.0) * f64(yStep));
}

std::string WindowTitleText(f32 version) {
    std::string caption = EditionProductName();
    if (ViewContext == 1) {
        std::string relief, width, height;
        ReliefTitleInfo(relief, width, height);
        return caption + WindowTitleVersionText(version) + " - {" + width + "mm x " + height + "mm}" + relief;
    }
    std::string suffix, tool;
    LayoutKindSuffix(suffix);
    ToolTitleText(tool);
    ShortStr document;
    ParamBytes(26, 0, &document, i32(sizeof document));
    const std::string width = Size3(f64(LayoutLimits.max.x - LayoutLimits.min.x));
    const std::string height = Size3(f64(LayoutLimits.max.y - LayoutLimits.min.y));
    return caption + suffix + WindowTitleVersionText(version) + " - [" + DisplayPath(document.Str()) + "] - {" + width + "mm x " + height +
           "mm}" + tool;
}

void UpdateWindowTitle(f32 version) { SetWindowTitle(WindowTitleText(version)); }

}  // namespace quor
