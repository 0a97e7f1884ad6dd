/*
 * Edits the objects of the CAM-sort work file: moving, copying, deleting, rows and grids,
 * exchanging the part, file order, tools and a preview of one object. A command picks an object
 * with the mouse, while the navigator steps through a table of all objects and passes the current
 * one to the same helpers. An object is addressed by the record index of its header, so that index
 * holds only until records before it are removed or reordered. Changes read the whole file into
 * memory, work on the block of header and records, and write everything back. After steps that may
 * change the file, the navigator reads its table again before going on.
 */
#include "jobs/CamSortObjectEditCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/ArrayCommands.h"
#include "commands/SelectionCopies.h"
#include "drawing/PartFiles.h"
#include "drawing/RedrawCommands.h"
#include "drawing/RecordScans.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/settings/ToolRecord.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "jobs/CamSortFiles.h"
#include "jobs/CamSortPreviewMenu.h"
#include "jobs/CamSortWorkspace.h"
#include "platform/PascalFile.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolTable.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

// Parameter record from which the part exchange takes the start folder of its file dialog, and
// into which it writes the folder chosen.
constexpr int kCoePartFolderRecord = 9;
constexpr i16 kCoeHighlight = 12, kCoeNormal = 274;
// Receives the new object order before it takes the work file's name, so it holds the new contents
// and not a copy of the old ones.
constexpr const char* kCoeBackupFile = "CAMSortDat.BAK";
constexpr const char* kCoePreviewFile = "VekAR1.TMP";
constexpr u16 kCoeMsgNoObjects = 42, kCoeMsgBadLayout = 27;

std::string CoeText(i16 n) { return MessageText(n, -kMessageTextLength); }

// Kinds whose x and y are a position and must follow when an object is shifted; the x and y of the
// others stay as they are.
bool CoeShifted(u8 kind) { return kind == 1 || kind == 5 || kind == 10 || kind == 11 || kind == 12 || kind == 27; }

// Overwrites bytes 1 to 4 of the record with the count and leaves the rest, byte 0 and the angle
// included. The target is not aligned for an i32, hence memcpy and no assignment through a
// pointer.
void CoeSetCount(TVectorRecord& r, i32 count) { std::memcpy(reinterpret_cast<char*>(&r) + 1, &count, 4); }

// Turns counterclockwise by an angle in radians. Both differences are taken before r.x is written,
// since the new y needs the old x too. Example: (3, 1) about (1, 1) by a quarter turn has dx 2 and
// dy 0 and becomes (1, 3).
void CoeTurn(TVectorRecord& r, f64 cx, f64 cy, double angle) {
    const f64 c = std::cos(angle), s = std::sin(angle);
    const f64 dx = f64(r.x) - cx, dy = f64(r.y) - cy;
    r.x = f32(cx + dx * c - dy * s);
    r.y = f32(cy + dx * s + dy * c);
}

bool CoeReadFile(std::vector<TVectorRecord>& recs) { return ReadCamSortRecords(kCamSortFile, recs); }

// Adding at the end keeps the header indices of the existing objects valid, so the caller may go
// on using them.
bool CoeAppendBlock(const std::vector<TVectorRecord>& block) {
    std::vector<TVectorRecord> recs;
    if (!CoeReadFile(recs)) return false;
    recs.insert(recs.end(), block.begin(), block.end());
    return WriteCamSortRecords(kCamSortFile, recs);
}

// Error 42 without objects; then the pick. False when the command ends.
bool CoePick(TCamSortObject& found) {
    if (!CamSortFileHasObjects(kCamSortFile)) {
        ShowErrorNumber(kCoeMsgNoObjects);
        return false;
    }
    // The pick delivers only a point. Where frames overlap, the first object in file order is
    // taken; a click outside them all ends the command as a cancel does.
    TVectorRecord point{};
    if (PickObject(kCamSortFile, point) != kPlaceDone) return false;
    return FindObjectAtPoint(kCamSortFile, point.x, point.y, found);
}

bool CoeBlockOf(const TCamSortObject& o, std::vector<TVectorRecord>& block) {
    std::vector<TVectorRecord> recs;
    return CoeReadFile(recs) && ObjectBlockAt(recs, o.start, block);
}

