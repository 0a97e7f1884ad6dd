// Text lines beside the drawing: whether the text store holds lines, the
// extent of a layer's lines, and lines moved or scaled with a transform of
// the drawing.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr u8 kTextMove = 1, kTextScale = 4;

// HS01.TMP holds its header and at least one line; the header is read into
// TextBlockHeader on the way.
bool TextStorePresent();
// The extent of the text lines of a layer (every layer when negative): an
// arc text by its laid-out strokes (written to VekAR2.TMP), a straight one
// by its frame. The empty extent when there are none.
void TextLinesExtent(int layer, TExtent2D& extent);
// Kind 1 moves the lines of the layer (every layer when negative) by
// (p.x, p.y); kind 4 scales them about the centre by p.x in x and p.y in y,
// the height and the arc radius by p.x. Each changed line gets a fresh
// frame and is written back in place. Esc, asked every seventh line, ends
// the loop with the lines done so far changed.
void TransformTextLines(int layer, const TVectorRecord& p, const TVectorRecord& centre, u8 kind);

}  // namespace quor
