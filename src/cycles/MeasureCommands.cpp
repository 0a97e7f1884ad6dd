/*
 * Measures on the drawing and shows the result in the top strip without changing the geometry.
 * MeasureCommand handles the picked points: depending on the mode bits it reads either the
 * distance between two points or one point's offsets from the layout limits. MeasureLineCommand is
 * a live loop from a stored reference point to the cursor. Marks, crosses and bands are drawn in
 * XOR, so every one must be drawn a second time with the same coordinates to vanish; the order of
 * calls in both commands follows from this.
 */
#include "cycles/MeasureCommands.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "commands/SelectionCopies.h"
#include "drawing/DrawingServices.h"
#include "drawing/LayerQueries.h"
#include "drawing/NearestSearch.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/Backend.h"
#include "shell/DialogFields.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr u16 kMsgMeasureNoData = 42, kMsgMeasureFirst = 11, kMsgMeasureSecond = 12, kMsgMeasurePoint = 32,
              kMsgMeasureEdges = 2873;
constexpr i16 kMeasureXor = 12;
constexpr int kMeasureRefXAt = 129, kMeasureRefYAt = 133;

std::string MeasureFixed4(f64 v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// The first three characters of an edge's name, trailing blanks trimmed.
std::string MeasureEdgeLabel(int k) {
    std::string s = MessageText(i16(kMsgMeasureEdges + k), -kMessageTextLength);
    // Leading blanks go before the cut to three characters, otherwise they would use up the label:
    // "  Left" becomes "Left", then "Lef". A text of blanks alone is erased whole.
    if (k == 0) s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    s = s.substr(0, 3);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TQ2RRecord MeasureQ(const TVectorRecord& r) { return TQ2RRecord{r.kind, r.x, r.y}; }

// A second call with the same point removes the square again. PickMeasurePoint makes the first
// call, the command that asked for the point makes the second.
void MeasureSquare(const TVectorRecord& p) {
    SetDrawMode(kRopXor, kMeasureXor);
    DrawRecordSquare(p, 2);
    CopyPenMode();
}

void MeasureReadout(const std::string& text) { CellText(1, 2, text, kWhite, kBlack, false); }

void MeasureCross(const TVectorRecord& p, const TExtent2D& limits) {
    SetDrawMode(kRopXor, kMeasureXor);
    ViewMoveTo(limits.min.x, p.y);
    ViewLineTo(limits.max.x, p.y);
    ViewMoveTo(p.x, limits.min.y);
    ViewLineTo(p.x, limits.max.y);
    CopyPenMode();
}

void MeasureBand(const TVectorRecord& r, const TVectorRecord& c) {
    SetDrawMode(kRopXor, kMeasureXor);
    ViewMoveTo(r.x, r.y);
    ViewLineTo(c.x, c.y);
    CopyPenMode();
}

void MeasurePointMark(const TVectorRecord& r) {
    SetDrawMode(kRopXor, kMeasureXor);
    DrawPointMark(2, r.x, r.y);
    CopyPenMode();
}

}  // namespace

// Input of kind 0 is a cancel: the point is left untouched and nothing is drawn, so the caller has
// no mark to erase. After true the caller owes one MeasureSquare with the returned point.
bool PickMeasurePoint(const std::string& prompt, TVectorRecord& point) {
    TPointInput at = TPointInput{};
    InputPoint(prompt, at);
    if (at.kind == 0) return false;
    TVectorRecord found = MakeRecord(10, at.x, at.y);
    NearestRecordOverLayers(found, kSearchLayers);
    // A search that ends with kind 0 found no record, and the point as entered is used instead.
    point = found.kind == 0 ? MakeRecord(10, at.x, at.y) : found;
    MeasureSquare(point);
    return true;
}

void MeasureFrameLines(const TVectorRecord& p, const TExtent2D& limits, std::string& line1, std::string& line2) {
    // Only a record of kind 12 carries a height in its value; for other kinds Z reads 0.0000.
    const f64 z = p.kind == 12 ? f64(p.value) : 0.0;
    line1 = "X =" + MeasureFixed4(p.x) + "  Y =" + MeasureFixed4(p.y) + "  Z =" + MeasureFixed4(z);
    // Distances run inwards from each edge. With limits 0..200 by 0..100 the point (30, 40) gives
    // 30, 40, 170 and 60; a point outside the limits gives a negative number.
    line2 = MeasureEdgeLabel(0) + "=" + MeasureFixed4(f64(p.x) - limits.min.x) + " " + MeasureEdgeLabel(1) + "=" +
            MeasureFixed4(f64(p.y) - limits.min.y) + " " + MeasureEdgeLabel(2) + "=" +
            MeasureFixed4(f64(limits.max.x) - p.x) + " " + MeasureEdgeLabel(3) + "=" +
            MeasureFixed4(f64(limits.max.y) - p.y);
}

void MeasureCommand(u8 mode) {
    MergeSelectionInto(CurrentLayerFile());
    if (!AnyLayerHasData(0)) {
        ShowErrorNumber(kMsgMeasureNoData);
        return;
    }
    if (mode & kMeasureDirections) {
        for (i16 layer = 0; layer <= LayerCount; ++layer)
            if (DrawingServices.layerShown(layer)) ShowContourDirections(LayerTmpName(layer), false);
    }
    // The low two bits choose the sub-command: the distance command passes 12, and 12 & 3 is 0;
    // the frame command passes 13, which leaves 1 and takes the second half.
    if ((mode & 3) == 0) {
        TVectorRecord first, second;
        if (!PickMeasurePoint(MessageTextRaw(kMsgMeasureFirst), first)) {
            ClearPromptArea();
            return;
        }
        // The button that picked the first point must be up before the second prompt, or the same
        // press could count as the second pick.
        WaitMouseRelease();
        if (PickMeasurePoint(MessageTextRaw(kMsgMeasureSecond), second)) {
            ClearPromptArea();
            MeasureReadout(FormatDistanceReadout(MeasureQ(first), MeasureQ(second)));
            WaitMouseRelease();
            WaitForInput();
            MeasureSquare(second);
        }
        // Reached after a cancelled second pick too, since the first square is on the screen in
        // both cases.
        MeasureSquare(first);
        ClearPromptArea();
        return;
    }
    // A copy, so that the erasing MeasureCross gets the same limits as the drawing one.
    const TExtent2D limits = LayoutLimits;
    SetDrawMode(kRopCopy, kMeasureXor);
    ViewDrawBox(limits);
    TVectorRecord p;
    if (!PickMeasurePoint(MessageTextRaw(kMsgMeasurePoint), p)) {
        ClearPromptArea();
        return;
    }
    MeasureCross(p, limits);
    std::string line1, line2;
    MeasureFrameLines(p, limits, line1, line2);
    ClearPromptArea();
    // Only the second line, with its four values, is measured; when it is too wide for the strip
    // both lines change to the small text.
    if (TextWidthSmall(line2) < PromptStripRight - 2) {
        CellText(1, 1, line1, kWhite, kBlack, false);
        CellText(1, 2, line2, kWhite, kBlack, false);
    } else {
        SetDrawMode(kRopCopy, kBlack);
        TextOutSmall(4, 24, line1);
        TextOutSmall(4, 40, line2);
    }
    WaitMouseRelease();
    WaitForInput();
    MeasureCross(p, limits);
    MeasureSquare(p);
    ClearPromptArea();
}

void MeasureDistanceCommand() { MeasureCommand(kMeasureAllLayers | kMeasureDirections); }
void MeasureFrameCommand() { MeasureCommand(kMeasureAllLayers | kMeasureDirections | kMeasureFrame); }

void MeasureLineCommand() {
    TVectorRecord r = MakeRecord(10, ParamGet<f32>(0, kMeasureRefXAt), ParamGet<f32>(0, kMeasureRefYAt));
    // A stored reference that is not a finite number is replaced by the origin.
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) r = MakeRecord(10, 0, 0);
    MeasurePointMark(r);
    TVectorRecord c = MakeRecord(10, CursorRec.x, CursorRec.y);
    MeasureBand(r, c);
    ClearPromptArea();
    std::string shown = FormatDistanceReadout(MeasureQ(r), MeasureQ(c));
    MeasureReadout(shown);
    WaitMouseRelease();
    ButtonCode = 0;
    do {
        TrackViewCursor();
        // After a snap the end point differs from the cursor, so the next pass sees a move and
        // stretches the band to the cursor again.
        if (CursorRec.x != c.x || CursorRec.y != c.y) {
            HideMouseCursor();
            MeasureBand(r, c);
            c = MakeRecord(10, CursorRec.x, CursorRec.y);
            MeasureBand(r, c);
            std::string text = FormatDistanceReadout(MeasureQ(r), MeasureQ(c));
            const std::size_t length = text.size();
            // Blanks cover the tail of a longer earlier text: 21 characters after 24 get three
            // blanks. Afterwards only the length of the shown text is used, so it is set to the
            // unpadded length.
            if (text.size() < shown.size()) text.append(shown.size() - text.size(), ' ');
            MeasureReadout(text);
            shown.resize(length);
        }
        if (ButtonCode == 2) {
            HideMouseCursor();
            MeasureBand(r, c);
            // With shift held the new reference snaps to the nearest record of the current layer;
            // if none is found the cursor position stays.
            if (!IsShiftUp()) {
                TQ2RRecord q = MeasureQ(c);
                i32 k = 0;
                FindNearestInFile(CurrentLayerFile(), q, k, 0);
                if (q.kind != 0) c = MakeRecord(10, q.x, q.y);
            }
            MeasurePointMark(r);
            r = c;
            MeasurePointMark(r);
            // The band now has no length, but it is drawn all the same, because the next move or
            // the end of the loop erases it first.
            MeasureBand(r, c);
            WaitMouseRelease();
            ButtonCode = 0;
        }
    } while (ButtonCode != 4 && ActiveBackend());
    // Band and mark are still on the screen and are erased here; the last reference is then saved
    // as the start of the next call.
    HideMouseCursor();
    MeasureBand(r, c);
    MeasurePointMark(r);
    ParamPut<f32>(0, kMeasureRefXAt, r.x);
    ParamPut<f32>(0, kMeasureRefYAt, r.y);
    SaveParamFile();
    ResetTopStrip();
}

}  // namespace quor
