// Sections: the dialect table; numbers and words; lines and the buffer;
// moves; program start and end; the operations.
#include "machine/DinStreamDriver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/GuardedFiles.h"
#include "machine/MachineReport.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

// The one open program. DinOpenOp creates it, DinFreeState deletes it, and MachineDriverState
// holds the same pointer without owning it. It is null while nothing is open, which the operations
// test first.
DinStreamState* gDinState = nullptr;

enum class DinToolForm : u8 { Plain, Deckel, Isel };
enum class DinSpindleForm : u8 { Plain, Boston, Isel, G11 };
// How a feed held in m/min is written. For 0.8 m/min: Milli F800, MPerMin F0.8, PerSecond F13.333,
// Isel VEL 13333, G11 "G11 F800".
enum class DinFeedForm : u8 { Milli, MPerMin, PerSecond, Isel, G11 };
enum class DinCommentForm : u8 { None, Paren, Semicolon, ImfSemicolon };
// Where the start word goes when the first feed move after a tool change needs it: at the end of
// that move's line, on a line before it, or on a line before it behind "G0".
enum class DinStartForm : u8 { Append, OwnLine, G0Line };

// One dialect. Line templates: {T} tool word, {S} spindle word, {W} tool
// change word, {Zs} safety height, {C} coordinate words, {P} " X" start X
// " Y" start Y, {sx}/{sy} start X/Y, {lx}/{ly} last x/y, {A} second-axis
// word of the last y, {tx}/{ty}/{tz} travel, {0} the number 0, {name}
// program name, {n} requested tool number, {F08} feed word of 0.8 m/min.
// Prefixes: "@C:" only with coordinate words, "@cool:" only with coolant,
// "@rot:"/"@norot:" only in/outside rotary mode; "@feed0" forces the next
// feed word; "@lift" ends the part a first change leaves out.
struct DinDialectRow {
    const char* lineEnd;
    DinCommentForm comment;
    DinToolForm tool;
    DinSpindleForm spindle;
    DinFeedForm feed;
    // One of the two is taken by the coolant flag. An empty text means that the dialect writes
    // nothing for that case.
    const char* startOn;
    const char* startOff;
    DinStartForm startForm;
    bool wordLines;         // spindle and feed words as lines of their own
    // Numbers each line. Otherwise only the first line after a rise of lineCounter carries an N
    // word.
    bool numberEveryLine;
    bool trailingPoint;
    // Lengths are written as whole thousandths, 12.5 as 12500.
    bool thousandths;
    const char* rapidPrefix;
    const char* feedPrefix;
    char rotaryLetter;      // 0: no word for y in rotary mode
    // Writes the depth under Y and the second axis under Z, for dialects that work in the other
    // plane.
    bool swapYZ;
    bool firstChangeNoLift;
    // start is written by DinStreamProgramStart, change by a rapid move with a new tool, endBefore
    // ahead of the final lift and endWords after the park move.
    std::vector<std::string_view> start, change, endBefore, endWords;
};

using DSF = DinSpindleForm;
using DFF = DinFeedForm;
using DTF = DinToolForm;
using DCF = DinCommentForm;
using DStF = DinStartForm;

// These shared sequences must stand above the dialect table: objects of one source file are
// initialised from top to bottom, and the table copies them while it is being built.
const std::vector<std::string_view> kDinChangePlain = {"G0 Z{Zs}", "{T} {S}", "@C:G0{C}"};
const std::vector<std::string_view> kDinEndM9S0 = {"M9", "S0"};
const std::vector<std::string_view> kDinEndM9M5 = {"M9", "M5"};
const std::vector<std::string_view> kDinStartDin = {"{T} G17 {S} M6", "G0 G40 G90{P}"};
// Names no tool, so currentTool is not set by the start; the first rapid move brings the tool
// through the change sequence if the requested one differs.
const std::vector<std::string_view> kDinStartPercent1 = {"%1", "G0 G90 X{sx} Y{sy}"};

