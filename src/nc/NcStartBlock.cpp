// Sections: the steps shared by several rows; the rows of dialects 0 to
// 39, one routine each (dialects that write the same share one); the table
// that gives every dialect its row.
#include "nc/NcStartBlock.h"

#include <cmath>

#include "foundation/base/StandIns.h"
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

// The tool line of dialects 25, 81 and 113: the tool by name when the
// stored dialect's tool-change code is 2, else the tool call.
std::string ToolOrName(TNcBlock& b) {
    const TDinIsoSettings& s = b.Settings();
    if (DialectOptionsOf(s, StoredDinIsoDialect(s)).ToolChangeCode != 2) return b.T();
    std::string name = b.ctx.ToolName.Str();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return "G00 C" + name;
}

std::string Name(const TNcBlock& b) { return b.ctx.ProgramName.Str(); }

// ---- Dialects 0 to 39 ---------------------------------------------------------

// 0: StartBlockLine when not empty; first tool; T + M6; S + " M3"; PB2
void Start0(TNcBlock& b) {
    b.Line({b.Settings().StartBlockLine.Str()});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.PB(2);
}

// 1: raw "%" name " G71" E; "G30 G17 X" xmin " Y" ymin " Z" zmin;
//    "G31 G90 X" xmax " Y" ymax " Z" top; TL(" G17 ", M6);
//    "G00 G40 G90 X" SX " Y" SY; "G00 Z" Z
void Start1(TNcBlock& b) {
    b.Raw({"%", Name(b), " G71", b.E()});
    b.Line({"G30 G17 X", b.Xmin(), " Y", b.Ymin(), " Z", b.Zmin()});
    b.Line({"G31 G90 X", b.Xmax(), " Y", b.Ymax(), " Z", b.Top()});
    b.TL(" G17 ", b.M6());
    b.A("G00 G40 G90 X", " Y");
    b.Line({"G00 Z", b.Z()});
}

// 2, 78: "G90"; snippet; "G52"; first tool; T; S; R; A("G0 X" AX " Y" AY);
//    feed 0.85; "G0 Z" Z; "G1 Z" first tool offset + F; z := minus that offset
void Start2(TNcBlock& b) {
    b.Line({"G90"});
    WriteNcSnippetFile(kSnippetHead, b.ctx);
    b.Line({"G52"});
    b.FirstTool();
    b.Line({b.T()});
    b.Line({b.S()});
    b.R();
    b.A("G0 X", " Y");
    b.ctx.LastFeed = 0.85f;
    b.Line({"G0 Z", b.Z()});
    b.Line({"G1 Z", b.Co(b.ctx.FirstRetract), b.F()});
    b.ctx.LastWritten.value = -b.ctx.FirstRetract;
}

// 3: raw "%" E; TL(" ", empty); PB2; feed 0
void Start3(TNcBlock& b) {
    b.Raw({"%", b.E()});
    b.TL(" ", "");
    b.PB(2);
    b.F0();
}

