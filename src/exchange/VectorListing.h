// A 13-byte vector file as a text listing, one line per record with a
// German label for its kind and its numbers, 57 records a page under a
// page header, pages separated by a form feed: what a user prints to check
// a layer or job file on paper (PrintVectorListing in VectorListingCommand).
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Records a page holds (kinds without a line count too).
constexpr i32 kListingRecordsPerPage = 57;

// The 12-character label of a kind; empty for kinds that print no line.
std::string ListingLabel(u8 kind);
// The record's line without its CR LF; false (line empty) for kinds that
// print no line.
bool ListingLine(const TVectorRecord& r, std::string& line);
// The page header's two lines (the second empty), each with CR LF.
std::string ListingPageHeader(i32 page);
// The whole listing of the file: header, record lines (CR LF each), a form
// feed after every 57 records. A file that cannot be opened gives no
// record. False when Esc was confirmed (the text holds what was listed).
bool BuildVectorListing(const std::string& fileName, std::string& text);

}  // namespace quor
