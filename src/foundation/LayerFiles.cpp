/*
 * Names, counts and deletes the layer work files, and supplies the record conversion and point
 * transforms used on vector data. Record counts are cached in LayerRecordCounts: the count
 * functions refresh them from file sizes, and TotalLayerRecords sums the cached values. Code that
 * changes a layer file has to recount it before relying on the total.
 */
#include "foundation/LayerFiles.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/GuardedFiles.h"
#include "foundation/LayerColors.h"
#include "foundation/ParamPaths.h"
#include "platform/PascalFile.h"

namespace quor {

u8 CurrentLayer = 0;
// Highest layer index rather than a count: the loops run from 0 through this value, so 31 covers
// 32 layers.
u8 LayerCount = 31;
i32 LayerRecordCounts[kMaxLayers] = {};
TTransferViewHooks TransferViewHooks;
TTransformProgressHooks TransformProgressHooks;

namespace {

constexpr f64 kPi = 3.14159265358979323846;

// Size in bytes from a directory search; 0 for a missing file.
i64 SizeOfFile(const std::string& name) {
    if (name.empty()) return 0;
    sys::TSearchRec sr;
    i64 size = 0;
    if (sys::FindFirst(name, faAnyFile, sr) == 0 && (sr.Attr & faDirectory) == 0) size = sr.Size;
    sys::FindClose(sr);
    return size;
}

void EraseName(const std::string& name) {
    TFile f;
    Assign(f, name);
    Erase(f);
}

// Names of the plain files matching a pattern.
std::vector<std::string> PlainFiles(const std::string& pattern) {
    std::vector<std::string> names;
    sys::TSearchRec sr;
    // The names are collected before the caller acts on them, so erasing files does not disturb a
    // running search.
    for (i32 r = sys::FindFirst(pattern, faAnyFile, sr); r == 0; r = sys::FindNext(sr))
        if ((sr.Attr & (faDirectory | faVolumeID)) == 0) names.push_back(sr.Name);
    sys::FindClose(sr);
    return names;
}

std::string FamilyName(const char* family, int n, const char* ext) {
    return WorkDirPath() + family + std::to_string(n) + ext;
}

}  // namespace

std::string LayerTmpName(int n) { return FamilyName("Layer", n < 0 ? 0 : n, ".TMP"); }
std::string WLayerTmpName(int n) { return FamilyName("WLayer", n, ".TMP"); }
std::string PLayerTmpName(int n) { return FamilyName("PLayer", n, ".TMP"); }

// Clamps to 0..LayerCount, so an index that is too high gives the name of the last layer's file.
std::string RelLayTmrName(int n) {
    if (n < 0) n = 0;
    if (n > LayerCount) n = LayerCount;
    return FamilyName("RelLay", n, ".TMR");
}

std::string CurrentLayerFile() { return LayerTmpName(CurrentLayer); }
i16 CurrentLayerColor() { return LayerColor(CurrentLayer); }

// Returns false when the record is to be left out of the transfer; otherwise r holds the record to
// write, changed in place if needed. Target mode 1 keeps the value field, while other modes clear
// it.
bool ConvertTransferRecord(TVectorRecord& r, int targetMode, u8 flags) {
    const u8 k = r.kind;
    const bool header = k == 1 || k == 5 || k == 6 || k == 7 || k == 9 || (k >= 150 && k <= 157);
    // Decided before the target mode is looked at, so the flag acts the same way for both targets.
    if (k == 128) return (flags & kTransferDropLayerSwitch) == 0;
    if (targetMode == 1) {
        if (k == 0) return false;
        if (header) return (flags & kTransferDropHeader) == 0;
        return true;
    }
    // 9-byte target: the tool station of a path header becomes a tool change.
    if (k == 157) {
        // Kind 157 also counts as a header, so it must be handled before the test below, which
        // would drop it.
        const f32 station = r.value;
        r = MakeRecord(128, station, 0.0f);
        return true;
    }
    if (k == 0 || header) return false;
    r.value = 0.0f;
    return true;
}

// Accepts ROSICH.TMR and RO followed by digits. The extension may be in either case, the stem must
// be in capitals: RO12.tmr passes, RelLay1.TMR does not. Seven characters is the shortest match,
// as in RO1.TMR.
bool IsReliefObjectBackupName(const std::string& fileName) {
    if (fileName.size() < 7) return false;
    std::string ext = fileName.substr(fileName.size() - 4);
    for (char& c : ext) c = char(std::toupper(u8(c)));
    if (ext != ".TMR") return false;
    const std::string stem = fileName.substr(0, fileName.size() - 4);
    if (stem == "ROSICH") return true;
    if (stem.size() < 3 || stem.compare(0, 2, "RO") != 0) return false;
    for (std::size_t i = 2; i < stem.size(); ++i)
        if (stem[i] < '0' || stem[i] > '9') return false;
    return true;
}

void ApplyPointTransform(f32& x, f32& y, const TVectorRecord& centre, const TVectorRecord& param,
                         int mode) {
    switch (mode) {
    // Computed in double and stored as f32, as the wide intermediates did.
    case 1:
        x = f32(f64(x) + param.x);
        y = f32(f64(y) + param.y);
        break;
    // Mirrors at the line x = param.x / 2: with param.x = 10, x = 3 becomes 7. Case 3 does the
    // same for y.
    case 2:
        x = f32(f64(param.x) - x);
        break;
    case 3:
        y = f32(f64(param.y) - y);
        break;
    // Scales about the centre with a factor per axis: centre 2, factor 3 and x = 4 give 2 + 3 * 2
    // = 8.
    case 4:
        x = f32(centre.x + f64(param.x) * (f64(x) - centre.x));
        y = f32(centre.y + f64(param.y) * (f64(y) - centre.y));
        break;
    default:
        break;
    }
}

// Goes through polar form, with the angle in radians. A point on the centre has radius 0 and stays
// there whatever angle is chosen.
void RotatePointAbout(f32& x, f32& y, const TVectorRecord& centre, f64 angle) {
    const f64 dx = f64(x) - centre.x, dy = f64(y) - centre.y;
    const f64 r = std::sqrt(dx * dx + dy * dy);
    f64 a;
    if (dx == 0.0)
        a = dy > 0.0 ? kPi / 2.0 : -kPi / 2.0;
    else {
        a = std::atan(dy / dx);
        // atan covers just the right half plane; a point to the left, such as dx = -1, dy = 0,
        // needs half a turn added to get pi.
        if (dx < 0.0) a += kPi;
    }
    // The angle is rounded to f32 before the cosine and sine, which affects the last digits of the
    // result.
    const f32 na = f32(a + angle);
    x = f32(centre.x + r * std::cos(f64(na)));
    y = f32(centre.y + r * std::sin(f64(na)));
}

void CountLayerRecordsOf(int n) {
    if (n < 0 || n >= kMaxLayers) return;
    // A layer record takes 13 bytes. An incomplete record at the end is not counted (40 bytes give
    // 3), and a missing file gives 0.
    LayerRecordCounts[n] = i32(SizeOfFile(LayerTmpName(n)) / 13);
}

void CountAllLayerRecords() {
    for (int n = 0; n <= LayerCount && n < kMaxLayers; ++n) CountLayerRecordsOf(n);
}

i32 TotalLayerRecords() {
    i64 sum = 0;
    for (int n = 0; n <= LayerCount && n < kMaxLayers; ++n) sum += LayerRecordCounts[n];
    // The sum is kept in 64 bits and capped at the largest i32 instead of wrapping to a negative
    // number.
    return i32(sum > 2147483647 ? 2147483647 : sum);
}

void DeleteRoTmrFiles() {
    for (const std::string& name : PlainFiles("*.TMR"))
        if (IsReliefObjectBackupName(name)) EraseName(name);
}

// The folder must end with its separator, since names are appended directly. Subfolders and their
// contents stay.
void DeleteAllFiles(const std::string& dir) {
    for (const std::string& name : PlainFiles(dir + "*.*"))
        if (sys::FileExists(dir + name)) EraseName(dir + name);
}

// Also resets the hooks, so they have to be installed after this call. The counts stay 0 until the
// files are counted.
void InitLayerFiles() {
    CurrentLayer = 0;
    LayerCount = 31;
    std::memset(LayerRecordCounts, 0, sizeof(LayerRecordCounts));
    TransferViewHooks = TTransferViewHooks{};
    TransformProgressHooks = TTransformProgressHooks{};
}

}  // namespace quor
