#include "foundation/screen/BitmapDrawing.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/PictureRasters.h"
#include "foundation/screen/DrawLayer.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"

namespace quor {

bool BeginBitmapDrawing(std::unique_ptr<TDrawingBitmap>& bitmap, i32 width, i32 height, gfx::Context*& saved) {
    bitmap.reset();
    const i64 bytes = i64(std::max(width, 0)) * i64(std::max(height, 0)) * i64(sizeof(u32));
    if (bytes > sys::FreeMemory()) return false;
    try {
        bitmap = std::make_unique<TDrawingBitmap>();
        bitmap->image.Resize(width, height, 0xFFFFFF);
    } catch (const std::bad_alloc&) {
        bitmap.reset();
        return false;
    }
    gfx::Context& c = bitmap->context;
    if (DrawDC) c = *DrawDC;
    c.target = &bitmap->image;
    c.orgX = c.orgY = 0;
    c.clipSet = false;
    saved = DrawDC;
    DrawDC = &c;
    return true;
}

void SaveBitmapPicture(std::string_view fileName, i32 quality, std::unique_ptr<TDrawingBitmap>& bitmap,
                       gfx::Context* saved) {
    DrawDC = saved;
    if (!bitmap) return;
    std::string ext;
    FileNamePart(fileName, 'E', ext);
    UpperCaseUml(ext);
    const std::string os = OsPathOf(fileName, true);
    const Image& img = bitmap->image;
    bool written = true;
    if (ext == ".BMP") written = !os.empty() && SaveBmp(os, img);
    else if (ext == ".JPG") written = !os.empty() && SaveJpeg(os, img, quality);
    else if (ext == ".GIF") written = !os.empty() && SaveGif(os, img);
    if (!written) {
        // A picture cut short is no picture: nothing of it stays.
        if (!os.empty()) std::remove(os.c_str());
        CamError = kErrBitmapSave;
    }
    bitmap.reset();
}

}  // namespace quor
