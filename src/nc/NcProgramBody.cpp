#include "nc/NcProgramBody.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "drawing/ArcFitting.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DialectTraits.h"
#include "nc/NcApproach.h"
#include "nc/NcArcBlocks.h"
#include "nc/NcHeaderPieces.h"
#include "nc/NcLinearMove.h"
#include "nc/NcOutput.h"
#include "nc/NcPositioning.h"
#include "nc/NcWords.h"
#include "toolpath/PointCleanup.h"

namespace quor {

namespace {

constexpr u16 kBodyBlock = 5000;
constexpr i16 kNcProgramBodyViewPenColour = 13;
constexpr i16 kViewCopyMode = 13;  // R2_COPYPEN

bool WrapMode(const TNcExportContext& ctx) {
    return NcDialectTraits(ctx.Dialect).JobPrep == TNcJobPrep::CylinderBlocks &&
           ctx.DinIsoSettings.UseSnippetFiles == 1;
}

// The body's own state beside the context: the arc record waiting for its
// end point.
struct TBodyState {
    TVectorRecord arc{};
    bool arcPending = false;
};

// Record fields are packed: the helpers work on copies.
void RoundXY(TVectorRecord& r, const TNcExportContext& ctx) {
    f32 x = r.x, y = r.y;
    RoundToNcResolution(x, ctx);
    RoundToNcResolution(y, ctx);
    r.x = x;
    r.y = y;
}

void HeadOffset(TVectorRecord& r, const TNcExportContext& ctx) {
    f32 x = r.x, y = r.y;
    ApplyHeadOffset(x, y, ctx);
    r.x = x;
    r.y = y;
}

void DepthOffset(TVectorRecord& r, const TNcExportContext& ctx) {
    f32 z = r.value;
    ApplyDepthOffset(z, ctx);
    r.value = z;
}

void ToolNamePiece(const TVectorRecord& r, TNcExportContext& ctx, bool append) {
    const u8* bytes = reinterpret_cast<const u8*>(&r) + 1;
    std::size_t n = bytes[0];
    if (n > 10) n = 10;
    std::string name = append ? std::string(ctx.ToolName.View()) : std::string();
    name.append(reinterpret_cast<const char*>(bytes + 1), n);
    if (name.size() > 40) name.resize(40);
    ctx.ToolName = name;
}

void Positioning(TNcExportContext& ctx) {
    std::string words = NcMoveWords(ctx.MoveTarget, ctx);
    WritePositioningBlock(words, ctx);
}

void NcProgramBodyLineTo(TVectorRecord& r, TBodyState& st, TNcExportContext& ctx) {
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    if (!st.arcPending) NcWriterServices.viewLineTo(r.x, r.y);
    ApplyWrapOffset(r, ctx);
    if (st.arcPending) {
        ApproachAndPlunge(ctx.CutDepth, ctx);
        ctx.PlungeMove = 0;
        WriteArcBlock(st.arc, r, ctx.Feed, ctx);
        st.arcPending = false;
        return;
    }
    RoundXY(r, ctx);
    if (tr.DrillHeadOffset) HeadOffset(r, ctx);
    if (!ctx.PendingMove && r.x == ctx.LastWritten.x && r.y == ctx.LastWritten.y &&
        ctx.LastWritten.value == ctx.CutDepth)
        return;
    if (tr.CycleSnippet && ctx.PendingMove && IsPlungeAtMoveTarget(r, ctx)) {
        ApproachAndPlunge(ctx.CutDepth, ctx);
        WriteNcSnippetFile("Zyklus.PGM", ctx);
        return;
    }
    ApproachAndPlunge(ctx.CutDepth, ctx);
    r.value = ctx.CutDepth;
    if (tr.SkipRepeatedLine && r.x == ctx.LastWritten.x && r.y == ctx.LastWritten.y &&
        r.value == ctx.LastWritten.value)
        return;
    AddToolPathLength(r, ctx);
    ctx.PlungeMove = 0;
    WriteLinearMove(r, ctx.AuxAxes, ctx.Feed, ctx);
    CheckToolLife(ctx);
}

void NcProgramBodyMoveTo(TVectorRecord& r, TNcExportContext& ctx) {
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    NcWriterServices.viewMoveTo(r.x, r.y);
    if (tr.DrillHeadOffset) HeadOffset(r, ctx);
    ApplyWrapOffset(r, ctx);
    ctx.MoveTarget = r;
    ctx.AuxAtTarget = ctx.AuxAxes;
    if (NcMultiAxisWords >= 3) {
        // A standing mould's moves are machine positions that keep off the
        // work sideways: written as they are, without the lift in Z.
        ctx.PendingMove = false;
        std::string words = NcMoveWords(ctx.MoveTarget, ctx);
        words += NcAngleWords(ctx.AuxAtTarget, ctx);
        WritePositioningBlock(words, ctx);
        ctx.PointPlungeZ = ctx.ZOffset;
        return;
    }
    if (tr.MoveAtOnce) {
        ctx.PendingMove = false;
        // Out of the material first, and the rapid to the contour's start
        // no lower than the retract height: a rapid in X and Y at the
        // start's own depth would run through the work.
        RetractToSafeHeight(ctx);
        ctx.MoveTarget = r;
        ctx.MoveTarget.value = std::min(f32(r.value), -ctx.RetractHeight);
        std::string words = NcMoveWords(ctx.MoveTarget, ctx);
        words += NcAngleWords(ctx.AuxAtTarget, ctx);
        WritePositioningBlock(words, ctx);
    } else {
        ctx.MoveTarget.value = -ctx.RetractHeight;
        ctx.PendingMove = true;
    }
    ctx.PointPlungeZ = ctx.ZOffset;
}

void PointTo(TVectorRecord& r, TBodyState& st, TNcExportContext& ctx) {
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    if (!st.arcPending) NcWriterServices.viewLineTo(r.x, r.y);
    if (tr.DepthOffset) DepthOffset(r, ctx);
    ApplyWrapOffset(r, ctx);
    if (tr.MoveAtOnce) {
        ctx.PlungeMove = 0;
        WriteLinearMove(r, ctx.AuxAxes, ctx.Feed, ctx);
        CheckToolLife(ctx);
    } else if (st.arcPending) {
        ApproachAndPlunge(ctx.LastWritten.value, ctx);
        ctx.PlungeMove = 0;
        WriteArcBlock(st.arc, r, ctx.Feed, ctx);
        st.arcPending = false;
    } else {
        RoundXY(r, ctx);
        if (tr.DrillHeadOffset) HeadOffset(r, ctx);
        r.value += ctx.ZOffset;
        // A chain of points starts at its first point: the plunge to the
        // work's top stops above a first point that lies higher (a relief
        // path kept above its relief plus an allowance), never below it.
        if (ctx.PendingMove) ApproachAndPlunge(std::min(ctx.PointPlungeZ, f32(r.value)), ctx);
        AddToolPathLength(r, ctx);
        const bool repeated = !ctx.PendingMove && r.x == ctx.LastWritten.x && r.y == ctx.LastWritten.y &&
                              r.value == ctx.LastWritten.value && r.value != ctx.ZOffset;
        if (!repeated) {
            if (IsSteepStep(r, ctx.LastWritten)) {
                ctx.PlungeMove = 1;
                WriteLinearMove(r, ctx.AuxAxes, ctx.PlungeFeed, ctx);
            } else {
                ctx.PlungeMove = 0;
                WriteLinearMove(r, ctx.AuxAxes, ctx.Feed, ctx);
            }
            CheckToolLife(ctx);
        }
    }
    ctx.PointRun = true;
}

void PositionTo(TVectorRecord& r, TNcExportContext& ctx) {
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    if (ctx.MoveTarget.kind == 0) ctx.MoveTarget = r;
    NcWriterServices.viewMoveTo(r.x, r.y);
    if (tr.DepthOffset) DepthOffset(r, ctx);
    if (tr.DrillHeadOffset) HeadOffset(r, ctx);
    ApplyWrapOffset(r, ctx);
    if (ctx.PendingMove) ApproachAndPlunge(ctx.MoveTarget.value, ctx);
    ctx.MoveTarget = r;
    ctx.AuxAtTarget = ctx.AuxAxes;
    Positioning(ctx);
    ctx.PointPlungeZ = ctx.ZOffset;
}

void NcProgramBodyRecord(TVectorRecord& r, TBodyState& st, TNcExportContext& ctx) {
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    switch (r.kind) {
        case 10: NcProgramBodyLineTo(r, st, ctx); break;
        case 11: NcProgramBodyMoveTo(r, ctx); break;
        case 12: PointTo(r, st, ctx); break;
        case 19:
            ApplyWrapOffset(r, ctx);
            st.arc = r;
            st.arcPending = true;
            break;
        case 27: PositionTo(r, ctx); break;
        case 28:
            NcWriterServices.viewMoveTo(r.x, r.y);
            ctx.MoveTarget = r;
            ctx.AuxAtTarget = ctx.AuxAxes;
            ctx.MoveTarget.value = -ctx.RetractHeight;
            ctx.PendingMove = false;
            ctx.PointPlungeZ = ctx.ZOffset;
            break;
        case 128: {
            const i64 x = Round(r.x);
            const i64 y = Round(r.y);
            if (x == -1 || x == 999) {
                ctx.PendingMove = false;
            } else if (y == 1) {
                WriteNcSnippetFile("ErgaenzStart.TXT", ctx);
                ctx.LastWritten.x = kNcPositionNotSet;
                ctx.LastWritten.y = kNcPositionNotSet;
            } else if (y == 2) {
                WriteNcSnippetFile("ErgaenzEnde.TXT", ctx);
            }
            break;
        }
        case 130: InsertDinSnippet(false, ctx); break;
        case 131:
            ctx.AuxAxes.x = r.x;
            ctx.AuxAxes.y = r.y;
            ctx.AuxAxes.value = r.value;
            if (tr.CAxisCheck && std::fabs(r.value) > 0.01f) ctx.CAxisWarning = true;
            break;
        case 132: {
            const f32 safety = ctx.DinIsoSettings.SafetyHeight;
            WriteNcLine("G0 Z" + FormatNcCoordinate(safety, ctx), ctx);
            ctx.LastWritten.value = -safety;
            ctx.MoveTarget.value = -safety;
            WriteRotaryRapid(r, ctx);
            break;
        }
        case 134:
            NcWriterServices.viewMoveTo(r.x, r.y);
            ApplyWrapOffset(r, ctx);
            ctx.MoveTarget.x = r.x;
            ctx.MoveTarget.y = r.y;
            ctx.PendingMove = false;
            Positioning(ctx);
            ctx.PointPlungeZ = ctx.ZOffset;
            InsertDinSnippet(true, ctx);
            break;
        case 150: ctx.Dialect12Comp = ctx.Dialect12Answer && (r.y > 0.0f || r.value > 0.0f); break;
        case 152: ToolNamePiece(r, ctx, false); break;
        case 153: ToolNamePiece(r, ctx, true); break;
        case 155:
            if (r.value >= 0.0f) ctx.PlungeFeed = r.value;
            break;
        case 156:
            ctx.Feed = r.x;
            ctx.CutDepth = r.y;
            ctx.ZOffset = 0.0f;
            // A retract height not above the material top would move the
            // tool sideways at or below it between contours: such a path
            // lifts to the safety height instead.
            ctx.RetractHeight = r.value > 0.0f ? r.value : ctx.DinIsoSettings.SafetyHeight;
            ApplyDepthOffset(ctx.CutDepth, ctx);
            ctx.PointPlungeZ = ctx.ZOffset;
            break;
        case 157:
            ctx.RequestedSpindle = r.x;
            ctx.ToolLife = r.y > 1.0f ? f64(r.y) : 1000000000.0;
            // A worn tool's later blocks get its sister.
            ctx.RequestedTool = NcToolForHeader(i32(Round(r.value)), ctx);
            ++ctx.HeaderCount;
            break;
        default: break;
    }
}

}  // namespace

void ApplyDepthOffset(f32& z, const TNcExportContext& ctx) {
    if (!NcDialectTraits(ctx.Dialect).DepthOffset) return;
    z -= ctx.DepthOffset;
    if (z < 0.0f) z = 0.0f;
}

void ApplyHeadOffset(f32& x, f32& y, const TNcExportContext& ctx) {
    if (ctx.RequestedTool <= 1000) return;
    static constexpr f32 kHeads[9][2] = {{0, 0},   {0, 32},   {0, 64},   {0, 96},   {0, 128},
                                         {32, 128}, {64, 128}, {96, 128}, {128, 128}};
    const u16 k = u16(ctx.RequestedTool - 1000);
    for (int bit = 0; bit < 9; ++bit) {
        if (k & (1u << bit)) {
            x += kHeads[bit][0];
            y += kHeads[bit][1];
            return;
        }
    }
}

void ApplyWrapOffset(TVectorRecord& record, const TNcExportContext& ctx) {
    if (WrapMode(ctx)) record.y -= ctx.WrapYOffset;
}

bool IsPlungeAtMoveTarget(const TVectorRecord& record, const TNcExportContext& ctx) {
    f32 x = ctx.MoveTarget.x;
    f32 y = ctx.MoveTarget.y;
    RoundToNcResolution(x, ctx);
    RoundToNcResolution(y, ctx);
    return x == record.x && y == record.y;
}

void InsertDinSnippet(bool start, TNcExportContext& ctx) {
    if (WrapMode(ctx)) WriteNcSnippetFile(start ? "ErgaenzStart.DIN" : "ErgaenzEnde.DIN", ctx);
}

void PrepareArcFitting(TNcExportContext& ctx) {
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    if (ctx.WrapActive || DialectOptionsOf(ctx.DinIsoSettings, ctx.Dialect).NoRotary == 1 || tr.NoArcFitting)
        return;
    u8 general[kNcGeneralRecordSize] = {};
    ReadParamRecord(kNcGeneralRecord, general, kNcGeneralRecordSize);
    f32 tolerance = 0.0f;
    std::memcpy(&tolerance, general + kNcArcToleranceOffset, sizeof tolerance);
    if (!(tolerance > 0.0f)) return;
    const f32 maxSweep = tr.QuarterArcs ? 1.5629814f : 6.2831855f;
    SnapPointsToGrid(std::string(ctx.JobFile.View()), 0, tr.FineGrid ? 0.0001f : 0.001f);
    // The fitter leaves the target alone for an empty job: never read an
    // old one.
    CreateEmptyFile(kNcFittedJobFile);
    const i32 before = CamError;
    CamError = 0;
    FitArcsToFile(std::string(ctx.JobFile.View()), kNcFittedJobFile, 1, 10000.0f, tolerance, maxSweep);
    if (CamError == 1) {
        // Esc in the fitting: the fitted job is a part of the job.
        ctx.BodyAborted = true;
        return;
    }
    CamError = before;
    ctx.JobFile = kNcFittedJobFile;
}

void WriteProgramBody(TNcExportContext& ctx) {
    PrepareArcFitting(ctx);
    if (ctx.BodyAborted) return;
    TFile f;
    Assign(f, ctx.JobFile.View());
    Reset(f, i32(sizeof(TVectorRecord)), 0);
    if (!f.IsOpen()) return;
    KernelProgressBeginPart(FileSize(f));

    ctx.PendingMove = true;
    ctx.PointRun = false;
    ctx.PointPlungeZ = ctx.ZOffset;
    ctx.HeaderCount = -1;
    TBodyState st;

    std::unique_ptr<TVectorRecord[]> buf = std::make_unique<TVectorRecord[]>(kBodyBlock);
    i32 done = 0;
    u16 got = 0;
    do {
        BlockRead(f, buf.get(), kBodyBlock, got);
        if (got == 0) break;
        ctx.JobBufferCount = got;
        done += got;
        KernelProgressShow(done);
        NcWriterServices.setDrawMode(kViewCopyMode, kNcProgramBodyViewPenColour);
        for (u16 i = 0; i < got && !ctx.WriteFailed; ++i) {
            ctx.JobBufferIndex = i;
            NcProgramBodyRecord(buf[i], st, ctx);
        }
        if (NcAbortRequested()) ctx.BodyAborted = true;
    } while (got == kBodyBlock && !ctx.BodyAborted && !ctx.WriteFailed);
    Close(f);
}

}  // namespace quor
