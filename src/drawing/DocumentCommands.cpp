/*
 * Carries out the user's open, insert, save and export commands and keeps the current name, the
 * folders and the recent list in parameter records. A replacing open first passes the save
 * question; then OpenDocumentByName loads the file and stores its name only after a complete read.
 * SaveDocument works the other way round and takes over a newly chosen name only once the file is
 * written. Before data is judged present or saved, the selection is merged back into its layer,
 * because the layer files are what gets counted and written. Most commands end by restoring the
 * tool bar or top strip they covered.
 */
#include "drawing/DocumentCommands.h"

#include <algorithm>
#include <cstring>

#include "drawing/DrawingDocument.h"
#include "drawing/LayerQueries.h"
#include "drawing/Redraw.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "drawing/ViewCommands.h"
#include "fonts/ByteFile.h"
#include "fonts/TextStore.h"
#include "foundation/base/DisplayText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/WindowTitle.h"
#include "platform/Cp1252.h"
#include "shell/BackgroundPicture.h"
#include "shell/PictureStore.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

constexpr const char* kBoxCaption = "QUOR";
constexpr i64 kReliefDataBytes = 128;
constexpr int kDocumentStripColour = 261, kDocumentStripText = 274;
constexpr const char* kRecentKeyword = "OEFFNEN";
// Marks a menu row that shows its path in full; longer paths lose their start and carry no mark.
constexpr char kShortPathMark = char(136);

// The record is the string's own 256-byte image, a length byte and up to 255 characters, so reader
// and writer must use the same ShortString size.
std::string ReadPathRecord(int record) {
    ShortString<255> s;
    ReadParamRecord(TParamRecord(record), &s, 256);
    return s.Str();
}

void WritePathRecord(int record, const std::string& path) {
    ShortString<255> s(path);
    WriteParamRecord(TParamRecord(record), &s, 256);
}

// An empty path leaves the drawing without a name, and the next save then has to ask for one.
void StoreDocumentName(const std::string& path) {
    WritePathRecord(kDocumentNameRecord, path);
    UpdateWindowTitle(kProgramVersion);
}

// The extension comes back in upper case with its dot. A dot inside a folder name does not count:
// "C:\a.b\part" gives an empty string.
std::string DocumentUpperExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return Cp1252UpperStr(path.substr(dot));
}

// A full .SLD path: a folder, a name and the extension.
bool IsSldPath(const std::string& path) {
    // The length test asks for at least one character before the extension: in "C:\a.SLD" the
    // slash is at 2 and the size 8 exceeds 7, while "C:\.SLD" with size 7 fails.
    const std::size_t slash = path.find_last_of('\\');
    return slash != std::string::npos && slash > 0 && path.size() > slash + 5 && DocumentUpperExtension(path) == ".SLD";
}

// A relief file of 128 bytes or fewer counts as no relief.
bool DocumentReliefPresent() { return bytefile::Size(kReliefFile) > kReliefDataBytes; }
bool BackgroundPresent() { return bytefile::Size(kBackgroundFile) > 0; }

// Layers or texts (after the selection went back into its layer).
bool DrawingDataPresent() {
    MergeSelectionInto(CurrentLayerFile());
    return AnyLayerHasData(0) || CountTextLines(-1) > 0;
}

// The first line of the question, with the relief and the background
// picture named when they would be lost too.
std::string DataLines() {
    std::string text = MessageText(kMsgDataPresent, -39);
    if (DocumentReliefPresent()) text += "\r\n" + MessageText(kMsgReliefPresent, -39);
    if (BackgroundPresent()) text += "\r\n" + MessageText(kMsgBackgroundPresent, -39);
    return text;
}

void ZoomToDrawing() {
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
}

// An empty file holds no record of its kind.
bool EmptyDocumentFile(const std::string& path) {
    const i64 size = bytefile::Size(path);
    const std::string ext = DocumentUpperExtension(path);
    // The limit is the whole text header for .SLD, 9 bytes for .Q2R and 13 for the rest, so a
    // 12-byte .TM1 is turned away.
    const i64 record = ext == ".SLD" ? kTextHeaderSize : ext == ".Q2R" ? 9 : 13;
    return size < record;
}

