// Sections: the steps shared by several rows; the rows of dialects 0 to 39,
// 40 to 85, 86 to 126 and 999, one routine each (dialects that write the
// same share one); the table that gives every dialect its row.
#include "nc/NcStartBlock.h"

#include <cmath>

#include "foundation/base/RealText.h"
#include "nc/DialectTraits.h"
#include "nc/NcBlockNotation.h"
#include "nc/NcHeaderPieces.h"
#include "nc/NcMachineWords.h"
#include "nc/NcToolWords.h"
#include "nc/NcWords.h"

namespace quor {

namespace {

using TStartRow = void (*)(TNcBlock&);

constexpr const char* kSnippetHead = "ErgaenzKopf.PGM";

// ---- Steps shared by several rows -------------------------------------------

// The cylinder radius for the control: with rotary output the control
// wraps the axis itself, so the body then writes plain linear words.
void CylinderRadius(TNcBlock& b) {
    if (b.RotaryOn()) {
        b.Line({":P2011=", b.Co(double(b.Settings().CylinderDiameter) / 2.0)});
        b.ctx.WrapActive = false;
    } else {
        b.Line({":P2011=0"});
    }
}

// G54 .. G59 by WorkOffsetChoice 1 .. 6; no line for any other value.
void WorkOffset(TNcBlock& b) {
    const u8 k = b.Settings().WorkOffsetChoice;
    if (k >= 1 && k <= 6) b.Line({"G5" + std::to_string(3 + k)});
}

std::string NcStartBlockName(const TNcBlock& b) { return b.ctx.ProgramName.Str(); }

// The lift to the safety height before the first rapid in X and Y: the
// program cannot know how low the tool stands when it starts. For a
// standing mould the block notation makes the first lift or approach the
// move out in X (TNcBlock::OutInXFirst); a row that moves on its own words
// before either (a reference move, G60) calls OutInXFirst there first.
void LiftBeforeFirstRapid(TNcBlock& b, std::string_view rapid = "G0 Z", std::string_view tail = {}) {
    b.Line({std::string(rapid), b.Z(), std::string(tail)});
}

// The same for the dialects whose Z words count upwards negative (25, 45,
// 81, 113).
void LiftBeforeFirstRapidNegated(TNcBlock& b, std::string_view rapid) {
    b.Line({std::string(rapid), b.MinusZ()});
}

// ---- Dialects 0 to 39 ---------------------------------------------------------

// 0: StartBlockLine when not empty; first tool; T + M6; S + " M3"; PB1 (the lift first)
void Start0(TNcBlock& b) {
    b.Line({b.Settings().StartBlockLine.Str()});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.PB(1);
}

// 1: raw "%" name " G71" E; "G30 G17 X" xmin " Y" ymin " Z" zmin;
//    "G31 G90 X" xmax " Y" ymax " Z" top; TL(" G17 ", M6);
//    "G00 Z" Z (the lift first); "G00 G40 G90 X" SX " Y" SY
void Start1(TNcBlock& b) {
    b.Raw({"%", NcStartBlockName(b), " G71", b.E()});
    b.Line({"G30 G17 X", b.Xmin(), " Y", b.Ymin(), " Z", b.Zmin()});
    b.Line({"G31 G90 X", b.Xmax(), " Y", b.Ymax(), " Z", b.Top()});
    b.TL(" G17 ", b.M6());
    b.Line({"G00 Z", b.Z()});
    b.A("G00 G40 G90 X", " Y");
}

// 2, 78: "G90"; snippet; "G52"; first tool; T; S; R; A("G0 X" AX " Y" AY);
//    feed 0.85; "G0 Z" Z; "G1 Z" first tool offset + F; z := minus that offset
//    The lift first: the Z line comes before the approach line.
void Start2(TNcBlock& b) {
    b.Line({"G90"});
    WriteNcSnippetFile(kSnippetHead, b.ctx);
    b.Line({"G52"});
    b.FirstTool();
    b.Line({b.T()});
    b.Line({b.S()});
    b.R();
    b.Line({"G0 Z", b.Z()});
    b.A("G0 X", " Y");
    b.ctx.LastFeed = 0.85f;
    b.Line({"G1 Z", b.Co(b.ctx.FirstRetract), b.F()});
    b.ctx.LastWritten.value = -b.ctx.FirstRetract;
}

// 3: raw "%" E; TL(" ", empty); PB1 (the lift first); feed 0
void Start3(TNcBlock& b) {
    b.Raw({"%", b.E()});
    b.TL(" ", "");
    b.PB(1);
    b.F0();
}

// 4: "G90"; "R X" SX " Y" SY; first tool; "R Z10."; "M05"; "G49 R";
//    T + " M06"; "G48 R"; "M03" + S + " R Z" + Z
//    The lift first: "R Z" Z before the approach line.
void Start4(TNcBlock& b) {
    b.Line({"G90"});
    LiftBeforeFirstRapid(b, "R Z");
    b.A("R X", " Y");
    b.FirstTool();
    b.Line({"R Z10."});
    b.Line({"M05"});
    b.Line({"G49 R"});
    b.Line({b.T(), " M06"});
    b.Line({"G48 R"});
    b.Line({"M03", b.S(), " R Z", b.Z()});
}

// 5: "G98 X" LLxmin " Y" LLymin " Z" zmin " I" LLxmax " J" LLymax " K" top;
//    "G54"; first tool; T + M6; S + " M3"; dwell by time; R;
//    "G0 G40 G90 X" FX " Y" FY
//    The lift first: "G0 Z" Z before the approach line.
void Start5(TNcBlock& b) {
    b.Line({"G98 X", b.Co(b.LLxmin()), " Y", b.Co(b.LLymin()), " Z", b.Zmin(), " I", b.Co(b.LLxmax()), " J",
            b.Co(b.LLymax()), " K", b.Top()});
    b.Line({"G54"});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    NcDwellLine(b.ctx);
    b.R();
    LiftBeforeFirstRapid(b, "G0 Z");
    b.Fm("G0 G40 G90 X", " Y");
}

// 6: raw "%12345*%" E; first tool; "G64 G17 G90" + S + " M3 " + T; T + M6;
//    S + " M3"; R; PB1 (the lift first)
void Start6(TNcBlock& b) {
    b.Raw({"%12345*%", b.E()});
    b.FirstTool();
    b.Line({"G64 G17 G90", b.S(), " M3 ", b.T()});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    b.PB(1);
}

// 7: raw ";" name E; "G90 G17"; first tool; T + M6; G188 line; S + " M3"; R; PB1 (the lift first)
void Start7(TNcBlock& b) {
    b.Raw({";", NcStartBlockName(b), b.E()});
    b.Line({"G90 G17"});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    NcG188Line(b.ctx);
    b.Line({b.S(), " M3"});
    b.R();
    b.PB(1);
}

// 8, 10: raw "%1" E; "G0 G90 X" SX " Y" SY " Z" Z; "G0 Z" Z (no tool steps)
//    The lift first: "G0 G90 Z" Z before the combined approach line.
void Start8(TNcBlock& b) {
    b.Raw({"%1", b.E()});
    LiftBeforeFirstRapid(b, "G0 G90 Z");
    b.A("G0 G90 X", " Y", " Z" + b.Z());
    b.Line({"G0 Z", b.Z()});
}

// 9, 106: "FASTVEL " rapid speed in um/s; (106: the coolant-off line);
//    "FASTABS X" SX " Y" SY, the position taken unrounded, or "FASTABS X" FX
//    " Y" FY; "FASTABS Z" Z; z at safety (no tool steps)
//    The lift first: "FASTABS Z" Z comes before the approach line.
void Start9(TNcBlock& b, bool coolantOff) {
    TNcExportContext& ctx = b.ctx;
    b.Line({"FASTVEL ", FormatNcInteger(double(b.Settings().RapidSpeed) * 1000000.0 / 60.0)});
    if (coolantOff) NcCoolantOffLine(ctx);
    b.Line({"FASTABS Z", b.Z()});
    if (NcStartPositionSet(ctx)) {
        b.Line({"FASTABS X", b.SX(), " Y", b.SY()});
        ctx.LastWritten.x = b.Settings().StartPosX;
        ctx.LastWritten.y = b.Settings().StartPosY;
    } else {
        b.Fm("FASTABS X", " Y");
    }
    ctx.LastWritten.value = -b.Settings().SafetyHeight;
}
void Start9(TNcBlock& b) { Start9(b, false); }

// 11: raw "%PM" E; raw "N9001" E; "G90"; first tool; "G18 " + T + M6;
//    "G40 " + S + " M3"; R; "G0 X" minus AX " Z" AY
//    The lift first: "G0 Y" Z (Y is its depth axis) before the approach line.
void Start11(TNcBlock& b) {
    b.Raw({"%PM", b.E()});
    b.Raw({"N9001", b.E()});
    b.Line({"G90"});
    b.FirstTool();
    b.Line({"G18 ", b.T(), b.M6()});
    b.Line({"G40 ", b.S(), " M3"});
    b.R();
    LiftBeforeFirstRapid(b, "G0 Y");
    b.A([&b](f64 x, f64 y) { return "G0 X" + b.Co(-x) + " Z" + b.Co(y); });
}

// 12: "G0"; "(UOT,1,X0,Y0,Z-240)"; "G17"; "M05 S0"; "G79 Z0"; first tool;
//    T + M6; "h" + N#; "M3 " + S; R; C; "G0 G90"
void Start12(TNcBlock& b) {
    b.Line({"G0"});
    b.Line({"(UOT,1,X0,Y0,Z-240)"});
    b.Line({"G17"});
    b.Line({"M05 S0"});
    b.OutInXFirst("G0 ");  // a standing mould: out in X before this row's own move
    b.Line({"G79 Z0"});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({"h", b.N()});
    b.Line({"M3 ", b.S()});
    b.R();
    b.Line({b.C()});
    b.Line({"G0 G90"});
}

// 13: TL(" G17 ", M6); PB1 (the lift first)
void Start13(TNcBlock& b) {
    b.TL(" G17 ", b.M6());
    b.PB(1);
}

// 14: first tool; T + " L31"; "M3 " + S; "M41"; R; PB1 (the lift first)
void Start14(TNcBlock& b) {
    b.FirstTool();
    b.Line({b.T(), " L31"});
    b.Line({"M3 ", b.S()});
    b.Line({"M41"});
    b.R();
    b.PB(1);
}

// 15, 17: first tool; T; S + " M3"; R; PB1 (the lift first)
void Start15(TNcBlock& b) {
    b.FirstTool();
    b.Line({b.T()});
    b.Line({b.S(), " M3"});
    b.R();
    b.PB(1);
}

// 16: first tool; T + M6; S; R; PB1 (the lift first); C
void Start16(TNcBlock& b) {
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S()});
    b.R();
    b.PB(1);
    b.Line({b.C()});
}

