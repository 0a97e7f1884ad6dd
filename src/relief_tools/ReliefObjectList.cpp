/*
 * Edits the contour order of a relief layer by loading its record file whole, rearranging the
 * records in memory and writing everything back through RolWriteLayer. Callers address an object
 * by its record position, which LoadObjectWindow and NearestObjectContour deliver; any change of
 * the layer can shift the positions behind it, so they must be fetched again afterwards. Two
 * countings run side by side: a list index counts tagged contours from 0, a contour number counts
 * every move record from 1. The selection file carries a contour between the copy, remove and
 * insert steps.
 */
#include "relief_tools/ReliefObjectList.h"

#include <cmath>
#include <cstdio>

#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"

namespace quor {

namespace {

constexpr u8 kRolMove = 11;
// The z of a move must lie strictly below this to be read as a tag; -1000 itself is none.
constexpr f32 kRolTagBelow = -1000.0f;
// The nearest contour's search starts at this distance.
constexpr f32 kRolNearestStart = 10000.0f;

using TRolRecords = std::vector<TVectorRecord>;

bool RolIsMove(const TVectorRecord& r) { return r.kind == kRolMove; }

// The end (exclusive) of the contour that starts at position.
std::size_t RolContourEnd(const TRolRecords& all, std::size_t position) {
    // The search starts one record further on, or the contour's own move would end it at once. For
    // move, draw, draw, move, position 0 gives 3; the last contour ends with the file.
    std::size_t end = position + 1;
    while (end < all.size() && !RolIsMove(all[end])) ++end;
    return end;
}

// The move records of the file in order: the contour starts.
std::vector<std::size_t> RolContourStarts(const TRolRecords& all) {
    // Untagged moves are listed too, so the numbers differ from the object list as soon as a plain
    // contour lies in the layer.
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < all.size(); ++k)
        if (RolIsMove(all[k])) starts.push_back(k);
    return starts;
}

// Asks for a move record only, not for a tag, so the functions that check with it work on plain
// contours as well.
bool RolValidContour(const TRolRecords& all, i32 position) {
    return position >= 0 && std::size_t(position) < all.size() && RolIsMove(all[std::size_t(position)]);
}

// The layer file replaced by the records, written beside it first.
bool RolWriteLayer(const std::string& layerFile, const TRolRecords& records) {
    const std::string beside = sys::BesideName(layerFile);
    const i64 size = i64(records.size()) * i64(sizeof(TVectorRecord));
    // The size is compared twice: here, so that a short file never counts as whole, and once more
    // on the layer file after the exchange.
    const bool whole = WriteRecordFile(beside, records.data(), i32(records.size())) && FileSizeOf(beside) == size;
    return PlaceBeside(layerFile, whole) && FileSizeOf(layerFile) == size;
}

// The range is half open, and from equal to to adds nothing; moving the first contour relies on
// that for its empty head.
void RolAppend(TRolRecords& out, const TRolRecords& all, std::size_t from, std::size_t to) {
    out.insert(out.end(), all.begin() + std::ptrdiff_t(from), all.begin() + std::ptrdiff_t(to));
}

}  // namespace

std::string FormatObjectValue(f32 x) {
    // Written as a negated comparison so that a NaN also gives " 0". 0.0004 gives " 0", 1.5 gives
    // " 1.500".
    if (!(std::fabs(x) >= 0.001f)) return " 0";
    // The largest f32 has 39 digits before the point; with blank, sign, point, three decimals and
    // the terminator that makes 46 characters.
    char text[48];
    std::snprintf(text, sizeof text, " %.3f", f64(x));
    return text;
}

bool IsObjectStart(const TVectorRecord& r) {
    const f32 z = r.value;  // packed field: by value
    // The limit is tested first, so an ordinary height is never looked up as a property block.
    return RolIsMove(r) && z < kRolTagBelow && PropertyBlockOfZ(z) > 0;
}

i32 CountObjectStarts(const std::string& layerFile) { return CountObjectContours(layerFile); }

TObjectWindow LoadObjectWindow(const std::string& layerFile, i32 index) {
    TObjectWindow w;
    TRolRecords all;
    ReadRecordFile(layerFile, all);
    std::vector<std::size_t> objects;
    for (std::size_t k = 0; k < all.size(); ++k)
        if (IsObjectStart(all[k])) objects.push_back(k);
    w.count = i32(objects.size());
    // Without objects the window keeps its defaults: index 0, position -1 and every entry without
    // an object.
    if (objects.empty()) return w;
    // A stale index (the layer changed since) is taken as the nearest end.
    w.index = index < 0 ? 0 : index >= w.count ? w.count - 1 : index;
    w.position = i32(objects[std::size_t(w.index)]);
    for (i32 row = 0; row < kObjectWindowRows; ++row) {
        // The current object is thus in the middle row. With index 2, row 10 shows object 2, row 8
        // object 0, and rows 0 to 7 give negative numbers and stay empty.
        const i32 n = w.index - kObjectWindowHalf + row;
        if (n >= 0 && n < w.count) w.entries[std::size_t(row)] = all[objects[std::size_t(n)]];
    }
    return w;
}

