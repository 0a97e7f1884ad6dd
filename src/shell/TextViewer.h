#pragma once
// The text viewer: text files shown in the text editor beside the graphic
// view with the program's own captions, the list files, the layer names
// edited as text and the text store's lines edited as plain lines.
#include <string>
#include "platform/Pascal.h"
#include "shell/TextEditor.h"

namespace quor {

// The request ShowTextFile hands to the editor (without running it).
TTextEditRequest TextFileRequest(const std::string& fileName, i32 columns, i32 lines);
// True when the text was changed in the editor. Lines below 1 reach down to
// the view's bottom, else 16 pixels a line.
bool ShowTextFile(const std::string& fileName, i32 columns, i32 lines);
bool ShowTextFile75(const std::string& fileName);
bool ShowTextFileLines(i32 columns, i32 lines, const std::string& fileName);  // lines + 6, at most 100
// Only an existing file; false otherwise.
bool ShowTextFileIfPresent(const std::string& fileName);

// Kind 0 a chosen file, 1 a chosen ".SOR" file (its folder is stored, nothing
// shown), 2 "LAYERINH.TXT", 3 "ADRESSE.TXT", 5 "MENUREC.TXT",
// 6 "EIGENSCH.TMP", 7 "ReliefVAZ.TXT", 8 "HS05.TMP".
void ShowListFile(i16 kind);
// Command 859: the machining-property store in the viewer; without a store
// the prompt strip says that there is none.
void ShowPropertyStore();
// The folder of the last list file (parameter record 11).
std::string ListFileFolder();

// Layer names as text in HS05.TMP; only lines for layers 0..LayerCount are
// taken back.
void EditLayerNames();
// The text store's lines as plain lines (HS05.TMP), read back afterwards.
void EditTextLinesAsText(bool numbered);
// The word processor for text files: none is looked for on this system,
// so the path stays as it is.
void FindWordPad(std::string& path);

// How a text line is fitted: 'V' distorted, 'B' by width, 'T' text field;
// a pop-up list at the right screen edge. Cancelling leaves the mode.
void ChooseTextFitMode(char& mode);
// The width dialog of a text line: percentage, resulting width and the
// difference to the reference width, each recomputing the others; the
// factor is kept in tenths (a negative factor is a fixed extension in
// millimetres). Below a reference width of 0.001 only the percentage can
// be edited.
void EditTextWidthFactor(f32& factor, f32 reference);

void InitTextViewer();

}  // namespace quor
