/*
 * Runs process scripts and turns their lines into vector records on a layer. RunScriptOn prepares
 * undo, buffers and the output channel; ExecuteScript reads the lines, and ExecuteScriptLine finds
 * the keyword's row, reads the arguments by its pattern and calls its handler. Handlers work on
 * the shared TScriptContext, and their records gather in pending until FlushScriptRecords writes
 * them to the channel. Code that writes to the channel itself, or changes it, must flush first, or
 * records land out of order or on the wrong layer. Coordinates in the context stay unmirrored; the
 * mirroring is applied on output.
 */
#include "jobs/ProcessScriptRunCommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "drawing/FontCatalogue.h"
#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "fonts/CharSets.h"
#include "fonts/QzeFont.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "jobs/ProcessScriptCommands.h"
#include "platform/Cp1252.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr f64 kScriptCoordLimit = 9999.999;
constexpr f64 kScriptDegToRad = 3.14159265358979323846 / 180.0;
constexpr int kScriptFlushAt = 4096;
constexpr int kScriptPromptBack = 261, kScriptPromptText = 12;
constexpr const char* kScriptTextWorkFile = "VekAR2.TMP";

std::string ScriptMessage(i16 n) { return MessageText(n, -39); }

void ScriptPromptError(const std::string& text) {
    ShowInfoLine(2, text, kScriptPromptBack, kScriptPromptText);
    ErrorSound();
}

f32 CurrentX(const TScriptContext& c) { return c.text.x; }
f32 CurrentY(const TScriptContext& c) { return c.text.y; }
void SetCurrent(TScriptContext& c, f64 x, f64 y) {
    // The current point is the text line's own position, so a text starts where the drawing
    // stopped.
    c.text.x = f32(x);
    c.text.y = f32(y);
}

bool InCoordRange(f64 v) { return std::fabs(v) <= kScriptCoordLimit; }

// ---- the keyword table ----

// Arguments of a line, read by the row's pattern: n a number, w a word,
// c a letter, t the text after the first colon.
struct ScriptArgs {
    // Numbers are filled from index 0 in the order of the pattern; letters and words in between do
    // not take an index.
    f64 n[6] = {};
    int count = 0;
    std::string w;
    char c = ' ';
    std::string t;
};

// Range of a number: lo..hi; with aboveLo the value must lie above lo.
struct ScriptRange {
    // A range of 0 to 0 without aboveLo stands for no check. Rows that list fewer ranges than
    // numbers leave the rest at zero, so those numbers are unchecked too.
    f64 lo, hi;
    bool aboveLo;
};
constexpr ScriptRange kAny{-std::numeric_limits<f64>::infinity(), std::numeric_limits<f64>::infinity(), false};
constexpr ScriptRange kCoord{-kScriptCoordLimit, kScriptCoordLimit, false};
constexpr ScriptRange kAngle{-360, 360, false};
constexpr ScriptRange kPositive{0, kScriptCoordLimit, true};

using ScriptHandler = void (*)(TScriptContext&, const ScriptArgs&);

// One script word: the pattern says which arguments are read and in which order, and the ranges go
// with its numbers by index.
struct ScriptKeyword {
    const char* keyword;
    const char* pattern;
    ScriptRange ranges[6];
    ScriptHandler handler;
};

// The hole of Z and D: a clockwise circle of radius d/2 - R around (x, y),
// entered from its point at angle 0; a point when the radius is not above 0.
void ScriptHole(TScriptContext& c, f64 x, f64 y, f64 d) {
    // The tool's centre runs inside the edge by the tool radius: d 10 with radius 1.5 gives a
    // circle of radius 3.5.
    const f64 r = d / 2 - c.radius;
    if (r > 0) {
        EmitScriptRecord(c, 11, f32(x + r), f32(y), 0);
        TVectorRecord out[kCurveRecordsMax];
        i16 n = 0;
        ArcToRecords(out, n, f32(x + r), f32(y), 0, f32(r), f32(r), 0, f32(-2 * M_PI));
        for (int k = 0; k < n; ++k) EmitScriptRecord(c, 10, out[k].x, out[k].y, 0);
    } else {
        // The line to the same point is needed for the plunge, since a move-to alone does not cut.
        EmitScriptRecord(c, 11, f32(x), f32(y), 0);
        EmitScriptRecord(c, 10, f32(x), f32(y), 0);
    }
}

f64 ScriptOppositeAngle(f64 a) {
    // 90 gives 270 and then -90; -90 gives 90.
    f64 b = a + 180;
    while (b > 180) b -= 360;
    while (b < -180) b += 360;
    return b;
}

// A full ellipse (or circle) around the current point from angle 0: the
// move-to at (x + a, y), then its points with value z.
void ScriptEllipse(TScriptContext& c, f64 a, f64 b, bool clockwise, f32 value) {
    // The current point stays at the centre, so several shapes can follow around the same point.
    const f32 sx = f32(CurrentX(c) + a), sy = CurrentY(c);
    EmitScriptRecord(c, 11, sx, sy, 0);
    TVectorRecord out[kCurveRecordsMax];
    i16 n = 0;
    ArcToRecords(out, n, sx, sy, value, f32(a), f32(b), 0, f32(clockwise ? -2 * M_PI : 2 * M_PI));
    for (int k = 0; k < n; ++k) EmitScriptRecord(c, 10, out[k].x, out[k].y, value);
}

