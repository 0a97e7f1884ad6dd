/*
 * Lets the user step through the path blocks of the current layer file and change one block or
 * their order. PathBlockNavigatorCommand puts an open selection back, opens the two windows, scans
 * the layer into BlockNavigator and runs a menu loop until the user leaves or the table is empty.
 * Edits rewrite the layer file and then rescan it, so record positions and block entries taken
 * before an edit are stale after it. Single blocks travel through the scratch file VekAR1.TMP,
 * which other commands read or rewrite in between and which is emptied afterwards by writing zero
 * records.
 */
#include "jobs/PathBlockNavigatorCommand.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drawing/CamEditData.h"
#include "drawing/RecordScans.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "exchange/FileExchangeServices.h"
#include "drawing/ViewCommands.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/Backend.h"
#include "shell/MainLoop.h"
#include "cycles/ContourMillingCommand.h"
#include "drawing/PathDepthMarkCommands.h"
#include "foundation/settings/ToolDefaults.h"
#include "toolpath/DepthPassCommands.h"
#include "toolpath/DepthPasses.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolLibraryCommands.h"
#include "toolpath/ToolProfilePanel.h"
#include "toolpath/ToolTable.h"
#include "ui/Frames.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

// The start and end positions in blocks index into records, so the two have to be replaced
// together; ScanNavigatorLayer does that.
TBlockNavigator BlockNavigator;

