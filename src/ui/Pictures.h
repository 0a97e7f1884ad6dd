// Pictures on the screen: a picture file scaled into a rectangle, pictures
// taken by name out of the picture archives, and the picture a dialog or a
// list menu names.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// A BMP, GIF or JPEG file scaled into the rectangle inset by margin, at the
// smaller of the two scales, row 0 left empty. 8-bit (and 4-bit) pictures
// keep their colours, the others are drawn as greys. A missing file is
// noted in the session log; a rectangle without room draws nothing.
void DrawPictureFile(const std::string& file, i32 left, i32 top, i32 right, i32 bottom, i32 margin);
// The archive's picture of that name through the work file "_BildDat" + its
// extension, drawn by DrawPictureFile and removed. A missing picture draws
// nothing and leaves the empty work file.
void DrawArchivePicture(const std::string& archive, const std::string& name, i32 left, i32 top, i32 right,
                        i32 bottom, i32 margin);
void DrawArchivePictureSized(const std::string& archive, const std::string& name, i32 x, i32 y, i32 width,
                             i32 height);
// By the last four characters of the name, compared exactly: ".hpx" an
// 8-bit bitmap file (transparent index, -1 none); ".BMP", ".GIF", ".JPG" the
// user's picture archive TKSBild.DAT; anything else a dialog picture
// (DrawDialogPicture).
void DrawPictureByName(const std::string& name, i32 x, i32 y, i32 width, i32 height, i32 transparent);
// A dialog's or list menu's picture by a name without an extension: the
// named bitmap where the icon library holds one, else the GIF of that name
// from the program's picture archive; a name neither holds leaves the place
// as it is (no stand-in face with the name's letters).
void DrawDialogPicture(const std::string& name, i32 x, i32 y, i32 width, i32 height);
// The picture of a list menu: ".hpx" files as 8-bit bitmaps, names without
// an extension as dialog pictures, other names as picture files, or
// from the program's picture archive when no such file exists.
void DrawMenuPicture(const std::string& name, i32 x, i32 y, i32 width, i32 height);

}  // namespace quor