// A clockwise circle of radius r around the current point, entered at
// (x + entry, y).
void ScriptDrillCircle(TScriptContext& c, f64 r, f64 entry) {
    const f32 x = CurrentX(c), y = CurrentY(c);
    EmitScriptRecord(c, 11, f32(x + entry), y, 0);
    TVectorRecord out[kCurveRecordsMax];
    i16 n = 0;
    // The arc starts at (x + r, y); with an entry below r the tool moves out to the circle with
    // the first line.
    ArcToRecords(out, n, f32(x + r), y, c.z, f32(r), f32(r), 0, f32(-2 * M_PI));
    for (int k = 0; k < n; ++k) EmitScriptRecord(c, 10, out[k].x, out[k].y, c.z);
}

void ScriptOutputRecord(TScriptContext& c, f64 code, f64 k) {
    const f64 r = std::round(k);
    if (r < 0 || r > 16) return;
    // Machine attributes go straight to the channel: never mirrored nor drawn.
    c.pending.push_back(MakeRecord(133, f32(code), f32(r), 0));
}

void ScriptTextAppend(TScriptContext& c, const std::string& t) {
    // Without a pending continuation the new text replaces the old one. TEXT& with AB and then
    // TEXTESC with CD lay out ABCD.
    std::string s = c.continuation ? std::string(c.text.text.View()) + t : t;
    if (s.size() > 100) s.resize(100);
    c.text.text = s;
}

void ScriptLayOutAndMove(TScriptContext& c, bool newLine) {
    const f32 x = CurrentX(c), y = CurrentY(c);
    const TFramePoint end = LayOutScriptText(c);
    if (newLine) SetCurrent(c, x, y - f64(c.text.height) * c.text.lineGap / 10.0);
    else SetCurrent(c, end.x, end.y);
    c.continuation = false;
}

void ScriptLoadCharSet(TScriptContext& c, const std::string& w, f64 k) {
    std::string dir, name, ext;
    FileNamePart(w, 'D', dir);
    FileNamePart(w, 'N', name);
    FileNamePart(w, 'E', ext);
    ext = Cp1252UpperStr(ext);
    name = Cp1252UpperStr(name);
    const std::string missing =
        ScriptMessage(kMsgScriptFontMissing) + "\r\n" + w + "\r\n" + ScriptMessage(kMsgScriptIsMissing);
    if (ext != ".ZEI") {
        // A plain font ends the mode forced by an earlier .ZEI set; an empty name does nothing but
        // this.
        c.textMode = c.defaultTextMode;
        if (name.empty()) return;
        const std::string font = name + ".QZE";
        if (FontInList(font)) c.text.font = font;
        else ShowInfo(missing);
        return;
    }
    // Text in a converted set must become vectors at once: RunScriptOn erases the TMZEI fonts at
    // its end, and a stored text line would refer to a font file that is gone.
    c.textMode = 'L';
    int n = int(std::lround(k));
    if (n < 1 || n > 5) n = 1;
    const std::string font = "TMZEI" + std::to_string(n) + ".QZE";
    const std::string charSet = (dir.empty() ? c.path : dir) + name + ".ZEI";
    // An empty name skips the loading and selects the numbered font as an earlier line left it.
    if (!name.empty()) {
        if (FileExistsStr(charSet)) {
            FreeFontCache();
            LoadCharSetFile(charSet);
            ConvertCharSetToFont(charSet, font, false);
        } else {
            ShowInfo(missing);
        }
    }
    SetDrawMode(kRopCopy, LayerColor(c.outputLayer));
    c.text.font = font;
}

void ScriptLoad(TScriptContext& c, const std::string& w, const ScriptArgs& a) {
    std::string dir, ext;
    FileNamePart(w, 'D', dir);
    FileNamePart(w, 'E', ext);
    // A bare name is looked up under PATH; a name with a folder is taken as it stands.
    const std::string file = dir.empty() ? c.path + w : w;
    if (ext != ".TM1" && ext != ".Q2R") {
        ScriptPromptError(ScriptMessage(kMsgScriptBadFileType) + " " + w + " " + ScriptMessage(kMsgScriptIsMissing));
        return;
    }
    LoadVectorPart(c, file, a.n[0], a.n[1], a.n[2]);
}