// The shown code packs two settings into one number: 3 shown records with display style 2 give 3 +
// 16 * 2 = 35. They stay separable as long as ShownRecords is below 16.
void CoePlace(i32 headerIndex, bool moving) {
    const TCamSortState& st = CamSortState;
    PlaceObject(headerIndex, moving, st.RotationStep, st.MaxShownRecords,
                u16(st.ShownRecords + 16 * st.DisplayStyle), TReferenceMode(st.ReferenceMode));
}

// A copy appended at the end and placed; removed again when cancelled.
void AppendObjectCopy(const TCamSortObject& o) {
    std::vector<TVectorRecord> recs, block;
    if (!CoeReadFile(recs) || !ObjectBlockAt(recs, o.start, block)) return;
    // The record count before the insertion is the header index of the copy: behind 100 records it
    // starts at index 100.
    const i32 header = i32(recs.size());
    recs.insert(recs.end(), block.begin(), block.end());
    if (!WriteCamSortRecords(kCamSortFile, recs)) return;
    const TCamSortState& st = CamSortState;
    const i16 r = PlaceObject(header, false, st.RotationStep, st.MaxShownRecords,
                              u16(st.ShownRecords + 16 * st.DisplayStyle), TReferenceMode(st.ReferenceMode));
    if (r == kPlaceCancelled || r == kPlaceNothing) {
        if (r == kPlaceNothing) return;  // unplaceable: kept at the object's own place
        // The copy is still the last block, so removing its full length, header included, from its
        // start restores the former contents.
        RemoveObjectRecords(header, i32(block.size()));
    }
}

// o.count covers the header records as well, so nothing of the object's block stays behind.
bool CoeRemove(const TCamSortObject& o) { return RemoveObjectRecords(o.start, o.count); }

// Rows and grids of the object: the kind menu, the layout dialog, the disk
// test, then one appended copy after the other (Esc between two stops).
void RowArrayCommand(const TCamSortObject& o) {
    TMenuList m;
    BuildRowArrayMenu(m);
    RunMenuList(m);
    if (m.Result != 1 && m.Result != 2) return;
    const bool grid = m.Result == 2;
    std::vector<TVectorRecord> block;
    if (!CoeBlockOf(o, block)) return;
    // The suggested steps are the width and height of the unturned extent, so that copies adjoin:
    // corners (10, 5) and (60, 35) give dx 50 and dy 30.
    f32 dx = block[1].x - block[0].x, dy = block[1].y - block[0].y, rows = 1, columns = 1;
    // Starts as the cancel value, so a dialog that leaves it alone ends the command.
    u8 result = 3;
    AskArrayLayout(grid ? kArrayGrid : kArrayRow, dx, dy, result, rows, columns);
    if (result == 3) return;
    const auto offsets = ObjectCopyOffsets(grid, dx, dy, i32(columns), i32(rows));
    // Tested for all copies together before the first one is written, so that a lack of space does
    // not leave half a grid.
    if (!ObjectCopiesFit(i64(block.size()), i64(offsets.size()), DiskFreeBytesAt(kCamSortFile))) {
        ShowErrorNumber(kMsgObjectNoSpace);
        return;
    }
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        // Esc counts only from the second copy on. Copies already appended stay in the file, and
        // the redraw below shows them.
        if (k > 0 && EscPressed()) break;
        const std::vector<TVectorRecord> copy = ShiftedObjectBlock(block, f32(offsets[k].first), f32(offsets[k].second));
        // Each copy is written before it is drawn; a failed write ends the row, and no copy
        // appears on the screen that the file does not hold.
        if (!CoeAppendBlock(copy)) break;
        HideMouseCursor();
        DrawRecordArray(copy.data() + kCamSortHeaderRecords, i32(copy.size()) - kCamSortHeaderRecords, kRopCopy,
                        kCoeNormal);
    }
    RedrawCamSortAtLimits();
}

