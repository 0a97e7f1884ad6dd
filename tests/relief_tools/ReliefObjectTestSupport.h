// A relief tool for the tests, given as a descriptor of the common pattern:
// a disc of fixed height inside each closed contour of its input (the
// relief core's FillContours), stored as "KOZYLI" objects (op -987: its
// base height and its combine mode). Its one entry raises the height by 1
// mm per click. Also: contour and layer files, and the numpy model of the
// merges of a rebuild.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/VectorRecords.h"
#include "relief/ContourFill.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefPropertySchema.h"

namespace quor::test {

inline int DiscComputes = 0;
// The compute that ends like a confirmed Esc (CamError 1); 0 none.
inline int DiscEscAt = 0;

inline const TPropSchema& DiscSchema() { return *FindPropSchema(ptKozyli); }

inline void DiscDefaults(TReliefToolValues& v) {
    v.mode = cmAdd;
    v.numbers = {2.0f};
    v.texts.clear();
}

inline void DiscRead(i32 n, TReliefToolValues& v) {
    TPropValues pv;
    if (!ReadPropRecord(n, DiscSchema(), pv)) return;
    v.numbers = {pv[1].number};
    v.mode = TCombineMode(i32(pv[6].number) & 0xFF);
}

inline bool DiscWrite(const std::string& file, const TReliefToolValues& v) {
    TPropValues pv(7);
    pv[1].number = v.numbers.empty() ? 0.0f : v.numbers[0];
    pv[6].number = f32(v.mode);
    return WritePropRecord(file, DiscSchema(), pv);
}

inline void DiscCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    ++DiscComputes;
    if (DiscEscAt != 0 && DiscComputes == DiscEscAt) {
        CamError = 1;
        return;
    }
    std::vector<TVectorRecord> records;
    TExtent2D extent;
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    if (count < 2) return;
    const f32 h = v.numbers.empty() ? 0.0f : v.numbers[0];
    const i16 fill = i16(std::lround((h - layer.header.z0) / layer.header.dz));
    FillContours(layer, rowIndex, records, count, extent, fill, 1);
}

inline void DiscRaise(TReliefToolValues& v, i32) {
    if (v.numbers.empty()) v.numbers.push_back(0.0f);
    v.numbers[0] += 1.0f;
}

constexpr i16 kDiscCommand = 1729;
inline const TReliefParamEntry kDiscEntries[] = {{.caption = 1969, .icon = "1_VTRGRUNDH32", .number = 0,
                                                  .shown = nullptr, .edit = DiscRaise}};
inline const TReliefToolDescriptor kDiscTool = {
    .op = ptKozyli,
    .command = kDiscCommand,
    .title = 1958,
    .applyIcon = "1_VTRKONTZYL32",
    .requiredKinds = kContourClosed,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 32,
    .entries = kDiscEntries,
    .combineExtras = 0,
    .previewMode = kPreviewWithChosenMode,
    .defaults = DiscDefaults,
    .read = DiscRead,
    .write = DiscWrite,
    .computeLayer = DiscCompute,
    .prepareReapply = nullptr,
};
// Side-menu entries of the disc tool: 1 height, 2 combine mode, 3 preview,
// 4 apply.
constexpr int kDiscHeight = 1, kDiscMode = 2, kDiscPreview = 3, kDiscApply = 4;

inline void DiscTool(u8 flag) { RunReliefTool(kDiscTool, flag); }
inline void DiscReapply(i32 n) { ReapplyReliefTool(kDiscTool, n); }
inline void RegisterDiscTool() {
    RegisterReliefObjectType(ptKozyli, {.tool = DiscTool, .reEdit = nullptr, .reapply = DiscReapply});
}

inline TVectorRecord Rec(u8 kind, f32 x, f32 y, f32 z = 0) { return TVectorRecord{kind, x, y, z}; }

// A closed square contour.
inline std::vector<TVectorRecord> Square(f32 x, f32 y, f32 side, f32 tag = 0) {
    return {Rec(11, x, y, tag), Rec(10, x + side, y), Rec(10, x + side, y + side), Rec(10, x, y + side), Rec(10, x, y)};
}

inline std::string RecordBytes(const std::vector<TVectorRecord>& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord));
}

inline std::vector<TVectorRecord> RecordsOf(const std::string& bytes) {
    std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
    if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
    return r;
}

// The working relief of the tests: 40 x 40 points of 0.5 mm, 0.01 mm a step.
inline ReliefSpec ObjectReliefSpec() {
    ReliefSpec s;
    s.rows = s.columns = 40;
    s.dx = s.dy = 0.5f;
    s.dz = 0.01f;
    return s;
}

// The header of a relief file's bytes.
inline TReliefHeader ReliefHeaderOf(const std::string& bytes) {
    TReliefHeader h{};
    if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
    return h;
}

}  // namespace quor::test
