/*
 * Dialog commands that move, copy, delete and shift the characters of a font and edit its stored
 * name. The glyph calls take a code but no font, so they act on whichever font LoadFont brought in
 * last, and a command has to load the right one first. Single glyphs travel through one shared
 * work file: ExportGlyph fills it, DrawGlyphFile shows it and ReplaceGlyph stores it under a code.
 * Shifting a whole font bypasses that file; it builds a new font image in memory from the loaded
 * header and glyph bytes, writes it and reloads the font.
 */
#include "fonts/CharacterCommands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drawing/FontCatalogue.h"
#include "drawing/FontChooserDialog.h"
#include "fonts/ByteFile.h"
#include "fonts/GlyphExchange.h"
#include "fonts/GlyphEditCommands.h"
#include "fonts/GlyphMetrics.h"
#include "fonts/QzeFont.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "shell/TextViewer.h"
#include "ui/ButtonBox.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

// Length of the wrap-around in ShiftSource. It has to equal the number of codes from
// kFirstGlyphCode to 255, otherwise two targets could share a source; 224 codes ending at 255
// begin at 32.
constexpr int kCoCodes = 224;
constexpr i16 kCoPromptColour = 12;

std::string CoText(u16 n) { return MessageText(i16(n), -kMessageTextLength); }

void CoGlyphViewBox() { ZoomToBox(MakeBox(kGlyphBoxMinX, kGlyphBoxMinY, kGlyphBoxMaxX, kGlyphBoxMaxY)); }

void CoClearView(TFontEditFont& font) {
    DrawViewBackground();
    DrawGlyphGuides(font);
}

// Whether to put a glyph at code: asked only when code already has one.
bool CoMayOverwrite(int code) {
    // Looks at the loaded font, so the font that is to receive the glyph must be loaded before
    // asking.
    if (!GlyphPresent(code)) return true;
    bool yes = true;
    AskTwoLines(CoText(kMsgCharOverwrite), CoText(kMsgCharOverwrite2), yes);
    return yes;
}

// The label of the shift list: three-digit code, two blanks, the character.
std::string CoShiftLabel(int code) { return CharacterCode(code) + "  " + CharacterLabelChar(code); }

// Compares the resolved file names without regard to case. The strings are taken by value, so the
// caller's spelling is kept; the u8 cast keeps characters above 127 from reaching toupper as
// negative numbers.
bool CoSameFont(std::string a, std::string b) {
    for (char& c : a) c = char(std::toupper(u8(c)));
    for (char& c : b) c = char(std::toupper(u8(c)));
    return FontFileName(a) == FontFileName(b);
}

}  // namespace

// Searches strictly after code and returns 256 when no later glyph exists, which is what ends the
// loops of the move and delete commands.
int NextCodeWithGlyph(int code) {
    int c = code + 1;
    while (c <= 255 && !GlyphPresent(c)) ++c;
    return c;
}

// Copies the glyph through the work file and carries its advance over separately. For a move the
// source is emptied last, by storing an empty work file there, so a failed store at the target
// leaves the source glyph in place. Source and target must differ, or a move would empty the glyph
// it has just stored.
bool TransferCharacter(int source, int target, bool move) {
    ExportGlyph(kGlyphWorkFile, source);
    const f32 advance = GlyphAdvance(source);
    if (!ReplaceGlyph(kGlyphWorkFile, target)) return false;
    SetGlyphAdvance(target, advance);
    if (!move) return true;
    CreateEmptyFile(kGlyphWorkFile);
    return ReplaceGlyph(kGlyphWorkFile, source);
}

