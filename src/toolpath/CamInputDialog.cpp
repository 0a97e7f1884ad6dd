#include "toolpath/CamInputDialog.h"

#include <algorithm>

#include "ui/ButtonBox.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

void CamInputInfoLine(int line, const std::string& text, i16 colour, i16 background) {
    ShowInfoLine(line, text, background, colour);
}

bool CamInputPickLayer(int start, int& layer) {
    i16 chosen = ClampI16(std::max(start, 0));
    if (!PickLayerHook(chosen)) return false;
    layer = chosen;
    return true;
}

int CamInputButtonBox(const std::string& caption, const std::string& text, const std::string icons[3],
                      const std::string captions[3]) {
    i16 result = 0;
    ButtonMessageBox(caption, text, captions[0], icons[0], captions[1], icons[1], captions[2], icons[2], 0, 0,
                     result);
    return int(result);
}

}  // namespace quor