// The position in the table is the dialect number from the setup, so rows can be added only at the
// end, together with kDinDialectCount and the upper limit in DinRow. Each change sequence has to
// contain {T}: expanding it sets currentTool, and without it each later rapid move would write the
// change again.
const std::array<DinDialectRow, kDinDialectCount> kDinDialects = {{
    // 0 DIN / ISO
    {"\r\n", DCF::Paren, DTF::Plain, DSF::Plain, DFF::Milli, "M8", "", DStF::Append, false, false, false, false,
     "G0", "G1", 'A', false, false, kDinStartDin, kDinChangePlain, kDinEndM9S0, {"M30"}},
    // 1 HEIDENHAIN DIN/ISO
    {" *\r\n", DCF::Paren, DTF::Plain, DSF::Plain, DFF::Milli, "M13", "M3", DStF::Append, false, false, false, false,
     "G0", "G1", 'B', false, false,
     {"%{name} G71", "G30 G17 X{0} Y{0} Z{0}", "G31 G90 X{tx} Y{ty} Z{tz}", "{T} G17 {S} M6", "G0 G40 G90{P}"},
     {"G0 Z{Zs}", "{T} G17 {S} M6", "@C:G0 G40 G90{C}", "@feed0"}, {}, {"M30", "N9999 %{name} G71"}},
    // 2 KOERNER
    {"\r\n", DCF::Paren, DTF::Plain, DSF::Plain, DFF::Milli, "M8", "", DStF::OwnLine, false, false, false, false,
     "G0", "G1", 'A', false, false, {"G90", "G52", "{T}", "{S}", "G0 X{sx} Y{sy}", "G1 Z0 {F08}"},
     {"G0 Z{Zs}", "{T}", "{S}", "@rot:G0 X{sx} Y{sy}", "@rot:G0 X{sx}{A}", "@norot:G0 X{lx} Y{ly}", "G1{C} {F08}"},
     {}, {"M9", "M30"}},
    // 3 EBERLE
    {"\r\n", DCF::ImfSemicolon, DTF::Plain, DSF::Plain, DFF::MPerMin, "M8", "", DStF::Append, false, false, false,
     false, "G0", "G1", 'A', false, false, {"%", "{T} {S}", "G0 G90{P}", "@feed0"}, kDinChangePlain, kDinEndM9S0,
     {"#"}},
    // 4 BOSTOMATIC
    {"\r\n", DCF::Paren, DTF::Plain, DSF::Boston, DFF::Milli, "M8", "", DStF::Append, false, false, true, false, "R",
     "G1", 'A', false, false,
     {"G90", "R X{sx} Y{sy}", "R Z10.", "M05", "G49 R", "M1201", "{T} M06", "G48 R", "M03 {S} R Z0.0"},
     {"R Z1.{Zs}", "M05", "G49 R", "M1201", "{T} M06", "G48 R", "M03 {S} R{C}"}, kDinEndM9M5, {"M2"}},
    // 5 Kuhlmann FDIN
    {"\r\n", DCF::Paren, DTF::Plain, DSF::Plain, DFF::Milli, "M8", "", DStF::Append, false, false, false, false,
     "G0", "G1", 'B', false, false,
     {"G98 X{0} Y{0} Z{0} I{tx} J{ty} K{tz}", "{T} G17{W}", "{S} M3", "G0 G40 G90{P}"},
     {"G0 Z{Zs}", "S0 M0", "{T}{W}", "{S} M3", "@C:G0{C}"}, {}, {"M30"}},
    // 6 DECKEL Dialog11
    {"\r\n", DCF::None, DTF::Deckel, DSF::Plain, DFF::Milli, "M3 M8", "M3", DStF::Append, false, false, false, false,
     "G0", "G1", 'A', false, false, {"{name}*%", "G64 G17 G90 {S} M3 {T}", "G0{P}"},
     {"G0 Z{Zs}", "{T} {S} M6", "@C:G0{C}"}, {}, {"M30", "?", "0000"}},
    // 7 ANDRONIC
    {"\r\n", DCF::Paren, DTF::Plain, DSF::G11, DFF::G11, "G13 M8", "G13 M9", DStF::Append, false, false, false, false,
     "G0", "G1", 0, false, false, {"H<R7>=", "P1000", "G13 M5", "{T} G17 {S} M6", "M3", "G0 G40 G90{P}"},
     {"G0 Z{Zs}", "G13 M5", "{T} {S} M6", "M3", "@C:G0{C}"}, {}, {"G13 M9", "M5", "%"}},
    // 8 HEIDENHAIN Cont12
    {"\r\n", DCF::Paren, DTF::Plain, DSF::Plain, DFF::Milli, "M3 M8", "M3", DStF::Append, false, false, false, false,
     "G0", "G1", 'C', false, false, kDinStartPercent1, {"G0 Z{Zs}", "{T} {S} M3", "@C:G0{C}"}, kDinEndM9M5, {"M30"}},
    // 9 isel intermediate format
    {"\r\n", DCF::ImfSemicolon, DTF::Isel, DSF::Isel, DFF::Isel, "COOLANT ON", "COOLANT OFF", DStF::OwnLine, true,
     true, false, true, "FASTABS", "MOVEABS", 'A', false, false, {"FASTVEL 16700", "FASTABS X{sx} Y{sy}"},
     {"FASTABS Z{Zs}", "{T}", "{S}", "@C:FASTABS{C}", "@feed0"}, {}, {"PROGEND"}},
    // 10 DIGMA-PC
    {"\r\n", DCF::Paren, DTF::Plain, DSF::Plain, DFF::Milli, "M3 M8", "M3", DStF::Append, false, false, false, false,
     "G0", "G1", 'A', false, true, kDinStartPercent1, {"G0 Z{Zs}", "M6", "@lift", "{T} {S} M3", "@C:G0{C}"},
     kDinEndM9M5, {"M30"}},
    // 11 MAHO-PHILIPS 432
    {"\r\n", DCF::None, DTF::Plain, DSF::Plain, DFF::Milli, "M8", "M9", DStF::Append, false, false, false, false, "G0",
     "G1", 'A', true, false, {"%PM9000", "N9000", "G18 {T} M6", "G40 {S} M3", "G0{P}"},
     {"G0 Y{Zs}", "{T} {S} M6", "@C:G0{C}"}, {}, {"M30", "\x04"}},
    // 12 ALLEN BRADLEY
    {"\r\n", DCF::Semicolon, DTF::Plain, DSF::Plain, DFF::Milli, "M36", "", DStF::G0Line, false, false, false, false,
     "G0", "G1", 'A', false, false,
     {"G00", "(UOT,1,X0,Y0,Z-200)", "G17", "M05 S0", "G79 Z0", "{T} M6", "h1", "M3 {S}", "G00 G90", "G0{P}"},
     {"G0 Z{Zs}", "@cool:M37", "M5 S0", "h0", "G79 Z0", "{T} M6", "h{n}", "M3 {S}", "@C:G0{C}"},
     {"G0 M05 S0", "@cool:M37", "h0", "G79 Z0"}, {"M30"}},
    // 13 MOVTEC
    {"\r\n", DCF::Paren, DTF::Plain, DSF::Plain, DFF::PerSecond, "M8", "", DStF::Append, false, false, false, false,
     "G0", "G1", 'A', false, false, kDinStartDin, kDinChangePlain, kDinEndM9S0, {"M30"}},
    // 14 HECKERT
    {"\r\n", DCF::None, DTF::Plain, DSF::Plain, DFF::Milli, "M8", "M9", DStF::Append, false, false, false, false, "G0",
     "G1", 'A', false, false, {"{T} L31", "M3 {S}", "M41", "G0{P}"},
     {"G0 Z{Zs}", "{T} L31", "M3 {S}", "@C:G0{C}"}, kDinEndM9S0, {"M02", "!"}},
}};

