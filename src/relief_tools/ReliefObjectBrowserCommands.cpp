/*
 * Shows the relief objects of the layer file in a list window and lets the user step through,
 * preview, edit, reorder, copy, replace or delete them. The browser loop works on one TOlBrowser,
 * reads a window of objects around the current index again after a move, and returns an action
 * with the object's position. The window is closed before the command carries that action out.
 * List rows are built from the property record that an object's start record leads to. Positions
 * refer to the layer file as it stands, so the code that reorders objects looks the position up
 * again after a move.
 */
#include "relief_tools/ReliefObjectBrowserCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "drawing/ContourOrder.h"
#include "drawing/ContourSortMenu.h"
#include "drawing/Picking.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/base/ScreenColours.h"
#include "drawing/VectorCopies.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/Backend.h"
#include "platform/Image.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/ReliefObjectCommands.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/SculptingMenu.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/HelpWindow.h"
#include "shell/MenuFile.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefPropertySchema.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/Palettes.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i32 kOlWidth = 192, kOlHeight = 415, kOlPanelHeight = 367;
constexpr i32 kOlFace = 0xFFDCDC;      // (220, 220, 255)
constexpr i32 kOlListFill = 0xF0FFF0;  // (240, 255, 240)
constexpr i32 kOlGrey = 0xAAA0A0;      // (160, 160, 170)
constexpr i32 kOlRowHeight = 16, kOlMiddleRow = kObjectWindowHalf;
constexpr i16 kOlCurrentColour = 12, kOlNormalColour = 13, kOlOrdinalColour = 274, kOlUnsetColour = 200;
constexpr i32 kOlPreviewWidth = 232, kOlPreviewHeight = 191;
constexpr u32 kOlDoubleClickMs = 200;
constexpr u8 kOlMove = 11, kOlDraw = 10;
// A drawing record at or below this height stands for a travel with the pen up; DrawLayerObjectAt
// turns such records into moves when it highlights an object.
constexpr f32 kOlPenUp = -10000.0f;
constexpr i16 kOlStateNormal = 258, kOlStateGrey = 19, kOlStateOk = 33;
constexpr i16 kOlHelpCommand = 1734;
constexpr u32 kOlIconKey = 0xC0C0C0;  // the icons' light grey
// The stepper's result when the user cancelled it.
constexpr u8 kOlStepperCancelled = 3;

std::string OlLayer() { return ReliefObjectsFile(); }

std::string OlText(i16 n) { return MessageText(n, -39); }

// The first 19 characters of a command's menu line.
std::string OlMenuText(i16 command) { return MenuTextByNumber(command).substr(0, 19); }

