/*
 * Shows the relief tools' icon menus and their settings menu. The two tool menus are tables run by
 * one routine, which turns the chosen row into an op and calls the tool registered for it in
 * ReliefObjectTable. The settings menu inverts display switches or opens a dialog, and the dialog
 * keeps the automatic rebuild both in a global and in the parameter records. Tools must be
 * registered before a menu is used, or the choice ends in the not-available line.
 */
#include "relief_tools/ReliefObjectMenus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "drawing/RedrawCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/MainLoop.h"
#include "ui/PaletteDialog.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

// Caption states of the side menu: black, and the switches on and off.
constexpr i16 kStateBlack = 0x101, kStateGrey = 0x103, kStateMagenta = 0x105, kStateCyan = 0x106;
constexpr i16 kPatternMenuCommand = 1736, kSpecialFormsCommand = 1822;

// The row order is the menu order. It also agrees with the 'P' and 'S' numbers of the op rows in
// ReliefObjectTable.cpp: op -965 is the third item here and has 'P', 3 there. Moving an item
// therefore means changing both tables.
constexpr TReliefMenuItem kPatternItems[] = {
    {710, "1_VTRGITTER32", -984},    {137, "1_VTRMAUER32", -981},     {3446, "1_VTRMUSTER32", -965},
    {3401, "1_VTRHAMMER32", -962},   {2125, "1_VTRSAND32", -979},     {3465, "1_MUSTERLIN32", -960},
    {2573, "1_VTRKORDEL32", -969},   {3321, "1_VTRKETTE32", -966},    {3396, "1_VTRGEDRBAND32", -957},
    {12402, "1_MUSTPUNKT32", -978},  {3368, "1_MUSTSPIR32", -963},
};
// Captions 702, 2264, 1279 and 2395 hold other texts: items 1, 7, 9 and 10
// take 12403..12406.
constexpr TReliefMenuItem kSpecialItems[] = {
    {12403, "1_SPIEGELSCHN32", -985}, {3108, "1_BALLFLAECH32", -968},  {2563, "1_RICHTFLAECH32", -971},
    {3106, "1_SPIEGSCHEIT32", -982},  {1952, "1_LINIENAUSGL32", -991}, {1027, "1_VTRSURFACE32", -980},
    {12404, "1_KONTVERL32", -975},    {2220, "1_CHARPROJEK32", -977},  {12405, "1_VTRELLIPSE32", -989},
    {12406, "1_POLYRADIUS32", -972},  {2366, "1_VAZ3DANS32", -973},    {2566, "RelPolyAusgl", -970},
    {698, "1_ZYLINDKONT32", -987},    {3424, "1_VTRWEAVEN32", -964},   {3410, "1_VTRWAVE132", -961},
};

void RunToolMenu(std::span<const TReliefMenuItem> items, const std::string& title, i16 command) {
    TMenuList menu;
    InitSideMenu(menu);
    menu.Y = i16(ViewTop + 32);
    menu.Title = title;
    for (std::size_t k = 0; k < items.size(); ++k) {
        menu.Captions[k] = MessageText(items[k].caption, -39);
        menu.Keywords[k] = items[k].icon;
    }
    menu.Result = 1;
    RunSideMenu(menu);
    const i16 r = menu.Result;
    // A result outside the table starts nothing. Otherwise it counts from 1: result 3 of the
    // pattern menu takes row 2, op -965.
    if (r < 1 || r > i16(items.size())) return;
    StartReliefToolFromMenu(items[std::size_t(r - 1)].op, command);
}

// The palette dialog's callback takes an i16, which the redraw has no use for.
void RedrawForPalette(i16) { RedrawDefault(); }

}  // namespace

std::span<const TReliefMenuItem> ReliefPatternMenuItems() { return kPatternItems; }
std::span<const TReliefMenuItem> ReliefSpecialFormsMenuItems() { return kSpecialItems; }

void StartReliefToolFromMenu(i16 op, i16 command) {
    // An op outside the table and one without registration both come back with empty slots, so one
    // test covers the two.
    const TReliefToolSlots slots = ReliefToolSlotsOf(op);
    if (slots.tool) slots.tool(1);
    else ShowNotAvailable(command, ReliefObjectCaption(op));
}

void ReliefPatternMenu() {
    RunToolMenu(kPatternItems, MessageText(kMsgPatternMenuTitle, -39), kPatternMenuCommand);
}

void ReliefSpecialFormsMenu() { RunToolMenu(kSpecialItems, "Special Forms", kSpecialFormsCommand); }

