// Sections: the per-dialect table of the four steps (built from the lists
// of dialects each form applies to); the steps; the move text.
#include "nc/NcLinearMove.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "foundation/base/KernelSignals.h"
#include "foundation/files/MessageTexts.h"
#include "nc/DialectTraits.h"
#include "nc/NcBlockNotation.h"
#include "nc/NcMachineWords.h"
#include "nc/NcOutput.h"
#include "nc/NcToolWords.h"
#include "nc/NcWords.h"
#include "platform/Raster.h"

namespace quor {

namespace {

// Spindle change.
enum class Sp : u8 {
    Append,    // the text gets " " + S
    Line,      // S as a line
    LineM03,   // S + " M03"
    LineM3,    // S + " M3"
    G97,       // "G97 " + S
    G0M3,      // "G0 " + S + " M3"
    M3S,       // "M3 " + S
    G1,        // "G1" + S
    AppendM3,  // the text gets " " + S + " M3"
    Queue,     // queued spindle text := S
    None,
};

// Feed change.
enum class Fd : u8 {
    Append,  // the text gets F
    Line,    // F as a line
    G1,      // "G1" + F as a line
    G27,     // " G27" after a tool call, then F appended
    Queue,   // queued feed text := F
    None,
};

// Coolant due.
enum class Cl : u8 {
    Keep,        // nothing; the coolant stays due
    Append,      // the text gets " " + C
    Line,        // C as a line
    LineIfOn,    // C as a line with coolant on, else nothing
    AppendIfOn,  // " " + C appended with coolant on, else nothing
    G0Line,      // "G0 " + C as a line, then "G1" + text, text emptied
    Queue,       // queued coolant text := " " + C
    QueueLM3,    // "L M3" as a line, then queued := " " + C
    Drop,        // not due any more, nothing written
};

// Move line.
enum class Mv : u8 {
    G1,         // "G1" + text
    G01,        // "G01" + text
    Moveabs,    // "MOVEABS" + text
    Moveabs106, // coolant on line; "MOVEABS" + text
    LR,         // "L" + text + " R" + feed + coolant + spindle queued
    LQueued,    // "L" + text + feed + coolant + spindle queued
    L,          // "L" + text
    DrillHead,  // head selection above tool 1000; "G01" + text
    Lin,        // "SCI" first; "LIN" + text
    LinBraces,  // "LIN {" + text + "}"
    M14,        // "M14" unless written; "G1" + text
};

struct TMoveRow {
    Sp spindle = Sp::Append;
    Fd feed = Fd::Append;
    Cl coolant = Cl::Keep;
    Mv move = Mv::G1;
    bool markers = false;    // " F" and " M" queued when unchanged
    bool keepsDepth = false; // the move keeps the depth written last
};

struct TMoveTable {
    TMoveRow rows[kDinIsoDialectSlots];
};

constexpr int Row(int d) { return d == 999 ? kDinIsoDialectSlots - 1 : d; }

constexpr TMoveTable BuildMoveTable() {
    TMoveTable t{};
    const auto sp = [&t](std::initializer_list<int> ds, Sp v) {
        for (int d : ds) t.rows[Row(d)].spindle = v;
    };
    const auto fd = [&t](std::initializer_list<int> ds, Fd v) {
        for (int d : ds) t.rows[Row(d)].feed = v;
    };
    const auto cl = [&t](std::initializer_list<int> ds, Cl v) {
        for (int d : ds) t.rows[Row(d)].coolant = v;
    };
    const auto mv = [&t](std::initializer_list<int> ds, Mv v) {
        for (int d : ds) t.rows[Row(d)].move = v;
    };

    sp({2, 9, 31, 36, 51, 52, 78, 84}, Sp::Line);
    sp({20, 39, 55, 56, 57, 108, 109}, Sp::LineM03);
    sp({61, 62, 63, 64, 65, 66, 67, 72, 85, 86, 88, 116, 126}, Sp::LineM3);
    sp({25, 81, 113}, Sp::G97);
    sp({59, 91}, Sp::G0M3);
    sp({83}, Sp::M3S);
    sp({101}, Sp::G1);
    sp({21}, Sp::AppendM3);
    sp({22, 47, 54, 68, 69, 70, 71, 73, 93, 99, 105, 114}, Sp::Queue);
    sp({38, 999}, Sp::None);

    fd({9, 31}, Fd::Line);
    fd({101}, Fd::G1);
    fd({12}, Fd::G27);
    fd({22, 47, 54, 69, 70, 71, 73, 93, 105, 114}, Fd::Queue);
    fd({38}, Fd::None);

    cl({0,  1,  3,  4,  5,  6,  7,  8,  10, 11, 13,  14,  15,  16,  17,  18,  19,  20,  26,  28,  32,  33, 34,
        35, 36, 37, 39, 40, 41, 42, 46, 51, 52, 53,  55,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66, 67,
        68, 72, 77, 79, 83, 84, 85, 86, 87, 88, 89,  90,  91,  97,  98,  99,  100, 101, 107, 108, 109, 110,
        111, 112, 115, 116, 117, 120, 123, 126},
       Cl::Append);
    cl({2, 9, 78}, Cl::Line);
    cl({24, 43, 56, 119}, Cl::LineIfOn);
    cl({124, 125}, Cl::AppendIfOn);
    cl({12}, Cl::G0Line);
    cl({22, 47, 54, 69, 70, 71, 73, 105}, Cl::Queue);
    cl({114}, Cl::QueueLM3);
    cl({25, 27, 29, 30, 31, 44, 45, 81, 82, 104, 113, 999}, Cl::Drop);

    mv({1, 30, 33, 36, 42, 45, 51, 52, 72, 81, 87, 102, 103}, Mv::G01);
    mv({9}, Mv::Moveabs);
    mv({106}, Mv::Moveabs106);
    mv({22, 47, 54}, Mv::LR);
    mv({69, 70, 71, 73, 93, 105, 114}, Mv::LQueued);
    mv({68, 99}, Mv::L);
    mv({25, 113}, Mv::DrillHead);
    mv({31}, Mv::Lin);
    mv({44}, Mv::LinBraces);
    mv({101}, Mv::M14);

    for (int d : {22, 47, 54}) t.rows[d].markers = true;
    t.rows[100].keepsDepth = true;
    return t;
}

constexpr TMoveTable kMoveTable = BuildMoveTable();

// The dialects the coolant table lists by name as keeping the coolant due.
constexpr bool CoolantKeptWhereListed() {
    for (int d : {21, 23, 38, 48, 49, 50, 74, 75, 76, 80, 92, 93, 94, 95, 96, 102, 103, 106, 118, 121, 122})
        if (kMoveTable.rows[d].coolant != Cl::Keep) return false;
    for (int d = 0; d < kDinIsoDialectSlots - 1; ++d) {
        bool listed = false;
        for (int k : {21, 23, 38, 48, 49, 50, 74, 75, 76, 80, 92, 93, 94, 95, 96, 102, 103, 106, 118, 121, 122})
            listed = listed || k == d;
        if (!listed && kMoveTable.rows[d].coolant == Cl::Keep) return false;
    }
    return true;
}
static_assert(CoolantKeptWhereListed());

// Colours of the sister-tool note and mark.
constexpr int kSisterToolBox = 261;
constexpr int kSisterToolText = 12;
constexpr i16 kSisterToolMark = 14;
constexpr i16 kNcLinearMoveViewPenColour = 13;

std::string NcLinearMoveCut(std::string s, std::size_t max) {
    if (s.size() > max) s.resize(max);
    return s;
}

}  // namespace

void AddToolPathLength(const TVectorRecord& p, TNcExportContext& ctx) {
    const double dx = double(p.x) - double(ctx.LastWritten.x);
    const double dy = double(p.y) - double(ctx.LastWritten.y);
    AddCutLength(std::sqrt(dx * dx + dy * dy), ctx);
}

void AddCutLength(double length, TNcExportContext& ctx) {
    ctx.CutLength += length;
    ctx.ToolCutLengths[ctx.CurrentTool] += length;
}

void CheckToolLife(TNcExportContext& ctx) {
    const i16 offset = ctx.DinIsoSettings.ReplacementToolOffset;
    if (ctx.PendingMove || ctx.CutLength < ctx.ToolLife || offset <= 0) return;
    ctx.PendingMove = true;
    ctx.MoveTarget = ctx.LastWritten;
    ctx.PointPlungeZ = ctx.LastWritten.value;
    const i32 worn = ctx.CurrentTool;
    // Formed wide: a tool number near the top of the range must not wrap.
    ctx.RequestedTool = i32(std::min<i64>(i64(ctx.RequestedTool) + offset, std::numeric_limits<i32>::max()));
    ctx.SisterTools[worn] = ctx.RequestedTool;
    std::string note = MessageText(kMsgNcSisterTool, kMessageTextLength);
    while (!note.empty() && note.back() == ' ') note.pop_back();
    std::string number = std::to_string(ctx.RequestedTool);
    if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
    KernelInfoLine(1, note + number, kSisterToolBox, kSisterToolText);
    ctx.SisterToolUsed = true;
    const f32 x = ctx.MoveTarget.x, y = ctx.MoveTarget.y;
    NcWriterServices.setDrawMode(i16(gfx::kRopCopyPen), kSisterToolMark);
    NcWriterServices.drawPointMark(6, x, y);
    NcWriterServices.setDrawMode(i16(gfx::kRopCopyPen), kNcLinearMoveViewPenColour);
    NcWriterServices.viewMoveTo(x, y);
}

i32 NcToolForHeader(i32 tool, const TNcExportContext& ctx) {
    // A chain never loops (each sister is a larger number), but a stored
    // map is bounded anyway.
    for (std::size_t n = 0; n <= ctx.SisterTools.size(); ++n) {
        const auto it = ctx.SisterTools.find(tool);
        if (it == ctx.SisterTools.end()) break;
        tool = it->second;
    }
    return tool;
}

void WriteLinearMove(TVectorRecord& target, const TVectorRecord& angles, f32 feed, TNcExportContext& ctx) {
    std::string text;
    if (ctx.TurretWrap) {
        // Incremental: W along the axis, H the angle, U the depth.
        f32 dx = target.x - ctx.LastWritten.x;
        f32 dy = target.y - ctx.LastWritten.y;
        f32 dz = target.value - ctx.LastWritten.value;
        RoundToNcResolution(dx, ctx);
        RoundToNcResolution(dy, ctx);
        RoundToNcResolution(dz, ctx);
        if (dx != 0.0f) {
            ctx.LastWritten.x = ctx.LastWritten.x + dx;
            text += " W" + FormatNcCoordinate(dx, ctx);
        }
        if (dy != 0.0f) {
            ctx.LastWritten.y = ctx.LastWritten.y + dy;
            text += " H" + FormatNcCoordinate(-(double(ctx.WrapFactor) * double(dy)), ctx);
        }
        if (dz != 0.0f) {
            ctx.LastWritten.value = ctx.LastWritten.value + dz;
            text += " U" + FormatNcCoordinate(-double(dz), ctx);
        }
    } else {
        if (kMoveTable.rows[NcDialectRow(ctx.Dialect)].keepsDepth) target.value = ctx.LastWritten.value;
        text = NcMoveWords(target, ctx);
        text += NcAngleWords(angles, ctx);
    }
    WriteLinearMoveLine(NcLinearMoveCut(std::move(text), kNcMoveTextMax), feed, ctx);
}

void WriteLinearMoveLine(std::string_view moveText, f32 feed, TNcExportContext& ctx) {
    if (moveText.empty()) return;
    const TMoveRow& row = kMoveTable.rows[NcDialectRow(ctx.Dialect)];
    TNcBlock b{ctx, {}};
    std::string text(moveText);
    std::string qS, qF, qC;

    if (row.move == Mv::Lin && !ctx.CircleModeWritten) {
        b.Line({"SCI"});
        ctx.CircleModeWritten = true;
    }

    if (ctx.SpindleSpeed != ctx.RequestedSpindle) {
        ctx.SpindleSpeed = ctx.RequestedSpindle;
        switch (row.spindle) {
            case Sp::Append: text += " " + b.S(); break;
            case Sp::Line: b.Line({b.S()}); break;
            case Sp::LineM03: b.Line({b.S(), " M03"}); break;
            case Sp::LineM3: b.Line({b.S(), " M3"}); break;
            case Sp::G97: b.Line({"G97 ", b.S()}); break;
            case Sp::G0M3: b.Line({"G0 ", b.S(), " M3"}); break;
            case Sp::M3S: b.Line({"M3 ", b.S()}); break;
            case Sp::G1: b.Line({"G1", b.S()}); break;
            case Sp::AppendM3: text += " " + b.S() + " M3"; break;
            case Sp::Queue: qS = NcLinearMoveCut(b.S(), kNcQueuedTextMax); break;
            case Sp::None: break;
        }
    }

    if (ctx.LastFeed != feed) {
        ctx.LastFeed = feed;
        switch (row.feed) {
            case Fd::Append: text += b.F(); break;
            case Fd::Line: b.Line({b.F()}); break;
            case Fd::G1: b.Line({"G1", b.F()}); break;
            case Fd::G27:
                if (ctx.ToolCallFlag) text += " G27";
                ctx.ToolCallFlag = 0;
                text += b.F();
                break;
            case Fd::Queue: qF = NcLinearMoveCut(b.F(), kNcQueuedTextMax); break;
            case Fd::None: break;
        }
    } else if (row.markers) {
        qF = " F";
    }

    if (ctx.CoolantPending) {
        switch (row.coolant) {
            case Cl::Keep: break;
            case Cl::Append: text += " " + b.C(); break;
            case Cl::Line: b.Line({b.C()}); break;
            case Cl::LineIfOn:
                if (b.CoolantOn()) b.Line({b.C()});
                break;
            case Cl::AppendIfOn:
                if (b.CoolantOn()) text += " " + b.C();
                break;
            case Cl::G0Line: {
                const std::string c = b.C();
                if (!c.empty()) b.Line({"G0 ", c});
                b.Line({"G1", text});
                text.clear();
                break;
            }
            case Cl::Queue: qC = NcLinearMoveCut(" " + b.C(), kNcQueuedTextMax); break;
            case Cl::QueueLM3:
                b.Line({"L M3"});
                qC = NcLinearMoveCut(" " + b.C(), kNcQueuedTextMax);
                break;
            case Cl::Drop: ctx.CoolantPending = 0; break;
        }
    } else if (row.markers) {
        qC = " M";
    }

    const bool any = !text.empty();
    switch (row.move) {
        case Mv::G1:
            if (any) b.Line({"G1", text});
            break;
        case Mv::G01:
            if (any) b.Line({"G01", text});
            break;
        case Mv::Moveabs: b.Line({"MOVEABS", text}); break;
        case Mv::Moveabs106:
            NcCoolantOnLine(ctx);
            b.Line({"MOVEABS", text});
            break;
        case Mv::LR: b.Line({"L", text, " R", qF, qC, qS}); break;
        case Mv::LQueued: b.Line({"L", text, qF, qC, qS}); break;
        case Mv::L: b.Line({"L", text}); break;
        case Mv::DrillHead:
            if (ctx.CurrentTool != ctx.RequestedTool && ctx.RequestedTool > 1000) {
                ctx.CurrentTool = ctx.RequestedTool;
                b.Line({b.T()});
            }
            if (any) b.Line({"G01", text});
            break;
        case Mv::Lin:
            if (any) b.Line({"LIN", text});
            break;
        case Mv::LinBraces:
            if (any) b.Line({"LIN {", text, "}"});
            break;
        case Mv::M14:
            if (ctx.ArcModeState != 1) b.Line({"M14"});
            ctx.ArcModeState = 1;
            if (any) b.Line({"G1", text});
            break;
    }
}

}  // namespace quor
