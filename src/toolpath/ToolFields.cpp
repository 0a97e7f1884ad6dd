/*
 * Maps numbered tool fields to members of the tool record, with limits, window rows and copying,
 * and moves a position through a list shown five rows at a time. From field 21 on, a number's
 * meaning depends on the mode, so reads and writes of float fields find their member through
 * NumberOf. Radii stay radii in the record: diameter mode doubles them on the way out and halves
 * them on the way in. No state is kept between calls; callers pass in the record, table or list
 * position to change.
 */
#include "toolpath/ToolFields.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

constexpr int kListRows = 5;

bool IsRadius(int field) { return field == 10 || field == 11 || field == 13; }

// The record is packed: its number fields are reached through their bytes.
f32 ToolFieldsLoadF32(const void* p) {
    // A packed member may not be aligned for f32, so its bytes are copied instead of dereferencing
    // a float pointer.
    f32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void ToolFieldsStoreF32(void* p, f32 v) { std::memcpy(p, &v, sizeof v); }

// Gives the address of a field's f32 member, or null when the mode has none. It expects a mode
// already narrowed by ToolFieldsMode. Field 20 is absent because WSt is not an f32; callers must
// handle it first.
void* NumberOf(TToolRecord& t, int field, u8 mode) {
    switch (field) {
    case 10: return &t.SnR;
    case 11: return &t.FrS;
    case 12: return &t.FWi;
    case 13: return &t.FrK;
    case 14: return &t.FEt;
    case 15: return &t.Off;
    case 16: return &t.VXY;
    case 17: return &t.EVZ;
    case 18: return &t.Spd;
    case 19: return &t.StZ;
    default: break;
    }
    if (mode == 1) {
        // Odd fields 21 to 29 are depth[0] to depth[4]: field 25 gives (25 - 21) / 2 = 2. The even
        // ones are switches without a number.
        if (field >= 21 && field <= 29 && field % 2 == 1) return &t.depth[(field - 21) / 2];
        return nullptr;
    }
    if (field == 21 && (mode == 2 || mode == 3)) return &t.Smx;
    if (field == 22 && mode == 2) return &t.BrZ;
    if (field == 22 && mode == 3) return &t.Etw;
    if (field == 23 && mode == 2) return &t.Sof;
    return nullptr;
}

// Keeps the mode a valid index for the four-entry tables below.
u8 ToolFieldsMode(u8 mode) { return mode <= 3 ? mode : 0; }

}  // namespace

int LastToolField(u8 mode) {
    static constexpr int kLast[4] = {20, 30, 23, 22};
    return kLast[ToolFieldsMode(mode)];
}

int ToolDialogRows(u8 mode) {
    static constexpr int kRows[4] = {24, 30, 28, 27};
    return kRows[ToolFieldsMode(mode)];
}

// Expects field 9 or higher. The offset grows from 1 to 2 to 3, which leaves rows 15 and 23 free
// between groups. In mode 1 a depth and its switch share a row: fields 23 and 24 both give 25.
int ToolFieldRow(int field, u8 mode) {
    mode = ToolFieldsMode(mode);
    if (field >= 9 && field <= 13) return field + 1;
    if (field >= 14 && field <= 20) return field + 2;
    if (field > LastToolField(mode)) return 0;
    if (mode == 1) return 24 + (field - 21) / 2;
    return field + 3;
}

bool IsDepthSwitchField(int field, u8 mode) {
    return ToolFieldsMode(mode) == 1 && field >= 22 && field <= 30 && field % 2 == 0;
}

