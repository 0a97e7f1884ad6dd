/*
 * Lets the user replace or delete one stretch of a contour in the current layer. The contour is
 * taken out of the layer into the selection file and loaded into memory, and three picks then
 * choose the stretch. Depending on the mode, a pointing loop with an XOR preview supplies the new
 * points. The result, or the untouched contour after a cancel, is appended to the layer through a
 * scratch file. The loops share the global cursor record and button code, so StretchStartPointing
 * must run before each of them.
 */
#include "cycles/ContourStretchCommands.h"

#include <algorithm>
#include <cmath>

#include "cycles/ContourStretch.h"
#include "cycles/SnapInputCommands.h"
#include "drawing/ContourEdits.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/NearestSearch.h"
#include "drawing/Picking.h"
#include "drawing/RecordBlocks.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"
#include "ui/InputLine.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

// kMsgStretchNoTangent is the first of four consecutive texts, 1886 to 1889, which are joined into
// one message box.
constexpr u16 kMsgStretchFirst = 50, kMsgStretchSecond = 51, kMsgStretchWhich = 52, kMsgStretchCorner = 53,
              kMsgStretchArc = 55, kMsgStretchCurve = 1640, kMsgStretchNoTangent = 1886;
constexpr i16 kStretchXor = 12;
constexpr u8 kStretchAccepted = 10;
// The thinning pre-pass uses this same file name for its scratch and erases it, so nothing may be
// expected to last here between commands.
constexpr const char* kStretchWork = "VekAR2.TMP";
// Must differ from kStretchWork: StretchPutBack fills the work file just before
// AppendToLayerSafely writes this one.
constexpr const char* kStretchLayerScratch = "VekARSt.TMP";

// The point is reset first so that nothing from an earlier input survives; any kind other than
// kStretchAccepted counts as a cancel.
bool StretchAskPoint(u16 message, TPointInput& p) {
    p = TPointInput{};
    InputPoint(MessageTextRaw(message), p);
    return p.kind == kStretchAccepted;
}

// Leaves x and y alone unless exactly two numbers were typed, so callers load them with the
// pointed position first and may ignore the result.
bool StretchTypedPair(const ShortStr& text, f32& x, f32& y) {
    TParsedPoints parsed;
    i16 count = 0;
    ParseCoordinates(text.View(), parsed, 0, count);
    if (count != 2) return false;
    x = parsed.p[0].x;
    y = parsed.p[0].y;
    return true;
}

// Drawing the same path twice in XOR mode restores the screen. A caller must therefore repeat the
// call with unchanged points before it alters them, or traces stay behind.
void StretchXorPath(const TVectorRecord& from, const TStretchRecords& points) {
    SetDrawMode(kRopXor, kStretchXor);
    ViewMoveTo(from.x, from.y);
    for (const TVectorRecord& p : points) ViewLineTo(p.x, p.y);
    CopyPenMode();
}

void StretchDottedPolygon(const TVectorRecord& s, const TVectorRecord& m, const TVectorRecord& e) {
    SetDrawMode(kRopXor, kStretchXor);
    SetLineStyle(4, 0x3333, 1);
    ViewMoveTo(s.x, s.y);
    ViewLineTo(m.x, m.y);
    ViewLineTo(e.x, e.y);
    // The line style is global, so it is put back before returning; otherwise later lines would be
    // dotted too.
    SetLineStyle(0, 0xFFFF, 1);
    CopyPenMode();
}

// Ignores cursor jitter below 0.001 so that the preview is not recalculated for nothing. From (10,
// 10) to (10.0006, 10.0006) the distance is about 0.00085, which does not count as a move.
bool StretchMoved(const TVectorRecord& a, f32 x, f32 y) {
    return std::hypot(f64(a.x) - x, f64(a.y) - y) >= 0.001;
}

