/*
 * Prints a vector file as text after the user has agreed. PrintVectorListing asks, builds the
 * whole listing in memory, finds a printer and queues the pages that ListingPages cuts from the
 * text. PrintListingCommand does this for the current layer's file after merging the selection
 * into it.
 */
#include "exchange/VectorListingCommand.h"

#include <sstream>
#include <vector>

#include "exchange/PrintCommands.h"
#include "exchange/VectorListing.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/SystemBoxes.h"
#include "platform/Cp1252.h"
#include "platform/PrintQueue.h"
#include "platform/PrintText.h"
#include "shell/ShellServices.h"

namespace quor {

namespace {

std::string ListingTrim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

// The listing's pages (split at form feeds) and lines (at CR LF), UTF-8.
std::vector<std::vector<std::string>> ListingPages(const std::string& text) {
    // Starts with one page, so pages.back() is valid from the first character. An empty text
    // therefore gives one page without lines.
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    for (char c : text) {
        if (c == '\f') {
            // Keeps a line that the form feed ends without a line break. "a", CR LF, form feed,
            // "b" gives two pages of one line each.
            if (!line.empty()) pages.back().push_back(Cp1252ToUtf8(line));
            line.clear();
            pages.emplace_back();
        } else if (c == '\n') {
            pages.back().push_back(Cp1252ToUtf8(line));
            line.clear();
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    if (!line.empty()) pages.back().push_back(Cp1252ToUtf8(line));
    // A form feed at the very end starts no page of its own.
    if (pages.size() > 1 && pages.back().empty()) pages.pop_back();
    return pages;
}

// The current printer: the print setup's choice, else the queue's default.
bool ListingPrinter(sys::PrintQueue& queue, std::string& name, bool& postscript) {
    const std::vector<sys::TPrintDestination> all = queue.Destinations();
    if (PrinterChoice.Stored) {
        name = PrinterChoice.Printer;
        postscript = PrinterChoice.PostScript;
        return true;
    }
    // The first destination is taken as a fallback and replaced when a default comes later: of A
    // and B with B as default, B wins. With no destinations the name stays empty and the result is
    // false.
    for (const sys::TPrintDestination& d : all)
        if (d.isDefault || name.empty()) {
            name = d.name;
            postscript = d.wantsPostScript;
            if (d.isDefault) break;
        }
    return !name.empty();
}

}  // namespace

void PrintVectorListing(const std::string& fileName) {
    BoxSpec box;
    box.caption = "QUOR";
    box.text = ListingTrim(MessageText(kMsgListingQuestion, -255)) + "\r\n" +
               ListingTrim(MessageText(kMsgListingContinue, -255));
    box.buttons = {kIdYes, kIdNo};
    if (RunBox(box) != kIdYes) return;
    std::string text;
    // The result is not looked at: after a confirmed Esc the part listed so far is still printed.
    BuildVectorListing(fileName, text);
    auto queue = sys::OpenPrintQueue();
    std::string printer;
    bool postscript = false;
    sys::TPrintFault fault = sys::TPrintFault::None;
    // Without a printer the && skips the queueing, so a missing printer and a failed queueing end
    // in the same message.
    const bool printed = ListingPrinter(*queue, printer, postscript) &&
                         QueueTextPages(printer, postscript, ListingPages(text), fileName, gfx::TTextPaper(), fault);
    if (!printed) ShowInfo(kPrinterErrorText);
}

void PrintLayerFile(const std::string& fileName) { PrintVectorListing(fileName); }

void PrintListingCommand() {
    const std::string layer = CurrentLayerFile();
    // Must come before the printing, which reads the layer from its file; selected records not yet
    // merged would be absent from the listing.
    ShellServices.mergeSelectionInto(layer);
    PrintLayerFile(layer);
}

}  // namespace quor
