#include "platform/PrintText.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

namespace quor::gfx {

namespace {

constexpr double kPrintTextPageWidth = 595.276;   // A4 in points
constexpr double kPrintTextPageHeight = 841.89;
constexpr double kPrintTextMargin = 42.5;         // 15 mm
constexpr double kPrintTextFontSize = 9.5;
constexpr double kPrintTextLineHeight = 12.6;

}  // namespace

bool WriteTextPages(const std::string& osPath, bool postscript, const std::vector<std::vector<std::string>>& pages) {
    cairo_surface_t* surface =
        postscript ? cairo_ps_surface_create(osPath.c_str(), kPrintTextPageWidth, kPrintTextPageHeight)
                   : cairo_pdf_surface_create(osPath.c_str(), kPrintTextPageWidth, kPrintTextPageHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kPrintTextFontSize);
    for (const std::vector<std::string>& page : pages) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        double y = kPrintTextMargin + kPrintTextFontSize;
        for (const std::string& line : page) {
            if (!line.empty()) {
                cairo_move_to(cr, kPrintTextMargin, y);
                cairo_show_text(cr, line.c_str());
            }
            y += kPrintTextLineHeight;
        }
        cairo_show_page(cr);
    }
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool finished = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok && finished;
}

}  // namespace quor::gfx