// The tools of the object's path blocks in the tool dialog; on OK written
// into the headers and the object's records written back in place.
void EditObjectTools(const TCamSortObject& o) {
    std::vector<TVectorRecord> recs, block;
    if (!CoeReadFile(recs) || !ObjectBlockAt(recs, o.start, block)) return;
    std::vector<std::size_t> at;
    // A record of kind 150 counts as a path header only with at least eight records left from it
    // to the block's end. The positions collected here tie table slot k to its header until the
    // write-back.
    for (std::size_t i = kCamSortHeaderRecords; i < block.size(); ++i)
        if (block[i].kind == 150 && i + 8 <= block.size()) at.push_back(i);
    if (at.empty()) {
        ShowErrorNumber(kCoeMsgNoObjects);
        return;
    }
    if (at.size() > std::size_t(kObjectToolsMax)) {
        ShowInfo(CoeText(kMsgObjectTooManyTools) + " " + std::to_string(at.size()) + " > " +
                 std::to_string(kObjectToolsMax));
        return;
    }
    TToolTable table{};
    // All slots are initialised, not just those filled below, so that the dialog finds no
    // undefined tool.
    for (int k = 0; k < kToolSlots; ++k) InitToolRecord(table.slots[k], LayerColor(i16(k)));
    for (std::size_t k = 0; k < at.size(); ++k) {
        // The header reader gets 13 records even near the end of the block. With a header at index
        // 12 of a 20-record block, 8 are copied and the other 5 stay zero.
        std::array<TVectorRecord, 13> head{};
        std::copy_n(block.begin() + i64(at[k]), std::min<std::size_t>(13, block.size() - at[k]), head.begin());
        ToolFromHeaderRecords(head.data(), table.slots[k]);
    }
    i16 index = 0;
    const bool ok = ChooseToolFrom(CoeText(1509), table, index, int(at.size()) - 1, 0);
    ClearKeyBuffer();
    if (!ok) return;
    // Every header is rewritten from its own slot, whichever tools were changed in the dialog.
    for (std::size_t k = 0; k < at.size(); ++k) UpdateToolHeaderInArray(block.data(), int(at[k]), table.slots[k]);
    // The block has kept its length, so it fits exactly over its old place and no other object
    // moves in the file.
    std::copy(block.begin(), block.end(), recs.begin() + o.start);
    WriteCamSortRecords(kCamSortFile, recs);
    RedrawCamSort();
}