void ReliefToolSettingsMenu() {
    TMenuList menu;
    InitSideMenu(menu);
    // The menu opens at the mouse, but never further right than the place InitSideMenu gave it.
    menu.X = std::min<i16>(i16(MouseX), i16(menu.X));
    menu.Y = i16(ViewTop + 32);
    menu.Title = MessageText(kMsgToolSettingsTitle, -39);
    // Read once before the menu runs: the captions show these states, and the choice below inverts
    // the same copies.
    const bool layerOn = LayerContourSwitch(CurrentLayer) != 0, poolOn = ShowContourPool != 0;
    menu.Captions[0] = MessageText(kMsgObjectSettingsEntry, -39);
    menu.Keywords[0] = "Eingabe";
    menu.States[0] = kStateBlack;
    menu.Captions[1] = MessageText(kMsgShowLayerContours, -39);
    menu.Keywords[1] = layerOn ? "Eingabe" : "Abbruch";
    menu.States[1] = layerOn ? kStateMagenta : kStateGrey;
    menu.Captions[2] = MessageText(kMsgShowContourPool, -39);
    menu.Keywords[2] = poolOn ? "Eingabe" : "Abbruch";
    menu.States[2] = poolOn ? kStateCyan : kStateGrey;
    menu.Captions[3] = MessageText(kMsgPaletteEntry, -39);
    menu.Keywords[3] = "PaletteAusw";
    menu.States[3] = kStateBlack;
    menu.Result = 1;
    RunSideMenu(menu);
    switch (menu.Result) {
    case 1: ReliefToolSettingsDialog(); break;
    case 2: {
        // Only the current layer's switch changes; the others keep theirs.
        const u8 on = layerOn ? 0 : 1;
        // The layer's own switch and the global one are set together, so that the redraw below
        // finds both alike.
        SetLayerContourSwitch(CurrentLayer, on);
        ShowLayerContours = on;
        break;
    }
    case 3: ShowContourPool = poolOn ? 0 : 1; break;
    case 4: PaletteDialog(RedrawForPalette); break;
    default: break;
    }
    // Runs after every choice, also when the menu was left without one.
    RedrawDefault();
}

void ReliefToolSettingsDialog() {
    std::array<u8, kSettingsRecord0Bytes> record0{};
    std::array<u8, kReliefSettingsBytes> record58{};
    // Both records are read in full and later written back in full, so the bytes that the dialog
    // does not show keep their values.
    ReadParamRecord(0, record0.data(), i32(record0.size()));
    ReadParamRecord(kReliefSettingsRecord, record58.data(), i32(record58.size()));
    // The global follows the stored record even if the dialog is then cancelled.
    AutoRebuildObjects = record58[kAutoRebuildByte];
    f32 definition = 0;
    // The value lies in a plain byte array, so it is copied bytewise instead of being read through
    // an f32 pointer.
    std::memcpy(&definition, record58.data() + kReliefDefinitionOffset, 4);
    std::array<TParamField, kParamOutputRecord> fields{};
    SetParamField(fields[0], MessageText(kMsgAutoRebuild, -39), AutoRebuildObjects ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    SetParamField(fields[1], MessageText(kMsgReliefDefinition, -39), definition, 'S', 1, 10000, 8, 3);
    SetParamField(fields[2], MessageText(kMsgHelpTips, -39), f32(record0[kHelpTipsByte]), 'B', 0, 1, 5, 0);
    const u8 result = ParamDialogNoDim(MessageText(kMsgObjectSettingsTitle, -39), fields, 3, "", 0, 0, 0);
    // Nothing has been written up to here, so leaving with result 3 keeps both records as they
    // were.
    if (result == 3) return;
    AutoRebuildObjects = fields[0].Value == 1.0f ? 1 : 0;
    record58[kAutoRebuildByte] = AutoRebuildObjects;
    definition = fields[1].Value;
    std::memcpy(record58.data() + kReliefDefinitionOffset, &definition, 4);
    // Set on every accepted dialog, even when the value was left unchanged.
    record58[kReliefDefinitionSetByte] = 1;
    // Rounded first, then limited to 0 or 1: 0.6 gives 1, -2 gives 0. The limits are long because
    // lround returns long and clamp needs one type.
    record0[kHelpTipsByte] = u8(std::clamp(std::lround(fields[2].Value), 0L, 1L));
    WriteParamRecord(0, record0.data(), i32(record0.size()));
    WriteParamRecord(kReliefSettingsRecord, record58.data(), i32(record58.size()));
}

}  // namespace quor
