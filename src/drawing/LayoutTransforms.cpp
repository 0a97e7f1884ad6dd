#include "drawing/LayoutTransforms.h"

#include <cmath>
#include <utility>

#include "commands/SelectionCopies.h"
#include "drawing/LayerQueries.h"
#include "drawing/SelectionState.h"
#include "drawing/SelectionTransform.h"
#include "drawing/TextLineHelpers.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/RealText.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"

namespace quor {

u8 AllLayersMode = 0;
i16 TransformLogNumber = 0;
std::string TransformLogText;

void InitLayoutTransforms() {
    AllLayersMode = 0;
    TransformLogNumber = 0;
    TransformLogText.clear();
}

std::string TransformLogLine(const std::string& detail) { return TransformLogText + " . " + detail; }

std::string LogNumber(f64 value) { return StrReal(f32(value), 8, 3); }

void CurrentLayerExtent(bool withTexts, TExtent2D& extent) {
    FileExtent(CurrentLayerFile(), false, extent);
    if (!withTexts) return;
    TExtent2D texts;
    TextLinesExtent(CurrentLayer, texts);
    UnionExtent2D(extent, texts, extent);
}

void SelectionExtent(TExtent2D& extent) { FileExtent(kSelectionFile, false, extent); }

void AllLayersExtent(bool withTexts, TExtent2D& extent) {
    VisibleLayersExtent(kExtentKeepEmpty, extent);
    if (withTexts) {
        TExtent2D texts;
        TextLinesExtent(-1, texts);
        UnionExtent2D(extent, texts, extent);
    }
    if (extent.min.x == kEmptyExtentMin || extent.min.y == kEmptyExtentMin || extent.max.x == kEmptyExtentMax ||
        extent.max.y == kEmptyExtentMax)
        extent = LayoutLimits;
}

TReverseResult ReverseLayerContours(const std::string& fileName) {
    TReverseResult result;
    std::vector<TVectorRecord> records;
    if (!ReadVectorRecords(fileName, records)) {
        result.ok = false;
        return result;
    }
    if (records.empty()) return result;
    for (const TVectorRecord& r : records)
        if (r.kind == 12) result.arcs = true;
    ReverseContoursInPlace(records);
    result.ok = WriteVectorRecords(fileName, records);
    return result;
}

bool LeadingExtentPair(const std::vector<TVectorRecord>& records) {
    if (records.size() < 2 || records[0].kind != 1 || records[1].kind != 5) return false;
    // A path block opens with its count record followed by the tool headers.
    return records.size() == 2 || records[2].kind < 150 || records[2].kind > 157;
}

namespace {

void ScalePoint(TVectorRecord& r, f64 fx, f64 fy) {
    r.x = f32(f64(r.x) * fx);
    r.y = f32(f64(r.y) * fy);
}

}  // namespace

bool ScaleFileByFactor(const std::string& fileName, f64 f) {
    std::vector<TVectorRecord> records;
    if (!ReadVectorRecords(fileName, records)) return false;
    const bool pair = LeadingExtentPair(records);
    for (std::size_t i = 0; i < records.size(); ++i) {
        TVectorRecord& r = records[i];
        if (RecordHoldsPoint(r) || r.kind == 1 || r.kind == 5) ScalePoint(r, f, f);
        if (r.kind == 12 || r.kind == 27 || (pair && i < 2)) r.value = f32(f64(r.value) * f);
    }
    return WriteVectorRecords(fileName, records);
}

bool ScaleFileXYZ(const std::string& fileName, f64 fx, f64 fy, f64 fz) {
    std::vector<TVectorRecord> records;
    if (!ReadVectorRecords(fileName, records)) return false;
    const bool pair = LeadingExtentPair(records);
    for (std::size_t i = 0; i < records.size(); ++i) {
        TVectorRecord& r = records[i];
        const bool extent = pair && i < 2;
        if (RecordHoldsPoint(r) || extent) ScalePoint(r, fx, fy);
        if (r.kind == 12 || extent) r.value = f32(f64(r.value) * fz);
    }
    return WriteVectorRecords(fileName, records);
}

void MirrorVectorFile(const std::string& fileName, f32 s, int mode) {
    TVectorRecord p = MakeRecord(0, s, s);
    TransformVectorFile(fileName, p, p, mode);
}

void OrderAlignPoints(int mode, TQ2RRecord& p1, TQ2RRecord& p2) {
    if (mode == 2 ? p1.x > p2.x : p1.y > p2.y) std::swap(p1, p2);
}

f64 AlignAngle(int mode, const TQ2RRecord& a, const TQ2RRecord& b) {
    TQ2RRecord p1 = a, p2 = b;
    OrderAlignPoints(mode, p1, p2);
    const f64 dx = f64(p2.x) - p1.x, dy = f64(p2.y) - p1.y;
    if (std::fabs(dx) <= 0.00001 && std::fabs(dy) <= 0.00001) return 0.0;
    // atan2: points of equal x (horizontal) or equal y (vertical) turn by a
    // quarter, not by 0.
    return mode == 2 ? -std::atan2(dy, dx) : std::atan2(dx, dy);
}

void MirrorPointAboutLine(f64 ax, f64 ay, f64 bx, f64 by, f32& x, f32& y) {
    const f64 dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    if (len2 == 0) return;
    const f64 t = ((f64(x) - ax) * dx + (f64(y) - ay) * dy) / len2;
    const f64 fx = ax + t * dx, fy = ay + t * dy;
    x = f32(2 * fx - x);
    y = f32(2 * fy - y);
}

void MirrorRecordsAboutLine(std::vector<TVectorRecord>& records, f64 ax, f64 ay, f64 bx, f64 by) {
    for (TVectorRecord& r : records) {
        if (!RecordHoldsPoint(r)) continue;
        f32 x = r.x, y = r.y;  // packed fields: work on copies
        MirrorPointAboutLine(ax, ay, bx, by, x, y);
        r.x = x;
        r.y = y;
    }
}

bool MirrorFileAboutLine(const std::string& fileName, f64 ax, f64 ay, f64 bx, f64 by) {
    std::vector<TVectorRecord> records;
    if (!ReadVectorRecords(fileName, records)) return false;
    MirrorRecordsAboutLine(records, ax, ay, bx, by);
    return WriteVectorRecords(fileName, records);
}

bool PartReferencePoint(const std::string& fileName, f32& x, f32& y) {
    std::vector<TVectorRecord> records;
    if (!ReadVectorRecords(fileName, records) || records.empty()) return false;
    if (records[0].kind != 11 || records[0].value != -3.0f) return false;
    x = records[0].x;
    y = records[0].y;
    return true;
}

}  // namespace quor
