#include "nc/DinIsoWriter.h"

#include <cmath>
#include <memory>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DialectTraits.h"
#include "nc/NcJobPrep.h"
#include "nc/NcOutput.h"
#include "nc/NcProgramBody.h"
#include "nc/NcProgramEnd.h"
#include "nc/NcProgramHeader.h"
#include "platform/FileReplace.h"

namespace quor {

namespace {

// Whether the last program was written whole.
bool lastProgramComplete = false;

constexpr f64 kDegreesPerRadian = 57.29577951308232;
constexpr i32 kSisterToolWait = 2000;
constexpr i32 kTurnedJobWait = 1000;

std::string DinIsoWriterText(i16 n) { return MessageText(n, -kMessageTextLength); }

void AskDialectQuestion(TNcExportContext& ctx) {
    switch (NcDialectTraits(ctx.Dialect).Question) {
        case TNcQuestion::None: break;
        case TNcQuestion::CutterComp:
            ctx.Dialect12Answer =
                AskQuestion(DinIsoWriterText(kMsgNcCompQuestion1) + "\r\n" + DinIsoWriterText(kMsgNcCompQuestion2));
            break;
        case TNcQuestion::ScaleAxes:
            ctx.Dialect31Answer = AskQuestion(DinIsoWriterText(kMsgNcScaleAxesQuestion));
            break;
    }
}

// Dialect 32's turret flags: the dialog of an interactive export, then
// the suffix bits after the rotary output.
void SetUpTurret(TNcExportContext& ctx) {
    if (!NcDialectTraits(ctx.Dialect).TurretQuery) return;
    ctx.TurretFlags = u8(ctx.DinIsoSettings.LatheOptions & 0xFF);
    if (!ctx.QuietExport) NcWriterServices.turretDialog(ctx);
    ctx.TurretWrap = ctx.WrapActive;
    if (ctx.TurretFlags & 0x30) ctx.TurretFlags = u8((ctx.TurretFlags & 0x0F) | (ctx.TurretWrap ? 0x20 : 0x10));
}

// Writes header, body and end into the open NC file; false when the body
// was stopped by Esc.
void WriteProgram(TNcExportContext& ctx) {
    ctx.JobTools = std::make_unique<TToolRecord[]>(kNcJobToolSlots);
    ctx.JobToolCount = 0;
    ctx.HeaderCount = 0;
    ScanJobFile(ctx);
    if (ctx.DinIsoSettings.SafetyHeight < ctx.FirstRetract) ctx.DinIsoSettings.SafetyHeight = ctx.FirstRetract;
    WriteProgramHeader(ctx);
    ctx.CutDepth = ctx.PointPlungeZ + ctx.FirstRetract;
    ctx.ZOffset = ctx.FirstRetract;
    WriteProgramBody(ctx);
    if (ctx.BodyAborted) return;
    if (!ctx.WriteFailed) {
        WriteProgramEnd(ctx);
        if (ctx.OutBufferUsed > 0) FlushNcBuffer(ctx);
    }
    // A short write anywhere, the end included, leaves an incomplete program.
    if (ctx.WriteFailed) ShowErrorNumber(kMsgNcWriteError);
}

}  // namespace

void SetUpWrapFactor(TNcExportContext& ctx) {
    // Settings fields are packed: read and written by value.
    const f32 d = ctx.DinIsoSettings.CylinderDiameter;
    if (std::fabs(d) <= 0.001f) {
        ctx.WrapFactor = 1.0f;
        ctx.WrapActive = false;
    } else {
        switch (NcDialectTraits(ctx.Dialect).WrapForm) {
            case TNcWrapForm::RadiusScaled:
                ctx.WrapFactor = f32(kDegreesPerRadian / d * 2.0 * ctx.DinIsoSettings.RotaryScale);
                ctx.WrapActive = true;
                break;
            case TNcWrapForm::Mirrored:
                ctx.WrapFactor = f32(-kDegreesPerRadian / d * 2.0);
                ctx.WrapActive = false;
                ctx.DinIsoSettings.CylinderDiameter = std::fabs(d);
                break;
            case TNcWrapForm::Off:
                ctx.WrapFactor = 1.0f;
                ctx.WrapActive = false;
                ctx.DinIsoSettings.CylinderDiameter = std::fabs(d);
                break;
            case TNcWrapForm::Standard:
            case TNcWrapForm::StartOnly:
                ctx.WrapFactor = f32(kDegreesPerRadian / d * 2.0);
                ctx.WrapActive = true;
                break;
        }
    }
    ctx.WrapActiveAtStart = ctx.WrapActive ? 1 : 0;
}

void WriteDinIsoProgram(const std::string& JobFile, const std::string& NcFileName, const std::string& ProgramName,
                        bool QuietExport, i32 Dialect) {
    lastProgramComplete = false;
    auto owned = std::make_unique<TNcExportContext>();
    TNcExportContext& ctx = *owned;
    ctx.Dialect = Dialect;
    ctx.QuietExport = QuietExport;
    ctx.JobFile = JobFile;
    ctx.JobFileOriginal = JobFile;
    ctx.NcFileName = NcFileName;
    ctx.ProgramName = ProgramName;
    ReadParamRecord(kDinIsoSettingsRecord, &ctx.DinIsoSettings, kDinIsoSettingsSize);
    ctx.CoolantState = 255;
    ctx.CAxisWarning = false;

    // The outcome of this export alone decides whether it goes on.
    const i32 entryError = CamError;
    CamError = 0;
    const TNcDialectTraits& tr = NcDialectTraits(Dialect);
    SetUpWrapFactor(ctx);
    PrepareNcJob(ctx);
    if (tr.WrapForm == TNcWrapForm::StartOnly) ctx.WrapActive = false;

    // Every other start value is the context's own; the compensation side
    // is the one of the dialect being written.
    const TDinIsoDialectOptions& options = DialectOptionsOf(ctx.DinIsoSettings, Dialect);
    ctx.RadiusCompSide = options.RadiusCompCode;
    if (tr.DepthOffset) ctx.DepthOffset = ctx.DinIsoSettings.KuhlmannZOffset;
    if (CamError <= 0) AskDialectQuestion(ctx);
    InitNcNumbering(ctx);

    // The program goes to a second name beside its own and replaces a
    // program of that name only when written whole: a full disk or an Esc
    // leaves the previous program as it was.
    if (CamError <= 0) {
        Assign(ctx.NcFile, sys::BesideName(NcFileName));
        Rewrite(ctx.NcFile, 1);
    }
    // A job that could not be prepared or a file that cannot be created
    // writes nothing; the error is reported after the command.
    if (CamError <= 0 && ctx.NcFile.IsOpen()) {
        ctx.AuxScaleA = 1.0f;
        ctx.AuxScaleB = options.SignFactor2;
        ctx.RotaryLetter = options.RotaryAxis;
        ctx.WrapAxis = options.RotaryAlong;
        ctx.BytesWritten = 0;
        ctx.OutBufferUsed = 0;
        ctx.WriteFailed = false;
        SetUpTurret(ctx);
        WriteProgram(ctx);
        if (ctx.CAxisWarning) ShowInfo(DinIsoWriterText(kMsgNcAxisCWarning));
        ctx.JobTools.reset();
        Close(ctx.NcFile);
        // A failed replace sets CamError 1006. An unfinished program must
        // not look like one to run, nor one cut off by a short write: it may
        // stop with the tool in the material and the spindle running. Box 8
        // told the user; the beside-file goes.
        lastProgramComplete =
            PlaceBeside(NcFileName, !ctx.BodyAborted && !ctx.WriteFailed && CamError <= 0);
        if (ctx.BodyAborted) CamError = 1;
        const bool sister = !ctx.SisterTools.empty();
        if (sister) NcWriterServices.pause(kSisterToolWait);
        if (tr.JobPrep == TNcJobPrep::Turn90) {
            if (!sister) NcWriterServices.pause(kTurnedJobWait);
            NcWriterServices.redrawView(std::string(ctx.JobFileOriginal.View()));
        }
    }
    CreateEmptyFile(kNcFittedJobFile);
    CreateEmptyFile(kNcTurnedJobFile);
    if (CamError == 0) CamError = entryError;
}

bool LastDinIsoProgramComplete() { return lastProgramComplete; }

i16 ReadStoredDialect(std::string& name) {
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    const i16 d = i16(StoredDinIsoDialect(s));
    name = d >= 0 ? std::string(DinIsoDialectName(s, d)) : std::string();
    return d;
}

i16 ReadStoredDialectAndFile(std::string& ncFile) {
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    const i16 d = i16(StoredDinIsoDialect(s));
    ncFile = d >= 0 ? std::string(s.HandoffNcFile.View()) : std::string();
    return d;
}

}  // namespace quor
