// The relief the objects of the relief object layer are built on: the
// working relief as it was brought in from outside (opened from a relief
// file, a picture, a mesh, points), kept as "RELBASE.TMR" in the work
// directory. Every rebuild from objects starts from its heights instead of
// a flat relief, so a form combined with ADD, SUB, MAX or MIN lands on the
// relief the user opened. A new relief drops it with the object layers'
// caches (DeleteRoTmrFiles); a command that regrids the working relief
// regrids the base the same way (RegridReliefBase). The relief's undo copies
// keep the base that went with them (ReliefBackups).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "foundation/files/LayerFiles.h"
#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

// The working relief becomes the base (a whole copy). False when it could
// not be copied; no base is then left.
bool KeepReliefAsBase();
// The working relief was just brought in from outside: the object caches of
// the relief it replaced go, and it becomes the base.
void TakeReliefAsBase();
// Moves the checked file beside target (sys::BesideName) into target. The
// working relief keeps its predecessor as "RELAR0.BAK" and, once the new
// one is in, takes it as the base (TakeReliefAsBase). False, the
// beside-file gone and everything as it was, when the move failed.
bool MoveCheckedReliefIn(std::string_view target);
// No base: rebuilds start from a flat relief.
void DropReliefBase();
// A command that changes the working relief's grid (its rows, columns or
// steps: a crop, a border, a reduction, a doubling or refinement, a
// stagger, a quarter turn) brings the base along. regrid(source, target)
// writes the source into the target as the command reshaped the working
// relief (the command's own routine, with the same values) and is true when
// it did. The object layers' caches go: they fit the old grid. The base's
// heights stay on the working relief's datum (a crop that lowers the
// relief's heights to its window's lowest lowers the base's by the same).
// A base that could not follow keeps its old grid, and a rebuild asks
// before it builds on a flat relief (ReliefBaseLeftBehind). before: the
// working relief's header before the command.
using TReliefRegrid = std::function<bool(std::string_view source, std::string_view target)>;
void RegridReliefBase(const TReliefHeader& before, const TReliefRegrid& regrid);
// True when there is a base whose grid (rows and columns) is not the one of
// h, or that cannot be read: the heights it holds would be lost under a
// flat relief.
bool ReliefBaseLeftBehind(const TReliefHeader& h);
// Writes the working relief as the base's heights under the header h (the
// working relief's steps and origin, as sized since the base was kept) with
// the base's raw height range. False, and nothing written, when there is no
// intact base or its grid has other rows or columns than h.
bool ResetReliefToBase(const TReliefHeader& h);
// Every height of the working relief 0 under the header h, its height range
// 0 to 0 as held.
bool ResetReliefToFlat(const TReliefHeader& h);
// ResetReliefToBase, else ResetReliefToFlat.
void ResetReliefToBaseOrFlat(const TReliefHeader& h);
// True when a point of the working relief holds a height other than 0 (an
// unset point counts): a flat relief would lose it.
bool ReliefHoldsHeights();

// The base set aside while a new relief is made that a replay then builds
// on (the new relief drops the base of the relief it replaces), and put back.
void HoldReliefBase();
void ReturnReliefBase();

}  // namespace quor
