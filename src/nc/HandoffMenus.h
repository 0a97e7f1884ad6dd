// The hand-off menus: the route menu of command 3190 and of the raster and
// projection workspaces, one configuration menu per route with its program,
// data and speed choosers, the check before a workspace hand-off and the
// short NC settings dialog. All of them edit record 14.
#pragma once

#include "nc/DinIsoSettings.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// Command 3190: the route menu, then the chosen route's configuration menu.
void ChooseHandoffRoute();
// The route menu of the raster-photo and projection workspaces.
void ChooseWorkspaceHandoffRoute();
// 0 when the workspace hand-off can run; 1 after showing why not.
int CheckHandoffProgram();
// Start and park positions, diameter, coolant and safety height.
void EditNcQuickSettings();

// The menus as they are shown (at the mouse position): the route menu, and
// a route's configuration menu on the settings s with the entry numbers of
// its choosers (0: none).
void BuildHandoffRouteMenu(TMenuList& m);
struct THandoffConfigEntries {
    int program = 0, data = 0, third = 0;
};
THandoffConfigEntries BuildHandoffConfigMenu(int route, const TDinIsoSettings& s, TMenuList& m);

void IselNcpMenu();
void GPiloteMenu();
void IselRemoteMenu();
void WinPcNcMenu();
void KineticNcMenu();
void Mach3Menu();
void LaserDxfMenu();
void LaserHpglMenu();

}  // namespace quor