namespace {

// Scratch file for one block: CopyBlockToFile fills it, the called commands work on it, and
// ReplaceBlockInFile can read it back into the layer.
constexpr const char* kNavSelection = "VekAR1.TMP";
constexpr const char* kNavOrderFile = "VekAR2.TMP";
// Holds the unsplit block while SplitDepthPasses runs on the scratch file, so that RecordCamEdit
// can still be given the state before the split.
constexpr const char* kNavPrePasses = "VekARNav.TMP";
constexpr i16 kMsgNavNoPaths = 508, kMsgNavLost = 58, kMsgNavList = 2116, kMsgNavTitle = 2119;
constexpr i16 kMsgNavReorder = 2120, kMsgNavCopy = 2121, kMsgNavPasses = 2122, kMsgNavView = 2118;
constexpr i16 kMsgNavOrderTitle = 1443, kMsgNavNumber = 2117, kMsgNavOnlyBlock = 3911;
constexpr i16 kMsgNavFirst = 1491, kMsgNavLast = 1492, kMsgNavPrevious = 1500, kMsgNavNext = 1501;
constexpr i16 kMsgNavDelete = 2014, kMsgNavTools = 1683, kMsgNavSortTools = 2622, kMsgNavInfo = 1455;
constexpr i16 kMsgNavOk = 787, kMsgNavPosition = 845, kMsgNavDamaged = 24143;
constexpr i16 kMsgNavTrack = 1667, kMsgNavDepth = 1668, kMsgNavLevel = 1669, kMsgNavPositions = 1670;
constexpr i16 kMsgNavProjection = 1671, kMsgNavToolsTitle = 1509, kMsgNavDeletePasses = 32644;
constexpr i16 kNavCurrentColour = 12;
// PC keyboard scan codes, compared with PendingKey when the menu returns without a chosen entry.
constexpr u8 kNavScanHome = 0x47, kNavScanUp = 0x48, kNavScanPgUp = 0x49, kNavScanEnd = 0x4F, kNavScanDown = 0x50,
             kNavScanPgDn = 0x51;

// Cuts the trailing blanks off the message; a text of blanks alone comes back empty.
std::string NavText(i16 n) {
    std::string s = MessageText(n, 39);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Kept at file level because ReeditBlock and EditBlockTools close the tool window during their
// dialogs and open it again with the same layout.
TScreenWindow NavListWindow, NavToolWindow;

// Shared by the window layout and the three menus, which start one pixel below the list.
i16 NavListBottom() { return i16(ViewTop + 256); }

i16 NavBlockColour(const TPathBlockEntry& b) { return b.tool.colour; }

// The start mark at a move-to: with a station above 1000 an inverted T and
// the nine flag squares of (station - 1000), else point mark 13.
void DrawBlockStartMark(const TVectorRecord& r, u16 station, i16 colour) {
    if (station <= 1000) {
        DrawPointMark(13, r.x, r.y);
        return;
    }
    i16 sx = 0, sy = 0;
    WorldToScreen(r.x, r.y, sx, sy);
    // A screen x this far out is taken as a point that cannot be drawn, so the mark is left away.
    if (sx <= -32000) return;
    GdiLine(sx - 5, sy, sx + 6, sy);
    GdiLine(sx, sy, sx, sy - 5);
    // Bit k of the difference fills square k: station 1005 gives 5, binary 101, so squares 0 and 2
    // take colour code 12 and the other seven code 15. Nine squares show differences up to 511;
    // higher bits do not appear.
    const u16 bits = u16(station - 1000);
    // Four squares run down from the station point, then five run left from it. The step of 4 with
    // frames 5 pixels wide makes neighbours share an edge.
    const i16 offsets[9][2] = {{0, 0}, {0, 4}, {0, 8}, {0, 12}, {-4, 0}, {-8, 0}, {-12, 0}, {-16, 0}, {-20, 0}};
    for (int k = 0; k < 9; ++k) {
        const i32 x = sx + offsets[k][0], y = sy + offsets[k][1];
        // The x offsets never grow along the table, so once one square crosses the left view edge
        // the rest would too, and the loop can end.
        if (x - 2 < ViewLeft) break;
        GdiFillRect(x - 1, y - 1, x + 2, y + 2, ColorCodeToRgb((bits >> k) & 1 ? 12 : 15));
        SetDrawColor(colour);
        GdiFrameRect(x - 2, y - 2, x + 3, y + 3);
    }
}

// The block's lines and start marks; a negative colour draws in its own.
void DrawPathBlock(const TPathBlockEntry& b, i16 colour) {
    // Walks the records from start to end inclusive: kinds 10 and 12 draw a line from the last
    // position, kinds 11 and 27 set a new position with a start mark, and other kinds are passed
    // over. Passing the background colour wipes the block, as DeleteCurrentBlock does.
    const std::vector<TVectorRecord>& recs = BlockNavigator.records;
    const i16 c = colour < 0 ? NavBlockColour(b) : colour;
    HideMouseCursor();
    SetDrawMode(kRopCopy, c);
    for (i32 i = b.start; i <= b.end && i < i32(recs.size()); ++i) {
        const TVectorRecord& r = recs[std::size_t(i)];
        if (r.kind == 10 || r.kind == 12) {
            ViewLineTo(r.x, r.y);
        } else if (r.kind == 11 || r.kind == 27) {
            // The mark comes before the mode and the move are set, so the next line starts at this
            // record in the block's colour whatever the mark drawing left behind.
            DrawBlockStartMark(r, b.tool.WSt, c);
            SetDrawMode(kRopCopy, c);
            ViewMoveTo(r.x, r.y);
        }
    }
    CopyPenMode();
}

// Paints the list window and, while passing the current row, the tool window as well, so the
// profile shown belongs to the highlighted block.
void DrawBlockList() {
    const TScreenWindow& w = NavListWindow;
    DrawPlainButton(w.left, w.top, w.right, NavText(kMsgNavList), w.bottom);
    const i32 left = w.left + 8, top = w.top + 28, right = w.right - 8, bottom = w.bottom - 4;
    GdiFillRect(left, top, right, bottom, ColorCodeToRgb(260));
    const TBlockNavigator& nav = BlockNavigator;
    i32 y = top;
    // Eight rows of 16 pixels fit into the 128, starting four blocks before the current one. With
    // current 10 the rows show indices 6 to 13 and the current block is the fifth row; with
    // current 2 the list starts at 0 and it is the third.
    for (i32 k = std::max(nav.current - 4, 0); k < i32(nav.blocks.size()) && y + 16 <= top + 128; ++k, y += 16) {
        const TPathBlockEntry& b = nav.blocks[std::size_t(k)];
        const bool isCurrent = k == nav.current;
        if (isCurrent) {
            GdiFillRect(left, y, right, y + 15, ColorCodeToRgb(15));
            const TScreenWindow& t = NavToolWindow;
            DrawPlainButton(t.left, t.top, t.right, "", t.bottom);
            DrawToolProfile(t.left + 4, t.top + 4, t.right - 4, 0, b.tool, t.bottom - 4);
        }
        GdiFillRect(left + 28, y + 2, left + 42, y + 14, ColorCodeToRgb(NavBlockColour(b)));
        std::string name = b.tool.Nam.Str();
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name.size() > 14) name.resize(14);
        SetDrawColor(isCurrent ? kNavCurrentColour : 274);
        // Blocks are numbered from 1 on screen and from 0 in the table.
        TextOutSmall(left + 2, y, std::to_string(k + 1));
        if (b.tool.pathOption) TextOutSmall(left + 46, y, "*");
        TextOutSmall(left + 58, y, name);
    }
}

// An index outside the table is ignored, so the menu can pass current - 1 or current + 1 without
// testing the ends; the selection does not wrap round.
void SelectBlock(i32 n) {
    TBlockNavigator& nav = BlockNavigator;
    if (n < 0 || n >= i32(nav.blocks.size()) || n == nav.current) return;
    // The old block gets its own colour back while nav.current still points to it.
    DrawPathBlock(nav.blocks[std::size_t(nav.current)], -1);
    nav.current = n;
    DrawPathBlock(nav.blocks[std::size_t(n)], kNavCurrentColour);
    DrawBlockList();
}

void LimitCurrentBlock() {
    TBlockNavigator& nav = BlockNavigator;
    // After the last of five blocks is deleted, current 4 becomes 3. The inner max keeps the upper
    // bound at 0 for an empty table, because std::clamp needs a lower bound that is not above the
    // upper one.
    nav.current = std::clamp(nav.current, 0, std::max(i32(nav.blocks.size()) - 1, 0));
}

// Writes the records as the whole layer and rebuilds the table from the file. A failed write
// returns before changed is set; false can also mean that the file was written but the rescan
// failed, which leaves the table empty.
bool WriteNavigatorLayer(const std::vector<TVectorRecord>& recs) {
    if (!WriteRecordsAside(BlockNavigator.layer, 13, recs.data(), i64(recs.size()), false)) return false;
    BlockNavigator.changed = true;
    return ScanNavigatorLayer(false);
}

// Needs a table that is not empty. The reference points into blocks and dies with the next scan,
// so callers that edit the layer take a copy first.
const TPathBlockEntry& CurrentBlockEntry() { return BlockNavigator.blocks[std::size_t(BlockNavigator.current)]; }

// The only block left is refused, so deleting cannot empty the table under the menu.
void DeleteCurrentBlock() {
    TBlockNavigator& nav = BlockNavigator;
    if (nav.blocks.size() <= 1) {
        ShowInfo(NavText(kMsgNavOnlyBlock));
        return;
    }
    const TPathBlockEntry b = CurrentBlockEntry();
    // A recorded copy from before the block's operation goes with it.
    const i32 edit = BlockEditPosition(nav.records, b);
    if (edit >= 0) {
        u8 data[kCamEditCorrectionSize] = {};
        const TCamEditBlock e = ReadCamEditBlock(edit, data, i32(sizeof data), 255);
        if (e.kind != 0 && !e.name.empty()) EraseIfExists(e.name);
    }
    // Wiped from the screen before the file changes, because afterwards b.start and b.end would
    // point at other records.
    DrawPathBlock(b, ViewBackColor);
    ReplaceBlockInFile(b, "");
    LimitCurrentBlock();
}

// The navigated layer is not touched, so no rescan follows. Cancelling the choice or picking the
// same layer just empties the scratch file.
void CopyCurrentBlockToLayer() {
    if (!CopyBlockToFile(CurrentBlockEntry(), kNavSelection)) return;
    i16 layer = CurrentLayer;
    if (!PickLayer(layer) || layer == CurrentLayer) {
        WriteRecordsAside(kNavSelection, 13, nullptr, 0, false);
        return;
    }
    TransferVectorFile(kNavSelection, LayerTmpName(layer), kTransferDraw, kNavCurrentColour);
    WriteRecordsAside(kNavSelection, 13, nullptr, 0, false);
    // The target layer has gained records, so its count is taken again.
    CountLayerRecordsOf(u8(layer));
}

// The depth-pass settings as an edit record keeps them (23 bytes).
void NavPassSettings(u8 (&data)[kCamEditPassesSize], f32 deepest, i32 count) {
    // The fields are packed without padding: 4 + 4 + 2 + 4 + 1 + 4 + 4 = 23 bytes. ReeditBlock
    // reads the first 15 back from the same offsets, so a change here has to be made there too.
    const TDepthPassParams p = DepthPassFields(ReadRecord0());
    std::memcpy(data + 0, &p.mirrorDepth, 4);
    std::memcpy(data + 4, &p.passDepth, 4);
    std::memcpy(data + 8, &p.division, 2);
    std::memcpy(data + 10, &p.rampAngle, 4);
    data[14] = u8(p.order);
    std::memcpy(data + 15, &deepest, 4);
    std::memcpy(data + 19, &count, 4);
}

// Splits the current block into depth passes; the block as it was is kept
// for taking them back.
void SplitCurrentBlock() {
    const TPathBlockEntry b = CurrentBlockEntry();
    // The second copy is made before the split, since the scratch file holds the passes
    // afterwards.
    if (!CopyBlockToFile(b, kNavSelection) || !CopyWholeFile(kNavSelection, kNavPrePasses)) return;
    if (!SplitDepthPasses(true)) {
        EraseIfExists(kNavPrePasses);
        WriteRecordsAside(kNavSelection, 13, nullptr, 0, false);
        return;
    }
    if (ReplaceBlockInFile(b, kNavSelection)) {
        u8 data[kCamEditPassesSize] = {};
        NavPassSettings(data, std::fabs(b.tool.FEt), 0);
        // The layer has been rewritten by now, so using b.start relies on the passes beginning
        // where the old block began.
        const i32 at = RecordCamEdit(kNavPrePasses, kCamEditKindPasses, data, kCamEditPassesSize,
                                     BlockNavigator.layer, b.start);
        (void)at;
        // RecordCamEdit works with the layer file by name, so the records in memory are read again
        // to match it.
        ScanNavigatorLayer(false);
    }
    EraseIfExists(kNavPrePasses);
    WriteRecordsAside(kNavSelection, 13, nullptr, 0, false);
}

// RestoreBlockBeforePasses leaves the earlier block in the scratch file, from where it takes the
// place of the passes.
void TakePassesBack() {
    const TPathBlockEntry b = CurrentBlockEntry();
    if (!RestoreBlockBeforePasses(b)) {
        ShowInfo(NavText(kMsgCamEditNoData));
        return;
    }
    ReplaceBlockInFile(b, kNavSelection);
    WriteRecordsAside(kNavSelection, 13, nullptr, 0, false);
}

// Runs the block's recorded operation again on its recorded copy.
void ReeditBlock() {
    const TPathBlockEntry b = CurrentBlockEntry();
    const i32 edit = BlockEditPosition(BlockNavigator.records, b);
    u8 data[kCamEditCorrectionSize] = {};
    const TCamEditBlock e = edit >= 0 ? ReadCamEditBlock(edit, data, i32(sizeof data), 255) : TCamEditBlock{};
    // A missing edit record, an edit without a named copy and a copy that cannot be fetched all
    // end in the same message, before any setting or the layer is changed.
    if (e.kind == 0 || e.name.empty() || !CopyWholeFile(e.name, kNavSelection)) {
        ShowInfo(NavText(kMsgCamEditNoData));
        return;
    }
    if (e.kind == kCamEditKindPasses) {
        // Record 0 is read first so that its other fields survive. The recorded depth-pass
        // settings replace the current ones and stay in force after the command.
        TParamRecord0 rec = ReadRecord0();
        TDepthPassParams p = DepthPassFields(rec);
        std::memcpy(&p.mirrorDepth, data + 0, 4);
        std::memcpy(&p.passDepth, data + 4, 4);
        std::memcpy(&p.division, data + 8, 2);
        std::memcpy(&p.rampAngle, data + 10, 4);
        p.order = char(data[14]);
        PutDepthPassFields(rec, p);
        WriteParamRecord(0, &rec, i32(sizeof rec));
        if (SplitDepthPasses(true)) {
            ReplaceBlockInFile(b, kNavSelection);
            // Taken anew because the replacement has rescanned the layer. The recorded copy is
            // kept here, unlike in the other branch, since the new passes refer to the same edit
            // position.
            const TPathBlockEntry now = CurrentBlockEntry();
            // The new passes keep the link to the copy before them.
            RetagColourRecords(BlockNavigator.layer, now.start, edit);
            ScanNavigatorLayer(false);
        }
    } else if (e.kind == kCamEditKindCorrection) {
        // The cycle's settings as they were go back into record 32 and the
        // cycle runs again on the copy; it writes its new result into the
        // layer itself, so the old block only leaves it.
        WriteParamRecord(32, data, kCamEditCorrectionSize);
        CloseScreenWindow(NavToolWindow);
        const bool done = RerunContourMilling();
        OpenScreenWindow(NavToolWindow);
        // The old block leaves the layer only if the rescan still finds the same start and end at
        // the current index. If it covered records 40 to 75 and the current entry now covers 38 to
        // 90, nothing is removed, as another block's records could be hit.
        if (done && ScanNavigatorLayer(false) && !BlockNavigator.blocks.empty() &&
            CurrentBlockEntry().start == b.start && CurrentBlockEntry().end == b.end) {
            EraseIfExists(e.name);
            ReplaceBlockInFile(CurrentBlockEntry(), "");
            RedrawWithView(LayoutLimits, 2);
            DrawWorkAreaFrame();
            for (const TPathBlockEntry& k : BlockNavigator.blocks) DrawPathBlock(k, -1);
        }
    }
    WriteRecordsAside(kNavSelection, 13, nullptr, 0, false);
}

// The tools of all blocks in the tool dialog; on OK every block's header
// records take its edited tool (the link to its edit record stays).
void EditBlockTools() {
    TBlockNavigator& nav = BlockNavigator;
    // Blocks beyond the number of tool slots are not offered in the dialog and keep their tools.
    const i32 count = std::min<i32>(i32(nav.blocks.size()), kToolSlots);
    if (count <= 0) return;
    auto table = std::make_unique<TToolTable>();
    // The slots after the last block get initial tools too, so the table handed over has no unset
    // entry.
    for (int k = 0; k < kToolSlots; ++k) InitToolRecord(table->slots[k], i16(LayerColor(k)));
    for (i32 k = 0; k < count; ++k) table->slots[k] = nav.blocks[std::size_t(k)].tool;
    i16 index = i16(std::min(nav.current, count - 1));
    CloseScreenWindow(NavToolWindow);
    const bool ok = ChooseToolFrom(NavText(kMsgNavToolsTitle), *table, index, count - 1, 0);
    OpenScreenWindow(NavToolWindow);
    if (!ok) return;
    // The edits go into a copy, so nav.records still matches the file until the new layer is
    // written.
    std::vector<TVectorRecord> recs = nav.records;
    for (i32 k = 0; k < count; ++k) {
        const i32 at = ToolHeaderPosition(recs, nav.blocks[std::size_t(k)]);
        // The header is changed in place and the record count stays the same, so the positions of
        // the later blocks still hold. A block without a tool header is skipped.
        if (at >= 0) UpdateToolHeaderInArray(recs.data(), at, table->slots[k]);
    }
    WriteNavigatorLayer(recs);
    DrawBlockList();
}

// The blocks sorted by the tool value the user picks.
void SortBlocksByTool() {
    // The sort works on the layer file itself and does not pass through WriteNavigatorLayer, so
    // the flag and the rescan are done here. The flag is set whether or not the order changed; it
    // merely leads to a recount at the end.
    SortPathBlocksCommand(BlockNavigator.layer);
    BlockNavigator.changed = true;
    ScanNavigatorLayer(false);
    RedrawWithView(LayoutLimits, 2);
    for (const TPathBlockEntry& b : BlockNavigator.blocks) DrawPathBlock(b, -1);
}

// Expects the current block already in the scratch file, which the depth and view commands read;
// the caller empties it and redraws the view on return.
void BlockViewMenu() {
    RedrawWithView(LayoutLimits, 2);
    DrawPathBlock(CurrentBlockEntry(), -1);
    for (;;) {
        TMenuList m = BlockViewMenuList();
        RunMenuList(m);
        if (m.Result <= 0 || !ActiveBackend()) break;
        switch (m.Result) {
            case 1:
                RunViewCommand(kNavSelection, 13);
                DrawBlockList();
                break;
            case 2: MarkPathDepth(kNavSelection, 0); break;
            case 3: MarkPathDepth(kNavSelection, 1); break;
            case 4: ShowPositions3D(1); break;
            default:
                // The 3D view of paths waits for the projection subsystem.
                CommandNotAvailable();
                break;
        }
    }
}

// Moves are made on a list of indices, where order[p] is the old index of the block now at place
// p. The layer is written when the OK entry is chosen, so leaving in another way discards the
// moves.
void ReorderBlocksMenu() {
    TBlockNavigator& nav = BlockNavigator;
    const i32 n = i32(nav.blocks.size());
    std::vector<i32> order(static_cast<std::size_t>(n));
    for (i32 k = 0; k < n; ++k) order[std::size_t(k)] = k;
    i32 pos = nav.current;
    bool changed = false;
    for (;;) {
        TMenuList m = ReorderBlocksMenuList(changed);
        RunMenuList(m);
        i32 target = pos;
        if (m.Result == 1) {
            f32 value = f32(pos + 1);
            u8 result = 0;
            StepperInput(NavText(kMsgNavPosition), i16(ScreenWidth / 8), 14, 1, value, 1, f32(n), 1, 0, result);
            if (result == 3) continue;
            // The stepper shows places from 1 to n, so an entered 3 becomes index 2.
            target = i32(std::lround(value)) - 1;
            if (target < 0 || target >= n) continue;
        } else if (m.Result == 2) {
            target = 0;
        } else if (m.Result == 3) {
            target = n - 1;
        } else if (m.Result == 4) {
            target = pos - 1;
        } else if (m.Result == 5) {
            target = pos + 1;
        } else if (m.Result == 6 && changed) {
            // pos has followed the moved block, so that block stays current in the new order. If
            // the write is refused, the old selection remains.
            if (WriteBlocksInOrder(order)) nav.current = pos;
            return;
        } else {
            return;  // anything else leaves the layer as it was
        }
        if (target < 0 || target >= n || target == pos) continue;
        const i32 moved = order[std::size_t(pos)];
        // The target is the final place, so no correction is needed for the gap left by erasing:
        // from 0 1 2 3, moving place 1 to place 3 gives 0 2 3 and then 0 2 3 1.
        order.erase(order.begin() + pos);
        order.insert(order.begin() + target, moved);
        pos = target;
        changed = true;
    }
}

void PickBlockAtCursor() {
    if (ButtonCode != 2 && ButtonCode != 0) return;
    const i32 k =
        BlockNearestTo(BlockNavigator.records, i32(BlockNavigator.blocks.size()), CursorRec.x, CursorRec.y);
    // A negative index means that no block was found, and the selection stays.
    if (k >= 0) SelectBlock(k);
}

// The windows lie against the right screen edge without overlap: the tool window reaches from the
// top to ViewTop + 80, the list from ViewTop + 81 to ViewTop + 256. That makes 176 pixels, eleven
// rows of the 16 pixels used in the list.
void OpenNavigatorWindows() {
    NavListWindow = TScreenWindow{};
    NavListWindow.left = i16(ScreenWidth - 184);
    NavListWindow.right = ScreenWidth;
    NavListWindow.top = i16(ViewTop + 81);
    NavListWindow.bottom = NavListBottom();
    NavListWindow.rows = 11;
    OpenScreenWindow(NavListWindow);
    NavToolWindow = TScreenWindow{};
    NavToolWindow.left = NavListWindow.left;
    NavToolWindow.right = ScreenWidth;
    NavToolWindow.top = 0;
    NavToolWindow.bottom = i16(ViewTop + 80);
    NavToolWindow.rows = i16(RowsForHeight(NavToolWindow.bottom + 1));
    OpenScreenWindow(NavToolWindow);
}

// Closed in the reverse order of opening. The commands that reopen the tool window keep it the
// last one opened, so this order still fits.
void CloseNavigatorWindows() {
    CloseScreenWindow(NavToolWindow);
    CloseScreenWindow(NavListWindow);
}

void BlockNavigatorMenu() {
    TBlockNavigator& nav = BlockNavigator;
    for (;;) {
        // A failed rescan inside a command leaves no blocks, and CurrentBlockEntry would then
        // reach past the table.
        if (nav.blocks.empty()) return;
        DrawPathBlock(CurrentBlockEntry(), kNavCurrentColour);
        DrawBlockList();
        TMenuList m = BlockNavigatorMenuList();
        RunMenuListEx(m, 20, -3, 2, 176);
        if (!ActiveBackend()) return;
        i16 r = m.Result;
        // The menu ended on a key, so the scan code picks the step: Home and End go to the ends,
        // the up and down keys move by one block. Another key keeps -1, falls through to the
        // default case and shows the menu again.
        if (r == -1) {
            const u8 key = PendingKey;
            if (key == kNavScanHome) r = 1;
            else if (key == kNavScanUp || key == kNavScanPgUp) r = 3;
            else if (key == kNavScanEnd) r = 2;
            else if (key == kNavScanDown || key == kNavScanPgDn) r = 4;
        }
        if (r == 0) return;
        if (r == -3) {
            PickBlockAtCursor();
            continue;
        }
        const i32 n = i32(nav.blocks.size());
        switch (r) {
            case 1: SelectBlock(0); break;
            case 2: SelectBlock(n - 1); break;
            case 3: SelectBlock(nav.current - 1); break;
            case 4: SelectBlock(nav.current + 1); break;
            case 5:
                // A single block has no order to change.
                if (n > 1) ReorderBlocksMenu();
                break;
            case 6: DeleteCurrentBlock(); break;
            case 7: CopyCurrentBlockToLayer(); break;
            case 8: SplitCurrentBlock(); break;
            case 11:
                if (CopyBlockToFile(CurrentBlockEntry(), kNavSelection)) BlockViewMenu();
                RedrawWithView(LayoutLimits, 2);
                WriteRecordsAside(kNavSelection, 13, nullptr, 0, false);
                break;
            case 9: EditBlockTools(); break;
            case 10: SortBlocksByTool(); break;
            case 12: CamEditReport(BlockEditPosition(nav.records, CurrentBlockEntry())); break;
            case 13: TakePassesBack(); break;
            case 14: ReeditBlock(); break;
            default: break;
        }
        LimitCurrentBlock();
    }
}

}  // namespace

