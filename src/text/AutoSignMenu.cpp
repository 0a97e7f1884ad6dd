#include "text/AutoSignMenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "drawing/LayoutLimits.h"
#include "drawing/RedrawCommands.h"
#include "drawing/TextLineExchange.h"
#include "drawing/UndoStore.h"
#include "fonts/TextLineLayout.h"
#include "fonts/TextStore.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewFurniture.h"
#include "shell/HelpWindow.h"
#include "shell/TextViewer.h"
#include "text/PlateDialog.h"
#include "text/SignDialog.h"
#include "text/SignFitting.h"
#include "text/SignPreviewPanel.h"
#include "text/SignSetFileMenu.h"
#include "text/SignSets.h"
#include "text/TextWorkspace.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr i16 kAutoSignOn = 129, kAutoSignOff = 131;
using TSignFields = std::array<TParamField, kParamOutputRecord>;

std::string AutoSignText(i16 n) { return MessageText(n, -39); }

TExtent2D AutoSignExtent(f32 width, f32 height) {
    TExtent2D e{};
    e.min = TQ2RRecord{1, 0, 0};
    e.max = TQ2RRecord{5, width, height};
    return e;
}

// A list field of message texts, the entry of value selected.
void AutoSignListField(TParamField& f, i16 label, std::initializer_list<i16> entries, i16 value) {
    SetParamField(f, AutoSignText(label), f32(value), 'A', 1, f32(entries.size()), 20, 0);
    NewPopupList(f.List);
    int k = 0;
    for (i16 e : entries) f.List->Entries[std::size_t(k++)] = MessageText(e, -20);
    f.List->Selected = std::clamp<i16>(value, 1, i16(entries.size()));
}

}  // namespace

bool SignSizeDialog() {
    CreateAutoSignState();
    TSignSetParams p = ReadSignSetParams();
    TSignFields f{};
    SetParamField(f[0], AutoSignText(2740), p.width, 'S', 1, 10000, 9, 3);
    SetParamField(f[1], AutoSignText(2741), p.height, 'S', 1, 10000, 9, 3);
    SetParamField(f[2], AutoSignText(3800), p.left, 'S', 0, 1000, 9, 3);
    SetParamField(f[3], AutoSignText(3801), p.bottom, 'S', 0, 1000, 9, 3);
    SetParamField(f[4], AutoSignText(3802), p.right, 'S', 0, 1000, 9, 3);
    SetParamField(f[5], AutoSignText(3803), p.top, 'S', 0, 1000, 9, 3);
    SetParamField(f[6], AutoSignText(2089), (LayoutOptions[0] & kOptionMargins) ? 1.0f : 0.0f, 'B', 0, 1, 1, 0);
    if (ParamDialogPlain(MessageText(kMsgSignSizeTitle, -39), f, 7) == 3) return false;
    p.width = f[0].Value;
    p.height = f[1].Value;
    p.left = f[2].Value;
    p.bottom = f[3].Value;
    p.right = f[4].Value;
    p.top = f[5].Value;
    WriteSignSetParams(p);
    LayoutOptions[0] = u8(f[6].Value != 0 ? LayoutOptions[0] | kOptionMargins : LayoutOptions[0] & ~kOptionMargins);
    LayoutLimits = AutoSignExtent(p.width, p.height);
    SetLayoutOptionValue(0, -p.left);
    SetLayoutOptionValue(1, -p.bottom);
    SetLayoutOptionValue(2, -p.right);
    SetLayoutOptionValue(3, -p.top);
    RedrawWithView(LayoutLimits, 2);
    AutoSignState->sizeSet = 1;
    AutoSignState->linesOutdated = 1;
    AutoSignState->columnsOutdated = 1;
    AutoSignState->signExtent = LayoutLimits;
    return true;
}

