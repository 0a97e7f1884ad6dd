/*
 * Rebuilds a loaded font glyph by glyph. ScaleFont and NormaliseFont export a glyph to the work
 * file, change it there, encode it onto one growing data buffer and note offsets and advances in a
 * copy of the header; FwWriteFont then writes header, data and kerning matrix and reloads the
 * font. The direction commands correct the work file instead and, for a whole font, put changed
 * glyphs back singly with ReplaceGlyph. FontHeader and CurrentFontName are shared state, so a font
 * must be loaded before a pass begins.
 */
#include "fonts/FontReworkCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fonts/ByteFile.h"
#include "fonts/FontRework.h"
#include "fonts/GlyphExchange.h"
#include "fonts/QzeFont.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/Progress.h"
#include "foundation/view/ViewFurniture.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr int kFwProgressSteps = 224;
constexpr int kFwSpaceColumn = 35;

std::string FwText(u16 n, int length = -kMessageTextLength) { return MessageText(i16(n), length); }

std::string FwNumber(f64 v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8.2f", v);
    return buf;
}

// Entry c + 1 marks where glyph c ends, so the passes call this up to code 256. memcpy keeps the
// store valid whatever the alignment of the field.
void FwSetOffset(TQzeHeader& h, int c, i32 v) { std::memcpy(&GlyphEntry(h, c)->offset, &v, 4); }
void FwSetAdvance(TQzeHeader& h, int c, f32 units) {
    // Advances are stored in hundredths of a unit: 7.25 becomes 725. The clamp guards the cast to
    // u16, whose top value 65535 stands for 655.35.
    const u16 v = u16(std::clamp<i64>(Round64(double(ClampedAdvance(units)) * 100.0), 0, 65535));
    std::memcpy(&GlyphEntry(h, c)->advance, &v, 2);
}

// Header, glyph data and the kept kerning matrix written as the loaded
// font's new file in one step.
bool FwWriteFont(const TQzeHeader& header, const std::vector<u8>& data, const std::vector<u8>& matrix) {
    // The image is built whole before anything is written; the matrix has to come last, directly
    // behind the glyph data.
    std::vector<u8> image(reinterpret_cast<const u8*>(&header), reinterpret_cast<const u8*>(&header) + kQzeHeaderSize);
    image.insert(image.end(), data.begin(), data.end());
    image.insert(image.end(), matrix.begin(), matrix.end());
    if (!WriteFontFile(CurrentFontName.Str(), image)) return false;
    ReloadFont();
    return true;
}

void FwCopyToBackup(const std::string& font) {
    std::string backup;
    BackupFileName(font, backup);
    const i64 size = bytefile::Size(font);
    // ReadAt and Create take the size as int. With the test for a short read below, Create gets
    // the complete file or is not called.
    if (size < 0 || size > i64(0x7FFFFFFF)) return;
    std::vector<u8> bytes(static_cast<std::size_t>(size));
    if (size > 0 && bytefile::ReadAt(font, 0, bytes.data(), int(size)) != int(size)) return;
    bytefile::Create(backup, bytes.data(), int(size));
}

bool FwAskModify(TModifyFontValues& v) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], FwText(kMsgModifyOffset, 39), v.offset, 'S', -10.0f, 10.0f, 8, 3);
    SetParamField(f[1], FwText(kMsgModifyFactor, 39), v.factor, 'S', 0.1f, 10.0f, 8, 3);
    SetParamField(f[2], FwText(kMsgModifyNormalise, 39), v.normalise ? 1.0f : 0.0f, 'B', 0.0f, 1.0f, 5, 0);
    // A result of 3 returns before v is touched. Otherwise v is filled first and tested
    // afterwards, so on false it may hold unusable values.
    if (ParamDialogEx(FwText(kMsgModifyTitle, 39), f, 3, "", 0, 0, 1) == 3) return false;
    v.offset = f[0].Value;
    v.factor = f[1].Value;
    v.normalise = f[2].Value != 0;
    return std::isfinite(v.offset) && std::isfinite(v.factor) && v.factor > 0;
}

void FwShowGlyphLine(int row, int code, f32 width) {
    char number[16];
    std::snprintf(number, sizeof number, "%3d  %c  ", code, char(code));
    CellText(1, row, FwText(kMsgNormaliseChar) + number + FwText(kMsgNormaliseWidth) + FwNumber(width) + " ", kFace,
             kBlack, false);
}

}  // namespace

// Reads glyphs and advances from the loaded font and changes local copies only, until FwWriteFont.
// With factor 2 an advance of 6.5 becomes 13 and is stored as 1300.
bool ScaleFont(const TModifyFontValues& v) {
    if (CurrentFontName.Empty()) return false;
    const std::string font = CurrentFontName.Str();
    TQzeHeader header = FontHeader;
    std::vector<u8> matrix;
    // The matrix sits in the file that FwWriteFont replaces, so it is read before that.
    const bool hasMatrix = ReadKerningMatrixOf(font, FontHeader, matrix);
    std::vector<u8> data;
    i32 counter = 0;
    FwSetOffset(header, kFirstGlyphCode, 0);
    ProgressStart(kFwProgressSteps);
    for (int i = kFirstGlyphCode; i <= 255; ++i) {
        if (GlyphPresent(i)) {
            ProgressShow(i - kFirstGlyphCode);
            ExportGlyph(kGlyphWorkFile, i);
            ScaleGlyphFile(kGlyphWorkFile, v.factor, v.offset);
            VectorsToGlyphOps(kGlyphWorkFile, data, i, counter);
        }
        // An absent glyph leaves counter alone, so its entry and the next hold the same offset,
        // which marks an empty stretch.
        FwSetOffset(header, i + 1, counter);
        // Without the normalising pass the advances follow the factor, so
        // that a larger font does not overlap its letters.
        if (!v.normalise && v.factor != 1) FwSetAdvance(header, i, GlyphAdvance(i) * v.factor);
    }
    ClearProgressBox();
    if (hasMatrix && v.factor != 1) ScaleKerningMatrix(matrix, v.factor);
    if (!hasMatrix) matrix.clear();
    return FwWriteFont(header, data, matrix);
}

