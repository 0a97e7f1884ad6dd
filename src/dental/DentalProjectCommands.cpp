/*
 * Runs the user's commands on the one project held in DentalProjectTable. Commands on one object
 * ask PickOpenObject for an index, where a negative index means nothing was picked, and then read
 * or change that record. Three things have to stay in step with the table: its work files, the
 * preview caches named by object number, and the selection in DentalLoop, which is an index into
 * the table. Caches are therefore dropped before numbers or objects change, and the redraw comes
 * last, when the table and its file are settled.
 */
#include "dental/DentalProjectCommands.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "dental/DentalMeshDisplay.h"
#include "dental/DentalMeshRelief.h"
#include "dental/DentalProject.h"
#include "dental/DentalProjectListing.h"
#include "dental/DentalRenderCaches.h"
#include "dental/DentalWorkspace.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "shell/TextViewer.h"
#include "ui/FileSelection.h"

namespace quor {

namespace {

constexpr i16 kPickOutlineColour = 274, kPickSelectionColour = 12;

// Returns an empty name when nothing was chosen, which callers take as the end of the command. The
// folder is remembered only with a real choice.
std::string ChooseProjectFile(TFileDialogMode mode) {
    std::string name;
    SelectFile(DentalFolderOfRecord(kDentalProjectFolderRecord), kDentalProjectExtension, TFileKind(0), mode, name);
    if (!name.empty()) KeepDentalFolder(kDentalProjectFolderRecord, name);
    return name;
}

}  // namespace

std::string DentalFolderOfRecord(i32 record) {
    // A ShortString<255> is one length byte and 255 characters, which gives the 256 bytes read
    // here and written in KeepDentalFolder.
    ShortString<255> s;
    ReadParamRecord(TParamRecord(record), &s, 256);
    return s.Str();
}

void KeepDentalFolder(i32 record, const std::string& chosen) {
    ShortString<255> s(FileDirOf(chosen));
    WriteParamRecord(TParamRecord(record), &s, 256);
}

void SaveProjectCommand() {
    if (!ProjectPresent()) {
        ShowErrorNumber(kMsgNoProject);
        return;
    }
    const std::string name = ChooseProjectFile(TFileDialogMode(1));
    if (name.empty()) return;
    // The .QPR begins with the project header, so the current job has to be in it before the file
    // is written.
    StoreJobInProjectHeader(DentalLoop.job);
    WriteDentalProjectFile(name);
}

void OpenProjectCommand() {
    DropSelectionOutline();
    if (ProjectPresent() && AskQuestion(MessageText(kMsgSaveProject, -39))) SaveProjectCommand();
    const std::string name = ChooseProjectFile(TFileDialogMode(0));
    if (name.empty()) return;
    const TDentalProjectResult r = ReadDentalProjectFile(name);
    // Any result but Taken left the table and work files alone, so the job, caches and selection
    // still fit them and are not touched.
    if (r != TDentalProjectResult::Taken) {
        LogCommand(3501, std::string("QPR ") + DentalProjectResultName(r) + ": " + name);
        ShowInfo(MessageText(kMsgNotAProject, -39));
        return;
    }
    // The table's header now comes from the file, so the job is taken from it and stored. The
    // caches must go because they are found by object number alone, and the new project can use
    // the same numbers for other objects.
    TakeJobFromProjectHeader(DentalLoop.job);
    WriteDentalJobRecord(DentalLoop.job);
    DeleteRenderCaches();
    DentalLoop.selected = -1;
    BuildBlankOutlines();
    DentalRedraw(true);
}

void DeleteDentalObjectCommand() {
    DropSelectionOutline();
    const i32 index = PickOpenObject(true);
    if (index < 0) return;
    if (!AskQuestion(MessageText(kMsgDeleteObject, -39))) return;
    // The number is read while the record still exists. If the deletion then fails, the preview
    // can be built again by a later draw.
    DeleteRenderCache(DentalProjectTable->objects[std::size_t(index)].number);
    if (!DeleteProjectObject(index)) return;
    // Objects behind the deleted one move down a place, so the selected index follows: with 4
    // selected, deleting 2 makes it 3.
    if (DentalLoop.selected == index) DentalLoop.selected = -1;
    else if (DentalLoop.selected > index) --DentalLoop.selected;
    DentalRedraw(false);
}

// Counts 8 pixels a character and 4 columns to spare. A longest line of 80 needs 8 * 80 + 32 = 672
// pixels: a screen 640 wide gives 640 / 8 = 80 columns, a wider one such as 1024 gives 84.
i32 ListingWindowColumns(const std::string& text) {
    std::size_t longest = 0, start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        // A last line without a line end runs to the end of the text; start then lies past the end
        // and the loop stops.
        if (end == std::string::npos) end = text.size();
        longest = std::max(longest, end - start);
        start = end + 2;
    }
    const i32 n = i32(longest);
    if (ScreenWidth < 8 * n + 32) return ScreenWidth / 8;
    return n + 4;
}

