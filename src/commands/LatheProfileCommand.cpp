/*
 * Runs the turning job from the form to the NC program. The settings are stored as soon as the
 * form is accepted, so they are kept even if the tool or the profile is refused later. The
 * selection is then prepared as the profile, and its extent decides whether a path is built.
 * CamError is shared with the rest of the CAM code and is cleared before and after the work.
 */
#include "commands/LatheProfileCommand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "commands/LatheProfile.h"
#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoExportCommands.h"
#include "toolpath/CamInput.h"
#include "toolpath/ToolTable.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr u8 kLatheFormCancelled = 3;
constexpr i16 kLatheRedrawMode = 2;

// The entries have to stand in the order of the field's values, which start at 1.
void LatheList(TParamField& f, std::initializer_list<u16> entries) {
    NewPopupList(f.List);
    std::size_t k = 0;
    for (u16 n : entries) f.List->Entries[k++] = MessageText(i16(n), 20);
}

// The undo level of the selection and all layers, pushed once before the
// profile is moved.
void LatheUndoLevel() { SaveUndoState(kUndoSelection | kUndoAllLayers); }

// Stored values are clamped before they are shown, so a zeroed record appears as tool 0, position
// 1, kind 1 and step 0.01. On cancel s stays unchanged.
bool AskLatheSettings(TLatheSettings& s) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(i16(kMsgLatheTool), 39), f32(std::clamp<int>(s.tool, 0, 199)), 'W', 0, 199, 8, 0);
    f[0].PictureName = "CAM_Werkzeug.GIF";
    f[0].PictureWidth = 200;
    f[0].PictureHeight = 120;
    f[0].ToolFlags = 1;
    SetParamField(f[1], MessageText(i16(kMsgLathePosition), 39), f32(std::clamp<int>(s.position, 1, 2)), 'A', 1, 2, 8,
                  0);
    LatheList(f[1], {kMsgLatheToAxis, kMsgLatheKeep});
    SetParamField(f[2], MessageText(i16(kMsgLatheKind), 39), f32(std::clamp<int>(s.kind, 1, 3)), 'A', 1, 3, 8, 0);
    LatheList(f[2], {kMsgLatheKindFinish, kMsgLatheKindHatch, kMsgLatheKindLayers});
    // Clamping would let a NaN through, so a step that is not finite is replaced by 1 mm first.
    const f32 step = std::isfinite(s.step) ? std::clamp(f32(s.step), 0.01f, 999.0f) : 1.0f;
    SetParamField(f[3], MessageText(i16(kMsgLatheStep), 39), step, 'S', 0.01f, 999.0f, 8, 3);
    const std::string title = MessageText(i16(kMsgLatheTitle), 29) + MessageTextIndented(i16(kMsgLatheSettings), 29);
    u8 result = 0;
    ParamDialog(title, f, 4, 5, 0, result);
    if (result == kLatheFormCancelled) return false;
    // The form holds its values as floating-point numbers; rounding keeps a 2.9999 from being cut
    // to 2.
    s.tool = i16(std::clamp<long>(std::lround(f[0].Value), 0, 199));
    s.position = i16(std::clamp<long>(std::lround(f[1].Value), 1, 2));
    s.kind = i16(std::clamp<long>(std::lround(f[2].Value), 1, 3));
    s.step = std::clamp(f[3].Value, 0.01f, 999.0f);
    return true;
}

}  // namespace

void LatheProfileJob() {
    TLatheSettings s{};
    ReadParamRecord(kLatheRecord, &s, i32(sizeof s));
    if (!AskLatheSettings(s)) {
        RedrawScreen(kLatheRedrawMode);
        return;
    }
    WriteParamRecord(kLatheRecord, &s, i32(sizeof s));
    TToolRecord tool{};
    GetTool(tool, s.tool);
    if (!CheckToolWithMessage(tool, kLatheToolCheck)) return;
    // Cleared first, otherwise an error left by an earlier job would end this one at the test
    // below.
    CamError = 0;
    PrepareCamInput();
    if (CamError != 0) return;
    TExtent2D extent{};
    PrepareLatheProfile(kLatheProfileFile, extent, s.position == kLatheKeepPosition, LatheUndoLevel);
    if (LatheExtentEmpty(extent)) return;
    // BuildLathePath appends, so without emptying the file a block of an earlier job would stay in
    // front of the new one.
    CreateEmptyFile(kLathePathFile);
    // The question is asked only after a block has been written, since any other result ends the
    // condition first.
    if (BuildLathePath(kLatheProfileFile, extent, s.kind, tool, s.tool, kLathePathFile, s.step) == 0 &&
        AskQuestion(MessageText(i16(kMsgLatheAskNc1), -kMessageTextLength) + "\r\n" +
                    MessageText(i16(kMsgLatheAskNc2), -kMessageTextLength)))
        ExportDinIsoWithDialect(kLathePathFile, kLatheDialect);
    ClearPromptArea();
    CamError = 0;
    RedrawScreen(kLatheRedrawMode);
}

}  // namespace quor
