#include "relief_tools/ReliefObjectTable.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/files/FileChannels.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefToolKit.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefPropertySchema.h"

namespace quor {

namespace {

constexpr TKindsTest RotC = TKindsTest::Closed, RotP = TKindsTest::Point, RotO = TKindsTest::Open,
                     RotA = TKindsTest::Any, RotS = TKindsTest::Some, RotN = TKindsTest::No;

// Captions in the program's code page (Windows-1252); a hex escape is ended
// by a string break where a hex digit follows it.
constexpr TReliefOpRow kRotOps[] = {
    {-995, "Schr\xE4ge 3Pt./4Pt.", RotC, RotC, {1721, 1777}, 0, 0, 9},
    {-994, "Spiegelfl\xE4" "che", RotC, RotC, {1722, 0}, 0, 0, 1},
    {-993, "Rand + Planfl\xE4" "che", RotC, RotC, {1723, 0}, 0, 0, 3},
    {-992, "Strecke / Zylinder", RotA, RotA, {1724, 0}, 0, 0, 2},
    {-991, "Linien-Ausgleich", RotC, RotN, {1725, 0}, 'S', 5, 0},
    {-990, "Relief einf\xFCgen", RotC, RotN, {1769, 1829}, 0, 0, 8},
    {-989, "Ellipse", RotP, RotP, {1727, 0}, 'S', 9, 3},
    {-988, "Verlauf", RotC, RotC, {1728, 0}, 0, 0, 2},
    {-987, "Zylinder in Kontur", RotC, RotN, {1729, 0}, 'S', 13, 6},
    {-986, "Linien-Verlauf", RotO, RotO, {1717, 0}, 0, 0, 3},
    {-985, "Spiegel - Schnitt", RotC, RotC, {1735, 0}, 'S', 1, 9},
    {-984, "Gitter", RotC, RotC, {0, 0}, 'P', 1, 8},
    {-983, "LINE - Grav", RotA, RotA, {1743, 0}, 0, 0, 2},
    {-982, "Spiegel - Scheitel", RotC, RotC, {1770, 0}, 'S', 4, 6},
    {-981, "Mauer", RotC, RotC, {0, 0}, 'P', 2, 6},
    {-980, "Surface", RotC, RotC, {1726, 0}, 'S', 6, 4},
    {-979, "Sand", RotC, RotC, {0, 0}, 'P', 5, 3},
    {-978, "Ornamentpunkt", RotP, RotP, {0, 0}, 'P', 10, 2},
    {-977, "Char.Projektion", RotA, RotA, {1800, 0}, 'S', 8, 2},
    {-976, "skalieren / gl\xE4tten", RotA, RotC, {1773, 0}, 0, 0, 4},
    {-975, "Kontur-Verlauf", RotC, RotC, {1803, 0}, 'S', 7, 3},
    {-974, "Obj.Layer einf\xFCgen", RotA, RotN, {1804, 0}, 0, 0, 1},
    {-973, "", RotA, RotS, {1805, 0}, 'S', 11, 2},
    {-972, "Polyradius", RotA, RotO, {1807, 0}, 'S', 10, 2},
    {-971, "Richtungsfl\xE4" "che", RotC, RotN, {1808, 0}, 'S', 3, 4},
    {-970, "Poly Ausgleich", RotC, RotN, {1809, 0}, 'S', 12, 1},
    {-969, "Kordel", RotA, RotA, {0, 0}, 'P', 7, 5},
    {-968, "Ballige Fl\xE4" "che", RotA, RotC, {1811, 0}, 'S', 2, 9},
    {-967, "3D-Linie(n)", RotA, RotA, {1812, 0}, 0, 0, 4},
    {-966, "Kette", RotA, RotA, {0, 0}, 'P', 8, 7},
    {-965, "Muster in Kontur", RotA, RotC, {0, 0}, 'P', 3, 12},
    {-964, "Weave", RotA, RotA, {1817, 0}, 'S', 14, 13},
    {-963, "Schnecke", RotA, RotP, {0, 0}, 'P', 11, 12},
    {-962, "Hammereffekt", RotA, RotC, {1814, 0}, 'P', 4, 10},
    {-961, "Weave 1 Line", RotA, RotA, {1818, 0}, 'S', 15, 9},
    {-960, "Muster entlang Linie", RotA, RotA, {0, 0}, 'P', 6, 11},
    {-959, "Leitkurven Fl\xE4" "che", RotA, RotA, {1820, 0}, 0, 0, 4},
    {-958, "", RotA, RotA, {1821, 0}, 0, 0, 14},
    {-957, "Gedrehtes Band", RotA, RotA, {0, 0}, 'P', 9, 6},
};
static_assert(std::size(kRotOps) == std::size_t(kReliefOpCount));

std::array<TReliefToolSlots, kReliefOpCount> gRotSlots{};

constexpr std::size_t kRotCaptionWidth = 20;
constexpr f32 kRotTagBelow = -1000.0f;
constexpr u8 kRotMove = 11, kRotDraw = 10, kRotPoint = 12;

std::size_t RotIndex(i16 op) { return std::size_t(op - kFirstReliefOp); }

// The object number of a move record's z: positive only for a tag that
// links a valid property block.
i32 RotObjectOfZ(f32 z) {
    if (!(z < kRotTagBelow)) return 0;
    const i32 n = PropertyBlockOfZ(z);
    return n > 0 ? n : 0;
}

}  // namespace

bool KindsFit(TKindsTest test, i32 flags) {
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
    std::string s = row && *row->caption ? row->caption : "n.u.";
    if (s.size() < kRotCaptionWidth) s.append(kRotCaptionWidth - s.size(), ' ');
    return s;
}

void RegisterReliefObjectType(i16 op, const TReliefToolSlots& slots) {
    if (ReliefOpRowOf(op) == nullptr) return;
    gRotSlots[RotIndex(op)] = slots;
}

void ClearReliefObjectTypes() { gRotSlots.fill(TReliefToolSlots{}); }

TReliefToolSlots ReliefToolSlotsOf(i16 op) {
    if (ReliefOpRowOf(op) == nullptr) return {};
    return gRotSlots[RotIndex(op)];
}

i32 CountObjectContours(const std::string& layerFile) {
    std::vector<TVectorRecord> records;
    if (!ReadRecordFile(layerFile, records)) return 0;
    i32 count = 0;
    for (const TVectorRecord& r : records)
        if (r.kind == kRotMove && RotObjectOfZ(r.value) > 0) ++count;
    return count;
}

void ReadObjectRecords(const std::string& layerFile, i32& pos, i32& n, std::vector<TVectorRecord>& records) {
    records.clear();
    n = 0;
    std::vector<TVectorRecord> all;
    if (pos < 0 || !ReadRecordFile(layerFile, all)) return;
    const i32 total = i32(all.size());
    f32 tag = 0;
    for (; pos < total; ++pos) {
        const TVectorRecord& r = all[std::size_t(pos)];
        if (n == 0) {
            const i32 object = r.kind == kRotMove ? RotObjectOfZ(r.value) : 0;
            if (object > 0) {
                n = object;
                tag = std::round(r.value);
                records.push_back(r);
            }
            continue;
        }
        if (r.kind == kRotMove) {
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
    if (row == nullptr || schema == nullptr) return cmAdd;
    TPropValues values;
    ReadPropRecord(objectNumber, *schema, values);
    if (std::size_t(row->modeField) >= values.size()) return cmAdd;
    return TCombineMode(i32(values[std::size_t(row->modeField)].number) & 0xFF);
}

bool CachedLayerFits(i32 objectNumber) {
    const std::string name = ReliefBackupName(objectNumber);
    if (CheckReliefFile(name) != TReliefCheck::Ok) return false;
    // The cache's header as stored: a repair on reading would announce itself.
    TReliefHeader cached{}, work{};
    if (!ReadFileHead(name, &cached, kReliefHeaderSize) || !ReadWorkReliefHeader(work)) return false;
    return cached.rows == work.rows && cached.columns == work.columns && cached.dx == work.dx &&
           cached.dy == work.dy && cached.dz == work.dz;
}

bool ObjectKindsFitType(i32& n) {
    const TContourKinds kinds = ScanContourKinds(kObjectSelectionFile, 1);
    n = kinds.link;
    const TReliefOpRow* row = ReliefOpRowOf(PropertyTypeOf(n));
    return row != nullptr && KindsFit(row->transform, kinds.flags);
}

}  // namespace quor