// Mode 0 moves, any other mode copies. Each round offers the next occupied code as the source and
// the last chosen target again; a source choice below kFirstGlyphCode ends the command, while a
// rejected target only skips to the next source.
void MoveCopyCharacters(int mode, TFontEditFont& font) {
    if (!TargetFontChosen(font)) return;
    LoadFont(font.name.View());
    font.current = 65;
    u16 target = 65;
    CoGlyphViewBox();
    do {
        CoClearView(font);
        CellText(2, 4, CoText(kMsgCharSource), kFace, kBlack, false);
        u16 source = font.current;
        ChooseCharacter(kChooserFont, font, source);
        if (source < kFirstGlyphCode) break;
        ExportGlyph(kGlyphWorkFile, source);
        DrawGlyphFile(kGlyphWorkFile, kRopCopy, kGlyphColour, true);
        CellText(2, 4, CoText(kMsgCharTarget), kFace, kBlack, false);
        u16 chosen = target;
        ChooseCharacter(kChooserFont, font, chosen);
        // The target is remembered even if overwriting is then declined. Only a failed transfer
        // leaves the loop.
        if (chosen >= kFirstGlyphCode && chosen != source) {
            target = chosen;
            if (CoMayOverwrite(chosen) && !TransferCharacter(source, chosen, mode == 0)) break;
        }
        font.current = u16(NextCodeWithGlyph(source));
    } while (font.current >= kFirstGlyphCode && font.current <= 255);
}

// Steps through the occupied codes, showing the chosen glyph before asking. Answering no goes on
// to the next glyph; a code below kFirstGlyphCode or a failed store ends the command.
void DeleteCharacters(TFontEditFont& font) {
    if (!TargetFontChosen(font)) return;
    LoadFont(font.name.View());
    font.current = 65;
    CoGlyphViewBox();
    do {
        CoClearView(font);
        u16 code = font.current;
        ChooseCharacter(kChooserFont, font, code);
        if (code < kFirstGlyphCode) break;
        ExportGlyph(kGlyphWorkFile, code);
        DrawGlyphFile(kGlyphWorkFile, kRopCopy, kGlyphColour, true);
        bool yes = false;
        AskMessage(i16(kMsgCharDelete), yes);
        if (yes) {
            // Deleting means storing an empty work file as the glyph.
            CreateEmptyFile(kGlyphWorkFile);
            if (!ReplaceGlyph(kGlyphWorkFile, code)) break;
        }
        font.current = u16(NextCodeWithGlyph(code));
    } while (font.current >= kFirstGlyphCode && font.current <= 255);
}

// Copies glyphs between two different fonts although only one is loaded at a time. The outline
// crosses in the work file and the advance in a local variable, while every round switches from
// source to destination and back.
void CopyCharactersFromFont(TFontEditFont& font) {
    CellText(1, 2, CoText(kMsgCharFromFont), kFace, kBlack, false);
    std::string source;
    ChooseFont(source, "");
    if (source.empty()) return;
    font.name = source;
    CellText(1, 2, CoText(kMsgCharIntoFont), kFace, kBlack, false);
    std::string destination;
    ChooseFont(destination, "");
    if (destination.empty()) return;
    if (CoSameFont(source, destination)) {
        ShowErrorNumber(kMsgCharSameFont);
        return;
    }
    if (destination.size() > 40) destination.resize(40);
    font.state = 1;
    TFontEditFont into;
    into.name = destination;
    into.state = 1;
    font.current = 65;
    u16 destCode = 65;
    CoGlyphViewBox();
    LoadFont(source);
    do {
        CoClearView(font);
        CellText(2, 4, CoText(kMsgCharSource), kFace, kBlack, false);
        u16 code = font.current;
        ChooseCharacter(kChooserFont, font, code);
        if (code < kFirstGlyphCode) break;
        font.current = code;
        ExportGlyph(kGlyphWorkFile, code);
        // Must be read while the source font is still loaded; after the switch the same call would
        // answer for the destination.
        const f32 advance = GlyphAdvance(code);
        DrawGlyphFile(kGlyphWorkFile, kRopCopy, kGlyphColour, true);
        CellText(2, 4, CoText(kMsgCharTarget), kFace, kBlack, false);
        // From here to the reload of the source, the overwrite question, the store and the advance
        // concern the destination font.
        LoadFont(destination);
        u16 at = destCode;
        ChooseCharacter(kChooserFont, into, at);
        if (at >= kFirstGlyphCode && CoMayOverwrite(at)) {
            if (!ReplaceGlyph(kGlyphWorkFile, at)) break;
            SetGlyphAdvance(at, advance);
            // Suggests the following code for the next copy, so accepted suggestions fill
            // consecutive places: 65, 66, 67. At 255 the suggestion stays put.
            if (at + 1 < 256) destCode = u16(at + 1);
        }
        CreateEmptyFile(kGlyphWorkFile);
        // The search for the next glyph below has to run over the source font again.
        LoadFont(source);
        int next = font.current + 1;
        while (next <= 255 && !GlyphPresent(next)) ++next;
        font.current = u16(std::min(next, 256));
    } while (font.current >= kFirstGlyphCode && font.current <= 255);
    // Needed for the exits by break: a failed store leaves the loop with the destination still
    // loaded.
    LoadFont(source);
}