// Waits up to a second for a key (taken) or a mouse button.
void WaitBriefly() {
    // 20 rounds of 50 ms make the second.
    for (int t = 0; t < 20; ++t) {
        if (KeyPressed()) {
            ReadKey();
            return;
        }
        if (MouseButtons() != 0) return;
        Delay(50);
    }
}

}  // namespace

std::string DocumentName() { return ReadPathRecord(kDocumentNameRecord); }

// The list is zeroed before the read, so an entry that was never stored has length 0. Entries are
// packed from the front, and the first empty one ends the list.
TRecentList RecentDocuments() {
    TRecentList list{};
    ReadParamRecord(kRecentRecord, list.data(), i32(sizeof list));
    return list;
}

// Both forms stay within 49 characters. A path of 48 gets the mark in front; one of 60 loses its
// first two characters and keeps the last 49 of the remaining 58.
std::string RecentCaption(const std::string& path) {
    if (path.size() <= 48) return kShortPathMark + path;
    std::string s = path.substr(2);
    if (s.size() >= 50) s = s.substr(s.size() - 49);
    return s;
}

TMenuList RecentMenu(const TRecentList& list) {
    TMenuList menu;
    InitMenuList(menu);
    menu.X = MouseX;
    menu.Y = i16(std::max(MouseY - 32, 0));
    menu.Title = MessageText(kMsgRecentTitle, -39);
    // Row k + 1 of the menu is entry k of the list; RecentDocumentsCommand depends on this when it
    // turns the result back into a path.
    for (int k = 0; k < kRecentCount && list[std::size_t(k)].Length() > 0; ++k) {
        menu.Captions[std::size_t(k)] = RecentCaption(list[std::size_t(k)].Str());
        menu.Keywords[std::size_t(k)] = kRecentKeyword;
    }
    return menu;
}

bool IsDocumentName(const std::string& path, bool mustExist) {
    const std::string ext = DocumentUpperExtension(path);
    if (ext != ".SLD" && ext != ".TM1" && ext != ".Q2R") return false;
    return !mustExist || FileExistsStr(path);
}

// Moves the path to the front without making a duplicate. The slot given up is the path's own,
// else the first empty one, else the last. With A, B, C stored, adding C finds slot 2, shifts A
// and B down and gives C, A, B; a new path on a full list pushes out the tenth.
void AddRecentDocument(const std::string& path, bool mustExist) {
    if (!IsDocumentName(path, mustExist)) return;
    TRecentList list = RecentDocuments();
    int at = kRecentCount - 1;
    for (int k = 0; k < kRecentCount; ++k)
        if (list[std::size_t(k)].Length() == 0 || list[std::size_t(k)].View() == path) {
            at = k;
            break;
        }
    // Runs from the back so that no entry is overwritten before it has been copied.
    for (int k = at; k > 0; --k) list[std::size_t(k)] = list[std::size_t(k - 1)];
    list[0] = path;
    WriteParamRecord(kRecentRecord, list.data(), i32(sizeof list));
}

void ShowPartLoaded(const TPartLoad& load, u8 flags) {
    ResetTopStrip();
    // The notice needs both a tool header and a drawing in the part; otherwise only the strip is
    // reset.
    if ((flags & kPartQuiet) || !load.toolHeader || !load.drawingSeen) return;
    ShowInfoLine(0, MessageText(kMsgLoadingPaths, -39), kDocumentStripColour, kDocumentStripText);
    ShowInfoLine(1, MessageText(kMsgLoadingDrawing, -39), kDocumentStripColour, kDocumentStripText);
    WaitBriefly();
    ResetTopStrip();
}