// DinOpenOp already refuses a number outside the table; the clamp keeps the lookup within bounds
// for a state filled in any other way.
const DinDialectRow& DinRow(const DinStreamState& st) { return kDinDialects[std::size_t(std::clamp<i16>(st.dialect, 0, 14))]; }

f64 DinRound3(f64 v) {
    // Positions are compared and written at the same three decimals. -0.0004 rounds to -0.0, which
    // the next line turns into plain 0.
    const f64 r = std::round(v * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0"
}

std::string DinInt(f64 v) {
    const f64 r = std::round(v);
    if (!std::isfinite(r)) return "0";
    // The clamp comes before the cast because converting a value beyond the range of i64 is
    // undefined.
    return std::to_string(i64(std::clamp(r, -9.0e15, 9.0e15)));
}

// Pascal's x:w:d form (blank padded to the width, leading blanks kept).
std::string DinFixed(f64 v, int width, int decimals) {
    // 64 characters hold the largest f32 with three decimals, which needs 39 digits, the point,
    // the decimals and a sign; snprintf cuts anything longer.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, std::isfinite(v) ? v : 0.0);
    return buf;
}

// The file steps: the first failure sets kind 20 with the code less 1000.
void DinFileFailed(DinStreamState& st, i32 code) {
    if (st.fileFailed) return;
    st.fileFailed = true;
    // The detail goes in the high byte and the kind in the low one: code 1005 gives 5 * 256 + 20 =
    // 1300. An error that is already set stays, so the first cause is the one reported.
    if (MachineErrorState == 0) MachineErrorState = u16(((code - 1000) & 0xFF) << 8 | kMachineErrorNcFile);
}

bool DinFileStep(DinStreamState& st, const auto& step) {
    // CamError is cleared so that only this step's failure counts. On success the earlier value is
    // put back; on failure the new code stays in CamError.
    const i32 held = CamError;
    CamError = 0;
    step();
    const i32 code = CamError;
    if (code != 0) {
        DinFileFailed(st, code);
        return false;
    }
    CamError = held;
    return true;
}

// ---- Template lines ----------------------------------------------------------------

struct DinLineContext {
    // The axis words of the move, made once by the caller, because DinStreamAxisWords also moves
    // st.last and a second call would give nothing.
    std::string coords;
};

// Expanding has side effects: {T}, {S} and {F08} go through the word functions, which record the
// tool, speed or feed as written. A later move then leaves out what the sequence has already said.
std::string DinExpand(DinStreamState& st, std::string_view tpl, const DinLineContext& ctx) {
    std::string out;
    std::size_t i = 0;
    while (i < tpl.size()) {
        if (tpl[i] != '{') {
            out += tpl[i++];
            continue;
        }
        // Each '{' in a template needs its '}', since the scan goes on behind it. A key that
        // matches none of the names below adds nothing.
        const std::size_t close = tpl.find('}', i);
        const std::string_view key = tpl.substr(i + 1, close - i - 1);
        i = close + 1;
        if (key == "T") out += DinStreamToolWord(st);
        else if (key == "S") out += DinStreamSpindleWord(st);
        else if (key == "W") out += DinStreamToolChangeWord(st);
        else if (key == "Zs") out += DinStreamNumberText(st, st.safetyHeight);
        else if (key == "C") out += ctx.coords;
        else if (key == "P") out += " X" + DinStreamNumberText(st, st.startX) + " Y" + DinStreamNumberText(st, st.startY);
        else if (key == "sx") out += DinStreamNumberText(st, st.startX);
        else if (key == "sy") out += DinStreamNumberText(st, st.startY);
        else if (key == "lx") out += DinStreamNumberText(st, st.last.x);
        else if (key == "ly") out += DinStreamNumberText(st, st.last.y);
        else if (key == "A") out += DinStreamSecondAxisWord(st, st.last.y);
        else if (key == "tx") out += DinStreamNumberText(st, st.travel[0]);
        else if (key == "ty") out += DinStreamNumberText(st, st.travel[1]);
        else if (key == "tz") out += DinStreamNumberText(st, st.travel[2]);
        else if (key == "0") out += DinStreamNumberText(st, 0.0);
        else if (key == "name") out += st.programName;
        else if (key == "n") out += std::to_string(st.requestedTool);
        else if (key == "F08") out += DinStreamFeedWord(st, 0.8f);
    }
    return out;
}

// Writes a sequence; firstChange leaves out the lines before "@lift".
void DinWriteLines(DinStreamState& st, const std::vector<std::string_view>& lines, const DinLineContext& ctx,
                   bool skipLift = false) {
    bool skipping = skipLift;
    // A sequence without "@lift" is written whole; otherwise the skipping would never end and the
    // change would be lost.
    if (skipLift && std::find(lines.begin(), lines.end(), "@lift") == lines.end()) skipping = false;
    for (std::string_view tpl : lines) {
        if (tpl == "@lift") {
            skipping = false;
            continue;
        }
        // Tested ahead of the other marks, so an "@feed0" in the part left out has no effect
        // either.
        if (skipping) continue;
        if (tpl == "@feed0") {
            // Zero can never equal a real feed, which is held at 0.01 or more, so the next feed
            // move has to write its feed word.
            st.lastFeedWritten = 0;
            continue;
        }
        if (tpl.starts_with("@C:")) {
            // Without a changed axis the line would be a bare G0, so it is dropped.
            if (ctx.coords.empty()) continue;
            tpl.remove_prefix(3);
        } else if (tpl.starts_with("@cool:")) {
            if (!st.coolant) continue;
            tpl.remove_prefix(6);
        } else if (tpl.starts_with("@rot:")) {
            if (!st.rotaryMode) continue;
            tpl.remove_prefix(5);
        } else if (tpl.starts_with("@norot:")) {
            if (st.rotaryMode) continue;
            tpl.remove_prefix(7);
        }
        // Expanded only after the conditions have passed, so a dropped line cannot mark a tool or
        // speed as written.
        DinStreamEmitLine(st, DinExpand(st, tpl, ctx));
    }
}

std::string DinCommentOpener(DinCommentForm f) { return f == DinCommentForm::Paren ? "(" : ";"; }
// A semicolon comment runs to the end of the line and needs no closer.
std::string DinCommentCloser(DinCommentForm f) { return f == DinCommentForm::Paren ? ")" : ""; }

void DinWriteHeader(DinStreamState& st, const TToolRecord* tools, i32 toolCount) {
    const DinCommentForm form = DinRow(st).comment;
    if (form == DinCommentForm::None) return;
    if (form == DinCommentForm::ImfSemicolon) DinStreamEmitLine(st, "IMF_PBL");
    const std::string open = DinCommentOpener(form), close = DinCommentCloser(form);
    DinStreamEmitLine(st, open + " " + DateText() + TimeText() + " " + close);
    // The list ends at the first record whose WSt is 0, or after 199 records.
    for (i32 k = 0; k < std::min(toolCount, 199); ++k) {
        const TToolRecord& t = tools[k];
        if (t.WSt == 0) break;
        DinStreamEmitLine(st, open + " WSt=" + DinFixed(t.WSt, 6, 0) + "  Weg=" + DinFixed(t.shownCount, 6, 0) +
                                  "  FrText=" + std::string(t.Nam.View()) + "  ---" + close);
        DinStreamEmitLine(st, open + " FEt=" + DinFixed(t.FEt, 6, 3) + "  Off=" + DinFixed(t.Off, 6, 3) +
                                  "  FrS=" + DinFixed(t.FrS, 6, 3) + "  FWi=" + DinFixed(t.FWi, 6, 3) + close);
        DinStreamEmitLine(st, open + " FrK=" + DinFixed(t.FrK, 6, 3) + "  VXY=" + DinFixed(t.VXY, 6, 3) +
                                  "  EVZ=" + DinFixed(t.EVZ, 6, 3) + "  Spd=" + DinFixed(t.Spd, 6, 0) + close);
        std::string extra = open;
        for (int z = 0; z < 5; ++z) extra += (z ? "  Zu" : " Zu") + std::to_string(z + 1) + "=" + DinFixed(t.depth[z], 6, 3);
        DinStreamEmitLine(st, extra + close);
    }
}

// The name part of a file name, at most 8 characters.
std::string DinProgramName(std::string_view file) {
    // The name is cut at its first point, not its last: "jobs/bracket12.v2.nc" becomes "bracket1".
    const std::size_t slash = file.find_last_of("/\\");
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    const std::size_t dot = file.find('.');
    if (dot != std::string_view::npos) file = file.substr(0, dot);
    return std::string(file.substr(0, 8));
}

}  // namespace

