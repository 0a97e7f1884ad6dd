// Sections: file reading and the box clip; raster drawing; vector drawing;
// notes and the open dialog's own previews; relief previews; pictures and
// PCX; documents and conversions; the dispatch by extension.
#include "ui/FilePreviews.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/SmallHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureRasters.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "ui/NumberFields.h"
#include "ui/NumberFormat.h"
#include "ui/Palettes.h"
#include "ui/PromptStrip.h"

namespace quor {

// The conversions that the SLD, STL, SOR, TIFF and packed relief previews depend on are called
// through this one object, and the callers here do not test an entry before calling it.
TFilePreviewServices FilePreviewServices;

void InitFilePreviews() {}

namespace {

// ---- File reading and the box clip ------------------------------------------

// A file opened for reading by its system-form name.
class InFile {
public:
    // A failed open leaves size_ at -1, so Ok() is false and a caller's test such as Size() <= 128
    // turns the file away without asking Ok() first.
    explicit InFile(const std::string& name) {
        const std::string os = OsPathOf(name, false);
        if (!os.empty()) f_ = std::fopen(os.c_str(), "rb");
        if (f_ && std::fseek(f_, 0, SEEK_END) == 0) size_ = std::ftell(f_);
    }
    ~InFile() {
        if (f_) std::fclose(f_);
    }
    // A copy would close the same FILE a second time in its destructor, so copying is ruled out.
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;
    bool Ok() const { return f_ != nullptr && size_ >= 0; }
    i64 Size() const { return size_; }
    // Reads n bytes at offset; false unless all of them were read.
    bool ReadAt(i64 offset, void* dst, i64 n) {
        // The range is checked against the size before anything is read, so a request that runs
        // past the end fails without touching dst.
        if (!Ok() || offset < 0 || n < 0 || offset + n > size_) return false;
        if (std::fseek(f_, long(offset), SEEK_SET) != 0) return false;
        return i64(std::fread(dst, 1, std::size_t(n), f_)) == n;
    }
    // Up to n bytes at offset; the count read.
    i64 ReadSome(i64 offset, void* dst, i64 n) {
        // A request that crosses the end of the file is cut short, not refused. 0 means the end or
        // a failed seek, and the callers stop on it.
        if (!Ok() || offset < 0 || offset >= size_) return 0;
        if (std::fseek(f_, long(offset), SEEK_SET) != 0) return 0;
        return i64(std::fread(dst, 1, std::size_t(n), f_));
    }

private:
    std::FILE* f_ = nullptr;
    i64 size_ = -1;
};

template <class T>
T FilePreviewsAt(const u8* p, int offset) {
    // Copying the bytes allows fields at odd offsets, such as the floats at 1, 5 and 9 of a
    // 13-byte record, where a cast pointer would be misaligned. Nothing is checked here: p +
    // offset must have sizeof(T) readable bytes.
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

// Clips the drawing to the box shrunk by one pixel (coordinates then count
// from its corner) and puts the old clip back.
class BoxClip {
public:
    // The old view port is kept in the members before the new one is set. A box from 10 to 110
    // clips from 11 to 109, and while the object lives 0 means pixel 11.
    explicit BoxClip(const TButtonRec& box)
        : left_(ViewPortLeft), top_(ViewPortTop), right_(ViewPortRight), bottom_(ViewPortBottom) {
        SetViewPort(i16(box.left + 1), i16(box.top + 1), i16(box.right - 1), i16(box.bottom - 1));
    }
    ~BoxClip() {
        // A negative saved corner is not set again as a clip; the view port is reset instead.
        if (left_ < 0 || top_ < 0) ResetViewPort();
        else SetViewPort(left_, top_, right_, bottom_);
    }
    BoxClip(const BoxClip&) = delete;
    BoxClip& operator=(const BoxClip&) = delete;

private:
    i16 left_, top_, right_, bottom_;
};

// The mark of a file cut short, in colour 13 at the top left of the box as
// "*too big*" is.
void MarkPreviewCut(const TButtonRec& box) {
    BoxClip clip(box);
    SetBkOpaque(false);
    SetDrawColor(13);
    TextOutSmall(8, 1, "*" + MessageText(kMsgPreviewCut, -kMessageTextLength) + "*");
}

// The drawing width inside BoxClip: a box from 10 to 110 gives 98. Fits and fills count from 0 up
// to this value.
i32 BoxW(const TButtonRec& b) { return b.right - b.left - 2; }
i32 BoxH(const TButtonRec& b) { return b.bottom - b.top - 2; }

// Fills from (0, 0), so it needs a live BoxClip for the same box; without one it would paint the
// corner of the window. A negative code falls back to 15.
void FillBox(const TButtonRec& box, i16 code) {
    GdiFillRect(0, 0, BoxW(box), BoxH(box), ColorCodeToRgb(code < 0 ? i16(15) : code));
}

std::string FilePreviewsUpperExtension(const std::string& name) {
    std::string e;
    FileNamePart(name, 'E', e);
    UpperCaseUml(e);
    return e;
}

// The list must be in upper case with the dot, since only the file's own extension is converted
// before the comparison.
bool EndsWithAny(const std::string& name, std::initializer_list<const char*> exts) {
    const std::string e = FilePreviewsUpperExtension(name);
    for (const char* x : exts)
        if (e == x) return true;
    return false;
}

void ErrorText() {
    // The text is drawn twice in colour 261, one pixel off to either side on the diagonal, then in
    // 274 between them, which gives it an edge that stays readable on what was already drawn.
    SetBkOpaque(false);
    SetDrawColor(261);
    TextOutPlain(19, 39, kPreviewErrorText);
    TextOutPlain(21, 41, kPreviewErrorText);
    SetDrawColor(274);
    TextOutPlain(20, 40, kPreviewErrorText);
}

// ---- Raster drawing ----------------------------------------------------------

// Samples a raster of w x h cells into the box, never enlarged: output
// column k shows min(round(k / s), w - 1), row i shows round(i / s).
// fetch(row) readies a source row (false stops); value(column) gives the
// pixel (0x00RRGGBB).
template <class Fetch, class Value>
void DrawRaster(const TButtonRec& box, i32 w, i32 h, Fetch fetch, Value value) {
    const i32 bw = BoxW(box), bh = BoxH(box);
    if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) return;
    // One scale serves both directions, so the proportions stay. A raster of 200 x 100 in a
    // drawing area of 100 x 80 gives s = min(1, 0.5, 0.8) = 0.5 and 100 output columns; column 3
    // shows source column 6.
    const f64 s = std::min({1.0, f64(bw) / w, f64(bh) / h});
    // A very tall, narrow raster can scale to less than one column; the lower limit keeps one
    // visible.
    const i32 outW = std::clamp(Trunc(w * s), 1, bw);
    std::vector<i32> columns(std::size_t(outW), 0);
    for (i32 k = 0; k < outW; ++k) columns[std::size_t(k)] = std::min(Round(k / s), w - 1);
    TRgbBlock row;
    row.width = u16(outW);
    row.height = 1;
    row.pixels.assign(std::size_t(outW), 0);
    for (i32 i = 0; i < bh; ++i) {
        // As s is at most 1, the source rows come in rising order and none comes twice. The PCX
        // preview depends on this because it can only decode forwards. With s = 0.5 and h = 100,
        // row 49 shows 98 and row 50 ends the loop.
        const i32 src = Round(i / s);
        if (src >= h) break;
        if (!fetch(src)) break;
        for (i32 k = 0; k < outW; ++k) row.pixels[std::size_t(k)] = value(columns[std::size_t(k)]) & 0xFFFFFF;
        DrawRgbImage(0, i, row);
        // Esc is asked for once in sixteen rows to keep the test cheap; the rows drawn so far stay
        // on the screen.
        if (i % 16 == 15 && EscPressedKeepClip()) break;
    }
}

// Removes a preview's own file when it exists.
void EraseQuiet(const char* name) {
    const std::string os = OsPathOf(name, false);
    if (!os.empty()) std::remove(os.c_str());
}

// The multiplication copies the level into all three colour bytes: 128 becomes 0x808080. Values
// outside 0 to 255 are limited first, so callers may pass heights beyond the stated range.
u32 Grey(i32 g) { return u32(std::clamp(g, 0, 255)) * 0x010101u; }
// Red and blue are exchanged because DrawRaster wants 0x00RRGGBB and ColorCodeToRgb has them the
// other way round.
u32 PaletteColour(i32 index) { return u32(SwapRedBlue(ColorCodeToRgb(i16(index & 255)))); }

// ---- Vector drawing ----------------------------------------------------------

struct VectorFit {
    // Maps drawing coordinates to pixels of the clipped box. Y is turned over since pixels count
    // downwards: with minY 0, scale 2 and height 100, y = 10 lands on row 80.
    f64 minX = 0, minY = 0, scale = 1;
    i32 height = 0;
    i32 X(f64 x) const { return Round((x - minX) * scale); }
    i32 Y(f64 y) const { return height - Round((y - minY) * scale); }
};

void DrawAxes(const VectorFit& f, i32 w, i32 h) {
    SetLineStyle(4, 0x3333, 1);
    SetDrawColor(14);
    // The axes run through the drawing's zero point, and each is left out when zero lies outside
    // the box. The plain line style is set again at the end, as the drawing that follows uses it.
    const i32 x0 = f.X(0), y0 = f.Y(0);
    if (x0 >= 0 && x0 <= w) GdiLine(x0, 0, x0, h);
    if (y0 >= 0 && y0 <= h) GdiLine(0, y0, w, y0);
    SetLineStyle(0, 0xFFFF, 1);
}

void SizeText(const TButtonRec& box, f64 width, f64 height) {
    std::string t = FormatReal(0, 3, f32(width)) + "mm x " + FormatReal(0, 3, f32(height)) + "mm";
    if (t.size() > 25) t.resize(25);
    SetBkOpaque(false);
    SetDrawColor(13);
    // Right-aligned by reckoning 8 pixels per character: a text of 18 characters starts 146 pixels
    // before the right end. The cut to 25 characters must come first, since the position uses the
    // final length.
    TextOutSmall(BoxW(box) - 8 * i32(t.size()) - 2, 1, t);
}

// The records of a 13- or 9-byte file: the extent first, then the drawing.
bool FilePreviewsReadVectorRecords(InFile& in, bool wide, const std::function<void(u8, f32, f32, f32)>& each) {
    const int size = wide ? 13 : 9;
    // The block holds a whole number of records, so only the end of the file can split one. A file
    // of 30 bytes with 13-byte records yields two records, and the last 4 bytes end the loop.
    std::vector<u8> block(std::size_t(size) * kChannelBlock);
    for (i64 pos = 0; pos < in.Size();) {
        const i64 got = in.ReadSome(pos, block.data(), i64(block.size()));
        const i64 n = got / size;
        if (n <= 0) break;
        for (i64 i = 0; i < n; ++i) {
            const u8* r = block.data() + i * size;
            each(r[0], FilePreviewsAt<f32>(r, 1), FilePreviewsAt<f32>(r, 5), wide ? FilePreviewsAt<f32>(r, 9) : 0.0f);
        }
        pos += n * size;
        // Esc is only asked for after a full block, so short files are read without the test.
        // False tells that the reading was broken off.
        if (n == kChannelBlock && EscPressedKeepClip()) return false;
    }
    return true;
}

bool DrawsLine(u8 kind, f32 z, bool wide) {
    // In 9-byte records the kind alone decides. In 13-byte records kind 14 draws too, and a third
    // value that rounds to -10000 or -10001 turns a drawing record into a mere move of the pen.
    if (!wide) return kind == 10 || kind == 12 || kind == 18;
    if (kind != 10 && kind != 12 && kind != 14 && kind != 18) return false;
    const i32 rz = Round(z);
    return rz != -10000 && rz != -10001;
}

}  // namespace

// ---- Notes and the open dialog's own previews -------------------------------

std::string ReadFileNote(std::string_view fileName, std::string_view lowerExtension) {
    const bool sld = lowerExtension == ".sld";
    if (!sld && lowerExtension != ".akv" && lowerExtension != ".wzb") return std::string();
    InFile in{std::string(fileName)};
    u8 note[204];
    // The note is four fields of 51 bytes, a length byte and room for 50 characters each. They
    // start at byte 175 in .sld files and at the beginning of the other two kinds.
    if (!in.ReadAt(sld ? 175 : 0, note, sizeof note)) return std::string();
    std::string text;
    for (int k = 0; k < 4; ++k) {
        const u8* line = note + 51 * k;
        // A length above 50 cannot belong to such a field, so the whole note is dropped, not just
        // this line. Empty lines are kept: four of them still give three line breaks.
        if (line[0] > 50) return std::string();
        if (k > 0) text += "\r\n";
        text.append(reinterpret_cast<const char*>(line + 1), line[0]);
    }
    return text;
}

void PreviewVectorFile(const TButtonRec& box, const std::string& fileName) {
    // The clip stands outside the try block, so it is still in force when the catch draws the
    // error text in box coordinates.
    BoxClip clip(box);
    const i32 width = BoxW(box), height = BoxH(box);
    try {
        InFile in(fileName);
        if (!in.Ok() || in.Size() < 13) AbortPreview();
        f64 minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
        FilePreviewsReadVectorRecords(in, true, [&](u8 kind, f32 x, f32 y, f32) {
            if (kind < 10 || kind > 14) return;
            minX = std::min(minX, f64(x)), maxX = std::max(maxX, f64(x));
            minY = std::min(minY, f64(y)), maxY = std::max(maxY, f64(y));
        });
        // A file without any point of kind 10 to 14 still has its starting values of 1e30 here and
        // ends in the error text, as do infinite coordinates.
        for (f64 v : {minX, minY, maxX, maxY})
            if (!(std::fabs(v) <= 1e9)) AbortPreview();
        if (width <= 4 || height <= 4) AbortPreview();
        // The lower limit keeps the scale above zero for a drawing that is a single point or a
        // straight upright or level line.
        const f64 dx = std::max(maxX - minX, 0.00001), dy = std::max(maxY - minY, 0.00001);
        // Here s is drawing units per pixel, so the larger one makes both directions fit, with 4
        // pixels left over. An extent of 100 x 50 in 104 x 104 pixels gives sx = 1, sy = 0.5 and s
        // = 1; y0 is then maxY + 27, which centres the drawing in height.
        const f64 sx = dx / (width - 4), sy = dy / (height - 4), s = std::max(sx, sy);
        f64 x0, y0;
        if (sx > sy) {
            x0 = minX - s;
            y0 = maxY + (height * s - dy) / 2;
        } else {
            x0 = minX - (width * s - dx) / 2;
            y0 = maxY + s;
        }
        SetPenRgbWidth(1, 0);
        i32 colour = 0;
        FilePreviewsReadVectorRecords(in, true, [&](u8 kind, f32 x, f32 y, f32 value) {
            const i32 px = Round((x - x0) / s), py = Round((y0 - y) / s);
            if (kind == 10 || kind == 12 || kind == 14) GdiLineTo(px, py);
            else if (kind == 11 || kind == 13) GdiMoveTo(px, py);
            else if (kind == 151) {
                // A record of kind 151 carries a colour in the bits of its third value, so they
                // are taken as an integer and not converted from the float. The pen is only
                // changed when the colour differs from the current one.
                i32 raw;
                std::memcpy(&raw, &value, 4);
                if ((raw & 0xFFFFFF) != colour) {
                    colour = raw & 0xFFFFFF;
                    SetPenRgbWidth(1, colour);
                }
            }
        });
    } catch (const TPreviewAbort&) {
        ErrorText();
    }
}

void PreviewReliefFile(const TButtonRec& box, const std::string& fileName) {
    BoxClip clip(box);
    try {
        InFile in(fileName);
        u8 h[128];
        if (!in.ReadAt(0, h, 128)) AbortPreview();
        const i32 rows = FilePreviewsAt<u16>(h, 9), cols = FilePreviewsAt<u16>(h, 11);
        const i32 lo = FilePreviewsAt<i16>(h, 29), hi = FilePreviewsAt<i16>(h, 31);
        if (rows < 2 || rows > 32000 || cols < 2 || cols > 32000) AbortPreview();
        // Rows are stored padded to a multiple of 16 bytes: 10 columns need 20 bytes and take up
        // 32. Both the size check and the row offsets must use the padded length.
        const i64 rowBytes = (i64(cols) * 2 + 15) / 16 * 16;
        if (128 + rowBytes * rows > in.Size()) AbortPreview();
        const i32 bw = BoxW(box), bh = BoxH(box);
        i32 pw, ph, ox = 0, oy = 0;
        f64 step;
        // The longer side of the relief fills the box and the other is centred; unlike DrawRaster
        // this may enlarge. 200 columns by 100 rows in 100 x 100 pixels gives pw = 100, ph = 50,
        // oy = 25 and step = 2.
        if (cols < rows) {
            ph = bh;
            pw = Round(f64(cols) * bh / rows);
            ox = (bw - pw) / 2;
            step = f64(rows) / bh;
        } else {
            pw = bw;
            ph = Round(f64(rows) * bw / cols);
            oy = (bh - ph) / 2;
            step = f64(cols) / bw;
        }
        std::vector<i16> src(std::size_t(rowBytes / 2));
        TRgbBlock row;
        row.width = u16(std::max(pw, 1));
        row.height = 1;
        row.pixels.assign(row.width, 0);
        for (i32 y = 0; y < ph; ++y) {
            const i32 r = std::min(Trunc(y * step), rows - 1);
            if (!in.ReadAt(128 + rowBytes * r, src.data(), rowBytes)) AbortPreview();
            for (i32 x = 0; x < pw; ++x) {
                const i32 v = src[std::size_t(std::min(Trunc(x * step), cols - 1))];
                // A flat relief has no range: one grey.
                const i32 g = hi == lo ? 128 : Trunc(f64(v - lo) * 255 / (hi - lo));
                // With lo = 0 and hi = 1000 a height of 500 gives Trunc(127.5) = 127. Heights
                // outside the header's range are limited by Grey.
                row.pixels[std::size_t(x)] = Grey(g);
            }
            DrawRgbImage(ox, oy + y, row);
        }
    } catch (const TPreviewAbort&) {
        ErrorText();
    }
}

// ---- Vector files --------------------------------------------------------------

void PreviewVectorData(const std::string& fileName, const TButtonRec& box, i16 fill, bool sizeText) {
    // The extension alone decides the record size: 13 bytes for .TM1 and .TMP, 9 for .Q2R and
    // .PLI. The SOR preview passes its converted file through here, so that file's name must carry
    // one of these four as well.
    const std::string e = FilePreviewsUpperExtension(fileName);
    const bool wide = e == ".TM1" || e == ".TMP";
    if (!wide && e != ".Q2R" && e != ".PLI") return;
    InFile in(fileName);
    if (!in.Ok()) return;
    BoxClip clip(box);
    const int size = wide ? 13 : 9;
    // The extent: the two leading records when they hold one, else all points.
    f64 minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    u8 head[26];
    // The first record must be of kind 1 and holds the lower corner, the second the upper one.
    // Both sides must exceed 0.1; otherwise the header is ignored and the points are searched,
    // which costs a second pass over the file.
    if (in.ReadAt(0, head, 2 * size) && head[0] == 1 &&
        FilePreviewsAt<f32>(head, size + 1) - FilePreviewsAt<f32>(head, 1) > 0.1f &&
        FilePreviewsAt<f32>(head, size + 5) - FilePreviewsAt<f32>(head, 5) > 0.1f) {
        minX = FilePreviewsAt<f32>(head, 1), minY = FilePreviewsAt<f32>(head, 5);
        maxX = FilePreviewsAt<f32>(head, size + 1), maxY = FilePreviewsAt<f32>(head, size + 5);
    } else {
        FilePreviewsReadVectorRecords(in, wide, [&](u8 kind, f32 x, f32 y, f32) {
            if (kind < 10 || kind > 18 || !std::isfinite(x) || !std::isfinite(y)) return;
            minX = std::min(minX, f64(x)), maxX = std::max(maxX, f64(x));
            minY = std::min(minY, f64(y)), maxY = std::max(maxY, f64(y));
        });
    }
    // Leaves before anything is painted when there were no points or when the drawing has no width
    // or no height, since the scale divides by both.
    if (!(maxX > minX && maxY > minY) || maxX - minX > 1e9 || maxY - minY > 1e9) return;
    const i32 w = BoxW(box), h = BoxH(box);
    VectorFit f;
    f.minX = minX, f.minY = minY, f.height = h;
    // Pixels per drawing unit, the smaller of the two so that both directions fit. An extent of
    // 200 x 100 in 100 x 100 pixels gives 0.5; the drawing is not centred but sits at the bottom
    // left.
    f.scale = std::min(w / (maxX - minX), h / (maxY - minY));
    FillBox(box, fill);
    DrawAxes(f, w, h);
    SetDrawColor(274);
    FilePreviewsReadVectorRecords(in, wide, [&](u8 kind, f32 x, f32 y, f32 z) {
        // Records with unusable coordinates are skipped and leave the pen where it was, so the
        // next line joins on from the last good point.
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9) return;
        if (DrawsLine(kind, z, wide)) GdiLineTo(f.X(x), f.Y(y));
        else if (kind == 11 || (wide && (kind == 10 || kind == 12 || kind == 14 || kind == 18))) GdiMoveTo(f.X(x), f.Y(y));
    });
    if (sizeText) SizeText(box, maxX - minX, maxY - minY);
}