// clang-format off
const ScriptKeyword kScriptKeywords[] = {
    {"GERADE2", "nnc", {kCoord, kCoord}, [](TScriptContext& c, const ScriptArgs& a) {
        const f64 x = CurrentX(c) + a.n[0], y = CurrentY(c) + a.n[1];
        // A moves, E cuts; with another letter just the current point shifts.
        if (a.c == 'A') EmitScriptRecord(c, 11, f32(x), f32(y), 0);
        else if (a.c == 'E') EmitScriptRecord(c, 10, f32(x), f32(y), 0);
        SetCurrent(c, x, y);
    }},
    {"GERADE3", "nnn", {kCoord, kCoord, kCoord}, [](TScriptContext& c, const ScriptArgs& a) {
        SetCurrent(c, CurrentX(c) + a.n[0], CurrentY(c) + a.n[1]);
        // Depth is relative here, so repeated lines add up: three lines of 0.5 starting from 0 end
        // at 1.5.
        c.z = f32(c.z + a.n[2]);
        EmitScriptRecord(c, 10, CurrentX(c), CurrentY(c), c.z);
    }},
    {"POSITION2", "nnc", {kAny, kAny}, [](TScriptContext& c, const ScriptArgs& a) {
        // Absolute within the script: 10 with the script started at x 100 means 110. The sum is
        // tested, as the table leaves both numbers unchecked.
        const f64 x = a.n[0] + c.originX, y = a.n[1] + c.originY;
        if (!InCoordRange(x) || !InCoordRange(y)) return;
        // With a curve open the letter is ignored. The point must go to the spline before
        // SetCurrent, because the first point of a curve takes the old current point as its start.
        if (c.splineOn) SplinePoint(c, f32(x), f32(y), c.z);
        else if (a.c == 'A') EmitScriptRecord(c, 11, f32(x), f32(y), 0);
        else if (a.c == 'E') EmitScriptRecord(c, 10, f32(x), f32(y), 0);
        SetCurrent(c, x, y);
    }},
    {"POSITION3", "nnn", {kAny, kAny, kCoord}, [](TScriptContext& c, const ScriptArgs& a) {
        const f64 x = a.n[0] + c.originX, y = a.n[1] + c.originY;
        if (!InCoordRange(x) || !InCoordRange(y)) return;
        if (c.splineOn) SplinePoint(c, f32(x), f32(y), c.z);
        else EmitScriptRecord(c, 10, f32(x), f32(y), f32(a.n[2]));
        SetCurrent(c, x, y);
        c.z = f32(a.n[2]);
    }},
    {"AXYZ", "nnnnnn", {kAny, kCoord, kCoord, kCoord}, [](TScriptContext& c, const ScriptArgs& a) {
        // The last two numbers shift the point by tool diameters: radius 1.5 and a factor of 1 add
        // 3.
        const f64 x = a.n[1] + 2 * c.radius * a.n[4], y = a.n[2] + 2 * c.radius * a.n[5];
        if (a.n[0] == 1) EmitScriptRecord(c, 11, f32(x), f32(y), 0);
        else EmitScriptRecord(c, 12, f32(x), f32(y), f32(a.n[3]));
        SetCurrent(c, x, y);
        c.z = f32(a.n[3]);
    }},
    {"KREIS", "nnn", {kCoord, kAngle, kAngle}, [](TScriptContext& c, const ScriptArgs& a) {
        TVectorRecord out[kCurveRecordsMax];
        i16 n = 0;
        ArcToRecords(out, n, CurrentX(c), CurrentY(c), c.z, f32(a.n[0]), f32(a.n[0]), f32(a.n[1] * kScriptDegToRad),
                     f32(a.n[2] * kScriptDegToRad));
        for (int k = 0; k < n; ++k) EmitScriptRecord(c, 10, out[k].x, out[k].y, c.z);
        // The path goes on from the arc's last point; an arc without records leaves the current
        // point alone.
        if (n > 0) SetCurrent(c, out[n - 1].x, out[n - 1].y);
    }},
    {"VOLLKREIS", "nc", {kCoord}, [](TScriptContext& c, const ScriptArgs& a) {
        const f64 r = a.c == 'A' ? a.n[0] + c.radius : a.c == 'I' ? a.n[0] - c.radius : a.n[0];
        if (r > 0) ScriptEllipse(c, r, r, a.c == 'I', c.z);
    }},
    {"ELLIPSE", "nnc", {kCoord, kCoord}, [](TScriptContext& c, const ScriptArgs& a) {
        const f64 d = a.c == 'A' ? c.radius : a.c == 'I' ? -c.radius : 0.0;
        const f64 ra = a.n[0] + d, rb = a.n[1] + d;
        if (ra > 0 && rb > 0) ScriptEllipse(c, ra, rb, a.c == 'I', c.z);
    }},
    {"RECHTECK", "nnc", {kCoord, kCoord}, [](TScriptContext& c, const ScriptArgs& a) {
        const f64 d = a.c == 'A' ? c.radius : a.c == 'I' ? -c.radius : 0.0;
        const f64 hw = a.n[0] / 2 + d, hh = a.n[1] / 2 + d;
        if (hw <= 0 || hh <= 0) return;
        const f64 x = CurrentX(c), y = CurrentY(c);
        EmitScriptRecord(c, 11, f32(x - hw), f32(y - hh), 0);
        // A goes up the left side first, clockwise; the others go along the bottom first,
        // counterclockwise.
        if (a.c == 'A') {
            EmitScriptRecord(c, 10, f32(x - hw), f32(y + hh), 0);
            EmitScriptRecord(c, 10, f32(x + hw), f32(y + hh), 0);
            EmitScriptRecord(c, 10, f32(x + hw), f32(y - hh), 0);
        } else {
            EmitScriptRecord(c, 10, f32(x + hw), f32(y - hh), 0);
            EmitScriptRecord(c, 10, f32(x + hw), f32(y + hh), 0);
            EmitScriptRecord(c, 10, f32(x - hw), f32(y + hh), 0);
        }
        EmitScriptRecord(c, 10, f32(x - hw), f32(y - hh), 0);
    }},
    {"BOHREN", "nnnnnn", {}, [](TScriptContext& c, const ScriptArgs& a) {
        // Third number 20, fifth 1 and tool radius 2 give r 8: first a circle of radius 7, then
        // one of radius 8 entered from 7. The other numbers are read but not used.
        const f64 r = a.n[2] / 2 - c.radius, s = a.n[4];
        if (r <= 0) {
            EmitScriptRecord(c, 10, CurrentX(c), CurrentY(c), 0);
            return;
        }
        if (s > 0 && r - s > 0) ScriptDrillCircle(c, r - s, r - s);
        ScriptDrillCircle(c, r, r - s);
    }},
    {"Z", "nnnn", {kCoord, kAngle, {0, 9999, false}, {0, 1, false}}, [](TScriptContext& c, const ScriptArgs& a) {
        // The turn must stand before the hole's records, which then lie at y 0 of the turned part.
        c.pending.push_back(MakeRecord(132, f32(a.n[1]), 0, 0));
        ScriptHole(c, a.n[0], 0, a.n[2]);
        if (a.n[3] > 0) {
            c.pending.push_back(MakeRecord(132, f32(ScriptOppositeAngle(a.n[1])), 0, 0));
            ScriptHole(c, a.n[0], 0, a.n[2]);
        }
    }},
    {"D", "nnnn", {kCoord, kAngle, {0, 9999, false}, {0, 1, false}}, [](TScriptContext& c, const ScriptArgs& a) {
        const f64 d = std::fabs(f64(c.cylinder));
        // The angle becomes a length on the unrolled cylinder: diameter 100 and 90 degrees give
        // 78.54.
        ScriptHole(c, a.n[0], d * a.n[1] * M_PI / 360, a.n[2]);
        if (a.n[3] > 0) ScriptHole(c, a.n[0], d * ScriptOppositeAngle(a.n[1]) * M_PI / 360, a.n[2]);
    }},
    {"ACHSE4", "n", {}, [](TScriptContext& c, const ScriptArgs& a) {
        // Tested here and not by a table range, because a failed range drops the line without a
        // message.
        if (std::fabs(a.n[0]) <= 360) c.pending.push_back(MakeRecord(132, f32(a.n[0]), 0, 0));
        else ShowInfo(c.line + "\r\n" + ScriptMessage(kMsgScriptAngleError));
    }},
    {"ZYLINDERDM", "n", {{0, 999, false}}, [](TScriptContext& c, const ScriptArgs& a) {
        c.cylinder = f32(a.n[0]);
        u8 rec[16] = {};
        // Read, patched and written back, so the first 12 bytes of the record survive.
        ReadParamRecord(14, rec, 16);
        std::memcpy(rec + 12, &c.cylinder, 4);
        WriteParamRecord(14, rec, 16);
        CylinderDiameter = c.cylinder;
    }},
    {"SPLISTART", "n", {}, [](TScriptContext& c, const ScriptArgs& a) {
        c.splineSteps = i16(std::clamp<f64>(std::round(a.n[0]), 2, 50));
        // From here POSITION2 and POSITION3 feed the curve until SPLINEEND; counter 1 makes the
        // next point start a new window.
        c.splineOn = true;
        c.splineCounter = 1;
    }},
    {"SPLINEEND", "", {}, [](TScriptContext& c, const ScriptArgs&) { EndScriptSpline(c); }},
    {"SPIEGEL", "n", {{0, kScriptCoordLimit, false}}, [](TScriptContext& c, const ScriptArgs& a) {
        // Twice the axis position is kept, so that mirroring is one subtraction: axis 50 keeps 100
        // and turns x 30 into 70. 0 switches it off.
        c.mirror = f32(2 * a.n[0]);
    }},
    {"FRAESERRAD", "n", {kPositive}, [](TScriptContext& c, const ScriptArgs& a) { c.radius = f32(a.n[0]); }},
    {"FR\x8eSERRAD", "n", {kPositive}, [](TScriptContext& c, const ScriptArgs& a) { c.radius = f32(a.n[0]); }},
    {"FDURCH", "n", {kPositive}, [](TScriptContext& c, const ScriptArgs& a) { c.radius = f32(a.n[0] / 2); }},
    {"EINTAUCHT", "n", {kPositive}, [](TScriptContext& c, const ScriptArgs& a) { c.plunge = f32(a.n[0]); }},
    {"HOEHE", "n", {kCoord}, [](TScriptContext& c, const ScriptArgs& a) { c.text.height = f32(a.n[0]); }},
    {"H\x99HE", "n", {kCoord}, [](TScriptContext& c, const ScriptArgs& a) { c.text.height = f32(a.n[0]); }},
    {"TEXTBREIT", "n", {kCoord}, [](TScriptContext& c, const ScriptArgs& a) {
        c.text.lineWidth = f32(a.n[0]);
        // TEXTBREIT and VERZERR exclude each other; the later line sets the mode.
        c.text.widthMode = 'B';
    }},
    {"VERZERR", "n", {{-999.999, 999.999, false}}, [](TScriptContext& c, const ScriptArgs& a) {
        c.text.widthFactor = f32(a.n[0]);
        c.text.widthMode = 'V';
    }},
    {"ZEICHABST", "n", {{0, 1000, true}}, [](TScriptContext& c, const ScriptArgs& a) { c.text.spacing = f32(a.n[0]); }},
    {"ZEILEABST", "n", {{0, 1000, false}}, [](TScriptContext& c, const ScriptArgs& a) { c.text.lineGap = f32(a.n[0]); }},
    {"ZSATZ", "nnnnn", {}, [](TScriptContext& c, const ScriptArgs& a) {
        c.text.widthFactor = f32(a.n[1]);
        // A factor of 1 gives 2.5, the spacing ResetScriptContext sets.
        c.text.spacing = f32(2.5 * a.n[2]);
    }},
    // The text line keeps its slant in degrees.
    {"NEIGUNGSW", "n", {kAngle}, [](TScriptContext& c, const ScriptArgs& a) { c.text.slant = f32(a.n[0]); }},
    {"MODUS", "c", {}, [](TScriptContext& c, const ScriptArgs& a) { c.text.alignment = u8(a.c); }},
    {"KREISBESR", "nnc", {kCoord, kAngle}, [](TScriptContext& c, const ScriptArgs& a) {
        c.text.radius = f32(a.n[0]);
        c.text.angle = f32(a.n[1]);
        c.text.direction = a.c;
    }},
    {"LADEZEICH", "wn", {}, [](TScriptContext& c, const ScriptArgs& a) { ScriptLoadCharSet(c, a.w, a.n[0]); }},
    {"TEXT", "nw", {}, [](TScriptContext& c, const ScriptArgs& a) {
        // 1 replaces the text, 2 appends to it, 4 chooses a font; other numbers do nothing. No
        // text is laid out here.
        const f64 k = std::round(a.n[0]);
        if (k == 1) {
            c.text.text = a.w.substr(0, 100);
        } else if (k == 2) {
            std::string s = std::string(c.text.text.View()) + a.w;
            if (s.size() > 100) s.resize(100);
            c.text.text = s;
        } else if (k == 4) {
            std::string name;
            FileNamePart(a.w, 'N', name);
            while (!name.empty() && name.back() == ' ') name.pop_back();
            const std::string font = name + ".QZE";
            if (FontInList(font)) c.text.font = font.substr(0, 12);
            else ScriptPromptError(ScriptMessage(kMsgScriptFontMissing) + " " + name + " " +
                                   ScriptMessage(kMsgScriptIsMissing));
        }
    }},
    {"TEXT&", "t", {}, [](TScriptContext& c, const ScriptArgs& a) {
        ScriptTextAppend(c, a.t);
        // Set after the append, which reads the old value to choose between replacing and
        // appending.
        c.continuation = true;
    }},
    {"TEXTESC", "t", {}, [](TScriptContext& c, const ScriptArgs& a) {
        ScriptTextAppend(c, a.t);
        ScriptLayOutAndMove(c, false);
    }},
    {"TEXTRET", "t", {}, [](TScriptContext& c, const ScriptArgs& a) {
        ScriptTextAppend(c, a.t);
        ScriptLayOutAndMove(c, true);
    }},
    {"LFDNR", "nn", {}, [](TScriptContext& c, const ScriptArgs& a) {
        c.text.text = "\x08" + FormatReal(0, 3, f32(a.n[0])) + "\x08";
        ScriptLayOutAndMove(c, false);
    }},
    {"LOAD", "wnnn", {}, [](TScriptContext& c, const ScriptArgs& a) { ScriptLoad(c, a.w, a); }},
    {"LOADLAYER", "nnnn", {}, [](TScriptContext& c, const ScriptArgs& a) {
        // The output layer is refused below because its file is open for writing and cannot be
        // read as a part at the same time.
        const f64 k = std::round(a.n[0]);
        if (k < 0 || k > LayerCount) ScriptPromptError(ScriptMessage(kMsgScriptLayerRange));
        else if (int(k) == c.outputLayer) ScriptPromptError(ScriptMessage(kMsgScriptLayerIsOutput));
        else LoadVectorPart(c, LayerTmpName(int(k)), a.n[1], a.n[2], a.n[3]);
    }},
    {"LAYER", "n", {}, [](TScriptContext& c, const ScriptArgs& a) {
        if (a.n[0] >= 0 && a.n[0] <= LayerCount) SwitchOutputLayer(c, int(std::round(a.n[0])));
        else ScriptPromptError(ScriptMessage(kMsgScriptLayerRange));
    }},
    {"WERKZEUG", "n", {{1, 1e9, false}}, [](TScriptContext& c, const ScriptArgs& a) {
        // Unlike LAYER, a number beyond the last layer wraps round in SwitchOutputLayer and is not
        // refused.
        SwitchOutputLayer(c, int(std::round(a.n[0])));
    }},
    {"PATH", "w", {}, [](TScriptContext& c, const ScriptArgs& a) {
        c.path = a.w;
        // Names are joined to the path as they are, so it must end in a backslash.
        if (c.path.empty() || c.path.back() != '\\') c.path += '\\';
    }},
    {"RUFEABL", "n", {}, [](TScriptContext& c, const ScriptArgs& a) {
        // Clamped, so 0 calls ABLAUF1.TMA and 120 calls ABLAUF99.TMA. The called script works on
        // the same context.
        const int k = int(std::clamp<f64>(std::round(a.n[0]), 1, 99));
        ExecuteScript(c, "ABLAUF" + std::to_string(k) + ".TMA");
    }},
    {"AUSGSETZ", "n", {}, [](TScriptContext& c, const ScriptArgs& a) { ScriptOutputRecord(c, 1, a.n[0]); }},
    {"AUSGLOESCH", "n", {}, [](TScriptContext& c, const ScriptArgs& a) { ScriptOutputRecord(c, 2, a.n[0]); }},
    {"AUSGL\x99SCH", "n", {}, [](TScriptContext& c, const ScriptArgs& a) { ScriptOutputRecord(c, 2, a.n[0]); }},
    {"WARTEEING", "n", {}, [](TScriptContext& c, const ScriptArgs& a) { ScriptOutputRecord(c, 3, a.n[0]); }},
    {"ANMERKUNG", "", {}, [](TScriptContext&, const ScriptArgs&) {}},
    {"VORSCHUB", "", {}, [](TScriptContext&, const ScriptArgs&) {}},
    {"DREHZAHL", "", {}, [](TScriptContext&, const ScriptArgs&) {}},
    {"_SPRACHE", "", {}, [](TScriptContext&, const ScriptArgs&) {}},
};
// clang-format on