// ---- Numbers and words ---------------------------------------------------------------

DinStreamState* DinStreamCurrent() { return gDinState; }

std::string DinStreamOutputPath(const TMachineSetup& setup) {
    const std::string name(setup.OutputFile.View());
    const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
    // An empty name stays empty, so DinOpenOp can refuse it instead of taking the work directory
    // for a file. A relative name is put straight behind WorkDir with no separator added.
    if (name.empty() || absolute) return name;
    return WorkDir + name;
}

// Traced for 100: "100.000" loses its zeros to "100.", then the point, giving "100"; a dialect
// with trailingPoint gets "100." back. 12.5 gives "12.5", or "12500" in thousandths. A value that
// is not finite is written as 0.
std::string DinStreamNumberText(const DinStreamState& st, f64 value) {
    const DinDialectRow& row = DinRow(st);
    if (!std::isfinite(value)) value = 0;
    if (row.thousandths) return DinInt(value * 1000.0);
    // Three decimals, trailing zeros of the decimals and a bare point cut;
    // the whole part is never cut.
    std::string s = DinFixed(DinRound3(value), 0, 3);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (row.trailingPoint && s.find('.') == std::string::npos) s += '.';
    return s;
}

std::string DinStreamSecondAxisWord(const DinStreamState& st, f64 y) {
    const DinDialectRow& row = DinRow(st);
    // In rotary mode y is a length around the workpiece and is turned into an angle by
    // rotaryFactor. A dialect without a rotary letter writes no word for it.
    if (st.rotaryMode) {
        if (row.rotaryLetter == 0) return {};
        return std::string(" ") + row.rotaryLetter + DinStreamNumberText(st, y * st.rotaryFactor);
    }
    return (row.swapYZ ? " Z" : " Y") + DinStreamNumberText(st, y);
}

