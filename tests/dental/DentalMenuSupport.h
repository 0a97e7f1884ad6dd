// The dental workspace's menu list in scripted runs: the click on the entry
// of a code.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DentalTestSupport.h"
#include "dental/DentalOrientationDialog.h"
#include "dental/DentalProject.h"
#include "dental/DentalWorkspace.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "shell/MenuFile.h"
#include "support/MenuScript.h"
#include "ui/MenuLists.h"

namespace quor::test {

// The project an earlier visit left in the work files: read and closed
// quietly before the workspace is entered, which then finds it there.
inline void LeaveProjectInWorkFiles(const std::string& name) {
    const bool quiet = QuietMode;
    QuietMode = true;
    InitDentalProject(FactoryDentalJob());
    ReadDentalProjectFile(WorkDir + name);
    CloseDentalProject();
    QuietMode = quiet;
    CamError = 0;
}

// The entry of a code in the workspace's menu list, clicked.
inline std::string DentalMenuEntry(TCommandCode code) {
    const auto lines = ReadMenuRecord(kDentalMenuSet);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (TCommandCode(lines[k].Number()) == code)
            return ScriptClick(RightColumnLeft + 40, MenuListRect.top + 17 * i32(k + 1) + 8) + "wait 200\n";
    ADD_FAILURE() << "no entry " << code;
    return std::string();
}

// The click on an entry (1-based) of a menu list as RunMenuList lays it out
// (a copy: the layout tidies the list it is given).
inline std::string DentalListEntry(const TMenuList& list, int entry) {
    TMenuList shown = list;
    const TMenuListLayout lay = LayoutMenuList(shown, 21, 2, 0);
    const TButtonRec r = lay.entries[std::size_t(entry - 1)];
    const std::string at = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    return "move " + at + "\nwait 30\ndown left " + at + "\npolls 3\nup left " + at + "\nwait 200\n";
}

// The settings menu of 3510 as it opens, 32 pixels up and left of the
// cursor.
inline void DentalSettingsList(TMenuList& settings) {
    InitMenuList(settings);
    settings.X = i16(CursorPosX - 32);
    settings.Y = i16(CursorPosY - 32);
    settings.FrameStyle = 2;
    settings.Title = MessageText(kMsgSettingsTitle, -39);
    settings.Captions[0] = MessageText(kMsgLoadJobEntry, -39);
    settings.Captions[1] = MessageText(kMsgJobParamsEntry, -39);
    settings.Captions[2] = MessageText(kMsgLanguage, -39);
    settings.Keywords[0] = "OEFFNEN";
    settings.Keywords[1] = "Parameter";
    settings.Keywords[2] = "FlaggeDeut";
}

// Where the handle left of the extent box lands on the screen in the
// orientation dialog's view of the object (angles 0).
inline void DentalOrientHandlePoint(const TDentalObject& o, i32& sx, i32& sy) {
    TRecordBuffer crown;
    ReadObjectCrown(o, crown);
    TExtent3D model = o.extent;
    f32 zLow = 1000, zHigh = -1000;
    for (i32 k = 0; k < crown.count; ++k) {
        const f32 z = crown.records[k].value;
        zLow = std::min(zLow, z);
        zHigh = std::max(zHigh, z);
    }
    model.min.value = zLow;
    model.max.value = zHigh;
    FreeRecordBuffer(crown);
    const f32 v[6] = {ViewScaleX, ViewScaleY, ViewOriginX, ViewOriginY, ViewMaxX, ViewMaxY};
    const TExtent2D box = ViewBox;
    SetUpOrientView(model);
    const f32 w = model.max.x - model.min.x, h = model.max.y - model.min.y, g = (w + h) / 2 * 0.3f / 2;
    WorldToScreen32(model.min.x - g, 0, sx, sy);
    ViewScaleX = v[0];
    ViewScaleY = v[1];
    ViewOriginX = v[2];
    ViewOriginY = v[3];
    ViewMaxX = v[4];
    ViewMaxY = v[5];
    ViewBox = box;
}

}  // namespace quor::test