// 18: raw "%" name ",MX," CR LF; first tool; "G90"; "G94"; "G54"; "G17";
//    PB1 (the lift first); T; M6; "G43"; S + " M3"; R
void Start18(TNcBlock& b) {
    b.Raw({"%", NcStartBlockName(b), ",MX,\r\n"});
    b.FirstTool();
    b.Line({"G90"});
    b.Line({"G94"});
    b.Line({"G54"});
    b.Line({"G17"});
    b.PB(1);
    b.Line({b.T()});
    b.Line({b.M6()});
    b.Line({"G43"});
    b.Line({b.S(), " M3"});
    b.R();
}

// 19: raw "%1" E; "G0 G90 X" SX " Y" SY " Z" Z; first tool; M6 + " " + T;
//    "M100 " + T; S; R
//    The lift first: "G0 G90 Z" Z before the combined approach line.
void Start19(TNcBlock& b) {
    b.Raw({"%1", b.E()});
    LiftBeforeFirstRapid(b, "G0 G90 Z");
    b.A("G0 G90 X", " Y", " Z" + b.Z());
    b.FirstTool();
    b.Line({b.M6(), " ", b.T()});
    b.Line({"M100 ", b.T()});
    b.Line({b.S()});
    b.R();
}

// 20: cylinder radius; first tool; prefix + T + M6; "G17"; "G60 X0"; "G40";
//    "G90"; S + " M03"; dwell by speed; "G0 X" SX " Y" SY; "G0 Z" Z; R; C;
//    rotary set-up
//    The lift first: the Z line comes before the approach line.
void Start20(TNcBlock& b) {
    CylinderRadius(b);
    b.FirstTool();
    b.Line({b.Prefix(), b.T(), b.M6()});
    b.Line({"G17"});
    b.OutInXFirst("G0 ");  // a standing mould: out in X before this row's own move
    b.Line({"G60 X0"});
    b.Line({"G40"});
    b.Line({"G90"});
    b.Line({b.S(), " M03"});
    NcSpinUpDwellLine(b.ctx);
    b.Line({"G0 Z", b.Z()});
    b.A("G0 X", " Y");
    b.R();
    b.Line({b.C()});
    NcCylinderLine(b.ctx);
}

// 21: first tool; T + M6; "G0 X" SX " Y" SY; "G0 Z" Z; R; S + " M3"
//    The lift first: the Z line comes before the approach line.
void Start21(TNcBlock& b) {
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({"G0 Z", b.Z()});
    b.A("G0 X", " Y");
    b.R();
    b.Line({b.S(), " M3"});
}

// 22: "BEGIN PGM " name " MM"; "BLK FORM0.1 Z X" xmin " Y" ymin " Z" zmin;
//    "BLK FORM0.2 X" xmax " Y" ymax " Z" top; first tool; T + " " + S;
//    "L R F" + M6; R; "L X" SX " Y" SY " R FMAX M"; "L Z" Z " R FMAX M"
//    The lift first: the Z line comes before the approach line.
void Start22(TNcBlock& b) {
    b.Line({"BEGIN PGM ", NcStartBlockName(b), " MM"});
    b.Line({"BLK FORM0.1 Z X", b.Xmin(), " Y", b.Ymin(), " Z", b.Zmin()});
    b.Line({"BLK FORM0.2 X", b.Xmax(), " Y", b.Ymax(), " Z", b.Top()});
    b.FirstTool();
    b.Line({b.T(), " ", b.S()});
    b.Line({"L R F", b.M6()});
    b.R();
    b.Line({"L Z", b.Z(), " R FMAX M"});
    b.A("L X", " Y", " R FMAX M");
}

// 23: first tool; "G90"; "G01 G42"; R
//    The lift first: "G0 Z" Z as the last line (it writes no approach).
void Start23(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90"});
    b.Line({"G01 G42"});
    b.R();
    LiftBeforeFirstRapid(b);
}

// 24: first tool; "G90 G40 G49 G17"; M6 + " " + T; "G0 G43 H" N# " Z" Z;
//    R; S + " M3"; A("G0 X" AX " Y" AY)
void Start24(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90 G40 G49 G17"});
    b.Line({b.M6(), " ", b.T()});
    b.Line({"G0 G43 H", b.N(), " Z", b.Z()});
    b.R();
    b.Line({b.S(), " M3"});
    b.A("G0 X", " Y");
}

// 25, 113: path block tool := first tool, speed := first speed; "G17";
//    "G90"; "G75"; up to tool 1000: tool := that tool, the tool (or its
//    name), "G97 " + S, R; always A("G00 X" AX " Y" AY)
//    The lift first: "G00 Z" minus Z (its Z counts upwards negative) before the approach line.
void Start25(TNcBlock& b) {
    TNcExportContext& ctx = b.ctx;
    ctx.RequestedTool = i32(u16(ctx.FirstToolNumber));
    ctx.SpindleSpeed = ctx.FirstSpindleSpeed;
    b.Line({"G17"});
    b.Line({"G90"});
    b.Line({"G75"});
    if (ctx.RequestedTool <= 1000) {
        ctx.CurrentTool = ctx.RequestedTool;
        b.Line({b.ToolOrName(false)});
        b.Line({"G97 ", b.S()});
        b.R();
    }
    LiftBeforeFirstRapidNegated(b, "G00 Z");
    b.A("G00 X", " Y");
}

// 26: first tool; "G90 G80 G40 G00 G21"; T + M6; "G43 H" + N#; S + " M3";
//    A("G0 X" AX " Y" AY); "G0 Z" Z; R
//    The lift first: the Z line comes before the approach line.
void Start26(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90 G80 G40 G00 G21"});
    b.Line({b.T(), b.M6()});
    b.Line({"G43 H", b.N()});
    b.Line({b.S(), " M3"});
    b.Line({"G0 Z", b.Z()});
    b.A("G0 X", " Y");
    b.R();
}

// 27: first tool; "G90 G54 G40 G17"; M6 + " " + T; "G0 G43 H" N# " Z" Z;
//    "G0 X" SX " Y" SY; R; S + " M3"
void Start27(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90 G54 G40 G17"});
    b.Line({b.M6(), " ", b.T()});
    b.Line({"G0 G43 H", b.N(), " Z", b.Z()});
    b.A("G0 X", " Y");
    b.R();
    b.Line({b.S(), " M3"});
}

// 28: first tool; "G17 G40 G80 G90 G94 G98"; T + M6; PB1 (the lift first); R; S + " M3"
void Start28(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G17 G40 G80 G90 G94 G98"});
    b.Line({b.T(), b.M6()});
    b.PB(1);
    b.R();
    b.Line({b.S(), " M3"});
}

// 29: first tool; "G90 G00 X" SX " Y" SY; R
//    The lift first: "G90 G00 Z" Z before the approach line.
void Start29(TNcBlock& b) {
    b.FirstTool();
    LiftBeforeFirstRapid(b, "G90 G00 Z");
    b.A("G90 G00 X", " Y");
    b.R();
}

// 30: first tool; "G00 X" FX " Y" FY; "G00 Z" Z; R
//    The lift first: the Z line comes before the approach line.
void Start30(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G00 Z", b.Z()});
    b.Fm("G00 X", " Y");
    b.R();
}

// 31: first tool; "!1 SBC 0 0"; "$1"; "VEL X10000 Y10000 Z2000"; the SCZ
//    line by the dialect-31 answer; "MOV X" SX " Y" SY; "MOV Z" minus Z; S;
//    R; "SCI" not written
//    The lift first: "MOV Z" minus Z comes before the approach line.
void Start31(TNcBlock& b) {
    b.FirstTool();
    b.Line({"!1 SBC 0 0"});
    b.Line({"$1"});
    b.Line({"VEL X10000 Y10000 Z2000"});
    b.Line({b.ctx.Dialect31Answer ? "SCZ XVV30 YVV31 ZVV32" : "SCZ X0.00 Y0.00 ZVV32"});
    b.Line({"MOV Z", b.MinusZ()});
    b.A("MOV X", " Y");
    b.Line({b.S()});
    b.R();
    b.ctx.CircleModeWritten = false;
}