const ScriptKeyword* FindScriptKeyword(const std::string& keyword) {
    // Rows with an empty handler are still found, which keeps ExecuteScriptLine from showing those
    // lines as unknown.
    for (const ScriptKeyword& row : kScriptKeywords)
        if (keyword == row.keyword) return &row;
    return nullptr;
}

bool ScriptArgInRange(const ScriptRange& r, f64 v) {
    if (r.lo == 0 && r.hi == 0 && !r.aboveLo) return true;  // no range given
    return r.aboveLo ? v > r.lo && v <= r.hi : v >= r.lo && v <= r.hi;
}

// Full path in upper case, so two spellings of one file compare equal.
std::string ScriptNameKey(const std::string& name) { return Cp1252UpperStr(FullPathName(name)); }

}  // namespace

// ---- the context ----

void ResetScriptContext(TScriptContext& ctx) {
    ctx = TScriptContext{};
    TTextLine& t = ctx.text;
    t.font = "G1500010.QZE";
    t.caseMode = 'K';
    t.height = 10;
    t.widthMode = 'V';
    t.widthFactor = 1;
    t.lineWidth = 0;
    t.slant = 0;
    t.spacing = 2.5f;
    t.alignment = 'L';
    t.direction = 'P';
    t.lineGap = 15;
    u8 rec3[10] = {};
    ReadParamRecord(3, rec3, 10);
    ctx.splineSteps = i16(std::clamp<int>(rec3[9], 2, 50));
    u8 rec21[8] = {};
    ReadParamRecord(21, rec21, 8);
    ctx.defaultTextMode = ctx.textMode = rec21[7] == 'S' ? 'S' : 'L';
    ctx.outputLayer = CurrentLayer;
}