void WriteProjectListing() {
    if (!DentalProjectTable) return;
    const std::string text = ProjectListingText(*DentalProjectTable);
    TFile f;
    Assign(f, kProjectListingFile);
    Rewrite(f, 1);
    if (!f.IsOpen()) return;
    i32 done = 0;
    BlockWrL(f, text.data(), i32(text.size()), done);
    Close(f);
    // A listing that was not written whole is not shown.
    if (done != i32(text.size())) return;
    ShowTextFile(kProjectListingFile, ListingWindowColumns(text), 0);
}

void ShowProjectSummary() { ShowInfo(ProjectSummaryText()); }

void ObjectSizeCommand() {
    const i32 index = PickOpenObject(false);
    if (index < 0) return;
    const TDentalObject& o = DentalProjectTable->objects[std::size_t(index)];
    TRecordBuffer crown, connectors, outline;
    ReadObjectCrownConnectorsOutline(o, crown, connectors, outline);
    // Turned as the object stands in the blank, about the origin.
    const TVectorRecord origin = MakeRecord(0, 0.0f, 0.0f, 0.0f);
    TExtent3D extent;
    // An orientation record keeps its XY angle in value, YZ in y and XZ in x, and they are passed
    // in that order. Only the crown is measured, but all three buffers were allocated by the read
    // and are freed here.
    MeshExtentAbout(crown, origin, extent, o.orientation.value, o.orientation.y, o.orientation.x);
    for (TRecordBuffer* b : {&crown, &connectors, &outline}) FreeRecordBuffer(*b);
    ShowInfo(ProjectSummaryText() + "\r\n\r\n" + ObjectSizeText(extent));
}

void ReopenObjectCommand() {
    const i32 index = PickOpenObject(false);
    if (index < 0) return;
    TDentalObject& o = DentalProjectTable->objects[std::size_t(index)];
    if (o.number >= 0) {
        ShowInfo(MessageText(kMsgObjectNotMilled, -39));
        return;
    }
    if (!AskQuestion(MessageText(kMsgReopenObject, -39))) return;
    // Only the sign changes. The preview is named by |number|, so it stays valid and no cache is
    // dropped.
    o.number = -o.number;
    SaveProjectTable();
    DentalRedraw(false);
}

void SelectObjectCommand() {
    // The earlier selection goes back to the outline colour before the pick; its record is
    // replaced only once another object is picked.
    if (DentalLoop.selectionShown)
        DrawPlacedMesh(DentalLoop.selectionOutline, DentalLoop.selectionOrientation, DentalLoop.selectionPosition,
                       kPickOutlineColour);
    const i32 index = PickOpenObject(true);
    if (index < 0) return;
    const TDentalObject& o = DentalProjectTable->objects[std::size_t(index)];
    // Has to come before the read, which puts a newly allocated buffer into selectionOutline.
    DropSelectionOutline();
    ReadObjectOutline(o, DentalLoop.selectionOutline);
    DentalLoop.selectionPosition = o.position;
    DentalLoop.selectionOrientation = o.orientation;
    DentalLoop.selectionShown = true;
    DentalLoop.selected = index;
    DrawPlacedMesh(DentalLoop.selectionOutline, o.orientation, o.position, kPickSelectionColour);
}

void RenumberObjectsCommand() {
    if (!ProjectPresent()) {
        ShowErrorNumber(kMsgNoProject);
        return;
    }
    // Has to come before the new numbers: a cache left under an old number would be taken for
    // whichever object gets that number next.
    DeleteRenderCaches();
    i32 n = 0;
    for (TDentalObject& o : DentalProjectTable->objects) {
        ++n;
        // Numbers follow the table order and keep the milled sign: 4, -7, 9 become 1, -2, 3.
        o.number = o.number > 0 ? n : -n;
    }
    SaveProjectTable();
    DentalRedraw(false);
}

}  // namespace quor
