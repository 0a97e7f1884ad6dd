/*
 * Runs the choice of a file name from start path to checked result. SelectFile settles where the
 * dialog starts, lets BuildFileDialogRequest fill the request, runs the dialog between dimming and
 * restoring the background, and then refuses names that are too long or have the wrong extension.
 * The request carries two callbacks, so control comes back here while the dialog runs, to draw a
 * preview or to show the library list.
 */
#include "ui/FileSelection.h"

#include "fonts/TextStore.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/view/ViewCursor.h"
#include "ui/FileListDialog.h"
#include "ui/FilePreviews.h"
#include "ui/OwnButtons.h"

namespace quor {

u8 FileDialogOpen = 0;

namespace {

// Set while FilePreviewCallback draws; a call that arrives meanwhile returns without drawing.
bool PreviewBusy = false;

// The control texts of the dialog, each cut to 40 characters.
constexpr struct {
    // The position in this table is the slot in the request's texts, so reordering entries moves
    // texts to other slots. The length goes to MessageText negated.
    i16 number, length;
} kControlTexts[16] = {{598, 29},  {739, 12},  {668, 12},  {3295, 12}, {3296, 12}, {3304, 12},
                       {739, 12},  {2824, 29}, {3297, 12}, {3298, 12}, {3299, 12}, {2044, 20},
                       {192, 8},   {1170, 39}, {3305, 39}, {3306, 39}};

}  // namespace

void InitFileSelection() {
    FileDialogOpen = 0;
    PreviewBusy = false;
}

TFileDialogRequest BuildFileDialogRequest(const std::string& startName, const std::string& extension,
                                          TFileKind kind, TFileDialogMode mode) {
    // The title and the preview choice see the mode as given, but the request itself carries only
    // 1 or 0.
    TFileDialogRequest r;
    r.ownerWindow = MainWnd;
    r.title = FileDialogTitle(mode);
    r.mode = mode == 1 ? 1 : 0;
    r.nameBuffer = startName.substr(0, kNameBufferSize);
    std::string allowed;
    BuildFileFilter(extension, kind, r.filter, allowed);
    r.filterIndex = 1;
    r.previewBorder = 0;
    const bool preview = KindHasPreview(extension, kind, mode);
    r.previewOn = r.previewAllowed = preview ? 1 : 0;
    r.previewExtensions = kPreviewExtensions;
    r.previewCallback = FilePreviewCallback;
    r.libraryCallback = LibraryCallback;
    r.projectFolder = WorkDir + "PROJECT" + "\\";
    // Points at the note in TextBlockHeader itself, not at a copy; null when the mode is not 1 or
    // the filter takes no note.
    r.noteLines = mode == 1 && FilterTakesNote(r.filter) ? TextBlockHeader.FileNote : nullptr;
    for (int k = 0; k < 16; ++k)
        r.texts[std::size_t(k)] = MessageText(kControlTexts[k].number, i16(-kControlTexts[k].length)).substr(0, 40);
    return r;
}

void SelectFile(const std::string& folder, const std::string& extension, TFileKind kind, TFileDialogMode mode,
                std::string& name) {
    std::string start = mode == 1 && !name.empty() ? name : folder;
    // A dialog that would start in the program directory starts in the
    // user's documents folder instead (a proposed name is kept).
    {
        const bool isFolder = start.empty() || start.back() == '\\' || start.back() == '/' || DirExists(start);
        const std::string dir = isFolder ? start : FileDirOf(start);
        const std::string docs = UserDocumentsFolder();
        // With an empty dir, PART.SLD becomes the documents folder followed by PART.SLD. When
        // there is no documents folder, the start stays as it was.
        if ((dir.empty() || IsProgramFolder(dir)) && !docs.empty())
            start = docs + (isFolder ? std::string() : start.substr(dir.size()));
    }
    std::string filter, allowed;
    // Built here for the allowed list that the check below needs; the request builds its own
    // filter.
    BuildFileFilter(extension, kind, filter, allowed);
    TFileDialogRequest request = BuildFileDialogRequest(start, extension, kind, mode);
    FileDialogOpen = 1;
    DimBackground(80);
    const bool chosen = ExecuteFileDialog(request);
    // A cancel also clears a name the caller proposed.
    name = chosen ? request.nameBuffer : std::string();
    RestoreBackground();
    FileDialogOpen = 0;
    ChangeDir(WorkDir);
    // A longer path would be cut and name another file.
    if (name.size() > 255) {
        ShowInfo(MessageText(kMsgPathTooLong, -39));
        name.clear();
    }
    if (!CheckChosenExtension(name, allowed)) {
        ShowInfo(ExtensionRefusalText(allowed));
        name.clear();
    }
    // Waits out the click or key that closed the dialog so the caller does not take it as input;
    // the second wait catches a button pressed again during the pause.
    WaitMouseRelease();
    ClearKeyBuffer();
    Delay(20);
    WaitMouseRelease();
}

void FilePreviewCallback(gfx::Context* dc, const TButtonRec& rect, const std::string& fileName) {
    // The conversions use bare temporary file names, so the work folder has to be current before a
    // preview starts.
    ChangeDir(WorkDir);
    if (fileName.empty() || PreviewBusy) return;
    PreviewBusy = true;
    const TButtonRec box = ButtonRec(0, i16(rect.left), i16(rect.top), i16(rect.right), i16(rect.bottom));
    std::string folder, base, ext;
    SplitFileName(fileName, folder, 255, base, 255, ext, 255);
    UpperCaseUml(ext);
    const std::string name = folder + base + ext;
    // DrawDC is shared by all drawing, so it is redirected only until the end of the chain. A
    // return added in between would leave it redirected and PreviewBusy set.
    gfx::Context* saved = DrawDC;
    if (dc) DrawDC = dc;
    // An extension without a branch here draws nothing, so this chain and kPreviewExtensions have
    // to change together.
    if (ext == ".SLD") PreviewSldFile(name, box, 261, false, false);
    else if (ext == ".Q2R" || ext == ".PLI") PreviewVectorData(name, box, 261, false);
    else if (ext == ".QRL") PreviewReliefGrid(name, box);
    else if (ext == ".QRP") PreviewPackedRelief(name, box);
    else if (ext == ".QRS") PreviewFloatRelief(name, box);
    else if (ext == ".PRO") PreviewProjectNote(name, box);
    else if (ext == ".SOR") PreviewSorFile(name, box);
    else if (ext == ".PCX") PreviewPcxFile(name, box);
    else if (ext == ".BMP") PreviewPicture(name, box, 0);
    else if (ext == ".GIF") PreviewPicture(name, box, 1);
    else if (ext == ".JPG" || ext == ".JPEG") PreviewPicture(name, box, 2);
    else if (ext == ".STL") PreviewStlFile(name, box, 261, false);
    else if (ext == ".TIF" || ext == ".TIFF") PreviewTiffFile(name, box);
    DrawDC = saved;
    PreviewBusy = false;
}

bool LibraryCallback(const std::string& folder, const std::string& patterns, std::string& result) {
    ChangeDir(WorkDir);
    return FileListDialog(folder, patterns, result, kNameBufferSize - 1);
}

}  // namespace quor