i32 ObjectIndexAt(const std::string& layerFile, i32 position) {
    TRolRecords all;
    ReadRecordFile(layerFile, all);
    // A position inside a contour or on an untagged move is no object and gives -1.
    if (position < 0 || std::size_t(position) >= all.size() || !IsObjectStart(all[std::size_t(position)])) return -1;
    i32 index = 0;
    for (std::size_t k = 0; k < std::size_t(position); ++k)
        if (IsObjectStart(all[k])) ++index;
    return index;
}

std::vector<TVectorRecord> ContourAt(const std::vector<TVectorRecord>& records, i32 position) {
    if (!RolValidContour(records, position)) return {};
    const std::size_t from = std::size_t(position);
    return TRolRecords(records.begin() + std::ptrdiff_t(from),
                       records.begin() + std::ptrdiff_t(RolContourEnd(records, from)));
}

bool CopyLayerObjectToSelection(const std::string& layerFile, i32 position) {
    TRolRecords all;
    ReadRecordFile(layerFile, all);
    const TRolRecords contour = ContourAt(all, position);
    // Leaves before writing, so the selection file keeps its former contents when there is nothing
    // to copy.
    if (contour.empty()) return false;
    return WriteRecordFile(kObjectSelectionFile, contour.data(), i32(contour.size()));
}

bool RemoveLayerObject(const std::string& layerFile, i32 position) {
    TRolRecords all;
    ReadRecordFile(layerFile, all);
    if (!RolValidContour(all, position)) return false;
    const std::size_t from = std::size_t(position), to = RolContourEnd(all, from);
    // Only the layer's records go; the property block that the tag links is not touched here.
    // Positions behind the contour drop by to - from.
    all.erase(all.begin() + std::ptrdiff_t(from), all.begin() + std::ptrdiff_t(to));
    return RolWriteLayer(layerFile, all);
}

bool InsertSelectionAtObject(const std::string& layerFile, i32 n) {
    TRolRecords all, selection;
    ReadRecordFile(layerFile, all);
    if (!ReadRecordFile(kObjectSelectionFile, selection) || selection.empty()) return false;
    const std::vector<std::size_t> starts = RolContourStarts(all);
    // With three contours, n = 2 inserts in front of the second; n = 4, but also 0 or a negative
    // n, appends at the end.
    const std::size_t at = n >= 1 && std::size_t(n) <= starts.size() ? starts[std::size_t(n - 1)] : all.size();
    all.insert(all.begin() + std::ptrdiff_t(at), selection.begin(), selection.end());
    return RolWriteLayer(layerFile, all);
}

bool MoveObjectToFrontOrEnd(const std::string& layerFile, i32 position, u8 front) {
    TRolRecords all;
    ReadRecordFile(layerFile, all);
    if (!RolValidContour(all, position)) return false;
    const std::size_t from = std::size_t(position), to = RolContourEnd(all, from);
    // Built from three pieces: the object, the records before it and those after it. For contours
    // A B C with B moved, the front gives B A C and the end A C B.
    TRolRecords out;
    out.reserve(all.size());
    if (front != 0) RolAppend(out, all, from, to);
    RolAppend(out, all, 0, from);
    RolAppend(out, all, to, all.size());
    if (front == 0) RolAppend(out, all, from, to);
    return RolWriteLayer(layerFile, out);
}

bool SwapObjectWithNeighbour(const std::string& layerFile, i32 position, u8 after) {
    TRolRecords all;
    ReadRecordFile(layerFile, all);
    if (!RolValidContour(all, position)) return false;
    const std::vector<std::size_t> starts = RolContourStarts(all);
    // The search needs no bound, because RolValidContour has shown that a move stands at the
    // position, and starts lists every move.
    std::size_t k = 0;
    while (starts[k] != std::size_t(position)) ++k;
    // The pair: the first contour from a, the second from b up to c.
    std::size_t a, b;
    // Both directions become the same exchange of two adjoining contours; only the choice of the
    // first one differs. The neighbour may be an untagged contour.
    if (after != 0) {
        if (k + 1 >= starts.size()) return false;
        a = starts[k];
        b = starts[k + 1];
    } else {
        if (k == 0) return false;
        a = starts[k - 1];
        b = starts[k];
    }
    // Contours starting at 0, 4 and 7 in 9 records, with position 4 and after 0, give a = 0, b =
    // 4, c = 7: records 4 to 6 are written first, then 0 to 3, then 7 and 8.
    const std::size_t c = RolContourEnd(all, b);
    TRolRecords out;
    out.reserve(all.size());
    RolAppend(out, all, 0, a);
    RolAppend(out, all, b, c);
    RolAppend(out, all, a, b);
    RolAppend(out, all, c, all.size());
    return RolWriteLayer(layerFile, out);
}

