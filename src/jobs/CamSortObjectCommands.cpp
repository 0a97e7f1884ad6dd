/*
 * Adds parts to the CAM-sort work file as objects and lets the user drag, turn and pick them. A
 * part passes through ReadGatheredPart, which prepares a copy and measures it, AppendObjectHeader,
 * which writes its seven header records, and PlaceObject, which drags a frame and stores the final
 * position; a cancelled placement takes the new object out again. Frames and dragged records are
 * drawn in XOR mode, so a drawing has to be repeated with the same coordinates before they change.
 * Objects are addressed by record index, which holds only until records before them are removed.
 */
#include "jobs/CamSortObjectCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/PartFiles.h"
#include "drawing/TrackDisplayCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/settings/ToolRecord.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "jobs/CamSortFiles.h"
#include "jobs/CamSortWorkspace.h"
#include "platform/PascalFile.h"
#include "toolpath/ToolTable.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/screen/ScreenState.h"
#include "ui/FileListDialog.h"
#include "ui/FileSelection.h"
#include "ui/InputLine.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr int kCsoPartFolderRecord = 9;
constexpr i16 kCsoFrameColour = 12, kCsoDragColour = 14;
constexpr u16 kCsoDotted = 13107;
constexpr double kCsoDegree = 0.017453292519943295769;
constexpr i16 kCsoMsgPoint = 6, kCsoMsgTurn = 784;
constexpr u8 kCsoScanF6 = 64;

// Kinds whose x, y and value are treated as coordinates. Extents, dragging and placement use only
// these, because other kinds keep settings in the same fields and a shift or turn would spoil
// them.
bool CsoIsPoint(u8 kind) { return (kind >= 10 && kind <= 13) || kind == 27; }

bool CsoFinite(const TVectorRecord& r) {
    const f32 x = r.x, y = r.y;
    return std::isfinite(x) && std::isfinite(y);
}

TVectorRecord CsoCentre(const TVectorRecord& a, const TVectorRecord& b) {
    return MakeRecord(0, (a.x + b.x) / 2, (a.y + b.y) / 2, (a.value + b.value) / 2);
}

// Turns about (cx, cy), angle in radians, counter-clockwise with y up. dx and dy are taken before
// r changes, since both results need both: (2, 1) about (1, 1) by 90 degrees gives (1, 2).
void CsoRotate(TVectorRecord& r, f64 cx, f64 cy, double angle) {
    const f64 c = std::cos(angle), s = std::sin(angle);
    const f64 dx = f64(r.x) - cx, dy = f64(r.y) - cy;
    r.x = f32(cx + dx * c - dy * s);
    r.y = f32(cy + dx * s + dy * c);
}

std::string CsoFolder() {
    ShortString<255> folder;
    ReadParamRecord(TParamRecord(kCsoPartFolderRecord), &folder, 256);
    return folder.Str();
}

void CsoStoreFolder(const std::string& chosen) {
    ShortString<255> folder(FileDirOf(chosen));
    WriteParamRecord(TParamRecord(kCsoPartFolderRecord), &folder, 256);
}

// Plunge values carried into the block's records: a kind-163 record after
// a kind-154 and a kind-155 of the same block decides the plunge.
void CsoCarryPlunge(std::vector<TVectorRecord>& r) {
    // Indices of the latest kind-154 and kind-155 records in the current block; -1 means none yet.
    // Kinds 150 and 9 reset them so that values do not cross block borders.
    i32 at154 = -1, at155 = -1;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const u8 k = r[i].kind;
        if (k == 150 || k == 9) at154 = at155 = -1;
        if (k == 154) at154 = i32(i);
        if (k == 155) at155 = i32(i);
        if (k != 163) continue;
        if (at154 >= 0 && at155 >= 0) {
            const i32 mode = RecordIntValue(r[i]);
            // Mode 0 clears the 154 value; modes 1 and 2 take it from y. With mode 1, y 0.5 and
            // value 2, record 154 gets 0.5 and record 155 gets 2; other modes change neither.
            if (mode == 0) r[std::size_t(at154)].value = 0;
            else if (mode == 1 || mode == 2) r[std::size_t(at154)].value = r[i].y;
            if (mode >= 0 && mode <= 2) r[std::size_t(at155)].value = r[i].value;
        }
        at154 = at155 = -1;
    }
}