bool OpenDocumentByName(const std::string& path, u8 flags) {
    bool complete;
    // Part files are loaded with their own open flag; the caller's flags reach only
    // ReadDrawingDocument.
    if (DocumentUpperExtension(path) != ".SLD") {
        ClearFileNote();
        WriteTextBlockHeader(TextBlockHeader, 0);
        const TPartLoad load = LoadPartFile(path, kPartOpen);
        ShowPartLoaded(load, kPartOpen);
        complete = load.loaded && !load.damaged;
    } else {
        ResetTextStore();
        complete = ReadDrawingDocument(path, flags);
    }
    // A drawing that holds only part of the file must not be saved over it.
    StoreDocumentName(complete ? path : std::string());
    LoadDefaultTextLine();
    SaveParamFile();
    return complete;
}

// The folder is remembered as soon as a file is chosen, but an empty file goes no further: it
// neither enters the recent list nor touches the selection or the drawing.
void OpenDocumentDialog(u8 flags) {
    ShowInfoLine(-1, MessageText(kMsgOpenDocument, -39), kDocumentStripColour, kDocumentStripText);
    std::string chosen;
    SelectFileHook(ReadPathRecord(kFolderRecord), ".SLD", 4, 0, chosen);
    if (chosen.empty()) {
        ResetTopStrip();
        return;
    }
    WritePathRecord(kFolderRecord, FileDirOf(chosen));
    if (EmptyDocumentFile(chosen)) {
        ResetTopStrip();
        return;
    }
    AddRecentDocument(chosen, true);
    ClearSelection();
    // Inserting goes past OpenDocumentByName, so the drawing keeps its own document name.
    if (!(flags & kOpenInsert)) {
        OpenDocumentByName(chosen, flags);
    } else {
        if (DocumentUpperExtension(chosen) != ".SLD") ShowPartLoaded(LoadPartFile(chosen, kPartInsert), kPartInsert);
        else ReadDrawingDocument(chosen, flags);
        EraseIfExists("TM_TDP.TMP");
    }
    ResetTopStrip();
    ZoomToDrawing();
}

bool DocumentDataPresent() { return DrawingDataPresent() || DocumentReliefPresent() || BackgroundPresent(); }

TSaveAnswer AskSaveChangesAnswer() {
    if (!DocumentDataPresent()) return TSaveAnswer::NoData;
    WaitMouseRelease();
    const TMessageBoxHooks& boxes = GetMessageBoxHooks();
    const std::string text = DataLines() + "\r\n" + MessageText(kMsgSaveThemFirst, -39);
    const i32 id = boxes.show ? boxes.show(kBoxCaption, text, u16(kMbYesNoCancel | kMbIconExclamation | kMbSystemModal))
                              : kIdNone;
    if (id == kIdYes) return TSaveAnswer::Save;
    if (id == kIdNo) return TSaveAnswer::Discard;
    return TSaveAnswer::Cancel;  // also without a window: nothing is lost
}

bool AskSaveChanges() { return AskSaveChangesAnswer() == TSaveAnswer::Save; }

namespace {

// Whether the work may be replaced now: no data, discarded, or saved.
bool ReadyToReplace() {
    switch (AskSaveChangesAnswer()) {
    case TSaveAnswer::NoData:
    case TSaveAnswer::Discard: return true;
    // A wanted save counts only when it was written completely; leaving the file dialog without a
    // name therefore keeps the present drawing.
    case TSaveAnswer::Save: return SaveDocument(1);
    case TSaveAnswer::Cancel: break;
    }
    return false;
}

}  // namespace

bool AskSaveBeforeOpen() {
    if (DocumentDataPresent()) ZoomToDrawing();
    // The sense is turned round here: true tells the caller to stop.
    return !ReadyToReplace();
}

bool AskSaveOnStart() {
    if (!DocumentDataPresent()) return false;
    // Starts as no, so a question that leaves it unset lets the start go on without saving.
    bool yes = false;
    AskTwoLines(DataLines(), MessageText(kMsgSaveThemFirst, -39), yes);
    WaitMouseRelease();
    if (!yes) return false;
    ShowInfoLine(-2, MessageText(kMsgSaveDocument, -39), kDocumentStripColour, kDocumentStripText);
    const bool saved = SaveDocument(1);
    ResetTopStrip();
    return !saved;
}

