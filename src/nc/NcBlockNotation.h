// The notation of the per-dialect block tables (start block, tool change):
// one object that writes lines made of literals and the words of the
// current tool, spindle and coolant, and performs the steps between them.
// A row of a table is a short routine over it, so that it reads like the
// row it comes from:
//
//     b.NewTool(); b.Line({"G0 Z", b.Z()}); b.Line({b.T(), b.M6()}); b.R();
//
// The parts of a braced line are evaluated left to right, so words that
// change the context (tool call, spindle, coolant) act in the row's order.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "nc/NcContext.h"
#include "nc/NcHeaderPieces.h"

namespace quor {

struct TNcBlock {
    TNcExportContext& ctx;
    std::string P;  // the position text of a positioning block

    // Lines: a numbered line through WriteNcLine (one leading blank dropped,
    // nothing for an empty text) and a raw line appended as it is.
    void Line(std::initializer_list<std::string> parts);
    void Raw(std::initializer_list<std::string> parts);
    std::string E() const;  // the dialect's line end

    // Words.
    std::string T();   // tool call of CurrentTool
    std::string M6();  // tool-change word
    std::string S();   // spindle word of SpindleSpeed
    std::string C();   // coolant word (clears CoolantPending)
    std::string F();   // feed word of LastFeed
    std::string NT();  // next tool
    std::string N() const;  // N#: CurrentTool, its low 16 bits in plain decimal
    std::string Prefix() const;  // "N" N# " " in numbering mode 0, else nothing

    // Numbers, as coordinates of the dialect.
    std::string Co(double v) const;
    std::string Z() const;        // SafetyHeight
    std::string MinusZ() const;   // minus SafetyHeight
    std::string SX() const;
    std::string SY() const;

    // The job's extent (z: minus the greatest depth, 0), top = 1.1 x the
    // first tool's offset + zmax; the layout limits.
    std::string Xmin() const, Ymin() const, Zmin() const, Xmax() const, Ymax() const, Zmax() const;
    std::string Top() const;
    f64 LLxmin() const, LLymin() const, LLxmax() const, LLymax() const;

    // Steps.
    void FirstTool();  // CurrentTool := FirstToolNumber (unsigned), SpindleSpeed := FirstSpindleSpeed
    void NewTool();    // CurrentTool := RequestedTool, SpindleSpeed := RequestedSpindle
    void R();          // CoolantPending := 1
    void F0();         // LastFeed := 0

    // The start block's approach lines: TL(a, b) the first tool's line,
    // PB0-PB2 the approach block; A(...) one line to the start position,
    // or to the job's first move when it is not set (rule A), and
    // Fm(...) always to the first move (rule F): the line is pre + X + mid
    // + Y + post.
    void TL(std::string_view a, std::string_view b);
    void PB(int mode);
    void A(std::string_view pre, std::string_view mid, std::string_view post = {});
    void A(const TNcApproachLine& line);
    void Fm(std::string_view pre, std::string_view mid, std::string_view post = {});
    // A standing mould's start block (NcStandingMouldStart) goes out in X
    // first, one rule for every row: the first line holding Z() or MinusZ()
    // after an axis letter (the lift) is written with that word made the
    // start X; an approach (PB, A, Fm) coming first is preceded by the X
    // move in its own rapid words ("G0 " for PB and a line routine) and
    // the approach's closing words.
    void OutInXFirst(std::string_view rapid, std::string_view tail = {});

    // The tool line of 25, 81 and 113: the tool by name (trailing blanks
    // cut) when the stored dialect's tool-change code is 2, else the tool
    // call. keepCutName stores the cut name back into the context.
    std::string ToolOrName(bool keepCutName);

    // Settings.
    bool CoolantOn() const;
    bool RotaryOn() const;   // WrapActive
    bool RotaryOn2() const;  // WrapActiveAtStart
    const TDinIsoSettings& Settings() const;
};

}  // namespace quor
