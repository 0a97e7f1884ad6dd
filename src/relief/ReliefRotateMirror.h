// Turning a 16-bit relief file over: mirror left-right, mirror top-bottom,
// invert the heights (a relief milled from the back), mirror and invert,
// and rotate the working relief by plus or minus 90 degrees (the rotate and
// mirror menu, command 1738, is in ReliefReshapeCommands). Every
// operation reads its rows from the backup of the file and writes the
// result under the file's name, so the previous content survives as the
// backup ("RELAR0.BAK" for the working relief, the name with ".BAK"
// otherwise); a failure puts the backup back under the name.
#pragma once

#include <string_view>

#include "platform/Pascal.h"

namespace quor {

using TTransformMode = u8;
constexpr TTransformMode kMirrorLeftRight = 1, kMirrorTopBottom = 2, kInvertHeights = 3, kMirrorAndInvert = 4;

// CamError of a failed relief transform (its message shown).
constexpr i32 kCamErrorReliefTransform = 102;
// The box of a damaged source relief: the text and the file's name.
constexpr i16 kMsgReliefSourceDamaged = 27200;

// Transforms the named relief file in place through its backup: pushes a
// relief undo level, moves the file to its backup, writes the result under
// the name (the raster transform for modes 1 and 2 and float files, else
// TransformReliefRows and the range rescanned). A name that is not a usable
// relief is left alone (ReliefIoState 1102). On failure the backup returns
// under the name. The working relief is redrawn.
void TransformRelief(std::string_view name, TTransformMode mode);
// Row-streaming transform between two 16-bit files, modes 1 to 4. Height
// inversion maps v to zmax + zmin - v (zmax - zmin <= 32767) or -v; unset
// points stay unset, set points stay within -32766..32767. A missing source:
// nothing (ReliefIoState 1102). A damaged source or a row read short: the
// damaged-file box naming the source, ReliefIoState 2; a target that was
// not written whole: message 8, ReliefIoState the I/O code. Both set
// CamError 102 and leave the target as it was.
void TransformReliefRows(std::string_view source, std::string_view target, TTransformMode mode);
// The silent form of mode 2: no progress, no message, no CamError.
void ReliefMirrorRowsCopy(std::string_view source, std::string_view target);
// Moves the working relief to "RELAR0.BAK" and writes it rotated (plus90:
// counterclockwise) under its name; on failure the backup returns. Pushes
// no undo level itself. Redraws.
void RotateWorkingRelief(bool plus90);

}  // namespace quor
