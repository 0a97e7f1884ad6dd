// Sections: the positioning lines without tool change, one routine per
// group of dialects, and their table; the tool-change blocks built so far
// and their table; the block itself.
#include "nc/NcPositioning.h"

#include <cmath>

#include "foundation/base/StandIns.h"
#include "nc/DialectTraits.h"
#include "nc/NcBlockNotation.h"
#include "nc/NcMachineWords.h"
#include "nc/NcToolWords.h"
#include "nc/NcWords.h"

namespace quor {

namespace {

using TBlockRow = void (*)(TNcBlock&);

// "G0" and the X and Y words of the target (rounded; the position takes them).
std::string XY(TNcBlock& b) { return NcXYWords(b.ctx.MoveTarget, b.ctx); }

// The start position's words of a mid-program move: a coordinate that is
// not set (-9999 or below) is left out, so that the machine is never sent
// to the marker value; a line left without an axis word is not written.
std::string StartWord(std::string_view letter, f32 v, TNcBlock& b) {
    return v > -9999.0f ? std::string(letter) + b.Co(v) : std::string();
}
std::string SXw(TNcBlock& b) { return StartWord(" X", b.Settings().StartPosX, b); }
std::string SYw(TNcBlock& b) { return StartWord(" Y", b.Settings().StartPosY, b); }
void AxisLine(TNcBlock& b, std::string_view head, const std::string& words, std::string_view tail = {}) {
    if (!words.empty()) b.Line({std::string(head), words, std::string(tail)});
}

// The tool stands at the safety height.
bool AtSafety(const TNcBlock& b, f64 bound) {
    return std::fabs(double(b.Settings().SafetyHeight) + double(b.ctx.LastWritten.value)) <= bound;
}

// Radius compensation off before the rapid.
void CompOff(TNcBlock& b, std::string_view line) {
    if (!b.ctx.RadiusCompActive) return;
    b.Line({std::string(line)});
    b.ctx.RadiusCompActive = false;
}

// ---- Positioning without tool change -----------------------------------------

// all others (999 included): "G0" + P
void PosG0(TNcBlock& b) { b.Line({"G0", b.P}); }

// 1, 25, 30, 33, 36, 42, 45, 51, 52, 72, 87, 98, 113: "G00" + P
void PosG00(TNcBlock& b) { b.Line({"G00", b.P}); }

// 4: "R" + P
void Pos4(TNcBlock& b) { b.Line({"R", b.P}); }

// 5: "G40" when compensation is on (then off); "G0" + P
void Pos5(TNcBlock& b) {
    CompOff(b, "G40");
    b.Line({"G0", b.P});
}

// 9: "FASTABS" + P
void Pos9(TNcBlock& b) { b.Line({"FASTABS", b.P}); }

// 12: C when the coolant is due; "G0 G40" + P with compensation on (then
//     off), otherwise "G0" + P
void Pos12(TNcBlock& b) {
    if (b.ctx.CoolantPending) b.Line({b.C()});
    if (b.ctx.RadiusCompActive) {
        b.Line({"G0 G40", b.P});
        b.ctx.RadiusCompActive = false;
    } else {
        b.Line({"G0", b.P});
    }
}

// 20, 39, 56, 108, 109: F0; "G0" + P
void PosG0F0(TNcBlock& b) {
    b.F0();
    b.Line({"G0", b.P});
}

// 22, 47, 54: "L" + P + " R FMAX M"; F0
void PosLRFmax(TNcBlock& b) {
    b.Line({"L", b.P, " R FMAX M"});
    b.F0();
}

// 31: "HCI" when "SCI" was written (then cleared); "MOV" + P
void Pos31(TNcBlock& b) {
    if (b.ctx.CircleModeWritten) {
        b.Line({"HCI"});
        b.ctx.CircleModeWritten = false;
    }
    b.Line({"MOV", b.P});
}

// 40: "G0 Z" Z; "G0" XY; "G0" + P
void Pos40(TNcBlock& b) {
    b.Line({"G0 Z", b.Z()});
    b.Line({"G0", XY(b)});
    b.Line({"G0", b.P});
}

// 44: "PTP {" + P + "}"
void Pos44(TNcBlock& b) { b.Line({"PTP {", b.P, "}"}); }

// 55: with NcMindRetract 1: "G0 Z" Z and "G0" XY; F0; "G0" + P
void Pos55(TNcBlock& b) {
    if (b.Settings().NcMindRetract == 1) {
        b.Line({"G0 Z", b.Z()});
        b.Line({"G0", XY(b)});
    }
    b.F0();
    b.Line({"G0", b.P});
}

// 68, 69, 73, 93, 105, 114: "L" + P + " F MAX"; F0
void PosLFMax(TNcBlock& b) {
    b.Line({"L", b.P, " F MAX"});
    b.F0();
}

// 70, 71: "L" + P + " F5000"; F0
void PosLF5000(TNcBlock& b) {
    b.Line({"L", b.P, " F5000"});
    b.F0();
}

// 81: "G40" when compensation is on (then off); "G00" + P
void Pos81(TNcBlock& b) {
    CompOff(b, "G40");
    b.Line({"G00", b.P});
}

// 99: "L" + P + " FMAX"; F0
void Pos99(TNcBlock& b) {
    b.Line({"L", b.P, " FMAX"});
    b.F0();
}

// 101: "M15" when "M14" was written; the state := 0; "G0" + P
void Pos101(TNcBlock& b) {
    if (b.ctx.ArcModeState == 1) b.Line({"M15"});
    b.ctx.ArcModeState = 0;
    b.Line({"G0", b.P});
}

// 102, 103: "G01" + P + " F12000"
void Pos102(TNcBlock& b) { b.Line({"G01", b.P, " F12000"}); }

// 106: coolant off line; "FASTABS" + P
void Pos106(TNcBlock& b) {
    NcCoolantOffLine(b.ctx);
    b.Line({"FASTABS", b.P});
}

// Indexed as the traits table: dialect 0..126, row 127 for 999.
constexpr TBlockRow kPositionRows[kDinIsoDialectSlots] = {
    /*   0 */ PosG0,     PosG00,    PosG0,     PosG0,     Pos4,      Pos5,      PosG0,     PosG0,     PosG0,     Pos9,
    /*  10 */ PosG0,     PosG0,     Pos12,     PosG0,     PosG0,     PosG0,     PosG0,     PosG0,     PosG0,     PosG0,
    /*  20 */ PosG0F0,   PosG0,     PosLRFmax, PosG0,     PosG0,     PosG00,    PosG0,     PosG0,     PosG0,     PosG0,
    /*  30 */ PosG00,    Pos31,     PosG0,     PosG00,    PosG0,     PosG0,     PosG00,    PosG0,     PosG0,     PosG0F0,
    /*  40 */ Pos40,     PosG0,     PosG00,    PosG0,     Pos44,     PosG00,    PosG0,     PosLRFmax, PosG0,     PosG0,
    /*  50 */ PosG0,     PosG00,    PosG00,    PosG0,     PosLRFmax, Pos55,     PosG0F0,   PosG0,     PosG0,     PosG0,
    /*  60 */ PosG0,     PosG0,     PosG0,     PosG0,     PosG0,     PosG0,     PosG0,     PosG0,     PosLFMax,  PosLFMax,
    /*  70 */ PosLF5000, PosLF5000, PosG00,    PosLFMax,  PosG0,     PosG0,     PosG0,     PosG0,     PosG0,     PosG0,
    /*  80 */ PosG0,     Pos81,     PosG0,     PosG0,     PosG0,     PosG0,     PosG0,     PosG00,    PosG0,     PosG0,
    /*  90 */ PosG0,     PosG0,     PosG0,     PosLFMax,  PosG0,     PosG0,     PosG0,     PosG0,     PosG00,    Pos99,
    /* 100 */ PosG0,     Pos101,    Pos102,    Pos102,    PosG0,     PosLFMax,  Pos106,    PosG0,     PosG0F0,   PosG0F0,
    /* 110 */ PosG0,     PosG0,     PosG0,     PosG00,    PosLFMax,  PosG0,     PosG0,     PosG0,     PosG0,     PosG0,
    /* 120 */ PosG0,     PosG0,     PosG0,     PosG0,     PosG0,     PosG0,     PosG0,
    /* 999 */ PosG0,
};

constexpr bool EveryRowSet() {
    for (TBlockRow r : kPositionRows)
        if (r == nullptr) return false;
    return true;
}
static_assert(EveryRowSet());

// ---- Tool-change blocks ------------------------------------------------------

// The rows not built yet: they say that they ran and write nothing.
void ToolChangePending(TNcBlock&) { NoteStandInCall("NcPositioning.toolChangeRows"); }

// 0, 15, 94, 95, 96: new tool; "G0 Z" Z; T + M6; S + " M3"; "G0" + P; R
void Tc0(TNcBlock& b) {
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.Line({"G0", b.P});
    b.R();
}

// 3, 13: new tool; "G0 Z" Z; T + " " + S; "G0" + P; R
void Tc3(TNcBlock& b) {
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    b.Line({b.T(), " ", b.S()});
    b.Line({"G0", b.P});
    b.R();
}

// 5: new tool; "G40" when compensation is on (then off); "G0 Z" Z; T + M6;
//    S + " M3"; dwell by time; "G0" + P; R
void Tc5(TNcBlock& b) {
    b.NewTool();
    CompOff(b, "G40");
    b.Line({"G0 Z", b.Z()});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    NcDwellLine(b.ctx);
    b.Line({"G0", b.P});
    b.R();
}

// 6: new tool; "G0 Z" Z; T + S + M6; "G0" + P + " M3"; R
void Tc6(TNcBlock& b) {
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    b.Line({b.T(), b.S(), b.M6()});
    b.Line({"G0", b.P, " M3"});
    b.R();
}

// 8: new tool; "G0 Z" Z; T + S + " M3"; "G0" + P; R
void Tc8(TNcBlock& b) {
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    b.Line({b.T(), b.S(), " M3"});
    b.Line({"G0", b.P});
    b.R();
}

// 16, 17: new tool; "G0 Z" Z; T; S; "G0" + P; R; C
void Tc16(TNcBlock& b) {
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    b.Line({b.T()});
    b.Line({b.S()});
    b.Line({"G0", b.P});
    b.R();
    b.Line({b.C()});
}

// 18: new tool; "G0 Z" Z; T; M6; "G43"; "G0" + P; S + " M3"; R
void Tc18(TNcBlock& b) {
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    b.Line({b.T()});
    b.Line({b.M6()});
    b.Line({"G43"});
    b.Line({"G0", b.P});
    b.Line({b.S(), " M3"});
    b.R();
}

// 37: "M5"; new tool; "G0 Z" Z; T + M6; S + " M3"; "G0" + P; R; F0
void Tc37(TNcBlock& b) {
    b.Line({"M5"});
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.Line({"G0", b.P});
    b.R();
    b.F0();
}

// 41, 58, 100: new tool; "G0 Z" Z; T + " " + S + M6; "G0" + P + " M3"; R;
//    and C for 58 and 100
void Tc41(TNcBlock& b) {
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    b.Line({b.T(), " ", b.S(), b.M6()});
    b.Line({"G0", b.P, " M3"});
    b.R();
}
void Tc58(TNcBlock& b) {
    Tc41(b);
    b.Line({b.C()});
}

// 46: new tool; "G0 Z" Z; T + " " + S + " M3"; "G0" + P; R
void Tc46(TNcBlock& b) {
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    b.Line({b.T(), " ", b.S(), " M3"});
    b.Line({"G0", b.P});
    b.R();
}

// 49: new tool; "G0 Z" Z; T; M6; S + " M3"; "G0" + P; R
void Tc49(TNcBlock& b) {
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    b.Line({b.T()});
    b.Line({b.M6()});
    b.Line({b.S(), " M3"});
    b.Line({"G0", b.P});
    b.R();
}

// 56: new tool; "G0 Z" Z; "M9"; T + M6; S + " M3"; "G0" + P; R; C; F0
void Tc56(TNcBlock& b) {
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    b.Line({"M9"});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.Line({"G0", b.P});
    b.R();
    b.Line({b.C()});
    b.F0();
}

// 10: new tool; "G0 Z" Z; the first change leaves out the tool-change word
//    line (and clears the flag), later ones write M6; T + S + " M3";
//    "G0" + P; R
void Tc10(TNcBlock& b) {
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    if (b.ctx.SkipToolChangeWord) b.ctx.SkipToolChangeWord = 0;
    else b.Line({b.M6()});
    b.Line({b.T(), b.S(), " M3"});
    b.Line({"G0", b.P});
    b.R();
}

// 21: new tool; "G0 Z" Z; T + M6; R; C; S + " M3" (no positioning)
void Tc21(TNcBlock& b) {
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    b.Line({b.T(), b.M6()});
    b.R();
    b.Line({b.C()});
    b.Line({b.S(), " M3"});
}

// 29, 30: "G00" + P; the tool taken, not its speed
void Tc29(TNcBlock& b) {
    b.Line({"G00", b.P});
    b.ctx.CurrentTool = b.ctx.RequestedTool;
}

// 31: "HCI" after "SCI" (then cleared); "MOV" + P; the tool taken, not its
//    speed
void Tc31(TNcBlock& b) {
    Pos31(b);
    b.ctx.CurrentTool = b.ctx.RequestedTool;
}

// 33, 34: new tool; "G00 Z" Z; T + M6; R; C; S (no positioning)
void Tc33(TNcBlock& b) {
    b.NewTool();
    b.Line({"G00 Z", b.Z()});
    b.Line({b.T(), b.M6()});
    b.R();
    b.Line({b.C()});
    b.Line({b.S()});
}

// 35: new tool; T + M6; R; C; S (no positioning)
void Tc35(TNcBlock& b) {
    b.NewTool();
    b.Line({b.T(), b.M6()});
    b.R();
    b.Line({b.C()});
    b.Line({b.S()});
}

// 38: "M21M24"; "G0" + P; the tool is not taken, so every positioning of
//    the path block repeats the block
void Tc38(TNcBlock& b) {
    b.Line({"M21M24"});
    b.Line({"G0", b.P});
}

// 45: new tool; "G00 Z" minus Z; "G00 " + T; S (no positioning)
void Tc45(TNcBlock& b) {
    b.NewTool();
    b.Line({"G00 Z", b.MinusZ()});
    b.Line({"G00 ", b.T()});
    b.Line({b.S()});
}

// 51: new tool; "G00 Z" Z; "S0"; T + M6; R; C; S (no positioning)
void Tc51(TNcBlock& b) {
    b.NewTool();
    b.Line({"G00 Z", b.Z()});
    b.Line({"S0"});
    b.Line({b.T(), b.M6()});
    b.R();
    b.Line({b.C()});
    b.Line({b.S()});
}

// 52: new tool; "G00 Z" Z; T + M6; R; C; S + " M3" (no positioning)
void Tc52(TNcBlock& b) {
    b.NewTool();
    b.Line({"G00 Z", b.Z()});
    b.Line({b.T(), b.M6()});
    b.R();
    b.Line({b.C()});
    b.Line({b.S(), " M3"});
}

// 79: "G0 Z" Z; new tool; "G67 P3"; T + " " + S; "G68 P3"; "G0" + P; R
void Tc79(TNcBlock& b) {
    b.Line({"G0 Z", b.Z()});
    b.NewTool();
    b.Line({"G67 P3"});
    b.Line({b.T(), " ", b.S()});
    b.Line({"G68 P3"});
    b.Line({"G0", b.P});
    b.R();
}

// 82: new tool; "G00 Z" minus Z; S; R; C; "G0" + P
void Tc82(TNcBlock& b) {
    b.NewTool();
    b.Line({"G00 Z", b.MinusZ()});
    b.Line({b.S()});
    b.R();
    b.Line({b.C()});
    b.Line({"G0", b.P});
}

// 104: "G0 Z" Z; new tool; S + " M13"; R (no positioning)
void Tc104(TNcBlock& b) {
    b.Line({"G0 Z", b.Z()});
    b.NewTool();
    b.Line({b.S(), " M13"});
    b.R();
}

// 125: "G0 Z" Z; "M9" with coolant on; "M05"; new tool; T + " " + S + M6;
//    "G0" XY; "G0" + P + " M3"; R; C
void Tc125(TNcBlock& b) {
    b.Line({"G0 Z", b.Z()});
    if (b.CoolantOn()) b.Line({"M9"});
    b.Line({"M05"});
    b.NewTool();
    b.Line({b.T(), " ", b.S(), b.M6()});
    b.Line({"G0", XY(b)});
    b.Line({"G0", b.P, " M3"});
    b.R();
    b.Line({b.C()});
}

// 7: new tool; "G0 Z" Z; T + M6; G188 line; S + " M3"; "G0 Y" SY with
//    rotary output; "G0" XY; "G0" + P; R
void Tc7(TNcBlock& b) {
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    b.Line({b.T(), b.M6()});
    NcG188Line(b.ctx);
    b.Line({b.S(), " M3"});
    if (b.RotaryOn()) AxisLine(b, "G0", SYw(b));
    b.Line({"G0", XY(b)});
    b.Line({"G0", b.P});
    b.R();
}

// 39, 108, 109: new tool; unless at safety "G0 Z" Z; "M05"; "M09" (108, 109:
//    with coolant on); 39: prefix + T + M6, "M114"; 108, 109: T + M6, 108
//    "G114 K=P781 B0 L2" with axis records; S + " M03" (108, 109 " M3");
//    dwell by speed (39); "G0 X" SX " Y" SY; "G0 Z" Z " B0"; "G0" + P when
//    P is not empty; R; C; F0
void Tc39Family(TNcBlock& b, bool duvo, bool axes) {
    b.NewTool();
    if (!AtSafety(b, 0.001)) b.Line({"G0 Z", b.Z()});
    b.Line({"M05"});
    if (!duvo || b.CoolantOn()) b.Line({"M09"});
    if (duvo) {
        b.Line({b.T(), b.M6()});
        if (axes && b.ctx.HasAuxAxes) b.Line({"G114 K=P781 B0 L2"});
        b.Line({b.S(), " M3"});
    } else {
        b.Line({b.Prefix(), b.T(), b.M6()});
        b.Line({"M114"});
        b.Line({b.S(), " M03"});
        NcSpinUpDwellLine(b.ctx);
    }
    AxisLine(b, "G0", SXw(b) + SYw(b));
    b.Line({"G0 Z", b.Z(), " B0"});
    if (!b.P.empty()) b.Line({"G0", b.P});
    b.R();
    b.Line({b.C()});
    b.F0();
}
void Tc39(TNcBlock& b) { Tc39Family(b, false, false); }
void Tc108(TNcBlock& b) { Tc39Family(b, true, true); }
void Tc109(TNcBlock& b) { Tc39Family(b, true, false); }

// 84: "G53 Z100. M5"; new tool; T + M6; S + " M3";
//    "G90 G0 X" SX " Y" SY " Z" Z; "G0" + P (R is not set)
void Tc84(TNcBlock& b) {
    b.Line({"G53 Z100. M5"});
    b.NewTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.Line({"G90 G0", SXw(b), SYw(b), " Z", b.Z()});
    b.Line({"G0", b.P});
}

// 23 (after its start block, which calls no tool): new tool; "G0 Z" Z;
//    "G0" + P; R
void Tc23(TNcBlock& b) {
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    b.Line({"G0", b.P});
    b.R();
}

// 36 (after its start block): new tool; "G00 Z" Z; T + M6; S + " M3";
//    "G00" + P; R
void Tc36(TNcBlock& b) {
    b.NewTool();
    b.Line({"G00 Z", b.Z()});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.Line({"G00", b.P});
    b.R();
}

// 122: new tool; "G0 Z" Z; T + M6; "G0" + P
void Tc122(TNcBlock& b) {
    b.NewTool();
    b.Line({"G0 Z", b.Z()});
    b.Line({b.T(), b.M6()});
    b.Line({"G0", b.P});
}

// 999: "G0 Z" Z; new tool; "G0" + P; R
void Tc999(TNcBlock& b) {
    b.Line({"G0 Z", b.Z()});
    b.NewTool();
    b.Line({"G0", b.P});
    b.R();
}

// 44 writes its positioning line and takes no tool, as 38 does.
constexpr TBlockRow kToolChangeRows[kDinIsoDialectSlots] = {
    /*   0 */ Tc0, nullptr, nullptr, Tc3, nullptr, Tc5, Tc6, Tc7, Tc8, nullptr,
    /*  10 */ Tc10, nullptr, nullptr, Tc3, nullptr, Tc0, Tc16, Tc16, Tc18, nullptr,
    /*  20 */ nullptr, Tc21, nullptr, Tc23, nullptr, nullptr, nullptr, nullptr, nullptr, Tc29,
    /*  30 */ Tc29, Tc31, nullptr, Tc33, Tc33, Tc35, Tc36, Tc37, Tc38, Tc39,
    /*  40 */ nullptr, Tc41, nullptr, nullptr, Pos44, Tc45, Tc46, nullptr, nullptr, Tc49,
    /*  50 */ nullptr, Tc51, Tc52, nullptr, nullptr, nullptr, Tc56, nullptr, Tc58, nullptr,
    /*  60 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  70 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Tc79,
    /*  80 */ nullptr, nullptr, Tc82, nullptr, Tc84, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  90 */ nullptr, nullptr, nullptr, nullptr, Tc0, Tc0, Tc0, nullptr, nullptr, nullptr,
    /* 100 */ Tc58, nullptr, nullptr, nullptr, Tc104, nullptr, nullptr, nullptr, Tc108, Tc109,
    /* 110 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 120 */ nullptr, nullptr, Tc122, nullptr, nullptr, Tc125, nullptr,
    /* 999 */ Tc999,
};

}  // namespace

void WritePositioningBlock(std::string_view position, TNcExportContext& ctx) {
    ctx.NumberingFlags[0] = true;
    TNcBlock b{ctx, std::string(position)};
    if (ctx.CurrentTool != ctx.RequestedTool) {
        // A row not built yet is the named stand-in.
        const TBlockRow row = kToolChangeRows[NcDialectRow(ctx.Dialect)];
        (row ? row : ToolChangePending)(b);
        return;
    }
    if (!position.empty()) kPositionRows[NcDialectRow(ctx.Dialect)](b);
}

}  // namespace quor
