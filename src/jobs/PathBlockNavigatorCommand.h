// Command 858: the path-block navigator. Walks the blocks of the current
// path layer (list window with the neighbours, tool window with the current
// block's cutter) and works on one block: its place in the order, delete,
// copy to another layer, depth passes split and taken back, its recorded
// settings shown or run again, and view aids.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "jobs/PathBlockTable.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// The navigator's state for one run (read by tests).
struct TBlockNavigator {
    std::string layer;
    std::vector<TVectorRecord> records;  // the layer file as last read
    std::vector<TPathBlockEntry> blocks;
    i32 current = 0;
    bool changed = false;
};
extern TBlockNavigator BlockNavigator;

// Rereads the layer into the table (and draws it when draw is set); false
// with the error shown when the layer cannot be read or is damaged.
bool ScanNavigatorLayer(bool draw);
// The navigator's menu and the reorder menu as they are laid out (tests
// use them to find entries).
TMenuList BlockNavigatorMenuList();
TMenuList ReorderBlocksMenuList(bool changed);
TMenuList BlockViewMenuList();
// Writes the blocks in the order given (indices into the table): false and
// the layer unchanged when the result would not hold as many blocks.
bool WriteBlocksInOrder(const std::vector<i32>& order);
// Replaces the block by the records of insertFile (empty name: removes it).
bool ReplaceBlockInFile(const TPathBlockEntry& block, const std::string& insertFile);
// The block's records as target (created anew).
bool CopyBlockToFile(const TPathBlockEntry& block, const std::string& target);
// Copies the recorded copy from before the depth passes to VekAR1.TMP and
// erases it; false when there is none.
bool RestoreBlockBeforePasses(const TPathBlockEntry& block);
void PathBlockNavigatorCommand();

}  // namespace quor
