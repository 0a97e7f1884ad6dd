#include "foundation/settings/ParamStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ParamDefaults.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"

namespace quor {

u8* ParamBlock = nullptr;
TParamSource ParamLoadSource = TParamSource::Defaults;
std::string ParamSetAsideName;
int ParamLoadNotice = 0;
int ParamSaveStopAfter = 0;
bool ParamMainStuck = false;
TStartupSettings StartupSettings;
u8 SoundMode = 1;
TExtent2D LayoutLimits{};
u8 LayoutOptions[18] = {};

namespace {

// Sizes of records -1 to 83, in block order.
constexpr i32 kRecordSizes[] = {
    152,                                      // -1
    165, 443, 846, 126, 197, 2862, 12, 107,   // 0-7
    31, 256, 256, 256, 256, 256,              // 8-13
    8553, 28000, 60, 49, 217, 51, 256, 560,   // 14-21
    4075, 28, 34, 87, 256, 369, 287, 23,      // 22-29
    22, 7, 119, 206, 256, 88, 12, 4002,       // 30-37
    160, 256, 512, 512, 117, 81, 443, 420,    // 38-45
    262, 11, 21, 256, 256, 256, 517, 261,     // 46-53
    10, 8, 204, 42, 127, 25, 20, 256,         // 54-61
    15, 17, 2560, 470, 26, 256, 162, 3,       // 62-69
    160, 6, 4, 256, 350, 1659, 18, 586,       // 70-77
    10, 150, 3825, 4, 36, 274,                // 78-83
};
static_assert(std::size(kRecordSizes) == 85);

constexpr i32 SumSizes() {
    i32 s = 0;
    for (i32 v : kRecordSizes) s += v;
    return s;
}
static_assert(SumSizes() == kParamBlockSize);

}  // namespace

void NewParamBlock() {
    delete[] ParamBlock;
    ParamBlock = new u8[kParamBlockSize]();
}

i32 ParamRecordSize(TParamRecord n) {
    if (n < kFirstParamRecord || n > kLastParamRecord) return 0;
    return kRecordSizes[n + 1];
}

i32 ParamRecordOffset(TParamRecord n) {
    if (n <= kFirstParamRecord) return 0;
    if (n > kLastParamRecord) return kParamBlockSize;
    i32 off = 0;
    for (int i = kFirstParamRecord; i < n; ++i) off += kRecordSizes[i + 1];
    return off;
}

namespace {

// The byte range [off, off + count) clipped to the block.
i32 ClippedCount(TParamRecord n, i32 count) {
    if (count <= 0) return 0;
    i32 off = ParamRecordOffset(n);
    return std::min(count, kParamBlockSize - off);
}

}  // namespace

void ReadParamRecord(TParamRecord n, void* buffer, i32 count) {
    i32 c = ClippedCount(n, count);
    if (c <= 0) return;
    if (!ParamBlock) {
        std::memset(buffer, 0, std::size_t(c));
        return;
    }
    std::memmove(buffer, ParamBlock + ParamRecordOffset(n), std::size_t(c));
}

f32 ReadParamFloat(TParamRecord n, i32 at) {
    if (at < 0 || ParamRecordSize(n) < at + 4) return 0;
    std::vector<u8> bytes(std::size_t(at + 4), 0);
    ReadParamRecord(n, bytes.data(), at + 4);
    f32 v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

void WriteParamRecord(TParamRecord n, const void* buffer, i32 count) {
    i32 c = ClippedCount(n, count);
    if (c <= 0 || !ParamBlock) return;
    std::memmove(ParamBlock + ParamRecordOffset(n), buffer, std::size_t(c));
}

u8 GetOutputMode() {
    u8 r[3];
    ReadParamRecord(69, r, 3);
    return r[0];
}

void SetOutputMode(u8 value) {
    u8 r[3];
    ReadParamRecord(69, r, 3);
    r[0] = value;
    WriteParamRecord(69, r, 3);
}

TParamLoadPlan PlanParamLoad(const TParamFilesFound& found) {
    TParamLoadPlan plan;
    if (found.mainSize == kParamBlockSize && found.mainPlausible) {
        plan.source = TParamSource::Main;
        return plan;
    }
    plan.setMainAside = found.mainSize >= 0;
    // A complete backup beside a missing or damaged QUOR.PAR: the last save
    // was cut off between its two renames (or QUOR.PAR was spoilt after it),
    // so the backup is the newest good data.
    if (found.backupSize == kParamBlockSize && found.backupPlausible)
        plan.source = TParamSource::Backup;
    else if (found.previousSize == kParamBlockSize && found.previousPlausible)
        plan.source = TParamSource::Previous;
    else
        plan.source = TParamSource::Defaults;
    return plan;
}

bool ParamBlockPlausible(const u8* block) {
    const u8* r3 = block + ParamRecordOffset(3);
    f32 gridX, gridY;
    std::memcpy(&gridX, r3 + 0, 4);
    std::memcpy(&gridY, r3 + 4, 4);
    const bool grid = std::isfinite(gridX) && std::isfinite(gridY) && gridX >= 0.0f && gridX <= 100.0f &&
                      gridY >= 0.0f && gridY <= 100.0f;
    const bool layers = r3[60] >= 16 && r3[60] <= kMaxLayers;
    const bool display = r3[63] >= 1 && r3[63] <= 3;
    // A file a user's session wrote has its grid; of the two bytes at least
    // one holds a value the program ever stores.
    return grid && (layers || display);
}

namespace {

template <typename T>
T ParamStoreReadAt(TParamRecord n, i32 off) {
    T v{};
    u8 buf[sizeof(T)];
    if (!ParamBlock) return v;
    std::memcpy(buf, ParamBlock + ParamRecordOffset(n) + off, sizeof(T));
    std::memcpy(&v, buf, sizeof(T));
    return v;
}

// A float setting outside [lo, hi] or not a number takes the fallback.
f32 FloatIn(f32 v, f32 lo, f32 hi, f32 fallback) {
    if (!std::isfinite(v) || v < lo || v > hi) return fallback;
    return v;
}

template <typename T>
T IntIn(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

f32 CoordIn(f32 v, f32 fallback) { return FloatIn(v, -1.0e6f, 1.0e6f, fallback); }

}  // namespace

void ApplyParamsToGlobals() {
    if (!ParamBlock) return;
    TStartupSettings& s = StartupSettings;
    // Grid steps: the view settings allow 0..100 mm and use at least 0.0001.
    s.GridStepX = FloatIn(ParamStoreReadAt<f32>(3, 0), 0.0f, 100.0f, 10.0f);
    s.GridStepY = FloatIn(ParamStoreReadAt<f32>(3, 4), 0.0f, 100.0f, 10.0f);
    if (s.GridStepX < 0.0001f) s.GridStepX = 0.0001f;
    if (s.GridStepY < 0.0001f) s.GridStepY = 0.0001f;
    s.GridShown = 0;
    SetArcStepLimits();
    ArcPrecision = IntIn<i16>(ParamStoreReadAt<u8>(3, 8), 3, i16(ArcMaxStepsPerRad));
    CurveSteps = IntIn<u8>(ParamStoreReadAt<u8>(3, 9), 2, 80);
    s.ViewOptions = u8(ParamStoreReadAt<u8>(3, 10) & ~0x30);
    s.ShadeContrast = ParamStoreReadAt<i16>(3, 11);
    s.SoundMode = IntIn<u8>(ParamStoreReadAt<u8>(3, 13), 1, 3);
    SoundMode = s.SoundMode;
    s.DataCheck1 = ParamStoreReadAt<u8>(3, 82);
    s.DataCheck2 = ParamStoreReadAt<u8>(3, 83);
    s.SelectionGrips = ParamStoreReadAt<u8>(3, 84);

    std::memcpy(&LayoutLimits, ParamBlock + ParamRecordOffset(3) + 14, sizeof(LayoutLimits));
    LayoutLimits.min.x = CoordIn(LayoutLimits.min.x, 0.0f);
    LayoutLimits.min.y = CoordIn(LayoutLimits.min.y, 0.0f);
    LayoutLimits.max.x = CoordIn(LayoutLimits.max.x, 100.0f);
    LayoutLimits.max.y = CoordIn(LayoutLimits.max.y, 100.0f);
    std::memcpy(LayoutOptions, ParamBlock + ParamRecordOffset(3) + 32, sizeof(LayoutOptions));

    // The settings allow 16..51 layers; the layer tables hold 51.
    LayerCount = u8(IntIn<int>(ParamStoreReadAt<u8>(3, 60), 16, kMaxLayers) - 1);
    if (CurrentLayer > LayerCount) CurrentLayer = 0;

    s.CursorRadius = FloatIn(ParamStoreReadAt<f32>(3, 53), 0.0f, 99.99f, 0.0f);
    s.SnapSquare = IntIn<i16>(ParamStoreReadAt<u8>(3, 57), 0, 50);
    s.SnapLayer = IntIn<i16>(ParamStoreReadAt<i16>(3, 58), -1, i16(LayerCount));
    s.DisplayMode = IntIn<u8>(ParamStoreReadAt<u8>(3, 63), 1, 3);
    s.ReliefDisplay = ParamStoreReadAt<u8>(3, 81);
    s.AuxLayerNumber = IntIn<u16>(ParamStoreReadAt<u16>(3, 88), 0, u16(kMaxLayers - 1));
    s.DotMode = IntIn<u8>(ParamStoreReadAt<u8>(3, 102), 0, 2);
    s.HelpLineSnap = ParamStoreReadAt<u8>(1, 440) != 0 && ParamStoreReadAt<u8>(1, 441) != 0;
    s.FastPathLimit = IntIn<i32>(ParamStoreReadAt<i32>(0, 105), 500, 2147483647);
    s.PolylineMax = IntIn<i32>(ParamStoreReadAt<i32>(0, 109), 50, 8000);
    s.LanguageNumber = ParamStoreReadAt<u16>(0, 163);
    std::memcpy(s.DinIsoSetting, ParamBlock + ParamRecordOffset(14) + 8, 4);
    CylinderDiameter = FloatIn(ParamStoreReadAt<f32>(14, 8), -1.0e6f, 1.0e6f, 0.0f);
}

namespace {

std::string MainName() { return WorkDir + "QUOR.PAR"; }
std::string BackupName() { return WorkDir + "QUORBak.PAR"; }
std::string PreviousName() { return WorkDir + "QUORAlt.PAR"; }

// Size in bytes from a directory search; -1 when there is no such file.
i64 FoundSize(const std::string& name) {
    sys::TSearchRec sr;
    i64 size = -1;
    if (sys::FindFirst(name, faAnyFile, sr) == 0 && (sr.Attr & faDirectory) == 0) size = sr.Size;
    sys::FindClose(sr);
    return size;
}

// Reads a whole parameter file into the block; true when all of it arrived.
bool ReadParamFile(const std::string& name, u8* block) { return ReadFileHead(name, block, kParamBlockSize); }

// Whether a file of the right size can be a settings file; a file that
// cannot be read counts as plausible here (reading it fails later).
bool FilePlausible(const std::string& name, i64 size) {
    if (size != kParamBlockSize) return true;
    std::vector<u8> block(static_cast<std::size_t>(kParamBlockSize), 0);
    if (!ReadParamFile(name, block.data())) return true;
    return ParamBlockPlausible(block.data());
}

// Writes the block as the backup file and flushes it to the disk.
void WriteBackupFile(const u8* block) {
    TFile f;
    Assign(f, BackupName());
    Rewrite(f, 1);
    if (!f.IsOpen()) return;
    i32 done = 0;
    BlockWrL(f, block, kParamBlockSize, done);
    sys::SyncFile(f);
    CheckIOResult();
    Close(f);
}

void EraseFile(const std::string& name) {
    TFile f;
    Assign(f, name);
    Erase(f);
}

// Whether anything (a file or a folder) has the name.
bool NameTaken(const std::string& name) { return sys::FileExists(name) || sys::DirectoryExists(name); }

// Keeps a damaged QUOR.PAR under a free name ("QUORBad.PAR", "QUORBad1.PAR",
// ...); an empty one holds nothing and is erased. False when it could not
// be moved: it then stays where it is, said in the log, and nothing may be
// written over it.
bool SetMainAside(i64 size) {
    const std::string main = MainName();
    if (size == 0) {
        EraseFile(main);
        return true;
    }
    std::string target = WorkDir + "QUORBad.PAR";
    for (int k = 1; k <= 99 && NameTaken(target); ++k)
        target = WorkDir + "QUORBad" + std::to_string(k) + ".PAR";
    const i32 before = CamError;
    CamError = 0;
    if (!NameTaken(target)) ReNameFile(main, target);
    const bool moved = CamError == 0 && !NameTaken(main) && NameTaken(target);
    if (CamError == 0) CamError = before;
    if (!moved) {
        LogCommand(0, "QUOR.PAR damaged, not set aside: " + target);
        ParamMainStuck = true;
        return false;
    }
    ParamSetAsideName = target;
    LogCommand(0, "QUOR.PAR -> " + target);
    return true;
}

std::string ParamStoreTrimmed(std::string s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    const std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// The information box of a failed save: message texts 3129 and 3130.
void ShowParamSaveFailed() {
    LogCommand(0, "QUOR.PAR: save failed");
    ShowInfo(ParamStoreTrimmed(MessageText(kMsgSaveFailed1, 39)) + "\r\n" +
             ParamStoreTrimmed(MessageText(kMsgSaveFailed2, 39)));
}

// A damaged QUOR.PAR that cannot be moved stays; the verified backup then
// holds the settings and the next start takes it.
bool KeepBackupOnly() {
    LogCommand(0, "QUOR.PAR: settings kept in QUORBak.PAR");
    return false;
}

// The save stops here when a test simulates an interruption after step k.
bool SaveInterrupted(int step) { return ParamSaveStopAfter != 0 && step >= ParamSaveStopAfter; }

}  // namespace

void LoadOrSaveParams(bool load) {
    if (load) {
        NewParamBlock();
        ReadParamFile(MainName(), ParamBlock);
        return;
    }
    SaveParamFile();
    delete[] ParamBlock;
    ParamBlock = nullptr;
}

void LoadParams() {
    ParamSetAsideName.clear();
    ParamMainStuck = false;
    ParamLoadNotice = 0;
    TParamFilesFound found;
    found.mainSize = FoundSize(MainName());
    found.backupSize = FoundSize(BackupName());
    found.previousSize = FoundSize(PreviousName());
    // QUOR.PAR is read once: into the block, and judged there.
    NewParamBlock();
    const bool mainRead = found.mainSize == kParamBlockSize && ReadParamFile(MainName(), ParamBlock);
    if (mainRead) found.mainPlausible = ParamBlockPlausible(ParamBlock);
    found.backupPlausible = FilePlausible(BackupName(), found.backupSize);
    found.previousPlausible = FilePlausible(PreviousName(), found.previousSize);
    const TParamLoadPlan plan = PlanParamLoad(found);
    const bool mainAside = !plan.setMainAside || SetMainAside(found.mainSize);

    TParamSource source = plan.source;
    const bool previousGood = found.previousSize == kParamBlockSize && found.previousPlausible;
    // A file that cannot be read gives way to the next one in the order.
    if (source == TParamSource::Main && !mainRead) source = previousGood ? TParamSource::Previous : TParamSource::Defaults;
    if (source == TParamSource::Backup) {
        if (ReadParamFile(BackupName(), ParamBlock)) {
            // Finish the cut-off save: the backup becomes QUOR.PAR, unless a
            // damaged QUOR.PAR could not be moved out of its way.
            if (mainAside) {
                sys::ReplaceFile(BackupName(), MainName());
                CheckIOResult();
            }
        } else {
            source = previousGood ? TParamSource::Previous : TParamSource::Defaults;
        }
    }
    if (source == TParamSource::Previous && !ReadParamFile(PreviousName(), ParamBlock))
        source = TParamSource::Defaults;
    if (source == TParamSource::Defaults) {
        NewParamBlock();
        DefaultAllParams();
    }
    ParamLoadSource = source;
    const bool anyFile = found.mainSize >= 0 || found.backupSize >= 0 || found.previousSize >= 0;
    if (source == TParamSource::Previous) {
        ParamLoadNotice = kMsgParamPreviousUsed;
        LogCommand(0, "QUOR.PAR <- QUORAlt.PAR");
    } else if (source == TParamSource::Defaults && anyFile) {
        ParamLoadNotice = kMsgParamDefaultsUsed;
        LogCommand(0, "QUOR.PAR <- defaults");
    }
    ApplyParamsToGlobals();
}

bool SaveParamFile() {
    if (!ParamBlock) return false;
    bool verified = false;
    for (int attempt = 0; attempt < 3 && !verified; ++attempt) {
        CheckIOResult();
        WriteBackupFile(ParamBlock);
        u8* check = new u8[kParamBlockSize]();
        const bool complete = ReadParamFile(BackupName(), check);
        verified = complete && std::memcmp(check, ParamBlock, kParamBlockSize) == 0;
        delete[] check;
    }
    if (!verified) {
        // A backup that does not match must not be taken at the next start.
        if (sys::FileExists(BackupName())) EraseFile(BackupName());
        ShowParamSaveFailed();
        return false;
    }
    if (SaveInterrupted(1)) return false;

    // Rotate so that QUOR.PAR is never absent: the current file gets its
    // second name QUORAlt.PAR, then the backup replaces QUOR.PAR in one step.
    const std::string main = MainName(), previous = PreviousName();
    const i64 mainSize = FoundSize(main);
    if (mainSize == kParamBlockSize && !FilePlausible(main, mainSize)) {
        // Not a settings file: it must not become QUORAlt.PAR over the last
        // good generation.
        if (!SetMainAside(mainSize)) return KeepBackupOnly();
    } else if (mainSize == kParamBlockSize) {
        if (sys::FileExists(previous)) EraseFile(previous);
        if (SaveInterrupted(2)) return false;
        sys::LinkFile(main, previous);
        if (CheckIOResult() != 0) {
            // No second names on this file system: rename as before; a cut
            // between the renames is found again at start-up.
            ReNameFile(main, previous);
        }
        if (SaveInterrupted(3)) return false;
    } else if (mainSize >= 0) {
        if (!SetMainAside(mainSize)) return KeepBackupOnly();
    }
    sys::ReplaceFile(BackupName(), main);
    if (CheckIOResult() != 0) {
        ShowParamSaveFailed();
        return false;
    }
    return true;
}

void ResetParamsToDefaults() {
    ParamSetAsideName.clear();
    const i64 size = FoundSize(MainName());
    if (size >= 0) SetMainAside(size);
    NewParamBlock();
    DefaultAllParams();
    ParamLoadSource = TParamSource::Defaults;
    ParamLoadNotice = 0;
    ApplyParamsToGlobals();
}

void InitParamStore() {
    delete[] ParamBlock;
    ParamBlock = nullptr;
    ParamLoadSource = TParamSource::Defaults;
    ParamSetAsideName.clear();
    ParamLoadNotice = 0;
    ParamSaveStopAfter = 0;
    ParamMainStuck = false;
    StartupSettings = TStartupSettings{};
    SoundMode = 1;
    LayoutLimits = TExtent2D{};
    std::memset(LayoutOptions, 0, sizeof(LayoutOptions));
}

}  // namespace quor