// Dragged records by the low four bits of the shown-records code.
std::vector<TVectorRecord> CsoDragged(const std::vector<TVectorRecord>& block, u16 code, i32 limit) {
    std::vector<TVectorRecord> out;
    const std::size_t cap = std::size_t(std::clamp<i32>(limit, 0, kCamSortDragLimit));
    // 1 takes the points of the whole object, 2 those of the path block whose kind-150 record has
    // the largest y, and other codes none, so that only the frame is dragged.
    const u16 which = code & 0x0F;
    std::size_t from = kCamSortHeaderRecords, to = block.size();
    if (which == 2) {
        f32 widest = -1;
        for (std::size_t i = kCamSortHeaderRecords; i < block.size(); ++i) {
            if (block[i].kind != 150) continue;
            const f32 tip = block[i].y;  // FrS
            // The strict comparison keeps the first of equally wide blocks; a block runs up to its
            // kind-9 record or the end of the object.
            if (tip > widest) {
                widest = tip;
                from = i;
                to = i;
                while (to < block.size() && block[to].kind != 9) ++to;
            }
        }
        if (widest < 0) return out;
    } else if (which != 1) {
        return out;
    }
    for (std::size_t i = from; i < to && out.size() < cap; ++i)
        if (CsoIsPoint(block[i].kind)) out.push_back(block[i]);
    return out;
}

// The object's tool: the first path header's records 150-157, else a
// default tool in colour 274.
TToolRecord CsoObjectTool(const std::vector<TVectorRecord>& block) {
    TToolRecord tool;
    for (std::size_t i = kCamSortHeaderRecords; i < block.size(); ++i) {
        if (block[i].kind != 150) continue;
        const std::size_t n = std::min<std::size_t>(13, block.size() - i);
        std::array<TVectorRecord, 13> head{};
        std::copy_n(block.begin() + i64(i), n, head.begin());
        ToolFromHeaderRecords(head.data(), tool);
        return tool;
    }
    InitToolRecord(tool, kBlack);
    return tool;
}

// An object being moved is first taken off the view: its records drawn in
// the view's background colour, as lines (display style 1) or as tracks of
// its tool (style 2).
void CsoEraseObject(const std::vector<TVectorRecord>& block, u16 shownCode, const TToolRecord& tool) {
    if (block.size() <= std::size_t(kCamSortHeaderRecords)) return;
    const TVectorRecord* recs = block.data() + kCamSortHeaderRecords;
    const i32 n = i32(block.size()) - kCamSortHeaderRecords;
    HideMouseCursor();
    if ((shownCode >> 4) == 1) {
        DrawRecordArray(recs, n, kRopCopy, ViewBackColor);
    } else if ((shownCode >> 4) == 2) {
        TRecordBuffer b;
        // Borrowed from block, which stays the owner: b must not be passed to FreeRecordBuffer.
        // The cast is needed because the buffer type takes a non-const pointer.
        b.records = const_cast<TVectorRecord*>(recs);
        b.count = n;
        b.capacity = n;
        DrawTrackBuffer(b, 0, kRopCopy, tool, i16(-ViewBackColor));
    }
    CopyPenMode();
}

// The picture shown during a drag: the closed five-point frame and the chosen records in their
// current, turned position. minimum and maximum are shifted but not turned; they serve to find the
// centre of turning.
struct TCsoDrag {
    std::array<TVectorRecord, 5> frame{};
    std::vector<TVectorRecord> records;
    TVectorRecord minimum{}, maximum{};
};

// Calling it again with an unchanged d removes the picture; a change to d between the two calls
// would leave stale lines. Line style and pen mode go back to solid and copy for later drawing.
void CsoDrawDrag(const TCsoDrag& d) {
    SetLineStyle(4, kCsoDotted, 1);
    DrawRecordArray(d.frame.data(), 5, kRopXor, kCsoFrameColour);
    if (!d.records.empty()) DrawRecordArray(d.records.data(), i32(d.records.size()), kRopXor, kCsoDragColour);
    SetLineStyle(0, 0xFFFF, 1);
    CopyPenMode();
}