void PreviewVectorDataInBox(const std::string& fileName, const TButtonRec& box) {
    PreviewVectorData(fileName, box, 15, true);
}

void DrawVectorFilePreview(const std::string& fileName, const TButtonRec& box, i16 colour, i16 flag) {
    PreviewVectorData(fileName, box, colour < 0 ? i16(15) : colour, flag == 1);
}

void DrawFileInBox(const std::string& fileName, const TButtonRec& box) {
    // BoxClip takes off another pixel, so the drawing lies two pixels inside the box that was
    // passed in and leaves a frame on its edge untouched.
    PreviewVectorData(fileName, ButtonRec(1, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1), 15, false);
}

// ---- Reliefs ---------------------------------------------------------------------

void PreviewReliefGrid(const std::string& fileName, const TButtonRec& box) {
    if (!EndsWithAny(fileName, {".QRL", ".BAK", ".TMR"})) return;
    InFile in(fileName);
    u8 h[128];
    // The header is 128 bytes and at least one byte must follow it. The size test also catches a
    // file that could not be opened, whose size is -1.
    if (in.Size() <= 128 || !in.ReadAt(0, h, 128)) return;
    const i32 rows = FilePreviewsAt<u16>(h, 2), cols = FilePreviewsAt<u16>(h, 4), zmin = FilePreviewsAt<i16>(h, 6),
              zmax = FilePreviewsAt<i16>(h, 8);
    // The product is formed in 64 bits because rows and columns may each reach 65535, far too much
    // for 32 bits. Rows have no padding in this format.
    if (rows < 1 || cols < 1 || 128 + 2 * i64(cols) * rows > in.Size()) return;
    BoxClip clip(box);
    // One entry for each possible distance above zmin: two 16-bit heights differ by at most 65535.
    // Heights below zmin would give a negative index and take entry 255 instead.
    std::array<u8, 65536> table{};
    BuildHeightColourTable(zmax, zmin, table);
    std::vector<i16> src(static_cast<std::size_t>(cols));
    // Each sampled row is read straight from its own offset, so the rows that the scaling leaves
    // out cost nothing.
    DrawRaster(
        box, cols, rows, [&](i32 r) { return in.ReadAt(128 + 2 * i64(cols) * r, src.data(), 2 * i64(cols)); },
        [&](i32 c) {
            const i32 v = src[std::size_t(c)];
            return GreyTable[v < zmin ? 255 : table[std::size_t(v - zmin)]];
        });
}

