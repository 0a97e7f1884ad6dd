// Printing a vector file as a listing: the question first, then the text
// of VectorListing on the current printer (the print setup's printer, else
// the queue's default), one page per 57 records.
#pragma once

#include <string>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMsgListingQuestion = 1392, kMsgListingContinue = 15;
constexpr TCommandCode kPrintListingCommand = 3235;

// Asks (texts 1392 and 15), then prints the file's listing; "Printer
// error!" when no printer takes it.
void PrintVectorListing(const std::string& fileName);
// The file exchange's service of the special functions: the same.
void PrintLayerFile(const std::string& fileName);
// The menu command: the selection merged into the current layer, then the
// current layer's listing.
void PrintListingCommand();

}  // namespace quor
