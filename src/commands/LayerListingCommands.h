// The commands of the layer contents listing: command 8915 with its
// options dialog, and the statistics and job tool listings of the export
// aids. All write LAYERINH.TXT and show it in the text viewer.
#pragma once

#include <string>

#include "commands/LayerListing.h"
#include "platform/Pascal.h"

namespace quor {

// The options dialog over record 47; false when cancelled (nothing is
// written then).
bool AskListingOptions(ListingOptions& options);
// Command 8915.
void ListLayerContentsCommand();
// The statistics of one vector file by layer marker and path block, after
// the same options dialog (cancel writes nothing).
void LayerStatisticsListing(const std::string& file);
// The tools of a job file's path headers, with the program and document data.
void JobToolListing(const std::string& jobFile);

}  // namespace quor
