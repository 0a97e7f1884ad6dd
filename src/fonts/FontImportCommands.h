// The font editor's outline-font imports: the installed-font list with
// samples (TfWinFonts), the four steps of a TrueType/OpenType import, and
// the Type 1 import with its mapping file ZUORD.ASC.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "fonts/FontEditorWorkspace.h"
#include "fonts/FontImport.h"
#include "foundation/screen/ScreenAreas.h"
#include "ui/ScreenWindows.h"

namespace quor {

// One control of the font list form: its text and where it lies.
struct TWinFontsControl {
    std::string caption;
    TButtonRec rect{};
    bool enabled = true;
    bool bold = false, italic = false;  // the style its text is drawn in
    std::string fontFile;               // the font its text is drawn in (samples)
    int fontIndex = 0;
};
struct TWinFontsScrollBar {
    TButtonRec rect{};
    int min = 0, max = 0, position = 0;
    bool enabled = true;
};

// The installed-font list: family, style and a sample per row, ten rows,
// a scroll bar and a search field.
class TfWinFonts {
public:
    TWinFontsControl Panel1, Label000, Label100, Label200;
    TWinFontsControl Label001, Label002, Label003, Label004, Label005, Label006, Label007, Label008, Label009, Label010;
    TWinFontsControl Label101, Label102, Label103, Label104, Label105, Label106, Label107, Label108, Label109, Label110;
    TWinFontsControl Label201, Label202, Label203, Label204, Label205, Label206, Label207, Label208, Label209, Label210;
    TWinFontsScrollBar ScrollBar1;
    TWinFontsControl Edit1, Label_Ausw0, Label_Ausw1, ButtonOK, ButtonEsc;

    // 0 open, 1 OK, 2 Cancel.
    int modalResult = 0;
    i32 colour = 0;
    std::vector<TFontListEntry> entries;
    std::array<std::string, 10> rowInfo;
    std::string selectedDisplay, selectedInfo;

    TfWinFonts();
    void FormShow();
    // Builds the list (from the installed fonts unless given); an empty
    // list shows the box and closes with Cancel.
    void FormActivate();
    void FormActivate(std::vector<TFontListEntry> list);
    void LabelClick(int row);  // rows 1..10 (Label001Click .. Label010Click)
    void Edit1Change();
    void ScrollBar1Change();
    void ButtonOKClick();
    void ButtonEscClick();
    void FormClose() {}
    void ShowRows(int first);
    // The form on the screen until OK or Esc.
    void Run();
    void Paint();

    TWinFontsControl& FamilyLabel(int row);
    TWinFontsControl& StyleLabel(int row);
    TWinFontsControl& SampleLabel(int row);
    // Places the controls for a form whose top-left corner is (left, top).
    void Layout(i32 left, i32 top);
    TScreenWindow window;
};

// The form modally over the dimmed screen, then the import of the choice.
void ImportTrueTypeFont();
void RunTrueTypeImportSteps(const std::string& display, const std::string& info);
// Builds the font of a family and style (info with the style flags in
// front); TargetFont gets the file name and state 1, an empty name when
// nothing was written. True when the font was written.
bool ConvertTrueTypeFont(const std::string& family, const std::string& familyWithSuffix, const std::string& info, bool bold,
                         bool italic);
// Import menu entry 1: a Type 1 font file and its .afm into one or two
// fonts; on success the reference holds the main font.
void ImportType1Font(TFontEditFont& font);
// Asks before an existing font file is replaced (message texts 2244 and
// 122); false when the answer is no.
bool MayReplaceFontFile(const std::string& file);

}  // namespace quor
