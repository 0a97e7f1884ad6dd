#include "nc/NcBlockNotation.h"

#include <cctype>

#include "foundation/settings/ParamStore.h"
#include "nc/NcMachineWords.h"
#include "nc/NcOutput.h"
#include "nc/NcToolWords.h"
#include "nc/NcWords.h"

namespace quor {

namespace {

std::string NcBlockNotationJoined(std::initializer_list<std::string> parts) {
    std::string s;
    for (const std::string& p : parts) s += p;
    return s;
}

// The words an approach line ends with, kept on the X move unless they
// hold the lift: then only a closing bracket of the line's form.
std::string NcBlockNotationTailOf(std::string_view post, bool holdsLift) {
    if (!holdsLift) return std::string(post);
    return !post.empty() && (post.back() == '}' || post.back() == ')') ? std::string(1, post.back()) : std::string();
}

// The rapid words of an approach line's head ("G00 G40 G90 X" gives
// "G00 G40 G90 "): the approach's X letter taken off.
std::string NcBlockNotationRapidOf(std::string_view pre) {
    std::string s(pre);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (!s.empty() && std::isalpha(u8(s.back()))) s.pop_back();
    return s;
}

// A standing mould's start (NcStandingMouldStart): the first lift line,
// its words kept, with the lift's axis word ("Z" and the safety height)
// made the X word of the start X. Empty when the line holds no such word.
std::string NcBlockNotationOutInX(std::initializer_list<std::string> parts, const TNcExportContext& ctx) {
    const std::string up = FormatNcCoordinate(ctx.DinIsoSettings.SafetyHeight, ctx);
    const std::string down = FormatNcCoordinate(-double(ctx.DinIsoSettings.SafetyHeight), ctx);
    std::string s;
    bool made = false;
    const std::string* before = nullptr;
    for (const std::string& p : parts) {
        const bool axisBefore = before != nullptr && !before->empty() && std::isalpha(u8(before->back()));
        if (!made && axisBefore && (p == up || p == down)) {
            s.pop_back();  // the lift's axis letter
            s += NcStartXWord(ctx);
            made = true;
        } else {
            s += p;
        }
        before = &p;
    }
    return made ? s : std::string();
}

}  // namespace

void TNcBlock::Line(std::initializer_list<std::string> parts) {
    if (ctx.StartOutPending && ctx.StartLiftInLine) {
        ctx.StartLiftInLine = false;
        if (const std::string out = NcBlockNotationOutInX(parts, ctx); !out.empty()) {
            ctx.StartOutPending = false;
            WriteNcLine(out, ctx);
            return;
        }
    }
    WriteNcLine(NcBlockNotationJoined(parts), ctx);
}

void TNcBlock::OutInXFirst(std::string_view rapid, std::string_view tail) {
    ctx.StartLiftInLine = false;
    if (!ctx.StartOutPending) return;
    ctx.StartOutPending = false;
    WriteNcLine(std::string(rapid) + NcStartXWord(ctx) + std::string(tail), ctx);
}

void TNcBlock::Raw(std::initializer_list<std::string> parts) { AppendNcText(NcBlockNotationJoined(parts), ctx); }

std::string TNcBlock::E() const { return std::string(NcLineEnd(ctx)); }

std::string TNcBlock::T() { return NcToolCallWord(ctx); }

std::string TNcBlock::M6() { return NcToolChangeWord(ctx); }

std::string TNcBlock::S() { return NcSpindleWord(ctx); }

std::string TNcBlock::C() { return NcCoolantWord(ctx); }

std::string TNcBlock::F() { return NcFeedWord(ctx); }

std::string TNcBlock::NT() { return NcNextToolWord(ctx); }

std::string TNcBlock::N() const { return std::to_string(u16(ctx.CurrentTool)); }

std::string TNcBlock::Prefix() const { return ctx.DinIsoSettings.NumberingMode == 0 ? "N" + N() + " " : std::string(); }

std::string TNcBlock::Co(double v) const { return FormatNcCoordinate(v, ctx); }

std::string TNcBlock::Z() const {
    ctx.StartLiftInLine = ctx.StartOutPending;
    return Co(ctx.DinIsoSettings.SafetyHeight);
}

std::string TNcBlock::MinusZ() const {
    ctx.StartLiftInLine = ctx.StartOutPending;
    return Co(-double(ctx.DinIsoSettings.SafetyHeight));
}

std::string TNcBlock::SX() const { return Co(ctx.DinIsoSettings.StartPosX); }

std::string TNcBlock::SY() const { return Co(ctx.DinIsoSettings.StartPosY); }

std::string TNcBlock::Xmin() const { return Co(ctx.JobExtent.min.x); }
std::string TNcBlock::Ymin() const { return Co(ctx.JobExtent.min.y); }
std::string TNcBlock::Zmin() const { return Co(ctx.JobExtent.min.value); }
std::string TNcBlock::Xmax() const { return Co(ctx.JobExtent.max.x); }
std::string TNcBlock::Ymax() const { return Co(ctx.JobExtent.max.y); }
std::string TNcBlock::Zmax() const { return Co(ctx.JobExtent.max.value); }

std::string TNcBlock::Top() const { return Co(1.1 * double(ctx.FirstRetract) + double(ctx.JobExtent.max.value)); }

f64 TNcBlock::LLxmin() const { return LayoutLimits.min.x; }
f64 TNcBlock::LLymin() const { return LayoutLimits.min.y; }
f64 TNcBlock::LLxmax() const { return LayoutLimits.max.x; }
f64 TNcBlock::LLymax() const { return LayoutLimits.max.y; }

void TNcBlock::FirstTool() {
    ctx.CurrentTool = i32(u16(ctx.FirstToolNumber));
    ctx.SpindleSpeed = ctx.FirstSpindleSpeed;
}

void TNcBlock::NewTool() {
    ctx.CurrentTool = ctx.RequestedTool;
    ctx.SpindleSpeed = ctx.RequestedSpindle;
}

void TNcBlock::R() { ctx.CoolantPending = 1; }

void TNcBlock::F0() { ctx.LastFeed = 0.0f; }

void TNcBlock::TL(std::string_view a, std::string_view b) { WriteStartToolLine(a, b, ctx); }

void TNcBlock::PB(int mode) {
    // Out in X first: that move takes the place of mode 1's lift.
    const bool out = ctx.StartOutPending;
    OutInXFirst("G0 ");
    WriteStartPosition(out && mode == 1 ? 0 : mode, ctx);
}

void TNcBlock::A(std::string_view pre, std::string_view mid, std::string_view post) {
    OutInXFirst(NcBlockNotationRapidOf(pre), NcBlockNotationTailOf(post, ctx.StartLiftInLine));
    WriteStartApproach(
        [&](f64 x, f64 y) { return std::string(pre) + Co(x) + std::string(mid) + Co(y) + std::string(post); }, ctx);
}

void TNcBlock::A(const TNcApproachLine& line) {
    OutInXFirst("G0 ");
    WriteStartApproach(line, ctx);
}

void TNcBlock::Fm(std::string_view pre, std::string_view mid, std::string_view post) {
    OutInXFirst(NcBlockNotationRapidOf(pre), NcBlockNotationTailOf(post, ctx.StartLiftInLine));
    WriteFirstMoveApproach(
        [&](f64 x, f64 y) { return std::string(pre) + Co(x) + std::string(mid) + Co(y) + std::string(post); }, ctx);
}

bool TNcBlock::CoolantOn() const { return ctx.DinIsoSettings.CoolantOn != 0; }

bool TNcBlock::RotaryOn() const { return ctx.WrapActive; }

bool TNcBlock::RotaryOn2() const { return ctx.WrapActiveAtStart != 0; }

const TDinIsoSettings& TNcBlock::Settings() const { return ctx.DinIsoSettings; }

std::string TNcBlock::ToolOrName(bool keepCutName) {
    const TDinIsoSettings& s = Settings();
    if (DialectOptionsOf(s, StoredDinIsoDialect(s)).ToolChangeCode != 2) return T();
    std::string name = ctx.ToolName.Str();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (keepCutName) ctx.ToolName = name;
    return "G00 C" + name;
}

}  // namespace quor
