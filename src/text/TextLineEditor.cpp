#include "text/TextLineEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "fonts/CharacterPickerDialog.h"
#include "fonts/KerningCommands.h"
#include "fonts/TextPicking.h"
#include "fonts/TextStore.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "shell/MainLoop.h"
#include "shell/ShellServices.h"
#include "shell/TextViewer.h"
#include "text/TextBlockEdits.h"
#include "text/TextBlocks.h"
#include "text/TextWorkspace.h"
#include "ui/MenuLists.h"
#include "ui/NumberFormat.h"
#include "ui/PromptStrip.h"

namespace quor {

TLineEditBuffer TextEditBuffer;

namespace {

constexpr i16 kCellColumn = 1, kCellRow = 2;
constexpr i16 kMsgTextLineMenuTitle = 2429;
constexpr TCommandCode kTextLineCommand = 1344;
constexpr f32 kTooWide = 0.002f;
constexpr int kCrossPixels = 4;

int LineLimit() { return std::clamp((ScreenWidth + 1) / 8 - 1, 1, 100); }

bool SameText(const ShortString<100>& a, const ShortString<100>& b) {
    return a.Length() == b.Length() && std::memcmp(a.chars, b.chars, std::size_t(a.Length())) == 0;
}

void ShowEditorStatus() {
    ShowStatusInfo("PosAbs", "X=" + FixedText(CurrentTextLine.x, 0, 3) + " Y=" + FixedText(CurrentTextLine.y, 0, 3));
}

// The text in character cells and the cell cursor (two XOR lines) before
// the cursor column.
void ShowCells(const TLineEditBuffer& b) {
    std::string text(b.text.chars, std::size_t(b.text.Length()));
    text.resize(std::size_t(LineLimit() + 1), ' ');
    CellText(kCellColumn, kCellRow, text, kWhite, kBlack, false);
    const i32 x = 8 * (kCellColumn + b.cursor - 1), y = 16 * kCellRow;
    SetDrawMode(kRopXor, XorColor);
    SetLineStyle(0, 0xFFFF, 1);
    GdiLine(x - 1, y, x - 1, y + 15);
    GdiLine(x, y, x, y + 15);
    CopyPenMode();
}

// The mouse in the view: the drawn cursor and its world point (a click
// that ends the editor is taken at that point).
void MoveMouseTo(i16 sx, i16 sy) {
    f32 x = 0, y = 0;
    ScreenToWorld(sx, sy, x, y);
    CursorRec = MakeRecord(0, x, y);
    if (sx == CursorPosX && sy == CursorPosY) return;
    HideMouseCursor();
    DrawMouseCursor(sx, sy);
    CursorPosX = sx;
    CursorPosY = sy;
}

// After a key: the line laid out anew when its text changed.
void TakeBuffer(const TLineEditBuffer& b) {
    if (!SameText(b.text, CurrentTextLine.text)) {
        EraseTextMarks();
        DrawTextLineIn(CurrentTextLine, ViewBackColor);
        CurrentTextLine.text = b.text;
        DrawTextLineIn(CurrentTextLine, i16(LayerColor(i16(CurrentTextLine.layer))));
        DrawPositionMark();
        WriteCurrentTextLine();
        DrawBlockFrame();
    }
    ShowEditorStatus();
    ShowCells(b);
    PlaceEditCursorBar(b.cursor);
}

void ReloadCurrentLine() {
    LoadTextBlockHeader();
    ClampCurrentTextLineNo();
    LoadOrCreateTextLine(CurrentTextLineNo);
    TextEditBuffer.text = CurrentTextLine.text;
}

void GoToLine(int n) {
    WriteCurrentTextLine();
    CurrentTextLineNo = i16(n);
    EnsureTextLine();
    TextEditBuffer.text = CurrentTextLine.text;
    DisplayValues();
    DrawBlockFrame();
}

// Ctrl+B: the spacing editor of the character at the position, the line
// drawn anew afterwards (its font may have changed).
void EditCharacterSpacingAt(int position) {
    EraseTextMarks();
    DrawTextLineIn(CurrentTextLine, ViewBackColor);
    EditCharacterSpacing(CurrentTextLine, position);
    DrawTextLineIn(CurrentTextLine, i16(LayerColor(i16(CurrentTextLine.layer))));
    DrawPositionMark();
    DrawBlockFrame();
}

// Alt+E outside block mode: every text of the store in the editor.
void EditAllTextsInEditor() {
    SaveUndoState(kUndoTextStore);
    WriteCurrentTextLine();
    EraseTextMarks();
    EditTextLinesAsText(false);
    ReloadCurrentLine();
    TextViewCommand(1102);
    DisplayValues();
}

u8 PickForLine() {
    u8 code = 0;
    PickCharacter(TextLineFontName(CurrentTextLine), code);
    return code;
}

f32 Normalised(f64 degrees) {
    f64 a = std::fmod(degrees, 360.0);
    return f32(a);
}

}  // namespace

TTextLine EditCursorLine(const TTextBlockHeader& header, const TTextLine& line, int cursor) {
    TTextLine full = line;
    TTextFrame frame{};
    ComputeTextLineFrame(header, full, frame, false, 0, kRopCopy);
    TTextLine c = full;
    const int len = line.text.Length();
    const int at = std::clamp(cursor, 1, len + 1);
    c.text = std::string(line.text.chars, std::size_t(at - 1));
    c.alignment = 'L';
    if (frame.arcFlag && line.radius != 0) {
        f32 r = line.radius;
        if (r < 0) {
            r = -r;
            if (line.alignment >= 192) r -= line.height;
            else if (line.alignment >= 128) r -= line.height / 2;
        }
        c.radius = r;
        const f64 a1 = f64(frame.a1) * 180.0 / kPi;
        if (line.direction == 'P') {
            c.angle = Normalised(a1 + 90);
            c.x = frame.c3.x;
            c.y = frame.c3.y;
        } else {
            c.angle = Normalised(a1 - 90);
            c.x = frame.c0.x;
            c.y = frame.c0.y;
        }
    } else {
        c.x = frame.c0.x;
        c.y = frame.c0.y;
    }
    if (line.widthMode == 'T') {
        c.widthMode = 'V';
        TTextLine m = c;
        f32 h = 0, w = 0;
        MeasureTextLine(header, m, h, w);
        if (w > line.lineWidth + kTooWide) c.widthMode = 'B';
    }
    return c;
}

void EditCursorSegment(const TTextBlockHeader& header, const TTextLine& line, int cursor, f32 bar[4]) {
    TTextLine c = EditCursorLine(header, line, cursor);
    TTextFrame frame{};
    ComputeTextLineFrame(header, c, frame, false, 0, kRopCopy);
    bar[0] = frame.c1.x;
    bar[1] = frame.c1.y;
    bar[2] = frame.c2.x;
    bar[3] = frame.c2.y;
}

void DrawEditCursorShape(const f32 bar[4]) {
    i32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToScreenPlain(bar[0], bar[1], x1, y1);
    WorldToScreenPlain(bar[2], bar[3], x2, y2);
    SetDrawMode(kRopXor, XorColor);
    SetLineStyle(0, 0xFFFF, 1);
    GdiLine(x1, y1, x2, y2);
    const i32 dx = x2 - x1, dy = y2 - y1;
    if (std::abs(dy) > std::abs(dx)) GdiLine(x1 + 1, y1, x2 + 1, y2);
    else GdiLine(x1, y1 + 1, x2, y2 + 1);
    const double len = std::hypot(double(dx), double(dy));
    if (len > 0) {
        const i32 nx = i32(std::lround(-dy / len * kCrossPixels)), ny = i32(std::lround(dx / len * kCrossPixels));
        GdiLine(x1 - nx, y1 - ny, x1 + nx, y1 + ny);
        GdiLine(x2 - nx, y2 - ny, x2 + nx, y2 + ny);
    }
    CopyPenMode();
}

void EraseEditCursorBar() {
    if (TextMarks.barDrawn) DrawEditCursorShape(TextMarks.bar);
    TextMarks.barDrawn = 0;
}

void PlaceEditCursorBar(int cursor) {
    EraseEditCursorBar();
    EditCursorSegment(TextBlockHeader, CurrentTextLine, cursor, TextMarks.bar);
    DrawEditCursorShape(TextMarks.bar);
    TextMarks.barDrawn = 1;
}

void TextLineMenu(TLineEditBuffer& b) {
    TMenuList list;
    InitMenuList(list);
    list.Title = MessageText(kMsgTextLineMenuTitle, -kMessageTextLength);
    struct Entry {
        i16 caption;
        const char* keyword;
    };
    static constexpr Entry kEntries[] = {{2128, "ZEICHENAUSWAHL2"}, {2145, "Kerning"},       {2009, "ZuErsteZeile"},
                                         {2010, "ZuLetzteZeile"},   {2430, "Parameter"},     {3910, "Parameter"},
                                         {3207, "_CLRLEERZEILEN"},  {3208, "_CLRAKTZEILE"}, {2935, "UnDo"},
                                         {2934, "ReDo"}};
    for (std::size_t k = 0; k < std::size(kEntries); ++k) {
        list.Captions[k] = MessageText(kEntries[k].caption, -kMessageTextLength);
        list.Keywords[k] = kEntries[k].keyword;
    }
    list.X = CursorPosX;
    list.Y = i16(std::max(0, CursorPosY - 32));
    RunMenuList(list);
    WaitMouseRelease();
    switch (list.Result) {
    case 1: {
        const u8 code = PickForLine();
        if (code >= 32) InsertAtCursor(b, LineLimit(), code);
        break;
    }
    case 2: b.result = i16(kLineSpacing + b.cursor); break;
    case 3: b.result = kLineFirst; break;
    case 4: b.result = kLineLast; break;
    case 5: StoreDefaultTextLine(); break;
    case 6:
        ResetTextLine();
        b.text = CurrentTextLine.text;
        break;
    case 7:
        WriteCurrentTextLine();
        CompactTextStore();
        ReloadCurrentLine();
        b.text = CurrentTextLine.text;
        break;
    case 8: DeleteTextLine(); break;
    case 9:
    case 10:
        if (RestoreUndoState(list.Result == 9 ? 0 : 1)) {
            ReloadCurrentLine();
            Redraw(kTextStoreName, 2);
            b.text = CurrentTextLine.text;
        }
        break;
    default: break;
    }
}

i16 TextLineEditor() {
    TLineEditBuffer& b = TextEditBuffer;
    b.result = 0;
    b.cursor = i16(std::clamp<int>(b.cursor, 1, b.text.Length() + 1));
    ShowEditorStatus();
    ShowCells(b);
    PlaceEditCursorBar(b.cursor);
    TLineEditContext c;
    c.limit = LineLimit();
    c.pick = PickForLine;
    c.menu = TextLineMenu;
    while (b.result == 0) {
        if (KeyPressed()) {
            TLineKey key;
            key.code = ReadKey();
            if (key.code == 0) {
                key.extended = true;
                key.code = ReadKey();
            }
            c.blockMode = TextBlockMode != 0;
            c.lineNo = CurrentTextLineNo;
            c.lineCount = TextBlockHeader.lineCount;
            LineEditorKey(b, c, key);
            TakeBuffer(b);
            continue;
        }
        i16 sx = 0, sy = 0;
        ReadMouse(sx, sy);
        MoveMouseTo(sx, sy);
        if (WheelDelta != 0) {
            WheelZoom();
            TextMarks.frameDrawn = TextMarks.markDrawn = TextMarks.barDrawn = 0;
            DrawBlockFrame();
            DrawPositionMark();
            PlaceEditCursorBar(b.cursor);
        }
        if (RedrawRequest == 1) {
            b.result = kLineEsc;
            break;
        }
        if (ButtonCode == 1) {
            WaitMouseRelease();
            TextLineMenu(b);
            TakeBuffer(b);
        } else if (ButtonCode != 0) {
            b.result = std::min<i16>(ButtonCode, 3);
        }
    }
    EraseEditCursorBar();
    return b.result;
}

void EditCurrentTextLine() {
    i16 result = 0;
    do {
        TextEditBuffer.text = CurrentTextLine.text;
        DrawPositionMark();
        result = TextLineEditor();
        if (!SameText(TextEditBuffer.text, CurrentTextLine.text)) {
            CurrentTextLine.text = TextEditBuffer.text;
            WriteCurrentTextLine();
        }
        switch (result) {
        case kLineEnter:
            if ((MouseFlags & 3) != 0) break;
            if (TextBlockMode) {
                SplitTextLine();
            } else {
                GoToLine(CurrentTextLineNo + 1);
                TextEditBuffer.cursor = 1;
            }
            break;
        case kLineEsc:
            if (ButtonCode == 4) WaitMouseRelease();
            ResetTopStrip();
            DrawBlockFrame();
            break;
        case kLineUp:
        case kLinePageUp:
            if (CurrentTextLineNo > 1) GoToLine(CurrentTextLineNo - 1);
            else BeepBySetting();
            break;
        case kLineDown:
        case kLinePageDown:
            if (CurrentTextLineNo < TextBlockHeader.lineCount) GoToLine(CurrentTextLineNo + 1);
            else BeepBySetting();
            break;
        case kLineJoinPrevious: JoinPreviousTextLine(); break;
        case kLineJoinNext: JoinNextTextLine(); break;
        case kLineHelp:
            CurrentCommand = kTextLineCommand;
            ShellServices.handleHelpRequest(i16(kTextLineCommand));
            break;
        case kLineEditAll:
            if (TextBlockMode) EditBlockInEditor();
            else EditAllTextsInEditor();
            break;
        case kLineFirst: GoToLine(1); break;
        case kLineLast: GoToLine(std::max<int>(1, TextBlockHeader.lineCount)); break;
        default:
            if (result >= kLineSpacing) EditCharacterSpacingAt(result - kLineSpacing);
            break;
        }
    } while (result != kLineEsc && (MouseFlags & 1) == 0);
    DrawPositionMark();
}

void SplitTextLine() {
    const int n = CurrentTextLineNo;
    WriteCurrentTextLine();
    // The limit first: a full store changes nothing.
    if (!TextStoreHasRoom()) return;
    SaveUndoState(kUndoTextStore);
    int first = n, last = n;
    FindTextBlock(n, true, first, last);
    EraseTextMarks();
    DrawTextBlockLines(first, last, true);
    TTextLine tail{};
    if (SplitStoreLine(n, CurrentTextLine, TextEditBuffer.cursor, last, tail)) {
        CurrentTextLineNo = i16(n + 1);
        CurrentTextLine = tail;
        ClearTextLineExtra(CurrentTextFrame);
        TextEditBuffer.text = tail.text;
        TextEditBuffer.cursor = 1;
        ++last;
    }
    DrawTextBlockLines(first, last, false);
    DisplayValues();
    DrawBlockFrame();
}

void RemoveTextLineAndReflow(int n, int first, int last) {
    if (!RemoveStoreLineAndReflow(n, last)) return;
    CurrentTextLineNo = i16(n - 1);
    LoadOrCreateTextLine(CurrentTextLineNo);
    TextEditBuffer.text = CurrentTextLine.text;
    DrawTextBlockLines(std::min(first, n - 1), std::max(last - 1, n - 1), false);
    DrawBlockFrame();
    DisplayValues();
}

void JoinPreviousTextLine() {
    const int n = CurrentTextLineNo;
    if (n <= 1) return;
    int first = n, last = n;
    FindTextBlock(n, TextBlockMode != 0, first, last);
    const bool empty = CurrentTextLine.text.Length() == 0;
    if (!empty && (!TextBlockMode || n == first)) return;
    // An empty first line of a block leaves alone, the block stays.
    if (n == first) last = n;
    SaveUndoState(kUndoTextStore);
    WriteCurrentTextLine();
    EraseTextMarks();
    DrawTextBlockLines(first, last, true);
    TTextLine previous{};
    if (ReadStoredTextLine(kTextStoreName, n - 1, previous) < kTextLineSize) return;
    DrawTextLineIn(previous, ViewBackColor);
    const int end = previous.text.Length();
    previous.text = JoinedText(previous.text, CurrentTextLine.text);
    WriteTextLine(n - 1, previous);
    TextEditBuffer.cursor = i16(end + 1);
    RemoveTextLineAndReflow(n, first, last);
}

void JoinNextTextLine() {
    const int n = CurrentTextLineNo;
    int first = n, last = n;
    FindTextBlock(n, TextBlockMode != 0, first, last);
    if (n >= last) return;
    SaveUndoState(kUndoTextStore);
    WriteCurrentTextLine();
    EraseTextMarks();
    DrawTextBlockLines(first, last, true);
    TTextLine next{};
    if (ReadStoredTextLine(kTextStoreName, n + 1, next) < kTextLineSize) return;
    CurrentTextLine.text = JoinedText(CurrentTextLine.text, next.text);
    WriteCurrentTextLine();
    RemoveTextLineAndReflow(n + 1, first, last);
}

void EditBlockInEditor() {
    SaveUndoState(kUndoTextStore);
    WriteCurrentTextLine();
    EraseTextMarks();
    int first = CurrentTextLineNo, last = CurrentTextLineNo;
    FindTextBlock(CurrentTextLineNo, true, first, last);
    int newLast = 0;
    if (EditStoreBlock(first, last, [] { EditTextLinesAsText(false); }, newLast)) CurrentTextLineNo = i16(newLast);
    ReloadCurrentLine();
    TextViewCommand(1102);
    DisplayValues();
}

void DeleteTextLine() {
    LoadTextBlockHeader();
    if (TextBlockHeader.lineCount < 1) return;
    SaveUndoState(kUndoTextStore);
    EraseEditCursorBar();
    DrawTextLineIn(CurrentTextLine, ViewBackColor);
    if (CurrentTextLineNo <= TextBlockHeader.lineCount) DeleteStoreLine(CurrentTextLineNo);
    EraseTextMarks();
    CurrentTextLineNo = 1;
    LoadTextBlockHeader();
    DrawAllTextLines();
    EnsureTextLine();
    DisplayValues();
    DrawBlockFrame();
    DrawPositionMark();
    TextEditBuffer.text = CurrentTextLine.text;
    TextEditBuffer.cursor = 1;
}

void ResetTextLinePosition(TTextLine& line) {
    f32 left = 0, bottom = 0, right = 0, top = 0;
    WorkAreaMargins(left, bottom, right, top);
    line.x = (LayoutLimits.min.x + LayoutLimits.max.x) / 2;
    line.y = LayoutLimits.max.y - top - line.height;
}

void ResetTextLine() {
    LoadTextBlockHeader();
    if (TextBlockHeader.lineCount < 1) {
        ResetTextParams();
        return;
    }
    SaveUndoState(kUndoTextStore);
    EraseEditCursorBar();
    TTextLine line{};
    InitTextParams(reinterpret_cast<u8*>(&line));
    line.text = CurrentTextLine.text;
    ResetTextLinePosition(line);
    CurrentTextLine = line;
    WriteTextBlockHeader(TextBlockHeader, CurrentTextLineNo);
    WriteCurrentTextLine();
    TextViewCommand(1102);
    if (TextBlockHeader.lineCount == 1) {
        TTextLine def = CurrentTextLine;
        def.text.len = 0;
        WriteParamRecord(38, &def, kTextLineSize);
    }
}

void InitTextLineEditor() { TextEditBuffer = TLineEditBuffer(); }

}  // namespace quor
