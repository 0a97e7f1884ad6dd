// The commands that reshape the working relief as a whole: the rotate and
// mirror menu (command 1738) and the extraction of the working relief under
// the selected contours. The kernels are ReliefRotateMirror, ReliefExtract
// and ReliefTransforms.
#pragma once

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kReliefRotateMirrorCommand = 1738;
// Texts: rotate, mirror left-right, mirror top-bottom, the menu title,
// invert, mirror and invert, help.
constexpr i16 kMsgRotateRelief = 784, kMsgMirrorLeftRight = 785, kMsgMirrorTopBottom = 786, kMsgRotateMirrorTitle = 1007,
              kMsgInvertHeights = 1210, kMsgMirrorInvert = 2454, kMsgMenuHelp = 1154;
// Most selection records the extraction takes.
constexpr i32 kExtractMaxRecords = 200000;

// The menu of command 1738 (entry 1 preselected, at the mouse, 32 pixels
// higher) and the command itself: entries 1-4 TransformRelief of the
// working relief with the entry as mode, 5 and 6 an undo level and the
// rotation by +90 / -90 degrees, 7 help entry 1738. Without a usable
// working relief: message 42.
void ReliefRotateMirrorMenuList(TMenuList& list);
void ReliefRotateMirrorMenu();

// The working relief under the selected contours (at most 200000 records).
// With save the extracted relief is offered to the relief save command and
// the working relief is the unextracted one again afterwards; without save
// the extraction becomes the working relief (the unextracted one stays in
// "RELAR0.BAK"), and a failed extraction puts the unextracted one back at
// once. A successful extraction clears SelectionPresent.
void ExtractSelectionRelief(bool save);

}  // namespace quor
