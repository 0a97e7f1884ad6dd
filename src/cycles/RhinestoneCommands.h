// Command 803, rhinestone layouts: stones along paths, in rows or rings
// inside areas, as a raster or a pattern clipped to areas (modes 1-4, into
// the stone layer), and a stone layer turned into circles or hole cycles
// (modes 5 and 6). Also the per-level conversions of the picture fill.
#pragma once

#include "cycles/Rhinestones.h"
#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr TCommandCode kRhinestoneCommand = 803;
constexpr int kRhinestoneMenuEntries = 7;
// The menu's help picture, extracted from the program's picture archive.
inline constexpr const char* kRhinestonePicture = "RhinestonePic1.gif";

// Command 803.
void RhinestoneLayoutCommand();
// The mode menu: 1..6 a mode, 0 nothing (also after the help entry).
int RhinestoneLayoutMenu();
// The menu's entries and title, for the menu and for scripts that click it.
void BuildRhinestoneMenu(TMenuList& list);

// The dialogs of modes 1-4 over the record in memory: true when confirmed
// (the record's confirmation rules applied and the record written).
bool StonePathDialog(TRhinestoneParams& p);
bool StoneAreaDialog(TRhinestoneParams& p);
bool StoneRasterDialog(TRhinestoneParams& p);
bool StonePatternDialog(TRhinestoneParams& p);
// The dialogs of modes 5 and 6: true when confirmed (diameter, and for the
// holes the tool slot, stored).
bool StoneCircleDialog(TRhinestoneParams& p);
bool StoneHoleDialog(TRhinestoneParams& p);

// The picture fill's conversions of its level layers LayerCount div 2 + i,
// i = 0 .. levels - 1, each with its level diameter; the progress bar
// counts stones against the cell count. Circles: no undo, no Esc.
void LevelStonesToCircles(i32 levels, i32 cellCount);
// Hole cycles with one tool chosen for all levels: 1 done, 0 the tool
// choice cancelled, -1 stopped by Esc after a level (later levels keep
// their stones).
i32 LevelStonesToHoleCycles(i32 levels, i32 cellCount);
// The tool of the level holes: the hint of the smallest level radius, the
// tool table on the stored slot. False when cancelled.
bool ChooseHoleTool(TRhinestoneParams& p, i32 levels);

}  // namespace quor
