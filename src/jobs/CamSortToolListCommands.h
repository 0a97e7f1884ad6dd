// The tool list of the CAM-sort workspace on the screen: the sort menu,
// the station menu (assign stations, renumber them, or edit the distinct
// tools in the tool dialog), the station check before output, the list
// edited as text, and the workspace commands built on them: 3415 (the list
// edited and written back), 3417 (checked, built and exported) and 3418
// (the station menu over all path blocks).
#pragma once

#include "jobs/CamSortToolList.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kMsgStationMenuTitle = 3682, kMsgStationAssign = 3683, kMsgStationRenumber = 3684,
              kMsgStationToolDialog = 3685, kMsgStationToolsTitle = 1509, kMsgStationTooManyTools = 3719;
constexpr i16 kMsgSortNoEntries = 2625, kMsgSortOneEntry = 2626;
constexpr i16 kMsgStationCheck[5] = {3696, 3697, 3698, 3699, 3713};
// The tool dialog's table: at most this many distinct tools.
constexpr int kStationDialogTools = 200;

// Asks the sort key (the tool sort menu) and sorts.
void SortToolListMenu(TToolList& entries);
// The station menu as it opens at the mouse position (x, y).
TMenuList StationMenuList(i16 x, i16 y);
// The station menu: result 2 when an entry acted, 3 otherwise.
void StationMenu(TToolList& entries, i16& result);
// Reads the list of the CAM-sort file: true (stop) when its stations are
// not consistent, after the box that says why; a list that could not be
// read passes with its CamError set.
bool CheckStationsBeforeOutput(const std::string& camSortFile);
// The list as text in the text editor, read back when the editor closes;
// the columns of the workspace's settings (with the sequence number) or
// those given.
void EditToolListText(TToolList& entries);
void EditToolListText(TToolList& entries, u32 columns);
// The text viewer's width for a file: its longest line + 4 characters, the
// screen's width when that does not fit.
i32 CamSortTextWidth(const std::string& file);

void CamSortToolListCommand();   // 3415
void CamSortExportCommand();     // 3417
void CamSortStationCommand();    // 3418

}  // namespace quor