// Starts a pointing loop: an empty input line, the mouse let go, no keys
// waiting.
void StretchStartPointing(u16 message, bool raw) {
    ShowPrompt(raw ? MessageTextRaw(message) : MessageText(i16(message), -kMessageTextLength));
    WaitMouseRelease();
    ClearKeyBuffer();
    // The pointing loops run until this becomes nonzero, so a button code left from an earlier
    // input would end them after one reading.
    ButtonCode = 0;
    HideMouseCursor();
}

// The corner of mode 2: a rubber band P1 - cursor - P2; false when
// cancelled.
bool StretchCorner(const TVectorRecord& p1, const TVectorRecord& p2, TStretchRecords& points) {
    StretchStartPointing(kMsgStretchCorner, true);
    ShortStr text;
    TVectorRecord m = MakeRecord(10, CursorRec.x, CursorRec.y);
    StretchXorPath(p1, {m, p2});
    do {
        ReadSnappedPoint(text);
        if (CursorRec.x != m.x || CursorRec.y != m.y) {
            HideMouseCursor();
            StretchXorPath(p1, {m, p2});
            m = MakeRecord(10, CursorRec.x, CursorRec.y);
            StretchXorPath(p1, {m, p2});
        }
    } while (ButtonCode == 0);
    HideMouseCursor();
    // One band is on screen whenever the loop ends, and this second XOR drawing removes it, for a
    // cancel as well.
    StretchXorPath(p1, {m, p2});
    ClearPromptArea();
    if (ButtonCode != 2) return false;
    f32 x = CursorRec.x, y = CursorRec.y;
    StretchTypedPair(text, x, y);
    // Only the corner itself is returned, without P1 and P2.
    points = {MakeRecord(10, x, y)};
    return true;
}

// The arc of mode 3 through a pointed third point; false when cancelled.
bool StretchArc(const TVectorRecord& s, const TVectorRecord& e, TStretchRecords& points) {
    StretchStartPointing(kMsgStretchArc, true);
    ShortStr text;
    TVectorRecord m = s;
    // Until the cursor leaves the start point, the preview is the straight line from s to e.
    TStretchRecords preview{e};
    StretchXorPath(s, preview);
    do {
        ReadSnappedPoint(text);
        if (StretchMoved(m, CursorRec.x, CursorRec.y)) {
            HideMouseCursor();
            StretchXorPath(s, preview);
            m = MakeRecord(10, CursorRec.x, CursorRec.y);
            preview = StretchArcPreview(s, m, e, ViewScaleX);
            StretchXorPath(s, preview);
        }
    } while (ButtonCode == 0);
    HideMouseCursor();
    StretchXorPath(s, preview);
    ClearPromptArea();
    if (ButtonCode != 2) return false;
    // Starts from m, not the cursor, so the accepted arc goes through the same point as the last
    // preview unless a pair was typed.
    f32 x = m.x, y = m.y;
    if (StretchTypedPair(text, x, y)) m = MakeRecord(10, x, y);
    points = StretchArcPoints(s, m, e);
    return true;
}

// The curve of mode 13 shaped by a pointed control point (Shift: the
// curve keeps the tangents at both ends); false when cancelled.
bool StretchCurve(const TVectorRecord& s, const TVectorRecord& cs, const TVectorRecord& ce, const TVectorRecord& e,
                  TStretchRecords& points) {
    StretchStartPointing(kMsgStretchCurve, false);
    ShortStr text;
    const int n = std::clamp<int>(CurveSteps, 1, kCurveRecordsMax);
    TVectorRecord m = MakeRecord(10, CursorRec.x, CursorRec.y);
    TStretchRecords preview{e};
    bool shown = false;
    // Toggles the whole preview, so calls come in pairs around each change of m, preview or shown.
    // The polygon is left out while shown is false, because no curve has been calculated yet.
    auto draw = [&] {
        StretchXorPath(s, preview);
        if (shown) StretchDottedPolygon(s, m, e);
    };
    draw();
    do {
        ReadSnappedPoint(text);
        // The first reading passes even if the cursor has not moved, so the straight line gives
        // way to a curve at once.
        if (!shown || StretchMoved(m, CursorRec.x, CursorRec.y)) {
            HideMouseCursor();
            draw();
            m = MakeRecord(10, CursorRec.x, CursorRec.y);
            preview = StretchCurvePoints(s, cs, m, ce, e, !IsShiftUp(), n);
            shown = true;
            draw();
        }
    } while (ButtonCode == 0);
    HideMouseCursor();
    draw();
    ClearPromptArea();
    if (ButtonCode != 2) return false;
    f32 x = m.x, y = m.y;
    if (StretchTypedPair(text, x, y)) m = MakeRecord(10, x, y);
    // Shift is read again here, so its state at acceptance decides whether the end tangents are
    // kept.
    points = StretchCurvePoints(s, cs, m, ce, e, !IsShiftUp(), n);
    if (!points.empty()) points.pop_back();  // E comes from the kept records
    return true;
}

