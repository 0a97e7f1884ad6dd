/*
 * Opens text files in the modal text editor and uses the same editor as an input form for program
 * data. For layer names and drawing text lines the data is written to a temporary file, edited
 * there by the user and read back once the editor has closed, so these steps must stay in that
 * order. The folder of the last list file is kept in a parameter record shared by the functions
 * that store and fetch it. Two small dialogs, for the fit mode and the width factor of a text,
 * change the caller's value directly.
 */
#include "shell/TextViewer.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include "drawing/TextLineExchange.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "shell/ReadCommand.h"
#include "shell/TextFiles.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr int kTextViewerFolderRecord = 11;
constexpr const char* kLayerNameFile = "HS05.TMP";
constexpr i16 kMsgNoPropertyStore = 7304;

std::string TextViewerText(i16 n, i16 len) { return MessageText(n, i16(-len)); }

// The record holds a length byte followed by up to 255 characters, which is why it must have at
// least 256 bytes. Without a parameter block or with a smaller record nothing is stored, and
// ListFileFolder makes the same test before reading.
void StoreFolder(const std::string& folder) {
    if (!ParamBlock || ParamRecordSize(TParamRecord(kTextViewerFolderRecord)) < 256) return;
    u8* rec = ParamBlock + ParamRecordOffset(TParamRecord(kTextViewerFolderRecord));
    const size_t n = std::min<size_t>(folder.size(), 255);
    rec[0] = u8(n);
    std::memcpy(rec + 1, folder.data(), n);
}

