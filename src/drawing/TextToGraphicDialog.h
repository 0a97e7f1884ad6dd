// The question before a transform of the drawing while texts exist: turn
// the texts into graphics first, keep them as texts, or cancel.
#pragma once

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMsgTextsCaption = 2885, kMsgTextsToGraphics = 512, kMsgBeforeTransform = 348,
              kMsgConvertTexts = 7700, kMsgKeepTexts = 7701, kMsgCancelTransform = 2035;

// True to go on (button 1 after the texts became vectors in their layers,
// button 2 with the texts kept), false to cancel (button 3, Esc, the right
// button).
bool AskTextToGraphic();

}  // namespace quor
