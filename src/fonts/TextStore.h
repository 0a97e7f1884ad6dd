// The text store HS01.TMP: a 379-byte header followed by 219-byte slots,
// each a 160-byte text line and a 59-byte extra block. Validity and repair
// rules, reading, counting, compaction and the start-up repair.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamDefaults.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kTextStoreName = "HS01.TMP";
constexpr int kTextHeaderSize = 379;

constexpr int kTextExtraSize = 59;
constexpr int kTextSlotSize = 219;
constexpr int kMaxTextSlot = 4000;             // highest 0-based slot index
constexpr int kMaxTextLines = kMaxTextSlot + 1;  // lines the store holds
constexpr int kTextLayers = 51;
// Text shown when the store has no free slot left.
constexpr i16 kMsgTextStoreFull = 2283;

#pragma pack(push, 1)
struct TTextBlockHeader {
    TQ2RRecord limitMin;   // copy of the layout limits
    TQ2RRecord limitMax;
    f32 settingA;
    f32 settingD;          // new-line distance below the top, % of height
    f32 settingC;
    f32 settingB;
    u8 optionBits;
    i16 lineCount;
    f32 Gr;                // large text, %
    f32 Kl;                // small text and small capitals, %
    f32 Ho;                // raise, % of height
    f32 Ti;                // drop, % of height
    f32 Ve;                // widening, %
    f32 Ne;                // italic slant, degrees
    f32 Wa;                // blank width factor
    f32 value65;
    f32 Sp;
    f32 Sv;                // vertical shear, degrees
    i32 sectionOffsets[4];
    i32 Nr;                // serial number step
    i32 words97[18];
    f32 value169;
    u8 byte173;
    u8 formatVersion;
    ShortString<50> FileNote[4];
};

struct TTextLine {
    f32 x, y;
    ShortString<12> font;
    char caseMode;         // 'G' capitals, 'K' as typed
    f32 height;
    char widthMode;        // 'B', 'T' or 'V'
    f32 widthFactor;       // negative: mirrored
    f32 lineWidth;
    f32 slant;             // degrees
    f32 spacing;           // font units
    u8 alignment;
    f32 radius;
    f32 angle;             // degrees
    char direction;        // 'P' or 'N'
    f32 lineGap;
    ShortString<100> text;
    u16 layer;
};

struct TTextLayerCount {
    i32 characters;
    u16 lines;
};
#pragma pack(pop)

static_assert(sizeof(TTextBlockHeader) == kTextHeaderSize);
static_assert(offsetof(TTextBlockHeader, settingA) == 18);
static_assert(offsetof(TTextBlockHeader, optionBits) == 34);
static_assert(offsetof(TTextBlockHeader, lineCount) == 35);
static_assert(offsetof(TTextBlockHeader, Gr) == 37);
static_assert(offsetof(TTextBlockHeader, Sv) == 73);
static_assert(offsetof(TTextBlockHeader, sectionOffsets) == 77);
static_assert(offsetof(TTextBlockHeader, Nr) == 93);
static_assert(offsetof(TTextBlockHeader, words97) == 97);
static_assert(offsetof(TTextBlockHeader, value169) == 169);
static_assert(offsetof(TTextBlockHeader, formatVersion) == 174);
static_assert(offsetof(TTextBlockHeader, FileNote) == 175);
static_assert(sizeof(TTextLine) == kTextLineSize);
static_assert(offsetof(TTextLine, font) == 8);
static_assert(offsetof(TTextLine, caseMode) == 21);
static_assert(offsetof(TTextLine, height) == 22);
static_assert(offsetof(TTextLine, widthMode) == 26);
static_assert(offsetof(TTextLine, alignment) == 43);
static_assert(offsetof(TTextLine, radius) == 44);
static_assert(offsetof(TTextLine, direction) == 52);
static_assert(offsetof(TTextLine, lineGap) == 53);
static_assert(offsetof(TTextLine, text) == 57);
static_assert(offsetof(TTextLine, layer) == 158);
static_assert(sizeof(TTextLayerCount) == 6);
static_assert(std::is_trivially_copyable_v<TTextLine>);
static_assert(std::is_trivially_copyable_v<TTextBlockHeader>);

extern TTextBlockHeader TextBlockHeader;
extern TTextLine CurrentTextLine;
extern u8 CurrentTextFrame[kTextExtraSize];
extern i16 CurrentTextLineNo;

void InitTextStore();

void ReadTextBlockHeader(TTextBlockHeader& header);
void LoadTextBlockHeader();
void WriteTextBlockHeader(TTextBlockHeader& header, int minimumCount);
void InitTextBlockHeader(TTextBlockHeader& header);
void ClearFileNote();
void ResetTextStore();
void ValidateTextBlockHeader(TTextBlockHeader& header);
i32 TextLineOffset(int index);
void ReadTextLineFrom(std::string_view file, int n, TTextLine& line);
void ReadTextLine(int n, TTextLine& line);
// Line n (1-based) of a store file as it stands, without repair, and its
// extra block when asked; the bytes read (0 for a missing line or one past
// the last slot).
int ReadStoredTextLine(std::string_view file, int n, TTextLine& line, u8* extra = nullptr);
// The font name of a line, its length cut to the field.
std::string TextLineFontName(const TTextLine& line);
// Writes line n (1-based) as the text workspace does; false (with a message)
// when n lies past the last slot of the store.
bool WriteTextLine(int n, TTextLine& line);
void InitTextLine(TTextLine& line);
void LoadDefaultTextLine();
bool TextLineInvalid(const TTextLine& line);
bool TextLineIsEmpty(const TTextLine& line);
bool ClampTextLength(ShortString<100>& text);
void RepairTextLine(TTextLine& line);
void ClearTextLineExtra(u8* block);
bool TextStoreHasData();
i16 CountTextLines(int layer);
// The lines of the store with a text that belong to the layer (-1: every
// layer).
i16 CountLayerTextLines(int layer);
// Copies a store file byte for byte (the text store to a scratch copy);
// false when the source is missing or a write failed.
bool CopyTextStore(std::string_view source, std::string_view destination);
void CountTextPerLayer(TTextLayerCount* table);
void ReadTextLineLayers(std::string_view file, int count, i16* layers);
bool CompactTextStoreTo(std::string_view source, std::string_view target);
bool CompactTextStore();
void BlankAllTexts();
bool DeleteLayerTexts(int layer);
// The header repairs of the start-up check on a header; the number of
// values repaired.
int RepairTextBlockHeader(TTextBlockHeader& header);
void RepairTextStore(int& count);
// Repairs the store and gives the number of values it repaired.
i32 CountTextDataErrors();
void LogTextParams();
// Rewrites the store without the lines (1-based, flag at n - 1) marked for
// removal, keeping the others in order, and reloads the live header.
// The number of lines kept.
int RemoveStoredTextLines(const std::vector<u8>& remove);

}  // namespace quor
