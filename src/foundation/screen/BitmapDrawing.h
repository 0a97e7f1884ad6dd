// Drawing into an off-screen 24-bit picture instead of the window, and
// saving that picture as a BMP, JPEG or GIF file.
#pragma once

#include <memory>
#include <string_view>

#include "platform/Raster.h"

namespace quor {

struct TDrawingBitmap {
    Image image;
    gfx::Context context;
};

// A white picture of that size becomes the target of all drawing (DrawDC,
// keeping the pen, brush and text settings); saved receives the previous
// target. False, with nothing changed and no picture, when the memory for
// it is not there (4 bytes a pixel; a 10000 x 10000 picture takes 400 MB).
bool BeginBitmapDrawing(std::unique_ptr<TDrawingBitmap>& bitmap, i32 width, i32 height, gfx::Context*& saved);
// Gives the drawing target back and saves the picture by the file's
// extension: ".BMP", ".JPG" as JPEG of that quality, ".GIF"; any other
// extension saves nothing. A write that fails sets CamError 102 and leaves
// no part of a file behind. The picture is freed in every case.
void SaveBitmapPicture(std::string_view fileName, i32 quality, std::unique_ptr<TDrawingBitmap>& bitmap,
                       gfx::Context* saved);
// The same under the name its first callers used.
inline void SaveBitmapAs(std::string_view fileName, i32 quality, std::unique_ptr<TDrawingBitmap>& bitmap,
                         gfx::Context* saved) {
    SaveBitmapPicture(fileName, quality, bitmap, saved);
}

constexpr i32 kErrBitmapSave = 102;

}  // namespace quor