void PreviewReliefGridInBox(const std::string& fileName, const TButtonRec& box) { PreviewReliefGrid(fileName, box); }

void PreviewFloatRelief(const std::string& fileName, const TButtonRec& box) {
    if (!EndsWithAny(fileName, {".QRS", ".BAK", ".TMR"})) return;
    InFile in(fileName);
    u8 h[128];
    if (in.Size() <= 128 || !in.ReadAt(0, h, 128)) return;
    const i32 rows = FilePreviewsAt<u16>(h, 2), cols = FilePreviewsAt<u16>(h, 4);
    const f64 zmin = FilePreviewsAt<f32>(h, 34), zmax = FilePreviewsAt<f32>(h, 38);
    if (rows < 1 || cols < 1 || 128 + 4 * i64(cols) * rows > in.Size()) return;
    BoxClip clip(box);
    const f64 range = zmax - zmin;
    // The number of grey steps follows the palette size less 32. With 256 entries that is 224, and
    // a height halfway between zmin and zmax becomes grey 112.
    const f64 levels = std::max(PaletteEntryCount - 32, 0);
    std::vector<f32> src(static_cast<std::size_t>(cols));
    DrawRaster(
        box, cols, rows, [&](i32 r) { return in.ReadAt(128 + 4 * i64(cols) * r, src.data(), 4 * i64(cols)); },
        [&](i32 c) {
            // A flat relief (or a range that is no number) draws one grey.
            const f64 v = src[std::size_t(c)];
            if (!(range > 0) || !std::isfinite(range) || !std::isfinite(v)) return Grey(0);
            return Grey(std::min(std::max(Round((v - zmin) * levels / range), 0), 255));
        });
}

