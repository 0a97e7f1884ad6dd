/*
 * Leads the user through a serial-sign job, with one TSerialSignParams as the shared state:
 * SerialSignMenu reads it from the parameter store and hands it by reference to the dialogs and
 * the generation loop. The sign texts stay in their text file instead, so the preview and each run
 * read that file anew. Generation and the marker dialog store the settings at once; the menu asks
 * about storing them when it ends after the settings dialog was opened. The guided command sets
 * the layout limits first, because the sign grid is computed from them.
 */
#include "text/SerialSignMenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "drawing/FontChooserDialog.h"
#include "drawing/LayoutLimitsDialog.h"
#include "exchange/TextPathExportCommands.h"
#include "fonts/ByteFile.h"
#include "fonts/TextOptionDialog.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/WindowTitle.h"
#include "shell/SaveQuestion.h"
#include "shell/TextFiles.h"
#include "shell/TextViewer.h"
#include "text/SerialSignWindow.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/ToolDialog.h"
#include "ui/ButtonBox.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kSerialEntryOn = 129, kSerialEntryChosen = 130;
constexpr i16 kMsgSerialBorderTitle = 1171,
              kMsgSerialFillTitle = 4702, kMsgSerialButtonKeep = 4705, kMsgSerialTooWideTitle = 4706,
              kMsgSerialButtonShrink = 3150, kMsgSerialButtonDialog = 2830;
const char* const kSerialBorderKeywords[4] = {"RandKein", "RandRahmen", "RandEcke", "RandPunkt"};

std::string SerialText(i16 n) { return MessageText(n, -kMessageTextLength); }

}  // namespace

// Messages 1172 to 1175 are the captions of kinds 0 to 3, so captions, keywords and kind values
// must keep the same order. The list counts its entries from 1: picking the third gives Result 3
// and stores kind 2. A result outside 1 to 4 leaves the kind as it was.
void PickSignBorderKind(TSerialSignParams& p) {
    TMenuList m;
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = i16(CursorPosY - 16);
    m.Title = SerialText(kMsgSerialBorderTitle);
    for (int k = 0; k < 4; ++k) {
        m.Captions[std::size_t(k)] = SerialText(i16(1172 + k));
        m.Keywords[std::size_t(k)] = kSerialBorderKeywords[k];
        m.States[std::size_t(k)] = k == p.borderKind ? kSerialEntryChosen : kSerialEntryOn;
    }
    RunMenuList(m);
    if (m.Result >= 1 && m.Result <= 4) p.borderKind = i16(m.Result - 1);
}

// Entry 1 stores direction 0 and entry 2 direction 1. SerialSignBox tests for 1 alone, which
// starts with the bottom row, and treats other values as filling from the top.
void ChooseFillDirection(TSerialSignParams& p) {
    TMenuList m;
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = i16(CursorPosY - 16);
    m.Title = SerialText(kMsgSerialFillTitle);
    m.Captions[0] = SerialText(4703);
    m.Captions[1] = SerialText(4704);
    m.Keywords[0] = "ReiheOben";
    m.Keywords[1] = "ReiheUnten";
    m.States[0] = p.fillDirection == 0 ? kSerialEntryChosen : kSerialEntryOn;
    m.States[1] = p.fillDirection == 1 ? kSerialEntryChosen : kSerialEntryOn;
    RunMenuList(m);
    if (m.Result == 1 || m.Result == 2) p.fillDirection = u8(m.Result - 1);
}

// The layout area comes first because it sets the view in which the boxes are then placed. If 24
// signs are wanted and the grid holds 20, those 20 are drawn and the message follows.
void PreviewSerialSignGrid(const TSerialSignParams& p) {
    HideMouseCursor();
    DrawSerialLayoutArea(LayoutLimits);
    const int fit = SerialSignsThatFit(p, LayoutLimits);
    for (int s = 0; s < fit; ++s) {
        const TSerialBox box = SerialSignBox(p, LayoutLimits, s);
        DrawSignBox(box, SerialDataFrame(p, box));
    }
    if (fit < p.signCount) ShowError(SerialText(kMsgSerialGridShort));
}

