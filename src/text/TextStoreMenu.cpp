/*
 * Runs the menu that works on the text store as a whole and the spreadsheet import behind its last
 * three entries. File and spreadsheet imports share one path: text goes into the exchange file,
 * ImportTextLines takes it into the store, and TextStoreRedraw reloads the header and redraws. How
 * far a spreadsheet has been used up is kept in TSpreadsheetState between commands, so a later
 * command can propose the next row. The undo state is saved before the exchange file is imported,
 * and a cancelled choice returns before that point.
 */
#include "text/TextStoreMenu.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/TextLineExchange.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorCopies.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "platform/Backend.h"
#include "shell/SaveQuestion.h"
#include "shell/ShellServices.h"
#include "shell/TextViewer.h"
#include "text/SpreadsheetRows.h"
#include "ui/ButtonBox.h"
#include "ui/FileSelection.h"
#include "ui/InputLine.h"
#include "ui/Frames.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kMsgStoreClear = 3309, kMsgStoreBlank = 3310, kMsgStoreReplace = 3311, kMsgStoreAppend = 3312,
              kMsgStoreEdit = 1204, kMsgSheetStart = 3994, kMsgSheetNext = 3995, kMsgSheetNone1 = 3996,
              kMsgSheetNone2 = 3997, kMsgSheetStepper = 3998, kMsgSheetLine = 3999, kMsgSheetTitle = 4000,
              kMsgSheetLeft1 = 4001, kMsgSheetLeft2 = 4002, kMsgSheetNoTab = 4003, kMsgSheetUneven = 4010,
              kMsgSheetSeveral = 4011, kMsgSheetPerSign = 4012, kMsgSheetGoOn = 15;
constexpr TParamRecord kStoreFolderRecord = 50;
// ReadParamRecord and WriteParamRecord work straight on a ShortString<255>, so this count has to
// match its size: one length byte and 255 characters.
constexpr i32 kStoreFolderBytes = 256;
constexpr int kStoreCaptionLength = 49;

std::string TextStoreMsg(i16 n) { return MessageText(n, -kMessageTextLength); }

// The folder the file choice starts in; an empty record 50 falls back to WorkDir.
std::string TextStoreFolder() {
    ShortString<255> folder;
    ReadParamRecord(kStoreFolderRecord, &folder, kStoreFolderBytes);
    return folder.Empty() ? WorkDir : folder.Str();
}

void TextStoreFolderOf(const std::string& chosen) {
    ShortString<255> folder(FileDirOf(chosen));
    WriteParamRecord(kStoreFolderRecord, &folder, kStoreFolderBytes);
}

// A file of the given extension chosen in the folder of record 50, whose
// folder goes back there; empty when none was chosen.
std::string ChooseTextStoreFile(const char* extension) {
    std::string name;
    SelectFile(TextStoreFolder(), extension, 10, 0, name);
    // A cancelled choice leaves the remembered folder as it was.
    if (!name.empty()) TextStoreFolderOf(name);
    return name;
}

void TextStoreRedraw() {
    // The import may have changed the number of lines, so the header is read again before anything
    // is drawn from it.
    LoadTextBlockHeader();
    ShellServices.redrawWithView(LayoutLimits, 2);
}

// The text lines from line 1 on get the lines of HS05.TMP (without their
// number prefix), at most up to the store's last slot.
void TextStoreImportFromLineOne(i32 last) {
    ImportTextLines(kTextStoreName, false, true, 0, std::clamp<i32>(last, 0, kMaxTextSlot));
    TextStoreRedraw();
}

std::string TextStoreRowCaption(i16 caption, i32 next) {
    return (TextStoreMsg(caption) + "#:" + std::to_string(next)).substr(0, kStoreCaptionLength);
}

// The rows are counted and the count kept with the state.
TSpreadsheetState TextStoreCountedState() {
    CountSpreadsheetRows();
    return LoadSpreadsheetState();
}

std::string TextStoreRowRange(i32 count) { return TextStoreMsg(kMsgSheetTitle) + " 1.." + std::to_string(count); }

}  // namespace

// The order of the rows is bound to the switch in TextStoreMenu: rows[0] is answered there as
// result 1, rows[7] as result 8. Inserting a row means renumbering the cases.
TMenuList TextStoreMenuList(i16 x, i16 y) {
    TMenuList m;
    InitMenuList(m);
    m.X = x;
    m.Y = y;
    m.Title = TextStoreMsg(kMsgStoreMenuTitle);
    const i32 next = ProposedSpreadsheetRow(LoadSpreadsheetState());
    const struct {
        std::string caption;
        const char* keyword;
    } rows[8] = {{TextStoreMsg(kMsgStoreClear), "TextClrAlle"},   {TextStoreMsg(kMsgStoreBlank), "TextClrAlle"},
                 {TextStoreMsg(kMsgStoreReplace), "OEFFNEN"},     {TextStoreMsg(kMsgStoreAppend), "IMPORT"},
                 {TextStoreMsg(kMsgStoreEdit), "TEXEDIT"},        {TextStoreMsg(kMsgSheetStart), "_TextExcel"},
                 {TextStoreRowCaption(kMsgSheetNext, next), "_TextExcel"}, {TextStoreRowCaption(kMsgSheetSeveral, next), "_TextExcel"}};
    for (int k = 0; k < 8; ++k) {
        m.Captions[std::size_t(k)] = rows[k].caption.substr(0, kStoreCaptionLength);
        m.Keywords[std::size_t(k)] = rows[k].keyword;
    }
    return m;
}

