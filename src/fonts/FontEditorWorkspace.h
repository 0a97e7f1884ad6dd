// The font editor (workspace 11): the loop in which one .QZE font, the
// target font, is chosen, created, imported and surveyed, and its glyphs are
// edited one at a time in the glyph work file VekAR3.TMP on a fixed glyph
// grid with guides, direction arrows and an information line.
#pragma once

#include <string>

#include "foundation/base/CommandState.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/view/View.h"
#include "platform/Pascal.h"
#include "shell/MainLoop.h"

namespace quor {

constexpr i16 kFontEditorMenuSet = 11;
constexpr const char* kFontEditorPicture = "M7-FontEdit.gif";
constexpr const char* kGlyphWorkFile = "VekAR3.TMP";
constexpr const char* kGlyphScratchFile = "VekAR2.TMP";
constexpr const char* kGlyphScratchFile2 = "VekAR4.TMP";
constexpr const char* GlyphWorkFile = kGlyphWorkFile;
constexpr i16 kFontEditorViewKind = 6;
// The glyph colour: glyphs of the editor are drawn in it.
constexpr i16 kGlyphColour = 12;

// Message texts of the editor.
constexpr u16 kMsgFontEdNoTargetFont = 390, kMsgFontEdNoFontChosen = 401;
constexpr u16 kMsgFontEdImportTitle = 1352, kMsgFontEdImportType1 = 808, kMsgFontEdImportBin = 810, kMsgFontEdImportBinShort = 811,
              kMsgFontEdImportCharSet = 812, kMsgFontEdImportLz1 = 813, kMsgFontEdImportCatalogue = 814,
              kMsgFontEdImportTrueType = 9486;
constexpr u16 kMsgFontEdParkedTitle = 1354, kMsgFontEdParkedNew = 1631, kMsgFontEdParkedPaste = 1355, kMsgFontEdParkedExport = 1017;

// The glyph view box in font units.
constexpr f32 kGlyphBoxMinX = -3, kGlyphBoxMinY = -5, kGlyphBoxMaxX = 24, kGlyphBoxMaxY = 15.4f;

// The editor's reference to a font.
struct TFontEditFont {
    ShortString<255> name;   // file name of the .QZE font
    u8 state = 255;          // 1 a font is chosen, 255 none
    u16 current = 65;        // current character
    f32 width = 0;           // advance or measured width of the current character, font units
};
// The reference the drawing-workspace glyph tools keep.
struct TBackgroundFont {
    ShortString<255> name;
    u8 state = 255;
    u16 current = 65;
};

extern TFontEditFont TargetFont;
extern TBackgroundFont BackgroundFont;
// The world window the view shows (saved on entry, restored on exit).
inline TExtent2D& ViewWindow = ViewBox;

void ResetFontEditState();
// Whether the reference names a chosen font; shows message 390 when not.
bool TargetFontChosen(const TFontEditFont& font);

// The code as three digits and the character between double quotes (seven
// characters; "SPACE" in quotes for 32).
std::string CharacterCode(int code);
std::string CharacterLabelChar(int code);
std::string CharacterLabel(int code);
// The information line of DrawGlyphGuides (the loaded font's header name
// and advance); the width it measures goes into the reference.
std::string GlyphInfoLine(TFontEditFont& font);

void ShowGlyphView(TFontEditFont& font);
void DrawGlyphGuides(TFontEditFont& font);
void DrawGlyphFile(const std::string& file, i16 rop, i16 colour, bool arrows);
void FontOverview(TFontEditFont& font);
// The size g of the overview for a total of advances.
int OverviewSize(double total);

void ChooseTargetFont();
void CreateTargetFont();
void NameUnnamedFonts();
// The header name "-> " + file name for a header name that is empty or
// "KeinName"; other names unchanged. True when it changed.
bool NameUnnamedFont(const std::string& file);
void ImportFontMenu();
// The menu list of ImportFontMenu for a mouse position.
struct TMenuList;
void FillImportFontMenu(TMenuList& list, i32 mouseX, i32 mouseY);
void ImportBinFont(bool shortVariant);
void ImportLz1Font();
void ImportCharSetAsFont(TFontEditFont& font);
void ParkedGraphicMenu();
void FillParkedGraphicMenu(TMenuList& list, i32 mouseX, i32 mouseY);
void ImportParkedGraphic();
void EraseTargetFontBackup();
void CopyGlyphVectors(const std::string& source, const std::string& target);
// The folder of parameter record 50 where imports start, and storing the
// chosen one back.
std::string FontImportFolder();
void StoreFontImportFolder(const std::string& chosen);

// The workspace and main-loop command 9911 around it.
void FontEditorLoop();
void FontEditorCommand();
// The workspace's table: other subsystems register their glyph commands
// (a registered handler replaces the workspace's own).
void RegisterFontEditorCommand(TCommandCode first, TCommandCode last, TCommandHandler handler);
TCommandHandler FontEditorHandlerOf(TCommandCode code);

void InitFontEditor();

}  // namespace quor