void OpenNamedDocument(const std::string& path) {
    if (AskSaveBeforeOpen()) return;
    OpenDocumentByName(path, 0);
    ZoomToDrawing();
}

void OpenDocumentCommand() {
    // The question comes before the file is chosen. Discard by itself clears nothing, so leaving
    // the dialog without a file still keeps the drawing.
    if (!ReadyToReplace()) {
        RestoreToolBar();
        return;
    }
    OpenDocumentDialog(0);
    RequestSelectCommand();
    RestoreToolBar();
}

void InsertDocumentCommand() {
    // The selection goes back first so that the undo level holds its records in the layer files.
    // The level is taken before the dialog and exists even when no file is chosen.
    MergeSelectionInto(CurrentLayerFile());
    SaveUndoState(TUndoParts(kUndoTextStore | kUndoAllLayers));
    OpenDocumentDialog(kOpenInsert);
}

void RecentDocumentsCommand() {
    const TRecentList list = RecentDocuments();
    int count = 0;
    while (count < kRecentCount && list[std::size_t(count)].Length() > 0) ++count;
    if (count == 0) {
        OpenDocumentCommand();
        return;
    }
    TMenuList menu = RecentMenu(list);
    RunMenuList(menu);
    RestoreToolBar();
    // Results are counted from 1; anything outside the rows means that nothing was picked.
    if (menu.Result < 1 || menu.Result > count) return;
    const std::string entry = list[std::size_t(menu.Result - 1)].Str();
    if (!IsDocumentName(entry, true)) {
        ShowInfo(MessageText(kMsgEntryGone, -39));
        return;
    }
    // Unlike the open command, this one asks only after the entry is picked and known to exist.
    if (!ReadyToReplace()) return;
    OpenDocumentByName(entry, 0);
    ZoomToDrawing();
    RequestSelectCommand();
    // Moves the entry to the front whatever the read returned; its existence was checked above.
    AddRecentDocument(entry, false);
}

// Returns false before any dialog when neither layers nor text lines hold data. A document opened
// as .TM1 or .Q2R has no .SLD name, so even a plain save goes through the dialog, with the name
// proposed under the new extension: part.TM1 as part.SLD.
bool SaveDocument(u8 ask) {
    if (!DrawingDataPresent()) return false;
    std::string name = DocumentName();
    bool chosen = false;
    if (ask == 1 || !IsSldPath(name)) {
        ShowInfoLine(-1, MessageText(kMsgSaveDocument, -39), kDocumentStripColour, kDocumentStripText);
        std::string proposal;
        if (!name.empty()) ChangeExtension(name, ".SLD", proposal);
        SelectFileHook(ReadPathRecord(kFolderRecord), ".SLD", 0, 1, proposal);
        name = proposal;
        chosen = !name.empty();
    }
    bool written = false;
    if (!name.empty()) {
        MergeSelectionInto(CurrentLayerFile());
        CountLayerRecordsOf(CurrentLayer);
        if (ask == 0) ShowInfoLine(-1, MessageText(kMsgSaving, -39), kDocumentStripColour, kDocumentStripText);
        // With kDocumentAll the vectors come from the layer files, so no vector file is named.
        written = WriteDrawingDocument(std::string_view(), name, kDocumentAll);
        // A new name counts only once the document stands under it.
        if (written && chosen) {
            AddRecentDocument(name, false);
            WritePathRecord(kFolderRecord, FileDirOf(name));
            StoreDocumentName(name);
        }
        LoadDefaultTextLine();
        SaveParamFile();
        // Keeps the saving notice on the screen for a moment when the write was quick.
        if (ask == 0) Delay(200);
    }
    WaitMouseRelease();
    RestoreToolBar();
    EscPressed();
    return written;
}