// Gives words only for axes whose rounded value changed, and remembers the rounded value as the
// new position. Because the targets are absolute, tiny steps are not lost: from 10.000, a move to
// 10.0004 writes nothing, and the next one to 10.0008 writes X10.001.
std::string DinStreamAxisWords(DinStreamState& st, f32 x, f32 y, f32 depth) {
    const f64 rx = DinRound3(x), ry = DinRound3(y), rd = DinRound3(depth);
    std::string words;
    if (rx != DinRound3(st.last.x)) {
        words += " X" + DinStreamNumberText(st, rx);
        st.last.x = f32(rx);
    }
    if (ry != DinRound3(st.last.y)) {
        words += DinStreamSecondAxisWord(st, ry);
        st.last.y = f32(ry);
    }
    if (rd != DinRound3(st.last.value)) {
        // Depth counts downwards while the machine's axis counts upwards, hence the sign: depth
        // 2.5 is written as -2.5.
        words += (DinRow(st).swapYZ ? " Y" : " Z") + DinStreamNumberText(st, -rd);
        st.last.value = f32(rd);
    }
    if (words.size() > 40) words.resize(40);
    return words;
}

std::string DinStreamToolWord(DinStreamState& st) {
    const u16 n = st.requestedTool;
    // Marks the change as done. DinStreamRapidMove compares this with requestedTool to decide
    // whether a change is due.
    st.currentTool = n;
    switch (DinRow(st).tool) {
    // Numbers from 1000 on take the TT form, so 1005 becomes TT5.
    case DinToolForm::Deckel: return n >= 1000 ? "TT" + std::to_string(n - 1000) : "T" + std::to_string(n);
    case DinToolForm::Isel: return "GETTOOL " + std::to_string(n);
    case DinToolForm::Plain: break;
    }
    return "T" + std::to_string(n);
}

std::string DinStreamSpindleWord(DinStreamState& st) {
    const i32 s = st.spindleSpeed;
    st.lastSpeedWritten = s;
    switch (DinRow(st).spindle) {
    // The speed is a percentage of 54000 rpm: 27000 gives S50, and anything above the maximum
    // gives S100.
    case DinSpindleForm::Boston: return "S" + DinInt(f64(std::min(s, 54000)) * 100.0 / 54000.0);
    case DinSpindleForm::Isel: return "SPINDLE CW RPM" + std::to_string(s) + " TIME2000";
    case DinSpindleForm::G11: return "G11 S" + std::to_string(s);
    case DinSpindleForm::Plain: break;
    }
    return "S" + std::to_string(s);
}

std::string DinStreamFeedWord(DinStreamState& st, f32 feed) {
    // The floor avoids a feed of zero. DinStreamFeedMove applies the same floor before comparing,
    // so a feed held at the minimum is not written again on each line.
    const f32 f = std::isfinite(feed) ? std::max(feed, 0.01f) : 0.01f;
    st.lastFeedWritten = f;
    switch (DinRow(st).feed) {
    case DinFeedForm::MPerMin: return "F" + DinStreamNumberText(st, f);
    case DinFeedForm::PerSecond: return "F" + DinStreamNumberText(st, f64(f) / 0.06);
    case DinFeedForm::Isel: return "VEL " + DinInt(f64(f) * 1000000.0 / 60.0);
    case DinFeedForm::G11: return "G11 F" + DinStreamNumberText(st, f64(f) * 1000.0);
    case DinFeedForm::Milli: break;
    }
    return "F" + DinStreamNumberText(st, f64(f) * 1000.0);
}

