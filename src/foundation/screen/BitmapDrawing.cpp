/*
 * Redirects drawing by pointing DrawDC at a context stored beside the picture, and later puts the
 * earlier pointer back. The two functions work as a pair: the saved pointer is written only when
 * the first returns true, and the bitmap must stay alive until the second has run, because DrawDC
 * points into it.
 */
#include "foundation/screen/BitmapDrawing.h"

#include <algorithm>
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
    // Widened to 64 bits before multiplying: 40000 x 40000 pixels need 6.4 billion bytes, beyond
    // an i32.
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
    // The copied context still describes the previous target, so picture, origin and clipping are
    // replaced.
    c.target = &bitmap->image;
    c.orgX = c.orgY = 0;
    c.clipSet = false;
    saved = DrawDC;
    DrawDC = &c;
    return true;
}

void SaveBitmapPicture(std::string_view fileName, i32 quality, std::unique_ptr<TDrawingBitmap>& bitmap,
                       gfx::Context* saved) {
    // Restored before the null test, so the early return gives the target back too.
    DrawDC = saved;
    if (!bitmap) return;
    std::string ext;
    FileNamePart(fileName, 'E', ext);
    UpperCaseUml(ext);
    const std::string os = OsPathOf(fileName, true);
    const Image& img = bitmap->image;
    // The picture writers save beside the name and put the file in place
    // when whole: a failed write leaves no part of a picture, and an older
    // file keeps its bytes.
    if (ext == ".BMP" || ext == ".JPG" || ext == ".GIF") {
        // An empty path counts as a failed write and sets CamError.
        bool written = !os.empty();
        if (written && ext == ".BMP") written = SaveBmp(os, img);
        else if (written && ext == ".JPG") written = SaveJpeg(os, img, quality);
        else if (written) written = SaveGif(os, img);
        if (!written) CamError = kErrBitmapSave;
    }
    bitmap.reset();
}

}  // namespace quor
