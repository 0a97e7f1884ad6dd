// Hand-off routes to control programs on the same PC: what each route
// writes and needs, whether a program is present, and where the WinPC-NC
// program is installed. The menus that set them up are in HandoffMenus.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nc/DinIsoSettings.h"

namespace quor {

constexpr int kHandoffRoutes = 10;

struct THandoffRouteInfo {
    const char* menuText;     // entry of the route menu
    const char* configTitle;  // title of its configuration menu; null: none
    const char* dataExtension;
    bool hasProgram;          // the menu has a program chooser
};
// Routes 0..9; other numbers read as route 0.
const THandoffRouteInfo& HandoffRouteInfo(int route);

// True when the stored route is 4 to 8.
bool HandoffRouteActive();

// A program counts as present when its path (system form) names an
// executable regular file.
bool ProgramPresent(std::string_view path);

// The folders searched for installed programs (Linux paths): the PATH
// folders, then every folder one level under /opt and /usr/local.
std::vector<std::string> ProgramSearchFolders();
// Tests point the search at their own folders.
using ProgramFoldersProc = std::vector<std::string> (*)();
extern ProgramFoldersProc ProgramFolders;

// The first executable regular file named winpcnc or winpcnc.exe (any
// case) in the program folders, in system form; empty when none.
std::string ReadWinPcNcExePath();

// The folder of a system path with its trailing backslash, empty without one.
std::string FolderOfPath(std::string_view path);

// The name the data chooser of a route starts with: HandoffNcFile, and for
// routes 8 and 9 "export.DXF" or "export.PLT" while it is empty.
std::string HandoffDataStart(const TDinIsoSettings& s, int route);

void InitHandoffRoutes();

}  // namespace quor