bool ScanNavigatorLayer(bool draw) {
    TBlockNavigator& nav = BlockNavigator;
    // Cleared before reading, so a failure leaves no blocks behind and callers can test for an
    // empty table.
    nav.records.clear();
    nav.blocks.clear();
    if (!ReadWholeFile(nav.layer, nav.records)) return false;
    const TBlockTableScan scan = ScanPathBlocks(nav.records);
    if (scan.fault != TBlockScanFault::None) {
        nav.records.clear();
        ShowInfo(NavText(scan.fault == TBlockScanFault::BrokenRecord ? kMsgNavDamaged : kMsgNavLost));
        return false;
    }
    nav.blocks = scan.blocks;
    // The index is kept across rescans and merely limited, so after a change of order or number it
    // may stand for a different block.
    LimitCurrentBlock();
    if (draw)
        for (const TPathBlockEntry& b : nav.blocks) DrawPathBlock(b, -1);
    return true;
}

// The position in the table fixes the result: entry k comes back as k + 1 and is matched by number
// in BlockNavigatorMenu. An entry added or moved here needs the same change in that switch.
TMenuList BlockNavigatorMenuList() {
    const TBlockNavigator& nav = BlockNavigator;
    const bool any = !nav.blocks.empty();
    const bool edit = any && BlockEditPosition(nav.records, CurrentBlockEntry()) >= 0;
    // Taking the passes back needs both this mark on the tool and an edit record; the info and
    // edit entries depend on the record alone.
    const bool passes = any && CurrentBlockEntry().tool.pathOption != 0;
    TMenuList m;
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = i16(NavListBottom() + 1);
    m.Title = NavText(kMsgNavTitle);
    // Lets the menu end on these keys, which BlockNavigatorMenu then turns into steps through the
    // blocks.
    m.LeaveOnArrowKeys = 1;
    struct TNavEntry {
        i16 text;
        const char* caption;
        const char* key;
        i16 state;
    };
    const TNavEntry entries[14] = {
        {kMsgNavFirst, nullptr, "D_Erster", 1},
        {kMsgNavLast, nullptr, "D_Letzter", 1},
        {kMsgNavPrevious, nullptr, "D_Vorher", 1},
        {kMsgNavNext, nullptr, "D_Naechster", 1},
        {kMsgNavReorder, nullptr, "SortUmkehr", 65},
        {kMsgNavDelete, nullptr, "Loeschen", 65},
        {kMsgNavCopy, nullptr, "Kopieren_W", 65},
        {kMsgNavPasses, nullptr, "SpanTiefen", i16(passes ? 67 : 65)},
        {kMsgNavTools, nullptr, "Werkzeug", 65},
        {kMsgNavSortTools, nullptr, "Werkzeug", 65},
        {kMsgNavView, nullptr, "GRAFIKNEU", 65},
        {kMsgNavInfo, nullptr, "QUORInfo", i16(edit ? 33 : 35)},
        {kMsgNavDeletePasses, nullptr, "SpanTiefen", i16(edit && passes ? 33 : 35)},
        {0, "Edit", "AUSWAHL", i16(edit ? 33 : 35)},
    };
    for (std::size_t k = 0; k < 14; ++k) {
        m.Captions[k] = entries[k].caption ? std::string(entries[k].caption) : NavText(entries[k].text);
        m.Keywords[k] = entries[k].key;
        m.States[k] = entries[k].state;
    }
    return m;
}

