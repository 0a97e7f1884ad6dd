// The property section of drawing documents (.SLD): the blocks the saved
// contours link, as store text, and taking them back on load. The document
// reader and writer allocate PropertyRenumberTable at the start of every
// read and write and free it at its very end. A save collects the linked
// numbers in it; a merging load records which number each block of the
// document got in the store, and the reader relinks the inserted contours
// through RenumberedProperty before the table is freed. The document file is
// an open untyped file of record size 1.
#pragma once

#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

struct TPropertyRenumberTable {
    bool allocated = false;
    // Save: the collected numbers in the order first met. Merge: the old
    // numbers of the document's blocks in section order.
    std::vector<i32> oldNumbers;
    // Merge: the new number of oldNumbers[i]; 0 when the block could not be
    // taken into the store (no free number up to 31999, or a failed rewrite).
    std::vector<i32> newNumbers;
    // Set by a merging load: links of the document are relinked through the
    // table, and a number the document has no block for links nothing.
    bool merged = false;
    // Index + 1 into oldNumbers by number 1..31999 (0: not held).
    std::vector<i32> slot;
};
extern TPropertyRenumberTable PropertyRenumberTable;

void AllocPropertyRenumberTable();
void FreePropertyRenumberTable();

// During a save: the z of a kind-11 record with z <= -1000; its number is
// collected once (numbers that are no link are ignored).
void CollectPropertyNumber(f32 z);
// Writes the property section at the document's position: for every
// collected number its header line and its property line (if any), each
// ended by CR LF. False when the store could not be read or the write failed
// (CamError set); nothing is written when the store cannot be read.
bool SaveCollectedPropertyBlocks(TFile& document);

// Takes the section [start, next) of the document back. Replacing: the
// section becomes the store (empty when there is none). Merging: each block
// of the section (its first block per number 1..31999) is added to the store
// under its own number when the store has no block of that number, else
// under the next free one, and the pair is recorded. The store is rewritten
// once; blocks past 31999 are refused with message 7300. False when the
// document or the store could not be read or the store not be rewritten.
bool LoadDocumentProperties(TFile& document, i32 start, i32 next, bool merge);

// The number a link of the document's contours to block oldNumber becomes:
// after a merge the recorded new number, or 0 (no link) when the document
// has no block of that number or the block was not taken; otherwise
// oldNumber itself.
i32 RenumberedProperty(i32 oldNumber);
// Relinks one inserted record: a kind-11 record whose z links a block gets
// the link of RenumberedProperty, or z 0 when that is 0.
void RelinkInsertedRecord(TVectorRecord& r);

void InitPropertyDocuments();

}  // namespace quor