bool MoveObjectToNumber(const std::string& layerFile, i32 position, i32 n) {
    TRolRecords all;
    ReadRecordFile(layerFile, all);
    if (!RolValidContour(all, position)) return false;
    const std::size_t from = std::size_t(position), to = RolContourEnd(all, from);
    // Copied before the erase, which shifts the following records into this range.
    const TRolRecords object(all.begin() + std::ptrdiff_t(from), all.begin() + std::ptrdiff_t(to));
    all.erase(all.begin() + std::ptrdiff_t(from), all.begin() + std::ptrdiff_t(to));
    // The starts are taken after the removal, so n is the number the object has in the end. Moving
    // B to 3 in A B C D leaves A C D, and B goes in front of D: A C B D.
    const std::vector<std::size_t> starts = RolContourStarts(all);
    const std::size_t at = n >= 1 && std::size_t(n) <= starts.size() ? starts[std::size_t(n - 1)] : all.size();
    all.insert(all.begin() + std::ptrdiff_t(at), object.begin(), object.end());
    // The selection holds the object, as after taking it out by hand.
    WriteRecordFile(kObjectSelectionFile, object.data(), i32(object.size()));
    return RolWriteLayer(layerFile, all);
}

i32 NearestObjectContour(const std::string& layerFile, f32 x, f32 y) {
    TRolRecords all;
    ReadRecordFile(layerFile, all);
    // Only a smaller distance is accepted, so segments that all lie 10000 or more away give -1.
    f64 best = kRolNearestStart;
    i32 found = -1, start = -1;
    for (std::size_t k = 0; k < all.size(); ++k) {
        // A move ends the chain of segments: the jump from the last point of one contour to the
        // start of the next is never measured. Tagged and plain contours both take part.
        if (RolIsMove(all[k])) {
            start = i32(k);
            continue;
        }
        if (k == 0 || start < 0) continue;
        const f64 ax = all[k - 1].x, ay = all[k - 1].y, bx = all[k].x, by = all[k].y;
        const f64 dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        // t is the place of the foot along the segment, 0 at its start and 1 at its end. A segment
        // without length takes 0, which avoids dividing by zero and measures to the point itself.
        // From (0, 0) to (10, 0), the point (13, 4) has t = 1.3, cut to 1, and distance 5.
        f64 t = len2 > 0 ? ((f64(x) - ax) * dx + (f64(y) - ay) * dy) / len2 : 0.0;
        // The foot outside the segment: the distance to the nearer end.
        if (t < 0) t = 0;
        if (t > 1) t = 1;
        const f64 d = std::hypot(ax + t * dx - f64(x), ay + t * dy - f64(y));
        // On equal distances the contour earlier in the file stays the result.
        if (d < best) {
            best = d;
            found = start;
        }
    }
    return found;
}

bool InsertContourWithTag(const std::string& layerFile, i32 position, const std::vector<TVectorRecord>& contour,
                          f32 tag) {
    TRolRecords all;
    ReadRecordFile(layerFile, all);
    // A position equal to the record count is allowed and appends the contour.
    if (contour.empty() || position < 0 || std::size_t(position) > all.size()) return false;
    TRolRecords tagged = contour;
    // Only z is set, the kind stays as given: the contour must begin with a move record to count
    // as an object afterwards.
    tagged.front().value = tag;
    all.insert(all.begin() + position, tagged.begin(), tagged.end());
    return RolWriteLayer(layerFile, all);
}

TReplaceContours ReplaceObjectContourRecords(const std::string& layerFile, i32 position,
                                             const std::vector<TVectorRecord>& contour) {
    TRolRecords all;
    ReadRecordFile(layerFile, all);
    if (position < 0 || std::size_t(position) >= all.size() || !IsObjectStart(all[std::size_t(position)]))
        return TReplaceContours::NotAnObject;
    if (contour.empty()) return TReplaceContours::NoContour;
    // The tag is taken over before the old contour goes, since it is the object's only link to its
    // property block here.
    const f32 tag = all[std::size_t(position)].value;
    const std::size_t from = std::size_t(position), to = RolContourEnd(all, from);
    TRolRecords tagged = contour;
    // The kind is forced to a move; otherwise the records would join the contour in front and the
    // object would be lost from the list.
    tagged.front().kind = kRolMove;
    tagged.front().value = tag;
    all.erase(all.begin() + std::ptrdiff_t(from), all.begin() + std::ptrdiff_t(to));
    all.insert(all.begin() + std::ptrdiff_t(from), tagged.begin(), tagged.end());
    if (!RolWriteLayer(layerFile, all)) return TReplaceContours::WriteFailed;
    // Erased only after the layer was written: on a failed write the old contour is still in the
    // layer, and so is its cached result on disk.
    EraseIfExists(ReliefBackupName(PropertyBlockOfZ(tag)));
    return TReplaceContours::Done;
}

}  // namespace quor
