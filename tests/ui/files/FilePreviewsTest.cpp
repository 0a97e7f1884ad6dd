// File previews: pictures and PCX files sampled against PIL's decoding at
// the preview's scale, the .tm1 preview's fit, the "ERROR !!!" preview,
// reliefs whose headers do not fit (flat, too wide, longer than the file),
// and previews that leave every work file as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenImages.h"
#include "ui/FileDialog.h"
#include "platform/ImageFiles.h"
#include "ui/FilePreviews.h"
#include "ui/Palettes.h"
#include "ui/UiFixture.h"
#include "support/OraclePython.h"
#include "support/Pixels.h"

namespace quor {
namespace {

const TButtonRec kBox = {1, 100, 100, 281, 231};  // usable 179 x 129

template <class T>
void Put(std::string& s, std::size_t at, T v) {
    if (s.size() < at + sizeof v) s.resize(at + sizeof v, '\0');
    std::memcpy(&s[at], &v, sizeof v);
}

std::string Record(u8 kind, f32 x, f32 y, f32 v = 0) {
    std::string r(13, '\0');
    r[0] = char(kind);
    std::memcpy(&r[1], &x, 4);
    std::memcpy(&r[5], &y, 4);
    std::memcpy(&r[9], &v, 4);
    return r;
}

// An int16 relief grid (.QRL, .TMR, .BAK): header, then rows of columns.
std::string Grid(u16 rows, u16 cols, i16 zmin, i16 zmax, const std::function<i16(int, int)>& v) {
    std::string s(128, '\0');
    s[0] = 2;
    Put(s, 2, rows);
    Put(s, 4, cols);
    Put(s, 6, zmin);
    Put(s, 8, zmax);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) Put(s, s.size(), v(r, c));
    return s;
}

class FilePreviews : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        SetViewPort(0, 0, ScreenWidth, ScreenHeight);
    }
    void White() { GdiFillRect(0, 0, ScreenWidth, ScreenHeight, 0xFFFFFF); }
    // Pixels in the box that are not the background.
    int Marked(u32 background) {
        int n = 0;
        for (i32 y = kBox.top + 1; y < kBox.bottom; ++y)
            for (i32 x = kBox.left + 1; x < kBox.right; ++x)
                if (Pixel(x, y) != background) ++n;
        return n;
    }
    // Grey of (x, y) in the box's drawing coordinates.
    int GreyAt(i32 x, i32 y) { return int(Pixel(kBox.left + 1 + x, kBox.top + 1 + y) & 0xFF); }
};