// After a successful append the selection file must not keep the contour, or the next edit command
// would merge it into the layer a second time.
void StretchEmptyWork() {
    SaveRecordList(kSelectionFile, {}, false);
    SaveRecordList(kStretchWork, {}, false);
}

// The contour put back into the layer: the edited one when there is one
// and it could be written, else the original. Should even that fail, the
// original stays in the selection file, from which the next edit command
// merges it back.
void StretchPutBack(const TStretchRecords& original, const TStretchRecords* edited) {
    if (edited) {
        // The old contour is erased before the edited one is drawn; the other way round would
        // blank the parts both share.
        DrawRecordArray(original.data(), i32(original.size()), kRopCopy, ViewBackColor);
        if (SaveRecordList(kStretchWork, *edited, false) && AppendToLayerSafely(*edited)) {
            StretchEmptyWork();
            return;
        }
    }
    if (AppendToLayerSafely(original)) {
        StretchEmptyWork();
        return;
    }
    SaveRecordList(kStretchWork, {}, false);
    SelectionPresent = 1;
    DrawRecordArray(original.data(), i32(original.size()), kRopCopy, CurrentLayerColor());
    ShowErrorNumber(kMsgWriteError);
}

}  // namespace

bool AppendToLayerSafely(const std::vector<TVectorRecord>& records) {
    const std::string layer = CurrentLayerFile();
    // A layer file that does not exist counts as zero records, so only the new ones are expected
    // below.
    const i32 held = FileExistsStr(layer) ? FileRecordCount(layer) : 0;
    bool ok = true;
    {
        TRecordWriter out;
        if (!out.Open(kStretchLayerScratch, false)) return false;
        ReadRecordBlocks(layer, 5000, 0, [&](const TVectorRecord* r, i32 n) {
            for (i32 k = 0; k < n; ++k) out.Put(r[k]);
            return !out.Failed();
        });
        for (const TVectorRecord& r : records) out.Put(r);
        // The count also catches a layer read that stopped early without a write error: 120
        // records held and 8 added must give 128 written, or the layer is not replaced.
        ok = out.Close() && out.Written() == held + i32(records.size());
    }
    if (ok) {
        (void)IOResult();
        // Reading IOResult beforehand clears any older error, so the check afterwards reflects
        // this replacement alone.
        sys::ReplaceFile(kStretchLayerScratch, layer, false);
        ok = IOResult() == 0;
    }
    if (!ok) {
        EraseIfExists(kStretchLayerScratch);
        return false;
    }
    CountCurrentLayerRecords();
    DrawRecordArray(records.data(), i32(records.size()), kRopCopy, CurrentLayerColor());
    return true;
}

bool ReplaceLayerSafely(const std::vector<TVectorRecord>& records) {
    bool ok = SaveRecordList(kStretchLayerScratch, records, false);
    if (ok) {
        (void)IOResult();
        sys::ReplaceFile(kStretchLayerScratch, CurrentLayerFile(), false);
        ok = IOResult() == 0;
    }
    if (!ok) EraseIfExists(kStretchLayerScratch);
    // The count is refreshed after a failure too, unlike in AppendToLayerSafely, which returns
    // before counting.
    CountCurrentLayerRecords();
    return ok;
}

