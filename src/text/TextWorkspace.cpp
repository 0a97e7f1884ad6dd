/*
 * Runs the text workspace: a loop that shows the current line's values, lets the line editor or
 * the menu reader take input and passes the resulting command code to a handler, until a code of
 * 9900 or more ends it. Handlers registered from elsewhere are looked up before the built-in
 * table. Frame and position mark are drawn in XOR, and TextMarks remembers what is on the screen,
 * so handlers take the marks off before a line changes and draw them again afterwards. The entry
 * routines save an undo state, switch menu, tool bar and panel over, and put them back when the
 * loop is done.
 */
#include "text/TextWorkspace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cycles/HelpLineCommands.h"
#include "drawing/LayerCount.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorExtents.h"
#include "drawing/ViewCommands.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "shell/IconPanel.h"
#include "shell/MenuBar.h"
#include "shell/ReadCommand.h"
#include "shell/SettingsMenu.h"
#include "text/TextBlocks.h"
#include "text/TextLineEditor.h"
#include "text/TextPlacingCommands.h"
#include "toolpath/CamErrors.h"
#include "toolpath/ToolDialog.h"
#include "ui/OwnButtons.h"
#include "ui/PromptStrip.h"

namespace quor {

TTextWorkspaceMarks TextMarks;

namespace {

constexpr i16 kMsgNothingToEdit = 42, kMsgEmptyLineZoom = 78, kMsgNoGraphicBox = 82;
constexpr i16 kMsgBlockMode = 1061, kMsgLineMode = 1062, kMsgDeleteGraphic = 484;
constexpr i16 kPositionMarkType = 9;
constexpr u16 kFramePattern = 0x3333;
constexpr f32 kMinBoxExtent = 0.01f;
// The text tools measure through a file of the same name, so its content holds only until the next
// measuring.
constexpr const char* kZoomStrokeFile = "VekAR2.TMP";

// Both ends belong to the range; a single command has first equal to last.
struct TTextCommandRange {
    TCommandCode first, last;
    TCommandHandler handler;
};
// Searched from the back, so the range registered last wins where two overlap.
std::vector<TTextCommandRange> gTextCommands;
// May be null; the workspace loop then takes its input from the menu reader alone. The mover below
// may be null too, and then picking and placing work without dragging.
TCommandHandler gTextLineEditor = nullptr;
TTextLineMover gTextLineMover = nullptr;
// The 41 of this pass came from a click the menu loop already took.
bool gClickTaken = false;

// Codes of the workspace's table whose commands are still to come.
bool IsPendingTextCommand(TCommandCode c) { return c == 9921; }

void XorPen() {
    SetDrawMode(kRopXor, XorColor);
    SetLineStyle(4, kFramePattern, 1);
}

// Undoes both halves of XorPen. Without the solid style, the frame's pattern would carry over into
// whatever is drawn next.
void NormalPen() {
    SetLineStyle(0, 0xFFFF, 1);
    CopyPenMode();
}

// Draws the frame from the geometry cached in TextMarks, and drawing it a second time erases it.
// That geometry therefore must not change while the frame is on the screen.
void DrawFrameXor() {
    XorPen();
    if (TextMarks.frameKind == 1) {
        const TExtent2D& e = TextMarks.blockExtent;
        ViewMoveTo(e.min.x, e.min.y);
        ViewLineTo(e.max.x, e.min.y);
        ViewLineTo(e.max.x, e.max.y);
        ViewLineTo(e.min.x, e.max.y);
        ViewLineTo(e.min.x, e.min.y);
    } else if (TextMarks.frameKind == 2) {
        const TTextFrame& f = TextMarks.lineFrame;
        // A frame whose first two corners coincide has no outline to show. Drawing and erasing
        // pass through the same test, so they stay in balance.
        if (f.c0.x != f.c1.x || f.c0.y != f.c1.y) DrawTextFrameOutline(f);
    }
    NormalPen();
}

void EraseCursorBar() { EraseEditCursorBar(); }

// Forgets the marks without touching the screen. This is right only when a redraw has already
// wiped them; otherwise the next draw would cancel the old marks instead of adding new ones.
void ClearMarkFlags() {
    TextMarks.frameDrawn = 0;
    TextMarks.markDrawn = 0;
    TextMarks.barDrawn = 0;
}

// A line of the store drawn in a colour (the background erases it).
void DrawStoredLine(const TTextLine& stored, i16 colour) {
    // Works on a copy, because the layout calls take a line they may change and the caller's
    // record is constant.
    TTextLine line = stored;
    if (TextLineCannotBeLaidOut(line)) return;
    TTextFrame frame{};
    ComputeTextLineFrame(TextBlockHeader, line, frame, false, 0, kRopCopy);
    SetDrawMode(kRopCopy, colour);
    // Channel 0 means no file: the strokes go to the screen with the pen set above.
    TextLineToVectors(TextBlockHeader, line, frame, 0);
    CopyPenMode();
}

void DrawBlockLines(int first, int last, bool erase) {
    for (int k = first; k <= last; ++k) {
        TTextLine line{};
        // Lines come from the store, so edits not yet written do not show here. The first line
        // that cannot be read in full ends the run.
        if (ReadStoredTextLine(kTextStoreName, k, line) < kTextLineSize) break;
        DrawStoredLine(line, erase ? ViewBackColor : i16(LayerColor(i16(line.layer))));
    }
}

std::string TrimmedText(i16 n, int length) {
    std::string s = MessageText(n, i16(length));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

// The codes combine two parts: the low six bits choose left, middle or right, and the top two bits
// the row. 'L' (0x4C), 140 (0x8C) and 204 (0xCC) share the low part 0x0C and are the three left
// icons. Other codes give an empty name.
const char* AlignmentIcon(u8 a) {
    switch (a) {
    case 'L': return "TextModUL";
    case 'Z': return "TextModUM";
    case 'R': return "TextModUR";
    case 140: return "TextModML";
    case 154: return "TextModMM";
    case 146: return "TextModMR";
    case 204: return "TextModOL";
    case 218: return "TextModOM";
    case 210: return "TextModOR";
    default: return "";
    }
}

// Leaving: the marks erased, line and header written, empty lines gone,
// the default line kept.
void LeaveTextWorkspace() {
    EraseCursorBar();
    ErasePositionMark();
    EraseBlockFrame();
    // The line in memory has to reach the store before compacting, which works on the store and
    // would otherwise miss the last edits.
    WriteCurrentTextLine();
    WriteTextBlockHeader(TextBlockHeader, CurrentTextLineNo);
    DrawLayerButton(CurrentLayer, false);
    CompactTextStore();
    CurrentTextLineNo = 1;
    LoadOrCreateTextLine(CurrentTextLineNo);
}

void TextCommand1092() {
    // The marks come off before the colours can change, because XOR removes them only in the
    // colour they were drawn with.
    EraseTextMarks();
    ColourSettingsMenu();
    RedrawTextMarks();
}

void TextCommand1302() {
    if (TextBlockMode) {
        // This draws the block frame anew, so it has to happen before the marks are erased.
        SetBlockMode(false);
    }
    EraseTextMarks();
    PlaceTextBesideObject(CurrentTextLine);
    WriteCurrentTextLine();
    RedrawScreen(2);
    RedrawTextMarks();
}

void TextLayerCommand(bool fromBar) {
    // The layer is chosen in a copy, so CurrentTextLine still holds the old state while
    // ApplyLineProperty removes the old drawing.
    TTextLine line = CurrentTextLine;
    if (fromBar) PickTextLayerFromBar(line.layer);
    else ChooseTextLayer(line.layer);
    ApplyLineProperty(CurrentTextLineNo, line, kPropLayer);
}

// The workspace's own table.
TCommandHandler OwnTextHandler(TCommandCode code) {
    switch (code) {
    case 40: return [] { ShowContourDirections(CurrentLayerFile(), false); };
    case 41: return PickOrPlaceTextLine;
    case 632:
    case 1101:
    case 1102:
    case 1105:
    case 1106:
    case 1107:
    case 1111:
    // The code is read when the handler runs, not when it is looked up, so CurrentCommand must
    // still hold it at that moment.
    case 1349: return [] { TextViewCommand(CurrentCommand); };
    case 944: return [] { ToolTableCommand(CurrentLayer, 2); };
    case 1092: return TextCommand1092;
    case 1302: return TextCommand1302;
    case 1335:
    case 9920:
        return [] {
            SetBlockMode(!TextBlockMode);
            // Code 9920 lies above 9900 and would end the workspace loop if it were left standing.
            CurrentCommand = 0;
        };
    case 1695: return [] { HelpLineCommand(3); };
    case 1696: return [] { HelpLineCommand(1); };
    case 1697: return [] { HelpLineCommand(2); };
    case 1698: return [] { HelpLineCommand(0); };
    case 7926: return [] { TextLayerCommand(false); };
    case 7927: return [] { TextLayerCommand(true); };
    default: return nullptr;
    }
}

// The extent widened by the four corners of a frame (the first corner
// starts it when nothing did yet).
void GrowByFrameCorners(const TTextFrame& f, TExtent2D& e, bool& any) {
    for (const TFramePoint& c : {f.c0, f.c1, f.c2, f.c3}) {
        const f32 x = f32(c.x), y = f32(c.y);
        if (!any) {
            // The first corner sets both ends of the extent, so whatever the caller left in it
            // does not count.
            e.min.kind = e.max.kind = 10;
            e.min.x = e.max.x = x;
            e.min.y = e.max.y = y;
            any = true;
            continue;
        }
        // The unary plus hands std::min a plain value instead of a reference to the record's
        // field.
        e.min.x = std::min(+e.min.x, x);
        e.min.y = std::min(+e.min.y, y);
        e.max.x = std::max(+e.max.x, x);
        e.max.y = std::max(+e.max.y, y);
    }
}

// A view button of the tool bar drawn released with its icon, its pressed
// mark cleared (a hidden button draws nothing).
void DrawViewButton(ToolBarIcon b) {
    TButtonRec& r = ToolBarButtons[b];
    if (r.right - r.left < 16) return;
    DrawButton(" ", kToolBarIconNames[b], r, 0, 260, -1);
    r.visible = 0;
}

// Single codes inside the span are left out: 1323 and 1333 do not ask for a redraw.
bool RedrawsAfter(TCommandCode c) {
    return (c >= 1320 && c <= 1322) || (c >= 1324 && c <= 1332) || c == 1334 || c == 1335 || c == 1344;
}

bool CursorInView() {
    return CursorPosX >= ViewLeft && CursorPosX <= ViewRight && CursorPosY >= ViewTop && CursorPosY <= ViewBottom;
}

}  // namespace

void DrawTextLineIn(const TTextLine& line, i16 colour) { DrawStoredLine(line, colour); }
void DrawTextBlockLines(int first, int last, bool erase) { DrawBlockLines(first, last, erase); }

// Does nothing when no frame is up, so it can be called as often as needed without painting one by
// accident.
void EraseBlockFrame() {
    if (TextMarks.frameDrawn) DrawFrameXor();
    TextMarks.frameDrawn = 0;
}

void ErasePositionMark() {
    if (!TextMarks.markDrawn) return;
    SetDrawMode(kRopXor, XorColor);
    // Uses the position remembered when the mark was drawn, not the line's present one, so the
    // mark also goes away cleanly after the line has moved.
    DrawPointMark(kPositionMarkType, TextMarks.markX, TextMarks.markY);
    CopyPenMode();
    TextMarks.markDrawn = 0;
}

// Brings the last frame back without computing it again, for callers that only took it off for a
// while. The flag test keeps a second call from erasing it.
void DrawCachedFrame() {
    if (TextMarks.frameDrawn) return;
    DrawFrameXor();
    TextMarks.frameDrawn = 1;
}

void DrawPositionMarkAt(f32 x, f32 y) {
    // Taking the old mark off first means that at most one is on the screen, and it is the one the
    // flag describes.
    ErasePositionMark();
    TextMarks.markX = x;
    TextMarks.markY = y;
    SetDrawMode(kRopXor, XorColor);
    DrawPointMark(kPositionMarkType, TextMarks.markX, TextMarks.markY);
    CopyPenMode();
    TextMarks.markDrawn = 1;
}

void RedrawTextMarks() {
    // Expects a freshly drawn screen. The flags are cleared first because DrawBlockFrame begins by
    // erasing, and with a stale flag that would paint the old frame.
    ClearMarkFlags();
    DrawBlockFrame();
    DrawPositionMark();
}

void RegisterTextWorkspaceCommand(TCommandCode first, TCommandCode last, TCommandHandler handler) {
    // Registering the same range again replaces the earlier entry, and a null handler just removes
    // it. Ranges that merely overlap are kept.
    gTextCommands.erase(std::remove_if(gTextCommands.begin(), gTextCommands.end(),
                                       [&](const TTextCommandRange& r) { return r.first == first && r.last == last; }),
                        gTextCommands.end());
    if (handler) gTextCommands.push_back({first, last, handler});
}

void RegisterTextLineEditor(TCommandHandler editor) { gTextLineEditor = editor; }
void RegisterTextLineMover(TTextLineMover mover) { gTextLineMover = mover; }

TCommandHandler TextWorkspaceHandlerOf(TCommandCode code) {
    for (auto it = gTextCommands.rbegin(); it != gTextCommands.rend(); ++it)
        if (code >= it->first && code <= it->last) return it->handler;
    if (TCommandHandler h = OwnTextHandler(code)) return h;
    // Reached only while nothing is registered for the code, as the registered ranges are searched
    // first.
    if (IsPendingTextCommand(code)) return CommandNotAvailable;
    return nullptr;
}

std::string TextValueField(f64 value, int width, int decimals) {
    char buf[64];
    // The width is a minimum, so a larger number is not cut to fit it: 3.5 with width 8 and 3
    // decimals gives three blanks and 3.500.
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, value);
    return buf;
}

void DisplayValues() {
    const TTextLine& l = CurrentTextLine;
    // Showing the values also changes state: a line with a radius cannot be handled as a block, so
    // block mode is switched off here for the fields below and for later commands.
    if (l.radius != 0) TextBlockMode = 0;
    SetMenuEntryValue(kTextEntryTitle, TrimmedText(TextBlockMode ? kMsgBlockMode : kMsgLineMode, 8));
    SetMenuEntryValue(kTextEntryLine, TextValueField(CurrentTextLineNo, 8, 0));
    SetMenuEntryValue(kTextEntryFont, TextLineFontName(l).substr(0, 12));
    SetMenuEntryPicture(kTextEntryCase, l.caseMode == 'G' ? "TextGrossBu" : "TextGrKlBu", 40, 16);
    SetMenuEntryValue(kTextEntryHeight, TextValueField(l.height, 8, 3));
    if (l.widthMode == 'B') SetMenuEntryColourValue(kTextEntryWidthFactor, TextValueField(l.widthFactor, 8, 3), 7);
    else SetMenuEntryValue(kTextEntryWidthFactor, TextValueField(l.widthFactor, 8, 3));
    if (l.widthMode == 'V') SetMenuEntryColourValue(kTextEntryLineWidth, TextValueField(l.lineWidth, 8, 3), 7);
    else SetMenuEntryValue(kTextEntryLineWidth, TextValueField(l.lineWidth, 8, 3));
    SetMenuEntryValue(kTextEntrySlant, TextValueField(l.slant, 8, 3));
    SetMenuEntryValue(kTextEntrySpacing, TextValueField(l.spacing, 8, 3));
    SetMenuEntryPicture(kTextEntryAlignment, AlignmentIcon(l.alignment), 32, 16);
    SetMenuEntryValue(kTextEntryRadius, TextBlockMode ? std::string() : TextValueField(l.radius, 8, 3));
    SetMenuEntryValue(kTextEntryAngle, TextValueField(l.angle, 8, 3));
    const bool positive = l.direction == 'P';
    if (l.radius != 0) SetMenuEntryPicture(kTextEntryDirection, positive ? "TextKrPos" : "TextKrNeg", 40, 16);
    else SetMenuEntryPicture(kTextEntryDirection, positive ? "TextRichtPos" : "TextRichtNeg", 40, 16);
    // A positive gap is shown as a percentage at ten times its value, so 12 reads 120%. Zero and
    // negative gaps appear as plain numbers with three decimals.
    if (l.lineGap > 0) SetMenuEntryValue(kTextEntryLineGap, TextValueField(f64(l.lineGap) * 10, 5, 0) + "%");
    else SetMenuEntryValue(kTextEntryLineGap, TextValueField(l.lineGap, 8, 3));
    DrawLayerButton(i16(l.layer), false);
}

void SetBlockMode(bool on) {
    TextBlockMode = on ? 1 : 0;
    // Comes before the frame because it may turn block mode off again for a line with a radius,
    // and the frame has to follow the final mode.
    DisplayValues();
    DrawBlockFrame();
}

void DrawBlockFrame() {
    // The old frame must go while its geometry is still cached; the lines below overwrite it.
    EraseBlockFrame();
    InitExtent2D(TextMarks.blockExtent);
    TextMarks.frameKind = 0;
    int first = CurrentTextLineNo, last = CurrentTextLineNo;
    FindTextBlock(CurrentTextLineNo, TextBlockMode != 0, first, last);
    if (last > first) {
        bool any = false;
        for (int k = first; k <= last; ++k) {
            TTextLine line{};
            if (k == CurrentTextLineNo) line = CurrentTextLine;
            else if (ReadStoredTextLine(kTextStoreName, k, line) < kTextLineSize) break;
            TTextFrame f{};
            ComputeTextLineFrame(TextBlockHeader, line, f, false, 0, kRopCopy);
            GrowByFrameCorners(f, TextMarks.blockExtent, any);
        }
        TextMarks.frameKind = 1;
    } else {
        // A line on its own gets its real frame with four free corners, which can follow its
        // angle, whereas a block gets an upright box around all corners.
        TTextLine line = CurrentTextLine;
        ComputeTextLineFrame(TextBlockHeader, line, TextMarks.lineFrame, false, 0, kRopCopy);
        TextMarks.frameKind = 2;
    }
    DrawFrameXor();
    TextMarks.frameDrawn = 1;
}

void DrawPositionMark() { DrawPositionMarkAt(CurrentTextLine.x, CurrentTextLine.y); }

void EraseTextMarks() {
    EraseCursorBar();
    ErasePositionMark();
    EraseBlockFrame();
}

void ApplyLineProperty(int n, const TTextLine& record, u8 code) {
    // Line gap and height reach the whole block even when block mode is off.
    const bool block = TextBlockMode || code == kPropLineGap || code == kPropHeight;
    int first = n, last = n;
    FindTextBlock(n, block, first, last);
    ErasePositionMark();
    EraseBlockFrame();
    // The old drawing is painted over before the store changes, because afterwards the old shapes
    // could no longer be laid out.
    DrawBlockLines(first, last, true);
    // The line in memory may differ from its stored copy, so it is erased separately.
    DrawStoredLine(CurrentTextLine, ViewBackColor);
    CarryLineProperty(n, record, code, TextBlockMode != 0, first, last);
    if (n == CurrentTextLineNo) {
        i16 current = i16(n);
        // The change was made to the stored lines. Without reading the current one again, the next
        // WriteCurrentTextLine would put the old record back.
        LoadOrCreateTextLine(current);
    }
    DrawBlockLines(first, last, false);
    DrawBlockFrame();
}

// The window reaches a full w and h to each side of the centre, so it is twice the measured size.
// Text 100 wide and 10 high gives w 100 and h 75, a window of 200 by 150. Text 5 wide with height
// 10 is widened to 30 and h becomes 22.5, so a single letter does not fill the screen.
TExtent2D TextZoomWindow(const TExtent2D& e, f32 height) {
    f32 w = e.max.x - e.min.x;
    if (w < 3 * height) w = 3 * height;
    f32 h = e.max.y - e.min.y;
    if (h < 0.75f * w) h = 0.75f * w;
    const f32 cx = (e.min.x + e.max.x) / 2, cy = (e.min.y + e.max.y) / 2;
    TExtent2D view{};
    view.min.kind = 10;
    view.max.kind = 10;
    view.min.x = cx - w;
    view.max.x = cx + w;
    view.min.y = cy - h;
    view.max.y = cy + h;
    return view;
}

// Measures the strokes through the scratch file, so the view centres on what is visible and not on
// the frame, which can be larger.
void ZoomToTextLine() {
    if (CurrentTextLine.text.len == 0) {
        ShowErrorNumber(kMsgEmptyLineZoom);
        return;
    }
    TTextLine line = CurrentTextLine;
    TTextFrame frame{};
    ComputeTextLineFrame(TextBlockHeader, line, frame, false, 0, kRopCopy);
    i32 ch = 0;
    OpenChannel(kZoomStrokeFile, 2, ch, 2);
    if (ch != 0) {
        TextLineToVectors(TextBlockHeader, line, frame, ch);
        CloseChannel(ch);
    }
    TExtent2D extent{};
    if (ch != 0 && FileRecordCount(kZoomStrokeFile) > 0) {
        FileExtent(kZoomStrokeFile, true, extent);
    } else {
        // No strokes (blanks only, or no font): the frame stands for them.
        InitExtent2D(extent);
        bool any = false;
        GrowByFrameCorners(frame, extent, any);
    }
    RedrawWithView(TextZoomWindow(extent, CurrentTextLine.height), 2);
}

void TextViewCommand(TCommandCode code) {
    // Written before any command so that the store is up to date when views are redrawn from it.
    WriteCurrentTextLine();
    switch (code) {
    case 632:
        if (RestoreUndoState(0)) {
            // After an undo, header and current line in memory are out of date. The restored store
            // may have fewer lines, so the number is clamped before the line is loaded.
            LoadTextBlockHeader();
            ClampCurrentTextLineNo();
            LoadOrCreateTextLine(CurrentTextLineNo);
            Redraw(kTextStoreName, 2);
        }
        break;
    case 1102:
        RedrawScreen(2);
        DrawViewButton(kTbNewView);
        break;
    case 1105: RedrawWithView(LayoutLimits, 2); break;
    case 1106: ZoomOutCommand(2); break;
    case 1107: ZoomWindowCommand(2); break;
    case 1111:
        ZoomExtentsCommand(2);
        DrawViewButton(kTbShowAll);
        break;
    case 1349: ZoomToTextLine(); break;
    default: break;
    }
    RedrawTextMarks();
}

void PickOrPlaceTextLine() {
    WriteCurrentTextLine();
    i16 n = 0;
    TVectorRecord point{};
    if (gClickTaken) {
        // The menu loop took the click already: its point is the cursor's.
        point = CursorRec;
        point.kind = 10;
        FindTextLineAt(kTextStoreName, n, -1, point);
    } else {
        PickTextLineAt(kTextStoreName, n, point);
    }
    // Tells a press that is still held from a finished click: on the current line, holding starts
    // a move.
    const bool held = (MouseFlags & 1) != 0;
    EraseTextMarks();
    // No line was hit, so a new one is placed behind the last: with 4 lines it becomes number 5.
    // When the store is full, nothing is created.
    if (n <= 0 || n > TextBlockHeader.lineCount + 1) {
        if (TextStoreHasRoom()) {
            CurrentTextLineNo = i16(TextBlockHeader.lineCount + 1);
            EnsureTextLine();
            TQ2RRecord at{};
            at.kind = 10;
            at.x = point.x;
            at.y = point.y;
            SnapToHelpLines(at);
            CurrentTextLine.x = at.x;
            CurrentTextLine.y = at.y;
            WriteCurrentTextLine();
            DrawBlockFrame();
            if (gTextLineMover) {
                const u8 mode = TextBlockMode;
                // Block mode is off during the move so that only the new line follows the mouse,
                // not a block it may have joined; the old mode is put back afterwards.
                TextBlockMode = 0;
                gTextLineMover(7);
                TextBlockMode = mode;
            }
            WriteCurrentTextLine();
            DisplayValues();
        }
    } else if (n == CurrentTextLineNo && held) {
        if (gTextLineMover) gTextLineMover(3);
    } else {
        // The click hit another line, or the current one without holding; it is loaded and becomes
        // current.
        CurrentTextLineNo = n;
        EnsureTextLine();
    }
    DrawBlockFrame();
}

void TextWorkspace(u8 entry) {
    HideMouseCursor();
    CursorMode = 4;
    DefaultCursorMode = 4;
    SelectMenuWithPicture(kTextMenuSet, kTextWorkspacePicture);
    DrawingWorkspaceActive = 2;
    // The general text frames are switched off while the workspace draws its own marks, and the
    // caller's setting is put back on leaving.
    const u8 framesShown = ShowTextFrames;
    ShowTextFrames = 0;
    RedrawScreen(2);
    ClearMarkFlags();
    InitExtent2D(TextMarks.blockExtent);
    TextMarks.frameKind = 0;
    LoadTextBlockHeader();
    // Any other entry value means the caller has already set up CurrentTextLine, as
    // TextIntoGraphicBox does, and loading here would overwrite it.
    if (entry == 0) {
        LoadOrCreateTextLine(CurrentTextLineNo);
        if (CurrentTextLineNo == 1 && !ClampTextLength(CurrentTextLine.text)) {
            TextBlockHeader.lineCount = 1;
            WriteTextBlockHeader(TextBlockHeader, 1);
            ClearPromptArea();
            LoadOrCreateTextLine(CurrentTextLineNo);
            CurrentTextLine.layer = CurrentLayer;
            WriteCurrentTextLine();
            ResetTopStrip();
        }
    }
    // The starting mode follows from the line's width mode: only 'T' begins in line mode.
    TextBlockMode = CurrentTextLine.widthMode != 'T' ? 1 : 0;
    DrawBlockFrame();
    TrackViewCursor();

    do {
        // Errors left by the previous pass are shown before they are cleared, so each is reported
        // once.
        ReportCamError();
        CamError = 0;
        DisplayValues();
        ReleaseToolBarButtons();
        if (gTextLineEditor) gTextLineEditor();
        gClickTaken = false;
        // A line editor that ended on a left click leaves the button down;
        // without one the menu loop reads the click.
        if (gTextLineEditor && (MouseFlags & 1) && CursorInView()) {
            // The editor took the click at the cursor's point.
            CurrentCommand = 41;
            gClickTaken = true;
        } else {
            ReadCommand();
            gClickTaken = CurrentCommand == 41;
        }
        if (RedrawRequest == 1) {
            // The screen was drawn anew while the command was read, which wiped the marks. They
            // are put back, and the command is dropped so that no handler runs for it.
            RedrawTextMarks();
            CurrentCommand = 0;
            RedrawRequest = 0;
        }
        // Kept apart because a handler may reset CurrentCommand, as the block mode switch does,
        // and the redraw test still needs the original code.
        const TCommandCode code = CurrentCommand;
        if (TCommandHandler h = TextWorkspaceHandlerOf(code)) h();
        if (RedrawsAfter(code)) TextViewCommand(1102);
        CheckIOResult();
    } while (CurrentCommand < 9900);

    // Runs before the final redraw, so that the drawing shows the store as written and compacted.
    LeaveTextWorkspace();
    HideMouseCursor();
    CursorMode = 0;
    DefaultCursorMode = 0;
    ShowTextFrames = framesShown;
    DrawingWorkspaceActive = 1;
    RedrawScreen(2);
    StoreDefaultTextLine();
}

void EnterTextWorkspace() {
    // One undo state covers the whole stay in the workspace, taken before the first line can
    // change.
    SaveUndoState(kUndoTextStore);
    SetMenuGroups(2);
    TextWorkspace(0);
    SetMenuGroups(7);
}

void RunTextWorkspaceFromMenu() {
    // The workspace shows its values in the menu list, not the icon panel.
    PanelEnabled = 0;
    ToolBarKind = 5;
    RestoreToolBar();
    MergeSelection();
    // Remembered because the workspace selects its own menu set; the caller's is chosen again at
    // the end.
    const i16 set = CurrentMenuSet;
    EnterTextWorkspace();
    ToolBarKind = 0;
    RestoreToolBar();
    ReportCamError();
    PanelEnabled = 1;
    SelectMenu(set);
}

bool EditTextAtCursor(u8 layer) {
    // With a selection present the click belongs to the graphic, and no text is looked for.
    if (SelectionPresent) return false;
    i16 n = 0;
    TVectorRecord point = CursorRec;
    point.kind = 10;
    // With Ctrl held only texts on the current layer are found; -1 searches all layers.
    FindTextLineAt(kTextStoreName, n, IsCtrlUp() ? CurrentLayer : -1, point);
    if (n <= 0) {
        // The message appears only when the layer has no vectors and there are no text lines
        // either; a plain miss returns silently.
        if (FileRecordCount(CurrentLayerFile()) == 0 && CountTextLines(-1) == 0) ShowErrorNumber(kMsgNothingToEdit);
        return false;
    }
    CurrentTextLineNo = n;
    LoadTextBlockHeader();
    LoadOrCreateTextLine(CurrentTextLineNo);
    MergeSelection();
    const i16 set = CurrentMenuSet;
    PanelEnabled = 0;
    ToolBarKind = 5;
    RestoreToolBar();
    EnterTextWorkspace();
    ToolBarKind = 0;
    RestoreToolBar();
    // The layer can change inside the workspace, so the one handed in is set again.
    CurrentLayer = layer;
    DrawLayerButton(CurrentLayer, false);
    PanelEnabled = 1;
    SelectMenu(set);
    ReportCamError();
    return true;
}

void SelectOrEditText(u8 mode) {
    // Selecting comes first, and EditTextAtCursor returns at once if that produced a selection, so
    // text is edited only when no graphic was caught.
    SelectCommand(CurrentLayerFile(), mode);
    EditTextAtCursor(CurrentLayer);
}

void TextIntoGraphicBox() {
    if (!EnsureCheckedSelection()) {
        ShowErrorNumber(kMsgNoGraphicBox);
        return;
    }
    TExtent2D extent{};
    FileExtentBusy(kSelectionFile, true, extent);
    // The sizes are tested below in negated form, so a value that is not a number is refused as
    // well.
    const f32 w = extent.max.x - extent.min.x, h = extent.max.y - extent.min.y;
    // A box of no height or width would make a line the store repairs to
    // another size.
    if (!(w >= kMinBoxExtent) || !(h >= kMinBoxExtent)) {
        ShowErrorNumber(kMsgNoGraphicBox);
        return;
    }
    LoadTextBlockHeader();
    const bool hasText = CurrentTextLine.text.len != 0;
    // An empty current line means the last slot can be used again: with 3 lines, a filled current
    // line gives 4 and an empty one 3. The result is at least 1, for an empty store.
    const int wanted = std::max<int>(1, +TextBlockHeader.lineCount + (hasText ? 1 : 0));
    if (wanted > kMaxTextLines) {
        TextStoreHasRoom();
        return;
    }
    const i16 set = CurrentMenuSet;
    // Saved only after all the refusals above, so a call that does nothing leaves no undo level
    // behind.
    SaveUndoState(kUndoCurrentLayer | kUndoSelection | kUndoTextStore);
    SetDrawMode(kRopCopy, 13);
    ViewMoveTo(extent.min.x, extent.min.y);
    ViewLineTo(extent.max.x, extent.min.y);
    ViewLineTo(extent.max.x, extent.max.y);
    ViewLineTo(extent.min.x, extent.max.y);
    ViewLineTo(extent.min.x, extent.min.y);
    CopyPenMode();
    // Only the font of the former line is carried over; InitTextLine resets the whole record, so
    // it has to be kept aside.
    const ShortString<12> font = CurrentTextLine.font;
    CurrentTextLineNo = i16(wanted);
    InitTextLine(CurrentTextLine);
    CurrentTextLine.font = font;
    CurrentTextLine.x = extent.min.x;
    CurrentTextLine.y = extent.min.y;
    // The box fixes both sizes: its height becomes the text height and its width the line width,
    // starting from the lower left corner.
    CurrentTextLine.height = h;
    CurrentTextLine.widthMode = 'B';
    CurrentTextLine.lineWidth = w;
    CurrentTextLine.alignment = 'L';
    CurrentTextLine.angle = 0;
    CurrentTextLine.text.len = 0;
    CurrentTextLine.layer = CurrentLayer;
    ClearTextLineExtra(CurrentTextFrame);
    WriteCurrentTextLine();
    // The new line's number also becomes the stored line count, so the line must already be the
    // last one.
    WriteTextBlockHeader(TextBlockHeader, CurrentTextLineNo);

    PanelEnabled = 0;
    DrawMouseCursor(CursorPosX, CursorPosY);
    ReleaseToolBarButtons();
    SetMenuGroups(2);
    // Entry 2 keeps the line prepared above as the current one.
    TextWorkspace(2);
    SetMenuGroups(7);
    PanelEnabled = 1;
    SelectMenu(set);
    bool yes = false;
    AskMessage(kMsgDeleteGraphic, yes);
    if (yes) {
        // The graphic is painted over in the background colour while its file still exists;
        // clearing the selection first would leave nothing to paint from.
        DrawVectorFile(kSelectionFile, kRopCopy, ViewBackColor, 0);
        ClearSelection();
    } else {
        MergeSelection();
    }
    if (CurrentTextLine.text.len != 0) {
        TTextFrame frame{};
        TTextLine line = CurrentTextLine;
        ComputeTextLineFrame(TextBlockHeader, line, frame, true, 0, kRopCopy);
        DrawStoredLine(line, i16(LayerColor(i16(line.layer))));
    }
}

namespace {

// The sign tools' rows: code and handler; a row not filled yet shows the
// not-available line.
struct TSignToolRow {
    TCommandCode code;
    TCommandHandler handler;
};
// The codes are 0 until ResetSignToolRows has filled them in, so SetSignToolRow finds none of the
// tools before that.
std::array<TSignToolRow, 6> gSignToolRows{};

void ResetSignToolRows() {
    const TCommandCode codes[6] = {1319, 1381, 1382, 1384, 9912, 9920};
    for (std::size_t i = 0; i < gSignToolRows.size(); ++i) gSignToolRows[i] = {codes[i], nullptr};
}

void SignToolTextWorkspace() {
    // As from the menu: the values go into the menu list meanwhile.
    const auto panel = PanelEnabled;
    PanelEnabled = 0;
    EnterTextWorkspace();
    PanelEnabled = panel;
}

}  // namespace

// Fills one of the six fixed rows and returns false for other codes; no row is ever added. A null
// handler makes the row unfilled again.
bool SetSignToolRow(TCommandCode code, TCommandHandler handler) {
    for (TSignToolRow& r : gSignToolRows)
        if (r.code == code) {
            r.handler = handler;
            return true;
        }
    return false;
}

bool SignToolRowFilled(TCommandCode code) {
    for (const TSignToolRow& r : gSignToolRows)
        if (r.code == code) return r.handler != nullptr;
    return false;
}

bool SignToolsDispatch() {
    const TSignToolRow* row = nullptr;
    for (const TSignToolRow& r : gSignToolRows)
        if (r.code == CurrentCommand) row = &r;
    // Not a sign tool: nothing has been touched yet, so the caller can go on looking for another
    // handler.
    if (row == nullptr) return false;
    RestoreToolBar();
    MergeSelection();
    const i16 set = CurrentMenuSet;
    // This code goes to the workspace whatever its row holds, so its handler may stay null.
    if (row->code == 9920) SignToolTextWorkspace();
    else if (row->handler != nullptr) row->handler();
    else CommandNotAvailable();
    SetMenuGroups(7);
    SelectMenu(set);
    RestoreToolBar();
    ReportCamError();
    return true;
}

// Removes every registration along with the rows' handlers, so it has to run before other modules
// register theirs.
void ClearTextWorkspaceCommands() {
    gTextCommands.clear();
    ResetSignToolRows();
    gTextLineEditor = nullptr;
    gTextLineMover = nullptr;
}

void InitTextWorkspace() {
    // Resets the record of marks without erasing any, so it belongs before the workspace has drawn
    // something.
    TextMarks = TTextWorkspaceMarks();
    gClickTaken = false;
}

}  // namespace quor
