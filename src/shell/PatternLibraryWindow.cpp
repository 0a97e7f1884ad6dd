/*
 * Shows a window of six pattern tiles, fetches the chosen pattern from the server into a folder
 * under the program directory and loads it as a drawing or a relief. PatternLibrary runs the
 * window: LoadPatternList reads the list, FillPatternTiles prepares the visible page, and each
 * click changes PatternLibraryState and repaints from it. The folder doubles as a cache, so
 * pictures and patterns already there are not downloaded again, while the list is requested at
 * each load. The pattern is loaded only after the window has closed, by a path that depends on its
 * file extension.
 */
#include "shell/PatternLibraryWindow.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "platform/PascalFile.h"
#include "relief/ReliefBase.h"
#include "shell/DialogFields.h"
#include "shell/HelpWindow.h"
#include "shell/MenuBar.h"
#include "shell/OwnForms.h"
#include "shell/ShellServices.h"
#include "shell/ShellToolServices.h"
#include "shell/StartServices.h"
#include "shell/WebAccess.h"
#include "ui/OwnButtons.h"
#include "ui/Pictures.h"
#include "ui/PromptStrip.h"

namespace quor {

TPatternLibraryState PatternLibraryState;

namespace {

constexpr i16 kMsgCannotLoad = 21201, kMsgDownloadFailed = 21202, kMsgLibraryTitle = 21205,
              kMsgPatternLibraryStart = 21206;
constexpr i32 kLibraryWidth = 652, kLibraryHeight = 467;
constexpr i32 kTileX[kPatternTiles] = {8, 215, 422, 8, 215, 422};
constexpr i32 kTileY[kPatternTiles] = {8, 8, 8, 215, 215, 215};
constexpr i32 kSelectedTile = 0x808000, kWaitPanelColour = 0xC0DCC0;  // 0x00BBGGRR

// Points at a local variable of PatternLibrary. While it is null the drawing functions return at
// once, so the state can be filled without a window.
TOwnForm* gLibraryForm = nullptr;  // while the window is open

std::string PatternFilePath(const std::string& name) { return PatternFolder() + name; }

bool PatternFilePresent(const std::string& name) { return sys::FileExists(PatternFilePath(name)); }

// A file that cannot be opened gives an empty text, the same as an empty file.
std::string ReadPatternText(const std::string& name) {
    std::string os;
    if (sys::ToOsPath(PatternFilePath(name), false, os) != 0) return std::string();
    std::ifstream in(os, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Client coordinates of the window (below its caption bar).
i32 LibraryX(i32 x) { return gLibraryForm ? gLibraryForm->left + 2 + x : x; }
i32 LibraryY(i32 y) { return gLibraryForm ? gLibraryForm->top + 24 + y : y; }

TButtonRec PatternTileRect(int i) {
    return ButtonRec(1, LibraryX(kTileX[i]), LibraryY(kTileY[i]), LibraryX(kTileX[i] + 200), LibraryY(kTileY[i] + 200));
}
// DrawLibraryButtons passes 1 even for a button that is off, while the input loop passes the
// enabled flag. Such a button is therefore still drawn, but WaitFormInput passes over it and
// reports a click elsewhere, which the loop ignores.
TButtonRec LibraryButton(i32 x, u8 visible) { return ButtonRec(visible, LibraryX(x), LibraryY(434), LibraryX(x + 110), LibraryY(459)); }
TButtonRec LibraryScrollUp() { return ButtonRec(1, LibraryX(629), LibraryY(8), LibraryX(645), LibraryY(24)); }
TButtonRec LibraryScrollDown() { return ButtonRec(1, LibraryX(629), LibraryY(400), LibraryX(645), LibraryY(416)); }

void DrawPatternTile(int i) {
    if (!gLibraryForm) return;
    const TPatternLibraryState& s = PatternLibraryState;
    const TButtonRec r = PatternTileRect(i);
    // Selection counts from 1 and PageOffset from 0: with PageOffset 3, tile 1 shows list index 4
    // and is marked when Selection is 5. The mark belongs to the entry, so it moves with it when
    // the page scrolls.
    const bool selected = s.Selection >= 1 && s.Selection - 1 == s.PageOffset + i;
    GdiFillRect(r.left, r.top, r.right, r.bottom, selected ? kSelectedTile : ButtonFaceColor);
    if (!s.Picture[std::size_t(i)].empty())
        DrawPictureFile(PatternFilePath(s.Picture[std::size_t(i)]), r.left + 10, r.top + 8, r.left + 190, r.top + 132, 0);
    FormText(r.left + 10, r.top + 138, s.Name[std::size_t(i)], 0);
    FormText(r.left + 10, r.top + 160, s.Details[std::size_t(i)], 0);
}

void DrawLibraryButtons() {
    if (!gLibraryForm) return;
    const TPatternLibraryState& s = PatternLibraryState;
    DrawTextButton(MsgCut(kMsgPatternLibraryStart, 20), LibraryButton(8, 1), 0, s.StartEnabled ? 274 : 8, false);
    DrawTextButton(MsgCut(609, 20), LibraryButton(135, 1), 0, 274, false);
    DrawTextButton(MsgCut(4095, 20), LibraryButton(251, 1), 0, s.ClearEnabled ? 274 : 8, false);
    DrawTextButton(MsgCut(1154, 20), LibraryButton(367, 1), 0, 274, false);
    DrawTextButton("^", LibraryScrollUp(), 0, s.ScrollEnabled ? 274 : 8, false);
    DrawTextButton("v", LibraryScrollDown(), 0, s.ScrollEnabled ? 274 : 8, false);
}

void RepaintLibrary() {
    for (int i = 0; i < kPatternTiles; ++i) DrawPatternTile(i);
    DrawLibraryButtons();
    PresentIfChanged();
}

// The wait panel with up to three lines; nothing without the window.
void ShowPatternWaitPanel(const std::string& a, const std::string& b, const std::string& c) {
    if (!gLibraryForm) return;
    const i32 l = LibraryX(180), t = LibraryY(179);
    GdiFillRect(l, t, l + 277, t + 110, kWaitPanelColour);
    FormText(l + 12, t + 12, a, 0);
    FormText(l + 12, t + 36, b, 0);
    FormText(l + 12, t + 56, c, 0);
    PresentIfChanged();
}

// Draws the bar inside the wait panel, so ShowPatternWaitPanel must have been called first; its
// offsets repeat the panel's corner. An unknown total (0 or less) draws nothing, which also avoids
// the division by zero.
void ShowDownloadProgress(i64 received, i64 total) {
    if (!gLibraryForm || total <= 0) return;
    const i32 l = LibraryX(180) + 12, t = LibraryY(179) + 84;
    GdiFillRect(l, t, l + 254, t + 16, 0xFFFFFF);
    // 500 of 2000 bytes give 500 * 254 / 2000 = 63 pixels; the limit keeps the bar in its frame if
    // more arrives than was announced.
    const i64 w = std::min<i64>(254, received * 254 / total);
    GdiFillRect(l, t, l + i32(w), t + 16, 0x008000);
    PresentIfChanged();
}

// The result keeps its dot and is in upper case: "rose.v2.jpg" gives ".JPG". A name without a dot
// gives an empty text, which LoadPattern refuses.
std::string PatternExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    std::string e = dot == std::string::npos ? std::string() : name.substr(dot);
    UpperCaseUml(e);
    return e;
}

}  // namespace

void InitPatternLibrary() {
    PatternLibraryState = TPatternLibraryState{};
    gLibraryForm = nullptr;
}

std::string PatternFolder() { return ProgramDir + kPatternFolderName + "\\"; }

// Starts over from the list file: page and selection are reset, so a choice made before, whose
// index may no longer fit, cannot be started.
void LoadPatternList() {
    TPatternLibraryState& s = PatternLibraryState;
    sys::CreateDir(ProgramDir + kPatternFolderName);
    DownloadPatternFile(kPatternListFile, PatternFilePath(kPatternListFile));
    s.List = ParsePatternList(ReadPatternText(kPatternListFile));
    s.PageOffset = 0;
    s.Selection = -1;
    s.StartEnabled = false;
    const i32 count = i32(s.List.size());
    s.ScrollEnabled = count >= 7;
    // The last scroll position in rows of three. 7 entries give 7 / 3 - 1 = 1, so the last page
    // starts at index 3 and shows indexes 3 to 6; 9 entries give 2 and start at index 6.
    s.ScrollMax = s.ScrollEnabled ? count / 3 - 1 : 0;
    FillPatternTiles(s.PageOffset);
    s.ClearEnabled = true;
}

// Prepares the six tiles from list index offset on and repaints. A tile past the end of the list,
// or one whose thumbnail has no name or cannot be fetched, keeps the empty picture and no texts.
void FillPatternTiles(i32 offset) {
    TPatternLibraryState& s = PatternLibraryState;
    if (!PatternFilePresent(kEmptyTilePicture)) DownloadPatternFile(kEmptyTilePicture, PatternFilePath(kEmptyTilePicture));
    for (int i = 0; i < kPatternTiles; ++i) {
        const std::size_t t = std::size_t(i);
        const i32 k = offset + i;
        // Set before the checks below, so that each early continue leaves a blank tile and not the
        // texts of the page shown before.
        s.Picture[t] = kEmptyTilePicture;
        s.Name[t].clear();
        s.Details[t].clear();
        if (k >= i32(s.List.size())) continue;
        const TPatternEntry& e = s.List[std::size_t(k)];
        const std::string thumb = PatternThumbnailName(e.Name);
        if (thumb.empty()) continue;
        if (!PatternFilePresent(thumb)) DownloadPatternFile(thumb, PatternFilePath(thumb));
        // The file itself decides whether the tile is filled, whether it was in the cache or has
        // just been fetched.
        if (!PatternFilePresent(thumb)) continue;
        s.Picture[t] = thumb;
        s.Name[t] = e.Name;
        s.Details[t] = e.Description + "  " + PatternSizeText(e.Size);
    }
    RepaintLibrary();
}

// The position counts rows, not entries. With 10 entries ScrollMax is 2, so position 5 becomes 2
// and the page starts at index 6, with its last two tiles blank.
void ScrollPatternTiles(i32 position) {
    TPatternLibraryState& s = PatternLibraryState;
    if (!s.ScrollEnabled) return;
    position = std::clamp(position, 0, s.ScrollMax);
    s.PageOffset = position * 3;
    FillPatternTiles(s.PageOffset);
}

// tile runs from 1 to 6, one more than the tile index used for drawing, which makes Selection
// count from 1.
void SelectPatternTile(i32 tile) {
    TPatternLibraryState& s = PatternLibraryState;
    s.Selection = s.PageOffset + tile;
    s.StartEnabled = true;
    RepaintLibrary();
}

// Returns true when the chosen pattern's file is in the folder, fetched now or earlier. A
// Selection beyond the list, as a click on a blank tile after the last entry gives, returns false.
// ChosenPattern is set before the download, so the caller has to clear it on failure.
bool FetchChosenPattern() {
    TPatternLibraryState& s = PatternLibraryState;
    if (s.Selection < 1 || s.Selection > i32(s.List.size())) return false;
    const TPatternEntry& e = s.List[std::size_t(s.Selection - 1)];
    s.ChosenPattern = e.Name;
    ShowPatternWaitPanel(MsgCut(4094, 39), e.Name, PatternSizeText(e.Size));
    // A copy in the folder is taken without asking the server; emptying the cache is what forces a
    // new download.
    if (PatternFilePresent(e.Name)) return true;
    return DownloadPatternFile(e.Name, PatternFilePath(e.Name), e.Size, ShowDownloadProgress);
}

// Erases the files in the pattern folder, patterns and thumbnails alike, then loads the list
// again, which brings back the list and the thumbnails of the first page.
void ClearPatternCache() {
    sys::TSearchRec r;
    for (i32 rc = sys::FindFirst(PatternFolder() + "*.*", 0, r); rc == 0; rc = sys::FindNext(r)) {
        // Attribute 0x10 marks a directory; subfolders are left alone.
        if (r.Name == "." || r.Name == ".." || (r.Attr & 0x10)) continue;
        TFile f;
        Assign(f, PatternFolder() + r.Name);
        Erase(f);
    }
    sys::FindClose(r);
    PatternLibraryState.ClearEnabled = false;
    LoadPatternList();
}

void PatternLibrary() {
    if (!InternetConnected(TWebAddress::PatternServer)) {
        ShowInfo(MsgCut(4085, 39) + "\r\n" + MsgCut(4086, 39));
        return;
    }
    if (!AskQuestion(MsgCut(4087, 39) + "\r\n" + MsgCut(4088, 39) + "\r\n" + MsgCut(15, 39))) return;
    TPatternLibraryState& s = PatternLibraryState;
    s = TPatternLibraryState{};
    TOwnForm form;
    // Client coordinates start 2 pixels in and 24 down, so the 4 and 26 added leave a 2-pixel edge
    // at the right and at the bottom.
    OpenOwnForm(form, (ScreenWidth - kLibraryWidth) / 2, (ScreenHeight - kLibraryHeight - 24) / 2, kLibraryWidth + 4, kLibraryHeight + 26,
                MsgCut(kMsgLibraryTitle, 39), true);
    gLibraryForm = &form;
    ShowPatternWaitPanel(MsgCut(4089, 39), std::string(), std::string());
    LoadPatternList();
    for (;;) {
        // Built anew each round because the enabled flags change between clicks. The position in
        // this list is the number WaitFormInput returns, so the order must match the tests below.
        std::vector<TButtonRec> b;
        for (int i = 0; i < kPatternTiles; ++i) b.push_back(PatternTileRect(i));
        b.push_back(LibraryButton(8, s.StartEnabled));     // 6 Start
        b.push_back(LibraryButton(135, 1));                // 7 Cancel
        b.push_back(LibraryButton(251, s.ClearEnabled));   // 8 empty the cache
        b.push_back(LibraryButton(367, 1));                // 9 Help
        b.push_back(LibraryScrollUp());                      // 10
        b.push_back(LibraryScrollDown());                    // 11
        u8 key = 255;
        const int hit = WaitFormInput(b, key);
        if (hit == kFormCancelled || hit == 7) {
            s.ChosenPattern.clear();
            break;
        }
        if (hit >= 0 && hit < kPatternTiles) {
            SelectPatternTile(hit + 1);
        } else if (hit == 6) {
            // Leaving the loop here keeps ChosenPattern set; cancelling or a failed download
            // clears it, and that alone decides whether a pattern is loaded at the end.
            if (FetchChosenPattern()) break;
            s.ChosenPattern.clear();
            ShowInfo(MsgCut(kMsgDownloadFailed, 39));
            RepaintLibrary();
        } else if (hit == 8) {
            if (AskQuestion(MsgCut(4092, 39))) ClearPatternCache();
        } else if (hit == 9) {
            ShowHelpResetRequest(6006);
        } else if (hit == 10 || hit == 11) {
            // PageOffset / 3 is the current row: from offset 6 the up button asks for row 1.
            // ScrollPatternTiles limits the row at both ends and does nothing when scrolling is
            // off.
            ScrollPatternTiles(s.PageOffset / 3 + (hit == 10 ? -1 : 1));
        }
    }
    CloseOwnForm(form);
    // form ends with this function, and loading below may enter a workspace loop, so the pointer
    // must be cleared first.
    gLibraryForm = nullptr;
    s.List.clear();
    if (!s.ChosenPattern.empty() && !LoadPattern(s.ChosenPattern)) ShowInfo(MsgCut(kMsgCannotLoad, 39));
}

// Returns true only when the file unpacks and the resulting relief passes the last check, which
// runs after the new relief has become the base.
bool LoadPackedRelief(const std::string& path) {
    // A pattern that does not unpack leaves the working relief, its
    // objects' copies and its base as they were.
    if (!ShellToolServices.unpackReliefFile(path, CurrentReliefFile)) return false;
    // The pattern opened: what the rebuilds from objects start from.
    TakeReliefAsBase();
    CreateEmptyFile("RELAR1.TMR");
    return StartServices.reliefFileUsable();
}

void OpenPatternRelief() {
    // The relief workspace itself, entered as its opening command does:
    // the entry parks the selection and gives the drawing's menus and view
    // back afterwards.
    StartServices.reliefWorkspaceLoop(44);
}

// Chooses the loader by extension and returns false for an unknown one or a failed load, on which
// PatternLibrary shows its message. Relief patterns and pictures go on into their workspace, so
// the call returns only after that workspace does.
bool LoadPattern(const std::string& name) {
    const std::string path = PatternFilePath(name);
    const std::string ext = PatternExtension(name);
    if (ext == ".SLD" || ext == ".TM1" || ext == ".Q2R") {
        // The selection is cleared before the load and stays cleared if the load fails.
        ShellServices.clearSelection();
        if (!StartServices.loadDrawingPattern(path)) return false;
        RequestSelectCommand();
        RestoreToolBar();
        CountAllLayerRecords();
        return true;
    }
    if (ext == ".QRP") {
        if (!LoadPackedRelief(path)) return false;
        OpenPatternRelief();
        return true;
    }
    if (ext == ".PCX" || ext == ".BMP" || ext == ".GIF" || ext == ".JPEG" || ext == ".JPG") {
        std::string upper = name;
        UpperCaseUml(upper);
        // The prefix is tested in upper case and only at the start: "Rast01.jpg" goes to the
        // raster photo workspace, "Gras.bmp" to the relief workspace.
        if (upper.rfind("RAS", 0) == 0) {
            ShellServices.freeFontCache();
            ShellServices.freeMarkerList();
            CreateEmptyFile("VekArZw.TMP");
            if (!StartServices.loadPictureAsRelief(path, 1)) return false;
            StartServices.rasterPhotoWorkspace();
            return true;
        }
        if (!StartServices.loadPictureAsRelief(path, 0)) return false;
        OpenPatternRelief();
        return true;
    }
    return false;
}

}  // namespace quor