bool SignSetOptionsDialog() {
    TSignSetParams p = ReadSignSetParams();
    TSignFields f{};
    SetParamField(f[0], AutoSignText(3804), p.numberedList == 1 ? 1.0f : 0.0f, 'B', 0, 1, 1, 0);
    AutoSignListField(f[1], 3805, {3806, 3807, 3808}, p.fitMode);
    AutoSignListField(f[2], 3809, {3810, 3811}, p.fitScope);
    AutoSignListField(f[3], 3812, {3813, 3814, 3815}, p.fillOrder);
    if (ParamDialogPlain(MessageText(kMsgSignOptionsTitle, -20), f, 4) == 3) return false;
    p.numberedList = f[0].Value != 0 ? 1 : 0;
    p.fitMode = i16(std::clamp<long>(std::lround(f[1].Value), 1, 3));
    p.fitScope = i16(std::clamp<long>(std::lround(f[2].Value), 1, 2));
    p.fillOrder = i16(std::clamp<long>(std::lround(f[3].Value), 1, 3));
    WriteSignSetParams(p);
    return true;
}

void RedrawSignSet() {
    HideMouseCursor();
    DrawViewBackground();
    DrawWorkAreaOutline(true);
    DrawAllTextLines();
}

void EditSignTexts() {
    const TSignSetParams p = ReadSignSetParams();
    SaveUndoState(kUndoTextStore);
    EditTextLinesAsText(p.numberedList == 1);
    RedrawScreen(2);
    LoadTextBlockHeader();
    RedrawScreen(2);
}

bool AskLineRange(i32& first, i32& last, i32 count) {
    ClampLineRange(first, last, count);
    TSignFields f{};
    SetParamField(f[0], AutoSignText(3798), f32(first), 'I', 1, f32(count), 5, 0);
    SetParamField(f[1], AutoSignText(3799), f32(last), 'I', 1, f32(count), 5, 0);
    const std::string title = MessageText(kMsgSignRangeTitle, -29) + " 1.." + std::to_string(count);
    if (ParamDialogPlain(title, f, 2) == 3) return false;
    first = i32(std::lround(f[0].Value));
    last = i32(std::lround(f[1].Value));
    ClampLineRange(first, last, count);
    return true;
}

void EditSignTextList(bool plate) {
    TSignSetParams p = ReadSignSetParams();
    i32& first = plate ? p.plateFirstLine : p.firstLine;
    i32& last = plate ? p.plateLastLine : p.lastLine;
    LoadTextBlockHeader();
    const i32 count = std::clamp<i32>(TextBlockHeader.lineCount, 0, kMaxTextLines);
    if (count < 1 || !AskLineRange(first, last, count)) {
        RedrawScreen(2);
        return;
    }
    WriteSignSetParams(p);
    // Each line of the range with its current text, so that a list taken
    // back unchanged leaves the store as it was.
    const std::string file = FullPathName(kTextExchangeFile);
    if (WriteSignTextList(file, first, last, p.numberedList == 1)) {
        ShowTextFileLines(75, last - first + 1, file);
        SaveUndoState(kUndoTextStore);
        ImportTextLines(kTextStoreName, false, p.numberedList == 1, first - 1, last - 1);
        LoadTextBlockHeader();
    }
    RedrawScreen(2);
}

