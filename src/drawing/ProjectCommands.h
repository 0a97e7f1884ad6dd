// The project commands (new 3192, open 3194, save 3195) and the suspend and
// resume of the drawing view around another workspace's command loop.
#pragma once

#include "platform/Pascal.h"

namespace quor {

constexpr int kProjectFolderRecord = 20;
constexpr i16 kMsgProjectInProject1 = 2309, kMsgProjectInProject2 = 2310;
constexpr i16 kMsgSaveIntoProject1 = 2311, kMsgSaveIntoProject2 = 2312;
constexpr i16 kMsgProjectFilesPresent = 2455, kMsgUnknownProjectFormat = 58;
constexpr i16 kMsgArchiveError = 22200, kMsgArchiveMemberRefused = 22201, kMsgProjectCaption = 22202;

// Saves the drawing (when there is one) as the .SLD of the project folder,
// named "_Project.SLD" when the document is not one of its .SLD files.
void SaveDrawingIntoProject();
void SaveProject();  // 3195
void OpenProject();  // 3194
void NewProject();   // 3192

// Around another workspace: the drawing's grid, menu set and command
// groups put aside, the selection merged; resume mode < 0 no redraw, bit 0
// the screen redrawn, else the view on the layout limits.
void SuspendDrawingView();
void ResumeDrawingView(i16 mode);

void InitProjectCommands();

}  // namespace quor
