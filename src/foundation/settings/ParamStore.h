// The parameter store: every persistent setting in one block of 85 numbered
// records of fixed size, loaded from QUOR.PAR at start and saved back at exit
// with a verified backup.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

using TParamRecord = i16;

constexpr TParamRecord kFirstParamRecord = -1;
constexpr TParamRecord kLastParamRecord = 83;
constexpr i32 kParamBlockSize = 69718;

// Records with a size other subsystems rely on.
constexpr i32 kDinIsoRecordSize = 8553;   // record 14
constexpr i32 kToolTableSize = 28000;     // record 15
constexpr i32 kMachineSetupSize = 4075;   // record 22
constexpr i32 kPathRecordSize = 256;      // records 9-13, 20, 26, 34, ...

// The block in memory: null before LoadParams and after the save at exit.
extern u8* ParamBlock;

// Allocates a fresh zero-filled block (replacing any block held).
void NewParamBlock();

// Size of record n in bytes; 0 for numbers outside -1..83.
i32 ParamRecordSize(TParamRecord n);
// Byte offset of record n: 0 below -1, the block size above 83.
i32 ParamRecordOffset(TParamRecord n);

// Plain copies between a caller's buffer and the start of record n. The
// count is the record's size or that of a leading part; a copy never
// reaches past the end of the block.
void ReadParamRecord(TParamRecord n, void* buffer, i32 count);
void WriteParamRecord(TParamRecord n, const void* buffer, i32 count);
// The f32 at byte offset at of record n; 0 when the record is shorter.
f32 ReadParamFloat(TParamRecord n, i32 at);

// Output route of finished toolpaths: byte 0 of record 69.
u8 GetOutputMode();
void SetOutputMode(u8 value);

// Where the settings of this run came from.
enum class TParamSource : u8 {
    Main,       // QUOR.PAR
    Backup,     // QUORBak.PAR: a save was cut off between its renames
    Previous,   // QUORAlt.PAR: the generation before the last save
    Defaults,   // no usable file
};

// What start-up finds on disk (sizes in bytes, -1 when the file is missing)
// and whether a file of the right size can be a settings file at all.
struct TParamFilesFound {
    i64 mainSize = -1;
    i64 backupSize = -1;
    i64 previousSize = -1;
    bool mainPlausible = true;
    bool backupPlausible = true;
    bool previousPlausible = true;
};

struct TParamLoadPlan {
    bool setMainAside = false;  // QUOR.PAR is damaged: keep it under a new name
    TParamSource source = TParamSource::Defaults;
};

// The recovery order of start-up: a good QUOR.PAR; else (a damaged one set
// aside) a complete QUORBak.PAR, a complete QUORAlt.PAR, and the defaults
// last. A file is good when it has the right size and is plausible.
TParamLoadPlan PlanParamLoad(const TParamFilesFound& found);
// Cheap checks on fields every settings file has: false for a block that
// cannot be one (all zeros, all 0xFF, impossible layer count and display
// mode, grid steps that are no numbers).
bool ParamBlockPlausible(const u8* block);

// Start-up load: choose the file as PlanParamLoad says, read it or build
// the defaults, then ApplyParamsToGlobals. QUOR.PAR is never truncated.
void LoadParams();
// load = true allocates the zeroed block and reads QUOR.PAR into it;
// load = false runs the verified save and releases the block.
void LoadOrSaveParams(bool load);
// The verified save; true when QUOR.PAR holds the block afterwards.
bool SaveParamFile();
// The recovery menu's reset: the current QUOR.PAR is set aside and the
// block is rebuilt from the defaults (no fallback to the older files).
void ResetParamsToDefaults();

// The source LoadParams took and the name a damaged QUOR.PAR was set aside
// under (empty when none).
extern TParamSource ParamLoadSource;
extern std::string ParamSetAsideName;
// The message text to show once the main window exists (0: none): the
// settings came from QUORAlt.PAR, or no usable file was found and the
// defaults were used.
extern int ParamLoadNotice;
// Tests: the save stops after step k (1 backup verified, 2 QUORAlt.PAR
// erased, 3 QUOR.PAR linked as QUORAlt.PAR) as an interruption would.
extern int ParamSaveStopAfter;
// A damaged QUOR.PAR could not be set aside this session (it stays as it
// is; the save leaves the settings in QUORBak.PAR).
extern bool ParamMainStuck;

// Start-up settings copied out of records 3, 1, 0 and 14, each clamped to
// the range its users can handle, for the modules that own them and are not
// set directly (ArcPrecision, CurveSteps, the arc-step limits, LayerCount,
// LayoutLimits, LayoutOptions and CylinderDiameter are).
struct TStartupSettings {
    f32 GridStepX = 10.0f;
    f32 GridStepY = 10.0f;
    u8 GridShown = 0;
    u8 ViewOptions = 0;
    i16 ShadeContrast = 5;
    u8 SoundMode = 2;
    u8 DataCheck1 = 1;
    u8 DataCheck2 = 1;
    u8 SelectionGrips = 1;
    f32 CursorRadius = 0.0f;
    i16 SnapSquare = 0;
    i16 SnapLayer = -1;
    u8 DisplayMode = 2;
    u8 ReliefDisplay = 0;  // the relief Z sign mode (ZSignMode)
    u16 AuxLayerNumber = 15;
    u8 DotMode = 0;
    bool HelpLineSnap = false;
    i32 FastPathLimit = 16000;
    i32 PolylineMax = 8000;
    u16 LanguageNumber = 0;
    u8 DinIsoSetting[4] = {};  // record 14 bytes 8..11, also set as CylinderDiameter
};
extern TStartupSettings StartupSettings;

// The sound mode the beeps and sound cues follow: 1 default beep, 2 warning
// beep, 3 silent (cues off too). Set from record 3 with the start-up settings.
extern u8 SoundMode;

// The work area and its layout options (option byte and four margins, as
// stored in record 3 at bytes 14 and 32).
extern TExtent2D LayoutLimits;
extern u8 LayoutOptions[18];

// Copies the start-up settings out of the block into StartupSettings,
// LayoutLimits and LayoutOptions, and sets LayerCount; CurrentLayer is kept
// within it.
void ApplyParamsToGlobals();

// Message texts of the store.
constexpr int kMsgSaveFailed1 = 3129;
constexpr int kMsgSaveFailed2 = 3130;
constexpr int kMsgParamDefaultsUsed = 4290;
constexpr int kMsgParamPreviousUsed = 4291;

void InitParamStore();

}  // namespace quor
