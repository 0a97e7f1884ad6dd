// Command 864: the area inside the selected contours (or those of the
// current layer) cleared with the current layer's tool into the target
// layer of the layer's clearing settings, after a dialog of the tool, the
// target layer, the side, the strategy and the depth passes.
#pragma once

#include <string>

#include "clearing/ClearingLayerSettings.h"
#include "platform/Pascal.h"

namespace quor {

// Message texts of the command and its dialog.
constexpr u16 kMsgMillToolOfLayer = 4164;
constexpr u16 kMsgMillDepthPasses = 4165;
constexpr u16 kMsgMillTargetLayer = 1423;
constexpr u16 kMsgMillSide = 1480;
constexpr u16 kMsgMillStrategy = 2896;
constexpr u16 kMsgMillPassDepth = 1880;
constexpr u16 kMsgMillSameLayer = 1921;
constexpr u16 kMsgMillRaised = 22800;
constexpr u16 kMsgMillRecessed = 22801;
constexpr u16 kMsgMillLarge1 = 28648;
constexpr u16 kMsgMillLarge2 = 28649;
constexpr u16 kMsgMillLarge3 = 28650;
constexpr u16 kMsgMillSpiralRaised1 = 28651;
constexpr u16 kMsgMillSpiralRaised2 = 28652;
// Layers of more records than this get the information box first.
constexpr i32 kMillLargeLayer = 5000;
inline const char* const kMillDialogTitle = "Umek - ContourMill";

// The side's list text: "Raised" (1) or "Recessed" (2) padded on the left
// to 8 characters, "   Error" for other values.
std::string ModeListText(i32 mode);
// The dialog on the entry; true after OK (the entry holds the fields).
// Repeats itself while the target is the current layer or a spiral is
// asked for a raised side.
bool ContourMillDialog(TClearingLayerSettings& entry);
// The run for the current layer with its entry: the input gathered and
// checked, the block built into VekAR12.TMP and appended to the target
// layer (after depth passes when asked). A failed clearing is reported once
// and writes nothing. True when a block was written.
bool ContourMillRun(const TClearingLayerSettings& entry);
void ContourMillCommand();

}  // namespace quor