TFieldLimits ToolFieldLimits(const TToolRecord& tool, int field, u8 mode, bool diameters) {
    TFieldLimits l;
    switch (field) {
    case 10: l = {0.1f, 99.999f}; break;
    // This limit follows the record, so it must be fetched again after SnR changes.
    case 11: l = {0, tool.SnR}; break;
    case 12: l = {0, 89.999f}; break;
    case 13: l = {0, 99.999f}; break;
    case 14: case 15: l = {0, 999.999f}; break;
    case 16: case 17: l = {0, 99.999f}; break;
    case 18: case 19: l = {0, 99999, 0, true}; break;
    case 20: l = {0, 9999, 0, true}; break;
    default:
        if (ToolFieldsMode(mode) == 1) {
            const int k = (field - 21) / 2;
            // A depth may not be less than the one before it: field 25 has k = 2, so its minimum
            // is depth[1]. The first depth has no predecessor and starts at 0.01.
            l = {k == 0 ? 0.01f : tool.depth[std::clamp(k - 1, 0, 4)], 999.999f};
        } else if (field == 23) {
            l = {0, 99};
        } else if (field == 22 && ToolFieldsMode(mode) == 3) {
            l = {0, 90};
        } else {
            l = {0, 999.999f};
        }
        break;
    }
    // Limits must use the same scale as ToolFieldValue: field 10 then runs from 0.2 to 199.998.
    if (diameters && IsRadius(field)) {
        l.min *= 2;
        l.max *= 2;
    }
    return l;
}

f32 ToolFieldValue(const TToolRecord& tool, int field, u8 mode, bool diameters) {
    if (field == 20) return tool.WSt;
    // NumberOf needs a record it may hand out for writing, so the lookup runs on a copy.
    TToolRecord t = tool;
    const void* v = NumberOf(t, field, ToolFieldsMode(mode));
    if (!v) return 0;
    const f32 x = ToolFieldsLoadF32(v);
    return diameters && IsRadius(field) ? 2 * x : x;
}

// Limits are not applied here; only field 20 is clamped, to fit its 16 bits. A field without a
// number in this mode changes nothing.
void SetToolFieldValue(TToolRecord& tool, int field, u8 mode, bool diameters, f32 value) {
    if (field == 20) {
        tool.WSt = u16(std::clamp(Round(value), 0, 65535));
        return;
    }
    void* v = NumberOf(tool, field, ToolFieldsMode(mode));
    if (!v) return;
    if (diameters && IsRadius(field)) value /= 2;
    if (field == 18 || field == 19) value = f32(Round(value));
    // Rounds in thousandths: 1.23456 becomes 1234.56, then 1235, then 1.235.
    if (ToolFieldsMode(mode) == 1 && field >= 21) value = f32(Round(f64(value) * 1000.0)) / 1000.0f;
    ToolFieldsStoreF32(v, value);
}

void CopyToolField(const TToolRecord& from, TToolRecord& to, int field, u8 mode) {
    mode = ToolFieldsMode(mode);
    if (field == kFieldWholeTool) {
        // The colour belongs to the receiving slot, so it is saved across the whole-record
        // assignment.
        const i16 colour = to.colour;
        to = from;
        to.colour = colour;
        return;
    }
    if (field == 9) {
        to.Nam = from.Nam;
        return;
    }
    if (field == 20) {
        to.WSt = from.WSt;
        return;
    }
    if (field >= 10 && field <= 19) {
        // The cast only lets NumberOf accept the record; from is read, not written. Fields 10 to
        // 19 exist in each mode, so neither address is null.
        ToolFieldsStoreF32(NumberOf(to, field, mode),
                           ToolFieldsLoadF32(NumberOf(const_cast<TToolRecord&>(from), field, mode)));
        return;
    }
    // 21..23 are Smx, BrZ or Etw and Sof whatever the mode's own fields are.
    if (field == 21) to.Smx = from.Smx;
    else if (field == 22 && mode == 3) to.Etw = from.Etw;
    else if (field == 22 && mode == 2) to.BrZ = from.BrZ;
    else if (field == 23 && mode == 2) to.Sof = from.Sof;
}

void ApplyFieldToAllTools(TToolTable& table, int current, int highest, int field, u8 mode) {
    const TToolRecord source = table.slots[std::clamp(current, 0, kToolSlots - 1)];
    for (int i = 0; i <= std::min(highest, kToolSlots - 1); ++i)
        if (i != current) CopyToolField(source, table.slots[i], field, mode);
}

void ApplyFieldToToolRange(TToolTable& table, int current, int highest, int field, u8 mode,
                           const std::array<u8, 200>& flags) {
    const TToolRecord source = table.slots[std::clamp(current, 0, kToolSlots - 1)];
    for (int i = 0; i <= std::min(highest, kToolSlots - 1); ++i)
        if (i != current && flags[std::size_t(i)] != 0) CopyToolField(source, table.slots[i], field, mode);
}