// The stored file name without folder and extension.
std::string OlBareName(const std::string& stored) {
    // The folder goes first, so that a dot in a folder name cannot be taken for the extension:
    // C:\a.b\rose.rel gives rose, and a.b.rel gives a.b.
    std::string name = stored;
    const std::size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// Holds an object's stored values for its list row. The numbers are counted from 1; a missing
// number reads as 0 and a missing text as empty, so a short record still gives a row.
struct TOlValues {
    std::vector<f32> numbers;        // k1, k2, ... at [0], [1], ...
    std::vector<std::string> texts;  // the stored file names and letters in order
    f32 k(std::size_t i) const { return i >= 1 && i <= numbers.size() ? numbers[i - 1] : 0.0f; }
    std::string text() const { return texts.empty() ? std::string() : texts.front(); }
    std::string name() const { return OlBareName(text()); }
};

// Sorts the fields by their form: texts go to one list, letters are left out, and the rest become
// numbers. A text therefore does not shift the numbering: number, text, number gives k(1) and
// k(2). An op without a schema gives empty values.
TOlValues OlReadValues(i32 n, i16 op) {
    TOlValues out;
    const TPropSchema* schema = FindPropSchema(op);
    if (schema == nullptr) return out;
    TPropValues values;
    ReadPropRecord(n, *schema, values);
    for (std::size_t k = 0; k < schema->fields.size() && k < values.size(); ++k) {
        const TPropForm form = schema->fields[k].form;
        if (form == TPropForm::Text) out.texts.push_back(values[k].text);
        else if (form != TPropForm::Letter) out.numbers.push_back(values[k].number);
    }
    return out;
}

// Bit 0x80 is tested before the mode itself, so 0x84 shows the inactive icon and not the one for
// 4. A mode without an icon returns an empty name, which the row drawing skips.
std::string OlModeIcon(i32 mode) {
    if (mode & 0x80) return "_RELINACTIV";
    switch (mode) {
    case 0: return "RelCopy";
    case 1: return "RelOR";
    case 2: return "RelAND";
    case 4: return "RelADD";
    case 5: return "RelSUB";
    case 6: return "SpiegelnZ";
    case 7: return "SkalierungZ";
    case 8: return "_RELMINOR";
    case 20: return "_RelANDClr";
    default: return "";
    }
}

std::string OlLineSubIcon(f32 k) {
    switch (i32(std::lround(k))) {
    case 0: return "RelLLin";
    case 1: return "RelLParab";
    case 2: return "RelLCUBIC";
    default: return "";
    }
}

// ---- The browser ------------------------------------------------------------------

struct TOlBrowser {
    TObjectBrowserLayout layout;
    TObjectWindow objects;
    i32 index = 0, last = 0;
    TScreenWindow tip;
    bool tipOpen = false;
    i32 tipButton = -1;
};

// The redraw callback takes no arguments and finds the browser here. The pointer is set before the
// window opens, because the callback draws nothing without it, and cleared after the window has
// closed.
TOlBrowser* OlCurrent = nullptr;

void DrawBrowserNumber(const TOlBrowser& b) {
    const TButtonRec& r = b.layout.numberBox;
    GdiFillRect(r.left, r.top, r.right, r.bottom, 0xFFFFFF);
    DrawSunkenFrame(r.left, r.top, r.right, r.bottom);
    SetBkOpaque(false);
    SetDrawColor(kBlack);
    std::string s = std::to_string(b.index + 1);
    if (s.size() < 4) s.insert(0, 4 - s.size(), ' ');
    TextOutSmall(r.left + 4, r.top + 5, s);
}

// For k from 0 to 4, icon k belongs to actions[k], to tip k and to the action code kBrowseEdit +
// k, so these orders have to change together.
const char* const kOlActionIcons[6] = {"RelVAZEdit", "SortUmkehr", "Loeschen", "Kopieren_W", "Einfuegen", "_RELACTIV"};
// The order last, next, previous, first is repeated in OlStepButton and in the target table of
// BrowserClick.
const char* const kOlStepIcons[4] = {"_PALetzter", "_PANaechster", "_PAVorher", "_PAErster"};
const char* const kOlStepPressed[4] = {"D_Letzter", "D_Naechster", "D_Vorher", "D_Erster"};

const TButtonRec& OlStepButton(const TObjectBrowserLayout& l, int k) {
    return k == 0 ? l.last : k == 1 ? l.next : k == 2 ? l.previous : l.first;
}

void DrawObjectBrowser() {
    if (OlCurrent == nullptr) return;
    const TOlBrowser& b = *OlCurrent;
    const TObjectBrowserLayout& l = b.layout;
    const TScreenWindow& w = l.window;
    HideMouseCursor();
    DrawStyledButton(w.left, w.top, w.right, 19, OlText(kMsgOlCaption), w.bottom);
    DrawColourIconButton("Abbruch", l.cancel, kOlFace, false);
    DrawColourIconButton("HilfeText", l.help, kOlFace, false);
    DrawColourIconButton("Nummer", l.number, kOlFace, false);
    for (int k = 0; k < 4; ++k) DrawColourIconButton(kOlStepIcons[k], OlStepButton(l, k), kOlFace, false);
    for (int k = 0; k < 5; ++k) DrawColourIconButton(kOlActionIcons[k], l.actions[std::size_t(k)], kOlFace, false);
    DrawBrowserNumber(b);
    DrawObjectList(l.list, b.objects);
}

void OlCloseTip(TOlBrowser& b);

void OpenObjectBrowser(TOlBrowser& b) {
    OlCurrent = &b;
    HideMouseCursor();
    OpenScreenWindowCB(DrawObjectBrowser, b.layout.window);
    DrawObjectBrowser();
    DrawLayerObjectAt(b.objects.position, kOlCurrentColour);
}

// The list index and the current object's position handed out; the window
// closes with its background.
void CloseObjectBrowser(TOlBrowser& b, TBrowserResult& out) {
    OlCloseTip(b);
    out.index = b.index;
    out.position = b.objects.position;
    CloseScreenWindowCB(b.layout.window);
    OlCurrent = nullptr;
}

// The window of objects around the index read again and the list drawn.
void RefreshBrowserList(TOlBrowser& b) {
    b.objects = LoadObjectWindow(OlLayer(), b.index);
    DrawObjectList(b.layout.list, b.objects);
    DrawBrowserNumber(b);
}

// Moves the highlight: the object at the old position is painted back before the refresh replaces
// that position, then the new one is marked. An index out of range is clamped, so 12 with last 9
// goes to 9. A position below 0 paints nothing.
void BrowserGoTo(TOlBrowser& b, i32 n) {
    if (b.objects.position >= 0) DrawLayerObjectAt(b.objects.position, kOlNormalColour);
    b.index = std::clamp(n, 0, b.last);
    RefreshBrowserList(b);
    if (b.objects.position >= 0) DrawLayerObjectAt(b.objects.position, kOlCurrentColour);
}

void OlCloseTip(TOlBrowser& b) {
    if (!b.tipOpen) return;
    CloseScreenWindow(b.tip);
    b.tipOpen = false;
    b.tipButton = -1;
}

// Called on the idle passes of the browser loop. Nothing happens while the pointer stays on the
// same button, so the tip does not flicker; leaving the buttons closes it.
void BrowserButtonTips(TOlBrowser& b, i32 mx, i32 my) {
    static constexpr i16 kTips[5] = {kMsgOlTipEdit, kMsgOlTipOrder, kMsgOlTipDelete, kMsgOlTipCopy,
                                     kMsgOlTipReplace};
    i32 over = -1;
    for (int k = 0; k < 5; ++k)
        if (PointInRect(b.layout.actions[std::size_t(k)], mx, my)) over = k;
    if (over == b.tipButton) return;
    OlCloseTip(b);
    if (over < 0) return;
    const TButtonRec& r = b.layout.actions[std::size_t(over)];
    const std::string text = OlText(kTips[over]);
    const i32 width = TextWidthSmall(text) + 12;
    i32 left = r.left + 4;
    const i32 column = ScreenWidth - kSidePanelWidth;
    // Keeps the tip out of the side panel: with the panel starting at 1000, a tip 100 wide that
    // would begin at 950 is moved to 900.
    if (left + width > column) left = column - width;
    b.tip.left = i16(std::max(left, 0));
    b.tip.right = i16(b.tip.left + width);
    b.tip.top = i16(r.bottom + 4);
    b.tip.bottom = i16(b.tip.top + 24);
    b.tip.rows = RowsForHeight(24);
    OpenScreenWindow(b.tip);
    GdiFillRect(b.tip.left, b.tip.top, b.tip.right, b.tip.bottom, 0xE1FFFF);
    DrawRaisedFrame(b.tip.left, b.tip.top, b.tip.right, b.tip.bottom);
    SetBkOpaque(false);
    SetDrawColor(kBlack);
    TextOutSmall(b.tip.left + 6, b.tip.top + 6, text);
    b.tipOpen = true;
    b.tipButton = over;
}

// The user sees numbers from 1 while the browser counts from 0, hence the one added here and taken
// off below. The browser is redrawn after the stepper even on a cancel, which leaves the index
// alone.
void BrowserNumberInput(TOlBrowser& b) {
    f32 value = f32(b.index + 1);
    u8 result = 0;
    StepperInput(OlText(kMsgOlNumber), i16(b.layout.window.left / 8), i16(b.layout.window.top / 16 + 4), 1, value,
                 1.0f, f32(b.last + 1), 1.0f, 0, result);
    DrawObjectBrowser();
    if (result != kOlStepperCancelled) BrowserGoTo(b, i32(std::lround(value)) - 1);
}

// Waits for the release; true when a second press follows within 200 ms.
bool OlDoubleClick() {
    WaitMouseRelease();
    const u32 start = TickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    while (TickCount() - start < kOlDoubleClickMs) {
        MouseButtonState();
        if (!ActiveBackend()) return false;
        if (ButtonCode == 2) {
            WaitMouseRelease();
            return true;
        }
    }
    return false;
}

// true: the browser ends with action.
bool BrowserListClick(TOlBrowser& b, i32 my, i32& action) {
    // The double click is checked before the row is read, so it edits the current object wherever
    // in the list it falls. A single click therefore acts after the 200 ms wait has run out.
    if (OlDoubleClick()) {
        action = kBrowseEdit;
        return true;
    }
    const i32 r = BrowserRowAt(b.layout, my);
    if (r < 0 || r >= kObjectWindowRows) return false;
    if (r == kOlMiddleRow) {
        PreviewObjectLayer(b.objects.position);
        return false;
    }
    // The offset from the middle row is the step in the list: two rows below the middle moves on
    // by 2. Blank rows past either end lead to the first or last object.
    const i32 d = r - kOlMiddleRow;
    BrowserGoTo(b, d < 0 ? std::max(b.index + d, 0) : std::min(b.index + d, b.last));
    return false;
}

void OlPress(const TButtonRec& r, const char* icon) {
    DrawColourIconButton(icon, r, kOlFace, true);
    WaitMouseRelease();
}

// true when the key ends the browser.
bool BrowserKeys(TOlBrowser& b, i32& action) {
    // Returns at once without a key, so the browser loop keeps running. Arrow and function keys
    // arrive as two reads, a 0 followed by the scan code, which is why ReadKey is called a second
    // time.
    if (!KeyPressed()) return false;
    const u8 c = ReadKey();
    if (c == kKeyEnter) {
        action = kBrowseEdit;
        return true;
    }
    if (c == kKeyEsc) {
        action = kBrowseCancel;
        return true;
    }
    if (c != 0 || !KeyPressed()) return false;
    switch (ReadKey()) {
    case kScanUp: BrowserGoTo(b, std::max(b.index - 1, 0)); break;
    case kScanDown: BrowserGoTo(b, std::min(b.index + 1, b.last)); break;
    case kScanPgUp: BrowserGoTo(b, b.index < 9 ? 0 : b.index - 9); break;
    case kScanPgDn: BrowserGoTo(b, std::min(b.index + 9, b.last)); break;
    case kScanHome: BrowserGoTo(b, 0); break;
    case kScanEnd: BrowserGoTo(b, b.last); break;
    case kScanF9: ShowHelpEntry(kOlHelpCommand); break;
    default: break;
    }
    return false;
}

// true when the click ends the browser.
bool BrowserClick(TOlBrowser& b, i32 mx, i32 my, i32& action) {
    const TObjectBrowserLayout& l = b.layout;
    if (PointInRect(l.title, mx, my)) {
        // The tip is a window of its own and would stay behind during the drag. The button
        // rectangles are screen coordinates, so the whole layout is computed again from the new
        // corner before it is drawn.
        OlCloseTip(b);
        DragScreenWindow(b.layout.window);
        b.layout = ObjectBrowserLayoutAt(b.layout.window.left, b.layout.window.top);
        DrawObjectBrowser();
        return false;
    }
    if (PointInRect(l.cancel, mx, my)) {
        OlPress(l.cancel, "Abbruch");
        action = kBrowseCancel;
        return true;
    }
    if (PointInRect(l.number, mx, my) || PointInRect(l.numberBox, mx, my)) {
        WaitMouseRelease();
        BrowserNumberInput(b);
        return false;
    }
    for (int k = 0; k < 4; ++k) {
        if (!PointInRect(OlStepButton(l, k), mx, my)) continue;
        DrawColourIconButton(kOlStepPressed[k], OlStepButton(l, k), kOlFace, true);
        // Next and previous stay where they are at the ends of the list. The jump runs while the
        // button is still shown pressed, and the normal icon returns after the release.
        const i32 to[4] = {b.last, b.index < b.last ? b.index + 1 : b.index, b.index > 0 ? b.index - 1 : b.index, 0};
        BrowserGoTo(b, to[k]);
        WaitMouseRelease();
        DrawColourIconButton(kOlStepIcons[k], OlStepButton(l, k), kOlFace, false);
        return false;
    }
    for (int k = 0; k < 5; ++k)
        if (PointInRect(l.actions[std::size_t(k)], mx, my)) {
            OlPress(l.actions[std::size_t(k)], kOlActionIcons[k]);
            action = kBrowseEdit + k;
            return true;
        }
    if (PointInRect(l.list, mx, my)) return BrowserListClick(b, my, action);
    if (PointInRect(l.help, mx, my)) {
        WaitMouseRelease();
        ShowHelpEntry(kOlHelpCommand);
    }
    return false;
}

// ---- The order panel ------------------------------------------------------------------

TButtonRec OlPanelList(const TScreenWindow& w) {
    return ButtonRec(1, w.left + 4, w.top + 28, w.right - 4, w.bottom - 4);
}

void DrawObjectListPanel(const TScreenWindow& w, i32 index) {
    HideMouseCursor();
    DrawStyledButton(w.left, w.top, w.right, 19, OlText(kMsgOlCaption), w.bottom);
    DrawObjectList(OlPanelList(w), LoadObjectWindow(OlLayer(), index));
}

void OlAfterChange() {
    DrawReliefOverlays();
    DrawContourNumbers(OlLayer());
}

}  // namespace