void TextStoreMenu() {
    i16 mx = 0, my = 0;
    ReadMouse(mx, my);
    // Near the top edge the list stays on the screen: a mouse at y 20 would give -12 and is held
    // at 0.
    TMenuList m = TextStoreMenuList(ScreenWidth, i16(std::max(0, my - 32)));
    RunMenuList(m);
    switch (m.Result) {
    case 1: DeleteAllTexts(); break;
    case 2: BlankAllTextsAsked(); break;
    case 3: ReplaceTextsFromFile(); break;
    case 4: AppendTextFile(); break;
    case 5:
        SaveUndoState(kUndoTextStore);
        EditTextLinesAsText(false);
        TextStoreRedraw();
        break;
    case 6: StartSpreadsheetImport(); break;
    case 7: TakeNextRow(); break;
    case 8: TakeSeveralRows(); break;
    default: break;
    }
}

void ReplaceTextsFromFile() {
    const std::string name = ChooseTextStoreFile(".*");
    if (name.empty()) return;
    // Saved only once a file is chosen, so a cancelled choice adds no undo step.
    SaveUndoState(kUndoTextStore);
    if (!CopyOrAppendFile(name, kTextExchangeFile, false)) return;
    ImportTextLines(kTextStoreName, false, false, 0, kMaxTextSlot);
    TextStoreRedraw();
}

void AppendTextFile() {
    const std::string name = ChooseTextStoreFile(".*");
    if (name.empty()) return;
    SaveUndoState(kUndoTextStore);
    i32 count = 0;
    ExportTextLines(kTextStoreName, false, count);
    if (!CopyOrAppendFile(name, kTextExchangeFile, true)) return;
    TextStoreImportFromLineOne(kMaxTextSlot);
}

bool StartSpreadsheetImport() {
    TSpreadsheetState s = LoadSpreadsheetState();
    // Asks only while rows are left over: with 10 rows and row 4 taken last it does, with row 10
    // taken last it goes straight on.
    if (s.rowCount > 0 && s.lastRow < s.rowCount &&
        !AskQuestion(TextStoreMsg(kMsgSheetLeft1) + "\r\n" + TextStoreMsg(kMsgSheetLeft2) + "\r\n" + TextStoreMsg(kMsgSheetGoOn)))
        return false;
    s = {};
    // From here the progress of the former import is gone, even if no file is chosen below.
    StoreSpreadsheetState(s);
    const std::string name = ChooseTextStoreFile(".TXT");
    if (name.empty()) return false;
    const TExportCopy copy = CopyExportToWorkFile(name);
    if (!copy.ok) return false;
    i32 rows = copy.rows;
    if (!copy.hasTab) {
        ShowInfo(TextStoreMsg(kMsgSheetNoTab));
        // Without a tab there are no columns to split, so the file counts as having no rows and
        // the import ends below.
        rows = 0;
    }
    if (rows == 0) {
        StoreSpreadsheetState({});
        return false;
    }
    ShowTextFile(FullPathName(kSpreadsheetFile), std::clamp<i32>(copy.longest, 20, 250), 0);
    // lastRow 0 means that no row has been taken yet.
    s.rowCount = NumberSpreadsheetRows();
    s.lastRow = 0;
    StoreSpreadsheetState(s);
    // The result is that of the first row: cancelling its dialog gives false, but the numbered
    // file and its state stay, and the menu's next-row entry can go on from there.
    return TakeNextRow();
}

void ShowSpreadsheetRow(i32 row) {
    std::string text = ReadSpreadsheetRow(row);
    std::string shown;
    for (const char c : text) {
        if (c == '\t') shown += "   ";
        else shown += c;
    }
    ShowInfoLine(0, SpreadsheetRowPrefix(row), 261, 274);
    ShowInfoLine(1, shown, 261, 274);
}

bool TakeNextRow() {
    TSpreadsheetState s = TextStoreCountedState();
    if (s.rowCount <= 0) {
        ShowInfo(TextStoreMsg(kMsgSheetNone1) + "\r\n" + TextStoreMsg(kMsgSheetNone2));
        // Clears any error number set up to here, so that it does not outlast the message.
        CamError = 0;
        return false;
    }
    f32 value = f32(ProposedSpreadsheetRow(s));
    // The dialog's callback only runs on a change, so the proposed row has to be shown once
    // beforehand.
    ShowSpreadsheetRow(i32(value));
    const u8 result = ChooseRowDialog(TextStoreRowRange(s.rowCount), TextStoreMsg(kMsgSheetLine), TextStoreMsg(kMsgSheetStepper),
                                      value, 1, f32(s.rowCount), 1, [](f32 v) { ShowSpreadsheetRow(i32(std::lround(v))); });
    if (result != 2) return false;
    SaveUndoState(kUndoTextStore);
    // A typed value may have a fraction, since the dialog only limits its range: 3.6 becomes row
    // 4.
    s.lastRow = std::clamp<i32>(i32(std::lround(value)), 1, s.rowCount);
    // Stored before the cells are looked at, so a row without cells counts as taken too.
    StoreSpreadsheetState(s);
    const std::vector<std::string> cells = SplitSpreadsheetCells(ReadSpreadsheetRow(s.lastRow));
    if (!WriteCellsToExchange(cells) || cells.empty()) return false;
    TextStoreImportFromLineOne(kMaxTextSlot);
    return true;
}

