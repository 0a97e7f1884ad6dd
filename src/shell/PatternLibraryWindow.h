// The pattern library: six tiles a page of the server's pattern list, the
// download of the chosen pattern into the pattern folder, and its load into
// the drawing, the relief workspace or the raster photo workspace.
#pragma once

#include <array>
#include <string>

#include "platform/Pascal.h"
#include "shell/PatternList.h"

namespace quor {

constexpr int kPatternTiles = 6;

struct TPatternLibraryState {
    PatternList List;
    i32 PageOffset = 0;           // index of the first entry on the page, a multiple of 3
    i32 Selection = -1;           // 1-based number of the selected entry, -1 none
    std::string ChosenPattern;    // loaded after the window closes
    bool ScrollEnabled = false;
    i32 ScrollMax = 0;
    bool StartEnabled = false, ClearEnabled = false;
    // What each tile shows: the picture file (in the pattern folder) and
    // the two labels.
    std::array<std::string, kPatternTiles> Picture, Name, Details;
};
extern TPatternLibraryState PatternLibraryState;

// ProgramDir + "Muster\".
std::string PatternFolder();
// Fetches the list file (a failed fetch keeps the last copy) and reads it.
void LoadPatternList();
void FillPatternTiles(i32 offset);
// Scroll position p shows the entries from 3 * p.
void ScrollPatternTiles(i32 position);
void SelectPatternTile(i32 tile);  // 1..6
// The chosen pattern into the pattern folder when missing, with progress;
// true when it is there complete.
bool FetchChosenPattern();
// Erases every file of the pattern folder and reloads the list.
void ClearPatternCache();

void PatternLibrary();
// Loads a pattern file of the pattern folder by its extension; false when
// nothing was loaded.
bool LoadPattern(const std::string& name);
bool LoadPackedRelief(const std::string& path);
void OpenPatternRelief();

void InitPatternLibrary();

}  // namespace quor