void OpenObjectListPanel(TScreenWindow& panel) {
    panel.right = i16(ScreenWidth - kSidePanelWidth - 1);
    panel.left = i16(panel.right - kOlWidth);
    panel.top = i16(ViewTop + 1);
    panel.bottom = i16(panel.top + kOlPanelHeight);
    panel.rows = RowsForHeight(kOlPanelHeight);
    HideMouseCursor();
    OpenScreenWindow(panel);
}

// ---- Rows ------------------------------------------------------------------------------

TObjectRowData DescribeReliefObject(f32 tag) {
    // Goes from the start record's value to the property block, from there to the op, and reads
    // the stored values by the op's schema. The braces fill type icon, mode icon, sub icon and
    // text in that order; the mode icon is left empty in the cases and set after the switch. A tag
    // without a block, or an op that is not in the table, gives an empty row.
    TObjectRowData d;
    const i32 n = PropertyBlockOfZ(tag);
    if (n <= 0) return d;
    const i16 op = PropertyTypeOf(n);
    if (ReliefOpRowOf(op) == nullptr) return d;
    const TOlValues v = OlReadValues(n, op);
    const auto fv = [&](std::size_t i) { return FormatObjectValue(v.k(i)); };
    switch (op) {
    case -995: {
        const std::size_t count = v.numbers.size();
        bool four = false;
        // A nonzero value among the last three numbers selects the caption 4P, otherwise it is 3P.
        // A record with fewer than three numbers is checked from its start, which keeps the index
        // from going below zero.
        for (std::size_t i = count >= 3 ? count - 3 : 0; i < count; ++i) four = four || v.numbers[i] != 0.0f;
        d = {"PSchraege", "", "", std::string(four ? "4P" : "3P") + " " + OlMenuText(1721)};
        break;
    }
    case -994: d = {"PStuetzpkt", "", "", v.name()}; break;
    case -993: d = {"RelRand", "", "", fv(1) + " " + v.name()}; break;
    case -992: d = {"RelStrecke", "", "", v.name()}; break;
    case -991: d = {"RelLinAusgl", "", OlLineSubIcon(v.k(7)), OlMenuText(1725)}; break;
    case -990: d = {"ReliefImport", "", "", v.name()}; break;
    case -989: d = {"PEllipse", "", "", FormatObjectValue(-v.k(1)) + " " + OlMenuText(1727)}; break;
    case -988: d = {"VerlBezStrecke", "", "", fv(1) + " " + fv(2)}; break;
    case -987: d = {"RelKontZyl", "", "", v.name()}; break;
    case -986: d = {"RelLinienVerl", "", "", v.name()}; break;
    case -985: {
        const i32 k8 = i32(std::lround(v.k(8)));
        d = {"RelSpiegSchn", "", k8 == 0 || k8 == 2 ? "RelLParab" : k8 == 5 ? "RelLCUBIC" : "", fv(1) + " " + fv(2)};
        break;
    }
    case -984: d = {"RelGitter", "", "", v.name() + " " + fv(1)}; break;
    case -983: d = {"Eingabe", "", "", v.name()}; break;
    case -982: d = {"SelSurfScheitK", "", "", fv(1) + " " + fv(2)}; break;
    case -981: d = {"RelMauerWerk", "", "", fv(1) + " " + fv(2)}; break;
    case -980: d = {"SurfSpline", "", "", fv(2) + "x" + fv(3)}; break;
    case -979: d = {"RelSand", "", "", fv(2) + " " + fv(3)}; break;
    case -978: {
        const i32 k2 = i32(std::lround(v.k(2)));
        // Forms 1 to 6 take the message that many places after the base; another value, such as 9,
        // takes the base text itself.
        d = {"ZeBohrung", "", "", OlText(i16(kMsgOlPointFormOther + (k2 >= 1 && k2 <= 6 ? k2 : 0)))};
        break;
    }
    case -977: d = {"FuellenJA", "", "", v.name()}; break;
    case -976: d = {"BAHNGLAE", "", "", fv(3) + " " + fv(1) + " " + OlMenuText(1773)}; break;
    case -975: d = {"RelKont", "", "", v.name()}; break;
    case -974: d = {"RelLayerEinf", "", "", "#" + std::to_string(i32(std::lround(v.k(1))))}; break;
    case -973: d = {"Effekt3D", "", "", fv(1) + " " + OlMenuText(1805)}; break;
    case -972: d = {"PPolyRad", "", "", OlMenuText(1807)}; break;
    case -971: d = {"RichtFlaech", "", "", v.name() + " " + fv(1)}; break;
    case -970: d = {"RelPolyAusgl", "", OlLineSubIcon(v.k(3)), OlMenuText(1809)}; break;
    case -969: d = {"RelKordel", "", "", v.name()}; break;
    case -968: d = {"_BallFlaeche1", "", "", fv(1) + " " + OlMenuText(1811)}; break;
    // The 3D line shows its first value, its depth.
    case -967: d = {"_RELLIN3D", "", "", fv(1) + " " + OlMenuText(1812)}; break;
    case -966: d = {"_RELKETTE", "", "", fv(1) + " " + fv(2) + " " + fv(3)}; break;
    case -965: d = {"_RELMUSTERFL", "", "", v.text()}; break;
    case -964: d = {"_RELWEAVE", "", "", v.text()}; break;
    case -963: d = {"AbrSpirale", "", "", v.text()}; break;
    case -962: d = {"_RELHAMMER", "", "", fv(9) + " " + fv(10)}; break;
    case -961: d = {"_RWEAVES1", "", "", v.text()}; break;
    case -960: d = {"_RMUSTERLINE", "", "", fv(1) + " " + v.text()}; break;
    case -959: d = {"_LEITKURVE", "", "", fv(2) + " " + v.text()}; break;
    case -958: {
        const i32 procedure = i32(std::lround(v.k(1)));
        d = {"_SCULPING", "", "", SculptProcedureCaption(procedure) + " " + (procedure == 1 ? v.name() : std::string())};
        break;
    }
    case -957: d = {"RelKordel", "", "", "Band " + fv(1)}; break;
    default: return TObjectRowData{};
    }
    // Stands after the switch because each case assigns the whole row and would wipe a mode icon
    // set earlier.
    d.modeIcon = OlModeIcon(i32(StoredCombineMode(n, op)));
    if (d.text.size() > 50) d.text.resize(50);
    return d;
}