TMenuList BlockViewMenuList() {
    TMenuList m;
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = i16(NavListBottom() + 1);
    m.Title = NavText(kMsgNavView);
    // The fifth entry has no case of its own in BlockViewMenu and reaches its default branch.
    const i16 texts[5] = {kMsgNavTrack, kMsgNavDepth, kMsgNavLevel, kMsgNavPositions, kMsgNavProjection};
    const char* keys[5] = {"FrSpur", "MarkAussp", "MarkLevel", "ZeigePos3DZ", "ProjNormZoom"};
    for (std::size_t k = 0; k < 5; ++k) {
        m.Captions[k] = NavText(texts[k]);
        m.Keywords[k] = keys[k];
    }
    return m;
}

TMenuList ReorderBlocksMenuList(bool changed) {
    TMenuList m;
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = i16(NavListBottom() + 1);
    m.Title = NavText(kMsgNavOrderTitle);
    const i16 texts[6] = {kMsgNavNumber, kMsgNavFirst, kMsgNavLast, kMsgNavPrevious, kMsgNavNext, kMsgNavOk};
    const char* keys[6] = {"Nummer", "KopAusLayer", "LayVersc", "Sort1Vor", "Sort1Hinten", "OK"};
    for (std::size_t k = 0; k < 6; ++k) {
        m.Captions[k] = NavText(texts[k]);
        m.Keywords[k] = keys[k];
    }
    // The OK entry changes state with the first move. ReorderBlocksMenu also tests changed itself,
    // so result 6 without a move writes nothing.
    m.States[5] = changed ? 1 : 3;
    return m;
}

