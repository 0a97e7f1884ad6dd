// Sign-set files (.SLA): a single sign with its line cells ("TEKVOL_S"), a
// table sign with its column cells ("TEKVOL_K") or a plate of either kind
// ("TEKVOL_M"); little-endian, fields back to back. Encoding, the checked
// decoding, and taking a file into parameter record 68 and AutoSignState.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "text/SignSetRecords.h"
#include "text/SignSets.h"

namespace quor {

constexpr const char* kSignSetExtension = ".SLA";
constexpr int kSignMagicSize = 9;
constexpr int kSignBlockSizeS = 74;
constexpr int kSignBlockSizeK = 97;
constexpr int kSignPlateBlockSize = 40;
// Information shown when a file is refused (damaged or of no known kind).
constexpr i16 kMsgSignSetFileRefused = 3876;

// Layout flags of the sign-set menu.
using TSignLayoutFlags = u32;
constexpr TSignLayoutFlags kSignLaidOutS = 1, kSignLaidOutK = 2, kSignLaidOutPlate = 4, kSignPlatePending = 0x80;

// A file's contents, decoded and checked.
struct TSignSetFile {
    char kind = 0;  // 'S', 'K' or 'M'
    i16 plateSignKind = kPlateSingleSigns;
    TSignSetParams params{};                // record 68 with the file's fields in it
    std::vector<TSignLineCell> lines;       // S: n cells
    std::vector<TSignColumnCell> columns;   // K: the stored entries, surplus columns made equal
    f32 lineHeight = 0, lineGap = 0;        // K: as stored
};

// The column entries a table sign stores: its rows, or its columns when
// there are more columns than rows, and never more than the table holds.
int SignColumnEntries(const TSignSetParams& p);

std::vector<u8> EncodeSignSetS(const TSignSetParams& p, const TSignLineTable& lines);
std::vector<u8> EncodeSignSetK(const TSignSetParams& p, const TSignColumnTable& columns, f32 h, f32 g);
// The plate sign kind picks the table that follows (0 lines, else columns).
std::vector<u8> EncodeSignSetM(const TSignSetParams& p, i16 plateSignKind, const TSignLineTable* lines,
                               const TSignColumnTable* columns, f32 h, f32 g);

// Decodes a file over the record base. False for an unknown magic and for a
// damaged file (cut short or too long, counts beyond the tables or the text
// store, a font name longer than 40 characters, a number that is not
// finite, a sign without size); out is then unspecified.
bool DecodeSignSetFile(const std::vector<u8>& bytes, const TSignSetParams& base, TSignSetFile& out);

// Takes decoded contents into record 68 and AutoSignState (a filled table is
// no longer outdated); a single or table sign also lays its lines out into
// the text store. The layout flags of the file's kind.
TSignLayoutFlags ApplySignSetFile(const TSignSetFile& data);

// Whole-file access through the guarded wrappers. Reading: false when the
// file cannot be read. Writing goes to a side file that replaces name only
// when complete.
bool ReadSignSetBytes(const std::string& name, std::vector<u8>& bytes);
bool WriteSignSetBytes(const std::string& name, const std::vector<u8>& bytes);

}  // namespace quor
