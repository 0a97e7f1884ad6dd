// The script of "Export paths" (command 3198) from the Import / Export menu
// on its whole route: the layer dialog (a typed layer range, else the layers
// flagged in parameter record 19), the export menu's DIN/ISO entry, the
// DIN/ISO settings screen and the NC file named in the file dialog; the
// export menu is then closed with Esc. One place for every scripted run
// that exports its job, so that they all follow the export's route.
#pragma once

#include <string>

#include "support/MenuScript.h"
#include "exchange/ExportSettings.h"
#include "exchange/FormatMenus.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "nc/DinIsoSettingsEditor.h"
#include "shell/MenuFile.h"
#include "toolpath/LayerChooserDialog.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor::test {

// The settings screen confirmed with OK (the stored dialect).
inline std::string DinIsoSettingsOk() {
    TDinIsoEditorState st;
    LayoutDinIsoEditor(st);
    return TapCentre(st.buttons[kEdOk]) + "wait 300\n";
}

// The Import menu (Alt+O, then the import entry) and the entry of code in
// it; through the page of all formats when the code is no favourite.
inline std::string ImportMenuEntry(i16 code) {
    const auto lines = ReadMenuRecord(3);
    std::size_t k = 0;
    while (k < lines.size() && lines[k].Number() != 9925) ++k;
    const i32 x = (MenuListRect.left + MenuListRect.right) / 2, y = MenuListRect.top + 17 * i32(k + 1) + 8;
    std::string s = "key Alt+O\nwait 300\n" + MenuListEntry(3, 9925) + "wait 500\n";
    const i16 savedX = MouseX, savedY = MouseY;
    MouseX = i16(x);
    MouseY = i16(y);
    const TFormatFavourites f = ReadImportFavourites();
    TMenuList m;
    BuildImportMenu(f, m);
    TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    int fav = 0;
    while (fav < 3 && f[std::size_t(fav)] != code) ++fav;
    if (fav < 3) {
        s += TapCentre(lay.entries[std::size_t(fav)]);
    } else {
        const TButtonRec all = lay.entries[3];
        s += TapCentre(all) + "wait 300\n";
        MouseX = i16((all.left + all.right) / 2);
        MouseY = i16((all.top + all.bottom) / 2);
        BuildImportMenuAll(m);
        lay = LayoutMenuList(m, 21, 2, 0);
        int row = 1;
        while (row < kImportRows && FormatEntryCode(ImportRow(row)) != code) ++row;
        s += TapCentre(lay.entries[std::size_t(row - 1)]);
    }
    MouseX = savedX;
    MouseY = savedY;
    return s + "wait 500\n";
}

// The tap on the entry of code in the export menu as it opens after a tap
// at (x, y); through the page of all formats when it is no favourite.
inline std::string ExportMenuEntry(i16 code, i32 x, i32 y) {
    const i16 savedX = MouseX, savedY = MouseY;
    MouseX = i16(x);
    MouseY = i16(y);
    const TFormatFavourites f = ReadExportFavourites();
    TMenuList m;
    BuildExportMenu(f, m);
    TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    std::string script;
    int k = 0;
    while (k < 3 && f[std::size_t(k)] != code) ++k;
    if (k < 3) {
        script = TapCentre(lay.entries[std::size_t(k)]);
    } else {
        const TButtonRec all = lay.entries[3];
        script = TapCentre(all) + "wait 300\n";
        MouseX = i16((all.left + all.right) / 2);
        MouseY = i16((all.top + all.bottom) / 2);
        BuildExportMenuAll(m);
        lay = LayoutMenuList(m, 21, 2, 0);
        int row = 1;
        while (row < kExportRows && FormatEntryCode(ExportRow(row)) != code) ++row;
        script += TapCentre(lay.entries[std::size_t(row - 1)]);
    }
    MouseX = savedX;
    MouseY = savedY;
    return script;
}

// The layer range typed into the layer chooser's field, which holds the
// range of the last export: emptied first.
inline std::string LayerRangeTyped(const TLayerChoiceLayout& chooser, const std::string& layers) {
    std::string s = TapCentre(chooser.textField) + "wait 100\nkey End\n";
    for (int k = 0; k < kLayerRangeMax; ++k) s += "key Back\n";
    return s + "text " + layers + "\nwait 50\nkey Enter\nwait 200\n";
}

// The export menu opened by a tap at (x, y): its DIN/ISO entry, the
// settings screen (settings: its steps; empty: OK), the NC file named,
// afterName (the lines once the name is entered: the answers of the boxes
// the export shows, a picture), and the export menu closed with Esc.
inline std::string DinIsoFromExportMenu(i32 x, i32 y, const std::string& name,
                                        const std::string& afterName = std::string(),
                                        const std::string& settings = std::string()) {
    std::string s = ExportMenuEntry(3107, x, y) + "wait 500\n";
    s += settings.empty() ? DinIsoSettingsOk() : settings;
    const TButtonRec& f = FileDialogLayout().nameField;
    s += TapCentre(f) + "text " + name + "\nwait 20\nkey Enter\nwait 800\n" + afterName;
    // The export menu stays open for the next format: closed with Esc.
    return s + "key Esc\nwait 500\n";
}

// A workspace's results exported from its menu list: the tap on the entry
// of code in set opens the export menu there, then DinIsoFromExportMenu.
// Needs the menu file open: call it once the program runs.
inline std::string MenuListExportScript(i16 set, TCommandCode code, const std::string& name,
                                        const std::string& afterName = std::string()) {
    i32 x = 0, y = 0;
    if (!MenuListEntryPlace(set, code, x, y)) return std::string();
    const std::string tap = Tap(x, y) + "wait 500\n";
    return tap + DinIsoFromExportMenu(x, y, name, afterName);
}

// The route once the export has started: the layer dialog (layers: the
// range typed into it; empty: the flags of record 19), the export menu's
// DIN/ISO entry, the settings screen (settings: its steps; empty: OK), the
// NC file named, and the export menu closed with Esc. Needs the parameters
// loaded: call it once the program runs. afterName: the lines once the name
// is entered (the answers of the boxes the export shows).
inline std::string ExportRouteScript(const std::string& name, const std::string& layers = std::string(),
                                     const std::string& settings = std::string(),
                                     const std::string& afterName = std::string()) {
    std::string s;
    const TLayerChoiceLayout chooser = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    if (!layers.empty()) s += LayerRangeTyped(chooser, layers);
    const TButtonRec& a = chooser.actionButton;
    const i32 ax = (a.left + a.right) / 2, ay = (a.top + a.bottom) / 2;
    s += Tap(ax, ay) + "wait 800\n";
    return s + DinIsoFromExportMenu(ax, ay, name, afterName, settings);
}

// "Export paths" picked from the Import / Export menu, then its route.
// Needs the menu file open: call it once the program runs.
inline std::string ExportPathsScript(const std::string& name, const std::string& layers = std::string(),
                                     const std::string& settings = std::string(),
                                     const std::string& afterName = std::string()) {
    return "key Alt+O\nwait 300\n" + MenuListEntry(3, 3198) + "wait 500\n" +
           ExportRouteScript(name, layers, settings, afterName);
}

}  // namespace quor::test
