// The relief layer insert (command 1804, the re-edit of "EINFÜG" objects):
// the relief of another drawing layer, rebuilt from that layer's objects,
// is kept as the stored layer of an object on the current relief layer and
// merged into the working relief with a combine mode. The object's contour
// is the rectangle of the layout limits. Inserts do not nest: an insert
// object met while another insert rebuilds its source layer is refused with
// a message, the rest of that layer is still built.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"

namespace quor {

constexpr i16 kLayerInsertCommand = 1804;
enum : i16 { kLayerInsertEntrySource = 1, kLayerInsertEntryTool = 2, kLayerInsertEntryMode = 3, kLayerInsertEntryApply = 4 };
constexpr i16 kMsgLayerInsertTitle = 2279, kMsgLayerInsertSource = 1511, kMsgLayerInsertShow = 4020,
              kMsgLayerInsertSame1 = 2275, kMsgLayerInsertSame2 = 2276, kMsgLayerInsertEmpty1 = 2277,
              kMsgLayerInsertEmpty2 = 2278, kMsgLayerInsertUnusable = 58, kMsgLayerInsertNested = 17900,
              kMsgLayerInsertNotBack = 17902, kMsgLayerInsertNested2 = 17903;

// The nesting message: 17900, a blank and 17903 (one text too long for a
// message line).
std::string LayerInsertNestedText();
// Set while a layer is being inserted; cleared on every way out.
extern bool LayerInsertInProgress;

// The source layer of a new object: the current layer - 1, 1 on layer 0.
i16 DefaultSourceLayer(i16 current);
// The layout limits' rectangle: a move and four draws, z 0.
std::vector<TVectorRecord> LayoutRectangle();
// True when RO<n>.TMR is an intact relief with the working relief's kind,
// sub-kind, rows, columns, steps and origins.
bool StoredLayerMatches(i32 n);
// The source layer's test with its messages: refused when it is the
// current layer (2275, 2276), outside 0..LayerCount (58) or its work file
// holds no relief object (2277, 2278).
bool CheckSourceLayer(i16 layer);
// Builds layer s's relief from its objects (the working relief parked as
// RelLay<c>.TMR meanwhile), keeps it as RO<n>.TMR (rows reversed) and
// merges it with the mode. Nothing for s the current layer or n 0; a layer
// number outside 0..LayerCount shows 58 and merges nothing; a nested
// insert shows the nesting message. When the parked relief cannot be put
// back, the message 17902 is shown and both files are kept.
void InsertReliefLayer(i16 source, TCombineMode mode, bool fromTool, i32 n);
// The rebuild entry of object n.
void ReapplyLayerInsertObject(i32 n);
// flag 1: a new object; 0: the re-edit of the object in VekAR1.TMP.
void ReliefToolLayerInsert(u8 flag);
void LayerInsertCommand();

}  // namespace quor
