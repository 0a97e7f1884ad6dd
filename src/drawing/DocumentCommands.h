// The document commands: open, insert, save, save as, the recent documents,
// the file note, the questions before work is replaced, and the opening of
// part files (.TM1, .Q2R) as documents. The name of the current document is
// parameter record 26, the recent list record 64, the folder of the last
// open or save record 9, that of document exports record 11.
#pragma once

#include <array>
#include <string>

#include "drawing/PartFiles.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr int kFolderRecord = 9, kExportFolderRecord = 11, kDocumentNameRecord = 26, kRecentRecord = 64;
constexpr int kRecentCount = 10;
using TRecentList = std::array<ShortString<255>, kRecentCount>;

// Messages.
constexpr i16 kMsgDataPresent = 605, kMsgSaveDocument = 606, kMsgSaveThemFirst = 40;
constexpr i16 kMsgOpenDocument = 598, kMsgSaving = 739, kMsgNoteTitle = 2824;
constexpr i16 kMsgRecentTitle = 3115, kMsgEntryGone = 49;
constexpr i16 kMsgReliefPresent = 20600, kMsgBackgroundPresent = 20601;

// Flags of OpenDocumentDialog.
constexpr u8 kOpenInsert = 0x01;

// The answers of the question before work is replaced.
enum class TSaveAnswer : u8 { NoData, Save, Discard, Cancel };

std::string DocumentName();
TRecentList RecentDocuments();
// The row of the recent menu that shows path.
std::string RecentCaption(const std::string& path);
// The recent menu at the mouse (32 pixels higher), one row per entry.
TMenuList RecentMenu(const TRecentList& list);

// The extension is .SLD, .TM1 or .Q2R (and the file exists when asked).
bool IsDocumentName(const std::string& path, bool mustExist);
void AddRecentDocument(const std::string& path, bool mustExist);

// Loads a document or part file in place of the drawing; true after a
// complete read, which alone makes it the current document.
bool OpenDocumentByName(const std::string& path, u8 flags);
void OpenDocumentDialog(u8 flags);
// A document named on the command line: the save question, then the open
// and the view on its extents.
void OpenNamedDocument(const std::string& path);
void OpenDocumentCommand();     // 3011
void RecentDocumentsCommand();  // 3012
// The import's insert: an undo level of the texts and layers, then the
// open dialog inserting.
void InsertDocumentCommand();
// ask 0 save (the dialog only when there is no .SLD name yet), 1 save as.
// True only when the document was written completely.
bool SaveDocument(u8 ask);
void ExportDocumentCopy(const std::string& vectorFile, u8 mode);
void DocumentNoteDialog();  // 1311

// Layers with records, text lines, a working relief or a background
// picture: work that opening a document clears.
bool DocumentDataPresent();
// The save question: yes saves (Save), no (Discard), cancel (Cancel).
TSaveAnswer AskSaveChangesAnswer();
// True when data is present and the user answers yes.
bool AskSaveChanges();
// True when the opening must not go on: cancelled, or a wanted save did
// not complete.
bool AskSaveBeforeOpen();
// The start window's question; true when the user wanted to save and the
// save did not complete.
bool AskSaveOnStart();

// The closing notice of a part load with a tool header.
void ShowPartLoaded(const TPartLoad& load, u8 flags);

}  // namespace quor