bool WriteBlocksInOrder(const std::vector<i32>& order) {
    TBlockNavigator& nav = BlockNavigator;
    const std::vector<TVectorRecord> out = BlocksInOrder(nav.records, nav.blocks, order);
    // The rearranged records are scanned in memory before the file is touched. A fault, or a
    // different number of blocks or records, means something was lost or joined, and the layer
    // stays as it is.
    const TBlockTableScan check = ScanPathBlocks(out);
    if (check.fault != TBlockScanFault::None || check.blocks.size() != nav.blocks.size() ||
        out.size() != nav.records.size()) {
        ShowInfo(NavText(kMsgNavLost));
        return false;
    }
    return WriteNavigatorLayer(out);
}

bool ReplaceBlockInFile(const TPathBlockEntry& block, const std::string& insertFile) {
    std::vector<TVectorRecord> insert;
    // An empty name leaves insert empty, which removes the block; a named file that cannot be read
    // stops here, before the layer is written.
    if (!insertFile.empty() && !ReadWholeFile(insertFile, insert)) return false;
    return WriteNavigatorLayer(ReplaceBlockRecords(BlockNavigator.records, block, insert));
}

bool CopyBlockToFile(const TPathBlockEntry& block, const std::string& target) {
    // Taken from the records in memory, so the block entry must come from the latest scan.
    const std::vector<TVectorRecord> recs = BlockRecords(BlockNavigator.records, block);
    return WriteRecordsAside(target, 13, recs.data(), i64(recs.size()), false);
}