// PIL's decoding of each fixture, sampled as the preview samples: never
// enlarged, column min(round(k / s), w - 1), row round(i / s).
TEST_F(FilePreviews, PicturesAndPcxMatchPilAtThePreviewScale) {
    const std::string cmd = quor::test::OraclePython() + " " + std::string(QUOR_SOURCE_DIR) + "/tests/ui/files/make_pictures.py " +
                            RunDir().substr(0, RunDir().size() - 1);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "needs " + quor::test::OraclePython() + " with PIL (python3-pil)";
    struct Case {
        const char* file;
        std::function<void()> draw;
        int tolerance;
    };
    const Case cases[] = {
        {"grey8.pcx", [] { PreviewPcxFile("grey8.pcx", kBox); }, 0},
        {"mono.pcx", [] { PreviewPcxInBox("mono.pcx", kBox); }, 0},
        {"pic.bmp", [] { PreviewPicture("pic.bmp", kBox, 0); }, 1},
        {"pic.gif", [] { PreviewPicture("pic.gif", kBox, 1); }, 1},
        {"pic.jpg", [] { PreviewPictureInBox("pic.jpg", kBox, 2); }, 1},
        {"pic.jpg", [] { PreviewByExtension("pic.jpg", kBox); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string raw = ReadAll(RunPath(std::string(c.file) + ".raw"));
        ASSERT_GT(raw.size(), 4u);
        u16 w, h;
        std::memcpy(&w, raw.data(), 2);
        std::memcpy(&h, raw.data() + 2, 2);
        White();
        c.draw();
        const f64 s = std::min({1.0, 179.0 / w, 129.0 / h});
        const int outW = int(std::trunc(w * s));
        int worst = 0, rowsDrawn = 0;
        for (int i = 0; i < 129; ++i) {
            const int src = int(std::nearbyint(i / s));
            if (src >= h) break;
            ++rowsDrawn;
            for (int k = 0; k < outW; ++k) {
                const int col = std::min(int(std::nearbyint(k / s)), w - 1);
                const int want = u8(raw[4 + std::size_t(src) * w + std::size_t(col)]);
                worst = std::max(worst, std::abs(GreyAt(k, i) - want));
            }
        }
        EXPECT_LE(worst, c.tolerance);
        EXPECT_GT(rowsDrawn, 100);
        // Nothing beyond the scaled picture.
        EXPECT_EQ(Pixel(kBox.left + 1 + outW + 1, kBox.top + 5), 0xFFFFFFu);
    }
}

TEST_F(FilePreviews, PcxHeadersThatDoNotFitDrawNothing) {
    std::string pcx(128, '\0');
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[65] = 1;
    Put<u16>(pcx, 66, 4);
    Put<u16>(pcx, 8, 60000);  // 60001 pixels wide, 4 bytes a line
    Put<u16>(pcx, 10, 3);
    pcx += std::string(64, '\x10');
    WriteAll(RunPath("wide.pcx"), pcx);
    Put<u16>(pcx, 8, 3);
    pcx[65] = 3;  // three planes
    WriteAll(RunPath("planes.pcx"), pcx);
    Put<u16>(pcx, 8, 2);  // xmax < xmin
    Put<u16>(pcx, 4, 9);
    pcx[65] = 1;
    WriteAll(RunPath("inverted.pcx"), pcx);
    for (const char* f : {"wide.pcx", "planes.pcx", "inverted.pcx"}) {
        White();
        PreviewPcxFile(f, kBox);
        EXPECT_EQ(Marked(0xFFFFFF), 0) << f;
    }
}

// The dialog's .tm1 preview: points map to round((x - x0) / s).
TEST_F(FilePreviews, Tm1PointsLandOnTheFittedPixels) {
    const std::string tm1 = Record(11, 10, 20) + Record(10, 110, 20) + Record(10, 110, 70) + Record(5, 999, 999) +
                            Record(11, 60, 45) + Record(12, 60, 45.5f);
    WriteAll(RunPath("fit.tm1"), tm1);
    White();
    PreviewVectorFile(kBox, "fit.tm1");
    // Fit: dx 100, dy 50; sx = 100 / 175 is larger, so x0 = 10 - s.
    const f64 width = 179, height = 129, dx = 100, dy = 50;
    const f64 s = std::max(dx / (width - 4), dy / (height - 4));
    const f64 x0 = 10 - s, y0 = 70 + (height * s - dy) / 2;
    auto px = [&](f64 x) { return int(std::nearbyint((x - x0) / s)); };
    auto py = [&](f64 y) { return int(std::nearbyint((y0 - y) / s)); };
    // The corner (110, 20) is the end of one line and the start of the next.
    EXPECT_EQ(Pixel(kBox.left + 1 + px(110), kBox.top + 1 + py(20)), 0u);
    EXPECT_EQ(Pixel(kBox.left + 1 + px(10), kBox.top + 1 + py(20)), 0u);
    EXPECT_EQ(Pixel(kBox.left + 1 + (px(10) + px(110)) / 2, kBox.top + 1 + py(20) - 3), 0xFFFFFFu);
    // The record of kind 5 is no point of the extent or the drawing.
    EXPECT_LT(px(110), 179);
}

TEST_F(FilePreviews, Tm1WithoutLineRecordsShowsTheErrorText) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"marks.tm1", Record(5, 1, 2) + Record(151, 0, 0) + Record(20, 4, 4)},
        {"empty.tm1", std::string()},
        {"short.tm1", Record(10, 1, 1).substr(0, 7)},
    };
    for (const auto& [name, bytes] : files) {
        WriteAll(RunPath(name), bytes);
        White();
        PreviewVectorFile(kBox, name);
        int black = 0;
        for (i32 y = kBox.top + 30; y < kBox.top + 70; ++y)
            for (i32 x = kBox.left + 15; x < kBox.left + 110; ++x) black += Pixel(x, y) == 0 ? 1 : 0;
        EXPECT_GT(black, 40) << name;
    }
    WriteAll(RunPath("good.tm1"), Record(11, 0, 0) + Record(10, 5, 5));
    White();
    PreviewVectorFile(kBox, "good.tm1");
    int black = 0;
    for (i32 y = kBox.top + 38; y < kBox.top + 58; ++y)
        for (i32 x = kBox.left + 19; x < kBox.left + 100; ++x) black += Pixel(x, y) == 0 ? 1 : 0;
    EXPECT_LT(black, 30);
}

