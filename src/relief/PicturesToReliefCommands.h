// A picture chosen by the user becomes the working relief: the file dialog
// for pictures (its folder kept in parameter record 10), the import that
// sizes the new relief by dialog and fits the view to it.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Parameter record 10: the folder of the last picture (string[255]).
constexpr i16 kPictureFolderRecord = 10;

// Empties the name, runs the file dialog for pictures in the folder of
// record 10 and keeps the chosen folder there; true when a file was chosen.
bool ChoosePictureFile(std::string& name, i32 maxLength);
inline bool SelectPictureFile(std::string& name, i32 maxLength) { return ChoosePictureFile(name, maxLength); }
// The picture becomes the working relief; mode 1 (the raster-photo
// workspace) first sets its height to 0.5 mm. Then the size dialog ('M')
// and the view fitted to the relief. False when nothing was imported (a
// refused picture leaves the working relief as it was).
bool ImportPictureAsRelief(const std::string& picture, i16 mode);
// ChoosePictureFile, then ImportPictureAsRelief.
bool ImportPictureRelief(i16 mode);

}  // namespace quor