// Works backwards, from a target code to the code its glyph comes from. With shift 5, target 70
// takes 65; target 32 gives 27, which wraps to 251. With shift -10, target 250 gives 260, which
// wraps to 36.
int ShiftSource(int t, int shift) {
    int s = t - shift;
    while (s < kFirstGlyphCode) s += kCoCodes;
    while (s > 255) s -= kCoCodes;
    return s;
}

std::string ShiftListText(int shift) {
    std::string text = "Font: " + CurrentFontName.Str() + "  '" + FontHeader.fontName.Str().substr(0, 20) + "'\r\n";
    char amount[16];
    std::snprintf(amount, sizeof amount, "%4d", shift);
    // The width of 4 leaves the first place blank for positive shifts up to 999, so the sign fits
    // there: 5 becomes "+  5". Negative numbers already carry their own sign.
    if (shift > 0) amount[0] = '+';
    text += std::string("Verschiebung aller Char um ") + amount + "Stellen\r\n";
    text += "Ursprung      > Zielposition\r\n";
    for (int t = kFirstGlyphCode; t <= 255; ++t) text += CoShiftLabel(ShiftSource(t, shift)) + "  >  " + CoShiftLabel(t) + "\r\n";
    return text;
}

void WriteShiftList(int shift) {
    const std::string text = ShiftListText(shift);
    bytefile::Create(kShiftListFile, text.data(), int(text.size()));
}

// Rebuilds the font with its glyphs moved round by shift. Returns false if no font is loaded or
// the write fails; the loaded font is replaced only by the reload after a successful write.
bool ApplyCharacterShift(int shift) {
    if (CurrentFontName.Empty()) return false;
    // Changes go into this copy, since FontHeader must keep the old advances and offsets while
    // they are being read.
    TQzeHeader header = FontHeader;
    // The pairs no longer belong to the glyphs at their codes.
    std::memset(header.pairKerning, 0, sizeof header.pairKerning);
    std::vector<u8> data;
    for (int t = kFirstGlyphCode; t <= 255; ++t) {
        const int s = ShiftSource(t, shift);
        const std::vector<u8> ops = GlyphOpBytes(s);
        TQzeGlyphEntry& e = *GlyphEntry(header, t);
        // Glyph data is packed in target order, so an offset is the total length of the glyphs
        // before it. Lengths 10, 0 and 6 give offsets 0, 10 and 10; an empty glyph shares its
        // offset with its successor.
        const i32 offset = i32(data.size());
        std::memcpy(&e.offset, &offset, 4);
        std::memcpy(&e.advance, &GlyphEntry(FontHeader, s)->advance, 2);
        data.insert(data.end(), ops.begin(), ops.end());
    }
    const i32 end = i32(data.size());
    // Entry 256 marks the end of the glyph data, 16 in that example, and so closes the last glyph,
    // code 255.
    std::memcpy(&GlyphEntry(header, 256)->offset, &end, 4);
    std::vector<u8> image(reinterpret_cast<const u8*>(&header), reinterpret_cast<const u8*>(&header) + kQzeHeaderSize);
    image.insert(image.end(), data.begin(), data.end());
    // The class kerning matrix behind the glyph data stays with the font:
    // its classes belong to the codes, not to the glyphs that moved.
    const i64 oldEnd = GlyphDataSize(FontHeader);
    // The matrix is found through the old header and is taken over only if it can be read in full;
    // otherwise the new image ends with the glyph data.
    std::vector<u8> matrix(kKernMatrixSize);
    if (oldEnd >= 0 && bytefile::Size(CurrentFontName.View()) >= kQzeHeaderSize + oldEnd + kKernMatrixSize &&
        bytefile::ReadAt(CurrentFontName.View(), kQzeHeaderSize + oldEnd, matrix.data(), kKernMatrixSize) ==
            kKernMatrixSize)
        image.insert(image.end(), matrix.begin(), matrix.end());
    if (!WriteFontFile(CurrentFontName.Str(), image)) return false;
    ReloadFont();
    return true;
}

