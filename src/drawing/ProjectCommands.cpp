#include "drawing/ProjectCommands.h"

#include <string>

#include "drawing/DocumentCommands.h"
#include "drawing/LayerCommands.h"
#include "drawing/LhaArchive.h"
#include "drawing/ProjectFiles.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/ViewCommands.h"
#include "fonts/TextStore.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewFurniture.h"
#include "foundation/view/WindowTitle.h"
#include "platform/Cp1252.h"
#include "platform/PascalFile.h"
#include "shell/MenuBar.h"
#include "shell/PictureStore.h"
#include "shell/ProgramInfo.h"
#include "shell/ScreenLayout.h"
#include "ui/ButtonBox.h"
#include "ui/FileListDialog.h"
#include "ui/OwnButtons.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr int kProjectStripColour = 261, kProjectStripText = 274;

// What SuspendDrawingView put aside.
struct TSuspendedView {
    i8 menuSelection = -1;
    f32 gridX = 0, gridY = 0;
    i16 menuSet = 0;
} Suspended;

std::string ProjectPathRecord(int record) {
    ShortString<255> s;
    ReadParamRecord(TParamRecord(record), &s, 256);
    return s.Str();
}

void WriteProjectPathRecord(int record, const std::string& path) {
    ShortString<255> s(path);
    WriteParamRecord(TParamRecord(record), &s, 256);
}

bool SameFolder(const std::string& a, const std::string& b) { return Cp1252UpperStr(a) == Cp1252UpperStr(b); }

bool HasExtension(const std::string& path, const char* ext) {
    const std::size_t dot = path.find_last_of('.'), slash = path.find_last_of('\\');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
           Cp1252UpperStr(path.substr(dot)) == ext;
}

void ShowArchiveError(i32 code, const std::string& badName) {
    std::string text = MessageText(kMsgArchiveError, -39) + " " + std::to_string(code) + "!";
    if (!badName.empty()) text += "\r\n" + MessageText(kMsgArchiveMemberRefused, -39) + " " + badName;
    ShowInfo(text);
    IOResult();
}

void EndProjectSave() {
    CloseProjectFolderList();
    ResetTopStrip();
}

// The three-button box before the project folder's files are replaced:
// 1 save first, 2 go on, 0 or 3 cancel.
i16 AskAboutProjectFiles() {
    i16 result = 0;
    ButtonMessageBox(MessageText(kMsgProjectCaption, -39),
                     MessageText(kMsgProjectFilesPresent, -39) + " PROJECT \r\n" + MessageText(kMsgSaveThemFirst, -39),
                     MessageText(100, -16), "SpeichUnter", MessageText(101, -16), "LOESCHEN", MessageText(609, -16),
                     "Abbruch", 0, 0, result);
    return result;
}

void OpenProjectDrawing(const std::string& path) {
    OpenDocumentByName(path, 0);
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
}

}  // namespace

void SaveDrawingIntoProject() {
    if (!DocumentDataPresent()) return;
    const std::string name = DocumentName();
    if (!HasExtension(name, ".SLD") || !SameFolder(FileDirOf(name), ProjectFolder())) {
        WriteProjectPathRecord(kDocumentNameRecord, ProjectFolder() + kProjectDrawingName);
        UpdateWindowTitle(kProgramVersion);
    }
    SaveDocument(0);
}

void SaveProject() {
    SaveDrawingIntoProject();
    if (!ProjectFolderHasFiles()) return;
    ShowInfoLine(0, TextBlockHeader.FileNote[0].Str(), kProjectStripColour, kProjectStripText);
    ShowInfoLine(1, "PROJECT " + MessageText(kMsgSaveDocument, -39), kProjectStripColour, kProjectStripText);
    ShowProjectFolderList();
    std::string chosen;
    SelectFileHook(ProjectPathRecord(kProjectFolderRecord), ".PRO", 0, 1, chosen);
    if (chosen.empty()) {
        EndProjectSave();
        return;
    }
    // The chosen file belongs to the user: a refused target is left alone.
    if (SameFolder(FileDirOf(chosen), ProjectFolder())) {
        ShowInfo(MessageText(kMsgSaveIntoProject1, -39) + "\r\n" + MessageText(kMsgSaveIntoProject2, -39));
        EndProjectSave();
        return;
    }
    WriteProjectPathRecord(kProjectFolderRecord, FileDirOf(chosen));
    SaveParamFile();
    i32 r = PackProjectFolder();
    if (r == 0) {
        TProjectNote note;
        for (std::size_t k = 0; k < note.size(); ++k) note[k] = TextBlockHeader.FileNote[k].Str();
        r = WriteProjectFile(chosen, MakeProjectHead(VersionText(), note));
    }
    if (r != 0) ShowArchiveError(r, std::string());
    TFile f;
    sys::Assign(f, ProjectFolder() + kProjectArchiveName);
    if (sys::FileExists(f.name)) sys::Erase(f);
    IOResult();
    EndProjectSave();
}

