// The working record of one DIN/ISO export. The writer creates it on entry,
// gives it its start values, hands it to every block writer and discards it
// on return; it is never stored. All modal state of the program being
// written lives here, so two exports in a row start from the same state.
#pragma once

#include <map>
#include <memory>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "nc/DinIsoSettings.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

constexpr int kNcBufferSize = 5000;
constexpr int kNcJobToolSlots = 200;
constexpr float kNcPositionNotSet = -9999.999f;

struct TNcExportContext {
    // The job's tools (200 slots, allocated by the writer) and its scan.
    std::unique_ptr<TToolRecord[]> JobTools;
    i16 JobToolCount = 0;          // slot the next path block fills (0..199)
    ShortString<255> JobFile;
    // Kind 1 minimum and kind 5 maximum, at their start values until the scan.
    TExtent3D JobExtent{{1, 10000.0f, 10000.0f, 0.0f}, {5, -10000.0f, -10000.0f, 0.0f}};
    f32 PointPlungeZ = 0.0f;       // depth of the first path header
    f32 FirstRetract = 0.0f;       // tool offset of the first path header
    f32 SpindleSpeed = 1000.0f;    // spindle speed written last
    f32 FirstSpindleSpeed = 0.0f;
    i32 CurrentTool = 0;           // tool in the spindle
    i16 FirstToolNumber = 0;
    bool HasAuxAxes = false;       // the job holds kind-131 records
    TVectorRecord FirstPoint{0, kNcPositionNotSet, kNcPositionNotSet, 0.0f};
    ShortString<40> ToolName;
    f32 HeaderExtra = 0.0f;        // value of the job's kind-158 record

    // Output.
    TFile NcFile;                  // untyped, record size 1
    char OutBuffer[kNcBufferSize] = {};
    u16 OutBufferUsed = 0;
    bool WriteFailed = false;      // some flush wrote fewer bytes than asked; stays set
    i32 BytesWritten = 0;          // bytes appended to the program so far
    i32 BlockNumber = 1;           // next block number
    TDinIsoSettings DinIsoSettings{};
    // One-shot numbering flags: [0] rapid positioning (mode 2), [1] tool call (mode 4).
    bool NumberingFlags[2] = {true, false};
    i32 BlockNumberMax = 99999;

    // Rotary (cylinder) output and the modal axis state.
    bool WrapActive = false;
    u8 WrapAxis = 0;               // wrapped drawing axis: 1 X, 2 Y
    u8 RotaryLetter = 0;           // 1 A, 2 B, 3 C
    f32 WrapFactor = 1.0f;         // degrees per mm of the wrapped axis
    TVectorRecord LastWritten{0, kNcPositionNotSet, kNcPositionNotSet, 0.0f};  // z = depth
    bool TurretWrap = false;       // dialect 32 with rotary output
    TVectorRecord LastAuxWritten{};  // x = A, y = B written last (radians)
    // A standing mould's start block (NcStandingMouldStart): its first move
    // is still to come and goes out in X; the line being put together holds
    // the safety height word (the lift that becomes that move).
    bool StartOutPending = false;
    bool StartLiftInLine = false;
    f32 AuxScaleA = 1.0f;
    f32 AuxScaleB = 1.0f;

    // Tool-call and machine-word states.
    u8 ToolCallFlag = 1;
    // The tool-call state word: the drill head in use (0 none); non-zero
    // makes dialects 25 and 113 end with "M48". Held in 32 bits as the tool
    // numbers it comes from.
    i32 DrillHead = 0;
    u8 TurretFlags = 0;            // dialect 32 turret kind and option
    u8 ToolNameWarned = 0;
    f32 ToolCallValue = 0.0f;
    f64 CutLength = 0.0;           // XY path cut with the current tool, mm
    i16 HeaderCount = 0;           // path headers met; the body starts it at -1
    u8 SpindleLimitWarned = 0;
    f32 RequestedSpindle = 1000.0f;
    f32 LastFeed = 0.0f;           // modal F, m/min
    i16 PlungeMove = 0;
    u8 CoolantState = 255;         // 255 not yet written, 0 off, 1 on
    u8 CoolantPending = 1;
    u8 WrapActiveAtStart = 0;
    i16 UseCounter = 0;
    TVectorRecord MoveTarget{0, kNcPositionNotSet, kNcPositionNotSet, 0.0f};
    i32 RequestedTool = 0;
    bool RadiusCompActive = false;
    u8 SkipToolChangeWord = 1;     // dialect 10
    bool ToolDownWritten = false;  // "M12" (dialects 25, 81, 113)
    bool CircleModeWritten = false;  // "SCI" (dialect 31)
    u8 ArcModeState = 255;         // dialect 101
    u8 SkipUnloadBlock = 1;        // dialects 102, 103
    bool PendingMove = false;      // a move-to awaits its positioning
    f64 ToolLife = 1000000000.0;
    bool SisterToolUsed = false;
    ShortString<255> NcFileName;
    ShortString<255> ProgramName;
    bool Dialect31Answer = false;
    f32 RetractHeight = 0.0f;
    f32 DepthOffset = 0.0f;        // dialect 5
    TVectorRecord AuxAtTarget{};
    bool PointRun = false;
    u8 RadiusCompSide = 0;         // 2 G41, 3 G42
    bool Dialect12Comp = false;
    f32 PlungeFeed = 1.0f;
    f32 ZOffset = 0.0f;
    f32 Feed = 1.0f;
    f32 WrapYOffset = 0.0f;        // dialect 55
    u16 JobBufferCount = 0;
    TVectorRecord AuxAxes{};
    f32 CutDepth = 0.0f;
    u16 JobBufferIndex = 0;
    bool CAxisWarning = false;
    bool Dialect12Answer = false;
    ShortString<255> JobFileOriginal;
    // Esc in the body was confirmed: the program stays unfinished.
    bool BodyAborted = false;

    // Arguments of the export.
    TDinIsoDialect Dialect = 0;
    bool QuietExport = false;
    // Tool life over the whole export: the cut length of every tool number
    // (a tool call continues its tool's length), and the sister tool that
    // replaced each worn tool.
    std::map<i32, f64> ToolCutLengths;
    std::map<i32, i32> SisterTools;
};

// Block numbering start values of a dialect (its row of the traits table):
// the first number, the largest number before the count starts again at 1.
i32 NcFirstBlockNumber(TDinIsoDialect d);
i32 NcBlockNumberMaxOf(TDinIsoDialect d);

// Gives the numbering fields their start values for ctx.Dialect: counter,
// maximum, the one-shot flags, and the numbering mode of the settings copy
// after the dialect's numbering rule (forced to 0 for dialect 44; 0 becomes
// 1 for dialects 11, 12 and 14).
void InitNcNumbering(TNcExportContext& ctx);

}  // namespace quor
