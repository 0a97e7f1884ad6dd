#include "foundation/screen/BitmapDrawing.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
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
    // Written under a second name and put in place when whole: a failed
    // write leaves no part of a picture, and an older file keeps its bytes.
    if (ext == ".BMP" || ext == ".JPG" || ext == ".GIF") {
        const std::string aside = os.empty() ? std::string() : os + "$";
        bool written = !aside.empty();
        if (written && ext == ".BMP") written = SaveBmp(aside, img);
        else if (written && ext == ".JPG") written = SaveJpeg(aside, img, quality);
        else if (written) written = SaveGif(aside, img);
        if (written) written = std::rename(aside.c_str(), os.c_str()) == 0;
        if (!written) {
            std::error_code ec;
            if (!aside.empty() && std::filesystem::is_regular_file(aside, ec)) std::filesystem::remove(aside, ec);
            CamError = kErrBitmapSave;
        }
    }
    bitmap.reset();
}

}  // namespace quor
