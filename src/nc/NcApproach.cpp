// Sections: the retract; the approach and plunge; the rotary rapid.
#include "nc/NcApproach.h"

#include <string>

#include "nc/DialectTraits.h"
#include "nc/NcLinearMove.h"
#include "nc/NcMachineWords.h"
#include "nc/NcOutput.h"
#include "nc/NcPositioning.h"
#include "nc/NcWords.h"

namespace quor {

namespace {

// The words of a positioning to p, with the angle words of the dialects
// that write them (empty elsewhere).
std::string PositionWords(TVectorRecord& p, TNcExportContext& ctx) {
    std::string words = NcMoveWords(p, ctx);
    words += NcAngleWords(ctx.AuxAtTarget, ctx);
    return words;
}

// " G41" for side 2, " G42" for side 3, nothing for every other side
// (1 is "none"): a compensation word the user did not choose would cut on
// the wrong side of the contour.
std::string CompWordOfSide(u8 side) {
    if (side == 2) return " G41";
    if (side == 3) return " G42";
    return std::string();
}

}  // namespace

// ---- Retract -------------------------------------------------------------------

void RetractToSafeHeight(TNcExportContext& ctx) {
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    const f32 hr = ctx.RetractHeight;
    if (-hr != ctx.LastWritten.value) {
        f32 depth = -hr;
        switch (tr.Retract) {
            case TNcRetractForm::None: break;
            case TNcRetractForm::Line: WriteNcLine(tr.RetractLine, ctx); break;
            case TNcRetractForm::UnlessToolChange:
                if (ctx.CurrentTool != ctx.RequestedTool) {
                    // The tool-change block goes to the safety height itself.
                    depth = -ctx.DinIsoSettings.SafetyHeight;
                    break;
                }
                [[fallthrough]];
            case TNcRetractForm::DepthWord: {
                WriteNcLine(tr.RetractBefore, ctx);
                std::string words = NcDepthWord(-double(hr), ctx.RequestedTool, ctx);
                words += NcAngleWords(ctx.AuxAtTarget, ctx);
                WritePositioningBlock(words, ctx);
                if (tr.RetractToolUp && ctx.ToolDownWritten) {
                    WriteNcLine("M22", ctx);
                    ctx.ToolDownWritten = false;
                }
                if (tr.RetractSetsY) ctx.LastWritten.y = hr;
                break;
            }
        }
        ctx.LastWritten.value = depth;
    }
    ctx.MoveTarget.value = ctx.LastWritten.value;
}

// ---- Approach and plunge ---------------------------------------------------------

namespace {

void WriteApproach(TNcExportContext& ctx) {
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    TVectorRecord& target = ctx.MoveTarget;
    switch (tr.Approach) {
        case TNcApproachForm::Position:
            RetractToSafeHeight(ctx);
            WritePositioningBlock(PositionWords(target, ctx), ctx);
            break;
        case TNcApproachForm::CompBySide: {
            RetractToSafeHeight(ctx);
            // On only after the positioning, whose block turns an active
            // compensation off first.
            const std::string comp = CompWordOfSide(ctx.RadiusCompSide);
            WritePositioningBlock(comp + PositionWords(target, ctx), ctx);
            if (!comp.empty()) ctx.RadiusCompActive = true;
            break;
        }
        case TNcApproachForm::CompByFlag: {
            RetractToSafeHeight(ctx);
            std::string words = ctx.Dialect12Comp ? " G41" : "";
            words += PositionWords(target, ctx);
            WritePositioningBlock(words, ctx);
            if (ctx.Dialect12Comp) ctx.RadiusCompActive = true;
            break;
        }
        case TNcApproachForm::CompBlockAfter: {
            RetractToSafeHeight(ctx);
            WritePositioningBlock(PositionWords(target, ctx), ctx);
            const std::string comp = CompWordOfSide(ctx.RadiusCompSide);
            if (!comp.empty()) {
                WriteNcLine(comp, ctx);
                ctx.RadiusCompActive = true;
            }
            break;
        }
        case TNcApproachForm::RetractAgain:
            RetractToSafeHeight(ctx);
            WritePositioningBlock(PositionWords(target, ctx), ctx);
            RetractToSafeHeight(ctx);
            break;
        case TNcApproachForm::Lathe: {
            // The drawing's y is the lathe's depth axis: the depth written
            // last stands in y.
            ctx.LastWritten.value = ctx.LastWritten.y;
            RetractToSafeHeight(ctx);
            const f32 y = target.y;
            target.y = -target.value;
            if (target.x != ctx.LastWritten.x || target.y != ctx.LastWritten.y)
                WritePositioningBlock(PositionWords(target, ctx), ctx);
            target.y = y;
            const std::string words = PositionWords(target, ctx);
            WriteLinearMoveLine(words, ctx.PlungeFeed, ctx);
            break;
        }
        case TNcApproachForm::ToolChangeFirst:
            if (ctx.CurrentTool == ctx.RequestedTool) {
                RetractToSafeHeight(ctx);
                WritePositioningBlock(PositionWords(target, ctx), ctx);
            } else {
                TVectorRecord at = target;
                at.value = ctx.LastWritten.value;
                WritePositioningBlock(PositionWords(at, ctx), ctx);
                RetractToSafeHeight(ctx);
            }
            break;
    }
}

}  // namespace

void ApproachAndPlunge(f32 t, TNcExportContext& ctx) {
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    if (ctx.PendingMove) {
        WriteApproach(ctx);
    } else if (ctx.PointRun) {
        ctx.MoveTarget.x = ctx.LastWritten.x;
        ctx.MoveTarget.y = ctx.LastWritten.y;
        ctx.MoveTarget.value = ctx.LastWritten.value;
    }

    // The lathe's approach ends with its own in-feed to the contour's start,
    // and the drawing's y is its depth axis: along a contour there is no
    // plunge, which would run the tool back to the start after every line.
    const bool latheCut = tr.Approach == TNcApproachForm::Lathe && !ctx.PointRun;
    if (!latheCut && (t > ctx.MoveTarget.value || ctx.PointRun)) {
        if (tr.PlungeToolDown != TNcPlungeToolDown::None) {
            ctx.LastFeed = 0.0f;
            const bool drillHead = tr.PlungeToolDown == TNcPlungeToolDown::SingleTool && ctx.RequestedTool > 1000;
            if (!drillHead && !ctx.ToolDownWritten) {
                WriteNcLine("M12", ctx);
                ctx.ToolDownWritten = true;
            }
        }
        WriteNcLine(tr.PlungeBefore, ctx);
        ctx.MoveTarget.value = t;
        AddToolPathLength(ctx.MoveTarget, ctx);
        if (t > ctx.ZOffset) {
            ctx.PlungeMove = 1;
            WriteLinearMove(ctx.MoveTarget, ctx.AuxAtTarget, ctx.PlungeFeed, ctx);
        } else {
            ctx.PlungeMove = 0;
            WriteLinearMove(ctx.MoveTarget, ctx.AuxAtTarget, ctx.Feed, ctx);
        }
        CheckToolLife(ctx);
        WriteNcLine(tr.PlungeAfter, ctx);
    }

    ctx.PendingMove = false;
    ctx.PointRun = false;
    ctx.PointPlungeZ = ctx.ZOffset;
}

// ---- Rotary rapid --------------------------------------------------------------

void WriteRotaryRapid(const TVectorRecord& record, TNcExportContext& ctx) {
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    if (tr.JobPrep == TNcJobPrep::CylinderBlocks && ctx.DinIsoSettings.UseSnippetFiles == 1)
        ctx.WrapYOffset = record.y;
    // With rotary output the axis follows the wrapped drawing; without a
    // letter there is no axis to move, and a bare rapid word would be a
    // block of its own meaning.
    const char* letter = NcRotaryLetterWord(ctx.RotaryLetter);
    if (ctx.WrapActive || letter == nullptr) return;
    const std::string axis = letter + FormatNcCoordinate(record.x, ctx);

    std::string comp;
    switch (tr.RapidLead) {
        case TNcRapidLead::None: break;
        case TNcRapidLead::CompOffLine:
            if (ctx.RadiusCompActive) {
                WriteNcLine("G40", ctx);
                ctx.RadiusCompActive = false;
            }
            break;
        case TNcRapidLead::CompOffWord:
            if (ctx.CoolantPending) WriteNcLine(NcSpindleCoolantWords(ctx), ctx);
            if (ctx.RadiusCompActive) {
                comp = " G40";
                ctx.RadiusCompActive = false;
            }
            break;
        case TNcRapidLead::CoolantOffLine: NcCoolantOffLine(ctx); break;
    }
    WriteNcLine(std::string(tr.RapidPrefix) + comp + axis + std::string(tr.RapidSuffix), ctx);
}

}  // namespace quor