void PreviewRlfFile(const std::string& fileName, const TButtonRec& box) {
    std::string e;
    FileNamePart(fileName, 'E', e);
    // A name without an extension is let through as well; whether it really is such a relief is
    // then left to the header checks below.
    if (!e.empty() && !EndsWithAny(fileName, {".RLF", ".BAK"})) return;
    InFile in(fileName);
    u8 h[128];
    if (in.Size() <= 128 || !in.ReadAt(0, h, 128)) return;
    const i32 rows = FilePreviewsAt<u16>(h, 9), cols = FilePreviewsAt<u16>(h, 11), zmin = FilePreviewsAt<i16>(h, 29),
              zmax = FilePreviewsAt<i16>(h, 31);
    if (rows < 2 || rows > 32000 || cols < 2 || cols > 32000) return;
    // Rows are padded to a multiple of 8 values, that is 16 bytes: 10 columns take up 16 values.
    // The row buffer has the padded length because whole rows are read.
    const i64 rowValues = (i64(cols) + 7) / 8 * 8;
    if (128 + 2 * rowValues * rows > in.Size()) return;
    ShowInfoLine(1, "TARM Relief " + FileNameNoExt(fileName), 261, 12);
    BoxClip clip(box);
    const f64 levels = PaletteEntryCount - 32;
    std::vector<i16> src(static_cast<std::size_t>(rowValues));
    DrawRaster(
        box, cols, rows, [&](i32 r) { return in.ReadAt(128 + 2 * rowValues * r, src.data(), 2 * rowValues); },
        [&](i32 c) {
            const i32 v = src[std::size_t(c)];
            const i32 level = zmax == zmin ? 0 : Round((v - zmin) * levels / (zmax - zmin));
            // The first 32 palette entries are passed over. The double remainder keeps the index
            // within 0 to 255 for heights outside the range too: level -40 gives -8 and then 248.
            return PaletteColour(((level + 32) % 256 + 256) % 256);
        });
}