void SignMarkerDialog(TSerialSignParams& p) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], SerialText(2446), 0, 'T', 0, 0, 1, 0);
    f[0].Text = std::string(1, p.numberMarker);
    SetParamField(f[1], SerialText(2447), 0, 'T', 0, 0, 1, 0);
    f[1].Text = std::string(1, p.insertMarker);
    if (ParamDialogPlain(SerialText(2448), f, 2) == 3) return;
    // An emptied field keeps the old marker, since a marker has to be one character; of a longer
    // text the first character counts.
    if (f[0].Text.Length() > 0) p.numberMarker = f[0].Text.View()[0];
    if (f[1].Text.Length() > 0) p.insertMarker = f[1].Text.View()[0];
    // This writes the whole record, so settings changed earlier in the menu are stored along with
    // the markers.
    WriteSerialSignParams(p);
}

void EditSerialText() {
    // A missing list is created empty, so that the viewer opens on a file that exists.
    if (!bytefile::Exists(kSerialTextName)) CreateEmptyFile(kSerialTextName);
    ShowTextFile(FullPathName(kSerialTextName), 75, 0);
}

bool ImportSerialTextFromTable() {
    const std::string file = FullPathName(kSerialTextName);
    std::string text;
    if (!ReadTextFileAll(file, text)) return false;
    // Written beside the list and put in its place in one step: a failed
    // write leaves the old list as it was.
    if (!WriteTextFileSafely(file, SplitTableLines(text, '\t', std::string()))) {
        ShowError(SerialText(kMsgSerialListNotWritten));
        return false;
    }
    return true;
}

// Uses the strip above the menu, whose list starts at row 160. Lines start at y 28 and step by 11
// up to 139 at most, which gives 11 lines with the last at 138, each cut to (220 - 8) / 5 = 42
// characters. Without a list file nothing is drawn.
void ShowSerialTextPreview() {
    const i32 left = ScreenWidth - 220, right = ScreenWidth, top = 0, bottom = 159;
    TSignTextList list;
    if (!LoadSignTextList(kSerialTextName, list)) return;
    GdiFillRect(left, top, right, bottom, ColorCodeToRgb(kFace));
    SetDrawMode(kRopCopy, 0);
    GdiFrameRect(left, top, right, bottom);
    SetBkOpaque(false);
    TextOutSmall(left + 6, top + 6, SerialText(2428));
    std::size_t k = 0;
    for (i32 y = 28; y <= bottom - 20 && k < list.lines.size(); y += 11, ++k) {
        // About 5 pixels a character in the small font.
        TextOutSmall(left + 4, y, list.lines[k].substr(0, std::size_t((right - left - 8) / 5)));
    }
}

// Each pass makes the whole job again. GenerateSerialSigns empties the text store before it
// writes, so the lines of an earlier pass do not pile up. When the user declines both changes, the
// signs of the last pass stay in the store, and the return value only decides whether the menu
// closes.
bool RunSerialSignGeneration(TSerialSignParams& p, int mode, bool& changed) {
    for (;;) {
        const TSerialOutcome out = GenerateSerialSigns(p, mode, SerialSignScreenDrawer());
        WriteSerialSignParams(p);
        if (out.tooWide == 0) return true;
        const std::string text = std::to_string(out.tooWide) + " " + SerialText(kMsgSerialTooWide) + "\n" +
                                 SerialText(3145) + "\n" + SerialText(3146) + "\n" + SerialText(3147) + "\n" +
                                 SerialText(3148);
        i16 result = 0;
        ButtonMessageBox(SerialText(kMsgSerialTooWideTitle), text, SerialText(kMsgSerialButtonShrink), "OK",
                         SerialText(kMsgSerialButtonDialog), "OK", SerialText(kMsgSerialButtonKeep), "Abbruch", 0, 0,
                         result);
        if (result == 1) {
            // The worst line sets the factor for all lines: with a data frame 100 wide and a line
            // of 125 the ratio is about 1.25, and a width factor of 1 becomes about 0.8. The next
            // pass measures again and ends the loop once no line is too wide.
            p.line.widthFactor /= out.largestRatio;
        } else if (result == 2) {
            SerialSignDialog(p);
            changed = true;
        } else {
            return result == 3;
        }
    }
}