void ReplaceContourStretch(u8 mode) {
    if (!PrepareCurrentLayer(kCheckPathRecords | kCheckPropertyLinks)) return;
    TPointInput first;
    if (!StretchAskPoint(kMsgStretchFirst, first)) return;
    const std::string layer = CurrentLayerFile();
    // Only a pick that finds a contour saves an undo level: an empty level
    // would make the next undo do nothing visible.
    bool found = false;
    // A trial pick that leaves the layer as it is. The undo state has to be saved between this and
    // the pick with kPickRemove, while the layer still holds the contour.
    SelectContourAt(layer, first, 0, found);
    SaveRecordList(kSelectionFile, {}, false);
    if (!found) return;
    SaveUndoState(kUndoCurrentLayer);
    SelectContourAt(layer, first, kPickRemove, found);
    TStretchRecords contour;
    if (!found || !LoadRecordList(kSelectionFile, contour) || contour.size() < 2) {
        if (found) StretchPutBack(contour, nullptr);
        return;
    }
    i32 i1 = 0, i2 = 0, i3 = 0;
    FindNearestInFile(kSelectionFile, first, i1, kSearchMark);
    TPointInput second, third;
    // From here on the contour is missing from the layer, so a cancel or a refused pick only
    // clears go, and the shared exit below puts the original back.
    bool go = StretchAskPoint(kMsgStretchSecond, second);
    if (go) {
        FindNearestInFile(kSelectionFile, second, i2, kSearchMark);
        // Two picks on the same record enclose no stretch.
        go = i1 != i2;
    }
    if (go) go = StretchAskPoint(kMsgStretchWhich, third);
    TStretchPick pick;
    if (go) {
        // The picks are record positions in the selection file; they also index contour, which was
        // loaded from that file.
        FindNearestInFile(kSelectionFile, third, i3, 0);
        pick = MakeStretchPick(i1, i2, i3);
        go = StretchAllowed(contour, pick);
    }
    TStretchRecords points;
    if (go) {
        TVectorRecord s, e;
        StretchEnds(contour, pick, s, e);
        switch (mode) {
            case kStretchCorner:
                go = StretchCorner(s, e, points);
                break;
            case kStretchArc:
                go = StretchArc(s, e, points);
                break;
            case kStretchCurve: {
                TVectorRecord cs, ce;
                if (!StretchCurveTangents(contour, pick, cs, ce)) {
                    ShowInfo(MessageText(kMsgStretchNoTangent, -kMessageTextLength) + "\r\n" +
                             MessageText(kMsgStretchNoTangent + 1, -kMessageTextLength) + "\r\n" +
                             MessageText(kMsgStretchNoTangent + 2, -kMessageTextLength) + "\r\n" +
                             MessageText(kMsgStretchNoTangent + 3, -kMessageTextLength));
                    go = false;
                } else {
                    go = StretchCurve(s, cs, ce, e, points);
                }
                break;
            }
            // The line and delete modes need no pointing, so points stays empty and
            // ReplaceStretchRecords works from the mode and the picks.
            default:
                break;
        }
    }
    if (go && points.size() > std::size_t(kStretchPointsMax)) points.resize(std::size_t(kStretchPointsMax));
    if (!go) {
        StretchPutBack(contour, nullptr);
        return;
    }
    const TStretchRecords edited = ReplaceStretchRecords(contour, pick, mode, points);
    StretchPutBack(contour, &edited);
}

void ReplaceStretchByLine() { ReplaceContourStretch(kStretchLine); }
void ReplaceStretchByCorner() { ReplaceContourStretch(kStretchCorner); }
void ReplaceStretchByArc() { ReplaceContourStretch(kStretchArc); }
void ReplaceStretchByCurve() { ReplaceContourStretch(kStretchCurve); }
void DeleteContourStretch() { ReplaceContourStretch(kStretchDelete); }

}  // namespace quor