std::string DinStreamStartWord(DinStreamState& st) {
    // Cleared even if the word turns out empty, so that it is due once per tool change and not
    // again on each feed move.
    st.startPending = false;
    const DinDialectRow& row = DinRow(st);
    return st.coolant ? row.startOn : row.startOff;
}

std::string DinStreamToolChangeWord(const DinStreamState& st) { return st.m06Form ? " M06" : " M66"; }

// ---- Lines and the buffer -------------------------------------------------------------

void DinStreamFlush(DinStreamState& st) {
    if (st.bufferFill == 0) return;
    // After a failure the buffered text is dropped rather than written, so the program does not go
    // on behind a gap.
    if (!st.fileFailed && st.fileOpen) {
        u16 done = 0;
        DinFileStep(st, [&] { BlockWrite(st.output, st.buffer.data(), st.bufferFill, done); });
        // A full disk can show up as a short count without an error code, so the count is checked
        // as well.
        if (!st.fileFailed && done != st.bufferFill) DinFileFailed(st, kErrBlock);
    }
    st.bufferFill = 0;
}

void DinStreamEmitLine(DinStreamState& st, const std::string& text) {
    // An empty text writes no line and uses up no number, so callers may pass an optional word
    // without testing it.
    if (text.empty() || st.fileFailed) return;
    const DinDialectRow& row = DinRow(st);
    if (row.numberEveryLine && st.lineCounter == st.lastNumberedLine) ++st.lineCounter;
    std::string line;
    // With lineCounter 7 and lastNumberedLine 6 the first line becomes "N7 ..." and the following
    // ones stay bare until DinNextLineOp raises the counter.
    if (st.lineCounter != st.lastNumberedLine) {
        line = "N" + std::to_string(st.lineCounter) + " " + text;
        st.lastNumberedLine = st.lineCounter;
    } else {
        line = text;
    }
    line += row.lineEnd;
    if (line.size() > kDinFlushAbove) line.resize(kDinFlushAbove);
    // Flushing before the copy keeps a line from being split over two blocks. The cut above makes
    // sure that a single line fits within the limit.
    if (st.bufferFill + line.size() > kDinFlushAbove) DinStreamFlush(st);
    if (st.fileFailed) return;
    std::copy(line.begin(), line.end(), st.buffer.begin() + st.bufferFill);
    st.bufferFill = u16(st.bufferFill + line.size());
}

// ---- Moves -----------------------------------------------------------------------------

void DinStreamFeedMove(DinStreamState& st, f32 x, f32 y, f32 depth) {
    const std::string words = DinStreamAxisWords(st, x, y, depth);
    // Without movement nothing is written, and a changed feed, speed or pending start word stays
    // due for the next move that has axis words.
    if (words.empty()) return;
    const DinDialectRow& row = DinRow(st);
    std::string tail;
    const auto word = [&](const std::string& w) {
        if (row.wordLines) DinStreamEmitLine(st, w);
        else tail += " " + w;
    };
    // The order is speed, feed, start word. In the DIN dialect a move with feed 1.2 and coolant
    // pending reads "G1 X5 Y2 F1200 M8". With wordLines, speed and feed go out as lines ahead of
    // the move.
    if (st.spindleSpeed != st.lastSpeedWritten) word(DinStreamSpindleWord(st));
    const f32 f = std::isfinite(st.feed) ? std::max(st.feed, 0.01f) : 0.01f;
    if (f != st.lastFeedWritten) word(DinStreamFeedWord(st, f));
    if (st.startPending) {
        const std::string start = DinStreamStartWord(st);
        switch (row.startForm) {
        case DinStartForm::OwnLine: DinStreamEmitLine(st, start); break;
        case DinStartForm::G0Line:
            // This test is needed because "G0 " plus an empty word is no longer empty, and
            // DinStreamEmitLine would write it.
            if (!start.empty()) DinStreamEmitLine(st, "G0 " + start);
            break;
        case DinStartForm::Append:
            if (!start.empty()) tail += " " + start;
            break;
        }
    }
    DinStreamEmitLine(st, row.feedPrefix + words + tail);
}

void DinStreamRapidMove(DinStreamState& st, f32 x, f32 y, f32 depth) {
    DinLineContext ctx;
    // Taken before the change sequence, so {lx} and {ly} in it already give the target of this
    // move, and {C} its changed axes.
    ctx.coords = DinStreamAxisWords(st, x, y, depth);
    const DinDialectRow& row = DinRow(st);
    // A requested tool is only noted by DinToolChangeOp; the change itself is written here, joined
    // to the approach of the next rapid move.
    if (st.requestedTool == st.currentTool) {
        if (!ctx.coords.empty()) DinStreamEmitLine(st, row.rapidPrefix + ctx.coords);
        return;
    }
    const bool skipLift = row.firstChangeNoLift && st.firstChange;
    st.firstChange = false;
    DinWriteLines(st, row.change, ctx, skipLift);
    st.startPending = true;
}

