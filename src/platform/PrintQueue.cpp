#include "platform/PrintQueue.h"

#include <cups/cups.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/FileReplace.h"

namespace quor::sys {

namespace {

namespace fs = std::filesystem;

const char* FormatExtension(TPrintFormat f) {
    return f == TPrintFormat::Pdf ? ".pdf" : f == TPrintFormat::PostScript ? ".ps" : ".raw";
}

const char* FormatMime(TPrintFormat f) {
    return f == TPrintFormat::Pdf ? "application/pdf" : f == TPrintFormat::PostScript ? "application/postscript"
                                                                                        : CUPS_FORMAT_RAW;
}

// Copies src to dst; false when not all of it arrived.
bool CopyAll(const std::string& src, const std::string& dst) {
    std::FILE* in = std::fopen(src.c_str(), "rb");
    if (!in) return false;
    std::FILE* out = std::fopen(dst.c_str(), "wb");
    bool ok = out != nullptr;
    char buf[65536];
    while (ok) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, in);
        if (n > 0 && std::fwrite(buf, 1, n, out) != n) ok = false;
        if (n < sizeof buf) {
            if (std::ferror(in)) ok = false;
            break;
        }
    }
    std::fclose(in);
    if (out && std::fclose(out) != 0) ok = false;
    return ok;
}

class FolderQueue final : public PrintQueue {
public:
    explicit FolderQueue(std::string folder) : folder_(std::move(folder)) {}

    std::vector<TPrintDestination> Destinations() override {
        std::vector<TPrintDestination> out;
        std::ifstream in(fs::path(folder_) / "printers.txt");
        std::string line;
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            bool ps = false;
            const std::size_t tab = line.find('\t');
            if (tab != std::string::npos) {
                ps = line.compare(tab + 1, std::string::npos, "postscript") == 0;
                line.resize(tab);
            }
            if (!line.empty()) out.push_back({line, out.empty(), ps});
        }
        if (out.empty()) out.push_back({"File queue", true, false});
        fault_ = TPrintFault::None;
        return out;
    }

    bool Submit(const std::string& printer, const std::string& osPath, const std::string& title, TPrintFormat format,
                i32 copies) override {
        bool known = false;
        for (const TPrintDestination& d : Destinations()) known = known || d.name == printer;
        std::error_code ec;
        fault_ = TPrintFault::NoQueue;
        if (!known || !fs::is_directory(folder_, ec)) return false;
        fault_ = TPrintFault::Refused;
        int n = 1;
        char stem[32];
        for (;; ++n) {
            std::snprintf(stem, sizeof stem, "job-%04d", n);
            if (!fs::exists(fs::path(folder_) / (std::string(stem) + ".txt"), ec)) break;
        }
        const fs::path data = fs::path(folder_) / (std::string(stem) + FormatExtension(format));
        // The queue's reader takes a job by its .txt; its data file stands
        // whole under its name before that is written.
        if (PlaceBesideAt(data.string(), CopyAll(osPath, BesideName(data.string()))) != 0) return false;
        std::ofstream t(fs::path(folder_) / (std::string(stem) + ".txt"), std::ios::binary);
        t << "printer=" << printer << "\ntitle=" << title << "\nformat=" << FormatMime(format)
          << "\ncopies=" << copies << "\n";
        t.close();
        if (!t) {
            fs::remove(data, ec);
            return false;
        }
        fault_ = TPrintFault::None;
        return true;
    }

private:
    std::string folder_;
};

class CupsQueue final : public PrintQueue {
public:
    std::vector<TPrintDestination> Destinations() override {
        std::vector<TPrintDestination> out;
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        for (int k = 0; k < n; ++k) {
            std::string name = dests[k].name ? dests[k].name : "";
            if (dests[k].instance) name += std::string("/") + dests[k].instance;
            if (!name.empty()) out.push_back({name, dests[k].is_default != 0, WantsPostScript(&dests[k])});
        }
        cupsFreeDests(n, dests);
        fault_ = !out.empty() ? TPrintFault::None : ServiceAnswers() ? TPrintFault::NoQueue : TPrintFault::NoService;
        return out;
    }

