/*
 * Holds the fixed description of each relief op and, beside it, the tool functions registered at
 * run time; one index derived from the op serves both arrays. Menus and commands ask here for
 * captions and tools, and an unknown op gets an empty answer instead of an error. The second half
 * reads objects back from files: their records in the layer, the combine mode in their property
 * block, their cached relief, and the contour kinds of the selection.
 */
#include "relief_tools/ReliefObjectTable.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefToolKit.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefPropertySchema.h"

namespace quor {

namespace {

constexpr TKindsTest RotC = TKindsTest::Closed, RotP = TKindsTest::Point, RotO = TKindsTest::Open,
                     RotA = TKindsTest::Any, RotS = TKindsTest::Some, RotN = TKindsTest::No;

// Each type's name is a message text (32150 for op -995 up to 32188 for op
// -957).
constexpr TReliefOpRow kRotOps[] = {
    {-995, 32150, RotC, RotC, {1721, 1777}, 0, 0, 9},
    {-994, 32151, RotC, RotC, {1722, 0}, 0, 0, 1},
    {-993, 32152, RotC, RotC, {1723, 0}, 0, 0, 3},
    {-992, 32153, RotA, RotA, {1724, 0}, 0, 0, 2},
    {-991, 32154, RotC, RotN, {1725, 0}, 'S', 5, 0},
    {-990, 32155, RotC, RotN, {1769, 1829}, 0, 0, 8},
    {-989, 32156, RotP, RotP, {1727, 0}, 'S', 9, 3},
    {-988, 32157, RotC, RotC, {1728, 0}, 0, 0, 2},
    {-987, 32158, RotC, RotN, {1729, 0}, 'S', 13, 6},
    {-986, 32159, RotO, RotO, {1717, 0}, 0, 0, 3},
    {-985, 32160, RotC, RotC, {1735, 0}, 'S', 1, 9},
    {-984, 32161, RotC, RotC, {0, 0}, 'P', 1, 8},
    {-983, 32162, RotA, RotA, {1743, 0}, 0, 0, 2},
    {-982, 32163, RotC, RotC, {1770, 0}, 'S', 4, 6},
    {-981, 32164, RotC, RotC, {0, 0}, 'P', 2, 6},
    {-980, 32165, RotC, RotC, {1726, 0}, 'S', 6, 4},
    {-979, 32166, RotC, RotC, {0, 0}, 'P', 5, 3},
    {-978, 32167, RotP, RotP, {0, 0}, 'P', 10, 2},
    {-977, 32168, RotA, RotA, {1800, 0}, 'S', 8, 2},
    {-976, 32169, RotA, RotC, {1773, 0}, 0, 0, 4},
    {-975, 32170, RotC, RotC, {1803, 0}, 'S', 7, 3},
    {-974, 32171, RotA, RotN, {1804, 0}, 0, 0, 1},
    {-973, 0, RotA, RotS, {1805, 0}, 'S', 11, 2},
    {-972, 32173, RotA, RotO, {1807, 0}, 'S', 10, 2},
    {-971, 32174, RotC, RotN, {1808, 0}, 'S', 3, 4},
    {-970, 32175, RotC, RotN, {1809, 0}, 'S', 12, 1},
    {-969, 32176, RotA, RotA, {0, 0}, 'P', 7, 5},
    {-968, 32177, RotA, RotC, {1811, 0}, 'S', 2, 9},
    {-967, 32178, RotA, RotA, {1812, 0}, 0, 0, 4},
    {-966, 32179, RotA, RotA, {0, 0}, 'P', 8, 7},
    {-965, 32180, RotA, RotC, {0, 0}, 'P', 3, 12},
    {-964, 32181, RotA, RotA, {1817, 0}, 'S', 14, 13},
    {-963, 32182, RotA, RotP, {0, 0}, 'P', 11, 12},
    {-962, 32183, RotA, RotC, {1814, 0}, 'P', 4, 10},
    {-961, 32184, RotA, RotA, {1818, 0}, 'S', 15, 9},
    {-960, 32185, RotA, RotA, {0, 0}, 'P', 6, 11},
    {-959, 32186, RotA, RotA, {1820, 0}, 0, 0, 4},
    {-958, 0, RotA, RotA, {1821, 0}, 0, 0, 14},
    {-957, 32188, RotA, RotA, {0, 0}, 'P', 9, 6},
};
// Checks the number of rows only. RotIndex also needs the ops ascending without a gap, so a new
// row must go to its place in the order.
static_assert(std::size(kRotOps) == std::size_t(kReliefOpCount));

// Parallel to kRotOps; an entry stays empty until its op is registered.
std::array<TReliefToolSlots, kReliefOpCount> gRotSlots{};

constexpr std::size_t kRotCaptionWidth = 20;
constexpr f32 kRotTagBelow = -1000.0f;
constexpr u8 kRotMove = 11, kRotDraw = 10, kRotPoint = 12;

// Does no range check: an op below the first would wrap to a huge index. Callers pass
// ReliefOpRowOf's range test first.
std::size_t RotIndex(i16 op) { return std::size_t(op - kFirstReliefOp); }

// The object number of a move record's z: positive only for a tag that
// links a valid property block.
i32 RotObjectOfZ(f32 z) {
    // The negated form turns away a NaN as well.
    if (!(z < kRotTagBelow)) return 0;
    const i32 n = PropertyBlockOfZ(z);
    return n > 0 ? n : 0;
}

}  // namespace

bool KindsFit(TKindsTest test, i32 flags) {
    // Closed, Point and Open demand exactly their own flag, so a further flag beside it fails. Any
    // passes even without flags, Some fails only then.
    switch (test) {
    case TKindsTest::Closed: return flags == kContourClosed;
    case TKindsTest::Point: return flags == kContourPoint;
    case TKindsTest::Open: return flags == kContourOpen;
    case TKindsTest::Any: return true;
    case TKindsTest::Some: return flags != 0;
    case TKindsTest::No: return false;
    }
    return false;
}

std::span<const TReliefOpRow> ReliefOpRows() { return kRotOps; }

const TReliefOpRow* ReliefOpRowOf(i16 op) {
    if (op < kFirstReliefOp || op > kLastReliefOp) return nullptr;
    return &kRotOps[RotIndex(op)];
}

std::string ReliefObjectCaption(i16 op) {
    const TReliefOpRow* row = ReliefOpRowOf(op);
    // Rows with caption 0 (-973 and -958) and ops outside the table show "n.u.".
    std::string s = row && row->caption != 0 ? MessageText(row->caption, i16(kRotCaptionWidth)) : "n.u.";
    // Shorter captions are filled to 20 characters; a longer one is not cut here.
    if (s.size() < kRotCaptionWidth) s.append(kRotCaptionWidth - s.size(), ' ');
    return s;
}

void RegisterReliefObjectType(i16 op, const TReliefToolSlots& slots) {
    // An unknown op is ignored silently. Registering an op again replaces its slots.
    if (ReliefOpRowOf(op) == nullptr) return;
    gRotSlots[RotIndex(op)] = slots;
}

void ClearReliefObjectTypes() { gRotSlots.fill(TReliefToolSlots{}); }

TReliefToolSlots ReliefToolSlotsOf(i16 op) {
    // Returned by value: a copy already fetched does not follow a later registration.
    if (ReliefOpRowOf(op) == nullptr) return {};
    return gRotSlots[RotIndex(op)];
}

i32 CountObjectContours(const std::string& layerFile) {
    std::vector<TVectorRecord> records;
    // An unreadable file counts as one without objects.
    if (!ReadRecordFile(layerFile, records)) return 0;
    i32 count = 0;
    for (const TVectorRecord& r : records)
        if (r.kind == kRotMove && RotObjectOfZ(r.value) > 0) ++count;
    return count;
}

// Reads the next object at or after pos. Afterwards pos stands on the record that ended it, so
// repeated calls with the same pos walk through the layer; n = 0 means that no further object was
// found.
void ReadObjectRecords(const std::string& layerFile, i32& pos, i32& n, std::vector<TVectorRecord>& records) {
    records.clear();
    n = 0;
    std::vector<TVectorRecord> all;
    if (pos < 0 || !ReadRecordFile(layerFile, all)) return;
    const i32 total = i32(all.size());
    f32 tag = 0;
    for (; pos < total; ++pos) {
        const TVectorRecord& r = all[std::size_t(pos)];
        // Until an object is found, everything is skipped, including plain contours and moves
        // whose tag links no valid block.
        if (n == 0) {
            const i32 object = r.kind == kRotMove ? RotObjectOfZ(r.value) : 0;
            if (object > 0) {
                n = object;
                // Tags are compared as whole numbers, so -1005.2 and -1004.9 count as the same
                // one.
                tag = std::round(r.value);
                records.push_back(r);
            }
            continue;
        }
        if (r.kind == kRotMove) {
            // A following move with the same tag continues the object, which may thus span several
            // contours, while CountObjectContours counts each of them. An untagged move or another
            // tag ends it, and the break leaves pos on that move for the next call.
            if (!(r.value < kRotTagBelow) || std::round(r.value) != tag) break;
            records.push_back(r);
        } else if (r.kind == kRotDraw || r.kind == kRotPoint) {
            records.push_back(r);
        }
    }
}

TCombineMode StoredCombineMode(i32 objectNumber, i16 op) {
    const TReliefOpRow* row = ReliefOpRowOf(op);
    const TPropSchema* schema = FindPropSchema(op);
    // Without a row or schema the record cannot be interpreted, and the object counts as added.
    if (row == nullptr || schema == nullptr) return cmAdd;
    TPropValues values;
    ReadPropRecord(objectNumber, *schema, values);
    // A property record too short to hold the mode field also falls back to adding.
    if (std::size_t(row->modeField) >= values.size()) return cmAdd;
    // Only the low byte of the stored number counts: 258 gives mode 2.
    return TCombineMode(i32(values[std::size_t(row->modeField)].number) & 0xFF);
}

bool CachedLayerFits(i32 objectNumber) {
    const std::string name = ReliefBackupName(objectNumber);
    if (CheckReliefFile(name) != TReliefCheck::Ok) return false;
    // The cache's header as stored: a repair on reading would announce itself.
    TReliefHeader cached{}, work{};
    if (!ReadFileHead(name, &cached, kReliefHeaderSize) || !ReadWorkReliefHeader(work)) return false;
    // Compared exactly, without tolerance: a cache computed for another grid size or step cannot
    // be laid cell by cell over the work relief.
    return cached.rows == work.rows && cached.columns == work.columns && cached.dx == work.dx &&
           cached.dy == work.dy && cached.dz == work.dz;
}

bool ObjectKindsFitType(i32& n) {
    const TContourKinds kinds = ScanContourKinds(kObjectSelectionFile, 1);
    // Handed back even when the answer is false; the caller's former n is lost in either case.
    n = kinds.link;
    const TReliefOpRow* row = ReliefOpRowOf(PropertyTypeOf(n));
    // The row is tested first, because a block whose type is no relief op has none.
    return row != nullptr && KindsFit(row->transform, kinds.flags);
}

}  // namespace quor