void ExportDocumentCopy(const std::string& vectorFile, u8 mode) {
    // Fewer than two records are not worth a file, and no dialog opens.
    if (FileRecordCount(vectorFile) < 2) return;
    std::string chosen;
    SelectFileHook(ReadPathRecord(kExportFolderRecord), ".SLD", 0, 1, chosen);
    if (chosen.empty()) return;
    WritePathRecord(kExportFolderRecord, FileDirOf(chosen));
    // Must come before the write, which copies the file note from TextBlockHeader. The name of the
    // current document is left alone.
    DocumentNoteDialog();
    WriteDrawingDocument(vectorFile, chosen, mode);
}

// Edits copies of the four note lines; the header takes them over only when the editor ends with
// result 8.
void DocumentNoteDialog() {
    if (!ActiveBackend()) return;
    const TTextBlockHeader saved = TextBlockHeader;
    std::array<ShortStr, 4> lines;
    for (int k = 0; k < 4; ++k) lines[std::size_t(k)] = TextBlockHeader.FileNote[k].View();

    TScreenWindow w;
    // Centres 56 by 9 cells of 8 by 16 pixels. A ScreenWidth of 1023 gives column (128 - 56) / 2 =
    // 36, so left is 288 and right 735; a screen that is too small starts at 0.
    const i32 col0 = std::max(((ScreenWidth + 1) / 8 - 56) / 2, 0), row0 = std::max(((ScreenHeight + 1) / 16 - 9) / 2, 0);
    w.left = i16(col0 * 8);
    w.right = i16(w.left + 56 * 8 - 1);
    w.top = i16(row0 * 16);
    w.bottom = i16(w.top + 9 * 16 - 1);
    w.rows = 9;
    const u8 savedMode = CursorMode;
    CursorMode = 4;
    OpenScreenWindow(w);
    DrawPlainButton(w.left, w.top, w.right, MessageText(kMsgNoteTitle, -39), w.bottom);
    const i32 fieldCol = col0 + 3, fieldRow = row0 + 3;
    DrawSunkenBox(fieldCol * 8 - 4, fieldRow * 16 - 4, (fieldCol + 50) * 8 + 3, 0, (fieldRow + 4) * 16 + 3);
    auto drawLine = [&](int k) {
        std::string t = lines[std::size_t(k)].Str();
        // Padding to the full width overwrites what a longer text left behind.
        t.resize(50, ' ');
        CellTextRgbBox(fieldCol, fieldRow + k, t, 0xFFFFFF, 0, false);
    };
    for (int k = 0; k < 4; ++k) drawLine(k);
    WaitMouseRelease();
    int line = 0;
    TFieldResult r = 0;
    for (;;) {
        EditTextField(i16(fieldCol), i16(fieldRow + line), 50, 0, lines[std::size_t(line)], 261, 274, r);
        if (lines[std::size_t(line)].Length() > 50) lines[std::size_t(line)] = lines[std::size_t(line)].View().substr(0, 50);
        drawLine(line);
        // Results 3 and 8 both leave the loop, but only 8 stores the note.
        if (r == 3 || r == 8) break;
        if (r == 2 && MouseButtons() != 0) {
            // A click on a line selects it.
            const i32 row = CursorPosY / 16 - fieldRow;
            WaitMouseRelease();
            if (row >= 0 && row < 4 && CursorPosX >= fieldCol * 8 && CursorPosX < (fieldCol + 50) * 8) line = row;
            // Skips the steps below, where result 2 would move one line down; a click outside the
            // field keeps the current line.
            continue;
        }
        if ((r == 2 || r == 5 || r == 6) && line < 3) ++line;
        else if ((r == 4 || r == 7) && line > 0) --line;
    }
    CloseScreenWindow(w);
    CursorMode = savedMode;
    if (r == 8) {
        for (int k = 0; k < 4; ++k) TextBlockHeader.FileNote[k] = lines[std::size_t(k)].View();
        WriteTextBlockHeader(TextBlockHeader, 0);
    } else {
        TextBlockHeader = saved;
    }
}

}  // namespace quor
