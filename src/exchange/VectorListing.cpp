/*
 * Turns a file of 13-byte vector records into a paged text. BuildVectorListing reads the records
 * in blocks and passes each to ListingLine, which takes its label from ListingLabel and picks the
 * number format by kind. A kind without a label prints no line but still counts towards the page
 * length. Progress is reported for each block, and Esc can stop the run.
 */
#include "exchange/VectorListing.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ProductName.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

constexpr i32 kListingReadBlock = 5000;

// Nine places with three decimals, so -12.5 becomes "  -12.500". A longer number is not cut and
// pushes the rest of the line to the right.
std::string ListingReal(f64 v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%9.3f", v);
    return buf;
}

std::string ListingInt(i32 v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*d", width, v);
    return buf;
}

}  // namespace

std::string ListingLabel(u8 kind) {
    switch (kind) {
        case 1: return "Rahmen min. ";
        case 5: return "Rahmen max. ";
        case 6: return "Objekt 2    ";
        case 7: return "Objekt 3    ";
        case 9: return "Objekt Ende ";
        case 10: return "Position E  ";
        case 11: return "Position A  ";
        case 12: return "Position 3D ";
        case 13: return "Kreis       ";
        case 14: return "Bezier Pos1 ";
        case 15: return "Bezier Pos2 ";
        case 16: return "Bezier EndP ";
        case 128: return "Block Trenn ";
        case 129: return "Vorschub XYZ";
        default: break;
    }
    // Kinds 150 to 157 are numbered 1 to 8, so 153 gives "Tool-Par. 4 ". The single digit keeps
    // the label at 12 characters.
    if (kind >= 150 && kind <= 157) return "Tool-Par. " + std::to_string(kind - 149) + " ";
    return std::string();
}

bool ListingLine(const TVectorRecord& r, std::string& line) {
    const std::string label = ListingLabel(r.kind);
    line.clear();
    if (label.empty()) return false;
    line = std::string(12, ' ') + label;
    if (r.kind == 13) {
        // The radius is printed as stored. Both angles are divided by kDegToRad to show degrees,
        // so 1.5708 in the record prints as 90.000.
        line += "   R=" + ListingReal(r.x) + "  aw=" + ListingReal(f64(r.y) / kDegToRad) +
                "  wl=" + ListingReal(f64(r.value) / kDegToRad);
        return true;
    }
    if (r.kind == 152 || r.kind == 153) {
        // The name part: a short string of at most 11 characters in bytes 1-12.
        const char* bytes = reinterpret_cast<const char*>(&r) + 1;
        // The limit keeps the read inside the 13-byte record even if the length byte is larger: a
        // length of 200 still gives 11 characters.
        const std::size_t len = std::min<std::size_t>(u8(bytes[0]), 11);
        line += "   X=" + std::string(bytes + 1, len);
        return true;
    }
    line += "   X=" + ListingReal(r.x) + "   Y=" + ListingReal(r.y) + "   ";
    std::string third = "Z=" + ListingReal(r.value);
    // Kind 1 shows its integer only where the real number prints as zero although RecordInt is not
    // zero. The comparison is made on the printed text, so tiny values count as zero as well.
    if (r.kind == 7 || (r.kind == 1 && third == "Z=    0.000" && RecordInt(r) != 0))
        third = "L=" + ListingInt(RecordInt(r), 9);
    else if (r.kind == 151)
        third = "F=" + ListingInt(RecordColor(r), 8);
    line += third;
    return true;
}

std::string ListingPageHeader(i32 page) {
    return "            --- " + EditionProductName() + " ------------------------ Seite:" + ListingInt(page, 7) +
           "\r\n\r\n";
}

bool BuildVectorListing(const std::string& fileName, std::string& text) {
    text.clear();
    TFile f;
    // Fetches and drops an error left from earlier file work, so that the test after Reset speaks
    // only of this file.
    IOResult();
    const u8 mode = FileMode;
    // Mode 0 opens for reading only. FileMode is global, so the old value is put back right after
    // Reset.
    FileMode = 0;
    sys::Assign(f, fileName);
    sys::Reset(f, 13);
    FileMode = mode;
    const bool open = IOResult() == 0;
    i64 total = 0;
    if (open) {
        total = sys::FileSize(f);
        IOResult();
    }
    KernelProgressBeginPart(i32(std::min<i64>(total, 0x7FFFFFFF)));
    std::vector<TVectorRecord> block(kListingReadBlock);
    i32 i = 1, page = 1;
    i64 done = 0;
    bool aborted = false;
    std::string line;
    while (open && !aborted) {
        IOResult();
        i64 got = 0;
        sys::BlockRead(f, block.data(), kListingReadBlock, &got);
        // A failed read counts as no records, which also ends the loop below; the lines listed so
        // far stay.
        if (IOResult() != 0) got = 0;
        done += got;
        KernelProgressShow(i32(std::min<i64>(done, 0x7FFFFFFF)));
        for (i64 k = 0; k < got; ++k) {
            // The header is written only when a record arrives, so a file of exactly 57 records
            // ends with a form feed and no empty second page.
            if (i == 1) text += ListingPageHeader(page++);
            if (ListingLine(block[std::size_t(k)], line)) text += line + "\r\n";
            if (++i > kListingRecordsPerPage) {
                text += '\f';
                i = 1;
            }
            // Esc is asked for after every fourth record of a block, not after each one.
            if ((k + 1) % 4 == 0 && KernelEscPressed()) {
                aborted = true;
                break;
            }
        }
        // A short block is the end of the file. If the count is an exact multiple of 5000, one
        // more read returning 0 ends the loop.
        if (got < kListingReadBlock) break;
    }
    if (open) {
        sys::Close(f);
        IOResult();
    }
    return !aborted;
}

}  // namespace quor