// A flat relief has no height range: one grey, no division by zero.
TEST_F(FilePreviews, FlatReliefsDrawOneGrey) {
    std::string rlf(128, '\0');
    Put<u16>(rlf, 9, 20);
    Put<u16>(rlf, 11, 30);
    Put<i16>(rlf, 29, 7);
    Put<i16>(rlf, 31, 7);
    rlf += std::string(20 * 32 * 2, '\0');
    for (std::size_t i = 128; i < rlf.size(); i += 2) Put<i16>(rlf, i, 7);
    WriteAll(RunPath("flat.rlf"), rlf);
    std::string qrs(128, '\0');
    Put<u16>(qrs, 2, 20);
    Put<u16>(qrs, 4, 30);
    Put<f32>(qrs, 34, 1.5f);
    Put<f32>(qrs, 38, 1.5f);
    for (int i = 0; i < 600; ++i) Put<f32>(qrs, qrs.size(), 1.5f);
    WriteAll(RunPath("flat.qrs"), qrs);
    WriteAll(RunPath("flat.qrl"), Grid(20, 30, 4, 4, [](int, int) { return i16(4); }));
    for (const char* f : {"flat.rlf", "flat.qrs", "flat.qrl", "dialog"}) {
        SCOPED_TRACE(f);
        White();
        if (std::string(f) == "dialog") PreviewReliefFile(kBox, "flat.rlf");
        else PreviewPackedRelief(f, kBox);
        const u32 first = Pixel(kBox.left + 5, std::string(f) == "dialog" ? kBox.top + 64 : kBox.top + 5);
        EXPECT_NE(first, 0xFFFFFFu);
        std::set<u32> colours;
        for (i32 y = kBox.top + 1; y < kBox.bottom; ++y)
            for (i32 x = kBox.left + 1; x < kBox.right; ++x)
                if (Pixel(x, y) != 0xFFFFFFu) colours.insert(Pixel(x, y));
        EXPECT_EQ(colours.size(), 1u);
    }
}

TEST_F(FilePreviews, ReliefHeadersBeyondTheirRangeOrFileDrawNothing) {
    std::string rlf(128, '\0');
    Put<u16>(rlf, 9, 4);
    Put<u16>(rlf, 11, 60000);
    Put<i16>(rlf, 31, 100);
    rlf += std::string(4096, '\x01');
    WriteAll(RunPath("wide.rlf"), rlf);
    std::string shortRlf = rlf;
    Put<u16>(shortRlf, 11, 3000);  // in range, but longer than the file
    WriteAll(RunPath("short.rlf"), shortRlf);
    std::string qrl = Grid(4, 8, 0, 10, [](int r, int c) { return i16(r + c); });
    Put<u16>(qrl, 4, 60000);
    WriteAll(RunPath("wide.qrl"), qrl);
    std::string qrs(128 + 4096, '\0');
    Put<u16>(qrs, 2, 4);
    Put<u16>(qrs, 4, 60000);
    Put<f32>(qrs, 38, 1.0f);
    WriteAll(RunPath("wide.qrs"), qrs);
    for (const char* f : {"wide.rlf", "short.rlf", "wide.qrl", "wide.qrs"}) {
        White();
        PreviewPackedRelief(f, kBox);
        EXPECT_EQ(Marked(0xFFFFFF), 0) << f;
    }
    White();
    PreviewReliefFile(kBox, "wide.rlf");  // draws its error text only
    EXPECT_EQ(Pixel(kBox.left + 1 + 100, kBox.top + 1 + 100), 0xFFFFFFu);
}