// The list scrolls only when the index would leave its first row.
bool PreviousTool(TToolListPos& p) {
    if (p.index <= 0) return false;
    --p.index;
    if (p.index < p.top) p.top = p.index;
    return true;
}

bool NextTool(TToolListPos& p) {
    if (p.index >= p.highest) return false;
    ++p.index;
    // Puts the new index on the last visible row: with top 0, moving from 4 to 5 makes top 1.
    if (p.index > p.top + kListRows - 1) p.top = p.index - (kListRows - 1);
    return true;
}

// Goes to the start of the page, or to the previous page when already there: 12 gives 10, and 10
// gives 5. Indices 1 to 4 go to 0 and still count as a move.
bool PageUpTools(TToolListPos& p) {
    bool moved = true;
    if (p.index < kListRows) {
        moved = p.index != 0;
        p.index = 0;
    } else {
        p.index = (p.index - 1) / kListRows * kListRows;
    }
    p.top = p.index;
    return moved;
}

// Goes to the next multiple of five: 7 gives 10. Within the last five tools it jumps to highest
// and returns false, even if the index changed. The top is held back so the last page stays full:
// highest 199 gives top 195, and a list shorter than five gives 0.
bool PageDownTools(TToolListPos& p) {
    bool moved = true;
    if (p.index < p.highest - (kListRows - 1)) {
        p.index = (p.index / kListRows + 1) * kListRows;
    } else {
        moved = false;
        p.index = p.highest;
    }
    p.top = std::max(std::min(p.index, p.highest - (kListRows - 1)), 0);
    return moved;
}

std::string ToolListRow(int number, const TToolRecord& t) {
    // Cutting each value to its width keeps a wide number from shifting the columns after it.
    auto fixed = [](f32 v, int w, int d) { return StrReal(v, w, d).substr(0, std::size_t(w)); };
    // Decimals give way as FrS grows, so that it fits five cells; above 99.9 the text stays at
    // 99.9.
    std::string frs = t.FrS <= 9.99f ? fixed(t.FrS, 5, 2) : t.FrS <= 99.9f ? fixed(t.FrS, 5, 1) : " 99.9";
    std::string row = PadLeft(std::to_string(number), 3) + "      " + PadRight(t.Nam.View().substr(0, 15), 15);
    row += frs + fixed(t.FWi, 6, 2) + fixed(t.FrK, 5, 2) + fixed(t.FEt, 6, 2) + fixed(t.Off, 6, 2) +
           fixed(t.VXY, 6, 2) + fixed(t.EVZ, 6, 2) + fixed(t.Spd / 1000, 5, 0) + fixed(t.StZ, 5, 0) +
           fixed(f32(t.WSt), 4, 0);
    return row;
}

std::string ToolListHeading() {
    // Widths of the row's columns, in the order ToolListRow writes them; the
    // gap after the number holds the colour box.
    struct HeadingColumn {
        i16 message;
        int width;
        bool left;
    };
    // The widths add up to the row's 78 cells and must change together with ToolListRow.
    static constexpr HeadingColumn kHeadingColumns[] = {
        {8010, 3, false}, {8011, 6, false}, {8012, 15, true}, {8013, 5, false}, {8014, 6, false},
        {8015, 5, false}, {8016, 6, false}, {8017, 6, false}, {8018, 6, false}, {8019, 6, false},
        {8020, 5, false}, {8021, 5, false}, {8022, 4, false}};
    std::string line;
    for (const HeadingColumn& c : kHeadingColumns) {
        // Trailing blanks are dropped first, otherwise a right-aligned name would not end at its
        // column's edge.
        std::string name = MessageText(c.message, -kMessageTextLength);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        // One blank before each right-aligned name keeps neighbours apart.
        const std::size_t room = std::size_t(c.left ? c.width : c.width - 1);
        if (name.size() > room) name.resize(room);
        line += c.left ? PadRight(name, c.width) : PadLeft(name, c.width);
    }
    return line;
}

// With FrS 1.5, a FEt of 3.2 warns and exactly 3 does not.
bool ToolDepthWarning(const TToolRecord& t) { return t.FWi < 0.01f && t.FEt > 2 * t.FrS; }

}  // namespace quor