// Draws number, icons and text from left to right, moving x along. An icon without a name takes no
// room, so the next icon or the text closes up.
void DrawObjectListRow(const TButtonRec& list, i32 y, i32 ordinal, bool current, f32 tag) {
    const i32 l = list.left, r = list.right;
    const std::string number = std::to_string(ordinal);
    SetDrawColor(current ? kOlCurrentColour : kOlOrdinalColour);
    TextOutSmallSized(l, y + 2, number, 5, 12);
    i32 x = l + std::max(TextWidthSmallSized(number, 5, 12) + 4, 14);
    const TObjectRowData d = DescribeReliefObject(tag);
    for (const std::string* icon : {&d.typeIcon, &d.modeIcon, &d.subIcon}) {
        if (icon->empty()) continue;
        // The icons' grey key colour is replaced by the row's own background: white on the band of
        // the current row, the list fill elsewhere.
        DrawNamedBitmapKeyed(x, y, 16, 16, *icon, kOlIconKey, ColorRefToPixel(u32(current ? 0xFFFFFF : kOlListFill)));
        x += 20;
    }
    // Characters are dropped from the end until the text stops 2 pixels inside the list. The test
    // for an empty text ends the loop when even the start lies too far right.
    std::string text = d.text;
    while (!text.empty() && x + TextWidthSmallSized(text, 5, 12) > r - 2) text.pop_back();
    SetDrawColor(kBlack);
    TextOutSmallSized(x, y + 2, text, 5, 12);
}