void CsoTurn(TCsoDrag& d, double by) {
    const TVectorRecord c = CsoCentre(d.minimum, d.maximum);
    for (TVectorRecord& r : d.frame) CsoRotate(r, c.x, c.y, by);
    for (TVectorRecord& r : d.records) CsoRotate(r, c.x, c.y, by);
}

void CsoShift(TCsoDrag& d, f32 dx, f32 dy) {
    auto move = [&](TVectorRecord& r) {
        r.x = r.x + dx;
        r.y = r.y + dy;
    };
    move(d.minimum);
    move(d.maximum);
    for (TVectorRecord& r : d.frame) move(r);
    for (TVectorRecord& r : d.records) move(r);
}

bool CsoTypedPoint(const ShortStr& text, f32& x, f32& y) {
    TParsedPoints parsed;
    i16 count = 0;
    ParseCoordinates(text.View(), parsed, 0, count);
    if (count != 2) return false;
    x = parsed.p[0].x;
    y = parsed.p[0].y;
    return true;
}

// The assembly preview: 400 x 400 pixels (narrower or lower on a small
// screen), centred vertically, its centre 75 pixels left of the screen's.
TScreenWindow CsoPreviewWindow() {
    // The 150 pixels kept free leave room for the menu on the right. On 1024 x 768 the window has
    // left 237, right 636, top 184 and bottom 583; on a screen 500 wide it shrinks to 350 and left
    // becomes 0.
    const i32 w = ScreenWidth < 551 ? ScreenWidth - 150 : 400, h = ScreenHeight < 403 ? ScreenHeight - 2 : 400;
    TScreenWindow win;
    win.left = i16(ScreenWidth / 2 - 75 - w / 2);
    win.right = i16(win.left + w - 1);
    win.top = i16((ScreenHeight - h) / 2);
    win.bottom = i16(win.top + h - 1);
    win.rows = i16(h / 16 + 2);
    return win;
}

// The assembled part scaled to fit with one scale for both axes, y up:
// kinds 10, 12, 14 and 18 as lines, 11 as moves.
void CsoDrawPreview(const TScreenWindow& win, const std::vector<TVectorRecord>& recs) {
    GdiFillRect(win.left, win.top, win.right, win.bottom, ColorCodeToRgb(kWhite));
    f64 x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (const TVectorRecord& r : recs) {
        const u8 k = r.kind;
        if (!(k >= 10 && k <= 12) && k != 14 && k != 18) continue;
        if (!CsoFinite(r)) continue;
        x0 = std::min<f64>(x0, r.x), x1 = std::max<f64>(x1, r.x);
        y0 = std::min<f64>(y0, r.y), y1 = std::max<f64>(y1, r.y);
    }
    if (x1 < x0) return;
    const f64 w = win.right - win.left - 8, h = win.bottom - win.top - 8;
    // The smaller scale fits both axes, with 4 pixels free on each side. In a 400-pixel window 391
    // are left: a 100 x 50 part gets min(3.91, 7.82) = 3.91. The 1e-6 keeps a part without width
    // or height from dividing by zero.
    const f64 scale = std::min(w / std::max(x1 - x0, 1e-6), h / std::max(y1 - y0, 1e-6));
    SetDrawMode(kRopCopy, kBlack);
    // Drawn in blocks of 5000 records; Esc between two blocks stops it.
    for (std::size_t i = 0; i < recs.size(); ++i) {
        if (i > 0 && i % 5000 == 0 && EscPressed()) break;
        const TVectorRecord& r = recs[i];
        const u8 k = r.kind;
        const bool line = k == 10 || k == 12 || k == 14 || k == 18;
        if ((k != 11 && !line) || !CsoFinite(r)) continue;
        const i32 sx = win.left + 4 + i32(std::clamp((f64(r.x) - x0) * scale, -30000.0, 30000.0));
        const i32 sy = win.bottom - 4 - i32(std::clamp((f64(r.y) - y0) * scale, -30000.0, 30000.0));
        if (k == 11) GdiMoveTo(sx, sy);
        else if (k == 10 || k == 12 || k == 14 || k == 18) GdiLineTo(sx, sy);
    }
    CopyPenMode();
}

}  // namespace

