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

constexpr i16 kSerialEntryOn = 129, kSerialEntryOff = 131, kSerialEntryChosen = 130;
constexpr i16 kMsgSerialInvalid = 1610, kMsgSerialBorderTitle = 1171, kMsgSerialAlignTitle = 1199,
              kMsgSerialFillTitle = 4702, kMsgSerialButtonKeep = 4705, kMsgSerialTooWideTitle = 4706,
              kMsgSerialButtonShrink = 3150, kMsgSerialButtonDialog = 2830, kMsgSerialOk = 2040;
const char* const kSerialBorderKeywords[4] = {"RandKein", "RandRahmen", "RandEcke", "RandPunkt"};

std::string SerialFixed(f64 v, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::isfinite(v) ? v : 0.0);
    return buf;
}

std::string SerialText(i16 n) { return MessageText(n, -kMessageTextLength); }

// The font name without folder and extension.
std::string SerialFontLabel(const TTextLine& line) {
    std::string name = TextLineFontName(line);
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    return name;
}

enum : int {
    kSerialRowWidth = 1, kSerialRowHeight, kSerialRowDx, kSerialRowDy, kSerialRowLeft, kSerialRowBottom, kSerialRowRight, kSerialRowTop, kSerialRowAlign, kSerialRowSigns,
    kSerialRowLines, kSerialRowFill, kSerialRowBorder, kSerialRowBorderLayer, kSerialRowCase, kSerialRowFont, kSerialRowTextHeight, kSerialRowFactor,
    kSerialRowLineWidth, kSerialRowSlant, kSerialRowSpacing, kSerialRowGap, kSerialRowTextLayer, kSerialRowOk, kSerialRowCapacity
};

TMenuList SerialDialogList(const TSerialSignParams& p) {
    TMenuList m;
    InitMenuList(m);
    m.X = 0;
    m.Y = 0;
    m.Title = SerialText(kMsgSerialDialogTitle);
    auto entry = [&](int k, i16 caption, const std::string& value, const char* keyword, i16 state) {
        m.Captions[std::size_t(k - 1)] = SerialText(caption).substr(0, 28) + " " + value;
        m.Keywords[std::size_t(k - 1)] = keyword;
        m.States[std::size_t(k - 1)] = state;
    };
    const bool border = p.borderKind != kSerialBorderNone;
    const bool free = p.line.widthMode != 'B';
    entry(kSerialRowWidth, 1177, SerialFixed(p.width, 3), "_SCHILDX", kSerialEntryOn);
    entry(kSerialRowHeight, 1178, SerialFixed(p.height, 3), "_SCHILDY", kSerialEntryOn);
    entry(kSerialRowDx, 1179, SerialFixed(p.distanceX, 3), "_SCHILDABSX", kSerialEntryOn);
    entry(kSerialRowDy, 1180, SerialFixed(p.distanceY, 3), "_SCHILDABSY", kSerialEntryOn);
    entry(kSerialRowLeft, 1181, SerialFixed(p.marginLeft, 2), "_ARBEITSRANDX", kSerialEntryOn);
    entry(kSerialRowBottom, 1182, SerialFixed(p.marginBottom, 2), "_ARBEITSRANDY", kSerialEntryOn);
    entry(kSerialRowRight, 1183, SerialFixed(p.marginRight, 2), "_ARBRANDX1", kSerialEntryOn);
    entry(kSerialRowTop, 1184, SerialFixed(p.marginTop, 2), "_ARBRANDY1", kSerialEntryOn);
    entry(kSerialRowAlign, 1185, std::to_string(int(p.line.alignment)), "TextAusr", kSerialEntryOn);
    entry(kSerialRowSigns, 1186, std::to_string(p.signCount), "_RANDOMNR", kSerialEntryOn);
    entry(kSerialRowLines, 1187, std::to_string(p.linesPerSign), "Zeilen", kSerialEntryOn);
    entry(kSerialRowFill, 3524, SerialText(p.fillDirection == 1 ? 4704 : 4703).substr(0, 14), "Richtung", kSerialEntryOn);
    entry(kSerialRowBorder, 1188, SerialText(i16(1172 + std::clamp<int>(p.borderKind, 0, 3))).substr(0, 14), "RandRahmen",
          kSerialEntryOn);
    entry(kSerialRowBorderLayer, 1189, std::to_string(p.borderLayer), "LayerNummer", border ? kSerialEntryOn : kSerialEntryOff);
    entry(kSerialRowCase, 1190, SerialText(p.line.caseMode == 'G' ? kMsgNo : kMsgYes), "Gross", kSerialEntryOn);
    entry(kSerialRowFont, 1191, SerialFontLabel(p.line), "Font", kSerialEntryOn);
    entry(kSerialRowTextHeight, 1192, SerialFixed(p.line.height, 3), "Hoehe", kSerialEntryOn);
    entry(kSerialRowFactor, 1193, SerialFixed(p.line.widthFactor, 3), "BreitFakt", free ? kSerialEntryOn : kSerialEntryOff);
    entry(kSerialRowLineWidth, 1194, SerialFixed(p.line.lineWidth, 3), "ZeilBreite", free ? kSerialEntryOff : kSerialEntryOn);
    entry(kSerialRowSlant, 1195, SerialFixed(p.line.slant, 2), "Kursiv", kSerialEntryOn);
    entry(kSerialRowSpacing, 1196, SerialFixed(p.line.spacing, 2), "Abstand", kSerialEntryOn);
    entry(kSerialRowGap, 1197, SerialFixed(p.line.lineGap, 2), "ZAbstand", kSerialEntryOn);
    entry(kSerialRowTextLayer, 1198, std::to_string(p.line.layer), "LayerNummer", kSerialEntryOn);
    entry(kSerialRowOk, kMsgSerialOk, "", "OK", kSerialEntryOn);
    entry(kSerialRowCapacity, kMsgSerialCapacity, std::to_string([&] {
              const TSerialGrid g = SerialSignGrid(p, LayoutLimits);
              return g.columns * g.rows;
          }()),
          "", kSerialEntryOff);
    return m;
}