// Draws the rows of a window that has already been loaded. A place whose entry is not a start
// record stays blank, and drawing stops before a row that would cross the lower edge.
void DrawObjectList(const TButtonRec& list, const TObjectWindow& w) {
    HideMouseCursor();
    const i32 l = list.left, t = list.top, r = list.right, b = list.bottom;
    GdiFillRect(l, t, r, b, kOlListFill);
    // The white band lies behind the middle row at fixed offsets, which fit a 16-pixel row
    // beginning at 160. It has to move when the row height or the middle row changes.
    GdiFillRect(l - 3, t + 159, r + 2, t + 176, 0xFFFFFF);
    SetBkOpaque(false);
    for (i32 row = 0; row < kObjectWindowRows; ++row) {
        const TVectorRecord& e = w.entries[std::size_t(row)];
        if (e.kind != kOlMove) continue;
        const i32 y = t + kOlRowHeight * row;
        if (y + kOlRowHeight > b + 1) break;
        // Turns the row into the object's number counted from 1: with index 4 the middle row shows
        // 5 and the row above it 4.
        DrawObjectListRow(list, y, w.index - kObjectWindowHalf + row + 1, row == kOlMiddleRow, e.value);
    }
}

void DrawLayerObjectAt(i32 position, i16 colour) {
    std::vector<TVectorRecord> all;
    if (!ReadRecordFile(OlLayer(), all)) return;
    std::vector<TVectorRecord> contour = ContourAt(all, position);
    if (contour.empty()) return;
    if (colour == kOlCurrentColour)
        for (TVectorRecord& r : contour) {
            // The highlight leaves out pen-up travels by turning them into moves. The change is
            // made to the records in memory, not to the file.
            const f32 z = r.value;
            if (r.kind == kOlDraw && z <= kOlPenUp) r.kind = kOlMove;
        }
    DrawRecordArray(contour.data(), i32(contour.size()), kRopCopy, colour);
    FlushPolygonBuffer();
}

// Draws the relief as a small image, shrunk to fit the box but not enlarged, by taking the nearest
// stored point for each pixel. A raster with no rows or with float heights is not shown. The rows
// are freed on both ways out.
void DrawReliefFilePreview(const std::string& file, const TButtonRec& box) {
    TReliefRaster raster;
    LoadReliefRecord(file, raster);
    if (raster.Rows() == 0 || raster.IsFloat()) {
        FreeReliefRecordRows(raster);
        return;
    }
    const TReliefHeader& h = raster.header;
    const i32 width = box.right - box.left, height = box.bottom - box.top;
    const i32 columns = h.columns, rows = h.rows;
    // The smaller ratio keeps the proportions. A relief of 2000 columns and 1000 rows in a box of
    // 224 by 183 gets min(0.112, 0.183, 1) = 0.112 and is shown about 224 wide and 112 high.
    const f64 s = std::min({f64(width) / columns, f64(height) / rows, 1.0});
    const i32 shownColumns = std::min(width, i32(columns * s)), shownRows = std::min(height, i32(rows * s));
    auto table = std::make_unique<std::array<u8, 65536>>();
    BuildHeightColourTable(h.zmax, h.zmin, *table);
    std::vector<u8> pixels(std::size_t(std::max(shownColumns, 1)), 0);
    const TGreyImage image{u16(shownColumns), 1, pixels.data()};
    for (i32 j = 0; j < shownRows; ++j) {
        // Lets the user break off a slow preview. The comma expression polls the mouse first so
        // that ButtonCode is current.
        if (TakeEscKey() || (MouseButtonState(), ButtonCode != 0)) break;
        // Rows from the bottom of the panel up: row j is the j-th from the
        // relief's bottom.
        const i32 fileRow = std::min(i32(std::lround(j / s)), rows - 1);
        // Row 0 of the raster is the top one, so the count from the bottom is turned round: with
        // 1000 rows, fileRow 0 reads row 999. Rounding could reach the row count itself, hence the
        // limit above.
        const i16* row = raster.Row(rows - 1 - fileRow);
        for (i32 i = 0; i < shownColumns; ++i) {
            const i32 c = std::min(i32(std::lround(i / s)), columns - 1);
            const i32 v = row[c];
            pixels[std::size_t(i)] = v < h.zmin ? u8(kOlUnsetColour) : (*table)[std::size_t(std::clamp(v, 0, 65535))];
        }
        DrawGreyImage(box.left, box.bottom - 1 - j, image);
    }
    FreeReliefRecordRows(raster);
}

