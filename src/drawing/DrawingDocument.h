// The drawing document (.SLD): one file that holds the whole drawing (layout
// limits and options, the text lines, the records of every layer, parameter
// record 1, the layer tools, the frame RAHMEN.TMP, the property blocks the
// contours link and parameter record 80) behind the 379-byte text-block
// header. Writing gathers the work files into it; reading spreads it back,
// replacing the drawing or inserting into it, and reads every older version.
//
// Sections, each at the offset the header names: text lines (160 bytes
// each, right after the header), vector records (layer markers and the
// stored kinds), record 1, tools, frame, property text, record 80.
#pragma once

#include <string>
#include <string_view>

#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Content modes of WriteDrawingDocument.
constexpr u8 kDocumentAll = 255;          // the whole drawing
constexpr u8 kDocumentVectorFile = 2;     // one vector file with record 1, tools, frame, properties, record 80
constexpr u8 kDocumentVectorsOnly = 1;    // one vector file and nothing else

// Insert flag of ReadDrawingDocument.
constexpr u8 kDocumentInsert = 1;

constexpr u8 kDocumentVersion = 10;
constexpr i32 kRecord1Size = 443;
constexpr i32 kRecord80Size = 3825;
constexpr i32 kDocumentToolSize = 140;
constexpr int kMaxSubstitutions = 100;

// Header offsets of the sections.
constexpr int kHdrVectors = 77, kHdrRecord1 = 81, kHdrTools = 85, kHdrFrame = 89, kHdrProperties = 97,
              kHdrRecord80 = 101, kHdrEnd = 105, kHdrPropertyCopies = 109, kHdrVersion = 174;

// Message texts.
constexpr int kMsgAbortQuestion = 29;
constexpr int kMsgLayersAdded1 = 1513, kMsgLayersAdded2 = 1514;
constexpr int kMsgNewerVersion1 = 1625, kMsgNewerVersion2 = 1626;
constexpr int kMsgDocumentDamaged = 27200, kMsgNotReadWhole = 27201, kMsgOpensUntitled = 27202,
              kMsgNotADocument = 27203, kMsgLostTextLines = 27204, kMsgLostDrawingRecords = 27205,
              kMsgLostToolsAndSettings = 27206, kMsgLostProperties = 27207;
constexpr int kMsgFontMissing = 1809;

// A record of this kind is kept in the vector section.
bool StoredDocumentKind(u8 kind);

// Writes the document. Modes 1 and 2 take the records of vectorFile as they
// are; mode 255 (vectorFile empty) gathers the layers. The document is
// written beside its name and replaces it only when complete: false (error
// 8 shown, the old document untouched) when anything failed.
bool WriteDrawingDocument(std::string_view vectorFile, std::string_view documentName, u8 mode);

// The newest document version a reader takes (11-20 as vectors only).
constexpr int kNewestReadableVersion = 20;

// What a read had to clamp or skip (LastDocumentReadLost).
constexpr u8 kDocumentLostText = 1, kDocumentLostRecords = 2, kDocumentLostSettings = 4,
             kDocumentLostProperties = 8, kDocumentNotRead = 0x80;

// Reads a document; flags bit 0 inserts into the current drawing, else the
// drawing is replaced (the caller has emptied the text store). The file is
// opened and its header checked before the work is cleared: a file that
// cannot be read, or is no document, leaves the drawing as it was (a box
// for the latter). False when the document could not be opened or read
// whole (a box names what was lost), or the user aborted in the font
// chooser.
bool ReadDrawingDocument(std::string_view documentName, u8 flags);
// The kDocumentLost bits of the last read (0: read whole).
u8 LastDocumentReadLost();
// The box and log line of a file read only in part; untitled adds that the
// drawing opens without the file's name.
void ShowDocumentDamage(u8 lost, std::string_view fileName, bool untitled);

// The font test of a text line being read: a font missing from the
// catalogue (or too short to hold glyphs) is replaced by the substitution
// table or by the user's choice; a line for which the user chooses nothing
// and does not abort keeps its font. False when the user aborts the read.
// Uses the catalogue and table of the read in progress.
bool SubstituteMissingFont(ShortString<12>& font, int maxLength, std::string_view lineText);

// LayoutLimits and LayoutOptions into parameter record 3.
void StoreLayoutParams();

void InitDrawingDocument();

}  // namespace quor