// The record is packed: fields go in and out by value.
f32 SerialStep(i16 caption, int row, f32 value, f32 lo, f32 hi) {
    u8 result = 0;
    StepperDialog(SerialText(caption), i16(row), value, lo, hi, StepForMagnitude(value), result);
    return value;
}

i16 SerialStepInt(i16 caption, int row, i16 value, i32 lo, i32 hi) {
    u8 result = 0;
    i32 v = value;
    StepperDialogInt(SerialText(caption), i16(row), v, lo, hi, 1, result);
    return i16(std::clamp(v, lo, hi));
}

i16 SerialLayerField(i16 layer) {
    i16 pick = std::clamp<i16>(layer, 0, i16(LayerCount));
    if (PickLayer(pick)) return std::clamp<i16>(pick, 0, i16(LayerCount));
    return std::clamp<i16>(layer, 0, i16(LayerCount));
}

void SerialCheckBlock(const TSerialSignParams& p) {
    if (!SerialBlockFits(p)) ShowError(SerialText(kMsgSerialBlockTooHigh));
}

}  // namespace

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

bool SerialSignDialog(TSerialSignParams& p) {
    const TSerialSignParams kept = p;
    for (;;) {
        TMenuList m = SerialDialogList(p);
        RunMenuList(m);
        const int row = m.Result;
        if (row <= 0) {
            p = kept;
            return false;
        }
        TTextLine& line = p.line;
        switch (row) {
        case kSerialRowWidth: p.width = SerialStep(1177, row, p.width, 0.1f, 1000); break;
        case kSerialRowHeight: p.height = SerialStep(1178, row, p.height, 0.1f, 1000); break;
        case kSerialRowDx: p.distanceX = SerialStep(1179, row, p.distanceX, 0, 1000); break;
        case kSerialRowDy: p.distanceY = SerialStep(1180, row, p.distanceY, 0, 1000); break;
        case kSerialRowLeft: p.marginLeft = SerialStep(1181, row, p.marginLeft, 0, 49.99f); break;
        case kSerialRowBottom: p.marginBottom = SerialStep(1182, row, p.marginBottom, 0, 49.99f); break;
        case kSerialRowRight: p.marginRight = SerialStep(1183, row, p.marginRight, 0, 49.99f); break;
        case kSerialRowTop: p.marginTop = SerialStep(1184, row, p.marginTop, 0, 49.99f); break;
        case kSerialRowAlign: {
            u8 code = line.alignment;
            ChooseAlignmentAtCursor(SerialText(kMsgSerialAlignTitle), code);
            line.alignment = code;
            break;
        }
        case kSerialRowSigns: p.signCount = SerialStepInt(1186, row, p.signCount, 1, kSerialMaxSigns); break;
        case kSerialRowLines:
            p.linesPerSign = SerialStepInt(1187, row, p.linesPerSign, 1, kSerialSlots);
            SerialCheckBlock(p);
            break;
        case kSerialRowFill: ChooseFillDirection(p); break;
        case kSerialRowBorder: PickSignBorderKind(p); break;
        // Layers run 0..LayerCount; a stored value beyond is pulled back.
        case kSerialRowBorderLayer: p.borderLayer = SerialLayerField(p.borderLayer); break;
        case kSerialRowCase: line.caseMode = line.caseMode == 'G' ? 'K' : 'G'; break;
        case kSerialRowFont: {
            std::string font = TextLineFontName(line);
            ChooseFont(font, "ABC 123");
            if (!font.empty()) line.font = std::string_view(font).substr(0, 12);
            break;
        }
        case kSerialRowTextHeight:
            line.height = SerialStep(1192, row, line.height, 0.1f, 100);
            SerialCheckBlock(p);
            break;
        case kSerialRowFactor: {
            f32 v = line.widthFactor;
            v = SerialStep(1193, row, v, -10, 10);
            if (std::fabs(v) < 0.01f) {
                ShowInfo(SerialText(kMsgSerialInvalid));
            } else if (v != line.widthFactor) {
                line.widthFactor = v;
                line.lineWidth = 0;
                line.widthMode = 'V';
            }
            break;
        }
        case kSerialRowLineWidth: {
            f32 v = line.lineWidth;
            v = SerialStep(1194, row, v, -999, 999);
            if (std::fabs(v) < 0.1f) {
                ShowInfo(SerialText(kMsgSerialInvalid));
            } else {
                line.lineWidth = v;
                line.widthFactor = 0;
                line.widthMode = 'B';
                if (!SerialLineWidthFits(p)) ShowError(SerialText(kMsgSerialLineTooWide));
            }
            break;
        }
        case kSerialRowSlant: line.slant = SerialStep(1195, row, line.slant, -45, 45); break;
        case kSerialRowSpacing: line.spacing = SerialStep(1196, row, line.spacing, 0, 10); break;
        case kSerialRowGap: line.lineGap = SerialStep(1197, row, line.lineGap, 0, 100); break;
        case kSerialRowTextLayer: {
            line.layer = u16(SerialLayerField(i16(line.layer)));
            break;
        }
        case kSerialRowOk:
            p.borderLayer = std::clamp<i16>(p.borderLayer, 0, i16(LayerCount));
            PreviewSerialSignGrid(p);
            return true;
        default: break;
        }
    }
}

void SignMarkerDialog(TSerialSignParams& p) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], SerialText(2446), 0, 'T', 0, 0, 1, 0);
    f[0].Text = std::string(1, p.numberMarker);
    SetParamField(f[1], SerialText(2447), 0, 'T', 0, 0, 1, 0);
    f[1].Text = std::string(1, p.insertMarker);
    if (ParamDialogPlain(SerialText(2448), f, 2) == 3) return;
    if (f[0].Text.Length() > 0) p.numberMarker = f[0].Text.View()[0];
    if (f[1].Text.Length() > 0) p.insertMarker = f[1].Text.View()[0];
    WriteSerialSignParams(p);
}

void EditSerialText() {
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
    for (int at : {1, 5, 10, 14}) std::memset(LayoutOptions + at, 0, 4);
    bool changed = false;
    std::array<ShortString<39>, 11> help{};
    for (int k = 0; k < 3; ++k) help[std::size_t(k)] = SerialText(i16(2198 + k));
    for (;;) {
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
    LayoutLimitsCommand();
    SerialSignMenu();
    ToolTableCommand(CurrentLayer, 0);
    SetOutputMode(1);
    ExportTextPaths(kRangeDialogMode);
}

}  // namespace quor