void PreviewObjectLayer(i32 position) {
    // Shows the backup file kept for the object at position, in a panel left of the browser, until
    // there is input. It returns silently when the layer cannot be read, no object start with a
    // property block is found, or the file fails its check.
    std::vector<TVectorRecord> all;
    if (!ReadRecordFile(OlLayer(), all) || position < 0) return;
    i32 n = 0;
    constexpr std::size_t kReadLimit = 200000;
    for (std::size_t k = std::size_t(position); k < all.size() && k < std::size_t(position) + kReadLimit; ++k)
        if (IsObjectStart(all[k])) {
            n = PropertyBlockOfZ(all[k].value);
            break;
        }
    if (n < 1) return;
    const std::string cache = ReliefBackupName(n);
    // A damaged cache (no columns, cut short) shows no preview.
    if (CheckReliefFile(cache) != TReliefCheck::Ok) return;
    // Without an open browser the default layout supplies the place for the panel.
    const TObjectBrowserLayout l = OlCurrent ? OlCurrent->layout : ObjectBrowserLayout();
    TScreenWindow panel;
    panel.right = i16(l.window.left - 1);
    panel.left = i16(std::max(0, panel.right - kOlPreviewWidth));
    panel.top = l.window.top;
    panel.bottom = i16(panel.top + kOlPreviewHeight);
    panel.rows = RowsForHeight(kOlPreviewHeight);
    HideMouseCursor();
    OpenScreenWindow(panel);
    DrawStyledButton(panel.left, panel.top, panel.right, 19, " ", panel.bottom);
    // The click that asked for the preview must be over before drawing starts, because
    // DrawReliefFilePreview stops at a pressed button.
    WaitMouseRelease();
    DrawReliefFilePreview(cache, ButtonRec(1, panel.left + 4, panel.top + 4, panel.right - 4, panel.bottom - 4));
    // A click that broke off the drawing is let go first, so that it does not also count as the
    // input that closes the panel. The release after the input keeps the closing click from
    // reaching the browser.
    WaitMouseRelease();
    WaitForInput();
    WaitMouseRelease();
    CloseScreenWindow(panel);
}

// ---- The browser ------------------------------------------------------------------------

TObjectBrowserLayout ObjectBrowserLayoutAt(i32 left, i32 top) {
    // The rectangles are absolute screen coordinates derived from the upper left corner. With left
    // 100 the right edge is 292, the help button covers 244 to 266, the cancel button 268 to 290,
    // and the title, which is the drag area, ends before them at 243. The list takes the height
    // between step buttons and action buttons.
    TObjectBrowserLayout l;
    TScreenWindow& w = l.window;
    w.left = i16(left);
    w.top = i16(top);
    w.right = i16(left + kOlWidth);
    w.bottom = i16(top + kOlHeight);
    w.rows = RowsForHeight(kOlHeight);
    const i32 r = w.right;
    l.title = ButtonRec(1, left, top, r - 49, top + 22);
    l.cancel = ButtonRec(1, r - 24, top + 2, r - 2, top + 24);
    l.help = ButtonRec(1, r - 48, top + 2, r - 26, top + 24);
    const i32 y2 = top + 26;
    l.number = ButtonRec(1, left + 4, y2, left + 26, y2 + 22);
    l.numberBox = ButtonRec(1, left + 28, y2 + 2, left + 64, y2 + 20);
    l.last = ButtonRec(1, r - 26, y2, r - 4, y2 + 22);
    l.next = ButtonRec(1, r - 49, y2, r - 27, y2 + 22);
    l.previous = ButtonRec(1, r - 72, y2, r - 50, y2 + 22);
    l.first = ButtonRec(1, r - 95, y2, r - 73, y2 + 22);
    const i32 yb = w.bottom - 28;
    for (int k = 0; k < 6; ++k)
        l.actions[std::size_t(k)] = ButtonRec(k < 5 ? 1 : 0, left + 4 + 37 * k, yb, left + 4 + 37 * k + 36, yb + 24);
    l.list = ButtonRec(1, left + 4, y2 + 24, r - 4, yb - 2);
    return l;
}

TObjectBrowserLayout ObjectBrowserLayout() {
    const i32 column = ScreenWidth - kSidePanelWidth;
    return ObjectBrowserLayoutAt(column - kOlWidth, ViewTop + 1);
}

// Counts 16-pixel rows from 4 below the list's top: with the top at 100, y 136 is row 2. The
// result is not limited to the rows shown, so the caller checks the range.
i32 BrowserRowAt(const TObjectBrowserLayout& l, i32 y) {
    const i32 d = y - l.list.top - 4;
    return d / kOlRowHeight;  // toward zero: the margin above the first row counts as row 0
}

