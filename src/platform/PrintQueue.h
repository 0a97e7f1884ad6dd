// Printer queues: the list of printers the machine knows, with its default,
// and the hand-over of a finished document (a PDF or PostScript page, or a
// plot file passed on byte for byte). Two kinds: the print system (CUPS),
// and a folder that stands in for it (each job a file and a small ticket),
// chosen by the environment variable QUOR_PRINT_QUEUE naming the folder;
// tests and machines without a print system use the folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor::sys {

struct TPrintDestination {
    std::string name;
    bool isDefault = false;
    bool wantsPostScript = false;  // takes PostScript pages but no PDF
};

enum class TPrintFormat : u8 { Pdf, PostScript, Raw };

// Why the last listing came back empty or the last job failed.
enum class TPrintFault : u8 {
    None,
    NoService,  // no print server answers
    NoQueue,    // the server answers but has no such queue (or none at all)
    Refused,    // the queue refused the job or took it only in part
};

class PrintQueue {
public:
    virtual ~PrintQueue() = default;
    virtual std::vector<TPrintDestination> Destinations() = 0;
    TPrintFault Fault() const { return fault_; }
    // Queues the file at osPath for the printer. False when the printer is
    // unknown, the queue refuses the job, or not every byte reached it; a
    // job cut short is cancelled, never left to run. The printer name is
    // passed as data, never through a shell.
    virtual bool Submit(const std::string& printer, const std::string& osPath, const std::string& title,
                        TPrintFormat format, i32 copies) = 0;

protected:
    TPrintFault fault_ = TPrintFault::None;
};

constexpr const char* kPrintQueueVariable = "QUOR_PRINT_QUEUE";

// The folder queue when QUOR_PRINT_QUEUE names one, else the print system.
std::unique_ptr<PrintQueue> OpenPrintQueue();
// A folder queue: printers.txt lists its printers, one a line, the first
// the default (without it one printer, "File queue"); a name followed by a
// tab and "postscript" is a printer that wants PostScript; job n is the file
// job-NNNN.pdf, .ps or .raw beside job-NNNN.txt (printer, title, format,
// copies, one "key=value" a line).
std::unique_ptr<PrintQueue> MakeFolderPrintQueue(const std::string& osFolder);
std::unique_ptr<PrintQueue> MakeCupsPrintQueue();

}  // namespace quor::sys