// Cuts the frame with a horizontal line at the point's height and tests whether px lies between
// the two crossings. This holds for a turned frame too, as long as it is convex and its fifth
// point closes it.
bool PointInFrame(f32 px, f32 py, const std::array<TVectorRecord, 5>& frame) {
    f64 y = py;
    for (int attempt = 0;; ++attempt) {
        // A line through a corner would miss both edges meeting there, as a crossing needs 0 < t <
        // 1, so y is lowered by 0.0001, up to eleven times. For a square from 0 to 10, (5, 10)
        // becomes 9.9999 and is inside, while (5, 0) becomes -0.0001 and is outside.
        bool onCorner = false;
        for (const TVectorRecord& r : frame)
            if (f64(r.y) == y) onCorner = true;
        if (!onCorner) break;
        if (attempt >= 11) return false;
        y -= 0.0001;
    }
    f64 crossing[2] = {0, 0};
    int found = 0;
    for (int i = 1; i < 5 && found < 2; ++i) {
        const f64 xs = frame[std::size_t(i - 1)].x, ys = frame[std::size_t(i - 1)].y;
        const f64 xe = frame[std::size_t(i)].x, ye = frame[std::size_t(i)].y;
        if (ye == ys) continue;
        const f64 t = (y - ys) / (ye - ys);
        if (t > 0 && t < 1) crossing[found++] = xs + t * (xe - xs);
    }
    if (found < 2) return false;
    const f64 lo = std::min(crossing[0], crossing[1]), hi = std::max(crossing[0], crossing[1]);
    return f64(px) >= lo && f64(px) <= hi;
}

// Where frames overlap, the first object in the table wins; on a miss found keeps its old content.
// Objects whose corners are no numbers are skipped.
bool FindObjectAtPoint(const std::string& file, f32 x, f32 y, TCamSortObject& found) {
    std::vector<TCamSortObject> table;
    ReadCamSortObjects(file, table);
    for (const TCamSortObject& e : table) {
        if (!CsoFinite(e.corner1) || !CsoFinite(e.corner2)) continue;
        if (PointInFrame(x, y, CamSortFrame(e))) {
            found = e;
            return true;
        }
    }
    return false;
}

bool ReadGatheredPart(const std::string& file, TGatheredPart& part) {
    part = {};
    const std::string resolved = ConvertOldPartFile(file);
    // Owned here and freed on both ways out; part.records is a copy, so later steps do not depend
    // on it.
    TRecordBuffer b;
    LoadVectorFile(resolved, b);
    if (b.count <= 0) {
        FreeRecordBuffer(b);
        part.reason = "no records";
        return false;
    }
    NormalisePathBlocks(b);
    part.records.assign(b.records, b.records + b.count);
    FreeRecordBuffer(b);
    // The marks of an earlier sort are cleared in the copy only.
    for (TVectorRecord& r : part.records)
        if (r.kind == 154) r.x = r.y = r.value = 0;
    CsoCarryPlunge(part.records);
    // z starts at 0, so the height range includes the zero plane: points from -5 to -2 give -5 to
    // 0.
    f32 x0 = 100000, y0 = 100000, x1 = -100000, y1 = -100000, z0 = 0, z1 = 0;
    bool any = false;
    for (const TVectorRecord& r : part.records) {
        if (!CsoIsPoint(r.kind)) continue;
        const f32 x = r.x, y = r.y, z = r.value;
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
            part.reason = "a point is no number";
            return false;
        }
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
        z0 = std::min(z0, z), z1 = std::max(z1, z);
        any = true;
    }
    if (!any) x0 = y0 = x1 = y1 = 0;
    part.minimum = MakeRecord(97, x0, y0, z0);
    part.maximum = MakeRecord(96, x1, y1, z1);
    return true;
}

