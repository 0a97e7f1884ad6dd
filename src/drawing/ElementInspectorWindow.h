// The element inspector's window (command 5): the record list in the
// right-hand column, the button bar, the browse keys and the point editor.
#pragma once

#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The point editor's line ("PE = x y", "PA = x y", "P3 = x y z"; the equals
// sign may be left out) read into a draw, move or point record. False when
// the line is none of these, lacks numbers or holds a number that is not
// finite or at least 1,000,000 in size: the record is then unchanged.
bool ReadPointEditLine(std::string_view line, TVectorRecord& r);

void ElementInspector(const std::string& file);
void ElementInspectorCommand();  // command 5

}  // namespace quor
