#include "ui/Pictures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/files/PictureRasters.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "ui/HelpPictures.h"

namespace quor {

namespace {

std::string PicturesUpperExtension(const std::string& name) {
    std::string ext;
    FileNamePart(name, 'E', ext);
    UpperCaseUml(ext);
    return ext;
}

std::string LastFour(const std::string& name) { return name.size() >= 4 ? name.substr(name.size() - 4) : name; }

// Whether the program's picture archive holds a picture of that name.
bool ProgramArchiveHolds(const std::string& name) {
    if (!IsArchivePictureName(name)) return false;
    std::vector<TArchivePicture> pictures;
    i32 dataStart = 0;
    if (!ReadArchiveDirectory(ProgramDir + kProgramPictureArchive, pictures, dataStart)) return false;
    const std::string key = ArchiveNameKey(name);
    for (const TArchivePicture& p : pictures)
        if (ArchiveNameKey(p.name) == key) return true;
    return false;
}

}  // namespace

void DrawPictureFile(const std::string& file, i32 left, i32 top, i32 right, i32 bottom, i32 margin) {
    if (!FileExistsStr(file)) {
        LogCommand(0, "QImage . Datei " + file + " nicht gefunden!");
        return;
    }
    const std::string ext = PicturesUpperExtension(file);
    i32 w = 0, h = 0;
    TRasterRows rows;
    TRasterPalette palette;
    if (ext == ".BMP") {
        LoadBmpIndexed(file, w, h, rows, palette);
    } else if (ext == ".GIF") {
        LoadGifIndexed(file, w, h, rows, palette);
    } else if (ext == ".JPG" || ext == ".JPEG") {
        LoadJpegGrey(file, false, w, h, rows);
        for (std::size_t k = 0; k < palette.size(); ++k) palette[k] = TRgbTriple{u8(k), u8(k), u8(k)};
    } else {
        return;
    }
    // A picture cut short (a JPEG's missing rows grey, a GIF's later frames
    // gone) is drawn as far as it was read and noted in the session log,
    // once for each file in a row (pictures are drawn again with every
    // redraw).
    static std::string lastCut;
    if (!LastPictureCut()) lastCut.clear();
    else if (lastCut != file) {
        lastCut = file;
        LogCommand(0, "QImage . Cut file read in part: " + file);
    }
    if (w < 1 || h < 1) return;
    const f64 s = std::min(f64(right - left - 2 * margin) / w, f64(bottom - top - 2 * margin) / h);
    // A rectangle no larger than its margins has no room for a row.
    if (!(s > 0.0)) return;
    TRgbBlock line;
    line.width = u16(std::min<i64>(Trunc64(w * s) + 1, 65535));
    line.height = 1;
    line.pixels.assign(line.width, 0);
    std::vector<i32> column(line.width);
    for (i32 x = 0; x < line.width; ++x) column[std::size_t(x)] = std::min(Round(x / s), w - 1);
    SetViewPort(ClampI16(left + margin), ClampI16(top + margin), ClampI16(right - margin - 1),
                ClampI16(bottom - margin - 1));
    HideMouseCursor();
    // Row 0 of the view port stays empty; a source row whose target lies
    // above the next free row is skipped, one that lies further down fills
    // the rows up to it.
    i32 r = 1;
    for (i32 i = 0; i < h && !RedrawRequest; ++i) {
        const i32 t = Round(i * s);
        if (t < r) continue;
        const std::vector<i16>& src = rows[std::size_t(i)];
        for (i32 x = 0; x < line.width; ++x) {
            const i32 v = src[std::size_t(column[std::size_t(x)])];
            const TRgbTriple& c = palette[std::size_t(std::clamp<i32>(v, 0, 255))];
            line.pixels[std::size_t(x)] = (u32(c.r) << 16) | (u32(c.g) << 8) | c.b;
        }
        do {
            DrawRgbImage(0, r, line);
            ++r;
        } while (r < t);
    }
    ResetViewPort();
}

void DrawArchivePicture(const std::string& archive, const std::string& name, i32 left, i32 top, i32 right,
                        i32 bottom, i32 margin) {
    std::string ext;
    FileNamePart(name, 'E', ext);
    const std::string temp = WorkDir + "_BildDat" + ext;
    // A picture the archive does not hold is not drawn, and leaves no
    // scratch file behind.
    if (!ExtractArchivePicture(archive, name, temp)) {
        EraseIfExists(temp);
        return;
    }
    DrawPictureFile(temp, left, top, right, bottom, margin);
    EraseIfExists(temp);
}

void DrawArchivePictureSized(const std::string& archive, const std::string& name, i32 x, i32 y, i32 width,
                             i32 height) {
    DrawArchivePicture(archive, name, x, y, x + width, y + height, 0);
}

void DrawPictureByName(const std::string& name, i32 x, i32 y, i32 width, i32 height, i32 transparent) {
    const std::string tail = LastFour(name);
    if (tail == ".hpx")
        DrawBitmap8(name, ClampI16(transparent), x, height, width, y, 1.0);
    else if (tail == ".BMP" || tail == ".GIF" || tail == ".JPG")
        DrawArchivePictureSized(ProgramDir + kUserPictureArchive, name, x, y, width, height);
    else
        DrawDialogPicture(name, x, y, width, height);
}

void DrawDialogPicture(const std::string& name, i32 x, i32 y, i32 width, i32 height) {
    if (NamedPictureExists(name)) DrawNamedBitmap(x, y, width, height, name, kSrcCopy);
    // The program's own dialog pictures ship in its archive as GIFs.
    else if (ProgramArchiveHolds(name + ".GIF"))
        DrawArchivePictureSized(ProgramDir + kProgramPictureArchive, name + ".GIF", x, y, width, height);
}

void DrawMenuPicture(const std::string& name, i32 x, i32 y, i32 width, i32 height) {
    if (LastFour(name) == ".hpx") DrawBitmap8(name, kNoTransparency, x, height, width, y, 1.0);
    else if (PicturesUpperExtension(name).empty()) DrawDialogPicture(name, x, y, width, height);
    // The program's own menu pictures ship in its archive, not as files.
    else if (!FileExistsStr(name) && ProgramArchiveHolds(name))
        DrawArchivePictureSized(ProgramDir + kProgramPictureArchive, name, x, y, width, height);
    else DrawPictureFile(name, x, y, x + width, y + height, 0);
}

}  // namespace quor