// Writes the header only and returns the new record total, which is the index where the object's
// own records must go: a file of 20 records gives 27. Until the caller has added count records
// there, the stored count runs past the file's end. -1 reports a failed read or write.
i32 AppendObjectHeader(const std::string& file, const std::string& name, const TVectorRecord& minimum,
                       const TVectorRecord& maximum, TVectorRecord& record2, i32 count,
                       const TVectorRecord& reference) {
    std::vector<TVectorRecord> recs;
    if (!ReadCamSortRecords(file, recs)) return -1;
    recs.push_back(MakeRecord(97, minimum.x, minimum.y, minimum.value));
    recs.push_back(MakeRecord(96, maximum.x, maximum.y, maximum.value));
    record2 = MakeRecord(98, 0, 0, 0);
    // The integer's bits go over bytes 1 to 4, not a converted float; value stays 0 and later
    // collects the object's turn.
    std::memcpy(reinterpret_cast<char*>(&record2) + 1, &count, 4);
    recs.push_back(record2);
    std::array<TVectorRecord, 3> names{};
    EncodeObjectName(name, names);
    for (const TVectorRecord& r : names) recs.push_back(r);
    TVectorRecord ref = reference;
    ref.kind = 99;
    recs.push_back(ref);
    if (!WriteCamSortRecords(file, recs)) return -1;
    return i32(recs.size());
}

// count includes the seven header records, so a part of 50 records needs 57. The end is held to
// the file's length; a bad index or count returns false without writing.
bool RemoveObjectRecords(i32 headerIndex, i32 count) {
    std::vector<TVectorRecord> recs;
    if (!ReadCamSortRecords(kCamSortFile, recs)) return false;
    if (headerIndex < 0 || count <= 0 || std::size_t(headerIndex) >= recs.size()) return false;
    const std::size_t end = std::min(recs.size(), std::size_t(headerIndex) + std::size_t(count));
    recs.erase(recs.begin() + headerIndex, recs.begin() + i64(end));
    return WriteCamSortRecords(kCamSortFile, recs);
}

TVectorRecord ObjectReferencePoint(TReferenceMode mode, const TVectorRecord& minimum, const TVectorRecord& maximum,
                                   const TVectorRecord& reference, f32 cursorX, f32 cursorY) {
    TVectorRecord p;
    switch (mode) {
        case TReferenceMode::ExtentMinimum: p = minimum; break;
        case TReferenceMode::ExtentCentre: p = CsoCentre(minimum, maximum); break;
        case TReferenceMode::ReferenceRecord: p = reference; break;
        default: p = MakeRecord(0, cursorX, cursorY, 0); break;
    }
    p.kind = 99;
    return p;
}

// Shifts by target minus reference, then turns about the centre of the shifted box, so the corners
// have to move before the centre is taken. The corners are not turned: the box keeps its shape and
// record 2 adds up the angle in radians, so 0.5 followed by 0.25 stores 0.75.
void ApplyObjectPlacement(std::vector<TVectorRecord>& block, const TVectorRecord& reference, f32 targetX,
                          f32 targetY, double angle) {
    if (block.size() < std::size_t(kCamSortHeaderRecords)) return;
    const f32 dx = targetX - reference.x, dy = targetY - reference.y;
    auto move = [&](TVectorRecord& r) {
        r.x = r.x + dx;
        r.y = r.y + dy;
    };
    move(block[0]);
    move(block[1]);
    move(block[6]);
    const TVectorRecord c = CsoCentre(block[0], block[1]);
    for (std::size_t i = kCamSortHeaderRecords; i < block.size(); ++i) {
        if (!CsoIsPoint(block[i].kind)) continue;
        move(block[i]);
        if (angle != 0) CsoRotate(block[i], c.x, c.y, angle);
    }
    block[2].value = f32(f64(block[2].value) + angle);
}