void PreviewPackedRelief(const std::string& fileName, const TButtonRec& box) {
    const std::string e = FilePreviewsUpperExtension(fileName);
    if (e == ".QRP") {
        // Unpacked into the preview's own relief, never a relief backup.
        if (FilePreviewServices.unpackRelief(fileName, kPreviewReliefFile)) PreviewReliefGrid(kPreviewReliefFile, box);
        // The grid preview has closed the file by the time it returns, so it can be removed. This
        // also runs after a failed unpacking, which may have left part of a file.
        EraseQuiet(kPreviewReliefFile);
    } else if (e == ".QRL") {
        PreviewReliefGrid(fileName, box);
    } else if (e == ".QRS") {
        PreviewFloatRelief(fileName, box);
    } else if (e == ".RLF") {
        PreviewRlfFile(fileName, box);
    }
}

void PreviewTiffFile(const std::string& fileName, const TButtonRec& box) {
    // The TIFF, packed relief and STL previews all write to this same relief file, so one must be
    // finished and have erased it before another starts.
    if (FilePreviewServices.tiffToRelief(fileName, kPreviewReliefFile)) PreviewReliefGrid(kPreviewReliefFile, box);
    EraseQuiet(kPreviewReliefFile);
}

// ---- Pictures and PCX ------------------------------------------------------------

