/*
 * Keeps one profile panel for a form tool: BeginFormProfile opens it, ChooseFormProfile works in
 * it and EndFormProfile closes it. The panel and its open flag are shared by the whole file, so
 * one tool at a time can hold them and the calls must come in that order.
 */
#include "relief_forms/FormProfilePanel.h"

#include "foundation/files/MessageTexts.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProjectNames.h"
#include "relief/ProjectProfilePanel.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr u8 kFppProfileKind = 1;
constexpr i32 kFppNameLength = 255;

TScreenWindow FppPanel;
bool FppPanelOpen = false;

}  // namespace

void BeginFormProfile(std::string& name, u8 isNew) {
    // A stored name is resolved before EnsureProfileFile below looks for the file.
    if (isNew == 0) ResolveProjectFile(name, kFppNameLength);
    OpenSidePanel(kProfilePanelRow, FppPanel);
    FppPanelOpen = true;
    EnsureProfileFile(name, kFppNameLength, FppPanel, kFppProfileKind);
}

void ChooseFormProfile(std::string& name) { ChooseProfileFile(name, kFppNameLength, FppPanel, kFppProfileKind); }

bool FormProfileReady(const std::string& name) {
    if (!name.empty()) return true;
    ShowInfo(MessageText(kMsgFormNoProfile, -39));
    return false;
}

void EndFormProfile(const std::string& name, u8 isNew, i16 result) {
    // The flag makes an end without a begin, or a second end, leave the panel alone.
    if (FppPanelOpen) CloseScreenWindow(FppPanel);
    FppPanelOpen = false;
    DeleteProjectCopy(isNew, result, name);
}

std::string StoredFormProfile(const std::string& name) {
    std::string stored = name;
    ProjectRelativeName(stored, kFppNameLength);
    return stored;
}

}  // namespace quor
