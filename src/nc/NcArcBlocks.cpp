// Sections: the centre-and-end forms; arc geometry; the block.
#include "nc/NcArcBlocks.h"

#include <cmath>
#include <numbers>

#include "foundation/base/MathConstants.h"
#include "foundation/base/RealText.h"
#include "foundation/geometry/Geometry2D.h"
#include "nc/DialectTraits.h"
#include "nc/NcLinearMove.h"
#include "nc/NcMachineWords.h"
#include "nc/NcOutput.h"
#include "nc/NcWords.h"

namespace quor {

namespace {

// The " I" / " J" forms: which centre, which number, which place.
enum class TNcArcBlocksNum : u8 { Co, Dec3, Dec4 };
struct TIjForm {
    bool relative;
    TNcArcBlocksNum number;
    bool first;  // before the end words
};

constexpr TIjForm IjForm(TNcArcForm f) {
    switch (f) {
        case TNcArcForm::AbsDec4First: return {false, TNcArcBlocksNum::Dec4, true};
        case TNcArcForm::AbsCoordFirst: return {false, TNcArcBlocksNum::Co, true};
        case TNcArcForm::AbsCoordAfter: return {false, TNcArcBlocksNum::Co, false};
        case TNcArcForm::RelDec4After: return {true, TNcArcBlocksNum::Dec4, false};
        case TNcArcForm::RelCoordAfter: return {true, TNcArcBlocksNum::Co, false};
        case TNcArcForm::RelCoordFirst: return {true, TNcArcBlocksNum::Co, true};
        case TNcArcForm::RelDec3First: return {true, TNcArcBlocksNum::Dec3, true};
        case TNcArcForm::RelDec4First: return {true, TNcArcBlocksNum::Dec4, true};
        case TNcArcForm::AbsDec3First: return {false, TNcArcBlocksNum::Dec3, true};
        case TNcArcForm::AbsDec3After: return {false, TNcArcBlocksNum::Dec3, false};
        default: return {false, TNcArcBlocksNum::Co, false};
    }
}

bool IsIjForm(TNcArcForm f) { return f <= TNcArcForm::AbsDec3After; }

std::string Number(double v, TNcArcBlocksNum n, const TNcExportContext& ctx) {
    switch (n) {
        case TNcArcBlocksNum::Dec3: return FormatReal(0, 3, f32(v));
        case TNcArcBlocksNum::Dec4: return FormatReal(0, 4, f32(v));
        case TNcArcBlocksNum::Co: break;
    }
    return FormatNcCoordinate(v, ctx);
}

std::string Co(double v, const TNcExportContext& ctx) { return FormatNcCoordinate(v, ctx); }

// The form of the dialect, with the settings' absolute-centre option.
TNcArcForm FormOf(const TNcDialectTraits& tr, const TNcExportContext& ctx) {
    if (tr.ArcCentreOption && ctx.DinIsoSettings.ArcCentreMode == 1) return TNcArcForm::AbsDec4First;
    return tr.ArcForm;
}

// The sweep of the arc from LastWritten to end (-2 pi .. 2 pi, a full
// circle when they meet), with the radius and the start angle.
double Sweep(bool ccw, const TVectorRecord& end, const TVectorRecord& centre, const TNcExportContext& ctx,
             double& r, double& a0) {
    r = std::hypot(double(end.x) - double(centre.x), double(end.y) - double(centre.y));
    f32 s0 = 0.0f, s1 = 0.0f;
    CircleAngle(s0, ctx.LastWritten.x, ctx.LastWritten.y, centre.x, r, centre.y);
    CircleAngle(s1, end.x, end.y, centre.x, r, centre.y);
    a0 = s0;
    double s = ccw ? double(s1) - double(s0) + kTwoPi : double(s1) - double(s0) - kTwoPi;
    while (s > kTwoPi) s -= kTwoPi;
    while (s < -kTwoPi) s += kTwoPi;
    return s;
}

// The "CC X.. Y.." block of the centre-block forms and the arc block's
// end; the written position takes the end.
std::string CentreBlockArc(const TVectorRecord& arc, const TVectorRecord& end, TNcExportContext& ctx) {
    WriteNcLine("CC X" + Co(arc.x, ctx) + " Y" + Co(arc.y, ctx), ctx);
    ctx.LastWritten.x = end.x;
    ctx.LastWritten.y = end.y;
    return "C X" + Co(end.x, ctx) + " Y" + Co(end.y, ctx) + (arc.value != 0.0f ? " DR+" : " DR-");
}

}  // namespace

void RoundArcCoordinate(f32& value, const TNcExportContext& ctx) {
    const double f = NcDialectTraits(ctx.Dialect).ArcResolution;
    value = f32(std::nearbyint(double(value) * f) / f);
}

void AppendArcEndWords(std::string& text, const TVectorRecord& end, TNcExportContext& ctx) {
    const bool always = NcDialectTraits(ctx.Dialect).ArcRepeatsEndWords;
    f32 x = end.x, y = end.y;
    RoundArcCoordinate(x, ctx);
    if (x != ctx.LastWritten.x || always) {
        ctx.LastWritten.x = x;
        text += NcXWord(x, ctx);
    }
    RoundArcCoordinate(y, ctx);
    if (y != ctx.LastWritten.y || always) {
        ctx.LastWritten.y = y;
        text += NcYWord(y, ctx);
    }
}

double ArcLength(bool ccw, const TVectorRecord& end, const TVectorRecord& centre, const TNcExportContext& ctx) {
    double r = 0.0, a0 = 0.0;
    const double s = Sweep(ccw, end, centre, ctx, r, a0);
    return std::fabs(s * r);
}

void ArcMidpoint(bool ccw, const TVectorRecord& end, const TVectorRecord& centre, const TNcExportContext& ctx,
                 f32& x, f32& y) {
    double r = 0.0, a0 = 0.0;
    const double s = Sweep(ccw, end, centre, ctx, r, a0);
    // The point at angle 0 of the circle is centre + (r, 0).
    ArcPointAt(x, y, double(centre.x) + r, centre.y, r, 0.0, a0 + s / 2.0);
}

void WriteArcBlock(const TVectorRecord& arc, const TVectorRecord& end, f32 feed, TNcExportContext& ctx) {
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    const bool ccw = arc.value != 0.0f;
    const TNcArcForm form = FormOf(tr, ctx);

    switch (tr.ArcPrelude) {
        case TNcArcPrelude::None: break;
        case TNcArcPrelude::CircleMode:
            if (!ctx.CircleModeWritten) WriteNcLine("SCI", ctx);
            ctx.CircleModeWritten = true;
            break;
        case TNcArcPrelude::ArcMode:
            if (ctx.ArcModeState != 1) WriteNcLine("M14", ctx);
            ctx.ArcModeState = 1;
            break;
    }

    AddCutLength(ArcLength(ccw, end, arc, ctx), ctx);

    const bool feedChanged = ctx.LastFeed != feed;
    if (feedChanged) ctx.LastFeed = feed;

    const double cx = arc.x, cy = arc.y;
    const double sx = ctx.LastWritten.x, sy = ctx.LastWritten.y;
    std::string block(ccw ? tr.ArcCcwWord : tr.ArcCwWord);
    bool feedPlaced = false;

    if (IsIjForm(form)) {
        const TIjForm f = IjForm(form);
        const std::string ij = " I" + Number(f.relative ? cx - sx : cx, f.number, ctx) + " J" +
                               Number(f.relative ? cy - sy : cy, f.number, ctx);
        if (f.first) block += ij;
        AppendArcEndWords(block, end, ctx);
        if (!f.first) block += ij;
    } else {
        switch (form) {
            case TNcArcForm::MirroredIK:
                AppendArcEndWords(block, end, ctx);
                block += " I" + Co(-cx, ctx) + " K" + Co(cy, ctx);
                break;
            case TNcArcForm::ChangedXIYJ: {
                f32 ex = end.x, ey = end.y;
                RoundToNcResolution(ex, ctx);
                RoundToNcResolution(ey, ctx);
                if (ex != ctx.LastWritten.x) {
                    block += " X" + Co(ex, ctx);
                    ctx.LastWritten.x = ex;
                }
                block += " I" + Co(cx, ctx);
                if (ey != ctx.LastWritten.y) {
                    block += NcYWord(ey, ctx);
                    ctx.LastWritten.y = ey;
                }
                block += " J" + Co(cy, ctx);
                break;
            }
            case TNcArcForm::AcKJ:
                block += " K=AC(" + Co(cx, ctx) + ") J=AC(" + Co(-cy, ctx) + ")";
                AppendArcEndWords(block, end, ctx);
                break;
            case TNcArcForm::AcIJ:
                block += " I=AC(" + Co(cx, ctx) + ") J=AC(" + Co(cy, ctx) + ")";
                AppendArcEndWords(block, end, ctx);
                break;
            case TNcArcForm::InchIJ:
                block += " I" + FormatReal(0, 4, f32(cx / 25.4)) + " J" + FormatNcCoordinateNeg(cy, ctx);
                AppendArcEndWords(block, end, ctx);
                break;
            case TNcArcForm::SpacedXYZ:
                block += NcXWord(end.x, ctx) + " " + Co(cx, ctx) + NcYWord(end.y, ctx) + " " + Co(cy, ctx) + " Z" +
                         Co(ctx.LastWritten.value, ctx);
                ctx.LastWritten.x = end.x;
                ctx.LastWritten.y = end.y;
                break;
            case TNcArcForm::ThroughMidpoint: {
                f32 mx = 0.0f, my = 0.0f;
                ArcMidpoint(ccw, end, arc, ctx, mx, my);
                const std::string xw = NcXWord(end.x, ctx);
                block += "X " + Co(mx, ctx) + ", Y " + Co(my, ctx) + "},{" + (xw.empty() ? xw : xw.substr(1)) + "," +
                         NcYWord(end.y, ctx) + "}";
                ctx.LastWritten.x = end.x;
                ctx.LastWritten.y = end.y;
                break;
            }
            case TNcArcForm::CentreBlockRFM:
                block = CentreBlockArc(arc, end, ctx);
                block += " R";
                block += feedChanged ? NcFeedWord(ctx) : std::string(" F");
                block += " M";
                feedPlaced = true;
                break;
            case TNcArcForm::CentreBlock:
                block = CentreBlockArc(arc, end, ctx);
                if (feedChanged) block += NcFeedWord(ctx);
                feedPlaced = true;
                break;
            default: break;
        }
    }

    if (feedChanged && !feedPlaced) {
        switch (tr.ArcFeed) {
            case TNcArcFeed::Append: block += NcFeedWord(ctx); break;
            case TNcArcFeed::Line: WriteNcLine(NcFeedWord(ctx), ctx); break;
            case TNcArcFeed::None: break;
        }
    }
    WriteNcLine(block, ctx);

    if (!(tr.JobPrep == TNcJobPrep::CylinderBlocks && ctx.DinIsoSettings.UseSnippetFiles == 1)) {
        NcWriterServices.drawSquareMark(kNcArcEndMark, end.x, end.y);
    }
    NcWriterServices.viewMoveTo(end.x, end.y);
    CheckToolLife(ctx);
}

}  // namespace quor
