// A drawing context with a printed page as its sink: rectangles, ellipses,
// polygons with pen and brush, lines, a picture and text land on the PDF
// where the same calls put them on the screen, read back by poppler; the
// folder queue takes a file whole for a printer it knows and nothing else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Image.h"
#include "platform/ImageFiles.h"
#include "platform/PrintQueue.h"
#include "platform/PrintSurface.h"
#include "platform/TextRender.h"
#include "support/Fixture.h"

namespace quor {
namespace {

class PrintSurface : public test::RunDirTest {};

Image RenderedPage(const std::string& pdf) {
    Image img;
    const std::string cmd = "pdftoppm -r 72 -aa no -aaVector no -png -singlefile '" + pdf + "' '" + pdf + "' 2>/dev/null";
    if (std::system(cmd.c_str()) == 0) LoadPng(pdf + ".png", img);
    return img;
}

TEST_F(PrintSurface, ShapesTextAndPicturesLandWhereTheScreenHasThem) {
    const std::string pdf = RunPath("page.pdf");
    auto page = gfx::CreatePrintPage(pdf, false, 400, 300, 72, 72);
    ASSERT_TRUE(page);
    gfx::Context c;
    c.sink = &page->Sink();
    c.orgX = 10;  // logical (0, 0) at device (10, 0)
    c.pen.color = 0x000000;
    c.brush.color = 0xFF0000;
    gfx::Rectangle(c, 0, 0, 49, 49);  // red with a black outline
    c.brush.color = 0x00FF00;
    gfx::Ellipse(c, 100, 0, 160, 60);
    const gfx::Point tri[] = {{200, 0}, {260, 0}, {230, 60}};
    c.brush.color = 0x0000FF;
    gfx::Polygon(c, tri, 3);
    c.pen.width = 5;
    gfx::MoveTo(c, 0, 100);
    gfx::LineTo(c, 200, 100);
    Image pic;
    pic.Resize(20, 20, 0xFFFF00);
    gfx::Blit(c, 300, 0, pic, 0, 0, 20, 20);
    c.textColor = 0x000000;
    const text::FontKey font{"Arial", 24, 12, 0};
    text::DrawText(c, font, 0, 200, text::kLeft, text::kBaseline, U"PRINTED 42");
    // A null operation and a no-pen line leave nothing.
    c.rop = gfx::kRopNop;
    gfx::Rectangle(c, 0, 250, 380, 290);
    ASSERT_TRUE(page->Finish());
    const Image img = RenderedPage(pdf);
    ASSERT_EQ(img.w, 400);
    ASSERT_EQ(img.h, 300);
    EXPECT_EQ(img.At(35, 25) & 0xFFFFFF, 0xFF0000u);   // inside the rectangle, shifted by the origin
    bool outline = false;  // its outline, give or take the reader's pixel rule
    for (int x = 9; x <= 11; ++x) outline = outline || (img.At(x, 25) & 0xFFFFFF) == 0;
    EXPECT_TRUE(outline);
    EXPECT_EQ(img.At(140, 30) & 0xFFFFFF, 0x00FF00u);  // the ellipse's centre
    EXPECT_EQ(img.At(117, 3) & 0xFFFFFF, 0xFFFFFFu);   // outside its corner
    EXPECT_EQ(img.At(240, 20) & 0xFFFFFF, 0x0000FFu);  // inside the triangle
    EXPECT_EQ(img.At(110, 100) & 0xFFFFFF, 0x000000u); // the wide line
    EXPECT_EQ(img.At(110, 98) & 0xFFFFFF, 0x000000u);  // five pixels wide: 98 .. 102
    EXPECT_EQ(img.At(110, 96) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.At(320, 10) & 0xFFFFFF, 0xFFFF00u);  // the picture
    EXPECT_EQ(img.At(200, 270) & 0xFFFFFF, 0xFFFFFFu);
    const std::string txt = RunPath("page.txt");
    ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + txt + "'").c_str()), 0);
    EXPECT_NE(ReadAll(txt).find("PRINTED 42"), std::string::npos);
}

TEST_F(PrintSurface, TheFolderQueueTakesWholeFilesForItsPrinters) {
    const std::string folder = RunPath("queue/");
    std::filesystem::create_directories(folder);
    WriteAll(folder + "printers.txt", "Plotter\nOffice\n");
    WriteAll(RunPath("plot.plt"), std::string("IN;\0PD;\r\n", 9));
    auto q = sys::MakeFolderPrintQueue(folder);
    const auto dests = q->Destinations();
    ASSERT_EQ(dests.size(), 2u);
    EXPECT_TRUE(dests[0].isDefault);
    EXPECT_FALSE(dests[1].isDefault);
    EXPECT_FALSE(q->Submit("Nobody", RunPath("plot.plt"), "t", sys::TPrintFormat::Raw, 1));
    EXPECT_FALSE(q->Submit("Office", RunPath("missing.plt"), "t", sys::TPrintFormat::Raw, 1));
    EXPECT_FALSE(Exists(folder + "job-0001.txt"));
    EXPECT_FALSE(Exists(folder + "job-0001.raw.part"));
    ASSERT_TRUE(q->Submit("Office", RunPath("plot.plt"), "plot", sys::TPrintFormat::Raw, 1));
    ASSERT_TRUE(q->Submit("Plotter", RunPath("plot.plt"), "plot", sys::TPrintFormat::Pdf, 2));
    EXPECT_EQ(ReadAll(folder + "job-0001.raw"), std::string("IN;\0PD;\r\n", 9));
    EXPECT_EQ(ReadAll(folder + "job-0002.txt"), "printer=Plotter\ntitle=plot\nformat=application/pdf\ncopies=2\n");
}

}  // namespace
}  // namespace quor
