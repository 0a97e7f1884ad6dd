// The CAM-sort workspace's parameter menu and its three dialogs: option
// switches, label and view settings, and the workspace's view settings.
#pragma once

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMsgCamSortOptions = 3661, kMsgCamSortSettings = 3674, kMsgCamSortView = 287;

void CamSortParamMenu();
void CamSortOptionsDialog();
// True unless cancelled.
bool CamSortSettingsDialog();
// True when the background, a grid step or the rulers changed.
bool CamSortViewSettings();

}  // namespace quor
