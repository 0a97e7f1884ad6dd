/*
 * Drives the two menus through which the correction dialog fills its rows and exchanges files. The
 * block menu keeps a current page and loops: each choice may change the page or the stored tools,
 * after which the rows are filled again and redrawn. Because editing and loading act on the
 * parameter store, the working copy of the tools has to be reloaded before the rows are filled.
 * The set menu runs once and hands over to the load or save command.
 */
#include "toolpath/CorrectionSetMenus.h"

#include <algorithm>
#include <string>

#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CorrectionSetCommands.h"
#include "toolpath/ToolDialog.h"
#include "ui/NumberFormat.h"

namespace quor {

namespace {

constexpr i16 kMsgSetMenusBlockTitle = 1868, kMsgSetMenusToolTable = 1690, kMsgSetMenusOpen = 598, kMsgSetMenusSave = 739,
              kMsgSetMenusBack = 604, kMsgSetMenusSetTitle = 815;

std::string SetMenusText(i16 n) { return MessageText(n, -kMessageTextLength); }

void SetMenusReloadTools(TCorrectionWork& work) { ReadParamRecord(kToolTableRecord, &work.tools, kToolTableSize); }

// Pads the page to three digits: 50 gives 050, 120 stays as it is.
std::string SetMenusPageCaption(const char* sign, i16 p) {
    std::string n = std::to_string(p);
    return std::string(sign) + std::string(n.size() < 3 ? 3 - n.size() : 0, '0') + n;
}

}  // namespace

i16 ToolBlockPage(const TCorrectionSettings& s) {
    // An empty first row counts as slot 0. Slot 67 gives page 60, slot 3 is raised to 50.
    const int slot = std::max<int>(s.rows[0].slot, 0);
    return i16(std::clamp(slot / 10 * 10, int(kToolBlockFirstPage), int(kToolBlockLastPage)));
}

void FillRowsFromPage(TCorrectionWork& work, i16 p) {
    // Only the slots are replaced; each row keeps its strategy.
    for (TCorrectionRowSetting& r : work.settings.rows) r.slot = -1;
    int row = 0;
    for (int k = 0; k < kCorrectionRows && p + k < kToolSlots; ++k)
        if (work.tools.slots[p + k].WSt > 0) work.settings.rows[row++].slot = i16(p + k);
    if (row == 0) work.settings.rows[0].slot = p;
}

TMenuList ToolBlockMenuList(i16 p) {
    TMenuList list;
    InitMenuList(list);
    list.Title = SetMenusText(kMsgSetMenusBlockTitle);
    // The order is tied to the switch in ToolBlockMenu: entry k comes back as Result k + 1.
    const std::string captions[6] = {SetMenusText(kMsgSetMenusToolTable), SetMenusPageCaption("- ", p), SetMenusPageCaption("+ ", p),
                                     SetMenusText(kMsgSetMenusOpen), SetMenusText(kMsgSetMenusSave), SetMenusText(kMsgSetMenusBack)};
    const char* icons[6] = {"Werkzeug", "DPfeilAuf", "DPfeilAb", "OEFFNEN", "SPEICHE", "OK"};
    for (int k = 0; k < 6; ++k) {
        list.Captions[std::size_t(k)] = captions[k];
        list.Keywords[std::size_t(k)] = icons[k];
        list.States[std::size_t(k)] = 1;
    }
    list.Result = 1;
    return list;
}

TMenuList CorrectionSetMenuList() {
    TMenuList list;
    InitMenuList(list);
    list.Title = SetMenusText(kMsgSetMenusSetTitle);
    list.Captions[0] = SetMenusText(kMsgSetMenusOpen);
    list.Keywords[0] = "OEFFNEN";
    list.Captions[1] = SetMenusText(kMsgSetMenusSave);
    list.Keywords[1] = "SPEICHE";
    list.States[0] = list.States[1] = 1;
    return list;
}

void ToolBlockMenu(TCorrectionWork& work, const std::function<void()>& redraw) {
    i16 p = ToolBlockPage(work.settings);
    // Opening the menu already replaces the row slots, before anything is chosen.
    FillRowsFromPage(work, p);
    redraw();
    for (;;) {
        // Built again on each pass because the captions carry the current page.
        TMenuList list = ToolBlockMenuList(p);
        RunMenuList(list);
        switch (list.Result) {
        case 1: {
            i16 index = p;
            EditToolTable(index, kToolSlots - 1, 0);
            SetMenusReloadTools(work);
            break;
        }
        case 2: p = i16(std::max<int>(p - 10, kToolBlockFirstPage)); break;
        case 3: p = i16(std::min<int>(p + 10, kToolBlockLastPage)); break;
        case 4:
            LoadToolBlock(p);
            // Reloaded whether or not the load succeeded; after a refused file this brings back
            // the stored table.
            SetMenusReloadTools(work);
            break;
        case 5: SaveToolBlock(p); break;
        default: break;
        }
        if (list.Result == 0 || list.Result == 6) break;
        // Saving leaves the rows as they are and needs no redraw.
        if (list.Result >= 1 && list.Result <= 4) {
            FillRowsFromPage(work, p);
            redraw();
        }
    }
}

bool CorrectionSetMenu(TCorrectionWork& work, const std::function<void()>& redraw) {
    TMenuList list = CorrectionSetMenuList();
    RunMenuList(list);
    // A failed or cancelled load skips the redraw and returns false.
    if (list.Result == 1 && LoadCorrectionSet(work)) {
        redraw();
        return true;
    }
    if (list.Result == 2) SaveCorrectionSet(work);
    return false;
}

}  // namespace quor