void PreviewPcxFile(const std::string& fileName, const TButtonRec& box) {
    InFile in(fileName);
    u8 h[128];
    if (!in.ReadAt(0, h, 128)) return;
    const i32 bits = h[3], planes = h[65], bytesPerLine = FilePreviewsAt<u16>(h, 66);
    const i32 xmin = FilePreviewsAt<u16>(h, 4), ymin = FilePreviewsAt<u16>(h, 6), xmax = FilePreviewsAt<u16>(h, 8),
              ymax = FilePreviewsAt<u16>(h, 10);
    // Only pictures with a single plane are shown; files that spread their colours over several
    // planes are left blank.
    if (planes != 1 || (bits != 1 && bits != 4 && bits != 8) || xmax < xmin || ymax < ymin) return;
    i32 width = xmax - xmin + 1;
    const i32 height = ymax - ymin + 1;
    // The width is raised to whole bytes, so the filling pixels at the right are shown as well: 13
    // pixels become 16 at 1 bit and 14 at 4 bits.
    if (bits == 1) width = (width + 7) / 8 * 8;
    if (bits == 4) width = (width + 1) / 2 * 2;
    const i32 rowBytes = width * bits / 8;
    // A row must fit its line and the file must hold at least one byte per
    // run for every row.
    if (bytesPerLine < rowBytes || i64(height) > in.Size()) return;
    BoxClip clip(box);
    std::vector<u8> line(static_cast<std::size_t>(bytesPerLine)), buffer(2048);
    i64 filePos = 128, bufPos = 0, bufLen = 0;
    auto nextByte = [&](u8& b) {
        // Refills the buffer when it is used up and gives false at the end of the file, which
        // stops the row decoder and with it the drawing.
        if (bufPos >= bufLen) {
            bufLen = in.ReadSome(filePos, buffer.data(), 2048);
            filePos += bufLen;
            bufPos = 0;
            if (bufLen <= 0) return false;
        }
        b = buffer[std::size_t(bufPos++)];
        return true;
    };
    // Runs may go on into the next line.
    i32 decoded = -1, pending = 0;
    u8 runValue = 0;
    auto decodeRow = [&]() {
        for (i32 n = 0; n < bytesPerLine;) {
            if (pending == 0) {
                u8 b;
                if (!nextByte(b)) return false;
                pending = 1;
                runValue = b;
                // A byte from 192 up is a run: its low six bits are the count and the next byte
                // the value, so 197 followed by 7 writes five sevens. A lower byte stands for
                // itself once. A count of 0 writes nothing and the next byte is read.
                if (b >= 192) {
                    pending = b & 63;
                    if (!nextByte(runValue)) return false;
                }
            }
            for (; pending > 0 && n < bytesPerLine; --pending) line[std::size_t(n++)] = runValue;
        }
        ++decoded;
        return true;
    };
    DrawRaster(
        box, width, height,
        [&](i32 r) {
            // The packed rows have no known offsets, so the rows that the scaling skips must be
            // decoded too. A file that ends early keeps the rows already drawn.
            while (decoded < r)
                if (!decodeRow()) return false;
            return true;
        },
        [&](i32 c) {
            // The stored 8-bit value is used directly as the grey level; the file's palette is not
            // consulted. With 4 bits the left pixel is in the high half of the byte, and with 1
            // bit it is the highest bit.
            if (bits == 8) return Grey(line[std::size_t(c)]);
            if (bits == 4) return Grey((line[std::size_t(c / 2)] >> (c % 2 ? 0 : 4)) & 15);
            return Grey((line[std::size_t(c / 8)] >> (7 - c % 8)) & 1 ? 255 : 0);
        });
}

void PreviewPcxInBox(const std::string& fileName, const TButtonRec& box) { PreviewPcxFile(fileName, box); }

void PreviewPicture(const std::string& fileName, const TButtonRec& box, i32 type) {
    if (!FileExistsStr(fileName)) return;
    i32 w = 0, h = 0;
    TRasterRows rows;
    // The loaders may set CamError. It is put back after loading, so an unreadable picture in a
    // preview leaves no error behind for the rest of the program.
    const i32 savedError = CamError;
    bool cut = false;
    if (type == 0) LoadBmpGrey(fileName, false, w, h, rows);
    else if (type == 1) {
        LoadGifGrey(fileName, false, w, h, rows);
        cut = LastPictureCut();  // the first frame came whole, the file did not
    }
    else if (type == 2) {
        // Only as much of the picture as the box shows is decoded.
        DecodedImage reduced;
        if (DecodeJpegReduced(OsPathOf(fileName, false), BoxW(box), BoxH(box), reduced)) {
            LoadPictureGrey(reduced, false, w, h, rows);
            cut = reduced.cut;
        }
    }
    CamError = savedError;
    // Every failed load, and any type other than 0, 1 or 2, leaves the sizes at 0 and ends here
    // with nothing drawn.
    if (w <= 0 || h <= 0 || i32(rows.size()) < h) return;
    {
        // The inner block ends this clip before MarkPreviewCut sets its own. The row pointer is
        // set by the fetch step and read by the value step, and a row shorter than w stops the
        // drawing.
        BoxClip clip(box);
        const std::vector<i16>* row = nullptr;
        DrawRaster(
            box, w, h,
            [&](i32 r) {
                row = &rows[std::size_t(r)];
                return i32(row->size()) >= w;
            },
            [&](i32 c) { return Grey((*row)[std::size_t(c)]); });
    }
    if (cut) MarkPreviewCut(box);
}