bool TakeSeveralRows() {
    TSpreadsheetState s = TextStoreCountedState();
    if (s.rowCount <= 0) {
        ShowInfo(TextStoreMsg(kMsgSheetNone1) + "\r\n" + TextStoreMsg(kMsgSheetNone2));
        CamError = 0;
        return false;
    }
    LoadTextBlockHeader();
    const i32 lines = std::max<i32>(TextBlockHeader.lineCount, 0);
    // The last but one row stands for all of them: row 9 of 10, or row 1 when there is only one.
    const i32 reference = s.rowCount < 2 ? 1 : s.rowCount - 1;
    const i32 cellsPerRow = i32(SplitSpreadsheetCells(ReadSpreadsheetRow(reference)).size());
    const i32 perSign = SpreadsheetRowsPerSign(lines, cellsPerRow);
    // A reference row without cells, or more cells than the sign has
    // lines, leaves nothing to fill: the command ends without change.
    if (perSign <= 0) {
        ShowInfo(TextStoreMsg(kMsgSheetUneven));
        return false;
    }
    // The modulo relies on the return above, which has already caught a reference row without
    // cells. An uneven division is only announced: 10 lines with 3 cells a row leave 1 over, and
    // the command goes on.
    if (lines % cellsPerRow != 0) ShowInfo(TextStoreMsg(kMsgSheetUneven));
    f32 value = f32(ProposedSpreadsheetRow(s));
    ShowSpreadsheetRow(i32(value));
    const u8 result = ChooseRowDialog(TextStoreRowRange(s.rowCount),
                                      std::to_string(perSign) + " " + TextStoreMsg(kMsgSheetPerSign),
                                      TextStoreMsg(kMsgSheetSeveral), value, 1, f32(s.rowCount), 1,
                                      [](f32 v) { ShowSpreadsheetRow(i32(std::lround(v))); });
    if (result != 2) return false;
    SaveUndoState(kUndoTextStore);
    const i32 start = std::clamp<i32>(i32(std::lround(value)), 1, s.rowCount);
    // The last sign may get fewer rows: start 9 with 4 per sign and 10 rows ends at 10, not 12.
    const i32 end = std::min<i32>(start + perSign - 1, s.rowCount);
    s.lastRow = end;
    StoreSpreadsheetState(s);
    std::vector<std::string> cells;
    // The cells are strung together without padding, so a row with fewer cells than the others
    // moves all later cells up.
    for (i32 row = start; row <= end; ++row) {
        const std::vector<std::string> rowCells = SplitSpreadsheetCells(ReadSpreadsheetRow(row));
        cells.insert(cells.end(), rowCells.begin(), rowCells.end());
    }
    if (!WriteCellsToExchange(cells) || cells.empty()) return false;
    // The lines past the poured cells keep their texts.
    TextStoreImportFromLineOne(i32(cells.size()) - 1);
    return true;
}

TChooseRowLayout ChooseRowDialogLayout() {
    // The stepper in the window's row + 6 at the screen's right edge.
    return StepperPanelLayout(i16(StepperPanelWindow().top / 16));
}

// Runs the stepper panel on a copy and writes value only on OK. After an abort value is untouched,
// and each result other than 2 is returned as 3.
u8 ChooseRowDialog(const std::string& title, const std::string& line, const std::string& stepperCaption, f32& value,
                   f32 minimum, f32 maximum, f32 step, const std::function<void(f32)>& onChange) {
    TStepperField s;
    s.decimals = 0;
    s.value = std::clamp(value, minimum, maximum);
    s.minimum = minimum;
    s.maximum = maximum;
    s.step = step;
    s.repeatInterval = 5;
    s.repeatStamp = CurrentHundredths();
    // A change shows the row; the result of the step stands.
    RunStepperPanel(ChooseRowDialogLayout(), title, line, stepperCaption, s, [&](f32 v) {
        if (onChange) onChange(v);
        return false;
    });
    // Text still standing in the field on OK takes precedence over the stepped value. If it cannot
    // be evaluated, the stepped value stays. It is not passed to onChange, and the clamp below
    // brings it into range.
    if (s.result == 2 && !s.text.Empty()) {
        i32 err = 0;
        const f32 typed = EvalNumberExpr(s.text.View(), err);
        if (err == 0 && std::isfinite(typed)) s.value = typed;
    }
    if (s.result == 2) value = std::clamp(s.value, minimum, maximum);
    return s.result == 2 ? 2 : 3;
}

}  // namespace quor