bool RestoreBlockBeforePasses(const TPathBlockEntry& block) {
    const i32 edit = BlockEditPosition(BlockNavigator.records, block);
    if (edit < 0) return false;
    u8 data[kCamEditCorrectionSize] = {};
    const TCamEditBlock e = ReadCamEditBlock(edit, data, i32(sizeof data), 255);
    // The kind is tested so that the copy belonging to a correction is not mistaken for a block
    // before its passes. The recorded copy is erased only after it has been copied to the scratch
    // file.
    if (e.kind != kCamEditKindPasses || e.name.empty() || !CopyWholeFile(e.name, kNavSelection)) return false;
    EraseIfExists(e.name);
    return true;
}

void PathBlockNavigatorCommand() {
    const std::string layer = CurrentLayerFile();
    if (!HasSpecialRecords(layer)) {
        ShowErrorNumber(u16(kMsgNavNoPaths));
        return;
    }
    if (SelectionPresent) {
        // The open selection lives in the same file that the navigator uses as scratch, so it goes
        // back into the layer first; otherwise it would be overwritten and would be absent from
        // the scan.
        TransferVectorFile(kNavSelection, layer, 0, CurrentLayerColor());
        ClearSelection();
    }
    RedrawWithView(LayoutLimits, 2);
    DrawWorkAreaFrame();
    BlockNavigator = TBlockNavigator{};
    // Set after the reset and before the scan, which reads the file by this name; the edits write
    // to it for the rest of the run.
    BlockNavigator.layer = layer;
    OpenNavigatorWindows();
    if (ScanNavigatorLayer(true) && !BlockNavigator.blocks.empty()) {
        // Saved once the layer has proved readable and before the menu can change it, so one undo
        // state covers the whole run.
        SaveUndoState(kUndoAllLayers);
        BlockNavigatorMenu();
    }
    CloseNavigatorWindows();
    if (BlockNavigator.changed) CountCurrentLayerRecords();
    BlockNavigator = TBlockNavigator{};
    RedrawScreen(2);
}

}  // namespace quor