// ---- Program start and end ---------------------------------------------------------------

void DinStreamProgramStart(DinStreamState& st) {
    ++st.lineCounter;
    DinWriteLines(st, DinRow(st).start, DinLineContext{});
    // The start sequences drive to the start point, so the position is set to match afterwards;
    // the first move then leaves out an x or y that is already there.
    st.last.x = st.startX;
    st.last.y = st.startY;
}

void DinStreamProgramEnd(DinStreamState& st) {
    // The park position is not a length around the workpiece, so the end moves must not be scaled
    // to an angle.
    st.rotaryFactor = 1.0f;
    const DinDialectRow& row = DinRow(st);
    DinWriteLines(st, row.endBefore, DinLineContext{});
    // Lifts on the spot before travelling to the park position. The height is passed as a negative
    // depth, so a safety height of 5 comes out as Z5. A tool change still pending would be written
    // with this move.
    DinStreamRapidMove(st, st.last.x, st.last.y, -st.safetyHeight);
    DinStreamRapidMove(st, st.parkX, st.parkY, -st.safetyHeight);
    DinWriteLines(st, row.endWords, DinLineContext{});
}

i16 NcFileErrorMessage(u8 detail) {
    // The detail is the high byte that DinFileFailed stores, which is why the file codes are
    // compared less 1000. An unknown detail gives 0, no message.
    switch (detail) {
    case kNcFileBadDialect: return kMsgNcFileBadDialect;
    case kNcFileNoName: return kMsgNcFileNoName;
    case kMimakiBadStep: return kMsgMimakiBadStep;
    case kErrRewrite - 1000: return kMsgNcFileCreate;
    case kErrBlock - 1000: return kMsgNcFileWrite;
    case kErrAssignClose - 1000: return kMsgNcFileClose;
    case kErrRename - 1000: return kMsgNcFileRename;
    default: return 0;
    }
}

// ---- The operations ---------------------------------------------------------------------

