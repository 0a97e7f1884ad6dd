/*
 * Turns the moves, arcs, feeds and tool changes of a job into the command text of the plotter
 * language chosen by the dialect number. The Emit functions share one TPlotterJobState: it holds
 * the last point, feed, spindle speed and tool, by which repeated commands are left out, and flags
 * with which one call prepares the next. InitPlotterJobState comes first, then the start text, the
 * job itself and the end text. Everything leaves through PlotterOut, which sends it to the serial
 * port or collects it in a buffer; a last FlushPlotterBuffer is up to the caller, as
 * EmitPlotterEnd does not flush.
 */
#include "exchange/PlotterDialects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "foundation/base/CamState.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "machine/ComPort.h"

namespace quor {

namespace {

constexpr f64 kPlotterRadPerDegree = 0.017453292519943295769;
constexpr TParamRecord kDentalJobRecord = 75;
// Byte offsets in the record: a name with its length in the first byte, and a 16-bit number.
constexpr i32 kDentalNameAt = 1024, kDentalBlankAt = 1310;

struct TPlotterDialectRow {
    TPlotterDialect number;
    const char* name;
    bool is3D;
};
// The names hold single-byte characters, \xfc being the u umlaut, and are not UTF-8. Rows 1 and 3
// end in a blank because PlotterDialectName appends a message text to them.
constexpr TPlotterDialectRow kPlotterDialectRows[] = {
    {-1, "HPGL (2D)", false},       {0, "PERITEC (3D)", false},    {1, "SEI ", false},
    {2, "PERITEC (2,5D)", false},   {3, "SEI ", false},            {4, "PORTATEC", false},
    {5, "TEETZ 3D", true},          {6, "Z\xfcnd M-Line 3D", true}, {7, "Mimaki 3D", false},
    {8, "Roland 3D", true},         {9, "MultiCam", true},         {10, "vhf CNC 950", true},
    {11, "TEETZ Mimaki", true},     {12, "Gravograph 2D", false},  {13, "Gravograph 3D", true},
    {14, "VISION", true},           {15, "Z\xfcnd 2D", false},      {16, "Roland 2D", true},
};

bool Yes(char c) { return c == 'J'; }

f32 StepOf(const TPlotterJobState& st) { return st.settings.StepSize; }
std::string SepOf(const TPlotterJobState& st) { return std::string(1, st.settings.Separator); }

// The state is not const here because PlotterInt counts clamped values in it.
std::string PlotterUnits(TPlotterJobState& st, f64 mm) { return PlotterInt(st, mm / StepOf(st)); }

// Steps of a coordinate, as PlotterInt rounds them (for comparisons).
i64 PlotterSteps(const TPlotterJobState& st, f64 mm) {
    // This must round like PlotterInt, or a point could count as changed while its written number
    // is the same. With a step of 0.01, 1.234 mm gives 123. A quotient that is no finite number
    // gives 0, and clamping is not counted here.
    const f64 v = mm / StepOf(st);
    if (!std::isfinite(v)) return 0;
    const f64 lim = f64(std::numeric_limits<i32>::max());
    return i64(std::nearbyint(std::clamp(v, -lim - 1.0, lim)));
}

// The tolerance holds for each axis by itself and includes a difference of exactly one step.
bool PlotterWithinStep(const TPlotterJobState& st, f32 x, f32 y) {
    const f32 u = StepOf(st);
    return std::fabs(x - st.last.x) <= u && std::fabs(y - st.last.y) <= u;
}
bool PlotterWithinStep3(const TPlotterJobState& st, f32 x, f32 y, f32 z) {
    return PlotterWithinStep(st, x, y) && std::fabs(z - st.last.z) <= StepOf(st);
}

void SetLast(TPlotterJobState& st, u8 kind, f32 x, f32 y, f32 z) { st.last = {kind, x, y, z}; }
void SetLastXY(TPlotterJobState& st, u8 kind, f32 x, f32 y) {
    st.last.kind = kind;
    st.last.x = x;
    st.last.y = y;
}

std::string IntText(i64 n) { return std::to_string(n); }

// The plotter units of the values joined by sep, converted one after the
// other (a clamped value counts in st as it comes).
std::string PlotterUnitsJoined(TPlotterJobState& st, char sep, std::initializer_list<f64> mm) {
    std::string out;
    bool first = true;
    for (const f64 v : mm) {
        if (!first) out += sep;
        first = false;
        out += PlotterUnits(st, v);
    }
    return out;
}

std::string CoordsXY(TPlotterJobState& st, f32 x, f32 y) {
    return PlotterUnitsJoined(st, st.settings.Separator, {x, y});
}
std::string CoordsXYZ(TPlotterJobState& st, f32 x, f32 y, f32 z) {
    return PlotterUnitsJoined(st, st.settings.Separator, {x, y, z});
}

std::string TrimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// Relative steps from the last point; the last point advances by them.
void RelativeSteps(TPlotterJobState& st, f32 x, f32 y, f32 z, i64& dx, i64& dy, i64& dz) {
    const f32 u = StepOf(st);
    dx = PlotterSteps(st, f64(x) - st.last.x);
    dy = PlotterSteps(st, f64(y) - st.last.y);
    dz = PlotterSteps(st, f64(z) - st.last.z);
    // The last point moves by the rounded steps and not to the point asked for, so rounding errors
    // do not add up. With a step of 0.1, going to 0.04 writes 0 and stays at 0; going on to 0.08
    // then writes 1. Had the last point become 0.04, the second move would have been lost as well.
    st.last.x = f32(st.last.x + f64(dx) * u);
    st.last.y = f32(st.last.y + f64(dy) * u);
    st.last.z = f32(st.last.z + f64(dz) * u);
}

// Kind 0 stands for no point yet, as InitPlotterJobState sets it for dialect 4, and then there is
// no place to lift at. Heights above the work are negative Z in the state, hence the minus before
// SafeZ.
void LiftAtLastPoint(TPlotterJobState& st) {
    if (st.last.kind != 0) EmitPlotterMove(st, 11, st.last.x, st.last.y, -st.settings.SafeZ);
}

// Spindle speed of the Roland dialects: kept within 8000..30000.
void RolandSpindle(TPlotterJobState& st, const char* command) {
    if (st.spindle == st.lastSpindle) return;
    // The limited speed is written back to the state, so a request of 40000 becomes 30000 both
    // there and in lastSpindle.
    st.spindle = std::clamp(st.spindle, 8000.0f, 30000.0f);
    PlotterOutLine(st, command + PlotterReal(0, st.spindle));
    st.lastSpindle = st.spindle;
}

// The dental compact coordinates: only what changed.
std::string DentalCompact(TPlotterJobState& st, f32 x, f32 y, f32 z) {
    // Changes are judged in whole steps, and an unchanged axis leaves its place empty while its
    // separator stays. With a comma as separator a new x and z give "100,,50;", a new z alone
    // gives ",,50;", and a new x alone gives "100;" without trailing separators. No change at all
    // gives an empty string, which EmitPlotterMove uses to drop the point.
    const bool cx = PlotterSteps(st, x) != PlotterSteps(st, st.last.x);
    const bool cy = PlotterSteps(st, y) != PlotterSteps(st, st.last.y);
    const bool cz = PlotterSteps(st, z) != PlotterSteps(st, st.last.z);
    const std::string xs = cx ? PlotterUnits(st, x) : std::string();
    const std::string s = SepOf(st);
    if (!cx && !cy && !cz) return std::string();
    if (!cz && !cy) return xs + ";";
    if (!cz) return xs + s + PlotterUnits(st, y) + ";";
    if (!cy) return xs + s + s + PlotterUnits(st, z) + ";";
    return xs + s + PlotterUnitsJoined(st, st.settings.Separator, {y, z}) + ";";
}

}  // namespace

TPlotterRoute PlotterRouteOf(char route) {
    if (route == 'N') return kPlotterRouteSerial;
    if (route == 'D') return kPlotterRoutePrinter;
    return kPlotterRouteFile;
}

std::string PlotterDialectName(TPlotterDialect d) {
    for (const TPlotterDialectRow& r : kPlotterDialectRows) {
        if (r.number != d) continue;
        if (d == 1) return std::string(r.name) + MessageText(2352, -kMessageTextLength);
        if (d == 3) return std::string(r.name) + MessageText(2353, -kMessageTextLength);
        return r.name;
    }
    return MessageText(kMsgUnknown, -kMessageTextLength);
}

bool PlotterDialectIs3D(TPlotterDialect d) {
    // The dental dialect has no row in the table, so it is answered before the search.
    if (d == kPlotterDialectDental) return true;
    for (const TPlotterDialectRow& r : kPlotterDialectRows)
        if (r.number == d) return r.is3D;
    return false;
}

// Resets the whole state except the sink, which belongs to the caller. Depths, feeds, tool and
// spindle must therefore be set after this call, and for dialect 5 before EmitPlotterStart, which
// already writes them.
void InitPlotterJobState(TPlotterJobState& st, const TPlotterSettings& s, TPlotterDialect d) {
    std::string* sink = st.sink;
    st = TPlotterJobState{};
    st.sink = sink;
    st.settings = s;
    // The negated comparison also catches a value that is no number, which a plain SafeZ < 0.5f
    // would let through.
    if (!(st.settings.SafeZ >= 0.5f)) st.settings.SafeZ = 0.5f;
    st.dialect = d;
    st.is3D = PlotterDialectIs3D(d);
    st.route = PlotterRouteOf(s.Route);
    if (d == 4) st.last.kind = 0;
}

// Values outside the i32 range are set to the nearer limit, so 3e9 is written as 2147483647, and
// NaN becomes 0. Each case is counted, but only the first one of a job is logged, so that a
// damaged job does not fill the log.
std::string PlotterInt(TPlotterJobState& st, f64 v) {
    constexpr f64 lo = f64(std::numeric_limits<i32>::min()), hi = f64(std::numeric_limits<i32>::max());
    if (!std::isfinite(v) || v < lo || v > hi) {
        ++st.clamped;
        if (st.clamped == 1) LogTimestamped("Plotter output: value beyond the plotter's range clamped");
        v = std::isnan(v) ? 0.0 : std::clamp(v, lo, hi);
    }
    return IntText(i64(std::nearbyint(v)));
}

// With three decimals trailing zeros are dropped, so 12.5 gives "12.5" and 3 gives "3"; other
// counts keep their zeros, as in "2.0" for one decimal. A tiny negative value that rounds to "-0"
// is written as "0".
std::string PlotterReal(int decimals, f64 v) {
    if (!std::isfinite(v)) v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    if (decimals == 3) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string PlotterAngleText(f64 v) {
    if (!std::isfinite(v)) v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%9.4f", v);
    std::string s(buf);
    if (s.size() > 10) s.resize(10);
    // Each pair is the length needed and the length after the cut; the last one removes the point
    // together with the zero. 90 starts as "  90.0000" and shrinks to "  90", while 22.5 stops at
    // "  22.5" because its last character is no zero. The leading blanks go afterwards, since the
    // cuts count on the padded width.
    const int cuts[][2] = {{9, 8}, {8, 7}, {7, 6}, {6, 4}};
    for (const auto& c : cuts) {
        if (int(s.size()) < c[0] || s[std::size_t(c[0] - 1)] != '0') break;
        s.resize(std::size_t(c[1]));
    }
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// Metres per minute divided by 0.06 are millimetres per second: 1.2 gives 20. The result is kept
// within 1 to 1000, so a feed of 0 still gives 1.
f32 FeedMmPerSecond(f32 f) { return std::clamp(f32(f / 0.06), 1.0f, 1000.0f); }

// The result is a whole number from 1 to 30: a feed of 1 gives 15.24 and so 15, a feed of 2 gives
// 30.48 and so 30.
i32 FeedVisionStep(f32 f) {
    const f32 step = f32(f * 1.524);
    return std::clamp(i32(std::nearbyint(f64(step) * 10.0)), 1, 30);
}

// Four digits with the highest bit first, so 2 gives "0010"; higher bits of n are ignored.
std::string BitPatternText(int n) {
    std::string s;
    for (int bit = 3; bit >= 0; --bit) s += ((n >> bit) & 1) ? '1' : '0';
    return s;
}

std::string DentalBlankText(int n) {
    std::array<u8, kDentalBlankAt + 2> rec{};
    // A record shorter than the fields needed is not read at all; the zeros then give "Blank# 0"
    // and an empty file name.
    if (ParamRecordSize(kDentalJobRecord) >= i32(rec.size())) ReadParamRecord(kDentalJobRecord, rec.data(), i32(rec.size()));
    if (n == 1) {
        i16 blank = 0;
        std::memcpy(&blank, rec.data() + kDentalBlankAt, 2);
        return "Blank# " + IntText(blank);
    }
    // The first byte is the length and the characters follow it. Even 255 of them end before
    // kDentalBlankAt, so the copy stays inside the buffer.
    const std::size_t len = std::min<std::size_t>(rec[kDentalNameAt], 255);
    const std::string file(reinterpret_cast<const char*>(rec.data()) + kDentalNameAt + 1, len);
    std::string name;
    FileNamePart(file, 'N', name);
    return name;
}

// A sink takes the text in place of the file. The buffer counts as empty afterwards even if the
// write failed or no output is open; a failed or short write shows in CamError.
void FlushPlotterBuffer(TPlotterJobState& st) {
    if (st.fill == 0) return;
    if (st.sink) {
        st.sink->append(st.buffer.data(), st.fill);
    } else if (st.outputOpen) {
        i64 done = 0;
        sys::BlockWrite(*st.outputFile, st.buffer.data(), st.fill, &done);
        const i32 io = IOResult();
        if (io != 0 || done != st.fill) CamError = kPlotterShortWrite;
    }
    st.fill = 0;
}

void PlotterOut(TPlotterJobState& st, const std::string& text) {
    // The serial port gets each byte at once, without the buffer, and the rest of the text is
    // dropped after the first port error. With a sink set, the text is collected even for the
    // serial route.
    if (st.route == kPlotterRouteSerial && !st.sink) {
        for (char c : text) {
            if (ComError != 0) return;
            ComWriteByte(u8(c));
        }
        return;
    }
    // The buffer is emptied before a text that would fill it, so commands are not split between
    // two writes. A single text has to be shorter than kPlotterBufferSize, because only what fits
    // is copied.
    if (st.fill + text.size() >= std::size_t(kPlotterBufferSize)) FlushPlotterBuffer(st);
    const std::size_t n = std::min(text.size(), std::size_t(kPlotterBufferSize) - st.fill);
    std::memcpy(st.buffer.data() + st.fill, text.data(), n);
    st.fill = u16(st.fill + n);
}

void PlotterOutLine(TPlotterJobState& st, const std::string& text) { PlotterOut(st, text + "\r\n"); }

// Besides the opening text this sets what the machine is taken to be doing. A last kind of 11
// means the pen is already up. A currentTool of 1 means a change to tool 1 counts as no change,
// while -1 makes the first tool be written.
void EmitPlotterStart(TPlotterJobState& st) {
    const TPlotterSettings& s = st.settings;
    switch (st.dialect) {
    case -1: PlotterOutLine(st, "IN;PA;"); break;
    case 0: PlotterOutLine(st, ";IN;MC1;"); break;
    case 1: case 3: PlotterOutLine(st, "PA;"); break;
    case 2:
        PlotterOutLine(st, "IN;PU;MC1;");
        st.last.kind = 11;
        break;
    case 4: {
        std::string ns;
        // Settings 2 to 10 are written two lower, so 5 gives "NS3;"; a value outside 1 to 11
        // writes nothing.
        if (s.PortatecNS == 1) ns = "NS-1;";
        else if (s.PortatecNS >= 2 && s.PortatecNS <= 10) ns = "NS" + IntText(s.PortatecNS - 2) + ";";
        else if (s.PortatecNS == 11) ns = "NS100;";
        // Output 1 is bit 0 and output 2 is bit 1: both on gives "SS0011".
        const int bits = (Yes(s.AuxOutput1) ? 1 : 0) + (Yes(s.AuxOutput2) ? 2 : 0);
        PlotterOutLine(st, "IN5000;KO2;" + ns + "@E;I3;SM0010;SS" + BitPatternText(bits) + ";");
        break;
    }
    case 5: {
        // This dialect is written without line ends; its commands follow each other separated by
        // commas, here and in the later calls.
        std::string line = ":P" + PlotterUnitsJoined(st, ',', {st.clearance, st.depth}) + ",";
        line += PlotterInt(st, FeedMmPerSecond(st.plungeFeed) * 100.0);
        line += ",0,";
        line += PlotterInt(st, FeedMmPerSecond(st.xyFeed) * 100.0);
        line += ',';
        PlotterOut(st, line);
        st.last.kind = 11;
        break;
    }
    case 6:
        PlotterOutLine(st, "PA;SP1;ZT1;VF16.6;");
        st.currentTool = 1;
        break;
    case 7: PlotterOutLine(st, "DF;IN;ZP0;IP;SC;IW;RO;VS;!MC1;"); break;
    case 8:
        PlotterOutLine(st, "!MC 1");
        PlotterOutLine(st, "!RC 20000");
        st.currentTool = 1;
        break;
    case 9: PlotterOutLine(st, ";IN;ZZ1;PA;"); break;
    case 10: st.currentTool = -1; break;
    case 11:
        for (const char* l : {"IN;", "PU;", "!MC1;", "!PZ0,100;", "!VZ5;"}) PlotterOutLine(st, l);
        st.last.kind = 11;
        break;
    case 12:
        for (const char* l : {"IN;PA;", "!MC1;", "!DR 0;", "PU 0,0;", "VS0;"}) PlotterOutLine(st, l);
        break;
    case 13:
        PlotterOutLine(st, "^DF");
        st.currentTool = -1;
        break;
    case 14:
        for (const char* l : {"IN;", "ZD0;", "PA;"}) PlotterOutLine(st, l);
        st.currentTool = -1;
        break;
    case 15:
        PlotterOutLine(st, "DS1;");
        PlotterOutLine(st, "PA;PU;");
        PlotterOutLine(st, Yes(s.ZuendPB2) ? "PB2,1;" : "PB2,0;");
        PlotterOutLine(st, Yes(s.AuxOutput1) ? "PB4,1;" : "PB4,0;");
        // The setting is split into its tens and its last digit: 25 gives "AS2,5;".
        PlotterOutLine(st, "AS" + IntText(s.ZuendAS / 10) + "," + IntText(s.ZuendAS % 10) + ";");
        break;
    case 16:
        PlotterOutLine(st, "^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;");
        PlotterOutLine(st, "!RC20000;!MC1;");
        PlotterOutLine(st, "!PZ0,4250;");
        st.currentTool = 1;
        break;
    case 17:
        PlotterOutLine(st, "/" + DentalBlankText(1) + "\\;");
        PlotterOutLine(st, "/" + DentalBlankText(2) + "\\;");
        PlotterOutLine(st, "T10;");
        PlotterOutLine(st, "OS4,1;");
        st.currentTool = -1;
        break;
    default: break;
    }
}

void EmitPlotterFeed(TPlotterJobState& st, f32 f) {
    // The feed is compared as given, before any rounding or limits. It is noted even for a dialect
    // that has no feed command, so callers can pass it before every point.
    if (f == st.lastFeed) return;
    st.lastFeed = f;
    const f32 mm = FeedMmPerSecond(f);
    // The same feed in centimetres per second, kept within 0.2 to 5: 1.2 gives 2.
    const f32 cm = std::clamp(f32(f / 0.06 / 10.0), 0.2f, 5.0f);
    const std::string mmInt = IntText(i64(std::nearbyint(mm)));
    switch (st.dialect) {
    case -1: PlotterOutLine(st, "VS" + PlotterReal(0, f) + ";"); break;
    case 1: case 3: PlotterOutLine(st, "VS" + PlotterReal(0, std::clamp(f * 100.0f, 1.0f, 1000.0f)) + ";"); break;
    case 4:
        PlotterOutLine(st, "VS" + PlotterReal(0, mm) + ";");
        // After a new speed the next point in dialect 4 repeats its pen command, even if the kind
        // of point stays the same.
        st.penStateChanged = true;
        break;
    case 5: {
        // Depths and speeds share one command here, so a new feed writes the depths again as well.
        std::string line = "P" + PlotterUnitsJoined(st, ',', {st.clearance, st.depth}) + ",";
        line += PlotterInt(st, mm * 100.0);
        line += ",0,";
        line += PlotterInt(st, mm * 100.0);
        line += ',';
        PlotterOut(st, line);
        break;
    }
    case 6: PlotterOutLine(st, "VW" + PlotterReal(1, cm) + ";"); break;
    case 7:
        PlotterOutLine(st, "VS" + PlotterReal(3, mm) + ";");
        PlotterOutLine(st, "!VZ" + PlotterReal(3, mm) + ";");
        break;
    case 8:
        PlotterOutLine(st, "V " + mmInt);
        PlotterOutLine(st, "F " + mmInt);
        break;
    case 9: PlotterOutLine(st, "SF" + mmInt + ";"); break;
    case 10: case 17: PlotterOutLine(st, "VS" + IntText(i64(std::nearbyint(f64(mm) * 1000.0))) + ";"); break;
    case 11: PlotterOutLine(st, "VS" + PlotterReal(0, mm)); break;
    case 12: PlotterOutLine(st, "VS" + PlotterReal(0, mm) + ";"); break;
    case 13: PlotterOutLine(st, "V " + PlotterReal(0, mm)); break;
    case 14: {
        const std::string v = IntText(FeedVisionStep(f));
        PlotterOutLine(st, "VS" + v);
        PlotterOutLine(st, "VZ" + v);
        break;
    }
    case 15: PlotterOutLine(st, "VS" + PlotterReal(1, cm) + ";"); break;
    case 16:
        PlotterOutLine(st, "^VS" + mmInt);
        PlotterOutLine(st, "!VZ" + mmInt);
        break;
    default: break;
    }
}

// Kinds 10 and 12 draw, 11 moves with the tool up and 27 is a travel point, which several dialects
// leave out. Z arrives with heights above the work negative; dialects that count upwards get it
// with the sign turned. st.last keeps the point as it was passed in, before any such turning,
// since later calls compare against it.
void EmitPlotterMove(TPlotterJobState& st, u8 k, f32 x, f32 y, f32 z) {
    const bool draw = k == 10 || k == 12;
    const bool move = k == 11;
    const bool travel = k == 27;
    const bool sameKind = k == st.last.kind;
    const std::string s = SepOf(st);
    switch (st.dialect) {
    case -1:
        // A point that is left out does not change the last point, so a chain of tiny steps adds
        // up until it exceeds one step and is then written.
        if (travel || (sameKind && PlotterWithinStep(st, x, y))) return;
        PlotterOutLine(st, (draw ? "PD" : "PU") + CoordsXY(st, x, y) + ";");
        SetLastXY(st, k, x, y);
        return;
    case 0: {
        i64 dx, dy, dz;
        // RelativeSteps advances the last point itself, so only the kind remains to be set.
        RelativeSteps(st, x, y, z, dx, dy, dz);
        st.last.kind = k;
        PlotterOutLine(st, "MR" + IntText(dx) + s + IntText(dy) + s + IntText(dz) + ";");
        return;
    }
    case 1: case 3:
        if (move) {
            PlotterOutLine(st, "PU" + CoordsXY(st, x, y) + ";");
            SetLastXY(st, k, x, y);
        } else {
            PlotterOutLine(st, "Z" + CoordsXYZ(st, x, y, -z) + ";");
            SetLast(st, k, x, y, z);
        }
        return;
    case 2: {
        // A travel point goes pen up, as a move.
        const i64 dx = PlotterSteps(st, f64(x) - st.last.x), dy = PlotterSteps(st, f64(y) - st.last.y);
        // Differences of less than half a step round to 0 and are left out, but stay in the last
        // point for the next call. A change of kind is written even without a distance, because
        // the pen has to go up or down.
        if (sameKind && dx == 0 && dy == 0) return;
        const std::string pr = "PR " + IntText(dx) + s + IntText(dy) + ";";
        PlotterOutLine(st, sameKind ? pr : (draw ? "PD; " : "PU; ") + pr);
        st.last.kind = k;
        st.last.x = f32(st.last.x + f64(dx) * StepOf(st));
        st.last.y = f32(st.last.y + f64(dy) * StepOf(st));
        return;
    }
    case 4: {
        // The tolerance is a fixed 0.001 and includes Z, so a plunge on the spot is still written.
        if (sameKind && std::fabs(x - st.last.x) <= 0.001f && std::fabs(y - st.last.y) <= 0.001f &&
            std::fabs(z - st.last.z) <= 0.001f)
            return;
        std::string prefix = "PA";
        if (!sameKind || st.penStateChanged) {
            // After a feed change a move is led in by "PD;PU;PA" instead of "PU;PA"; a draw gets
            // "PD;PA" in both cases.
            prefix = draw ? "PD;PA" : (st.penStateChanged ? "PD;PU;PA" : "PU;PA");
            st.penStateChanged = false;
        }
        PlotterOutLine(st, prefix + CoordsXYZ(st, x, y, z) + ";");
        SetLast(st, k, x, y, z);
        return;
    }
    case 5:
        if (draw) {
            // Drawing is written as the difference from the last point, a move as absolute
            // coordinates.
            if (!(sameKind && PlotterWithinStep3(st, x, y, z))) {
                PlotterOut(st, "V" +
                                   PlotterUnitsJoined(st, ',',
                                                      {f64(x) - st.last.x, f64(y) - st.last.y, f64(z) - st.last.z}) +
                                   ",");
            }
        } else if (move) {
            if (!(sameKind && PlotterWithinStep(st, x, y))) {
                PlotterOut(st, "W0,");
                PlotterOut(st, "R" + PlotterUnitsJoined(st, ',', {x, y}) + ",");
            }
        }
        SetLast(st, k, x, y, z);
        return;
    case 6:
        PlotterOutLine(st, (move ? "MF" : "MW") + CoordsXYZ(st, x, y, z) + ";");
        SetLast(st, k, x, y, z);
        return;
    case 7:
        PlotterOutLine(st, "ZM" + CoordsXYZ(st, x, y, z) + ";");
        SetLast(st, k, x, y, z);
        return;
    case 8:
        // On the first move the given height is replaced by the safe height, written as plus
        // SafeZ. The flag is not cleared here, so the caller has to do it.
        if (st.firstMove) z = -st.settings.SafeZ;
        // The move changes the feed in the state to 6.0; the caller must pass the working feed
        // again before the next drawn point.
        if (move) EmitPlotterFeed(st, 6.0f);
        PlotterOutLine(st, "Z " + CoordsXYZ(st, x, y, -z));
        SetLast(st, k, x, y, z);
        return;
    case 9: {
        std::string prefix = draw ? "PD" : "PU";
        // The first move after a tool change is written with PD at speed 100. lastFeed becomes 6.0
        // because 6.0 / 0.06 is 100, so a following feed of 6.0 is not written twice.
        if (move && st.toolStarted) {
            PlotterOutLine(st, "SF100;");
            prefix = "PD";
            st.toolStarted = false;
            st.lastFeed = 6.0f;
        }
        if (sameKind && x == st.last.x && y == st.last.y && z == st.last.z) return;
        PlotterOutLine(st, prefix + CoordsXYZ(st, x, y, z) + ";");
        SetLast(st, k, x, y, z);
        return;
    }
    case 10: {
        const std::string prefix = draw ? "PA" : "GA";
        // After a tool change the order matters: first over the point in X and Y, then the spindle
        // on, and only then the same point with Z, so the tool does not go down with the spindle
        // off. Y is negated in the text but not in st.last.
        if (st.toolStarted) {
            PlotterOutLine(st, prefix + CoordsXY(st, x, -y) + ";");
            PlotterOutLine(st, "RVS" + IntText(i64(std::nearbyint(st.spindle))) + ";");
            st.lastSpindle = st.spindle;
            PlotterOutLine(st, prefix + CoordsXYZ(st, x, -y, z) + ";");
            if (Yes(st.settings.AuxOutput2)) PlotterOutLine(st, "OS2,1;");
            if (Yes(st.settings.AuxOutput1)) PlotterOutLine(st, "OS3,1;");
            st.toolStarted = false;
        } else if (!(x == st.last.x && y == st.last.y && z == st.last.z)) {
            PlotterOutLine(st, prefix + CoordsXYZ(st, x, -y, z) + ";");
        }
        SetLast(st, k, x, y, z);
        return;
    }
    case 11:
        if (travel) return;
        if (draw) {
            // The pen goes down once, at the first drawn point after a move; the points that
            // follow need the coordinates alone.
            if (st.last.kind == 11) PlotterOutLine(st, "PD;");
            PlotterOutLine(st, "ZM" + CoordsXYZ(st, x, y, z) + ";");
        } else if (!(sameKind && x == st.last.x && y == st.last.y)) {
            std::string line = st.last.kind == 11 ? "PA" : "PU;PA";
            line += CoordsXY(st, x, y);
            line += ';';
            PlotterOutLine(st, line);
        }
        SetLast(st, k, x, y, z);
        return;
    case 12:
        if (travel || (sameKind && PlotterWithinStep(st, x, y))) return;
        PlotterOutLine(st, (draw ? "PD" : "PU") + CoordsXY(st, x, y) + ";");
        SetLastXY(st, k, x, y);
        return;
    case 13:
        if (travel || (sameKind && PlotterWithinStep3(st, x, y, z))) return;
        if (draw) {
            PlotterOutLine(st, "Z " + CoordsXYZ(st, x, y, -z));
        } else {
            // Moves have a feed of their own, which stays in lastFeed, so the working feed passed
            // before the next cut is written again.
            EmitPlotterFeed(st, 2.3f);
            PlotterOutLine(st, "PU " + CoordsXY(st, x, y));
        }
        SetLast(st, k, x, y, z);
        return;
    case 14:
        if (travel) return;
        if (draw) {
            if (sameKind && PlotterWithinStep3(st, x, y, z)) return;
            PlotterOutLine(st, "PZ" + CoordsXYZ(st, x, y, z));
            SetLast(st, k, x, y, z);
        } else {
            if (sameKind && PlotterWithinStep(st, x, y)) return;
            EmitPlotterFeed(st, 5.0f);
            PlotterOutLine(st, "PU" + CoordsXY(st, x, y));
            // PU carries no height here, so the last Z stays that of the last drawn point.
            SetLastXY(st, k, x, y);
        }
        return;
    case 15:
        if (travel) return;
        if (!(sameKind && PlotterWithinStep(st, x, y))) {
            // The pen command is needed only where the kind changes: a draw after a move gives PD,
            // a move after a draw gives PU, and otherwise PA goes on in the same state.
            const bool afterMove = st.last.kind == 11;
            const char* prefix = draw ? (afterMove ? "PD" : "PA") : (afterMove ? "PA" : "PU");
            PlotterOutLine(st, prefix + CoordsXY(st, x, y) + ";");
        }
        SetLastXY(st, k, x, y);
        return;
    case 16:
        if (st.firstMove) PlotterOutLine(st, "!PZ-100,200;");
        if (travel || (sameKind && PlotterWithinStep(st, x, y))) return;
        PlotterOutLine(st, (draw ? "^PD" : "^PU") + CoordsXY(st, x, y) + ";");
        SetLastXY(st, k, x, y);
        return;
    case 17: {
        const std::string prefix = draw ? "PA" : "GA";
        // The first point after a tool change goes out twice: X and Y, then output and spindle on,
        // then the coordinates with Z. st.last is updated only at the end, so DentalCompact still
        // compares with the point before the change and names X and Y again if they differ.
        if (st.toolStarted) {
            const bool cx = PlotterSteps(st, x) != PlotterSteps(st, st.last.x);
            std::string line = prefix;
            if (cx) line += PlotterUnits(st, x);
            line += s;
            line += PlotterUnits(st, y);
            line += ';';
            PlotterOutLine(st, line);
            PlotterOutLine(st, "OS2,1;");
            PlotterOutLine(st, "RVS" + IntText(i64(std::nearbyint(st.spindle))) + ";");
            st.lastSpindle = st.spindle;
            const std::string c = DentalCompact(st, x, y, z);
            PlotterOutLine(st, prefix + c);
            st.toolStarted = false;
            SetLast(st, k, x, y, z);
            return;
        }
        const std::string c = DentalCompact(st, x, y, z);
        if (c.empty()) return;
        PlotterOutLine(st, prefix + c);
        SetLast(st, k, x, y, z);
        return;
    }
    default: return;
    }
}

void EmitPlotterArc(TPlotterJobState& st) {
    if (!st.arcPending) return;
    // The flag is cleared before any test, so an arc is used up even if nothing is written. In
    // dialects without an arc command the end point that follows then becomes a straight line.
    st.arcPending = false;
    if (st.dialect != 4 && st.dialect != 9 && st.dialect != 14) return;
    const TVectorRecord& a = st.pendingArc;
    const f32 u = StepOf(st);
    // The centre is rounded to whole steps, as it is written, so that radius and end point belong
    // to the circle the machine really turns.
    const f64 cx = f64(PlotterSteps(st, a.x)) * u, cy = f64(PlotterSteps(st, a.y)) * u;
    const f64 radius = std::hypot(f64(st.last.x) - cx, f64(st.last.y) - cy);
    // No circle to turn on: the end point that follows is written as a line.
    if (!std::isfinite(a.value) || !(radius > 1e-6)) return;
    const std::string prefix = st.penStateChanged ? "PD;AA" : "AA";
    st.penStateChanged = false;
    std::string line = prefix + CoordsXY(st, a.x, a.y);
    line += st.settings.Separator;
    line += PlotterAngleText(f64(a.value) / kPlotterRadPerDegree);
    line += ';';
    PlotterOutLine(st, line);
    // The end point is computed by turning the last point about the centre, with the angle in
    // radians. From (10, 0) about (0, 0) a value of pi/2 is written as 90 and leaves the last
    // point at (0, 10). Kind 10 lets a following drawn point that is close enough be left out.
    const f64 start = std::atan2(f64(st.last.y) - cy, f64(st.last.x) - cx);
    const f64 end = start + f64(a.value);
    st.last.kind = 10;
    st.last.x = f32(cx + radius * std::cos(end));
    st.last.y = f32(cy + radius * std::sin(end));
}

void EmitToolComment(TPlotterJobState& st) {
    const TToolRecord& t = st.tool;
    std::string line = "/T" + IntText(t.WSt) + " FrS=" + PlotterReal(3, t.FrS);
    if (t.FrK > 0) line += " FrK=" + PlotterReal(3, t.FrK);
    line += " FWi=" + PlotterReal(3, t.FWi) + " SnR=" + PlotterReal(3, t.SnR) + " FEt=" + PlotterReal(3, t.FEt);
    // Values are limited to two thousand million either way before the conversion to an integer,
    // and one that is no number gives 0. Speeds are written times 1000: a VXY of 1.2 gives 1200.
    auto rounded = [](f64 v) { return std::isfinite(v) ? i64(std::nearbyint(std::clamp(v, -2e9, 2e9))) : i64(0); };
    line += " VXY=" + IntText(rounded(f64(t.VXY) * 1000.0)) + " VEZ=" + IntText(rounded(f64(t.EVZ) * 1000.0)) +
            " Spd=" + IntText(rounded(t.Spd)) + "  " + TrimRight(t.Nam.Str()) + "\\;";
    PlotterOutLine(st, line);
}

void EmitPlotterToolChange(TPlotterJobState& st, i16 n) {
    const TPlotterSettings& s = st.settings;
    const bool differs = n != st.currentTool;
    const std::string sep = SepOf(st);
    // The dialects in this first switch may have something to write even for the same tool, such
    // as a new spindle speed or depth, and return on their own. The second switch is reached only
    // by the others and runs only for a different tool.
    switch (st.dialect) {
    case 4:
        if (!differs && st.spindle == st.lastSpindle) return;
        if (s.PortatecBT == 1) PlotterOutLine(st, "BT" + IntText(n) + ",1,0;");
        else if (s.PortatecBT == 2) PlotterOutLine(st, "BT" + IntText(n) + ",5,0;");
        st.currentTool = n;
        LiftAtLastPoint(st);
        PlotterOutLine(st, "E3;RS" + IntText(n) + sep + PlotterReal(0, st.spindle) + ";" + "I3;");
        st.lastSpindle = st.spindle;
        st.penDownNeeded = true;
        return;
    case 8:
        if (differs) {
            for (const char* l : {"!MC 0", "!ZM 0", "!NR", "!MC 1"}) PlotterOutLine(st, l);
            st.penDownNeeded = true;
            st.currentTool = n;
        }
        RolandSpindle(st, "!RC ");
        return;
    case 15:
        if (differs) {
            // There is nothing to switch off before the first tool, when currentTool is not above
            // 0.
            if (st.currentTool > 0) PlotterOutLine(st, "ZT0;");
            st.currentTool = n;
            PlotterOutLine(st, "SP" + IntText(n) + ";");
            PlotterOutLine(st, "ZT1;");
            // Zero makes the next feed, unless it is 0 itself, be written even if it equals the
            // one of the tool before.
            st.lastFeed = 0;
            PlotterOutLine(st, "SD" + IntText(s.ZuendSD) + ";");
        }
        // The heights are written for the same tool too, since the depth can change without a tool
        // change.
        PlotterOutLine(st, "ZP" + PlotterUnitsJoined(st, ',', {st.clearance, st.depth}) + ";");
        return;
    case 16:
        if (differs) {
            for (const char* l : {"!MC 0", "^PU", "!NR", "!MC 1"}) PlotterOutLine(st, l);
            st.penDownNeeded = true;
            st.currentTool = n;
        }
        RolandSpindle(st, "!RC");
        return;
    default: break;
    }
    if (!differs) return;
    switch (st.dialect) {
    case -1: PlotterOutLine(st, "SP" + IntText(n) + ";"); break;
    case 1:
        EmitPlotterMove(st, 11, st.last.x, st.last.y, 0.0f);
        PlotterOutLine(st, "N;");
        st.penDownNeeded = true;
        st.lastFeed = 0;
        break;
    case 2:
        PlotterOutLine(st, "PU;SW1;ZS1;" + PlotterUnits(st, st.depth2D) + ";SP1;");
        st.last.kind = 11;
        break;
    case 3:
        LiftAtLastPoint(st);
        PlotterOutLine(st, "SP" + IntText(n) + ";");
        st.penDownNeeded = true;
        st.lastFeed = 0;
        break;
    case 5:
        PlotterOut(st, "W0,S0,");
        PlotterOut(st, "D" + st.toolName + ",");
        PlotterOut(st, "T,");
        PlotterOut(st, "S1,");
        st.penDownNeeded = true;
        break;
    case 6:
        if (Yes(s.ZuendLineZT)) PlotterOutLine(st, "ZT0;NR;ZT1;VF16.6;");
        st.lastFeed = 0;
        break;
    case 7:
        LiftAtLastPoint(st);
        PlotterOutLine(st, "!MC0;SP" + IntText(n) + ";!MC1;");
        st.penDownNeeded = true;
        break;
    case 9: {
        LiftAtLastPoint(st);
        // A name of blanks alone counts as empty, and "Tool" is written instead.
        const std::string name = TrimRight(st.toolName);
        if (Yes(s.MultiCamSP)) {
            PlotterOutLine(st, "SP" + IntText(n) + ";");
        } else {
            PlotterOutLine(st, "SP1;");
            PlotterOutLine(st, "TCInsert " + (name.empty() ? std::string("Tool") : name) + ";");
        }
        PlotterOutLine(st, "ZO100," + IntText(i64(std::nearbyint(st.spindle))) + ";");
        // The flag is for EmitPlotterMove, which treats the first move with the new tool
        // differently and then clears it.
        st.toolStarted = true;
        st.penDownNeeded = true;
        break;
    }
    case 10:
        // The old tool's spindle and outputs are switched off before the new one is called; the -1
        // set at the start skips this for the first tool.
        if (st.currentTool > 0) {
            PlotterOutLine(st, "RVS0;");
            if (Yes(s.AuxOutput2)) PlotterOutLine(st, "OS2,0;");
            PlotterOutLine(st, "OS3,0;");
        }
        st.currentTool = n;
        PlotterOutLine(st, "T" + IntText(n) + ";");
        st.toolStarted = true;
        st.penDownNeeded = true;
        EmitToolComment(st);
        break;
    case 11:
        PlotterOutLine(st, "SP" + IntText(n) + ";");
        st.penDownNeeded = true;
        break;
    case 12:
        PlotterOutLine(st, "SP" + IntText(n) + ";");
        // Speeds and depth are part of the tool change here, the depth times 100, so 2.5 gives
        // "!PZ250;". Since VS has just been written with xyFeed, lastFeed takes that value and
        // EmitPlotterFeed does not repeat it.
        PlotterOutLine(st, "VS" + PlotterReal(0, FeedMmPerSecond(st.xyFeed)) + ";" + "!VZ" +
                               PlotterReal(0, FeedMmPerSecond(st.plungeFeed)) + ";" + "!PZ" +
                               PlotterAngleText(f64(st.depth) * 100.0) + ";");
        st.lastFeed = st.xyFeed;
        break;
    case 13:
        if (st.currentTool >= 0) {
            PlotterOutLine(st, "! 0");
            PlotterOutLine(st, "!NR");
        }
        st.currentTool = n;
        PlotterOutLine(st, "! " + IntText(n));
        st.lastFeed = st.xyFeed;
        break;
    case 14:
        // The command belongs between two tools, so the first change leaves it out.
        if (st.toolSeen) PlotterOutLine(st, "NR;");
        st.toolSeen = true;
        st.lastFeed = st.xyFeed;
        break;
    case 17:
        if (st.currentTool > 0) {
            PlotterOutLine(st, "RVS0;");
            PlotterOutLine(st, "OS2,0;");
        }
        st.currentTool = n;
        PlotterOutLine(st, "T" + IntText(n) + ";");
        st.toolStarted = true;
        st.penDownNeeded = true;
        EmitToolComment(st);
        PlotterOutLine(st, "GA0,0;");
        break;
    default: break;
    }
    st.currentTool = n;
}

void EmitPlotterAxisLevel(TPlotterJobState& st, f32 v) {
    // Only the dental dialect has this axis. The level is written in hundredths, so 12.5 gives
    // 1250, and an unchanged level writes nothing.
    if (st.dialect != kPlotterDialectDental || v == st.lastAxis) return;
    PlotterOutLine(st, "GV,,0;");
    PlotterOutLine(st, "GA,,," + PlotterInt(st, f64(v) / 0.01) + ";");
    st.lastAxis = v;
}

// The tool goes up on the spot before it travels to the park position, so that it is not dragged
// through the work.
void ParkPlotterTool(TPlotterJobState& st) {
    EmitPlotterMove(st, 11, st.last.x, st.last.y, -st.settings.SafeZ);
    EmitPlotterMove(st, 11, st.settings.ParkX, st.settings.ParkY, -st.settings.SafeZ);
}

void EmitPlotterLift(TPlotterJobState& st) {
    const TPlotterSettings& s = st.settings;
    switch (st.dialect) {
    case 10:
        // The tool is lifted out before its spindle stops, and the way to the park position comes
        // after the tool is put away.
        EmitPlotterMove(st, 11, st.last.x, st.last.y, -s.SafeZ);
        PlotterOutLine(st, "RVS0;");
        if (Yes(s.AuxOutput2)) PlotterOutLine(st, "OS2,0;");
        PlotterOutLine(st, "OS3,0;");
        PlotterOutLine(st, "T0;");
        EmitPlotterMove(st, 11, s.ParkX, s.ParkY, -s.SafeZ);
        break;
    case 11: PlotterOutLine(st, "!PZ0,1000;"); break;
    case 17:
        for (const char* l : {"GV,,0;", "RVS0;", "OS2,0;", "T0;", "OS4,0;", "T20;"}) PlotterOutLine(st, l);
        break;
    // Dialects 4 and 8 go to the park position in EmitPlotterClosing, and 5 has its whole ending
    // there, so nothing is written here.
    case 4: case 5: case 8: break;
    default:
        if (st.dialect >= -1 && st.dialect <= 16) ParkPlotterTool(st);
        break;
    }
}

void EmitPlotterClosing(TPlotterJobState& st) {
    const TPlotterSettings& s = st.settings;
    switch (st.dialect) {
    case -1: case 9: case 12: PlotterOutLine(st, "SP0;"); break;
    case 0: case 2: PlotterOutLine(st, "MC0"); break;
    case 1: case 3: case 11: PlotterOutLine(st, "SP;"); break;
    case 4: PlotterOutLine(st, "E3;EJ" + CoordsXY(st, s.ParkX, s.ParkY) + ";"); break;
    case 5:
        PlotterOut(st, std::string(1, '\x03') +
                           "D1,1,0,P300,100,1500,0,800,B0,300,50,1500,0,800,100,O1,F0,0,X0,1,0,0,0,0,0,S10000,10000,;;;;;;;;;;;;;");
        break;
    case 6: PlotterOutLine(st, "ZT0;"); break;
    case 7: PlotterOutLine(st, "!MC0;"); break;
    case 8:
        EmitPlotterFeed(st, 6.0f);
        // SafeZ stands without a minus because this line bypasses EmitPlotterMove, which would
        // turn the sign. The lift comes before the motor command, and the way to the park position
        // after it.
        PlotterOutLine(st, "Z " + CoordsXYZ(st, st.last.x, st.last.y, s.SafeZ));
        PlotterOutLine(st, "!MC 0");
        PlotterOutLine(st, "Z " + CoordsXYZ(st, s.ParkX, s.ParkY, s.SafeZ));
        PlotterOutLine(st, "!ZM 0");
        PlotterOutLine(st, "!ZM 0");
        break;
    case 13:
        PlotterOutLine(st, "! 0");
        PlotterOutLine(st, "H");
        break;
    case 14: PlotterOutLine(st, "XP;"); break;
    case 15:
        PlotterOutLine(st, "ZT0;");
        PlotterOutLine(st, "PB2,0;PB4,0;");
        PlotterOutLine(st, "SD0;");
        break;
    case 16:
        PlotterOutLine(st, "^PU;!MC0;");
        PlotterOutLine(st, "!PZ0,4250;^PU;");
        break;
    default: break;
    }
}

void EmitPlotterEnd(TPlotterJobState& st) {
    // An aborted job gets neither lift nor closing text. Otherwise the lift must come first,
    // because the closing text switches the machine off in several dialects.
    if (st.aborted) return;
    EmitPlotterLift(st);
    EmitPlotterClosing(st);
}

}  // namespace quor