// Loads the font itself and so picks up what ScaleFont wrote just before. The kerning matrix goes
// back unscaled, because the glyphs are shifted but keep their size.
void NormaliseFont(int row, TFontEditFont& font) {
    if (!TargetFontChosen(font)) return;
    LoadFont(font.name.View());
    if (CurrentFontName.Empty()) return;
    CellText(1, row, CurrentFontName.Str(), kFace, kBlack, false);
    const std::string name = CurrentFontName.Str();
    TQzeHeader header = FontHeader;
    std::vector<u8> matrix;
    if (!ReadKerningMatrixOf(name, FontHeader, matrix)) matrix.clear();
    std::vector<u8> data;
    i32 counter = 0;
    FwSetOffset(header, kFirstGlyphCode, 0);
    // A space of at most one unit takes the width of "E".
    const bool spaceRule = GlyphAdvance(' ') <= 1.0f;
    if (!spaceRule)
        CellText(kFwSpaceColumn, row + 1, "  " + FwText(kMsgNormaliseSpace) + FwNumber(GlyphAdvance(' ')), kFace, kBlack,
                 false);
    for (int i = kFirstGlyphCode; i <= 255; ++i) {
        if (GlyphPresent(i)) {
            ExportGlyph(kGlyphWorkFile, i);
            const TGlyphXRange range = NormaliseGlyphFile(kGlyphWorkFile);
            VectorsToGlyphOps(kGlyphWorkFile, data, i, counter);
            FwShowGlyphLine(row + 1, i, range.width);
            FwSetAdvance(header, i, range.width);
            if (spaceRule && i == 'E') {
                // 'E' (69) comes after the space (32) in the loop, so this is the last value
                // written for the space. An E 7.25 wide gives both 725; without an E the rule
                // changes nothing.
                FwSetAdvance(header, ' ', range.width);
                CellText(kFwSpaceColumn, row + 1, FwText(kMsgNormaliseSpace) + FwNumber(range.width), kFace, kBlack,
                         false);
            }
        }
        FwSetOffset(header, i + 1, counter);
    }
    FwWriteFont(header, data, matrix);
}

// The backup is taken before the first write. Scaling precedes normalising, which measures the
// scaled glyphs; that is why ScaleFont leaves the advances alone when v.normalise is set.
void ModifyFont(TFontEditFont& font) {
    if (!TargetFontChosen(font)) return;
    TModifyFontValues v;
    if (!FwAskModify(v)) return;
    if (v.factor == 1 && v.offset == 0 && !v.normalise) return;
    LoadFont(font.name.View());
    FwCopyToBackup(CurrentFontName.Str());
    if (v.factor != 1 || v.offset != 0) ScaleFont(v);
    if (v.normalise) NormaliseFont(1, font);
    SetCurrentFontFile("");
    ShowGlyphView(font);
    LoadFont(font.name.View());
}

bool CorrectGlyphDirection(TFontEditFont& font) {
    if (!CorrectGlyphFileDirection(kGlyphWorkFile)) return false;
    ShowGlyphView(font);
    return true;
}

// Changed glyphs are stored one at a time, so when ReplaceGlyph fails the loop stops with the
// earlier replacements already made. font.current stays at the last glyph visited.
void CorrectFontDirection(TFontEditFont& font) {
    if (!TargetFontChosen(font)) return;
    LoadFont(font.name.View());
    ProgressStart(kFwProgressSteps);
    for (int code = kFirstGlyphCode; code <= 255; ++code) {
        if (!GlyphPresent(code)) continue;
        ProgressShow(code - kFirstGlyphCode);
        DrawViewBackground();
        DrawGlyphGuides(font);
        font.current = u16(code);
        ExportGlyph(kGlyphWorkFile, code);
        // Only a glyph that changed is stored again: the others keep their bytes.
        if (CorrectGlyphFileDirection(kGlyphWorkFile) && !ReplaceGlyph(kGlyphWorkFile, code)) break;
        DrawGlyphFile(kGlyphWorkFile, kRopCopy, kGlyphColour, true);
    }
    ClearProgressBox();
    ShowGlyphView(font);
}

void FillDirectionMenu(TMenuList& list, i32 mouseX, i32 mouseY) {
    InitMenuList(list);
    list.X = i16(mouseX);
    list.Y = i16(mouseY - 32);
    list.Title = FwText(kMsgDirectionTitle, -39);
    // The order is tied to the switch in DirectionMenu, which counts from 1: Captions[0] is result
    // 1.
    list.Captions[0] = FwText(kMsgDirectionReverse, -39);
    list.Captions[1] = FwText(kMsgDirectionGlyph, -39);
    list.Captions[2] = FwText(kMsgDirectionFont, -39);
    list.Result = 1;
}

void DirectionMenu(TFontEditFont& font) {
    TMenuList list;
    FillDirectionMenu(list, MouseX, MouseY);
    RunMenuList(list);
    switch (list.Result) {
    case 1:
        if (!TargetFontChosen(font)) return;
        ReverseGlyph(kGlyphWorkFile);
        ShowGlyphView(font);
        break;
    case 2: CorrectGlyphDirection(font); break;
    case 3: CorrectFontDirection(font); break;
    default: break;
    }
}

}  // namespace quor
