// The selection's mirror, rotation, size and move/copy lists (codes 60-62
// and 66-68 of the operations menu): mirrors about an edge or the centre of
// the selection's extent or about a line through two points (the contours
// reversed so that each keeps its sense), quarter turns, scaling to a
// measured length, and the drag transform in its move and copy modes.
#pragma once

#include "platform/Pascal.h"

namespace quor {

struct TMenuList;
// The lists as they are shown (captions, icons, title, at the mouse).
void FillMirrorList(TMenuList& list);
void FillRotateList(TMenuList& list);

void MirrorList();
// Entries 1-6 of the mirror list: about the vertical line through min x,
// centre or max x (1-3), the horizontal one through min y, centre, max y.
void MirrorSelectionAtExtent(int entry);
void MirrorAboutLine();
void RotateList();
void RotateSelectionQuarter(bool positive);
void SizeList();
// Types 1 and 2 measure between two picked points, 3 and 4 the selection's
// extent; 1 and 3 along x, 2 and 4 along y.
void ScaleToMeasuredLength(u8 type);
// The move (copy 0) or copy list; entry 1 switches relative and absolute.
void FillMoveCopyList(TMenuList& list, u8 copy, bool absolute);
void MoveCopyList(u8 copy);

}  // namespace quor
