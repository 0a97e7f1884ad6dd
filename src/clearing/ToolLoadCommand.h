// Command 664: the feed along the finished paths of the current layer
// adapted to the load on the tool, block by block, into the target layer of
// parameter record 83 (its settings dialog first).
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Message texts of the command and its dialog.
constexpr u16 kMsgToolLoadEmpty = 42;
constexpr u16 kMsgToolLoadNoTool = 508;
constexpr u16 kMsgToolLoadTitle = 4206;
constexpr u16 kMsgToolLoadUpper = 4207;
constexpr u16 kMsgToolLoadLower = 4208;
constexpr u16 kMsgToolLoadFeedAbove = 4209;
constexpr u16 kMsgToolLoadFeedBelow = 4210;
constexpr u16 kMsgToolLoadOrder1 = 4211;
constexpr u16 kMsgToolLoadOrder2 = 4212;
constexpr u16 kMsgToolLoadSameLayer = 4213;
constexpr u16 kMsgToolLoadSettings = 757;
constexpr u16 kMsgToolLoadLayer = 2183;
// Prefix of the branded titles.
inline const char* const kToolLoadTitlePrefix = "Umek - ";

// Command 664.
void ToolLoadControl();
// The settings dialog; true when confirmed (record 83 written).
bool ToolLoadSettingsDialog();
// The dialog, then every block of the loaded layer records: without path
// headers one block with the current layer's tool; with them one block per
// header, written into a copy of its header and end record.
void ToolLoadByBlocks(std::vector<TVectorRecord>& records, bool hasPathHeaders);

}  // namespace quor