i16 PlaceObject(i32 headerIndex, bool moving, f32 turnStepDegrees, i32 limit, u16 shownCode, TReferenceMode mode) {
    std::vector<TVectorRecord> recs;
    if (!ReadCamSortRecords(kCamSortFile, recs) || headerIndex < 0 ||
        std::size_t(headerIndex) + kCamSortHeaderRecords > recs.size())
        return kPlaceNothing;
    const i32 count = RecordIntValue(recs[std::size_t(headerIndex) + 2]);
    if (count < 0 || std::size_t(headerIndex) + kCamSortHeaderRecords + std::size_t(count) > recs.size())
        return kPlaceNothing;
    std::vector<TVectorRecord> block(recs.begin() + headerIndex,
                                     recs.begin() + headerIndex + kCamSortHeaderRecords + count);
    const TVectorRecord reference =
        ObjectReferencePoint(mode, block[0], block[1], block[6], CursorRec.x, CursorRec.y);
    const f32 w = block[1].x - block[0].x, h = block[1].y - block[0].y;
    // Written as negated comparisons so that NaN sizes are refused too.
    if (!(w > 0.01f) || !(h > 0.01f) || !CsoFinite(reference)) return kPlaceNothing;

    // A moved object leaves the view before its frame is dragged.
    if (moving) CsoEraseObject(block, shownCode, CsoObjectTool(block));
    TCsoDrag d;
    d.minimum = block[0];
    d.maximum = block[1];
    TCamSortObject entry;
    entry.corner1 = block[0];
    entry.corner2 = block[1];
    entry.third = block[2];
    d.frame = CamSortFrame(entry);
    d.records = CsoDragged(block, shownCode, limit);
    // The cursor is put on the reference point, so the drag starts with no offset and the object
    // does not leap at the first move.
    CursorRec = MakeRecord(0, reference.x, reference.y);
    const double step = f64(turnStepDegrees) * kCsoDegree;
    double angle = 0;
    f32 lastX = reference.x, lastY = reference.y;

    const std::string prompt = MessageText(kCsoMsgPoint, -kMessageTextLength) + "         (" +
                               MessageText(kCsoMsgTurn, -kMessageTextLength) + " <F3>:+Wi <F4>:-Wi <F5>:+Wi/5 <F6>:-Wi/5)";
    ShowPrompt(prompt);
    WaitMouseRelease();
    ClearKeyBuffer();
    // Left-over clicks and keys, such as the one that chose the command, would otherwise end the
    // loop at once.
    ButtonCode = 0;
    HideMouseCursor();
    CsoDrawDrag(d);
    ShortStr text;
    // Takes the cursor position, not a distance, and works out the shift from the last one. The
    // picture must be off the screen when it runs. The turn is made about the old centre; the
    // shift then carries the result along.
    auto applyStep = [&](double turn, f32 x, f32 y) {
        if (turn != 0) {
            angle += turn;
            CsoTurn(d, turn);
        }
        CsoShift(d, x - lastX, y - lastY);
        lastX = x;
        lastY = y;
    };
    for (;;) {
        EditInputLine(text);
        double turn = 0;
        // F5 reaches the view as button 8: a turn, not the end.
        if (ButtonCode == 8) {
            // Without the reset the ButtonCode test below would end the drag. With a step of 10
            // degrees F5 turns by 2.
            ButtonCode = 0;
            turn = step / 5;
        } else if (ExtendedKeyFlag && PendingKey == kScanF3) {
            turn = step;
        } else if (ExtendedKeyFlag && PendingKey == kScanF4) {
            turn = -step;
        } else if (ExtendedKeyFlag && PendingKey == kCsoScanF6) {
            turn = -step / 5;
        }
        if (TypedEntryRefused(text, prompt)) continue;
        if (ButtonCode != 0) break;
        const f32 cx = CursorRec.x, cy = CursorRec.y;
        // Redraws only after a change, as the XOR pair would flicker otherwise. The first
        // CsoDrawDrag erases the old position, the second shows the new one.
        if (turn != 0 || cx != lastX || cy != lastY) {
            HideMouseCursor();
            CsoDrawDrag(d);
            applyStep(turn, cx, cy);
            CsoDrawDrag(d);
        }
    }
    HideMouseCursor();
    CsoDrawDrag(d);
    ClearPromptArea();
    const i16 result = ButtonCode == 2 ? kPlaceDone : kPlaceCancelled;
    if (result == kPlaceDone) {
        f32 x = CursorRec.x, y = CursorRec.y;
        CsoTypedPoint(text, x, y);  // complete typed coordinates win
        applyStep(0, x, y);
        // Works from the untouched block with the total shift and total angle, so rounding in the
        // dragged copies does not reach the file.
        ApplyObjectPlacement(block, reference, lastX, lastY, angle);
        std::copy(block.begin(), block.end(), recs.begin() + headerIndex);
        if (!WriteCamSortRecords(kCamSortFile, recs)) return kPlaceCancelled;
    }
    // A cancelled move still needs the redraw because the object was erased at the start; a
    // cancelled new object was not yet drawn.
    if (result != kPlaceCancelled || moving) RedrawCamSort();
    return result;
}