// 32: y := 0; first tool; "G40 G80 G90 G97 G98"; "G28 U0 W0"; "M201"; T;
//    S + " M203"; on the turret: "G50 W0. H0. U-" |d|, "G0 X" Z,
//    "G0 Z" SX " C" (minus factor x SY); otherwise "G50 H0.", "G0 C0.",
//    "G12.1", "G0 Z" Z, "G0 X" SX " Y" SY; R; "M211"
void Start32(TNcBlock& b) {
    TNcExportContext& ctx = b.ctx;
    ctx.LastWritten.y = 0.0f;
    b.FirstTool();
    b.Line({"G40 G80 G90 G97 G98"});
    b.Line({"G28 U0 W0"});
    b.Line({"M201"});
    b.Line({b.T()});
    b.Line({b.S(), " M203"});
    if (ctx.TurretWrap) {
        b.Line({"G50 W0. H0. U-", b.Co(std::fabs(double(b.Settings().CylinderDiameter)))});
        b.Line({"G0 X", b.Z()});
        b.A([&b](f64 x, f64 y) { return "G0 Z" + b.Co(x) + " C" + b.Co(-(double(b.ctx.WrapFactor) * y)); });
    } else {
        b.Line({"G50 H0."});
        b.Line({"G0 C0."});
        b.Line({"G12.1"});
        b.Line({"G0 Z", b.Z()});
        b.A("G0 X", " Y");
    }
    b.R();
    b.Line({"M211"});
}

// 33, 34: "G98 X" xmin " Y" ymin " Z" zmin " I" xmax " J" ymax " K" top;
//    first tool; T + M6; S + " M3"; R; "G00 Z" Z; then the approach line
void Start33Common(TNcBlock& b) {
    b.Line({"G98 X", b.Xmin(), " Y", b.Ymin(), " Z", b.Zmin(), " I", b.Xmax(), " J", b.Ymax(), " K", b.Top()});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    b.Line({"G00 Z", b.Z()});
}

// 33: ...; "G00 G40 G90 X" SX " Y" SY
void Start33(TNcBlock& b) {
    Start33Common(b);
    b.A("G00 G40 G90 X", " Y");
}

// 34: ...; "G00 G40 G80 G90 G54 X" SX " Y" SY " M10"
void Start34(TNcBlock& b) {
    Start33Common(b);
    b.A("G00 G40 G80 G90 G54 X", " Y", " M10");
}

// 35: first tool; T + M6; S; R
//    The lift first: "G00 Z" Z as the last line (it writes no approach).
void Start35(TNcBlock& b) {
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S()});
    b.R();
    LiftBeforeFirstRapid(b, "G00 Z");
}

// 36: first tool; "L_KOPF"; "G00 Z" Z; "G54"; "G00 G40 G90 X" SX " Y" SY;
//    T + M6; S + " M3"; R
void Start36(TNcBlock& b) {
    b.FirstTool();
    b.Line({"L_KOPF"});
    b.Line({"G00 Z", b.Z()});
    b.Line({"G54"});
    b.A("G00 G40 G90 X", " Y");
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
}

// 37: first tool; "G98 X" LLxmin " Y" LLymin " Z" zmin " I" (LLxmax -
//    LLxmin) " J" (LLymax - LLymin) " K" (zmax - zmin); work offset;
//    "G0 G17 G90 Z" Z; T + M6; S + " M3"; R; PB0
void Start37(TNcBlock& b) {
    const TExtent3D& e = b.ctx.JobExtent;
    b.FirstTool();
    b.Line({"G98 X", b.Co(b.LLxmin()), " Y", b.Co(b.LLymin()), " Z", b.Zmin(), " I",
            b.Co(b.LLxmax() - b.LLxmin()), " J", b.Co(b.LLymax() - b.LLymin()), " K",
            b.Co(double(e.max.value) - double(e.min.value))});
    WorkOffset(b);
    b.Line({"G0 G17 G90 Z", b.Z()});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    b.PB(0);
}

// 38: tool := first tool (not its speed); raw "%" CR LF; "G92 X" SX " Y" SY;
//    "(G41 D01 S1)"; "M22M23"
void Start38(TNcBlock& b) {
    b.ctx.CurrentTool = i32(u16(b.ctx.FirstToolNumber));
    b.Raw({"%\r\n"});
    b.A("G92 X", " Y");
    b.Line({"(G41 D01 S1)"});
    b.Line({"M22M23"});
}

// 39: ":P2011=0"; first tool; prefix + T + M6; "G17"; "G60 X0"; "G40";
//    "G90"; S + " M03"; dwell by speed; "G0 X" SX " Y" SY; "G0 Z" Z " B0";
//    R; C; "M114"
//    The lift first: the Z line comes before the approach line.
void Start39(TNcBlock& b) {
    b.Line({":P2011=0"});
    b.FirstTool();
    b.Line({b.Prefix(), b.T(), b.M6()});
    b.Line({"G17"});
    b.OutInXFirst("G0 ");  // a standing mould: out in X before this row's own move
    b.Line({"G60 X0"});
    b.Line({"G40"});
    b.Line({"G90"});
    b.Line({b.S(), " M03"});
    NcSpinUpDwellLine(b.ctx);
    b.Line({"G0 Z", b.Z(), " B0"});
    b.A("G0 X", " Y");
    b.R();
    b.Line({b.C()});
    b.Line({"M114"});
}

// ---- Dialects 40 to 85 --------------------------------------------------------

// N2: the tool number in plain decimal, a single digit with a "0" in front.
std::string N2(const TNcBlock& b) {
    std::string n = b.N();
    return n.size() == 1 ? "0" + n : n;
}

// The two blank-definition lines with a blank after "FORM" (69, 71, 93, 99,
// 105, 114).
void BlankForm(TNcBlock& b) {
    b.Line({"BLK FORM 0.1 Z X", b.Xmin(), " Y", b.Ymin(), " Z", b.Zmin()});
    b.Line({"BLK FORM 0.2 X", b.Xmax(), " Y", b.Ymax(), " Z", b.Top()});
}

// The approach of 51 and 52: to the start position with "G00", or to the
// first move with "G0" (rule F).
void StartOrFirst51(TNcBlock& b) {
    if (NcStartPositionSet(b.ctx)) b.Line({"G00 X", b.SX(), " Y", b.SY()});
    else b.Fm("G0 X", " Y");
}

// 40: first tool; use counter; T + M6; S + " M3"; R; slot := 0; tool data
//    variables; the IF ... ENDIF lines; "SH"; "G0 X" SX " Y" SY
//    The lift first: "G0 Z" Z before the approach line.
void Start40(TNcBlock& b) {
    b.FirstTool();
    NcUseCounterLine(b.ctx);
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    b.ctx.HeaderCount = 0;
    NcToolVariableLines(b.ctx);
    b.Line({"IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))"});
    b.Line({"  Xcall $laenge"});
    b.Line({"ENDIF"});
    b.Line({"SH"});
    LiftBeforeFirstRapid(b, "G0 Z");
    b.A("G0 X", " Y");
}

// 41: raw "%12345*%" E; first tool; "G64 G17 G90 " + S + " M3 " + T; T + M6;
//    S + " M3"; R; PB1 (the lift first)
void Start41(TNcBlock& b) {
    b.Raw({"%12345*%", b.E()});
    b.FirstTool();
    b.Line({"G64 G17 G90 ", b.S(), " M3 ", b.T()});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    b.PB(1);
}

// 42: first tool; "G17 G21 G90 G40 G80 G98"; "G00 G91 G30Z0"; "G30X0Y0";
//    "M01"; T + M6; "G90 G54"; "G00 X" SX " Y" SY " " S " M03";
//    "G43 H" N2 " Z" Z; R
void Start42(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G17 G21 G90 G40 G80 G98"});
    b.OutInXFirst("G0 ");  // a standing mould: out in X before this row's own move
    b.Line({"G00 G91 G30Z0"});
    b.Line({"G30X0Y0"});
    b.Line({"M01"});
    b.Line({b.T(), b.M6()});
    b.Line({"G90 G54"});
    b.A("G00 X", " Y", " " + b.S() + " M03");
    b.Line({"G43 H", N2(b), " Z", b.Z()});
    b.R();
}

// 43: first tool; "G90 G80 G40 G17"; T + M6; "M3 " + S; "H" N# " Z" Z;
//    "E1 G0 X" SX " Y" SY; R
void Start43(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90 G80 G40 G17"});
    b.Line({b.T(), b.M6()});
    b.Line({"M3 ", b.S()});
    b.Line({"H", b.N(), " Z", b.Z()});
    b.A("E1 G0 X", " Y");
    b.R();
}

// 44: the robot program's declarations and initialisation, then
//    "PTP {X " SX " Y " SY " Z " Z "}" (no tool steps)
void Start44(TNcBlock& b) {
    b.Line({";--------- Deklarationsteil ---------"});
    b.Line({"EXT BAS (BAS_COMMAND :IN,REAL :IN )"});
    b.Line({"DECL AXIS HOME"});
    b.Raw({"\r\n"});
    b.Line({";---------- Initialisierung ---------"});
    b.Line({"BAS (#INITMOV,0 )"});
    b.Line({";Initialisierung von Geschwindigkeiten,"});
    b.Line({";Beschleunigungen, $BASE, $TOOL, etc."});
    b.Line({"HOME={AXIS: A1 0,A2 -90,A3 90,A4 0,A5 0,A6 0}"});
    b.Raw({"\r\n"});
    b.Line({";------------- Hauptteil ------------"});
    b.Line({"PTP HOME  ; SAK-Fahrt, Homeposition"});
    b.Raw({"\r\n"});
    b.A("PTP {X ", " Y ", " Z " + b.Z() + "}");
}

