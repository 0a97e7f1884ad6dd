#include "platform/PrintText.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace quor::gfx {

namespace {

constexpr double kPrintTextMargin = 42.5;         // 15 mm
constexpr double kPrintTextFontSize = 9.5;
constexpr double kPrintTextLineHeight = 12.6;
constexpr const char* kPrintTextFont = "DejaVu Sans Mono";

void SelectPrintTextFont(cairo_t* cr) {
    cairo_select_font_face(cr, kPrintTextFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kPrintTextFontSize);
}

}  // namespace

TTextPageGrid TextPageGrid(const TTextPaper& paper) {
    // The widest printable character decides, so that a line of `columns`
    // characters stays inside the margins whatever font the system gives.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    SelectPrintTextFont(cr);
    double advance = 0;
    for (char c = ' '; c <= '~'; ++c) {
        const char s[2] = {c, 0};
        cairo_text_extents_t e;
        cairo_text_extents(cr, s, &e);
        advance = std::max(advance, e.x_advance);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    TTextPageGrid grid;
    const double width = paper.width - 2 * kPrintTextMargin;
    const double height = paper.height - 2 * kPrintTextMargin - kPrintTextFontSize;
    grid.columns = advance > 0 ? std::max(1, int(std::floor(width / advance))) : 1;
    grid.rows = height > 0 ? int(std::floor(height / kPrintTextLineHeight)) + 1 : 1;
    return grid;
}

bool WriteTextPages(const std::string& osPath, bool postscript, const std::vector<std::vector<std::string>>& pages,
                    const TTextPaper& paper) {
    cairo_surface_t* surface = postscript ? cairo_ps_surface_create(osPath.c_str(), paper.width, paper.height)
                                          : cairo_pdf_surface_create(osPath.c_str(), paper.width, paper.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    SelectPrintTextFont(cr);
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