i16 AddPartAsObject(const std::string& partFile, TReferenceMode mode, u16 shownCode, f32 turnStepDegrees,
                    i32 limit) {
    TGatheredPart part;
    if (!ReadGatheredPart(partFile, part)) {
        LogCommand(0, "CAM sort: " + partFile + " not gathered: " + part.reason);
        return kPlaceNothing;
    }
    std::vector<TVectorRecord> recs;
    if (!ReadCamSortRecords(kCamSortFile, recs)) return kPlaceNothing;
    // Record index where the new header will begin, taken before anything is appended; placing and
    // removal both rely on it.
    const i32 header = i32(recs.size());
    TVectorRecord record2{};
    // The reference record is the part's own origin (0, 0), so ReferenceRecord mode holds the part
    // by its zero point.
    const i32 after = AppendObjectHeader(kCamSortFile, ConvertOldPartFile(partFile), part.minimum,
                                         part.maximum, record2, i32(part.records.size()), MakeRecord(99, 0, 0));
    if (after < 0) return kPlaceNothing;
    recs.clear();
    if (!ReadCamSortRecords(kCamSortFile, recs)) return kPlaceNothing;
    recs.insert(recs.end(), part.records.begin(), part.records.end());
    if (!WriteCamSortRecords(kCamSortFile, recs)) {
        // The failed write left the file with a header but no records, so the seven header records
        // are taken out.
        RemoveObjectRecords(header, kCamSortHeaderRecords);
        return kPlaceNothing;
    }
    const i16 result = PlaceObject(header, false, turnStepDegrees, limit, shownCode, mode);
    if (result == kPlaceCancelled) RemoveObjectRecords(header, i32(part.records.size()) + kCamSortHeaderRecords);
    return result;
}

i16 PickObject(const std::string& file, TVectorRecord& point) {
    const std::string prompt = MessageText(kMsgPickObject, -kMessageTextLength);
    ShowPrompt(prompt);
    WaitMouseRelease();
    ClearKeyBuffer();
    ButtonCode = 0;
    HideMouseCursor();
    ShortStr text;
    bool marked = false;
    std::array<TVectorRecord, 5> mark{};
    auto drawMark = [&] {
        SetLineStyle(4, kCsoDotted, 1);
        DrawRecordArray(mark.data(), 5, kRopXor, kCsoFrameColour);
        SetLineStyle(0, 0xFFFF, 1);
        CopyPenMode();
    };
    f32 lastX = CursorRec.x, lastY = CursorRec.y;
    bool first = true;
    while (ButtonCode == 0) {
        EditInputLine(text);
        if (TypedEntryRefused(text, prompt)) continue;
        const f32 x = CursorRec.x, y = CursorRec.y;
        // The first pass goes on without movement, so an object already under the cursor is marked
        // at once.
        if (!first && x == lastX && y == lastY) continue;
        first = false;
        lastX = x;
        lastY = y;
        // Saves rereading the file while the cursor stays inside the marked frame; with
        // overlapping frames the marked object therefore keeps its mark.
        if (marked && PointInFrame(x, y, mark)) continue;
        TCamSortObject found;
        const bool hit = FindObjectAtPoint(file, x, y, found);
        HideMouseCursor();
        // The old frame has to be erased before mark is overwritten, as XOR needs the same
        // corners.
        if (marked) drawMark();
        marked = hit;
        if (hit) {
            mark = CamSortFrame(found);
            drawMark();
        }
    }
    HideMouseCursor();
    if (marked) drawMark();
    ClearPromptArea();
    // The caller gets a point, not an object: kPlaceDone does not mean that an object lies there,
    // so it has to be looked up afterwards.
    point = MakeRecord(0, CursorRec.x, CursorRec.y);
    if (ButtonCode != 2) return kPlaceCancelled;
    f32 x = point.x, y = point.y;
    if (CsoTypedPoint(text, x, y)) point = MakeRecord(0, x, y);
    return kPlaceDone;
}