// The object's paths alone, in the view zoomed to its turned frame, and the
// job preview on them.
void PreviewObject(const TCamSortObject& o) {
    std::vector<TVectorRecord> block;
    if (!CoeBlockOf(o, block)) return;
    // The seven header records belong to the work file alone; the preview file gets just the
    // object's drawing and path records.
    const std::vector<TVectorRecord> own(block.begin() + kCamSortHeaderRecords, block.end());
    if (!WriteCamSortRecords(kCoePreviewFile, own)) return;
    // Checked before limits and zoom are touched, so this way out has nothing to restore.
    if (!HasSpecialRecords(kCoePreviewFile)) {
        ShowInfo(CoeText(kMsgObjectNoPaths));
        return;
    }
    const TExtent2D saved = LayoutLimits;
    // The corners of a turned frame are not in a fixed order of size, so the box is taken from the
    // smallest and largest x and y of all its records.
    const auto frame = CamSortFrame(o);
    f32 x0 = frame[0].x, x1 = x0, y0 = frame[0].y, y1 = y0;
    for (const TVectorRecord& r : frame) {
        const f32 x = r.x, y = r.y;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    TExtent2D box = saved;
    box.min.x = x0, box.min.y = y0, box.max.x = x1, box.max.y = y1;
    LayoutLimits = box;
    ZoomToBox(box);
    RedrawView(kCoePreviewFile, ViewBox, 1);
    JobPreviewMenu(kCoePreviewFile);
    // The limits are global and must be set back before the closing redraw, which would otherwise
    // show the work file within the box of this one object.
    LayoutLimits = saved;
    ZoomToBox(saved);
    RedrawCamSortAtLimits();
}

void CoeDrawObject(const TCamSortObject& o, i16 colour) {
    std::vector<TVectorRecord> block;
    // A block that is only a header has nothing to draw and is left out. The block is read from
    // the file on each call, so o.start must match the file as it is now, not a planned order.
    if (!CoeBlockOf(o, block) || block.size() <= std::size_t(kCamSortHeaderRecords)) return;
    HideMouseCursor();
    DrawRecordArray(block.data() + kCamSortHeaderRecords, i32(block.size()) - kCamSortHeaderRecords, kRopCopy,
                    colour);
    CopyPenMode();
}

// The current object in colour 12, or again in its normal colour.
void HighlightObject(const TCamSortObject& o, bool on) {
    CoeDrawObject(o, on ? kCoeHighlight : kCoeNormal);
    DrawCamSortLabels(kCamSortFile, 0);
}

bool CoeReadTable(std::vector<TCamSortObject>& table) {
    table.clear();
    ReadCamSortObjects(kCamSortFile, table);
    if (table.empty()) {
        ShowInfo(CoeText(kMsgObjectListEmpty));
        return false;
    }
    return true;
}

// The current object changes to index (limited to the table).
void SelectObjectAt(const std::vector<TCamSortObject>& table, int& current, int index) {
    // Callers may pass current - 1 or current + 1 unchecked: at index 0 the value -1 becomes 0
    // again, equals current, and nothing is redrawn. The old object goes back to its normal colour
    // first, so that the new highlight lies on top where the two overlap.
    index = std::clamp(index, 0, int(table.size()) - 1);
    if (index == current) return;
    if (current >= 0 && current < int(table.size())) HighlightObject(table[std::size_t(current)], false);
    current = index;
    HighlightObject(table[std::size_t(current)], true);
}

void CoeDelete(const TCamSortObject& o, i16 question) {
    bool yes = false;
    if (!AskMessage(question, yes) || !yes) return;
    CoeRemove(o);
    RedrawCamSortAtLimits();
}

}  // namespace

void BuildRowArrayMenu(TMenuList& m) {
    InitMenuList(m);
    m.X = CursorPosX;
    m.Y = i16(CursorPosY - 32);
    m.Title = CoeText(kMsgRowArrayTitle);
    m.Captions[0] = CoeText(kMsgRowArrayRow);
    m.Captions[1] = CoeText(kMsgRowArrayGrid);
    m.Keywords[0] = "REIHE";
    m.Keywords[1] = "SCHMulti";
}

void BuildObjectOrderMenu(TMenuList& m, bool changed) {
    InitMenuList(m);
    m.X = i16(ScreenWidth - 1);
    m.Y = i16(ViewTop + 128);
    m.DimScreen = 0;
    m.Title = CoeText(kMsgObjectOrderTitle);
    const i16 texts[6] = {kMsgObjectOrderNumber, kMsgObjectOrderFirst, kMsgObjectOrderLast, kMsgObjectOrderEarlier, kMsgObjectOrderLater,
                          kMsgObjectOrderDone};
    const char* keys[6] = {"Nummer", "KopAusLayer", "LayVersc", "Sort1Vor", "Sort1Hinten", "OK"};
    for (int k = 0; k < 6; ++k) {
        m.Captions[std::size_t(k)] = CoeText(texts[k]);
        m.Keywords[std::size_t(k)] = keys[k];
    }
    // The last entry is barred until something has moved, as there is no new order to write yet.
    if (!changed) m.States[5] = 0;
}