// Runs the window until a key, a button or a click ends it and hands back the action without
// carrying it out. Each pass looks at keys first, then buttons, then the wheel and last the tips.
TBrowserResult RunReliefObjectBrowser() {
    TBrowserResult out;
    TOlBrowser b;
    b.layout = ObjectBrowserLayout();
    b.index = RelObjBrowserPos;
    b.objects = LoadObjectWindow(OlLayer(), b.index);
    if (b.objects.count == 0) return out;
    b.index = b.objects.index;
    b.last = b.objects.count - 1;
    OpenObjectBrowser(b);
    // Waits until the button that opened the browser is up; otherwise that press could be read as
    // a click inside it.
    WaitMouseRelease();
    i32 action = kBrowseCancel;
    for (;;) {
        if (!ActiveBackend()) break;
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        if (BrowserKeys(b, action)) break;
        if (ButtonCode == 2) {
            if (BrowserClick(b, mx, my, action)) break;
            continue;
        }
        if (ButtonCode == 4) {
            WaitMouseRelease();
            action = kBrowseCancel;
            break;
        }
        if (WheelDelta != 0) {
            // Towards the user: the next object.
            BrowserGoTo(b, WheelDelta < 0 ? std::min(b.index + 1, b.last) : std::max(b.index - 1, 0));
            // Cleared once used, so that one turn of the wheel does not step again in the next
            // pass.
            WheelDelta = 0;
        }
        BrowserButtonTips(b, mx, my);
    }
    out.action = action;
    CloseObjectBrowser(b, out);
    return out;
}

// Carries out the chosen action once the browser window has closed. The action cases from edit to
// replace remember the index for the next opening; a cancel keeps the old one and paints the
// highlighted object back in its normal colour. A position below 0 means there is no object to act
// on.
void ReliefObjectBrowserCommand() {
    const TBrowserResult r = RunReliefObjectBrowser();
    if (r.position < 0) return;
    switch (r.action) {
    case kBrowseEdit:
        RelObjBrowserPos = r.index;
        if (CopyLayerObjectToSelection(OlLayer(), r.position)) {
            SelectionPresent = true;
            WaitMouseRelease();
            OpenReliefToolByOp();
        }
        break;
    case kBrowseOrder:
        RelObjBrowserPos = r.index;
        WaitMouseRelease();
        ReliefObjectOrderMenu(r.position);
        break;
    case kBrowseDelete:
        RelObjBrowserPos = r.index;
        DeleteBrowsedObject(r.position);
        break;
    case kBrowseCopy:
        RelObjBrowserPos = r.index;
        if (CopyLayerObjectToSelection(OlLayer(), r.position)) {
            SelectionPresent = true;
            ReturnSelectionToPool();
        }
        break;
    case kBrowseReplace:
        RelObjBrowserPos = r.index;
        WaitMouseRelease();
        ReplaceObjectContours(r.position);
        break;
    case kBrowseNone: break;
    default: DrawLayerObjectAt(r.position, kOlNormalColour); break;
    }
}

// ---- Order --------------------------------------------------------------------------------

void ReliefObjectOrderCommand() {
    if (FileSizeOf(OlLayer()) <= kNoObjectLayerBytes) {
        ShowErrorNumber(kMsgRoNoData);
        return;
    }
    DrawContourNumbers(OlLayer());
    TPointInput point{};
    InputPoint(MessageText(kMsgOlOrderPick, 39), point);
    if (point.kind != 10) return;
    const f32 x = point.x, y = point.y;
    const i32 p = NearestObjectContour(OlLayer(), x, y);
    if (p < 0) return;
    bool found = false;
    SelectContourAt(OlLayer(), point, 3, found);
    SelectionPresent = found;
    ReliefObjectOrderMenu(p);
}

// Moves one object through the order of the layer file, which is changed at each step. Its place
// index, counted from 0, and its file position p must be kept together, as the next step starts
// from both. With fewer than two objects there is nothing to order, and it returns before an undo
// state is saved.
void ReliefObjectOrderMenu(i32 position) {
    const std::string layer = OlLayer();
    const i32 count = CountObjectStarts(layer);
    if (count < 2) return;
    const i32 last = count - 1;
    i32 index = std::max(ObjectIndexAt(layer, position), 0);
    SaveUndoState(kUndoReliefObjects);
    const std::string kept = "VekAR3.TMP";
    // A second copy beside the undo state: leaving the menu with result 0 puts the layer file back
    // from here.
    CopyVectorFile(layer, kept);
    TScreenWindow panel;
    OpenObjectListPanel(panel);
    bool changed = false, done = false;
    i32 p = position;
    i16 result = 1;
    static constexpr i16 kCaptions[7] = {kMsgOlToNumber, kMsgOlToFront, kMsgOlToEnd, kMsgOlOneUp,
                                         kMsgOlOneDown, kMsgOlReverse, kMsgOlOk};
    static const char* const kIcons[7] = {"Nummer", "KopAusLayer", "LayVersc", "Sort1Vor", "Sort1Hinten", "SortUmkehr", "OK"};
    while (!done) {
        DrawObjectListPanel(panel, index);
        TMenuList menu;
        InitSideMenu(menu);
        menu.Title = OlText(kMsgOlOrderTitle);
        for (std::size_t k = 0; k < 7; ++k) {
            menu.Captions[k] = MessageText(kCaptions[k], -29);
            menu.Keywords[k] = kIcons[k];
            menu.States[k] = kOlStateNormal;
        }
        // The OK entry is grey until a change has succeeded, and case 7 ignores it until then.
        menu.States[6] = changed ? kOlStateOk : kOlStateGrey;
        menu.Result = 1;
        RunSideMenu(menu);
        result = menu.Result;
        if (result <= 0) break;
        switch (result) {
        case 1: {
            f32 value = f32(index + 1);
            u8 r = 0;
            StepperInput(OlText(kMsgOlNumber), i16(panel.left / 8), i16(panel.top / 16 + 4), 1, value, 1.0f, 999999.0f,
                         1.0f, 0, r);
            // The number is passed as shown, counted from 1. A successful move ends the menu; a
            // refused or cancelled one leaves it open.
            if (r != kOlStepperCancelled && MoveObjectToNumber(layer, p, i32(std::lround(value)))) done = true;
            break;
        }
        case 2:
            if (MoveObjectToFrontOrEnd(layer, p, 1)) {
                index = 0;
                changed = true;
            }
            break;
        case 3:
            if (MoveObjectToFrontOrEnd(layer, p, 0)) {
                index = last;
                changed = true;
            }
            break;
        case 4:
            if (index >= 1 && SwapObjectWithNeighbour(layer, p, 0)) {
                index -= 1;
                changed = true;
            }
            break;
        case 5:
            if (index < last && SwapObjectWithNeighbour(layer, p, 1)) {
                index += 1;
                changed = true;
            }
            break;
        case 6:
            ReverseContourOrder(layer);
            changed = true;
            break;
        case 7:
            if (changed) done = true;
            break;
        default: done = true; break;
        }
        // The object is followed to its new place.
        const TObjectWindow w = LoadObjectWindow(layer, index);
        // A move changes where the object lies in the file, so p is taken from the window around
        // its new index. After a reversal it is the other way round: p stays and the index is
        // looked up from it.
        if (w.position >= 0 && result != 6) p = w.position;
        if (result == 6) {
            index = std::max(ObjectIndexAt(layer, p), 0);
        }
        OlAfterChange();
    }
    if (result == 0) CopyVectorFile(kept, layer);
    else RelObjBrowserPos = index;
    CloseScreenWindow(panel);
    RedrawDefault();
}