void GatherPartCommand() {
    std::string name;
    SelectFile(CsoFolder(), ".TM1", TFileKind(2), TFileDialogMode(0), name);
    if (name.empty()) return;
    CsoStoreFolder(name);
    if (FileRecordCount(name) <= 0) return;
    const TCamSortState& st = CamSortState;
    const i16 mode = st.ReferenceMode == 0 ? 3 : st.ReferenceMode;
    // Packs two settings into one code: shown records 1 and style 2 give 33, from which the drag
    // takes 33 & 15 = 1 and the erasing 33 >> 4 = 2.
    AddPartAsObject(name, TReferenceMode(mode), u16(st.ShownRecords + 16 * st.DisplayStyle), st.RotationStep,
                    st.MaxShownRecords);
}

void AssemblePartCommand() {
    // In the information line: a box here would wait for a click.
    ShowInfoLine(0, MessageText(kMsgAssembleInfo, -kMessageTextLength), kWhite, kBlack);
    std::vector<TVectorRecord> assembly;
    WriteCamSortRecords(kCamSortAssemblyFile, assembly);
    auto append = [&](const std::string& file) {
        std::vector<TVectorRecord> recs;
        if (ReadCamSortRecords(file, recs)) assembly.insert(assembly.end(), recs.begin(), recs.end());
    };
    bool keep = false;
    TScreenWindow preview = CsoPreviewWindow();
    HideMouseCursor();
    OpenScreenWindow(preview);
    CsoDrawPreview(preview, assembly);
    for (;;) {
        TMenuList m;
        InitMenuList(m);
        m.X = i16(preview.right + 8);
        m.Y = preview.top;
        m.DimScreen = 0;
        m.Title = MessageText(kMsgAssembleTitle, -kMessageTextLength);
        m.Captions[0] = MessageText(kMsgAssembleAddFile, -kMessageTextLength);
        m.Captions[1] = MessageText(kMsgAssembleAddFolder, -kMessageTextLength);
        m.Captions[2] = MessageText(kMsgAssembleDone, -kMessageTextLength);
        m.Keywords[0] = "IMPORT";
        m.Keywords[1] = "IMPORT";
        m.Keywords[2] = "OK";
        RunMenuList(m);
        if (m.Result == 0) break;
        if (m.Result == 3) {
            keep = true;
            break;
        }
        std::string name;
        if (m.Result == 1 || m.Result == 2) {
            SelectFile(CsoFolder(), ".TM1", TFileKind(2), TFileDialogMode(0), name);
            if (name.empty()) continue;
            CsoStoreFolder(name);
        }
        if (m.Result == 1) {
            append(name);
        } else if (m.Result == 2) {
            const std::string folder = FileDirOf(name);
            // The chosen file only names the folder, whose .tm1 files are all added. Folder and
            // name are joined directly, so folder must end in a separator.
            for (const std::string& f : ListFolderFiles(folder, ParsePatternExtensions("*.tm1"))) {
                ShowInfoLine(0, "load " + folder + f, kWhite, kBlack);
                append(folder + f);
            }
        }
        WriteCamSortRecords(kCamSortAssemblyFile, assembly);
        HideMouseCursor();
        CsoDrawPreview(preview, assembly);
    }
    HideMouseCursor();
    CloseScreenWindow(preview);
    ClearPromptArea();
    // Leaving the menu without its third entry drops the collected records and stores an empty
    // file, so nothing is added to the work file.
    if (!keep) assembly.clear();
    WriteCamSortRecords(kCamSortAssemblyFile, assembly);
    if (assembly.empty()) return;
    const TCamSortState& st = CamSortState;
    const i16 mode = st.ReferenceMode == 0 ? 3 : st.ReferenceMode;
    AddPartAsObject(kCamSortAssemblyFile, TReferenceMode(mode),
                    u16(st.ShownRecords + 16 * st.DisplayStyle), st.RotationStep, st.MaxShownRecords);
}

}  // namespace quor