void FlushScriptRecords(TScriptContext& ctx) {
    std::size_t done = 0;
    // Written in pieces of at most kChannelBlock records, because the shared VectorBuf13 is what
    // WriteChannel sends.
    while (done < ctx.pending.size() && ctx.channel != 0) {
        const i32 n = i32(std::min<std::size_t>(ctx.pending.size() - done, kChannelBlock));
        std::memcpy(static_cast<void*>(VectorBuf13), ctx.pending.data() + done, std::size_t(n) * sizeof(TVectorRecord));
        i32 written = 0;
        WriteChannel(ctx.channel, n, written);
        done += std::size_t(n);
    }
    // Without an open channel the records are discarded, so pending cannot grow without end.
    ctx.pending.clear();
}

void EmitScriptRecord(TScriptContext& ctx, u8 kind, f32 x, f32 y, f32 value) {
    TVectorRecord r = MakeRecord(kind, x, y, value);
    // Only positions are mirrored: an A-axis turn or a switch keeps its x.
    if (ctx.mirror > 0 && (RecordHoldsPoint(r) || kind == 1 || kind == 5)) r.x = ctx.mirror - x;
    // Drawn with the mirrored x, so the screen agrees with the file; other kinds are stored
    // without being drawn.
    if (kind == 11) ViewMoveTo(r.x, r.y);
    else if (kind == 10) ViewLineTo(r.x, r.y);
    ctx.pending.push_back(r);
    if (ctx.pending.size() >= std::size_t(kScriptFlushAt)) FlushScriptRecords(ctx);
}