namespace {

// A speed as a whole rpm; a damaged value (not finite, absurd) is held in
// range rather than overflowing.
i32 DinRpm(f32 rpm) { return std::isfinite(rpm) ? i32(std::lround(std::clamp(rpm, -1.0e7f, 1.0e7f))) : 0; }

// Drops the state without writing an end or flushing the buffer. It serves as the release
// operation, clears leftovers at an open and is the last step of a close; calling it with no state
// is harmless.
void DinFreeState() {
    if (gDinState && gDinState->fileOpen) {
        sys::Close(gDinState->output);
        // Takes up the result of the close, so that it is not left for a later file operation.
        IOResult();
    }
    delete gDinState;
    gDinState = nullptr;
    MachineDriverState = nullptr;
}

void DinOpenOp(TMachineSetup& setup, const TMachineOpenArgs& args) {
    // Dialect and name are checked before a state exists, so a refused open creates no file and
    // the later operations find nothing to do.
    DinFreeState();
    const i16 dialect = setup.DinIsoDialect;
    if (dialect < 0 || dialect >= kDinDialectCount) {
        MachineErrorState = u16(kNcFileBadDialect << 8 | kMachineErrorNcFile);
        return;
    }
    const std::string path = DinStreamOutputPath(setup);
    if (path.empty() || path.back() == '/' || sys::DirectoryExists(path)) {
        MachineErrorState = u16(kNcFileNoName << 8 | kMachineErrorNcFile);
        return;
    }
    gDinState = new DinStreamState;
    DinStreamState& st = *gDinState;
    MachineDriverState = &st;
    st.dialect = dialect;
    st.last.kind = 11;
    st.buffer.assign(kDinBufferSize, 0);
    st.finalPath = path;
    // The program is written under a name beside the final one and renamed only at a clean close,
    // so an unfinished run never appears under the final name.
    st.partPath = sys::BesideName(path);
    if (!DinFileStep(st, [&] {
            Assign(st.output, st.partPath);
            if (CamError == 0) Rewrite(st.output, 1);
        })) {
        // The state stays with fileFailed set: later moves still run but write no lines, and the
        // close only frees it.
        return;
    }
    st.fileOpen = true;
    // An earlier program of the same name goes: what the name holds is
    // always a whole program of this run or nothing.
    if (sys::FileExists(st.finalPath)) {
        TFile old;
        DinFileStep(st, [&] {
            Assign(old, st.finalPath);
            if (CamError == 0) Erase(old);
        });
        if (st.fileFailed) return;
    }
    DinWriteHeader(st, args.tools, args.tools ? args.toolCount : 0);
    // A first record with WSt 0 counts as no tool; speed and tool number then start at 0. These
    // fields must be set before DinStreamProgramStart, whose templates read them.
    const bool withTool = args.tools && args.toolCount > 0 && args.tools[0].WSt != 0;
    const f32 rpm = withTool ? args.tools[0].Spd : 0.0f;
    st.spindleSpeed = setup.SendSpindleSpeeds == 'J' ? DinRpm(rpm) : 0;
    st.requestedTool = withTool ? args.tools[0].WSt : 0;
    st.coolant = setup.SprayAtOpen == 'J';
    st.m06Form = setup.ToolChangerPresent == 'J';
    st.programName = DinProgramName(std::string(setup.OutputFile.View()));
    st.safetyHeight = std::isfinite(setup.SafetyHeight) ? setup.SafetyHeight : 0.0f;
    for (int a = 0; a < 3; ++a) st.travel[a] = setup.Travel[a];
    st.parkX = setup.ParkX;
    st.parkY = setup.ParkY;
    const TZeroPoint& zero = CurrentZeroPoint(setup);
    st.startX = zero.X;
    st.startY = zero.Y;
    DinStreamProgramStart(st);
    const f32 r = setup.SetupValues2817[5];
    st.rotaryMode = std::isfinite(r) && r > 0;
    // 57.29577951308232 is 180 / pi, so a length on radius r becomes degrees: r = 50 gives 1.1459,
    // and y = 10 is written as 11.459. The limit keeps a tiny radius from producing an endless
    // factor.
    st.rotaryFactor = st.rotaryMode ? f32(std::min(57.29577951308232 / f64(r), 1.0e6)) : 1.0f;
}

void DinMoveToOp(TMachineSetup&, bool rapid, f32 x, f32 y, f32 depth) {
    if (!gDinState) return;
    if (rapid) DinStreamRapidMove(*gDinState, x, y, depth);
    else DinStreamFeedMove(*gDinState, x, y, depth);
}

void DinSetFeedOp(TMachineSetup&, f32 speed) {
    // Turns mm/s into the m/min the state holds: 20 becomes 1.2. A value that is not finite leaves
    // the old feed in force.
    if (gDinState && std::isfinite(speed)) gDinState->feed = speed * 60.0f / 1000.0f;
}

void DinSpindleSpeedOp(TMachineSetup& setup, f32 rpm) {
    if (!gDinState) return;
    // Unless the setup asks for spindle speeds the speed is held at 0, whatever the job requests.
    gDinState->spindleSpeed = setup.SendSpindleSpeeds == 'J' ? DinRpm(rpm) : 0;
}

void DinToolChangeOp(u16 tool, TMachineSetup&) {
    if (gDinState) gDinState->requestedTool = tool;
}

void DinNextLineOp(TMachineSetup&) {
    // Only raises the counter; the N word appears with the next line that is written.
    if (gDinState) ++gDinState->lineCounter;
}

void DinProgramStopOp(TMachineSetup&) {
    if (!gDinState) return;
    DinStreamState& st = *gDinState;
    DinStreamEmitLine(st, "M05");
    DinStreamEmitLine(st, "M09");
    // Writes a line only if the tool is not already at the safety height or a tool change is due.
    // In the latter case the start word becomes pending and follows the stop below.
    DinStreamRapidMove(st, st.last.x, st.last.y, -st.safetyHeight);
    DinStreamEmitLine(st, "M01");
    if (st.startPending) DinStreamEmitLine(st, DinStreamStartWord(st));
    if (st.spindleSpeed > 0) DinStreamEmitLine(st, "M03");
}

void DinCloseOp(TMachineSetup&) {
    if (!gDinState) return;
    DinStreamState& st = *gDinState;
    if (st.fileOpen) {
        // The end is written after a stop too (spindle off, lift, park): the
        // file then keeps its ".part" name.
        DinStreamProgramEnd(st);
        // The flush has to come before fileOpen is cleared, as it discards the buffer once the
        // file counts as closed. Clearing the flag before Close keeps DinFreeState from closing a
        // second time.
        DinStreamFlush(st);
        st.fileOpen = false;
        DinFileStep(st, [&] { Close(st.output); });
        // Any machine error counts here, not just a file error, so the program of a broken-off job
        // is not renamed.
        const bool whole = !st.fileFailed && MachineErrorState == 0;
        if (whole) DinFileStep(st, [&] { ReplaceFile(st.partPath, st.finalPath); });
    }
    DinFreeState();
}

const TMachineDriver kDinStreamDriverTable = [] {
    TMachineDriver d;
    d.open = DinOpenOp;
    d.close = DinCloseOp;
    d.moveTo = DinMoveToOp;
    // Both feed entries set the same field, so the later call decides the feed of the next move,
    // whatever its direction.
    d.setFeedXY = DinSetFeedOp;
    d.setFeedZ = DinSetFeedOp;
    d.setSpindleSpeed = DinSpindleSpeedOp;
    d.toolChange = DinToolChangeOp;
    d.nextLineNumber = DinNextLineOp;
    d.programStop = DinProgramStopOp;
    d.release = DinFreeState;
    return d;
}();

}  // namespace

const TMachineDriver& DinStreamDriver() { return kDinStreamDriverTable; }

}  // namespace quor