// Conversions write only the preview's own files: no work file changes.
TEST_F(FilePreviews, NoPreviewChangesAWorkFile) {
    const std::vector<std::string> work = {"RELAR0.TMR", "RELAR1.BAK", "VekAR2.TMP", "RELAR00.BAK"};
    for (const std::string& w : work)
        WriteAll(RunPath(w), Grid(3, 3, 0, 9, [&](int r, int c) { return i16(r * 3 + c + int(w.size())); }));
    auto grid = [](const std::string&, const std::string& target) {
        std::string g = Grid(10, 10, 0, 99, [](int r, int c) { return i16(r * 10 + c); });
        std::FILE* f = std::fopen(target.c_str(), "wb");
        if (!f) return false;
        std::fwrite(g.data(), 1, g.size(), f);
        std::fclose(f);
        return true;
    };
    static std::function<bool(const std::string&, const std::string&)> toGrid;
    toGrid = grid;
    auto vectors = [](const std::string&, const std::string& target) {
        const std::string v = Record(11, 0, 0) + Record(10, 9, 9);
        std::FILE* f = std::fopen(target.c_str(), "wb");
        if (!f) return false;
        std::fwrite(v.data(), 1, v.size(), f);
        std::fclose(f);
        return true;
    };
    static std::function<bool(const std::string&, const std::string&)> toVectors;
    toVectors = vectors;
    FilePreviewServices.stlToVectors = [](const std::string& a, const std::string& b) { return toVectors(a, b); };
    FilePreviewServices.sorToVectors = [](const std::string& a, const std::string& b) { return toVectors(a, b); };
    FilePreviewServices.trianglesToRelief = [](const std::string& a, const std::string& b) { return toGrid(a, b); };
    FilePreviewServices.tiffToRelief = [](const std::string& a, const std::string& b) { return toGrid(a, b); };
    FilePreviewServices.unpackRelief = [](const std::string& a, const std::string& b) { return toGrid(a, b); };
    for (const char* f : {"a.stl", "a.sor", "a.qrp", "a.tif", "a.tiff"}) WriteAll(RunPath(f), std::string(300, 'x'));
    WriteAll(RunPath("a.qrl"), Grid(5, 5, 0, 4, [](int r, int) { return i16(r); }));
    WriteAll(RunPath("a.tm1"), Record(11, 0, 0) + Record(10, 3, 4));
    std::vector<std::string> before;
    for (const std::string& w : work) before.push_back(ReadAll(RunPath(w)));
    for (const char* f : {"a.stl", "a.sor", "a.qrp", "a.tif", "a.tiff", "a.qrl", "a.tm1"}) {
        SCOPED_TRACE(f);
        White();
        EXPECT_TRUE(PreviewByExtension(f, kBox));
        EXPECT_GT(Marked(0xFFFFFF), 0);
        for (std::size_t k = 0; k < work.size(); ++k) EXPECT_EQ(ReadAll(RunPath(work[k])), before[k]) << work[k];
        EXPECT_FALSE(Exists(RunPath(kPreviewVectorFile)));
        EXPECT_FALSE(Exists(RunPath(kPreviewReliefFile)));
    }
}