// 45: first tool; "G17"; "G90"; "G75"; S; "G00 " + T; "G00 X" SX " Y" SY
//    The lift first: "G00 Z" minus Z (its Z counts upwards negative) before the approach line.
void Start45(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G17"});
    b.Line({"G90"});
    b.Line({"G75"});
    b.Line({b.S()});
    b.Line({"G00 ", b.T()});
    LiftBeforeFirstRapidNegated(b, "G00 Z");
    b.A("G00 X", " Y");
}

// 46: first tool; T + " " + S + " M3"; R; A("G0 G40 G90 X" AX " Y" AY)
//    The lift first: "G0 Z" Z before the approach line.
void Start46(TNcBlock& b) {
    b.FirstTool();
    b.Line({b.T(), " ", b.S(), " M3"});
    b.R();
    LiftBeforeFirstRapid(b, "G0 Z");
    b.A("G0 G40 G90 X", " Y");
}

// 47: "BEGIN PGM " name " MM"; the BLK FORM0.1/0.2 lines; first tool;
//    "TOOL DEF " N# " L0 R0"; T + " " + S; "L R F" + M6; R;
//    "L X" SX " Y" SY " R FMAX M"; "L Z" Z " R FMAX M03"
//    The lift first: the Z line comes before the approach line.
void Start47(TNcBlock& b) {
    b.Line({"BEGIN PGM ", NcStartBlockName(b), " MM"});
    b.Line({"BLK FORM 0.1 Z X", b.Xmin(), " Y", b.Ymin(), " Z", b.Zmin()});
    b.Line({"BLK FORM 0.2 X", b.Xmax(), " Y", b.Ymax(), " Z", b.Top()});
    b.FirstTool();
    b.Line({"TOOL DEF ", b.N(), " L0 R0"});
    b.Line({b.T(), " ", b.S()});
    b.Line({"L R F", b.M6()});
    b.R();
    b.Line({"L Z", b.Z(), " R FMAX M03"});
    b.A("L X", " Y", " R FMAX M");
}

// 48: "G74"; first tool; "M06 " + T; "M25 " + S; "M10 O6.1"; "M10 O2.1"; R; PB1 (the lift first)
void Start48(TNcBlock& b) {
    b.Line({"G74"});
    b.FirstTool();
    b.Line({"M06 ", b.T()});
    b.Line({"M25 ", b.S()});
    b.Line({"M10 O6.1"});
    b.Line({"M10 O2.1"});
    b.R();
    b.PB(1);
}