void PreviewPictureInBox(const std::string& fileName, const TButtonRec& box, i32 type) {
    PreviewPicture(fileName, box, type);
}

// ---- Documents and conversions -------------------------------------------------

void PreviewProjectNote(const std::string& fileName, const TButtonRec& box) {
    InFile in(fileName);
    u8 head[2 + 78 + 200];
    // The file must begin with the 16-bit number 2. The note is the 200 bytes from offset 80 on,
    // so a file with fewer than 280 bytes shows nothing.
    if (!in.ReadAt(0, head, sizeof head) || FilePreviewsAt<i16>(head, 0) != 2) return;
    const u8 savedKind = ViewKind;
    ViewKind = 0;
    std::vector<std::string> lines(1);
    // A carriage return opens a new line; line feeds and zero bytes are dropped, and characters
    // past the fiftieth are lost. The loop ends once a fifth line is opened, as only four are
    // drawn.
    for (int i = 80; i < 280 && lines.size() <= 4; ++i) {
        const char c = char(head[i]);
        if (c == '\r') lines.emplace_back();
        else if (c != '\n' && c != 0 && lines.back().size() < 50) lines.back() += c;
    }
    const i32 bw = box.right - box.left;
    SetBkOpaque(false);
    SetDrawColor(274);
    for (std::size_t k = 0; k < lines.size() && k < 4; ++k) {
        std::string t = lines[k];
        // A rough cut at 6 pixels per character comes first, so that the exact measuring below has
        // few characters to take off. A box 126 wide allows 20 characters and then 118 pixels.
        if (i32(t.size()) > bw / 6 - 1) t.resize(std::size_t(std::max(bw / 6 - 1, 0)));
        while (!t.empty() && TextWidthSmall(t) > bw - 8) t.pop_back();
        // No BoxClip is in force here, so the positions are counted from the box itself, with 14
        // pixels from line to line.
        TextOutSmall(box.left + 4, box.top + 4 + 14 * i32(k), t);
    }
    ViewKind = savedKind;
}

void PreviewSldFile(const std::string& fileName, const TButtonRec& box, i16 fill, bool sizeText, bool noteLine) {
    InFile in(fileName);
    u8 h[379];
    if (in.Size() < 379 || !in.ReadAt(0, h, 379)) return;
    // ViewKind is shared state that is set to 0 for the drawing. The only early return lies before
    // this point, so the old value is put back on every ordinary way out.
    const u8 savedKind = ViewKind;
    ViewKind = 0;
    BoxClip clip(box);
    const i32 bw = BoxW(box), bh = BoxH(box);
    const f64 minX = FilePreviewsAt<f32>(h, 1), minY = FilePreviewsAt<f32>(h, 5), maxX = FilePreviewsAt<f32>(h, 10),
              maxY = FilePreviewsAt<f32>(h, 14);
    f64 lw = maxX - minX, lh = maxY - minY;
    VectorFit f;
    f.height = bh;
    if (bw >= 10 && bh >= 10 && std::isfinite(lw) && std::isfinite(lh) && std::max(lw, lh) > 0.001) {
        const f64 margin = 8;
        // Four pixels stay free at the left and at the bottom. An extent of 184 x 50 in 200 x 100
        // pixels gives max(92, 50) = 92 and a scale of 92 / 92 = 1; minX then lands on column 4
        // and minY on row 96.
        f.scale = (bh - margin) / std::max(lw * bh / bw, lh);
        f.minX = minX - margin / 2 / f.scale;
        f.minY = minY - margin / 2 / f.scale;
    } else {
        // Without a usable extent the fit keeps scale 1 and origin 0; the 40 x 30 only reaches the
        // size text.
        lw = 40, lh = 30;
    }
    FillBox(box, fill);
    DrawAxes(f, bw, bh);
    const u8 format = h[174];
    i64 from = FilePreviewsAt<i32>(h, 77), to = FilePreviewsAt<i32>(h, 81);
    // Only formats 4 to 10 take the end of the vector records from the header; for the others they
    // run to the end of the file.
    if (format < 4 || format > 10) to = in.Size();
    FilePreviewServices.drawSldTextLines(fileName, f32(f.scale), f32(f.minX), f32(f.minY), bh);
    // Both ends come from the file and are limited to its size, with to never below from, so a
    // damaged header gives an empty range and not a read outside the file.
    from = std::clamp<i64>(from, 0, in.Size());
    to = std::clamp<i64>(to, from, in.Size());
    SetDrawColor(274);
    std::vector<u8> block(65000 / 13 * 13);
    for (i64 pos = from; pos + 13 <= to;) {
        // Only whole 13-byte records are asked for, at most 5000 at a time; a remainder at the end
        // of the range is ignored.
        const i64 want = std::min<i64>(i64(block.size()), (to - pos) / 13 * 13);
        if (!in.ReadAt(pos, block.data(), want)) break;
        for (i64 i = 0; i < want; i += 13) {
            const u8* r = block.data() + i;
            const f32 x = FilePreviewsAt<f32>(r, 1), y = FilePreviewsAt<f32>(r, 5);
            if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9) continue;
            if (DrawsLine(r[0], FilePreviewsAt<f32>(r, 9), true)) GdiLineTo(f.X(x), f.Y(y));
            else if (r[0] >= 10 && r[0] <= 18) GdiMoveTo(f.X(x), f.Y(y));
        }
        pos += want;
    }
    if (sizeText) SizeText(box, lw, lh);
    // Shows the first of the four note lines, the same field that ReadFileNote reads at byte 175:
    // the length there, the text from 176 on.
    if (noteLine && h[175] <= 50) ShowInfoLine(1, std::string(reinterpret_cast<const char*>(h + 176), h[175]), 261, 12);
    ViewKind = savedKind;
}

