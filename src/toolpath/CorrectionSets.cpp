/*
 * Reads, writes and checks the tool block and correction set files, whose bytes are the packed
 * structs themselves. Writers assemble the whole struct in memory and hand it over in one piece.
 * Readers fetch at most the struct's size into a buffer, check it there and only then let data
 * reach the caller. Failures travel through the shared CamError: the writers refuse to start while
 * one is pending, and the readers clear it first.
 */
#include "toolpath/CorrectionSets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"

namespace quor {

namespace {

constexpr i16 kCorrectionEmptyToolColour = 12;

// The bytes written beside the file and put in its place when whole; a
// failure already pending writes nothing.
bool WriteSetsFileWhole(const std::string& name, const void* data, i32 count) {
    if (CamError != 0) return false;
    return WriteBeside(name, [&](TFile& out) {
        i32 done = 0;
        BlockWrL(out, data, count, done);
        return done == count && CamError == 0;
    });
}

// Reads up to count bytes from the file's start; -1 when it cannot be opened.
i32 ReadSetsFileStart(const std::string& name, void* data, i32 count) {
    TFile in;
    Assign(in, name);
    Reset(in, 1, 0);
    // A pending CamError also ends up here, which is why both readers set it to 0 before the call.
    if (CamError != 0 || !in.IsOpen()) return -1;
    // Only what the file holds is asked for: a short file is the caller's
    // finding, not a read error.
    const i32 size = FileSize(in);
    // A 300 byte file gives 300, a larger library is cut to count.
    const i32 want = std::clamp(size, 0, count);
    i32 done = 0;
    if (CamError == 0 && want > 0) BlockRdL(in, data, want, done);
    // Closed before the error is looked at, so a failed read does not leave the file open.
    Close(in);
    if (CamError != 0) return -1;
    return std::clamp(done, 0, count);
}

TToolRecord DefaultRowTool() {
    TToolRecord t;
    // Gives each byte a defined value before InitToolRecord, since the record is written to the
    // file as raw bytes.
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    InitToolRecord(t, kCorrectionEmptyToolColour);
    return t;
}

bool WithinSets(f32 v, f32 lo, f32 hi) { return std::isfinite(v) && v >= lo && v <= hi; }

}  // namespace

// Any n in the range passes, not just multiples of ten. From 190 the ten slots end at 199, the
// last of the table.
bool ToolBlockPageValid(int n) { return n >= kToolBlockFirstPage && n <= kToolBlockLastPage; }

TCorrectionSettings DefaultCorrectionSettings() {
    TCorrectionSettings s;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    for (auto& r : s.rows) r = {-1, '3'};
    s.rows[0].slot = 0;
    s.method = 'Z';
    s.groundMode = 'S';
    s.direction = 'E';
    return s;
}

TCorrectionSettings ReadCorrectionSettings() {
    TCorrectionSettings s;
    ReadParamRecord(kCorrectionSettingsRecord, &s, i32(sizeof s));
    return s;
}

void WriteCorrectionSettings(const TCorrectionSettings& s) {
    WriteParamRecord(kCorrectionSettingsRecord, &s, i32(sizeof s));
}

bool CorrectionStrategyValid(char c) { return c == '2' || c == '3' || c == 'A' || c == 'E'; }

// strchr also finds the terminating zero of the string, so a zero character needs its own test.
bool CorrectionMethodValid(char c) { return std::strchr("ZYCDBKA", c) != nullptr && c != 0; }

bool WriteToolBlockFile(const std::string& name, const TToolLibraryNote& note, const TToolTable& table, int n) {
    if (!ToolBlockPageValid(n)) return false;
    auto file = std::make_unique<TToolBlockFile>();
    file->note = note;
    for (int i = 0; i < kCorrectionRows; ++i) file->tools[i] = table.slots[n + i];
    return WriteSetsFileWhole(name, file.get(), i32(sizeof *file));
}

bool WriteCorrectionSetFile(const std::string& name, const TToolLibraryNote& note, const TCorrectionWork& work,
                            const TPathParams& path) {
    auto file = std::make_unique<TCorrectionSetFile>();
    file->note = note;
    file->settings = work.settings;
    file->path = path;
    for (int i = 0; i < kCorrectionRows; ++i) {
        const i16 slot = work.settings.rows[i].slot;
        // The layout is fixed, so an empty row still needs a record. Tools are stored by row, and
        // a slot used by two rows is written twice.
        file->tools[i] = slot >= 0 && slot < kToolSlots ? work.tools.slots[slot] : DefaultRowTool();
    }
    return WriteSetsFileWhole(name, file.get(), i32(sizeof *file));
}

TToolBlockLoad ReadToolBlockFile(const std::string& name, TToolTable& table, int n) {
    TToolBlockLoad r;
    if (!ToolBlockPageValid(n)) return r;
    CamError = 0;
    auto file = std::make_unique<TToolBlockFile>();
    const i32 bytes = ReadSetsFileStart(name, file.get(), i32(sizeof *file));
    if (bytes < 0) return r;
    r.opened = true;
    // Counts complete records only: 650 bytes less the 204 of the note leave 446, which is 3
    // records of 140 and a rest that is ignored.
    const int whole = std::max(0, bytes - kToolLibraryNoteSize) / i32(sizeof(TToolRecord));
    for (int i = 0; i < whole; ++i) {
        TToolRecord t = file->tools[i];
        if (ToolRecordImplausible(t)) {
            ++r.skipped;
            continue;
        }
        UpgradeToolRecord(t);
        // The position in the file decides the slot, so a skipped record leaves a gap instead of
        // moving the later ones up.
        table.slots[n + i] = t;
        ++r.loaded;
    }
    return r;
}

bool PathParamsWithinLimits(const TPathParams& p) {
    // These values only have to be finite; no range is checked for them.
    const f32 reals[] = {p.value16, p.value30, p.value42, p.value70, p.value77, p.value81,
                         p.value85, p.value91, p.value95, p.value99};
    for (f32 v : reals)
        if (!std::isfinite(v)) return false;
    const u8 flags[] = {p.GL, p.DC, p.AZ, p.AV, p.AN, p.flag28, p.flag29};
    for (u8 f : flags)
        if (f > 1) return false;
    return WithinSets(p.A2, 5, 180) && WithinSets(p.A3, 5, 180) && WithinSets(p.ÜZ, 0, 90) &&
           WithinSets(p.ÜO, 0, 90) && p.PN >= 1 && p.PN <= 6 && p.BL >= 1 && p.BL <= 3 && p.SI >= 1 && p.SI <= 3;
}

bool MendCorrectionSet(TCorrectionSetFile& file) {
    TCorrectionSettings& s = file.settings;
    // The tip offset's lower limit is the first tool's tip width, itself
    // at most 1000 in a plausible tool.
    if (!WithinSets(s.widthLimit, 0, 1.0e6f) || !WithinSets(s.clearingAngle, -360, 360) ||
        !WithinSets(s.clearingWidth, 0, 100) || !WithinSets(s.tipOffset, -1000, 10))
        return false;
    if (!PathParamsWithinLimits(file.path)) return false;
    for (auto& r : s.rows) {
        if (r.slot < -1 || r.slot >= kToolSlots) r.slot = -1;
        if (!CorrectionStrategyValid(r.strategy)) r.strategy = '3';
    }
    if (!CorrectionMethodValid(s.method)) s.method = 'Z';
    if (s.groundMode != 'S' && s.groundMode != 'G') s.groundMode = 'S';
    if (s.direction != 'E' && s.direction != 'V') s.direction = 'E';
    return true;
}

TCorrectionSetRead ReadCorrectionSetFile(const std::string& name, TCorrectionSetFile& file) {
    CamError = 0;
    auto buffer = std::make_unique<TCorrectionSetFile>();
    std::memset(static_cast<void*>(buffer.get()), 0, sizeof *buffer);
    const i32 bytes = ReadSetsFileStart(name, buffer.get(), i32(sizeof *buffer));
    if (bytes < 0) return TCorrectionSetRead::NotOpened;
    // A longer file passes, as only its first 1760 bytes are read.
    if (bytes < i32(sizeof *buffer)) return TCorrectionSetRead::Short;
    if (!MendCorrectionSet(*buffer)) return TCorrectionSetRead::Damaged;
    // The caller's set is assigned only here, so it stays unchanged on the other results.
    file = *buffer;
    return TCorrectionSetRead::Read;
}

int ApplyCorrectionSet(const TCorrectionSetFile& file, TCorrectionWork& work) {
    // The rows keep their slots even where a tool is skipped below; such a row then uses the tool
    // already in work.tools.
    work.settings = file.settings;
    int skipped = 0;
    for (int i = 0; i < kCorrectionRows; ++i) {
        const i16 slot = file.settings.rows[i].slot;
        if (slot < 0 || slot >= kToolSlots) continue;
        TToolRecord t = file.tools[i];
        if (ToolRecordImplausible(t)) {
            ++skipped;
            continue;
        }
        UpgradeToolRecord(t);
        // When two rows name the same slot, the later row's tool stays.
        work.tools.slots[slot] = t;
    }
    return skipped;
}

}  // namespace quor
