/*
 * Edits many stored text lines at once through the frame table and the mark list in TextTools.
 * LoadTextFrames has to run first, since it sizes the table and finds which lines can be laid out;
 * the operations then walk the marks, read each line from the store, change it and write it back.
 * Lines are addressed by their number counted from 1, and deleting only empties a line, so marked
 * numbers hold until CompactIfDeleted closes the gaps. Marks are drawn in XOR, so drawing the same
 * one again takes it off the screen.
 */
#include "text/TextToolsWorkspace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "drawing/UndoStore.h"
#include "drawing/VectorExtents.h"
#include "fonts/ByteFile.h"
#include "fonts/TextLineLayout.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewDraw.h"

namespace quor {

TTextToolsState TextTools;

namespace {

constexpr i16 kToolsMarkColour = 13, kToolsPlainColour = 3, kToolsPointType = 9;
constexpr int kFontsByHeightOffset = 130;
constexpr const char* kToolsCentreFile = "VekAR2.TMP";

// Turns a line number counted from 1 into its table entry. The result is null for numbers outside
// the table, which after FreeTextFrames means every number, so callers test it before use.
TTextFrameEntry* ToolsEntry(int n) {
    if (n < 1 || std::size_t(n) > TextTools.table.size()) return nullptr;
    return &TextTools.table[std::size_t(n - 1)];
}

i64 ToolsExtraPos(int n) { return kTextHeaderSize + i64(n - 1) * kTextSlotSize + kTextLineSize; }

// Line n and the first 59 bytes of its entry written back.
void WriteToolsLine(int n, TTextLine& line) {
    // When the line itself cannot be written, the extra bytes are left alone too. They go out just
    // as the entry holds them, which is why the callers that re-form a line bring its frame up to
    // date before coming here.
    if (!WriteTextLine(n, line)) return;
    if (TextTools.table.size() >= std::size_t(n))
        bytefile::WriteAt(kTextStoreName, ToolsExtraPos(n), &TextTools.table[std::size_t(n - 1)], kTextExtraSize);
}

bool ReadToolsLine(int n, TTextLine& line) { return ReadStoredTextLine(kTextStoreName, n, line) >= kTextLineSize; }

void DrawToolsPoint(f32 x, f32 y, i16 colour) {
    SetDrawMode(kRopXor, colour);
    DrawPointMark(kToolsPointType, x, y);
    CopyPenMode();
}

// Lays the line out again and takes over its position. The valid and marked flags stay as they
// are, so callers decide themselves whether the entry counts.
void FrameEntryFromLine(int n, TTextLine& line) {
    TTextFrameEntry* e = ToolsEntry(n);
    if (!e) return;
    ComputeTextLineFrame(TextBlockHeader, line, e->frame, false, 0, kRopCopy);
    e->refX = line.x;
    e->refY = line.y;
}

// Shifts the four corners only. A pure move needs no new layout, which saves reading the line
// again.
void MoveFrame(TTextFrame& f, f32 dx, f32 dy) {
    for (TFramePoint* c : {&f.c0, &f.c1, &f.c2, &f.c3}) {
        c->x += dx;
        c->y += dy;
    }
}

std::string FontsByHeightName(const u8* p) {
    const int len = std::min<int>(p[0], 12);
    return std::string(reinterpret_cast<const char*>(p + 1), std::size_t(len));
}

// The 13 bytes are cleared first so that a shorter name leaves no rest of a longer one behind.
// Names over 12 characters are cut.
void PutFontsByHeightName(u8* p, const std::string& s) {
    const std::size_t len = std::min<std::size_t>(s.size(), 12);
    std::memset(p, 0, 13);
    p[0] = u8(len);
    std::memcpy(p + 1, s.data(), len);
}

}  // namespace

TFontsByHeight LoadFontsByHeight() {
    TFontsByHeight s;
    const i32 size = ParamRecordSize(4);
    // The settings take 4 + 13 + 4 + 13 + 13 = 47 bytes from offset 130, so they end at 177; a
    // shorter record cannot hold them and the defaults are returned.
    if (size < 177) return s;
    std::vector<u8> rec(std::size_t(size), 0);
    ReadParamRecord(4, rec.data(), size);
    const u8* p = rec.data() + kFontsByHeightOffset;
    f32 t1 = 0, t2 = 0;
    std::memcpy(&t1, p, 4);
    std::memcpy(&t2, p + 17, 4);
    // A record that never held the settings keeps the defaults.
    if (std::isfinite(t1) && std::isfinite(t2) && t1 > 0 && t2 > 0) {
        s.threshold1 = t1;
        s.threshold2 = t2;
    }
    // Each name is judged by its own length byte. A length of 0 or above 12 keeps the default for
    // that font without affecting the other two.
    if (p[4] > 0 && p[4] <= 12) s.font1 = FontsByHeightName(p + 4);
    if (p[21] > 0 && p[21] <= 12) s.font2 = FontsByHeightName(p + 21);
    if (p[34] > 0 && p[34] <= 12) s.font3 = FontsByHeightName(p + 34);
    return s;
}

void StoreFontsByHeight(const TFontsByHeight& s) {
    const i32 size = ParamRecordSize(4);
    if (size < 177) return;
    std::vector<u8> rec(std::size_t(size), 0);
    // The whole record is read before the 47 bytes are replaced, so that the settings before and
    // after them are written back unchanged.
    ReadParamRecord(4, rec.data(), size);
    u8* p = rec.data() + kFontsByHeightOffset;
    std::memcpy(p, &s.threshold1, 4);
    PutFontsByHeightName(p + 4, s.font1);
    std::memcpy(p + 17, &s.threshold2, 4);
    PutFontsByHeightName(p + 21, s.font2);
    PutFontsByHeightName(p + 34, s.font3);
    WriteParamRecord(4, rec.data(), size);
}

// Both limits belong to the lower class. With the defaults 4.999 and 10.999, a height of 4 gives
// 1, 5 gives 2 and 11 gives 3. If threshold1 is not below threshold2, class 2 cannot occur.
int FontClassForHeight(f32 height, f32 threshold1, f32 threshold2) {
    if (height <= threshold1) return 1;
    if (height <= threshold2) return 2;
    return 3;
}

void LoadTextFrames() {
    TextTools.table.assign(std::size_t(kMaxTextLines), TTextFrameEntry{});
    TextTools.marks.clear();
    TextTools.noText = true;
    TextTools.active = true;
    // A store shorter than its header counts as having no text: the table stays full of default
    // entries and noText stays true, yet active is already set.
    if (!bytefile::Exists(kTextStoreName) || bytefile::Size(kTextStoreName) <= kTextHeaderSize - 1) return;
    ReadTextBlockHeader(TextBlockHeader);
    const int count = std::min<int>(TextBlockHeader.lineCount, kMaxTextLines);
    for (int n = 1; n <= count; ++n) {
        TTextLine line;
        if (!ReadToolsLine(n, line)) break;
        TextTools.noText = false;
        TTextFrameEntry& e = TextTools.table[std::size_t(n - 1)];
        // Lines that are empty or cannot be laid out keep their place in the table with valid 0,
        // so that entry k - 1 still belongs to line k.
        if (line.text.len > 0 && !TextLineCannotBeLaidOut(line)) {
            ComputeTextLineFrame(TextBlockHeader, line, e.frame, false, 0, kRopCopy);
            DrawTextFrameXor(e, ViewBackColor);
            e.valid = 1;
            e.refX = line.x;
            e.refY = line.y;
            DrawToolsPoint(e.refX, e.refY, kToolsPlainColour);
        } else {
            e.valid = 0;
            e.refX = e.refY = 0;
        }
    }
}

void FreeTextFrames() {
    TextTools.table.clear();
    TextTools.table.shrink_to_fit();
    TextTools.marks.clear();
    TextTools.active = false;
}

// Marking a line twice does nothing. This keeps the mark list free of duplicates, which would
// apply an operation twice, and avoids a second XOR pass over the same frame. A line that is not
// valid can be marked, but nothing is drawn for it.
void MarkTextLine(int n) {
    TTextFrameEntry* e = ToolsEntry(n);
    if (!e || e->marked) return;
    e->marked = 1;
    TextTools.marks.push_back(i16(n));
    if (e->valid) DrawTextFrameMarked(*e, kRopXor, kToolsMarkColour);
}

void MarkAllTextLines() {
    for (std::size_t k = 0; k < TextTools.table.size(); ++k)
        if (TextTools.table[k].valid && !TextTools.table[k].marked) MarkTextLine(int(k + 1));
}

// Walks the mark list instead of the table, so flag and list have to agree: an entry flagged but
// not listed would stay marked, and MarkTextLine would ignore it from then on.
void UnmarkAllTextLines() {
    for (i16 n : TextTools.marks) {
        TTextFrameEntry* e = ToolsEntry(n);
        if (!e) continue;
        e->marked = 0;
        if (e->valid) {
            DrawTextFrameXor(*e, kToolsMarkColour);
            DrawTextFrameXor(*e, kToolsPlainColour);
        }
    }
    TextTools.marks.clear();
}

// Meant for a screen that shows no marks, such as after a redraw; over marks still standing, the
// XOR drawing would remove them.
void DrawTextMarks() {
    for (const TTextFrameEntry& e : TextTools.table) {
        if (!e.valid) continue;
        if (e.marked) DrawTextFrameMarked(e, kRopXor, kToolsMarkColour);
        else DrawToolsPoint(e.refX, e.refY, kToolsPlainColour);
    }
}

// The signs are dropped, so the band may be drawn in any direction, and one long side is enough.
// At 4 pixels per mm, 1.5 mm gives exactly 6 and is still a click, while 2 mm gives 8 and is a
// box.
bool RubberBandIsBox(f32 dx, f32 dy, f32 scale) {
    return std::fabs(dx) * scale > kTextToolsBoxPixels || std::fabs(dy) * scale > kTextToolsBoxPixels;
}

void MarkTextLinesInBox(const TExtent2D& box) {
    for (std::size_t k = 0; k < TextTools.table.size(); ++k) {
        const TTextFrameEntry& e = TextTools.table[k];
        // Only the reference point is tested, so a line whose frame merely reaches into the box is
        // not marked. The box needs min not above max on both axes, otherwise nothing passes.
        if (e.valid && e.refX >= box.min.x && e.refX <= box.max.x && e.refY >= box.min.y && e.refY <= box.max.y)
            MarkTextLine(int(k + 1));
    }
}

int MarkNearestTextLine(f32 x, f32 y, f32 maxDistance) {
    int best = 0;
    // Starting from maxDistance with a strict comparison leaves out a line at exactly that
    // distance, and of two equally near lines the one with the lower number wins. Marked lines are
    // skipped, so clicking again on the same spot takes the next nearest.
    f64 bestD = maxDistance;
    for (std::size_t k = 0; k < TextTools.table.size(); ++k) {
        const TTextFrameEntry& e = TextTools.table[k];
        if (!e.valid || e.marked) continue;
        const f64 d = std::hypot(f64(e.refX) - x, f64(e.refY) - y);
        if (d < bestD) {
            bestD = d;
            best = int(k + 1);
        }
    }
    if (best) MarkTextLine(best);
    return best;
}

void DeleteMarkedTextLines() {
    SaveUndoState(kUndoTextStore);
    for (i16 n : TextTools.marks) {
        TTextFrameEntry* e = ToolsEntry(n);
        TTextLine line;
        if (!e || !ReadToolsLine(n, line)) continue;
        if (e->valid) DrawTextFrameXor(*e, kToolsMarkColour);
        // The slot stays in the store as an empty line, so the numbers still waiting in the mark
        // list keep pointing at the right lines.
        line.text.len = 0;
        *e = TTextFrameEntry{};
        WriteToolsLine(n, line);
    }
    TextTools.marks.clear();
}

void MirrorMarkedTextLines() {
    SaveUndoState(kUndoTextStore);
    for (i16 n : TextTools.marks) {
        TTextLine line;
        if (!ReadToolsLine(n, line)) continue;
        // Both values change sign together, and a second run brings the old ones back.
        line.widthFactor = -line.widthFactor;
        line.lineWidth = -line.lineWidth;
        WriteToolsLine(n, line);
    }
}

// Changes the table only. Nothing reaches the store until StoreMarkedPositions is called, so a
// move can be tried step by step without writing.
void MoveMarkedEntries(f32 dx, f32 dy) {
    for (i16 n : TextTools.marks) {
        TTextFrameEntry* e = ToolsEntry(n);
        if (!e) continue;
        MoveFrame(e->frame, dx, dy);
        e->refX += dx;
        e->refY += dy;
    }
}

void StoreMarkedPositions() {
    for (i16 n : TextTools.marks) {
        TTextFrameEntry* e = ToolsEntry(n);
        TTextLine line;
        // Entries that are not valid have their reference point at 0, 0; storing that would throw
        // the line to the origin.
        if (!e || !e->valid || !ReadToolsLine(n, line)) continue;
        line.x = e->refX;
        line.y = e->refY;
        WriteToolsLine(n, line);
    }
}

void SetMarkedCoordinate(bool xAxis, f32 value) {
    SaveUndoState(kUndoTextStore);
    for (i16 n : TextTools.marks) {
        TTextFrameEntry* e = ToolsEntry(n);
        if (!e || !e->valid) continue;
        // The offset is worked out for each line, so that its frame follows its reference point:
        // with value 50 and refX 42 the frame moves by 8 in x and by nothing in y.
        const f32 dx = xAxis ? value - e->refX : 0, dy = xAxis ? 0 : value - e->refY;
        MoveFrame(e->frame, dx, dy);
        e->refX += dx;
        e->refY += dy;
    }
    StoreMarkedPositions();
}

bool ApplyTextTemplate(const TTextLine& tpl, u16 flags, f32 factor) {
    if (flags == 0 && factor == 1.0f) return false;
    TTextLine previous{};
    bool havePrevious = false;
    for (i16 n : TextTools.marks) {
        TTextFrameEntry* e = ToolsEntry(n);
        TTextLine line;
        if (!e || !ReadToolsLine(n, line)) continue;
        if (e->valid) DrawToolsPoint(e->refX, e->refY, kToolsPlainColour);
        if (flags & kTplFont) line.font = tpl.font;
        if (flags & kTplCase) line.caseMode = tpl.caseMode;
        if (flags & kTplHeight) line.height = tpl.height;
        if (flags & kTplWidthMode) line.widthMode = tpl.widthMode;
        if (flags & kTplWidthFactor) line.widthFactor = tpl.widthFactor;
        if (flags & kTplLineWidth) line.lineWidth = tpl.lineWidth;
        if (flags & kTplSlant) line.slant = tpl.slant;
        if (flags & kTplSpacing) line.spacing = tpl.spacing;
        if (flags & kTplAlignment) line.alignment = tpl.alignment;
        if (flags & kTplRadius) line.radius = tpl.radius;
        if (flags & kTplAngle) line.angle = tpl.angle;
        if (flags & kTplDirection) line.direction = tpl.direction;
        if (flags & kTplLineGap) line.lineGap = tpl.lineGap;
        // The factor applies whether or not the height was copied: a template height of 10 with
        // factor 1.5 gives 15, and without the height flag a line of height 4 becomes 6.
        line.height = line.height * factor;
        // The previous line is kept as it stands after its own changes, so shifts add up along the
        // marking order while the first line handled stays in place. This has to come before the
        // frame is computed, or the frame would show the old position.
        if ((flags & kTplLineGap) && havePrevious) MoveBelow(previous, line);
        if (e->valid) {
            FrameEntryFromLine(n, line);
            DrawTextFrameMarked(*e, kRopXor, kToolsMarkColour);
        }
        WriteToolsLine(n, line);
        previous = line;
        havePrevious = true;
    }
    return true;
}

void ApplyFontsByHeight(const TFontsByHeight& s) {
    SaveUndoState(kUndoTextStore);
    for (i16 n : TextTools.marks) {
        TTextFrameEntry* e = ToolsEntry(n);
        TTextLine line;
        if (!e || !ReadToolsLine(n, line)) continue;
        const int c = FontClassForHeight(line.height, s.threshold1, s.threshold2);
        line.font = c == 1 ? s.font1 : c == 2 ? s.font2 : s.font3;
        if (e->valid) {
            FrameEntryFromLine(n, line);
            DrawTextFrameXor(*e, kToolsMarkColour);
        }
        WriteToolsLine(n, line);
    }
}

int MoveMarkedToLayer(u16 layer) {
    int moved = 0;
    for (i16 n : TextTools.marks) {
        TTextLine line;
        if (!ReadToolsLine(n, line) || line.layer == layer) continue;
        line.layer = layer;
        WriteToolsLine(n, line);
        ++moved;
    }
    return moved;
}

bool ConvertWouldDuplicate(int targetLayer) {
    if (targetLayer < 0) return !TextTools.marks.empty();
    for (i16 n : TextTools.marks) {
        TTextLine line;
        if (ReadToolsLine(n, line) && line.layer == targetLayer) return true;
    }
    return false;
}

int ConvertMarkedLines(int targetLayer, bool deleteTexts) {
    // All layers are saved because a negative target sends each line to its own layer, so several
    // layer files may change in one run.
    SaveUndoState(kUndoAllLayers | kUndoTextStore);
    ReadTextBlockHeader(TextBlockHeader);
    int done = 0;
    for (i16 n : TextTools.marks) {
        TTextFrameEntry* e = ToolsEntry(n);
        TTextLine line;
        if (!e || !ReadToolsLine(n, line) || line.text.len == 0) continue;
        const int layer = targetLayer >= 0 ? targetLayer : line.layer;
        const std::string file = LayerTmpName(layer);
        i32 ch = 0;
        // An existing layer file is opened and positioned at its end, so the new vectors follow
        // what is there.
        if (bytefile::Exists(file)) {
            OpenChannel(file, 1, ch, 2);
            if (ch != 0) SeekChannelEnd(ch);
        } else {
            OpenChannel(file, 2, ch, 2);
        }
        if (ch == 0) break;
        TTextFrame frame{};
        ComputeTextLineFrame(TextBlockHeader, line, frame, false, 0, kRopCopy);
        SetDrawMode(kRopCopy, LayerColor(i16(layer)));
        const bool ok = TextLineToVectors(TextBlockHeader, line, frame, ch);
        CopyPenMode();
        CloseChannel(ch);
        // Leaving here, before the text is emptied, keeps the text of a line whose vectors were
        // not fully written.
        if (!ok) break;
        ++done;
        if (deleteTexts) {
            line.text.len = 0;
            *e = TTextFrameEntry{};
            WriteToolsLine(n, line);
        }
    }
    if (deleteTexts) TextTools.marks.clear();
    // The layer files have grown, so the record counts kept for them have to be taken again.
    CountAllLayerRecords();
    return done;
}

// Measures the strokes themselves, not the frames: all marked lines are laid out into one scratch
// file and its extent is taken. On failure both offsets are 0.
bool MarkedTextsCentreOffset(f32 cx, f32 cy, f32& dx, f32& dy) {
    dx = dy = 0;
    i32 ch = 0;
    OpenChannel(kToolsCentreFile, 2, ch, 2);
    if (ch == 0) return false;
    for (i16 n : TextTools.marks) {
        TTextLine line;
        if (!ReadToolsLine(n, line) || line.text.len == 0) continue;
        TTextFrame frame{};
        ComputeTextLineFrame(TextBlockHeader, line, frame, false, 0, kRopCopy);
        TextLineToVectors(TextBlockHeader, line, frame, ch);
    }
    CloseChannel(ch);
    TExtent2D ext{};
    FileExtent(kToolsCentreFile, true, ext);
    if (ext.min.kind == 0 && ext.max.kind == 0) return false;
    // An extent from x 10 to 30 has its middle at 20, so centring it on cx 50 gives dx 30.
    dx = cx - (ext.min.x + ext.max.x) / 2;
    dy = cy - (ext.min.y + ext.max.y) / 2;
    return true;
}

void CentreMarkedLines(f32 cx, f32 cy, f32 dx, f32 dy) {
    // Counted beforehand because one line alone is placed by its alignment, while several keep
    // their arrangement and are only shifted. Empty marked lines do not count.
    int withText = 0;
    for (i16 n : TextTools.marks) {
        TTextLine line;
        if (ReadToolsLine(n, line) && line.text.len > 0) ++withText;
    }
    for (i16 n : TextTools.marks) {
        TTextFrameEntry* e = ToolsEntry(n);
        TTextLine line;
        if (!e || !ReadToolsLine(n, line) || line.text.len == 0) continue;
        const f32 oldX = line.x, oldY = line.y;
        if (withText == 1) {
            if (dx != 0) {
                line.x = cx;
                // The low six bits hold the horizontal part, the top two the vertical one. 'L'
                // (0x4C) becomes 0x5A, which is 'Z', with its vertical part kept. Setting x
                // without this would put the line's old reference side on the centre.
                line.alignment = u8((line.alignment & 0xC0) | 0x1A);
            }
            if (dy != 0) {
                line.y = cy;
                // Here the top two bits are replaced and the horizontal part is kept, so 0x5A
                // becomes 0x9A, the 154 that the text workspace shows as TextModMM.
                line.alignment = u8((line.alignment & 0x3F) | 0x80);
            }
        } else {
            line.x += dx;
            line.y += dy;
        }
        (void)oldX;
        (void)oldY;
        FrameEntryFromLine(n, line);
        WriteToolsLine(n, line);
        DrawTextFrameMarked(*e, kRopXor, kToolsMarkColour);
    }
}

bool CompactIfDeleted() {
    const int count = std::min<int>(TextBlockHeader.lineCount, int(TextTools.table.size()));
    bool any = false;
    for (int n = 1; n <= count && !any; ++n) any = !TextTools.table[std::size_t(n - 1)].valid;
    if (!any) return false;
    // Compacting can give lines new numbers, so the header is read again, and the table and marks
    // no longer fit until LoadTextFrames has run.
    CompactTextStore();
    LoadTextBlockHeader();
    return true;
}

}  // namespace quor