void SplinePoint(TScriptContext& ctx, f32 x, f32 y, f32 z) {
    TSmoothState& s = ctx.spline;
    const TVectorRecord p = MakeRecord(10, x, y, z);
    auto emitPiece = [&] {
        TVectorRecord out[2 * kSmoothPointsMax];
        const i16 n = SmoothCurveStep(s, out, 5, z, false);
        for (int k = 0; k < n; ++k) EmitScriptRecord(ctx, 10, out[k].x, out[k].y, out[k].value);
    };
    s.pointsPerPiece = ctx.splineSteps;
    // The counter tells how far the window is filled: the first three calls gather points, and
    // from the fourth on a call puts out a piece.
    switch (ctx.splineCounter) {
        case 1: {
            const TVectorRecord c = MakeRecord(10, CurrentX(ctx), CurrentY(ctx), z);
            s.window[1] = c;
            // A point before the start is made up by reflection, so the curve has a direction
            // there: start (10, 0) and point (14, 3) give (6, -3).
            s.window[0] = MakeRecord(10, 2 * c.x - x, 2 * c.y - y, z);
            ctx.splineCounter = 2;
            return;
        }
        case 2:
            s.window[2] = p;
            ctx.splineCounter = 3;
            return;
        case 3: {
            s.window[3] = p;
            ctx.splineCounter = 4;
            TVectorRecord out[2 * kSmoothPointsMax];
            // Records of this step are not written; it is called for what it does to the state.
            SmoothCurveStep(s, out, 4, z, false);
            return;
        }
        case 4:
            ctx.splineCounter = 5;
            s.window[4] = p;
            emitPiece();
            return;
        default:
            for (int i = 0; i < 4; ++i) s.window[i] = s.window[i + 1];
            s.window[4] = p;
            emitPiece();
            return;
    }
}

void EndScriptSpline(TScriptContext& ctx) {
    // Counter 4 is reached with the third point; a shorter curve ends without records.
    const bool prepared = ctx.splineOn && ctx.splineCounter >= 4;
    ctx.splineOn = false;
    if (!prepared) return;
    TSmoothState& s = ctx.spline;
    s.pointsPerPiece = ctx.splineSteps;
    TVectorRecord out[2 * kSmoothPointsMax];
    const i16 n = SmoothCurveStep(s, out, 0, ctx.z, true);
    for (int k = 0; k < n; ++k) EmitScriptRecord(ctx, 10, out[k].x, out[k].y, out[k].value);
    SetCurrent(ctx, s.window[3].x, s.window[3].y);
    ctx.splineCounter = 0;
}

