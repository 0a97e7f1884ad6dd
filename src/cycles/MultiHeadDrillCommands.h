// Command 802: drilling with a head of up to nine spindles. Ten named
// set-ups (tool, layer, spindles) live in parameter record 65; choosing one
// and clicking a point writes one drilling into the set-up's layer whose
// path header carries the station 1000 + spindle mask, which the NC output
// turns into spindle switching.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr int kMultiHeadRecord = 65;
constexpr int kMultiHeadEntries = 10;
constexpr int kMultiHeadSpindles = 9;
constexpr i16 kMultiHeadNameWidth = 25;
constexpr i16 kMultiHeadStationBase = 1000;
constexpr i16 kMsgMultiHeadTitle = 3087, kMsgMultiHeadNoSpindles = 3088;
constexpr i16 kMsgMultiHeadNote1 = 3089, kMsgMultiHeadNote2 = 3090, kMsgMultiHeadNote3 = 3091;
constexpr i16 kMsgMultiHeadTool = 682, kMsgMultiHeadLayer = 2183, kMsgMultiHeadName = 3131;

#pragma pack(push, 1)
struct TMultiHeadEntry {
    i16 tool;             // 0: tool slot 0..199
    i16 layer;            // 2: 0..LayerCount
    u16 mask;             // 4: bit k = spindle k + 1 drills; 0 = not set up
    ShortString<40> name; // 6: the menu caption
};
#pragma pack(pop)
static_assert(sizeof(TMultiHeadEntry) == 47);

using TMultiHeadTable = std::array<TMultiHeadEntry, kMultiHeadEntries>;

TMultiHeadTable ReadMultiHeadTable();
void WriteMultiHeadTable(const TMultiHeadTable& table);

// The station value the path header of a drilling with the mask carries.
constexpr i16 MultiHeadStation(u16 mask) { return i16(kMultiHeadStationBase + mask); }

// The set-up menu at the pointer (32 pixels higher) with its title, and
// its entries: the names, the head icon, entry 1 preset.
void InitMultiHeadMenu(TMenuList& list, i16 x, i16 y);
void BuildMultiHeadMenu(TMenuList& list, const TMultiHeadTable& table);
// Command 802.
void MultiHeadDrillCommand();

// The set-up window over one entry's values; result 8 confirmed, 3
// cancelled.
void MultiHeadDrillDialog(const std::string& title, u16& mask, i16& tool, u8& result, ShortString<40>& name,
                          i16& layer);
// Runs the window on a copy of the entry and takes the values over unless
// cancelled; the window's result.
u8 EditMultiHeadEntry(TMultiHeadEntry& entry);
// Asks for a point and drills it with the entry.
void RunMultiHeadEntry(const TMultiHeadEntry& entry);
// One drilling of the entry at the point, appended to the entry's layer as
// a path block. The tool table is not touched: the header takes a copy of
// the tool with the multi-head station. False when nothing was written.
bool WriteMultiHeadDrill(const TMultiHeadEntry& entry, const TQ2RRecord& point);

// Hit regions of the window (window at the screen corner), in test order:
// 1 cancel, 2 OK, 3 tool profile, 4 tool cell, 5 layer cell, 6..14 the
// spindles, 15 the name box; 0 none.
int MultiHeadHitRegion(i32 x, i32 y);
// The top-left corner of spindle k (1..9): spindles 1-5 in a column,
// 6-9 in the row of spindle 5 going left.
void MultiHeadSpindleCorner(int k, i32& x, i32& y);

}  // namespace quor