// A file cut short is drawn as far as it was read, with the mark that says
// so, by the dispatch and by the file dialog's own previews: a JPEG cut at
// half, a mesh its reader found cut. Whole files carry no mark.
TEST_F(FilePreviews, CutFilesAreMarked) {
    BuildDefaultPalette();
    const u32 mark = test::Rgb(ColorCodeToRgb(13));
    ASSERT_FALSE((mark >> 16 & 0xFF) == (mark & 0xFF) && (mark >> 8 & 0xFF) == (mark & 0xFF));  // no grey
    Image img(160, 120, 0);
    u32 seed = 777;
    for (u32& p : img.px) {
        seed = seed * 1103515245u + 12345u;
        p = (seed >> 8) & 0xFFFFFFu;
    }
    ASSERT_TRUE(SaveJpeg(RunPath("w.jpg"), img, 90));
    const std::string jpeg = ReadAll(RunPath("w.jpg"));
    WriteAll(RunPath("c.jpg"), jpeg.substr(0, jpeg.size() / 2));
    WriteAll(RunPath("m.stl"), std::string(300, 'x'));
    static bool stlCut = false;
    const TFilePreviewServices saved = FilePreviewServices;
    FilePreviewServices.stlToVectors = [](const std::string&, const std::string& target) {
        WriteAll(target, Record(11, 0, 0) + Record(10, 9, 9));
        return true;
    };
    FilePreviewServices.trianglesToRelief = [](const std::string&, const std::string& target) {
        WriteAll(target, Grid(10, 10, 0, 99, [](int r, int c) { return i16(r * 10 + c); }));
        return true;
    };
    FilePreviewServices.stlCut = [] { return stlCut; };
    struct Case {
        const char* what;
        bool cut;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"JPEG whole", false, [] { PreviewByExtension("w.jpg", kBox); }},
        {"JPEG cut", true, [] { PreviewByExtension("c.jpg", kBox); }},
        {"JPEG cut, dialog", true, [] { PreviewPicture("c.jpg", kBox, 2); }},
        {"STL whole", false, [] { PreviewByExtension("m.stl", kBox); }},
        {"STL cut", true, [] { PreviewByExtension("m.stl", kBox); }},
        {"STL cut, dialog", true, [] { PreviewStlFile("m.stl", kBox, 261, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stlCut = c.cut;
        White();
        c.draw();
        EXPECT_GT(Marked(0xFFFFFF), 100);  // what was read is drawn
        EXPECT_EQ(test::CountColour(Screen(), mark, kBox.left + 1, kBox.top + 1, kBox.right - 1, kBox.top + 16) > 0,
                  c.cut);
    }
    FilePreviewServices = saved;
}

TEST_F(FilePreviews, ConversionsStillStandInsLeaveTheBoxEmpty) {
    for (const char* f : {"b.stl", "b.sor", "b.qrp", "b.tif"}) {
        WriteAll(RunPath(f), std::string(300, 'x'));
        White();
        PreviewByExtension(f, kBox);
        EXPECT_EQ(Marked(0xFFFFFF), 0) << f;
    }
}

TEST_F(FilePreviews, FileNotesOfTheThreeKinds) {
    std::string note(204, '\0');
    const char* lines[4] = {"first", "", "third line", "4"};
    for (int k = 0; k < 4; ++k) {
        note[std::size_t(51 * k)] = char(std::strlen(lines[k]));
        std::memcpy(&note[std::size_t(51 * k + 1)], lines[k], std::strlen(lines[k]));
    }
    WriteAll(RunPath("doc.sld"), std::string(175, 'h') + note);
    WriteAll(RunPath("tools.wzb"), note);
    std::string bad = note;
    bad[51] = char(51);
    WriteAll(RunPath("bad.akv"), bad);
    WriteAll(RunPath("short.sld"), std::string(300, '\0'));
    const std::string want = "first\r\n\r\nthird line\r\n4";
    EXPECT_EQ(ReadFileNote("doc.sld", ".sld"), want);
    EXPECT_EQ(ReadFileNote("tools.wzb", ".wzb"), want);
    EXPECT_EQ(ReadFileNote("bad.akv", ".akv"), "");
    EXPECT_EQ(ReadFileNote("short.sld", ".sld"), "");
    EXPECT_EQ(ReadFileNote("doc.sld", ".dxf"), "");
    EXPECT_EQ(ReadFileNote("missing.sld", ".sld"), "");
}

}  // namespace
}  // namespace quor
