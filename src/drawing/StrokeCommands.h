// Wider single-line strokes from the menu: the settings dialog (624), the
// widening of a picked contour (625), the shortening of a picked end before
// the neighbouring line (626) and the list of the three (661).
#pragma once

namespace quor {

void StrokeSettingsDialog();
void WidenStroke();
void ShortenStrokeEnd();
void StrokeMenu();

}  // namespace quor
