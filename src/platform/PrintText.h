// Text lines laid out on printed pages: a fixed-pitch font on A4 portrait,
// one line after the other from the top margin, a new page for each page
// given. The document is a PDF (or PostScript) file for a printer queue.
#pragma once

#include <string>
#include <vector>

namespace quor::gfx {

// Writes the pages (UTF-8 lines) to the file at osPath; false when the file
// cannot be made or cairo reports an error.
bool WriteTextPages(const std::string& osPath, bool postscript, const std::vector<std::vector<std::string>>& pages);

}  // namespace quor::gfx
