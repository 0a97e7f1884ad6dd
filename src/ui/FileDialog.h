// The open/save dialog of the file selection, drawn by the program itself:
// folders, the files of the chosen filter, the name field, the filter
// pop-up, the note of the selected document, a preview box with its check
// box, and buttons to edit the note, jump to the project folder or switch
// to the file list dialog (the library). Also the note form.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"
#include "platform/Raster.h"

namespace quor {

// Paints the preview of a file into a rectangle of a drawing context.
using TFilePreviewProc = void (*)(gfx::Context* dc, const TButtonRec& rect, const std::string& fileName);
// Runs the library on a folder with a pattern list; true and the chosen
// full name, else false and an empty name.
using TLibraryProc = bool (*)(const std::string& folder, const std::string& patterns, std::string& result);

constexpr int kNameBufferSize = 1024;
constexpr int kNoteLineLength = 50;

// What the dialog is asked; control texts: 1 OK (open), 2 OK (save),
// 3 Cancel, 4 files of type, 5 file name, 6 look in (open), 7 look in
// (save), 8 note caption, 9 preview box, 10 edit, 11 project, 12 library,
// 13 note form OK, 14 note question caption, 15 note form caption,
// 16 note question.
struct TFileDialogRequest {
    i32 ownerWindow = 0;
    std::string title;
    i32 mode = 0;           // 0 open, 1 save
    std::string nameBuffer;  // the start name; the chosen name (at most 1024 characters)
    std::string filter;      // "caption|pattern|" pairs
    i32 filterIndex = 1;
    i32 previewBorder = 0;
    u8 previewOn = 0;
    u8 previewAllowed = 0;
    std::string previewExtensions;  // ".q2r.pli..." for the preview callback
    TFilePreviewProc previewCallback = nullptr;
    TLibraryProc libraryCallback = nullptr;
    std::string projectFolder;
    ShortString<kNoteLineLength>* noteLines = nullptr;  // four lines, or none
    std::array<std::string, 16> texts;
};

// Message texts of the dialog's own questions.
constexpr i16 kMsgProgramFile = 6162, kMsgProgramFileChoose = 6163;
constexpr i16 kMsgReplaceFile = 7401, kMsgFileMissing = 7402, kMsgFolderMissing = 7403;

void InitFileDialog();

// Runs the dialog of the request's mode; true when a name was chosen (it is
// then in the name buffer). Any mode but 0 and 1 runs nothing.
bool ExecuteFileDialog(TFileDialogRequest& request);

// The note form: four lines of 50 characters; true and the edited note
// (lines joined by CR LF) after OK. Empty captions keep the defaults.
bool RunNoteForm(std::string& note, const std::string& okCaption, const std::string& cancelCaption,
                 const std::string& questionCaption, const std::string& formCaption, const std::string& questionText);

// Where the dialog puts its parts on the current screen (for the program's
// scripts and tests): pixel rectangles; rows of lists are 16 pixels high.
struct TFileDialogLayout {
    TButtonRec window, folders, files, nameField, filterButton, ok, cancel;
    TButtonRec memo, previewCheck, preview, edit, project, library;
    i16 nameColumn = 0, nameRow = 0, memoColumn = 0, memoRow = 0;
    int listRows = 0;
};
TFileDialogLayout FileDialogLayout();

// The pieces of a filter text: caption and pattern of each entry.
struct TFilterEntry {
    std::string caption, pattern;  // pattern in lower case
};
std::vector<TFilterEntry> SplitFilter(const std::string& filter);
// The default extension of a pattern: after its first two characters up to
// the first ";" ("*.sld;*.tm1" gives "sld"); empty for "*" and wildcards.
std::string DefaultExtensionOf(const std::string& pattern);

// The note lines as the memo shows them (CR LF between lines).
std::string NoteLinesText(const ShortString<kNoteLineLength>* lines);

}  // namespace quor