void BuildObjectNavigatorMenu(TMenuList& m) {
    InitMenuList(m);
    m.X = i16(ScreenWidth - 1);
    m.Y = i16(ViewTop + 128);
    m.DimScreen = 0;
    // Arrow keys then end the menu with result -1, and the navigator takes the key itself from
    // PendingKey.
    m.LeaveOnArrowKeys = 1;
    m.Title = CoeText(kMsgNavigatorTitle);
    const std::string current = CoeText(kMsgNavigatorCurrent) + " ";
    // The position in this list decides the action: entry k comes back as result k + 1, which the
    // navigator's switch tests. A new entry in the middle shifts all later cases.
    const std::string captions[11] = {CoeText(kMsgObjectOrderFirst),
                                      CoeText(kMsgObjectOrderLast),
                                      CoeText(kMsgObjectOrderEarlier),
                                      CoeText(kMsgObjectOrderLater),
                                      current + CoeText(kMsgNavigatorMove),
                                      current + CoeText(kMsgNavigatorCopy),
                                      current + CoeText(kMsgRowArrayTitle),
                                      CoeText(kMsgNavigatorDelete),
                                      CoeText(kMsgNavigatorOrder),
                                      CoeText(kMsgNavigatorTools),
                                      CoeText(kMsgJobPreviewTitle)};
    const char* keys[11] = {"D_Erster", "D_Letzter", "D_Vorher",   "D_Naechster", "SCHIEBEXY", "KOPIEREN",
                            "Reihe",    "Loeschen",  "SortUmkehr", "Werkzeug",    "GRAFIKNEU"};
    for (int k = 0; k < 11; ++k) {
        m.Captions[std::size_t(k)] = captions[k];
        m.Keywords[std::size_t(k)] = keys[k];
    }
}

// Refuses an index that is not the start of an object, and a count that is negative or runs past
// the end. The sum is formed in i64 so that a damaged count cannot overflow it. Example: header
// index 100 with count 50 needs at least 157 records. On false the block is empty.
bool ObjectBlockAt(const std::vector<TVectorRecord>& recs, i32 headerIndex, std::vector<TVectorRecord>& block) {
    block.clear();
    if (headerIndex < 0 || std::size_t(headerIndex) + kCamSortHeaderRecords > recs.size()) return false;
    if (recs[std::size_t(headerIndex)].kind != kCamSortCorner1) return false;
    const i32 count = RecordIntValue(recs[std::size_t(headerIndex) + 2]);
    if (count < 0 || i64(headerIndex) + kCamSortHeaderRecords + i64(count) > i64(recs.size())) return false;
    block.assign(recs.begin() + headerIndex, recs.begin() + headerIndex + kCamSortHeaderRecords + count);
    return true;
}

// Gives the stops of the copies only: a grid of 3 columns and 2 rows has six stops and leaves
// five. For a row the rows value is ignored beyond having to be at least 1.
std::vector<std::pair<f64, f64>> ObjectCopyOffsets(bool grid, f64 dx, f64 dy, i32 columns, i32 rows) {
    if (columns < 1 || rows < 1) return {};
    auto v = ArrayOffsets(grid ? kArrayGrid : kArrayRow, dx, dy, columns, grid ? rows : 1);
    if (!v.empty()) v.erase(v.begin());  // the object itself
    return v;
}

// The copies must stay strictly below the free space less the reserve. The product is formed in
// i64, as large blocks with many copies go beyond 32 bits.
bool ObjectCopiesFit(i64 records, i64 copies, i64 freeBytes) {
    if (records < 0 || copies < 0) return false;
    const i64 bytes = (records + kCamSortHeaderRecords) * i64(sizeof(TVectorRecord)) * copies;
    return bytes < freeBytes - kObjectCopyReserve;
}

// Besides the drawing records, both extent corners and the reference point move, for frame and
// later placements are reckoned from them. Records 2 to 5 hold count, angle and name and must stay
// unchanged. A block shorter than a header comes back as it was.
std::vector<TVectorRecord> ShiftedObjectBlock(const std::vector<TVectorRecord>& block, f32 dx, f32 dy) {
    std::vector<TVectorRecord> out = block;
    auto move = [&](TVectorRecord& r) {
        r.x = r.x + dx;
        r.y = r.y + dy;
    };
    if (out.size() < std::size_t(kCamSortHeaderRecords)) return out;
    move(out[0]);
    move(out[1]);
    move(out[6]);
    for (std::size_t i = kCamSortHeaderRecords; i < out.size(); ++i)
        if (CoeShifted(out[i].kind)) move(out[i]);
    return out;
}

