// Shared pieces of the printing tests: a folder print queue in the run
// directory (QUOR_PRINT_QUEUE), the job file written raw, and printouts read
// back by poppler's pdftoppm (pixels) and pdftotext (text, and words with
// their boxes on each page).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Image.h"
#include "platform/ImageFiles.h"
#include "platform/PrintQueue.h"

namespace quor::test {

// Sets QUOR_PRINT_QUEUE to a folder of the run directory while it lives;
// printers are written to printers.txt (none: the folder's one printer).
class PrintQueueFolder {
public:
    PrintQueueFolder(const std::string& runDir, const std::vector<std::string>& printers = {})
        : folder_(runDir + "printqueue/") {
        std::filesystem::create_directories(folder_);
        if (!printers.empty()) {
            std::string list;
            for (const std::string& p : printers) list += p + "\n";
            std::FILE* f = std::fopen((folder_ + "printers.txt").c_str(), "wb");
            std::fwrite(list.data(), 1, list.size(), f);
            std::fclose(f);
        }
        setenv(sys::kPrintQueueVariable, folder_.c_str(), 1);
    }
    ~PrintQueueFolder() { unsetenv(sys::kPrintQueueVariable); }
    PrintQueueFolder(const PrintQueueFolder&) = delete;
    PrintQueueFolder& operator=(const PrintQueueFolder&) = delete;

    const std::string& Folder() const { return folder_; }
    // Path of job n with its extension ("pdf", "raw"); empty when missing.
    std::string Job(int n, const std::string& ext) const {
        char stem[32];
        std::snprintf(stem, sizeof stem, "job-%04d.", n);
        const std::string p = folder_ + stem + ext;
        return std::filesystem::exists(p) ? p : std::string();
    }
    int JobCount() const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            if (e.path().filename().string().size() == 12 && e.path().filename().string().rfind("job-", 0) == 0 &&
                e.path().extension() == ".txt")
                ++n;
        return n;
    }

private:
    std::string folder_;
};

inline void WriteJobFile(const std::string& path, const std::vector<TVectorRecord>& records) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!records.empty()) std::fwrite(records.data(), sizeof(TVectorRecord), records.size(), f);
    std::fclose(f);
}

// The page rendered by pdftoppm at dpi (grey pixels stay RGB).
inline Image RenderPdf(const std::string& pdf, int dpi) {
    const std::string stem = pdf + ".render";
    const std::string cmd =
        "pdftoppm -r " + std::to_string(dpi) + " -aa no -aaVector no -png -singlefile '" + pdf + "' '" + stem + "' 2>/dev/null";
    Image img;
    if (std::system(cmd.c_str()) == 0) LoadPng(stem + ".png", img);
    return img;
}

// The text pdftotext reads, with runs of blanks made one.
inline std::string PdfText(const std::string& pdf) {
    const std::string out = pdf + ".txt";
    const std::string cmd = "pdftotext -layout '" + pdf + "' '" + out + "' 2>/dev/null";
    std::string text;
    if (std::system(cmd.c_str()) != 0) return text;
    std::FILE* f = std::fopen(out.c_str(), "rb");
    if (!f) return text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    std::string squeezed;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
        if (blank && (squeezed.empty() || squeezed.back() == ' ')) continue;
        squeezed += blank ? ' ' : c;
    }
    return squeezed;
}

// The words pdftotext -bbox finds, page by page, with their boxes in points
// from the page's top left corner.
struct PdfWord {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};
struct PdfPage {
    double width = 0, height = 0;
    std::vector<PdfWord> words;
};

inline double PdfAttribute(const std::string& tag, const char* name) {
    const std::size_t at = tag.find(std::string(" ") + name + "=\"");
    return at == std::string::npos ? -1.0 : std::strtod(tag.c_str() + at + std::strlen(name) + 3, nullptr);
}

inline std::string PdfUnescaped(const std::string& s) {
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool taken = false;
        for (const auto& [entity, c] : kEntities)
            if (!taken && s.compare(i, std::strlen(entity), entity) == 0) {
                out += c;
                i += std::strlen(entity) - 1;
                taken = true;
            }
        if (!taken) out += s[i];
    }
    return out;
}

inline std::vector<PdfPage> PdfWords(const std::string& pdf) {
    const std::string out = pdf + ".bbox.html";
    std::vector<PdfPage> pages;
    if (std::system(("pdftotext -bbox '" + pdf + "' '" + out + "' 2>/dev/null").c_str()) != 0) return pages;
    std::string html;
    if (std::FILE* f = std::fopen(out.c_str(), "rb")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) html.append(buf, n);
        std::fclose(f);
    }
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        const std::string tag = html.substr(at, html.find('>', at) - at);
        if (tag.rfind("<page ", 0) == 0) {
            pages.push_back({PdfAttribute(tag, "width"), PdfAttribute(tag, "height"), {}});
        } else if (tag.rfind("<word ", 0) == 0 && !pages.empty()) {
            const std::size_t from = at + tag.size() + 1;
            pages.back().words.push_back({PdfAttribute(tag, "xMin"), PdfAttribute(tag, "yMin"), PdfAttribute(tag, "xMax"),
                                          PdfAttribute(tag, "yMax"), PdfUnescaped(html.substr(from, html.find('<', from) - from))});
        }
    }
    return pages;
}

inline bool DarkPixel(u32 p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128; }
inline bool WhitePixel(u32 p) { return (p & 0xFFFFFF) == 0xFFFFFF; }

inline int CountMarked(const Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(y0, 0); y <= std::min(y1, img.h - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, img.w - 1); ++x) n += !WhitePixel(img.At(x, y));
    return n;
}

}  // namespace quor::test