void ShiftAllCharacters(TFontEditFont& font) {
    if (!TargetFontChosen(font)) return;
    LoadFont(font.name.View());
    font.current = 65;
    CellText(1, 4, CoText(kMsgShiftOld), kFace, kCoPromptColour, false);
    u16 a = font.current;
    ChooseCharacter(kChooserFont, font, a);
    if (a < kFirstGlyphCode) return;
    CellText(1, 4, CoText(kMsgShiftOldIs) + " " + CoShiftLabel(a), kFace, kBlack, false);
    CellText(1, 5, CoText(kMsgShiftNew), kFace, kCoPromptColour, false);
    u16 b = a;
    ChooseCharacter(kChooserFont, font, b);
    if (b < kFirstGlyphCode || b == a) return;
    CellText(1, 5, CoText(kMsgShiftNewIs) + " " + CoShiftLabel(b), kFace, kBlack, false);
    // The two choices only fix a distance: picking 65 and then 70 moves every glyph by 5 places,
    // with wrap-around at the ends.
    const int shift = int(b) - int(a);
    WriteShiftList(shift);
    ShowTextFile75(kShiftListFile);
    ApplyCharacterShift(shift);
    EraseIfExists(kShiftListFile);
    ShowGlyphView(font);
}

void FontInfoDialog(TFontEditFont& font) {
    if (!TargetFontChosen(font)) return;
    LoadFont(font.name.View());
    const u8 savedMode = CursorMode;
    CursorMode = 4;
    HideMouseCursor();
    TScreenWindow w;
    w.left = 0;
    w.top = 0;
    w.right = 416;
    w.bottom = 127;
    w.rows = 8;
    // The screen beneath the window must be saved before the frame is drawn, as it is put back on
    // closing.
    SaveWindowArea(w.left, w.right, w.top, w.saved, w.rows);
    TButtonRec cancel{}, ok{};
    DrawDialogFrame(w, CoText(kMsgFontInfoCaption), false, cancel, ok);
    CellText(1, 3, CoText(kMsgFontInfoFile) + " " + font.name.Str(), kFace, kBlack, false);
    char gap[32];
    // The factor is held in hundredths: 125 is shown as 1.25.
    std::snprintf(gap, sizeof gap, "%9.2f", FontHeader.kernFactor / 100.0);
    CellText(1, 4, CoText(kMsgFontInfoGap) + gap, kFace, kBlack, false);
    CellText(1, 5, CoText(kMsgFontInfoName), kFace, kBlack, false);
    ShortStr name;
    name = FontHeader.fontName.Str();
    int result = 0;
    // Runs until 3 (cancelled) or 8 (accepted). Leaving the field in another way without clicking
    // a button reopens it with the text typed so far.
    while (result != 3 && result != 8) {
        TFieldResult r = 0;
        EditTextField(1, 6, 32, 0, name, 261, 1, r);
        result = r == 3 ? 3 : 0;
        if (ButtonCode != 2) continue;
        if (MouseInRect(ok)) result = 8;
        else if (MouseInRect(cancel)) result = 3;
    }
    HideMouseCursor();
    CursorMode = savedMode;
    RestoreWindowArea(w.left, w.top, w.saved);
    std::string edited = name.Str();
    if (edited.size() > 32) edited.resize(32);
    // An unchanged name writes nothing. Otherwise just the header at the start of the file is
    // rewritten, leaving the glyph data alone, and the catalogue is rebuilt once that write
    // succeeds.
    if (result != 3 && edited != FontHeader.fontName.Str()) {
        FontHeader.fontName = edited;
        if (bytefile::WriteAt(CurrentFontName.View(), 0, &FontHeader, kQzeHeaderSize)) BuildFontCatalogue(true);
    }
    ShowGlyphView(font);
}

}  // namespace quor