std::vector<TVectorRecord> ReplacedObjectBlock(const TGatheredPart& part, const std::string& name,
                                               const std::vector<TVectorRecord>& oldHeader) {
    std::vector<TVectorRecord> out;
    if (oldHeader.size() < std::size_t(kCamSortHeaderRecords)) return out;
    const TVectorRecord& ref = oldHeader[6];
    // The part's own origin is laid on the old object's reference point. With the reference at
    // (100, 50), an extent from (0, 0) to (40, 20) becomes (100, 50) to (140, 70).
    const f32 dx = ref.x, dy = ref.y;
    TVectorRecord minimum = part.minimum, maximum = part.maximum;
    minimum.x = minimum.x + dx, minimum.y = minimum.y + dy;
    maximum.x = maximum.x + dx, maximum.y = maximum.y + dy;
    std::vector<TVectorRecord> recs = part.records;
    for (TVectorRecord& r : recs)
        if (CoeShifted(r.kind)) {
            r.x = r.x + dx;
            r.y = r.y + dy;
        }
    // The kept angle turns the new records as the frame shows them.
    const double angle = oldHeader[2].value;
    if (angle != 0 && std::isfinite(angle)) {
        // The centre is that of the extent already shifted, so shifting must come first. In the
        // example it is (120, 60), and a quarter turn brings the point (100, 50) to (130, 40).
        const f64 cx = (f64(minimum.x) + maximum.x) / 2, cy = (f64(minimum.y) + maximum.y) / 2;
        for (TVectorRecord& r : recs)
            if ((r.kind >= 10 && r.kind <= 13) || r.kind == 27) CoeTurn(r, cx, cy, angle);
    }
    // The header keeps the unturned extent; the angle in record 2 supplies the turn. The order of
    // the pushes is the file format: two corners, count and angle, three name records, reference,
    // then the part.
    out.push_back(MakeRecord(kCamSortCorner1, minimum.x, minimum.y, minimum.value));
    out.push_back(MakeRecord(kCamSortCorner2, maximum.x, maximum.y, maximum.value));
    // Copied from the old header so that the angle survives; only the count is replaced by that of
    // the new part.
    TVectorRecord record2 = oldHeader[2];
    CoeSetCount(record2, i32(recs.size()));
    out.push_back(record2);
    std::array<TVectorRecord, 3> names{};
    EncodeObjectName(name, names);
    out.insert(out.end(), names.begin(), names.end());
    out.push_back(ref);
    out.insert(out.end(), recs.begin(), recs.end());
    return out;
}

