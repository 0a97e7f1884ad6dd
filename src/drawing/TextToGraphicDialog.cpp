#include "drawing/TextToGraphicDialog.h"

#include "fonts/TextLineLayout.h"
#include "foundation/files/MessageTexts.h"
#include "ui/ButtonBox.h"

namespace quor {

namespace {

std::string Text(i16 n) { return MessageText(n, -39); }

}  // namespace

bool AskTextToGraphic() {
    i16 result = 0;
    ButtonMessageBox(Text(kMsgTextsCaption), Text(kMsgTextsToGraphics) + "\r\n(" + Text(kMsgBeforeTransform) + ")?",
                     Text(kMsgConvertTexts), "TextInGrafik", Text(kMsgKeepTexts), "OK", Text(kMsgCancelTransform),
                     "Abbruch", 0, 0, result);
    if (result == 1) {
        TextLinesToLayers(true);
        return true;
    }
    return result == 2;
}

}  // namespace quor
