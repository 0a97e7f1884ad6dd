// The machining-property store EIGENSCH.TMP: a text file (CR LF, Windows-1252,
// lines of at most 255 characters) of numbered blocks. A block is a header
// line "#" + the object number in six digits, followed by one property line:
// a six-character type code, a blank and the value tokens (PropertyValues.h).
// Lines before the first header are kept by every rewrite; further lines of
// a block are ignored by readers and dropped when the block is rewritten.
// The first block of a number counts. A contour links block n through the z
// of its start record (kind 11): z = -(n + 1000), n from 1 to 31999.
//
// Every change builds the new store beside EIGENSCH.TMP (sys::BesideName)
// from the current one, keeps the current one as EIGENSCH.BAK and then puts
// the new store in the place of EIGENSCH.TMP in one step: a failure leaves EIGENSCH.TMP as it was
// and the I/O code in CamError. A missing store reads as empty.
//
// Sections: type codes; block lines and links; the store on disk; the store
// in memory (for changes of many blocks in one rewrite).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kPropertyStoreFile = "EIGENSCH.TMP";
constexpr const char* kPropertyBackupFile = "EIGENSCH.BAK";
constexpr std::size_t kPropertyLineMax = 255;
// The largest number a contour can link (PropertyBlockOfZ).
constexpr i32 kMaxPropertyNumber = 31999;
// "Property number limit 31999 reached": shown when a change would need
// numbers past kMaxPropertyNumber and is refused.
constexpr u16 kMsgPropertyNumbersFull = 7300;

// ---- Type codes ---------------------------------------------------------------

// The property types: the id PropertyTypeOf returns, which the relief-tool
// object list also uses to choose the tool.
enum TPropertyType : i16 {
    ptNone = 0,
    ptBohrun = -999, ptSpirbo, ptSenkun, ptTasche, ptSchraeg, ptSpiegf, ptRandfl, ptStreck, ptLiniea,
    ptRelief, ptEllips, ptVerlau, ptKozyli, ptLinver, ptSurfa2, ptGitter, ptLingra, ptSurfa3, ptRmauer,
    ptSurfas, ptSand, ptOrnpkt, ptStreka, ptRsskal, ptKontur, ptEinfueg, ptFlae3d, ptPolyra, ptSurfar,
    ptPolyla, ptKordel, ptBallfl, ptLine3d, ptRkette, ptMustfl, ptRweave, ptRschne, ptHammer, ptRweas1,
    ptMustli, ptLeitku, ptSculpt, ptDrehba,
};
constexpr int kPropertyTypeCount = 43;
static_assert(ptDrehba == -957);

// The six-character code of a type id ("SCHR\xC4G" and "EINF\xDCG" hold single
// Windows-1252 bytes); empty for an id outside -999..-957.
std::string_view PropertyTypeCode(i16 id);
// The id of a line's first six characters compared exactly; 0 when none.
i16 PropertyTypeOfLine(std::string_view line);

// ---- Block lines and links ------------------------------------------------------

// The lines of one block: one line of up to 255 characters, empty for none.
constexpr int kPropertyLineCount = 1;
using TPropertyLines = std::array<std::string, kPropertyLineCount>;
void ClearPropertyLines(TPropertyLines& lines);

// When the entry is empty or begins with code, sets it to code + " " + value
// (cut to 255 characters); otherwise leaves the lines as they are.
void SetPropertyEntry(TPropertyLines& lines, std::string_view code, std::string_view value);
// When the entry begins with code, the rest after the code (so it begins
// with the separating blank); otherwise empty.
std::string GetPropertyEntry(const TPropertyLines& lines, std::string_view code);

// n in six digits with leading zeros; the header line "#" + that.
std::string FormatObjectNumber(i32 n);
std::string PropertyHeaderLine(i32 n);

// The block a start record's z links: -(z + 1000) in single precision,
// rounded; -1 (no link) unless the rounded number lies in 1..31999. Marks
// (-1, -2, -4) and ordinary z values are no links.
i32 PropertyBlockOfZ(f32 z);
// Writes the link to block n into z for n in 1..31999 (true); leaves z as it
// was for any other n (false): a z past the range would read as no link.
bool SetPropertyLink(f32& z, i32 n);

// ---- The store on disk ------------------------------------------------------------

// Creates EIGENSCH.TMP empty (an existing store is truncated).
void CreatePropertyStore();
// The block of object n; empty when the store cannot be read, n has no
// header or its block has no property line.
TPropertyLines ReadPropertyBlock(i32 n);
// 1 + the largest header number (1 when there is none or the store cannot be
// read); creates the store when it is missing.
i32 NextPropertyNumber();
// Replaces the first block of n by the non-empty entries of lines (dropping
// the block's further old lines), or appends it. False when the store was
// not changed (CamError holds the I/O code).
bool WritePropertyBlock(i32 n, const TPropertyLines& lines);
// Removes the first block of n with its lines; false when the store could
// not be rewritten.
bool DeletePropertyBlock(i32 n);
// The type id of object n's property line; 0 when it has none or its code is
// not a type code.
i16 PropertyTypeOf(i32 n);
// Writes block n with the single line "RELIEF" + " " + value.
bool WriteReliefPropertyLine(i32 n, std::string_view value);

// ---- The store in memory -------------------------------------------------------------

// The store as blocks, changed in memory and written back in one rewrite.
class PropertyStoreImage {
public:
    // Reads EIGENSCH.TMP (a missing store is empty). False, with CamError
    // set, when it exists but cannot be read whole: it must not be rewritten.
    bool Load();
    // Takes the lines of a text (a document's property section).
    void Parse(std::string_view bytes);

    bool HasBlock(i32 n) const { return first_.count(n) != 0; }
    TPropertyLines Block(i32 n) const;
    // 1 + the largest header number, 1 when there is none.
    i32 NextNumber() const { return largest_ + 1; }
    void PutBlock(i32 n, const TPropertyLines& lines);
    void RemoveBlock(i32 n);

    // A valid block in file order: its number and its property line.
    struct Entry {
        i32 number;
        std::string line;
    };
    std::vector<Entry> ValidBlocks() const;

    // The store's text, every line ended by CR LF.
    std::string Text() const;
    // Puts this image in the place of the store it was loaded from.
    bool Commit() const { return CommitText(Text()); }
    // Puts text in the place of the store: the loaded bytes become
    // EIGENSCH.BAK, text is written beside EIGENSCH.TMP and then replaces
    // it. False (CamError set, EIGENSCH.TMP unchanged) on failure.
    bool CommitText(std::string_view text) const;

private:
    struct Block_ {
        std::string header;
        i32 number;  // kNoNumber when the header does not convert
        std::vector<std::string> lines;
    };
    static constexpr i32 kNoNumber = INT32_MIN;
    void Index();

    std::string original_;  // the bytes loaded
    std::vector<std::string> preamble_;
    std::vector<Block_> blocks_;
    std::unordered_map<i32, std::size_t> first_;  // number -> its first block
    i32 largest_ = 0;
};

}  // namespace quor