// Keeps the closing backslash: "C:\A\B.TXT" gives "C:\A\". A bare name gives an empty folder,
// which ShowListFile later replaces by WorkDir.
std::string TextViewerFolderOf(const std::string& name) {
    const size_t slash = name.rfind('\\');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace

std::string ListFileFolder() {
    if (!ParamBlock || ParamRecordSize(TParamRecord(kTextViewerFolderRecord)) < 256) return std::string();
    const u8* rec = ParamBlock + ParamRecordOffset(TParamRecord(kTextViewerFolderRecord));
    return std::string(reinterpret_cast<const char*>(rec + 1), rec[0]);
}

// Sizes count in character cells of 8 by 16 pixels, so 75 columns ask for 600 pixels, limited to
// the screen width. The window ends just left of the right column unless that would put its left
// edge before 0 or before the main window. With lines below 1 it reaches down to the bottom of the
// view.
TTextEditRequest TextFileRequest(const std::string& fileName, i32 columns, i32 lines) {
    TTextEditRequest r;
    r.caption = TextViewerText(1651, 16) + " - [" + DisplayPath(fileName) + "]";
    r.fileName = fileName;
    r.fontName = "Courier New";
    r.fontSize = -12;
    const i32 sw = ScreenWidth + 1, sh = ScreenHeight + 1;
    r.width = std::min(columns * 8, sw);
    i16 winLeft = 0, winTop = 0;
    GetWindowOrigin(winLeft, winTop);
    r.left = std::max({RightColumnLeft - r.width - 1, 0, i32(winLeft)});
    r.top = std::max(ViewTop + 4, winTop + 20);
    if (lines < 1) r.height = ViewBottom - r.top;
    else r.height = std::min(lines * 16, sh - r.top);
    // Both arrays follow the caption order of kEditorMenuCaptions and need an entry for each
    // caption. A 0 leaves the caption empty, here for printer setup and print.
    const i16 menu[] = {692, 7952, 598, 597, 0, 0, 3369, 3370, 3371, 3372, 3373, 3374, 3375, 3376, 3377, 3378, 3379};
    const i16 lengths[] = {19, 8, 29, 29, 0, 0, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
    for (int k = 0; k < kEditorMenuCaptions; ++k)
        if (menu[k] != 0) r.menu[size_t(k)] = TextViewerText(menu[k], lengths[k]);
    r.questionCaption = TextViewerText(3380, 20);
    r.questionText = TextViewerText(3381, 39);
    r.errorCaption = TextViewerText(3382, 20);
    r.loadError = TextViewerText(3383, 20);
    r.saveError = TextViewerText(3384, 20);
    r.filter = TextViewerText(3385, 20) + " (*.txt)|*.txt|" + TextViewerText(3386, 20) + "|*.*";
    return r;
}

bool ShowTextFile(const std::string& fileName, i32 columns, i32 lines) {
    TTextEditRequest r = TextFileRequest(fileName, columns, lines);
    DimBackground(80);
    const bool changed = RunTextEditor(r);
    RestoreBackground();
    MouseButtonState();
    return changed;
}

bool ShowTextFile75(const std::string& fileName) { return ShowTextFile(fileName, 75, 0); }

// Adds six rows to the line count and stops at 100: 10 lines ask for 16 rows, or 256 pixels,
// before the screen limit applies.
bool ShowTextFileLines(i32 columns, i32 lines, const std::string& fileName) {
    return ShowTextFile(fileName, columns, std::min(lines + 6, 100));
}

bool ShowTextFileIfPresent(const std::string& fileName) {
    const std::string full = FullPathName(fileName);
    if (!sys::FileExists(full)) return false;
    return ShowTextFile(full, 75, 0);
}

// Kinds 0 and 1 let the user select a file, the others name a fixed one; a kind not listed, such
// as 4, does nothing.
void ShowListFile(i16 kind) {
    std::string folder = ListFileFolder();
    std::string name;
    switch (kind) {
    case 0: SelectFile(folder.empty() ? WorkDir : folder, ".*", 10, 0, name); break;
    case 1: SelectFile(folder.empty() ? WorkDir : folder, ".SOR", 10, 0, name); break;
    case 2: name = "LAYERINH.TXT"; break;
    case 3: name = "ADRESSE.TXT"; break;
    case 5: name = "MENUREC.TXT"; break;
    case 6: name = "EIGENSCH.TMP"; break;
    case 7: name = "ReliefVAZ.TXT"; break;
    case 8: name = "HS05.TMP"; break;
    default: return;
    }
    // Without a name the function ends before StoreFolder, so the remembered folder survives.
    if (name.empty()) return;
    StoreFolder(TextViewerFolderOf(name));
    // Kind 1 only remembers the folder of the selected file; no editor opens.
    if (kind == 1) return;
    // A missing fixed file is created empty so that the editor has something to load. The IOResult
    // call afterwards takes away any error of this attempt, so it does not surface in later file
    // work.
    if (kind >= 2 && !sys::FileExists(name)) {
        TFile f;
        sys::Assign(f, name);
        sys::Rewrite(f, 1);
        sys::Close(f);
        IOResult();
    }
    ShowTextFile(FullPathName(name), 75, 0);
}

void ShowPropertyStore() {
    const std::string full = FullPathName(kPropertyStoreFile);
    if (!sys::FileExists(full)) {
        ShowPromptInfo(TextViewerText(kMsgNoPropertyStore, 39));
        return;
    }
    ShowTextFile(full, 75, 0);
}

// The table is read, its names go through the text file, and the whole record is written back, so
// the fields other than the names return as they were read. If the file cannot be written or read
// again, the stored table stays untouched.
void EditLayerNames() {
    std::unique_ptr<TToolTable> table = std::make_unique<TToolTable>();
    ReadParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    // The loops include highest itself, so it is held to the last valid slot index.
    const i32 highest = std::min<i32>(LayerCount, kToolSlots - 1);
    std::vector<std::string> names;
    for (i32 n = 0; n <= highest; ++n) names.push_back(table->slots[n].Nam.Str());
    const std::string file = FullPathName(kLayerNameFile);
    if (!WriteTextFileSafely(file, LayerNameFileText(names))) return;
    ShowTextFile(file, 75, 0);
    std::string text;
    if (!ReadTextFileAll(file, text)) return;
    // Starting from the old names means that a layer whose line was deleted or spoiled in the
    // editor keeps its name.
    std::vector<std::string> back = names;
    ReadLayerNameFileText(text, highest, back);
    for (i32 n = 0; n <= highest; ++n) table->slots[n].Nam.Assign(back[size_t(n)]);
    WriteParamRecord(kToolTableRecord, table.get(), kToolTableSize);
}

// Export and import must get the same numbered flag and work on the same file that the editor
// opens. The import runs whether or not the editor reports a change.
void EditTextLinesAsText(bool numbered) {
    i32 count = 0;
    ExportTextLines("HS01.TMP", numbered, count);
    ShowTextFileLines(75, count, FullPathName(kTextExchangeFile));
    ImportTextLines("HS01.TMP", false, numbered, 0, 4000);
}

void FindWordPad(std::string& path) {
    // No word processor is looked for: the path stays as it is.
    (void)path;
}

// Modes, icons and captions belong together by index, and the menu result counts from 1. A result
// outside 1..3 leaves mode as it was.
void ChooseTextFitMode(char& mode) {
    static constexpr char kModes[3] = {'V', 'B', 'T'};
    static constexpr const char* kIcons[3] = {"TextVerzerr", "TextBreite", "GRAFTEXT"};
    static constexpr i16 kCaptions[3] = {7980, 7981, 7982};
    TMenuList list;
    InitMenuList(list);
    list.Title = TextViewerText(7983, 20);
    for (int k = 0; k < 3; ++k) {
        list.Captions[size_t(k)] = TextViewerText(kCaptions[k], 20);
        list.Keywords[size_t(k)] = kIcons[k];
        list.States[size_t(k)] = kModes[k] == mode ? 2 : 1;
    }
    i16 mx = 0, my = 0;
    ReadMouse(mx, my);
    list.X = i16(std::max(0, ScreenWidth - 200));
    list.Y = i16(std::max(0, my - 32));
    RunMenuListEx(list, 17, 1, 4, 0);
    if (list.Result >= 1 && list.Result <= 3) mode = kModes[list.Result - 1];
}

void EditTextWidthFactor(f32& factor, f32 reference) {
    DimBackground(80);
    TScreenWindow w;
    // Rounds down to whole columns of 8 and rows of 16 before moving the window up by 52. On a
    // screen of 1024 by 768 this gives left 352 and top 284, so the first field lies in row 284 /
    // 16 + 3 = 20, at pixel 320.
    const i32 left = (ScreenWidth + 1 - 320) / 2 / 8 * 8, top = (ScreenHeight + 1 - 94) / 2 / 16 * 16 - 52;
    w.left = i16(std::max(0, left));
    w.top = i16(std::max(0, top));
    w.right = i16(w.left + 320);
    w.bottom = i16(w.top + 94);
    w.rows = RowsForHeight(96);
    OpenScreenWindow(w);
    TButtonRec ok, cancel;
    DrawDialogFrame(w, TextViewerText(2076, 20), false, cancel, ok);
    const i16 column = i16(w.left / 8 + 1), row = i16(w.top / 16 + 3);
    const bool widthKnown = reference >= kMinReferenceWidth;
    f32 values[3];
    // All three values come from the one factor, so each change redraws them together; values also
    // serves as the comparison for the next input.
    auto show = [&] {
        const TWidthFields f = WidthFieldsOf(factor, reference);
        values[0] = f32(f.percent);
        values[1] = f32(f.width);
        values[2] = f32(f.difference);
        for (int k = 0; k < 3; ++k) {
            SetDrawColor(274);
            SetBkOpaque(false);
            TextOutDos(column * 8, (row + k) * 16, TextViewerText(i16(2297 + k), 29));
            char buf[32];
            std::snprintf(buf, sizeof buf, "%8.3f", double(values[k]));
            // Fields that cannot be edited for lack of a reference width get a different
            // background colour.
            GdiFillRect((column + 30) * 8, (row + k) * 16, (column + 38) * 8 - 1, (row + k + 1) * 16 - 1,
                        ColorCodeToRgb(widthKnown || k == 0 ? 261 : 260));
            TextOutDos((column + 30) * 8, (row + k) * 16, buf);
        }
    };
    show();
    int field = 0;
    for (;;) {
        TFieldResult result = 0;
        f32 v = values[field];
        // A difference of -reference gives factor 0; anything lower would turn the factor negative
        // and so into an extension.
        InputRealField(v, i16(column + 30), i16(row + field), 9999.999f, field == 2 ? -reference : 0.0f, 3, result);
        // An unchanged field keeps the factor's form (a fixed extension
        // stays one).
        if (v != values[field]) {
            if (field == 0) factor = FactorFromPercent(v);
            else if (field == 1) factor = FactorFromWidth(factor, v, reference);
            else factor = FactorFromDifference(factor, v, reference);
            show();
        }
        // The input was already taken over above, so a value changed in the last field counts even
        // when its result ends the loop.
        if (result == 3 || result == 8) break;
        // Without a reference width only the percentage can be edited.
        if (!widthKnown) continue;
        // These results move one field forward or back and stop at the first and last field; other
        // results stay in the same field.
        if (result == 2 || result == 5 || result == 6) field = std::min(field + 1, 2);
        else if (result == 4 || result == 7) field = std::max(field - 1, 0);
    }
    CloseScreenWindow(w);
    RestoreBackground();
}

void InitTextViewer() {}

}  // namespace quor