void OpenProject() {
    SaveDrawingIntoProject();
    if (ProjectFolderHasFiles()) {
        const i16 answer = AskAboutProjectFiles();
        if (answer != 1 && answer != 2) return;
        if (answer == 1) SaveProject();
    }
    ShowInfoLine(1, "PROJECT " + MessageText(kMsgOpenDocument, -39), kProjectStripColour, kProjectStripText);
    std::string chosen;
    SelectFileHook(ProjectPathRecord(kProjectFolderRecord), ".PRO", 14, 0, chosen);
    if (chosen.empty()) {
        ResetTopStrip();
        RestoreToolBar();
        return;
    }
    WriteProjectPathRecord(kProjectFolderRecord, FileDirOf(chosen));
    if (!HasExtension(chosen, ".PRO")) {
        ResetTopStrip();
        OpenProjectDrawing(chosen);
    } else if (SameFolder(FileDirOf(chosen), ProjectFolder())) {
        ShowInfo(MessageText(kMsgProjectInProject1, -39) + "\r\n" + MessageText(kMsgProjectInProject2, -39));
        ResetTopStrip();
    } else {
        const TUnpackResult u = UnpackProject(chosen);
        if (u.state == TUnpackState::UnknownFormat) {
            ShowInfo(MessageText(kMsgUnknownProjectFormat, -39));
        } else if (u.state != TUnpackState::Done) {
            ShowArchiveError(u.state == TUnpackState::ArchiveFailed ? u.code : kArcDamaged, u.badName);
        } else {
            // Every line of the note, those the block leaves empty too.
            if (u.hasNote)
                for (std::size_t k = 0; k < u.note.size(); ++k) TextBlockHeader.FileNote[k] = u.note[k];
            WriteProjectPathRecord(kFolderRecord, ProjectFolder());
            ResetTopStrip();
            std::vector<std::string> drawings;
            bool named = false;
            for (const std::string& name : ProjectFolderFiles()) {
                if (!HasExtension(name, ".SLD")) continue;
                drawings.push_back(name);
                named = named || Cp1252UpperStr(name) == Cp1252UpperStr(kProjectDrawingName);
            }
            if (named) OpenProjectDrawing(ProjectFolder() + kProjectDrawingName);
            else if (drawings.size() == 1) OpenProjectDrawing(ProjectFolder() + drawings[0]);
            else if (drawings.size() > 1) OpenDocumentDialog(0);
        }
        ResetTopStrip();
        SaveParamFile();
    }
    RestoreToolBar();
}

void NewProject() {
    SaveDrawingIntoProject();
    if (ProjectFolderHasFiles()) {
        const i16 answer = AskAboutProjectFiles();
        if (answer != 1 && answer != 2) return;
        if (answer == 1) SaveProject();
        ClearWorkData(kClearEverything);
    }
    DeleteProjectFolderFiles();
}

void SuspendDrawingView() {
    Suspended.menuSelection = MenuListHighlight;
    ToolBarKind = 2;
    Suspended.gridX = GridStepX;
    Suspended.gridY = GridStepY;
    GridStepX = 0;
    GridStepY = 0;
    WorkAreaGridOn = 0;
    MergeSelectionInto(CurrentLayerFile());
    SetMenuGroups(0);
    Suspended.menuSet = CurrentMenuSet;
    DrawingWorkspaceActive = 0;
    ResetViewLayout();
}

void ResumeDrawingView(i16 mode) {
    ToolBarKind = 1;
    GridStepX = Suspended.gridX;
    GridStepY = Suspended.gridY;
    DrawingWorkspaceActive = 1;
    SelectMenu(Suspended.menuSet);
    SetMenuGroups(7);
    RedrawRequest = 0;
    ViewKind = 2;
    ApplyRulerSettings();
    if (mode >= 0) {
        if (mode & 1) RedrawScreen(2);
        else RedrawWithView(LayoutLimits, 2);
    }
    if (Suspended.menuSelection >= 0) MenuListHighlight = Suspended.menuSelection;
}

void InitProjectCommands() { Suspended = TSuspendedView{}; }

}  // namespace quor