void PreviewSldInBox(const std::string& fileName, const TButtonRec& box, bool noteLine) {
    PreviewSldFile(fileName, box, 15, true, noteLine);
}

void PreviewStlFile(const std::string& fileName, const TButtonRec& box, i16 fill, bool sizeText) {
    InFile in(fileName);
    if (!in.Ok()) return;
    // Files from 50 million bytes on are not converted at all, because the conversion would hold
    // up the dialog; the box only gets a mark.
    if (in.Size() >= 50000000) {
        BoxClip clip(box);
        FillBox(box, fill);
        SetBkOpaque(false);
        SetDrawColor(13);
        TextOutSmall(8, 1, "*too big*");
        return;
    }
    // The triangles and their relief go to the preview's own files.
    if (FilePreviewServices.stlToVectors(fileName, kPreviewVectorFile) &&
        FilePreviewServices.trianglesToRelief(kPreviewVectorFile, kPreviewReliefFile)) {
        // The size text reads the steps, which the lit picture keeps.
        FilePreviewServices.shadeRelief(kPreviewReliefFile);
        PreviewReliefGridInBox(kPreviewReliefFile, box);
        if (FilePreviewServices.stlCut()) MarkPreviewCut(box);
        if (sizeText) {
            u8 rh[128];
            InFile rel(kPreviewReliefFile);
            if (rel.ReadAt(0, rh, 128)) {
                // The extent is the step times the number of gaps, one less than the number of
                // points: 101 columns with a step of 0.5 give 50. The width uses the columns at
                // offset 4, the height the rows at offset 2.
                const f64 w = f64(FilePreviewsAt<f32>(rh, 10)) * std::max(FilePreviewsAt<u16>(rh, 4) - 1, 0);
                const f64 hgt = f64(FilePreviewsAt<f32>(rh, 14)) * std::max(FilePreviewsAt<u16>(rh, 2) - 1, 0);
                SetBkOpaque(false);
                SetDrawColor(1);
                TextOutSmallSized(box.left + 6, box.bottom - 12,
                                  FormatReal(0, 3, f32(w)) + "mm x " + FormatReal(0, 3, f32(hgt)) + "mm", 4, 12);
            }
        }
    }
    // Both files are removed on failure too. The reader used for the size text was closed at the
    // end of its block, so it no longer holds the relief file.
    EraseQuiet(kPreviewVectorFile);
    EraseQuiet(kPreviewReliefFile);
}

void PreviewStlInBox(const std::string& fileName, const TButtonRec& box) { PreviewStlFile(fileName, box, 15, true); }

namespace {
void SorPreview(const std::string& fileName, const TButtonRec& box, i16 fill, bool sizeText) {
    // A file left from an earlier preview is removed first, so that it can never be drawn in place
    // of this one's result.
    EraseQuiet(kPreviewVectorFile);
    if (FilePreviewServices.sorToVectors(fileName, kPreviewVectorFile))
        PreviewVectorData(kPreviewVectorFile, box, fill, sizeText);
    EraseQuiet(kPreviewVectorFile);
}
}  // namespace

void PreviewSorFile(const std::string& fileName, const TButtonRec& box) { SorPreview(fileName, box, 261, false); }
void PreviewSorInBox(const std::string& fileName, const TButtonRec& box) { SorPreview(fileName, box, 15, true); }

// ---- Dispatch by extension --------------------------------------------------------

bool PreviewByExtension(const std::string& fileName, const TButtonRec& box) {
    std::string e = FilePreviewsUpperExtension(fileName);
    // The long forms must be replaced before the cut to four characters, which would turn ".JPEG"
    // into ".JPE" and match nothing.
    if (e == ".JPEG") e = ".JPG";
    if (e == ".TIFF") e = ".TIF";
    if (e.size() > 4) e.resize(4);
    if (e == ".Q2R" || e == ".TM1" || e == ".PLI") PreviewVectorDataInBox(fileName, box);
    else if (e == ".SLD") PreviewSldInBox(fileName, box, false);
    else if (e == ".PRO") PreviewProjectNote(fileName, box);
    else if (e == ".QRL") PreviewReliefGridInBox(fileName, box);
    else if (e == ".QRP") PreviewPackedRelief(fileName, box);
    else if (e == ".QRS") PreviewFloatRelief(fileName, box);
    else if (e == ".RLF") PreviewRlfFile(fileName, box);
    else if (e == ".SOR") PreviewSorInBox(fileName, box);
    else if (e == ".PCX") PreviewPcxInBox(fileName, box);
    else if (e == ".BMP") PreviewPictureInBox(fileName, box, 0);
    else if (e == ".GIF") PreviewPictureInBox(fileName, box, 1);
    else if (e == ".JPG") PreviewPictureInBox(fileName, box, 2);
    else if (e == ".STL") PreviewStlInBox(fileName, box);
    else if (e == ".TIF") PreviewTiffFile(fileName, box);
    else return false;
    // True means only that the extension has a preview here. An unreadable or damaged file also
    // gives true, though its box may have stayed empty.
    return true;
}

}  // namespace quor
