#pragma once
// The plain-text editor: an own-drawn modal window with a file and an edit
// menu, undo, the clipboard, find and replace, open and save under another
// name, the print setup and the printout of the whole text. It loads the
// request's file and writes it back on a close that the user confirms;
// every caption and message can come from the caller.
#include <array>
#include <string>
#include "platform/Pascal.h"

namespace quor {

// Menu captions in order: file menu, new, open, save as, printer setup,
// print, quit, edit menu, undo, cut, copy, paste, delete, find, find next,
// replace, select all.
constexpr int kEditorMenuCaptions = 17;
// The print job's title when the request gives none.
constexpr const char* kDefaultPrintTitle = "TextEditor";

struct TTextEditRequest {
    u32 owner = 0;
    std::string caption;   // empty: the editor's own
    std::string fileName;  // loaded at start, written on close
    std::string fontName;  // used when longer than 2 characters
    i32 fontSize = 0;      // used when 8..99
    i32 left = -1, top = -1, width = 0, height = 0;  // written back on close
    std::array<std::string, kEditorMenuCaptions> menu;
    std::string questionCaption, questionText;
    std::string errorCaption, loadError, saveError;
    std::string filter;      // "Name|*.ext|..." ; empty: text files and all
    std::string defaultExt;  // empty: ".txt"
    std::string printTitle;  // empty: "TextEditor"
};

// Runs the editor; true when the text was changed (typing, new, open; a
// save does not clear the mark).
bool RunTextEditor(TTextEditRequest& request);

// The editor's error text: caption + ":" CR text CR file, or the fixed
// texts when the request has none.
std::string EditorErrorText(const TTextEditRequest& r, bool saving);

}  // namespace quor
