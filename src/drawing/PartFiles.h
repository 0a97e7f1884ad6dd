// Part files (.TM1, 13-byte records without a header of their own) and
// contour files (.Q2R, 9-byte records): loading them into the layers record
// by record, converting path files of the old layout (several tool segments
// under one header) into one block per segment, and preparing a vector file
// for the part export (header patching, part form, layer markers dropped,
// the copy with its space check).
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Flags of LoadPartFile.
constexpr u8 kPartReplace = 0x01;  // clear the drawing, the file's extent becomes the layout limits
constexpr u8 kPartDraw = 0x04;     // the records are drawn (the caller redraws after the load)
constexpr u8 kPartQuiet = 0x10;    // no closing message
constexpr u8 kPartOpen = 5, kPartInsert = 4, kPartProjection = 16;

constexpr const char* kOldLayoutResult = "VekAR4.TMP";

// Messages.
constexpr i16 kMsgNeedsSpace = 717, kMsgSpaceMissing = 718;
constexpr i16 kMsgLoadingPaths = 1081, kMsgLoadingDrawing = 200;
constexpr i16 kMsgHeaderSkipped = 3278, kMsgPlungeFeedCorrected = 3279;

// What a load met.
struct TPartLoad {
    bool loaded = false;       // the file was read to its end (or to a confirmed Esc)
    bool writeError = false;   // a layer file could not be written (error 8 shown)
    bool toolHeader = false;   // the file starts with a tool header
    bool drawingSeen = false;  // a record of kinds 10-14, 17, 18 was met
    bool extentSeen = false;   // a point or extent record was met
    bool damaged = false;      // cut inside a record or records dropped (a box told the user)
    TExtent2D extent{};        // the file's extent (valid with extentSeen)
};

// Loads a .TM1 or .Q2R file into the layers (flags: kPart*). Replace clears
// all work data and loads into layer 0, insert into the current layer.
TPartLoad LoadPartFile(const std::string& name, u8 flags);

// The old layout of a .TM1 (a kind-150 record not directly after a kind 7)
// is converted into VekAR4.TMP, whose name is returned; otherwise name.
std::string ConvertOldPartFile(const std::string& name);

// The same conversion for records in memory: one block per tool segment.
// Nothing changes unless a kind-150 record lacks its own header.
void NormalisePathBlocks(TRecordBuffer& buffer);

// Writes the layout limits into the extent records of the blocks, corrects
// the block counts, clears the colour record's y and the plunge record's
// feeds (its value too with clearPlunge). False when the file could not be
// rewritten.
bool PatchPartHeaders(const std::string& file, bool clearPlunge);

// What RewriteInPartForm found.
enum class TPartForm : u8 { NoPaths, PathsOnly, Converted, Failed };
// Rewrites a path file with points into the part form (option A: moves at
// the height z0 = lowest point depth - option B). NoPaths: the file holds
// neither points nor path headers (its layer markers may be dropped);
// PathsOnly: headers without points, left as it is.
TPartForm RewriteInPartForm(const std::string& file, bool optionA, f32 optionB);

// Rewrites the file without its layer markers (kind 128). False (the file
// unchanged) when the copy failed.
bool RemoveLayerMarkers(const std::string& file);

// Copies a vector file to destination. The free space is checked first
// (message 717 with the size, 718); the copy is written beside the
// destination and replaces it only when complete, else the old file stays
// and error 8 is shown. True when the destination holds the copy.
bool CopyWithSpaceCheck(const std::string& source, const std::string& destination);

}  // namespace quor
