#include "fonts/TextStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fonts/ByteFile.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"

namespace quor {

namespace {

constexpr const char* kStore = kTextStoreName;
constexpr int kMsgStoreFull = 2283;
constexpr u8 kAlignments[9] = {76, 82, 90, 140, 146, 154, 204, 210, 218};

// Exponent bits 0xFE or 0xFF: infinities, NaNs and the largest magnitudes.
bool BadExponent(f32 v) {
    u32 bits;
    std::memcpy(&bits, &v, 4);
    u32 e = (bits >> 23) & 0xFF;
    return e >= 0xFE;
}

// A bad value of a text line: bad exponent or magnitude above 10000.
bool BadLineValue(f32 v) { return BadExponent(v) || std::fabs(v) > 10000.0f; }

f32 LayoutOptionFloat(int byte) {
    f32 v;
    std::memcpy(&v, LayoutOptions + byte, 4);
    return v;
}

i32 TextStoreSlotOffset(int index) {
    if (index <= 0) return 0;
    return i32(index > kMaxTextSlot ? kMaxTextSlot : index) * kTextSlotSize;
}

i64 LinePos(int n) { return kTextHeaderSize + i64(TextStoreSlotOffset(n - 1)); }

// Header of a store file as it stands (zeros when shorter).
TTextBlockHeader FileHeader(std::string_view file) {
    TTextBlockHeader h{};
    if (bytefile::ReadAt(file, 0, &h, kTextHeaderSize) != kTextHeaderSize) h = TTextBlockHeader{};
    return h;
}

// Reads line n of a file; the byte count read (0 when missing). Lines past
// the last slot do not exist: they would read slot 4000 again.
int ReadSlot(std::string_view file, int n, TTextLine& line, u8* extra) {
    u8 buf[kTextSlotSize] = {};
    int got = n > kMaxTextLines ? 0 : bytefile::ReadAt(file, LinePos(n), buf, kTextSlotSize);
    if (got < 0) got = 0;
    std::memcpy(&line, buf, kTextLineSize);
    if (extra) std::memcpy(extra, buf + kTextLineSize, kTextExtraSize);
    return got;
}

bool IsAlignment(u8 a) {
    for (u8 v : kAlignments)
        if (v == a) return true;
    return false;
}

// The height and width factor a repair gives a line: those of the user's
// default line (parameter record 38) where they are usable, else the
// fresh default line's 10 mm and 1.0.
void DefaultLineSize(f32& height, f32& widthFactor) {
    TTextLine d;
    ReadParamRecord(38, &d, kTextLineSize);
    height = d.height >= 0.01f && d.height <= 9999.99f ? f32(d.height) : 10.0f;
    widthFactor = std::fabs(d.widthFactor) >= 0.01f && std::fabs(d.widthFactor) <= 10000.0f ? f32(d.widthFactor) : 1.0f;
}

// The repairs of one line; the number of repaired values.
int RepairLine(TTextLine& l) {
    int n = 0;
    f32 defaultHeight, defaultWidth;
    DefaultLineSize(defaultHeight, defaultWidth);
    // Fields of packed records are assigned in place, never bound to references.
#define FIX(cond, field, value) \
    do {                        \
        if (cond) {             \
            (field) = (value);  \
            ++n;                \
        }                       \
    } while (0)
    if (l.text.len > 100) { l.text.len = 0; ++n; }
    FIX(BadLineValue(l.x), l.x, 0.0f);
    FIX(BadLineValue(l.y), l.y, 0.0f);
    if (l.font.len > 12) { l.font.len = 12; ++n; }
    FIX(BadLineValue(l.angle), l.angle, 0.0f);
    FIX(std::fabs(l.angle) > 360.0f, l.angle, 0.0f);
    FIX(l.caseMode != 'G' && l.caseMode != 'K', l.caseMode, 'K');
    FIX(BadLineValue(l.height), l.height, 0.0f);
    // The same limits as the validity test, so a repaired line is valid.
    FIX(l.height < 0.01f || l.height > 9999.99f, l.height, defaultHeight);
    FIX(BadLineValue(l.widthFactor), l.widthFactor, 0.0f);
    FIX(std::fabs(l.widthFactor) < 0.01f, l.widthFactor, defaultWidth);
    FIX(BadLineValue(l.lineWidth), l.lineWidth, 0.0f);
    FIX(std::fabs(l.lineWidth) > 10000.0f || std::fabs(l.lineWidth) < 0.001f, l.lineWidth, 1.0f);
    FIX(l.widthMode != 'B' && l.widthMode != 'T' && l.widthMode != 'V', l.widthMode, 'V');
    FIX(BadLineValue(l.slant), l.slant, 0.0f);
    FIX(std::fabs(l.slant) > 50.0f, l.slant, 0.0f);
    FIX(BadLineValue(l.spacing), l.spacing, 0.0f);
    FIX(l.spacing > 10000.0f || l.spacing < 0.0f, l.spacing, 2.5f);
    FIX(!IsAlignment(l.alignment), l.alignment, u8(90));
    FIX(BadLineValue(l.radius), l.radius, 0.0f);
    FIX(std::fabs(l.radius) > 0.0f && std::fabs(l.radius) < 1.0f, l.radius, 0.0f);
    FIX(BadLineValue(l.angle), l.angle, 0.0f);
    FIX(std::fabs(l.angle) > 360.0f, l.angle, 0.0f);
    FIX(l.direction != 'N' && l.direction != 'P', l.direction, 'P');
    FIX(BadLineValue(l.lineGap), l.lineGap, 0.0f);
    FIX(std::fabs(l.lineGap) > 10000.0f, l.lineGap, 15.0f);
    FIX(l.layer > 50, l.layer, u16(0));
    return n;
}

bool TextNotEmpty(TTextLine& line) { return ClampTextLength(line.text); }

std::string Fmt3(f32 v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", double(v));
    return buf;
}

}  // namespace

void ReadTextBlockHeader(TTextBlockHeader& header) {
    if (!bytefile::Exists(kStore)) bytefile::Create(kStore, nullptr, 0);
    if (bytefile::Size(kStore) < kTextHeaderSize) {
        InitTextBlockHeader(header);
        bytefile::WriteAt(kStore, 0, &header, kTextHeaderSize);
        return;
    }
    bytefile::ReadAt(kStore, 0, &header, kTextHeaderSize);
}

void LoadTextBlockHeader() { ReadTextBlockHeader(TextBlockHeader); }

void WriteTextBlockHeader(TTextBlockHeader& header, int minimumCount) {
    if (header.lineCount < minimumCount) header.lineCount = i16(minimumCount);
    bytefile::WriteAt(kStore, 0, &header, kTextHeaderSize);
}

void InitTextBlockHeader(TTextBlockHeader& header) {
    std::memcpy(&header.limitMin, &LayoutLimits, 18);
    header.settingA = LayoutOptionFloat(1);
    header.settingD = LayoutOptionFloat(14);
    header.settingC = LayoutOptionFloat(10);
    header.settingB = LayoutOptionFloat(5);
    header.optionBits = 7;
    header.lineCount = 0;
    header.Gr = 150;
    header.Kl = 75;
    header.Ho = 50;
    header.Ti = 50;
    header.Ve = 150;
    header.Ne = 10;
    header.Wa = 1;
    header.value65 = 110;
    header.Sp = 150;
    header.Sv = 10;
    header.Nr = 1;
    std::memset(header.words97, 0, sizeof header.words97);
    header.value169 = 3.0f;
    header.formatVersion = 8;
    // The note of the header being made, not the live one: a fresh header
    // read into a local record must not erase the document's note.
    for (auto& note : header.FileNote) note = "";
    CurrentTextLineNo = 1;
}

void ClearFileNote() {
    for (auto& note : TextBlockHeader.FileNote) note = "";
    WriteTextBlockHeader(TextBlockHeader, CurrentTextLineNo);
}

void ResetTextStore() {
    LoadTextBlockHeader();
    std::memcpy(&TextBlockHeader.limitMin, &LayoutLimits, 18);
    TextBlockHeader.settingA = LayoutOptionFloat(1);
    TextBlockHeader.settingD = LayoutOptionFloat(14);
    TextBlockHeader.settingC = LayoutOptionFloat(10);
    TextBlockHeader.settingB = LayoutOptionFloat(5);
    CurrentTextLineNo = 0;
    TextBlockHeader.lineCount = 0;
    bytefile::Create(kStore, &TextBlockHeader, kTextHeaderSize);
    CurrentTextLineNo = 1;
    CreateEmptyFile("VekAR2.TMP");
    InitTextLine(CurrentTextLine);
    ClearTextLineExtra(CurrentTextFrame);
}

void ValidateTextBlockHeader(TTextBlockHeader& header) {
    if (header.Nr == 0 || header.Nr > 100000 || header.Nr < -100000) header.Nr = 1;
}

i32 TextLineOffset(int index) {
    int count = TextBlockHeader.lineCount;
    if (index > count + 1) {
        std::string text = "Fehler: TextZeile #" + std::to_string(index) + "!";
        if (text.size() > 40) text.resize(40);
        ShowInfo(MessageText(6063, -39) + std::to_string(index) + "!");
        LogCommand(0, text);
        index = count + 1;
    }
    return TextStoreSlotOffset(index);
}

void ReadTextLineFrom(std::string_view file, int n, TTextLine& line) {
    if (n < 1) {
        InitTextLine(line);
        return;
    }
    // The offset first: a line far past the count is reported.
    i64 pos = kTextHeaderSize + i64(TextLineOffset(n - 1));
    if (n > TextBlockHeader.lineCount || bytefile::Size(file) < pos + kTextLineSize ||
        bytefile::ReadAt(file, pos, &line, kTextLineSize) < kTextLineSize) {
        InitTextLine(line);
        return;
    }
    RepairTextLine(line);
}

void ReadTextLine(int n, TTextLine& line) { ReadTextLineFrom(kStore, n, line); }

int ReadStoredTextLine(std::string_view file, int n, TTextLine& line, u8* extra) {
    if (n < 1) return 0;
    return ReadSlot(file, n, line, extra);
}

std::string TextLineFontName(const TTextLine& line) {
    const int n = line.font.len > 12 ? 12 : line.font.len;
    return std::string(line.font.chars, std::size_t(n));
}

bool WriteTextLine(int n, TTextLine& line) {
    if (n < 1 || n > kMaxTextLines) {
        // Past the last slot the line would overwrite line 4001.
        ShowError(MessageText(kMsgStoreFull, -39));
        return false;
    }
    RepairTextLine(line);
    i64 pos = kTextHeaderSize + i64(TextLineOffset(n - 1));
    if (!bytefile::Exists(kStore)) bytefile::Create(kStore, &TextBlockHeader, kTextHeaderSize);
    bytefile::WriteAt(kStore, pos, &line, kTextLineSize);
    if (bytefile::Size(kStore) < pos + kTextSlotSize) {
        u8 zeros[kTextExtraSize] = {};
        bytefile::WriteAt(kStore, pos + kTextLineSize, zeros, kTextExtraSize);
    }
    WriteTextBlockHeader(TextBlockHeader, n);
    return true;
}

void InitTextLine(TTextLine& line) {
    ReadParamRecord(38, &line, kTextLineSize);
    line.text = "X";
    if (TextLineIsEmpty(line)) {
        ResetTextParams();
        ReadParamRecord(38, &line, kTextLineSize);
    }
    f32 minX = LayoutLimits.min.x, minY = LayoutLimits.min.y;
    f32 maxX = LayoutLimits.max.x, maxY = LayoutLimits.max.y;
    f32 d = LayoutOptionFloat(14);
    line.x = (minX + maxX) / 2.0f;
    line.y = minY + (100.0f - d) / 100.0f * (maxY - minY) - 10.0f;
    line.text = "";
    line.layer = CurrentLayer;
}

void LoadDefaultTextLine() {
    ReadParamRecord(38, &CurrentTextLine, kTextLineSize);
    if (TextLineInvalid(CurrentTextLine)) ResetTextParams();
}

bool TextLineInvalid(const TTextLine& l) {
    auto within = [](f32 v, f32 limit) { return std::fabs(v) <= limit; };  // false for NaN
    if (l.text.len > 100) return true;
    if (!within(l.x, 10000) || !within(l.y, 10000)) return true;
    if (!within(l.angle, 360)) return true;
    if (!(l.height <= 10000.0f && l.height >= 0.01f)) return true;
    if (!within(l.widthFactor, 10000) || std::fabs(l.widthFactor) < 0.01f) return true;
    if (!within(l.lineWidth, 10000) || std::fabs(l.lineWidth) < 0.001f) return true;
    if (l.widthMode != 'B' && l.widthMode != 'T' && l.widthMode != 'V') return true;
    if (!within(l.slant, 50)) return true;
    if (!within(l.spacing, 10000)) return true;
    if (!within(l.radius, 10000)) return true;
    if (std::fabs(l.radius) > 0.0f && std::fabs(l.radius) < 1.0f) return true;
    return false;
}

bool TextLineIsEmpty(const TTextLine& line) { return line.text.len == 0 || TextLineInvalid(line); }

bool ClampTextLength(ShortString<100>& text) {
    if (text.len > 100) text.len = 100;
    return text.len != 0;
}

void RepairTextLine(TTextLine& line) { RepairLine(line); }

void ClearTextLineExtra(u8* block) { std::memset(block, 0, kTextExtraSize); }

bool TextStoreHasData() { return bytefile::Size(kStore) >= kTextHeaderSize + 1; }

i16 CountTextLines(int layer) {
    if (!bytefile::Exists(kStore)) bytefile::Create(kStore, nullptr, 0);
    TTextBlockHeader h = FileHeader(kStore);
    int count = 0;
    for (int n = 1; n <= h.lineCount; ++n) {
        TTextLine line;
        if (ReadSlot(kStore, n, line, nullptr) < kTextLineSize) break;
        if (TextNotEmpty(line) && (layer == -1 || line.layer == layer)) ++count;
    }
    return i16(count);
}

i16 CountLayerTextLines(int layer) { return CountTextLines(layer); }

bool CopyTextStore(std::string_view source, std::string_view destination) {
    const i64 size = bytefile::Size(source);
    if (size < 0) return false;
    if (!bytefile::Create(destination, nullptr, 0)) return false;
    std::vector<u8> chunk(65536);
    for (i64 at = 0; at < size;) {
        const int want = int(std::min<i64>(i64(chunk.size()), size - at));
        const int got = bytefile::ReadAt(source, at, chunk.data(), want);
        if (got <= 0) return false;
        if (!bytefile::WriteAt(destination, at, chunk.data(), got)) return false;
        at += got;
    }
    return true;
}

void CountTextPerLayer(TTextLayerCount* table) {
    std::memset(static_cast<void*>(table), 0, sizeof(TTextLayerCount) * kTextLayers);
    if (!bytefile::Exists(kStore)) return;
    TTextBlockHeader h = FileHeader(kStore);
    for (int n = 1; n <= h.lineCount; ++n) {
        TTextLine line;
        if (ReadSlot(kStore, n, line, nullptr) < kTextSlotSize) break;
        if (line.layer >= kTextLayers) continue;
        TTextLayerCount& e = table[line.layer];
        e.lines = u16(e.lines + 1);
        ClampTextLength(line.text);
        for (int i = 1; i <= line.text.Length(); ++i)
            if (u8(line.text.At(i)) > 32) e.characters += 1;
    }
}

void ReadTextLineLayers(std::string_view file, int count, i16* layers) {
    for (int n = 1; n <= count; ++n) {
        TTextLine line;
        bool ok = ReadSlot(file, n, line, nullptr) >= kTextLineSize;
        layers[n - 1] = (ok && TextNotEmpty(line)) ? i16(line.layer) : i16(-1);
    }
}

bool CompactTextStoreTo(std::string_view source, std::string_view target) {
    TTextBlockHeader h = FileHeader(source);
    std::vector<u8> out(kTextHeaderSize);
    int written = 0;
    for (int n = 1; n <= h.lineCount; ++n) {
        TTextLine line;
        u8 extra[kTextExtraSize];
        int got = ReadSlot(source, n, line, extra);
        if (got < kTextLineSize) break;
        if (!TextNotEmpty(line)) continue;
        if (got < kTextSlotSize) std::memset(extra, 0, sizeof extra);
        const u8* p = reinterpret_cast<const u8*>(&line);
        out.insert(out.end(), p, p + kTextLineSize);
        out.insert(out.end(), extra, extra + kTextExtraSize);
        ++written;
    }
    bool changed = written != h.lineCount;
    h.lineCount = i16(written);
    std::memcpy(out.data(), &h, kTextHeaderSize);
    bytefile::Create(target, out.data(), int(out.size()));
    CurrentTextLineNo = 1;
    return changed;
}

bool CompactTextStore() {
    bool changed = CompactTextStoreTo(kStore, "HS04.TMP");
    RenameIfExists("HS04.TMP", kStore);
    // The live header follows the count the compaction wrote.
    LoadTextBlockHeader();
    return changed;
}

void BlankAllTexts() {
    TTextBlockHeader h = FileHeader(kStore);
    for (int n = 1; n <= h.lineCount; ++n) {
        TTextLine line;
        if (ReadSlot(kStore, n, line, nullptr) < kTextLineSize) break;
        line.text = " ";
        bytefile::WriteAt(kStore, LinePos(n), &line, kTextLineSize);
    }
}

bool DeleteLayerTexts(int layer) {
    TTextBlockHeader h = FileHeader(kStore);
    for (int n = 1; n <= h.lineCount; ++n) {
        TTextLine line;
        if (ReadSlot(kStore, n, line, nullptr) < kTextLineSize) break;
        if (line.layer != layer) continue;
        line.text.len = 0;
        bytefile::WriteAt(kStore, LinePos(n), &line, kTextLineSize);
    }
    return CompactTextStore();
}

int RepairTextBlockHeader(TTextBlockHeader& h) {
    int n = 0;
    // The layout limits' coordinates and the four layout settings.
    for (std::size_t at : {1, 5, 10, 14, 18, 22, 26, 30}) {
        f32 v;
        std::memcpy(&v, reinterpret_cast<u8*>(&h) + at, 4);
        if (BadExponent(v)) {
            v = 0.0f;
            std::memcpy(reinterpret_cast<u8*>(&h) + at, &v, 4);
            ++n;
        }
    }
    // A full store keeps its lines: only a count past the last slot is cut.
    FIX(h.lineCount > kMaxTextLines, h.lineCount, i16(kMaxTextLines));
    auto percent = [](f32 x) { return BadExponent(x) || x < 1.0f || x > 1000.0f; };
    FIX(percent(h.Gr), h.Gr, 100.0f);
    FIX(percent(h.Kl), h.Kl, 100.0f);
    FIX(percent(h.Ho), h.Ho, 100.0f);
    FIX(percent(h.Ti), h.Ti, 100.0f);
    FIX(percent(h.Ve), h.Ve, 100.0f);
    // The italic slant may be 0 (the switch then adds none).
    FIX(BadExponent(h.Ne) || h.Ne < 0.0f || h.Ne > 1000.0f, h.Ne, 10.0f);
    FIX(BadExponent(h.Wa) || h.Wa < 0.0f || h.Wa > 100.0f, h.Wa, 1.0f);
    FIX(percent(h.value65), h.value65, 100.0f);
    FIX(percent(h.Sp), h.Sp, 100.0f);
    FIX(BadExponent(h.Sv), h.Sv, 0.0f);
    FIX(std::fabs(h.Sv) > 45.0f, h.Sv, 0.0f);
    for (int i = 0; i < 4; ++i) FIX(h.sectionOffsets[i] < 0, h.sectionOffsets[i], i32(9999999));
    FIX(h.Nr == 0 || h.Nr > 999999 || h.Nr < -999999, h.Nr, i32(1));
    return n;
}

#undef FIX

void RepairTextStore(int& count) {
    count = 0;
    TTextBlockHeader h{};
    ReadTextBlockHeader(h);
    count = RepairTextBlockHeader(h);
    if (count > 0) WriteTextBlockHeader(h, 0);

    for (int n = 1; n <= h.lineCount; ++n) {
        TTextLine line;
        u8 extra[kTextExtraSize];
        int got = ReadSlot(kStore, n, line, extra);
        if (got < kTextLineSize) break;
        int repaired = RepairLine(line);
        if (repaired == 0) continue;
        if (got < kTextSlotSize) std::memset(extra, 0, sizeof extra);
        u8 slot[kTextSlotSize];
        std::memcpy(slot, &line, kTextLineSize);
        std::memcpy(slot + kTextLineSize, extra, kTextExtraSize);
        bytefile::WriteAt(kStore, LinePos(n), slot, kTextSlotSize);
        count += repaired;
    }
}

i32 CountTextDataErrors() {
    int count = 0;
    RepairTextStore(count);
    // The live header must not write the repaired values back.
    if (count > 0) LoadTextBlockHeader();
    return i32(count);
}

int RemoveStoredTextLines(const std::vector<u8>& remove) {
    TTextBlockHeader h = FileHeader(kStore);
    std::vector<u8> out(kTextHeaderSize);
    int kept = 0;
    for (int n = 1; n <= h.lineCount && n <= kMaxTextLines; ++n) {
        TTextLine line;
        u8 extra[kTextExtraSize];
        int got = ReadSlot(kStore, n, line, extra);
        if (got < kTextLineSize) break;
        if (std::size_t(n - 1) < remove.size() && remove[std::size_t(n - 1)]) continue;
        if (got < kTextSlotSize) std::memset(extra, 0, sizeof extra);
        const u8* p = reinterpret_cast<const u8*>(&line);
        out.insert(out.end(), p, p + kTextLineSize);
        out.insert(out.end(), extra, extra + kTextExtraSize);
        ++kept;
    }
    h.lineCount = i16(kept);
    std::memcpy(out.data(), &h, kTextHeaderSize);
    bytefile::Create("HS04.TMP", out.data(), int(out.size()));
    RenameIfExists("HS04.TMP", kStore);
    LoadTextBlockHeader();
    CurrentTextLineNo = 1;
    return kept;
}

void LogTextParams() {
    const TTextBlockHeader& h = TextBlockHeader;
    std::string a = "SPar Gr=" + Fmt3(h.Gr) + " Kl=" + Fmt3(h.Kl) + " Ho=" + Fmt3(h.Ho) + " Ti=" + Fmt3(h.Ti) +
                    " Ve=" + Fmt3(h.Ve);
    std::string b = "SPar Ne=" + Fmt3(h.Ne) + " Sp=" + Fmt3(h.Sp) + " Sv=" + Fmt3(h.Sv) +
                    " Wa=" + Fmt3(h.Wa * 100.0f) + " Nr=" + Fmt3(f32(h.Nr));
    if (a.size() > 80) a.resize(80);
    if (b.size() > 80) b.resize(80);
    LogCommand(9805, a);
    LogCommand(9806, b);
}

}  // namespace quor
