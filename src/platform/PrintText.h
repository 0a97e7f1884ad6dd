// Text lines laid out on printed pages: a fixed-pitch font, one line after
// the other from the top margin, a new page for each page given, on A4
// portrait unless another paper is given. The document is a PDF (or
// PostScript) file for a printer queue.
#pragma once

#include <string>
#include <vector>

namespace quor::gfx {

// The paper in points (1/72 inch), as it lies: A4 portrait unless said.
struct TTextPaper {
    double width = 595.276, height = 841.89;
};

// How many characters of the font fit on one line within the margins, and
// how many lines on one page.
struct TTextPageGrid {
    int columns = 0, rows = 0;
};
TTextPageGrid TextPageGrid(const TTextPaper& paper);

// Writes the pages (UTF-8 lines) to the file at osPath; false when the file
// cannot be made or cairo reports an error.
bool WriteTextPages(const std::string& osPath, bool postscript, const std::vector<std::vector<std::string>>& pages,
                    const TTextPaper& paper = TTextPaper());

}  // namespace quor::gfx