TMenuList SerialSignMenuList(const ShortString<39>* helpLines) {
    TMenuList m;
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = 160;
    m.Title = SerialText(kMsgSerialMenuTitle);
    m.PictureName = "SerienSchild.gif";
    m.PictureWidth = 150;
    m.PictureHeight = 100;
    m.TextLines = helpLines;
    // SerialSignMenu switches on the result counted from 1, so captions[4] belongs to its case 5.
    // Moving an entry here means moving its case there.
    const i16 captions[6] = {1203, 2448, 1204, 3993, 1205, 1206};
    const char* keywords[6] = {"Schild", "AKTNAVIG", "TEXEDIT", "_TextExcel", "SchErzeug", "SchMulti"};
    for (int k = 0; k < 6; ++k) {
        m.Captions[std::size_t(k)] = SerialText(captions[k]);
        m.Keywords[std::size_t(k)] = keywords[k];
        m.States[std::size_t(k)] = kSerialEntryOn;
    }
    return m;
}

void SerialSignMenu() {
    TSerialSignParams p = ReadSerialSignParams();
    // The layout's margins are 0 while the menu is open.
    u8 options[sizeof LayoutOptions];
    std::memcpy(options, LayoutOptions, sizeof options);
    // Clears bytes 1 to 8 and 10 to 17; byte 9 and the rest keep their values. The saved copy goes
    // back after the loop, so the loop must be left by a break: a return would leave the margins
    // at 0.
    for (int at : {1, 5, 10, 14}) std::memset(LayoutOptions + at, 0, 4);
    bool changed = false;
    std::array<ShortString<39>, 11> help{};
    for (int k = 0; k < 3; ++k) help[std::size_t(k)] = SerialText(i16(2198 + k));
    for (;;) {
        // Drawn again in each round, so that an edited or imported list shows at once.
        ShowSerialTextPreview();
        TMenuList m = SerialSignMenuList(help.data());
        RunMenuList(m);
        if (m.Result <= 0) break;
        bool close = false;
        switch (m.Result) {
        case 1:
            SerialSignDialog(p);
            changed = true;
            break;
        case 2: SignMarkerDialog(p); break;
        case 3: EditSerialText(); break;
        case 4: ImportSerialTextFromTable(); break;
        case 5: close = RunSerialSignGeneration(p, 1, changed); break;
        case 6: close = RunSerialSignGeneration(p, 2, changed); break;
        default: break;
        }
        if (close) break;
    }
    if (changed && AskQuestion(SerialText(1203) + "\n" + SerialText(kMsgSerialStoreQuestion))) WriteSerialSignParams(p);
    std::memcpy(LayoutOptions, options, sizeof options);
}

void NewSerialSignJob() {
    // A cancelled save question ends the command before the drawing
    // changes. The limits dialog follows once, below (not also from the
    // clearing).
    const u16 answer = SaveQuestion(0, 0);
    if (answer == 0 || answer == 3) return;
    // The order matters: the signs are laid out within LayoutLimits, so the limits must stand
    // before the menu runs, and the export needs the texts generated there. The steps after the
    // menu run however it was left.
    LayoutLimitsCommand();
    SerialSignMenu();
    ToolTableCommand(CurrentLayer, 0);
    SetOutputMode(1);
    ExportTextPaths(kRangeDialogMode);
}

}  // namespace quor
