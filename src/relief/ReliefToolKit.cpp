/*
 * Common services for the relief tools: whole files of fixed-size records, the contours of the
 * current selection, percentages, the captions and icons of combine and gradient modes, and a
 * Bezier edge profile. The selection routines pass their data through one file,
 * kToolSelectionFile, so each load sees what the last save left there. In the records a kind of 11
 * opens a contour and 10 continues it, and much of the code relies on this. Captions and icons
 * come from two tables that are searched by mode.
 */
#include "relief/ReliefToolKit.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/MathConstants.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"

namespace quor {

// InitReliefToolKit sets this and the file name below again, so a changed default has to be
// changed in both places.
i16 PreselectMode = 0;
std::string ParkedSelectionFile = "VekArZw.TMP";

namespace {

struct TRtkCombineEntry {
    TCombineMode mode;
    const char* caption;
    const char* icon;
};
// The inactive mode has no entry here; the caption and icon routines test for it before they
// search the table.
const TRtkCombineEntry kRtkCombine[] = {
    {cmAdd, "ADD (+)", "1_LOGADD32"},      {cmSub, "SUB (-)", "1_LOGSUB32"},
    {cmCopy, "COPY", "1_LOGCOPY32"},       {cmMin, "AND (min)", "1_LOGAND32"},
    {cmMax, "OR (max)", "1_LOGOR32"},      {cmNegMin, "-OR (min)", "1_LOGMINOR32"},
    {cmInvers, "INVERS", "_LOGINVERS"},    {cmScale, "SKAL (mul)", "1_LOGSKAL32"},
    {cmClearMin, "AND (Clr)", "1_LOGANDCLR32"},
};
constexpr const char* kRtkInactiveCaption = "InActiv";
constexpr const char* kRtkInactiveIcon = "1_LOGINAKTIV32";

// Null for a mode without an entry; the callers then leave their text as it was.
const TRtkCombineEntry* RtkCombineEntry(TCombineMode mode) {
    for (const TRtkCombineEntry& e : kRtkCombine)
        if (e.mode == mode) return &e;
    return nullptr;
}

struct TRtkGradientEntry {
    TGradientType type;
    i16 message;  // 0: the fixed caption "Planar"
    const char* icon;
};
// The order of the entries is the order of the menu, since GradientTypeMenuEntries lists the table
// as it stands.
const TRtkGradientEntry kRtkGradient[] = {
    {gtPlanar, 0, "1_LINSPRUNG32"},
    {gtLinear, kMsgGradientLinear, "1_LINLINEAR32"},
    {gtRadius, kMsgGradientRadius, "1_LINRADIUS32"},
    {gtParabola, kMsgGradientParabola, "1_LINPARABEL32"},
    {gtCubic, kMsgGradientCubic, "1_LINCUBIC32"},
};

const TRtkGradientEntry* RtkGradientEntry(TGradientType type) {
    // Both parabola types share one caption and icon, so gtParabola7 needs no entry and does not
    // show up in the menu list.
    if (type == gtParabola7) type = gtParabola;
    for (const TRtkGradientEntry& e : kRtkGradient)
        if (e.type == type) return &e;
    return nullptr;
}

std::string RtkGradientText(const TRtkGradientEntry& e) {
    return e.message == 0 ? std::string("Planar") : MessageText(e.message, -29);
}

// Reads a whole file of fixed-size records.
template <class R>
bool RtkReadAll(const std::string& name, std::vector<R>& records) {
    // Cleared first, so a file that is absent or does not open leaves an empty vector along with
    // the false result.
    records.clear();
    if (!ReliefFileExists(name)) return false;
    TFile f;
    GuardedReset(f, name, i32(sizeof(R)), 0);
    if (!f.IsOpen()) return false;
    // The file was opened with the size of R as its record size, so this counts records, not
    // bytes.
    const i64 n = sys::FileSize(f);
    records.resize(std::size_t(std::max<i64>(n, 0)));
    i32 done = 0;
    if (n > 0) GuardedBlockRead(f, records.data(), i32(n), done);
    GuardedClose(f);
    // Cuts the vector to the records that really arrived; a short read still returns true, with
    // fewer records.
    records.resize(std::size_t(done));
    return true;
}

// A count of 0 writes an empty file and succeeds, and records is then not touched. The named file
// itself is rewritten, so callers that must keep the old contents until the end pass a name beside
// it.
template <class R>
bool RtkWriteAll(const std::string& name, const R* records, i32 count) {
    TFile f;
    GuardedRewrite(f, name, i32(sizeof(R)));
    if (!f.IsOpen()) return false;
    i32 done = 0;
    if (count > 0) GuardedBlockWrite(f, records, count, done);
    GuardedClose(f);
    return done == count;
}

}  // namespace

void InitReliefToolKit() {
    PreselectMode = 0;
    ParkedSelectionFile = "VekArZw.TMP";
}

bool ReadRecordFile(const std::string& name, std::vector<TVectorRecord>& records) { return RtkReadAll(name, records); }
bool ReadPointFile(const std::string& name, std::vector<TQ2RRecord>& records) { return RtkReadAll(name, records); }
bool WriteRecordFile(const std::string& name, const TVectorRecord* records, i32 count) {
    return RtkWriteAll(name, records, count);
}
bool WritePointFile(const std::string& name, const TQ2RRecord* records, i32 count) {
    return RtkWriteAll(name, records, count);
}

// ---- Input contours ------------------------------------------------------------

void SaveSelectionRecords(const TVectorRecord* records, i32 count) {
    WriteRecordFile(kToolSelectionFile, records, count);
}

void LoadSelectionRecords(std::vector<TVectorRecord>& records, i32& count) {
    ReadRecordFile(kToolSelectionFile, records);
    count = i32(records.size());
}

// With fewer than two records the extent stays as InitExtent2D left it, so check count before
// using it.
void LoadSelectionWithExtent(std::vector<TVectorRecord>& records, TExtent2D& extent, i32& count) {
    LoadSelectionRecords(records, count);
    InitExtent2D(extent);
    if (count < 2) return;
    for (TVectorRecord& r : records) {
        const f32 x = r.x, y = r.y;  // packed fields: by value
        if (x < extent.min.x) extent.min.x = x;
        if (y < extent.min.y) extent.min.y = y;
        if (x > extent.max.x) extent.max.x = x;
        if (y > extent.max.y) extent.max.y = y;
        // A line point with a value of -10000 or less is taken as the start of a new contour;
        // -9999 leaves it a line point.
        if (r.kind == 10 && r.value <= -10000.0f) r.kind = 11;
    }
}

// Widens the extent a little, then further to the layout limits where these reach beyond it, with
// one grid row added at the top. The rectangle is written from start on over whatever is there:
// start 7 fills records 7 to 11 and sets count to 12. Records behind that stay in the vector, so
// count and not its size marks the end.
void AppendViewFrame(std::vector<TVectorRecord>& records, TExtent2D& extent, const TReliefRaster& layer, i32& start,
                     i32& count) {
    extent.min.x -= 0.01f;
    extent.min.y -= 0.01f;
    extent.max.x += 0.01f;
    extent.max.y += 0.01f;
    TExtent2D limits = LayoutLimits;
    limits.max.y += layer.header.dy;
    if (limits.min.x < extent.min.x) extent.min.x = limits.min.x;
    if (limits.min.y < extent.min.y) extent.min.y = limits.min.y;
    if (limits.max.x > extent.max.x) extent.max.x = limits.max.x;
    if (limits.max.y > extent.max.y) extent.max.y = limits.max.y;
    const i32 at = std::max(start, 0);
    if (records.size() < std::size_t(at + 5)) records.resize(std::size_t(at + 5));
    const TExtent2D& e = extent;
    // The fifth record repeats the first corner and closes the frame.
    records[std::size_t(at)] = MakeRecord(11, e.min.x, e.min.y);
    records[std::size_t(at + 1)] = MakeRecord(10, e.max.x, e.min.y);
    records[std::size_t(at + 2)] = MakeRecord(10, e.max.x, e.max.y);
    records[std::size_t(at + 3)] = MakeRecord(10, e.min.x, e.max.y);
    records[std::size_t(at + 4)] = MakeRecord(10, e.min.x, e.min.y);
    count = at + 5;
}

// Changes only the kind and keeps the value, unlike FlattenSelectionPoints, which also clears it.
void ArcPointsToLinePoints(TVectorRecord* records, i32 n) {
    for (i32 k = 0; k < n; ++k)
        if (records[k].kind == 12) records[k].kind = 10;
}

void FlattenSelectionPoints() {
    std::vector<TVectorRecord> records;
    // Without a selection file nothing is written, so no empty one comes into being.
    if (!ReadRecordFile(kToolSelectionFile, records)) return;
    for (TVectorRecord& r : records)
        if (r.kind == 12) {
            r.kind = 10;
            r.value = 0.0f;
        }
    WriteRecordFile(kToolSelectionFile, records.data(), i32(records.size()));
}

bool SelectionHasSeveralContours() {
    std::vector<TVectorRecord> records;
    ReadRecordFile(kToolSelectionFile, records);
    // Starts at the second record, because the first one opens the first contour anyway.
    for (std::size_t k = 1; k < records.size(); ++k)
        if (records[k].kind == 11) return true;
    return false;
}

bool ReplaceTaggedRecords(const std::string& parked, const std::string& selection, f32 tag) {
    std::vector<TVectorRecord> old, fresh;
    ReadRecordFile(parked, old);
    ReadRecordFile(selection, fresh);
    // An empty range at the end means append; it stays so for a tag of 0 or one that is not found.
    std::size_t from = old.size(), to = old.size();
    if (tag != 0.0f) {
        for (std::size_t k = 0; k < old.size(); ++k)
            if (old[k].kind == 11 && old[k].value == tag) {
                from = k;
                break;
            }
        to = from;
        if (from < old.size()) {
            // The block runs up to the next contour start with another value, so neighbouring
            // contours of the same tag are replaced together. With starts of value 1 at 0, 2 at 4
            // and 7, and 3 at 10, tag 2 replaces records 4 to 9.
            to = from + 1;
            while (to < old.size() && !(old[to].kind == 11 && old[to].value != tag)) ++to;
        }
    }
    std::vector<TVectorRecord> out;
    out.reserve(old.size() - (to - from) + fresh.size());
    out.insert(out.end(), old.begin(), old.begin() + std::ptrdiff_t(from));
    out.insert(out.end(), fresh.begin(), fresh.end());
    out.insert(out.end(), old.begin() + std::ptrdiff_t(to), old.end());
    // Taken before the write, so that PutBesideInPlace gets the state from before this operation.
    // The new contents go beside the parked file first, which keeps the old records until the new
    // ones are complete.
    const i16 stateBefore = ReliefIoState;
    if (!WriteRecordFile(sys::BesideName(parked), out.data(), i32(out.size()))) {
        sys::PlaceBeside(parked, false);
        return false;
    }
    return PutBesideInPlace(parked, stateBefore, false);
}

// ---- Progress -----------------------------------------------------------------

void PercentRange(f64& start, f64& factor, f64 first, f64 last) {
    start = first;
    f64 d = last - first;
    // A range of almost nothing counts as 1 to avoid dividing by zero. A falling range works too:
    // from 10 to 0 the factor is -10, and the value 5 gives (5 - 10) * -10 = 50.
    if (std::fabs(d) < 0.001) d = 1.0;
    factor = 100.0 / d;
}

i32 PercentOf(f64 value, f64 start, f64 factor) {
    const f64 p = (value - start) * factor;
    if (!(p > 0)) return 0;  // also a value that is no number
    return std::min(Round(p), 100);
}

// ---- Vocabularies ---------------------------------------------------------------

std::vector<TCombineMode> CombineModeMenuEntries(u16 extras) {
    // Six modes are fixed, the bits of extras add up to three, and the inactive entry comes last:
    // 0xC0 adds cmInvers and cmScale.
    std::vector<TCombineMode> modes = {cmAdd, cmSub, cmCopy, cmMin, cmMax, cmNegMin};
    if (extras & 0x40) modes.push_back(cmInvers);
    if (extras & 0x80) modes.push_back(cmScale);
    if (extras & 0x100) modes.push_back(cmClearMin);
    modes.push_back(kCombineInactive);
    return modes;
}

void CombineModeCaption(TCombineMode mode, std::string& text) {
    if (CombineModeInactive(mode)) {
        text = kRtkInactiveCaption;
        return;
    }
    // A mode without an entry leaves text unchanged, so the caller's earlier text stays.
    if (const TRtkCombineEntry* e = RtkCombineEntry(mode)) text = e->caption;
}

void CombineModeIcon(TCombineMode mode, std::string& text) {
    if (CombineModeInactive(mode)) {
        text = kRtkInactiveIcon;
        return;
    }
    if (const TRtkCombineEntry* e = RtkCombineEntry(mode)) text = e->icon;
}

std::vector<TGradientType> GradientTypeMenuEntries() {
    std::vector<TGradientType> types;
    for (const TRtkGradientEntry& e : kRtkGradient) types.push_back(e.type);
    return types;
}

void GradientTypeCaption(TGradientType type, std::string& text) {
    if (const TRtkGradientEntry* e = RtkGradientEntry(type)) text = RtkGradientText(*e);
}

void GradientTypeIcon(TGradientType type, std::string& text) {
    if (const TRtkGradientEntry* e = RtkGradientEntry(type)) text = e->icon;
}

// ---- Drawing and shapes ------------------------------------------------------------

void BuildBezierProfile(i16 type, TVectorRecord& p0, TVectorRecord& p1, f32 top, f32 step, f32 width, f32 startAngle,
                        f32 endAngle, TVectorRecord& p2, TVectorRecord& p3, std::vector<TVectorRecord>& records,
                        i32& count, f32& handle, i16& result) {
    // 3 stands until a profile of more than two records exists; an unknown type returns with it, a
    // count of 0 and records untouched.
    result = 3;
    count = 0;
    // The handles are a third of the diagonal, but no longer than the width across or the
    // remaining rise in height. For top 3, width 4 and step 2, a third of 5 is 1.67: handle stays
    // 1.67, while h is cut to 1.
    const f32 l = std::sqrt(top * top + width * width) / 3.0f;
    handle = std::min(l, width);
    const f32 h = std::min(l, top - step);
    const f32 a1 = f32(startAngle * kDegToRad), a2 = f32(endAngle * kDegToRad);
    const f32 c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
    // Type 0 rises from (0, step) to (width, top), type 1 falls from (step, top) to (width, 0),
    // type 2 falls from (0, top) to (width, step). So step is a height in types 0 and 2 but a
    // distance across in type 1.
    switch (type) {
    case 0:
        p0 = MakeRecord(11, 0, step);
        p2 = MakeRecord(10, width - c2 * handle, top + s2 * h);
        p3 = MakeRecord(10, width, top);
        break;
    case 1:
        p0 = MakeRecord(11, step, top);
        p2 = MakeRecord(10, width - c2 * handle, s2 * h);
        p3 = MakeRecord(10, width, 0);
        break;
    case 2:
        p0 = MakeRecord(11, 0, top);
        p2 = MakeRecord(10, width - c2 * handle, step + s2 * h);
        p3 = MakeRecord(10, width, step);
        break;
    default: return;
    }
    p1 = MakeRecord(10, p0.x + c1 * handle, p0.y + s1 * h);
    // Holds two extra records besides the curve's, as each type adds at most two; the count++
    // writes below are not checked against this size.
    records.assign(3 + kBezierProfileSegments, TVectorRecord{});
    if (type == 0) {
        records[std::size_t(count++)] = MakeRecord(11, 0, 0);
        if (step > 0) records[std::size_t(count++)] = MakeRecord(10, 0, step);
    } else if (type == 1) {
        records[std::size_t(count++)] = MakeRecord(11, 0, top);
        if (step > 0) records[std::size_t(count++)] = MakeRecord(10, step, top);
    } else {
        records[std::size_t(count++)] = MakeRecord(11, 0, top);
    }
    TVectorRecord curve[kCurveRecordsMax];
    i16 n = 0;
    CubicBezierToRecords(p0, p1, p2, p3, kBezierProfileSegments, curve, n);
    // The contour was already opened by the first record above, so the curve's points, its start
    // included, must all become line points.
    for (i16 k = 0; k < n; ++k) {
        TVectorRecord r = curve[k];
        r.kind = 10;
        r.value = 0;
        records[std::size_t(count++)] = r;
    }
    // Drops from the end of the curve at height step down to the base line.
    if (type == 2 && step > 0) records[std::size_t(count++)] = MakeRecord(10, width, 0);
    records.resize(std::size_t(count));
    if (count > 2) result = 2;
}

}  // namespace quor