    bool Submit(const std::string& printer, const std::string& osPath, const std::string& title, TPrintFormat format,
                i32 copies) override {
        fault_ = TPrintFault::NoQueue;
        if (printer.empty()) return false;
        bool ok = false;
        if (format != TPrintFormat::Raw) {
            cups_option_t* options = nullptr;
            int count = cupsAddOption("copies", std::to_string(copies < 1 ? 1 : copies).c_str(), 0, &options);
            count = cupsAddOption("document-format", FormatMime(format), count, &options);
            const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), osPath.c_str(), title.c_str(), count,
                                           options);
            cupsFreeOptions(count, options);
            ok = job > 0;
        } else {
            ok = SubmitRaw(printer, osPath, title);
        }
        fault_ = ok ? TPrintFault::None : FaultOfLastError();
        return ok;
    }

private:
    // Whether a print server takes connections at all.
    static bool ServiceAnswers() {
        http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
        if (!http) return false;
        httpClose(http);
        return true;
    }

    static TPrintFault FaultOfLastError() {
        switch (cupsLastError()) {
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE: return ServiceAnswers() ? TPrintFault::Refused : TPrintFault::NoService;
        case IPP_STATUS_ERROR_NOT_FOUND: return TPrintFault::NoQueue;
        default: return ServiceAnswers() ? TPrintFault::Refused : TPrintFault::NoService;
        }
    }

    // A printer that lists PostScript among its document formats and PDF
    // not (with no answer, PDF: the print system converts it).
    static bool WantsPostScript(cups_dest_t* dest) {
        cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
        if (!info) return false;
        const bool pdf = cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info, "document-format", "application/pdf");
        const bool ps =
            cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info, "document-format", "application/postscript");
        cupsFreeDestInfo(info);
        return ps && !pdf;
    }

    // The plot file goes out unchanged; when the file or the connection
    // fails part way, the job is cancelled so that no cut job can run.
    static bool SubmitRaw(const std::string& printer, const std::string& osPath, const std::string& title) {
        std::FILE* in = std::fopen(osPath.c_str(), "rb");
        if (!in) return false;
        http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
        if (!http) {
            std::fclose(in);
            return false;
        }
        const int job = cupsCreateJob(http, printer.c_str(), title.c_str(), 0, nullptr);
        bool ok = job > 0;
        if (ok)
            ok = cupsStartDocument(http, printer.c_str(), job, title.c_str(), CUPS_FORMAT_RAW, 1) ==
                 HTTP_STATUS_CONTINUE;
        char buf[65536];
        while (ok) {
            const std::size_t n = std::fread(buf, 1, sizeof buf, in);
            if (n > 0 && cupsWriteRequestData(http, buf, n) != HTTP_STATUS_CONTINUE) ok = false;
            if (n < sizeof buf) {
                if (std::ferror(in)) ok = false;
                break;
            }
        }
        std::fclose(in);
        if (ok) ok = cupsFinishDocument(http, printer.c_str()) == IPP_STATUS_OK;
        httpClose(http);
        if (!ok && job > 0) cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
        return ok;
    }
};

}  // namespace

std::unique_ptr<PrintQueue> MakeFolderPrintQueue(const std::string& osFolder) {
    return std::make_unique<FolderQueue>(osFolder);
}

std::unique_ptr<PrintQueue> MakeCupsPrintQueue() { return std::make_unique<CupsQueue>(); }

std::unique_ptr<PrintQueue> OpenPrintQueue() {
    const char* folder = std::getenv(kPrintQueueVariable);
    if (folder && *folder) return MakeFolderPrintQueue(folder);
    return MakeCupsPrintQueue();
}

}  // namespace quor::sys