// 4: "G90"; "R X" SX " Y" SY; first tool; "R Z10."; "M05"; "G49 R";
//    T + " M06"; "G48 R"; "M03" + S + " R Z" + Z
void Start4(TNcBlock& b) {
    b.Line({"G90"});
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
void Start5(TNcBlock& b) {
    b.Line({"G98 X", b.Co(b.LLxmin()), " Y", b.Co(b.LLymin()), " Z", b.Zmin(), " I", b.Co(b.LLxmax()), " J",
            b.Co(b.LLymax()), " K", b.Top()});
    b.Line({"G54"});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    NcDwellLine(b.ctx);
    b.R();
    b.Fm("G0 G40 G90 X", " Y");
}

// 6: raw "%12345*%" E; first tool; "G64 G17 G90" + S + " M3 " + T; T + M6;
//    S + " M3"; R; PB2
void Start6(TNcBlock& b) {
    b.Raw({"%12345*%", b.E()});
    b.FirstTool();
    b.Line({"G64 G17 G90", b.S(), " M3 ", b.T()});
    b.Line({b.T(), b.M6()});
    b.Line({b.S(), " M3"});
    b.R();
    b.PB(2);
}

// 7: raw ";" name E; "G90 G17"; first tool; T + M6; G188 line; S + " M3"; R; PB2
void Start7(TNcBlock& b) {
    b.Raw({";", Name(b), b.E()});
    b.Line({"G90 G17"});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    NcG188Line(b.ctx);
    b.Line({b.S(), " M3"});
    b.R();
    b.PB(2);
}

// 8, 10: raw "%1" E; "G0 G90 X" SX " Y" SY " Z" Z; "G0 Z" Z (no tool steps)
void Start8(TNcBlock& b) {
    b.Raw({"%1", b.E()});
    b.A("G0 G90 X", " Y", " Z" + b.Z());
    b.Line({"G0 Z", b.Z()});
}

// 9: "FASTVEL " rapid speed in um/s; "FASTABS X" SX " Y" SY, the position
//    taken unrounded, or "FASTABS X" FX " Y" FY; "FASTABS Z" Z; z at safety
void Start9(TNcBlock& b) {
    TNcExportContext& ctx = b.ctx;
    b.Line({"FASTVEL ", FormatNcInteger(double(b.Settings().RapidSpeed) * 1000000.0 / 60.0)});
    if (NcStartPositionSet(ctx)) {
        b.Line({"FASTABS X", b.SX(), " Y", b.SY()});
        ctx.LastWritten.x = b.Settings().StartPosX;
        ctx.LastWritten.y = b.Settings().StartPosY;
    } else {
        b.Fm("FASTABS X", " Y");
    }
    b.Line({"FASTABS Z", b.Z()});
    ctx.LastWritten.value = -b.Settings().SafetyHeight;
}

// 11: raw "%PM" E; raw "N9001" E; "G90"; first tool; "G18 " + T + M6;
//    "G40 " + S + " M3"; R; "G0 X" minus AX " Z" AY
void Start11(TNcBlock& b) {
    b.Raw({"%PM", b.E()});
    b.Raw({"N9001", b.E()});
    b.Line({"G90"});
    b.FirstTool();
    b.Line({"G18 ", b.T(), b.M6()});
    b.Line({"G40 ", b.S(), " M3"});
    b.R();
    b.A([&b](f64 x, f64 y) { return "G0 X" + b.Co(-x) + " Z" + b.Co(y); });
}

// 12: "G0"; "(UOT,1,X0,Y0,Z-240)"; "G17"; "M05 S0"; "G79 Z0"; first tool;
//    T + M6; "h" + N#; "M3 " + S; R; C; "G0 G90"
void Start12(TNcBlock& b) {
    b.Line({"G0"});
    b.Line({"(UOT,1,X0,Y0,Z-240)"});
    b.Line({"G17"});
    b.Line({"M05 S0"});
    b.Line({"G79 Z0"});
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({"h", b.N()});
    b.Line({"M3 ", b.S()});
    b.R();
    b.Line({b.C()});
    b.Line({"G0 G90"});
}

// 13: TL(" G17 ", M6); PB2
void Start13(TNcBlock& b) {
    b.TL(" G17 ", b.M6());
    b.PB(2);
}

// 14: first tool; T + " L31"; "M3 " + S; "M41"; R; PB2
void Start14(TNcBlock& b) {
    b.FirstTool();
    b.Line({b.T(), " L31"});
    b.Line({"M3 ", b.S()});
    b.Line({"M41"});
    b.R();
    b.PB(2);
}

// 15, 17: first tool; T; S + " M3"; R; PB2
void Start15(TNcBlock& b) {
    b.FirstTool();
    b.Line({b.T()});
    b.Line({b.S(), " M3"});
    b.R();
    b.PB(2);
}

// 16: first tool; T + M6; S; R; PB2; C
void Start16(TNcBlock& b) {
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S()});
    b.R();
    b.PB(2);
    b.Line({b.C()});
}

// 18: raw "%" name ",MX," CR LF; first tool; "G90"; "G94"; "G54"; "G17";
//    PB2; T; M6; "G43"; S + " M3"; R
void Start18(TNcBlock& b) {
    b.Raw({"%", Name(b), ",MX,\r\n"});
    b.FirstTool();
    b.Line({"G90"});
    b.Line({"G94"});
    b.Line({"G54"});
    b.Line({"G17"});
    b.PB(2);
    b.Line({b.T()});
    b.Line({b.M6()});
    b.Line({"G43"});
    b.Line({b.S(), " M3"});
    b.R();
}

