#include "foundation/screen/BitmapDrawing.h"

#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/PictureRasters.h"
#include "foundation/screen/DrawLayer.h"
#include "platform/ImageFiles.h"

namespace quor {

void BeginBitmapDrawing(std::unique_ptr<TDrawingBitmap>& bitmap, i32 width, i32 height, gfx::Context*& saved) {
    bitmap = std::make_unique<TDrawingBitmap>();
    bitmap->image.Resize(width, height, 0xFFFFFF);
    gfx::Context& c = bitmap->context;
    if (DrawDC) c = *DrawDC;
    c.target = &bitmap->image;
    c.orgX = c.orgY = 0;
    c.clipSet = false;
    saved = DrawDC;
    DrawDC = &c;
}

void SaveBitmapAs(std::string_view fileName, i32 quality, std::unique_ptr<TDrawingBitmap>& bitmap,
                  gfx::Context* saved) {
    DrawDC = saved;
    if (!bitmap) return;
    std::string ext;
    FileNamePart(fileName, 'E', ext);
    UpperCaseUml(ext);
    const std::string os = OsPathOf(fileName, true);
    const Image& img = bitmap->image;
    if (ext == ".BMP") {
        if (os.empty() || !SaveBmp(os, img)) CamError = kErrBitmapSave;
    } else if (ext == ".JPG") {
        if (!os.empty()) SaveJpeg(os, img, quality);
    } else if (ext == ".GIF") {
        if (!os.empty()) SaveGif(os, img);
    }
    bitmap.reset();
}

}  // namespace quor