TFramePoint LayOutScriptText(TScriptContext& ctx) {
    TFramePoint end{CurrentX(ctx), CurrentY(ctx)};
    if (ctx.text.text.len == 0) return end;
    // Mirroring changes this copy; the context keeps the unmirrored text for the lines that
    // follow.
    TTextLine line = ctx.text;
    line.layer = u16(ctx.outputLayer);
    if (ctx.mirror > 0) {
        line.x = ctx.mirror - line.x;
        // A negative width makes the text run the other way from its mirrored start.
        if (line.widthMode == 'V') line.widthFactor = -line.widthFactor;
        else line.lineWidth = -line.lineWidth;
    }
    // TextLineToVectors writes to the channel itself, so earlier records must be out first to keep
    // the order.
    FlushScriptRecords(ctx);
    const bool store = ctx.textMode == 'S';
    i32 target = ctx.channel;
    // In store mode the vectors go to a work file and the layer gets none; the line itself is
    // added to the text store below.
    if (store) OpenChannel(kScriptTextWorkFile, 2, target, 2);
    TTextFrame frame{};
    ComputeTextLineFrame(TextBlockHeader, line, frame, false, LayerColor(ctx.outputLayer), kRopCopy);
    if (target != 0) TextLineToVectors(TextBlockHeader, line, frame, target);
    if (store) {
        if (target != 0) CloseChannel(target);
        LoadTextBlockHeader();
        WriteTextLine(TextBlockHeader.lineCount + 1, line);
    }
    SetDrawMode(kRopCopy, LayerColor(ctx.outputLayer));
    end = frame.c1;
    // Turned back to script coordinates, in which the next line continues.
    if (ctx.mirror > 0) end.x = ctx.mirror - end.x;
    return end;
}

void RotateAboutOrigin(f64& x, f64& y, f64 a) {
    const f64 r = std::hypot(x, y);
    // atan covers the right half plane, hence the half turn for x < 0: (-1, 0) has angle pi, and a
    // quarter turn more gives (0, -1).
    f64 angle;
    // Separate, since the quotient below would divide by zero; at the origin r is 0 and the angle
    // does not matter.
    if (x == 0) angle = y > 0 ? M_PI / 2 : -M_PI / 2;
    else angle = std::atan(y / x) + (x < 0 ? M_PI : 0.0);
    angle += a;
    x = r * std::cos(angle);
    y = r * std::sin(angle);
}

void LoadVectorPart(TScriptContext& ctx, const std::string& file, f64 sx, f64 sy, f64 angle) {
    // A factor below 0.01, which includes 0 and negative ones, counts as not given.
    if (sx < 0.01) sx = 1;
    if (sy < 0.01) sy = 1;
    // Written with the negation so that NaN also becomes 0.
    if (!(std::fabs(angle) <= 360)) angle = 0;
    const TChannelMode mode = FileModeOfName(file);
    if (mode != 1 && mode != 3) return;
    if (!FileExistsStr(file)) {
        CamError = kErrReset;
        return;
    }
    FlushScriptRecords(ctx);
    i32 ch = 0;
    OpenChannel(file, mode, ch, 0);
    if (ch == 0) return;
    // Contour files are read through the 9-byte block buffer.
    const bool ownBuffer9 = mode == 3 && VectorBuf9 == nullptr;
    if (ownBuffer9) VectorBuffers(3, true);
    const f64 a = angle * kScriptDegToRad;
    // Taken once: the part is placed at the current point, which the loading does not move.
    const f64 cx = CurrentX(ctx), cy = CurrentY(ctx);
    std::vector<TVectorRecord> block;
    for (;;) {
        i32 got = 0;
        ReadChannel(ch, kChannelBlock, got);
        if (got <= 0) break;
        // The records are copied out of the read buffer first, because EmitScriptRecord may flush,
        // and a flush overwrites VectorBuf13.
        block.clear();
        for (i32 i = 0; i < got; ++i) {
            if (mode == 1) {
                block.push_back(VectorBuf13[i]);
            } else {
                const TQ2RRecord& q = VectorBuf9[i];
                block.push_back(MakeRecord(q.kind, q.x, q.y, 0));
            }
        }
        for (const TVectorRecord& r : block) {
            // Every record that holds a point follows the part: lines,
            // moves, arc points and centres, and the extent corners.
            if (RecordHoldsPoint(r) || r.kind == 1 || r.kind == 5) {
                // Scaled, then turned, then shifted: (5, 0) with sx 2, a turn of 90 degrees and
                // the current point (100, 50) ends at (100, 60).
                f64 x = f64(r.x) * sx, y = f64(r.y) * sy;
                RotateAboutOrigin(x, y, a);
                EmitScriptRecord(ctx, r.kind, f32(x + cx), f32(y + cy), r.value);
            } else {
                ctx.pending.push_back(r);
            }
        }
        FlushScriptRecords(ctx);
        if (got < kChannelBlock) break;
    }
    CloseChannel(ch);
    if (ownBuffer9) VectorBuffers(3, false);
}

