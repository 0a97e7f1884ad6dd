// The screen side of the CAM input plumbing: its top-strip line, the layer
// chooser and the three-button box in the form its services take them.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

void CamInputInfoLine(int line, const std::string& text, i16 colour, i16 background);
// The toolkit's layer chooser from start (below 0: 0); false when cancelled.
bool CamInputPickLayer(int start, int& layer);
// The toolkit's three-button box; the number of the button chosen.
int CamInputButtonBox(const std::string& caption, const std::string& text, const std::string icons[3],
                      const std::string captions[3]);

}  // namespace quor
