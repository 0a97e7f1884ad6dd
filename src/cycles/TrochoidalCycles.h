// The cycles of the trochoidal and spiral pockets over the selection
// (VekAR1.TMP): loops along the contours themselves, the inside cut, the
// outside cut and the pocket with loops along the offset outline, and the
// spiral pocket from the centre out. Each writes into a layer file and
// returns the extent of what it wrote; errors come back in CamError. They
// run headless; the command around them owns dialogs and path blocks.
#pragma once

#include <string>

#include "clearing/TrochoidSettings.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"

namespace quor {

// The cycles of the menu (entries 1-5).
enum class TTrochoidCycle { AlongContours = 1, InsideCut, OutsideCut, Pocket, SpiralPocket };

// The values every cycle derives from the tool (r its radius FrS, d its
// depth FEt) and record 35.
struct TTrochoidCycleValues {
    f32 r = 0.0f;  // tool radius
    f32 d = 0.0f;  // depth
    f32 D = 0.0f;  // helix depth per turn: r x vertical pitch / 100
    f32 E = 0.0f;  // advance per loop: r x horizontal pitch / 100
    f32 F = 0.0f;  // loop radius: r x loop radius factor
    f32 o = 0.0f;  // loop clearance: r + F + r x finishing offset / 100
    bool ccw = true;         // milling sense 1: the loops turn counter-clockwise
    char helix = 'N';        // 'J' start helix
    char outline = 'N';      // 'J' outline pass
};
TTrochoidCycleValues TrochoidCycleValues(const TToolRecord& tool, const TCycleExtraSettings& extra);

// The record buffers of the pocket cycles: 4 x (records of the oriented
// selection) + 10000, at most 200000. False (CamError 124) when the
// selection needs more.
bool TrochoidBufferSize(i32 orientedRecords, i32& n);

// Copies only the contour records (move-to, line-to and point records) of
// source into dest: path headers, end records, layer switches and colour
// records are no edges.
void CopyContourRecords(const std::string& source, const std::string& dest);

// Runs one cycle over the selection into file (records drawn in colour
// when it is not negative). params is the working copy of record 32 (side
// and clearing method are set here for the cycle); frame the frame file
// that bounds the clearing, empty for none. extent receives the extent
// written: the loops' for entry 1, the selection's and the loops' for 2-4,
// the selection's for the spiral pocket. The selection file is left as it
// was.
void RunTrochoidCycle(TTrochoidCycle cycle, TCamCycleParams params, const TTrochoidCycleValues& v,
                      const std::string& file, i16 colour, const std::string& frame, TExtent2D& extent);

}  // namespace quor
