// The weave tool's side menu: the profile, the crossings (form, shape,
// order, height factor, widths, crossing point), the run-outs (ends, shape,
// length) and the base height; the object stored as RWEAVE (op -964),
// re-applied on rebuilds.
#pragma once

#include "platform/Pascal.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "relief_tools/WeaveTool.h"

namespace quor {

// The menu's values as weave parameters and back.
TWeaveParams WeaveParamsOf(const TReliefToolValues& v);
void WeaveValuesOf(const TWeaveParams& p, TReliefToolValues& v);
// CheckWeaveReady: a profile chosen (else text 2693's meaning, shown) and
// something to do (a crossing form or run-outs; else text 1610).
bool CheckWeaveReady(const TWeaveParams& p);

const TReliefToolDescriptor& WeaveTool();
// ReliefToolWeave: 1 a new object from the selection, 0 a re-edit.
void ReliefToolWeave(u8 flag);
void ReapplyWeaveObject(i32 n);
// Command 1817 of the relief workspace.
void WeaveCommand();

// Shared by the band tools: a new object takes one contour only (else the
// selection goes back to the contour pool with text 3924).
bool BandSelectionOneContour(u8 flag);

constexpr i16 kMsgWeaveNoProfile = 29405, kMsgWeaveNothingToDo = 1610, kMsgBandOneContour = 3924;

}  // namespace quor