TMenuList AutoSignMenuList(TSignLayoutFlags flags) {
    TMenuList m;
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = i16(CursorPosY - 48);
    m.FrameStyle = 8;
    // A text record holds 39 characters: a longer cut would read the next text.
    m.Title = MessageText(kMsgAutoSignTitle, -kMessageTextLength);
    const bool any = (flags & (kSignLaidOutS | kSignLaidOutK | kSignLaidOutPlate)) != 0;
    const TSignLayoutFlags kinds = flags & 0x7F;
    struct Row {
        i16 caption, width;
        const char* keyword;
        i16 state;
    };
    const Row rows[11] = {
        {3875, kMessageTextLength, "GRENZEN", kAutoSignOn},
        {3810, 12, "_AUTOSCHILDAUSW", kAutoSignOn},
        {3838, 27, "_SCHILDKOLONNEN", kAutoSignOn},
        {3854, 25, "_SCHILDMATRIX", (flags & (kSignLaidOutS | kSignLaidOutK)) ? kAutoSignOn : kAutoSignOff},
        {2830, 16, "TEXT", any ? kAutoSignOn : kAutoSignOff},
        {1204, 16, "TEXEDIT", any ? kAutoSignOn : kAutoSignOff},
        {3872, 25, "TEXEDIT", kinds == kSignLaidOutS || kinds == kSignLaidOutK ? kAutoSignOn : kAutoSignOff},
        {3873, 25, "TEXEDIT", (flags & kSignLaidOutPlate) ? kAutoSignOn : kAutoSignOff},
        {3874, 25, "OEFFNEN", 49},
        {1456, 20, "TEXEDIT", 33},
        {1154, 20, "HilfeText", 33},
    };
    for (int k = 0; k < 11; ++k) {
        m.Captions[std::size_t(k)] = MessageText(rows[k].caption, i16(-rows[k].width));
        m.Keywords[std::size_t(k)] = rows[k].keyword;
        m.States[std::size_t(k)] = rows[k].state;
    }
    return m;
}

namespace {

// The menu's three text lines, owned by the run.
struct TAutoSignLines {
    std::array<ShortString<39>, 11> lines{};
};

bool AutoSignSizeFirst() {
    if (AutoSignState->sizeSet) return true;
    return SignSizeDialog() && AutoSignState->sizeSet;
}

void AutoSignMakePlate(TSignLayoutFlags& flags) {
    if (!PlateDialog()) return;
    DrawSignLineFrames();
    EditSignTexts();
    flags |= kSignLaidOutPlate;
}

}  // namespace

void AutoSignMenu() {
    CreateAutoSignState();
    DrawingWorkspaceActive = 2;
    RedrawScreen(2);
    TSignLayoutFlags flags = 0;
    TAutoSignLines text;
    for (int k = 0; k < 3; ++k) text.lines[std::size_t(k)] = MessageText(i16(3868 + k), -39);
    for (;;) {
        TMenuList m = AutoSignMenuList(flags);
        m.TextLines = text.lines.data();
        CurrentCommand = 1319;
        RunMenuList(m);
        if (m.Result <= 0) break;
        const bool on = m.Result >= 1 && m.Result <= 11 && m.States[std::size_t(m.Result - 1)] != kAutoSignOff;
        if (!on) continue;
        switch (m.Result) {
        case 1: SignSizeDialog(); break;
        case 2:
            if (AutoSignSizeFirst() && SignDialogS()) {
                DrawSignLineFrames();
                EditSignTexts();
                flags = kSignLaidOutS;
                FitSignTexts(true);
            }
            break;
        case 3:
            if (AutoSignSizeFirst() && SignDialogK()) {
                DrawSignLineFrames();
                EditSignTexts();
                flags = kSignLaidOutK;
            }
            break;
        case 4:
            AutoSignState->plateSignKind = (flags & kSignLaidOutS) ? kPlateSingleSigns : kPlateTableSigns;
            AutoSignMakePlate(flags);
            FitSignTexts(false);
            break;
        case 5:
            RunTextWorkspaceFromMenu();
            FitSignTexts(false);
            break;
        case 6:
            DrawSignLineFrames();
            EditSignTexts();
            FitSignTexts(false);
            break;
        case 7:
            DrawSignLineFrames();
            EditSignTextList(false);
            FitSignTexts(false);
            break;
        case 8:
            DrawSignLineFrames();
            EditSignTextList(true);
            FitSignTexts(false);
            break;
        case 9:
            SignSetFileMenu(flags);
            if ((flags & kSignPlatePending) && (flags & kSignLaidOutPlate)) {
                flags &= ~kSignPlatePending;
                AutoSignMakePlate(flags);
            }
            break;
        case 10:
            SignSetOptionsDialog();
            FitSignTexts(false);
            RedrawSignSet();
            break;
        case 11: ShowHelpNumber(1319); break;
        default: break;
        }
    }
    DrawingWorkspaceActive = 1;
    RedrawScreen(2);
}

}  // namespace quor