// The entry ends at index to in either direction, because the insertion follows the removal: A B C
// D from 0 to 2 gives B C A D. False for equal or outside indices, which lets the order menu try a
// step beyond either end without harm.
bool MoveTableEntry(std::vector<TCamSortObject>& table, int from, int to) {
    const int n = int(table.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return false;
    const TCamSortObject moved = table[std::size_t(from)];
    table.erase(table.begin() + from);
    table.insert(table.begin() + to, moved);
    return true;
}

bool RewriteInTableOrder(const std::string& file, std::vector<TCamSortObject>& table) {
    std::vector<TVectorRecord> recs;
    if (!ReadCamSortRecords(file, recs)) return false;
    // Every record named exactly once: a table read before the file changed
    // would lose the objects it does not know.
    std::vector<u8> used(recs.size(), 0);
    for (const TCamSortObject& e : table) {
        if (e.start < 0 || e.count < kCamSortHeaderRecords || i64(e.start) + e.count > i64(recs.size())) return false;
        std::vector<TVectorRecord> block;
        // The count in the table must also agree with the one in the file's header, or the entry
        // describes an older state of the file.
        if (!ObjectBlockAt(recs, e.start, block) || i32(block.size()) != e.count) return false;
        for (i32 i = e.start; i < e.start + e.count; ++i) {
            if (used[std::size_t(i)]) return false;
            used[std::size_t(i)] = 1;
        }
    }
    if (std::find(used.begin(), used.end(), u8(0)) != used.end()) return false;
    std::vector<TVectorRecord> out;
    out.reserve(recs.size());
    for (TCamSortObject& e : table) {
        const i32 at = i32(out.size());
        out.insert(out.end(), recs.begin() + e.start, recs.begin() + e.start + e.count);
        // The start is moved to the new place only after the copy above has used the old one.
        // Blocks of 107 and 57 records in this order start at 0 and 107.
        e.start = at;
    }
    // Written under another name first, so a failed write leaves the work file as it was.
    if (!WriteCamSortRecords(kCoeBackupFile, out)) return false;
    RenameIfExists(kCoeBackupFile, file);
    return true;
}

// Moves change only the table in memory; the file is rewritten by the last menu entry alone. Until
// then the start values still point into the unchanged file, so highlighting stays right. Leaving
// with result 0 keeps the file but hands the caller a reordered table. True only when the file was
// rewritten.
bool EditObjectOrder(std::vector<TCamSortObject>& table, int& current) {
    if (table.empty()) {
        ShowInfo(CoeText(kMsgObjectListEmpty));
        return false;
    }
    current = std::clamp(current, 0, int(table.size()) - 1);
    HighlightObject(table[std::size_t(current)], true);
    bool changed = false, rewritten = false;
    for (;;) {
        TMenuList m;
        BuildObjectOrderMenu(m, changed);
        RunMenuList(m);
        int to = current;
        const int last = int(table.size()) - 1;
        if (m.Result == 0) break;
        if (m.Result == 6) {
            if (!changed) continue;
            rewritten = RewriteInTableOrder(kCamSortFile, table);
            if (!rewritten) ShowErrorNumber(kCoeMsgNoObjects);
            break;
        }
        if (m.Result == 1) {
            // The dialog counts places from 1, the table from 0. The suggestion is the place after
            // the present one: for index 0 it shows 2, which becomes index 1 again below.
            f32 value = f32(current + 2);
            u8 r = 3;
            StepperInput(CoeText(kMsgObjectOrderAsk), 0, 0, 1, value, 1, f32(table.size()), 1, 0, r);
            if (r == 3) continue;
            to = int(std::lround(value)) - 1;
        }
        if (m.Result == 2) to = 0;
        if (m.Result == 3) to = last;
        if (m.Result == 4) to = current - 1;
        if (m.Result == 5) to = current + 1;
        if (MoveTableEntry(table, current, to)) {
            current = to;
            changed = true;
            RedrawCamSort();
            HighlightObject(table[std::size_t(current)], true);
        }
    }
    RedrawCamSort();
    return rewritten;
}

void MoveObjectCommand() {
    TCamSortObject o;
    if (CoePick(o)) CoePlace(o.start, true);
}

void CopyObjectCommand() {
    TCamSortObject o;
    if (CoePick(o)) AppendObjectCopy(o);
}

void DeleteObjectCommand() {
    TCamSortObject o;
    if (CoePick(o)) CoeDelete(o, kMsgObjectDeleteQuestion);
}

void RowArrayObjectCommand() {
    TCamSortObject o;
    if (CoePick(o)) RowArrayCommand(o);
}

void ReplacePartCommand() {
    TCamSortObject o;
    if (!CoePick(o)) return;
    bool yes = false;
    if (!AskMessage(kMsgObjectReplaceQuestion, yes) || !yes) return;
    ShortString<255> folder;
    ReadParamRecord(TParamRecord(kCoePartFolderRecord), &folder, 256);
    std::string name;
    SelectFile(folder.Str(), ".TM1", TFileKind(2), TFileDialogMode(0), name);
    if (name.empty()) return;
    folder = ShortString<255>(FileDirOf(name));
    // Stored as soon as a file is chosen, so the folder is remembered even if the part is then
    // refused.
    WriteParamRecord(TParamRecord(kCoePartFolderRecord), &folder, 256);
    // The new part is read before the old object goes: a part that cannot
    // be read leaves the object as it was.
    TGatheredPart part;
    if (!ReadGatheredPart(name, part)) {
        LogCommand(0, "CAM sort: " + name + " not taken: " + part.reason);
        return;
    }
    std::vector<TVectorRecord> recs, block;
    if (!CoeReadFile(recs) || !ObjectBlockAt(recs, o.start, block)) return;
    const std::vector<TVectorRecord> header(block.begin(), block.begin() + kCamSortHeaderRecords);
    const std::vector<TVectorRecord> replaced = ReplacedObjectBlock(part, ConvertOldPartFile(name), header);
    // The old block is cut out and the new one added at the end, in memory and with a single
    // write. The exchanged object thereby becomes the last in file order.
    recs.erase(recs.begin() + o.start, recs.begin() + o.start + i64(block.size()));
    recs.insert(recs.end(), replaced.begin(), replaced.end());
    WriteCamSortRecords(kCamSortFile, recs);
    RedrawCamSortAtLimits();
}

void RenumberObjectCommand() {
    TCamSortObject o;
    if (!CoePick(o)) return;
    std::vector<TCamSortObject> table;
    if (!CoeReadTable(table)) return;
    int current = 0;
    // The pick knows only the header index, so the table row is found by comparing starts, which
    // are unique within the file.
    for (std::size_t k = 0; k < table.size(); ++k)
        if (table[k].start == o.start) current = int(k);
    EditObjectOrder(table, current);
}

void ObjectToolsCommand() {
    TCamSortObject o;
    if (CoePick(o)) EditObjectTools(o);
}

void ObjectPreviewCommand() {
    TCamSortObject o;
    if (CoePick(o)) PreviewObject(o);
}

void ObjectNavigator() {
    if (!CamSortFileHasObjects(kCamSortFile)) {
        ShowErrorNumber(kCoeMsgNoObjects);
        return;
    }
    std::vector<TCamSortObject> table;
    if (!CoeReadTable(table)) return;
    int current = 0;
    HighlightObject(table[0], true);
    for (;;) {
        TMenuList m;
        BuildObjectNavigatorMenu(m);
        const int last = int(table.size()) - 1;
        // First and earlier are barred on the first object, last and later on the last one; with a
        // single object all four are.
        if (current == 0) m.States[0] = m.States[2] = 0;
        if (current == last) m.States[1] = m.States[3] = 0;
        RunMenuList(m);
        if (m.Result == 0) break;
        // A copy, because the table can be reordered or read again while the action runs.
        const TCamSortObject o = table[std::size_t(current)];
        bool reread = false;
        switch (m.Result) {
            case -1: {
                // The key is taken before the buffer is cleared, then it selects like the matching
                // menu entry.
                const u8 key = PendingKey;
                ClearKeyBuffer();
                if (key == kScanHome) SelectObjectAt(table, current, 0);
                else if (key == kScanEnd) SelectObjectAt(table, current, last);
                else if (key == kScanUp || key == kScanPgUp) SelectObjectAt(table, current, current - 1);
                else if (key == kScanDown || key == kScanPgDn) SelectObjectAt(table, current, current + 1);
                break;
            }
            case 1: SelectObjectAt(table, current, 0); break;
            case 2: SelectObjectAt(table, current, last); break;
            case 3: SelectObjectAt(table, current, current - 1); break;
            case 4: SelectObjectAt(table, current, current + 1); break;
            case 5: CoePlace(o.start, true); reread = true; break;
            case 6: AppendObjectCopy(o); reread = true; break;
            case 7: RowArrayCommand(o); reread = true; break;
            case 8: {
                bool yes = false;
                if (AskMessage(kMsgNavigatorDeleteQuestion, yes) && yes) {
                    CoeRemove(o);
                    RedrawCamSortAtLimits();
                    reread = true;
                }
                break;
            }
            case 9: EditObjectOrder(table, current); reread = true; break;
            case 10: EditObjectTools(o); reread = true; break;
            case 11: PreviewObject(o); break;
            default: break;
        }
        if (!reread) continue;
        // The file changed: the table is read again, so that a later
        // reorder knows every object (copies and rows included).
        const i32 start = current < int(table.size()) ? table[std::size_t(current)].start : -1;
        // Deleting the only object leaves an empty table; the navigator then ends, with nothing
        // left to set back to its normal colour.
        if (!CoeReadTable(table)) return;
        int found = std::min(current, int(table.size()) - 1);
        for (std::size_t k = 0; k < table.size(); ++k)
            if (table[k].start == start) found = int(k);
        current = found;
        HighlightObject(table[std::size_t(current)], true);
    }
    if (current >= 0 && current < int(table.size())) HighlightObject(table[std::size_t(current)], false);
}

}  // namespace quor