// 49: "G0 G76 Z0 M5 M70"; "G22 V1"; "G54"; "G60 X0 Y0 Z0"; first tool; T;
//    M6; S + " M3"; R; PB2
void Start49(TNcBlock& b) {
    b.OutInXFirst("G0 ");  // a standing mould: out in X before this row's own move
    b.Line({"G0 G76 Z0 M5 M70"});
    b.Line({"G22 V1"});
    b.Line({"G54"});
    b.Line({"G60 X0 Y0 Z0"});
    b.FirstTool();
    b.Line({b.T()});
    b.Line({b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    b.PB(2);
}

// 50: first tool; T + M6; S + " M3"; R; only with the start position set
//    "G0 X" FX " Y" FY (the first move, rule F); otherwise no approach
//    The lift first: "G0 Z" Z before the approach, or as the last line.
void Start50(TNcBlock& b) {
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    LiftBeforeFirstRapid(b);
    if (NcStartPositionSet(b.ctx)) b.Fm("G0 X", " Y");
}

// 51: first tool; "G55 G00 Z" Z; start or first move; T + M6; S + " M3"; R
void Start51(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G55 G00 Z", b.Z()});
    StartOrFirst51(b);
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
}

// 52: "O1"; first tool; "G00 Z" Z; start or first move; T + M6; S + " M3";
//    R; C
void Start52(TNcBlock& b) {
    b.Line({"O1"});
    b.FirstTool();
    b.Line({"G00 Z", b.Z()});
    StartOrFirst51(b);
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    b.Line({b.C()});
}

// 53: "G17"; "G51"; "G54"; first tool; T + M6; "G40 " + S + " M3"; R;
//    A("G0 X" AX " Y" AY)
//    The lift first: "G0 Z" Z before the approach line.
void Start53(TNcBlock& b) {
    b.Line({"G17"});
    b.Line({"G51"});
    b.Line({"G54"});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({"G40 ", b.S(), " M3"});
    b.R();
    LiftBeforeFirstRapid(b, "G0 Z");
    b.A("G0 X", " Y");
}

// 54: "BEGIN PGM " name " MM"; BLK FORM0.1/0.2; first tool; T + " " + S; R;
//    A("L X" AX " Y" AY " R FMAX M"); "L Z" Z " R FMAX M03"
//    The lift first: the Z line comes before the approach line.
void Start54(TNcBlock& b) {
    b.Line({"BEGIN PGM ", NcStartBlockName(b), " MM"});
    b.Line({"BLK FORM0.1 Z X", b.Xmin(), " Y", b.Ymin(), " Z", b.Zmin()});
    b.Line({"BLK FORM0.2 X", b.Xmax(), " Y", b.Ymax(), " Z", b.Top()});
    b.FirstTool();
    b.Line({b.T(), " ", b.S()});
    b.R();
    b.Line({"L Z", b.Z(), " R FMAX M03"});
    b.A("L X", " Y", " R FMAX M");
}

// 55: cylinder radius; the extent into P2091..P2096; first tool; T + M6;
//    "G17"; "G60 X0"; "G40"; "G90"; S + " M03"; A("G0 X" AX " Y" AY);
//    "G0 Z" Z; R; C; rotary set-up unless the snippet files are used
//    The lift first: the Z line comes before the approach line.
void Start55(TNcBlock& b) {
    CylinderRadius(b);
    b.Line({"P2091=", b.Xmin()});
    b.Line({"P2092=", b.Xmax()});
    b.Line({"P2093=", b.Ymin()});
    b.Line({"P2094=", b.Ymax()});
    b.Line({"P2095=", b.Zmin()});
    b.Line({"P2096=", b.Top()});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({"G17"});
    b.OutInXFirst("G0 ");  // a standing mould: out in X before this row's own move
    b.Line({"G60 X0"});
    b.Line({"G40"});
    b.Line({"G90"});
    b.Line({b.S(), " M03"});
    b.Line({"G0 Z", b.Z()});
    b.A("G0 X", " Y");
    b.R();
    b.Line({b.C()});
    if (b.Settings().UseSnippetFiles != 1) NcCylinderLine(b.ctx);
}

// 56: first tool; "G17"; "G90"; T + M6; S + " M3"; R; C; A("G0 X" AX " Y" AY);
//    "G0 Z" Z
//    The lift first: the Z line comes before the approach line.
void Start56(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G17"});
    b.Line({"G90"});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    b.Line({b.C()});
    b.Line({"G0 Z", b.Z()});
    b.A("G0 X", " Y");
}

// 57: first tool; "G54"; then as 56
void Start57(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G54"});
    Start56(b);
}

// 58, 107: raw "%12345*%" E; first tool; "G64 G17 G90 "; T + M6; S + " M3";
//    R; C; A("G0 X" AX " Y" AY)
void Start58Rows(TNcBlock& b, bool lift) {
    b.Raw({"%12345*%", b.E()});
    b.FirstTool();
    b.Line({"G64 G17 G90 "});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    b.Line({b.C()});
    if (lift) LiftBeforeFirstRapid(b);
    b.A("G0 X", " Y");
}

// 58 lifts to the safety height before its approach; 107 does not: its
// S0 (the spindle line "S0 M3" of the first tool) is its tool-up word, and
// it has no Z word.
void Start58(TNcBlock& b) { Start58Rows(b, true); }
void Start107(TNcBlock& b) { Start58Rows(b, false); }

// 59: cylinder radius; first tool; T + M6; "G17"; "G60 X0"; "G40"; "G90";
//    "G0" + S + " M3"; dwell by speed; A("G0 X" AX " Y" AY); "G0 Z" Z; R; C;
//    "M10"; rotary set-up
//    The lift first: the Z line comes before the approach line.
void Start59(TNcBlock& b) {
    CylinderRadius(b);
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({"G17"});
    b.OutInXFirst("G0 ");  // a standing mould: out in X before this row's own move
    b.Line({"G60 X0"});
    b.Line({"G40"});
    b.Line({"G90"});
    b.Line({"G0", b.S(), " M3"});
    NcSpinUpDwellLine(b.ctx);
    b.Line({"G0 Z", b.Z()});
    b.A("G0 X", " Y");
    b.R();
    b.Line({b.C()});
    b.Line({"M10"});
    NcCylinderLine(b.ctx);
}

// 60: "O0200"; first tool; "G17 G40 G80 G90 G94 G98"; R; S + " M3"
//    The lift first: "G0 Z" Z as the last line.
void Start60(TNcBlock& b) {
    b.Line({"O0200"});
    b.FirstTool();
    b.Line({"G17 G40 G80 G90 G94 G98"});
    b.R();
    b.Line({b.S(), " M3"});
    LiftBeforeFirstRapid(b);
}

// 61: "G17 G40 G49 G80 G90"; first tool; T; M6; S + " M3"; R;
//    A("G0 G58 G43 X" AX " Y" AY " Z" Z " H" N# " " NT " " C)
//    The lift first: "G0 G58 G43 Z" Z " H" N# before the approach line.
void Start61(TNcBlock& b) {
    b.Line({"G17 G40 G49 G80 G90"});
    b.FirstTool();
    b.Line({b.T()});
    b.Line({b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    // The lift with the tool's length compensation, as the approach has it.
    LiftBeforeFirstRapid(b, "G0 G58 G43 Z", " H" + b.N());
    const std::string nt = b.NT();
    const std::string c = b.C();
    b.A("G0 G58 G43 X", " Y", " Z" + b.Z() + " H" + b.N() + " " + nt + " " + c);
}

// 62: first tool; "G90"; "G94"; "G17"; "G0 G53 Z0"; "G0 X0 Y0"; x, y := 0;
//    "M5"; T; M6; S + " M3"; R
void Start62(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90"});
    b.Line({"G94"});
    b.Line({"G17"});
    b.OutInXFirst("G0 ");  // a standing mould: out in X before this row's own move
    b.Line({"G0 G53 Z0"});
    b.Line({"G0 X0 Y0"});
    b.ctx.LastWritten.x = 0.0f;
    b.ctx.LastWritten.y = 0.0f;
    b.Line({"M5"});
    b.Line({b.T()});
    b.Line({b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
}

// 63: "G55"; "G92 X0 Y0 Z" + the job's zero Z; first tool; T + M6; S + " M3";
//    "M62"; R; A("G0 X" AX " Y" AY)
//    The lift first: "G0 Z" Z before the approach line.
void Start63(TNcBlock& b) {
    b.Line({"G55"});
    b.Line({"G92 X0 Y0 Z", b.Co(b.ctx.HeaderExtra)});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.Line({"M62"});
    b.R();
    LiftBeforeFirstRapid(b, "G0 Z");
    b.A("G0 X", " Y");
}

// 64: first tool; "TRANS Z" + the job's zero Z; T + " D1"; "L06"; S + " M3";
//    R; "G0 X" FX " Y" FY (always the first move)
//    The lift first: "G0 Z" Z before the approach line.
void Start64(TNcBlock& b) {
    b.FirstTool();
    b.Line({"TRANS Z", b.Co(b.ctx.HeaderExtra)});
    b.Line({b.T(), " D1"});
    b.Line({"L06"});
    b.Line({b.S(), " M3"});
    b.R();
    LiftBeforeFirstRapid(b, "G0 Z");
    b.Fm("G0 X", " Y");
}

// 65: first tool; "G54"; "G17"; "G90"; "G61.1"; T + M6; S + " M3";
//    "G0 X0 Y0"; "G43 Z3 H" N#; R; C; A("G0 X" AX " Y" AY); "G0 Z" Z
//    The lift first: "G0 Z" Z before "G0 X0 Y0".
void Start65(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G54"});
    b.Line({"G17"});
    b.Line({"G90"});
    b.Line({"G61.1"});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    LiftBeforeFirstRapid(b);
    b.Line({"G0 X0 Y0"});
    b.Line({"G43 Z3 H", b.N()});
    b.R();
    b.Line({b.C()});
    b.A("G0 X", " Y");
    b.Line({"G0 Z", b.Z()});
}

// 66: first tool; "G17"; "G90"; T + M6; S + " M3"; dwell by speed;
//    A("G0 X" AX " Y" AY); "G0 Z" Z; R; C
//    The lift first: the Z line comes before the approach line.
void Start66(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G17"});
    b.Line({"G90"});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    NcSpinUpDwellLine(b.ctx);
    b.Line({"G0 Z", b.Z()});
    b.A("G0 X", " Y");
    b.R();
    b.Line({b.C()});
}

// 67: "G17"; "G52"; first tool; T + M6; S + " M3"; R; C; A("G0 X" AX " Y" AY)
//    The lift first: "G0 Z" Z before the approach line.
void Start67(TNcBlock& b) {
    b.Line({"G17"});
    b.Line({"G52"});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    b.Line({b.C()});
    LiftBeforeFirstRapid(b, "G0 Z");
    b.A("G0 X", " Y");
}

// 68: the tolerance cycle; first tool; T + " " + S; "M3"; R;
//    A("L X" AX " Y" AY " FMAX"); "L Z" Z " FMAX"; C
//    The lift first: the Z line comes before the approach line.
void Start68(TNcBlock& b) {
    b.Line({"CYCL DEF 32.0 TOLERANZ"});
    b.Line({"CYCL DEF 32.1 T0.1"});
    b.FirstTool();
    b.Line({b.T(), " ", b.S()});
    b.Line({"M3"});
    b.R();
    b.Line({"L Z", b.Z(), " FMAX"});
    b.A("L X", " Y", " FMAX");
    b.Line({b.C()});
}

// 69: BLK FORM 0.1/0.2; first tool; "TOOL DEF " N# " L0 R0"; T + " " + S;
//    "L" + M6; R; C; A("L X" AX " Y" AY " F MAX"); "L Z" Z " F MAX M03"
//    The lift first: the Z line comes before the approach line.
void Start69(TNcBlock& b) {
    BlankForm(b);
    b.FirstTool();
    b.Line({"TOOL DEF ", b.N(), " L0 R0"});
    b.Line({b.T(), " ", b.S()});
    b.Line({"L", b.M6()});
    b.R();
    b.Line({b.C()});
    b.Line({"L Z", b.Z(), " F MAX M03"});
    b.A("L X", " Y", " F MAX");
}

// 70: first tool; "TOOL DEF " N# " L0 R0"; "L R0" + M6; T + " " + S; R; C;
//    A("L X" AX " Y" AY " F5000"); "L Z" Z " F5000 M03"
//    The lift first: the Z line comes before the approach line.
void Start70(TNcBlock& b) {
    b.FirstTool();
    b.Line({"TOOL DEF ", b.N(), " L0 R0"});
    b.Line({"L R0", b.M6()});
    b.Line({b.T(), " ", b.S()});
    b.R();
    b.Line({b.C()});
    b.Line({"L Z", b.Z(), " F5000 M03"});
    b.A("L X", " Y", " F5000");
}

// 71: BLK FORM 0.1/0.2; then the lines of 70
void Start71(TNcBlock& b) {
    BlankForm(b);
    Start70(b);
}

// 72: first tool; T; M6; S + " M3"; "G54"; "TRANS Z1000"; "G00 Z" Z; R; C;
//    A("G00 G40 G90 X" AX " Y" AY)
void Start72(TNcBlock& b) {
    b.FirstTool();
    b.Line({b.T()});
    b.Line({b.M6()});
    b.Line({b.S(), " M3"});
    b.Line({"G54"});
    b.Line({"TRANS Z1000"});
    b.Line({"G00 Z", b.Z()});
    b.R();
    b.Line({b.C()});
    b.A("G00 G40 G90 X", " Y");
}

// 73: "BLK FORM 0.1 Z X" xmin " Y" ymin " Z" (zmin - 5); "BLK FORM 0.2 X"
//    xmax " Y" ymax " Z" zmax; first tool; T + " " + S; "L" + M6 when M6 is
//    not empty; "L Z" Z " F MAX M03"; A("L X" AX " Y" AY " F MAX M13");
//    coolant not pending
void Start73(TNcBlock& b) {
    const TExtent3D& e = b.ctx.JobExtent;
    b.Line({"BLK FORM 0.1 Z X", b.Xmin(), " Y", b.Ymin(), " Z", b.Co(double(e.min.value) - 5.0)});
    b.Line({"BLK FORM 0.2 X", b.Xmax(), " Y", b.Ymax(), " Z", b.Zmax()});
    b.FirstTool();
    b.Line({b.T(), " ", b.S()});
    const std::string m6 = b.M6();
    if (!m6.empty()) b.Line({"L", m6});
    b.Line({"L Z", b.Z(), " F MAX M03"});
    b.A("L X", " Y", " F MAX M13");
    b.ctx.CoolantPending = 0;
}

// 74: "G0 X300 D0"; "G0 Z150 D0"; first tool; "G19 " T " D1 M7";
//    "SPOS[1]=0"; "TRACYL(" d ")"; "G54"; "TRANS X" r; "DIAMOF";
//    "G0 G40 G90 G94 Z0 Y0 " S " M2=3"; R; C; "G0 Z" AX " Y" minus AY
void Start74(TNcBlock& b) {
    const f32 d = b.Settings().CylinderDiameter;
    b.Line({"G0 X300 D0"});
    b.Line({"G0 Z150 D0"});
    b.FirstTool();
    b.Line({"G19 ", b.T(), " D1 M7"});
    b.Line({"SPOS[1]=0"});
    b.Line({"TRACYL(", FormatReal(0, 3, d), ")"});
    b.Line({"G54"});
    b.Line({"TRANS X", FormatReal(0, 3, d / 2.0f)});
    b.Line({"DIAMOF"});
    b.Line({"G0 G40 G90 G94 Z0 Y0 ", b.S(), " M2=3"});
    b.R();
    b.Line({b.C()});
    b.A([&b](f64 x, f64 y) { return "G0 Z" + b.Co(x) + " Y" + b.Co(-y); });
}

// 75: "G0 X300 D0"; "G0 Z150 D0"; first tool; "G17 " T " D1 M7";
//    "SPOS[1]=0"; "DIAMOF"; "TRANSMIT"; "G54"; "G0 G40 G90 G94 Z5 " S
//    " M2=3"; R; C; A("G0 X" AX " Y" AY)
//    The lift first: Z is this row's tool axis (the tool works on the
//    face), so "G0 Z150 D0" comes before the radial "G0 X300 D0", which
//    would otherwise drag a tool standing in the face across it.
void Start75(TNcBlock& b) {
    b.Line({"G0 Z150 D0"});
    b.Line({"G0 X300 D0"});
    b.FirstTool();
    b.Line({"G17 ", b.T(), " D1 M7"});
    b.Line({"SPOS[1]=0"});
    b.Line({"DIAMOF"});
    b.Line({"TRANSMIT"});
    b.Line({"G54"});
    b.Line({"G0 G40 G90 G94 Z5 ", b.S(), " M2=3"});
    b.R();
    b.Line({b.C()});
    b.A("G0 X", " Y");
}

// 76: raw "%" CR LF; "G55"; A("G0 X" AX " Y" AY); "G0 Z" Z; first tool;
//    T + M6; "G54"; "G43"; S; R; C only with coolant on
//    The lift first: the Z line comes before the approach line.
void Start76(TNcBlock& b) {
    b.Raw({"%\r\n"});
    b.Line({"G55"});
    b.Line({"G0 Z", b.Z()});
    b.A("G0 X", " Y");
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({"G54"});
    b.Line({"G43"});
    b.Line({b.S()});
    b.R();
    if (b.CoolantOn()) b.Line({b.C()});
}

// 77, 120: raw ";" name E; "G90 G17"; first tool; T + M6; tool measuring by
//    ToolSensorKind (1 "G383", 2 "G188", each with "G79" and the zero-point
//    line by WorkOffsetChoice); S + " M3"; R; PB1 (the lift first)
void Start77(TNcBlock& b) {
    b.Raw({";", NcStartBlockName(b), b.E()});
    b.Line({"G90 G17"});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    const i16 sensor = b.Settings().ToolSensorKind;
    if (sensor == 1 || sensor == 2) {
        b.Line({sensor == 1 ? "G383" : "G188"});
        b.Line({"G79"});
        switch (b.Settings().WorkOffsetChoice) {
            case 1: b.Line({"G59 P3"}); break;
            case 3: b.Line({"G54 P1"}); break;
            default: b.Line({";G59 P3"}); break;
        }
    }
    b.Line({b.S(), " M3"});
    b.R();
    b.PB(1);
}

// 79: A("G0 X" AX " Y" AY); TL(" G17 ", M6); "G68 P3"; PB1 (the lift first)
//    The lift first: "G0 Z" Z before its first approach line.
void Start79(TNcBlock& b) {
    LiftBeforeFirstRapid(b);
    b.A("G0 X", " Y");
    b.TL(" G17 ", b.M6());
    b.Line({"G68 P3"});
    b.PB(1);
}

// 80: "M90"; "G90"; "G75"; "G0 X" AX " Y" minus AY; first tool; T;
//    "G0 Z" minus Z; "M12"
//    The lift first: "G0 Z" minus Z (its Z counts upwards negative) before the approach line.
void Start80(TNcBlock& b) {
    b.Line({"M90"});
    b.Line({"G90"});
    b.Line({"G75"});
    LiftBeforeFirstRapidNegated(b, "G0 Z");
    b.A([&b](f64 x, f64 y) { return "G0 X" + b.Co(x) + " Y" + b.Co(-y); });
    b.FirstTool();
    b.Line({b.T()});
    b.Line({"G0 Z", b.MinusZ()});
    b.Line({"M12"});
}

// 81: path block tool := first tool, speed := first speed; "G17"; "G90";
//    "G75"; A("G0 X" AX " Y" AY); tool := that tool (whatever its number);
//    the tool or its name; "G97 " + S; R; A("G0 X" AX " Y" AY) once more
//    The lift first: "G00 Z" minus Z (its Z counts upwards negative) before the first approach line.
void Start81(TNcBlock& b) {
    TNcExportContext& ctx = b.ctx;
    ctx.RequestedTool = i32(u16(ctx.FirstToolNumber));
    ctx.SpindleSpeed = ctx.FirstSpindleSpeed;
    b.Line({"G17"});
    b.Line({"G90"});
    b.Line({"G75"});
    LiftBeforeFirstRapidNegated(b, "G00 Z");
    b.A("G0 X", " Y");
    ctx.CurrentTool = ctx.RequestedTool;
    b.Line({b.ToolOrName(false)});
    b.Line({"G97 ", b.S()});
    b.R();
    b.A("G0 X", " Y");
}

// 82: "G71 //in mm"; first tool; S; R; PB1 (the lift first)
void Start82(TNcBlock& b) {
    b.Line({"G71 //in mm"});
    b.FirstTool();
    b.Line({b.S()});
    b.R();
    b.PB(1);
}

// 83: first tool; "Z_HOCH"; "G501"; "G90 G40 G17"; the high-speed set-up;
//    T; M6; "D1"; "M13 M46 M21"; "M3 " + S; "G0 Z" Z; A("G0 X" AX " Y" AY);
//    R; C
void Start83(TNcBlock& b) {
    b.FirstTool();
    b.Line({"Z_HOCH"});
    b.Line({"G501"});
    b.Line({"G90 G40 G17"});
    b.Line({"HSCCFG(1,0.030,3,0.30)"});
    b.Line({"FFWON"});
    b.Line({"SOFT"});
    b.Line({b.T()});
    b.Line({b.M6()});
    b.Line({"D1"});
    b.Line({"M13 M46 M21"});
    b.Line({"M3 ", b.S()});
    b.Line({"G0 Z", b.Z()});
    b.A("G0 X", " Y");
    b.R();
    b.Line({b.C()});
}

// 84: path block tool := first tool, speed := first speed; "G15 H01";
//    "G53 Z100. M5"; tool := that tool; T + M6; "G90 G0 X" SX " Y" SY " Z" Z;
//    S + " M3"
void Start84(TNcBlock& b) {
    TNcExportContext& ctx = b.ctx;
    ctx.RequestedTool = i32(u16(ctx.FirstToolNumber));
    ctx.SpindleSpeed = ctx.FirstSpindleSpeed;
    b.Line({"G15 H01"});
    b.OutInXFirst("G0 ");  // a standing mould: out in X before this row's own move
    b.Line({"G53 Z100. M5"});
    ctx.CurrentTool = ctx.RequestedTool;
    b.Line({b.T(), b.M6()});
    b.A("G90 G0 X", " Y", " Z" + b.Z());
    b.Line({b.S(), " M3"});
}

// 85, 116: first tool; "G54"; "G17"; "G90"; T + M6; S + " M3";
//    A("G0 X" AX " Y" AY); "G43 Z3 H" N#; R; C
//    The lift first: "G0 Z" Z before the approach line.
void Start85(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G54"});
    b.Line({"G17"});
    b.Line({"G90"});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    LiftBeforeFirstRapid(b);
    b.A("G0 X", " Y");
    b.Line({"G43 Z3 H", b.N()});
    b.R();
    b.Line({b.C()});
}

// ---- Dialects 86 to 126 and 999 ----------------------------------------------

// The approach of 115, 121, 122, 125 (plunge: the first tool's offset) and
// of 123, 126 (the safety height kept): to the start position, or to the
// first move, after which the position takes it, rounded, at that height.
void ApproachFirstMove(TNcBlock& b, bool plunge) {
    TNcExportContext& ctx = b.ctx;
    if (NcStartPositionSet(ctx)) {
        b.Line({"G0 X", b.SX(), " Y", b.SY()});
        return;
    }
    b.Line({"G0 X", b.Co(ctx.FirstPoint.x), " Y", b.Co(ctx.FirstPoint.y)});
    if (plunge) b.Line({"G0 Z", b.Co(ctx.FirstRetract)});
    // Rounded in locals: the record's fields are packed.
    f32 x = ctx.FirstPoint.x, y = ctx.FirstPoint.y;
    f32 z = plunge ? -ctx.FirstRetract : -b.Settings().SafetyHeight;
    RoundToNcResolution(x, ctx);
    RoundToNcResolution(y, ctx);
    RoundToNcResolution(z, ctx);
    ctx.LastWritten.x = x;
    ctx.LastWritten.y = y;
    ctx.LastWritten.value = z;
}

// The rotary zero line of 105 and 114 by the rotary letter.
void RotaryZero(TNcBlock& b) {
    if (!b.RotaryOn()) return;
    switch (b.ctx.RotaryLetter) {
        case 1: b.Line({"L A0 F MAX"}); break;
        case 2: b.Line({"L B0 F MAX"}); break;
        case 3: b.Line({"L C0 F MAX"}); break;
        default: break;
    }
}

// 86: first tool; "G17"; "G40 G50 G80 G90 G91.1"; T + M6; "G43 H" N# " " S
//    " M3" when the stored dialect asks for G43, else S + " M3";
//    A("G0 X" AX " Y" AY); R; C
//    The lift first: "G0 Z" Z before the approach line.
void Start86(TNcBlock& b) {
    const TDinIsoSettings& s = b.Settings();
    b.FirstTool();
    b.Line({"G17"});
    b.Line({"G40 G50 G80 G90 G91.1"});
    b.Line({b.T(), b.M6()});
    if (DialectOptionsOf(s, StoredDinIsoDialect(s)).ToolCompG43 == 1) b.Line({"G43 H", b.N(), " ", b.S(), " M3"});
    else b.Line({b.S(), " M3"});
    LiftBeforeFirstRapid(b, "G0 Z");
    b.A("G0 X", " Y");
    b.R();
    b.Line({b.C()});
}

// 87: first tool; "G90"; T + M6; S; A("G00 X" AX " Y" AY); R; C
//    The lift first: "G00 Z" Z before the approach line.
void Start87(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90"});
    b.Line({b.T(), b.M6()});
    b.Line({b.S()});
    LiftBeforeFirstRapid(b, "G00 Z");
    b.A("G00 X", " Y");
    b.R();
    b.Line({b.C()});
}

// 88: first tool; "G90"; "G40"; "G17"; "G60 X0"; T + M6; S + " M3"; "M13";
//    A("G0 X" AX " Y" AY); "G0 Z" Z; R; C
//    The lift first: the Z line comes before the approach line.
void Start88(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90"});
    b.Line({"G40"});
    b.Line({"G17"});
    b.OutInXFirst("G0 ");  // a standing mould: out in X before this row's own move
    b.Line({"G60 X0"});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.Line({"M13"});
    b.Line({"G0 Z", b.Z()});
    b.A("G0 X", " Y");
    b.R();
    b.Line({b.C()});
}

// 90: first tool; "G90 G0 G17 G40"; "G49"; T + M6; S + " M03";
//    A("G0 X" AX " Y" AY); "G0 G43 Z" Z " H" N#; R; C
//    The lift first: "G0 G43 Z" Z " H" N# comes before the approach line.
void Start90(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90 G0 G17 G40"});
    b.Line({"G49"});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M03"});
    b.Line({"G0 G43 Z", b.Z(), " H", b.N()});
    b.A("G0 X", " Y");
    b.R();
    b.Line({b.C()});
}

// 91: cylinder radius; first tool; T + M6; "G17"; "G60 X0"; "G40"; "G90";
//    "G0" + S + " M3"; R; C; dwell by speed; start set: "G0 X" SX " Y" SY,
//    "G0 Z" Z; otherwise "G0 X" FX " Y" FY and no Z line; rotary set-up
//    The lift first: "G0 Z" Z before the approach line, also without the start position.
void Start91(TNcBlock& b) {
    CylinderRadius(b);
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({"G17"});
    b.OutInXFirst("G0 ");  // a standing mould: out in X before this row's own move
    b.Line({"G60 X0"});
    b.Line({"G40"});
    b.Line({"G90"});
    b.Line({"G0", b.S(), " M3"});
    b.R();
    b.Line({b.C()});
    NcSpinUpDwellLine(b.ctx);
    if (NcStartPositionSet(b.ctx)) {
        b.Line({"G0 Z", b.Z()});
        b.Line({"G0 X", b.SX(), " Y", b.SY()});
    } else {
        LiftBeforeFirstRapid(b);
        b.Fm("G0 X", " Y");
    }
    NcCylinderLine(b.ctx);
}

// 92: "G17"; first tool; T + M6; S + " M03"; "M8"; "G04 Q8";
//    A("G0 X" AX " Y" AY); R; C only with coolant on
//    The lift first: "G0 Z" Z before the approach line.
void Start92(TNcBlock& b) {
    b.Line({"G17"});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M03"});
    b.Line({"M8"});
    b.Line({"G04 Q8"});
    LiftBeforeFirstRapid(b, "G0 Z");
    b.A("G0 X", " Y");
    b.R();
    if (b.CoolantOn()) b.Line({b.C()});
}

// 93: BLK FORM 0.1/0.2; first tool; "TOOL DEF " N# " L0 R0"; T + " " + S;
//    "L M06"; R; C; A("L X" AX " Y" AY " F MAX")
//    The lift first: "L Z" Z " F MAX" before the approach line.
void Start93(TNcBlock& b) {
    BlankForm(b);
    b.FirstTool();
    b.Line({"TOOL DEF ", b.N(), " L0 R0"});
    b.Line({b.T(), " ", b.S()});
    b.Line({"L M06"});
    b.R();
    b.Line({b.C()});
    LiftBeforeFirstRapid(b, "L Z", " F MAX");
    b.A("L X", " Y", " F MAX");
}

// 94, 95: "G90 G17"; first tool; T + M6; S + " M03"; PB1 (the lift first); R
void Start94(TNcBlock& b) {
    b.Line({"G90 G17"});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M03"});
    b.PB(1);
    b.R();
}

// 96: "G90 G21 G17"; first tool; T + M6; S + " M03"; PB1 (the lift first); R
void Start96(TNcBlock& b) {
    b.Line({"G90 G21 G17"});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M03"});
    b.PB(1);
    b.R();
}

// 97: "G17"; "G52"; first tool; T + M6; "G40 " + S + " M3"; R; PB1 (the lift first)
void Start97(TNcBlock& b) {
    b.Line({"G17"});
    b.Line({"G52"});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({"G40 ", b.S(), " M3"});
    b.R();
    b.PB(1);
}

// 98: first tool; "G90"; T + M6; "G00 Z" Z " " S; A("G00 X" AX " Y" AY); R; C
void Start98(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90"});
    b.Line({b.T(), b.M6()});
    b.Line({"G00 Z", b.Z(), " ", b.S()});
    b.A("G00 X", " Y");
    b.R();
    b.Line({b.C()});
}

// 99: BLK FORM 0.1/0.2; "M126"; first tool; T + " " + S; "M3"; R; C; the
//    approach (with rotary output and no start position: 0 for the wrapped
//    axis, the position only rounded); "L Z" Z " FMAX"
//    The lift first: "L Z" Z " FMAX" comes before the approach line.
void Start99(TNcBlock& b) {
    TNcExportContext& ctx = b.ctx;
    BlankForm(b);
    b.Line({"M126"});
    b.FirstTool();
    b.Line({b.T(), " ", b.S()});
    b.Line({"M3"});
    b.R();
    b.Line({b.C()});
    b.Line({"L Z", b.Z(), " FMAX"});
    if (NcStartPositionSet(ctx)) {
        b.Line({"L X", b.SX(), " Y", b.SY(), " FMAX"});
    } else if (!b.RotaryOn()) {
        b.Fm("L X", " Y", " FMAX");
    } else {
        const std::string fx = b.Co(ctx.FirstPoint.x), fy = b.Co(ctx.FirstPoint.y), zero = b.Co(0.0);
        switch (ctx.WrapAxis) {
            case 1: b.Line({"L X", zero, " Y", fy, " FMAX"}); break;
            case 2: b.Line({"L X", fx, " Y", zero, " FMAX"}); break;
            default: b.Line({"L X", zero, " Y", zero, " FMAX"}); break;
        }
        f32 x = ctx.LastWritten.x, y = ctx.LastWritten.y;
        RoundToNcResolution(x, ctx);
        RoundToNcResolution(y, ctx);
        ctx.LastWritten.x = x;
        ctx.LastWritten.y = y;
    }
}

// 100: raw "%12345*%" E; first tool; "G64 G17 G90"; T + M6; S + " M3"; R; C;
//    start set: "G0 X" SX " Y" SY; otherwise "G0 X" FX " Y" 0 with the
//    position at the first move's x and 0, not rounded
//    The lift first: "G0 Z" Z before the approach line.
void Start100(TNcBlock& b) {
    TNcExportContext& ctx = b.ctx;
    b.Raw({"%12345*%", b.E()});
    b.FirstTool();
    b.Line({"G64 G17 G90"});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    b.Line({b.C()});
    LiftBeforeFirstRapid(b);
    if (NcStartPositionSet(ctx)) {
        b.Line({"G0 X", b.SX(), " Y", b.SY()});
    } else {
        b.Line({"G0 X", b.Co(ctx.FirstPoint.x), " Y", b.Co(0.0)});
        ctx.LastWritten.x = ctx.FirstPoint.x;
        ctx.LastWritten.y = 0.0f;
    }
}

// 101: first tool; the zero-point set-up lines; A("G0 X" AX " Y" AY);
//    "G193 X0 Y0 S1"; "S1T1"; "G1 F=P711 E=P713"; R; C; "M15" while the
//    arc mode is pending, which it then is no more
void Start101(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G17"});
    b.Line({"G90"});
    b.Line({"M160"});
    b.OutInXFirst("G0 ");  // a standing mould: out in X before this row's own move
    b.Line({"G0 Z0"});
    b.Line({"S2T0"});
    b.Line({"G0 X0 Y-1"});
    b.Line({"G22 L9055"});
    b.Line({"S0T0"});
    b.Line({"(HIER NULLPUNKTE EINGEBEN)"});
    b.A("G0 X", " Y");
    b.Line({"G193 X0 Y0 S1"});
    b.Line({"S1T1"});
    b.Line({"G1 F=P711 E=P713"});
    b.R();
    b.Line({b.C()});
    if (b.ctx.ArcModeState != 0) b.Line({"M15"});
    b.ctx.ArcModeState = 0;
}

// 102, 103: "G98"; "G01 E550 F12000"; "G54"; "G18"; "G01 X250 T00"; "Z150"
//    (no tool steps)
void Start102(TNcBlock& b) {
    b.Line({"G98"});
    b.Line({"G01 E550 F12000"});
    b.Line({"G54"});
    b.Line({"G18"});
    b.Line({"G01 X250 T00"});
    b.Line({"Z150"});
}

// 104: first tool; "G0 Z" Z; PB0; R; S + " M13"
void Start104(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G0 Z", b.Z()});
    b.PB(0);
    b.R();
    b.Line({b.S(), " M13"});
}

// 105: BLK FORM 0.1/0.2; first tool; T + " " + S; R; C; "M126";
//    A("L X" AX " Y" AY " F MAX"); "L Z" Z " F MAX M03"; rotary zero line
//    The lift first: the Z line comes before the approach line.
void Start105(TNcBlock& b) {
    BlankForm(b);
    b.FirstTool();
    b.Line({b.T(), " ", b.S()});
    b.R();
    b.Line({b.C()});
    b.Line({"M126"});
    b.Line({"L Z", b.Z(), " F MAX M03"});
    b.A("L X", " Y", " F MAX");
    RotaryZero(b);
}

// 106: the lines of 9 with the coolant-off line after "FASTVEL"
void Start106(TNcBlock& b) { Start9(b, true); }

// 108, 109: "G150 Y8999 E63 Z1"; first tool; T + M6; "G17"; "G40";
//    (108 with axis records: "G114 K=P781 B0 L2"); S + " M03";
//    "G60 X0 K1 E6"; "G0 X" SX " Y" SY; "G0 Z" Z, " B0" with axis records;
//    R; C
//    The lift first: the Z line comes before the approach line.
void Start108Lines(TNcBlock& b, bool withG114) {
    const bool aux = b.ctx.HasAuxAxes;
    b.OutInXFirst("G0 ");  // a standing mould: out in X before this row's own move
    b.Line({"G150 Y8999 E63 Z1"});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({"G17"});
    b.Line({"G40"});
    if (withG114 && aux) b.Line({"G114 K=P781 B0 L2"});
    b.Line({b.S(), " M03"});
    b.Line({"G60 X0 K1 E6"});
    b.Line({"G0 Z", b.Z(), aux ? " B0" : ""});
    b.A("G0 X", " Y");
    b.R();
    b.Line({b.C()});
}
void Start108(TNcBlock& b) { Start108Lines(b, true); }
void Start109(TNcBlock& b) { Start108Lines(b, false); }

// 110: first tool; "G90 G40 G17"; T + M6; S + " M3"; R; PB1 (the lift first)
void Start110(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90 G40 G17"});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    b.PB(1);
}

// 111: first tool; "G17"; "G40 G50 G80 G90 G91.1"; T + M6; S + " M3";
//    A("G0 X" AX " Y" AY); R; C
void Start111(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G17"});
    b.Line({"G40 G50 G80 G90 G91.1"});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.A("G0 X", " Y");
    b.R();
    b.Line({b.C()});
}

// 112: tool := first tool; "G90 G40 G17"; T + M6; speed := first speed;
//    S + " M3", or S alone for speed 0; R; PB1 (the lift first)
void Start112(TNcBlock& b) {
    TNcExportContext& ctx = b.ctx;
    ctx.CurrentTool = i32(u16(ctx.FirstToolNumber));
    b.Line({"G90 G40 G17"});
    b.Line({b.T(), b.M6()});
    ctx.SpindleSpeed = ctx.FirstSpindleSpeed;
    if (ctx.SpindleSpeed != 0.0f) b.Line({b.S(), " M3"});
    else b.Line({b.S()});
    b.R();
    b.PB(1);
}

// 114: BLK FORM 0.1/0.2; first tool; T + " " + S; R; "L M3"; C;
//    A("L X" AX " Y" AY " F MAX"); "L Z" Z " F MAX M03"; rotary zero line
//    The lift first: the Z line comes before the approach line.
void Start114(TNcBlock& b) {
    BlankForm(b);
    b.FirstTool();
    b.Line({b.T(), " ", b.S()});
    b.R();
    b.Line({"L M3"});
    b.Line({b.C()});
    b.Line({"L Z", b.Z(), " F MAX M03"});
    b.A("L X", " Y", " F MAX");
    RotaryZero(b);
}

// 115: raw "%" E; first tool; "G21 G90"; "G64"; T + M6; R; C; S + " M3";
//    approach with plunge
//    The lift first: "G0 Z" Z before the approach with plunge.
void Start115(TNcBlock& b) {
    b.Raw({"%", b.E()});
    b.FirstTool();
    b.Line({"G21 G90"});
    b.Line({"G64"});
    b.Line({b.T(), b.M6()});
    b.R();
    b.Line({b.C()});
    b.Line({b.S(), " M3"});
    LiftBeforeFirstRapid(b);
    ApproachFirstMove(b, true);
}

// 117: raw "%" E; first tool; "G21 G90"; "G64"; T + M6; R; C; S + " M3";
//    A("G0 X" AX " Y" AY)
void Start117(TNcBlock& b) {
    b.Raw({"%", b.E()});
    b.FirstTool();
    b.Line({"G21 G90"});
    b.Line({"G64"});
    b.Line({b.T(), b.M6()});
    b.R();
    b.Line({b.C()});
    b.Line({b.S(), " M3"});
    b.A("G0 X", " Y");
}

// 118: first tool; "G54 G17 G21"; "G40 G43 G90"; T + M6; "G43"; R; C;
//    S + " M03"; "G94"; A("G0 X" AX " Y" AY)
//    The lift first: "G0 Z" Z before the approach line.
void Start118(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G54 G17 G21"});
    b.Line({"G40 G43 G90"});
    b.Line({b.T(), b.M6()});
    b.Line({"G43"});
    b.R();
    b.Line({b.C()});
    b.Line({b.S(), " M03"});
    b.Line({"G94"});
    LiftBeforeFirstRapid(b);
    b.A("G0 X", " Y");
}

// 119: first tool; "G90 G40 G49 G17"; T + M6; "G0 G43 H" N# " Z" Z; R;
//    S + " M3"; A("G0 X" AX " Y" AY)
void Start119(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90 G40 G49 G17"});
    b.Line({b.T(), b.M6()});
    b.Line({"G0 G43 H", b.N(), " Z", b.Z()});
    b.R();
    b.Line({b.S(), " M3"});
    b.A("G0 X", " Y");
}

// 121, 122: raw "%" E; first tool; "G21 G90"; "G64"; T + M6; approach with
//    plunge (no spindle or coolant line, coolant left as it was)
//    The lift first: "G0 Z" Z before the approach with plunge.
void Start121(TNcBlock& b) {
    b.Raw({"%", b.E()});
    b.FirstTool();
    b.Line({"G21 G90"});
    b.Line({"G64"});
    b.Line({b.T(), b.M6()});
    LiftBeforeFirstRapid(b);
    ApproachFirstMove(b, true);
}

// 123: first tool; "G90 G40 G17"; T + M6; S + " M3"; "G0 Z" Z " H" tool
//    (32 bits); approach keeping Z
void Start123(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90 G40 G17"});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.Line({"G0 Z", b.Z(), " H", std::to_string(b.ctx.CurrentTool)});
    ApproachFirstMove(b, false);
}

// 124: first tool; "G90 G40 G17 G49 G64 G80 G99"; "G0 G53 Z-1"; "G54";
//    T + M6; S + " M3"; R; PB2
void Start124(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90 G40 G17 G49 G64 G80 G99"});
    b.OutInXFirst("G0 ");  // a standing mould: out in X before this row's own move
    b.Line({"G0 G53 Z-1"});
    b.Line({"G54"});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    b.PB(2);
}

// 125: first tool; "G90 G40 G17"; T + M6; S + " M3"; approach with plunge
//    The lift first: "G0 Z" Z before the approach with plunge.
void Start125(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90 G40 G17"});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    LiftBeforeFirstRapid(b);
    ApproachFirstMove(b, true);
}

// 126: first tool; "G21 G80 G90 G94 G17"; work offset; "M5"; T + M6;
//    S + " M3"; R; "G43 H" N#; approach keeping Z
//    The lift first: "G0 Z" Z before the approach keeping Z.
void Start126(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G21 G80 G90 G94 G17"});
    WorkOffset(b);
    b.Line({"M5"});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    b.Line({"G43 H", b.N()});
    LiftBeforeFirstRapid(b);
    ApproachFirstMove(b, false);
}

// 999: "G91"; A("G0 X" AX " Y" AY) (no tool steps)
void Start999(TNcBlock& b) {
    b.Line({"G91"});
    b.A("G0 X", " Y");
}

// ---- The table ---------------------------------------------------------------

// Indexed as the traits table: dialect 0..126, row 127 for 999.
constexpr TStartRow kStartRows[kDinIsoDialectSlots] = {
    /*   0 */ Start0,   Start1,   Start2,   Start3,   Start4,   Start5,   Start6,   Start7,   Start8,   Start9,
    /*  10 */ Start8,   Start11,  Start12,  Start13,  Start14,  Start15,  Start16,  Start15,  Start18,  Start19,
    /*  20 */ Start20,  Start21,  Start22,  Start23,  Start24,  Start25,  Start26,  Start27,  Start28,  Start29,
    /*  30 */ Start30,  Start31,  Start32,  Start33,  Start34,  Start35,  Start36,  Start37,  Start38,  Start39,
    /*  40 */ Start40,  Start41,  Start42,  Start43,  Start44,  Start45,  Start46,  Start47,  Start48,  Start49,
    /*  50 */ Start50,  Start51,  Start52,  Start53,  Start54,  Start55,  Start56,  Start57,  Start58,  Start59,
    /*  60 */ Start60,  Start61,  Start62,  Start63,  Start64,  Start65,  Start66,  Start67,  Start68,  Start69,
    /*  70 */ Start70,  Start71,  Start72,  Start73,  Start74,  Start75,  Start76,  Start77,  Start2,   Start79,
    /*  80 */ Start80,  Start81,  Start82,  Start83,  Start84,  Start85,  Start86,  Start87,  Start88,  Start28,
    /*  90 */ Start90,  Start91,  Start92,  Start93,  Start94,  Start94,  Start96,  Start97,  Start98,  Start99,
    /* 100 */ Start100, Start101, Start102, Start102, Start104, Start105, Start106, Start107, Start108, Start109,
    /* 110 */ Start110, Start111, Start112, Start25,  Start114, Start115, Start85,  Start117, Start118, Start119,
    /* 120 */ Start77,  Start121, Start121, Start123, Start124, Start125, Start126,
    /* 999 */ Start999,
};

}  // namespace

void WriteNcStartBlock(TNcExportContext& ctx) {
    TNcBlock b{ctx, {}};
    ctx.StartOutPending = NcStandingMouldStart(ctx);
    ctx.StartLiftInLine = false;
    kStartRows[NcDialectRow(ctx.Dialect)](b);
    ctx.StartOutPending = false;
    ctx.StartLiftInLine = false;
}

}  // namespace quor