// ---- Replace, delete -----------------------------------------------------------------------

void ReplaceObjectContoursCommand() {
    if (FileSizeOf(OlLayer()) <= kNoObjectLayerBytes) {
        ShowErrorNumber(kMsgRoNoData);
        return;
    }
    TPointInput point{};
    InputPoint(MessageText(kMsgOlReplacePick, 39), point);
    if (point.kind != 10) return;
    WaitMouseRelease();
    const f32 x = point.x, y = point.y;
    const i32 p = NearestObjectContour(OlLayer(), x, y);
    if (p < 0) return;
    bool found = false;
    SelectContourAt(OlLayer(), point, 3, found);
    ReplaceObjectContours(p);
}

// Gives the object at position new contours that the user picks from the pool. The picked contours
// leave the pool, so both failure branches transfer them back before the selection is cleared;
// otherwise they would be lost. Picking nothing ends the command with no undo state saved.
void ReplaceObjectContours(i32 position) {
    ClearSelection();
    ShowInfoLine(1, OlText(kMsgOlReplaceFromPool), 274, 261);
    BeepBySetting();
    InteractiveSelect(kContourPoolFile, kSelectErase);
    ResetTopStrip();
    std::vector<TVectorRecord> picked;
    if (!ReadRecordFile(kObjectSelectionFile, picked) || picked.empty()) {
        ClearSelection();
        return;
    }
    SaveUndoState(kUndoParked | kUndoReliefObjects);
    ConvertPenUpMoves(kObjectSelectionFile, 1);
    std::vector<TVectorRecord> contour;
    // Read again because ConvertPenUpMoves has worked on the file since; picked still holds the
    // records from before.
    ReadRecordFile(kObjectSelectionFile, contour);
    WriteRecordFile("VekAR3.TMP", contour.data(), i32(contour.size()));
    const TReplaceContours r = ReplaceObjectContourRecords(OlLayer(), position, contour);
    if (r == TReplaceContours::NotAnObject) {
        // The picked contours go back to the pool; the layer stays as it was.
        TransferVectorFile(kObjectSelectionFile, kContourPoolFile, kTransferDraw, kPoolColour);
        ShowError(OlText(kMsgOlNotAnObject));
    } else if (r == TReplaceContours::WriteFailed) {
        TransferVectorFile(kObjectSelectionFile, kContourPoolFile, kTransferDraw, kPoolColour);
        ShowError(MessageText(kMsgReliefWriteFailed, -39));
    }
    ClearSelection();
    Redraw("", kModeReliefSet);
}

// Dissolve, choice 2, and delete, choice 3, both take the object out of the layer and into the
// selection. Dissolve then hands it to DissolveSelectionObjects, while delete clears the selection
// and the object with it. Another choice just paints the object back from its highlight.
void DeleteBrowsedObject(i32 position) {
    const std::string layer = OlLayer();
    i16 choice = 0;
    ButtonMessageBox(MessageText(kMsgRoDeleteCaption, -39), MessageText(kMsgRoGoOn, -39),
                     MessageText(kMsgRoCancel, -39), "Abbruch", MessageText(kMsgRoDissolve, -39), "OK",
                     MessageText(kMsgRoDelete, -39), "LOESCHEN", 0, 0, choice);
    if (choice == 2) {
        SaveUndoState(kUndoParked | kUndoReliefObjects);
        // The copy must come before the removal: if it fails, the condition stops there and the
        // object stays in the layer.
        if (!CopyLayerObjectToSelection(layer, position) || !RemoveLayerObject(layer, position)) return;
        SelectionPresent = true;
        DissolveSelectionObjects();
    } else if (choice == 3) {
        SaveUndoState(kUndoReliefObjects);
        if (!CopyLayerObjectToSelection(layer, position) || !RemoveLayerObject(layer, position)) return;
        SelectionPresent = true;
        DrawSelectionInColour(ViewBackColor);
        ClearSelection();
        RedrawDefault();
    } else {
        DrawLayerObjectAt(position, kOlNormalColour);
    }
}

}  // namespace quor
