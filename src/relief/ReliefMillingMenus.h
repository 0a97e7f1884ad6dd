// Small menus of the relief milling and the tool commands.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// The tool kind of the exact envelope: 2 (exact) or 3 (pointed), both
// sampled over the full disk footprint; no choice keeps the kind. The menu
// stands at x = column * 8, y = 0.
void ChooseEnvelopeToolKind(i16 column, i32& toolKind);
constexpr i16 kMsgEnvelopeKindTitle = 1737, kMsgEnvelopeExact = 1741, kMsgEnvelopePointed = 1728;

}  // namespace quor