// 19: raw "%1" E; "G0 G90 X" SX " Y" SY " Z" Z; first tool; M6 + " " + T;
//    "M100 " + T; S; R
void Start19(TNcBlock& b) {
    b.Raw({"%1", b.E()});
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
void Start20(TNcBlock& b) {
    CylinderRadius(b);
    b.FirstTool();
    b.Line({b.Prefix(), b.T(), b.M6()});
    b.Line({"G17"});
    b.Line({"G60 X0"});
    b.Line({"G40"});
    b.Line({"G90"});
    b.Line({b.S(), " M03"});
    NcSpinUpDwellLine(b.ctx);
    b.A("G0 X", " Y");
    b.Line({"G0 Z", b.Z()});
    b.R();
    b.Line({b.C()});
    NcCylinderLine(b.ctx);
}

// 21: first tool; T + M6; "G0 X" SX " Y" SY; "G0 Z" Z; R; S + " M3"
void Start21(TNcBlock& b) {
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.A("G0 X", " Y");
    b.Line({"G0 Z", b.Z()});
    b.R();
    b.Line({b.S(), " M3"});
}

// 22: "BEGIN PGM " name " MM"; "BLK FORM0.1 Z X" xmin " Y" ymin " Z" zmin;
//    "BLK FORM0.2 X" xmax " Y" ymax " Z" top; first tool; T + " " + S;
//    "L R F" + M6; R; "L X" SX " Y" SY " R FMAX M"; "L Z" Z " R FMAX M"
void Start22(TNcBlock& b) {
    b.Line({"BEGIN PGM ", Name(b), " MM"});
    b.Line({"BLK FORM0.1 Z X", b.Xmin(), " Y", b.Ymin(), " Z", b.Zmin()});
    b.Line({"BLK FORM0.2 X", b.Xmax(), " Y", b.Ymax(), " Z", b.Top()});
    b.FirstTool();
    b.Line({b.T(), " ", b.S()});
    b.Line({"L R F", b.M6()});
    b.R();
    b.A("L X", " Y", " R FMAX M");
    b.Line({"L Z", b.Z(), " R FMAX M"});
}

// 23: first tool; "G90"; "G01 G42"; R
void Start23(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90"});
    b.Line({"G01 G42"});
    b.R();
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
void Start25(TNcBlock& b) {
    TNcExportContext& ctx = b.ctx;
    ctx.RequestedTool = i32(u16(ctx.FirstToolNumber));
    ctx.SpindleSpeed = ctx.FirstSpindleSpeed;
    b.Line({"G17"});
    b.Line({"G90"});
    b.Line({"G75"});
    if (ctx.RequestedTool <= 1000) {
        ctx.CurrentTool = ctx.RequestedTool;
        b.Line({ToolOrName(b)});
        b.Line({"G97 ", b.S()});
        b.R();
    }
    b.A("G00 X", " Y");
}

// 26: first tool; "G90 G80 G40 G00 G21"; T + M6; "G43 H" + N#; S + " M3";
//    A("G0 X" AX " Y" AY); "G0 Z" Z; R
void Start26(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G90 G80 G40 G00 G21"});
    b.Line({b.T(), b.M6()});
    b.Line({"G43 H", b.N()});
    b.Line({b.S(), " M3"});
    b.A("G0 X", " Y");
    b.Line({"G0 Z", b.Z()});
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

// 28: first tool; "G17 G40 G80 G90 G94 G98"; T + M6; PB0; R; S + " M3"
void Start28(TNcBlock& b) {
    b.FirstTool();
    b.Line({"G17 G40 G80 G90 G94 G98"});
    b.Line({b.T(), b.M6()});
    b.PB(0);
    b.R();
    b.Line({b.S(), " M3"});
}

// 29: first tool; "G90 G00 X" SX " Y" SY; R
void Start29(TNcBlock& b) {
    b.FirstTool();
    b.A("G90 G00 X", " Y");
    b.R();
}

// 30: first tool; "G00 X" FX " Y" FY; "G00 Z" Z; R
void Start30(TNcBlock& b) {
    b.FirstTool();
    b.Fm("G00 X", " Y");
    b.Line({"G00 Z", b.Z()});
    b.R();
}

// 31: first tool; "!1 SBC 0 0"; "$1"; "VEL X10000 Y10000 Z2000"; the SCZ
//    line by the dialect-31 answer; "MOV X" SX " Y" SY; "MOV Z" minus Z; S;
//    R; "SCI" not written
void Start31(TNcBlock& b) {
    b.FirstTool();
    b.Line({"!1 SBC 0 0"});
    b.Line({"$1"});
    b.Line({"VEL X10000 Y10000 Z2000"});
    b.Line({b.ctx.Dialect31Answer ? "SCZ XVV30 YVV31 ZVV32" : "SCZ X0.00 Y0.00 ZVV32"});
    b.A("MOV X", " Y");
    b.Line({"MOV Z", b.MinusZ()});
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
void Start35(TNcBlock& b) {
    b.FirstTool();
    b.Line({b.T(), b.M6()});
    b.Line({b.S()});
    b.R();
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
void Start39(TNcBlock& b) {
    b.Line({":P2011=0"});
    b.FirstTool();
    b.Line({b.Prefix(), b.T(), b.M6()});
    b.Line({"G17"});
    b.Line({"G60 X0"});
    b.Line({"G40"});
    b.Line({"G90"});
    b.Line({b.S(), " M03"});
    NcSpinUpDwellLine(b.ctx);
    b.A("G0 X", " Y");
    b.Line({"G0 Z", b.Z(), " B0"});
    b.R();
    b.Line({b.C()});
    b.Line({"M114"});
}

// Dialects 40 to 126 and 999 come with the rest of the program header;
// until then their row says that it ran.
void StartPending(TNcBlock&) { NoteStandInCall("NcStartBlock.rows40to126and999"); }

// ---- The table ---------------------------------------------------------------

// Indexed as the traits table: dialect 0..126, row 127 for 999.
constexpr TStartRow kStartRows[kDinIsoDialectSlots] = {
    /*   0 */ Start0,  Start1,  Start2,  Start3,  Start4,  Start5,  Start6,  Start7,  Start8,  Start9,
    /*  10 */ Start8,  Start11, Start12, Start13, Start14, Start15, Start16, Start15, Start18, Start19,
    /*  20 */ Start20, Start21, Start22, Start23, Start24, Start25, Start26, Start27, Start28, Start29,
    /*  30 */ Start30, Start31, Start32, Start33, Start34, Start35, Start36, Start37, Start38, Start39,
    /*  40 */ StartPending, StartPending, StartPending, StartPending, StartPending,
    /*  45 */ StartPending, StartPending, StartPending, StartPending, StartPending,
    /*  50 */ StartPending, StartPending, StartPending, StartPending, StartPending,
    /*  55 */ StartPending, StartPending, StartPending, StartPending, StartPending,
    /*  60 */ StartPending, StartPending, StartPending, StartPending, StartPending,
    /*  65 */ StartPending, StartPending, StartPending, StartPending, StartPending,
    /*  70 */ StartPending, StartPending, StartPending, StartPending, StartPending,
    /*  75 */ StartPending, StartPending, StartPending, Start2,       StartPending,
    /*  80 */ StartPending, StartPending, StartPending, StartPending, StartPending,
    /*  85 */ StartPending, StartPending, StartPending, StartPending, StartPending,
    /*  90 */ StartPending, StartPending, StartPending, StartPending, StartPending,
    /*  95 */ StartPending, StartPending, StartPending, StartPending, StartPending,
    /* 100 */ StartPending, StartPending, StartPending, StartPending, StartPending,
    /* 105 */ StartPending, StartPending, StartPending, StartPending, StartPending,
    /* 110 */ StartPending, StartPending, StartPending, Start25,      StartPending,
    /* 115 */ StartPending, StartPending, StartPending, StartPending, StartPending,
    /* 120 */ StartPending, StartPending, StartPending, StartPending, StartPending,
    /* 125 */ StartPending, StartPending,
    /* 999 */ StartPending,
};

}  // namespace

void WriteNcStartBlock(TNcExportContext& ctx) {
    TNcBlock b{ctx, {}};
    kStartRows[NcDialectRow(ctx.Dialect)](b);
}

}  // namespace quor
