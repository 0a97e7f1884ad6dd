// Spreadsheet rows poured into the text lines of a sign: a tab-separated
// export is copied into the work file ExcelText.TXT, each row numbered
// ("0001: ..."), and a row's cells become the lines of the exchange file
// HS05.TMP that the text store reads back. The import's state (row count
// and the last row taken) lives in parameter record 4 so that the next
// row follows in a later run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kSpreadsheetFile = "ExcelText.TXT";
constexpr const char* kSpreadsheetBackup = "ExcelText.BAK";
constexpr int kMaxSpreadsheetCells = 41;
constexpr int kSpreadsheetStateAt = 177;  // record 4: i32 row count, i32 last row taken

struct TSpreadsheetState {
    i32 rowCount = 0;
    i32 lastRow = 0;  // 0: none taken
};
TSpreadsheetState LoadSpreadsheetState();
void StoreSpreadsheetState(const TSpreadsheetState& s);

// The row the menu and the takes propose: the last row + 1, at most the
// row count; 0 when there are no rows.
i32 ProposedSpreadsheetRow(const TSpreadsheetState& s);

// The lines of an export: LF, CR LF and a lone CR end a line; a last line
// without an end counts; NUL bytes become blanks.
std::vector<std::string> SplitExportLines(std::string_view bytes);

struct TExportCopy {
    bool ok = false;  // the export could be read and the work file written
    i32 rows = 0;
    i32 longest = 0;
    bool hasTab = false;
};
// Rewrites ExcelText.TXT with every line of the chosen export.
TExportCopy CopyExportToWorkFile(const std::string& exportFile);

// "0001: " for row 1; five-digit and longer numbers stand whole.
std::string SpreadsheetRowPrefix(i32 row);
// The row number of a numbered line: the whole number before ": "; false
// for a line without one.
bool SpreadsheetRowNumber(std::string_view line, i32& row);
// Renames ExcelText.TXT to ExcelText.BAK, writes every line behind its
// prefix into a new ExcelText.TXT, deletes the backup and stores the row
// count. Returns the count.
i32 NumberSpreadsheetRows();
// The lines of ExcelText.TXT (0 when it cannot be opened), stored as the
// row count of record 4.
i32 CountSpreadsheetRows();
// The text of row n (behind its prefix); empty when there is no such row.
std::string ReadSpreadsheetRow(i32 n);
// Row text by number from numbered lines (what ReadSpreadsheetRow scans).
std::string FindSpreadsheetRow(const std::vector<std::string>& numberedLines, i32 n);

// A row's cells: split at the tabs, at most 41 (the rest is dropped); the
// cells between two tabs may be empty, an empty rest after the last tab
// gives no cell.
std::vector<std::string> SplitSpreadsheetCells(std::string_view row);
// The cells as the lines of HS05.TMP; an empty cell is written as one
// blank so that the following cells keep their lines. False when the file
// could not be written.
bool WriteCellsToExchange(const std::vector<std::string>& cells);

// Rows per sign for TakeSeveralRows: text lines / cells per row, rounded
// down; 0 when the reference row has no cells.
i32 SpreadsheetRowsPerSign(i32 textLines, i32 cellsPerRow);

}  // namespace quor