void SwitchOutputLayer(TScriptContext& ctx, int k) {
    // Brings negative numbers into range too: with a LayerCount of 50, 52 gives 1 and -1 gives 50.
    const int layer = ((k % (LayerCount + 1)) + (LayerCount + 1)) % (LayerCount + 1);
    if (layer == ctx.outputLayer && ctx.channel != 0) return;
    // The waiting records belong to the old layer and must go out before its channel closes.
    FlushScriptRecords(ctx);
    if (ctx.channel != 0) CloseChannel(ctx.channel);
    const std::string file = LayerTmpName(layer);
    CreateFileIfMissing(file);
    OpenChannel(file, 1, ctx.channel, 2);
    // Output is added behind what the layer already holds.
    if (ctx.channel != 0) SeekChannelEnd(ctx.channel);
    ctx.outputLayer = i16(layer);
    SetDrawMode(kRopCopy, LayerColor(ctx.outputLayer));
}

bool FontInList(const std::string& name) {
    const std::string key = Cp1252UpperStr(name);
    for (const std::string& f : ReadFontCatalogue(false).fileNames)
        if (Cp1252UpperStr(f) == key) return true;
    return false;
}

void ShowScriptLine(const TScriptContext& ctx) {
    ShowInfoLine(2, ctx.line, kScriptPromptBack, kScriptPromptText);
}

void ExecuteScriptLine(TScriptContext& ctx, std::string_view raw) {
    TScriptLineReader r = ReadScriptLine(raw);
    ctx.line = std::string(raw.substr(0, kScriptLineMax));
    ctx.keyword = r.keyword;
    if (!r.keyword.empty() && r.keyword[0] == '!') return;
    const ScriptKeyword* row = FindScriptKeyword(r.keyword);
    if (row == nullptr) {
        // An unknown word is shown in the prompt and the script goes on; an empty line is passed
        // silently.
        if (!r.keyword.empty()) ShowScriptLine(ctx);
        return;
    }
    ScriptArgs a;
    for (const char* p = row->pattern; *p != 0; ++p) {
        switch (*p) {
            case 'n':
                if (a.count < 6) {
                    a.n[a.count] = ScriptNumber(r);
                    // One number out of range drops the line without a message before its handler
                    // runs, so no half-read line takes effect.
                    if (!ScriptArgInRange(row->ranges[a.count], a.n[a.count])) return;
                    ++a.count;
                }
                break;
            case 'w': a.w = ScriptWord(r); break;
            case 'c': a.c = ScriptLetter(r); break;
            default: a.t = ScriptText(r); break;
        }
    }
    row->handler(ctx, a);
}

void ExecuteScript(TScriptContext& ctx, const std::string& name) {
    const bool called = !ctx.scriptName.empty();
    if (called) {
        // One level of calls: a called script cannot call another, nor can a script call itself.
        if (!ctx.calledName.empty() || ScriptNameKey(name) == ScriptNameKey(ctx.scriptName)) return;
        ctx.calledName = name;
    } else {
        ctx.scriptName = name;
    }
    ctx.continuation = false;
    TTextFile f;
    Assign(f, name);
    if (!ResetTX(f)) {
        if (called) ctx.calledName.clear();
        else ctx.scriptName.clear();
        return;
    }
    // POSITION2 and POSITION3 count from here, so a called script is drawn relative to the point
    // of the call.
    ctx.originX = CurrentX(ctx);
    ctx.originY = CurrentY(ctx);
    while (!Eof(f) && !ctx.abort) {
        std::string raw;
        ReadLn(f, raw, kScriptLineMax);
        KernelProgressShow(0);
        SetDrawMode(kRopCopy, LayerColor(ctx.outputLayer));
        ExecuteScriptLine(ctx, raw);
        // The flag sits in the shared context, so Esc in a called script also ends the caller.
        if (KernelEscPressed()) ctx.abort = true;
    }
    // A curve still open at the end of the run is finished as SPLINEEND
    // finishes it: its last piece is not dropped.
    if (!called && ctx.splineOn) EndScriptSpline(ctx);
    ctx.originX = ctx.originY = 0;
    Close(f);
    if (called) ctx.calledName.clear();
    else ctx.scriptName.clear();
}

void RunScriptOn(const std::string& name) {
    // Saved before the first file is changed, since a script may write to several layers and to
    // the text store.
    SaveUndoState(kUndoAllLayers | kUndoTextStore);
    for (int k = 1; k <= 5; ++k) CreateEmptyFile("TMZEI" + std::to_string(k) + ".QZE");
    TScriptContext ctx;
    ResetScriptContext(ctx);
    LoadTextBlockHeader();
    const bool ownBuffer = VectorBuf13 == nullptr;
    if (ownBuffer) VectorBuffers(1, true);
    ctx.outputLayer = -1;
    SwitchOutputLayer(ctx, CurrentLayer);
    KernelProgressBeginPart(0);
    if (ctx.channel != 0) ExecuteScript(ctx, name);
    // Records still waiting after the last line go out before the channel closes.
    FlushScriptRecords(ctx);
    if (ctx.channel != 0) CloseChannel(ctx.channel);
    // Released here only if this run allocated it; a buffer that was there before stays for its
    // owner.
    if (ownBuffer) VectorBuffers(1, false);
    for (int k = 1; k <= 5; ++k) EraseIfExists("TMZEI" + std::to_string(k) + ".QZE");
    CountAllLayerRecords();
}

void RunScriptFile() {
    std::string name;
    ChooseScriptFile(false, name);
    if (name.empty()) return;
    RunScriptOn(name);
    RedrawScreen(2);
}

}  // namespace quor
